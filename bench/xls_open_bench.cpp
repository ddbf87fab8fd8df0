// Opening a .xls workbook of 65,000 rows by 10 columns, written by
// LibreOffice (bench/make_big_xls.py), into the workbook model, against a
// floor over the same bytes: the compound file read and every record of the
// workbook stream walked (header, data and continuation records), keeping
// nothing. The peer's time is python3-xlrd's open_workbook on the same file:
//   /usr/bin/python3 bench/make_big_xls.py --xlrd <file>
//
// Set MARKVANE_BIG_XLS to the workbook's path, or the benchmark makes it in
// the temporary folder first (LibreOffice headless and python3-openpyxl). The
// input is held in memory. Peak memory is the process's peak resident size,
// reported after the open; run the open alone (--benchmark_filter=Open) to
// read it without the floor.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/big_sheet.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/ole2_file.h"

namespace {

using namespace dedodiv;

const std::vector<uint8_t>& Input() {
  static const std::vector<uint8_t> bytes = bench_input::BigXls();
  return bytes;
}

// Floor: the compound file opened, its workbook stream selected and every
// record walked: header read, data read into one reused buffer.
void BM_WalkRecordsFloor(benchmark::State& state) {
  const std::vector<uint8_t>& in = Input();
  std::vector<uint8_t> buffer(8300);
  int64_t records = 0;
  int64_t streamSize = 0;
  for (auto _ : state) {
    auto stream = TMemoryStream_Create(in);
    TOle2File file(*stream);
    file.SelectStream(u"Workbook");
    streamSize = file.Length();
    records = 0;
    while (!file.NextEof(3)) {
      uint8_t head[4];
      file.Read(head, 4);
      const int64_t size = head[2] | (head[3] << 8);
      file.Read(buffer.data(), size);
      ++records;
    }
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = static_cast<double>(records);
  state.SetBytesProcessed(state.iterations() * streamSize);
}

// The whole open through the workbook object.
void BM_OpenIntoModel(benchmark::State& state) {
  const std::vector<uint8_t>& in = Input();
  int32_t rows = 0;
  for (auto _ : state) {
    auto stream = TMemoryStream_Create(in);
    DAziZada xls;
    xls.Open(*stream, TFileFormats::Xls);
    rows = xls.RowCount();
    benchmark::DoNotOptimize(rows);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

BENCHMARK(BM_WalkRecordsFloor)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenIntoModel)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
