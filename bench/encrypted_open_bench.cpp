// Opening encrypted workbooks: the 65,000 × 10 .xls of the .xls open
// benchmark (bench/make_big_xls.py) saved by the library in RC4 CryptoAPI,
// and the same workbook saved as an xlsx with agile encryption, each beside
// the open of its plain copy; and the agile key derivation alone (100,000
// SHA-1 iterations, the cost of every password tried). Bytes processed are
// the encrypted file's size, so MB/s compares with the plain opens.
//
// The peer's time is msoffcrypto-tool decrypting the same files (written to
// the temporary folder as markvane_big_cryptoapi.xls and
// markvane_big_agile.xlsx, password "bench"), e.g.
//   time /usr/bin/python3 -m msoffcrypto -p bench /tmp/markvane_big_agile.xlsx /dev/null
// which decrypts without reading the workbook.
//
// Set MARKVANE_BIG_XLS to the workbook's path, or the benchmark makes it in
// the temporary folder first (LibreOffice headless and python3-openpyxl).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/big_sheet.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/records/encryption_keys.h"

namespace {

using namespace dedodiv;

const std::vector<uint8_t>& PlainXls() {
  static const std::vector<uint8_t> bytes = bench_input::BigXls();
  return bytes;
}

// The workbook saved in `format`, with the password "bench" or without.
std::vector<uint8_t> Saved(TFileFormats format, bool encrypted, const char* keepAs) {
  auto stream = TMemoryStream_Create(PlainXls());
  DAziZada xls;
  xls.Open(*stream, TFileFormats::Xls);
  if (encrypted) {
    xls.Protection().OpenPassword = u"bench";
    xls.Protection().EncryptionType = TEncryptionType::Strong;
  }
  TMemoryStream out;
  xls.Save(out, format);
  if (keepAs) {
    std::ofstream file(std::filesystem::temp_directory_path() / keepAs, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.Data().data()), std::streamsize(out.Data().size()));
  }
  return out.Data();
}

void Open(benchmark::State& state, const std::vector<uint8_t>& in, bool encrypted) {
  int32_t rows = 0;
  for (auto _ : state) {
    auto stream = TMemoryStream_Create(in);
    DAziZada xls;
    if (encrypted) xls.Protection().OpenPassword = u"bench";
    xls.Open(*stream, TFileFormats::Automatic);
    rows = xls.RowCount();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_OpenPlainXls(benchmark::State& state) {
  static const std::vector<uint8_t> in = Saved(TFileFormats::Xls, false, nullptr);
  Open(state, in, false);
}

void BM_OpenCryptoApiXls(benchmark::State& state) {
  static const std::vector<uint8_t> in = Saved(TFileFormats::Xls, true, "markvane_big_cryptoapi.xls");
  Open(state, in, true);
}

void BM_OpenPlainXlsx(benchmark::State& state) {
  static const std::vector<uint8_t> in = Saved(TFileFormats::Xlsx, false, nullptr);
  Open(state, in, false);
}

void BM_OpenAgileXlsx(benchmark::State& state) {
  static const std::vector<uint8_t> in = Saved(TFileFormats::Xlsx, true, "markvane_big_agile.xlsx");
  Open(state, in, true);
}

// One password hash of an agile package: salt and password, then 100,000
// iterations of SHA-1.
void BM_AgileKeyDerivation(benchmark::State& state) {
  if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
  for (auto _ : state) {
    TAgileEncryptionKey key;
    key.SpinCount = 100000;
    key.Salt = TBytes(16, 7);
    key.Password = Utf16LEBytes(u"bench");
    key.PreCalcKey();
    benchmark::DoNotOptimize(key.PrecomputedKey);
  }
}

BENCHMARK(BM_AgileKeyDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlainXls)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenCryptoApiXls)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenPlainXlsx)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenAgileXlsx)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
