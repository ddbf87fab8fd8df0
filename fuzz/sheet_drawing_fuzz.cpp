// A sheet's drawing from untrusted records: the input is a mode byte and a
// run of BIFF records (id, length, data), the first of them the sheet's
// first MSODRAWING record, the others what the loader hands after it
// (MSODRAWING, OBJ, TXO with their CONTINUE records, a chart substream).
// The drawing loads, places its option buttons in their groups, moves its
// objects when a column goes in before D, copies itself (with the rules of
// its connectors) and writes back: every written record holds at most
// 8224 bytes, and what was written loads again. Malformed input is the
// library's error, nothing else.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "support/fuzz_input.h"

using namespace dedodiv;
using testing_support::TMemoryDataStream;

namespace {

class TQueueLoader : public TCoreBaseRecordLoader {
 public:
  std::deque<std::unique_ptr<TxBaseRecord>> Records;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override {
    if (Records.empty()) return nullptr;
    auto r = std::move(Records.front());
    Records.pop_front();
    return r;
  }
  int32_t PeekRecordId() const override { return Records.empty() ? -1 : Records.front()->Id; }
};

// Records with the CONTINUE records behind each chained to it.
std::deque<std::unique_ptr<TxBaseRecord>> Records(const std::vector<uint8_t>& bytes) {
  std::deque<std::unique_ptr<TxBaseRecord>> out;
  size_t p = 0;
  while (p + 4 <= bytes.size()) {
    const uint16_t id = uint16_t(bytes[p] | (bytes[p + 1] << 8));
    const size_t n = std::min<size_t>(size_t(bytes[p + 2] | (bytes[p + 3] << 8)), bytes.size() - p - 4);
    TBytes data(bytes.begin() + long(p + 4), bytes.begin() + long(p + 4 + n));
    p += 4 + n;
    if (id == Xlr::CONTINUE && !out.empty()) {
      TxBaseRecord* last = out.back().get();
      while (last->ContinueRec) last = last->ContinueRec.get();
      last->AddContinue(std::make_unique<TContinueRecord>(id, std::move(data)));
    } else {
      out.push_back(std::make_unique<TxBaseRecord>(id, std::move(data)));
    }
  }
  return out;
}

bool Load(TDrawing& drawing, std::deque<std::unique_ptr<TxBaseRecord>> records) {
  if (records.empty()) return false;
  TQueueLoader loader;
  std::unique_ptr<TxBaseRecord> first = std::move(records.front());
  records.pop_front();
  loader.Records = std::move(records);
  try {
    drawing.LoadFromStream(&loader, nullptr, std::move(first), false);
  } catch (const EDedoDivException&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const bool header = mode & 1;
  TDrawingGroup group(header ? Xlr::HFPICTURE : Xlr::MSODRAWINGGROUP, header ? 14 : 0);
  group.EnsureDwgGroup();
  TDrawing drawing(&group, header ? Xlr::HFPICTURE : Xlr::MSODRAWING, header ? 14 : 0);
  if (!Load(drawing, Records(in.Rest()))) return 0;
  (void)drawing.Get_ObjectCount();
  (void)drawing.FindShapeIdIndex(1025);
  (void)drawing.FindObjId(1);
  try {
    // Option buttons into their groups, and the name and shape-id index.
    drawing.FixRadioButtons(nullptr, 0);
    if (TEscherDwgCache* cache = drawing.DwgCache(); cache && cache->OptByName) {
      (void)cache->OptByName->GetUsedClusters();
      (void)cache->OptByName->FindObjByShapeId(u"1025");
      (void)cache->OptByName->Find(u"Option Button 1");
    }
    TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
    if (mode & 2)
      drawing.InsertAndCopyRange(false, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3),
                                 TZozInsertMode::ShiftColRight, 0, 3, 0, 1, TRangeCopyMode::None, info);
    if (mode & 4) drawing.DeleteRange(TXlsCellRange::Create(2, 0, 4, TZozConsts::Max_Columns()), 1, 0, info);
    if (mode & 8)
      drawing.InsertAndCopyRange(false, TXlsCellRange::Create(0, 0, 3, TZozConsts::Max_Columns()),
                                 TZozInsertMode::ShiftRowDown, 5, 0, 2, 0, TRangeCopyMode::All, info);
    TDrawing copy(&group, drawing.MainRecordId, int32_t(drawing.ExtraData.size()));
    if (mode & 16) copy.CopyFrom(0, 0, &drawing, info);
    TDrawing& written = (mode & 16) ? copy : drawing;
    TMemoryDataStream out;
    TSaveData saveData;
    written.SaveToStream(out, saveData);
    if (int64_t(out.Bytes.size()) != written.TotalSize()) std::abort();
    for (size_t p = 0; p + 4 <= out.Bytes.size();) {
      const size_t n = size_t(out.Bytes[p + 2] | (out.Bytes[p + 3] << 8));
      if (n > 8224) std::abort();
      p += 4 + n;
    }
    TDrawingGroup again(group.MainRecordId, int32_t(group.ExtraData.size()));
    again.EnsureDwgGroup();
    TDrawing reread(&again, drawing.MainRecordId, int32_t(drawing.ExtraData.size()));
    if (!Load(reread, Records(out.Bytes))) std::abort();
  } catch (const EDedoDivException&) {
  }
  return 0;
}
