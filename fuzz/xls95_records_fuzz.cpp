// Untrusted bytes as the "Book" stream of an Excel 5.0/95 workbook: the
// BIFF5/7 loader rewrites the records into BIFF8 form for the model, and
// the references its formulas collected join the workbook. Malformed bytes
// are the library's error, nothing else.

#include <cstdint>
#include <span>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/record_input.h"
#include "spreadsheet/xls/xls95_record_loader.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryRecordInput input(std::span<const uint8_t>(data, size));
  TWorkbook book(nullptr);
  try {
    TXls95RecordLoader loader(input, book.Globals());
    book.LoadFromStream(loader);
    loader.FinishLoading(book);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
