#pragma once
// A new worksheet read from the embedded empty workbook of an Excel version.

#include <memory>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

class TWorkSheet;
class TWorkbookGlobals;

// A new empty worksheet of `globals`, read from the first sheet of the
// empty workbook of that Excel version (TWorkSheet::GetEmptyWorkbook): its
// default row height, column width and window settings, with the
// template's printer settings dropped; selected in no window. ErrInternal
// without globals, ErrExcelInvalid when the template holds no sheet.
std::unique_ptr<TWorkSheet> CreateWorkSheetFromTemplate(TWorkbookGlobals* globals, TExcelFileFormat fileFormat);

}  // namespace dedodiv
