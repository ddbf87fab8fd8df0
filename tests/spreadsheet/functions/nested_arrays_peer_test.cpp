// A function's array result folded by the function around it: SUM, MAX,
// MIN, AVERAGE, COUNT, PRODUCT and SUMSQ over LARGE, SMALL, PERCENTILE and
// QUARTILE with row and column array constants and ROW(1:3), and the other
// functions that take a value beside a range, each entered plainly and as an
// array formula. The workbook tests/fixtures/functions/nested_arrays.xlsx is
// recalculated by the library and compared with what LibreOffice computed
// for it (nested_arrays_libreoffice.txt, made by make_nested_arrays.py):
// numbers within 1e-12 relative, errors by code. Where the library's rules
// depart from LibreOffice, the line names the library's result and why.

#include <gtest/gtest.h>

#include <vector>

#include "tests/spreadsheet/functions/recorded_answers.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(NestedArrayPeers, FoldedArrayResultsGiveLibreOfficesResultOrTheOneTheLineNames) {
  const std::vector<testing_support::TRecordedAnswer> answers =
      testing_support::ReadRecordedAnswers("functions/nested_arrays_libreoffice.txt", 1);
  ASSERT_GT(answers.size(), 100u);
  testing_support::ExpectRecordedAnswers("functions/nested_arrays.xlsx", u"Nested", answers, {"LibreOffice"});
}

} }  // namespace
}  // namespace dedodiv
