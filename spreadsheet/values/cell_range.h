#pragma once
// Value records that describe rectangles of cells: the range every API call
// passes around (TXlsCellRange), a range over a span of sheets of a
// workbook file (TXls3DRange), a pair of address corners, a cell of a linked
// workbook, a hash key of one cell and a run of columns.
//
// A TXlsCellRange carries 1-based coordinates on the public API and 0-based
// ones inside the model (Inc and Dec convert). Nothing normalises a range:
// text «B2:A1» reads as Top 2, Bottom 1.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

struct TXlsCellRange {
  bool HasValue = false;
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Bottom = 0;
  int32_t Right = 0;

  static TXlsCellRange Create(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    TXlsCellRange r;
    r.HasValue = true;
    r.Top = top;
    r.Left = left;
    r.Bottom = bottom;
    r.Right = right;
    return r;
  }
  // All coordinates 0, with a value.
  static TXlsCellRange Create() { return Create(0, 0, 0, 0); }
  // Reads A1 range text (Set_CellRef).
  static TXlsCellRange Create(const UString& rangeDef);
  // No value, all coordinates -1.
  static TXlsCellRange Null();
  // The whole sheet, 1-based.
  static TXlsCellRange FullRange();

  bool IsNull() const { return !HasValue; }
  int32_t Get_RowCount() const { return Bottom - Top + 1; }
  int32_t RowCount() const { return Get_RowCount(); }
  int32_t Get_ColCount() const { return Right - Left + 1; }
  int32_t ColCount() const { return Get_ColCount(); }
  // A range with a value, one row high and one column wide.
  bool IsOneCell() const { return HasValue && Top == Bottom && Left == Right; }

  // Rows and columns swapped.
  TXlsCellRange Transpose() const;
  // A copy of the same size whose top-left corner is (newTopRow, newLeftCol).
  TXlsCellRange Offset(int32_t newTopRow, int32_t newLeftCol) const;
  // Offset to the destination; whole columns (ShiftColRight) start at row 0,
  // whole rows (ShiftRowDown) at column 0.
  TXlsCellRange OffsetForIns(int32_t destRow, int32_t destCol, TZozInsertMode insertMode) const;
  bool HasRow(int32_t row) const { return Top <= row && row <= Bottom; }
  bool HasCol(int32_t col) const { return Left <= col && col <= Right; }
  bool Contains(int32_t row, int32_t col) const { return HasRow(row) && HasCol(col); }
  // Copies with every coordinate one lower or higher; HasValue stays.
  TXlsCellRange Dec() const;
  TXlsCellRange Inc() const;
  // Smallest Top and smallest Left over the ranges (plus 1 with resultBase1);
  // no ranges give 1, 1 (resultBase1) or 0, 0.
  static TCellAddress CalcTopCell(std::span<const TXlsCellRange> ranges, bool resultBase1);

  // A1 text of the corners: «B2:C5», or «B2» for one cell.
  UString Get_CellRef() const;
  UString CellRef() const { return Get_CellRef(); }
  // Reads A1 range text without a sheet part («A1:C3», «$B$2», «A:B», «3:1»);
  // raises ErrInvalidRange for an empty text and ErrInvalidRef otherwise.
  void Set_CellRef(const UString& value);

  bool Equals(const TXlsCellRange& other) const {
    return HasValue == other.HasValue && Top == other.Top && Left == other.Left && Bottom == other.Bottom &&
           Right == other.Right;
  }
  friend bool operator==(const TXlsCellRange& a, const TXlsCellRange& b) { return a.Equals(b); }
  friend bool operator!=(const TXlsCellRange& a, const TXlsCellRange& b) { return !a.Equals(b); }
  int32_t GetHashCode() const;
};

// A rectangle over the sheets Sheet1..Sheet2 of a workbook file (empty file
// name: the current workbook).
struct TXls3DRange {
  bool HasValue = false;
  UString FileName;
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Bottom = 0;
  int32_t Right = 0;
  int32_t Sheet1 = 0;
  int32_t Sheet2 = 0;

  static TXls3DRange Create(int32_t sheet1, int32_t sheet2, int32_t top, int32_t left, int32_t bottom, int32_t right);
  static TXls3DRange Create(const UString& fileName, int32_t sheet1, int32_t sheet2, int32_t top, int32_t left,
                            int32_t bottom, int32_t right);
  // All fields zero or empty, no value.
  static TXls3DRange Null() { return TXls3DRange(); }
  bool IsNull() const { return !HasValue; }

  // One cell on one sheet.
  bool IsOneCell() const { return HasValue && Top == Bottom && Left == Right && Sheet1 == Sheet2; }

  bool Equals(const TXls3DRange& other) const;
  friend bool operator==(const TXls3DRange& a, const TXls3DRange& b) { return a.Equals(b); }
  friend bool operator!=(const TXls3DRange& a, const TXls3DRange& b) { return !a.Equals(b); }
  int32_t GetHashCode() const;
};

// Two address corners, as form controls hold their linked ranges.
class TCellAddressRange {
 public:
  // Both corners null.
  TCellAddressRange() = default;
  // Through the setters: a null corner raises ErrNullParameter.
  static TCellAddressRange Create(const TCellAddress& topLeft, const TCellAddress& bottomRight);
  static TCellAddressRange Null() { return TCellAddressRange(); }

  const TCellAddress& Get_TopLeft() const { return FTopLeft; }
  const TCellAddress& TopLeft() const { return FTopLeft; }
  void Set_TopLeft(const TCellAddress& value);
  const TCellAddress& Get_BottomRight() const { return FBottomRight; }
  const TCellAddress& BottomRight() const { return FBottomRight; }
  void Set_BottomRight(const TCellAddress& value);

  bool IsNull() const { return FTopLeft.IsNull() && FBottomRight.IsNull(); }
  bool HasValue() const { return !IsNull(); }
  // Corners on the sheet and in order (top-left not below or right of bottom-right).
  bool HasValidAddress() const;

  friend bool operator==(const TCellAddressRange& a, const TCellAddressRange& b) {
    return a.FTopLeft == b.FTopLeft && a.FBottomRight == b.FBottomRight;
  }
  friend bool operator!=(const TCellAddressRange& a, const TCellAddressRange& b) { return !(a == b); }

 private:
  TCellAddress FTopLeft;
  TCellAddress FBottomRight;
};

// A cell of a workbook in a workspace of linked files.
struct TCellAddressWithFileName {
  UString FileName;
  TCellAddress Address;

  static TCellAddressWithFileName Create(const UString& fileName, const TCellAddress& address) {
    return TCellAddressWithFileName{fileName, address};
  }
  friend bool operator==(const TCellAddressWithFileName& a, const TCellAddressWithFileName& b) {
    return a.FileName == b.FileName && a.Address == b.Address;
  }
  friend bool operator!=(const TCellAddressWithFileName& a, const TCellAddressWithFileName& b) { return !(a == b); }
};

// The key of hash sets and dictionaries of cells.
struct TCellRowAndCol {
  int32_t Row = 0;
  int32_t Col = 0;

  static TCellRowAndCol Create(int32_t row, int32_t col) { return TCellRowAndCol{row, col}; }
  friend bool operator==(const TCellRowAndCol& a, const TCellRowAndCol& b) { return a.Row == b.Row && a.Col == b.Col; }
  friend bool operator!=(const TCellRowAndCol& a, const TCellRowAndCol& b) { return !(a == b); }
  int32_t GetHashCode() const;
};

// Equality comparer of cell keys for the library's dictionaries.
class TCellRowAndColComparer final : public IEqualityComparer<TCellRowAndCol> {
 public:
  bool Equals(const TCellRowAndCol& l, const TCellRowAndCol& r) const override { return l == r; }
  int32_t GetHashCode(const TCellRowAndCol& value) const override { return value.GetHashCode(); }
  static std::shared_ptr<const TCellRowAndColComparer> Instance();
};

// A run of columns sharing one column-information entry (1-based columns).
struct TColumnBlock {
  // Bit of Options that hides the columns.
  static constexpr int32_t HiddenOption = 0x0001;

  int32_t FirstCol = 0;
  int32_t LastCol = 0;
  int32_t Width = 0;
  int32_t Options = 0;
  int32_t XF = 0;

  static TColumnBlock Create(int32_t firstCol, int32_t lastCol, int32_t width, int32_t options, int32_t xf) {
    return TColumnBlock{firstCol, lastCol, width, options, xf};
  }
  bool Get_Hidden() const { return (Options & HiddenOption) != 0; }
  bool Hidden() const { return Get_Hidden(); }
};

}  // namespace dedodiv

template <>
struct std::hash<dedodiv::TXlsCellRange> {
  size_t operator()(const dedodiv::TXlsCellRange& r) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(r.GetHashCode()));
  }
};

template <>
struct std::hash<dedodiv::TXls3DRange> {
  size_t operator()(const dedodiv::TXls3DRange& r) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(r.GetHashCode()));
  }
};

template <>
struct std::hash<dedodiv::TCellRowAndCol> {
  size_t operator()(const dedodiv::TCellRowAndCol& k) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(k.GetHashCode()));
  }
};
