#pragma once
// Registers how drawing text reads a workbook's default font and theme
// (drawing/workbook_text_services.h); the workbook object does so once.

namespace dedodiv {

void RegisterWorkbookTextReader();

}  // namespace dedodiv
