#pragma once
// What the colour, font and rich-text values ask of a workbook: palette
// entries, the nearest palette entry, the theme's colour scheme and the font
// list. Declared here, on the floor of those values, and implemented by the
// workbook API object (through the roles that sum it with the formula
// engine's, drawingrole/drawing_workbook.h), so the values resolve their colours and fonts
// without reaching up to the workbook.

#include <cstdint>

#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/values/theme_colors.h"
#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

class TStyleWorkbook {
 public:
  virtual ~TStyleWorkbook() = default;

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

  // The font at `index` of the workbook's font list; rich-text runs read from
  // files name their fonts this way. A workbook without fonts raises.
  virtual TZozFont GetFont(int32_t index) const;
  // The index of an equal font of the font list, appending the font when none
  // is equal. A workbook without fonts raises.
  virtual int32_t AddFont(const TZozFont& font);
};

}  // namespace dedodiv
