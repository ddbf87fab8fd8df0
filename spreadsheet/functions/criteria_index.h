#pragma once
// Many criteria against one range, as COUNTIF(A:A,ROW(1:1048576)),
// COUNTIF(A:A,">"&ROW(1:2000)) or SUMIFS(B:B,A:A,C1:C100000) give them: the
// range's values read once into an index by what a criterion on a number or
// an equality on a text meets, so that each criterion costs a lookup in it
// and the positions it visits instead of a walk of the range:
// - "=" a number: the numbers equal to it and the texts that read as it;
// - ">", ">=", "<" and "<=" a number: the numbers past it, a run of the
//   numbers in order (a text never meets them);
// - "=" a text without wildcards: the texts equal to it ignoring case by
//   simple folding.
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

  // Whether the index lists the positions meeting this criterion.
  static bool Indexes(const IValueCriteria& criterion);

  // How many stored positions meet the criterion (one the index lists).
  int64_t CountMatches(const IValueCriteria& criterion) const;

  // Calls take(position) for every stored position meeting the criterion
  // (one the index lists), in ascending order; the positions visited.
  template <class F>
  int64_t ForEachMatch(const IValueCriteria& criterion, F&& take) const {
    if (const auto* number = dynamic_cast<const TDoubleCriteria*>(&criterion)) {
      if (number->ct == TCriteriaType::EQ) {
        const auto [lo, hi] = std::equal_range(FNumberKeys.begin(), FNumberKeys.end(), number->Value);
        for (auto it = lo; it != hi; ++it) take(FNumberPositions[static_cast<size_t>(it - FNumberKeys.begin())]);
        return hi - lo;
      }
      const auto [lo, hi] = OrderedRun(*number);
      std::vector<int64_t> positions(FOrderedPositions.begin() + lo, FOrderedPositions.begin() + hi);
      std::sort(positions.begin(), positions.end());
      for (const int64_t p : positions) take(p);
      return hi - lo;
    }
    const std::vector<int64_t>* positions = TextPositions(criterion);
    if (positions == nullptr) return 0;
    for (const int64_t p : *positions) take(p);
    return static_cast<int64_t>(positions->size());
  }

  // The positions the index was made of.
  int64_t Positions() const { return FPositions; }

 private:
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

  // Whether the index answers the criterion, made first at the first
  // criterion it may serve: false when the criterion is none it lists, or the
  // range could not be read into one (too large, a cycle met, the read
  // stopped: calcState says so), and the caller walks.
  bool Serves(const IValueCriteria& criterion, TCalcState& calcState, TCalcStack calcStack);

  // The range's values and the summed block's numbers (null without one),
  // once Serves said yes.
  const TCriteriaRangeData& Values() const { return *FValues; }
  const TCriteriaRangeData* Sums() const { return FSumNumbers.get(); }

  // How many positions meet a criterion the index serves; false past the budget.
  bool Count(const IValueCriteria& criterion, int64_t& count);
  // Calls take(position) for the positions meeting a criterion the index
  // serves, in ascending order; false past the budget (take may have been called).
  template <class F>
  bool ForEachMatch(const IValueCriteria& criterion, F&& take) {
    return FWork.Add(LookupWork() + FIndex->ForEachMatch(criterion, std::forward<F>(take)));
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
