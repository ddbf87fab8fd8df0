#pragma once
// The walk over the stored cells of a block that every range-aggregating
// function shares: sheets and rows ascending, each sheet up to its last used
// row, hidden or filtered rows left out on request, and the cells of a row
// from the rightmost stored cell of the block to the leftmost. Cells without
// a record are never visited, so a whole-column block costs about its used
// cells.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_roles.h"

namespace dedodiv {

// The rows a walk leaves out: none, the hidden rows a filter with criteria
// covers, or every hidden row.
enum class TRowsLeftOut : uint8_t { None, Filtered, Hidden };

inline TRowsLeftOut RowsLeftOut(const TCalcState& calcState) {
  if (calcState.IgnoreHidden) return TRowsLeftOut::Hidden;
  return calcState.IgnoreFiltered ? TRowsLeftOut::Filtered : TRowsLeftOut::None;
}

// visit(sheet, row, col, index) returns false to stop; index is the cell's
// position in its row for the workbook's reads. The block is ordered and
// 1-based. The number of cells visited.
template <class Visit>
int64_t WalkStoredCells(IFormulaCells* xls, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1,
                        int32_t row2, int32_t col2, TRowsLeftOut leftOut, Visit&& visit) {
  int64_t visited = 0;
  if (xls == nullptr) return 0;
  std::vector<std::pair<int32_t, int32_t>> filtered;
  for (int32_t sheet = sheet1; sheet <= sheet2; ++sheet) {
    const int32_t lastRow = std::min(row2, xls->GetRowCount(sheet));
    if (leftOut == TRowsLeftOut::Filtered) xls->GetFilteredRowSpans(sheet, filtered);
    for (int32_t row = row1; row <= lastRow; ++row) {
      if (leftOut == TRowsLeftOut::Hidden && xls->GetRowHidden(sheet, row)) continue;
      if (leftOut == TRowsLeftOut::Filtered && !filtered.empty() &&
          std::any_of(filtered.begin(), filtered.end(),
                      [row](const std::pair<int32_t, int32_t>& s) { return row >= s.first && row <= s.second; }) &&
          xls->GetRowHidden(sheet, row))
        continue;
      for (int32_t index = xls->ColToIndex(sheet, row, col2); index >= 1; --index) {
        const int32_t col = xls->ColFromIndex(sheet, row, index);
        if (col == 0 || col > col2) continue;
        if (col < col1) break;
        ++visited;
        if (!visit(sheet, row, col, index)) return visited;
      }
    }
  }
  return visited;
}

}  // namespace dedodiv
