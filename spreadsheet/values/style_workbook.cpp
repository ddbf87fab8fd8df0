// The font list of the style role's base: a workbook without fonts, whose
// font operations refuse.

#include "spreadsheet/values/style_workbook.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

TZozFont TStyleWorkbook::GetFont(int32_t) const { TZozMessages::ThrowException(TZozErr::ErrInternal); }

int32_t TStyleWorkbook::AddFont(const TZozFont&) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

}  // namespace dedodiv
