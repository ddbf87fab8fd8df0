#pragma once
// The theme effect style, and a shape's fill, outline and effects over the
// fills, lines and effects of the drawing model, in their explicit or
// theme-referencing form. Resolving theme references against a workbook
// comes with the shape model.
//
// All of them are reference-counted and shared; Clone makes an independent
// copy, Equals compares values.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_color.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"

namespace dedodiv {

enum class TFormattingType : int32_t { Subtle = 0, Moderate = 1, Intense = 2 };

// An effect style of a theme: its effect properties (absent until needed)
// and the XML of its 3-D scene and 3-D shape, written back as read.
class IEffectStyle : public TRefCountObject {
 public:
  virtual std::shared_ptr<IEffectStyle> Clone() const = 0;
  // Creates empty effect properties when there are none.
  virtual void EnsureProperties() = 0;
  // The effect list of the properties, created (with the properties) when absent.
  virtual TEffectList* EnsureEffectLst() = 0;
  virtual bool HasOuterShadowEffect() const = 0;
  virtual UString Get_Scene3D() const = 0;
  virtual void Set_Scene3D(const UString& value) = 0;
  virtual UString Get_Shape3D() const = 0;
  virtual void Set_Shape3D(const UString& value) = 0;
  virtual IEffectPropertiesPtr Get_Properties() const = 0;
};
using IEffectStylePtr = std::shared_ptr<IEffectStyle>;

class TEffectStyle : public IEffectStyle {
 public:
  std::shared_ptr<IEffectStyle> Clone() const override;
  void EnsureProperties() override;
  TEffectList* EnsureEffectLst() override;
  bool HasOuterShadowEffect() const override;
  UString Get_Scene3D() const override { return FScene3D; }
  void Set_Scene3D(const UString& value) override { FScene3D = value; }
  UString Get_Shape3D() const override { return FShape3D; }
  void Set_Shape3D(const UString& value) override { FShape3D = value; }
  IEffectPropertiesPtr Get_Properties() const override { return FProperties; }
  // Equal properties (two absent ones are equal) and equal texts.
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TEffectStyle"; }

 private:
  IEffectPropertiesPtr FProperties;
  UString FScene3D;
  UString FShape3D;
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

}  // namespace dedodiv
