// Recalculating 10^5 mixed formulas (SUMIFS over 10,000 rows, exact
// VLOOKUPs, SUMPRODUCT over a few rows, text functions), by this library and
// by LibreOffice on the same workbook.
//
//   mixed_recalc_bench [BOOK.xlsx] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_mixed_recalc_book.py writes one into a scratch
// folder. The library opens it (not timed) and recalculates every formula
// (timed, the best of three rounds unless --rounds says otherwise) on each
// thread count of --threads (1, 2 and 8 unless it says otherwise);
// LibreOffice loads it (not timed) and runs calculateAll (timed,
// mixed_recalc_peer.py). One run prints the load average, both times, the
// ratio, and a checksum of every formula column from each side (the sum of a
// column's numbers, a hash of the text column's texts), so that a fast wrong
// answer shows; the checksums of every thread count must be the first's.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace {

constexpr int32_t kFirstFormulaCol = 6;  // F
constexpr char kColumns[] = "FGHIJ";
constexpr int32_t kTextCol = 9;  // I

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  const bench_peer::RecalcOptions options = bench_peer::ReadRecalcOptions(argc, argv);
  const bool peer = options.Peer;
  const int rounds = options.Rounds;
  const std::vector<int>& threads = options.Threads;
  const std::string benchDir = MARKVANE_BENCH_DIR;
  try {
    const bench_peer::TBenchBook made(options.Book, "mixed_recalc", benchDir, "make_mixed_recalc_book.py");
    const std::string& book = made.Path;
    std::printf("load average %s, %ld cores online\n", bench_peer::LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    dedodiv::DAziZada workbook;
    workbook.Open(Widen(book));
    constexpr size_t kCount = sizeof kColumns - 1;
    std::vector<double> times;
    double first[kCount] = {};
    bool threadsAgree = true;
    int64_t formulas = 0;
    for (size_t t = 0; t < threads.size(); ++t) {
      dedodiv::TThreadedRecalc::SetThreads(threads[t]);
      const double best = bench_peer::BestMs(rounds, [&] { workbook.Recalc(true); });
      times.push_back(best);
      const int32_t rows = workbook.RowCount();
      formulas = 0;
      double sums[kCount] = {};
      int64_t textHash = 0;
      for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = kFirstFormulaCol; c < kFirstFormulaCol + int32_t(kCount); ++c) {
          const dedodiv::TCellValue v = workbook.GetCellValue(r, c);
          if (!v.IsFormula()) continue;
          ++formulas;
          const dedodiv::TSingleFormulaValue result = v.AsFormula().FormulaResult();
          if (c == kTextCol) {
            if (result.IsString()) textHash = bench_peer::FoldText(textHash, result.AsString());
          } else if (result.IsNumber()) {
            sums[c - kFirstFormulaCol] += result.AsNumber();
          }
        }
      sums[kTextCol - kFirstFormulaCol] = double(textHash);
      std::printf("threads %d ours_ms %.1f\n", threads[t], best);
      for (size_t i = 0; i < kCount; ++i) {
        if (t == 0) {
          first[i] = sums[i];
          std::printf("ours_checksum_%c %.6f\n", kColumns[i], sums[i]);
        }
        threadsAgree = threadsAgree && sums[i] == first[i];
      }
    }
    std::printf("formulas %lld\n", static_cast<long long>(formulas));
    std::printf("checksums of every thread count %s\n", threadsAgree ? "agree" : "DIFFER");
    if (peer) {
      const std::string out = bench_peer::Run("/usr/bin/python3 " + benchDir + "/mixed_recalc_peer.py " + book);
      const double theirs = bench_peer::Field(out, "libreoffice_ms");
      std::printf("libreoffice_ms %.1f\n", theirs);
      bool same = true;
      for (size_t i = 0; i < kCount; ++i) {
        const double their = bench_peer::Field(out, std::string("libreoffice_checksum_") + kColumns[i]);
        std::printf("libreoffice_checksum_%c %.6f\n", kColumns[i], their);
        same = same && std::abs(their - first[i]) <= 1e-6 * std::max(1.0, std::abs(their));
      }
      std::printf("checksums %s\n", same ? "agree" : "DIFFER");
      if (theirs > 0)
        for (size_t t = 0; t < threads.size(); ++t)
          std::printf("threads %d ratio libreoffice/ours %.2f\n", threads[t], theirs / times[t]);
    }
    std::printf("load average after %s\n", bench_peer::LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
