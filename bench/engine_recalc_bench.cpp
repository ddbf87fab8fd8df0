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

#include "bench/calc_sheet_recalc.h"

int main(int argc, char** argv) {
  return bench_calc_sheet::ShapeBooksMain(argc, argv, "if,switch,ifs,chain,wide", true, "engine_recalc",
                                          "make_engine_recalc_book.py");
}
