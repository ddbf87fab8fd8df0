#pragma once
// The device-independent ARGB colour of the library and the colour spaces
// used for colour arithmetic: HSL (tints), linear scRGB and CIE L*a*b*
// (nearest-colour searches).

#include <cstdint>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

struct TUIColor {
  // 0xAARRGGBB in the low 32 bits of a real colour; -1 for the empty colour.
  int64_t Value = -1;

  static TUIColor Create(int64_t value) { return TUIColor{value & 0xFFFFFFFFLL}; }
  static TUIColor FromArgb(int32_t a, int32_t r, int32_t g, int32_t b) {
    return TUIColor{int64_t((uint32_t(a) & 0xFF) << 24 | (uint32_t(r) & 0xFF) << 16 |
                            (uint32_t(g) & 0xFF) << 8 | (uint32_t(b) & 0xFF))};
  }
  static TUIColor FromArgb(int32_t r, int32_t g, int32_t b) { return FromArgb(255, r, g, b); }
  static TUIColor FromArgb(int32_t alpha, TUIColor base) {
    return FromArgb(alpha, base.Get_R(), base.Get_G(), base.Get_B());
  }
  static TUIColor FromArgb(int32_t argb) { return TUIColor{int64_t(uint32_t(argb))}; }
  static TUIColor Empty() { return TUIColor{-1}; }
  // Converts a platform colour value: 0x00BBGGRR, 0xFF0000nn for system
  // colour nn, 0x1FFFFFFF for no colour.
  static TUIColor FromPlatformColor(uint32_t value);
  // Fixed colour of system colour index n (0..30); opaque white otherwise.
  static TUIColor SysColor(uint32_t value);
  static int64_t BgrToRgb(int64_t v) { return (v & 0xFF00) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16); }

  int32_t ToArgb() const { return IsEmpty() ? 0x00FFFFFF : int32_t(uint32_t(Value)); }
  uint8_t Get_A() const { return IsEmpty() ? 0 : uint8_t(Value >> 24); }
  uint8_t Get_R() const { return uint8_t(Value >> 16); }
  uint8_t Get_G() const { return uint8_t(Value >> 8); }
  uint8_t Get_B() const { return uint8_t(Value); }
  double Rd() const { return Get_R() / 255.0; }
  double Gd() const { return Get_G() / 255.0; }
  double Bd() const { return Get_B() / 255.0; }
  bool IsEmpty() const { return Value == -1; }
  bool IsNamedColor() const { return false; }
  int32_t GetHashCode() const;

  friend bool operator==(const TUIColor& a, const TUIColor& b) { return a.Value == b.Value; }
};

// Fixed values in place of the desktop's system colours: the result never
// depends on the desktop's settings.
struct TUISystemColors {
  static TUIColor ActiveBorder() { return TUIColor::SysColor(0xFF000000u + 10); }
  static TUIColor ActiveCaption() { return TUIColor::SysColor(0xFF000000u + 2); }
  static TUIColor ActiveCaptionText() { return TUIColor::SysColor(0xFF000000u + 9); }
  static TUIColor AppWorkspace() { return TUIColor::SysColor(0xFF000000u + 12); }
  static TUIColor ButtonFace() { return TUIColor::SysColor(0xFF000000u + 15); }
  static TUIColor ButtonHighlight() { return TUIColor::SysColor(0xFF000000u + 20); }
  static TUIColor ButtonShadow() { return TUIColor::SysColor(0xFF000000u + 16); }
  static TUIColor Control() { return TUIColor::SysColor(0xFF000000u + 15); }
  static TUIColor ControlDark() { return TUIColor::SysColor(0xFF000000u + 16); }
  static TUIColor ControlDarkDark() { return TUIColor::SysColor(0xFF000000u + 16); }
  static TUIColor ControlLight() { return TUIColor::SysColor(0xFF000000u + 22); }
  static TUIColor ControlLightLight() { return TUIColor::SysColor(0xFF000000u + 22); }
  static TUIColor ControlText() { return TUIColor::SysColor(0xFF000000u + 18); }
  static TUIColor GradientActiveCaption() { return TUIColor::SysColor(0xFF000000u + 27); }
  static TUIColor GradientInactiveCaption() { return TUIColor::SysColor(0xFF000000u + 28); }
  static TUIColor GrayText() { return TUIColor::SysColor(0xFF000000u + 17); }
  static TUIColor Highlight() { return TUIColor::SysColor(0xFF000000u + 13); }
  static TUIColor HighlightText() { return TUIColor::SysColor(0xFF000000u + 14); }
  static TUIColor InactiveBorder() { return TUIColor::SysColor(0xFF000000u + 11); }
  static TUIColor InactiveCaption() { return TUIColor::SysColor(0xFF000000u + 3); }
  static TUIColor InactiveCaptionText() { return TUIColor::SysColor(0xFF000000u + 19); }
  static TUIColor Info() { return TUIColor::SysColor(0xFF000000u + 24); }
  static TUIColor InfoText() { return TUIColor::SysColor(0xFF000000u + 23); }
  static TUIColor Menu() { return TUIColor::SysColor(0xFF000000u + 4); }
  static TUIColor MenuBar() { return TUIColor::SysColor(0xFF000000u + 30); }
  static TUIColor MenuHighlight() { return TUIColor::SysColor(0xFF000000u + 29); }
  static TUIColor MenuText() { return TUIColor::SysColor(0xFF000000u + 7); }
  static TUIColor ScrollBar() { return TUIColor::SysColor(0xFF000000u + 0); }
  static TUIColor Window() { return TUIColor::SysColor(0xFF000000u + 5); }
  static TUIColor WindowFrame() { return TUIColor::SysColor(0xFF000000u + 6); }
  static TUIColor WindowText() { return TUIColor::SysColor(0xFF000000u + 8); }
};

// Equality and hash of colours, for dictionaries keyed by colour.
class TUIColorComparer : public TRefCountObject {
 public:
  bool Equals(TUIColor a, TUIColor b) const { return a == b; }
  int32_t GetHashCode(TUIColor c) const { return c.GetHashCode(); }
  using TRefCountObject::Equals;
  using TRefCountObject::GetHashCode;
  const char* ClassName() const noexcept override { return "TUIColorComparer"; }
  // Standard-library forms of the two.
  bool operator()(TUIColor a, TUIColor b) const { return a == b; }
  size_t operator()(TUIColor c) const { return size_t(uint32_t(c.GetHashCode())); }
};

// The 140 named colours of CSS (the "grey" spellings left out), opaque.
struct Colors {
  static constexpr TUIColor AliceBlue{0xFFF0F8FFLL};
  static constexpr TUIColor AntiqueWhite{0xFFFAEBD7LL};
  static constexpr TUIColor Aqua{0xFF00FFFFLL};
  static constexpr TUIColor Aquamarine{0xFF7FFFD4LL};
  static constexpr TUIColor Azure{0xFFF0FFFFLL};
  static constexpr TUIColor Beige{0xFFF5F5DCLL};
  static constexpr TUIColor Bisque{0xFFFFE4C4LL};
  static constexpr TUIColor Black{0xFF000000LL};
  static constexpr TUIColor BlanchedAlmond{0xFFFFEBCDLL};
  static constexpr TUIColor Blue{0xFF0000FFLL};
  static constexpr TUIColor BlueViolet{0xFF8A2BE2LL};
  static constexpr TUIColor Brown{0xFFA52A2ALL};
  static constexpr TUIColor BurlyWood{0xFFDEB887LL};
  static constexpr TUIColor CadetBlue{0xFF5F9EA0LL};
  static constexpr TUIColor Chartreuse{0xFF7FFF00LL};
  static constexpr TUIColor Chocolate{0xFFD2691ELL};
  static constexpr TUIColor Coral{0xFFFF7F50LL};
  static constexpr TUIColor CornflowerBlue{0xFF6495EDLL};
  static constexpr TUIColor Cornsilk{0xFFFFF8DCLL};
  static constexpr TUIColor Crimson{0xFFDC143CLL};
  static constexpr TUIColor Cyan{0xFF00FFFFLL};
  static constexpr TUIColor DarkBlue{0xFF00008BLL};
  static constexpr TUIColor DarkCyan{0xFF008B8BLL};
  static constexpr TUIColor DarkGoldenrod{0xFFB8860BLL};
  static constexpr TUIColor DarkGray{0xFFA9A9A9LL};
  static constexpr TUIColor DarkGreen{0xFF006400LL};
  static constexpr TUIColor DarkKhaki{0xFFBDB76BLL};
  static constexpr TUIColor DarkMagenta{0xFF8B008BLL};
  static constexpr TUIColor DarkOliveGreen{0xFF556B2FLL};
  static constexpr TUIColor DarkOrange{0xFFFF8C00LL};
  static constexpr TUIColor DarkOrchid{0xFF9932CCLL};
  static constexpr TUIColor DarkRed{0xFF8B0000LL};
  static constexpr TUIColor DarkSalmon{0xFFE9967ALL};
  static constexpr TUIColor DarkSeaGreen{0xFF8FBC8FLL};
  static constexpr TUIColor DarkSlateBlue{0xFF483D8BLL};
  static constexpr TUIColor DarkSlateGray{0xFF2F4F4FLL};
  static constexpr TUIColor DarkTurquoise{0xFF00CED1LL};
  static constexpr TUIColor DarkViolet{0xFF9400D3LL};
  static constexpr TUIColor DeepPink{0xFFFF1493LL};
  static constexpr TUIColor DeepSkyBlue{0xFF00BFFFLL};
  static constexpr TUIColor DimGray{0xFF696969LL};
  static constexpr TUIColor DodgerBlue{0xFF1E90FFLL};
  static constexpr TUIColor Firebrick{0xFFB22222LL};
  static constexpr TUIColor FloralWhite{0xFFFFFAF0LL};
  static constexpr TUIColor ForestGreen{0xFF228B22LL};
  static constexpr TUIColor Fuchsia{0xFFFF00FFLL};
  static constexpr TUIColor Gainsboro{0xFFDCDCDCLL};
  static constexpr TUIColor GhostWhite{0xFFF8F8FFLL};
  static constexpr TUIColor Gold{0xFFFFD700LL};
  static constexpr TUIColor Goldenrod{0xFFDAA520LL};
  static constexpr TUIColor Gray{0xFF808080LL};
  static constexpr TUIColor Green{0xFF008000LL};
  static constexpr TUIColor GreenYellow{0xFFADFF2FLL};
  static constexpr TUIColor Honeydew{0xFFF0FFF0LL};
  static constexpr TUIColor HotPink{0xFFFF69B4LL};
  static constexpr TUIColor IndianRed{0xFFCD5C5CLL};
  static constexpr TUIColor Indigo{0xFF4B0082LL};
  static constexpr TUIColor Ivory{0xFFFFFFF0LL};
  static constexpr TUIColor Khaki{0xFFF0E68CLL};
  static constexpr TUIColor Lavender{0xFFE6E6FALL};
  static constexpr TUIColor LavenderBlush{0xFFFFF0F5LL};
  static constexpr TUIColor LawnGreen{0xFF7CFC00LL};
  static constexpr TUIColor LemonChiffon{0xFFFFFACDLL};
  static constexpr TUIColor LightBlue{0xFFADD8E6LL};
  static constexpr TUIColor LightCoral{0xFFF08080LL};
  static constexpr TUIColor LightCyan{0xFFE0FFFFLL};
  static constexpr TUIColor LightGoldenrodYellow{0xFFFAFAD2LL};
  static constexpr TUIColor LightGray{0xFFD3D3D3LL};
  static constexpr TUIColor LightGreen{0xFF90EE90LL};
  static constexpr TUIColor LightPink{0xFFFFB6C1LL};
  static constexpr TUIColor LightSalmon{0xFFFFA07ALL};
  static constexpr TUIColor LightSeaGreen{0xFF20B2AALL};
  static constexpr TUIColor LightSkyBlue{0xFF87CEFALL};
  static constexpr TUIColor LightSlateGray{0xFF778899LL};
  static constexpr TUIColor LightSteelBlue{0xFFB0C4DELL};
  static constexpr TUIColor LightYellow{0xFFFFFFE0LL};
  static constexpr TUIColor Lime{0xFF00FF00LL};
  static constexpr TUIColor LimeGreen{0xFF32CD32LL};
  static constexpr TUIColor Linen{0xFFFAF0E6LL};
  static constexpr TUIColor Magenta{0xFFFF00FFLL};
  static constexpr TUIColor Maroon{0xFF800000LL};
  static constexpr TUIColor MediumAquamarine{0xFF66CDAALL};
  static constexpr TUIColor MediumBlue{0xFF0000CDLL};
  static constexpr TUIColor MediumOrchid{0xFFBA55D3LL};
  static constexpr TUIColor MediumPurple{0xFF9370DBLL};
  static constexpr TUIColor MediumSeaGreen{0xFF3CB371LL};
  static constexpr TUIColor MediumSlateBlue{0xFF7B68EELL};
  static constexpr TUIColor MediumSpringGreen{0xFF00FA9ALL};
  static constexpr TUIColor MediumTurquoise{0xFF48D1CCLL};
  static constexpr TUIColor MediumVioletRed{0xFFC71585LL};
  static constexpr TUIColor MidnightBlue{0xFF191970LL};
  static constexpr TUIColor MintCream{0xFFF5FFFALL};
  static constexpr TUIColor MistyRose{0xFFFFE4E1LL};
  static constexpr TUIColor Moccasin{0xFFFFE4B5LL};
  static constexpr TUIColor NavajoWhite{0xFFFFDEADLL};
  static constexpr TUIColor Navy{0xFF000080LL};
  static constexpr TUIColor OldLace{0xFFFDF5E6LL};
  static constexpr TUIColor Olive{0xFF808000LL};
  static constexpr TUIColor OliveDrab{0xFF6B8E23LL};
  static constexpr TUIColor Orange{0xFFFFA500LL};
  static constexpr TUIColor OrangeRed{0xFFFF4500LL};
  static constexpr TUIColor Orchid{0xFFDA70D6LL};
  static constexpr TUIColor PaleGoldenrod{0xFFEEE8AALL};
  static constexpr TUIColor PaleGreen{0xFF98FB98LL};
  static constexpr TUIColor PaleTurquoise{0xFFAFEEEELL};
  static constexpr TUIColor PaleVioletRed{0xFFDB7093LL};
  static constexpr TUIColor PapayaWhip{0xFFFFEFD5LL};
  static constexpr TUIColor PeachPuff{0xFFFFDAB9LL};
  static constexpr TUIColor Peru{0xFFCD853FLL};
  static constexpr TUIColor Pink{0xFFFFC0CBLL};
  static constexpr TUIColor Plum{0xFFDDA0DDLL};
  static constexpr TUIColor PowderBlue{0xFFB0E0E6LL};
  static constexpr TUIColor Purple{0xFF800080LL};
  static constexpr TUIColor Red{0xFFFF0000LL};
  static constexpr TUIColor RosyBrown{0xFFBC8F8FLL};
  static constexpr TUIColor RoyalBlue{0xFF4169E1LL};
  static constexpr TUIColor SaddleBrown{0xFF8B4513LL};
  static constexpr TUIColor Salmon{0xFFFA8072LL};
  static constexpr TUIColor SandyBrown{0xFFF4A460LL};
  static constexpr TUIColor SeaGreen{0xFF2E8B57LL};
  static constexpr TUIColor SeaShell{0xFFFFF5EELL};
  static constexpr TUIColor Sienna{0xFFA0522DLL};
  static constexpr TUIColor Silver{0xFFC0C0C0LL};
  static constexpr TUIColor SkyBlue{0xFF87CEEBLL};
  static constexpr TUIColor SlateBlue{0xFF6A5ACDLL};
  static constexpr TUIColor SlateGray{0xFF708090LL};
  static constexpr TUIColor Snow{0xFFFFFAFALL};
  static constexpr TUIColor SpringGreen{0xFF00FF7FLL};
  static constexpr TUIColor SteelBlue{0xFF4682B4LL};
  static constexpr TUIColor Tan{0xFFD2B48CLL};
  static constexpr TUIColor Teal{0xFF008080LL};
  static constexpr TUIColor Thistle{0xFFD8BFD8LL};
  static constexpr TUIColor Tomato{0xFFFF6347LL};
  static constexpr TUIColor Turquoise{0xFF40E0D0LL};
  static constexpr TUIColor Violet{0xFFEE82EELL};
  static constexpr TUIColor Wheat{0xFFF5DEB3LL};
  static constexpr TUIColor White{0xFFFFFFFFLL};
  static constexpr TUIColor WhiteSmoke{0xFFF5F5F5LL};
  static constexpr TUIColor Yellow{0xFFFFFF00LL};
  static constexpr TUIColor YellowGreen{0xFF9ACD32LL};
  static constexpr TUIColor Transparent{0x00FFFFFFLL};
};

// Every member of Colors with its name, in the order above.
struct TNamedUIColor {
  const char* Name;
  TUIColor Color;
};
extern const TNamedUIColor kNamedColors[140];

struct THSLColor {
  double FHue = 0;
  double FSat = 0;
  double FLum = 0;
  uint8_t FR = 0, FG = 0, FB = 0;

  static THSLColor Create(TUIColor c);
  static THSLColor Create(double hue, double sat, double lum);
  static THSLColor Empty() { return Create(0, 0, 0); }

  static double CheckBounds01(double x);
  static double CheckBoundsHue(double hue);
  static double CheckBoundsTint(double tint);
  static double CalcComponent(double p, double q, double t);
  static uint8_t ColorToByte(double x);
  static double ApplyTint(double lum, double tint);
  static double GetTint(double lum, double newLum);

  double Get_Hue() const { return FHue; }
  double Get_Sat() const { return FSat; }
  double Get_Lum() const { return FLum; }
  TUIColor ToColor() const { return TUIColor::FromArgb(FR, FG, FB); }
  int32_t CompareTo(const THSLColor& other) const;
  int32_t GetHashCode() const;
};

struct TScRGBColor {
  double FscR = 0, FscG = 0, FscB = 0;

  static TScRGBColor Create(TUIColor c);
  static TScRGBColor Create(double r, double g, double b) { return TScRGBColor{r, g, b}; }
  static double RGBtoSRGB(double x);
  static double SRGBtoRGB(double x);
  static uint8_t To255(double x);

  uint8_t Get_R() const { return To255(SRGBtoRGB(FscR)); }
  uint8_t Get_G() const { return To255(SRGBtoRGB(FscG)); }
  uint8_t Get_B() const { return To255(SRGBtoRGB(FscB)); }
  TUIColor ToColor() const { return TUIColor::FromArgb(Get_R(), Get_G(), Get_B()); }
  int32_t CompareTo(const TScRGBColor& other) const;
  int32_t GetHashCode() const;
};

struct TLabColor {
  double FL0 = 0, Fa0 = 0, Fb0 = 0;
  uint8_t FR = 0, FG = 0, FB = 0;

  static TLabColor Create(TUIColor c);
  // Squared distance used for the nearest palette entry; colours on
  // different sides of the neutral axis weigh a* or b* far more.
  double DistanceSquared(const TLabColor& other) const;
  // The squared distance of the two colours as the eye tells them apart
  // (CIE 1976): what a palette entry standing for a colour is chosen by.
  double DeltaESquared(const TLabColor& other) const;
};

}  // namespace dedodiv
