// Recalculating an ordinary workbook: 10^5 per-row text and number formulas
// on a calculation sheet that read a data sheet of 10,000 rows, with 1,200
// aggregates over the whole data sheet (SUMIFS, SUMPRODUCT, exact VLOOKUP),
// by this library and by LibreOffice on the same workbook.
//
//   sheets_recalc_bench [BOOK.xlsx] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_sheets_recalc_book.py writes one into a scratch
// folder. For each thread count of --threads (1, 2 and 8 unless it says
// otherwise) the library opens the workbook (not timed), recalculates every
// formula once (timed: the first recalculation after the open) and again
// (timed, the best of three rounds unless --rounds says otherwise);
// LibreOffice loads it (not timed) and runs calculateAll (timed, the first and
// the best of the later runs: sheets_recalc_peer.py). One run prints the load
// average, the times, the ratios, and a checksum of every formula column from
// each side (the sum of a column's numbers, a hash of a text column's texts),
// so that a fast wrong answer shows; the checksums of every thread count and
// of every round must be the first's.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "bench/calc_sheet_recalc.h"
#include "bench/peer_output.h"

int main(int argc, char** argv) {
  const bench_peer::RecalcOptions options = bench_peer::ReadRecalcOptions(argc, argv);
  const std::string benchDir = MARKVANE_BENCH_DIR;
  try {
    const bench_peer::TBenchBook made(options.Book, "sheets_recalc", benchDir, "make_sheets_recalc_book.py");
    std::printf("load average %s, %ld cores online\n", bench_peer::LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    bench_calc_sheet::TimeCalcSheet(made.Path, options, benchDir, "");
    std::printf("load average after %s\n", bench_peer::LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
