#pragma once
// What the file readers ask of the workbook they load into: the drawing's
// role (the drawings, charts, conditional formats and formulas they read are
// built against it), with the formula engine's and the style role under it.
// The .xls and xlsx loaders take the workbook as this role; the workbook API
// object implements it.

#include "spreadsheet/drawingrole/drawing_workbook.h"

namespace dedodiv {

class TLoaderWorkbook : public TDrawingWorkbook {};

}  // namespace dedodiv
