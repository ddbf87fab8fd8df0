// The cell store under the main job's load: 10^6 cells (10^5 rows of 10
// columns) written through SetValue and read back through GetValue. Each
// run reports the heap bytes the filled store holds per cell (from
// mallinfo2, so glibc only), beside the time per cell.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/sst.h"

namespace {

using namespace dedodiv;

constexpr int32_t Rows = 100000;
constexpr int32_t Cols = 10;
constexpr int64_t CellCount = int64_t(Rows) * Cols;

size_t HeapInUse() { return mallinfo2().uordblks; }

UString TextOf(int32_t row, int32_t col) {
  const std::string digits = std::to_string(row * Cols + col);
  return u"answer " + UString(digits.begin(), digits.end());
}

enum class Kind { IntegerNumbers, FractionalNumbers, DistinctTexts };

void FillAndRead(benchmark::State& state, Kind kind) {
  double bytesPerCell = 0;
  std::vector<UString> texts;
  if (kind == Kind::DistinctTexts) {
    texts.reserve(size_t(CellCount));
    for (int32_t r = 0; r < Rows; ++r)
      for (int32_t c = 0; c < Cols; ++c) texts.push_back(TextOf(r, c));
  }
  for (auto _ : state) {
    const size_t before = HeapInUse();
    {
      TWorkbookGlobals globals(nullptr);
      TSheetGlobals sheetGlobals;
      TColInfoList columns(&globals, false);
      TCellList cells(&globals, &columns, &sheetGlobals, false);
      for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Cols; ++c) switch (kind) {
            case Kind::IntegerNumbers:
              cells.SetValue(r, c, double(r * Cols + c), -1);
              break;
            case Kind::FractionalNumbers:
              cells.SetValue(r, c, (r * Cols + c) * 1.000001, -1);
              break;
            case Kind::DistinctTexts:
              cells.SetValue(r, c, texts[size_t(r * Cols + c)], -1);
              break;
          }
      bytesPerCell = double(HeapInUse() - before) / double(CellCount);
      double sum = 0;
      for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Cols; ++c) {
          const TCellValue v = cells.GetValue(r, c);
          sum += v.IsNumber() ? v.AsNumber() : double(v.AsString().Value().size());
        }
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * CellCount);
  state.counters["heap_bytes_per_cell"] = bytesPerCell;
}

void BM_CellStoreIntegerNumbers(benchmark::State& state) { FillAndRead(state, Kind::IntegerNumbers); }
void BM_CellStoreFractionalNumbers(benchmark::State& state) { FillAndRead(state, Kind::FractionalNumbers); }
void BM_CellStoreDistinctTexts(benchmark::State& state) { FillAndRead(state, Kind::DistinctTexts); }

BENCHMARK(BM_CellStoreIntegerNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStoreFractionalNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStoreDistinctTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
