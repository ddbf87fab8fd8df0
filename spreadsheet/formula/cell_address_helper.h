#pragma once
// Reading of reference text with an optional workbook file and a span of
// sheets, such as «[Book2.xlsx]Sheet1:Sheet3!$A$1:B7», for the INDIRECT
// function, the named-range lookup and TXlsCellRange.
//
// Every coordinate and sheet index returned is 1-based. The workbook may be
// absent; then any text with a sheet part fails.

#include <cstdint>
#include <span>
#include <string>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

using UString = std::u16string;
class TCoreExcelFile;

class TCellAddressHelper {
 public:
  TCellAddressHelper() = delete;

  // Splits «[Book.xlsx]Sheet» (quoted or not; a path before "[" is dropped)
  // into the file name and the sheet text. Without a workbook part the file
  // name is empty and the rest is the whole (unquoted) text.
  static void SplitFileName(const UString& sheetPlusFilename, UString& fileName, UString& rest);

  // Finds the workbook and the sheet or sheet span («Sheet1:Sheet3») that an
  // unquoted sheet text names.
  static bool TryParseUnquotedSheet(TCoreExcelFile* xls, const UString& sheetAndFileName, TCoreExcelFile*& localXls,
                                    UString& localXlsName, int32_t& sheet1, int32_t& sheet2);

  // A1 text, relative to cell (0, 0).
  static bool TryParseAddress(TCoreExcelFile* xls, const UString& text, int32_t activeSheet,
                              TCoreExcelFile*& localXls, UString& fileName, int32_t& sheet1, int32_t& sheet2,
                              int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2);
  // The full form; relative R1C1 parts count from the 1-based (currentRow, currentCol).
  static bool TryParseAddress(TCoreExcelFile* xls, const UString& text, int32_t activeSheet,
                              TCoreExcelFile*& localXls, UString& fileName, int32_t& sheet1, int32_t& sheet2,
                              int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2, TReferenceStyle refStyle,
                              int32_t currentRow, int32_t currentCol);
  // As TryParseAddress, raising ErrInvalidRef with the text on failure.
  static void ParseAddress(TCoreExcelFile* xls, const UString& text, int32_t activeSheet, TCoreExcelFile*& localXls,
                           UString& fileName, int32_t& sheet1, int32_t& sheet2, int32_t& row1, int32_t& col1,
                           int32_t& row2, int32_t& col2);
  static void ParseAddress(TCoreExcelFile* xls, const UString& text, int32_t activeSheet, TCoreExcelFile*& localXls,
                           UString& fileName, int32_t& sheet1, int32_t& sheet2, int32_t& row1, int32_t& col1,
                           int32_t& row2, int32_t& col2, TReferenceStyle refStyle, int32_t currentRow,
                           int32_t currentCol);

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
