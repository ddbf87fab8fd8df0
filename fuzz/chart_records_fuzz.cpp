// Chart substreams from untrusted bytes: the input is the chart part of a
// chart sheet (the records behind its BOF), set into a workbook that also
// holds the sheet its series refer to. A chart that loads follows a column
// inserted into that sheet and saves; malformed bytes are the library's
// error, nothing else.

#include <cstdint>
#include <span>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/counting_stream.h"
#include "spreadsheet/records/save_data.h"

using namespace dedodiv;

namespace {

void Rec(std::vector<uint8_t>& out, uint16_t id, std::vector<uint8_t> data) {
  out.insert(out.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(data.size()), uint8_t(data.size() >> 8)});
  out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> Bof(uint8_t type) { return {0x00, 0x06, type, 0, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0, 1, 0, 6, 4, 0, 0}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> stream;
  Rec(stream, 0x0809, Bof(0x05));
  Rec(stream, 0x0085, {0, 0, 0, 0, 0, 0, 4, 0, 'D', 'a', 't', 'a'});
  Rec(stream, 0x0085, {0, 0, 0, 0, 0, 2, 5, 0, 'C', 'h', 'a', 'r', 't'});
  Rec(stream, 0x01AE, {2, 0, 1, 4});
  Rec(stream, 0x0017, {1, 0, 0, 0, 0, 0, 0, 0});
  Rec(stream, 0x000A, {});
  Rec(stream, 0x0809, Bof(0x10));
  Rec(stream, 0x000A, {});
  Rec(stream, 0x0809, Bof(0x20));
  stream.insert(stream.end(), data, data + size);
  Rec(stream, 0x000A, {});

  TWorkbook book(nullptr);
  try {
    book.LoadFromStream(std::span<const uint8_t>(stream));
  } catch (const EDedoDivException&) {
    return 0;
  }
  try {
    book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 3, 0, 1,
                            TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
    TCountingStream out;
    TSaveData saveData;
    saveData.Globals = &book.Globals();
    book.SaveToStream(out, saveData);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
