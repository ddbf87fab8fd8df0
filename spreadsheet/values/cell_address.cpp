// Cell addresses and the text of cell references in A1 and R1C1 notation.
//
// Readers never raise for malformed text (only the formula length limit of
// NextCharPc/NextChar raises). The public readers refuse cells off the sheet
// and text left over after a reference or a quoted sheet name; the raw R1C1
// readers keep their wide results, which the formula parser and the
// reserved-name test rely on.

#include "spreadsheet/values/cell_address.h"

#include <array>
#include <charconv>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/reference_chars.h"

namespace dedodiv {

namespace {

using namespace reference_chars;

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Nothing but code units at or below U+0020 from `start` on.
bool OnlyBlanksFrom(std::u16string_view s, int32_t start) {
  for (size_t i = static_cast<size_t>(start); i < s.size(); ++i)
    if (s[i] > u' ') return false;
  return true;
}

bool EqualsIgnoreCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

int32_t Len(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

}  // namespace

// --- Construction and state

TCellAddress TCellAddress::Create(int32_t row, int32_t col) { return Create(UString(), row, col, false, false); }

TCellAddress TCellAddress::Create(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  return Create(UString(), row, col, rowAbsolute, colAbsolute);
}

TCellAddress TCellAddress::Create(const UString& sheet, int32_t row, int32_t col, bool rowAbsolute,
                                  bool colAbsolute) {
  TCellAddress a;
  a.FSheet = sheet;
  a.FRow = row;
  a.FCol = col;
  a.FRowAbsolute = rowAbsolute;
  a.FColAbsolute = colAbsolute;
  a.FHasValue = true;
  return a;
}

TCellAddress TCellAddress::Create(const UString& cellRef) {
  TCellAddress a;
  a.Set_CellRef(cellRef);
  return a;
}

void TCellAddress::Set_Row(int32_t value) {
  if (value < 0 || value > TZozConsts::Max_Rows() + 1) TZozMessages::ThrowException(TZozErr::ErrInvalidRow, {value});
  FRow = value;
}

void TCellAddress::Set_Col(int32_t value) {
  if (value < 0 || value > TZozConsts::Max_Columns() + 1)
    TZozMessages::ThrowException(TZozErr::ErrInvalidColumn, {value});
  FCol = value;
}

bool TCellAddress::Equals(const TCellAddress& other) const {
  return FRow == other.FRow && FCol == other.FCol && FRowAbsolute == other.FRowAbsolute &&
         FColAbsolute == other.FColAbsolute && FSheet == other.FSheet;
}

int32_t TCellAddress::GetHashCode() const {
  const std::array<HashCoder::TValue, 5> values{HashCoder::TValue(FRow), HashCoder::TValue(FCol),
                                                HashCoder::TValue(FRowAbsolute), HashCoder::TValue(FColAbsolute),
                                                HashCoder::TValue(FSheet)};
  return HashCoder::GetHashObj(values);
}

// --- Text out

UString TCellAddress::GetSheetRef() const {
  if (FSheet.empty()) return UString();
  return QuoteSheet(FSheet) + kSheetEnd;
}

UString TCellAddress::Get_CellRef() const {
  UString result = GetSheetRef();
  if (FColAbsolute) result += kAbsolute;
  result += EncodeColumn(FCol);
  if (FRowAbsolute) result += kAbsolute;
  result += IntToString(FRow);
  return result;
}

void TCellAddress::Set_CellRef(const UString& value) {
  if (!TrySetCellRef(value)) TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {value});
}

UString TCellAddress::CellRefR1C1(int32_t cellRow, int32_t cellCol) const {
  return GetSheetRef() + GetR1C1Ref(FRow, FCol, cellRow, cellCol, FRowAbsolute, FColAbsolute);
}

UString TCellAddress::EncodeColumn(int32_t column) {
  UString letters;
  int64_t n = column;
  while (n > 0) {
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return letters;
}

UString TCellAddress::GetR1C1Ref(int32_t row, int32_t col, int32_t cellRow, int32_t cellCol, bool rowAbs,
                                 bool colAbs) {
  return u"R" + GetR1SimpleRef(row, cellRow, rowAbs) + u"C" + GetR1SimpleRef(col, cellCol, colAbs);
}

UString TCellAddress::GetR1SimpleRef(int32_t rowCol, int32_t cellRowCol, bool abs) {
  if (abs) return IntToString(rowCol);
  const int64_t d = static_cast<int64_t>(rowCol) - cellRowCol - 1;
  if (d == 0) return UString();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, d).ptr;
  return kRelOpen + UString(digits, end) + kRelClose;
}

UString TCellAddress::QuoteSheet(const UString& sheetName) {
  if (sheetName.empty()) return sheetName;
  const int32_t n = Len(sheetName);
  bool needsQuote = false;
  bool startsWithBracket = false;
  bool bracketEnded = false;
  auto plain = [](char16_t c) { return IsAsciiLetter(c) || c == u'_' || c == u'\\'; };
  for (int32_t i = 0; i < n; ++i) {
    const char16_t c = sheetName[static_cast<size_t>(i)];
    if (plain(c)) continue;
    if (i == 0) {
      if (c == kBookOpen) {
        startsWithBracket = true;
        continue;
      }
      needsQuote = true;
      break;
    }
    if (IsAsciiDigit(c) || c == u'?' || c == u'.') continue;
    if (c == kBookClose && startsWithBracket && !bracketEnded) {
      bracketEnded = true;
      if (i + 1 < n && !plain(sheetName[static_cast<size_t>(i + 1)])) needsQuote = true;
      continue;
    }
    needsQuote = true;
    break;
  }
  if (startsWithBracket && !bracketEnded) needsQuote = true;
  if (!needsQuote && NameIsReserved(sheetName)) needsQuote = true;
  if (!needsQuote) return sheetName;

  UString quoted(1, kQuote);
  for (char16_t c : sheetName) {
    if (c == kQuote) quoted += kQuote;
    quoted += c;
  }
  quoted += kQuote;
  return quoted;
}

// --- Reserved names

bool TCellAddress::NameIsReserved(const UString& name) { return NameIsReserved(name, false, TReferenceStyle::A1); }

bool TCellAddress::NameIsReserved(const UString& name, bool checkOnlyOneRefMode, TReferenceStyle refStyle) {
  if (!checkOnlyOneRefMode || refStyle == TReferenceStyle::A1) {
    TCellAddress a;
    if (a.TrySetCellRef(name, TReferenceStyle::A1, 0, 0)) return true;
  }
  if (!checkOnlyOneRefMode || refStyle == TReferenceStyle::R1C1) {
    TCellAddress a;
    bool fullRow = false, fullCol = false, fullyParsed = false;
    if (a.TrySetCellRefUnchecked(name, TReferenceStyle::R1C1, -1, -1, true, fullRow, fullCol, fullyParsed)) {
      const int32_t maxCount = TZozConsts::MaxRowCount();
      if (fullyParsed && a.FRow == -1 && a.FCol == -1) return true;
      if (fullCol && a.FCol >= 1 && a.FCol <= maxCount) return true;
      if (!fullCol && a.FRow >= 1 && a.FRow <= maxCount) return true;
    }
    if (name == u"R" || name == u"r" || name == u"C" || name == u"c") return true;
  }
  return EqualsIgnoreCaseAscii(name, u"true") || EqualsIgnoreCaseAscii(name, u"false");
}

// --- Text in

bool TCellAddress::TrySetCellRef(const UString& cellRef) { return TrySetCellRef(cellRef, TReferenceStyle::A1, 0, 0); }

bool TCellAddress::TrySetCellRef(const UString& cellRef, TReferenceStyle referenceStyle, int32_t currentRow,
                                 int32_t currentCol) {
  bool fullRow = false, fullCol = false, fullyParsed = false;
  if (!TrySetCellRef(cellRef, referenceStyle, currentRow, currentCol, false, fullRow, fullCol, fullyParsed))
    return false;
  // Without the flags a caller could not tell a whole row or column from a cell.
  return !fullRow && !fullCol;
}

bool TCellAddress::TrySetCellRef(const UString& cellRef, TReferenceStyle referenceStyle, int32_t currentRow,
                                 int32_t currentCol, bool allowPartialR1C1Match, bool& isFullRowRange,
                                 bool& isFullColRange, bool& fullyParsed) {
  if (!TrySetCellRefUnchecked(cellRef, referenceStyle, currentRow, currentCol, allowPartialR1C1Match, isFullRowRange,
                              isFullColRange, fullyParsed))
    return false;
  // A part that was read must name a row or column of the sheet.
  if (!isFullColRange && (FRow < 1 || FRow > TZozConsts::MaxRowCount())) return false;
  if (!isFullRowRange && (FCol < 1 || FCol > TZozConsts::MaxColCount())) return false;
  return true;
}

bool TCellAddress::TrySetCellRefUnchecked(const UString& cellRef, TReferenceStyle referenceStyle,
                                          int32_t currentRow, int32_t currentCol, bool allowPartialR1C1Match,
                                          bool& isFullRowRange, bool& isFullColRange, bool& fullyParsed) {
  FSheet.clear();
  FRow = 1;
  FCol = 1;
  FRowAbsolute = false;
  FColAbsolute = false;
  FHasValue = true;
  isFullRowRange = false;
  isFullColRange = false;
  fullyParsed = false;

  UString rest;
  if (!ParseSheet(cellRef, rest)) return false;
  if (referenceStyle == TReferenceStyle::R1C1)
    return ParseR1C1Address(rest, currentRow, currentCol, allowPartialR1C1Match, isFullRowRange, isFullColRange,
                            fullyParsed);
  return ParseA1Address(rest);
}

bool TCellAddress::ParseSheet(const UString& cellRef, UString& rest) {
  UString sheet;
  if (!TryParseSheet(cellRef, sheet, rest)) return false;
  FSheet = sheet;
  return true;
}

bool TCellAddress::TryParseSheet(const UString& cellRef, UString& sheet, UString& rest) {
  if (!cellRef.empty() && cellRef[0] == kQuote) {
    // A quoted sheet may itself hold "!": the sheet part ends at the closing
    // apostrophe, which must be followed by "!" («'ab'c!A1» is refused).
    int32_t position = 0;
    if (!TryUnquote(cellRef, sheet, position)) return false;
    if (sheet.empty() || position >= Len(cellRef) || cellRef[static_cast<size_t>(position)] != kSheetEnd) return false;
    rest = cellRef.substr(static_cast<size_t>(position) + 1);
    return true;
  }
  const size_t bang = cellRef.find(kSheetEnd);
  if (bang == UString::npos) {
    sheet.clear();
    rest = cellRef;
    return true;
  }
  const UString sheetText = cellRef.substr(0, bang);
  rest = cellRef.substr(bang + 1);
  // An empty sheet part («!A1») names no sheet.
  if (sheetText.empty()) return false;
  sheet = sheetText;
  return true;
}

bool TCellAddress::TryUnquote(const UString& sheetName, UString& unquoted, int32_t& position) {
  unquoted.clear();
  position = 0;
  const int32_t n = Len(sheetName);
  if (n == 0) return false;
  if (sheetName[0] != kQuote) {
    const size_t bang = sheetName.rfind(kSheetEnd);
    if (bang == UString::npos || bang == 0) {
      unquoted = sheetName;
      position = n;
    } else {
      unquoted = sheetName.substr(0, bang);
      position = static_cast<int32_t>(bang);
    }
    return true;
  }
  if (n < 2) return false;
  int32_t i = 1;
  while (i < n - 1) {
    const char16_t c = sheetName[static_cast<size_t>(i)];
    if (c == kQuote) {
      if (sheetName[static_cast<size_t>(i + 1)] != kQuote) {
        position = i + 1;  // the closing apostrophe; what follows is the caller's
        return true;
      }
      unquoted += kQuote;
      i += 2;
      continue;
    }
    unquoted += c;
    ++i;
  }
  // The last character must close the quote.
  if (i == n - 1 && sheetName[static_cast<size_t>(i)] == kQuote) {
    position = n;
    return true;
  }
  unquoted.clear();
  return false;
}

bool TCellAddress::ParseA1Address(const UString& rest) {
  int32_t pos = 0;
  const int32_t n = Len(rest);
  if (pos < n && rest[0] == kAbsolute) {
    FColAbsolute = true;
    ++pos;
  }
  int32_t column = 0;
  pos = ReadSimpleCol(rest, pos, false, column);
  if (pos < 0) return false;
  Set_Col(column);
  if (pos < n && rest[static_cast<size_t>(pos)] == kAbsolute) {
    FRowAbsolute = true;
    ++pos;
  }
  int32_t row = 0;
  if (ReadSimpleRow(rest, pos, row) < 0) return false;
  Set_Row(row);
  return true;
}

int32_t TCellAddress::ReadSimpleCol(std::u16string_view cellRef, int32_t strStart, bool allowAbsolute,
                                    int32_t& column) {
  column = 0;
  if (strStart < 0) return -1;
  const int32_t maxLetters = TZozConsts::Max_LettersInColumnName();
  int32_t letters = 0;
  int32_t i = strStart;
  while (i < Len(cellRef)) {
    const char16_t c = cellRef[static_cast<size_t>(i)];
    if (allowAbsolute && c == kAbsolute) {
      ++i;
      continue;
    }
    const char16_t u = AsciiUpper(c);
    if (u < u'A' || u > u'Z') break;
    if (++letters > maxLetters) return -1;
    column = column * 26 + (u - u'A' + 1);
    ++i;
  }
  if (column < 1 || column > TZozConsts::Max_Columns() + 1) return -1;
  return i;
}

int32_t TCellAddress::ReadSimpleRow(std::u16string_view cellRef, int32_t strStart, int32_t& row) {
  row = 0;
  const int32_t n = Len(cellRef);
  if (strStart < 0 || strStart >= n) return -1;
  const int32_t maxRow = TZozConsts::Max_Rows() + 1;
  for (int32_t i = strStart; i < n; ++i) {
    const char16_t c = cellRef[static_cast<size_t>(i)];
    if (!IsAsciiDigit(c)) return -1;
    row = row * 10 + (c - u'0');
    if (row > maxRow) return -1;
  }
  if (row < 1) return -1;
  return n;
}

bool TCellAddress::ParseR1C1Address(const UString& rest, int32_t currentRow, int32_t currentCol,
                                    bool allowPartialR1C1Match, bool& isFullRowRange, bool& isFullColRange,
                                    bool& fullyParsed) {
  int32_t pos = 0;
  int32_t row = -1, col = -1;
  bool rowAbs = FRowAbsolute, colAbs = FColAbsolute;
  if (!ReadR1C1Ref(rest, pos, false, currentRow - 1, currentCol - 1, rowAbs, colAbs, row, col, isFullRowRange,
                   isFullColRange, TZozConsts::Max_FormulaLen()))
    return false;
  FRow = row;
  FCol = col;
  FRowAbsolute = rowAbs;
  FColAbsolute = colAbs;
  fullyParsed = OnlyBlanksFrom(rest, pos);
  return allowPartialR1C1Match || fullyParsed;
}

bool TCellAddress::ReadR1C1Ref(std::u16string_view text, int32_t& position, bool forceAbs, int32_t currentRow,
                               int32_t currentCol, bool& rowAbs, bool& colAbs, int32_t& row, int32_t& col,
                               bool& isFullRowRange, bool& isFullColRange, int32_t maxFormulaLen) {
  row = -1;
  col = -1;
  bool localRowAbs = true, localColAbs = true;
  const bool hasRow =
      ReadRowOrCol(text, position, u'R', row, TZozConsts::Max_Rows() + 1, localRowAbs, currentRow, maxFormulaLen);
  const bool hasCol = ReadRowOrCol(text, position, u'C', col, TZozConsts::Max_Columns() + 1, localColAbs, currentCol,
                                   maxFormulaLen);
  if (!hasRow && !hasCol) return false;
  isFullRowRange = !hasCol;
  isFullColRange = !hasRow;
  if (!forceAbs) {
    rowAbs = localRowAbs;
    colAbs = localColAbs;
  }
  return true;
}

bool TCellAddress::ReadRowOrCol(std::u16string_view text, int32_t& position, char16_t rc, int32_t& rowOrCol,
                                int32_t maxRowOrCol, bool& localRowColAbs, int32_t currentRowOrCol,
                                int32_t maxFormulaLen) {
  localRowColAbs = true;
  char16_t ch = 0;
  if (!PeekChar(position, text, ch) || AsciiUpper(ch) != rc) return false;
  const int32_t start = position;
  NextCharPc(position, text, maxFormulaLen);

  bool relative = false, negative = false;
  if (PeekChar(position, text, ch) && ch == kRelOpen) {
    NextCharPc(position, text, maxFormulaLen);
    relative = true;
    localRowColAbs = false;
    if (PeekChar(position, text, ch) && ch == kMinus) {
      NextCharPc(position, text, maxFormulaLen);
      negative = true;
    }
  }

  // Digits are read while the value has not passed the row count, which
  // also keeps it far from overflowing.
  const int64_t maxCount = TZozConsts::MaxRowCount();
  int64_t value = 0;
  bool hasDigits = false;
  while (value <= maxCount && PeekChar(position, text, ch) && IsAsciiDigit(ch)) {
    value = value * 10 + (ch - u'0');
    hasDigits = true;
    NextCharPc(position, text, maxFormulaLen);
  }

  if (relative) {
    if (!PeekChar(position, text, ch) || ch != kRelClose) {
      position = start;
      localRowColAbs = true;
      return false;
    }
    NextChar(position, text, maxFormulaLen);
  }

  if (!hasDigits) {
    localRowColAbs = false;
    rowOrCol = currentRowOrCol + 1;
    return true;
  }
  if (!relative) {
    rowOrCol = static_cast<int32_t>(value);
    return true;
  }
  // Offsets wrap around the sheet: one above the first row is the last row.
  const int64_t m = maxRowOrCol;
  int64_t v = (negative ? -value : value) + currentRowOrCol + 1;
  if (m > 0) v = (((v - 1) % m) + m) % m + 1;
  rowOrCol = static_cast<int32_t>(v);
  return true;
}

bool TCellAddress::PeekChar(int32_t parsePos, std::u16string_view text, char16_t& ch) {
  if (parsePos < 0 || parsePos >= Len(text)) return false;
  ch = text[static_cast<size_t>(parsePos)];
  return true;
}

void TCellAddress::NextCharPc(int32_t& position, std::u16string_view text, int32_t maxFormulaLen) {
  ++position;
  if (position >= maxFormulaLen) TZozMessages::ThrowException(TZozErr::ErrFormulaTooLong, {UString(text)});
}

void TCellAddress::NextChar(int32_t& position, std::u16string_view text, int32_t maxFormulaLen) {
  if (position < Len(text)) ++position;
  if (position >= maxFormulaLen) TZozMessages::ThrowException(TZozErr::ErrFormulaTooLong, {UString(text)});
}

}  // namespace dedodiv
