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
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"

namespace dedodiv {

class TStyleWorkbook;
class TFillStyleList;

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
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TShapeFill"; }

  // The explicit fill style when there is one (whatever HasFill says), else
  // the theme's fill (or background fill) style.
  IFillStylePtr GetFill(const TStyleWorkbook* workbook) const;
  // The style at ThemeStyle of the list (the built-in one past its end)
  // with the theme colour standing for its phClr; an empty fill
  // without a theme colour. No list reads as an empty one.
  IFillStylePtr GetThemeFill(const TStyleWorkbook* workbook, const TFillStyleList* list) const;
  // The fill reference index: ThemeStyle + 1 when filled, else 0; plus 1000
  // for a background fill.
  int32_t GetIdx() const;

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
IShapeFill TShapeFill_Create(IFillStylePtr fillStyle, bool hasFill, TFormattingType themeStyle,
                             NullableTDrawingColor themeColor, bool useThemeBk);

// A shape's outline.
class TShapeLine : public TRefCountObject {
 public:
  // A black solid line that sets nothing else.
  TShapeLine();
  TShapeLine(bool hasLine, ILineStylePtr lineStyle, NullableTDrawingColor themeColor = {},
             TFormattingType themeStyle = TFormattingType::Subtle)
      : FHasLine(hasLine), FLineStyle(std::move(lineStyle)), FThemeColor(themeColor), FThemeStyle(themeStyle) {}

  // The copy has its own copy of the line style.
  std::shared_ptr<TShapeLine> Clone() const;
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TShapeLine"; }

  // The fill of the outline: the explicit line's, else the theme line's at
  // ThemeStyle with the theme colour standing for its phClr; none
  // without a theme colour or when the line has no fill.
  IFillStylePtr GetLineFill(const TStyleWorkbook* workbook) const;
  // Each attribute from the explicit line when it sets it, else from the
  // theme line at ThemeStyle (the built-in one past the theme's list), else
  // the default.
  int32_t GetWidth(const TStyleWorkbook* workbook, int32_t def) const;
  TLineDashing GetDashing(const TStyleWorkbook* workbook) const;
  TLineCap GetCap(const TStyleWorkbook* workbook) const;
  TCompoundLineType GetCompoundLineType(const TStyleWorkbook* workbook) const;
  TLineJoin GetJoin(const TStyleWorkbook* workbook) const;
  NullableTLineArrow GetHeadArrow(const TStyleWorkbook* workbook) const;
  NullableTLineArrow GetTailArrow(const TStyleWorkbook* workbook) const;
  // ThemeStyle + 1 when there is a line, else 0.
  int32_t GetIdx() const;

  bool Get_HasLine() const { return FHasLine; }
  void Set_HasLine(bool v) { FHasLine = v; }
  ILineStylePtr Get_LineStyle() const { return FLineStyle; }
  void Set_LineStyle(ILineStylePtr v) { FLineStyle = std::move(v); }
  NullableTDrawingColor Get_ThemeColor() const { return FThemeColor; }
  void Set_ThemeColor(const NullableTDrawingColor& v) { FThemeColor = v; }
  TFormattingType Get_ThemeStyle() const { return FThemeStyle; }
  void Set_ThemeStyle(TFormattingType v) { FThemeStyle = v; }

 private:
  // The first line style that sets the attribute: the explicit one, then
  // the theme's; none when neither does.
  template <class Has>
  ILineStylePtr StyleWith(const TStyleWorkbook* workbook, Has has) const;

  bool FHasLine = true;
  ILineStylePtr FLineStyle;
  NullableTDrawingColor FThemeColor;
  TFormattingType FThemeStyle = TFormattingType::Subtle;
};
using IShapeLine = std::shared_ptr<TShapeLine>;
IShapeLine TShapeLine_Create();
IShapeLine TShapeLine_Create(bool hasLine, ILineStylePtr lineStyle);
IShapeLine TShapeLine_Create(bool hasLine, ILineStylePtr lineStyle, NullableTDrawingColor themeColor,
                             TFormattingType themeStyle);

// A shape's effects: an index into the theme's effect styles and its colour.
class TShapeEffects : public TRefCountObject {
 public:
  TShapeEffects(TFormattingType themeStyle, const TDrawingColor& themeColor)
      : FThemeStyle(themeStyle), FThemeColor(themeColor) {}
  std::shared_ptr<TShapeEffects> Clone() const { return std::make_shared<TShapeEffects>(FThemeStyle, FThemeColor); }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TShapeEffects"; }
  TFormattingType Get_ThemeStyle() const { return FThemeStyle; }
  void Set_ThemeStyle(TFormattingType v) { FThemeStyle = v; }
  const TDrawingColor& Get_ThemeColor() const { return FThemeColor; }
  void Set_ThemeColor(const TDrawingColor& v) { FThemeColor = v; }

 private:
  TFormattingType FThemeStyle;
  TDrawingColor FThemeColor;
};
using IShapeEffects = std::shared_ptr<TShapeEffects>;
IShapeEffects TShapeEffects_Create(TFormattingType themeStyle, const TDrawingColor& themeColor);

}  // namespace dedodiv
