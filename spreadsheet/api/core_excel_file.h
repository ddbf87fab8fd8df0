#pragma once
// The workbook as colours see it: palette entries, the nearest palette entry
// and the theme's colour scheme. The workbook API object derives from it.

#include <cstdint>

#include "spreadsheet/drawing/drawing_color.h"
#include "spreadsheet/drawing/theme_colors.h"
#include "spreadsheet/drawing/ui_color.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IRowColSize;

class TCoreExcelFile {
 public:
  virtual ~TCoreExcelFile() = default;

  // Colour of palette entry 1..56 (the workbook's PALETTE or the standard one).
  virtual TUIColor GetColorPalette(int32_t index) const = 0;
  // Palette index 1..56 whose Lab colour is nearest to the colour; the first
  // exact match wins at once, ties keep the lower index.
  virtual int32_t NearestColorIndex(TUIColor color) const = 0;
  // Changes whenever the palette changes; 0 when the workbook has no palette.
  virtual int32_t GetColorPaletteVersion() const = 0;
  // The theme's scheme colour; Background1..Foreground2 map to Light1..Dark2.
  virtual TDrawingColor GetColorTheme(TThemeColor themeColor) const = 0;
  // Number of palette entries: 56.
  virtual int32_t ColorPaletteCount() const { return 56; }

  // The active sheet, counted from 1; 0 when there is none.
  virtual int32_t Get_ActiveSheet() const { return 0; }
  // The merged range of the active sheet that holds the cell, or the cell
  // itself when it is not merged (counted from 1).
  virtual TXlsCellRange CellMergedBounds(int32_t row, int32_t col) const {
    return TXlsCellRange::Create(row, col, row, col);
  }
  // Row heights and column widths of the active sheet; none without a sheet.
  virtual IRowColSize* Get_RowColSize() { return nullptr; }
};

}  // namespace dedodiv
