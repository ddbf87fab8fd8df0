#pragma once
// Many criteria against one range, as COUNTIF(A:A,ROW(1:1048576)) or
// SUMIFS(B:B,A:A,C1:C100000) give them: the range's values read once into
// an index by what an equality criterion meets ("=" a number: the numbers
// equal to it and the texts that read as it; "=" a text without wildcards:
// the texts equal to it ignoring case by simple folding), so that each
// criterion costs the positions it meets instead of a walk of the range.
// The results of equal criteria are kept by the criterion's key; criteria of
// other kinds are walked as one criterion is, within a budget of positions
// (TCriteriaWork), past which the function's value is #NUM!.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/functions/criteria.h"

namespace dedodiv {

// The least number of criteria for which the index is made.
constexpr int64_t MinIndexedCriteria = 16;

// Positions of a range walked for the criteria of one array, at most:
// about a second of walking, and 128 MB of the criteria cache's bits.
constexpr int64_t MaxCriteriaWork = int64_t{1} << 30;

class TCriteriaIndex {
 public:
  // Over the stored positions of what the criteria cache read of a range.
  explicit TCriteriaIndex(const TCriteriaRangeData& values);

  // Whether the index lists the positions meeting this criterion.
  static bool Indexes(const IValueCriteria& criterion);

  // Calls take(position) for every stored position meeting the criterion
  // (one the index lists), in ascending order.
  template <class F>
  void ForEachMatch(const IValueCriteria& criterion, F&& take) const {
    if (const auto* number = dynamic_cast<const TDoubleCriteria*>(&criterion)) {
      const auto [lo, hi] = std::equal_range(FNumberKeys.begin(), FNumberKeys.end(), number->Value);
      for (auto it = lo; it != hi; ++it) take(FNumberPositions[static_cast<size_t>(it - FNumberKeys.begin())]);
      return;
    }
    const auto* text = dynamic_cast<const TStringWithWildcardsCriteria*>(&criterion);
    if (text == nullptr) return;
    const auto found = FTexts.find(FoldedText(text->Value));
    if (found == FTexts.end()) return;
    for (const int64_t p : found->second) take(p);
  }

 private:
  static std::u16string FoldedText(const std::u16string& s);

  // Numbers and texts that read as numbers, ordered by number, then position.
  std::vector<double> FNumberKeys;
  std::vector<int64_t> FNumberPositions;
  // Texts by their folded form, each with its positions in ascending order.
  std::unordered_map<std::u16string, std::vector<int64_t>> FTexts;
};

// The budget of positions walked for the criteria of one array.
class TCriteriaWork {
 public:
  // False, with the trace entry written once, when the positions pass the budget.
  bool Add(int64_t positions);

 private:
  int64_t FPositions = 0;
};

}  // namespace dedodiv
