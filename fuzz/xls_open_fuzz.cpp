// Opening untrusted bytes as a .xls workbook through the workbook object:
// the compound file, the choice of stream, the BIFF8 loader and the record
// dispatcher. A workbook that opens is saved as xlsx as well. Malformed bytes
// are the library's error, nothing else.

#include <cstdint>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
  DAziZada xls;
  try {
    xls.Open(*stream, TFileFormats::Xls);
  } catch (const EDedoDivException&) {
    return 0;
  }
  try {
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xlsx);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
