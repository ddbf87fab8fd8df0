// The binary clipboard paste on untrusted bytes: the data opened as a
// workbook of its own and its first sheet's used range inserted into a
// worksheet that holds a few cells, shifting them as the insert mode says.
// The first bytes choose the insert mode (bits 0-2), whether formulas
// become values (bit 3), whether the result is saved as .xls and opened
// again (bit 4), and the row and column pasted at; the rest is the data.

#include <cstdint>
#include <vector>

#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const int32_t row = 1 + input.Byte() % 16, col = 1 + input.Byte() % 16;
  DAziZada xls;
  xls.NewFileWithoutTemplate(1);
  xls.SetCellValue(1, 1, u"kept", -1);
  xls.SetCellValue(4, 3, u"shifted", -1);
  auto stream = TMemoryStream_Create(input.Rest());
  try {
    xls.PasteFromXlsClipboardFormat(row, col, static_cast<TZozInsertMode>(mode % 6), *stream, (mode & 8) != 0);
  } catch (const EDedoDivException&) {
    return 0;
  }
  if (mode & 16) fuzz_support::SaveAndReopen(xls, TFileFormats::Xls);
  return 0;
}
