// libFuzzer target of the xlsx loader: the bytes are opened as a whole
// workbook (package, workbook part, external links, names, styles, shared
// strings and every sheet) into a new workbook. The library's exceptions
// are the expected answer to bad input; anything else (a crash, a hang,
// another exception) is a fault.
//
// Sheets are made as the tests' worksheet, since the workbook model has no
// sheet kinds of its own yet; without a workbook object the formula parser
// has no function cache, so a formula cell is refused like bad input.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "support/whole_file_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dedodiv;
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
  TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
  entries.CreateSheet = [](TSheetType, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
    return std::make_unique<testing_support::TCellsOnlySheet>(&globals);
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
