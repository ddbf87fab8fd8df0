// FormatValue over common number-format codes: one million renderings per
// code, values varying across the call so no two in a row are alike. Each
// call splits the code afresh, as the library does (it keeps no cache), so
// the numbers show the whole cost of one cell's text. en-US is pinned.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARKVANE_BENCH=ON
//         -DMARKVANE_TESTS=OFF -DMARKVANE_GUI=OFF
//   cmake --build build/bench --target format_value_bench && build/bench/bench/format_value_bench

#include <benchmark/benchmark.h>

#include <string>

#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/apivalues/number_format.h"

namespace {

using dedodiv::TCellValue;
using dedodiv::TZozNumberFormat;
using dedodiv::UString;

const char16_t* const kCodes[] = {
    u"",                          // General
    u"0.00",
    u"#,##0.00",
    u"0%",
    u"0.00E+00",
    u"# ?/?",
    u"d/m/yyyy h:mm",
    u"[Red]#,##0.00;(#,##0.00)",
    u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",
};

void BM_FormatValue(benchmark::State& state) {
  dedodiv::TDedoDivFormatSettings::SetThreadFormat(dedodiv::TDedoDivFormatSettings::CreateForLocale(u"en-US"));
  const UString code = kCodes[state.range(0)];
  double v = 1234.5678;
  size_t chars = 0;
  for (auto _ : state) {
    const UString text = TZozNumberFormat::FormatValue(TCellValue(v), code, nullptr);
    chars += text.size();
    v = v * 1.0001 + 0.37;
    if (v > 1e6) v = -v / 3;
    if (v < -1e5) v = 40000.125;
  }
  benchmark::DoNotOptimize(chars);
  state.SetLabel(std::string(code.begin(), code.end()));
  dedodiv::TDedoDivFormatSettings::SetThreadFormat(nullptr);
}

BENCHMARK(BM_FormatValue)->DenseRange(0, 8)->Iterations(1000000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
