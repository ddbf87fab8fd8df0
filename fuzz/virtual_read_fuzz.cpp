// Virtual-mode reading of untrusted bytes: the cells of an .xls (Excel 2.x
// to 2003) handed to the application's handlers instead of being kept,
// with the handlers steering the reading as an application may. The first
// byte chooses the steering: bit 0 starts on the last sheet, bit 1 stops
// after the cell counted by the second byte, bit 2 asks for the sheet that
// byte counts instead; the rest is the file. Other formats are refused.

#include <cstdint>
#include <vector>

#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const uint32_t turn = input.Byte();
  DAziZada xls;
  xls.Set_VirtualMode(true);
  uint32_t cells = 0;
  xls.VirtualCellStartReading = [&](TExcelFile&, TVirtualCellStartReadingEventArgs& e) {
    if ((mode & 1) && !e.SheetNames().empty()) e.Set_NextSheet(e.SheetNames().back());
  };
  xls.VirtualCellRead = [&](TExcelFile&, TVirtualCellReadEventArgs& e) {
    (void)e.Cell().Value();
    if (++cells != turn) return;
    if (mode & 2) e.Set_NextSheet(UString());
    else if ((mode & 4) && !e.SheetNames().empty()) e.Set_NextSheet(e.SheetNames()[turn % e.SheetNames().size()]);
  };
  fuzz_support::OpenBytes(xls, input.Rest(), TFileFormats::Automatic);
  return 0;
}
