// The measures of spread and the order statistics as tables of formula and
// result, over direct values, arrays and a small grid with text, Booleans,
// errors and hidden rows; and checked against Python's statistics module on
// a seeded sample.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spreadsheet/formula/token_list.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class StatisticalFunctions : public ::testing::Test {
 protected:
  StatisticalFunctions() {
    auto& x = Book.Xls;
    // A: 1, 2, 3, 4 (row 3 hidden); B: TRUE, "x", 2; C: 1, #DIV/0!, 3; D empty.
    for (int32_t r = 1; r <= 4; ++r) x.SetCell(1, r, 1, static_cast<double>(r));
    x.SetCell(1, 1, 2, true);
    x.SetCell(1, 2, 2, UString(u"x"));
    x.SetCell(1, 3, 2, 2.0);
    x.SetCell(1, 1, 3, 1.0);
    x.SetCell(1, 2, 3, TCellValue(E::ErrDiv0));
    x.SetCell(1, 3, 3, 3.0);
    // E: 3, 5, 1 and F: 7, 5, 9 for unions.
    x.SetCell(1, 1, 5, 3.0);
    x.SetCell(1, 2, 5, 5.0);
    x.SetCell(1, 3, 5, 1.0);
    x.SetCell(1, 1, 6, 7.0);
    x.SetCell(1, 2, 6, 5.0);
    x.SetCell(1, 3, 6, 9.0);
    // N1:O2 5, 7 over 7, 5: a tie the walk meets in another order.
    x.SetCell(1, 1, 14, 5.0);
    x.SetCell(1, 1, 15, 7.0);
    x.SetCell(1, 2, 14, 7.0);
    x.SetCell(1, 2, 15, 5.0);
    // G1:K1 a row and L1:L5 a column for the paired measures.
    const double gx[] = {3, 2, 4, 5, 6}, ly[] = {9, 7, 12, 15, 17};
    for (int32_t i = 0; i < 5; ++i) {
      x.SetCell(1, 1, 7 + i, gx[i]);
      x.SetCell(1, 1 + i, 12, ly[i]);
    }
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  double Number(const UString& formula) {
    const TFormulaValue v = Book.Eval(formula);
    EXPECT_TRUE(v.IsNumber()) << testing::Utf8(formula) << " gave " << testing_support::Render(v);
    return v.IsNumber() ? v.AsNumber() : NAN;
  }

  TFunctionBook Book;
};

TEST_F(StatisticalFunctions, VariancesAndStandardDeviations) {
  Check({
      {u"=STDEV(2,4,4,4,5,5,7,9)", "2.138089935299395"},
      {u"=STDEVP(2,4,4,4,5,5,7,9)", "2"},
      {u"=STDEV.P(2,4,4,4,5,5,7,9)", "2"},
      {u"=VAR(1,2,3,4)", "1.6666666666666667"},
      {u"=VAR.S(1,2,3,4)", "1.6666666666666667"},
      {u"=VARP(1,2,3,4)", "1.25"},
      {u"=VAR.P(A1:A4)", "1.25"},
      {u"=STDEV(5)", "#DIV/0!"},
      {u"=VAR(5)", "#DIV/0!"},
      {u"=STDEVP(5)", "0"},
      {u"=VARP(5)", "0"},
      {u"=STDEV(\"3\",4)", "0.7071067811865476"},
      {u"=STDEV(D1:D5)", "#DIV/0!"},
      {u"=STDEV(B1:B3,4)", "1.4142135623730951"},
      // TRUE, "x" and 2 count as 1, 0 and 2.
      {u"=STDEVA(B1:B3)", "1"},
      {u"=VARA(B1:B3)", "1"},
      {u"=STDEVPA(B1:B3)", "0.816496580927726"},
      {u"=VARPA(B1:B3)", "0.6666666666666666"},
      {u"=VAR({1,2,3})", "1"},
      {u"=VAR(1,2,TRUE,\"x\",3)", "#VALUE!"},
      {u"=STDEV(C1:C3)", "#DIV/0!"},
      {u"=VAR(A1:A2,#N/A)", "#N/A"},
      {u"=STDEV((A1:A2,A4))", "1.5275252316519465"},
      {u"=1+VAR(#REF!,1,2)", "#REF!"},
  });
}

// Values typed into the call count as numbers (TRUE 1, a text that reads as
// a number that number, any other text #VALUE!); the cells of references
// and the elements of arrays count only when they are numbers (the A forms
// also take Booleans as 1 or 0 and texts as 0). B1:B3 holds TRUE, "x" and
// 2.
TEST_F(StatisticalFunctions, TypedArgumentsCountWhereCellsAndElementsDoNot) {
  Check({
      {u"=AVERAGE(TRUE,FALSE)", "0.5"},
      {u"=AVERAGE(\"1\",\"2\")", "1.5"},
      {u"=AVERAGE(B1:B3)", "2"},
      {u"=AVERAGE(B1,B3)", "2"},
      {u"=AVERAGE({TRUE,FALSE,2})", "2"},
      {u"=AVERAGE(\"x\",1)", "#VALUE!"},
      {u"=AVERAGEA(\"TRUE\",1)", "#VALUE!"},
      {u"=AVERAGEA(TRUE,\"3\")", "2"},
      {u"=AVERAGEA(B1:B3)", "1"},
      {u"=AVERAGEA({1,TRUE,\"a\"})", "0.6666666666666666"},
      {u"=AVERAGE({1,TRUE,\"a\"})", "1"},
      {u"=MAXA({-1,TRUE,\"a\"})", "1"},
      {u"=MINA({1,\"a\"})", "0"},
      {u"=VARA({1,TRUE,\"a\"})", "0.33333333333333337"},
      {u"=STDEVPA({TRUE,FALSE})", "0.5"},
      {u"=COUNT(TRUE,\"1\",\"x\",#N/A,B1:B3)", "3"},
      {u"=COUNTA(TRUE,\"x\",B1:B3)", "5"},
      {u"=SUM(TRUE,\"2\",B1:B3,{TRUE,4})", "9"},
      {u"=MAX(TRUE,B1)", "1"},
      {u"=MIN(\"3\",B1:B3)", "2"},
      {u"=PRODUCT(\"2\",TRUE,{TRUE,3})", "6"},
      {u"=GEOMEAN(TRUE,\"4\")", "2"},
      {u"=HARMEAN(TRUE,\"1\")", "1"},
      {u"=HARMEAN(\"x\",1)", "#VALUE!"},
      {u"=VAR(TRUE,FALSE,TRUE)", "0.33333333333333337"},
      {u"=VAR.S(B1:B3,TRUE)", "0.5"},
      {u"=VARP(TRUE,\"3\")", "1"},
      {u"=STDEV(\"1\",\"2\")", "0.7071067811865476"},
      {u"=STDEVA(\"x\",1)", "#VALUE!"},
      {u"=DEVSQ(TRUE,\"3\")", "2"},
      {u"=AVEDEV(TRUE,\"3\")", "1"},
      {u"=KURT(TRUE,2,3,\"4\")", "-1.1999999999999993"},
      {u"=SKEW(TRUE,2,\"6\")", "1.4578629673213048"},
      {u"=SKEW(\"x\",1,2)", "#VALUE!"},
      {u"=MEDIAN(TRUE,2)", "1.5"},
      {u"=MEDIAN(B1:B3,TRUE)", "1.5"},
      {u"=MEDIAN(\"x\",1)", "#VALUE!"},
      {u"=PERCENTILE({TRUE,1,3},0.5)", "2"},
  });
}

// MODE takes, of the values met equally often, the first in reading order:
// the arguments from the first, a range row by row from the left. A single
// cell holding a text that is no number is #VALUE!.
TEST_F(StatisticalFunctions, ModeTakesTheFirstOfATieInReadingOrder) {
  Check({
      {u"=MODE(1,2,2,1)", "1"},
      {u"=MODE(7,5,5,7)", "7"},
      {u"=MODE(N1:O2)", "5"},
      {u"=MODE(O1:O2,N1:N2)", "7"},
      {u"=MODE.SNGL(4,N1:O2)", "5"},
      {u"=MODE(1,2,2,3,3,3)", "3"},
      {u"=MODE(TRUE,TRUE,2)", "1"},
      {u"=MODE(B2,2,D1)", "#VALUE!"},
      {u"=MODE(B1,B1,2)", "#N/A"},
      {u"=MODE(B1:B3,2)", "2"},
  });
}

TEST_F(StatisticalFunctions, DeviationsAndShape) {
  Check({
      {u"=AVEDEV(1,2,3,4)", "1"},
      {u"=DEVSQ(1,2,3,4)", "5"},
      {u"=AVEDEV(D1:D5)", "#NUM!"},
      {u"=DEVSQ(D1:D5)", "#NUM!"},
      {u"=KURT(1,2,3)", "#DIV/0!"},
      {u"=KURT(1,1,1,1)", "#DIV/0!"},
      {u"=SKEW(1,2)", "#DIV/0!"},
      {u"=SKEW(A1:A4)", "0"},
  });
  EXPECT_NEAR(Number(u"=KURT(3,4,5,2,3,4,5,6,4,7)"), -0.1517996372, 1e-9);
  EXPECT_NEAR(Number(u"=SKEW(3,4,5,2,3,4,5,6,4,7)"), 0.3595430714, 1e-9);
}

TEST_F(StatisticalFunctions, PairedArrays) {
  Check({
      {u"=COVAR({3,2,4,5,6},{9,7,12,15,17})", "5.2"},
      {u"=COVARIANCE.P(G1:K1,L1:L5)", "5.2"},
      {u"=CORREL({1,2,3,4},{1,2,3,4,5})", "#N/A"},
      {u"=CORREL(1,2)", "#DIV/0!"},
      {u"=COVAR(1,2)", "0"},
      {u"=CORREL({1,2,3},{1,1,1})", "#DIV/0!"},
      // The text drops its partner 4.
      {u"=COVAR({1,\"a\",3,5},{2,4,3,6})", "2.6666666666666665"},
  });
  EXPECT_NEAR(Number(u"=CORREL({3,2,4,5,6},{9,7,12,15,17})"), 0.997054485501, 1e-9);
  EXPECT_NEAR(Number(u"=CORREL(G1:K1,L1:L5)"), 0.997054485501, 1e-9);
}

TEST_F(StatisticalFunctions, OrderStatistics) {
  Check({
      {u"=MEDIAN(3,1,2)", "2"},
      {u"=MEDIAN(1,2,3,4)", "2.5"},
      {u"=MEDIAN(1,,3)", "1"},
      {u"=MEDIAN(\"3\")", "3"},
      {u"=MEDIAN(D1:D5)", "#NUM!"},
      {u"=MEDIAN(C1:C3)", "#DIV/0!"},
      {u"=MEDIAN(B1:B3,E1:E3)", "2.5"},
      {u"=MODE(1,2,2,3,3)", "2"},
      {u"=MODE(3,3,1,1)", "3"},
      {u"=MODE(1,2,3)", "#N/A"},
      {u"=MODE(5)", "#N/A"},
      {u"=MODE(D1:D5)", "#NUM!"},
      {u"=MODE.SNGL(E1:F3)", "5"},
      {u"=LARGE({3,5,1},2)", "3"},
      {u"=SMALL({3,5,1},1)", "1"},
      {u"=LARGE({3,5,1},4)", "#NUM!"},
      {u"=LARGE({3,5,1},0)", "#NUM!"},
      {u"=LARGE({3,5,1},1.9)", "5"},
      {u"=LARGE(7,1)", "7"},
      {u"=LARGE(7,2)", "#NUM!"},
      {u"=LARGE({3,5,1},{1,2})", "{5,3}"},
      {u"=LARGE(C1:C3,1)", "#DIV/0!"},
      {u"=SMALL(E1:F3,4)", "5"},
      // The parts of a union are ranked together.
      {u"=LARGE((E1:E3,F1:F3),2)", "7"},
      {u"=SMALL((E1:E3,F1:F3),3)", "5"},
      {u"=LARGE(A1:A4,1000000)", "#NUM!"},
      {u"=1+LARGE(#N/A,1)", "#N/A"},
      {u"=PERCENTILE({1,2,3,4},0.3)", "1.9"},
      {u"=PERCENTILE.EXC({1,2,3,4},0.3)", "1.5"},
      {u"=PERCENTILE.EXC({1,2,3,4},0.1)", "#NUM!"},
      {u"=PERCENTILE({1,2,3,4},1)", "4"},
      {u"=PERCENTILE({5},0.5)", "5"},
      {u"=PERCENTILE({1,2,3,4},1.1)", "#NUM!"},
      {u"=PERCENTILE.INC(A1:A4,{0,0.5})", "{1,2.5}"},
      {u"=QUARTILE({1,2,3,4},1)", "1.75"},
      {u"=QUARTILE.EXC({1,2,3,4},1)", "1.25"},
      {u"=QUARTILE({1,2,3,4},5)", "#NUM!"},
      {u"=QUARTILE.EXC({1,2,3,4},0)", "#NUM!"},
      {u"=QUARTILE({1,2,3,4},1.9)", "1.75"},
      {u"=QUARTILE.INC(D1:D5,1)", "#NUM!"},
  });
}

TEST_F(StatisticalFunctions, RankPercentRankAndFrequency) {
  const double m[] = {7, 3.5, 3.5, 1, 2};
  for (int32_t r = 1; r <= 5; ++r) Book.Xls.SetCell(1, r, 13, m[r - 1]);
  Book.Xls.SetCell(1, 6, 13, UString(u"x"));
  Check({
      {u"=RANK(3.5,M1:M6)", "2"},
      {u"=RANK(3.5,M1:M6,1)", "3"},
      {u"=RANK.EQ(7,M:M)", "1"},
      {u"=RANK.AVG(3.5,M1:M5)", "2.5"},
      {u"=RANK(5,M1:M5)", "#N/A"},
      {u"=RANK(3,{1,2,3})", "#N/A"},
      {u"=RANK(1,C1:C3)", "#DIV/0!"},
      {u"=RANK(2,(M1:M2,M5))", "3"},
      {u"=1+RANK(\"a\",M1:M5)", "#VALUE!"},
      {u"=PERCENTRANK({1,2,3,4},2)", "0.333"},
      {u"=PERCENTRANK({1,2,3,4},2.5)", "0.5"},
      {u"=PERCENTRANK({1,2,3,4},2,1)", "0.3"},
      {u"=PERCENTRANK({1,2,3,4},5)", "#N/A"},
      {u"=PERCENTRANK({5},5)", "1"},
      {u"=PERCENTRANK({1,2,3},2,0)", "#NUM!"},
      {u"=PERCENTRANK.INC(M1:M6,3.5)", "0.5"},
      // A number or an x given as an array is ranked or placed element by
      // element, also inside a function that folds the result.
      {u"=RANK({7;2},M1:M5)", "{1;4}"},
      {u"=RANK.AVG({3.5,5,\"a\"},M1:M5,1)", "{3.5,#N/A,#VALUE!}"},
      {u"=SUM(RANK({7,1},M1:M5))", "6"},
      {u"=RANK({3.5,2},(M1:M2,M3:M5),1)", "{3,2}"},
      {u"=RANK.AVG({3.5;7},M1:M5)", "{2.5;1}"},
      {u"=RANK({1,2},C1:C3)", "{#DIV/0!,#DIV/0!}"},
      {u"=PERCENTRANK({1,2,3,4},{2;2.5;9})", "{0.333;0.5;#N/A}"},
      {u"=SUM(PERCENTRANK(M1:M6,{1,7},1))", "1"},
      {u"=PERCENTRANK({1,2,3,4},{#DIV/0!,3})", "{#DIV/0!,0.666}"},
      {u"=FREQUENCY({1,2,3,4,5},{2,4})", "{2;2;1}"},
      {u"=FREQUENCY({1,2,3},{3,1})", "{2;1;0}"},
      {u"=FREQUENCY({1,2,3},{\"a\"})", "{0;3}"},
      {u"=FREQUENCY({1,2,3},{1,#N/A})", "#N/A"},
      {u"=FREQUENCY(C1:C3,{2})", "#DIV/0!"},
      {u"=FREQUENCY(M1:M6,{2,3.5})", "{2;2;1}"},
  });
}

TEST_F(StatisticalFunctions, HiddenRowsAreSkippedOnlyWhenTheStateAsks) {
  Book.Xls.HiddenRows.insert({1, 3});
  EXPECT_EQ(Book.Text(u"=MEDIAN(A1:A4)"), "2.5");
  Book.State.IgnoreHidden = true;
  EXPECT_EQ(Book.Text(u"=MEDIAN(A1:A4)"), "2");
  EXPECT_EQ(Book.Text(u"=VAR.P(A1:A4)"), "1.5555555555555554");
  EXPECT_EQ(Book.Text(u"=LARGE(A1:A4,2)"), "2");
}

TEST_F(StatisticalFunctions, SeededSampleMatchesPythonStatistics) {
  // random.Random(69), 40 values uniform on [0, 100] rounded to 2 places;
  // expected values from Python's statistics module.
  const double xs[] = {68.42, 9.58,  16.69, 60.51, 32.8,  91.46, 78.81, 86.47, 41.45, 82.88,
                       56.7,  83.06, 32.12, 54.82, 44.03, 41.22, 39.21, 41.43, 14.72, 14.24,
                       31.01, 69.37, 66.09, 75.5,  72.53, 81.65, 10.33, 38.73, 62.19, 6.53,
                       87.29, 72.31, 37.21, 4.07,  9.38,  3.05,  24.92, 24.43, 15.05, 47.89};
  for (int32_t i = 0; i < 40; ++i) Book.Xls.SetCell(2, 1 + i % 20, 1 + i / 20, xs[i]);
  struct TExpect {
    const char16_t* Formula;
    double Value;
  };
  const TExpect cases[] = {
      {u"=STDEV(Sheet2!A1:B20)", 27.51478993312692},  {u"=STDEVP(Sheet2!A1:B20)", 27.168678168757125},
      {u"=VAR(Sheet2!A1:B20)", 757.0636650641026},    {u"=VARP(Sheet2!A1:B20)", 738.1370734375},
      {u"=MEDIAN(Sheet2!A1:B20)", 41.44},             {u"=QUARTILE(Sheet2!A1:B20,1)", 22.495},
      {u"=QUARTILE(Sheet2!A1:B20,3)", 70.105},        {u"=QUARTILE.EXC(Sheet2!A1:B20,1)", 18.625},
      {u"=QUARTILE.EXC(Sheet2!A1:B20,3)", 71.575},
  };
  for (const TExpect& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Formula));
    EXPECT_NEAR(Number(c.Formula), c.Value, 1e-9 * std::fabs(c.Value));
  }
}

TEST_F(StatisticalFunctions, EveryPassEvaluatesTheArgumentsAgainAndLeavesTheListAfterThem) {
  // The surrounding formula still reads its own operands after each family.
  Check({
      {u"=STDEV(A1:A4)+VAR(A1:A4)*0+1", "2.2909944487358054"},
      {u"=KURT(A1:A4,1,2)-KURT(A1:A4,1,2)+SKEW(A1:A4)+1", "1"},
      {u"=MEDIAN(A1:A4)+LARGE(A1:A4,{1,2})*0+PERCENTILE(A1:A4,0)", "{3.5,3.5}"},
  });
}

} }  // namespace
}  // namespace dedodiv
