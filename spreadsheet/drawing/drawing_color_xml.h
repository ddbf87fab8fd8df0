#pragma once
// DrawingML colour elements read into and written from TDrawingColor: the
// colour choice inside a container element ("solidFill", "dk1", ...) with its
// transforms in document order. The reader takes the long and British forms
// of names the writer never writes; names outside the tables read as "none"
// of their kind. Colour kinds the model does not hold in full (preset and
// scRGB colours) are written as the RGB colour they stand for.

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
