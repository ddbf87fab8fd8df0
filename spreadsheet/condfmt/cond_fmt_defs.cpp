// Equality, hashing, copies and checks of colour scales, data bars and icon
// sets. Hashes are built from the members that equality compares.

#include "spreadsheet/condfmt/cond_fmt_defs.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

// --- value objects and lists ---

bool TConditionalFormatValueObject::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatValueObject*>(other);
  return b != nullptr && FGreaterThanOrEqual == b->FGreaterThanOrEqual && FVoType == b->FVoType && FValue == b->FValue;
}

int32_t TConditionalFormatValueObject::GetHashCode() const {
  const HashCoder::TValue v[] = {FValue, static_cast<int32_t>(FVoType), FGreaterThanOrEqual};
  return HashCoder::GetHashObj(v);
}

TConditionalFormatValueObject* TConditionalFormatValueList::Get_Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  return FItems[static_cast<size_t>(index)].get();
}

std::unique_ptr<TConditionalFormatValueList> TConditionalFormatValueList::Clone() const {
  auto r = std::make_unique<TConditionalFormatValueList>();
  for (const auto& v : FItems) r->Add(v->Clone());
  return r;
}

bool TConditionalFormatValueList::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatValueList*>(other);
  if (b == nullptr || b->FItems.size() != FItems.size()) return false;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!EqualsObj(FItems[i].get(), b->FItems[i].get())) return false;
  return true;
}

int32_t TConditionalFormatValueList::GetHashCode() const {
  int32_t h = static_cast<int32_t>(FItems.size());
  for (const auto& v : FItems) h = HashCoder::GetHashIncremental(h, v->GetHashCode());
  return h;
}

TExcelColor TConditionalFormatColorList::Get_Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  return FItems[static_cast<size_t>(index)];
}

bool TConditionalFormatColorList::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatColorList*>(other);
  if (b == nullptr || b->FItems.size() != FItems.size()) return false;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!(FItems[i] == b->FItems[i])) return false;
  return true;
}

int32_t TConditionalFormatColorList::GetHashCode() const {
  int32_t h = static_cast<int32_t>(FItems.size());
  for (const auto& c : FItems) h = HashCoder::GetHashIncremental(h, c.GetHashCode());
  return h;
}

std::unique_ptr<TConditionalFormatValueAndColorList> TConditionalFormatValueAndColorList::Clone() const {
  auto r = std::make_unique<TConditionalFormatValueAndColorList>();
  r->FValues = FValues->Clone();
  r->FColors = FColors->Clone();
  return r;
}

bool TConditionalFormatValueAndColorList::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatValueAndColorList*>(other);
  return b != nullptr && FValues->Equals(b->FValues.get()) && FColors->Equals(b->FColors.get());
}

int32_t TConditionalFormatValueAndColorList::GetHashCode() const {
  return HashCoder::GetHash(FValues->GetHashCode(), FColors->GetHashCode());
}

// --- colour scale ---

std::unique_ptr<TConditionalFormatDef> TConditionalFormatDefColorScale::Clone() const {
  auto r = std::make_unique<TConditionalFormatDefColorScale>();
  r->FValuesAndColors = FValuesAndColors->Clone();
  return r;
}

TCondFmtError TConditionalFormatDefColorScale::CheckIsValid() const {
  const int32_t values = FValuesAndColors->Values().Count();
  if (values < 2) return TCondFmtError::ColorScalesMustHaveAtLeast2Values;
  if (FValuesAndColors->Colors().Count() != values)
    return TCondFmtError::ColorScalesMustHaveTheSameNumberOfValuesAndColors;
  return TCondFmtError::NoError;
}

bool TConditionalFormatDefColorScale::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatDefColorScale*>(other);
  return b != nullptr && FValuesAndColors->Equals(b->FValuesAndColors.get());
}

int32_t TConditionalFormatDefColorScale::GetHashCode() const {
  return HashCoder::GetHash(FValuesAndColors->GetHashCode());
}

// --- data bar ---

std::unique_ptr<TConditionalFormatDef> TConditionalFormatDefDataBar::Clone() const {
  auto r = std::make_unique<TConditionalFormatDefDataBar>();
  r->MaxBarWidth = MaxBarWidth;
  r->MinBarWidth = MinBarWidth;
  r->ShowValues = ShowValues;
  r->HasBorders = HasBorders;
  r->IsGradient = IsGradient;
  r->Direction = Direction;
  r->IsNegativeBarColorSameAsPositive = IsNegativeBarColorSameAsPositive;
  r->IsNegativeBarBorderColorSameAsPositive = IsNegativeBarBorderColorSameAsPositive;
  r->AxisPosition = AxisPosition;
  if (FMinLengthValue) r->FMinLengthValue = FMinLengthValue->Clone();
  if (FMaxLengthValue) r->FMaxLengthValue = FMaxLengthValue->Clone();
  r->FColors = FColors->Clone();
  return r;
}

bool TConditionalFormatDefDataBar::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatDefDataBar*>(other);
  return b != nullptr && EqualsObj(FMinLengthValue.get(), b->FMinLengthValue.get()) &&
         EqualsObj(FMaxLengthValue.get(), b->FMaxLengthValue.get()) && MinBarWidth == b->MinBarWidth &&
         MaxBarWidth == b->MaxBarWidth && ShowValues == b->ShowValues;
}

int32_t TConditionalFormatDefDataBar::GetHashCode() const {
  return HashCoder::GetHash(FMinLengthValue ? FMinLengthValue->GetHashCode() : 0,
                            FMaxLengthValue ? FMaxLengthValue->GetHashCode() : 0, MinBarWidth, MaxBarWidth,
                            ShowValues ? 1 : 0);
}

// --- icon set ---

int32_t TConditionalFormatDefIconSet::GetIconCount(TCondFmtIconSet iconSet) {
  const int32_t v = static_cast<int32_t>(iconSet);
  if (v >= 1 && v <= 8) return 3;
  if (v >= 9 && v <= 13) return 4;
  if (v >= 14 && v <= 17) return 5;
  if (v == 18 || v == 19) return 3;
  if (v == 20) return 5;
  return 0;
}

std::unique_ptr<TConditionalFormatDef> TConditionalFormatDefIconSet::Clone() const {
  auto r = std::make_unique<TConditionalFormatDefIconSet>();
  r->IconSet = IconSet;
  r->CustomIcons = CustomIcons;
  r->Reverse = Reverse;
  r->ShowValues = ShowValues;
  r->FValues = FValues->Clone();
  return r;
}

TCondFmtError TConditionalFormatDefIconSet::CheckIsValid() const {
  if (IconSet == TCondFmtIconSet::None) return TCondFmtError::IconSetCantBeNone;
  if (FValues->Count() != GetIconCount(IconSet) - 1) return TCondFmtError::IconSetMustHaveIconCountLess1Values;
  return TCondFmtError::NoError;
}

bool TConditionalFormatDefIconSet::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatDefIconSet*>(other);
  return b != nullptr && FValues->Equals(b->FValues.get()) && IconSet == b->IconSet && Reverse == b->Reverse &&
         ShowValues == b->ShowValues;
}

int32_t TConditionalFormatDefIconSet::GetHashCode() const {
  return HashCoder::GetHash(FValues->GetHashCode(), static_cast<int32_t>(IconSet), Reverse ? 1 : 0,
                            ShowValues ? 1 : 0);
}

}  // namespace dedodiv
