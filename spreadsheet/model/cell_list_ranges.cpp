// The cell store's part in inserting, deleting and moving blocks of cells:
// the row list moves the cells; here the formulas of the sheet follow, the
// column formats go along with whole columns and the rows that end up
// holding cells get their ROW records.
//
// Formulas are reached by walking the rows: a cell record that implements
// IArrangeInsertRange adjusts its own references, so the cell store does
// not need to know the token lists.

#include <algorithm>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_copy_arrange.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/records/sheet_info.h"

namespace dedodiv {

namespace {

bool SpansAllRows(const TXlsCellRange& range) { return range.Top <= 0 && range.Bottom >= TZozConsts::Max_Rows(); }

template <class F>
void ForEachFormula(const TCellList& cells, F action) {
  for (int32_t row = 0; row < cells.Count(); ++row) {
    const TCellAndRowRecordList* r = cells.CellsAt(row);
    if (!r) continue;
    for (int32_t i = 0; i < r->Count(); ++i) {
      TCellRecord* record = r->Item(i).Get_AsCell();
      if (!record || !record->IsFormula()) continue;
      if (auto* formula = dynamic_cast<IArrangeInsertRange*>(record)) action(*formula);
    }
  }
}

}  // namespace

void TCellList::InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                                   int32_t destCol, int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                   TSheetInfo* sheetInfo) {
  // Empty slots at the end would count as rows the insertion pushes down.
  RemoveTrailingEmptyRows();
  TBaseRowColList::InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, copyMode,
                                      sheetInfo);
  if (SpansAllRows(sourceRange) && colCount > 0 && copyMode != TRangeCopyMode::None && FColInfoList) {
    TXlsCellRange source = sourceRange;
    // The insertion moved source columns at or right of the insertion point.
    if (source.Left >= destCol) {
      source.Left += colCount * sourceRange.ColCount();
      source.Right += colCount * sourceRange.ColCount();
    }
    FColInfoList->CopyCols(source, destCol, colCount, sheetInfo);
  }
  FixRows(destRow);
}

void TCellList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo) {
  TBaseRowColList::DeleteRange(range, rowCount, colCount, sheetInfo);
  if (rowCount > 0) FixRows(range.Top);
}

void TCellList::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo,
                          bool arrangeReferences) {
  TBaseRowColList::MoveRange(range, newRow, newCol, sheetInfo, arrangeReferences);
  FixRows(newRow);
}

void TCellList::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                   TSheetInfo* sheetInfo) {
  if (rowCount != 0)
    ForEachFormula(*this, [&](IArrangeInsertRange& f) { f.ArrangeInsertRange(range, rowCount, 0, sheetInfo); });
  if (colCount != 0) {
    TBaseRowColList::ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
    ForEachFormula(*this, [&](IArrangeInsertRange& f) { f.ArrangeInsertRange(range, 0, colCount, sheetInfo); });
    if (SpansAllRows(range) && FColInfoList) FColInfoList->ArrangeInsertCols(range, colCount, sheetInfo);
  }
}

void TCellList::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo) {
  ForEachFormula(*this, [&](IArrangeInsertRange& f) { f.ArrangeMoveRange(range, newRow, newCol, sheetInfo); });
  if (SpansAllRows(range) && FColInfoList) FColInfoList->ArrangeMoveCols(range, newCol, sheetInfo);
}

void TCellList::BreakPages(int32_t row, int32_t rowCount) {
  TCellAndRowRecordList* above = CellsAt(row - 1);
  if (!above || !above->RowRecord || above->RowRecord->KeepTogether <= 0) return;
  int32_t level = above->RowRecord->KeepTogether;
  for (int32_t r = row; r < row + rowCount && level > 0; ++r) {
    const TCellAndRowRecordList* removed = CellsAt(r);
    level = removed && removed->RowRecord ? std::min(level, removed->RowRecord->KeepTogether) : 0;
  }
  above->RowRecord->KeepTogether = level;
}

}  // namespace dedodiv
