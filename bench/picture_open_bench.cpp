// Opening workbooks that reach the graphics back-end, against ones that do
// not (bench/make_picture_books.py): a default font the library knows
// (Calibri 11) against one it measures (Carlito 11), and 50 PNG pictures
// (kept as they are) against the same 50 pictures as 32-bit bitmaps (decoded
// and made PNG on load). Peak memory is the process's peak resident size,
// reported after the run; run one case alone (--benchmark_filter=) to read it.
//
// Set MARKVANE_PICTURE_BOOKS to the folder of the workbooks, or they are made
// in the temporary folder first. The Qt back-end runs on the offscreen
// platform when there is no display.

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
#include "spreadsheet/render/qt_graphics_factory.h"

namespace {

using namespace dedodiv;

std::string Folder() {
  if (const char* env = std::getenv("MARKVANE_PICTURE_BOOKS")) return env;
  const std::string path = (std::filesystem::temp_directory_path() / "markvane_picture_books").string();
  if (!std::filesystem::exists(path + "/bmp32_50.xlsx")) {
    const std::string cmd = "/usr/bin/python3 '" MARKVANE_BENCH_DIR "/make_picture_books.py' '" + path + "'";
    if (std::system(cmd.c_str()) != 0) {
      std::cerr << "could not make the workbooks with make_picture_books.py\n";
      std::exit(1);
    }
  }
  return path;
}

void Open(benchmark::State& state, const char* name) {
  static const bool installed = (InitDedoDivGraphics(), true);
  (void)installed;
  const std::vector<uint8_t> bytes = bench_input::ReadFileBytes(Folder() + "/" + name);
  for (auto _ : state) {
    DAziZada xls;
    auto stream = TMemoryStream_Create(bytes);
    xls.Open(*stream, TFileFormats::Automatic);
    benchmark::DoNotOptimize(xls.Get_ColCount());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}

void BM_OpenCalibri11(benchmark::State& state) { Open(state, "calibri.xlsx"); }
void BM_OpenCarlito11Measured(benchmark::State& state) { Open(state, "carlito.xlsx"); }
void BM_Open50Png(benchmark::State& state) { Open(state, "png50.xlsx"); }
void BM_Open50Bmp32ToPng(benchmark::State& state) { Open(state, "bmp32_50.xlsx"); }

BENCHMARK(BM_OpenCalibri11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCarlito11Measured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open50Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open50Bmp32ToPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
