// Conditional formats on the main job and in evaluation:
// - BM_InsertColumnWithFormats: a sheet with N formats (a cell rule with a
//   relative formula each, on its own block of rows) takes the answer column
//   (one column inserted before C over every row), then the priorities are
//   repaired as before a save. The cost grows with formats x rules x tokens.
// - BM_SaveWithFormats: the same sheet saved as xlsx, both forms written.
// - BM_EvaluateCells: 200,000 cells (2,000 rows x 100 columns) formatted one
//   after another under 10 formats of mixed kinds (cell rule, top 10,
//   above average, duplicates, unique values, errors, time period, text,
//   blanks, formula), the statistics computed once a pass.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/condfmt/conditional_formats.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/values/cell_range.h"

namespace {

using namespace dedodiv;

std::shared_ptr<TConditionalCellIsRule> Greater(const UString& formula, int32_t priority) {
  auto rule = TConditionalCellIsRule_Create(priority, false, TConditionType::GreaterThan, formula, UString());
  auto* def = rule->Get_FormatDef();
  def->ApplyFill = TCondFmtApplyFill::Create(true);
  def->Fill.Pattern = TZozPatternStyle::Solid;
  def->Fill.FgColor = TExcelColor::FromArgb(255, 235, 156, 0);
  return rule;
}

std::unique_ptr<DAziZada> SheetWithFormats(int32_t formats) {
  auto xls = std::make_unique<DAziZada>();
  xls->NewFile(1);
  for (int32_t i = 0; i < formats; ++i) {
    const int32_t row = 1 + i * 2;
    xls->AddConditionalFormat(TConditionalFormat::Create({TXlsCellRange::Create(row, 2, row + 1, 6)},
                                                         {Greater(u"=$D1+1", i + 1)},
                                                         false));
  }
  return xls;
}

void BM_InsertColumnWithFormats(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto xls = SheetWithFormats(int32_t(state.range(0)));
    state.ResumeTiming();
    xls->InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, TZozInsertMode::ShiftColRight,
                            TRangeCopyMode::None);
    benchmark::DoNotOptimize(xls->Get_ConditionalFormatCount());
  }
}
BENCHMARK(BM_InsertColumnWithFormats)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveWithFormats(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cond_fmt_bench";
  std::filesystem::create_directories(folder);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto xls = SheetWithFormats(int32_t(state.range(0)));
    const std::filesystem::path file = folder / ("copy" + std::to_string(++n) + ".xlsx");
    std::filesystem::remove(file);
    const std::string name = file.string();
    state.ResumeTiming();
    xls->Save(std::u16string(name.begin(), name.end()));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveWithFormats)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EvaluateCells(benchmark::State& state) {
  DAziZada xls;
  xls.NewFile(1);
  constexpr int32_t kRows = 2000, kCols = 100;
  for (int32_t r = 1; r <= kRows; ++r)
    for (int32_t c = 1; c <= kCols; ++c) xls.SetCellValue(r, c, double((r * 7 + c * 13) % 101), -1);
  const TXlsCellRange all = TXlsCellRange::Create(1, 1, kRows, kCols);
  auto add = [&](IConditionalFormatRuleRef rule) {
    xls.AddConditionalFormat(TConditionalFormat::Create({all}, {std::move(rule)}, false));
  };
  add(Greater(u"=50", 1));
  add(TConditionalTopNRule_Create(2, false, 10, false, false));
  add(TConditionalAboveAverageRule_Create(3, false, false, false, 0));
  add(TConditionalDuplicateValuesRule_Create(4, false));
  add(TConditionalUniqueValuesRule_Create(5, false));
  add(TConditionalNotContainsErrorsRule_Create(6, false));
  add(TConditionalTimePeriodRule_Create(7, false, TTimePeriod::ThisMonth));
  add(TConditionalContainsTextRule_Create(8, false, u"7"));
  add(TConditionalContainsBlanksRule_Create(9, false));
  add(TConditionalExpressionRule_Create(10, false, u"=MOD(A1,2)=0"));
  const TZozFormat base = TZozFormat::Create();
  for (auto _ : state) {
    xls.Set_NeedsRecalc(true);
    int64_t changed = 0;
    for (int32_t r = 1; r <= kRows; ++r)
      for (int32_t c = 1; c <= kCols; ++c) changed += !xls.ConditionallyModifyFormat(base, r, c, false).IsNull();
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_EvaluateCells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
