#pragma once
// The model's answers to what the records ask of the workbook that holds
// them (records/record_workbook.h).

#include "spreadsheet/records/record_workbook.h"

namespace dedodiv {

// Installs the model's answers once for the process. The cell store, the
// sheet, the reference table and the workbook globals call it when they are
// made, so the answers stand before any record can ask about one of them.
void InstallRecordWorkbook();

}  // namespace dedodiv
