#pragma once
// The sheet-wide settings of a worksheet part read into the sheet model:
// column runs and default sizes, sheet properties, views with their panes
// and selections, page setup, print options, headers and footers and the
// manual page breaks.
//
// Every reader stands on its element when called and leaves the reader
// after it. Sizes are converted into the model's units (1/256 character for
// widths, twips for heights); a converted size that does not fit an int32
// raises ERangeError. What the workbook knows (the default font's metrics,
// the number of workbook views) is handed in, so the readers need no
// workbook object.

#include <cstdint>
#include <string_view>

#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TOpenXmlReader;
class TSheet;
class TColInfoList;
class TSheetGlobals;
class TSheetWindows;
class TWindow;
class TPageSetup;
class IPageBreakList;

// What the default sizes fall back to when sheetFormatPr leaves them out:
// the width in pixels of the default font's widest digit, and the default
// font's row height in twips.
struct TXlsxDefaultSizes {
  double Font0Width = 7;
  int32_t RowHeightTwips = 300;
};

namespace TXlsxSheetSettingsReader {

// --- Columns and default sizes ---
// A "cols" element: each "col" becomes a column run; other children are dropped.
void ReadCols(TOpenXmlReader& DataStream, TColInfoList& Columns);
// One "col"; runs starting or ending before column 1, or ending before they
// start, are ignored, and a run past the last column is cut there.
void ReadCol(TOpenXmlReader& DataStream, TColInfoList& Columns);
// Characters to 1/256 characters, rounded half to even.
int32_t ConvertWidth(double width);
void ReadSheetFormatPr(TOpenXmlReader& DataStream, TColInfoList& Columns, TSheetGlobals& SheetGlobals,
                       const TXlsxDefaultSizes& Defaults);
// The default column width in characters for a digit width of w pixels and
// a base width of b characters.
double GetDefColWidth(double w, double b);

// --- Sheet properties ---
void ReadSheetPr(TOpenXmlReader& DataStream, TSheet& Sheet);

// --- Views ---
// bookViewCount: the workbook's views; a sheet view of another id is dropped.
void ReadSheetViews(TOpenXmlReader& DataStream, TSheetWindows& Windows, int32_t bookViewCount);
void ReadSheetView(TOpenXmlReader& DataStream, TWindow& Window, int32_t& workbookViewId);
TPanePosition GetPanePosition(std::u16string_view text);

// --- Printing ---
// The sheet passes "left", "top", "right", "bottom".
void ReadPageMargins(TOpenXmlReader& DataStream, TPageSetup& PageSetup, std::u16string_view left,
                     std::u16string_view top, std::u16string_view right, std::u16string_view bottom);
void ReadPageSetup(TOpenXmlReader& DataStream, TPageSetup& PageSetup);
// One of the two error bits of the print options: bit true is 0x400, false 0x800.
bool GetPrintErrors(std::u16string_view word, bool bit);
void ReadPrintOptions(TOpenXmlReader& DataStream, TPageSetup& PageSetup, TSheetGlobals& SheetGlobals);
void ReadHeaderFooter(TOpenXmlReader& DataStream, TPageSetup& PageSetup);
// "rowBreaks" into the horizontal list, "colBreaks" into the vertical one:
// only manual breaks are kept, appended as read.
void ReadBreaks(TOpenXmlReader& DataStream, IPageBreakList& Breaks);

}  // namespace TXlsxSheetSettingsReader

}  // namespace dedodiv
