#pragma once
// The device-independent ARGB colour of the library and the colour spaces
// used for colour arithmetic: HSL (tints), linear scRGB and CIE L*a*b*
// (nearest-colour searches).

#include <cstdint>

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
};

}  // namespace dedodiv
