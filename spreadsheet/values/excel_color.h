#pragma once
// The colour of everything in a cell format: automatic, RGB, theme colour or
// palette index, each with a tint. A colour knows no workbook; it becomes
// ARGB, a BIFF8 palette index or a Pocket Excel index only against one.

#include <cstdint>
#include <span>
#include <string>

#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/values/theme_colors.h"
#include "spreadsheet/values/ui_color.h"

namespace dedodiv {

using UString = std::u16string;
class TStyleWorkbook;

enum class TColorType : int32_t { Automatic = 0, RGB = 1, Theme = 2, Indexed = 3 };

// "Automatic", "RGB", "Theme", "Indexed"; the empty text for other values.
UString ColorTypeText(TColorType t);

// The system colours an automatic colour can stand for.
enum class TAutomaticColor : int32_t {
  None = 0,
  DefaultForeground = 1,
  DefaultBackground = 2,
  DefaultChartForeground = 3,
  DefaultChartBackground = 4,
  ChartNeutralColor = 5,
  TooltipTextColor = 6,
  SheetTab = 7,
  Font = 8,
  WindowFrame = 9,
  BtnFace = 10,
  BtnText = 11,
  BtnHighlight = 12,
  BtnShadow = 13,
  Highlight = 14,
  WindowText = 15,
  ScrollBar = 16,
  ScrollBarInvert = 17,
  Window2 = 18,
  WindowFrame2 = 19,
  InfoBk = 20,
};

// The BIFF8 colour index written for an automatic kind.
int32_t AutomaticColorBiff8Index(TAutomaticColor kind);
// The automatic kind of a BIFF8 colour index: 0x7FFF gives Font, an index
// that no kind uses gives None.
TAutomaticColor GetAutomaticTypeFromIndex(int32_t biff8Index);
// The colour (ARGB) of BIFF8 colour indexes 0 to 7, which no palette
// changes: black, white, red, green, blue, yellow, magenta and cyan.
uint32_t FixedIndexedColor(int32_t biff8Index);

struct TColorIndexCache;

struct TExcelColor {
  TColorType FColorType = TColorType::Automatic;
  TAutomaticColor FAutomaticType = TAutomaticColor::None;
  int64_t FRGB = 0;
  int32_t FIndex = 0;
  TThemeColor FTheme = TThemeColor(0);
  double FTint = 0;

  // Construction.
  static TExcelColor Create(TColorType colorType, TAutomaticColor automaticType, int64_t rgb, TThemeColor theme,
                            int32_t index, double tint, bool internal = false);
  static TExcelColor FromArgb(int32_t argb, double tint = 0);
  static TExcelColor FromArgb(uint8_t r, uint8_t g, uint8_t b, double tint);
  static TExcelColor FromIndex(int32_t index, double tint = 0);
  static TExcelColor FromTheme(TThemeColor theme, double tint = 0);
  static TExcelColor FromAutomatic(TAutomaticColor kind);
  // The RGB colour of a UI colour; the empty colour becomes 0xFFFFFF.
  static TExcelColor FromUIColor(TUIColor c);
  static TExcelColor Automatic() { return FromAutomatic(TAutomaticColor::None); }

  // Properties.
  TColorType Get_ColorType() const { return FColorType; }
  double Get_Tint() const { return FTint; }
  int32_t Get_InternalIndex() const { return FIndex; }
  bool IsAutomatic() const { return FColorType == TColorType::Automatic; }
  // These raise when the colour is of another type.
  int64_t Get_RGB() const;
  TAutomaticColor Get_AutomaticFillType() const;
  int32_t Get_Index() const;
  TThemeColor Get_Theme() const;

  // Comparison and hashing.
  int32_t CompareTo(const TExcelColor& other) const;
  bool EqualsAutomaticIsSame(const TExcelColor& other) const;
  int32_t GetHashCode() const;
  int32_t GetHashCodeAutomaticIsSame() const;
  friend bool operator==(const TExcelColor& a, const TExcelColor& b) { return a.CompareTo(b) == 0; }

  // Resolution.
  TUIColor ToColor(const TStyleWorkbook* workbook) const { return ToColor(workbook, TUIColor::Empty()); }
  TUIColor ToColor(const TStyleWorkbook* workbook, TUIColor automaticColor) const;
  TUIColor ApplyTint(TUIColor c) const;
  TSystemColor GetAutomaticRGB() const;
  TUIColor GetAutomaticRGBUIColor() const;

  // BIFF8 and Pocket Excel.
  static TExcelColor FromBiff8ColorIndex(int32_t biff8Index);
  int32_t GetBiff8ColorIndex(const TStyleWorkbook* workbook, TAutomaticColor defaultKind) const;
  int32_t GetBiff8ColorIndex(const TStyleWorkbook* workbook, TAutomaticColor defaultKind,
                             TColorIndexCache& cache) const;
  int32_t GetAutomaticColorIndex(TAutomaticColor defaultKind) const;
  int32_t GetPxlColorIndex(const TStyleWorkbook* workbook, TAutomaticColor defaultKind) const;
  // The BIFF8 extended colour: 16-bit type, 16-bit tint, four value bytes.
  static TExcelColor FromBiff8(std::span<const uint8_t> data);
  // colorType < 0 reads the type from the data.
  static TExcelColor FromBiff8(std::span<const uint8_t> data, int32_t typePos, int32_t tintPos, int32_t rgbPos,
                               int32_t indexPos, bool tintIsInt16, int32_t colorType);
  int32_t ThemeAsByte() const;
  // The colour to use when a format moves from one workbook to another.
  static TExcelColor Copy(const TExcelColor& color, const TStyleWorkbook* source, const TStyleWorkbook* dest);
};

// Remembers the last BIFF8 index found for a colour, so that a FONT record
// need not search the palette again.
struct TColorIndexCache {
  TExcelColor LastColorStored;
  int32_t LastColorInPalette = 0;
  TDrawingColor LastColorInTheme;
  int32_t Index = 0;  // BIFF8 index found, minus 7
  int32_t PaletteVersion = 0;

  bool ColorIsValid(const TStyleWorkbook& workbook, const TExcelColor& color) const;
};

namespace TDrawingColorHelper {

TExcelColor ToExcelColor(const TDrawingColor& color, const TStyleWorkbook* workbook);
TDrawingColor FromExcelColor(const TExcelColor& color, const TStyleWorkbook* workbook);

}  // namespace TDrawingColorHelper

}  // namespace dedodiv
