#pragma once
// The workbook services: what the formula engine asks of a workbook
// (TFormulaWorkbook) and what the value, format and drawing layers ask of it
// (TStyleWorkbook: palette, theme colours, fonts). The workbook API object
// derives from it.

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/values/style_workbook.h"

namespace dedodiv {

class TCoreExcelFile : public TFormulaWorkbook, public TStyleWorkbook {};

}  // namespace dedodiv
