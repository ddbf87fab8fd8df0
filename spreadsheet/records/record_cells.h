#pragma once
// What records ask of the cell store that holds them: the workbook the cells
// belong to, its date system, the formula at a cell, whether a cell holds
// content, and what the formula printer needs of the workbook's globals.
// Records stand below the model, so they hold the cell store as this role,
// which the model's cell store implements (model/cell_list.h). Rows and
// columns are counted from 0.

#include <cstdint>
#include <memory>

namespace dedodiv {

class IFormulaPrintGlobals;
class TDrawingWorkbook;
class TFormulaRecord;

class IRecordCells {
 public:
  virtual ~IRecordCells() = default;

  // The workbook the cells belong to (its formula and style roles); null
  // for cells of no workbook.
  virtual TDrawingWorkbook* Get_Workbook() const = 0;
  // Whether the workbook counts dates from 1904.
  virtual bool Dates1904() const = 0;
  // The formula record at the cell, or null.
  virtual TFormulaRecord* FormulaAt(int32_t row, int32_t col) const = 0;
  // Whether the cell holds a value or a formula (a cell with only a format
  // holds neither).
  virtual bool HoldsContent(int32_t row, int32_t col) const = 0;
  // What the formula printer asks of the workbook the cells belong to; null
  // for cells without globals.
  virtual std::unique_ptr<IFormulaPrintGlobals> PrintGlobals() const = 0;
};

}  // namespace dedodiv
