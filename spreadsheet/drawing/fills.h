#pragma once
// The fills of DrawingML: none, one colour, a gradient, a two-colour hatch
// pattern, a picture, or the fill of the enclosing group. Fills are immutable
// and shared; ReplacePhClr makes a copy in which the placeholder colour of
// theme styles is replaced by a real colour.
//
// Order: every fill compares its kind first, then the fields of its kind,
// so CompareTo is a strict weak order over fills of mixed kinds; numbers
// compare exactly, so equal fills hash alike.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_values.h"

namespace dedodiv {

enum class TFillStyleType : int32_t { NoFill = 0, Solid = 1, Gradient = 2, Blip = 3, Pattern = 4, Group = 5 };

class IFillStyle : public TRefCountObject {
 public:
  virtual std::shared_ptr<IFillStyle> Clone() const = 0;
  virtual TFillStyleType Get_FillStyleType() const = 0;
  // -1 for an object that is no fill; otherwise the kinds, then the fields.
  virtual int32_t CompareTo(const TRefCountObject* other) const;
  // A new fill with the placeholder colour replaced; kinds without colours
  // give a copy.
  virtual std::shared_ptr<IFillStyle> ReplacePhClr(const TDrawingColor& /*color*/) const { return Clone(); }
  // A fill of the same kind with equal fields.
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;

 protected:
  // Order and hash of the fields of two fills of the same kind.
  virtual int32_t CompareFields(const IFillStyle& other) const;
  virtual int32_t HashFields() const { return 0; }
};
using IFillStylePtr = std::shared_ptr<IFillStyle>;

// No fill at all.
class TNoFill : public IFillStyle {
 public:
  std::shared_ptr<IFillStyle> Clone() const override { return std::make_shared<TNoFill>(); }
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::NoFill; }
  const char* ClassName() const noexcept override { return "TNoFill"; }
};
IFillStylePtr TNoFill_Create();

// Painted with the fill of the enclosing group.
class TGroupFill : public IFillStyle {
 public:
  std::shared_ptr<IFillStyle> Clone() const override { return std::make_shared<TGroupFill>(); }
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::Group; }
  const char* ClassName() const noexcept override { return "TGroupFill"; }
};
IFillStylePtr TGroupFill_Create();

class TSolidFill : public IFillStyle {
 public:
  explicit TSolidFill(const TDrawingColor& color) : FColor(color) {}
  std::shared_ptr<IFillStyle> Clone() const override { return std::make_shared<TSolidFill>(FColor); }
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::Solid; }
  std::shared_ptr<IFillStyle> ReplacePhClr(const TDrawingColor& color) const override;
  const TDrawingColor& Get_Color() const { return FColor; }
  const char* ClassName() const noexcept override { return "TSolidFill"; }

 protected:
  int32_t CompareFields(const IFillStyle& other) const override;
  int32_t HashFields() const override;

 private:
  TDrawingColor FColor;
};
IFillStylePtr TSolidFill_Create(const TDrawingColor& color);

// Hatch lines of the foreground colour over the background colour.
class TPatternFill : public IFillStyle {
 public:
  TPatternFill(const TDrawingColor& fgColor, const TDrawingColor& bgColor, TDrawingPattern pattern)
      : FFgColor(fgColor), FBgColor(bgColor), FPattern(pattern) {}
  std::shared_ptr<IFillStyle> Clone() const override {
    return std::make_shared<TPatternFill>(FFgColor, FBgColor, FPattern);
  }
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::Pattern; }
  std::shared_ptr<IFillStyle> ReplacePhClr(const TDrawingColor& color) const override;
  const TDrawingColor& Get_FgColor() const { return FFgColor; }
  const TDrawingColor& Get_BgColor() const { return FBgColor; }
  TDrawingPattern Get_Pattern() const { return FPattern; }
  const char* ClassName() const noexcept override { return "TPatternFill"; }

 protected:
  int32_t CompareFields(const IFillStyle& other) const override;
  int32_t HashFields() const override;

 private:
  TDrawingColor FFgColor;
  TDrawingColor FBgColor;
  TDrawingPattern FPattern;
};
IFillStylePtr TPatternFill_Create(const TDrawingColor& fgColor, const TDrawingColor& bgColor,
                                  TDrawingPattern pattern);

// How the stops of a gradient are laid out.
class TDrawingGradientDef : public TDedoDivObject {
 public:
  virtual std::unique_ptr<TDrawingGradientDef> Clone() const = 0;
  // Linear definitions before path ones; then the fields.
  virtual int32_t CompareTo(const TDrawingGradientDef& other) const = 0;
  virtual int32_t Kind() const = 0;
  using TDedoDivObject::Equals;
  bool Equals(const TDrawingGradientDef& other) const { return CompareTo(other) == 0; }
};

// Colours change along a direction given in degrees.
class TDrawingLinearGradient : public TDrawingGradientDef {
 public:
  TDrawingLinearGradient(double angle, bool scaled) : FAngle(angle), FScaled(scaled) {}
  static std::unique_ptr<TDrawingGradientDef> Create(double angle, bool scaled) {
    return std::make_unique<TDrawingLinearGradient>(angle, scaled);
  }
  std::unique_ptr<TDrawingGradientDef> Clone() const override { return Create(FAngle, FScaled); }
  int32_t CompareTo(const TDrawingGradientDef& other) const override;
  int32_t Kind() const override { return 0; }
  int32_t GetHashCode() const override;
  double Get_Angle() const { return FAngle; }
  bool Get_Scaled() const { return FScaled; }

 private:
  double FAngle;
  bool FScaled;
};

enum class TPathShadeType : int32_t { Shape = 0, Circle = 1, Rect = 2 };

// Colours change along a path from a focus rectangle outwards.
class TDrawingPathGradient : public TDrawingGradientDef {
 public:
  TDrawingPathGradient(NullableTDrawingRelativeRect fillToRect, TPathShadeType path)
      : FFillToRect(fillToRect), FPath(path) {}
  static std::unique_ptr<TDrawingGradientDef> Create(NullableTDrawingRelativeRect fillToRect, TPathShadeType path) {
    return std::make_unique<TDrawingPathGradient>(fillToRect, path);
  }
  std::unique_ptr<TDrawingGradientDef> Clone() const override { return Create(FFillToRect, FPath); }
  int32_t CompareTo(const TDrawingGradientDef& other) const override;
  int32_t Kind() const override { return 1; }
  int32_t GetHashCode() const override;
  NullableTDrawingRelativeRect Get_FillToRect() const { return FFillToRect; }
  TPathShadeType Get_Path() const { return FPath; }

 private:
  NullableTDrawingRelativeRect FFillToRect;
  TPathShadeType FPath;
};

class TGradientFill : public IFillStyle {
 public:
  // Sorts a copy of the stops by position, then colour (equal stops keep
  // their order); owns the definition, which may be absent.
  TGradientFill(NullableTDrawingRelativeRect tileRect, bool rotateWithShape, TFlipMode flip,
                std::vector<TDrawingGradientStop> stops, std::unique_ptr<TDrawingGradientDef> gradientDef);
  std::shared_ptr<IFillStyle> Clone() const override;
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::Gradient; }
  std::shared_ptr<IFillStyle> ReplacePhClr(const TDrawingColor& color) const override;
  NullableTDrawingRelativeRect Get_TileRect() const { return FTileRect; }
  bool Get_RotateWithShape() const { return FRotateWithShape; }
  TFlipMode Get_Flip() const { return FFlip; }
  const std::vector<TDrawingGradientStop>& Get_GradientStops() const { return FGradientStops; }
  // Owned by the fill; absent when the file gave none.
  const TDrawingGradientDef* Get_GradientDef() const { return FGradientDef.get(); }
  const char* ClassName() const noexcept override { return "TGradientFill"; }

 protected:
  int32_t CompareFields(const IFillStyle& other) const override;
  int32_t HashFields() const override;

 private:
  NullableTDrawingRelativeRect FTileRect;
  bool FRotateWithShape;
  TFlipMode FFlip;
  std::vector<TDrawingGradientStop> FGradientStops;
  std::unique_ptr<TDrawingGradientDef> FGradientDef;
};
IFillStylePtr TGradientFill_Create(NullableTDrawingRelativeRect tileRect, bool rotateWithShape, TFlipMode flip,
                                   std::vector<TDrawingGradientStop> stops,
                                   std::unique_ptr<TDrawingGradientDef> gradientDef);

// A picture fill (its picture, source rectangle and tiling come with the picture model).
class IBlipFill : public IFillStyle {
 public:
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::Blip; }
};

// Both absent, or both present and equal by value.
bool EqualsRef(const TRefCountObject* a, const TRefCountObject* b);
template <class A, class B>
bool EqualsRef(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) {
  return EqualsRef(static_cast<const TRefCountObject*>(a.get()), static_cast<const TRefCountObject*>(b.get()));
}

}  // namespace dedodiv
