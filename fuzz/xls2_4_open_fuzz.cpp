// Untrusted bytes opened as an Excel 2.x to 4.0 worksheet file through the
// workbook object: the BIFF2-4 loader and the records it rewrites. A file
// that opens is saved as .xls as well. Malformed bytes are the library's
// error, nothing else.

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
    xls.Save(out, TFileFormats::Xls);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
