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

#include "bench/calc_sheet_recalc.h"

int main(int argc, char** argv) {
  return bench_calc_sheet::ShapeBooksMain(argc, argv, "ORNMDJT", false, "function_shape_recalc",
                                          "make_function_shape_book.py");
}
