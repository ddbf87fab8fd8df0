#pragma once
// Colours, fonts, fills and borders between SpreadsheetML elements and the
// format records. The same words are read and written, so a font, fill or
// border read and written again gives the same elements back. Every
// operation works on the reader or writer it is given and holds no state.
//
// Callers open and close the outer element (color, font or rPr, fill,
// border); the writers write what is inside it. The readers start on the
// outer element and leave the reader after its end. Unknown children are
// read past and dropped.
//
// Apply masks: a mask with a value marks (reading) or limits (writing) the
// members a differential format sets; a null mask (cell styles, rich-text
// runs) marks nothing and writes what differs from the defaults.

#include <string_view>

#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

class TOpenXmlReader;
class TOpenXmlWriter;
class TDrawingWorkbook;
struct TZozApplyFont;
struct TZozApplyBorders;
struct TCondFmtApplyFill;

namespace TXlsxColorReaderWriter {
// The colour in the attributes of the current element (tint, auto, theme,
// rgb, indexed); the reader moves past the element.
TExcelColor GetColor(TOpenXmlReader& DataStream, TAutomaticColor AutoColor);
// The attributes of the open colour element.
void WriteColor(const TDrawingWorkbook* xls, TOpenXmlWriter& DataStream, const TExcelColor& aColor,
                bool ConvertIndexedToRGB);
}  // namespace TXlsxColorReaderWriter

namespace TXlsxFontReaderWriter {
// Fields the element does not name keep their value in `Font`.
void ReadFont(TOpenXmlReader& DataStream, TZozFont& Font, TZozApplyFont& Apply);
// Writes `name` in a styles part (InStyles), `rFont` in a rich-text run.
void WriteFont(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, const TZozFont& Font, bool InStyles,
               const TZozApplyFont& Apply, bool ConvertIndexedColorsToRGB);
TFontScheme GetFontScheme(std::u16string_view word);
}  // namespace TXlsxFontReaderWriter

namespace TXlsxFillReaderWriter {
TZozFillPattern LoadFromXml(TOpenXmlReader& DataStream, bool dxf, TCondFmtApplyFill& ApplyFill);
void SaveToXml(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, const TZozFillPattern& Pattern, bool dxf,
               const TCondFmtApplyFill& ApplyFill, bool ConvertIndexedColorsToRGB);
// An unknown word gives None.
TZozPatternStyle GetPattern(std::u16string_view word);
std::u16string_view GetStyleString(TZozPatternStyle pattern);
}  // namespace TXlsxFillReaderWriter

namespace TXlsxBorderReaderWriter {
// `outborders` receives the vertical and horizontal inside lines of a
// differential format; without it they are dropped.
TZozBorders LoadFromXml(TOpenXmlReader& DataStream, TZozApplyBorders& apply, TZozOutsideBorders* outborders);
void SaveToXml(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, const TZozBorders& border,
               const TZozApplyBorders& apply, const TZozOutsideBorders* outborders, bool dxf,
               bool ConvertIndexedColorsToRGB, bool IsStrict);
// An unknown word gives None.
TZozBorderStyle GetBorderStyle(std::u16string_view word);
std::u16string_view GetBorderString(TZozBorderStyle style);
}  // namespace TXlsxBorderReaderWriter

}  // namespace dedodiv
