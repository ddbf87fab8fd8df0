#pragma once
// What the formula engine reads of a workbook's cells, in one place: a cell,
// and a rectangle of one sheet at once, each formula cell calculated first
// when the current pass has not calculated it. The model implements it over
// the sheets' rows (model/sheet_cell_reader.h), so a range read walks each
// row once instead of finding every cell from the workbook down; a workbook
// hands it out through its cells role (IFormulaCells::CellReader,
// formula/formula_roles.h). Sheet, row and column numbers are 1-based.
//
// The reads give what IFormulaCells::GetCellValueAndRecalc gives for the
// same cells, in the same order, so that formulas met on the way are
// calculated (and cycles found) as one cell read at a time finds them.

#include <cstdint>

namespace dedodiv {

class TCellValue;
class TCalcState;
struct TCalcStack;
class TFormulaValue;
class IFormulaCells;

class ICellReader {
 public:
  virtual ~ICellReader() = default;

  // The 1-based number of the sheet's last stored row; 0 when it is empty.
  // A sheet outside the workbook raises.
  virtual int32_t LastRow(int32_t sheet) const = 0;
  // The value of the cell, as GetCellValueAndRecalc gives it (positionHint
  // is the cell's 1-based place in its row, -1 when unknown).
  virtual TCellValue Value(int32_t sheet, int32_t row, int32_t col, int32_t positionHint, TCalcState& calcState,
                           TCalcStack calcStack) = 0;
  // The rectangle row1..row2 x col1..col2 of one sheet (ordered, rows at
  // most LastRow) into out, row after row, cols = col2 - col1 + 1 values a
  // row: each cell that holds a value as a number when it is one, else as
  // the value a cell may hand a formula (ConvertToAllowedObject). Cells
  // without a value leave their place as it is. The cells are read row
  // after row, each row from right to left.
  virtual void ReadBlock(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool dates1904,
                         TCalcState& calcState, TCalcStack calcStack, TFormulaValue* out) = 0;
};

// One cell's value as ReadBlock puts it in its place: a number as it is,
// else the value a cell may hand a formula; nothing for an empty value.
void PutBlockValue(const TCellValue& cell, bool dates1904, TFormulaValue& place);

// ReadBlock through the workbook's GetCellValueAndRecalc, one cell after the
// other in ReadBlock's order; for workbooks without a reader, and for the
// reads a reader leaves to the workbook.
void ReadBlockThroughWorkbook(IFormulaCells& xls, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                              int32_t col2, bool dates1904, TCalcState& calcState, TCalcStack calcStack,
                              TFormulaValue* out);

}  // namespace dedodiv
