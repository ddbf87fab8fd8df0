// libFuzzer target of the xlsx loader: the bytes are opened as a whole
// workbook (package, workbook part, external links, names, styles, shared
// strings and every sheet) into a new workbook. The library's exceptions
// are the expected answer to bad input; anything else (a crash, a hang,
// another exception) is a fault.
//
// Sheets are made as a bare worksheet defined here, since the workbook
// model has no sheet kinds of its own yet; without a formula layer a
// formula cell is refused like bad input.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"

namespace {

using namespace dedodiv;

class TFuzzSheet : public TSheet {
 public:
  explicit TFuzzSheet(TWorkbookGlobals* globals) : TSheet(globals, false) {}
  TSheetType SheetType() const override { return TSheetType::Worksheet; }
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override {
    return std::make_unique<TFuzzSheet>(globals);
  }
  int64_t TotalSize(TSaveData&) override { return 0; }
  int64_t TotalRangeSize(int32_t, const TXlsCellRange&, TSaveData&) override { return 0; }
  void SaveToStream(IDataStream&, TSaveData&) override {}
  void SaveRangeToStream(IDataStream&, TSaveData&, int32_t, const TXlsCellRange&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
  TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
  entries.CreateSheet = [](TSheetType, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
    return std::make_unique<TFuzzSheet>(&globals);
  };
  TWorkbook workbook(nullptr);
  TXlsxLoadSettings settings;
  settings.FileName = u"fuzz.xlsx";
  try {
    LoadXlsxFromStream(*stream, workbook, settings, &entries);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
