#pragma once
// One cell, optionally on a named sheet, with a flag per coordinate telling
// whether it is absolute; and the shared rules for cell-reference text: A1
// and R1C1 notation, the quoting of sheet names, reserved names and column
// letters.
//
// Coordinates are 1-based. The public readers (TrySetCellRef, Set_CellRef,
// Create(text)) only accept cells that lie on the sheet; the low-level R1C1
// readers (ReadR1C1Ref, ReadRowOrCol) do not test absolute numbers against
// the sheet, as the formula parser tests them itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

using UString = std::u16string;

class TCellAddress {
 public:
  // The null address: no sheet, row and column 0, IsNull true.
  TCellAddress() = default;

  static TCellAddress Empty() { return TCellAddress(); }
  // No sheet, both coordinates relative. Values are stored unchecked.
  static TCellAddress Create(int32_t row, int32_t col);
  static TCellAddress Create(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);
  static TCellAddress Create(const UString& sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);
  // Reads A1 text with an optional sheet; raises ErrInvalidRef when it is no cell.
  static TCellAddress Create(const UString& cellRef);

  bool IsNull() const { return !FHasValue; }
  bool HasValue() const { return FHasValue; }

  const UString& Get_Sheet() const { return FSheet; }
  const UString& Sheet() const { return FSheet; }
  void Set_Sheet(const UString& value) { FSheet = value; }
  int32_t Get_Row() const { return FRow; }
  int32_t Row() const { return FRow; }
  // Accepts 0 to the row count; else raises ErrInvalidRow and keeps the row.
  void Set_Row(int32_t value);
  int32_t Get_Col() const { return FCol; }
  int32_t Col() const { return FCol; }
  // Accepts 0 to the column count; else raises ErrInvalidColumn and keeps the column.
  void Set_Col(int32_t value);
  bool Get_RowAbsolute() const { return FRowAbsolute; }
  bool RowAbsolute() const { return FRowAbsolute; }
  void Set_RowAbsolute(bool value) { FRowAbsolute = value; }
  bool Get_ColAbsolute() const { return FColAbsolute; }
  bool ColAbsolute() const { return FColAbsolute; }
  void Set_ColAbsolute(bool value) { FColAbsolute = value; }

  // A1 text: quoted sheet and "!" when there is a sheet, then "$" signs,
  // column letters and row.
  UString Get_CellRef() const;
  UString CellRef() const { return Get_CellRef(); }
  // Raises ErrInvalidRef with the text when it is no A1 cell reference.
  void Set_CellRef(const UString& value);
  // The quoted sheet followed by "!", or empty without a sheet.
  UString GetSheetRef() const;
  // R1C1 text relative to the cell (cellRow, cellCol), both 0-based.
  UString CellRefR1C1(int32_t cellRow, int32_t cellCol) const;

  // Equal when row, column, both flags and sheet (case-sensitive) are equal;
  // the has-value state takes no part.
  bool Equals(const TCellAddress& other) const;
  friend bool operator==(const TCellAddress& a, const TCellAddress& b) { return a.Equals(b); }
  friend bool operator!=(const TCellAddress& a, const TCellAddress& b) { return !a.Equals(b); }
  int32_t GetHashCode() const;

  // --- Readers. They return false for malformed text and never raise,
  // except at the formula length limit. A failed read leaves the address
  // non-null with unspecified coordinates.

  // A1 text with an optional sheet.
  bool TrySetCellRef(const UString& cellRef);
  // A1 or R1C1 text; relative R1C1 parts count from the 1-based cell
  // (currentRow, currentCol). Whole rows or columns («R3», «C2») fail here.
  bool TrySetCellRef(const UString& cellRef, TReferenceStyle referenceStyle, int32_t currentRow, int32_t currentCol);
  // The full form. With allowPartialR1C1Match, text may follow an R1C1
  // reference; fullyParsed is true when nothing but blanks does. An R1C1
  // reference without a column part succeeds with isFullRowRange set (column
  // -1), one without a row part with isFullColRange set (row -1). A1 text
  // leaves the three flags false.
  bool TrySetCellRef(const UString& cellRef, TReferenceStyle referenceStyle, int32_t currentRow, int32_t currentCol,
                     bool allowPartialR1C1Match, bool& isFullRowRange, bool& isFullColRange, bool& fullyParsed);

  // Splits off the sheet part into the address; false when it is malformed.
  bool ParseSheet(const UString& cellRef, UString& rest);
  // The sheet before the first "!" (unquoted) and the text after it. Fails on
  // an unterminated quote and on text after a closing apostrophe.
  static bool TryParseSheet(const UString& cellRef, UString& sheet, UString& rest);
  // A sheet text without quotes, or quoted with doubled inner apostrophes.
  // Unquoted text is cut at its last "!" (kept whole when there is none or it
  // stands first) and `position` is that "!"; quoted text gives the name and
  // the position after its closing apostrophe, whatever follows. Fails for an
  // empty text and for a quote that is never closed.
  static bool TryUnquote(const UString& sheetName, UString& unquoted, int32_t& position);

  // The rest after the sheet, in A1 notation.
  bool ParseA1Address(const UString& rest);
  // Letters from strStart as a 1-based column; returns the position after
  // them, or -1. With allowAbsolute, "$" among the letters is skipped.
  static int32_t ReadSimpleCol(std::u16string_view cellRef, int32_t strStart, bool allowAbsolute, int32_t& column);
  // Digits from strStart to the end as a 1-based row; returns the end, or -1.
  static int32_t ReadSimpleRow(std::u16string_view cellRef, int32_t strStart, int32_t& row);

  // The rest after the sheet, in R1C1 notation; currentRow/currentCol 1-based.
  bool ParseR1C1Address(const UString& rest, int32_t currentRow, int32_t currentCol, bool allowPartialR1C1Match,
                        bool& isFullRowRange, bool& isFullColRange, bool& fullyParsed);
  // One R1C1 reference at `position`; currentRow/currentCol are 0-based. An
  // absent part leaves its coordinate -1; absolute numbers are not tested
  // against the sheet. False when both parts are absent.
  static bool ReadR1C1Ref(std::u16string_view text, int32_t& position, bool forceAbs, int32_t currentRow,
                          int32_t currentCol, bool& rowAbs, bool& colAbs, int32_t& row, int32_t& col,
                          bool& isFullRowRange, bool& isFullColRange, int32_t maxFormulaLen);
  // One part ("R" or "C", as `rc`) of an R1C1 reference.
  static bool ReadRowOrCol(std::u16string_view text, int32_t& position, char16_t rc, int32_t& rowOrCol,
                           int32_t maxRowOrCol, bool& localRowColAbs, int32_t currentRowOrCol, int32_t maxFormulaLen);

  // False at or past the end, else the character at the 0-based position.
  static bool PeekChar(int32_t parsePos, std::u16string_view text, char16_t& ch);
  // Advances by one; raises ErrFormulaTooLong when the position reaches maxFormulaLen.
  static void NextCharPc(int32_t& position, std::u16string_view text, int32_t maxFormulaLen);
  // Advances only while inside the text, with the same limit.
  static void NextChar(int32_t& position, std::u16string_view text, int32_t maxFormulaLen);

  // --- Writers shared by the whole system.

  // Column letters in bijective base 26 (1 «A», 27 «AA», 16384 «XFD»);
  // empty for 0 or less.
  static UString EncodeColumn(int32_t column);
  // The sheet name as it must appear in a reference: unchanged when it is a
  // plain name, else in apostrophes with inner apostrophes doubled.
  static UString QuoteSheet(const UString& sheetName);
  // "R" part "C" part; cellRow/cellCol are the 0-based cell holding the formula.
  static UString GetR1C1Ref(int32_t row, int32_t col, int32_t cellRow, int32_t cellCol, bool rowAbs, bool colAbs);
  static UString GetR1SimpleRef(int32_t rowCol, int32_t cellRowCol, bool abs);

  // True for names that read as a cell reference in A1 or R1C1, for "R"/"C"
  // and for TRUE/FALSE in any case.
  static bool NameIsReserved(const UString& name);
  static bool NameIsReserved(const UString& name, bool checkOnlyOneRefMode, TReferenceStyle refStyle);

 private:
  // The readers without the test that the cell lies on the sheet.
  bool TrySetCellRefUnchecked(const UString& cellRef, TReferenceStyle referenceStyle, int32_t currentRow,
                              int32_t currentCol, bool allowPartialR1C1Match, bool& isFullRowRange,
                              bool& isFullColRange, bool& fullyParsed);

  UString FSheet;
  int32_t FRow = 0;
  int32_t FCol = 0;
  bool FRowAbsolute = false;
  bool FColAbsolute = false;
  bool FHasValue = false;
};

}  // namespace dedodiv

template <>
struct std::hash<dedodiv::TCellAddress> {
  size_t operator()(const dedodiv::TCellAddress& a) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(a.GetHashCode()));
  }
};
