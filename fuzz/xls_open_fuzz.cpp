// Opening untrusted bytes as a .xls workbook through the workbook object:
// the compound file, the choice of stream, the BIFF8 loader and the record
// dispatcher. Saving what opens is workbook_open's part (its first byte),
// so each input here costs one open. Malformed bytes are the library's
// error, nothing else.

#include <cstdint>
#include <vector>

#include "support/workbook_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dedodiv::DAziZada xls;
  fuzz_support::OpenBytes(xls, std::vector<uint8_t>(data, data + size), dedodiv::TFileFormats::Xls);
  return 0;
}
