// The index of a range's values for many criteria, the budget of the work
// done for them, and the two put together as the conditional aggregates
// use them.

#include "spreadsheet/functions/criteria_index.h"

#include <bit>
#include <cmath>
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

bool TCriteriaIndex::Indexes(const TCriteriaSet& criteria) {
  if (criteria.size() == 1)
    if (const auto* text = dynamic_cast<const TStringWithWildcardsCriteria*>(criteria[0]))
      return text->ct == TCriteriaType::EQ && !text->Value.empty() && !text->ValueHasWildcards;
  if (criteria.empty()) return false;
  for (const IValueCriteria* criterion : criteria) {
    const auto* number = dynamic_cast<const TDoubleCriteria*>(criterion);
    // A criterion on NaN compares equal to every number; its runs are left to the walk.
    if (number == nullptr || number->ct == TCriteriaType::NE || std::isnan(number->Value)) return false;
  }
  return true;
}

// The numbers meeting an ordering criterion are a run of the numbers in
// order: a number meets ">" v when it is above v and not the same value
// within the comparison's tolerance, which holds for every number past the
// first that does. The bisection asks the criterion itself.
std::pair<int64_t, int64_t> TCriteriaIndex::OrderedRun(const TDoubleCriteria& criterion) const {
  const auto meets = [&](double x) { return criterion.MeetsNumber(x); };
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

// A position meets a set of criteria on numbers when its number lies in the
// run of every one: the runs in one order (the numbers alone as soon as one
// criterion orders, since no text meets that one; else the numbers and the
// texts read as numbers) have their common part as the run of the set. An
// "=" run lies within one number, and is in ascending order of positions.
TCriteriaIndex::TRun TCriteriaIndex::RunOf(const TCriteriaSet& criteria) const {
  TRun run;
  if (criteria.size() == 1 && dynamic_cast<const TDoubleCriteria*>(criteria[0]) == nullptr) {
    run.Positions = TextPositions(*criteria[0]);
    run.Last = run.Positions == nullptr ? 0 : static_cast<int64_t>(run.Positions->size());
    return run;
  }
  bool ordering = false;
  for (const IValueCriteria* criterion : criteria)
    ordering = ordering || static_cast<const TDoubleCriteria*>(criterion)->ct != TCriteriaType::EQ;
  const std::vector<double>& keys = ordering ? FOrderedKeys : FNumberKeys;
  run.Positions = ordering ? &FOrderedPositions : &FNumberPositions;
  run.Last = static_cast<int64_t>(keys.size());
  run.Ascending = false;
  for (const IValueCriteria* criterion : criteria) {
    const auto& number = *static_cast<const TDoubleCriteria*>(criterion);
    std::pair<int64_t, int64_t> part;
    if (number.ct == TCriteriaType::EQ) {
      const auto [lo, hi] = std::equal_range(keys.begin(), keys.end(), number.Value);
      part = {lo - keys.begin(), hi - keys.begin()};
      run.Ascending = true;
    } else {
      part = OrderedRun(number);
    }
    run.First = std::max(run.First, part.first);
    run.Last = std::min(run.Last, part.second);
  }
  run.Last = std::max(run.Last, run.First);
  return run;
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

bool TIndexedCriteria::Serves(const TCriteriaIndex::TCriteriaSet& criteria, TCalcState& calcState,
                              TCalcStack calcStack) {
  if (!TCriteriaIndex::Indexes(criteria)) return false;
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

bool TIndexedCriteria::Count(const TCriteriaIndex::TCriteriaSet& criteria, int64_t& count) {
  count = FIndex->CountMatches(criteria);
  return FWork.Add(LookupWork() * static_cast<int64_t>(criteria.size()));
}

}  // namespace dedodiv
