// Recalculating array arithmetic of the shapes that apply a function or an
// IF element by element over whole columns: 150 formulas a shape over a
// data sheet of 10,000 rows (MONTH, ISNUMBER(SEARCH()), TEXT, ABS of a
// difference, a key cell joined by &, an array-entered SUM(IF()), LEN, a
// COUNTIFS of an array of criteria beside one criterion, whole columns
// compared and multiplied, that COUNTIFS over whole columns, a SUMIF of an
// array of criteria built from the row; S to Z the text functions, SEARCH
// and MATCH as a user writes them), by
// this library and by LibreOffice on the same workbook, each shape in a
// workbook of its own so that each shape's figure stands apart.
//
//   shape_recalc_bench [BOOK.xlsx] [--shapes ABCDEFGHIJKSTUVWXYZ] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_shape_recalc_book.py writes one per shape of
// --shapes (all unless it says otherwise) into a scratch folder (with a
// workbook named, that one alone is timed). Each is timed as
// array_recalc_bench times its workbooks (calc_sheet_recalc.h): the first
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
  std::string shapes = "ABCDEFGHIJKSTUVWXYZ";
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
      bench_peer::TBenchBook made(std::string(), "shape_recalc", benchDir, "make_shape_recalc_book.py");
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
