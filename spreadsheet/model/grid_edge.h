#pragma once
// What a shifting insertion pushes past the last row and column of the grid
// a sheet keeps to (IV and 65,536 for a workbook read from an .xls, whose
// save writes no further). The cells are seen to before the insertion (a
// cell with content refuses it, a blank one is dropped); the parts that
// are not cells follow here: a hyperlink or a note pushed off whole
// refuses the insertion before anything moves, as a cell with content
// does, and after it the merged ranges and hyperlinks that cross the edge
// are cut there, and the row records past it (which hold no cells by
// then) and the page breaks below it dropped, so that the save is not
// refused for them.

#include <cstdint>
#include <string>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

using UString = std::u16string;

class TSheet;

// What CutAtTheGrid cut or dropped.
struct TCutAtTheGrid {
  // Cut at the edge, unmerged when one cell is left, dropped when none.
  int32_t MergedRanges = 0;
  // Cut at the edge.
  int32_t Hyperlinks = 0;
  // Row records holding no cells past the last row (those that held more
  // than the default row count).
  int32_t Rows = 0;
  int32_t PageBreaks = 0;
  bool Any() const { return MergedRanges + Hyperlinks + Rows + PageBreaks > 0; }
};

// Before the insertion of rowCount (colCount) times the lines of block
// (0-based, widened as the model shifts it): raises ErrTooManyRows
// (ErrTooManyColumns) with the 1-based line reached and the grid's size
// when a hyperlink or a note of the sheet would land wholly past lastRow
// (lastCol).
void RefuseContentPushedOffTheGrid(const TSheet& sheet, const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                                   int32_t lastRow, int32_t lastCol);

// After the insertion: cuts what crosses lastRow (lastCol) there, and
// writes one trace entry naming the sheet and the edge when anything went.
TCutAtTheGrid CutAtTheGrid(TSheet& sheet, const UString& sheetName, int32_t lastRow, int32_t lastCol, bool down);

}  // namespace dedodiv
