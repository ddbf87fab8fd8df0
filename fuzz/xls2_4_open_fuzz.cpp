// Untrusted bytes opened as an Excel 2.x to 4.0 worksheet file through the
// workbook object: the BIFF2-4 loader and the records it rewrites. A file
// that opens is saved as .xls as well, and the copy must open again.

#include "support/workbook_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::OpenThenSave(data, size, dedodiv::TFileFormats::Xls);
  return 0;
}
