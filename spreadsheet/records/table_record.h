#pragma once
// The TABLE record of a what-if data table: the table's result range, its
// one or two input cells and flags, read and written as the 16-byte BIFF8
// body, and kept right when ranges are inserted, copied or moved.
//
// Coordinates are 0-based. A deleted input cell has both coordinates -1 and
// its deleted bit set; input cells that leave the sheet become deleted,
// while a table range that would leave it raises. A move refuses only a
// table range that the moved range cuts through, not one it misses.

#include <cstdint>
#include <span>
#include <vector>

#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TTableRecord {
 public:
  static constexpr int32_t RecordId = 0x0236;
  static constexpr int32_t CellInputIsRowBit = 0x0004;
  static constexpr int32_t Has2EntriesBit = 0x0008;
  static constexpr int32_t Deleted1Bit = 0x0010;
  static constexpr int32_t Deleted2Bit = 0x0020;

  static TTableRecord Create(int32_t optionFlags, int32_t firstRow, int32_t firstCol, int32_t lastRow,
                             int32_t lastCol, int32_t rwInpRw, int32_t colInpRw, int32_t rwInpCol,
                             int32_t colInpCol);
  // Raises ErrExcelInvalid for a body shorter than 16 bytes.
  static TTableRecord CreateFromBiff8(std::span<const uint8_t> body);
  // The 16-byte body; inputs that are deleted or outside the BIFF8 sheet are
  // written as 0xFFFF with their deleted bit set in the written option word.
  std::vector<uint8_t> SaveBody() const;

  bool IsDeleted1() const { return ColInpRw < 0; }
  bool IsDeleted2() const { return ColInpCol < 0; }
  bool Has2Entries() const { return (OptionFlags & Has2EntriesBit) != 0; }
  bool CellInputIsRow() const { return (OptionFlags & CellInputIsRowBit) != 0; }
  // What the printer needs to write TABLE(...).
  TTableFormulaInputs PrintInputs() const { return {static_cast<uint16_t>(OptionFlags), RwInpRw, ColInpRw, RwInpCol, ColInpCol}; }

  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset);
  // rowCount (colCount) copies of the range's rows (columns) inserted at it.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol);

  int32_t Id = RecordId;
  int32_t OptionFlags = 0;
  int32_t FirstRow = 0;
  int32_t LastRow = 0;
  int32_t FirstCol = 0;
  int32_t LastCol = 0;
  int32_t RwInpRw = 0;
  int32_t ColInpRw = 0;
  int32_t RwInpCol = 0;
  int32_t ColInpCol = 0;

 private:
  void MoveInput(int32_t& row, int32_t& col, int32_t deletedBit, int32_t rowDelta, int32_t colDelta);
};

}  // namespace dedodiv
