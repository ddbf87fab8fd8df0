#pragma once
// Many criteria against one range, as COUNTIF(A:A,ROW(1:1048576)),
// COUNTIF(A:A,">"&ROW(1:2000)), SUMIFS(B:B,A:A,C1:C100000) or
// COUNTIFS(A:A,">"&A:A,A:A,"<"&(A:A+1000)) give them: the range's values read
// once into an index by what a criterion on a number or an equality on a
// text meets, so that each criterion costs a lookup in it and the positions
// it visits instead of a walk of the range:
// - "=" a number: the numbers equal to it and the texts that read as it;
// - ">", ">=", "<" and "<=" a number: the numbers past it, a run of the
//   numbers in order (a text never meets them);
// - "=" a text without wildcards: the texts equal to it ignoring case by
//   simple folding;
// - several criteria on numbers that a position must meet together (the
//   pairs of a multi-criteria function over one and the same range): the
//   run the runs of each have in common among the numbers in order, or among
//   the numbers and texts read as numbers where every one is "=".
// The results of equal criteria are kept by the criterion's key; criteria of
// other kinds are walked as one criterion is. The work of one array of
// criteria is counted against one budget (TCriteriaWork): the index read
// once, then per criterion the lookup and the positions visited, or the
// positions walked; past it the function's value is #NUM!.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/functions/criteria.h"

namespace dedodiv {

// The least number of criteria for which the index is made.
constexpr int64_t MinIndexedCriteria = 16;

// Positions of a range read, looked up or walked for the criteria of one
// array, at most: about a second of walking, and 128 MB of the criteria
// cache's bits.
constexpr int64_t MaxCriteriaWork = int64_t{1} << 30;

class TCriteriaIndex {
 public:
  // Over the stored positions of what the criteria cache read of a range.
  explicit TCriteriaIndex(const TCriteriaRangeData& values);

  // The criteria a position meets together: one, or those of one element
  // of a multi-criteria function whose ranges are all this one.
  using TCriteriaSet = std::vector<const IValueCriteria*>;

  // Whether the index lists the positions meeting every criterion of the
  // set: a single criterion of the kinds above, or any number of criteria on
  // numbers other than "<>".
  static bool Indexes(const IValueCriteria& criterion) { return Indexes(TCriteriaSet{&criterion}); }
  static bool Indexes(const TCriteriaSet& criteria);

  // How many stored positions meet every criterion (a set the index lists).
  int64_t CountMatches(const IValueCriteria& criterion) const { return CountMatches(TCriteriaSet{&criterion}); }
  int64_t CountMatches(const TCriteriaSet& criteria) const {
    const TRun run = RunOf(criteria);
    return run.Last - run.First;
  }

  // Calls take(position) for every stored position meeting every criterion
  // (a set the index lists), in ascending order; the positions visited.
  template <class F>
  int64_t ForEachMatch(const IValueCriteria& criterion, F&& take) const {
    return ForEachMatch(TCriteriaSet{&criterion}, std::forward<F>(take));
  }
  template <class F>
  int64_t ForEachMatch(const TCriteriaSet& criteria, F&& take) const {
    const TRun run = RunOf(criteria);
    if (run.Positions == nullptr || run.Last <= run.First) return 0;
    const auto begin = run.Positions->begin();
    if (run.Ascending) {
      for (auto it = begin + run.First; it != begin + run.Last; ++it) take(*it);
    } else {
      std::vector<int64_t> positions(begin + run.First, begin + run.Last);
      std::sort(positions.begin(), positions.end());
      for (const int64_t p : positions) take(p);
    }
    return run.Last - run.First;
  }

  // The positions the index was made of.
  int64_t Positions() const { return FPositions; }

 private:
  // The positions meeting a set of criteria: [First, Last) of Positions,
  // in ascending order where Ascending says so.
  struct TRun {
    const std::vector<int64_t>* Positions = nullptr;
    int64_t First = 0;
    int64_t Last = 0;
    bool Ascending = true;
  };
  TRun RunOf(const TCriteriaSet& criteria) const;
  static std::u16string FoldedText(const std::u16string& s);
  // The run [first, last) of the numbers in order that meet an ordering
  // criterion: a head for "<" and "<=", a tail for ">" and ">=".
  std::pair<int64_t, int64_t> OrderedRun(const TDoubleCriteria& criterion) const;
  const std::vector<int64_t>* TextPositions(const IValueCriteria& criterion) const;

  int64_t FPositions = 0;
  // Numbers and texts that read as numbers, ordered by number, then position.
  std::vector<double> FNumberKeys;
  std::vector<int64_t> FNumberPositions;
  // The numbers alone, ordered by number, then position.
  std::vector<double> FOrderedKeys;
  std::vector<int64_t> FOrderedPositions;
  // Texts by their folded form, each with its positions in ascending order.
  std::unordered_map<std::u16string, std::vector<int64_t>> FTexts;
};

// The budget of positions read, looked up or walked for the criteria of one array.
class TCriteriaWork {
 public:
  // False, with the trace entry written once, when the positions pass the budget.
  bool Add(int64_t positions);

 private:
  int64_t FPositions = 0;
};

// One array of criteria against one range of a workbook with a criteria
// cache, as the conditional aggregates answer it: the index of the range's
// values made at the first criterion it serves, with the numbers of the
// block summed when that is another block, and the budget of the array's
// work.
class TIndexedCriteria {
 public:
  // sums: the block whose numbers are summed, null when the range itself
  // is read.
  TIndexedCriteria(TCriteriaCache& cache, const TCriteriaRange& range, const TCriteriaRange* sums, bool dates1904)
      : FCache(cache), FRange(range), FSums(sums != nullptr ? *sums : TCriteriaRange{}), FHasSums(sums != nullptr),
        FDates1904(dates1904) {}

  // Whether the index answers the criterion (or every criterion of a set
  // together), made first at the first criterion it may serve: false when
  // the criterion is none it lists, or the range could not be read into one
  // (too large, a cycle met, the read stopped: calcState says so), and the
  // caller walks.
  bool Serves(const IValueCriteria& criterion, TCalcState& calcState, TCalcStack calcStack) {
    return Serves(TCriteriaIndex::TCriteriaSet{&criterion}, calcState, calcStack);
  }
  bool Serves(const TCriteriaIndex::TCriteriaSet& criteria, TCalcState& calcState, TCalcStack calcStack);

  // The range's values and the summed block's numbers (null without one),
  // once Serves said yes.
  const TCriteriaRangeData& Values() const { return *FValues; }
  const TCriteriaRangeData* Sums() const { return FSumNumbers.get(); }

  // How many positions meet a criterion (a set) the index serves; false
  // past the budget.
  bool Count(const IValueCriteria& criterion, int64_t& count) {
    return Count(TCriteriaIndex::TCriteriaSet{&criterion}, count);
  }
  bool Count(const TCriteriaIndex::TCriteriaSet& criteria, int64_t& count);
  // Calls take(position) for the positions meeting a criterion (a set) the
  // index serves, in ascending order; false past the budget (take may have
  // been called).
  template <class F>
  bool ForEachMatch(const IValueCriteria& criterion, F&& take) {
    return ForEachMatch(TCriteriaIndex::TCriteriaSet{&criterion}, std::forward<F>(take));
  }
  template <class F>
  bool ForEachMatch(const TCriteriaIndex::TCriteriaSet& criteria, F&& take) {
    return FWork.Add(LookupWork() * static_cast<int64_t>(criteria.size()) +
                     FIndex->ForEachMatch(criteria, std::forward<F>(take)));
  }
  // A criterion walked over the range's positions instead; false past the budget.
  bool Walk(int64_t positions) { return FWork.Add(positions); }

 private:
  // A lookup in the index: a bisection of its positions.
  int64_t LookupWork() const;

  TCriteriaCache& FCache;
  TCriteriaRange FRange;
  TCriteriaRange FSums;
  bool FHasSums;
  bool FDates1904;
  bool FTried = false;
  std::shared_ptr<const TCriteriaRangeData> FValues, FSumNumbers;
  std::unique_ptr<TCriteriaIndex> FIndex;
  TCriteriaWork FWork;
};

}  // namespace dedodiv
