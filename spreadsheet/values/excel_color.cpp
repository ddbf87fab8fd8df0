#include "spreadsheet/values/excel_color.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using ZozUtils::Compare3;

namespace {

struct AutomaticRow {
  int32_t biff8;
  TSystemColor system;
};

// Indexed by TAutomaticColor.
constexpr AutomaticRow kAutomatic[] = {
    {0x7FFF, TSystemColor::None},        {0x40, TSystemColor::WindowText},   {0x41, TSystemColor::Window},
    {0x4D, TSystemColor::WindowText},    {0x4E, TSystemColor::Window},       {0x4F, TSystemColor::None},
    {0x51, TSystemColor::InfoText},      {0x7F, TSystemColor::WindowFrame},  {0x7FFF, TSystemColor::WindowText},
    {0x42, TSystemColor::WindowFrame},   {0x43, TSystemColor::BtnFace},      {0x44, TSystemColor::BtnText},
    {0x45, TSystemColor::BtnHighlight},  {0x46, TSystemColor::BtnShadow},    {0x47, TSystemColor::Highlight},
    {0x48, TSystemColor::WindowText},    {0x49, TSystemColor::ScrollBar},    {0x4A, TSystemColor::WindowFrame},
    {0x4B, TSystemColor::Window},        {0x4C, TSystemColor::WindowFrame},  {0x50, TSystemColor::InfoBk},
};
constexpr int32_t kAutomaticCount = int32_t(sizeof kAutomatic / sizeof kAutomatic[0]);

bool ValidAutomatic(TAutomaticColor k) { return int32_t(k) >= 0 && int32_t(k) < kAutomaticCount; }


constexpr TUIColor kOpaqueBlack{0xFF000000LL};

// Reads of extended-colour bytes; a field past the end is refused.
void CheckField(std::span<const uint8_t> data, int32_t pos, int32_t size) {
  if (pos < 0 || size_t(pos) + size_t(size) > data.size()) {
    throw EDedoDivException(u"Range check error: the colour field lies beyond the end of the record.");
  }
}

uint32_t ReadLE(std::span<const uint8_t> data, int32_t pos, int32_t size) {
  CheckField(data, pos, size);
  uint32_t v = 0;
  for (int32_t i = size - 1; i >= 0; --i) v = (v << 8) | data[size_t(pos + i)];
  return v;
}

}  // namespace

UString ColorTypeText(TColorType t) {
  switch (t) {
    case TColorType::Automatic: return u"Automatic";
    case TColorType::RGB: return u"RGB";
    case TColorType::Theme: return u"Theme";
    case TColorType::Indexed: return u"Indexed";
  }
  return u"";
}

uint32_t FixedIndexedColor(int32_t biff8Index) {
  static constexpr uint32_t kFixed[8] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                                         0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
  return kFixed[std::clamp(biff8Index, 0, 7)];
}

int32_t AutomaticColorBiff8Index(TAutomaticColor kind) {
  return ValidAutomatic(kind) ? kAutomatic[int32_t(kind)].biff8 : 0x7FFF;
}

TAutomaticColor GetAutomaticTypeFromIndex(int32_t biff8Index) {
  if (biff8Index == 0x7FFF) return TAutomaticColor::Font;
  for (int32_t k = 1; k < kAutomaticCount; ++k) {
    if (kAutomatic[k].biff8 == biff8Index) return TAutomaticColor(k);
  }
  return TAutomaticColor::None;
}

// ---------------------------------------------------------------------------
// Construction

TExcelColor TExcelColor::Create(TColorType colorType, TAutomaticColor automaticType, int64_t rgb,
                                TThemeColor theme, int32_t index, double tint, bool internal) {
  TExcelColor c;
  c.FTint = std::clamp(tint, -1.0, 1.0);
  if (tint != tint) c.FTint = 0;  // a NaN tint from a file means no tint
  c.FColorType = colorType;
  c.FAutomaticType = automaticType;
  c.FRGB = rgb;
  if (colorType == TColorType::Theme && (!IsValidThemeColor(int32_t(theme)) || theme == TThemeColor::None)) {
    TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Theme"});
  }
  c.FTheme = theme;
  if (!internal && colorType == TColorType::Indexed && (index <= 0 || index > 56)) {
    c.FColorType = TColorType::Automatic;
    // index + 7 computed wide: an index near the int32 limit must not overflow.
    const int64_t biff8 = int64_t(index) + 7;
    c.FAutomaticType = biff8 >= 0 && biff8 <= 0x7FFF ? GetAutomaticTypeFromIndex(int32_t(biff8))
                                                     : TAutomaticColor::None;
  }
  c.FIndex = index;
  return c;
}

TExcelColor TExcelColor::FromArgb(int32_t argb, double tint) {
  return Create(TColorType::RGB, TAutomaticColor::None, int64_t(argb), TThemeColor::None, -9, tint);
}

TExcelColor TExcelColor::FromArgb(uint8_t r, uint8_t g, uint8_t b, double tint) {
  return FromArgb(int32_t(0xFF000000u + uint32_t(r) * 65536 + uint32_t(g) * 256 + b), tint);
}

TExcelColor TExcelColor::FromIndex(int32_t index, double tint) {
  return Create(TColorType::Indexed, TAutomaticColor::None, -1, TThemeColor::None, index, tint);
}

TExcelColor TExcelColor::FromTheme(TThemeColor theme, double tint) {
  return Create(TColorType::Theme, TAutomaticColor::None, -1, theme, -9, tint);
}

TExcelColor TExcelColor::FromAutomatic(TAutomaticColor kind) {
  return Create(TColorType::Automatic, kind, -1, TThemeColor::None, -9, 0);
}

TExcelColor TExcelColor::FromUIColor(TUIColor c) {
  return FromArgb(c.IsEmpty() ? 0xFFFFFF : c.ToArgb(), 0);
}

// ---------------------------------------------------------------------------
// Properties

namespace {

// ErrInvalidColorType for a property read on a colour of another type.
void CheckColorType(TColorType actual, TColorType expected, const char16_t* property) {
  if (actual != expected) {
    TZozMessages::ThrowException(TZozErr::ErrInvalidColorType,
                                 {UString(u"TExcelColor.") + property, ColorTypeText(actual), ColorTypeText(expected)});
  }
}

}  // namespace

int64_t TExcelColor::Get_RGB() const {
  CheckColorType(FColorType, TColorType::RGB, u"RGB");
  return FRGB;
}

TAutomaticColor TExcelColor::Get_AutomaticFillType() const {
  CheckColorType(FColorType, TColorType::Automatic, u"Automatic");
  return FAutomaticType;
}

int32_t TExcelColor::Get_Index() const {
  CheckColorType(FColorType, TColorType::Indexed, u"Index");
  return FIndex >= 1 ? FIndex : FIndex + 8;
}

TThemeColor TExcelColor::Get_Theme() const {
  CheckColorType(FColorType, TColorType::Theme, u"Theme");
  return FTheme;
}

// ---------------------------------------------------------------------------
// Comparison and hashing

int32_t TExcelColor::CompareTo(const TExcelColor& other) const {
  if (int32_t c = Compare3(int64_t(FColorType), int64_t(other.FColorType))) return c;
  if (int32_t c = Compare3(ZozUtils::RoundForCompare(FTint), ZozUtils::RoundForCompare(other.FTint))) return c;
  switch (FColorType) {
    case TColorType::Automatic: return Compare3(int64_t(FAutomaticType), int64_t(other.FAutomaticType));
    case TColorType::RGB: return Compare3(double(FRGB), double(other.FRGB));
    case TColorType::Theme: return Compare3(int64_t(FTheme), int64_t(other.FTheme));
    case TColorType::Indexed: return Compare3(int64_t(FIndex), int64_t(other.FIndex));
  }
  return 0;
}

bool TExcelColor::EqualsAutomaticIsSame(const TExcelColor& other) const {
  if (!IsAutomatic()) return *this == other;
  return other.IsAutomatic();
}

int32_t TExcelColor::GetHashCode() const {
  int32_t value;
  switch (FColorType) {
    case TColorType::Automatic: value = int32_t(FAutomaticType); break;
    case TColorType::RGB: value = HashCoder::Hash(FRGB); break;
    case TColorType::Theme: value = int32_t(FTheme); break;
    case TColorType::Indexed: value = FIndex; break;
    default: return HashCoder::GetHash({int32_t(FColorType)});
  }
  return HashCoder::GetHash({int32_t(FColorType), value, HashCoder::Hash(ZozUtils::RoundForCompare(FTint))});
}

int32_t TExcelColor::GetHashCodeAutomaticIsSame() const { return IsAutomatic() ? 6473 : GetHashCode(); }

// ---------------------------------------------------------------------------
// Resolution

TUIColor TExcelColor::ToColor(const TStyleWorkbook* workbook, TUIColor automaticColor) const {
  if (!automaticColor.IsEmpty() && IsAutomatic()) return ApplyTint(automaticColor);
  TUIColor c;
  switch (FColorType) {
    case TColorType::Automatic: c = GetAutomaticRGBUIColor(); break;
    case TColorType::RGB: c = TUIColor::FromArgb(int32_t(uint32_t(FRGB) | 0xFF000000u)); break;
    case TColorType::Theme:
      if (workbook == nullptr) return TUIColor::Empty();
      c = workbook->GetColorTheme(FTheme).ToColor(workbook);
      break;
    case TColorType::Indexed:
      // Indexes 0 to 7 of a file are their fixed colours, whatever the
      // palette makes of the entries 8 to 15 the public index shows.
      if (FIndex < 1) {
        c = TUIColor::FromArgb(int32_t(FixedIndexedColor(FIndex + 7)));
        break;
      }
      if (workbook == nullptr) return TUIColor::Empty();
      c = workbook->GetColorPalette(Get_Index());
      break;
    default: c = automaticColor; break;
  }
  return ApplyTint(c);
}

TUIColor TExcelColor::ApplyTint(TUIColor c) const {
  if (FTint == 0) return c;
  const THSLColor hsl = THSLColor::Create(c);
  return THSLColor::Create(hsl.FHue, hsl.FSat, THSLColor::ApplyTint(hsl.FLum, FTint)).ToColor();
}

TSystemColor TExcelColor::GetAutomaticRGB() const {
  return ValidAutomatic(FAutomaticType) ? kAutomatic[int32_t(FAutomaticType)].system : TSystemColor::None;
}

TUIColor TExcelColor::GetAutomaticRGBUIColor() const {
  const TSystemColor s = GetAutomaticRGB();
  return s == TSystemColor::None ? kOpaqueBlack : TDrawingColor::GetSystemColor(s);
}

// ---------------------------------------------------------------------------
// BIFF8 and Pocket Excel

TExcelColor TExcelColor::FromBiff8ColorIndex(int32_t biff8Index) {
  const int32_t v = biff8Index & 0x7FFF;
  if (v >= 64) {
    const TAutomaticColor kind = GetAutomaticTypeFromIndex(v);
    return kind == TAutomaticColor::None ? Automatic() : FromAutomatic(kind);
  }
  return Create(TColorType::Indexed, TAutomaticColor::None, -1, TThemeColor::None, v - 7, 0, true);
}

int32_t TExcelColor::GetAutomaticColorIndex(TAutomaticColor defaultKind) const {
  const TAutomaticColor kind = FAutomaticType == TAutomaticColor::None ? defaultKind : FAutomaticType;
  return AutomaticColorBiff8Index(kind);
}

int32_t TExcelColor::GetBiff8ColorIndex(const TStyleWorkbook* workbook, TAutomaticColor defaultKind) const {
  switch (FColorType) {
    case TColorType::Automatic: return GetAutomaticColorIndex(defaultKind);
    case TColorType::RGB:
    case TColorType::Theme:
      if (workbook == nullptr) return 0xFFFFFF;
      return workbook->NearestColorIndex(ToColor(workbook)) + 7;
    case TColorType::Indexed: return FIndex + 7;
  }
  return 1;
}

int32_t TExcelColor::GetBiff8ColorIndex(const TStyleWorkbook* workbook, TAutomaticColor defaultKind,
                                        TColorIndexCache& cache) const {
  if (workbook == nullptr) return GetBiff8ColorIndex(workbook, defaultKind);
  if (cache.ColorIsValid(*workbook, *this)) return cache.Index + 7;
  const int32_t result = GetBiff8ColorIndex(workbook, defaultKind);
  cache.LastColorStored = *this;
  cache.PaletteVersion = workbook->GetColorPaletteVersion();
  cache.LastColorInPalette = ToColor(workbook).ToArgb();
  cache.Index = result - 7;
  if (FColorType == TColorType::Theme) cache.LastColorInTheme = workbook->GetColorTheme(FTheme);
  return result;
}

bool TColorIndexCache::ColorIsValid(const TStyleWorkbook& workbook, const TExcelColor& color) const {
  if (workbook.GetColorPaletteVersion() != PaletteVersion) return false;
  const int32_t index = Index <= 0 ? Index + 8 : Index;
  if (index < 1 || index > 56) return false;
  if (!(LastColorStored == color)) return false;
  if (color.FColorType == TColorType::Theme && !(workbook.GetColorTheme(color.FTheme) == LastColorInTheme))
    return false;
  return workbook.GetColorPalette(index).ToArgb() == LastColorInPalette;
}

int32_t TExcelColor::GetPxlColorIndex(const TStyleWorkbook* workbook, TAutomaticColor) const {
  switch (FColorType) {
    case TColorType::Automatic: return 255;
    case TColorType::RGB:
    case TColorType::Theme:
      if (workbook == nullptr) return 0;
      return workbook->NearestColorIndex(ToColor(workbook)) - 1;
    case TColorType::Indexed: return Get_Index() - 1;
  }
  return 255;
}

TExcelColor TExcelColor::FromBiff8(std::span<const uint8_t> data) { return FromBiff8(data, 0, 2, 4, 4, true, -1); }

TExcelColor TExcelColor::FromBiff8(std::span<const uint8_t> data, int32_t typePos, int32_t tintPos,
                                   int32_t rgbPos, int32_t indexPos, bool tintIsInt16, int32_t colorType) {
  if (colorType < 0) colorType = int32_t(ReadLE(data, typePos, 2));
  double tint;
  if (tintIsInt16) {
    tint = int16_t(uint16_t(ReadLE(data, tintPos, 2))) / 32767.0;
  } else {
    CheckField(data, tintPos, 8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[size_t(tintPos + i)];
    std::memcpy(&tint, &bits, 8);
  }
  if (tint < -1) tint = -1;
  switch (colorType) {
    case 0:
    case 1: return FromBiff8ColorIndex(int32_t(ReadLE(data, indexPos, 1)));
    case 2: {
      const uint32_t v = ReadLE(data, rgbPos, 4);
      return FromArgb(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), tint);
    }
    case 3: return FromTheme(TThemeColor(int32_t(ReadLE(data, indexPos, 1))), tint);
    default: return Automatic();
  }
}

int32_t TExcelColor::ThemeAsByte() const {
  int32_t v = int32_t(FTheme);
  if (v < 0) v = 0;
  if (v >= 256) v -= 256;
  return v > 12 ? 0 : v;
}

TExcelColor TExcelColor::Copy(const TExcelColor& color, const TStyleWorkbook* source, const TStyleWorkbook* dest) {
  if (color.FColorType != TColorType::Indexed || source == nullptr || dest == nullptr) return color;
  const int32_t index = color.Get_Index();
  const TUIColor src = source->GetColorPalette(index);
  if (src.ToArgb() == dest->GetColorPalette(index).ToArgb()) return color;
  return FromUIColor(src);
}

// ---------------------------------------------------------------------------

namespace TDrawingColorHelper {

TExcelColor ToExcelColor(const TDrawingColor& color, const TStyleWorkbook* workbook) {
  if (color.Get_ColorType() == TDrawingColorType::Theme && color.InternalColorTransform().empty()) {
    return TExcelColor::FromTheme(color.Get_Theme());
  }
  return TExcelColor::FromUIColor(color.ToColor(workbook));
}

TDrawingColor FromExcelColor(const TExcelColor& color, const TStyleWorkbook* workbook) {
  if (color.FTint == 0) {
    switch (color.FColorType) {
      case TColorType::Automatic: {
        const TSystemColor s = color.GetAutomaticRGB();
        return s == TSystemColor::None ? TDrawingColor::FromRgb(0, 0, 0) : TDrawingColor::FromSystem(s);
      }
      case TColorType::RGB:
        return TDrawingColor::FromRgb(uint8_t(color.FRGB >> 16), uint8_t(color.FRGB >> 8), uint8_t(color.FRGB));
      case TColorType::Theme:
        if (workbook != nullptr) return workbook->GetColorTheme(color.FTheme);
        break;
      case TColorType::Indexed:
        if (workbook != nullptr) return TDrawingColor::FromColor(workbook->GetColorPalette(color.Get_Index()));
        break;
    }
  }
  return TDrawingColor::FromColor(color.ToColor(workbook));
}

}  // namespace TDrawingColorHelper

}  // namespace dedodiv
