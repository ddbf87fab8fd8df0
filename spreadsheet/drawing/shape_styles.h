#pragma once
// The fill, line and effect styles that drawing objects share, and a shape's
// fill, outline and effects over them. Only the members that object,
// picture and comment properties use are here: an explicit solid fill, a
// line over a fill, the theme effect style, and the shape fill, line and
// effects with their explicit or theme-referencing form. Resolving theme
// references against a workbook, the other fill kinds, the line attributes
// and the effect lists come with the rest of the drawing model.
//
// All of them are reference-counted and shared; Clone makes an independent
// copy, Equals compares values.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_color.h"

namespace dedodiv {

enum class TFillStyleType : int32_t { NoFill = 0, Solid = 1, Gradient = 2, Blip = 3, Pattern = 4, Group = 5 };
enum class TFormattingType : int32_t { Subtle = 0, Moderate = 1, Intense = 2 };

class IFillStyle : public TRefCountObject {
 public:
  virtual std::shared_ptr<IFillStyle> Clone() const = 0;
  virtual TFillStyleType Get_FillStyleType() const = 0;
};
using IFillStylePtr = std::shared_ptr<IFillStyle>;

class TSolidFill : public IFillStyle {
 public:
  explicit TSolidFill(const TDrawingColor& color) : FColor(color) {}
  std::shared_ptr<IFillStyle> Clone() const override { return std::make_shared<TSolidFill>(FColor); }
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::Solid; }
  const TDrawingColor& Get_Color() const { return FColor; }
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TSolidFill"; }

 private:
  TDrawingColor FColor;
};
IFillStylePtr TSolidFill_Create(const TDrawingColor& color);

// A picture fill (its picture, source rectangle and tiling come with the picture model).
class IBlipFill : public IFillStyle {
 public:
  TFillStyleType Get_FillStyleType() const override { return TFillStyleType::Blip; }
};

// A line style: its fill (none when absent) and its width in EMU, absent
// for the default width.
class ILineStyle : public TRefCountObject {
 public:
  virtual std::shared_ptr<ILineStyle> Clone() const = 0;
  virtual IFillStylePtr Get_Fill() const = 0;
  virtual NullableInt32 Get_Width() const = 0;
};
using ILineStylePtr = std::shared_ptr<ILineStyle>;

class TLineStyle : public ILineStyle {
 public:
  TLineStyle(IFillStylePtr fill, NullableInt32 width) : FFill(std::move(fill)), FWidth(width) {}
  std::shared_ptr<ILineStyle> Clone() const override;
  IFillStylePtr Get_Fill() const override { return FFill; }
  NullableInt32 Get_Width() const override { return FWidth; }
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TLineStyle"; }

 private:
  IFillStylePtr FFill;
  NullableInt32 FWidth;
};
// A line with that fill (none when null) and the default width.
ILineStylePtr TLineStyle_Create(IFillStylePtr fill);

// The theme effect style of an object. Its effect list and 3-D settings come
// with the effects model; equal styles compare equal.
class IEffectStyle : public TRefCountObject {
 public:
  virtual std::shared_ptr<IEffectStyle> Clone() const = 0;
};
using IEffectStylePtr = std::shared_ptr<IEffectStyle>;

class TEffectStyle : public IEffectStyle {
 public:
  std::shared_ptr<IEffectStyle> Clone() const override { return std::make_shared<TEffectStyle>(); }
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TEffectStyle"; }
};
IEffectStylePtr TEffectStyle_Create();

// A shape's fill: explicit, or a theme fill style with a replacing colour.
class TShapeFill : public TRefCountObject {
 public:
  TShapeFill(bool hasFill, IFillStylePtr fillStyle) : FHasFill(hasFill), FFillStyle(std::move(fillStyle)) {}
  TShapeFill(IFillStylePtr fillStyle, bool hasFill, TFormattingType themeStyle, NullableTDrawingColor themeColor,
             bool useThemeBk)
      : FHasFill(hasFill), FFillStyle(std::move(fillStyle)), FThemeColor(themeColor), FThemeStyle(themeStyle),
        FUseThemeBk(useThemeBk) {}

  // The copy shares the fill style.
  std::shared_ptr<TShapeFill> Clone() const;
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TShapeFill"; }

  bool Get_HasFill() const { return FHasFill; }
  void Set_HasFill(bool v) { FHasFill = v; }
  IFillStylePtr Get_FillStyle() const { return FFillStyle; }
  void Set_FillStyle(IFillStylePtr v) { FFillStyle = std::move(v); }
  NullableTDrawingColor Get_ThemeColor() const { return FThemeColor; }
  void Set_ThemeColor(const NullableTDrawingColor& v) { FThemeColor = v; }
  TFormattingType Get_ThemeStyle() const { return FThemeStyle; }
  void Set_ThemeStyle(TFormattingType v) { FThemeStyle = v; }
  bool Get_UseThemeBk() const { return FUseThemeBk; }
  void Set_UseThemeBk(bool v) { FUseThemeBk = v; }

 private:
  bool FHasFill = false;
  IFillStylePtr FFillStyle;
  NullableTDrawingColor FThemeColor;
  TFormattingType FThemeStyle = TFormattingType::Subtle;
  bool FUseThemeBk = false;
};
using IShapeFill = std::shared_ptr<TShapeFill>;
IShapeFill TShapeFill_Create(bool hasFill, IFillStylePtr fillStyle);

// A shape's outline.
class TShapeLine : public TRefCountObject {
 public:
  TShapeLine(bool hasLine, ILineStylePtr lineStyle, NullableTDrawingColor themeColor = {},
             TFormattingType themeStyle = TFormattingType::Subtle)
      : FHasLine(hasLine), FLineStyle(std::move(lineStyle)), FThemeColor(themeColor), FThemeStyle(themeStyle) {}

  // The copy has its own copy of the line style.
  std::shared_ptr<TShapeLine> Clone() const;
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TShapeLine"; }

  bool Get_HasLine() const { return FHasLine; }
  void Set_HasLine(bool v) { FHasLine = v; }
  ILineStylePtr Get_LineStyle() const { return FLineStyle; }
  void Set_LineStyle(ILineStylePtr v) { FLineStyle = std::move(v); }
  NullableTDrawingColor Get_ThemeColor() const { return FThemeColor; }
  TFormattingType Get_ThemeStyle() const { return FThemeStyle; }

 private:
  bool FHasLine = true;
  ILineStylePtr FLineStyle;
  NullableTDrawingColor FThemeColor;
  TFormattingType FThemeStyle = TFormattingType::Subtle;
};
using IShapeLine = std::shared_ptr<TShapeLine>;
IShapeLine TShapeLine_Create(bool hasLine, ILineStylePtr lineStyle);

// A shape's effects: an index into the theme's effect styles and its colour.
class TShapeEffects : public TRefCountObject {
 public:
  TShapeEffects(TFormattingType themeStyle, const TDrawingColor& themeColor)
      : FThemeStyle(themeStyle), FThemeColor(themeColor) {}
  std::shared_ptr<TShapeEffects> Clone() const { return std::make_shared<TShapeEffects>(FThemeStyle, FThemeColor); }
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TShapeEffects"; }
  TFormattingType Get_ThemeStyle() const { return FThemeStyle; }
  const TDrawingColor& Get_ThemeColor() const { return FThemeColor; }

 private:
  TFormattingType FThemeStyle;
  TDrawingColor FThemeColor;
};
using IShapeEffects = std::shared_ptr<TShapeEffects>;

// Both absent, or both present and equal by value.
bool EqualsRef(const TRefCountObject* a, const TRefCountObject* b);
template <class A, class B>
bool EqualsRef(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) {
  return EqualsRef(static_cast<const TRefCountObject*>(a.get()), static_cast<const TRefCountObject*>(b.get()));
}

}  // namespace dedodiv
