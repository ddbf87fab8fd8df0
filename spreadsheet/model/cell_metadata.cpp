// Cells' metadata references following their cells: each change rebuilds
// the map, since keys move.

#include "spreadsheet/model/cell_metadata.h"

#include <vector>

#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

void TXlsxCellMetadataList::Set(int32_t row, int32_t col, TXlsxCellMetadataRef ref) {
  if (ref.Empty())
    FCells.erase({row, col});
  else
    FCells[{row, col}] = ref;
}

const TXlsxCellMetadataRef* TXlsxCellMetadataList::Find(int32_t row, int32_t col) const {
  if (FCells.empty()) return nullptr;
  const auto found = FCells.find({row, col});
  return found == FCells.end() ? nullptr : &found->second;
}

bool TXlsxCellMetadataList::HasValueMetadata() const {
  for (const auto& entry : FCells)
    if (entry.second.Vm != 0) return true;
  return false;
}

void TXlsxCellMetadataList::ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount) {
  if (FCells.empty() || block.IsNull() || (rowCount == 0 && colCount == 0)) return;
  // The lines moved: a block's height (width) per count.
  const int64_t rowShift = int64_t(rowCount) * block.RowCount();
  const int64_t colShift = int64_t(colCount) * block.ColCount();
  std::map<std::pair<int32_t, int32_t>, TXlsxCellMetadataRef> moved;
  for (const auto& [cell, ref] : FCells) {
    int64_t row = cell.first, col = cell.second;
    if (colShift != 0 && row >= block.Top && row <= block.Bottom && col >= block.Left) {
      if (colShift < 0 && col < block.Left - colShift) continue;  // inside the deleted columns
      col += colShift;
    } else if (rowShift != 0 && col >= block.Left && col <= block.Right && row >= block.Top) {
      if (rowShift < 0 && row < block.Top - rowShift) continue;  // inside the deleted rows
      row += rowShift;
    }
    if (row > TZozConsts::Max_Rows() || col > TZozConsts::Max_Columns()) continue;  // pushed off the sheet
    moved[{int32_t(row), int32_t(col)}] = ref;
  }
  FCells = std::move(moved);
}

void TXlsxCellMetadataList::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol) {
  if (FCells.empty() || range.IsNull()) return;
  const int64_t dr = int64_t(newRow) - range.Top, dc = int64_t(newCol) - range.Left;
  if (dr == 0 && dc == 0) return;
  std::vector<std::pair<std::pair<int32_t, int32_t>, TXlsxCellMetadataRef>> moving;
  for (auto it = FCells.begin(); it != FCells.end();) {
    const auto [row, col] = it->first;
    if (row >= range.Top && row <= range.Bottom && col >= range.Left && col <= range.Right) {
      moving.push_back(*it);
      it = FCells.erase(it);
    } else {
      ++it;
    }
  }
  // What stood where the range lands is overwritten.
  ClearRange(TXlsCellRange::Create(int32_t(range.Top + dr), int32_t(range.Left + dc), int32_t(range.Bottom + dr),
                                   int32_t(range.Right + dc)));
  for (const auto& [cell, ref] : moving) {
    const int64_t row = cell.first + dr, col = cell.second + dc;
    if (row < 0 || col < 0 || row > TZozConsts::Max_Rows() || col > TZozConsts::Max_Columns()) continue;
    FCells[{int32_t(row), int32_t(col)}] = ref;
  }
}

void TXlsxCellMetadataList::ClearRange(const TXlsCellRange& range) {
  if (FCells.empty() || range.IsNull()) return;
  for (auto it = FCells.begin(); it != FCells.end();) {
    const auto [row, col] = it->first;
    if (row >= range.Top && row <= range.Bottom && col >= range.Left && col <= range.Right)
      it = FCells.erase(it);
    else
      ++it;
  }
}

}  // namespace dedodiv
