// The font list of the workbook services' base: a workbook without fonts,
// whose font operations refuse.

#include "spreadsheet/formula/core_excel_file.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

TZozFont TCoreExcelFile::GetFont(int32_t) const { TZozMessages::ThrowException(TZozErr::ErrInternal); }

int32_t TCoreExcelFile::AddFont(const TZozFont&) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

}  // namespace dedodiv
