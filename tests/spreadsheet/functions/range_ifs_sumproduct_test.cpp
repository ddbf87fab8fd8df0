// The multi-criteria aggregates and the SUMPRODUCT family as tables of
// formula and result over a small grid; the row extent found over every
// range, the value sheet's rows, the read position after failures and an
// aborted walk; array arguments of references and operators read flat.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cmath>
#include <limits>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/flat_array_eval.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/functions/incomplete_gamma.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::Render;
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

// The pair functions: no position where both hold numbers is #DIV/0!; an
// error anywhere is the result, the first by position (row by row, the
// first range's before the second's at one position).
TEST_F(RangeIfsAndSumProduct, PairFunctionsWithoutPairsOrWithErrors) {
  Check({
      {u"=SUMX2MY2(H1:H3,I1:I3)", "-42"},
      {u"=SUMX2MY2(A1:A3,H1:H3)", "#DIV/0!"},
      {u"=SUMX2PY2(I2,H2)", "#DIV/0!"},
      {u"=SUMXMY2({\"a\",\"b\"},{1,2})", "#DIV/0!"},
      {u"=SUMXMY2(E3:E4,E5:E6)", "#DIV/0!"},
      {u"=SUMXMY2(C3:C5,B3:B5)", "#N/A"},
      {u"=SUMXMY2({\"a\",#N/A},{1,2})", "#N/A"},
      {u"=SUMX2MY2({1,#N/A},{#DIV/0!,2})", "#DIV/0!"},
      {u"=SUMX2MY2({#DIV/0!,2},{1,#N/A})", "#DIV/0!"},
      {u"=SUMX2PY2({#N/A,1},{#DIV/0!,1})", "#N/A"},
      {u"=SUMX2PY2({1;#NUM!},{2,#N/A})", "#NUM!"},
      {u"=1+SUMXMY2(A1:A2,B1:B2)", "#DIV/0!"},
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

// Array arguments of references and operators are read into flat vectors:
// every operand of a table over a grid of mixed kinds (texts, booleans,
// errors, empty cells, rows past the used range, another sheet,
// broadcasting and its mismatches, failed operations, parts that read no
// range such as "a"&"" or ROUND(50.4,0), evaluated once) gives what the
// array evaluation of the same tokens gives; other operands are left to
// that evaluation; and functions over such operands (SUMPRODUCT on whole
// columns too, SUMXMY2, MATCH).
class FlatArrayArguments : public ::testing::Test {
 protected:
  FlatArrayArguments() {
    auto& x = Book.Xls;
    // A: "a", "b", TRUE, 2, empty, #DIV/0!   B: 1, 2, 3, "4", "x", 0
    x.SetCell(1, 1, 1, UString(u"a"));
    x.SetCell(1, 2, 1, UString(u"b"));
    x.SetCell(1, 3, 1, TCellValue(true));
    x.SetCell(1, 4, 1, 2.0);
    x.SetCell(1, 6, 1, TCellValue(E::ErrDiv0));
    const double b[] = {1, 2, 3};
    for (int32_t r = 1; r <= 3; ++r) x.SetCell(1, r, 2, b[r - 1]);
    x.SetCell(1, 4, 2, UString(u"4"));
    x.SetCell(1, 5, 2, UString(u"x"));
    x.SetCell(1, 6, 2, 0.0);
    // C1:C3 10, 20, 30 below which C is empty; D1:F1 1, 2, 3; G1 1e308.
    for (int32_t r = 1; r <= 3; ++r) x.SetCell(1, r, 3, 10.0 * r);
    for (int32_t c = 4; c <= 6; ++c) x.SetCell(1, 1, c, static_cast<double>(c - 3));
    x.SetCell(1, 1, 7, 1e308);
    // Sheet2!A1:A6 5 to 10; Sheet3 empty.
    for (int32_t r = 1; r <= 6; ++r) x.SetCell(2, r, 1, 4.0 + r);
  }

  // The operand evaluated as an array formula by the general evaluation.
  TFormulaValue General(TParsedTokenList& list) {
    TWorkbookInfo info = Info();
    list.ResetPositionToLast();
    return list.EvaluateToken(info, &TArrayAggregate::Instance(), Book.State, TCalcStack::Create());
  }

  // The operand read flat; false when it is left to the general evaluation.
  bool Flat(TParsedTokenList& list, TFormulaValue& result) {
    TWorkbookInfo info = Info();
    list.ResetPositionToLast();
    TFormulaValue value;
    TFlatArray array;
    if (!EvaluateFlatArray(list, info, Book.State, TCalcStack::Create(), value, array)) {
      EXPECT_EQ(list.Position, list.Count());
      return false;
    }
    EXPECT_EQ(list.Position, 0);
    result = array.IsArray() ? TFormulaValue(array.ToArray()) : value;
    return true;
  }

  TWorkbookInfo Info() {
    TWorkbookInfo info(&Book.Xls, Book.Sheet, Book.Row - 1, Book.Col - 1, 1, 1, 0, 0, true);
    info.IsArrayFormula = true;
    return info;
  }

  TFunctionBook Book;
};

TEST_F(FlatArrayArguments, GiveWhatTheArrayEvaluationGives) {
  const char16_t* operands[] = {
      u"(A1:A6=\"a\")*B1:B6",         // texts, booleans, an empty cell and an error compared
      u"A1:A6*B1:B6",                 // every kind multiplied: text numbers, #VALUE!, the left error first
      u"B1:B6*A1:A6",                 // the same with the sides swapped
      u"B1:B6+C1:C6",                 // a half-empty column
      u"B1:B6/C1:C6",                 // #DIV/0! per element
      u"C1:C3*D1:F1",                 // a column by a row: a square
      u"C1:C3+A1:A2",                 // rows of different counts: #N/A past the shorter
      u"C1:C3>D1:E1",                 // comparisons broadcast
      u"A1:A6>B1:B3",                 // comparison of mismatched sizes: #N/A
      u"(A1:A6>\"a\")+(B1:B6<=2)",    // text order and booleans added
      u"-B1:B6",
      u"B1:B6%",
      u"B1:B6^2",
      u"+B1:B6*1",
      u"C1:C3^-1",
      u"G1:G2*10",                    // an overflow: the whole operation #NUM!
      u"(B1:B6>2)=TRUE",
      u"(C1:C3=\"x\")*\"2\"",
      u"B1*C1:C3",                    // a single cell with an array
      u"1/0*B1:B6",                   // an error operand
      u"B1:B6*#N/A",
      u"\"x\"*C1:C3",                 // a text operand that is no number
      u"Sheet2!A1:A6*(A1:A6=\"a\")",
      u"Sheet1:Sheet2!A1:A2*1",       // a rectangle over two sheets
      u"B5:B20*2",                    // rows past the used range
      u"Sheet3!A1:A4=\"\"",           // an empty sheet
      u"(C1:C3)*(((D1:F1)))",
      u"B1+C1",                       // single values only
      u"#REF!*C1:C3",
      // Parts that read no range, evaluated once and broadcast.
      u"(A1:A6=\"A\"&\"\")*B1:B6",      // a built text, equal whatever its case; A6's error first
      u"(A1:A6=LOWER(\"B\"))+(B1:B6=\"4\"&\"\")",  // a text number equals its text, not the number
      u"A1:A6=TEXT(2,\"0\")",           // the number 2 is no text "2"
      u"(A1:A6<UPPER(\"b\"))*1",          // text order against a built text
      u"B1:B6*ROUND(50.4,0)+ABS(-100)",
      u"C1:C3*{1,2}",                   // a column by an array constant
      u"C1:C3*{1,2;3,4}",               // rows of different counts
      u"(A1:A6={\"a\";\"B\";TRUE;2;\"\";0})*1",
      u"A1:A6={\"a\";\"b\"}",           // mismatched sizes
      u"C1:C3*NA()",                    // an error a function gives
      u"C1:C3+SQRT(-1)",
      u"C1:C3*MAX(1,LEN(\"abc\"),\"x\")",     // a function's error, once
      u"LEN(\"ab\")*2",
      u"(C1:C3>5)*ROW()",
      u"Sheet3!A1:A4=REPT(\"\",3)",     // empty cells against an empty text
      // Element-wise functions over references, read flat.
      u"(LEN(A1:A6)>0)*B1:B6",
      u"(LEFT(A1:A6,1)=\"A\")+ISNUMBER(B1:B6)",
      u"MOD(C1:C6,7)*1",                // an empty cell is 0
      u"--ISNUMBER(A1:A6)",
      u"ABS(-B1:B6)+MID(A1:A6,1,1)",
      u"(UPPER(A1:A6)=LOWER(\"B\"))*ROUND(C1:C6/7,1)",
      u"LEN(A1:A3)*B1:B6",              // mismatched sizes
      u"LEN(A1:A6&\"x\")*2",
      u"C1:C3*LEN(SUM(B1:B3))",         // a single value, broadcast
      u"LEN(A1:A6)",
      u"ISNUMBER(MATCH(A1:A6,B1:B3,0))*C1:C6",  // MATCH of many values, evaluated whole
      u"MATCH(C1:C6,C1:C3,0)+MATCH(B1:B6,C1:C3)",
      // Functions applied element by element on the flat vectors, over any
      // operand: conversions, errors, broadcasting and its #N/A.
      u"ABS(B1:B6-C1:C6)*1",            // texts, empty cells, a text number
      u"--(ABS(B1:B6-C1:C6)<15)",
      u"(MONTH(A1:A6)=1)*1",            // a text, a boolean, an empty cell, an error
      u"MONTH(C1:C6*1000)+YEAR(Sheet2!A1:A6*5000)+DAY(C1:C3)",
      u"SQRT(B1:B6-2)",                 // #NUM! per element
      u"(LEN(UPPER(A1:A6))=1)*B1:B6",
      u"LEN(B1:B6/C1:C6)",              // an error element stays
      u"TRIM(A1:A6&\" \")=A1:A6",
      u"MOD(C1:C6,B1:B6)",              // #DIV/0! and #VALUE! per element
      u"MOD(C1:C3,D1:F1)",              // a column by a row
      u"ROUND(C1:C3/7,B1:B2)",          // rows of different counts
      u"MOD(C1:C3,1/0)",                // a single error: the whole call's
      u"MOD(C1:C3,\"x\")",
      u"MOD(ROW(),C1:C3)+WEEKDAY(C1:C3*100,2)",
      u"WEEKDAY(C1:C6*100)",
      u"ISNUMBER(B1:B6/C1:C6)+ISBLANK(C1:C6)+ISTEXT(A1:A6)+ISERROR(A1:A6*1)",
      u"ISNA(B1:B6*A1:A3)*1",
      u"ISBLANK(Sheet3!A1:A4)*1",
      u"ISNUMBER(SEARCH(\"A\",A1:A6))*B1:B6",
      u"SEARCH(\"?\",A1:A6)",           // wildcards; an empty cell and an error
      u"SEARCH(A1:A2,\"xab\")",
      u"SEARCH(\"1\",C1:C6*1,B1:B6)",   // start per element: text numbers, a text, 0
      u"SEARCH(\"0\",C1:C3,D1:F1)",     // a column by a row
      u"SEARCH(\"0\",C1:C3,1/0)",       // a single error argument
      u"SEARCH(\"0\",C1:C3,-1)",
      u"ISERR(SEARCH(\"b\",A1:A6))*C1:C6",
      u"EXACT(A1:A6,\"a\")*1",          // a boolean, an empty cell and an error against a text
      u"EXACT(B1:B6,\"4\")+EXACT(C1:C6,B1:B6)",  // a text number equals a number's text
      u"EXACT(A1:A6,A1:A2)",            // rows of different counts
      u"EXACT(C1:C3,1/0)",              // a single error argument
      u"LEN(SUBSTITUTE(A1:A6,\"a\",\"xyz\"))",
      u"SUBSTITUTE(C1:C3*11,\"1\",D1:F1)",  // a column by a row
      u"SUBSTITUTE(B1:B6,\"\",\"x\")",    // an empty old text
      u"MID(C1:C3*111,D1:F1,2)",        // starts from a row
      u"MID(A1:A6,0,1)",                // a start before the text
      u"MID(B1:B6,B1:B6,1)",            // a text start, an empty count
      u"LEFT(C1:C6*7,2)=\"70\"",
      u"LEFT(B1:B6,-1)",
      u"RIGHT(C1:C3*7)",                // one unit by default
      u"RIGHT(A1:A6,B1:B6)",            // a text count, a 0
      u"RIGHT(C1:C3/0,1)",              // error elements
      u"VALUE(B1:B6)+VALUE(A1:A6)",     // text numbers, texts, a boolean, an empty cell
      u"VALUE(C1:C3/0)",                // error elements: #VALUE!
      u"VALUE(TEXT(C1:C3*1.5,\"0.0\"))*2",
      u"(TEXT(A1:A6,\"0.0\")=\"2.0\")*1",  // texts, a boolean, an empty cell, an error
      u"TEXT(B1:B6/C1:C6,\"0.00\")",
      u"TEXT(C1:C3,D1:F1)",             // formats from a row
      u"TEXT(C1:C3,1/0)",               // a single error argument
      u"TEXT(C1:C3,A1:A2)",             // rows of different counts
      // IF over an array condition, element by element.
      u"IF(C1:C6>15,C1:C6,B1:B6)",      // empty cells in the condition
      u"IF(A1:A6=\"a\",C1:C6*2,0)",      // the condition's error
      u"IF(B1:B6,1,2)",                 // text conditions: #VALUE!
      u"IF(C1:C3>15,D1:F1)",            // a square; FALSE without a third value
      u"IF(C1:C3>15,A1:A2,\"n\")",      // rows of different counts
      u"IF(C1:C3>15,1/0,C1:C3)",        // a single error value
      u"IF(ISNUMBER(SEARCH(\"b\",A1:A6)),B1:B6*2,-1)+0",
      u"C1:C3*IF(TRUE,2,3)",            // a condition that reads no range: once
      // A single cell joined by &: evaluated once and broadcast.
      u"(A1:A6=A1&\"\")*C1:C6",
      u"B1:B6=B4&\"\"",
      u"A1:A6=A6&\"x\"",                // the cell's error
      u"(A1:A6=Sheet2!A1&\"\")*1",
  };
  for (const char16_t* operand : operands) {
    SCOPED_TRACE(testing::Utf8(operand));
    auto flatList = Book.Parse(UString(u"=") + operand);
    auto generalList = Book.Parse(UString(u"=") + operand);
    TFormulaValue flat;
    ASSERT_TRUE(Flat(*flatList, flat));
    const TFormulaValue general = General(*generalList);
    EXPECT_EQ(Render(flat), Render(general));
    EXPECT_EQ(flat.IsArray(), general.IsArray());
  }
}

// Element results both roads share: a number that is not finite is #NUM!
// (the logarithm of 0, an exponential past the largest double), a time
// counts to the nearest second, and ROUND near the double's precision
// keeps the value.
TEST_F(FlatArrayArguments, ElementResultsOfBothRoads) {
  const struct {
    const char16_t* Operand;
    const char* Expected;
  } cases[] = {
      {u"LN(C1:C6/10-1)", "{#NUM!;0;0.6931471805599453;#NUM!;#NUM!;#NUM!}"},
      {u"ISERROR(LN(C1:C3-10))*1", "{1;0;0}"},
      {u"ISERROR(EXP(C1:C3*30))*1", "{0;0;1}"},
      {u"ISNUMBER(LOG10(C1:C3-10))", "{FALSE;TRUE;TRUE}"},
      {u"SECOND(C1:C3/7)", "{9;17;26}"},
      {u"MINUTE(C1:C3/7)*100+HOUR(C1:C3/7)", "{1710;3420;5106}"},
      {u"ROUND(C1:C3/3,14)", "{3.33333333333333;6.66666666666667;10}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Operand));
    auto flatList = Book.Parse(UString(u"=") + c.Operand);
    auto generalList = Book.Parse(UString(u"=") + c.Operand);
    TFormulaValue flat;
    ASSERT_TRUE(Flat(*flatList, flat));
    EXPECT_EQ(Render(flat), c.Expected);
    EXPECT_EQ(Render(General(*generalList)), c.Expected);
  }
}

// SEARCH of one text in many, as the general evaluation gives it: texts
// of mixed case with wildcards and escapes, texts beyond ASCII and with
// control characters, starts past the text; and under a locale whose case
// rules are not plain folding.
TEST_F(FlatArrayArguments, SearchOfOneTextInMany) {
  const char16_t* texts[] = {u"Item X3 box", u"ITEM x3",  u"stra\u00DFe X", u"a\tb x3", u"~*x?3",
                             u"",            u"X",        u"xx3xX3",       u"Istanbul", u"D\u0130YARBAKIR",
                             u"\u0131ki",    u"caf\u00E9 x3"};
  for (int32_t r = 1; r <= 12; ++r) Book.Xls.SetCell(1, r, 8, UString(texts[r - 1]));
  const char16_t* operands[] = {
      u"SEARCH(\"x3\",H1:H12)",         u"SEARCH(\"X3\",H1:H12,5)",  u"SEARCH(\"x?\",H1:H12)",
      u"SEARCH(\"*3\",H1:H12)",         u"SEARCH(\"x*3\",H1:H12)",   u"SEARCH(\"~*\",H1:H12)",
      u"SEARCH(\"~?\",H1:H12)",         u"SEARCH(\"?\",H1:H12,12)",  u"SEARCH(\"SS\",H1:H12)",
      u"SEARCH(\"\u00DF\",H1:H12)",     u"SEARCH(\"b x\",H1:H12)",   u"SEARCH(\"i\",H1:H12)",
      u"SEARCH(\"I\",H1:H12)",          u"SEARCH(\"\",H1:H12,3)",    u"SEARCH(\"E\",H1:H12)",
      u"SEARCH(\"x\"&MOD(3,10),H1:H12)", u"ISNUMBER(SEARCH(H1,H1:H12))*1",
  };
  for (const char16_t* locale : {u"en-US", u"tr-TR"}) {
    testing_support::CurrentLocale current{UString(locale)};
    for (const char16_t* operand : operands) {
      SCOPED_TRACE(testing::Utf8(UString(locale) + u" " + operand));
      auto flatList = Book.Parse(UString(u"=") + operand);
      auto generalList = Book.Parse(UString(u"=") + operand);
      TFormulaValue flat;
      ASSERT_TRUE(Flat(*flatList, flat));
      EXPECT_EQ(Render(flat), Render(General(*generalList)));
    }
  }
  testing_support::CurrentLocale english(u"en-US");
  auto list = Book.Parse(u"=SEARCH(\"x3\",H1:H12)");
  TFormulaValue flat;
  ASSERT_TRUE(Flat(*list, flat));
  EXPECT_EQ(Render(flat), "{6;6;#VALUE!;5;#VALUE!;#VALUE!;#VALUE!;2;#VALUE!;#VALUE!;#VALUE!;6}");
}

TEST_F(FlatArrayArguments, OtherOperandsAreLeftToTheArrayEvaluation) {
  for (const char16_t* operand : {u"B1:B6", u"SUM(B1:B6)*C1:C3", u"C1:C3&\"x\"", u"(B1:B3,C1:C3)*1",
                                  u"C1:C3*ROW(B1:B3)", u"C1:C3*RAND()", u"C1:C3*INDIRECT(\"B1\")",
                                  u"IF(C1>5,C1:C3,0)*1",  // a single condition chooses one value
                                  u"SUM(LEN(A1:A6))*2", u"5",
                                  u"LEN(A1:A1)*2",  // a one-cell area is no array
                                  u"SEARCH(\"b\",A1:A6&\"b\")",
                                  u"SUBSTITUTE(B1:B6,\"4\",\"\",1)"}) {  // an instance
    SCOPED_TRACE(testing::Utf8(operand));
    auto list = Book.Parse(UString(u"=") + operand);
    TFormulaValue result;
    EXPECT_FALSE(Flat(*list, result));
  }
}

TEST_F(FlatArrayArguments, FunctionsOverOperands) {
  const struct {
    const char16_t* Formula;
    const char* Expected;
  } cases[] = {
      {u"=SUMPRODUCT((C:C>10)*C:C)", "50"},
      // A whole column as an array beside whole columns as references: the
      // sizes match, whatever rows the sheet uses.
      {u"=SUMPRODUCT((C:C>10)*C:C,B:B)", "130"},
      {u"=SUMPRODUCT(B:B,C:C*1)", "140"},
      {u"=SUMXMY2(C:C*1,C:C)", "0"},
      {u"=SUMPRODUCT((C:C>10)*C:C,B1:B3)", "#VALUE!"},
      {u"=SUMPRODUCT((A1:A6=\"a\")*B1:B6)", "#VALUE!"},
      {u"=SUMPRODUCT((A1:A4=\"a\")*B1:B4,C1:C4)", "10"},
      {u"=SUMPRODUCT((C1:C3>10)*D1:F1)", "12"},
      {u"=SUMPRODUCT((C1:C3>10)*1,D1:F1)", "#VALUE!"},
      {u"=SUMPRODUCT(C1:C3*1,B1:B3)", "140"},
      {u"=SUMPRODUCT(--(Sheet3!A1:A4=\"\"))", "4"},
      {u"=SUMPRODUCT(B1:B6*1)", "#VALUE!"},
      {u"=SUMXMY2(C1:C3*1,B1:B3+0)", "1134"},
      {u"=MATCH(1,(A1:A4=2)*(B1:B4=\"4\"),0)", "4"},
      {u"=MATCH(1,(A1:A6=\"a\")*(C1:C6>0),0)", "1"},
      {u"=SUMPRODUCT((A1:A4=\"A\"&\"\")*B1:B4*(C1:C4>5))", "1"},
      {u"=SUMPRODUCT((A1:A6=LOWER(\"A\"))*B1:B6)", "#VALUE!"},
      {u"=SUMPRODUCT((A1:A6=LOWER(\"A\"))*C1:C6)", "#DIV/0!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Formula));
    EXPECT_EQ(Book.Text(c.Formula), c.Expected);
  }
}

// Rows of a rectangle below the sheet's data are one tail row that the
// operators and functions carry through (empty cells compared with "" are
// TRUE, 1/empty is #DIV/0!): every operand gives, row for row, what the
// array evaluation gives over the whole rectangle, with tails of different
// heights, rows of different counts and a row broadcast beside it.
TEST_F(FlatArrayArguments, RowsBelowTheDataGiveWhatTheArrayEvaluationGives) {
  Book.Xls.SetCell(2, 9, 1, 7.0);  // Sheet2's data ends at row 9, Sheet1's at 6
  const char16_t* operands[] = {
      u"A1:A12=\"\"",
      u"(A1:A12=\"\")*B1:B12+1",
      u"C1:C12*D1:F1",             // the tail row differs column by column
      u"C1:C12*{1,2}",
      u"C1:C12*{1;2}",             // #N/A past the array constant's rows
      u"C1:C12+Sheet2!A1:A9",      // #N/A past the shorter, whose tail starts lower
      u"B1:B12=Sheet2!A1:A12",
      u"(C1:C12>0)*Sheet2!A1:A12",
      u"1/C1:C12",
      u"-C1:C12",
      u"Sheet3!A1:B5=\"\"",        // nothing held: the tail alone
      u"IF(C1:C12=\"\",\"e\",C1:C12*2)",
      u"IF(A1:A12=\"\",B1:B12)",
      u"IF(C1:C3>15,C1:C12,D1:F1)",
      u"LEN(A1:A12)+ISBLANK(C1:C12)",
      u"MOD(C1:C12,3)",
      u"MOD(C1:C12,D1:F1)",
      u"ROUND(C1:C12,B1:B3)",
      u"SQRT(C1:C12-1)",
      u"SEARCH(\"\",A1:A12)",
      u"ISNUMBER(SEARCH(\"a\",A1:A12))*C1:C12",
      u"TEXT(C1:C12,\"0;-0;z\")",  // a text in every row of the tail
      u"(TEXT(C1:C12,\"0\")=\"0\")*(C1:C12+1)",
  };
  for (const char16_t* operand : operands) {
    SCOPED_TRACE(testing::Utf8(operand));
    auto flatList = Book.Parse(UString(u"=") + operand);
    auto generalList = Book.Parse(UString(u"=") + operand);
    TFormulaValue flat;
    ASSERT_TRUE(Flat(*flatList, flat));
    EXPECT_EQ(Render(flat), Render(General(*generalList)));
  }
  // MMULT reads the rows written out.
  auto mmult = Book.Parse(u"=MMULT((C1:C12>0)*1,D1:F1)");
  auto general = Book.Parse(u"=MMULT(IF(RAND()>=0,(C1:C12>0)*1),D1:F1)");
  EXPECT_EQ(Render(General(*mmult)), Render(General(*general)));
}

// SUMPRODUCT and an array formula's SUM over whole columns add the rows
// below the data as those rows, in order: a tail of 0.1 gives the sum of
// 0.1 added once a row, a tail that is an error gives the error.
TEST_F(FlatArrayArguments, WholeColumnsCountEveryRowBelowTheData) {
  const double emptyRows = 1048576 - 3;  // C holds C1:C3
  double tenths = 0, afterSixty = 60;
  for (int32_t r = 0; r < 1048576 - 3; ++r) {
    tenths += 0.1;
    afterSixty += 0.1;
  }
  const std::string tenthsText = testing_support::NumberText(tenths);
  const std::string count = testing_support::NumberText(emptyRows);
  const struct {
    const char16_t* Formula;
    std::string Expected;
  } cases[] = {
      {u"=SUMPRODUCT(--(C:C=\"\"))", count},
      {u"=SUMPRODUCT((C:C=\"\")*1,C:C+1)", count},
      {u"=SUMPRODUCT((C:C=\"\")*0.1)", tenthsText},
      {u"=SUMPRODUCT((C:C=\"\")*0.1,D:D+1)", tenthsText},  // D is empty below row 1: +1 gives 1
      {u"=SUMPRODUCT(1/C:C)", "#DIV/0!"},
      {u"=SUMPRODUCT((C:C>10)*C:C,B:B)", "130"},
      {u"=SUMPRODUCT((C:C=\"\")*C:C)", "0"},
      {u"=SUM(IF(C:C=\"\",0.1,C:C))", testing_support::NumberText(afterSixty)},
      {u"=SUM(IF(C:C=\"\",1/0,C:C))", "#DIV/0!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Formula));
    auto list = Book.Parse(c.Formula);
    EXPECT_EQ(Render(General(*list)), c.Expected);
  }
}

// In a recalculation pass whole columns are read from the block the pass
// keeps, whose rows end at the data: the results are those read outside a
// pass, the first time and again.
TEST_F(FlatArrayArguments, WholeColumnsReadFromThePassBlock) {
  for (int32_t r = 1; r <= 40; ++r) {
    Book.Xls.SetCell(3, r, 1, UString(r % 3 == 0 ? u"k1" : u"k2"));
    Book.Xls.SetCell(3, r, 2, r * 0.25);
  }
  const char16_t* formulas[] = {
      u"=SUMPRODUCT((Sheet3!A:A=\"k1\")*Sheet3!B:B)",
      u"=SUMPRODUCT((Sheet3!A:A=\"\")*(Sheet3!B:B+0.5))",
      u"=SUMPRODUCT(ISBLANK(Sheet3!A:B)*1)",
      u"=SUMPRODUCT(--(Sheet3!A1:A50=\"\"))",
  };
  std::vector<std::string> plain;
  for (const char16_t* f : formulas) plain.push_back(Book.Text(f));
  EXPECT_EQ(plain[0], "68.25");
  EXPECT_EQ(plain[3], "10");
  TRecalcCachePass pass(&Book.Xls);
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < std::size(formulas); ++i) {
      SCOPED_TRACE(testing::Utf8(formulas[i]) + (round == 0 ? " (first)" : " (again)"));
      EXPECT_EQ(Book.Text(formulas[i]), plain[i]);
    }
}

// In an array formula SUM, MAX, MIN, AVERAGE and COUNT read an argument of
// array arithmetic flat; each gives what it gives over the same argument
// behind a condition the flat road cannot read (RAND()>=0, always true),
// which the general evaluation takes whole.
TEST_F(FlatArrayArguments, ArrayFormulaAggregatesReadTheFlatArray) {
  const char16_t* functions[] = {u"SUM", u"MAX", u"MIN", u"AVERAGE", u"COUNT"};
  const char16_t* arguments[] = {
      u"IF(A1:A4=\"a\",C1:C4*2,0)",
      u"IF(C1:C6>15,C1:C6,B1:B6)",         // text elements left out
      u"IF(A1:A6=\"b\",1,0)",             // an error element
      u"IF(C1:C6>15,B1:B6/C1:C6)",         // FALSE elements
      u"--(ABS(B1:B3-C1:C3)>15)",
      u"ISNUMBER(SEARCH(\"b\",A1:A6))*C1:C6",
      u"IF(C1:C3>15,D1:F1)",               // a square
      u"C1*2+0",                           // a single value
  };
  for (const char16_t* function : functions)
    for (const char16_t* argument : arguments) {
      const UString flat = UString(u"=") + function + u"(" + argument + u")";
      const UString general = UString(u"=") + function + u"(IF(RAND()>=0," + argument + u"))";
      SCOPED_TRACE(testing::Utf8(flat));
      auto flatList = Book.Parse(flat);
      auto generalList = Book.Parse(general);
      EXPECT_EQ(Render(General(*flatList)), Render(General(*generalList)));
    }
  auto list = Book.Parse(u"=SUM(IF(A1:A4=\"a\",C1:C4*2,0),IF(C1:C3>15,C1:C3))");
  EXPECT_EQ(Render(General(*list)), "70");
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
