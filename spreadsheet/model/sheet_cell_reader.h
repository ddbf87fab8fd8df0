#pragma once
// The formula engine's cell reads over the sheets of a workbook model
// (formula/cell_reader.h). A cell is found in its row by one search; a
// rectangle walks each of its rows once, from the last cell at or left of
// its right column leftwards, and takes plain values (numbers, texts,
// booleans, errors) straight from the entries; a walk of a block's numbers
// does the same with each sheet's store found once. A formula cell is calculated
// through its sheet's cell store as a single read would calculate it.
//
// Decision: a verifying recalculation (which traces each cell it calculates)
// and the evaluation of a what-if table (whose input cells read as other
// values) read every cell through the workbook's own GetCellValueAndRecalc;
// so does a sheet without a cell store.

#include <cstdint>

#include "spreadsheet/formula/cell_reader.h"

namespace dedodiv {

class TDrawingWorkbook;
class TWorkbook;

class TSheetCellReader final : public ICellReader {
 public:
  // Reads the sheets of workbook; formulas are calculated with xls as their
  // workbook (the object that hands this reader out).
  TSheetCellReader(TWorkbook& workbook, TDrawingWorkbook& xls) : FWorkbook(workbook), FXls(xls) {}

  int32_t LastRow(int32_t sheet) const override;
  TCellValue Value(int32_t sheet, int32_t row, int32_t col, int32_t positionHint, TCalcState& calcState,
                   TCalcStack calcStack) override;
  void ReadBlock(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool dates1904,
                 TCalcState& calcState, TCalcStack calcStack, TFormulaValue* out) override;
  bool WalkNumbers(int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                   TCalcState& calcState, TCalcStack calcStack, INumberVisitor& visit, int64_t& visited) override;
  bool ReadColumnNumbers(int32_t sheet, int32_t col, int32_t row1, int32_t row2, const TCalcState& calcState,
                         TNumberCell* out) override;

 private:
  // Whether every read must go through the workbook's own cell read.
  bool ReadsThroughWorkbook(const TCalcState& calcState) const;

  TWorkbook& FWorkbook;
  TDrawingWorkbook& FXls;
};

}  // namespace dedodiv
