// Recalculating 10^5 exact VLOOKUPs and 10^5 XLOOKUPs into one 10^5-row
// key column, and a column of approximate MATCHes over it, by this library
// and by LibreOffice (which reads INDEX/MATCH in place of XLOOKUP).
//
//   lookup_recalc_bench [BOOK.xlsx] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_lookup_recalc_book.py writes one into a
// scratch folder. The library opens it (not timed) and recalculates every
// formula (timed, the best of three rounds unless --rounds says otherwise)
// on each thread count of --threads (1, 2 and 8 unless it says otherwise),
// and prints how many lookups the lookup cache answered; LibreOffice loads
// its copy (not timed) and runs calculateAll (timed, lookup_recalc_peer.py).
// One run prints the load average, the times, the ratios, and a checksum of
// the lookup columns from each side and each thread count, so that a fast
// wrong answer shows.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/peer_output.h"

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/functions/lookup_functions.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"

namespace {

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  const bench_peer::RecalcOptions options = bench_peer::ReadRecalcOptions(argc, argv);
  const bool peer = options.Peer;
  const int rounds = options.Rounds;
  const std::vector<int>& threads = options.Threads;
  const std::string benchDir = MARKVANE_BENCH_DIR;
  try {
    bench_peer::TBenchBook made(options.Book, "lookup_recalc", benchDir, "make_lookup_recalc_book.py");
    const std::string& book = made.Path;
    const std::string peerBook = made.Scratch.empty() || !peer ? book : made.Write("peer.xlsx", "--peer");
    std::printf("load average %s, %ld cores online\n", bench_peer::LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    dedodiv::DAziZada workbook;
    workbook.Open(Widen(book));
    std::vector<double> times;
    double firstChecksum = 0;
    bool threadsAgree = true;
    int64_t formulas = 0;
    for (size_t t = 0; t < threads.size(); ++t) {
      dedodiv::TThreadedRecalc::SetThreads(threads[t]);
      const int64_t hitsBefore = dedodiv::LookupCacheHits();
      const double best = bench_peer::BestMs(rounds, [&] { workbook.Recalc(true); });
      times.push_back(best);
      const int32_t rows = workbook.RowCount();
      formulas = 0;
      double checksum = 0;
      for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 4; c <= 6; ++c) {
          const dedodiv::TCellValue v = workbook.GetCellValue(r, c);
          if (!v.IsFormula()) continue;
          ++formulas;
          const dedodiv::TSingleFormulaValue result = v.AsFormula().FormulaResult();
          if (result.IsNumber()) checksum += result.AsNumber();
        }
      std::printf("threads %d ours_ms %.1f cache_hits_per_round %lld ours_checksum %.6f\n", threads[t], best,
                  static_cast<long long>((dedodiv::LookupCacheHits() - hitsBefore) / rounds), checksum);
      if (t == 0) firstChecksum = checksum;
      threadsAgree = threadsAgree && checksum == firstChecksum;
    }
    std::printf("formulas %lld\n", static_cast<long long>(formulas));
    std::printf("checksums of every thread count %s\n", threadsAgree ? "agree" : "DIFFER");
    if (peer) {
      const std::string out = bench_peer::Run("/usr/bin/python3 " + benchDir + "/lookup_recalc_peer.py " + peerBook);
      const double theirs = bench_peer::Field(out, "libreoffice_ms");
      std::printf("libreoffice_ms %.1f\n", theirs);
      std::printf("libreoffice_checksum %.6f\n", bench_peer::Field(out, "libreoffice_checksum"));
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
