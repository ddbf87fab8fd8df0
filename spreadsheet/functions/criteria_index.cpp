// The index of a range's values for many criteria, the budget of the work
// done for them, and the two put together as the conditional aggregates
// use them.

#include "spreadsheet/functions/criteria_index.h"

#include <bit>
#include <utility>

#include "platform/unicode.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

TCriteriaIndex::TCriteriaIndex(const TCriteriaRangeData& values) {
  std::vector<std::pair<double, int64_t>> numbers, ordered;
  const int64_t n = std::min<int64_t>(values.Positions(), static_cast<int64_t>(values.Values.size()));
  FPositions = n;
  for (int64_t p = 0; p < n; ++p) {
    if (!values.IsStored(p)) continue;
    const TFormulaValue& v = values.Values[static_cast<size_t>(p)];
    if (v.IsNumber()) {
      numbers.emplace_back(v.AsNumber(), p);
      ordered.emplace_back(v.AsNumber(), p);
    } else if (v.IsString()) {
      const UString text = v.AsString();
      FTexts[FoldedText(text)].push_back(p);
      double d = 0;
      if (ConvertToNumber(text, CultureInfo::CurrentCulture, d)) numbers.emplace_back(d, p);
    }
  }
  const auto split = [](std::vector<std::pair<double, int64_t>>& pairs, std::vector<double>& keys,
                        std::vector<int64_t>& positions) {
    std::sort(pairs.begin(), pairs.end());
    keys.reserve(pairs.size());
    positions.reserve(pairs.size());
    for (const auto& [key, p] : pairs) {
      keys.push_back(key);
      positions.push_back(p);
    }
  };
  split(numbers, FNumberKeys, FNumberPositions);
  split(ordered, FOrderedKeys, FOrderedPositions);
}

bool TCriteriaIndex::Indexes(const IValueCriteria& criterion) {
  if (const auto* number = dynamic_cast<const TDoubleCriteria*>(&criterion)) return number->ct != TCriteriaType::NE;
  if (const auto* text = dynamic_cast<const TStringWithWildcardsCriteria*>(&criterion))
    return text->ct == TCriteriaType::EQ && !text->Value.empty() && !text->ValueHasWildcards;
  return false;
}

// The numbers meeting an ordering criterion are a run of the numbers in
// order: a number meets ">" v when it is above v and not the same value
// within the comparison's tolerance, which holds for every number past the
// first that does. The bisection asks the criterion itself.
std::pair<int64_t, int64_t> TCriteriaIndex::OrderedRun(const TDoubleCriteria& criterion) const {
  const auto meets = [&](double x) { return criterion.MeetsCriteria(TFormulaValue(x)); };
  const auto begin = FOrderedKeys.begin(), end = FOrderedKeys.end();
  if (criterion.ct == TCriteriaType::GT || criterion.ct == TCriteriaType::GE)
    return {std::partition_point(begin, end, [&](double x) { return !meets(x); }) - begin, end - begin};
  return {0, std::partition_point(begin, end, meets) - begin};
}

const std::vector<int64_t>* TCriteriaIndex::TextPositions(const IValueCriteria& criterion) const {
  const auto* text = dynamic_cast<const TStringWithWildcardsCriteria*>(&criterion);
  if (text == nullptr) return nullptr;
  const auto found = FTexts.find(FoldedText(text->Value));
  return found == FTexts.end() ? nullptr : &found->second;
}

int64_t TCriteriaIndex::CountMatches(const IValueCriteria& criterion) const {
  if (const auto* number = dynamic_cast<const TDoubleCriteria*>(&criterion)) {
    if (number->ct == TCriteriaType::EQ) {
      const auto [lo, hi] = std::equal_range(FNumberKeys.begin(), FNumberKeys.end(), number->Value);
      return hi - lo;
    }
    const auto [first, last] = OrderedRun(*number);
    return last - first;
  }
  const std::vector<int64_t>* positions = TextPositions(criterion);
  return positions == nullptr ? 0 : static_cast<int64_t>(positions->size());
}

std::u16string TCriteriaIndex::FoldedText(const std::u16string& s) { return platform::SimpleFoldCase(s); }

bool TCriteriaWork::Add(int64_t positions) {
  if (FPositions > MaxCriteriaWork) return false;
  FPositions += positions;
  // Positions walked are the recalculation's work too; once its budget is
  // spent, the formula left says so itself.
  if (!ChargeWork(positions)) {
    FPositions = MaxCriteriaWork + 1;
    return false;
  }
  if (FPositions <= MaxCriteriaWork) return true;
  TraceCriteriaWork(FPositions);
  return false;
}

bool TIndexedCriteria::Serves(const IValueCriteria& criterion, TCalcState& calcState, TCalcStack calcStack) {
  if (!TCriteriaIndex::Indexes(criterion)) return false;
  if (!FTried) {
    FTried = true;
    FValues = FCache.Values(FRange, FDates1904, calcState, calcStack);
    if (FValues == nullptr || calcState.Aborted) return false;
    if (FHasSums) {
      FSumNumbers = FCache.Numbers(FSums, calcState, calcStack);
      if (FSumNumbers == nullptr || calcState.Aborted) return false;
    }
    // The range is read once for every criterion the index serves.
    if (!FCache.Broken() && FWork.Add(FValues->Positions())) FIndex = std::make_unique<TCriteriaIndex>(*FValues);
  }
  return FIndex != nullptr;
}

int64_t TIndexedCriteria::LookupWork() const {
  return std::bit_width(static_cast<uint64_t>(FIndex->Positions())) + 1;
}

bool TIndexedCriteria::Count(const IValueCriteria& criterion, int64_t& count) {
  count = FIndex->CountMatches(criterion);
  return FWork.Add(LookupWork());
}

}  // namespace dedodiv
