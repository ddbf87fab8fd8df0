// Thresholds of colour scales, data bars and icon sets: parsing, printing,
// computing over a range, copies and conversions from and to the public
// definitions.

#include "spreadsheet/condfmt/cond_fmt_value_objects_dxf.h"

#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

// --- value object ---

TConditionalFormatValueObjectDXF::TConditionalFormatValueObjectDXF() = default;

TConditionalFormatValueObjectDXF::TConditionalFormatValueObjectDXF(bool greaterThanOrEqual, TCfvoType voType,
                                                                   std::unique_ptr<TParsedTokenList> value,
                                                                   bool hasExternRefs)
    : GreaterThanOrEqual(greaterThanOrEqual), VoType(voType), HasExternRefs(hasExternRefs), FValue(std::move(value)) {}

TConditionalFormatValueObjectDXF::TConditionalFormatValueObjectDXF(const TCondFmtContext& ctx, bool greaterThanOrEqual,
                                                                   TCfvoType voType, const UString& value,
                                                                   int32_t baseRow, int32_t baseCol, bool isXlsx)
    : GreaterThanOrEqual(greaterThanOrEqual), VoType(voType) {
  SetValue(ctx, value, baseRow, baseCol, isXlsx);
}

TConditionalFormatValueObjectDXF::~TConditionalFormatValueObjectDXF() = default;

void TConditionalFormatValueObjectDXF::SetTokens(std::unique_ptr<TParsedTokenList> value) { FValue = std::move(value); }

void TConditionalFormatValueObjectDXF::SetValue(const TCondFmtContext& ctx, const UString& text, int32_t baseRow,
                                                int32_t baseCol, bool isXlsx) {
  if (text.empty()) return;
  if (ctx.Xls == nullptr) throw EDedoDivException(u"A workbook is needed to read a conditional-format value.");
  TFormulaConvertTextToInternal parser(ctx.Xls, ctx.Sheet, true, isXlsx ? u"=" + text : text, true, true);
  if (isXlsx) parser.SetReadingXlsx(nullptr);
  parser.SetReadingCFsOrDVs();
  parser.SetStartForRelativeRefs(baseRow, baseCol);
  parser.Parse();
  std::unique_ptr<TParsedTokenList> tokens = parser.GetTokens();
  if (!tokens) TZozMessages::ThrowException(TZozErr::ErrInternal);
  HasExternRefs = TTokenManipulator::HasExternRefs(*tokens, false);
  FValue = std::move(tokens);
}

UString TConditionalFormatValueObjectDXF::ValueText(const TCondFmtContext& ctx, bool xlsxText) const {
  if (!FValue || FValue->IsEmpty()) return UString();
  return TFormulaConvertInternalToText::AsString(*FValue, 0, 0, ctx.Cells, ctx.Globals, ctx.MaxStringConstantLen,
                                                 xlsxText, TWState{});
}

std::unique_ptr<TConditionalFormatValueObject> TConditionalFormatValueObjectDXF::ToPublicCFVO(
    const TCondFmtContext& ctx) const {
  return TConditionalFormatValueObject::Create(GreaterThanOrEqual, VoType, ValueText(ctx, false));
}

std::unique_ptr<TConditionalFormatValueObjectDXF> TConditionalFormatValueObjectDXF::FromPublicCFVO(
    const TCondFmtContext& ctx, const TConditionalFormatValueObject& v) {
  return std::make_unique<TConditionalFormatValueObjectDXF>(ctx, v.Get_GreaterThanOrEqual(), v.Get_VoType(),
                                                            v.Get_Value(), 0, 0, false);
}

bool TConditionalFormatValueObjectDXF::Threshold(TCfvoType voType, bool pOk, double p, double min, double max,
                                                 std::span<const double> sorted, double& result) {
  result = 0;
  switch (voType) {
    case TCfvoType::Num:
    case TCfvoType::Formula:
      if (!pOk) return false;
      result = p;
      return true;
    case TCfvoType::Percent:
      if (!pOk || p < 0 || p > 100) return false;
      result = min + (max - min) * p / 100;
      return true;
    case TCfvoType::Max:
      result = max;
      return true;
    case TCfvoType::Min:
      result = min;
      return true;
    case TCfvoType::Percentile: {
      if (!pOk || p < 0 || p > 100 || sorted.empty()) return false;
      const double n = static_cast<double>(sorted.size());
      const double v = (n - 1) * p / 100;
      const double f = std::trunc(v);
      const size_t fi = static_cast<size_t>(f);
      if (v == f || fi + 1 >= sorted.size()) {
        result = sorted[fi];
      } else {
        result = sorted[fi] * (f + 1 - v) + sorted[fi + 1] * (v - f);
      }
      return true;
    }
    case TCfvoType::AutoMin:
      result = min < 0 ? min : 0;
      return true;
    case TCfvoType::AutoMax:
      result = max > 0 ? max : 0;
      return true;
  }
  return false;
}

bool TConditionalFormatValueObjectDXF::CalcValue(const TCondFmtContext& ctx, double min, double max,
                                                 std::span<const double> sorted, double& result) const {
  double p = 0;
  bool pOk = false;
  switch (VoType) {
    case TCfvoType::Num:
    case TCfvoType::Formula:
    case TCfvoType::Percent:
    case TCfvoType::Percentile:
      pOk = CalcFormula(ctx, 0, 0, p);
      break;
    default:
      break;
  }
  return Threshold(VoType, pOk, p, min, max, sorted, result);
}

bool TConditionalFormatValueObjectDXF::CalcFormula(const TCondFmtContext& ctx, int32_t baseRow, int32_t baseCol,
                                                   double& result) const {
  result = 0;
  if (!FValue) return true;
  TWorkbookInfo info(ctx.Xls, ctx.Sheet, 0, 0, 0, 0, baseRow, baseCol, true);
  const TCellValue value(TFormulaRecord::EvaluateFormula(*FValue, info));
  if (value.IsEmpty()) return true;
  if (!value.IsNumber()) return false;
  result = value.AsNumber();
  return true;
}

void TConditionalFormatValueObjectDXF::CacheValue(const TCondFmtContext& ctx, double min, double max,
                                                  std::span<const double> sorted) {
  double v = 0;
  CachedOk = CalcValue(ctx, min, max, sorted, v);
  CachedValue = CachedOk ? v : 0;
}

std::unique_ptr<TConditionalFormatValueObjectDXF> TConditionalFormatValueObjectDXF::Clone(
    TSheetInfo& sheetInfo) const {
  std::unique_ptr<TParsedTokenList> tokens;
  if (FValue) {
    tokens = FValue->Clone(sheetInfo.DiffWorkbook(), nullptr);
    TTokenManipulator::ArrangeInsertSheets(*tokens, sheetInfo);
  }
  auto copy = std::make_unique<TConditionalFormatValueObjectDXF>(GreaterThanOrEqual, VoType, std::move(tokens),
                                                                 HasExternRefs);
  copy->KeptValue = KeptValue;
  return copy;
}

bool TConditionalFormatValueObjectDXF::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatValueObjectDXF*>(other);
  if (b == nullptr) return false;
  if ((FValue == nullptr) != (b->FValue == nullptr)) return false;
  if (FValue && !FValue->SameTokens(b->FValue.get())) return false;
  return GreaterThanOrEqual == b->GreaterThanOrEqual && VoType == b->VoType;
}

int32_t TConditionalFormatValueObjectDXF::GetHashCode() const {
  // The token count stands for the tokens: lists with the same tokens have the same count.
  return HashCoder::GetHash(FValue ? FValue->Count() + 1 : 0, static_cast<int32_t>(VoType),
                            GreaterThanOrEqual ? 1 : 0);
}

// --- value list ---

TConditionalFormatValueObjectDXF* TConditionalFormatValueListDXF::Get_Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  return FItems[static_cast<size_t>(index)].get();
}

void TConditionalFormatValueListDXF::MoveFrom(TConditionalFormatValueListDXF* source) {
  if (source == nullptr || source == this) return;
  FItems = std::move(source->FItems);
  source->FItems.clear();
}

void TConditionalFormatValueListDXF::CopyTo(const TCondFmtContext& ctx, TConditionalFormatValueList& target,
                                            int32_t firstIndex) const {
  target.Clear();
  for (int32_t i = firstIndex < 0 ? 0 : firstIndex; i < Count(); ++i)
    target.Add(FItems[static_cast<size_t>(i)]->ToPublicCFVO(ctx));
}

void TConditionalFormatValueListDXF::CopyFrom(const TCondFmtContext& ctx, const TConditionalFormatValueList* source,
                                              bool clearFirst) {
  if (source == nullptr) return;
  std::vector<std::unique_ptr<TConditionalFormatValueObjectDXF>> added;
  for (int32_t i = 0; i < source->Count(); ++i)
    added.push_back(TConditionalFormatValueObjectDXF::FromPublicCFVO(ctx, *source->Get_Item(i)));
  if (clearFirst) FItems.clear();  // only once every text has parsed
  for (auto& v : added) FItems.push_back(std::move(v));
}

std::unique_ptr<TConditionalFormatValueListDXF> TConditionalFormatValueListDXF::Clone(TSheetInfo& sheetInfo) const {
  auto r = std::make_unique<TConditionalFormatValueListDXF>();
  for (const auto& v : FItems) r->Add(v->Clone(sheetInfo));
  return r;
}

bool TConditionalFormatValueListDXF::HasExternRefs() const {
  for (const auto& v : FItems)
    if (v->HasExternRefs) return true;
  return false;
}

void TConditionalFormatValueListDXF::UpdateDeletedRanges(TDeletedRanges& deletedRanges, IDeletedRangesNames& names) {
  for (const auto& v : FItems)
    if (v->Value() != nullptr) TTokenManipulator::UpdateDeletedRanges(*v->Value(), deletedRanges, names);
}

void TConditionalFormatValueListDXF::CacheValues(const TCondFmtContext& ctx, double min, double max,
                                                 std::span<const double> sorted) {
  for (const auto& v : FItems) v->CacheValue(ctx, min, max, sorted);
}

bool TConditionalFormatValueListDXF::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatValueListDXF*>(other);
  if (b == nullptr || b->FItems.size() != FItems.size()) return false;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!FItems[i]->Equals(b->FItems[i].get())) return false;
  return true;
}

int32_t TConditionalFormatValueListDXF::GetHashCode() const {
  int32_t h = Count();
  for (const auto& v : FItems) h = HashCoder::GetHashIncremental(h, v->GetHashCode());
  return h;
}

// --- value-and-colour list, colour scale ---

std::unique_ptr<TConditionalFormatValueAndColorListDXF> TConditionalFormatValueAndColorListDXF::Clone(
    TSheetInfo& sheetInfo) const {
  auto r = std::make_unique<TConditionalFormatValueAndColorListDXF>();
  r->Values.MoveFrom(Values.Clone(sheetInfo).get());
  r->Colors.CopyFrom(Colors);
  return r;
}

bool TConditionalFormatValueAndColorListDXF::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatValueAndColorListDXF*>(other);
  return b != nullptr && Values.Equals(&b->Values) && Colors.Equals(&b->Colors);
}

int32_t TConditionalFormatValueAndColorListDXF::GetHashCode() const {
  return HashCoder::GetHash(Values.GetHashCode(), Colors.GetHashCode());
}

std::unique_ptr<TConditionalFormatDefColorScaleDXF> TConditionalFormatDefColorScaleDXF::FromPublicColorScale(
    const TCondFmtContext& ctx, const TConditionalFormatDef* def) {
  auto r = std::make_unique<TConditionalFormatDefColorScaleDXF>();
  if (auto* d = dynamic_cast<const TConditionalFormatDefColorScale*>(def)) {
    r->ValuesAndColors.Colors.CopyFrom(d->ValuesAndColors().Colors());
    r->ValuesAndColors.Values.CopyFrom(ctx, &d->ValuesAndColors().Values(), true);
  }
  return r;
}

void TConditionalFormatDefColorScaleDXF::ToPublicColorScale(const TCondFmtContext& ctx,
                                                            TConditionalColorScaleRule& rule) const {
  ValuesAndColors.Values.CopyTo(ctx, rule.Get_FormatDef()->ValuesAndColors().Values(), 0);
  rule.Get_FormatDef()->ValuesAndColors().Colors().CopyFrom(ValuesAndColors.Colors);
}

std::unique_ptr<TConditionalFormatDefColorScaleDXF> TConditionalFormatDefColorScaleDXF::Clone(
    TSheetInfo& sheetInfo) const {
  auto r = std::make_unique<TConditionalFormatDefColorScaleDXF>();
  r->ValuesAndColors.Values.MoveFrom(ValuesAndColors.Values.Clone(sheetInfo).get());
  r->ValuesAndColors.Colors.CopyFrom(ValuesAndColors.Colors);
  return r;
}

bool TConditionalFormatDefColorScaleDXF::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatDefColorScaleDXF*>(other);
  return b != nullptr && ValuesAndColors.Equals(&b->ValuesAndColors);
}

int32_t TConditionalFormatDefColorScaleDXF::GetHashCode() const {
  return HashCoder::GetHash(ValuesAndColors.GetHashCode());
}

// --- data bar ---

std::unique_ptr<TConditionalFormatValueObjectDXF> TConditionalFormatDefDataBarDXF::ToPublicCFVO(
    const TCondFmtContext& ctx, const TConditionalFormatValueObject* v, TCfvoType autoType) {
  if (v != nullptr) return TConditionalFormatValueObjectDXF::FromPublicCFVO(ctx, *v);
  return std::make_unique<TConditionalFormatValueObjectDXF>(false, autoType, std::make_unique<TParsedTokenList>(),
                                                            false);
}

std::unique_ptr<TConditionalFormatDefDataBarDXF> TConditionalFormatDefDataBarDXF::FromPublicDataBar(
    const TCondFmtContext& ctx, const TConditionalFormatDef* def) {
  auto r = std::make_unique<TConditionalFormatDefDataBarDXF>();
  auto* d = dynamic_cast<const TConditionalFormatDefDataBar*>(def);
  if (d == nullptr) return r;
  r->Values.Add(ToPublicCFVO(ctx, d->Get_MinLengthValue(), TCfvoType::AutoMin));
  r->Values.Add(ToPublicCFVO(ctx, d->Get_MaxLengthValue(), TCfvoType::AutoMax));
  r->Colors.CopyFrom(d->Colors());
  r->MaxLength = d->MaxBarWidth;
  r->MinLength = d->MinBarWidth;
  r->ShowValues = d->ShowValues;
  r->HasBorders = d->HasBorders;
  r->IsGradient = d->IsGradient;
  r->Direction = d->Direction;
  r->IsNegativeBarColorSameAsPositive = d->IsNegativeBarColorSameAsPositive;
  r->IsNegativeBarBorderColorSameAsPositive = d->IsNegativeBarBorderColorSameAsPositive;
  r->AxisPosition = d->AxisPosition;
  return r;
}

void TConditionalFormatDefDataBarDXF::ToPublicDataBar(const TCondFmtContext& ctx, TConditionalDataBarRule& rule) const {
  TConditionalFormatDefDataBar& d = *rule.Get_FormatDef();
  if (Values.Count() >= 1) d.Set_MinLengthValue(Values.Get_Item(0)->ToPublicCFVO(ctx));
  if (Values.Count() >= 2) d.Set_MaxLengthValue(Values.Get_Item(1)->ToPublicCFVO(ctx));
  d.Colors().CopyFrom(Colors);
  d.MaxBarWidth = MaxLength;
  d.MinBarWidth = MinLength;
  d.ShowValues = ShowValues;
  d.HasBorders = HasBorders;
  d.IsGradient = IsGradient;
  d.Direction = Direction;
  d.IsNegativeBarColorSameAsPositive = IsNegativeBarColorSameAsPositive;
  d.IsNegativeBarBorderColorSameAsPositive = IsNegativeBarBorderColorSameAsPositive;
  d.AxisPosition = AxisPosition;
}

std::unique_ptr<TConditionalFormatDefDataBarDXF> TConditionalFormatDefDataBarDXF::Clone(TSheetInfo& sheetInfo) const {
  auto r = std::make_unique<TConditionalFormatDefDataBarDXF>();
  r->Values.MoveFrom(Values.Clone(sheetInfo).get());
  r->Colors.CopyFrom(Colors);
  r->MaxLength = MaxLength;
  r->MinLength = MinLength;
  r->ShowValues = ShowValues;
  r->HasBorders = HasBorders;
  r->IsGradient = IsGradient;
  r->Direction = Direction;
  r->IsNegativeBarColorSameAsPositive = IsNegativeBarColorSameAsPositive;
  r->IsNegativeBarBorderColorSameAsPositive = IsNegativeBarBorderColorSameAsPositive;
  r->AxisPosition = AxisPosition;
  r->BaseMinLength = BaseMinLength;
  r->BaseMaxLength = BaseMaxLength;
  r->BaseShowValues = BaseShowValues;
  return r;
}

bool TConditionalFormatDefDataBarDXF::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatDefDataBarDXF*>(other);
  return b != nullptr && Values.Equals(&b->Values) && MinLength == b->MinLength && MaxLength == b->MaxLength &&
         ShowValues == b->ShowValues;
}

int32_t TConditionalFormatDefDataBarDXF::GetHashCode() const {
  return HashCoder::GetHash(Values.GetHashCode(), MinLength, MaxLength, ShowValues ? 1 : 0);
}

// --- icon set ---

std::unique_ptr<TConditionalFormatDefIconSetDXF> TConditionalFormatDefIconSetDXF::FromPublicIconSet(
    const TCondFmtContext& ctx, const TConditionalFormatDef* def) {
  auto r = std::make_unique<TConditionalFormatDefIconSetDXF>();
  auto* d = dynamic_cast<const TConditionalFormatDefIconSet*>(def);
  if (d == nullptr) return r;
  // The first icon starts at 0 percent; the public list holds the bounds of the others.
  std::vector<TBaseParsedToken*> zero{new TIntDataToken(0)};
  r->Values.Add(std::make_unique<TConditionalFormatValueObjectDXF>(
      true, TCfvoType::Percent, std::make_unique<TParsedTokenList>(std::move(zero)), false));
  r->Values.CopyFrom(ctx, &d->Values(), false);
  r->IconSet = d->IconSet;
  r->Reverse = d->Reverse;
  r->ShowValues = d->ShowValues;
  r->CustomIcons = d->CustomIcons;
  return r;
}

void TConditionalFormatDefIconSetDXF::ToPublicIconSet(const TCondFmtContext& ctx, TConditionalIconSetRule& rule) const {
  TConditionalFormatDefIconSet& d = *rule.Get_FormatDef();
  Values.CopyTo(ctx, d.Values(), 1);
  d.IconSet = IconSet;
  if (Get_IsCustom()) d.CustomIcons = CustomIcons;
  d.Reverse = Reverse;
  d.ShowValues = ShowValues;
}

std::unique_ptr<TConditionalFormatDefIconSetDXF> TConditionalFormatDefIconSetDXF::Clone(TSheetInfo& sheetInfo) const {
  auto r = std::make_unique<TConditionalFormatDefIconSetDXF>();
  r->Values.MoveFrom(Values.Clone(sheetInfo).get());
  r->IconSet = IconSet;
  r->CustomIcons = CustomIcons;
  r->Reverse = Reverse;
  r->ShowValues = ShowValues;
  return r;
}

bool TConditionalFormatDefIconSetDXF::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatDefIconSetDXF*>(other);
  return b != nullptr && Values.Equals(&b->Values) && IconSet == b->IconSet && Reverse == b->Reverse &&
         ShowValues == b->ShowValues;
}

int32_t TConditionalFormatDefIconSetDXF::GetHashCode() const {
  return HashCoder::GetHash(Values.GetHashCode(), static_cast<int32_t>(IconSet), Reverse ? 1 : 0, ShowValues ? 1 : 0);
}

}  // namespace dedodiv
