#include "spreadsheet/drawing/shape_styles.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawing/workbook_text_services.h"

namespace dedodiv {

std::shared_ptr<IEffectStyle> TEffectStyle::Clone() const {
  auto copy = std::make_shared<TEffectStyle>();
  if (FProperties) copy->FProperties = FProperties->Clone();
  copy->FScene3D = FScene3D;
  copy->FShape3D = FShape3D;
  return copy;
}

void TEffectStyle::EnsureProperties() {
  if (!FProperties) FProperties = TEffectProperties_Create();
}

TEffectList* TEffectStyle::EnsureEffectLst() {
  EnsureProperties();
  if (!FProperties->Get_EffectLst()) FProperties->Set_EffectLst(std::make_unique<TEffectList>());
  return FProperties->Get_EffectLst();
}

bool TEffectStyle::HasOuterShadowEffect() const {
  return FProperties && FProperties->Get_EffectLst() && FProperties->Get_EffectLst()->OuterShadow;
}

bool TEffectStyle::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TEffectStyle*>(other);
  return o && EqualsRef(FProperties, o->FProperties) && FScene3D == o->FScene3D && FShape3D == o->FShape3D;
}

int32_t TEffectStyle::GetHashCode() const {
  return HashCoder::GetHash(FProperties ? FProperties->GetHashCode() : 0, HashCoder::Hash(FScene3D),
                            HashCoder::Hash(FShape3D));
}

IEffectStylePtr TEffectStyle_Create() { return std::make_shared<TEffectStyle>(); }

std::shared_ptr<TShapeFill> TShapeFill::Clone() const {
  return std::make_shared<TShapeFill>(FFillStyle, FHasFill, FThemeStyle, FThemeColor, FUseThemeBk);
}
bool TShapeFill::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TShapeFill*>(other);
  return o && FHasFill == o->FHasFill && EqualsRef(FFillStyle, o->FFillStyle) && FThemeColor == o->FThemeColor &&
         FThemeStyle == o->FThemeStyle && FUseThemeBk == o->FUseThemeBk;
}
IShapeFill TShapeFill_Create(bool hasFill, IFillStylePtr fillStyle) {
  return std::make_shared<TShapeFill>(hasFill, std::move(fillStyle));
}
IShapeFill TShapeFill_Create(IFillStylePtr fillStyle, bool hasFill, TFormattingType themeStyle,
                             NullableTDrawingColor themeColor, bool useThemeBk) {
  return std::make_shared<TShapeFill>(std::move(fillStyle), hasFill, themeStyle, themeColor, useThemeBk);
}

namespace {

// The format scheme of the workbook's theme; none without one.
std::shared_ptr<IThemeFormatScheme> FormatScheme(const TStyleWorkbook* workbook) {
  const std::shared_ptr<ITheme> theme = GetWorkbookThemeNoClone(workbook);
  if (!theme || !theme->Get_Elements()) return nullptr;
  return theme->Get_Elements()->Get_FormatScheme();
}

int32_t ColorHash(const NullableTDrawingColor& c) { return c.HasValue() ? c.Value().GetHashCode() : 0; }

}  // namespace

IFillStylePtr TShapeFill::GetFill(const TStyleWorkbook* workbook) const {
  if (FFillStyle) return FFillStyle;
  const std::shared_ptr<IThemeFormatScheme> scheme = FormatScheme(workbook);
  const TFillStyleList* list =
      scheme ? (FUseThemeBk ? scheme->Get_BkFillStyleList() : scheme->Get_FillStyleList()) : nullptr;
  return GetThemeFill(workbook, list);
}

IFillStylePtr TShapeFill::GetThemeFill(const TStyleWorkbook* /*workbook*/, const TFillStyleList* list) const {
  if (!FThemeColor.HasValue()) return TNoFill_Create();
  const int32_t index = int32_t(FThemeStyle);
  if (list && index >= 0 && index < list->Count()) return list->GetRealFillStyle(index, FThemeColor.Value());
  const IFillStylePtr def = TFillStyleList::GetDefaultFillStyle(index);
  return def ? def->ReplacePhClr(FThemeColor.Value()) : TNoFill_Create();
}

int32_t TShapeFill::GetIdx() const { return (FHasFill ? int32_t(FThemeStyle) + 1 : 0) + (FUseThemeBk ? 1000 : 0); }

int32_t TShapeFill::GetHashCode() const {
  const HashCoder::TValue values[] = {FHasFill, FFillStyle ? FFillStyle->GetHashCode() : 0,
                                      ColorHash(FThemeColor), int32_t(FThemeStyle), FUseThemeBk};
  return HashCoder::GetHashObj(values);
}

std::shared_ptr<TShapeLine> TShapeLine::Clone() const {
  return std::make_shared<TShapeLine>(FHasLine, FLineStyle ? FLineStyle->Clone() : nullptr, FThemeColor, FThemeStyle);
}
bool TShapeLine::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TShapeLine*>(other);
  return o && FHasLine == o->FHasLine && EqualsRef(FLineStyle, o->FLineStyle) && FThemeColor == o->FThemeColor &&
         FThemeStyle == o->FThemeStyle;
}
IShapeLine TShapeLine_Create(bool hasLine, ILineStylePtr lineStyle) {
  return std::make_shared<TShapeLine>(hasLine, std::move(lineStyle));
}
IShapeLine TShapeLine_Create() { return std::make_shared<TShapeLine>(); }
IShapeLine TShapeLine_Create(bool hasLine, ILineStylePtr lineStyle, NullableTDrawingColor themeColor,
                             TFormattingType themeStyle) {
  return std::make_shared<TShapeLine>(hasLine, std::move(lineStyle), themeColor, themeStyle);
}

TShapeLine::TShapeLine()
    : FHasLine(true), FLineStyle(TLineStyle_Create(TSolidFill_Create(TDrawingColor::FromColor(Colors::Black)))) {}

IFillStylePtr TShapeLine::GetLineFill(const TStyleWorkbook* workbook) const {
  if (FLineStyle && FLineStyle->Get_Fill()) return FLineStyle->Get_Fill();
  if (!FThemeColor.HasValue()) return nullptr;
  const std::shared_ptr<IThemeFormatScheme> scheme = FormatScheme(workbook);
  const TLineStyleList* list = scheme ? scheme->Get_LineStyleList() : nullptr;
  const int32_t index = int32_t(FThemeStyle);
  if (list && index >= 0 && index < list->Count()) return list->GetRealFillStyle(index, FThemeColor.Value());
  const ILineStylePtr def = TLineStyleList::GetDefaultLineStyle(index);
  return def ? def->ReplacePhClr(FThemeColor.Value()) : nullptr;
}

template <class Has>
ILineStylePtr TShapeLine::StyleWith(const TStyleWorkbook* workbook, Has has) const {
  if (FLineStyle && has(*FLineStyle)) return FLineStyle;
  const int32_t index = int32_t(FThemeStyle);
  if (index < 0) return nullptr;
  const std::shared_ptr<IThemeFormatScheme> scheme = FormatScheme(workbook);
  const TLineStyleList* list = scheme ? scheme->Get_LineStyleList() : nullptr;
  ILineStylePtr theme = list && index < list->Count() && list->Item(index) ? list->Item(index)->Clone()
                                                                          : TLineStyleList::GetDefaultLineStyle(index);
  return theme && has(*theme) ? theme : nullptr;
}

int32_t TShapeLine::GetWidth(const TStyleWorkbook* workbook, int32_t def) const {
  const ILineStylePtr s = StyleWith(workbook, [](const ILineStyle& l) { return l.Get_Width().HasValue(); });
  return s ? s->Get_Width().Value() : def;
}

TLineDashing TShapeLine::GetDashing(const TStyleWorkbook* workbook) const {
  const ILineStylePtr s = StyleWith(workbook, [](const ILineStyle& l) { return l.Get_Dashing().HasValue(); });
  return s ? s->Get_Dashing().Value() : TLineDashing::Solid;
}

TLineCap TShapeLine::GetCap(const TStyleWorkbook* workbook) const {
  const ILineStylePtr s = StyleWith(workbook, [](const ILineStyle& l) { return l.Get_LineCap().HasValue(); });
  return s ? s->Get_LineCap().Value() : TLineCap::Flat;
}

TCompoundLineType TShapeLine::GetCompoundLineType(const TStyleWorkbook* workbook) const {
  const ILineStylePtr s =
      StyleWith(workbook, [](const ILineStyle& l) { return l.Get_CompoundLineType().HasValue(); });
  return s ? s->Get_CompoundLineType().Value() : TCompoundLineType::Single;
}

TLineJoin TShapeLine::GetJoin(const TStyleWorkbook* workbook) const {
  const ILineStylePtr s = StyleWith(workbook, [](const ILineStyle& l) { return l.Get_Join().HasValue(); });
  return s ? s->Get_Join().Value() : TLineJoin::Miter;
}

NullableTLineArrow TShapeLine::GetHeadArrow(const TStyleWorkbook* workbook) const {
  const ILineStylePtr s = StyleWith(workbook, [](const ILineStyle& l) { return l.Get_HeadArrow().HasValue(); });
  return s ? s->Get_HeadArrow() : NullableTLineArrow();
}

NullableTLineArrow TShapeLine::GetTailArrow(const TStyleWorkbook* workbook) const {
  const ILineStylePtr s = StyleWith(workbook, [](const ILineStyle& l) { return l.Get_TailArrow().HasValue(); });
  return s ? s->Get_TailArrow() : NullableTLineArrow();
}

int32_t TShapeLine::GetIdx() const { return FHasLine ? int32_t(FThemeStyle) + 1 : 0; }

int32_t TShapeLine::GetHashCode() const {
  const HashCoder::TValue values[] = {FHasLine, FLineStyle ? FLineStyle->GetHashCode() : 0,
                                      ColorHash(FThemeColor), int32_t(FThemeStyle)};
  return HashCoder::GetHashObj(values);
}

bool TShapeEffects::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TShapeEffects*>(other);
  return o && FThemeStyle == o->FThemeStyle && FThemeColor == o->FThemeColor;
}

int32_t TShapeEffects::GetHashCode() const {
  const HashCoder::TValue values[] = {int32_t(FThemeStyle), FThemeColor.GetHashCode()};
  return HashCoder::GetHashObj(values);
}

IShapeEffects TShapeEffects_Create(TFormattingType themeStyle, const TDrawingColor& themeColor) {
  return std::make_shared<TShapeEffects>(themeStyle, themeColor);
}

}  // namespace dedodiv
