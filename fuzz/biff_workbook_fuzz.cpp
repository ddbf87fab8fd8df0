// Whole BIFF8 workbook streams from untrusted bytes: the record loader and
// the record dispatcher place what they can, and a stream that loads also
// saves. Malformed bytes are the library's error, nothing else.

#include <cstdint>
#include <span>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xls/workbook_load.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWorkbook book(nullptr);
  try {
    LoadBiff8WorkbookStream(book, std::span<const uint8_t>(data, size));
  } catch (const EDedoDivException&) {
    return 0;
  }
  try {
    TCountingStream out;
    TSaveData saveData;
    saveData.Globals = &book.Globals();
    TXlsRecordWriter(book).Save(out, saveData);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
