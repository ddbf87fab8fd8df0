// Merged cells of the active sheet: the API counts rows and columns from 1,
// the sheet's merged-cell list from 0. Corners are put in order by the
// sheet, and merging absorbs every range the new one meets.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/sheet.h"

namespace dedodiv {

namespace {

void CheckRectangle(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  TExcelFile::CheckRow(firstRow);
  TExcelFile::CheckCol(firstCol);
  TExcelFile::CheckRow(lastRow);
  TExcelFile::CheckCol(lastCol);
}

TXlsCellRange OneBased(const TXlsCellRange& r) {
  return TXlsCellRange::Create(r.Top + 1, r.Left + 1, r.Bottom + 1, r.Right + 1);
}

}  // namespace

TXlsCellRange DAziZada::CellMergedBounds(int32_t row, int32_t col) const {
  TSheet& sheet = ActiveSheetObject();
  CheckRowAndCol(row, col);
  return OneBased(sheet.CellMergedBounds(row - 1, col - 1));
}

void DAziZada::MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  TSheet& sheet = ActiveSheetObject();
  CheckRectangle(firstRow, firstCol, lastRow, lastCol);
  sheet.MergeCells(firstRow - 1, firstCol - 1, lastRow - 1, lastCol - 1, true);
}

void DAziZada::UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  TSheet& sheet = ActiveSheetObject();
  CheckRectangle(firstRow, firstCol, lastRow, lastCol);
  sheet.UnMergeCells(firstRow - 1, firstCol - 1, lastRow - 1, lastCol - 1);
}

void DAziZada::UnMergeAllCellsInRange(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol,
                                      bool fullyInside) {
  TSheet& sheet = ActiveSheetObject();
  CheckRectangle(firstRow, firstCol, lastRow, lastCol);
  sheet.UnMergeAllCellsInRange(firstRow - 1, firstCol - 1, lastRow - 1, lastCol - 1, fullyInside);
}

TXlsCellRange DAziZada::CellMergedList(int32_t index) const {
  TSheet& sheet = ActiveSheetObject();
  CheckRange(index, 1, sheet.CellMergedListCount(), TZozParam::CellMergedIndex);
  return sheet.CellMergedList(index - 1);
}

TXlsCellRange DAziZada::CellMergedNext(TCellMergedState& state) const {
  return ActiveSheetObject().CellMergedNext(state);
}

}  // namespace dedodiv
