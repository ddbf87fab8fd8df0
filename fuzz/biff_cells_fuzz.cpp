// The cell-layer records read from untrusted BIFF8 bytes, the first byte
// choosing the kind: a BIFF8 string over a CONTINUE chain, an SST (loaded and
// saved), MULRK/MULBLANK split into a row and written, a ROW
// record, and the structure and view records. What loads must save to
// exactly the bytes its size query gives. Malformed bytes are the library's
// error, nothing else.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/records/workbook_option_records.h"
#include "spreadsheet/records/workbook_records.h"
#include "support/fuzz_input.h"

using namespace dedodiv;
using testing_support::TMemoryDataStream;

namespace {

class TCountingStream : public TMemoryDataStream {
 public:
  int64_t Position() const override { return int64_t(Bytes.size()); }
};

// The rest of the input cut into a record and its CONTINUE parts.
std::unique_ptr<TxBaseRecord> Chain(fuzz_support::TFuzzInput& in, uint16_t id) {
  const int parts = in.Byte() % 4 + 1;
  std::vector<size_t> cuts;
  for (int i = 1; i < parts; ++i) cuts.push_back(size_t(in.Byte()) * 4);
  const TBytes all = in.Rest();
  std::vector<TBytes> pieces;
  size_t from = 0;
  for (size_t cut : cuts) {
    const size_t to = std::min(all.size(), from + cut);
    pieces.emplace_back(all.begin() + from, all.begin() + to);
    from = to;
  }
  pieces.emplace_back(all.begin() + from, all.end());
  std::unique_ptr<TContinueRecord> chain;
  for (size_t i = pieces.size(); i-- > 1;) {
    auto part = std::make_unique<TContinueRecord>(0x003C, pieces[i]);
    part->ContinueRec = std::move(chain);
    chain = std::move(part);
  }
  return std::make_unique<TxBaseRecord>(id, pieces[0], chain);
}

void SavesToItsSize(TBaseRecord& record) {
  TCountingStream out;
  TSaveData save;
  record.SaveToStream(out, save, 0);
  if (int64_t(out.Bytes.size()) != record.TotalSize()) std::abort();
}

void Sst(fuzz_support::TFuzzInput& in) {
  auto rec = Chain(in, 0x00FC);
  TSST sst;
  sst.Load(*rec);
  for (int32_t i = 0; i < sst.Count(); ++i) sst.AttachToSST(i);
  TCountingStream out;
  TSaveData save;
  save.Repeatable = true;
  int32_t size;
  try {
    size = sst.TotalSize(true);
    sst.SaveToStream(out, save);
  } catch (const EDedoDivException&) {
    return;  // a text over 32767 characters
  }
  if (int64_t(out.Bytes.size()) != size) std::abort();
}

void MultipleCells(fuzz_support::TFuzzInput& in, bool rk) {
  std::unique_ptr<TContinueRecord> none;
  std::unique_ptr<TMultipleValueRecord> rec;
  if (rk)
    rec = std::make_unique<TMulRKRecord>(0x00BD, in.Rest(), nullptr, none);
  else
    rec = std::make_unique<TMulBlankRecord>(0x00BE, in.Rest(), nullptr, none);
  TCellAndRowRecordList row;
  while (!rec->Eof()) row.Add(rec->ExtractOneRecord());
  TCountingStream out;
  TSaveData save;
  const TXlsCellRange range = TXlsCellRange::Create(0, 0, 65535, 255);
  try {
    row.SaveRangeToStream(out, save, 1, range);
  } catch (const EDedoDivException&) {
    return;  // a column past the binary format's last
  }
  if (int64_t(out.Bytes.size()) != row.TotalRangeSize(1, range)) std::abort();
}

void Single(uint8_t kind, fuzz_support::TFuzzInput& in) {
  std::unique_ptr<TContinueRecord> none;
  switch (kind % 9) {
    case 0: {
      TWindow2Record w(0x023E, in.Rest());
      SavesToItsSize(w);
      break;
    }
    case 1: {
      TPaneRecord p(0x0041, in.Rest());
      SavesToItsSize(p);
      break;
    }
    case 2: {
      TSheetExtRecord s(0x0862, in.Rest());
      SavesToItsSize(s);
      break;
    }
    case 3: {
      TBoundSheetRecord b(0x0085, in.Rest(), none);
      SavesToItsSize(b);
      break;
    }
    case 4: {
      TBOFRecord b(0x0809, in.Rest());
      SavesToItsSize(b);
      break;
    }
    case 5: {
      auto rec = Chain(in, 0x00E5);
      std::vector<TXlsCellRange> merged;
      TCellMergingRecord::LoadFromStream(*rec, merged);
      break;
    }
    case 6: {
      TRowRecord row(in.Rest(), nullptr);
      TCountingStream out;
      TSaveData save;
      row.SaveToStream(out, save, 3, 0, 5);
      if (int64_t(out.Bytes.size()) != row.TotalSize()) std::abort();
      break;
    }
    case 7: {
      auto rec = Chain(in, 0x0207);
      TStringRecord s(0x0207, rec->Data, rec->ContinueRec);
      TStringRecordData again(s.Value());
      if (again.Length() <= 0) std::abort();
      break;
    }
    default: {
      TWindow1Record w(0x003D, in.Rest());
      SavesToItsSize(w);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t kind = in.Byte();
  try {
    switch (kind % 5) {
      case 0: {
        auto rec = Chain(in, 0x00FC);
        TxBaseRecord* cur = rec.get();
        int32_t pos = 0;
        const TExcelString s = TExcelString::Create(TStrLenLength::is16bits, cur, pos, true);
        TBytes out(size_t(s.TotalSize()));
        s.CopyToPtr(out, 0);
        break;
      }
      case 1:
        Sst(in);
        break;
      case 2:
        MultipleCells(in, (kind & 0x80) != 0);
        break;
      case 3:
        Single(in.Byte(), in);
        break;
      default: {
        TBytes cell = in.Rest();
        TNumberRecord n(cell);
        TBoolErrRecord b(cell);
        TRKRecord rk(cell);
        n.GetValue(nullptr);
        b.GetValue(nullptr);
        break;
      }
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
