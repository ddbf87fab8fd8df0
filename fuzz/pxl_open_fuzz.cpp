// Untrusted bytes opened as a Pocket Excel file through the workbook
// object: the Pocket Excel loader, the records it rewrites and the merge
// into the workbook. A file that opens is saved as .xls as well.

#include "support/workbook_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::OpenThenSave(data, size, dedodiv::TFileFormats::Pxl);
  return 0;
}
