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
#include <vector>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

class TCellValue;
class TCalcState;
struct TCalcStack;
class TFormulaValue;
class IFormulaCells;
enum class TCellValueType : int32_t;

// One stored cell as a number, as IFormulaCells::GetCellValueNumericAndRecalc
// reads it: the value, the kind of what the cell holds (its result's for a
// formula) and the error code of an error cell. In a column read whole a
// place without a stored cell is not Stored (and Empty).
struct TNumberCell {
  double Value = 0;
  TCellValueType Kind{};
  TZozFormulaErrorValue Error = static_cast<TZozFormulaErrorValue>(NoFormulaError);
  bool Stored = true;
};

// What a walk of stored cells hands each cell to; false stops the walk.
class INumberVisitor {
 public:
  virtual bool Visit(const TNumberCell& cell) = 0;

 protected:
  ~INumberVisitor() = default;
};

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
  // The stored cells of the block sheet1..sheet2 x row1..row2 x col1..col2
  // (ordered) as numbers, in the order and with the reads of a walk that
  // finds each one and reads it through GetCellValueNumericAndRecalc: sheets
  // and rows ascending, each sheet up to its last stored row, a row's cells
  // from the rightmost in the block leftwards (no row left out); a formula
  // is calculated when the walk reaches it. visited counts the cells handed to visit, the one that stopped the
  // walk included. False, with nothing read, when the cells must be read
  // through the workbook (a what-if table under evaluation, a verifying
  // recalculation, a sheet without a cell store): the caller then walks them.
  virtual bool WalkNumbers(int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                           TCalcState& calcState, TCalcStack calcStack, INumberVisitor& visit, int64_t& visited) = 0;
  // The cells of one column of the sheet in rows row1..row2 (1-based, at
  // most LastRow), as WalkNumbers reads them, into out (one place a row,
  // from row1; a row without a cell leaves its place as it is); false, with
  // out unspecified, when a cell of them holds a formula (none is
  // calculated) or the cells must be read through the workbook.
  virtual bool ReadColumnNumbers(int32_t sheet, int32_t col, int32_t row1, int32_t row2, const TCalcState& calcState,
                                 TNumberCell* out) = 0;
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
