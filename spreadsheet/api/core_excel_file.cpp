// The answers of the workbook interface's base: a workbook without sheets,
// without a workspace of linked files and without a font list (the font
// operations refuse).

#include "spreadsheet/api/core_excel_file.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

TZozFont TCoreExcelFile::GetFont(int32_t) const { TZozMessages::ThrowException(TZozErr::ErrInternal); }

int32_t TCoreExcelFile::AddFont(const TZozFont&) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

TCoreExcelFile* TCoreExcelFile::GetSupportingFile(const std::u16string&) { return nullptr; }

int32_t TCoreExcelFile::GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const {
  if (raiseOnMissing) TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {sheetName});
  return -1;
}

std::u16string TCoreExcelFile::GetSheetName(int32_t sheetIndex) const {
  XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {sheetIndex, 1, 0});
}

TXlsCellRange TCoreExcelFile::CellMergedBounds(int32_t row, int32_t col) const {
  return TXlsCellRange::Create(row, col, row, col);
}

TXlsCellRange TCoreExcelFile::GetWhatIfTable(int32_t, int32_t, int32_t, TCellAddress& rowInput,
                                             TCellAddress& colInput) const {
  rowInput = TCellAddress();
  colInput = TCellAddress();
  return TXlsCellRange();
}

void TCoreExcelFile::AddUnsupported(TUnsupportedFormulaErrorType, const std::u16string&) {}

TCellValue TCoreExcelFile::GetCellValueAndRecalc(int32_t, int32_t, int32_t, int32_t, TCalcState&, TCalcStack) {
  return TCellValue();
}

int32_t TCoreExcelFile::GetRowCount(int32_t) const { return 0; }

void TCoreExcelFile::GetSheetsFromExternSheet(int32_t, bool&, std::u16string&, std::u16string&,
                                              std::u16string&) const {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

int32_t TCoreExcelFile::FindNamedRange(const std::u16string&, int32_t) const { return -1; }

const TParsedTokenList* TCoreExcelFile::GetNamedRangeData(int32_t, std::u16string& nameText, bool& isAddin,
                                                          bool& error) const {
  nameText.clear();
  isAddin = false;
  error = true;
  return nullptr;
}

bool TCoreExcelFile::HasTable(const std::u16string&) const { return false; }

std::u16string TCoreExcelFile::GetTableName(int32_t, int32_t, int32_t) const { return std::u16string(); }

int32_t TCoreExcelFile::GetTableSheet(const std::u16string&) const { return -1; }

bool TCoreExcelFile::IsDefinedFunction(const std::u16string&) const { return false; }

std::u16string TCoreExcelFile::GetCellVisibleFormatDef(int32_t, int32_t, int32_t) const { return {}; }

int32_t TCoreExcelFile::AddSheetRef(int32_t sheet) {
  XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {sheet, 1, 0});
}

}  // namespace dedodiv
