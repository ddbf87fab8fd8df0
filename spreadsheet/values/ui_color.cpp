#include "spreadsheet/values/ui_color.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

namespace {


constexpr uint32_t kSysColors[31] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0xFFFFFF, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

}  // namespace

TUIColor TUIColor::FromPlatformColor(uint32_t value) {
  if (value == 0x1FFFFFFFu) return Empty();
  if ((value >> 24) == 0) return FromArgb(255, value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  return SysColor(value);
}

TUIColor TUIColor::SysColor(uint32_t value) {
  if (value >= 0xFF000000u && value - 0xFF000000u <= 30) {
    return TUIColor{int64_t(0xFF000000u | kSysColors[value - 0xFF000000u])};
  }
  return TUIColor{0xFFFFFFFFLL};
}

int32_t TUIColor::GetHashCode() const { return HashCoder::Hash(Value); }

const TNamedUIColor kNamedColors[140] = {
    {"AliceBlue", Colors::AliceBlue},
    {"AntiqueWhite", Colors::AntiqueWhite},
    {"Aqua", Colors::Aqua},
    {"Aquamarine", Colors::Aquamarine},
    {"Azure", Colors::Azure},
    {"Beige", Colors::Beige},
    {"Bisque", Colors::Bisque},
    {"Black", Colors::Black},
    {"BlanchedAlmond", Colors::BlanchedAlmond},
    {"Blue", Colors::Blue},
    {"BlueViolet", Colors::BlueViolet},
    {"Brown", Colors::Brown},
    {"BurlyWood", Colors::BurlyWood},
    {"CadetBlue", Colors::CadetBlue},
    {"Chartreuse", Colors::Chartreuse},
    {"Chocolate", Colors::Chocolate},
    {"Coral", Colors::Coral},
    {"CornflowerBlue", Colors::CornflowerBlue},
    {"Cornsilk", Colors::Cornsilk},
    {"Crimson", Colors::Crimson},
    {"Cyan", Colors::Cyan},
    {"DarkBlue", Colors::DarkBlue},
    {"DarkCyan", Colors::DarkCyan},
    {"DarkGoldenrod", Colors::DarkGoldenrod},
    {"DarkGray", Colors::DarkGray},
    {"DarkGreen", Colors::DarkGreen},
    {"DarkKhaki", Colors::DarkKhaki},
    {"DarkMagenta", Colors::DarkMagenta},
    {"DarkOliveGreen", Colors::DarkOliveGreen},
    {"DarkOrange", Colors::DarkOrange},
    {"DarkOrchid", Colors::DarkOrchid},
    {"DarkRed", Colors::DarkRed},
    {"DarkSalmon", Colors::DarkSalmon},
    {"DarkSeaGreen", Colors::DarkSeaGreen},
    {"DarkSlateBlue", Colors::DarkSlateBlue},
    {"DarkSlateGray", Colors::DarkSlateGray},
    {"DarkTurquoise", Colors::DarkTurquoise},
    {"DarkViolet", Colors::DarkViolet},
    {"DeepPink", Colors::DeepPink},
    {"DeepSkyBlue", Colors::DeepSkyBlue},
    {"DimGray", Colors::DimGray},
    {"DodgerBlue", Colors::DodgerBlue},
    {"Firebrick", Colors::Firebrick},
    {"FloralWhite", Colors::FloralWhite},
    {"ForestGreen", Colors::ForestGreen},
    {"Fuchsia", Colors::Fuchsia},
    {"Gainsboro", Colors::Gainsboro},
    {"GhostWhite", Colors::GhostWhite},
    {"Gold", Colors::Gold},
    {"Goldenrod", Colors::Goldenrod},
    {"Gray", Colors::Gray},
    {"Green", Colors::Green},
    {"GreenYellow", Colors::GreenYellow},
    {"Honeydew", Colors::Honeydew},
    {"HotPink", Colors::HotPink},
    {"IndianRed", Colors::IndianRed},
    {"Indigo", Colors::Indigo},
    {"Ivory", Colors::Ivory},
    {"Khaki", Colors::Khaki},
    {"Lavender", Colors::Lavender},
    {"LavenderBlush", Colors::LavenderBlush},
    {"LawnGreen", Colors::LawnGreen},
    {"LemonChiffon", Colors::LemonChiffon},
    {"LightBlue", Colors::LightBlue},
    {"LightCoral", Colors::LightCoral},
    {"LightCyan", Colors::LightCyan},
    {"LightGoldenrodYellow", Colors::LightGoldenrodYellow},
    {"LightGray", Colors::LightGray},
    {"LightGreen", Colors::LightGreen},
    {"LightPink", Colors::LightPink},
    {"LightSalmon", Colors::LightSalmon},
    {"LightSeaGreen", Colors::LightSeaGreen},
    {"LightSkyBlue", Colors::LightSkyBlue},
    {"LightSlateGray", Colors::LightSlateGray},
    {"LightSteelBlue", Colors::LightSteelBlue},
    {"LightYellow", Colors::LightYellow},
    {"Lime", Colors::Lime},
    {"LimeGreen", Colors::LimeGreen},
    {"Linen", Colors::Linen},
    {"Magenta", Colors::Magenta},
    {"Maroon", Colors::Maroon},
    {"MediumAquamarine", Colors::MediumAquamarine},
    {"MediumBlue", Colors::MediumBlue},
    {"MediumOrchid", Colors::MediumOrchid},
    {"MediumPurple", Colors::MediumPurple},
    {"MediumSeaGreen", Colors::MediumSeaGreen},
    {"MediumSlateBlue", Colors::MediumSlateBlue},
    {"MediumSpringGreen", Colors::MediumSpringGreen},
    {"MediumTurquoise", Colors::MediumTurquoise},
    {"MediumVioletRed", Colors::MediumVioletRed},
    {"MidnightBlue", Colors::MidnightBlue},
    {"MintCream", Colors::MintCream},
    {"MistyRose", Colors::MistyRose},
    {"Moccasin", Colors::Moccasin},
    {"NavajoWhite", Colors::NavajoWhite},
    {"Navy", Colors::Navy},
    {"OldLace", Colors::OldLace},
    {"Olive", Colors::Olive},
    {"OliveDrab", Colors::OliveDrab},
    {"Orange", Colors::Orange},
    {"OrangeRed", Colors::OrangeRed},
    {"Orchid", Colors::Orchid},
    {"PaleGoldenrod", Colors::PaleGoldenrod},
    {"PaleGreen", Colors::PaleGreen},
    {"PaleTurquoise", Colors::PaleTurquoise},
    {"PaleVioletRed", Colors::PaleVioletRed},
    {"PapayaWhip", Colors::PapayaWhip},
    {"PeachPuff", Colors::PeachPuff},
    {"Peru", Colors::Peru},
    {"Pink", Colors::Pink},
    {"Plum", Colors::Plum},
    {"PowderBlue", Colors::PowderBlue},
    {"Purple", Colors::Purple},
    {"Red", Colors::Red},
    {"RosyBrown", Colors::RosyBrown},
    {"RoyalBlue", Colors::RoyalBlue},
    {"SaddleBrown", Colors::SaddleBrown},
    {"Salmon", Colors::Salmon},
    {"SandyBrown", Colors::SandyBrown},
    {"SeaGreen", Colors::SeaGreen},
    {"SeaShell", Colors::SeaShell},
    {"Sienna", Colors::Sienna},
    {"Silver", Colors::Silver},
    {"SkyBlue", Colors::SkyBlue},
    {"SlateBlue", Colors::SlateBlue},
    {"SlateGray", Colors::SlateGray},
    {"Snow", Colors::Snow},
    {"SpringGreen", Colors::SpringGreen},
    {"SteelBlue", Colors::SteelBlue},
    {"Tan", Colors::Tan},
    {"Teal", Colors::Teal},
    {"Thistle", Colors::Thistle},
    {"Tomato", Colors::Tomato},
    {"Turquoise", Colors::Turquoise},
    {"Violet", Colors::Violet},
    {"Wheat", Colors::Wheat},
    {"White", Colors::White},
    {"WhiteSmoke", Colors::WhiteSmoke},
    {"Yellow", Colors::Yellow},
    {"YellowGreen", Colors::YellowGreen},
};

// ---------------------------------------------------------------------------

double THSLColor::CheckBounds01(double x) { return std::clamp(x, 0.0, 1.0); }

double THSLColor::CheckBoundsHue(double hue) {
  while (hue < 0) hue += 360;
  return ZozMath::Modulus(hue, 360);
}

double THSLColor::CheckBoundsTint(double tint) { return std::clamp(tint, -1.0, 1.0); }

double THSLColor::CalcComponent(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6.0) return p + ((q - p) * 6) * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + ((q - p) * 6) * (2.0 / 3.0 - t);
  return p;
}

uint8_t THSLColor::ColorToByte(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return uint8_t(ZozMath::Round(x * 255));
}

double THSLColor::ApplyTint(double lum, double tint) {
  lum = CheckBounds01(lum);
  tint = CheckBoundsTint(tint);
  if (tint < 0) return lum * (tint + 1);
  return lum + (1 - lum) * tint;
}

double THSLColor::GetTint(double lum, double newLum) {
  lum = CheckBounds01(lum);
  newLum = CheckBounds01(newLum);
  if (lum == newLum) return 0;
  if (newLum > lum) return std::fabs(1 - lum) < 1e-323 ? 0 : (newLum - lum) / (1 - lum);
  return std::fabs(lum) < 1e-323 ? 0 : newLum / lum - 1;
}

THSLColor THSLColor::Create(TUIColor c) {
  THSLColor res;
  res.FR = c.Get_R();
  res.FG = c.Get_G();
  res.FB = c.Get_B();
  const double r = res.FR / 255.0, g = res.FG / 255.0, b = res.FB / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  res.FLum = (mx + mn) / 2;
  const double d = mx - mn;
  if (!(d > 1e-323)) return res;
  res.FSat = res.FLum < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  if (r == mx) {
    res.FHue = ZozMath::Modulus((g - b) * 60 / d + 360, 360);
  } else if (g == mx) {
    res.FHue = (b - r) * 60 / d + 120;
  } else {
    res.FHue = (r - g) * 60 / d + 240;
  }
  return res;
}

THSLColor THSLColor::Create(double hue, double sat, double lum) {
  THSLColor res;
  res.FHue = CheckBoundsHue(hue);
  res.FSat = CheckBounds01(sat);
  res.FLum = CheckBounds01(lum);
  const double L = res.FLum, S = res.FSat;
  const double q = L < 0.5 ? L * (S + 1) : (L + S) - L * S;
  const double p = L * 2 - q;
  const double h = res.FHue / 360;
  res.FR = ColorToByte(CalcComponent(p, q, h + 1.0 / 3.0));
  res.FG = ColorToByte(CalcComponent(p, q, h));
  res.FB = ColorToByte(CalcComponent(p, q, h - 1.0 / 3.0));
  return res;
}

int32_t THSLColor::CompareTo(const THSLColor& other) const {
  if (int32_t c = Compare3(FHue, other.FHue)) return c;
  if (int32_t c = Compare3(FSat, other.FSat)) return c;
  return Compare3(FLum, other.FLum);
}

int32_t THSLColor::GetHashCode() const {
  return HashCoder::GetHash({HashCoder::Hash(FHue), HashCoder::Hash(FSat), HashCoder::Hash(FLum)});
}

// ---------------------------------------------------------------------------

double TScRGBColor::RGBtoSRGB(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x > 0.04045 ? std::pow((x + 0.055) / 1.055, 2.4) : x / 12.92;
}

double TScRGBColor::SRGBtoRGB(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x <= 0.0031308 ? x * 12.92 : std::pow(x, 1.0 / 2.4) * 1.055 - 0.055;
}

uint8_t TScRGBColor::To255(double x) { return THSLColor::ColorToByte(x); }

TScRGBColor TScRGBColor::Create(TUIColor c) {
  return TScRGBColor{RGBtoSRGB(c.Rd()), RGBtoSRGB(c.Gd()), RGBtoSRGB(c.Bd())};
}

int32_t TScRGBColor::CompareTo(const TScRGBColor& other) const {
  if (int32_t c = Compare3(FscR, other.FscR)) return c;
  if (int32_t c = Compare3(FscG, other.FscG)) return c;
  return Compare3(FscB, other.FscB);
}

int32_t TScRGBColor::GetHashCode() const {
  return HashCoder::GetHash({HashCoder::Hash(FscR), HashCoder::Hash(FscG), HashCoder::Hash(FscB)});
}

// ---------------------------------------------------------------------------

namespace {

double Flab(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

}  // namespace

TLabColor TLabColor::Create(TUIColor c) {
  TLabColor res;
  res.FR = c.Get_R();
  res.FG = c.Get_G();
  res.FB = c.Get_B();
  const double r = TScRGBColor::RGBtoSRGB(res.FR / 255.0);
  const double g = TScRGBColor::RGBtoSRGB(res.FG / 255.0);
  const double b = TScRGBColor::RGBtoSRGB(res.FB / 255.0);
  const double X = 0.412453 * r + 0.35758 * g + 0.180423 * b;
  const double Y = 0.212671 * r + 0.71516 * g + 0.072169 * b;
  const double Z = 0.019334 * r + 0.119193 * g + 0.950227 * b;
  const double fx = Flab(X / 0.9505), fy = Flab(Y / 1.0), fz = Flab(Z / 1.089);
  res.FL0 = 116 * fy - 16;
  res.Fa0 = 500 * (fx - fy);
  res.Fb0 = 200 * (fy - fz);
  return res;
}

double TLabColor::DistanceSquared(const TLabColor& other) const {
  const double dL = other.FL0 - FL0, da = other.Fa0 - Fa0, db = other.Fb0 - Fb0;
  const double ka = Fa0 * other.Fa0 <= 0 ? 100000.0 : 1.0;
  const double kb = Fb0 * other.Fb0 <= 0 ? 100000.0 : 1.0;
  return dL * dL + ka * da * da + kb * db * db;
}

double TLabColor::DeltaESquared(const TLabColor& other) const {
  const double dL = other.FL0 - FL0, da = other.Fa0 - Fa0, db = other.Fb0 - Fb0;
  return dL * dL + da * da + db * db;
}

}  // namespace dedodiv
