#pragma once
// DrawingML colour: how a colour was specified (HSL, RGB, scRGB, system or
// theme colour) with its list of colour transforms, resolved to ARGB only
// when needed.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/drawing/theme_colors.h"
#include "spreadsheet/drawing/ui_color.h"

namespace dedodiv {

class TCoreExcelFile;

enum class TDrawingColorType : int32_t { HSL = 0, Preset = 1, RGB = 2, scRGB = 3, System = 4, Theme = 5 };

enum class TSystemColor : int32_t {
  None = 0,
  DkShadow3d = 1,
  Light3d = 2,
  ActiveBorder = 3,
  ActiveCaption = 4,
  AppWorkspace = 5,
  Background = 6,
  BtnFace = 7,
  BtnHighlight = 8,
  BtnShadow = 9,
  BtnText = 10,
  CaptionText = 11,
  GradientActiveCaption = 12,
  GradientInactiveCaption = 13,
  GrayText = 14,
  Highlight = 15,
  HighlightText = 16,
  HotLight = 17,
  InactiveBorder = 18,
  InactiveCaption = 19,
  InactiveCaptionText = 20,
  InfoBk = 21,
  InfoText = 22,
  Menu = 23,
  MenuBar = 24,
  MenuHighlight = 25,
  MenuText = 26,
  ScrollBar = 27,
  Window = 28,
  WindowFrame = 29,
  WindowText = 30,
};

enum class TColorTransformType : int32_t {
  Tint, Shade, Complement, Inverse, Gray, Alpha, AlphaOff, AlphaMod, Hue, HueOff, HueMod,
  Sat, SatOff, SatMod, Lum, LumOff, LumMod, Red, RedOff, RedMod, Green, GreenOff, GreenMod,
  Blue, BlueOff, BlueMod, Gamma, InvGamma,
};

struct TColorTransform {
  TColorTransformType FColorTransformType = TColorTransformType::Tint;
  // Natural units: 1.0 is 100 percent; hues in degrees.
  double FValue = 0;

  static TColorTransform Create(TColorTransformType type, double value) { return {type, value}; }
  TUIColor Transform(TUIColor c) const;
  int32_t CompareTo(const TColorTransform& other) const;
};

class TDrawingColor {
 public:
  TDrawingColor() = default;

  static TDrawingColor FromHSL(const THSLColor& hsl, std::vector<TColorTransform> transforms = {});
  static TDrawingColor FromRgb(uint8_t r, uint8_t g, uint8_t b, std::vector<TColorTransform> transforms = {});
  static TDrawingColor FromScRgb(const TScRGBColor& sc);
  // Raises ErrInvalidColorEnum for None and for values outside the enumeration.
  static TDrawingColor FromSystem(TSystemColor system, std::vector<TColorTransform> transforms = {});
  // Accepts any value; theme None is the placeholder colour of theme styles.
  static TDrawingColor FromTheme(TThemeColor theme, std::vector<TColorTransform> transforms = {});
  // Always RGB: the alpha byte is dropped and the empty colour becomes white.
  static TDrawingColor FromColor(TUIColor c);

  // The fixed colour that stands for a system colour; empty for None.
  static TUIColor GetSystemColor(TSystemColor system);

  TDrawingColorType Get_ColorType() const { return FColorType; }
  int64_t Get_RGB() const;
  TSystemColor Get_System() const;
  TThemeColor Get_Theme() const;
  THSLColor Get_HSL() const;
  const std::vector<TColorTransform>& InternalColorTransform() const { return FColorTransform; }

  // The resolved colour; theme colours ask the workbook's colour scheme.
  TUIColor ToColor(const TCoreExcelFile* workbook) const;
  TUIColor Transform(TUIColor c) const;

  int32_t CompareTo(const TDrawingColor& other) const;
  int32_t GetHashCode() const;
  friend bool operator==(const TDrawingColor& a, const TDrawingColor& b) { return a.CompareTo(b) == 0; }

 private:
  void CheckColorType(const char16_t* property, TDrawingColorType expected) const;

  TDrawingColorType FColorType = TDrawingColorType::RGB;
  THSLColor FHSL;
  int64_t FRGB = 0xFF000000LL;
  TScRGBColor FScRGB;
  TSystemColor FSystem = TSystemColor::None;
  TThemeColor FTheme = TThemeColor::None;
  std::vector<TColorTransform> FColorTransform;
};

// A nullable form of each record above, as the public model uses them.
using NullableTDrawingColor = TNullable<TDrawingColor, u"NullableTDrawingColor">;

}  // namespace dedodiv
