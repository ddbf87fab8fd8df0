#pragma once
// DrawingML colour: how a colour was specified (HSL, preset, RGB, scRGB,
// system or theme colour) with its list of colour transforms, resolved to ARGB only
// when needed.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/values/theme_colors.h"
#include "spreadsheet/values/ui_color.h"

namespace dedodiv {

using UString = std::u16string;
class TStyleWorkbook;

enum class TDrawingColorType : int32_t { HSL = 0, Preset = 1, RGB = 2, scRGB = 3, System = 4, Theme = 5 };

// The preset colours of DrawingML; each but None is the Colors member of the
// same name with Dk, Lt and Med read as Dark, Light and Medium.
enum class TPresetColor : int32_t {
  None = 0,
  AliceBlue = 1,
  AntiqueWhite = 2,
  Aqua = 3,
  Aquamarine = 4,
  Azure = 5,
  Beige = 6,
  Bisque = 7,
  Black = 8,
  BlanchedAlmond = 9,
  Blue = 10,
  BlueViolet = 11,
  Brown = 12,
  BurlyWood = 13,
  CadetBlue = 14,
  Chartreuse = 15,
  Chocolate = 16,
  Coral = 17,
  CornflowerBlue = 18,
  Cornsilk = 19,
  Crimson = 20,
  Cyan = 21,
  DeepPink = 22,
  DeepSkyBlue = 23,
  DimGray = 24,
  DkBlue = 25,
  DkCyan = 26,
  DkGoldenrod = 27,
  DkGray = 28,
  DkGreen = 29,
  DkKhaki = 30,
  DkMagenta = 31,
  DkOliveGreen = 32,
  DkOrange = 33,
  DkOrchid = 34,
  DkRed = 35,
  DkSalmon = 36,
  DkSeaGreen = 37,
  DkSlateBlue = 38,
  DkSlateGray = 39,
  DkTurquoise = 40,
  DkViolet = 41,
  DodgerBlue = 42,
  Firebrick = 43,
  FloralWhite = 44,
  ForestGreen = 45,
  Fuchsia = 46,
  Gainsboro = 47,
  GhostWhite = 48,
  Gold = 49,
  Goldenrod = 50,
  Gray = 51,
  Green = 52,
  GreenYellow = 53,
  Honeydew = 54,
  HotPink = 55,
  IndianRed = 56,
  Indigo = 57,
  Ivory = 58,
  Khaki = 59,
  Lavender = 60,
  LavenderBlush = 61,
  LawnGreen = 62,
  LemonChiffon = 63,
  Lime = 64,
  LimeGreen = 65,
  Linen = 66,
  LtBlue = 67,
  LtCoral = 68,
  LtCyan = 69,
  LtGoldenrodYellow = 70,
  LtGray = 71,
  LtGreen = 72,
  LtPink = 73,
  LtSalmon = 74,
  LtSeaGreen = 75,
  LtSkyBlue = 76,
  LtSlateGray = 77,
  LtSteelBlue = 78,
  LtYellow = 79,
  Magenta = 80,
  Maroon = 81,
  MedAquamarine = 82,
  MedBlue = 83,
  MedOrchid = 84,
  MedPurple = 85,
  MedSeaGreen = 86,
  MedSlateBlue = 87,
  MedSpringGreen = 88,
  MedTurquoise = 89,
  MedVioletRed = 90,
  MidnightBlue = 91,
  MintCream = 92,
  MistyRose = 93,
  Moccasin = 94,
  NavajoWhite = 95,
  Navy = 96,
  OldLace = 97,
  Olive = 98,
  OliveDrab = 99,
  Orange = 100,
  OrangeRed = 101,
  Orchid = 102,
  PaleGoldenrod = 103,
  PaleGreen = 104,
  PaleTurquoise = 105,
  PaleVioletRed = 106,
  PapayaWhip = 107,
  PeachPuff = 108,
  Peru = 109,
  Pink = 110,
  Plum = 111,
  PowderBlue = 112,
  Purple = 113,
  Red = 114,
  RosyBrown = 115,
  RoyalBlue = 116,
  SaddleBrown = 117,
  Salmon = 118,
  SandyBrown = 119,
  SeaGreen = 120,
  SeaShell = 121,
  Sienna = 122,
  Silver = 123,
  SkyBlue = 124,
  SlateBlue = 125,
  SlateGray = 126,
  Snow = 127,
  SpringGreen = 128,
  SteelBlue = 129,
  Tan = 130,
  Teal = 131,
  Thistle = 132,
  Tomato = 133,
  Turquoise = 134,
  Violet = 135,
  Wheat = 136,
  White = 137,
  WhiteSmoke = 138,
  Yellow = 139,
  YellowGreen = 140,
};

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

  // Every field as given. Raises ErrInvalidColorEnum for a Preset colour whose
  // preset, or a System colour whose system colour, is None or no member.
  static TDrawingColor Create(TDrawingColorType kind, const THSLColor& hsl, int64_t rgb, const TScRGBColor& scRGB,
                              TPresetColor preset, TSystemColor system, TThemeColor theme,
                              std::vector<TColorTransform> transforms);
  static TDrawingColor FromHSL(const THSLColor& hsl, std::vector<TColorTransform> transforms = {});
  // Raises ErrInvalidColorEnum for None and for values outside the enumeration.
  static TDrawingColor FromPreset(TPresetColor preset, std::vector<TColorTransform> transforms = {});
  static TDrawingColor FromRgb(uint8_t r, uint8_t g, uint8_t b, std::vector<TColorTransform> transforms = {});
  static TDrawingColor FromScRgb(const TScRGBColor& sc, std::vector<TColorTransform> transforms = {});
  // Raises ErrInvalidColorEnum for None and for values outside the enumeration.
  static TDrawingColor FromSystem(TSystemColor system, std::vector<TColorTransform> transforms = {});
  // Accepts any value; theme None is the placeholder colour of theme styles.
  static TDrawingColor FromTheme(TThemeColor theme, std::vector<TColorTransform> transforms = {});
  // Always RGB: the alpha byte is dropped and the empty colour becomes white.
  static TDrawingColor FromColor(TUIColor c);
  // The base colour with the given transforms in place of its own (a plain
  // copy when both are empty).
  static TDrawingColor AddTransform(const TDrawingColor& base, const std::vector<TColorTransform>& list);
  // Black with alpha 0.
  static TDrawingColor Transparent();

  // The fixed colour that stands for a system colour; empty for None.
  static TUIColor GetSystemColor(TSystemColor system);
  // The legacy name of a system colour; empty where it has none.
  static UString GetSystemColorName(TSystemColor system);
  // The colour of a BIFF8 system colour index; Transparent for unknown indexes.
  static TDrawingColor SysColorFromBiff8(int32_t index);
  // The BIFF8 index of a system colour, -1 where it has none.
  static int32_t SysColorToBiff8(TSystemColor system);
  // The colour of a preset; empty for None and values outside the enumeration.
  static TUIColor GetPresetColor(TPresetColor preset);
  // The preset of a colour (the last preset in value order with it); None when none has it.
  static TPresetColor GetPresetColor(TUIColor c);
  // The eight basic palette colours as presets; Transparent for other indexes.
  static TDrawingColor IndexedSolidPalette(int32_t index);
  static int32_t CompareTransforms(const std::vector<TColorTransform>& a, const std::vector<TColorTransform>& b);

  TDrawingColorType Get_ColorType() const { return FColorType; }
  int64_t Get_RGB() const;
  TPresetColor Get_Preset() const;
  TScRGBColor Get_ScRGB() const;
  TSystemColor Get_System() const;
  TThemeColor Get_Theme() const;
  THSLColor Get_HSL() const;
  const std::vector<TColorTransform>& InternalColorTransform() const { return FColorTransform; }
  std::vector<TColorTransform> GetColorTransform() const { return FColorTransform; }

  // The resolved colour; theme colours ask the workbook's colour scheme.
  TUIColor ToColor(const TStyleWorkbook* workbook) const;
  TUIColor Transform(TUIColor c) const;
  void GetComponents(const TStyleWorkbook* workbook, uint8_t& r, uint8_t& g, uint8_t& b) const;
  // The placeholder colour (theme None) replaced by the given colour, its
  // transforms following the given colour's; other colours unchanged.
  TDrawingColor ReplacePhClr(const TDrawingColor& color) const;
  bool IsPlaceholder() const { return FColorType == TDrawingColorType::Theme && FTheme == TThemeColor::None; }

  int32_t CompareTo(const TDrawingColor& other) const;
  int32_t GetHashCode() const;
  friend bool operator==(const TDrawingColor& a, const TDrawingColor& b) { return a.CompareTo(b) == 0; }

 private:
  void CheckColorType(const char16_t* property, TDrawingColorType expected) const;

  TDrawingColorType FColorType = TDrawingColorType::RGB;
  THSLColor FHSL;
  int64_t FRGB = 0xFF000000LL;
  TScRGBColor FScRGB;
  TPresetColor FPreset = TPresetColor::None;
  TSystemColor FSystem = TSystemColor::None;
  TThemeColor FTheme = TThemeColor::None;
  std::vector<TColorTransform> FColorTransform;
};

// A nullable form of each record above, as the public model uses them.
using NullableTDrawingColor = TNullable<TDrawingColor, u"NullableTDrawingColor">;

}  // namespace dedodiv
