// The multi-cell array formulas and data tables of a sheet, as rectangles,
// and the check a structural edit makes against them before anything
// moves. Such a block is changed only as a whole: an edit that would
// shift, delete, move, overwrite or copy part of it is refused
// (ErrCantMovePartOfArrayFormula for an array, ErrCantMovePartOfTable for
// a data table), and the sheet stays as it was. An edit that takes a block
// whole (inserted cells wholly above or left of it, or a shift or delete
// that carries all of its columns or rows) is allowed.
//
// Each check also applies its step to the rectangles, so an edit made of
// several steps (a move that first makes room, a sort) is checked whole
// on one object before its first step changes the sheet.

#pragma once

#include <cstdint>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TCellList;

class TSheetBlocks {
 public:
  // The blocks of more than one cell the sheet's formulas anchor.
  explicit TSheetBlocks(const TCellList& cells);

  bool Empty() const { return FBlocks.empty(); }

  // TBaseRowColList::InsertAndCopyRange's arguments (0-based): rowCount
  // (colCount) copies of sourceRange's rows (columns) inserted at the
  // destination, filled with copies of the source unless copyMode is None
  // or Formats (a block wholly in the source gives whole copies).
  void CheckInsert(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                   int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode);
  // Cells deleted with the cells below (insertMode a down mode) or right of
  // the range shifted into their place; a None mode only clears them.
  void CheckDelete(const TXlsCellRange& range, TZozInsertMode insertMode);
  // The cells of range moved to (newRow, newCol) over what stood there.
  void CheckMove(const TXlsCellRange& range, int32_t newRow, int32_t newCol);
  // Cells of range read for a copy, or written over by one: a block partly
  // in it is refused.
  void CheckNoPartIn(const TXlsCellRange& range) const;
  // A sort of range by rows (columns) moves single lines: a block in it
  // must lie in one line and across the whole range.
  void CheckSort(const TXlsCellRange& range, bool byRows) const;

 private:
  struct TBlock {
    TXlsCellRange Range;
    bool Table = false;
  };
  std::vector<TBlock> FBlocks;

  [[noreturn]] static void Refuse(const TBlock& block);
  // Blocks that stood in range are gone (overwritten or deleted).
  void Drop(const TXlsCellRange& range);
};

}  // namespace dedodiv
