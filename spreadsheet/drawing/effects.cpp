#include "spreadsheet/drawing/effects.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

namespace {

int32_t C(int64_t a, int64_t b) { return Compare3(a, b); }
int32_t C(double a, double b) { return Compare3(a, b); }
int32_t C(bool a, bool b) { return Compare3(int64_t(a), int64_t(b)); }
int32_t C(const TDrawingColor& a, const TDrawingColor& b) { return a.CompareTo(b); }

// The first of the comparisons that is not 0.
template <class... R>
int32_t First(R... results) {
  int32_t r = 0;
  ((r == 0 ? (r = results, 0) : 0), ...);
  return r;
}

int32_t H(int64_t v) { return HashCoder::Hash(v); }
int32_t H(double v) { return HashCoder::Hash(v); }
int32_t H(bool v) { return HashCoder::Hash(v); }

}  // namespace

int32_t TDrawingEffect::CompareTo(const TDrawingEffect* other) const {
  if (other == this) return 0;
  if (!other) return -1;
  if (int32_t c = Compare3(int64_t(Kind()), int64_t(other->Kind()))) return c;
  return CompareFields(*other);
}

bool TDrawingEffect::Equals(const TDedoDivObject* other) const {
  auto* o = dynamic_cast<const TDrawingEffect*>(other);
  return o && CompareTo(o) == 0;
}

int32_t TDrawingEffect::Compare(const TDrawingEffect* a, const TDrawingEffect* b) {
  if (a) return a->CompareTo(b);
  return b ? 1 : 0;
}

// ---------------------------------------------------------------------------

int32_t TBlurEffect::CompareFields(const TDrawingEffect& other) const {
  const auto& o = static_cast<const TBlurEffect&>(other);
  return First(C(FRadius, o.FRadius), C(FGrow, o.FGrow));
}
int32_t TBlurEffect::GetHashCode() const { return HashCoder::GetHash(H(FRadius), H(FGrow)); }

std::unique_ptr<TDrawingEffect> TFillOverlayEffect::CloneEffect() const {
  return std::make_unique<TFillOverlayEffect>(FFill ? FFill->Clone() : nullptr, FBlend);
}
int32_t TFillOverlayEffect::CompareFields(const TDrawingEffect& other) const {
  const auto& o = static_cast<const TFillOverlayEffect&>(other);
  if (FFill) {
    if (int32_t c = FFill->CompareTo(o.FFill.get())) return c;
  } else if (o.FFill) {
    return 1;
  }
  return C(int64_t(FBlend), int64_t(o.FBlend));
}
int32_t TFillOverlayEffect::GetHashCode() const {
  return HashCoder::GetHash(FFill ? FFill->GetHashCode() : 0, int32_t(FBlend));
}

int32_t TGlowEffect::CompareFields(const TDrawingEffect& other) const {
  const auto& o = static_cast<const TGlowEffect&>(other);
  return First(C(FGlowColor, o.FGlowColor), C(FRadius, o.FRadius));
}
int32_t TGlowEffect::GetHashCode() const { return HashCoder::GetHash(FGlowColor.GetHashCode(), H(FRadius)); }

int32_t TInnerShadowEffect::CompareFields(const TDrawingEffect& other) const {
  const auto& o = static_cast<const TInnerShadowEffect&>(other);
  return First(C(FShadowColor, o.FShadowColor), C(FBlurRadius, o.FBlurRadius), C(FDistance, o.FDistance),
               C(FDirection, o.FDirection));
}
int32_t TInnerShadowEffect::GetHashCode() const {
  return HashCoder::GetHash(FShadowColor.GetHashCode(), H(FBlurRadius), H(FDistance), H(FDirection));
}

int32_t TOuterShadowEffect::CompareFields(const TDrawingEffect& other) const {
  const auto& o = static_cast<const TOuterShadowEffect&>(other);
  return First(C(FShadowColor, o.FShadowColor), C(FBlurRadius, o.FBlurRadius), C(FDistance, o.FDistance),
               C(FDirection, o.FDirection), C(FHorizontalScalingFactor, o.FHorizontalScalingFactor),
               C(FVerticalScalingFactor, o.FVerticalScalingFactor), C(FHorizontalSkew, o.FHorizontalSkew),
               C(FVerticalSkew, o.FVerticalSkew), C(int64_t(FShadowAlignment), int64_t(o.FShadowAlignment)),
               C(FRotateWithShape, o.FRotateWithShape));
}
int32_t TOuterShadowEffect::GetHashCode() const {
  return HashCoder::GetHash(FShadowColor.GetHashCode(), H(FBlurRadius), H(FDistance), H(FDirection),
                            H(FHorizontalScalingFactor), H(FVerticalScalingFactor), H(FHorizontalSkew),
                            H(FVerticalSkew), int32_t(FShadowAlignment), H(FRotateWithShape));
}

int32_t TPresetShadowEffect::CompareFields(const TDrawingEffect& other) const {
  const auto& o = static_cast<const TPresetShadowEffect&>(other);
  return First(C(FShadowColor, o.FShadowColor), C(int64_t(FShadowType), int64_t(o.FShadowType)),
               C(FDistance, o.FDistance), C(FDirection, o.FDirection));
}
int32_t TPresetShadowEffect::GetHashCode() const {
  return HashCoder::GetHash(FShadowColor.GetHashCode(), int32_t(FShadowType), H(FDistance), H(FDirection));
}

int32_t TReflectionEffect::CompareFields(const TDrawingEffect& other) const {
  const auto& o = static_cast<const TReflectionEffect&>(other);
  return First(C(FBlurRadius, o.FBlurRadius), C(FStartAlpha, o.FStartAlpha), C(FStartPos, o.FStartPos),
               C(FEndAlpha, o.FEndAlpha), C(FEndPos, o.FEndPos), C(FDistance, o.FDistance),
               C(FDirection, o.FDirection), C(FFadeDirection, o.FFadeDirection),
               C(FHorizontalScalingFactor, o.FHorizontalScalingFactor),
               C(FVerticalScalingFactor, o.FVerticalScalingFactor), C(FHorizontalSkew, o.FHorizontalSkew),
               C(FVerticalSkew, o.FVerticalSkew), C(int64_t(FShadowAlignment), int64_t(o.FShadowAlignment)),
               C(FRotateWithShape, o.FRotateWithShape));
}
int32_t TReflectionEffect::GetHashCode() const {
  return HashCoder::GetHash(H(FBlurRadius), H(FStartAlpha), H(FStartPos), H(FEndAlpha), H(FEndPos), H(FDistance),
                            H(FDirection), H(FFadeDirection), H(FHorizontalScalingFactor),
                            H(FVerticalScalingFactor), H(FHorizontalSkew), H(FVerticalSkew),
                            int32_t(FShadowAlignment), H(FRotateWithShape));
}

int32_t TSoftEdgesEffect::CompareFields(const TDrawingEffect& other) const {
  return C(FRadius, static_cast<const TSoftEdgesEffect&>(other).FRadius);
}
int32_t TSoftEdgesEffect::GetHashCode() const { return HashCoder::GetHash(H(FRadius)); }

int32_t TEffectContainer::CompareFields(const TDrawingEffect& other) const {
  const UString& a = Xml;
  const UString& b = static_cast<const TEffectContainer&>(other).Xml;
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
  return a < b ? -1 : (a == b ? 0 : 1);
}
int32_t TEffectContainer::GetHashCode() const { return HashCoder::Hash(Xml); }

// ---------------------------------------------------------------------------

namespace {

template <class T>
std::unique_ptr<T> CloneSlot(const std::unique_ptr<T>& slot) {
  if (!slot) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(slot->CloneEffect().release()));
}

template <class T>
int32_t HashSlot(const std::unique_ptr<T>& slot) {
  return slot ? slot->GetHashCode() : 0;
}

}  // namespace

std::unique_ptr<TEffectList> TEffectList::Clone() const {
  auto copy = std::make_unique<TEffectList>();
  copy->Blur = CloneSlot(Blur);
  copy->FillOverlay = CloneSlot(FillOverlay);
  copy->Glow = CloneSlot(Glow);
  copy->InnerShadow = CloneSlot(InnerShadow);
  copy->OuterShadow = CloneSlot(OuterShadow);
  copy->PresetShadow = CloneSlot(PresetShadow);
  copy->Reflection = CloneSlot(Reflection);
  copy->SoftEdges = CloneSlot(SoftEdges);
  return copy;
}

int32_t TEffectList::CompareTo(const TEffectList* other) const {
  if (other == this) return 0;
  if (!other) return -1;
  return First(TDrawingEffect::Compare(Blur.get(), other->Blur.get()),
               TDrawingEffect::Compare(FillOverlay.get(), other->FillOverlay.get()),
               TDrawingEffect::Compare(Glow.get(), other->Glow.get()),
               TDrawingEffect::Compare(InnerShadow.get(), other->InnerShadow.get()),
               TDrawingEffect::Compare(OuterShadow.get(), other->OuterShadow.get()),
               TDrawingEffect::Compare(PresetShadow.get(), other->PresetShadow.get()),
               TDrawingEffect::Compare(Reflection.get(), other->Reflection.get()),
               TDrawingEffect::Compare(SoftEdges.get(), other->SoftEdges.get()));
}

bool TEffectList::Equals(const TDedoDivObject* other) const {
  auto* o = dynamic_cast<const TEffectList*>(other);
  return o && CompareTo(o) == 0;
}

int32_t TEffectList::GetHashCode() const {
  return HashCoder::GetHash(HashSlot(Blur), HashSlot(FillOverlay), HashSlot(Glow), HashSlot(InnerShadow),
                            HashSlot(OuterShadow), HashSlot(PresetShadow), HashSlot(Reflection),
                            HashSlot(SoftEdges));
}

int32_t TEffectList::Compare(const TEffectList* a, const TEffectList* b) {
  if (a) return a->CompareTo(b);
  return b ? 1 : 0;
}

// ---------------------------------------------------------------------------

std::shared_ptr<IEffectProperties> TEffectProperties::Clone() const {
  auto copy = std::make_shared<TEffectProperties>();
  if (FEffectLst) copy->FEffectLst = FEffectLst->Clone();
  if (FEffectDag) copy->FEffectDag = FEffectDag->Clone();
  return copy;
}

int32_t TEffectProperties::CompareTo(const TRefCountObject* other) const {
  if (other == this) return 0;
  auto* o = dynamic_cast<const IEffectProperties*>(other);
  if (!o) return -1;
  return CompareTo(*o);
}

int32_t TEffectProperties::CompareTo(const IEffectProperties& other) const {
  if (int32_t c = TEffectList::Compare(FEffectLst.get(), other.Get_EffectLst())) return c;
  return TDrawingEffect::Compare(FEffectDag.get(), other.Get_EffectDag());
}

bool TEffectProperties::Equals(const TRefCountObject* other) const {
  if (other == this) return true;
  auto* o = dynamic_cast<const IEffectProperties*>(other);
  return o && CompareTo(*o) == 0;
}

int32_t TEffectProperties::GetHashCode() const {
  return HashCoder::GetHash(FEffectLst ? FEffectLst->GetHashCode() : 0, FEffectDag ? FEffectDag->GetHashCode() : 0);
}

void TEffectProperties::Set_EffectLst(std::unique_ptr<TEffectList> value) {
  FEffectLst = std::move(value);
  FEffectDag.reset();
}

void TEffectProperties::Set_EffectDag(std::unique_ptr<TEffectContainer> value) {
  FEffectDag = std::move(value);
  FEffectLst.reset();
}

IEffectPropertiesPtr TEffectProperties_Create() { return std::make_shared<TEffectProperties>(); }

}  // namespace dedodiv
