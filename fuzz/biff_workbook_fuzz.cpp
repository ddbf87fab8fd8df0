// Whole BIFF8 workbook streams from untrusted bytes: the record loader and
// the record dispatcher place what they can, and a stream that loads also
// saves. The stream it saves is loaded again: malformed bytes are the
// library's error, nothing else, and a stream the library wrote itself that
// it then refuses is a fault (abort).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/mem_ole2.h"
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
  std::vector<uint8_t> saved;
  try {
    // The sections' opening and closing records, as a save of the workbook
    // object makes sure of.
    book.Globals().EnsureRequiredRecords(true);
    for (int32_t i = 0; i < book.Sheets().Count(); ++i) book.Sheets().Item(i).EnsureRequiredRecords();
    MemOle2 out;
    TSaveData saveData;
    saveData.Globals = &book.Globals();
    TXlsRecordWriter(book).Save(out, saveData);
    saved = out.GetBytes();
  } catch (const EDedoDivException&) {
    return 0;
  }
  TWorkbook copy(nullptr);
  try {
    LoadBiff8WorkbookStream(copy, saved);
  } catch (const EDedoDivException& e) {
    std::fprintf(stderr, "a workbook stream the library wrote does not load again: %s\n",
                 platform::Utf16ToUtf8(e.Message()).c_str());
    std::abort();
  }
  return 0;
}
