// Equality, hashing, copies and validation of the public conditional-format
// model, and the factories of the 18 rule kinds.

#include "spreadsheet/condfmt/conditional_formats.h"

#include <typeinfo>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {
bool SameIgnoringCase(const UString& a, const UString& b) {
  return String_Equals(a, b, StringComparison::OrdinalIgnoreCase);
}
}  // namespace

// --- base rule ---

std::shared_ptr<TConditionalFormatRule> TConditionalFormatRule::Clone() const {
  return std::shared_ptr<TConditionalFormatRule>(new TConditionalFormatRule(*this));
}

TCondFmtError TConditionalFormatRule::CheckIsValid() const {
  return FPriority < 1 ? TCondFmtError::PriorityMustBeBiggerThanZero : TCondFmtError::NoError;
}

bool TConditionalFormatRule::Equals(const TRefCountObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatRule*>(other);
  return b != nullptr && FKind == b->FKind && FPriority == b->FPriority && FStopIfTrue == b->FStopIfTrue;
}

int32_t TConditionalFormatRule::GetHashCode() const {
  return HashCoder::GetHash(static_cast<int32_t>(FKind), FPriority, FStopIfTrue ? 1 : 0);
}

// --- standard-definition rules ---

std::shared_ptr<TConditionalFormatRule> TConditionalFormatStandardDefRule::Clone() const {
  return std::shared_ptr<TConditionalFormatStandardDefRule>(new TConditionalFormatStandardDefRule(*this));
}

bool TConditionalFormatStandardDefRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalFormatStandardDefRule*>(other);
  return b != nullptr && b->FFormatDef->Equals(FFormatDef.get());
}

int32_t TConditionalFormatStandardDefRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatRule::GetHashCode(), FFormatDef->GetHashCode());
}

bool TConditionalExpressionRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatStandardDefRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalExpressionRule*>(other);
  return b != nullptr && SameIgnoringCase(FFormula, b->FFormula);
}

int32_t TConditionalExpressionRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatStandardDefRule::GetHashCode(), HashCoder::HashCaseInsensitive(FFormula));
}

bool TConditionalCellIsRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatStandardDefRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalCellIsRule*>(other);
  return b != nullptr && FConditionType == b->FConditionType && SameIgnoringCase(FFormula1, b->FFormula1) &&
         SameIgnoringCase(FFormula2, b->FFormula2);
}

int32_t TConditionalCellIsRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatStandardDefRule::GetHashCode(), static_cast<int32_t>(FConditionType),
                            HashCoder::HashCaseInsensitive(FFormula1), HashCoder::HashCaseInsensitive(FFormula2));
}

bool TConditionalTopNRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatStandardDefRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalTopNRule*>(other);
  return b != nullptr && FRank == b->FRank && FIsBottom == b->FIsBottom && FIsPercent == b->FIsPercent;
}

int32_t TConditionalTopNRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatStandardDefRule::GetHashCode(), FRank, FIsBottom ? 1 : 0,
                            FIsPercent ? 1 : 0);
}

bool TConditionalTimePeriodRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatStandardDefRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalTimePeriodRule*>(other);
  return b != nullptr && FTimePeriod == b->FTimePeriod;
}

int32_t TConditionalTimePeriodRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatStandardDefRule::GetHashCode(), static_cast<int32_t>(FTimePeriod));
}

bool TConditionalAboveAverageRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatStandardDefRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalAboveAverageRule*>(other);
  return b != nullptr && FIsBelowAverage == b->FIsBelowAverage && FIncludeAverage == b->FIncludeAverage &&
         FStdDev == b->FStdDev;
}

int32_t TConditionalAboveAverageRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatStandardDefRule::GetHashCode(), FIsBelowAverage ? 1 : 0,
                            FIncludeAverage ? 1 : 0, FStdDev);
}

bool TConditionalBaseTextRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatStandardDefRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalBaseTextRule*>(other);
  return b != nullptr && FText == b->FText;  // case significant
}

int32_t TConditionalBaseTextRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatStandardDefRule::GetHashCode(), HashCoder::Hash(FText));
}

// --- values rules ---

bool TConditionalFormatValuesRule::Equals(const TRefCountObject* other) const {
  if (!TConditionalFormatRule::Equals(other)) return false;
  auto* b = dynamic_cast<const TConditionalFormatValuesRule*>(other);
  if (b == nullptr || !SameIgnoringCase(FFormula, b->FFormula)) return false;
  if (typeid(*b) != typeid(*this)) return false;
  return TDedoDivObject::EqualsObj(b->Definition(), Definition());
}

int32_t TConditionalFormatValuesRule::GetHashCode() const {
  return HashCoder::GetHash(TConditionalFormatRule::GetHashCode(), HashCoder::HashCaseInsensitive(FFormula),
                            Definition()->GetHashCode());
}

// --- the format ---

TCondFmtError TConditionalFormat::CheckIsValid() const {
  if (Ranges.empty()) return TCondFmtError::NullRange;
  if (Rules.empty()) return TCondFmtError::NullRules;
  const int32_t maxRows = TZozConsts::MaxRowCount();
  const int32_t maxCols = TZozConsts::MaxColCount();
  for (const TXlsCellRange& r : Ranges) {
    if (r.Top < 1) return TCondFmtError::TopLessThan0;
    if (r.Bottom > maxRows) return TCondFmtError::BottomMoreThanMax;
    if (r.Bottom < r.Top) return TCondFmtError::BottomLessThanTop;
    if (r.Left < 1) return TCondFmtError::LeftLessThan0;
    if (r.Right > maxCols) return TCondFmtError::RightMoreThanMax;
    if (r.Right < r.Left) return TCondFmtError::RightLessThanLeft;
  }
  for (const auto& rule : Rules) {
    if (!rule) return TCondFmtError::NullRules;  // a missing rule is as good as none
    const TCondFmtError e = rule->CheckIsValid();
    if (e != TCondFmtError::NoError) return e;
  }
  return TCondFmtError::NoError;
}

// --- factories ---

std::shared_ptr<IConditionalExpressionRule> TConditionalExpressionRule_Create(int32_t priority, bool stopIfTrue,
                                                                              const UString& formula) {
  return std::make_shared<TConditionalExpressionRule>(priority, stopIfTrue, formula);
}
std::shared_ptr<IConditionalCellIsRule> TConditionalCellIsRule_Create(int32_t priority, bool stopIfTrue,
                                                                      TConditionType conditionType,
                                                                      const UString& formula1,
                                                                      const UString& formula2) {
  return std::make_shared<TConditionalCellIsRule>(priority, stopIfTrue, conditionType, formula1, formula2);
}
std::shared_ptr<IConditionalColorScaleRule> TConditionalColorScaleRule_Create(int32_t priority, const UString& formula) {
  return std::make_shared<TConditionalColorScaleRule>(priority, formula);
}
std::shared_ptr<IConditionalDataBarRule> TConditionalDataBarRule_Create(int32_t priority, const UString& formula) {
  return std::make_shared<TConditionalDataBarRule>(priority, formula);
}
std::shared_ptr<IConditionalIconSetRule> TConditionalIconSetRule_Create(int32_t priority, const UString& formula) {
  return std::make_shared<TConditionalIconSetRule>(priority, formula);
}
std::shared_ptr<IConditionalTopNRule> TConditionalTopNRule_Create(int32_t priority, bool stopIfTrue, int32_t rank,
                                                                  bool isBottom, bool isPercent) {
  return std::make_shared<TConditionalTopNRule>(priority, stopIfTrue, rank, isBottom, isPercent);
}
std::shared_ptr<IConditionalUniqueValuesRule> TConditionalUniqueValuesRule_Create(int32_t priority, bool stopIfTrue) {
  return std::make_shared<TConditionalUniqueValuesRule>(priority, stopIfTrue);
}
std::shared_ptr<IConditionalDuplicateValuesRule> TConditionalDuplicateValuesRule_Create(int32_t priority,
                                                                                        bool stopIfTrue) {
  return std::make_shared<TConditionalDuplicateValuesRule>(priority, stopIfTrue);
}
std::shared_ptr<IConditionalContainsTextRule> TConditionalContainsTextRule_Create(int32_t priority, bool stopIfTrue,
                                                                                  const UString& text) {
  return std::make_shared<TConditionalContainsTextRule>(priority, stopIfTrue, text);
}
std::shared_ptr<IConditionalNotContainsTextRule> TConditionalNotContainsTextRule_Create(int32_t priority,
                                                                                        bool stopIfTrue,
                                                                                        const UString& text) {
  return std::make_shared<TConditionalNotContainsTextRule>(priority, stopIfTrue, text);
}
std::shared_ptr<IConditionalBeginsWithTextRule> TConditionalBeginsWithTextRule_Create(int32_t priority,
                                                                                      bool stopIfTrue,
                                                                                      const UString& text) {
  return std::make_shared<TConditionalBeginsWithTextRule>(priority, stopIfTrue, text);
}
std::shared_ptr<IConditionalEndsWithTextRule> TConditionalEndsWithTextRule_Create(int32_t priority, bool stopIfTrue,
                                                                                  const UString& text) {
  return std::make_shared<TConditionalEndsWithTextRule>(priority, stopIfTrue, text);
}
std::shared_ptr<IConditionalContainsBlanksRule> TConditionalContainsBlanksRule_Create(int32_t priority,
                                                                                      bool stopIfTrue) {
  return std::make_shared<TConditionalContainsBlanksRule>(priority, stopIfTrue);
}
std::shared_ptr<IConditionalNotContainsBlanksRule> TConditionalNotContainsBlanksRule_Create(int32_t priority,
                                                                                            bool stopIfTrue) {
  return std::make_shared<TConditionalNotContainsBlanksRule>(priority, stopIfTrue);
}
std::shared_ptr<IConditionalContainsErrorsRule> TConditionalContainsErrorsRule_Create(int32_t priority,
                                                                                      bool stopIfTrue) {
  return std::make_shared<TConditionalContainsErrorsRule>(priority, stopIfTrue);
}
std::shared_ptr<IConditionalNotContainsErrorsRule> TConditionalNotContainsErrorsRule_Create(int32_t priority,
                                                                                            bool stopIfTrue) {
  return std::make_shared<TConditionalNotContainsErrorsRule>(priority, stopIfTrue);
}
std::shared_ptr<IConditionalTimePeriodRule> TConditionalTimePeriodRule_Create(int32_t priority, bool stopIfTrue,
                                                                              TTimePeriod timePeriod) {
  return std::make_shared<TConditionalTimePeriodRule>(priority, stopIfTrue, timePeriod);
}
std::shared_ptr<IConditionalAboveAverageRule> TConditionalAboveAverageRule_Create(int32_t priority, bool stopIfTrue,
                                                                                  bool isBelowAverage,
                                                                                  bool includeAverage,
                                                                                  int32_t stdDev) {
  return std::make_shared<TConditionalAboveAverageRule>(priority, stopIfTrue, isBelowAverage, includeAverage, stdDev);
}

}  // namespace dedodiv
