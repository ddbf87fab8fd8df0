// Saving a workbook of 100,000 rows of 10 cells as an xlsx package into
// memory: numbers only, and texts only (every text different, so the shared
// strings part is as large as the sheet). The workbook is built once; each
// iteration runs the whole save, package completion included. Items per
// second are cells per second.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace {

using namespace dedodiv;

constexpr int32_t Rows = 100000;
constexpr int32_t Cols = 10;

std::unique_ptr<TWorkbook> MakeBook(bool texts) {
  auto book = std::make_unique<TWorkbook>(nullptr);
  TWorkbookGlobals& g = book->Globals();
  g.EnsureRequiredRecords(true);
  g.InsertSheets(0, 0, u"Sheet", 1);
  book->Sheets().Add(std::make_unique<TWorkSheet>(&g));
  TCellList& cells = *book->Sheets().Item(0).Cells;
  for (int32_t row = 0; row < Rows; ++row)
    for (int32_t col = 0; col < Cols; ++col) {
      if (texts) {
        const std::string s = "answer " + std::to_string(row) + "-" + std::to_string(col);
        cells.SetValue(row, col, UString(s.begin(), s.end()), -1);
      } else {
        cells.SetValue(row, col, row * 0.25 + col, -1);
      }
    }
  return book;
}

void Save(benchmark::State& state, bool texts) {
  const std::unique_ptr<TWorkbook> book = MakeBook(texts);
  int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, *book, nullptr, false);
    writer.Save(false, false);
    w.Finish();
    bytes = int64_t(out.Data().size());
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * Rows * Cols);
  state.counters["package_bytes"] = double(bytes);
}

void BM_SaveNumbers(benchmark::State& state) { Save(state, false); }
void BM_SaveTexts(benchmark::State& state) { Save(state, true); }

BENCHMARK(BM_SaveNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
