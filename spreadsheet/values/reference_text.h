#pragma once
// Reading of the parts of reference text that need no workbook: the cells of
// a reference («$A$1:B7», «C:A», «R[1]C:R2C3»), the workbook part of a sheet
// text («[Book2.xlsx]Sheet1») and the quotes of a sheet name. The reader with
// a workbook and a span of sheets builds on it (formula/cell_address_helper.h).
//
// Every coordinate returned is 1-based.

#include <cstdint>
#include <span>
#include <string>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

using UString = std::u16string;

class TReferenceText {
 public:
  TReferenceText() = delete;

  // Splits «[Book.xlsx]Sheet» (quoted or not; a path before "[" is dropped)
  // into the file name and the sheet text. Without a workbook part the file
  // name is empty and the rest is the whole (unquoted) text.
  static void SplitFileName(const UString& sheetPlusFilename, UString& fileName, UString& rest);

  // The cells of a reference without a sheet part: one corner or two joined
  // by ":"; relative R1C1 parts count from the 1-based (currentRow,
  // currentCol). Whole rows and columns are filled in to the sheet's edges.
  static bool TryParseCells(const UString& text, TReferenceStyle refStyle, int32_t currentRow, int32_t currentCol,
                            int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2);
  // A1 text of cells; a sheet part or text that names no cells raises
  // ErrInvalidRef with the text.
  static void ParseCells(const UString& text, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2);

  // Two pieces that are both whole columns («C:A») or both whole rows
  // («5:2»), ordered; false otherwise.
  static bool TryA1FullReferences(std::span<const UString> parts, int32_t& row1, int32_t& row2, int32_t& col1,
                                  int32_t& col2);
  // An optional "$" and column letters only.
  static bool GetFullCol(const UString& text, int32_t& col);
  // An optional "$" and row digits only.
  static bool GetFullRow(const UString& text, int32_t& row);
  // Removes a leading apostrophe with its closing one and collapses doubled
  // apostrophes; what follows the closing apostrophe stays. Text whose quote
  // is never closed is returned unchanged.
  static UString UnQuote(const UString& text);
};

}  // namespace dedodiv
