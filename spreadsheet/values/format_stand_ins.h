#pragma once
// Minimal forms of the cell-format values (colour, font, borders, fill, UI
// colour, Lab colour) that the format records are written against until the
// full value types are available. Everything here lives in `pending` so the
// switch is a change of include and namespace, and no definition meets the
// real one in any translation unit.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace dedodiv {
class TCoreExcelFile;
}

namespace dedodiv::pending {

using UString = std::u16string;

inline int32_t CombineHash(int32_t seed, int32_t value) {
  uint32_t h = static_cast<uint32_t>(seed);
  h ^= static_cast<uint32_t>(value) + 0x9E3779B9u + (h << 6) + (h >> 2);
  return static_cast<int32_t>(h);
}

inline int32_t StringHash(const UString& s) {
  uint32_t h = 2166136261u;
  for (char16_t c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

// ARGB colour.
struct TUIColor {
  uint32_t Argb = 0;
  static TUIColor FromArgb(uint32_t argb) { return TUIColor{argb}; }
  uint32_t ToArgb() const { return Argb; }
  uint8_t R() const { return static_cast<uint8_t>(Argb >> 16); }
  uint8_t G() const { return static_cast<uint8_t>(Argb >> 8); }
  uint8_t B() const { return static_cast<uint8_t>(Argb); }
  friend bool operator==(TUIColor a, TUIColor b) { return a.Argb == b.Argb; }
};

// CIE Lab (D65) form of an sRGB colour.
struct TLabColor {
  double L = 0, A = 0, B = 0;
  static TLabColor From(TUIColor c) {
    auto lin = [](double v) {
      v /= 255.0;
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    double r = lin(c.R()), g = lin(c.G()), b = lin(c.B());
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    double fx = f(x), fy = f(y), fz = f(z);
    return TLabColor{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
  }
  double DistanceSquared(const TLabColor& o) const {
    return (L - o.L) * (L - o.L) + (A - o.A) * (A - o.A) + (B - o.B) * (B - o.B);
  }
};

enum class TAutomaticColor { Font, Fill, Border };

// A cell colour held as the BIFF8 colour index it was read with.
struct TExcelColor {
  bool Automatic = true;
  int32_t Biff8Index = 0;
  static TExcelColor FromBiff8ColorIndex(int32_t index) {
    if (index == 0x7FFF || index == 64 || index == 0x7FFF) return TExcelColor{};
    return TExcelColor{false, index};
  }
  int32_t GetBiff8ColorIndex(const TCoreExcelFile*, TAutomaticColor kind) const {
    if (Automatic) return kind == TAutomaticColor::Font ? 0x7FFF : 64;
    return Biff8Index;
  }
  int32_t GetPxlColorIndex(const TCoreExcelFile*, TAutomaticColor) const { return Automatic ? 255 : Biff8Index; }
  int32_t GetHashCode() const { return Automatic ? -1 : Biff8Index; }
  friend bool operator==(const TExcelColor& a, const TExcelColor& b) {
    return a.Automatic == b.Automatic && (a.Automatic || a.Biff8Index == b.Biff8Index);
  }
};

// Bits of the font style set.
struct TZozFontStyles {
  static constexpr uint16_t Bold = 1 << 0;
  static constexpr uint16_t Italic = 1 << 1;
  static constexpr uint16_t StrikeOut = 1 << 2;
  static constexpr uint16_t Superscript = 1 << 3;
  static constexpr uint16_t Subscript = 1 << 4;
  static constexpr uint16_t Outline = 1 << 5;
  static constexpr uint16_t Shadow = 1 << 6;
  static constexpr uint16_t Condense = 1 << 7;
  static constexpr uint16_t Extend = 1 << 8;
};

enum class TZozUnderline { None, Single, Double, SingleAccounting, DoubleAccounting };
enum class TFontScheme { None, Minor, Major };

struct TZozFont {
  UString Name;
  int32_t Size20 = 0;
  TExcelColor Color;
  uint16_t Style = 0;
  TZozUnderline Underline = TZozUnderline::None;
  uint8_t Family = 0;
  uint8_t CharSet = 0;
  TFontScheme Scheme = TFontScheme::None;

  // Arial, 10 points.
  static TZozFont Create() {
    TZozFont f;
    f.Name = u"Arial";
    f.Size20 = 200;
    return f;
  }
  friend bool operator==(const TZozFont& a, const TZozFont& b) {
    return a.Name == b.Name && a.Size20 == b.Size20 && a.Color == b.Color && a.Style == b.Style &&
           a.Underline == b.Underline && a.Family == b.Family && a.CharSet == b.CharSet && a.Scheme == b.Scheme;
  }
};

// Border set: a presence marker and one style/colour pair per side.
struct TZozBorders {
  bool HasVal = false;
  int32_t Left = 0, Right = 0, Top = 0, Bottom = 0, Diagonal = 0;
  int32_t Color = 0;
  static TZozBorders Create() { return TZozBorders{}; }
  TZozBorders Clone() const { return *this; }
  friend bool operator==(const TZozBorders& a, const TZozBorders& b) {
    return a.HasVal == b.HasVal && a.Left == b.Left && a.Right == b.Right && a.Top == b.Top &&
           a.Bottom == b.Bottom && a.Diagonal == b.Diagonal && a.Color == b.Color;
  }
  int32_t GetHashCode() const {
    int32_t h = HasVal;
    for (int32_t v : {Left, Right, Top, Bottom, Diagonal, Color}) h = CombineHash(h, v);
    return h;
  }
};

enum class TZozPatternStyle { None, Solid, Gray50, Gray75, Gray25, Gray16 = 17, Gradient = 19 };

struct TZozFillPattern {
  TZozPatternStyle Pattern = TZozPatternStyle::None;
  int32_t FgColor = 0, BgColor = 0;
  bool HasGradient = false;
  static TZozFillPattern Create() { return TZozFillPattern{}; }
  TZozFillPattern Clone() const { return *this; }
  friend bool operator==(const TZozFillPattern& a, const TZozFillPattern& b) {
    return a.Pattern == b.Pattern && a.FgColor == b.FgColor && a.BgColor == b.BgColor &&
           a.HasGradient == b.HasGradient;
  }
  int32_t GetHashCode() const {
    return CombineHash(CombineHash(CombineHash(static_cast<int32_t>(Pattern), FgColor), BgColor), HasGradient);
  }
};

}  // namespace dedodiv::pending
