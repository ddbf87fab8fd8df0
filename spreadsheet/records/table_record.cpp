// The TABLE record body and its range arithmetic.

#include "spreadsheet/records/table_record.h"

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {

constexpr int32_t kBiff8MaxRow = 65535;
constexpr int32_t kBiff8MaxCol = 255;

void IncRow(int32_t& row, int32_t delta) {
  const int64_t r = static_cast<int64_t>(row) + delta;
  if (r < 0 || r > TZozConsts::Max_Rows())
    XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {r + 1, TZozConsts::Max_Rows() + 1});
  row = static_cast<int32_t>(r);
}

void IncCol(int32_t& col, int32_t delta) {
  const int64_t c = static_cast<int64_t>(col) + delta;
  if (c < 0 || c > TZozConsts::Max_Columns())
    XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {c + 1, TZozConsts::Max_Columns() + 1});
  col = static_cast<int32_t>(c);
}

bool Between(int32_t v, int32_t a, int32_t b) { return v >= a && v <= b; }

}  // namespace

TTableRecord TTableRecord::Create(int32_t optionFlags, int32_t firstRow, int32_t firstCol, int32_t lastRow,
                                  int32_t lastCol, int32_t rwInpRw, int32_t colInpRw, int32_t rwInpCol,
                                  int32_t colInpCol) {
  TTableRecord r;
  r.OptionFlags = optionFlags;
  r.FirstRow = firstRow;
  r.FirstCol = firstCol;
  r.LastRow = lastRow;
  r.LastCol = lastCol;
  r.RwInpRw = rwInpRw;
  r.ColInpRw = colInpRw;
  r.RwInpCol = rwInpCol;
  r.ColInpCol = colInpCol;
  return r;
}

TTableRecord TTableRecord::CreateFromBiff8(std::span<const uint8_t> body) {
  if (body.size() < 16) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TTableRecord r;
  r.FirstRow = BitConverter::ToUInt16(body, 0);
  r.LastRow = BitConverter::ToUInt16(body, 2);
  r.FirstCol = body[4];
  r.LastCol = body[5];
  r.OptionFlags = BitConverter::ToUInt16(body, 6) & ~0x0002;
  r.RwInpRw = BitConverter::ToUInt16(body, 8);
  r.ColInpRw = BitConverter::ToUInt16(body, 10);
  r.RwInpCol = BitConverter::ToUInt16(body, 12);
  r.ColInpCol = BitConverter::ToUInt16(body, 14);
  auto check = [&r](int32_t& row, int32_t& col, int32_t bit) {
    if (col > kBiff8MaxCol || col < 0 || (r.OptionFlags & bit) != 0) {
      row = -1;
      col = -1;
      r.OptionFlags |= bit;
    }
  };
  check(r.RwInpRw, r.ColInpRw, Deleted1Bit);
  check(r.RwInpCol, r.ColInpCol, Deleted2Bit);
  return r;
}

std::vector<uint8_t> TTableRecord::SaveBody() const {
  if (FirstRow < 0 || LastRow > kBiff8MaxRow || LastRow < 0 || FirstRow > kBiff8MaxRow)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {(FirstRow > LastRow ? FirstRow : LastRow) + 1, kBiff8MaxRow + 1});
  if (FirstCol < 0 || LastCol > kBiff8MaxCol || LastCol < 0 || FirstCol > kBiff8MaxCol)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {(FirstCol > LastCol ? FirstCol : LastCol) + 1, kBiff8MaxCol + 1});
  std::vector<uint8_t> b(16, 0);
  int32_t options = OptionFlags;
  auto input = [&options](int32_t row, int32_t col, int32_t bit, int32_t& outRow, int32_t& outCol) {
    if (row < 0 || row > kBiff8MaxRow || col < 0 || col > kBiff8MaxCol || (options & bit) != 0) {
      outRow = 0xFFFF;
      outCol = 0xFFFF;
      options |= bit;
    } else {
      outRow = row;
      outCol = col;
    }
  };
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  input(RwInpRw, ColInpRw, Deleted1Bit, r1, c1);
  input(RwInpCol, ColInpCol, Deleted2Bit, r2, c2);
  BitOps::SetWord(b, 0, FirstRow);
  BitOps::SetWord(b, 2, LastRow);
  b[4] = static_cast<uint8_t>(FirstCol);
  b[5] = static_cast<uint8_t>(LastCol);
  BitOps::SetWord(b, 6, options);
  BitOps::SetWord(b, 8, r1);
  BitOps::SetWord(b, 10, c1);
  BitOps::SetWord(b, 12, r2);
  BitOps::SetWord(b, 14, c2);
  return b;
}

void TTableRecord::MoveInput(int32_t& row, int32_t& col, int32_t deletedBit, int32_t rowDelta, int32_t colDelta) {
  if (col < 0 || (OptionFlags & deletedBit) != 0) return;
  const int64_t r = static_cast<int64_t>(row) + rowDelta;
  const int64_t c = static_cast<int64_t>(col) + colDelta;
  if (r < 0 || r > TZozConsts::Max_Rows() || c < 0 || c > TZozConsts::Max_Columns()) {
    row = -1;
    col = -1;
    OptionFlags |= deletedBit;
    return;
  }
  row = static_cast<int32_t>(r);
  col = static_cast<int32_t>(c);
}

void TTableRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset) {
  IncRow(FirstRow, rowOffset);
  IncRow(LastRow, rowOffset);
  IncCol(FirstCol, colOffset);
  IncCol(LastCol, colOffset);
  MoveInput(RwInpRw, ColInpRw, Deleted1Bit, rowOffset, colOffset);
  MoveInput(RwInpCol, ColInpCol, Deleted2Bit, rowOffset, colOffset);
}

void TTableRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
  const int32_t n = rowCount * (range.Bottom - range.Top + 1);
  const int32_t m = colCount * (range.Right - range.Left + 1);
  if (n != 0 && Between(FirstCol, range.Left, range.Right) && Between(LastCol, range.Left, range.Right)) {
    if (FirstRow >= range.Top) IncRow(FirstRow, n);
    if (LastRow >= range.Top) IncRow(LastRow, n);
  }
  if (m != 0 && Between(FirstRow, range.Top, range.Bottom) && Between(LastRow, range.Top, range.Bottom)) {
    if (FirstCol >= range.Left) IncCol(FirstCol, m);
    if (LastCol >= range.Left) IncCol(LastCol, m);
  }
  auto input = [&](int32_t& row, int32_t& col, int32_t bit) {
    if (col < 0) return;
    if (n != 0 && Between(col, range.Left, range.Right) && row >= range.Top) MoveInput(row, col, bit, n, 0);
    if (col < 0) return;
    if (m != 0 && Between(row, range.Top, range.Bottom) && col >= range.Left) MoveInput(row, col, bit, 0, m);
  };
  input(RwInpRw, ColInpRw, Deleted1Bit);
  input(RwInpCol, ColInpCol, Deleted2Bit);
}

void TTableRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol) {
  const int32_t dr = newRow - range.Top;
  const int32_t dc = newCol - range.Left;
  const bool inside = FirstRow >= range.Top && LastRow <= range.Bottom && FirstCol >= range.Left &&
                      LastCol <= range.Right;
  const bool overlaps = FirstRow <= range.Bottom && LastRow >= range.Top && FirstCol <= range.Right &&
                        LastCol >= range.Left;
  if (inside) {
    IncRow(FirstRow, dr);
    IncRow(LastRow, dr);
    IncCol(FirstCol, dc);
    IncCol(LastCol, dc);
  } else if (overlaps) {
    XlsMessages::ThrowException(TXlsErr::ErrCantMovePartOfTable);
  }
  auto input = [&](int32_t& row, int32_t& col, int32_t bit) {
    if (col >= 0 && Between(row, range.Top, range.Bottom) && Between(col, range.Left, range.Right))
      MoveInput(row, col, bit, dr, dc);
  };
  input(RwInpRw, ColInpRw, Deleted1Bit);
  input(RwInpCol, ColInpCol, Deleted2Bit);
}

}  // namespace dedodiv
