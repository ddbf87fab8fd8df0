// An .xls save of a sheet with 10,000 conditional formats (each a cell rule
// with a relative formula and a two-colour scale beside it, so that every
// format writes a CONDFMT, a CF, two CFEX and a CF12), its two passes timed
// apart:
// - BM_XlsCondFmtSizePass: the size pass alone (no bytes kept);
// - BM_XlsCondFmtWritePass: the records written into memory.

#include <benchmark/benchmark.h>

#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/condfmt/cond_fmt_defs.h"
#include "spreadsheet/condfmt/conditional_formats.h"
#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/mem_ole2.h"
#include "spreadsheet/recordbase/save_data.h"

namespace {

using namespace dedodiv;

std::unique_ptr<DAziZada> SheetWithFormats(int32_t formats) {
  auto xls = std::make_unique<DAziZada>();
  xls->NewFile(1);
  for (int32_t i = 0; i < formats; ++i) {
    const int32_t row = 1 + i * 2;
    auto rule = TConditionalCellIsRule_Create(2 * i + 1, false, TConditionType::GreaterThan, u"=$D1+1", UString());
    rule->Get_FormatDef()->ApplyFill = TCondFmtApplyFill::Create(true);
    rule->Get_FormatDef()->Fill.Pattern = TZozPatternStyle::Solid;
    rule->Get_FormatDef()->Fill.FgColor = TExcelColor::FromArgb(255, 235, 156, 0);
    auto scale = TConditionalColorScaleRule_Create(2 * i + 2, UString());
    TConditionalFormatValueAndColorList& scaleDef = scale->Get_FormatDef()->ValuesAndColors();
    scaleDef.Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Min, UString()));
    scaleDef.Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Max, UString()));
    scaleDef.Colors().Add(TExcelColor::FromArgb(0xF8696B));
    scaleDef.Colors().Add(TExcelColor::FromArgb(0x63BE7B));
    xls->AddConditionalFormat(TConditionalFormat::Create({TXlsCellRange::Create(row, 2, row + 1, 6)},
                                                         {rule, scale}, false));
  }
  return xls;
}

TSaveData SaveDataOf(DAziZada& xls) {
  TSaveData saveData;
  saveData.Globals = &xls.Workbook().Globals();
  saveData.Palette = &xls;
  return saveData;
}

void BM_XlsCondFmtSizePass(benchmark::State& state) {
  auto xls = SheetWithFormats(int32_t(state.range(0)));
  TSaveData saveData = SaveDataOf(*xls);
  const TConditionalFormatDXFList& store = xls->Workbook().Sheets().Item(0).ConditionalFormats();
  for (auto _ : state)
    benchmark::DoNotOptimize(TXlsConditionalFormatWriter::TotalSize(store, TXlsCellRange::Null(), saveData));
}
BENCHMARK(BM_XlsCondFmtSizePass)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_XlsCondFmtWritePass(benchmark::State& state) {
  auto xls = SheetWithFormats(int32_t(state.range(0)));
  TSaveData saveData = SaveDataOf(*xls);
  const TConditionalFormatDXFList& store = xls->Workbook().Sheets().Item(0).ConditionalFormats();
  for (auto _ : state) {
    MemOle2 stream;
    TXlsConditionalFormatWriter::SaveToStream(store, &stream, saveData, TXlsCellRange::Null());
    benchmark::DoNotOptimize(stream.Size());
  }
}
BENCHMARK(BM_XlsCondFmtWritePass)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
