// The multi-criteria aggregates and the SUMPRODUCT family as tables of
// formula and result over a small grid; the row extent found over every
// range, the value sheet's rows, the read position after failures and an
// aborted walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cmath>
#include <limits>

#include "spreadsheet/functions/incomplete_gamma.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class RangeIfsAndSumProduct : public ::testing::Test {
 protected:
  RangeIfsAndSumProduct() {
    auto& x = Book.Xls;
    // A: a, b, a, a, c   B: 1, 2, 3, 0, 5   C: 10, 20, "5", #N/A, 50
    const char16_t* a[] = {u"a", u"b", u"a", u"a", u"c"};
    const double b[] = {1, 2, 3, 0, 5};
    for (int32_t r = 1; r <= 5; ++r) {
      x.SetCell(1, r, 1, UString(a[r - 1]));
      x.SetCell(1, r, 2, b[r - 1]);
    }
    x.SetCell(1, 1, 3, 10.0);
    x.SetCell(1, 2, 3, 20.0);
    x.SetCell(1, 3, 3, UString(u"5"));
    x.SetCell(1, 4, 3, TCellValue(E::ErrNA));
    x.SetCell(1, 5, 3, 50.0);
    // E1:E2 hold 1 and 2 only; G1 holds 5 with F1 empty.
    x.SetCell(1, 1, 5, 1.0);
    x.SetCell(1, 2, 5, 2.0);
    x.SetCell(1, 1, 7, 5.0);
    // H: 1, 2, 3 and I: 4, "x", 6; J1:L1 7, 8, 9.
    for (int32_t r = 1; r <= 3; ++r) x.SetCell(1, r, 8, static_cast<double>(r));
    x.SetCell(1, 1, 9, 4.0);
    x.SetCell(1, 2, 9, UString(u"x"));
    x.SetCell(1, 3, 9, 6.0);
    for (int32_t c = 10; c <= 12; ++c) x.SetCell(1, 1, c, static_cast<double>(c - 3));
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  TFunctionBook Book;
};

TEST_F(RangeIfsAndSumProduct, MultiCriteriaAggregates) {
  Check({
      {u"=COUNTIFS(A1:A5,\"a\",B1:B5,\">0\")", "2"},
      {u"=COUNTIFS(A1:A5,\"a\",B1:B4,\">0\")", "#VALUE!"},
      {u"=COUNTIFS(A1:A3,\">0\",H1:H3,\">0\")", "0"},
      {u"=COUNTIFS(B1:B5,\">0\",H11:H15,\"\")", "4"},
      {u"=SUMIFS(C1:C5,A1:A5,\"a\",B1:B5,\">=0\")", "10"},
      {u"=SUMIFS(B1:B5,A1:A5,\"?\")", "11"},
      {u"=SUMIFS(C1:C5,A1:A5,\"a\",B1:B5)", "#N/A"},
      {u"=AVERAGEIFS(B1:B5,A1:A5,\"a\")", "1.3333333333333333"},
      {u"=AVERAGEIFS(B1:B5,A1:A5,\"z\")", "#DIV/0!"},
      {u"=MINIFS(B1:B5,A1:A5,\"a\")", "0"},
      {u"=MAXIFS(B1:B5,A1:A5,\"a\",B1:B5,\"<3\")", "1"},
      {u"=MAXIFS(B1:B5,A1:A5,\"z\")", "0"},
      {u"=MINIFS(C1:C5,A1:A5,\"<>b\")", "10"},
      {u"=COUNTIFS(E1:E10,\"\")", "8"},
      {u"=COUNTIFS(E1:G1,\">0\")", "2"},
      {u"=COUNTIFS({1,2,3},\">1\")", "#REF!"},
      {u"=COUNTIFS(B1:B5,{\">1\",\"<1\"})", "{3,1}"},
      {u"=COUNTIFS(A1:A5,\"a\",Sheet2!A1:A5,\"\")", "3"},
      {u"=1+COUNTIFS(A1:A5,\"a\",B1:B4,\">0\")", "#VALUE!"},
      {u"=2*SUMIFS(C1:C5,A1:A5,\"a\",B1:B5)+1", "#N/A"},
  });
}

TEST_F(RangeIfsAndSumProduct, ALaterCriterionAcceptingEmptyCellsSeesTheWholeRow) {
  // Row 1 of Sheet3 stores only A1; its criterion range B1:D1 is empty, but
  // every position of the row must still be tested against it.
  Book.Xls.SetCell(3, 1, 1, 1.0);
  Book.Xls.SetCell(3, 1, 3, 1.0);
  Book.Xls.SetCell(3, 1, 4, 1.0);
  EXPECT_EQ(Book.Text(u"=COUNTIFS(Sheet3!C1:D1,\">0\",Sheet3!A1:B1,\"\")"), "1");
  EXPECT_EQ(Book.Text(u"=COUNTIFS(Sheet3!A1:B1,\"\",Sheet3!B1:C1,\"\")"), "0");
  // The value range's sheet has rows below the criteria sheet's last row.
  Book.Xls.SetCell(2, 9, 1, 4.0);
  EXPECT_EQ(Book.Text(u"=SUMIFS(Sheet2!A1:A10,Sheet3!F1:F10,\"\")"), "4");
}

TEST_F(RangeIfsAndSumProduct, AnAbortedWalkGivesNotAvailable) {
  Book.State.Aborted = true;
  EXPECT_EQ(Book.Text(u"=SUMIFS(B1:B5,A1:A5,\"a\")"), "#N/A");
  EXPECT_EQ(Book.Text(u"=COUNTIFS(A1:A5,\"a\")"), "#N/A");
}

TEST_F(RangeIfsAndSumProduct, SumProductFamily) {
  Check({
      {u"=SUMPRODUCT(H1:H3)", "6"},
      {u"=SUMPRODUCT(H1:H3,I1:I3)", "22"},
      {u"=SUMPRODUCT(H1:H3,J1:L1)", "#VALUE!"},
      {u"=SUMXMY2(H1:H3,J1:L1)", "108"},
      {u"=SUMXMY2(H1:H3,B1:B4)", "#N/A"},
      {u"=SUMX2MY2({2,3},{1,1})", "11"},
      {u"=SUMX2PY2({2,3},{1,1})", "15"},
      {u"=SUMPRODUCT((H1:H3>1))", "0"},
      {u"=SUMPRODUCT(--(H1:H3>1))", "2"},
      {u"=SUMPRODUCT((A1:A5=\"a\")*B1:B5)", "4"},
      {u"=SUMPRODUCT(TRUE)", "1"},
      {u"=SUMPRODUCT(\"5\")", "5"},
      {u"=SUMPRODUCT(C1:C5)", "#N/A"},
      {u"=SUMPRODUCT({1,#DIV/0!},{#N/A,1})", "#N/A"},
      {u"=SUMPRODUCT(H:H,I:I)", "22"},
      {u"=SUMPRODUCT(Sheet1!H:H,Sheet2!A:A)", "0"},
      {u"=SUMPRODUCT((H1:H3,I1:I3))", "#VALUE!"},
      {u"=1+SUMPRODUCT(Sheet1:Sheet2!H1:H3)", "#REF!"},
  });
}

TEST_F(RangeIfsAndSumProduct, FullColumnsOnSheetsOfDifferentHeightsPair) {
  for (int32_t r = 1; r <= 20; ++r) Book.Xls.SetCell(2, r, 2, 1.0);
  EXPECT_EQ(Book.Text(u"=SUMPRODUCT(Sheet1!H:H,Sheet2!B:B)"), "6");
}

TEST_F(RangeIfsAndSumProduct, ChiSquaredTest) {
  auto number = [&](const char16_t* f) {
    const TFormulaValue v = Book.Eval(f);
    return v.IsNumber() ? v.AsNumber() : NAN;
  };
  // chi = 10 on 2 degrees of freedom: e^-5.
  EXPECT_NEAR(number(u"=CHITEST({10,20,30},{20,20,20})"), 0.006737946999085467, 1e-15);
  // A 2x2 table: 1 degree of freedom.
  EXPECT_NEAR(number(u"=CHISQ.TEST({10,20;30,40},{15,15;35,35})"), 0.02909633174125221, 1e-14);
  Check({
      {u"=CHITEST({1,2,3},{1,2,3})", "#DIV/0!"},
      {u"=CHITEST(1,2)", "#N/A"},
      {u"=CHITEST({1,2,3},{1,2})", "#N/A"},
      {u"=CHITEST({1,2},{0,2})", "#DIV/0!"},
  });
}

TEST(IncompleteGamma, ValuesEdgesAndInputThatCannotSettle) {
  EXPECT_NEAR(IncGamma(1, 2.5), 0.9179150013761012, 1e-15);
  EXPECT_NEAR(IncGammaC(1, 5), 0.006737946999085467, 1e-17);
  EXPECT_EQ(IncGamma(2, 0), 0);
  EXPECT_EQ(IncGammaC(2, 0), 1);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(IncGamma(1, inf), 1);
  EXPECT_EQ(IncGammaC(1, inf), 0);
  EXPECT_TRUE(std::isnan(IncGamma(NAN, 1)));
  // Huge arguments end within the cap: a number or NaN, never a hang.
  const double p = IncGamma(1e300, 1e300);
  EXPECT_TRUE(std::isnan(p) || (p >= 0 && p <= 1));
}

} }  // namespace
}  // namespace dedodiv
