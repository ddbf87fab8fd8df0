// The answers of the workbook interface's base: a workbook without sheets,
// without a workspace of linked files and without a font list (the font
// operations refuse).

#include "spreadsheet/api/core_excel_file.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/cell_range.h"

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

}  // namespace dedodiv
