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

#include "bench/calc_sheet_recalc.h"

int main(int argc, char** argv) {
  return bench_calc_sheet::ShapeBooksMain(argc, argv, "ABCDEFGHIJKSTUVWXYZ", false, "shape_recalc",
                                          "make_shape_recalc_book.py");
}
