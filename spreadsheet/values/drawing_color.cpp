#include "spreadsheet/values/drawing_color.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "spreadsheet/values/style_workbook.h"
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

// Alpha is kept within a byte: a result outside 0..255 ends on the nearest
// bound instead of wrapping to an unrelated opacity.
int32_t RoundAlpha(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return int32_t(ZozMath::Round(v));
}

// The Colors member of each preset colour, None first.
constexpr TUIColor kPresetColors[141] = {
    TUIColor{-1},
    Colors::AliceBlue,
    Colors::AntiqueWhite,
    Colors::Aqua,
    Colors::Aquamarine,
    Colors::Azure,
    Colors::Beige,
    Colors::Bisque,
    Colors::Black,
    Colors::BlanchedAlmond,
    Colors::Blue,
    Colors::BlueViolet,
    Colors::Brown,
    Colors::BurlyWood,
    Colors::CadetBlue,
    Colors::Chartreuse,
    Colors::Chocolate,
    Colors::Coral,
    Colors::CornflowerBlue,
    Colors::Cornsilk,
    Colors::Crimson,
    Colors::Cyan,
    Colors::DeepPink,
    Colors::DeepSkyBlue,
    Colors::DimGray,
    Colors::DarkBlue,
    Colors::DarkCyan,
    Colors::DarkGoldenrod,
    Colors::DarkGray,
    Colors::DarkGreen,
    Colors::DarkKhaki,
    Colors::DarkMagenta,
    Colors::DarkOliveGreen,
    Colors::DarkOrange,
    Colors::DarkOrchid,
    Colors::DarkRed,
    Colors::DarkSalmon,
    Colors::DarkSeaGreen,
    Colors::DarkSlateBlue,
    Colors::DarkSlateGray,
    Colors::DarkTurquoise,
    Colors::DarkViolet,
    Colors::DodgerBlue,
    Colors::Firebrick,
    Colors::FloralWhite,
    Colors::ForestGreen,
    Colors::Fuchsia,
    Colors::Gainsboro,
    Colors::GhostWhite,
    Colors::Gold,
    Colors::Goldenrod,
    Colors::Gray,
    Colors::Green,
    Colors::GreenYellow,
    Colors::Honeydew,
    Colors::HotPink,
    Colors::IndianRed,
    Colors::Indigo,
    Colors::Ivory,
    Colors::Khaki,
    Colors::Lavender,
    Colors::LavenderBlush,
    Colors::LawnGreen,
    Colors::LemonChiffon,
    Colors::Lime,
    Colors::LimeGreen,
    Colors::Linen,
    Colors::LightBlue,
    Colors::LightCoral,
    Colors::LightCyan,
    Colors::LightGoldenrodYellow,
    Colors::LightGray,
    Colors::LightGreen,
    Colors::LightPink,
    Colors::LightSalmon,
    Colors::LightSeaGreen,
    Colors::LightSkyBlue,
    Colors::LightSlateGray,
    Colors::LightSteelBlue,
    Colors::LightYellow,
    Colors::Magenta,
    Colors::Maroon,
    Colors::MediumAquamarine,
    Colors::MediumBlue,
    Colors::MediumOrchid,
    Colors::MediumPurple,
    Colors::MediumSeaGreen,
    Colors::MediumSlateBlue,
    Colors::MediumSpringGreen,
    Colors::MediumTurquoise,
    Colors::MediumVioletRed,
    Colors::MidnightBlue,
    Colors::MintCream,
    Colors::MistyRose,
    Colors::Moccasin,
    Colors::NavajoWhite,
    Colors::Navy,
    Colors::OldLace,
    Colors::Olive,
    Colors::OliveDrab,
    Colors::Orange,
    Colors::OrangeRed,
    Colors::Orchid,
    Colors::PaleGoldenrod,
    Colors::PaleGreen,
    Colors::PaleTurquoise,
    Colors::PaleVioletRed,
    Colors::PapayaWhip,
    Colors::PeachPuff,
    Colors::Peru,
    Colors::Pink,
    Colors::Plum,
    Colors::PowderBlue,
    Colors::Purple,
    Colors::Red,
    Colors::RosyBrown,
    Colors::RoyalBlue,
    Colors::SaddleBrown,
    Colors::Salmon,
    Colors::SandyBrown,
    Colors::SeaGreen,
    Colors::SeaShell,
    Colors::Sienna,
    Colors::Silver,
    Colors::SkyBlue,
    Colors::SlateBlue,
    Colors::SlateGray,
    Colors::Snow,
    Colors::SpringGreen,
    Colors::SteelBlue,
    Colors::Tan,
    Colors::Teal,
    Colors::Thistle,
    Colors::Tomato,
    Colors::Turquoise,
    Colors::Violet,
    Colors::Wheat,
    Colors::White,
    Colors::WhiteSmoke,
    Colors::Yellow,
    Colors::YellowGreen,
};

struct TSystemColorInfo {
  const char16_t* Name;
  int32_t Biff8;
};
constexpr TSystemColorInfo kSystemInfo[31] = {
    {u"", -1},
    {u"threeDDarkShadow", -1},
    {u"threeDFace", -1},
    {u"activeBorder", -1},
    {u"activeCaption", -1},
    {u"appWorkspace", -1},
    {u"background", -1},
    {u"buttonFace", 0x43},
    {u"buttonHighlight", 0x45},
    {u"buttonShadow", 0x46},
    {u"buttonText", 0x44},
    {u"captionText", -1},
    {u"", -1},
    {u"", -1},
    {u"grayText", -1},
    {u"highlight", 0x47},
    {u"highlightText", -1},
    {u"threeDHighlight", -1},
    {u"inactiveBorder", -1},
    {u"inactiveCaption", -1},
    {u"inactiveCaptionText", -1},
    {u"infoBackground", 0x50},
    {u"infoText", -1},
    {u"menu", -1},
    {u"", -1},
    {u"", -1},
    {u"menuText", -1},
    {u"scrollbar", 0x49},
    {u"window", 0x41},
    {u"windowFrame", 0x42},
    {u"windowText", 0x40},
};

bool IsSystemMember(TSystemColor s) { return int32_t(s) > 0 && int32_t(s) <= 30; }
bool IsPresetMember(TPresetColor p) { return int32_t(p) > 0 && int32_t(p) <= 140; }

struct TUIColorKey {
  size_t operator()(TUIColor c) const { return TUIColorComparer()(c); }
};

// Colour -> preset, filled in value order so that a later preset with the
// same colour wins (Cyan over Aqua, Magenta over Fuchsia).
const std::unordered_map<TUIColor, TPresetColor, TUIColorKey>& ColorsFromPreset() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<TUIColor, TPresetColor, TUIColorKey>();
    for (int32_t i = 0; i <= 140; ++i) (*t)[kPresetColors[i]] = TPresetColor(i);
    return t;
  }();
  return *table;
}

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

TDrawingColor TDrawingColor::FromScRgb(const TScRGBColor& sc, std::vector<TColorTransform> transforms) {
  TDrawingColor res;
  res.FColorType = TDrawingColorType::scRGB;
  res.FScRGB = sc;
  res.FRGB = -1;
  res.FColorTransform = std::move(transforms);
  return res;
}

TDrawingColor TDrawingColor::FromPreset(TPresetColor preset, std::vector<TColorTransform> transforms) {
  if (!IsPresetMember(preset)) TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Preset"});
  TDrawingColor res;
  res.FColorType = TDrawingColorType::Preset;
  res.FPreset = preset;
  res.FRGB = -1;
  res.FColorTransform = std::move(transforms);
  return res;
}

TDrawingColor TDrawingColor::Create(TDrawingColorType kind, const THSLColor& hsl, int64_t rgb,
                                    const TScRGBColor& scRGB, TPresetColor preset, TSystemColor system,
                                    TThemeColor theme, std::vector<TColorTransform> transforms) {
  if (kind == TDrawingColorType::Preset && !IsPresetMember(preset))
    TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Preset"});
  if (kind == TDrawingColorType::System && !IsSystemMember(system))
    TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"System"});
  TDrawingColor res;
  res.FColorType = kind;
  res.FHSL = hsl;
  res.FRGB = rgb;
  res.FScRGB = scRGB;
  res.FPreset = preset;
  res.FSystem = system;
  res.FTheme = theme;
  res.FColorTransform = std::move(transforms);
  return res;
}

TDrawingColor TDrawingColor::AddTransform(const TDrawingColor& base, const std::vector<TColorTransform>& list) {
  TDrawingColor res = base;
  res.FColorTransform = list;
  return res;
}

TDrawingColor TDrawingColor::Transparent() {
  return FromRgb(0, 0, 0, {TColorTransform::Create(TColorTransformType::Alpha, 0)});
}

UString TDrawingColor::GetSystemColorName(TSystemColor system) {
  return IsSystemMember(system) ? UString(kSystemInfo[int32_t(system)].Name) : UString();
}

int32_t TDrawingColor::SysColorToBiff8(TSystemColor system) {
  return IsSystemMember(system) ? kSystemInfo[int32_t(system)].Biff8 : -1;
}

TDrawingColor TDrawingColor::SysColorFromBiff8(int32_t index) {
  switch (index) {
    case 0x40: case 0x48: case 0x4D: return FromSystem(TSystemColor::WindowText);
    case 0x41: case 0x4B: case 0x4E: return FromSystem(TSystemColor::Window);
    case 0x42: case 0x4C: return FromSystem(TSystemColor::WindowFrame);
    case 0x43: return FromSystem(TSystemColor::BtnFace);
    case 0x44: return FromSystem(TSystemColor::BtnText);
    case 0x45: return FromSystem(TSystemColor::BtnHighlight);
    case 0x46: return FromSystem(TSystemColor::BtnShadow);
    case 0x47: return FromSystem(TSystemColor::Highlight);
    case 0x49: return FromSystem(TSystemColor::ScrollBar);
    case 0x50: return FromSystem(TSystemColor::InfoBk);
    case 0x51: return FromRgb(0, 0, 0);
    default: return Transparent();
  }
}

TUIColor TDrawingColor::GetPresetColor(TPresetColor preset) {
  return IsPresetMember(preset) ? kPresetColors[int32_t(preset)] : TUIColor::Empty();
}

TPresetColor TDrawingColor::GetPresetColor(TUIColor c) {
  const auto& table = ColorsFromPreset();
  const auto it = table.find(c);
  return it == table.end() ? TPresetColor::None : it->second;
}

TDrawingColor TDrawingColor::IndexedSolidPalette(int32_t index) {
  static constexpr TPresetColor kPalette[8] = {TPresetColor::Black, TPresetColor::White,  TPresetColor::Red,
                                               TPresetColor::Lime,  TPresetColor::Blue,   TPresetColor::Yellow,
                                               TPresetColor::Fuchsia, TPresetColor::Aqua};
  if (index < 0 || index > 7) return Transparent();
  return FromPreset(kPalette[index]);
}

TDrawingColor TDrawingColor::FromSystem(TSystemColor system, std::vector<TColorTransform> transforms) {
  if (!IsSystemMember(system)) TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"System"});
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

TPresetColor TDrawingColor::Get_Preset() const {
  CheckColorType(u"Preset", TDrawingColorType::Preset);
  return FPreset;
}

TScRGBColor TDrawingColor::Get_ScRGB() const {
  CheckColorType(u"ScRGB", TDrawingColorType::scRGB);
  return FScRGB;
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

TUIColor TDrawingColor::ToColor(const TStyleWorkbook* workbook) const {
  TUIColor base;
  switch (FColorType) {
    case TDrawingColorType::HSL: base = FHSL.ToColor(); break;
    case TDrawingColorType::Preset: base = GetPresetColor(FPreset); break;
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

void TDrawingColor::GetComponents(const TStyleWorkbook* workbook, uint8_t& r, uint8_t& g, uint8_t& b) const {
  const TUIColor c = ToColor(workbook);
  r = c.Get_R();
  g = c.Get_G();
  b = c.Get_B();
}

TDrawingColor TDrawingColor::ReplacePhClr(const TDrawingColor& color) const {
  if (!IsPlaceholder()) return *this;
  if (FColorTransform.empty()) return color;
  TDrawingColor res = color;
  res.FColorTransform.insert(res.FColorTransform.end(), FColorTransform.begin(), FColorTransform.end());
  return res;
}

int32_t TDrawingColor::CompareTransforms(const std::vector<TColorTransform>& a,
                                         const std::vector<TColorTransform>& b) {
  if (a.empty() != b.empty()) return a.empty() ? -1 : 1;
  if (int32_t c = Compare3(int64_t(a.size()), int64_t(b.size()))) return c;
  for (size_t i = 0; i < a.size(); ++i) {
    if (int32_t c = a[i].CompareTo(b[i])) return c;
  }
  return 0;
}

int32_t TDrawingColor::CompareTo(const TDrawingColor& other) const {
  if (int32_t c = Compare3(int64_t(FColorType), int64_t(other.FColorType))) return c;
  if (int32_t c = CompareTransforms(FColorTransform, other.FColorTransform)) return c;
  switch (FColorType) {
    case TDrawingColorType::Preset: return Compare3(int64_t(FPreset), int64_t(other.FPreset));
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
    case TDrawingColorType::Preset: payload = int32_t(FPreset); break;
    case TDrawingColorType::RGB: payload = HashCoder::Hash(FRGB); break;
    case TDrawingColorType::scRGB: payload = FScRGB.GetHashCode(); break;
    case TDrawingColorType::System: payload = int32_t(FSystem); break;
    case TDrawingColorType::Theme: payload = int32_t(FTheme); break;
    default: return HashCoder::GetHash(int32_t(FColorType));
  }
  return HashCoder::GetHash({int32_t(FColorType), payload});
}

}  // namespace dedodiv
