// The index of a range's values for many equality criteria, and the budget
// of positions walked for the others.

#include "spreadsheet/functions/criteria_index.h"

#include <numeric>

#include "platform/unicode.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

TCriteriaIndex::TCriteriaIndex(const TCriteriaRangeData& values) {
  std::vector<std::pair<double, int64_t>> numbers;
  const int64_t n = std::min<int64_t>(values.Positions(), static_cast<int64_t>(values.Values.size()));
  for (int64_t p = 0; p < n; ++p) {
    if (!values.IsStored(p)) continue;
    const TFormulaValue& v = values.Values[static_cast<size_t>(p)];
    if (v.IsNumber()) {
      numbers.emplace_back(v.AsNumber(), p);
    } else if (v.IsString()) {
      const UString text = v.AsString();
      FTexts[FoldedText(text)].push_back(p);
      double d = 0;
      if (ConvertToNumber(text, CultureInfo::CurrentCulture, d)) numbers.emplace_back(d, p);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  FNumberKeys.reserve(numbers.size());
  FNumberPositions.reserve(numbers.size());
  for (const auto& [key, p] : numbers) {
    FNumberKeys.push_back(key);
    FNumberPositions.push_back(p);
  }
}

bool TCriteriaIndex::Indexes(const IValueCriteria& criterion) {
  if (const auto* number = dynamic_cast<const TDoubleCriteria*>(&criterion))
    return number->ct == TCriteriaType::EQ;
  if (const auto* text = dynamic_cast<const TStringWithWildcardsCriteria*>(&criterion))
    return text->ct == TCriteriaType::EQ && !text->Value.empty() && !text->ValueHasWildcards;
  return false;
}

std::u16string TCriteriaIndex::FoldedText(const std::u16string& s) { return platform::SimpleFoldCase(s); }

bool TCriteriaWork::Add(int64_t positions) {
  if (FPositions > MaxCriteriaWork) return false;
  FPositions += positions;
  if (FPositions <= MaxCriteriaWork) return true;
  TraceCriteriaWork(FPositions);
  return false;
}

}  // namespace dedodiv
