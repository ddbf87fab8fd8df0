// Reading older and larger binary workbooks two ways:
// - the 65,000 x 10 .xls of make_big_xls.py opened into the model, and the
//   same file read in virtual mode, where every cell goes to the read event
//   and none is kept (the point is the peak memory: run each alone, with
//   --benchmark_filter=IntoModel or =Virtual, and compare peak_rss_mb);
// - its Excel 5.0/95 copy (make_big_xls.py --biff5; that format keeps the
//   first 16,384 rows) opened into the model;
// - the 100,000 x 10 .xlsx of make_big_sheet.py opened into the model and
//   read in virtual mode, compared the same way.
// The peer's time on either file is python3-xlrd's open_workbook:
//   /usr/bin/python3 bench/make_big_xls.py --xlrd <file>
//
// MARKVANE_BIG_XLS and MARKVANE_BIG_XLS95 name the files; otherwise they are
// made in the temporary folder first (LibreOffice headless and
// python3-openpyxl). The inputs are held in memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/big_sheet.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"

namespace {

using namespace dedodiv;

const std::vector<uint8_t>& Biff8Input() {
  static const std::vector<uint8_t> bytes = bench_input::BigXls();
  return bytes;
}

const std::vector<uint8_t>& Biff5Input() {
  static const std::vector<uint8_t> bytes = [] {
    std::string path;
    if (const char* env = std::getenv("MARKVANE_BIG_XLS95")) path = env;
    if (path.empty()) {
      path = (std::filesystem::temp_directory_path() / "markvane_big95.xls").string();
      if (!std::filesystem::exists(path)) {
        const std::string cmd =
            "/usr/bin/python3 '" MARKVANE_BENCH_DIR "/make_big_xls.py' --biff5 '" + path + "'";
        if (std::system(cmd.c_str()) != 0) {
          std::cerr << "could not make " << path << " with make_big_xls.py\n";
          std::exit(1);
        }
      }
    }
    return bench_input::ReadFileBytes(path);
  }();
  return bytes;
}

void PeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const std::vector<uint8_t>& XlsxInput() {
  static const std::vector<uint8_t> bytes = bench_input::BigSheetPackage();
  return bytes;
}

void Open(benchmark::State& state, const std::vector<uint8_t>& in, TFileFormats format = TFileFormats::Xls) {
  int32_t rows = 0;
  for (auto _ : state) {
    auto stream = TMemoryStream_Create(in);
    DAziZada xls;
    xls.Open(*stream, format);
    rows = xls.RowCount();
    benchmark::DoNotOptimize(rows);
  }
  PeakMemory(state);
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_Biff8IntoModel(benchmark::State& state) { Open(state, Biff8Input()); }

// Every cell handed to the event, which only counts them.
void Virtual(benchmark::State& state, const std::vector<uint8_t>& in, TFileFormats format) {
  int64_t cells = 0;
  for (auto _ : state) {
    auto stream = TMemoryStream_Create(in);
    DAziZada xls;
    xls.Set_VirtualMode(true);
    cells = 0;
    xls.VirtualCellRead = [&cells](TExcelFile&, TVirtualCellReadEventArgs& e) {
      benchmark::DoNotOptimize(e.Cell().Value());
      ++cells;
    };
    xls.Open(*stream, format);
  }
  PeakMemory(state);
  state.counters["cells"] = static_cast<double>(cells);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_Biff8Virtual(benchmark::State& state) { Virtual(state, Biff8Input(), TFileFormats::Xls); }

void BM_Biff5IntoModel(benchmark::State& state) { Open(state, Biff5Input()); }

void BM_XlsxIntoModel(benchmark::State& state) { Open(state, XlsxInput(), TFileFormats::Xlsx); }

void BM_XlsxVirtual(benchmark::State& state) { Virtual(state, XlsxInput(), TFileFormats::Xlsx); }

BENCHMARK(BM_Biff8IntoModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Biff8Virtual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Biff5IntoModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxIntoModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxVirtual)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
