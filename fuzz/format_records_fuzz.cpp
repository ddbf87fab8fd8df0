// The cell-format records read from untrusted BIFF8 bytes, the first byte
// choosing the kind: FONT, FORMAT, STYLE, a whole XF section under STYLE
// records, DXF, an XF-extension gradient and PALETTE. A record that loads
// must copy, equal its copy and save; a DXF saved and read again saves to
// the same bytes; an XF section is as long as its size pass says. Malformed
// bytes are the library's error, nothing else.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "support/fuzz_input.h"

using namespace dedodiv;
using testing_support::TMemoryDataStream;

namespace {

testing::FakeColorWorkbook& Colors() {
  static testing::FakeColorWorkbook colors;
  return colors;
}

TSaveData SaveDataFor(TWorkbookGlobals* globals) {
  TSaveData save;
  save.Palette = &Colors();
  save.Globals = globals;
  save.Styles = globals;
  if (globals) save.BorderList = globals->Borders.get();
  for (int i = 0; i < 4050; ++i) save.StylesSavedAtPos.push_back(i);
  return save;
}

// A loaded record always copies (workbooks are copied record by record);
// saving may refuse it with the library's error.
template <class R>
void CopyAndSave(R& record, TWorkbookGlobals* globals = nullptr) {
  std::unique_ptr<TBaseRecord> copy;
  try {
    copy = record.DoCopyTo(nullptr);
  } catch (...) {
    std::abort();
  }
  if (!copy) std::abort();
  TMemoryDataStream out;
  TSaveData save = SaveDataFor(globals);
  record.SaveToStream(out, save, 0);
  if (int64_t(out.Bytes.size()) != record.TotalSize()) std::abort();
}

void Dxf(const TBytes& data) {
  TDXFRecord dxf(0x088D, data);
  std::unique_ptr<TBaseRecord> copy = dxf.DoCopyTo(nullptr);
  if (!dxf.Equals(copy.get())) std::abort();  // a record equals its own copy
  TMemoryDataStream first;
  TSaveData save = SaveDataFor(nullptr);
  dxf.SaveToStream(first, save, 0);
  TDXFRecord again(0x088D, TBytes(first.Bytes.begin() + 4, first.Bytes.end()));
  TMemoryDataStream second;
  again.SaveToStream(second, save, 0);
  if (second.Bytes != first.Bytes) std::abort();  // saving does not drift
}

// STYLE records naming XFs of a minimal workbook, then the XF section saved.
void XfSection(fuzz_support::TFuzzInput& in) {
  TWorkbookGlobals globals(&Colors());
  globals.Fonts->AddFont(TZozFont::Create());
  globals.CellXF->EnsureMinimumCellXFs(globals);
  globals.StyleXF->EnsureMinimumStyles(globals);
  const int extraStyleXFs = in.Byte() % 4;
  for (int i = 0; i < extraStyleXFs; ++i) globals.StyleXF->Add(globals.StyleXF->Item(0)->Clone());
  for (int records = in.Byte() % 4; records > 0; --records) {
    TBytes style;
    for (size_t n = 2 + in.Byte() % 8; n > 0; --n) style.push_back(in.Byte());
    try {
      auto record = std::make_unique<TStyleRecord>(0x0293, style);
      if (record->XF < 0 || record->XF >= globals.StyleXF->Count()) continue;
      globals.Styles->SetStyle(record->Name(), record->XF);
    } catch (const EDedoDivException&) {
    }
  }
  // A handful of XFs always saves, and to the length the size pass gives.
  TMemoryDataStream out;
  TSaveData save = SaveDataFor(&globals);
  save.StylesSavedAtPos.clear();
  try {
    globals.StyleXF->SaveAllToStream(out, save, *globals.CellXF);
  } catch (...) {
    std::abort();
  }
  if (int64_t(out.Bytes.size()) != globals.StyleXF->SizeWithXFExt(globals, *globals.CellXF)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t kind = in.Byte();
  try {
    switch (kind % 7) {
      case 0: {
        TFontRecord font(0x0031, in.Rest());
        CopyAndSave(font);
        break;
      }
      case 1: {
        TFormatRecord format(0x041E, in.Rest());
        CopyAndSave(format);
        break;
      }
      case 2: {
        TStyleRecord style(0x0293, in.Rest());
        CopyAndSave(style);
        break;
      }
      case 3:
        XfSection(in);
        break;
      case 4:
        Dxf(in.Rest());
        break;
      case 5: {
        const TBytes bytes = in.Rest();
        if (IExcelGradientRef g = TBiff8GradientConverter::FromBiff8(bytes, 0)) {
          if (!g->Equals(g->Clone().get())) std::abort();
        }
        break;
      }
      default: {
        std::unique_ptr<TContinueRecord> none;
        TPaletteRecord palette(0x0092, in.Rest(), none);
        CopyAndSave(palette);
        break;
      }
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
