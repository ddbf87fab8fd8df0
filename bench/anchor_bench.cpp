// Speed of the drawing objects on the answer column's road: 10,000 objects
// anchored down to row 500,000 of a sheet with varied row heights. A column
// goes in before D (every anchor moves, the move-only and fixed ones over
// the sheet's new sizes), and the coordinates of every object are saved as
// after loading; BM_SheetColumnInsert is the same insertion on the sheet
// without objects, the work the objects add to. BM_SizeTable is the price of
// the sheet's size table, made once per operation.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/anchor_sheet_sizes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"

namespace {

using namespace dedodiv;

constexpr int32_t Objects = 10000;
constexpr int32_t LastRow = 500000;

// A sheet whose rows down to LastRow have heights of their own.
std::unique_ptr<DAziZada> MakeSheet() {
  auto xls = std::make_unique<DAziZada>();
  xls->NewFile(1);
  for (int32_t r = 1; r <= LastRow; r += 7) xls->SetRowHeight(r, 200 + (r * 37) % 400);
  for (int32_t c = 1; c <= 40; ++c) xls->SetColWidth(c, 1000 + (c * 211) % 3000);
  return xls;
}

struct TObjects {
  TEscherDwgGroupCache GroupCache;
  TEscherDwgCache DwgCache;
  std::unique_ptr<TEscherContainerRecord> Root;

  TObjects() {
    DwgCache.CreateCaches();
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0), &GroupCache,
                                                    &DwgCache, nullptr);
    for (int32_t i = 0; i < Objects; ++i) {
      auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0),
                                                              &GroupCache, &DwgCache, Root.get());
      TEscherSpContainerRecord* raw = shape.get();
      Root->ContainedRecords().Add(std::move(shape));
      const int32_t row = int32_t(int64_t(i) * LastRow / Objects);
      const int32_t col = i % 12;
      const auto kind = i % 3 == 0 ? TZozAnchorType::MoveAndResize
                        : i % 3 == 1 ? TZozAnchorType::MoveAndDontResize
                                     : TZozAnchorType::DontMoveAndDontResize;
      raw->ContainedRecords().Add(TEscherImageAnchorRecord::CreateFromData(
          TClientAnchor::Create(kind, row, 20, col, 100, row + 3, 200, col + 2, 300), &GroupCache, &DwgCache, raw,
          nullptr, false, false));
    }
  }
  ~TObjects() {
    DwgCache.Destroying = true;
    Root.reset();
  }
};

void BM_SizeTable(benchmark::State& state) {
  auto xls = MakeSheet();
  TSheet& sheet = xls->Workbook().Sheets().Item(0);
  for (auto _ : state) benchmark::DoNotOptimize(MakeAnchorSheetSizes(sheet));
}
BENCHMARK(BM_SizeTable)->Unit(benchmark::kMillisecond);

void BM_SaveObjectCoords(benchmark::State& state) {
  auto xls = MakeSheet();
  TSheet& sheet = xls->Workbook().Sheets().Item(0);
  TObjects objects;
  for (auto _ : state) {
    const std::unique_ptr<TAnchorSheetSizes> sizes = MakeAnchorSheetSizes(sheet);
    TAnchorWalks::SaveObjectCoords(*objects.DwgCache.AnchorList, *sizes);
  }
}
BENCHMARK(BM_SaveObjectCoords)->Unit(benchmark::kMillisecond);

void BM_ObjectsColumnInsert(benchmark::State& state) {
  auto xls = MakeSheet();
  TSheet& sheet = xls->Workbook().Sheets().Item(0);
  TObjects objects;
  {
    const std::unique_ptr<TAnchorSheetSizes> sizes = MakeAnchorSheetSizes(sheet);
    TAnchorWalks::SaveObjectCoords(*objects.DwgCache.AnchorList, *sizes);
  }
  const TXlsCellRange column = TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3);
  for (auto _ : state) {
    xls->InsertAndCopyRange(TXlsCellRange::Create(1, 4, TZozConsts::Max_Rows() + 1, 4), 1, 4, 1,
                            TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
    TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
    const std::unique_ptr<TAnchorSheetSizes> sizes = MakeAnchorSheetSizes(sheet);
    TAnchorWalks::ArrangeInsertRange(*objects.DwgCache.AnchorList, column, 0, 1, info, sizes.get());
  }
}
BENCHMARK(BM_ObjectsColumnInsert)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SheetColumnInsert(benchmark::State& state) {
  auto xls = MakeSheet();
  for (auto _ : state)
    xls->InsertAndCopyRange(TXlsCellRange::Create(1, 4, TZozConsts::Max_Rows() + 1, 4), 1, 4, 1,
                            TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
}
BENCHMARK(BM_SheetColumnInsert)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
