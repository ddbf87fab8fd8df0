// Recalculating the function shapes that read a range chosen per formula or
// one row of a large data sheet: sums of 100 rows at a moving start through
// OFFSET and through INDIRECT (10^4 formulas each), NETWORKDAYS with and
// without a list of holidays, DATEDIF in months, a join by & and TEXTJOIN
// (one formula a row of 10^5), by this library and by LibreOffice on the
// same workbook, each shape in a workbook of its own.
//
//   function_shape_recalc_bench [BOOK.xlsx] [--shapes ORNMDJT] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_function_shape_book.py writes one per shape of
// --shapes (all unless it says otherwise) into a scratch folder (with a
// workbook named, that one alone is timed). Each is timed as
// shape_recalc_bench times its workbooks (calc_sheet_recalc.h): the first
// recalculation after the open and the best of the later ones, LibreOffice's
// calculateAll beside it, and a checksum of every formula column from each
// side, which must agree.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench/calc_sheet_recalc.h"
#include "bench/peer_output.h"

int main(int argc, char** argv) {
  std::string shapes = "ORNMDJT";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--shapes") == 0 && i + 1 < argc)
      shapes = argv[++i];
    else
      rest.push_back(argv[i]);
  }
  const bench_peer::RecalcOptions options = bench_peer::ReadRecalcOptions(int(rest.size()), rest.data());
  const std::string benchDir = MARKVANE_BENCH_DIR;
  try {
    std::printf("load average %s, %ld cores online\n", bench_peer::LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    if (!options.Book.empty()) {
      bench_calc_sheet::TimeCalcSheet(options.Book, options, benchDir, "  ");
    } else {
      bench_peer::TBenchBook made(std::string(), "function_shape_recalc", benchDir, "make_function_shape_book.py");
      for (const char shape : shapes) {
        const std::string letter(1, shape);
        const std::string book = made.Write("shape_" + letter + ".xlsx", "--shape " + letter);
        std::printf("shape %s\n", letter.c_str());
        bench_calc_sheet::TimeCalcSheet(book, options, benchDir, "  ");
      }
    }
    std::printf("load average after %s\n", bench_peer::LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
