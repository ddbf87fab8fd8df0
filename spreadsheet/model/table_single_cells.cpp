// Single cells bound to an XML map: copies and the shifting of their
// addresses.

#include "spreadsheet/model/table_single_cells.h"

#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {

// A line at `pos` (0-based) after `count` times `size` lines are inserted
// at `first` (deleted for a negative count); -1 when it was deleted.
int64_t ShiftLine(int32_t pos, int32_t first, int32_t size, int32_t count) {
  if (pos < first) return pos;
  const int64_t lines = int64_t(count) * size;
  if (lines < 0 && pos < first - lines) return -1;
  return pos + lines;
}

}  // namespace

std::unique_ptr<TTableSingleCell> TTableSingleCell::Clone(int32_t newId) const {
  auto copy = std::make_unique<TTableSingleCell>(*this);
  copy->Id = newId;
  return copy;
}

bool TTableSingleCell::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
  int64_t row = Address.Row() - 1;
  int64_t col = Address.Col() - 1;
  if (rowCount != 0 && col >= range.Left && col <= range.Right)
    row = ShiftLine(int32_t(row), range.Top, range.RowCount(), rowCount);
  if (colCount != 0 && row >= range.Top && row <= range.Bottom)
    col = ShiftLine(int32_t(col), range.Left, range.ColCount(), colCount);
  if (row < 0 || col < 0 || row > TZozConsts::Max_Rows() || col > TZozConsts::Max_Columns()) return false;
  Address = TCellAddress::Create(int32_t(row) + 1, int32_t(col) + 1);
  return true;
}

void TTableSingleCellList::CopyTo(TTableSingleCellList& dest, const std::function<int32_t()>& nextId) const {
  dest.Attributes = Attributes;
  for (const auto& cell : FList) dest.FList.push_back(cell->Clone(nextId()));
}

void TTableSingleCellList::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
  for (size_t i = FList.size(); i-- > 0;)
    if (!FList[i]->ArrangeInsertRange(range, rowCount, colCount)) FList.erase(FList.begin() + long(i));
}

}  // namespace dedodiv
