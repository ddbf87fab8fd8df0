// The blocks of a sheet and the checks of structural edits against them
// (see sheet_blocks.h). The blocks are read from the formula records that
// own them, through the sheet's list of formulas.

#include "spreadsheet/model/sheet_blocks.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/table_record.h"

namespace dedodiv {

namespace {

bool BlocksOverlap(const TXlsCellRange& a, const TXlsCellRange& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

bool BlockInside(const TXlsCellRange& inner, const TXlsCellRange& outer) {
  return inner.Top >= outer.Top && inner.Bottom <= outer.Bottom && inner.Left >= outer.Left &&
         inner.Right <= outer.Right;
}

bool ShiftsUp(TZozInsertMode mode) {
  return mode == TZozInsertMode::ShiftRowDown || mode == TZozInsertMode::ShiftRangeDown;
}

bool ShiftsLeft(TZozInsertMode mode) {
  return mode == TZozInsertMode::ShiftColRight || mode == TZozInsertMode::ShiftRangeRight;
}

bool CopiesBlockCells(TRangeCopyMode mode) { return mode != TRangeCopyMode::None && mode != TRangeCopyMode::Formats; }

TXlsCellRange ShiftedBlock(const TXlsCellRange& r, int64_t rows, int64_t cols) {
  TXlsCellRange s = r;
  s.Top = int32_t(r.Top + rows);
  s.Bottom = int32_t(r.Bottom + rows);
  s.Left = int32_t(r.Left + cols);
  s.Right = int32_t(r.Right + cols);
  return s;
}

}  // namespace

TSheetBlocks::TSheetBlocks(const TCellList& cells) {
  for (const TFormulaRecord* f = cells.FormulaCache().FirstFormula(); f != nullptr; f = f->Next) {
    int32_t rows = 0, cols = 0;
    bool table = false;
    if (const TArrayRecord* a = f->ArrayRecord()) {
      rows = a->RowCount();
      cols = a->ColCount();
    } else if (const TTableRecord* t = f->TableRecord()) {
      rows = t->LastRow - t->FirstRow + 1;
      cols = t->LastCol - t->FirstCol + 1;
      table = true;
    }
    if (rows < 1 || cols < 1 || (rows == 1 && cols == 1)) continue;
    FBlocks.push_back({TXlsCellRange::Create(f->Row(), f->Col(), f->Row() + rows - 1, f->Col() + cols - 1), table});
  }
}

void TSheetBlocks::Refuse(const TBlock& block) {
  XlsMessages::ThrowException(block.Table ? TXlsErr::ErrCantMovePartOfTable : TXlsErr::ErrCantMovePartOfArrayFormula);
}

void TSheetBlocks::Drop(const TXlsCellRange& range) {
  std::erase_if(FBlocks, [&](const TBlock& b) { return BlockInside(b.Range, range); });
}

void TSheetBlocks::CheckNoPartIn(const TXlsCellRange& range) const {
  for (const TBlock& b : FBlocks)
    if (BlocksOverlap(b.Range, range) && !BlockInside(b.Range, range)) Refuse(b);
}

void TSheetBlocks::CheckInsert(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                               int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode) {
  if (FBlocks.empty() || (rowCount <= 0 && colCount <= 0)) return;
  const TXlsCellRange inserted = sourceRange.OffsetForIns(destRow, destCol, insertMode);
  // The copies, where they stand once the room is made.
  std::vector<TBlock> copies;
  if (CopiesBlockCells(copyMode)) {
    CheckNoPartIn(sourceRange);
    for (const TBlock& b : FBlocks) {
      if (!BlockInside(b.Range, sourceRange)) continue;
      for (int32_t k = 0; k < std::max(rowCount, colCount); ++k) {
        const int64_t top = int64_t(inserted.Top) + (rowCount > 0 ? int64_t(k) * sourceRange.RowCount() : 0);
        const int64_t left = int64_t(inserted.Left) + (colCount > 0 ? int64_t(k) * sourceRange.ColCount() : 0);
        copies.push_back({ShiftedBlock(b.Range, top - sourceRange.Top, left - sourceRange.Left), b.Table});
      }
    }
  }
  if (insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight) {
    if (rowCount > 0) {
      const int64_t n = int64_t(rowCount) * inserted.RowCount();
      for (TBlock& b : FBlocks) {
        if (b.Range.Right < inserted.Left || b.Range.Left > inserted.Right || b.Range.Bottom < inserted.Top) continue;
        if (b.Range.Left < inserted.Left || b.Range.Right > inserted.Right || b.Range.Top < inserted.Top) Refuse(b);
        b.Range = ShiftedBlock(b.Range, n, 0);
      }
    } else {
      const int64_t n = int64_t(colCount) * inserted.ColCount();
      for (TBlock& b : FBlocks) {
        if (b.Range.Bottom < inserted.Top || b.Range.Top > inserted.Bottom || b.Range.Right < inserted.Left) continue;
        if (b.Range.Top < inserted.Top || b.Range.Bottom > inserted.Bottom || b.Range.Left < inserted.Left) Refuse(b);
        b.Range = ShiftedBlock(b.Range, 0, n);
      }
    }
  }
  FBlocks.insert(FBlocks.end(), copies.begin(), copies.end());
}

void TSheetBlocks::CheckDelete(const TXlsCellRange& range, TZozInsertMode insertMode) {
  for (const TBlock& b : FBlocks)
    if (BlocksOverlap(b.Range, range) && !BlockInside(b.Range, range)) Refuse(b);
  Drop(range);
  for (TBlock& b : FBlocks) {
    if (ShiftsUp(insertMode) && b.Range.Top > range.Bottom && b.Range.Right >= range.Left &&
        b.Range.Left <= range.Right) {
      if (b.Range.Left < range.Left || b.Range.Right > range.Right) Refuse(b);
      b.Range = ShiftedBlock(b.Range, -int64_t(range.RowCount()), 0);
    } else if (ShiftsLeft(insertMode) && b.Range.Left > range.Right && b.Range.Bottom >= range.Top &&
               b.Range.Top <= range.Bottom) {
      if (b.Range.Top < range.Top || b.Range.Bottom > range.Bottom) Refuse(b);
      b.Range = ShiftedBlock(b.Range, 0, -int64_t(range.ColCount()));
    }
  }
}

void TSheetBlocks::CheckMove(const TXlsCellRange& range, int32_t newRow, int32_t newCol) {
  const TXlsCellRange dest = range.Offset(newRow, newCol);
  for (const TBlock& b : FBlocks) {
    if (BlocksOverlap(b.Range, range)) {
      if (!BlockInside(b.Range, range)) Refuse(b);
    } else if (BlocksOverlap(b.Range, dest) && !BlockInside(b.Range, dest)) {
      Refuse(b);
    }
  }
  std::vector<TBlock> moved;
  for (const TBlock& b : FBlocks)
    if (BlockInside(b.Range, range)) moved.push_back({ShiftedBlock(b.Range, int64_t(newRow) - range.Top, int64_t(newCol) - range.Left), b.Table});
  std::erase_if(FBlocks, [&](const TBlock& b) { return BlockInside(b.Range, range) || BlockInside(b.Range, dest); });
  FBlocks.insert(FBlocks.end(), moved.begin(), moved.end());
}

void TSheetBlocks::CheckSort(const TXlsCellRange& range, bool byRows) const {
  for (const TBlock& b : FBlocks) {
    if (!BlocksOverlap(b.Range, range)) continue;
    const bool oneLine = byRows ? b.Range.Top == b.Range.Bottom && b.Range.Left >= range.Left &&
                                      b.Range.Right <= range.Right
                                : b.Range.Left == b.Range.Right && b.Range.Top >= range.Top &&
                                      b.Range.Bottom <= range.Bottom;
    if (!oneLine) Refuse(b);
  }
}

}  // namespace dedodiv
