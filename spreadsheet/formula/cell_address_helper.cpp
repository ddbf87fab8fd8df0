// Reading of range text with an optional workbook and sheet span: the sheet
// part is looked up here, the cells are read by TReferenceText.

#include "spreadsheet/formula/cell_address_helper.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/reference_chars.h"

namespace dedodiv {

namespace {

using namespace reference_chars;

// The characters that make a sheet text more than one sheet's name.
constexpr char16_t kPlainSheetStops[] = {kBookOpen, kBookClose, kQuote, kRangeSep};

}  // namespace

bool TCellAddressHelper::TryParseUnquotedSheet(TFormulaWorkbook* xls, const UString& sheetAndFileName,
                                               TFormulaWorkbook*& localXls, UString& localXlsName, int32_t& sheet1,
                                               int32_t& sheet2) {
  // A plain sheet name, without workbook, quotes or span, as it stands.
  if (xls != nullptr && !sheetAndFileName.empty() &&
      sheetAndFileName.find_first_of(std::u16string_view(kPlainSheetStops, std::size(kPlainSheetStops))) == UString::npos) {
    localXlsName.clear();
    localXls = xls;
    sheet1 = sheet2 = xls->GetSheetIndex(sheetAndFileName, false);
    return sheet1 > 0;
  }
  UString fileName, rest;
  SplitFileName(sheetAndFileName, fileName, rest);
  const std::vector<UString> pieces = StrSplit(rest, std::u16string_view(&kRangeSep, 1));
  if (pieces.size() > 2) return false;

  localXlsName = fileName;
  if (!xls) return false;
  localXls = fileName.empty() ? xls : xls->GetSupportingFile(fileName);
  if (!localXls) return false;

  sheet1 = localXls->GetSheetIndex(pieces[0], false);
  if (sheet1 <= 0) return false;
  sheet2 = sheet1;
  if (pieces.size() == 2) {
    sheet2 = localXls->GetSheetIndex(pieces[1], false);
    if (sheet2 <= 0) return false;
  }
  return true;
}

bool TCellAddressHelper::TryParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet,
                                         TFormulaWorkbook*& localXls, UString& fileName, int32_t& sheet1,
                                         int32_t& sheet2, int32_t& row1, int32_t& col1, int32_t& row2,
                                         int32_t& col2) {
  return TryParseAddress(xls, text, activeSheet, localXls, fileName, sheet1, sheet2, row1, col1, row2, col2,
                         TReferenceStyle::A1, 0, 0);
}

bool TCellAddressHelper::TryParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet,
                                         TFormulaWorkbook*& localXls, UString& fileName, int32_t& sheet1,
                                         int32_t& sheet2, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2,
                                         TReferenceStyle refStyle, int32_t currentRow, int32_t currentCol) {
  localXls = xls;
  fileName.clear();
  sheet1 = sheet2 = 0;
  row1 = col1 = row2 = col2 = 0;

  UString refPart;
  if (text.find(kSheetEnd) == UString::npos) {
    sheet1 = sheet2 = activeSheet;
    refPart = text;
  } else {
    if (!xls) return false;
    UString sheetText;
    int32_t position = 0;
    if (!TCellAddress::TryUnquote(text, sheetText, position)) return false;
    if (!TryParseUnquotedSheet(xls, sheetText, localXls, fileName, sheet1, sheet2)) return false;
    const size_t pos = static_cast<size_t>(position);
    if (pos + 1 >= text.size() || text[pos] != kSheetEnd) return false;
    refPart = text.substr(pos + 1);
  }

  return TryParseCells(refPart, refStyle, currentRow, currentCol, row1, col1, row2, col2);
}

void TCellAddressHelper::ParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet,
                                      TFormulaWorkbook*& localXls, UString& fileName, int32_t& sheet1, int32_t& sheet2,
                                      int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) {
  ParseAddress(xls, text, activeSheet, localXls, fileName, sheet1, sheet2, row1, col1, row2, col2,
               TReferenceStyle::A1, 0, 0);
}

void TCellAddressHelper::ParseAddress(TFormulaWorkbook* xls, const UString& text, int32_t activeSheet,
                                      TFormulaWorkbook*& localXls, UString& fileName, int32_t& sheet1, int32_t& sheet2,
                                      int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2,
                                      TReferenceStyle refStyle, int32_t currentRow, int32_t currentCol) {
  if (!TryParseAddress(xls, text, activeSheet, localXls, fileName, sheet1, sheet2, row1, col1, row2, col2, refStyle,
                       currentRow, currentCol))
    TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {text});
}

}  // namespace dedodiv
