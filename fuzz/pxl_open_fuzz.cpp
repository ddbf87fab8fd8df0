// Untrusted bytes opened as a Pocket Excel file through the workbook
// object: the Pocket Excel loader, the records it rewrites and the merge
// into the workbook. Saving what opens is workbook_open's part (its first
// byte), so each input here costs one open.

#include <vector>

#include "support/workbook_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dedodiv::DAziZada xls;
  fuzz_support::OpenBytes(xls, std::vector<uint8_t>(data, data + size), dedodiv::TFileFormats::Pxl);
  return 0;
}
