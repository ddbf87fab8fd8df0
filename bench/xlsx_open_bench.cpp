// Opening the workbook of the zip and XML benchmark (bench/make_big_sheet.py:
// 100,000 rows of 10 cells made by openpyxl) into the workbook model, against
// floors over the same bytes: zlib inflating the sheet part alone, and the
// package and XML layers pulling every element and attribute of it. A third
// floor, zlib deflating the sheet part's text, is the saving side's.
//
// Set MARKVANE_BIG_SHEET to the workbook's path, or the benchmark makes it
// in the temporary folder first. The input is held in memory. Peak memory is
// the process's peak resident size, reported after the open; run the open
// alone (--benchmark_filter=Open) to read it without the floors.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/big_sheet.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/xml_reader.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"

namespace {

using namespace dedodiv;

constexpr char16_t SheetPart[] = u"/xl/worksheets/sheet1.xml";

struct TInput {
  std::vector<uint8_t> Package;   // the whole xlsx
  std::vector<uint8_t> Deflated;  // the sheet entry's raw deflate data
  int64_t PlainSize = 0;          // the sheet part's size
};

const TInput& Input() {
  static const TInput input = [] {
    TInput in;
    in.Package = bench_input::BigSheetPackage();
    auto stream = TMemoryStream_Create(in.Package);
    TZippyReader zip(true);
    zip.Open(*stream);
    const TZipFileInfo& info = zip.FileList().ItemsByName(u"xl/worksheets/sheet1.xml");
    in.PlainSize = info.UnCompressedSize;
    in.Deflated = bench_input::RawEntryData(in.Package, info);
    return in;
  }();
  return input;
}

// Floor 1: zlib alone inflates the sheet part.
void BM_ZlibInflateFloor(benchmark::State& state) {
  const TInput& in = Input();
  std::vector<uint8_t> buffer(65536);
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(in.Deflated.data());
    z.avail_in = static_cast<uInt>(in.Deflated.size());
    int ret;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      ret = inflate(&z, Z_NO_FLUSH);
      benchmark::DoNotOptimize(buffer.data());
    } while (ret == Z_OK);
    inflateEnd(&z);
  }
  state.SetBytesProcessed(state.iterations() * in.PlainSize);
}

// Floor 3, for the saving side of a job: zlib alone deflates the sheet part's
// text at the level the package writer uses.
void BM_ZlibDeflateFloor(benchmark::State& state) {
  const TInput& in = Input();
  std::vector<uint8_t> plain(static_cast<size_t>(in.PlainSize));
  {
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(in.Deflated.data());
    z.avail_in = static_cast<uInt>(in.Deflated.size());
    z.next_out = plain.data();
    z.avail_out = static_cast<uInt>(plain.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
  }
  std::vector<uint8_t> buffer(65536);
  for (auto _ : state) {
    z_stream z{};
    deflateInit2(&z, TZozConsts::XlsxCompressionLevelZLib(), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = plain.data();
    z.avail_in = static_cast<uInt>(plain.size());
    int ret;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      ret = deflate(&z, Z_FINISH);
      benchmark::DoNotOptimize(buffer.data());
    } while (ret == Z_OK);
    deflateEnd(&z);
  }
  state.SetBytesProcessed(state.iterations() * in.PlainSize);
}

// Floor 2: the package and XML layers pull every element, attribute and
// cell text of the sheet part, keeping nothing.
void BM_PullSheetFloor(benchmark::State& state) {
  const TInput& in = Input();
  for (auto _ : state) {
    auto stream = TMemoryStream_Create(in.Package);
    TPackageReader package(*stream);
    auto part = package.GetPart(SheetPart);
    TXmlReader xml(part->GetStream());
    int64_t seen = 0;
    bool more = xml.Read();
    while (more) {
      if (!xml.AtEndElement()) {
        for (int32_t i = 0; i < xml.AttributeCount(); ++i) seen += static_cast<int64_t>(xml.Attribute(i).Value.size());
        const UString& name = xml.LocalName();
        if (!xml.IsEmptyElement() && name.size() == 1 && (name[0] == u'v' || name[0] == u't')) {
          seen += static_cast<int64_t>(xml.ReadElementContentAsString().size());
          continue;  // the reader already stands on the next node
        }
      }
      more = xml.Read();
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(state.iterations() * in.PlainSize);
}

// The whole open: package, workbook part, styles, shared strings and every
// cell into the model.
void BM_OpenIntoModel(benchmark::State& state) {
  const TInput& in = Input();
  TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
  entries.CreateSheet = [](TSheetType, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
    return std::make_unique<TWorkSheet>(&globals);
  };
  int64_t rows = 0;
  for (auto _ : state) {
    auto stream = TMemoryStream_Create(in.Package);
    TWorkbook workbook(nullptr);
    TXlsxLoadSettings settings;
    settings.FileName = u"big.xlsx";
    LoadXlsxFromStream(*stream, workbook, settings, &entries);
    rows = workbook.Sheets().Item(0).Cells->Count();
    benchmark::DoNotOptimize(rows);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetBytesProcessed(state.iterations() * in.PlainSize);
}

BENCHMARK(BM_ZlibInflateFloor)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ZlibDeflateFloor)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PullSheetFloor)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_OpenIntoModel)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
