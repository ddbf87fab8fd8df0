// A sheet's conditional-format records from untrusted bytes: a run of
// records, each a kind byte (CONDFMT, CONDFMT12, CF, CF12 or CFEX by its
// value modulo 5), a 16-bit length and that many bytes, fed to the loader
// as the record dispatcher feeds it. Whatever the store then holds must
// save with as many bytes as its size pass says, and read back from those
// bytes. Malformed bytes are the library's error, nothing else.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/mem_ole2.h"
#include "spreadsheet/recordbase/save_data.h"

using namespace dedodiv;

namespace {

constexpr uint16_t Ids[] = {0x1B0, 0x879, 0x1B1, 0x87A, 0x87B};

struct TRec {
  uint16_t Id;
  TBytes Data;
};

bool Load(TWorkbookGlobals& globals, const std::vector<TRec>& records, TConditionalFormatDXFList& store) {
  TXlsConditionalFormatLoader loader(nullptr, globals.Formats.get(), nullptr);
  for (const TRec& r : records) {
    std::unique_ptr<TContinueRecord> none;
    loader.Load(r.Id, r.Data, none);
  }
  std::vector<std::unique_ptr<TxBaseRecord>> carried;
  loader.EndAllCondFmt(store, *globals.DXF, carried);
  return !loader.Failed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TRec> records;
  for (size_t p = 0; p + 3 <= size && records.size() < 64;) {
    const uint16_t id = Ids[data[p] % 5];
    const size_t len = std::min<size_t>(size_t(data[p + 1] | (data[p + 2] << 8)), size - p - 3);
    records.push_back({id, TBytes(data + p + 3, data + p + 3 + len)});
    p += 3 + len;
  }
  TWorkbookGlobals globals;
  TConditionalFormatDXFList store;
  Load(globals, records, store);
  TSaveData saveData;
  saveData.Globals = &globals;
  MemOle2 out;
  int64_t expected = 0;
  try {
    expected = TXlsConditionalFormatWriter::TotalSize(store, TXlsCellRange::Null(), saveData);
  } catch (const EDedoDivException&) {
    return 0;  // refused before writing
  }
  TXlsConditionalFormatWriter::SaveToStream(store, &out, saveData, TXlsCellRange::Null());
  if (out.Size() != expected) std::abort();
  // What we write reads back.
  const TBytes bytes = out.GetBytes();
  std::vector<TRec> written;
  for (size_t p = 0; p + 4 <= bytes.size();) {
    const uint16_t id = uint16_t(bytes[p] | (bytes[p + 1] << 8)), len = uint16_t(bytes[p + 2] | (bytes[p + 3] << 8));
    written.push_back({id, TBytes(bytes.begin() + long(p) + 4, bytes.begin() + long(p) + 4 + len)});
    p += 4 + len;
  }
  TConditionalFormatDXFList again;
  if (!Load(globals, written, again)) std::abort();
  return 0;
}
