// A workbook read from the bytes of a BIFF8 record stream, through the
// BIFF8 record loader (the load itself is model/workbook_load.cpp).

#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/record_input.h"
#include "spreadsheet/xls/record_loader.h"

namespace dedodiv {

void TWorkbook::LoadFromStream(std::span<const uint8_t> workbookStream) {
  TMemoryRecordInput input(workbookStream);
  TXlsRecordLoader loader(input, *FGlobals);
  LoadFromStream(loader);
}

}  // namespace dedodiv
