// Recalculating an ordinary workbook whose aggregates build their keys and
// conditions: 10^5 per-row text and number formulas on a calculation sheet
// that read a data sheet of 10,000 rows, with 100 SUMPRODUCTs of array
// arithmetic over whole columns ((key="k"&ROW())*amount*(quantity>5)), 100
// SUMIFS by a key "k"&ROW() and 1,000 exact VLOOKUPs; by this library and by
// LibreOffice on the same workbook, and on a second workbook of the data
// sheet and the 100 SUMPRODUCTs alone.
//
//   array_recalc_bench [BOOK.xlsx] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_array_recalc_book.py writes both into a scratch
// folder (with a workbook named, that one alone is timed). For each thread
// count of --threads (1, 2 and 8 unless it says otherwise) and each workbook
// the library opens it (not timed), recalculates every formula once (timed:
// the first recalculation after the open) and again (timed, the best of three
// rounds unless --rounds says otherwise); LibreOffice loads it (not timed)
// and runs calculateAll (timed, the first and the best of the later runs:
// sheets_recalc_peer.py, which reads the same sheet and columns). One run
// prints the load average, the times, the ratios, and a checksum of every
// formula column from each side (the sum of a column's numbers, a hash of a
// text column's texts), so that a fast wrong answer shows; the checksums of
// every thread count and of every round must be the first's.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace {

constexpr char kColumns[] = "ABCDEFGHIJK";
constexpr size_t kCount = sizeof kColumns - 1;
constexpr int32_t kCalcSheet = 2;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct TChecksums {
  double Columns[kCount] = {};
  int64_t Formulas = 0;
  bool operator==(const TChecksums& other) const {
    return Formulas == other.Formulas && std::equal(Columns, Columns + kCount, other.Columns);
  }
};

// A column's numbers summed, or its texts hashed when it holds a text.
TChecksums Sum(dedodiv::DAziZada& workbook) {
  TChecksums sums;
  int64_t hashes[kCount] = {};
  bool texts[kCount] = {};
  int32_t xf = 0;
  const int32_t rows = workbook.GetRowCount(kCalcSheet);
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= int32_t(kCount); ++c) {
      const dedodiv::TCellValue v = workbook.GetCellValue(kCalcSheet, r, c, xf);
      if (!v.IsFormula()) continue;
      ++sums.Formulas;
      const dedodiv::TSingleFormulaValue result = v.AsFormula().FormulaResult();
      if (result.IsString()) {
        texts[c - 1] = true;
        hashes[c - 1] = bench_peer::FoldText(hashes[c - 1], result.AsString());
      } else if (result.IsNumber()) {
        sums.Columns[c - 1] += result.AsNumber();
      }
    }
  for (size_t i = 0; i < kCount; ++i)
    if (texts[i]) sums.Columns[i] = double(hashes[i]);
  return sums;
}

double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One workbook timed on every thread count, and beside LibreOffice.
void Time(const std::string& name, const std::string& book, const bench_peer::RecalcOptions& options,
          const std::string& benchDir) {
  std::printf("%s\n", name.c_str());
  std::vector<double> firsts, laters;
  TChecksums first;
  bool agree = true;
  for (size_t t = 0; t < options.Threads.size(); ++t) {
    dedodiv::TThreadedRecalc::SetThreads(options.Threads[t]);
    dedodiv::DAziZada workbook;
    auto start = std::chrono::steady_clock::now();
    workbook.Open(Widen(book));
    const double openMs = Ms(start);
    start = std::chrono::steady_clock::now();
    workbook.Recalc(true);
    firsts.push_back(Ms(start));
    const TChecksums sums = Sum(workbook);
    if (t == 0) first = sums;
    agree = agree && sums == first;
    laters.push_back(bench_peer::BestMs(options.Rounds, [&] { workbook.Recalc(true); }));
    agree = agree && Sum(workbook) == first;
    std::printf("  threads %d open_ms %.1f first_ms %.1f ours_ms %.1f\n", options.Threads[t], openMs, firsts[t],
                laters[t]);
  }
  for (size_t i = 0; i < kCount; ++i) std::printf("  ours_checksum_%c %.6f\n", kColumns[i], first.Columns[i]);
  std::printf("  formulas %lld\n", static_cast<long long>(first.Formulas));
  std::printf("  checksums of every thread count and round %s\n", agree ? "agree" : "DIFFER");
  if (!options.Peer) return;
  const std::string out = bench_peer::Run("/usr/bin/python3 " + benchDir + "/sheets_recalc_peer.py " + book + " " +
                                          std::to_string(options.Rounds));
  const double theirFirst = bench_peer::Field(out, "libreoffice_first_ms");
  const double theirs = bench_peer::Field(out, "libreoffice_ms");
  std::printf("  libreoffice_first_ms %.1f libreoffice_ms %.1f\n", theirFirst, theirs);
  bool same = true;
  for (size_t i = 0; i < kCount; ++i) {
    const double their = bench_peer::Field(out, std::string("libreoffice_checksum_") + kColumns[i]);
    std::printf("  libreoffice_checksum_%c %.6f\n", kColumns[i], their);
    same = same && std::abs(their - first.Columns[i]) <= 1e-6 * std::max(1.0, std::abs(their));
  }
  std::printf("  checksums %s\n", same ? "agree" : "DIFFER");
  if (theirs > 0)
    for (size_t t = 0; t < options.Threads.size(); ++t)
      std::printf("  threads %d ratio libreoffice/ours first %.2f later %.2f\n", options.Threads[t],
                  theirFirst / firsts[t], theirs / laters[t]);
}

}  // namespace

int main(int argc, char** argv) {
  const bench_peer::RecalcOptions options = bench_peer::ReadRecalcOptions(argc, argv);
  const std::string benchDir = MARKVANE_BENCH_DIR;
  try {
    bench_peer::TBenchBook made(options.Book, "array_recalc", benchDir, "make_array_recalc_book.py");
    const std::string sumproducts =
        made.Scratch.empty() ? std::string() : made.Write("sumproducts.xlsx", "--sumproducts-only");
    std::printf("load average %s, %ld cores online\n", bench_peer::LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    Time("whole workbook", made.Path, options, benchDir);
    if (!sumproducts.empty()) Time("the SUMPRODUCTs alone", sumproducts, options, benchDir);
    std::printf("load average after %s\n", bench_peer::LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
