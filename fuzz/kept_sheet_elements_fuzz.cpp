// libFuzzer target for the kept sheet elements following their cells: the
// input's first four bytes choose a block (top, left, height, width) and the
// counts of an insertion or deletion; the rest, as UTF-16 text, is the kept
// element (a sortState or ignoredErrors as read, or anything else). The
// shift must come back with text or with nothing, never crash or hang.

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/kept_sheet_elements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dedodiv;
  if (size < 4) return 0;
  const int32_t top = data[0] % 8, left = data[1] % 8;
  const TXlsCellRange block = TXlsCellRange::Create(top, left, top + data[2] % 4, left + data[3] % 4);
  const int32_t count = int32_t(data[2] >> 4) - 8;  // -8 .. 7
  const bool rows = (data[3] & 0x80) != 0;
  std::u16string text;
  for (size_t i = 4; i + 1 < size; i += 2) text += char16_t(data[i] | (data[i + 1] << 8));
  try {
    (void)TXlsxKeptSheetElements::ShiftText(text, block, rows ? count : 0, rows ? 0 : count);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
