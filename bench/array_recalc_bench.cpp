// Recalculating an ordinary workbook whose aggregates build their keys and
// conditions: 10^5 per-row text and number formulas on a calculation sheet
// that read a data sheet of 10,000 rows, with 100 SUMPRODUCTs of array
// arithmetic over whole columns ((key="k"&ROW())*amount*(quantity>5)), 100
// SUMIFS by a key "k"&ROW() and 1,000 exact VLOOKUPs; by this library and by
// LibreOffice on the same workbook, on a second workbook of the data sheet
// and the 100 SUMPRODUCTs alone, and on a third of the data sheet and the
// per-row formulas alone.
//
//   array_recalc_bench [BOOK.xlsx] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_array_recalc_book.py writes all three into a scratch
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

#include <cstdio>
#include <exception>
#include <string>

#include "bench/calc_sheet_recalc.h"
#include "bench/peer_output.h"

int main(int argc, char** argv) {
  const bench_peer::RecalcOptions options = bench_peer::ReadRecalcOptions(argc, argv);
  const std::string benchDir = MARKVANE_BENCH_DIR;
  try {
    bench_peer::TBenchBook made(options.Book, "array_recalc", benchDir, "make_array_recalc_book.py");
    const std::string sumproducts =
        made.Scratch.empty() ? std::string() : made.Write("sumproducts.xlsx", "--sumproducts-only");
    const std::string perRow = made.Scratch.empty() ? std::string() : made.Write("per_row.xlsx", "--per-row-only");
    std::printf("load average %s, %ld cores online\n", bench_peer::LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("whole workbook\n");
    bench_calc_sheet::TimeCalcSheet(made.Path, options, benchDir, "  ");
    if (!sumproducts.empty()) {
      std::printf("the SUMPRODUCTs alone\n");
      bench_calc_sheet::TimeCalcSheet(sumproducts, options, benchDir, "  ");
      std::printf("the per-row formulas alone\n");
      bench_calc_sheet::TimeCalcSheet(perRow, options, benchDir, "  ");
    }
    std::printf("load average after %s\n", bench_peer::LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
