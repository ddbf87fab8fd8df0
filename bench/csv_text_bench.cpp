// Delimited text in and out of a workbook: a 100,000 x 10 CSV (numbers,
// texts, texts that need quotes) imported into a new workbook and the same
// cells exported again. bench/csv_text_peers.py times Python's csv module
// and LibreOffice's CSV import on the file this program writes first.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARKVANE_BENCH=ON
//         -DMARKVANE_TESTS=OFF -DMARKVANE_GUI=OFF
//   cmake --build build/bench --target csv_text_bench && build/bench/bench/csv_text_bench
//   /usr/bin/python3 bench/csv_text_peers.py /tmp/csv_text_bench.csv

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_text_reader.h"
#include "spreadsheet/package/xml_writer.h"

namespace {

using namespace dedodiv;

constexpr int kRows = 100000, kCols = 10;

const std::string& CsvText() {
  static const std::string text = [] {
    std::string t;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        if (c > 0) t += ',';
        switch (c % 3) {
          case 0: t += std::to_string(r * 10 + c); break;
          case 1: t += "answer " + std::to_string(r); break;
          default: t += "\"said \"\"yes\"\", then, no\""; break;
        }
      }
      t += "\r\n";
    }
    std::ofstream("/tmp/csv_text_bench.csv", std::ios::binary) << t;
    return t;
  }();
  return text;
}

void BM_ImportCsv(benchmark::State& state) {
  const std::string& text = CsvText();
  for (auto _ : state) {
    DAziZada xls;
    xls.NewFile(1);
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(text.begin(), text.end()));
    TDedoDivStreamReader reader(*stream, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), true);
    xls.Import(reader, 1, 1, u',', u'"');
    benchmark::DoNotOptimize(xls.Get_RowCount());
  }
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportCsv(benchmark::State& state) {
  const std::string& text = CsvText();
  DAziZada xls;
  xls.NewFile(1);
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(text.begin(), text.end()));
  TDedoDivStreamReader reader(*stream, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), true);
  xls.Import(reader, 1, 1, u',', u'"');
  for (auto _ : state) {
    TMemoryStream out;
    TXmlStreamWriter writer(out, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), 8192, false);
    xls.Export(writer, TXlsCellRange::Null(), u',', true);
    writer.Close();
    benchmark::DoNotOptimize(out.Size());
  }
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
