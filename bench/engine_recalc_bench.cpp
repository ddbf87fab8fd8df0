// Recalculating many plain formulas, one a cell, where the engine's own work
// around the formulas counts as much as the formulas: IF four deep, SWITCH
// and IFS over the row of a data sheet of 10^5 rows, the chain A2=A1+1 of
// 10^5 rows, and a wide sheet of 10^4 rows x 100 formula columns whose
// columns read the one to their left; by this library and by LibreOffice on
// the same workbook, each shape in a workbook of its own.
//
//   engine_recalc_bench [BOOK.xlsx] [--shapes if,switch,ifs,chain,wide] [--no-peer] [--rounds N] [--threads 1,2,8]
//
// Without a workbook, make_engine_recalc_book.py writes one per shape of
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
  std::string shapes = "if,switch,ifs,chain,wide";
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
      bench_peer::TBenchBook made(std::string(), "engine_recalc", benchDir, "make_engine_recalc_book.py");
      for (size_t at = 0; at < shapes.size();) {
        const size_t comma = std::min(shapes.find(',', at), shapes.size());
        const std::string shape = shapes.substr(at, comma - at);
        at = comma + 1;
        if (shape.empty()) continue;
        const std::string book = made.Write("shape_" + shape + ".xlsx", "--shape " + shape);
        std::printf("shape %s\n", shape.c_str());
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
