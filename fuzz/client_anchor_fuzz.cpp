// Client anchor bytes from untrusted input: an 18-byte anchor (or a shorter
// or longer body) loaded as a cell or chart anchor, moved by an insertion
// or deletion of rows or columns chosen by the input over sizes chosen by
// the input, its rectangle saved and restored, and written back. Written
// cells stay inside the xls limits or the write is refused; nothing else
// goes wrong.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const int32_t at = in.Byte() | (in.Byte() << 8);
  const int32_t count = int8_t(in.Byte());
  std::vector<int32_t> rows(in.Byte() % 64), cols(in.Byte() % 64);
  for (auto& h : rows) h = in.Byte() * 4;
  for (auto& w : cols) w = in.Byte() * 40;
  const TAnchorSizeTable sizes(rows, mode & 1 ? 0 : 255, cols, mode & 2 ? 0 : 2048);
  const std::vector<uint8_t> body = in.Rest();
  TEscherImageAnchorRecord a(TEscherRecordHeader(0, 0xF010, int64_t(body.size())), nullptr, nullptr, nullptr,
                             mode & 4);
  a.LoadBiff8(body);
  a.SaveObjectCoords(&sizes);
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  const bool rowsChange = mode & 8;
  const TXlsCellRange range = rowsChange ? TXlsCellRange::Create(at, 0, at + (mode >> 5), TZozConsts::Max_Columns())
                                         : TXlsCellRange::Create(0, at % 300, TZozConsts::Max_Rows(), at % 300);
  a.ArrangeInsertRange(range, rowsChange ? count : 0, rowsChange ? 0 : count, info, mode & 16, &sizes);
  a.RestoreObjectCoords(&sizes);
  // Cells as read may lie past the sheet (a file may say so); moves never
  // make them negative, and offsets stay in their cells.
  if (!a.ChartCoords && (a.Row1 < 0 || a.Col1 < 0 || a.Row2 < 0 || a.Col2 < 0))
    std::abort();
  if (a.Dx1 < 0 || a.Dx1 > 1024 || a.Dx2 < 0 || a.Dx2 > 1024 || a.Dy1 < 0 || a.Dy1 > 255 || a.Dy2 < 0 || a.Dy2 > 255)
    std::abort();
  try {
    const TBytes out = a.GetBiff8Data(&sizes);
    if (out.size() != body.size()) std::abort();
    if (out.size() >= 18 && !a.ChartCoords) {
      const int32_t row2 = out[14] | (out[15] << 8), col2 = out[10] | (out[11] << 8);
      if (row2 > 65535 || col2 > 256) std::abort();
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
