#include "spreadsheet/xls/workbook_load.h"

#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/record_input.h"
#include "spreadsheet/xls/record_loader.h"

namespace dedodiv {

void LoadBiff8WorkbookStream(TWorkbook& workbook, std::span<const uint8_t> workbookStream) {
  TMemoryRecordInput input(workbookStream);
  TXlsRecordLoader loader(input, workbook.Globals());
  workbook.LoadFromStream(loader);
}

}  // namespace dedodiv
