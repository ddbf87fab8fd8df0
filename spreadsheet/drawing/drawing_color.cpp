#include "spreadsheet/drawing/drawing_color.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/formula/core_excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

namespace {


const char16_t* KindName(TDrawingColorType t) {
  switch (t) {
    case TDrawingColorType::HSL: return u"HSL";
    case TDrawingColorType::Preset: return u"Preset";
    case TDrawingColorType::RGB: return u"RGB";
    case TDrawingColorType::scRGB: return u"scRGB";
    case TDrawingColorType::System: return u"System";
    case TDrawingColorType::Theme: return u"Theme";
  }
  return u"";
}

// RGB of each system colour, through the fixed desktop colour table.
constexpr uint32_t kSystemRgb[31] = {
    0,        0xA0A0A0, 0xE3E3E3, 0xB4B4B4, 0x99B4D1, 0xABABAB, 0xF0F0F0, 0xF0F0F0,
    0xFFFFFF, 0xA0A0A0, 0x000000, 0x000000, 0xB9D1EA, 0xD7E4F2, 0x6D6D6D, 0x0078D7,
    0xFFFFFF, 0xE3E3E3, 0xF4F7FC, 0xBFCDDB, 0x434E54, 0xFFFFE1, 0x000000, 0xF0F0F0,
    0xF0F0F0, 0x3399FF, 0x000000, 0xC8C8C8, 0xFFFFFF, 0x646464, 0x000000};

int32_t RoundAlpha(double v) { return int32_t(ZozMath::Round(v)); }

}  // namespace

// ---------------------------------------------------------------------------

TUIColor TColorTransform::Transform(TUIColor c) const {
  const TScRGBColor lin = TScRGBColor::Create(c);
  const int32_t A = c.Get_A();
  const double v = FValue;
  auto fromLin = [&](double r, double g, double b) {
    return TUIColor::FromArgb(A, TScRGBColor::Create(r, g, b).ToColor());
  };
  auto fromHsl = [&](auto change) {
    THSLColor hsl = THSLColor::Create(c);
    double h = hsl.FHue, s = hsl.FSat, l = hsl.FLum;
    change(h, s, l);
    return TUIColor::FromArgb(A, THSLColor::Create(h, s, l).ToColor());
  };
  switch (FColorTransformType) {
    case TColorTransformType::Tint:
      return fromLin(lin.FscR * v + 1 - v, lin.FscG * v + 1 - v, lin.FscB * v + 1 - v);
    case TColorTransformType::Shade: return fromLin(lin.FscR * v, lin.FscG * v, lin.FscB * v);
    case TColorTransformType::Inverse: return fromLin(1 - lin.FscR, 1 - lin.FscG, 1 - lin.FscB);
    case TColorTransformType::Red: return fromLin(v, lin.FscG, lin.FscB);
    case TColorTransformType::RedOff: return fromLin(lin.FscR + v, lin.FscG, lin.FscB);
    case TColorTransformType::RedMod: return fromLin(lin.FscR * v, lin.FscG, lin.FscB);
    case TColorTransformType::Green: return fromLin(lin.FscR, v, lin.FscB);
    case TColorTransformType::GreenOff: return fromLin(lin.FscR, lin.FscG + v, lin.FscB);
    case TColorTransformType::GreenMod: return fromLin(lin.FscR, lin.FscG * v, lin.FscB);
    case TColorTransformType::Blue: return fromLin(lin.FscR, lin.FscG, v);
    case TColorTransformType::BlueOff: return fromLin(lin.FscR, lin.FscG, lin.FscB + v);
    case TColorTransformType::BlueMod: return fromLin(lin.FscR, lin.FscG, lin.FscB * v);
    case TColorTransformType::Complement: return fromHsl([&](double& h, double&, double&) { h += 180; });
    case TColorTransformType::Gray: return fromHsl([&](double&, double& s, double&) { s = 0; });
    case TColorTransformType::Hue: return fromHsl([&](double& h, double&, double&) { h = v; });
    case TColorTransformType::HueOff:
      return fromHsl([&](double& h, double&, double&) { h = std::clamp(h + v, 0.0, 360.0); });
    case TColorTransformType::HueMod: return fromHsl([&](double& h, double&, double&) { h *= v; });
    case TColorTransformType::Sat: return fromHsl([&](double&, double& s, double&) { s = v; });
    case TColorTransformType::SatOff: return fromHsl([&](double&, double& s, double&) { s += v; });
    case TColorTransformType::SatMod: return fromHsl([&](double&, double& s, double&) { s *= v; });
    case TColorTransformType::Lum: return fromHsl([&](double&, double&, double& l) { l = v; });
    case TColorTransformType::LumOff: return fromHsl([&](double&, double&, double& l) { l += v; });
    case TColorTransformType::LumMod: return fromHsl([&](double&, double&, double& l) { l *= v; });
    case TColorTransformType::Gamma:
      return TUIColor::FromArgb(A, TScRGBColor::To255(TScRGBColor::SRGBtoRGB(c.Rd())),
                                TScRGBColor::To255(TScRGBColor::SRGBtoRGB(c.Gd())),
                                TScRGBColor::To255(TScRGBColor::SRGBtoRGB(c.Bd())));
    case TColorTransformType::InvGamma:
      return TUIColor::FromArgb(A, TScRGBColor::To255(lin.FscR), TScRGBColor::To255(lin.FscG),
                                TScRGBColor::To255(lin.FscB));
    case TColorTransformType::Alpha: return TUIColor::FromArgb(RoundAlpha(v * 255), c);
    case TColorTransformType::AlphaOff:
      return TUIColor::FromArgb(std::min(255, RoundAlpha((A / 255.0 + v) * 255)), c);
    case TColorTransformType::AlphaMod: return TUIColor::FromArgb(std::min(255, RoundAlpha(A * v)), c);
  }
  return c;
}

int32_t TColorTransform::CompareTo(const TColorTransform& other) const {
  if (int32_t c = Compare3(int64_t(FColorTransformType), int64_t(other.FColorTransformType))) return c;
  return Compare3(FValue, other.FValue);
}

// ---------------------------------------------------------------------------

TDrawingColor TDrawingColor::FromHSL(const THSLColor& hsl, std::vector<TColorTransform> transforms) {
  TDrawingColor res;
  res.FColorType = TDrawingColorType::HSL;
  res.FHSL = hsl;
  res.FRGB = -1;
  res.FColorTransform = std::move(transforms);
  return res;
}

TDrawingColor TDrawingColor::FromRgb(uint8_t r, uint8_t g, uint8_t b, std::vector<TColorTransform> transforms) {
  TDrawingColor res;
  res.FColorType = TDrawingColorType::RGB;
  res.FRGB = int64_t(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
  res.FColorTransform = std::move(transforms);
  return res;
}

TDrawingColor TDrawingColor::FromScRgb(const TScRGBColor& sc) {
  TDrawingColor res;
  res.FColorType = TDrawingColorType::scRGB;
  res.FScRGB = sc;
  res.FRGB = -1;
  return res;
}

TDrawingColor TDrawingColor::FromSystem(TSystemColor system, std::vector<TColorTransform> transforms) {
  const int32_t v = int32_t(system);
  if (v <= 0 || v > 30) TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"System"});
  TDrawingColor res;
  res.FColorType = TDrawingColorType::System;
  res.FSystem = system;
  res.FRGB = -1;
  res.FColorTransform = std::move(transforms);
  return res;
}

TDrawingColor TDrawingColor::FromTheme(TThemeColor theme, std::vector<TColorTransform> transforms) {
  TDrawingColor res;
  res.FColorType = TDrawingColorType::Theme;
  res.FTheme = theme;
  res.FRGB = -1;
  res.FColorTransform = std::move(transforms);
  return res;
}

TDrawingColor TDrawingColor::FromColor(TUIColor c) {
  const uint32_t argb = uint32_t(c.ToArgb()) | 0xFF000000u;
  return FromRgb(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}

TUIColor TDrawingColor::GetSystemColor(TSystemColor system) {
  const int32_t v = int32_t(system);
  if (v <= 0 || v > 30) return TUIColor::Empty();
  return TUIColor{int64_t(0xFF000000u | kSystemRgb[v])};
}

void TDrawingColor::CheckColorType(const char16_t* property, TDrawingColorType expected) const {
  if (FColorType != expected) {
    TZozMessages::ThrowException(TZozErr::ErrInvalidColorType,
                                  {UString(u"TDrawingColor.") + property, KindName(FColorType), KindName(expected)});
  }
}

int64_t TDrawingColor::Get_RGB() const {
  CheckColorType(u"RGB", TDrawingColorType::RGB);
  return FRGB;
}

TSystemColor TDrawingColor::Get_System() const {
  CheckColorType(u"System", TDrawingColorType::System);
  return FSystem;
}

TThemeColor TDrawingColor::Get_Theme() const {
  CheckColorType(u"Theme", TDrawingColorType::Theme);
  return FTheme;
}

THSLColor TDrawingColor::Get_HSL() const {
  CheckColorType(u"HSL", TDrawingColorType::HSL);
  return FHSL;
}

TUIColor TDrawingColor::Transform(TUIColor c) const {
  for (const TColorTransform& t : FColorTransform) c = t.Transform(c);
  return c;
}

TUIColor TDrawingColor::ToColor(const TCoreExcelFile* workbook) const {
  TUIColor base;
  switch (FColorType) {
    case TDrawingColorType::HSL: base = FHSL.ToColor(); break;
    case TDrawingColorType::RGB: base = TUIColor::FromArgb(int32_t(uint32_t(FRGB) | 0xFF000000u)); break;
    case TDrawingColorType::scRGB: base = FScRGB.ToColor(); break;
    case TDrawingColorType::System: base = GetSystemColor(FSystem); break;
    case TDrawingColorType::Theme: {
      const TThemeColor theme = ResolveThemeAlias(FTheme);
      if (int32_t(theme) < 0 || int32_t(theme) > 11) {
        TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Theme"});
      }
      if (workbook == nullptr) return TUIColor::Empty();
      const TDrawingColor scheme = workbook->GetColorTheme(theme);
      // A scheme colour that names a theme colour again would never resolve.
      if (scheme.FColorType == TDrawingColorType::Theme) TZozMessages::ThrowException(TZozErr::ErrInternal);
      base = scheme.ToColor(workbook);
      break;
    }
    default: return TUIColor::Empty();
  }
  return Transform(base);
}

int32_t TDrawingColor::CompareTo(const TDrawingColor& other) const {
  if (int32_t c = Compare3(int64_t(FColorType), int64_t(other.FColorType))) return c;
  const auto& a = FColorTransform;
  const auto& b = other.FColorTransform;
  if (a.empty() != b.empty()) return a.empty() ? -1 : 1;
  if (int32_t c = Compare3(int64_t(a.size()), int64_t(b.size()))) return c;
  for (size_t i = 0; i < a.size(); ++i) {
    if (int32_t c = a[i].CompareTo(b[i])) return c;
  }
  switch (FColorType) {
    case TDrawingColorType::HSL: return FHSL.CompareTo(other.FHSL);
    case TDrawingColorType::RGB: return Compare3(FRGB, other.FRGB);
    case TDrawingColorType::scRGB: return FScRGB.CompareTo(other.FScRGB);
    case TDrawingColorType::System: return Compare3(int64_t(FSystem), int64_t(other.FSystem));
    case TDrawingColorType::Theme: return Compare3(int64_t(FTheme), int64_t(other.FTheme));
    default: return 0;
  }
}

int32_t TDrawingColor::GetHashCode() const {
  int32_t payload;
  switch (FColorType) {
    case TDrawingColorType::HSL: payload = FHSL.GetHashCode(); break;
    case TDrawingColorType::RGB: payload = HashCoder::Hash(FRGB); break;
    case TDrawingColorType::scRGB: payload = FScRGB.GetHashCode(); break;
    case TDrawingColorType::System: payload = int32_t(FSystem); break;
    case TDrawingColorType::Theme: payload = int32_t(FTheme); break;
    default: return HashCoder::GetHash(int32_t(FColorType));
  }
  return HashCoder::GetHash({int32_t(FColorType), payload});
}

}  // namespace dedodiv
