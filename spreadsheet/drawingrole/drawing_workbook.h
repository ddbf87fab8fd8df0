#pragma once
// What the drawing asks of a workbook: the sheet drawing, its objects and
// charts read and write cell links, series and control formulas through the
// formula engine's role (TFormulaWorkbook) and resolve colours, the theme and
// fonts through the style role (TStyleWorkbook). The conditional formats and
// the header and footer text ask the same of it (formulas and sheet names,
// colours). Declared here and implemented by the workbook API object; the
// model holds the workbook as this role and hands it down.
//
// This header stands on the floor just above the formula engine (see
// spreadsheet/README.md), so that the records and conditional formats below
// the drawing can name the role too.

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/values/style_workbook.h"

namespace dedodiv {

class TDrawingWorkbook : public TFormulaWorkbook, public TStyleWorkbook {};

}  // namespace dedodiv
