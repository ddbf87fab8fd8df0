// The answers of the formula engine's workbook base: a workbook without
// sheets and without a workspace of linked files. Reading the sheet text of a formula and evaluating a
// name in a fresh context are the same for every workbook and live here;
// they reach the workbook only through its virtual operations.

#include "spreadsheet/formula/formula_workbook.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_address.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/user_defined_function.h"

namespace dedodiv {

TFormulaWorkbook* TFormulaWorkbook::GetSupportingFile(const std::u16string&) { return nullptr; }

int32_t TFormulaWorkbook::GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const {
  if (raiseOnMissing) TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {sheetName});
  return -1;
}

std::u16string TFormulaWorkbook::GetSheetName(int32_t sheetIndex) const {
  XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {sheetIndex, 1, 0});
}

TXlsCellRange TFormulaWorkbook::CellMergedBounds(int32_t row, int32_t col) const {
  return TXlsCellRange::Create(row, col, row, col);
}

TXlsCellRange TFormulaWorkbook::GetWhatIfTable(int32_t, int32_t, int32_t, TCellAddress& rowInput,
                                             TCellAddress& colInput) const {
  rowInput = TCellAddress();
  colInput = TCellAddress();
  return TXlsCellRange();
}

void TFormulaWorkbook::AddUnsupported(TUnsupportedFormulaErrorType, const std::u16string&) {}

TCellValue TFormulaWorkbook::GetCellValueAndRecalc(int32_t, int32_t, int32_t, int32_t, TCalcState&, TCalcStack) {
  return TCellValue();
}

TCellValue TFormulaWorkbook::GetCellValueNoRecalc(int32_t, int32_t, int32_t, int32_t, TCalcState&, TCalcStack) {
  return TCellValue();
}

int32_t TFormulaWorkbook::GetColWidth(int32_t, int32_t, bool) const { return 0; }

TZozFormat TFormulaWorkbook::GetFormat(int32_t) const { return TZozFormat(); }

int32_t TFormulaWorkbook::GetCellFormat(int32_t, int32_t, int32_t) const { return 0; }

TXlsNamedRange TFormulaWorkbook::GetNamedRange(const std::u16string&, int32_t, int32_t) const {
  return TXlsNamedRange::Null();
}

int32_t TFormulaWorkbook::GetRowCount(int32_t) const { return 0; }

int32_t TFormulaWorkbook::ColCountInRow(int32_t, int32_t) const { return 0; }

int32_t TFormulaWorkbook::ColFromIndex(int32_t, int32_t, int32_t) const { return 0; }

int32_t TFormulaWorkbook::ColToIndex(int32_t, int32_t, int32_t) const { return 0; }

bool TFormulaWorkbook::GetRowHidden(int32_t, int32_t) const { return false; }
void TFormulaWorkbook::GetFilteredRowSpans(int32_t, std::vector<std::pair<int32_t, int32_t>>& spans) const {
  spans.clear();
}

double TFormulaWorkbook::GetCellValueNumericAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                                    TCalcState& calcState, TCalcStack calcStack,
                                                    TCellValueType& kind, TZozFormulaErrorValue& error) {
  const TCellValue value = GetCellValueAndRecalc(sheet, row, col, positionHint, calcState, calcStack);
  return TExcelTypes::GetNumberFromObject(value, kind, error);
}

void TFormulaWorkbook::GetSheetsFromExternSheet(int32_t, bool&, std::u16string&, std::u16string&,
                                              std::u16string&) const {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

int32_t TFormulaWorkbook::FindNamedRange(const std::u16string&, int32_t) const { return -1; }

const TParsedTokenList* TFormulaWorkbook::GetNamedRangeData(int32_t, std::u16string& nameText, bool& isAddin,
                                                          bool& error) const {
  nameText.clear();
  isAddin = false;
  error = true;
  return nullptr;
}

bool TFormulaWorkbook::HasTable(const std::u16string&) const { return false; }

std::u16string TFormulaWorkbook::GetTableName(int32_t, int32_t, int32_t) const { return std::u16string(); }

int32_t TFormulaWorkbook::GetTableSheet(const std::u16string&) const { return -1; }

bool TFormulaWorkbook::IsDefinedFunction(const std::u16string&) const { return false; }

std::u16string TFormulaWorkbook::GetCellVisibleFormatDef(int32_t, int32_t, int32_t) const { return {}; }

int32_t TFormulaWorkbook::AddEmptyName(const std::u16string&, int32_t, int32_t) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

int32_t TFormulaWorkbook::AddSheetRef(int32_t) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

void TFormulaWorkbook::EnsureAddInInternalName(const std::u16string&, bool, int32_t&) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

void TFormulaWorkbook::EnsureAddInExternalName(const std::u16string&, int32_t&, int32_t&) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

int32_t TFormulaWorkbook::EnsureExternName(int32_t, const std::u16string&) { return -1; }

int32_t TFormulaWorkbook::GetExternSheet(const std::u16string&, const std::u16string&, const std::u16string&) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

int32_t TFormulaWorkbook::GetXlsxLinkSheet(int32_t, const std::u16string&, const std::u16string&) { return -1; }

int32_t TFormulaWorkbook::GetExternSheet(const std::u16string& externSheetText, bool, bool readingXlsx, bool, bool,
                                       bool, bool& isLocal, int32_t& sheet1) {
  isLocal = false;
  sheet1 = -1;
  std::u16string book;
  std::u16string sheets = externSheetText;
  const size_t close = externSheetText.rfind(u']');
  if (!externSheetText.empty() && close != std::u16string::npos) {
    const size_t open = externSheetText.find(u'[');
    if (open == std::u16string::npos || open > close) return -1;
    // A path before the bracket belongs to the file name.
    book = externSheetText.substr(0, open) + externSheetText.substr(open + 1, close - open - 1);
    sheets = externSheetText.substr(close + 1);
    if (book.empty()) return -1;
  }
  std::u16string first = sheets, last = sheets;
  const size_t colon = sheets.find(u':');
  if (colon != std::u16string::npos) {
    first = sheets.substr(0, colon);
    last = sheets.substr(colon + 1);
    if (first.empty() || last.empty()) TZozMessages::ThrowException(TZozErr::ErrInvalidRef, {externSheetText});
  }
  if (!book.empty()) {
    // A package names another book by the number of its link: "[2]Data";
    // "[0]" is this workbook itself, as in "[0]!Total" for a workbook name.
    if (readingXlsx && book.size() <= 9 && externSheetText[0] == u'[' &&
        std::all_of(book.begin(), book.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      int32_t link = 0;
      for (char16_t c : book) link = link * 10 + (c - u'0');
      if (link == 0) {
        book.clear();
      } else {
        const int32_t found = GetXlsxLinkSheet(link, first, last);
        if (found >= 0) return found;
      }
    }
    if (!book.empty()) return GetExternSheet(book, first, last);
  }
  isLocal = true;
  if (sheets.empty()) return GetExternSheet(std::u16string(), std::u16string(), std::u16string());
  const int32_t i1 = GetSheetIndex(first, true);
  const int32_t i2 = colon == std::u16string::npos ? i1 : GetSheetIndex(last, true);
  sheet1 = i1 - 1;
  return GetExternSheet(std::u16string(), GetSheetName(i1), GetSheetName(i2));
}

int32_t TFormulaWorkbook::GetExternSheet(const std::u16string& externSheetText, bool readingXlsx,
                                       bool readingCFsOrDVs, bool inMacroSheet) {
  bool isLocal = false;
  int32_t sheet1 = -1;
  return GetExternSheet(externSheetText, true, readingXlsx, readingCFsOrDVs, inMacroSheet, false, isLocal, sheet1);
}

const TParsedTokenList* TFormulaWorkbook::GetNamedRangeData(int32_t externSheet, int32_t nameIndex,
                                                          std::u16string& externFileName, std::u16string& nameText,
                                                          int32_t& sheetIndex, bool& isAddin, bool& error) const {
  externFileName.clear();
  nameText.clear();
  sheetIndex = -1;
  isAddin = false;
  error = true;
  bool isExternal = false;
  std::u16string book, first, last;
  try {
    GetSheetsFromExternSheet(externSheet, isExternal, book, first, last);
  } catch (const EDedoDivException&) {
    return nullptr;
  }
  if (isExternal) return nullptr;
  return GetNamedRangeData(nameIndex, nameText, isAddin, error);
}

const ITableDefinition* TFormulaWorkbook::GetTable(const std::u16string&, bool) const { return nullptr; }

const TUserDefinedFunctionContainer* TFormulaWorkbook::GetUserDefinedFunctionFromDisplayName(
    const std::u16string&) const {
  return nullptr;
}

TFormulaValue TFormulaWorkbook::EvaluateUserDefinedFunction(const std::u16string&, const TUdfEventArgs&,
                                                          const std::vector<TFormulaValue>&) {
  return TFormulaValue(TZozFormulaErrorValue::ErrName);
}

void TFormulaWorkbook::PushCalcState(TCalcState&, TCalcStack) {}

TFormulaValue TFormulaWorkbook::EvaluateNamedRange(int32_t nameIndex, int32_t sheetIndex, TBaseAggregate& aggregate,
                                                 TCalcState& calcState, TCalcStack calcStack) {
  std::u16string nameText;
  bool isAddin = false, error = false;
  const TParsedTokenList* tokens = GetNamedRangeData(nameIndex, nameText, isAddin, error);
  if (error || !tokens || tokens->IsEmpty()) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  // The name's list is shared with every formula using it; its read
  // position is put back afterwards.
  TParsedTokenList& list = const_cast<TParsedTokenList&>(*tokens);
  const int32_t saved = list.SavePosition();
  struct TRestore {
    TParsedTokenList& L;
    int32_t P;
    ~TRestore() { L.RestorePosition(P); }
  } restore{list, saved};
  TWorkbookInfo info(this, sheetIndex, 0, 0, 1, 1, 0, 0, false);
  return list.EvaluateAll(info, &aggregate, calcState, calcStack);
}

}  // namespace dedodiv
