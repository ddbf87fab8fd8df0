#include "spreadsheet/api/excel_file.h"

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

[[noreturn]] void NoWorkbookFormats(const UString& fileName) {
  throw EDedoDivException(u"Cannot open \"" + fileName +
                          u"\": reading workbooks is not available in this version yet.");
}

[[noreturn]] void NoWorkbook() {
  throw EDedoDivException(u"No workbook is open: reading workbooks is not available in this version yet.");
}

}  // namespace

DAziZada::DAziZada() = default;
DAziZada::~DAziZada() = default;

void DAziZada::Open(const UString& fileName) { NoWorkbookFormats(fileName); }

// The workbook starts empty and nothing can be loaded into it yet.
int32_t DAziZada::Get_RowCount() { return 0; }
int32_t DAziZada::Get_ColCount() { return 0; }
TCellValue DAziZada::GetCellValue(int32_t, int32_t) { return TCellValue(); }

void DAziZada::InsertAndCopyRange(const TXlsCellRange&, int32_t, int32_t, int32_t, TZozInsertMode, TRangeCopyMode) {
  NoWorkbook();
}

void DAziZada::SetCellValue(int32_t, int32_t, const UString&, int32_t) { NoWorkbook(); }

void DAziZada::Save(const UString&) { NoWorkbook(); }

}  // namespace dedodiv
