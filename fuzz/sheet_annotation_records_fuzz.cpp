// The sheet and reference records read from untrusted BIFF8 bytes, the
// first byte choosing the kind: HLINK, HLINKTOOLTIP, DV, NOTE, SELECTION,
// the two page-break records, EXTERNSHEET and SUPBOOK with an EXTERNNAME.
// Whatever loads must save with as many bytes as its size pass says.
// Malformed bytes are the library's error, nothing else.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "support/fuzz_input.h"

using namespace dedodiv;
using testing_support::TMemoryDataStream;

namespace {

template <class F, class S>
void SaveMatchesSize(F save, S size) {
  TMemoryDataStream out;
  int64_t expected = 0;
  try {
    expected = size();
  } catch (const EDedoDivException&) {
    return;  // refused before writing
  }
  save(out);
  if (int64_t(out.Bytes.size()) != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t kind = in.Byte();
  TSaveData saveData;
  try {
    switch (kind % 8) {
      case 0: {
        auto link = THLinkRecord::CreateFromBiff8(in.Rest());
        SaveMatchesSize([&](IDataStream& s) { link->SaveToStream(s, saveData); }, [&] { return link->TotalSize(); });
        break;
      }
      case 1: {
        auto tip = TScreenTipRecord::CreateFromBiff8(in.Rest());
        SaveMatchesSize([&](IDataStream& s) { tip->SaveToStream(s, saveData, 0); }, [&] { return tip->TotalSize(); });
        break;
      }
      case 2: {
        TDataValidationList list;
        auto dv = std::make_unique<TDataValidation>();
        dv->LoadFromStream(TxBaseRecord(Xlr::DV, in.Rest()));
        list.Add(std::move(dv));
        SaveMatchesSize([&](IDataStream& s) { list.SaveToStream(s, saveData, TXlsCellRange::Null()); },
                        [&] { return list.TotalSize(TXlsCellRange::Null()); });
        break;
      }
      case 3: {
        TNoteList notes;
        notes.AddRecord(1, 1, TNoteRecord::CreateFromData(in.Rest()));
        SaveMatchesSize([&](IDataStream& s) { notes.SaveToStream(s, saveData, TXlsCellRange::Null()); },
                        [&] { return notes.TotalSize(TXlsCellRange::Null()); });
        break;
      }
      case 4: {
        TWindow window;
        window.EnsureRequiredRecords(false);
        window.Selection->AddBiff8Record(TBiff8SelectionRecord(0x001D, in.Rest()));
        SaveMatchesSize([&](IDataStream& s) { window.SaveToStream(s, saveData, false); },
                        [&] { return window.TotalSize(false); });
        break;
      }
      case 5: {
        THPageBreakList h;
        TVPageBreakList v;
        const TBytes bytes = in.Rest();
        h.AddRecord(TxBaseRecord(Xlr::HORIZONTALPAGEBREAKS, bytes));
        v.AddRecord(TxBaseRecord(Xlr::VERTICALPAGEBREAKS, bytes));
        SaveMatchesSize([&](IDataStream& s) { h.SaveToStream(s, saveData, TXlsCellRange::Null()); },
                        [&] { return h.TotalSize(TXlsCellRange::Null()); });
        SaveMatchesSize([&](IDataStream& s) { v.SaveToStream(s, saveData, TXlsCellRange::Null()); },
                        [&] { return v.TotalSize(TXlsCellRange::Null()); });
        break;
      }
      case 6: {
        TReferences refs;
        refs.AddSupBook(TSupBookRecord::Create(3));
        refs.AddExternRef(TxBaseRecord(Xlr::EXTERNSHEET, in.Rest()));
        SaveMatchesSize([&](IDataStream& s) { refs.SaveToStream(s, saveData); }, [&] { return refs.TotalSize(); });
        break;
      }
      default: {
        const uint8_t split = in.Byte();
        TBytes bytes = in.Rest();
        TBytes nameBytes(bytes.begin() + std::min<size_t>(split, bytes.size()), bytes.end());
        bytes.resize(std::min<size_t>(split, bytes.size()));
        TReferences refs;
        refs.AddSupBook(std::make_unique<TSupBookRecord>(Xlr::SUPBOOK, bytes));
        refs.AddExternName(std::make_unique<TExternNameRecord>(Xlr::EXTERNNAME, nameBytes));
        const TSupBookRecord& book = *refs.Supbooks()[0];
        (void)book.BookName();
        (void)book.OleOrDdeLink();
        (void)book.SheetName(0, nullptr);
        (void)book.ExternNames()[0]->Name();
        SaveMatchesSize([&](IDataStream& s) { refs.SaveToStream(s, saveData); }, [&] { return refs.TotalSize(); });
        break;
      }
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
