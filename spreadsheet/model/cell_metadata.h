#pragma once
// The cells of a sheet that point into the workbook's metadata part: "cm"
// (cell metadata, as a dynamic-array formula has) and "vm" (value
// metadata, as a picture placed in a cell has: without it the cell's value
// is only its cached error). The indices are kept as read and written back
// on the same cells, which move with rows and columns inserted, deleted
// and moved; the metadata part and the rich-value parts it points to are
// carried whole with the workbook (TXlsxKeptParts::WorkbookParts).

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

struct TXlsxCellMetadataRef {
  uint32_t Cm = 0;  // 1-based index into the cell metadata; 0 for none
  uint32_t Vm = 0;  // 1-based index into the value metadata; 0 for none
  bool Empty() const { return Cm == 0 && Vm == 0; }
  friend bool operator==(const TXlsxCellMetadataRef&, const TXlsxCellMetadataRef&) = default;
};

class TXlsxCellMetadataList {
 public:
  // Rows and columns 0-based. An empty reference removes the cell's.
  void Set(int32_t row, int32_t col, TXlsxCellMetadataRef ref);
  // The cell's reference; null for none.
  const TXlsxCellMetadataRef* Find(int32_t row, int32_t col) const;
  bool Empty() const { return FCells.empty(); }
  // Whether a cell points into the value metadata (holds a picture).
  bool HasValueMetadata() const;
  int32_t Count() const { return static_cast<int32_t>(FCells.size()); }

  // The cells follow a block inserted (counts > 0) or deleted (counts < 0)
  // the given number of times, as the sheet's cells do: cells of the rows
  // (columns) the block spans at or after it move; cells inside deleted
  // lines, or pushed off the sheet, go.
  void ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount);
  // The cells of the range move by the offset to (newRow, newCol); cells
  // they land on lose theirs.
  void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol);
  // Cells of the range lose theirs (the cells were cleared).
  void ClearRange(const TXlsCellRange& range);

 private:
  std::map<std::pair<int32_t, int32_t>, TXlsxCellMetadataRef> FCells;
};

}  // namespace dedodiv
