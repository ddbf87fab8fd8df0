#include "spreadsheet/drawing/shape_styles.h"

#include "spreadsheet/core/hash_coder.h"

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
