// Reading of the cells of reference text and of the quotes and workbook part
// of a sheet text.
//
// Cell corners go through TCellAddress's checked readers, so every
// coordinate returned lies on the sheet; whole rows and columns are filled
// in here. Corners are not reordered, whole rows and columns are.

#include "spreadsheet/values/reference_text.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/reference_chars.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

using namespace reference_chars;

std::vector<UString> SplitAt(const UString& s, char16_t sep) { return StrSplit(s, std::u16string_view(&sep, 1)); }

// One corner of A1 text on its own, [$]letters[$]digits, read as
// TCellAddress reads a cell of it (a row with leading zeros included) and on
// the sheet: false for any other text.
bool ReadA1Corner(std::u16string_view text, int32_t& row, int32_t& col) {
  int32_t at = !text.empty() && text[0] == kAbsolute ? 1 : 0;
  at = TCellAddress::ReadSimpleCol(text, at, false, col);
  if (at < 0) return false;
  if (size_t(at) < text.size() && text[size_t(at)] == kAbsolute) ++at;
  if (TCellAddress::ReadSimpleRow(text, at, row) < 0) return false;
  return row <= TZozConsts::MaxRowCount() && col <= TZozConsts::MaxColCount();
}

// Text of one or two cell corners in A1 ("C7", "$B$2:c10"), read without
// splitting it into copies; false for anything else (whole rows or columns,
// a sheet or workbook part), which the general reading takes.
bool TryA1Cells(std::u16string_view text, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) {
  const size_t sep = text.find(kRangeSep);
  if (sep != std::u16string_view::npos && text.find(kRangeSep, sep + 1) != std::u16string_view::npos) return false;
  int32_t r1 = 0, c1 = 0;
  if (!ReadA1Corner(text.substr(0, sep), r1, c1)) return false;
  int32_t r2 = r1, c2 = c1;
  if (sep != std::u16string_view::npos && !ReadA1Corner(text.substr(sep + 1), r2, c2)) return false;
  row1 = r1;
  col1 = c1;
  row2 = r2;
  col2 = c2;
  return true;
}

}  // namespace

UString TReferenceText::UnQuote(const UString& text) { return ZozUtils::UnQuote(text, kQuote); }

void TReferenceText::SplitFileName(const UString& sheetPlusFilename, UString& fileName, UString& rest) {
  const UString s = UnQuote(sheetPlusFilename);
  const size_t p = s.rfind(kBookClose);
  if (p != UString::npos && p > 0 && p + 1 < s.size()) {
    const UString before = s.substr(0, p);
    const size_t open = before.find(kBookOpen);
    fileName = open == UString::npos ? before : before.substr(open + 1);
    rest = s.substr(p + 1);
    return;
  }
  fileName.clear();
  rest = s;
}

bool TReferenceText::TryParseCells(const UString& text, TReferenceStyle refStyle, int32_t currentRow,
                                   int32_t currentCol, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) {
  if (refStyle == TReferenceStyle::A1 && TryA1Cells(text, row1, col1, row2, col2)) return true;
  const std::vector<UString> pieces = SplitAt(text, kRangeSep);
  if (pieces.size() > 2) return false;

  if (refStyle == TReferenceStyle::A1 && pieces.size() == 2 && TryA1FullReferences(pieces, row1, row2, col1, col2))
    return true;

  TCellAddress first;
  bool fullRow1 = false, fullCol1 = false, fullyParsed = false;
  if (!first.TrySetCellRef(pieces[0], refStyle, currentRow, currentCol, false, fullRow1, fullCol1, fullyParsed))
    return false;
  row1 = first.Row();
  col1 = first.Col();
  bool fullRow2 = fullRow1, fullCol2 = fullCol1;
  row2 = row1;
  col2 = col1;
  if (pieces.size() == 2) {
    TCellAddress second;
    if (!second.TrySetCellRef(pieces[1], refStyle, currentRow, currentCol, false, fullRow2, fullCol2, fullyParsed))
      return false;
    row2 = second.Row();
    col2 = second.Col();
  }

  if (refStyle == TReferenceStyle::R1C1) {
    if (fullRow1 && fullRow2) {
      col1 = 1;
      col2 = TZozConsts::Max_Columns() + 1;
    } else if (fullCol1 && fullCol2) {
      row1 = 1;
      row2 = TZozConsts::Max_Rows() + 1;
    }
    // A whole row joined to a whole column or to a cell names no range.
    if (row1 < 1 || col1 < 1 || row2 < 1 || col2 < 1) return false;
  }
  return true;
}

void TReferenceText::ParseCells(const UString& text, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) {
  if (text.find(kSheetEnd) != UString::npos ||
      !TryParseCells(text, TReferenceStyle::A1, 0, 0, row1, col1, row2, col2))
    TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {text});
}

bool TReferenceText::TryA1FullReferences(std::span<const UString> parts, int32_t& row1, int32_t& row2,
                                             int32_t& col1, int32_t& col2) {
  if (parts.size() != 2) return false;
  const UString a = String_ToUpperInvariant(parts[0]);
  const UString b = String_ToUpperInvariant(parts[1]);
  int32_t x = 0, y = 0;
  if (GetFullCol(a, x) && GetFullCol(b, y)) {
    col1 = std::min(x, y);
    col2 = std::max(x, y);
    row1 = 1;
    row2 = TZozConsts::Max_Rows() + 1;
    return true;
  }
  if (GetFullRow(a, x) && GetFullRow(b, y)) {
    row1 = std::min(x, y);
    row2 = std::max(x, y);
    col1 = 1;
    col2 = TZozConsts::Max_Columns() + 1;
    return true;
  }
  return false;
}

bool TReferenceText::GetFullCol(const UString& text, int32_t& col) {
  const int32_t start = (!text.empty() && text[0] == kAbsolute) ? 1 : 0;
  return TCellAddress::ReadSimpleCol(text, start, false, col) == static_cast<int32_t>(text.size());
}

bool TReferenceText::GetFullRow(const UString& text, int32_t& row) {
  const int32_t start = (!text.empty() && text[0] == kAbsolute) ? 1 : 0;
  return TCellAddress::ReadSimpleRow(text, start, row) == static_cast<int32_t>(text.size());
}

}  // namespace dedodiv
