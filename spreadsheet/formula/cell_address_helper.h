#pragma once
// Reading of reference text with an optional workbook file and a span of
// sheets, such as «[Book2.xlsx]Sheet1:Sheet3!$A$1:B7», for the INDIRECT
// function and the named-range lookup.
//
// Every coordinate and sheet index returned is 1-based. The workbook may be
// absent; then any text with a sheet part fails. The parts that need no
// workbook (the cells, the workbook part of a sheet text, quotes) are
// TReferenceText's.

#include <cstdint>
#include <string>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/reference_text.h"

namespace dedodiv {

using UString = std::u16string;
class TFormulaWorkbook;

class TCellAddressHelper : public TReferenceText {
 public:
  TCellAddressHelper() = delete;

  // Finds the workbook and the sheet or sheet span («Sheet1:Sheet3») that an
  // unquoted sheet text names.
  static bool TryParseUnquotedSheet(TFormulaWorkbook* xls, const UString& sheetAndFileName, TFormulaWorkbook*& localXls,
                                    UString& localXlsName, int32_t& sheet1, int32_t& sheet2);

  // A1 text, relative to cell (0, 0).
  static bool TryParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet,
                              TFormulaWorkbook*& localXls, UString& fileName, int32_t& sheet1, int32_t& sheet2,
                              int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2);
  // The full form; relative R1C1 parts count from the 1-based (currentRow, currentCol).
  static bool TryParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet,
                              TFormulaWorkbook*& localXls, UString& fileName, int32_t& sheet1, int32_t& sheet2,
                              int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2, TReferenceStyle refStyle,
                              int32_t currentRow, int32_t currentCol);
  // As TryParseAddress, raising ErrInvalidRef with the text on failure.
  static void ParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet, TFormulaWorkbook*& localXls,
                           UString& fileName, int32_t& sheet1, int32_t& sheet2, int32_t& row1, int32_t& col1,
                           int32_t& row2, int32_t& col2);
  static void ParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet, TFormulaWorkbook*& localXls,
                           UString& fileName, int32_t& sheet1, int32_t& sheet2, int32_t& row1, int32_t& col1,
                           int32_t& row2, int32_t& col2, TReferenceStyle refStyle, int32_t currentRow,
                           int32_t currentCol);
};

}  // namespace dedodiv
