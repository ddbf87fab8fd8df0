#pragma once
// The validation rules of an xlsx sheet that wait with the sheet (the
// sheet's rule list cannot take them: their formulas name tables) follow
// the sheet as the list's rules do: their cells shift with a block inserted
// (counts > 0) or deleted (counts < 0) and move with a moved one, and their
// formulas follow the cells. The formulas are kept as text: to follow the
// cells each is read into tokens for the workbook, written at the cell
// that will be the rule's base as the list rebases its formulas, moved as
// the list's are, and printed back from the new base cell. A formula that
// does not read, or any formula without the workbook, stays as it is; a
// rule left without cells goes.

#include <cstdint>
#include <vector>

#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IFormulaPrintGlobals;
class TDrawingWorkbook;
class TSheetInfo;
struct TXlsxValidationTarget;

// What the formulas are read and printed with: the workbook, the rules'
// sheet (1-based) and the workbook's print globals.
struct TWaitingFormulas {
  TDrawingWorkbook* Workbook;
  int32_t Sheet;
  IFormulaPrintGlobals* Print;
  TSheetInfo* SheetInfo;
};

// The rules' cells and formulas follow a block of their sheet inserted or
// deleted, or moved; with formulas null the formulas stay.
void ShiftWaitingValidations(TXlsxValidationTarget& rules, const TXlsCellRange& block, int32_t rowCount,
                             int32_t colCount, const TWaitingFormulas* formulas);
void MoveWaitingValidations(TXlsxValidationTarget& rules, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                            const TWaitingFormulas* formulas);
// The formulas alone follow cells of another sheet inserted, deleted or
// moved.
void ArrangeWaitingValidationsInsert(TXlsxValidationTarget& rules, const TXlsCellRange& block, int32_t rowCount,
                                     int32_t colCount, const TWaitingFormulas& formulas);
void ArrangeWaitingValidationsMove(TXlsxValidationTarget& rules, const TXlsCellRange& range, int32_t newRow,
                                   int32_t newCol, const TWaitingFormulas& formulas);

// Where a rule of these rectangles takes its base cell from after the
// shift or the move: that cell as it stands now (null when no cell of the
// rule stays). A shift the rectangles cannot take raises its error.
TCellAddress DvFutureBaseForShift(const std::vector<TXlsCellRange>& ranges, const TXlsCellRange& block,
                                  int32_t rowCount, int32_t colCount);
TCellAddress DvFutureBaseForMove(const std::vector<TXlsCellRange>& ranges, const TXlsCellRange& range, int32_t destRow,
                                 int32_t destCol);

}  // namespace dedodiv
