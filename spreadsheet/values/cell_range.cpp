// Cell ranges, 3-D ranges and the small cell records around them.
//
// Range text is read through TReferenceText, without a workbook, so a
// TXlsCellRange never takes a sheet part; a failed read leaves the range as
// it was.

#include "spreadsheet/values/cell_range.h"

#include <algorithm>
#include <array>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/reference_text.h"

namespace dedodiv {

namespace {

// Drops the code units at or below U+0020 from both ends.
UString TrimBlanks(const UString& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

// --- TXlsCellRange

TXlsCellRange TXlsCellRange::Create(const UString& rangeDef) {
  TXlsCellRange r = Create();
  r.Set_CellRef(rangeDef);
  return r;
}

TXlsCellRange TXlsCellRange::Null() {
  TXlsCellRange r;
  r.HasValue = false;
  r.Top = r.Left = r.Bottom = r.Right = -1;
  return r;
}

TXlsCellRange TXlsCellRange::FullRange() {
  return Create(1, 1, TZozConsts::Max_Rows() + 1, TZozConsts::Max_Columns() + 1);
}

TXlsCellRange TXlsCellRange::Transpose() const {
  TXlsCellRange r = *this;
  r.Top = Left;
  r.Bottom = Right;
  r.Left = Top;
  r.Right = Bottom;
  return r;
}

TXlsCellRange TXlsCellRange::Offset(int32_t newTopRow, int32_t newLeftCol) const {
  TXlsCellRange r = *this;
  r.Top = newTopRow;
  r.Left = newLeftCol;
  r.Bottom = newTopRow + (Bottom - Top);
  r.Right = newLeftCol + (Right - Left);
  return r;
}

TXlsCellRange TXlsCellRange::OffsetForIns(int32_t destRow, int32_t destCol, TZozInsertMode insertMode) const {
  if (insertMode == TZozInsertMode::ShiftColRight) destRow = 0;
  if (insertMode == TZozInsertMode::ShiftRowDown) destCol = 0;
  return Offset(destRow, destCol);
}

TXlsCellRange TXlsCellRange::Dec() const {
  TXlsCellRange r = *this;
  --r.Top;
  --r.Left;
  --r.Bottom;
  --r.Right;
  return r;
}

TXlsCellRange TXlsCellRange::Inc() const {
  TXlsCellRange r = *this;
  ++r.Top;
  ++r.Left;
  ++r.Bottom;
  ++r.Right;
  return r;
}

TCellAddress TXlsCellRange::CalcTopCell(std::span<const TXlsCellRange> ranges, bool resultBase1) {
  const int32_t base = resultBase1 ? 1 : 0;
  if (ranges.empty()) return TCellAddress::Create(base, base);
  int32_t row = ranges[0].Top;
  int32_t col = ranges[0].Left;
  for (const TXlsCellRange& r : ranges) {
    row = std::min(row, r.Top);
    col = std::min(col, r.Left);
  }
  return TCellAddress::Create(row + base, col + base);
}

UString TXlsCellRange::Get_CellRef() const {
  UString first = TCellAddress::Create(Top, Left).Get_CellRef();
  if (Top == Bottom && Left == Right) return first;
  return first + u':' + TCellAddress::Create(Bottom, Right).Get_CellRef();
}

void TXlsCellRange::Set_CellRef(const UString& value) {
  if (value.empty()) TZozMessages::ThrowException(TZozErr::ErrInvalidRange, {u"null"});
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  TReferenceText::ParseCells(TrimBlanks(value), top, left, bottom, right);
  Top = top;
  Left = left;
  Bottom = bottom;
  Right = right;
}

int32_t TXlsCellRange::GetHashCode() const {
  return HashCoder::GetHash(static_cast<int32_t>(HasValue), Left, Top, Right, Bottom);
}

// --- TXls3DRange

TXls3DRange TXls3DRange::Create(int32_t sheet1, int32_t sheet2, int32_t top, int32_t left, int32_t bottom,
                                int32_t right) {
  return Create(UString(), sheet1, sheet2, top, left, bottom, right);
}

TXls3DRange TXls3DRange::Create(const UString& fileName, int32_t sheet1, int32_t sheet2, int32_t top, int32_t left,
                                int32_t bottom, int32_t right) {
  TXls3DRange r;
  r.HasValue = true;
  r.FileName = fileName;
  r.Sheet1 = sheet1;
  r.Sheet2 = sheet2;
  r.Top = top;
  r.Left = left;
  r.Bottom = bottom;
  r.Right = right;
  return r;
}

bool TXls3DRange::Equals(const TXls3DRange& other) const {
  return HasValue == other.HasValue && FileName == other.FileName && Sheet1 == other.Sheet1 &&
         Sheet2 == other.Sheet2 && Top == other.Top && Left == other.Left && Bottom == other.Bottom &&
         Right == other.Right;
}

int32_t TXls3DRange::GetHashCode() const {
  const std::array<HashCoder::TValue, 8> values{
      HashCoder::TValue(HasValue), HashCoder::TValue(FileName), HashCoder::TValue(Sheet1),
      HashCoder::TValue(Sheet2),   HashCoder::TValue(Top),      HashCoder::TValue(Left),
      HashCoder::TValue(Bottom),   HashCoder::TValue(Right)};
  return HashCoder::GetHashObj(values);
}

// --- TCellAddressRange

TCellAddressRange TCellAddressRange::Create(const TCellAddress& topLeft, const TCellAddress& bottomRight) {
  TCellAddressRange r;
  r.Set_TopLeft(topLeft);
  r.Set_BottomRight(bottomRight);
  return r;
}

void TCellAddressRange::Set_TopLeft(const TCellAddress& value) {
  if (value.IsNull()) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {u"TopLeft"});
  FTopLeft = value;
}

void TCellAddressRange::Set_BottomRight(const TCellAddress& value) {
  if (value.IsNull()) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {u"BottomRight"});
  FBottomRight = value;
}

bool TCellAddressRange::HasValidAddress() const {
  return FTopLeft.Row() >= 1 && FTopLeft.Col() >= 1 && FBottomRight.Row() >= FTopLeft.Row() &&
         FBottomRight.Col() >= FTopLeft.Col() && FBottomRight.Row() <= TZozConsts::MaxRowCount() &&
         FBottomRight.Col() <= TZozConsts::MaxColCount();
}

// --- TCellRowAndCol

int32_t TCellRowAndCol::GetHashCode() const { return HashCoder::GetHash(Row, Col); }

std::shared_ptr<const TCellRowAndColComparer> TCellRowAndColComparer::Instance() {
  static const std::shared_ptr<const TCellRowAndColComparer> instance = std::make_shared<TCellRowAndColComparer>();
  return instance;
}

}  // namespace dedodiv
