#pragma once
// The visual effects of DrawingML: blur, fill overlay, glow, inner, outer
// and preset shadows, reflection and soft edges, gathered in an effect list
// (at most one of each kind), or an effect container kept as its XML text;
// TEffectProperties holds one or the other for shapes and theme styles.
//
// Order: effects of different kinds compare by kind (in the order of the
// list's slots), so CompareTo is a strict weak order; numbers compare
// exactly, so equal effects hash alike.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_values.h"
#include "spreadsheet/drawing/fills.h"

namespace dedodiv {

enum class TOverlayBlendMode : int32_t { Over = 0, Mult = 1, Screen = 2, Darken = 3, Lighten = 4 };

enum class TPresetShadowEffectType : int32_t {
  TopLeftDropShadow = 0, TopRightDropShadow = 1, BackLeftPerspectiveShadow = 2, BackRightPerspectiveShadow = 3,
  BottomLeftDropShadow = 4, BottomRightDropShadow = 5, FrontLeftPerspectiveShadow = 6,
  FrontRightPerspectiveShadow = 7, TopLeftSmallDropShadow = 8, TopLeftLargeDropShadow = 9,
  BackLeftLongPerspectiveShadow = 10, BackRightLongPerspectiveShadow = 11, TopLeftDoubleDropShadow = 12,
  BottomRightSmallDropShadow = 13, FrontLeftLongPerspectiveShadow = 14, FrontRightLongPerspectiveShadow = 15,
  OuterBoxShadow3D = 16, InnerBoxShadow3D = 17, BackCenterPerspectiveShadow = 18, FrontBottomShadow = 19
};

class TDrawingEffect : public TDedoDivObject {
 public:
  // The slot of the kind in an effect list; the container comes last.
  virtual int32_t Kind() const = 0;
  virtual std::unique_ptr<TDrawingEffect> CloneEffect() const = 0;
  // 0 for the same object, -1 against none; the kinds, then the fields.
  int32_t CompareTo(const TDrawingEffect* other) const;
  using TDedoDivObject::Equals;
  bool Equals(const TDedoDivObject* other) const override;
  // With a absent: 1 when b is present (an absent effect sorts last), else 0.
  static int32_t Compare(const TDrawingEffect* a, const TDrawingEffect* b);

 protected:
  virtual int32_t CompareFields(const TDrawingEffect& other) const = 0;
};

class TBlurEffect : public TDrawingEffect {
 public:
  TBlurEffect(int64_t radius, bool grow) : FRadius(radius), FGrow(grow) {}
  int32_t Kind() const override { return 0; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override { return std::make_unique<TBlurEffect>(*this); }
  int32_t GetHashCode() const override;
  int64_t Get_Radius() const { return FRadius; }
  bool Get_Grow() const { return FGrow; }

 protected:
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  int64_t FRadius;
  bool FGrow;
};

class TFillOverlayEffect : public TDrawingEffect {
 public:
  TFillOverlayEffect(IFillStylePtr fill, TOverlayBlendMode blend) : FFill(std::move(fill)), FBlend(blend) {}
  int32_t Kind() const override { return 1; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override;
  int32_t GetHashCode() const override;
  IFillStylePtr Get_Fill() const { return FFill; }
  TOverlayBlendMode Get_Blend() const { return FBlend; }

 protected:
  // The fills (an overlay without fill after one with), then the blend
  // modes, also when neither has a fill.
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  IFillStylePtr FFill;
  TOverlayBlendMode FBlend;
};

class TGlowEffect : public TDrawingEffect {
 public:
  TGlowEffect(const TDrawingColor& glowColor, int64_t radius) : FGlowColor(glowColor), FRadius(radius) {}
  int32_t Kind() const override { return 2; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override { return std::make_unique<TGlowEffect>(*this); }
  int32_t GetHashCode() const override;
  const TDrawingColor& Get_GlowColor() const { return FGlowColor; }
  int64_t Get_Radius() const { return FRadius; }

 protected:
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  TDrawingColor FGlowColor;
  int64_t FRadius;
};

class TInnerShadowEffect : public TDrawingEffect {
 public:
  TInnerShadowEffect(const TDrawingColor& shadowColor, int64_t blurRadius, int64_t distance, double direction)
      : FShadowColor(shadowColor), FBlurRadius(blurRadius), FDistance(distance), FDirection(direction) {}
  int32_t Kind() const override { return 3; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override {
    return std::make_unique<TInnerShadowEffect>(*this);
  }
  int32_t GetHashCode() const override;
  const TDrawingColor& Get_ShadowColor() const { return FShadowColor; }
  int64_t Get_BlurRadius() const { return FBlurRadius; }
  int64_t Get_Distance() const { return FDistance; }
  double Get_Direction() const { return FDirection; }

 protected:
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  TDrawingColor FShadowColor;
  int64_t FBlurRadius;
  int64_t FDistance;
  double FDirection;
};

class TOuterShadowEffect : public TDrawingEffect {
 public:
  TOuterShadowEffect(const TDrawingColor& shadowColor, int64_t blurRadius, int64_t distance, double direction,
                     double horizontalScalingFactor, double verticalScalingFactor, double horizontalSkew,
                     double verticalSkew, TDrawingRectAlign shadowAlignment, bool rotateWithShape)
      : FShadowColor(shadowColor), FBlurRadius(blurRadius), FDistance(distance), FDirection(direction),
        FHorizontalScalingFactor(horizontalScalingFactor), FVerticalScalingFactor(verticalScalingFactor),
        FHorizontalSkew(horizontalSkew), FVerticalSkew(verticalSkew), FShadowAlignment(shadowAlignment),
        FRotateWithShape(rotateWithShape) {}
  int32_t Kind() const override { return 4; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override {
    return std::make_unique<TOuterShadowEffect>(*this);
  }
  int32_t GetHashCode() const override;
  const TDrawingColor& Get_ShadowColor() const { return FShadowColor; }
  int64_t Get_BlurRadius() const { return FBlurRadius; }
  int64_t Get_Distance() const { return FDistance; }
  double Get_Direction() const { return FDirection; }
  double Get_HorizontalScalingFactor() const { return FHorizontalScalingFactor; }
  double Get_VerticalScalingFactor() const { return FVerticalScalingFactor; }
  double Get_HorizontalSkew() const { return FHorizontalSkew; }
  double Get_VerticalSkew() const { return FVerticalSkew; }
  TDrawingRectAlign Get_ShadowAlignment() const { return FShadowAlignment; }
  bool Get_RotateWithShape() const { return FRotateWithShape; }

 protected:
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  TDrawingColor FShadowColor;
  int64_t FBlurRadius;
  int64_t FDistance;
  double FDirection;
  double FHorizontalScalingFactor;
  double FVerticalScalingFactor;
  double FHorizontalSkew;
  double FVerticalSkew;
  TDrawingRectAlign FShadowAlignment;
  bool FRotateWithShape;
};

class TPresetShadowEffect : public TDrawingEffect {
 public:
  TPresetShadowEffect(const TDrawingColor& shadowColor, TPresetShadowEffectType shadowType, int64_t distance,
                      double direction)
      : FShadowColor(shadowColor), FShadowType(shadowType), FDistance(distance), FDirection(direction) {}
  int32_t Kind() const override { return 5; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override {
    return std::make_unique<TPresetShadowEffect>(*this);
  }
  int32_t GetHashCode() const override;
  const TDrawingColor& Get_ShadowColor() const { return FShadowColor; }
  TPresetShadowEffectType Get_ShadowType() const { return FShadowType; }
  int64_t Get_Distance() const { return FDistance; }
  double Get_Direction() const { return FDirection; }

 protected:
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  TDrawingColor FShadowColor;
  TPresetShadowEffectType FShadowType;
  int64_t FDistance;
  double FDirection;
};

class TReflectionEffect : public TDrawingEffect {
 public:
  TReflectionEffect(int64_t blurRadius, double startAlpha, double startPos, double endAlpha, double endPos,
                    int64_t distance, double direction, double fadeDirection, double horizontalScalingFactor,
                    double verticalScalingFactor, double horizontalSkew, double verticalSkew,
                    TDrawingRectAlign shadowAlignment, bool rotateWithShape)
      : FBlurRadius(blurRadius), FStartAlpha(startAlpha), FStartPos(startPos), FEndAlpha(endAlpha),
        FEndPos(endPos), FDistance(distance), FDirection(direction), FFadeDirection(fadeDirection),
        FHorizontalScalingFactor(horizontalScalingFactor), FVerticalScalingFactor(verticalScalingFactor),
        FHorizontalSkew(horizontalSkew), FVerticalSkew(verticalSkew), FShadowAlignment(shadowAlignment),
        FRotateWithShape(rotateWithShape) {}
  int32_t Kind() const override { return 6; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override {
    return std::make_unique<TReflectionEffect>(*this);
  }
  int32_t GetHashCode() const override;
  int64_t Get_BlurRadius() const { return FBlurRadius; }
  double Get_StartAlpha() const { return FStartAlpha; }
  double Get_StartPos() const { return FStartPos; }
  double Get_EndAlpha() const { return FEndAlpha; }
  double Get_EndPos() const { return FEndPos; }
  int64_t Get_Distance() const { return FDistance; }
  double Get_Direction() const { return FDirection; }
  double Get_FadeDirection() const { return FFadeDirection; }
  double Get_HorizontalScalingFactor() const { return FHorizontalScalingFactor; }
  double Get_VerticalScalingFactor() const { return FVerticalScalingFactor; }
  double Get_HorizontalSkew() const { return FHorizontalSkew; }
  double Get_VerticalSkew() const { return FVerticalSkew; }
  TDrawingRectAlign Get_ShadowAlignment() const { return FShadowAlignment; }
  bool Get_RotateWithShape() const { return FRotateWithShape; }

 protected:
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  int64_t FBlurRadius;
  double FStartAlpha, FStartPos, FEndAlpha, FEndPos;
  int64_t FDistance;
  double FDirection, FFadeDirection;
  double FHorizontalScalingFactor, FVerticalScalingFactor;
  double FHorizontalSkew, FVerticalSkew;
  TDrawingRectAlign FShadowAlignment;
  bool FRotateWithShape;
};

class TSoftEdgesEffect : public TDrawingEffect {
 public:
  explicit TSoftEdgesEffect(int64_t radius) : FRadius(radius) {}
  int32_t Kind() const override { return 7; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override { return std::make_unique<TSoftEdgesEffect>(*this); }
  int32_t GetHashCode() const override;
  int64_t Get_Radius() const { return FRadius; }

 protected:
  int32_t CompareFields(const TDrawingEffect& other) const override;

 private:
  int64_t FRadius;
};

// An effect container, kept as the XML text of its element and written back
// unchanged.
class TEffectContainer : public TDrawingEffect {
 public:
  explicit TEffectContainer(UString xml) : Xml(std::move(xml)) {}
  int32_t Kind() const override { return 8; }
  std::unique_ptr<TDrawingEffect> CloneEffect() const override { return Clone(); }
  std::unique_ptr<TEffectContainer> Clone() const { return std::make_unique<TEffectContainer>(Xml); }
  int32_t GetHashCode() const override;
  UString Xml;

 protected:
  // An empty text first, then ordinal order of the texts.
  int32_t CompareFields(const TDrawingEffect& other) const override;
};

// At most one effect of each kind.
class TEffectList : public TDedoDivObject {
 public:
  std::unique_ptr<TBlurEffect> Blur;
  std::unique_ptr<TFillOverlayEffect> FillOverlay;
  std::unique_ptr<TGlowEffect> Glow;
  std::unique_ptr<TInnerShadowEffect> InnerShadow;
  std::unique_ptr<TOuterShadowEffect> OuterShadow;
  std::unique_ptr<TPresetShadowEffect> PresetShadow;
  std::unique_ptr<TReflectionEffect> Reflection;
  std::unique_ptr<TSoftEdgesEffect> SoftEdges;

  std::unique_ptr<TEffectList> Clone() const;
  // 0 for the same list, -1 against none; then the slots in order.
  int32_t CompareTo(const TEffectList* other) const;
  using TDedoDivObject::Equals;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  static int32_t Compare(const TEffectList* a, const TEffectList* b);
};

class IEffectProperties : public TRefCountObject {
 public:
  virtual std::shared_ptr<IEffectProperties> Clone() const = 0;
  virtual int32_t CompareTo(const TRefCountObject* other) const = 0;
  virtual int32_t CompareTo(const IEffectProperties& other) const = 0;
  virtual TEffectList* Get_EffectLst() const = 0;
  // Takes the list and drops the container.
  virtual void Set_EffectLst(std::unique_ptr<TEffectList> value) = 0;
  virtual TEffectContainer* Get_EffectDag() const = 0;
  // Takes the container and drops the list.
  virtual void Set_EffectDag(std::unique_ptr<TEffectContainer> value) = 0;
  virtual bool Get_HasEffects() const = 0;
  virtual bool Get_IsDag() const = 0;
};
using IEffectPropertiesPtr = std::shared_ptr<IEffectProperties>;

class TEffectProperties : public IEffectProperties {
 public:
  std::shared_ptr<IEffectProperties> Clone() const override;
  int32_t CompareTo(const TRefCountObject* other) const override;
  int32_t CompareTo(const IEffectProperties& other) const override;
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TEffectProperties"; }
  TEffectList* Get_EffectLst() const override { return FEffectLst.get(); }
  void Set_EffectLst(std::unique_ptr<TEffectList> value) override;
  TEffectContainer* Get_EffectDag() const override { return FEffectDag.get(); }
  void Set_EffectDag(std::unique_ptr<TEffectContainer> value) override;
  bool Get_HasEffects() const override { return FEffectLst || FEffectDag; }
  bool Get_IsDag() const override { return FEffectDag != nullptr; }

 private:
  std::unique_ptr<TEffectList> FEffectLst;
  std::unique_ptr<TEffectContainer> FEffectDag;
};
IEffectPropertiesPtr TEffectProperties_Create();

}  // namespace dedodiv
