// Default font-list operations of the workbook interface: a workbook that
// keeps no font list (the colour-only test workbooks) refuses both.

#include "spreadsheet/api/core_excel_file.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

TZozFont TCoreExcelFile::GetFont(int32_t) const { TZozMessages::ThrowException(TZozErr::ErrInternal); }

int32_t TCoreExcelFile::AddFont(const TZozFont&) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

}  // namespace dedodiv
