#include "spreadsheet/drawing/shape_styles.h"

namespace dedodiv {

bool EqualsRef(const TRefCountObject* a, const TRefCountObject* b) {
  if (!a || !b) return a == b;
  return a == b || a->Equals(b);
}

bool TSolidFill::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TSolidFill*>(other);
  return o && o->FColor == FColor;
}
IFillStylePtr TSolidFill_Create(const TDrawingColor& color) { return std::make_shared<TSolidFill>(color); }

std::shared_ptr<ILineStyle> TLineStyle::Clone() const {
  return std::make_shared<TLineStyle>(FFill ? FFill->Clone() : nullptr, FWidth);
}
bool TLineStyle::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TLineStyle*>(other);
  return o && EqualsRef(FFill, o->FFill) && FWidth == o->FWidth;
}
ILineStylePtr TLineStyle_Create(IFillStylePtr fill) {
  return std::make_shared<TLineStyle>(std::move(fill), NullableInt32::Null());
}

bool TEffectStyle::Equals(const TRefCountObject* other) const {
  return dynamic_cast<const TEffectStyle*>(other) != nullptr;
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

bool TShapeEffects::Equals(const TRefCountObject* other) const {
  auto* o = dynamic_cast<const TShapeEffects*>(other);
  return o && FThemeStyle == o->FThemeStyle && FThemeColor == o->FThemeColor;
}

}  // namespace dedodiv
