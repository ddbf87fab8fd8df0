#pragma once
// Default-font metrics: the width of "0" that column widths are counted in
// and the default row height of a font, with fixed values for the usual
// default fonts and measurements with the fonts of the installed graphics
// back-end otherwise. Without a back-end, or for a font the back-end cannot
// measure, the widths of the usual default font (7 pixels at 96 dpi) and its
// row height stand in, and the trace says which font could not be measured:
// a workbook opens on a machine without fonts.

#include <cstdint>
#include <string>

#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

using UString = std::u16string;

struct TCachedFontWidth {
  double FontWidth = 0;
  double FontWidthScaled = 0;
  double SpaceWidth = 0;
  UString FontName;
  int32_t FontSize = 0;
  TZozFontStyleSet FontStyle;
  int32_t ScreenScaling = 0;

  static TCachedFontWidth Create(double width, double widthScaled, double spaceWidth, const TZozFont& font,
                                 int32_t screenScaling);
  bool IsFont(const TZozFont& font, int32_t screenScaling) const;
};

// What the metrics need of a sheet.
class IRowColSize {
 public:
  virtual ~IRowColSize() = default;
  virtual TZozFont GetDefaultFont() const = 0;
  virtual TCachedFontWidth GetCachedFont0() const = 0;
  virtual void SetCachedFont0(const TCachedFontWidth& value) = 0;
  virtual bool ShowFormulaText() const = 0;
  virtual double WidthCorrection() const = 0;
  virtual double HeightCorrection() const = 0;
  virtual int32_t ScreenScaling() const = 0;
  // Sizes of rows and columns, counted from 1. Heights are in twips, widths
  // in 1/256 of the default font's zero digit; with hiddenIsZero a hidden row
  // or column counts as 0.
  virtual int32_t DefaultRowHeightVisual(bool hiddenIsZero) const = 0;
  virtual bool IsEmptyRow(int32_t row) const = 0;
  virtual int32_t GetRowHeight(int32_t row, bool hiddenIsZero) const = 0;
  virtual int32_t GetColWidth(int32_t col, bool hiddenIsZero) const = 0;
  virtual int32_t DefaultColWidth() const = 0;
};

struct TExcelMetrics {
  static double GetFont0Width(IRowColSize& sheet, bool scaled = false);
  static double GetFont0SpaceWidth(IRowColSize& sheet);
  // GetFont0Width (scaled) of a sheet whose default font is `font`, for the
  // readers that size default columns before any sheet exists.
  static double Font0WidthOf(const TZozFont& font, int32_t screenScaling);
  // Measures the font with the back-end's fonts; raises ErrFontInvalid when
  // "0" measures 0, and whatever the back-end raises.
  static TCachedFontWidth DoFullGetFont0Width(IRowColSize& sheet, const TZozFont& font);
  // The default row height of the font in twips.
  static int32_t FullGetRowHeight(const TZozFont& font);
  static double FmlaMult(IRowColSize& sheet) { return sheet.ShowFormulaText() ? 0.5 : 1.0; }
  static double ColMult(IRowColSize& sheet) { return FmlaMult(sheet) * 256 / GetFont0Width(sheet); }
  static double ColMultDisplay(IRowColSize& sheet) {
    return FmlaMult(sheet) * 233.50599999999997 / GetFont0Width(sheet) * sheet.WidthCorrection();
  }
  static double RowMultDisplay(IRowColSize& sheet) { return sheet.HeightCorrection() * 14.83; }
  static int32_t DefColWidthAdapt(int32_t width);
  // The sheet's cached measurement of the font, else a new one (the default
  // font's widths, with a trace entry, when the font cannot be measured).
  static TCachedFontWidth CachedOrMeasured(IRowColSize& sheet, const TZozFont& font);
  static int32_t InverseDefColWidthAdapt(int32_t units);
};

}  // namespace dedodiv
