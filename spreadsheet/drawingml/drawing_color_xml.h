#pragma once
// DrawingML colour elements read into and written from TDrawingColor: the
// colour choice inside a container element ("solidFill", "dk1", ...) with its
// transforms in document order. Names outside the tables read as "none" of
// their kind. Preset colours are not read yet (the colour model has no
// preset member): such a child leaves the colour as it was. scRGB colours
// are read without their transforms; preset and scRGB colours made through
// the API are written as the RGB colour they stand for.

#include <string>
#include <vector>

#include "spreadsheet/drawing/drawing_color.h"

namespace dedodiv {

class TOpenXmlReader;
class TOpenXmlWriter;

namespace drawing_color_xml {

// Reads the colour choice inside the current container element and moves
// past the container. An empty container, or one without a colour child,
// gives opaque white; `found` tells whether the container had children.
TDrawingColor ReadColor(TOpenXmlReader& r, bool& found);
// Writes the colour element with its transforms into the open container.
void WriteColor(TOpenXmlWriter& w, const TDrawingColor& color);

// "lt1" .. "folHlink", "bg1" .. "tx2"; None ("phClr" and unknown names) otherwise.
TThemeColor ThemeColorFromName(std::u16string_view name);
// The name of a theme colour; "phClr" for None, empty for a value outside the table.
std::u16string_view ThemeColorName(TThemeColor color);

}  // namespace drawing_color_xml
}  // namespace dedodiv
