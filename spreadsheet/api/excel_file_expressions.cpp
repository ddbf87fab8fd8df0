// Formula texts evaluated on demand at a cell of the workbook, without
// storing them: a free expression, a reference expression (the ranges it
// stands for) and a formula written for A1 moved to another cell.
//
// Nothing is recalculated as a whole. When a recalculation is pending (or
// the caller forces one) the formulas' marks are cleaned, and each formula
// the expression reads is calculated again as it is read; formulas calling
// functions the engine lacks keep their results, as in Recalc.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"

namespace dedodiv {

TCellValue DAziZada::RecalcExpression(const UString& expression, bool forced) {
  CheckConnected();
  if (forced || PendingRecalc()) {
    CleanFlags();
    HoldFormulasTheEngineCannotCalculate();
  }
  return ActiveSheetObject().Cells->CalcExpression(this, FActiveSheet, 1, 1, expression, false);
}

std::vector<TCellAddressRange> DAziZada::RecalcRange(int32_t activeSheet, int32_t activeRow, int32_t activeCol,
                                                     int32_t rowOffset, int32_t colOffset, const UString& expression,
                                                     bool forced, bool relativeReferences) {
  CheckConnected();
  CheckSheet(activeSheet);
  CheckRowAndCol(activeRow, activeCol);
  if (forced || PendingRecalc()) {
    CleanFlags();
    HoldFormulasTheEngineCannotCalculate();
  }
  return SheetObject(activeSheet)
      .Cells->CalcRange(this, activeSheet, activeRow, activeCol, expression, relativeReferences, rowOffset, colOffset);
}

UString DAziZada::OffsetRelativeFormula(int32_t activeSheet, int32_t cellRow, int32_t cellCol,
                                        const UString& expression) {
  CheckConnected();
  CheckSheet(activeSheet);
  CheckRowAndCol(cellRow, cellCol);
  TWorkbookPrintGlobals globals(FWorkbook->Globals());
  return SheetObject(activeSheet)
      .Cells->OffsetRelativeFormula(this, activeSheet, cellRow, cellCol, expression, &globals);
}

TCellValue DAziZada::RecalcRelativeFormula(int32_t activeSheet, int32_t cellRow, int32_t cellCol,
                                           const UString& expression) {
  CheckConnected();
  CheckSheet(activeSheet);
  CheckRowAndCol(cellRow, cellCol);
  return SheetObject(activeSheet).Cells->CalcExpression(this, activeSheet, cellRow, cellCol, expression, true);
}

}  // namespace dedodiv
