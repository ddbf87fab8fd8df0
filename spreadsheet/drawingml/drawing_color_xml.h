#pragma once
// DrawingML colour elements read into and written from TDrawingColor: the
// colour choice inside a container element ("solidFill", "dk1", ...) with its
// transforms in document order. Names outside the tables read as "none" of
// their kind. Preset colour names are read in their short, long ("darkBlue")
// and British ("grey") forms and written in the short form; every colour
// kind keeps its kind and transforms through a read and a write.

#include <string>
#include <vector>

#include "spreadsheet/values/drawing_color.h"

namespace dedodiv {

class TDrawingWorkbook;
class TOpenXmlReader;
class TOpenXmlWriter;

namespace drawing_color_xml {

// Reads the colour choice inside the current container element and moves
// past the container. An empty container, or one without a colour child,
// gives opaque white; `found` tells whether the container had children.
// `xls` resolves the workbook palette of legacy colour indexes above 7; it
// may be null (the default palette is used then).
TDrawingColor ReadColor(TOpenXmlReader& r, bool& found, const TDrawingWorkbook* xls = nullptr);
// Writes the colour element with its transforms into the open container.
void WriteColor(TOpenXmlWriter& w, const TDrawingColor& color);

// "lt1" .. "folHlink", "bg1" .. "tx2"; None ("phClr" and unknown names) otherwise.
TThemeColor ThemeColorFromName(std::u16string_view name);
// The name of a theme colour; "phClr" for None, empty for a value outside the table.
std::u16string_view ThemeColorName(TThemeColor color);
// A preset colour name in any of its forms; None for any other text.
TPresetColor PresetColorFromName(std::u16string_view name);
// The short name of a preset colour; empty for None and values outside the table.
std::u16string_view PresetColorName(TPresetColor color);

}  // namespace drawing_color_xml
}  // namespace dedodiv
