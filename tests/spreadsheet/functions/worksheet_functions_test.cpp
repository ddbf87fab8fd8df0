// The worksheet functions on a small grid, as tables of formula and result:
// the aggregates with their skipping and error rules, the conditionals and
// logical functions, and the numeric families. Also what only a workbook
// shows: the aggregate cache walking a range once per pass (and every time
// under a what-if substitution), the array-of-references mode, and the read
// position a function leaves when an argument fails.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/functions/math_functions.h"
#include "spreadsheet/functions/range_aggregates.h"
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

class WorksheetFunctions : public ::testing::Test {
 protected:
  WorksheetFunctions() { FillGrid(); }

  void FillGrid() {
    auto& x = Book.Xls;
    // A: a number column with an error in the middle.
    x.SetCell(1, 1, 1, 1.0);
    x.SetCell(1, 2, 1, TCellValue(E::ErrDiv0));
    x.SetCell(1, 3, 1, 3.0);
    // B: TRUE, the text x and 2.
    x.SetCell(1, 1, 2, true);
    x.SetCell(1, 2, 2, UString(u"x"));
    x.SetCell(1, 3, 2, 2.0);
    // C: texts only.
    x.SetCell(1, 1, 3, UString(u"a"));
    x.SetCell(1, 2, 3, UString(u"b"));
    // E: 1 and 2.
    x.SetCell(1, 1, 5, 1.0);
    x.SetCell(1, 2, 5, 2.0);
    // F: a formula giving empty text, and 0.
    Book.SetFormula(1, 1, 6, u"=\"\"");
    x.SetCell(1, 2, 6, 0.0);
    // H1:J1 TRUE, #DIV/0!, FALSE; H2:J2 FALSE, #DIV/0!, TRUE.
    x.SetCell(1, 1, 8, true);
    x.SetCell(1, 1, 9, TCellValue(E::ErrDiv0));
    x.SetCell(1, 1, 10, false);
    x.SetCell(1, 2, 8, false);
    x.SetCell(1, 2, 9, TCellValue(E::ErrDiv0));
    x.SetCell(1, 2, 10, true);
    // K: TRUE, empty, "abc"; L: 1, 0; M: TRUE, TRUE, FALSE.
    x.SetCell(1, 1, 11, true);
    x.SetCell(1, 3, 11, UString(u"abc"));
    x.SetCell(1, 1, 12, 1.0);
    x.SetCell(1, 2, 12, 0.0);
    x.SetCell(1, 1, 13, true);
    x.SetCell(1, 2, 13, true);
    x.SetCell(1, 3, 13, false);
    // Sheet2!A1 and a text that reads as true.
    x.SetCell(2, 1, 1, 10.0);
    x.SetCell(1, 1, 14, UString(u"tRUe"));
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  TFunctionBook Book;
};

TEST_F(WorksheetFunctions, AggregatesSkipWhatTheyShouldAndStopAtTheFirstError) {
  Check({
      {u"=SUM(1,,2)", "3"},
      {u"=MIN(1,,2)", "0"},
      {u"=COUNT(1,,2)", "3"},
      {u"=SUM(\"3\",TRUE)", "4"},
      {u"=SUM(\"abc\")", "#VALUE!"},
      {u"=AVERAGE(\"abc\",2)", "#VALUE!"},
      {u"=COUNT(TRUE,\"1\")", "2"},
      {u"=SUM(A1:A3)", "#DIV/0!"},
      {u"=SUM(#N/A,#DIV/0!)", "#DIV/0!"},
      {u"=COUNT(A1:A3)", "2"},
      {u"=COUNTA(A1:A3)", "3"},
      {u"=AVERAGE(C1:C3)", "#DIV/0!"},
      {u"=AVERAGEA(B1:B3)", "1"},
      {u"=MINA(B1:B3)", "0"},
      {u"=MAXA(B1:B3)", "2"},
      {u"=MIN(D1:D5,5)", "5"},
      {u"=MIN(D1:D5,D7:D9)", "0"},
      {u"=PRODUCT(D1:D5)", "0"},
      {u"=PRODUCT(E1:E2,3)", "6"},
      {u"=MAX(E1:E2,-1)", "2"},
      {u"=COUNTBLANK(Q1:R3)", "6"},
      {u"=COUNTBLANK(F1:F3)", "2"},
      {u"=GEOMEAN(2,8)", "4"},
      {u"=GEOMEAN(0,4)", "#NUM!"},
      {u"=GEOMEAN(C1:C3)", "#NUM!"},
      {u"=HARMEAN(1,2,4)", "1.7142857142857142"},
      {u"=HARMEAN({1,-1})", "#NUM!"},
      {u"=HARMEAN(C1:C3)", "#N/A"},
      {u"=SUMSQ(E1:E2,3)", "14"},
      {u"=SUMSQ(1,2,3)", "14"},
      {u"=SUMSQ({1,2},E1:E2,(E1,E2))", "15"},
      {u"=SUM(Sheet1:Sheet2!A1)", "11"},
      {u"=SUM((E1:E2,A3))", "6"},
      {u"=AVERAGE(E1:E2,{4,5})", "3"},
      {u"=COUNTA(1,,\"\",#N/A)", "4"},
      {u"=SUM(A:A)", "#DIV/0!"},
      {u"=SUM(E:E)", "3"},
  });
}

TEST_F(WorksheetFunctions, ConditionalsEvaluateOnlyTheChosenBranch) {
  Check({
      {u"=IF(FALSE,1)", "FALSE"},
      {u"=IF(FALSE,1,2)", "2"},
      {u"=IF(D1,1,2)", "2"},
      {u"=IF(N1,1,2)", "1"},
      {u"=IF(\"yes\",1,2)", "#VALUE!"},
      {u"=IF(0,1,2)", "2"},
      {u"=IF(-0.5,1,2)", "1"},
      {u"=IF(1/0,1,2)", "#DIV/0!"},
      {u"=IF(TRUE,1,1/0)", "1"},
      {u"=IF({TRUE,FALSE},{1,2,3},10)", "{1,10,#N/A}"},
      {u"=SUM(IF(TRUE,E1:E2,0),1)", "4"},
      {u"=IFS(FALSE,1,FALSE,2)", "#N/A"},
      {u"=IFS(FALSE,1,TRUE,2)", "2"},
      {u"=IFS(1/0>0,1,TRUE,2)", "#DIV/0!"},
      {u"=IFS({TRUE,FALSE},1,TRUE,2)", "{1,2}"},
      {u"=IFS({#N/A,FALSE},1,TRUE,2)", "{#N/A,2}"},
      {u"=SWITCH(2,1,\"a\",2,\"b\")", "\"b\""},
      {u"=SWITCH(3,1,\"a\",2,\"b\")", "#N/A"},
      {u"=SWITCH(3,1,\"a\",2,\"b\",\"z\")", "\"z\""},
      {u"=SWITCH(\"B\",\"b\",1)", "1"},
      {u"=SWITCH(D1,FALSE,1,2)", "1"},
      {u"=SWITCH({1,2},1,\"a\",\"z\")", "{\"a\",\"z\"}"},
      {u"=IFERROR(1/0,\"x\")", "\"x\""},
      {u"=IFERROR({1,#DIV/0!},0)", "{1,0}"},
      {u"=IFERROR({#N/A;2},{5;6})", "{5;2}"},
      {u"=IFNA(#N/A,\"x\")", "\"x\""},
      {u"=IFNA(1/0,\"x\")", "#DIV/0!"},
      {u"=IFNA({#N/A,#VALUE!},0)", "{0,#VALUE!}"},
      {u"=IF(TRUE,1,2)+IFERROR(1/0,10)", "11"},
  });
}

// Comparisons of cells against literals, the conditions IF, IFS and SWITCH
// take from them, and calls of more arguments than a call usually has:
// numbers compare to 15 digits whether they come from a literal, a cell, a
// sum or another sheet; an error operand is the result; booleans stand
// above texts and texts above numbers; an empty cell is 0 or "" as the
// other side asks.
TEST_F(WorksheetFunctions, ComparisonsOfCellsAndTheConditionsTakenFromThem) {
  Check({
      {u"=E1<E2", "TRUE"},
      {u"=E2<>E2", "FALSE"},
      {u"=0.1+0.2=0.3", "TRUE"},
      {u"=1=1+1E-14", "FALSE"},
      {u"=A3+4E-16>A3", "FALSE"},
      {u"=A3>=3", "TRUE"},
      {u"=A2>1", "#DIV/0!"},
      {u"=1<A2", "#DIV/0!"},
      {u"=B1>1", "TRUE"},
      {u"=B2>1", "TRUE"},
      {u"=B2<1", "FALSE"},
      {u"=B1>B2", "TRUE"},
      {u"=D1=0", "TRUE"},
      {u"=D1<0", "FALSE"},
      {u"=D1=\"\"", "TRUE"},
      {u"=F1=0", "FALSE"},
      {u"=Sheet2!A1>9", "TRUE"},
      {u"=Sheet2!A1>E2*5", "FALSE"},
      {u"={1,2}<E2", "{TRUE,FALSE}"},
      {u"=IF(N1,\"t\",\"f\")", "\"t\""},
      {u"=IF(E1>0,IF(E2>1,IF(A3>3,\"x\",\"y\"),\"z\"),\"w\")", "\"y\""},
      {u"=IF(A2>1,1,2)", "#DIV/0!"},
      {u"=IF(B2,1,2)", "#VALUE!"},
      {u"=IFS(N1,1,TRUE,2)", "1"},
      {u"=IFS(D1,1,TRUE,2)", "2"},
      {u"=IFS(\"yes\",1,TRUE,2)", "#VALUE!"},
      {u"=IFS(0,1,E1,2)", "2"},
      {u"=IFS(A2,1,TRUE,2)", "#DIV/0!"},
      {u"=IFS(E2>1.5,\"a\",TRUE,\"b\")", "\"a\""},
      {u"=SWITCH(E2,1,\"one\",2,\"two\",\"many\")", "\"two\""},
      {u"=SWITCH(A3,1,\"one\",2,\"two\",\"many\")", "\"many\""},
      {u"=SWITCH(0.3,0.1+0.2,\"same\",\"other\")", "\"same\""},
      {u"=SWITCH(2,\"2\",\"t\",\"n\")", "\"n\""},
      {u"=SWITCH(1,1/0,\"a\",\"b\")", "#DIV/0!"},
      {u"=SWITCH(A2,1,\"a\")", "#DIV/0!"},
  });
  // Seventeen cases (and a default), seventeen conditions: more arguments
  // than a call is given room for without an allocation.
  std::u16string cases, conditions;
  for (int32_t k = 1; k <= 17; ++k) {
    const std::u16string n = platform::Utf8ToUtf16(std::to_string(k));
    cases += u"," + n + u",\"c" + n + u"\"";
    conditions += (k > 1 ? u"," : u"") + (u"E1>=" + n) + u"," + n;
  }
  EXPECT_EQ(Book.Text(u"=SWITCH(E2*8+1" + cases + u")"), "\"c17\"");
  EXPECT_EQ(Book.Text(u"=SWITCH(E2*9" + cases + u",\"none\")"), "\"none\"");
  EXPECT_EQ(Book.Text(u"=SWITCH(E2*9" + cases + u")"), "#N/A");
  EXPECT_EQ(Book.Text(u"=IFS(" + conditions + u")"), "1");
  EXPECT_EQ(Book.Text(u"=IFS(E1>1,0," + conditions.substr(8) + u",TRUE,-1)"), "-1");
}

TEST_F(WorksheetFunctions, LogicalFunctionsOverValuesRangesAndArrays) {
  Check({
      {u"=TRUE()", "TRUE"},
      {u"=FALSE()", "FALSE"},
      {u"=AND(TRUE,1,\"true\")", "TRUE"},
      {u"=AND(TRUE,\"yes\")", "#VALUE!"},
      {u"=AND(0)", "FALSE"},
      {u"=AND(K1:K3)", "TRUE"},
      {u"=AND(C1:C3)", "#VALUE!"},
      {u"=AND(L1:L2)", "FALSE"},
      {u"=AND(D1)", "#VALUE!"},
      {u"=NOT(D1)", "#VALUE!"},
      {u"=OR(H1:J1)", "#DIV/0!"},
      {u"=OR(H2:J2)", "TRUE"},
      {u"=AND(1/0,#N/A)", "#N/A"},
      {u"=AND({TRUE,1})", "TRUE"},
      {u"=AND({1,0})", "#VALUE!"},
      {u"=OR({#N/A,TRUE})", "TRUE"},
      {u"=XOR(TRUE,TRUE)", "FALSE"},
      {u"=XOR(TRUE,TRUE,TRUE)", "TRUE"},
      {u"=XOR(M1:M3)", "FALSE"},
      {u"=XOR({TRUE,TRUE})", "FALSE"},
      {u"=NOT({1,0,\"x\"})", "{FALSE,TRUE,#VALUE!}"},
      {u"=NOT(\"false\")", "TRUE"},
      {u"=AND((L1,K1))", "TRUE"},
  });
}

// The empty cells and texts of a reference, a single cell too, take no
// part; the function is #VALUE! only when no argument holds a truth value.
// An omitted argument and the empty value a lookup gives are FALSE. K1:K3
// holds TRUE, nothing and "abc"; C1:C2 "a" and "b" (D1 beside them empty).
TEST_F(WorksheetFunctions, LogicalFunctionsLeaveOutTheTextsAndEmptyCellsOfReferences) {
  Check({
      {u"=AND(K1,K3)", "TRUE"},
      {u"=AND(TRUE,D1)", "TRUE"},
      {u"=OR(FALSE,D1)", "FALSE"},
      {u"=AND(K1,C1:C2)", "TRUE"},
      {u"=OR(C1:C2,K2:K3)", "#VALUE!"},
      {u"=XOR(TRUE,K3,K2)", "TRUE"},
      {u"=AND((K1,K3),C1)", "TRUE"},
      {u"=AND((C1,K3))", "#VALUE!"},
      {u"=AND(D1,)", "FALSE"},
      {u"=OR(D1,)", "FALSE"},
      {u"=AND(,TRUE)", "FALSE"},
      {u"=AND(TRUE,VLOOKUP(\"a\",C1:D2,2,FALSE))", "FALSE"},
      {u"=OR(FALSE,VLOOKUP(\"a\",C1:D2,2,FALSE))", "FALSE"},
      {u"=OR(C1:C2,1/0)", "#DIV/0!"},
      {u"=AND(K1,\"abc\")", "#VALUE!"},
  });
}

// A function of several numbers reads every argument, and of several that
// fail the first written decides.
TEST_F(WorksheetFunctions, TheFirstFailingArgumentOfSeveralNumbersDecides) {
  Check({
      {u"=ATAN2(#N/A,#NAME?)", "#N/A"},
      {u"=ATAN2(1/0,\"x\")", "#DIV/0!"},
      {u"=ATAN2(\"x\",1/0)", "#VALUE!"},
      {u"=ATAN2(1,#NUM!)", "#NUM!"},
      {u"=POWER(#N/A,1/0)", "#N/A"},
      {u"=MOD(1/0,#N/A)", "#DIV/0!"},
      {u"=DATE(#N/A,1,1/0)", "#N/A"},
      {u"=ROUND(\"x\",#REF!)", "#VALUE!"},
      {u"=1+ATAN2(#REF!,#N/A)", "#REF!"},
      {u"=ATAN2({1,#N/A},#DIV/0!)", "#DIV/0!"},
  });
}

// Calls of functions of several numbers nested in one another's arguments
// each keep their own numbers.
TEST_F(WorksheetFunctions, NestedCallsOfSeveralNumbersKeepTheirOwnArguments) {
  Check({
      {u"=MOD(MOD(17,5)*7,MOD(11,4))", "2"},
      {u"=POWER(MOD(7,4),MOD(9,5))", "81"},
      {u"=MOD(POWER(2,MOD(10,7)),MOD(POWER(3,2),5))", "0"},
      {u"=MOD(MOD(1,0),MOD(#N/A,2))", "#DIV/0!"},
      {u"=SUM(MOD({7,8,9},MOD(7,4)))", "3"},
      {u"=MOD(POWER(MOD(23,7),MOD(POWER(2,3),5)),MOD(103,MOD(61,9)))", "3"},
  });
}

TEST_F(WorksheetFunctions, OneNumberFunctions) {
  Check({
      {u"=SQRT(-1)", "#NUM!"},
      {u"=LN(-1)", "#NUM!"},
      {u"=LOG10(-1)", "#NUM!"},
      {u"=LN(0)", "#NUM!"},
      {u"=LOG10(0)", "#NUM!"},
      {u"=ASIN(1)", "1.5707963267948966"},
      {u"=ASIN(1.0000001)", "#NUM!"},
      {u"=ACOS(-1)", "3.141592653589793"},
      {u"=COT(0)", "#DIV/0!"},
      {u"=CSC(0)", "#DIV/0!"},
      {u"=COTH(0)", "#DIV/0!"},
      {u"=CSCH(0)", "#DIV/0!"},
      {u"=SEC(0)", "1"},
      {u"=SECH(0)", "1"},
      {u"=ACOT(0)", "1.5707963267948966"},
      {u"=ACOTH(1)", "#NUM!"},
      {u"=ACOTH(-0.5)", "#NUM!"},
      {u"=ACOTH(2)=LN(3)/2", "TRUE"},
      {u"=EXP(709.79)", "#NUM!"},
      {u"=COSH(1000)", "#NUM!"},
      {u"=EXP(-746)", "0"},
      {u"=SIGN(-0.0001)", "-1"},
      {u"=SIGN(0)", "0"},
      {u"=ABS(TRUE)", "1"},
      {u"=ABS(\"\")", "#VALUE!"},
      {u"=SQRT({4,-1,9})", "{2,#NUM!,3}"},
      {u"=ABS({-1,#N/A})", "{1,#N/A}"},
      {u"=PI()", "3.141592653589793"},
      {u"=RADIANS(180)", "3.141592653589793"},
      // The standard routines: finite where the textbook formula overflows.
      {u"=ASINH(-1E8)", "-19.11382792451231"},
      {u"=COTH(800)", "1"},
      {u"=COTH(-800)", "-1"},
      {u"=ATANH(1E-17)", "1e-17"},
      {u"=ACOSH(0.5)", "#NUM!"},
      {u"=ATANH(1)", "#NUM!"},
  });
}

// A number that is not finite is #NUM! as an element of an array as it is
// alone: logarithms of 0, exponentials, powers and hyperbolic functions past
// the largest double, whether they take their values from a range, an array
// constant or a difference of columns, seen by ISERROR, IFERROR, ISNUMBER
// and TEXTJOIN in plain and array formulas. K2:K13 hold 0.5, 2, 3, an
// empty cell, 5, 7, 11, 13, 17, 19, 23, 29; results as LibreOffice gives
// them.
TEST(NonFiniteElements, AreNumErrorsInArraysAsTheyAreAlone) {
  TFunctionBook book;
  const double k[] = {0.5, 2, 3, 0, 5, 7, 11, 13, 17, 19, 23, 29};
  for (int32_t i = 0; i < 12; ++i)
    if (k[i] != 0) book.Xls.SetCell(1, 2 + i, 11, k[i]);
  const std::vector<TCase> cases = {
      {u"=SUMPRODUCT(--ISERROR(LN({0,1})))", "1"},
      {u"{=SUMPRODUCT(--ISERROR(LN({0,1})))}", "1"},
      {u"{=ISERROR(LN({0,1}))}", "{TRUE,FALSE}"},
      {u"=SUM(IFERROR(LN({0,1}),7))", "7"},
      {u"=SUMPRODUCT(ISERROR(LN(K2:K13))*1)", "1"},
      {u"=SUMPRODUCT(ISNUMBER(LN(K2:K13))*K2:K13)", "129.5"},
      {u"{=SUM(IFERROR(LN(K2:K13),100))}", "121.89724734955571"},
      // An error element ends a join; IFERROR mends it first.
      {u"{=TEXTJOIN(\"|\",FALSE,LN({0,1})&\"\")}", "#NUM!"},
      {u"=TEXTJOIN(\"|\",FALSE,IFERROR(LN({0,1}),\"e\"))", "\"e|0\""},
      {u"=SUMPRODUCT(--ISERROR(EXP(K2:K13*50)))", "4"},
      {u"=SUMPRODUCT(--ISERROR(LOG10(K2:K13-2)))", "3"},
      {u"=SUMPRODUCT(--ISERROR(LOG(K2:K13,2)))", "1"},
      {u"=SUMPRODUCT(--ISERROR(LOG(K2:K13-3,K2:K13)))", "4"},
      {u"{=ROUND(SUM(IFERROR(LOG(K2:K13-2,10),0)),9)}", "8.331849693"},
      {u"=SUMPRODUCT(--ISERROR(POWER(K2:K13,300)))", "6"},
      {u"=SUMPRODUCT(--ISERROR(POWER(10,K2:K13*20)))", "4"},
      {u"=SUMPRODUCT(--ISERROR(COSH(K2:K13*40)))", "3"},
      {u"=SUMPRODUCT(--ISERROR(SINH(K2:K13*40)))", "3"},
      {u"=SUMPRODUCT(--ISERROR(FACT(K2:K13*10)))", "3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Formula));
    EXPECT_EQ(book.Text(c.Formula), c.Expected);
  }
}

TEST_F(WorksheetFunctions, RoundingFunctions) {
  Check({
      {u"=ROUND(2.5,0)", "3"},
      {u"=ROUND(-2.5,0)", "-3"},
      {u"=ROUND(1.005,2)", "1.01"},
      {u"=ROUND(1234.5678,-2)", "1200"},
      {u"=ROUND(5.5,-0.9)", "6"},
      // Digits past the double's precision keep the value; near it the value
      // is rounded plainly, where the snap tolerance would move it a unit.
      {u"=ROUND(10,14)", "10"},
      {u"=ROUND(-10,14)", "-10"},
      {u"=ROUND(1234.5678,13)", "1234.5678"},
      {u"=ROUND(-1234.5678,13)", "-1234.5678"},
      {u"=ROUND(1.000000000000003,14)", "1"},
      {u"=ROUND(5.00000000000004,13)", "5"},
      {u"=ROUND(123456789.123456789,7)", "123456789.1234568"},
      {u"=ROUND(1E15+0.5,0)", "1000000000000001"},
      {u"=ROUND(4503599627370495.5,0)", "4503599627370496"},
      {u"=ROUND(8796093022208.5,0)", "8796093022209"},
      {u"=ROUND(1.0000000000005,12)", "1.000000000001"},
      {u"=ROUND(2.675,2)", "2.68"},
      {u"=ROUNDUP(5.01,-0.9)", "10"},
      {u"=ROUNDUP(3.14159,2)", "3.15"},
      {u"=ROUNDDOWN(-3.14159,2)", "-3.14"},
      {u"=ROUNDUP(0.1+0.2,1)", "0.3"},
      // Many digits: the result is the decimal rounded to, where the snap
      // tolerance would take away the digit the value has.
      {u"=ROUNDUP(1/3,15)", "0.333333333333334"},
      {u"=ROUNDDOWN(2/3,15)", "0.666666666666666"},
      {u"=ROUNDUP(1.0000000000000002,15)", "1.000000000000001"},
      {u"=ROUNDDOWN(1.0000000000000002,15)", "1"},
      {u"=ROUNDUP(-1/3,14)", "-0.33333333333334"},
      {u"=ROUNDDOWN(-2/3,14)", "-0.66666666666666"},
      {u"=ROUNDUP(1/3,10)", "0.3333333334"},
      {u"=ROUNDDOWN(2/3,12)", "0.666666666666"},
      {u"=ROUNDUP(123456.7890123,7)", "123456.7890123"},
      {u"=ROUNDDOWN(0.1,16)", "0.1"},
      {u"=ROUNDUP(2,5)", "2"},
      {u"=ROUNDDOWN(12345,-2)", "12300"},
      {u"=ROUNDUP(1,3E9)", "#NUM!"},
      // Two billion steps of scaling are not walked: the result is there at once.
      {u"=ROUNDDOWN(5,-2000000000)", "#NUM!"},
      {u"=ROUNDUP(0.5,2000000000)", "0.5"},
      {u"=TRUNC(8.9)", "8"},
      {u"=TRUNC(-8.9)", "-8"},
      {u"=TRUNC(1.234567,6)", "1.234567"},
      {u"=TRUNC(123456,-5)", "100000"},
      {u"=TRUNC(1E300,5)", "1e+300"},
      {u"=TRUNC(-123456789012345678,2)", "-123456789012345680"},
      {u"=TRUNC(#N/A,1/0)", "#DIV/0!"},
      {u"=INT(-8.9)", "-9"},
      {u"=INT(-3.0000000000000004)", "-3"},
      {u"=EVEN(1.5)", "2"},
      {u"=EVEN(3)", "4"},
      {u"=EVEN(-1)", "-2"},
      {u"=ODD(1.5)", "3"},
      {u"=ODD(2)", "3"},
      {u"=ODD(-2)", "-3"},
      {u"=ODD(0)", "1"},
      {u"=EVEN(0)", "0"},
      {u"=CEILING(2.5,1)", "3"},
      {u"=CEILING(-2.5,2)", "-2"},
      {u"=CEILING(-2.5,-2)", "-4"},
      {u"=CEILING(2.5,-2)", "#NUM!"},
      {u"=CEILING(5,0)", "0"},
      {u"=FLOOR(2.5,1)", "2"},
      {u"=FLOOR(-2.5,2)", "-4"},
      {u"=FLOOR(-2.5,-2)", "-2"},
      {u"=FLOOR(5,0)", "#DIV/0!"},
      {u"=FLOOR(-1,0)", "#DIV/0!"},
      {u"=FLOOR(0,0)", "0"},
      {u"=CEILING.PRECISE(-4.3,-2)", "-4"},
      {u"=FLOOR.PRECISE(-3.2)", "-4"},
      {u"=ISO.CEILING(4.3)", "5"},
      {u"=CEILING.MATH(-5.5,2,1)", "-6"},
      {u"=CEILING.MATH(-5.5,2)", "-4"},
      {u"=FLOOR.MATH(-5.5,2,1)", "-4"},
      {u"=FLOOR.MATH(-5.5)", "-6"},
      {u"=CEILING.MATH(6.7,,0)", "7"},
  });
}

TEST_F(WorksheetFunctions, TwoNumbersCombinatoricsAndBits) {
  Check({
      {u"=MOD(3,2)", "1"},
      {u"=MOD(-3,2)", "1"},
      {u"=MOD(3,-2)", "-1"},
      {u"=MOD(-3,-2)", "-1"},
      {u"=MOD(5.5,2)", "1.5"},
      {u"=MOD(-3.5,2)", "0.5"},
      {u"=MOD(1,0)", "#DIV/0!"},
      {u"=POWER(2,10)", "1024"},
      {u"=POWER(0,0)", "1"},
      {u"=POWER(-8,1/3)", "#NUM!"},
      {u"=POWER(0,-1)", "#NUM!"},
      {u"=POWER(4,0.5)", "2"},
      {u"=ATAN2(1,1)", "0.7853981633974483"},
      {u"=ATAN2(-1,0)", "3.141592653589793"},
      {u"=ATAN2(0,0)", "#DIV/0!"},
      {u"=LOG(100)", "2"},
      {u"=LOG(8,2)", "3"},
      {u"=LOG(-1)", "#NUM!"},
      {u"=LOG(0)", "#NUM!"},
      {u"=LOG(10,1)", "#NUM!"},
      {u"=FACT(0)", "1"},
      {u"=FACT(1)", "1"},
      {u"=FACT(5.9)", "120"},
      {u"=FACT(170)", "7.257415615307997e+306"},
      {u"=FACT(171)", "#NUM!"},
      {u"=FACT(-1)", "#NUM!"},
      {u"=COMBIN(5,2)", "10"},
      {u"=COMBIN(5,5)", "1"},
      {u"=COMBIN(2,5)", "#NUM!"},
      {u"=COMBIN(1030,515)", "#NUM!"},
      {u"=PERMUT(5,2)", "20"},
      {u"=PERMUT(200,171)", "#NUM!"},
      {u"=COMBINA(4,3)", "20"},
      {u"=COMBINA(0,0)", "1"},
      {u"=COMBINA(0,2)", "#NUM!"},
      {u"=PERMUTATIONA(3,2)", "9"},
      {u"=BITAND(13,25)", "9"},
      {u"=BITOR(13,25)", "29"},
      {u"=BITXOR(5,3)", "6"},
      {u"=BITAND(281474976710655,1)", "1"},
      {u"=BITAND(281474976710656,1)", "#NUM!"},
      {u"=BITAND(-1,1)", "#NUM!"},
      {u"=BITAND(1.5,1)", "#NUM!"},
      {u"=BITAND(TRUE,1)", "1"},
      {u"=BITLSHIFT(4,2)", "16"},
      {u"=BITLSHIFT(4,-2)", "1"},
      {u"=BITRSHIFT(13,2)", "3"},
      {u"=BITRSHIFT(1,-3)", "8"},
      {u"=BITLSHIFT(1,2.9)", "4"},
      {u"=BITLSHIFT(1,54)", "#NUM!"},
      {u"=BITLSHIFT(1,53)", "9007199254740992"},
      {u"=BITLSHIFT(281474976710655,53)", "-9007199254740992"},
      {u"=BITAND({1,2,3},1)", "{1,0,1}"},
  });
}

TEST_F(WorksheetFunctions, RomanNumeralsAndMatrices) {
  Book.Xls.SetCell(1, 20, 1, 1.0);
  Book.Xls.SetCell(1, 20, 2, 2.0);
  Book.Xls.SetCell(1, 20, 3, 3.0);
  Book.Xls.SetCell(1, 21, 1, 4.0);
  Book.Xls.SetCell(1, 21, 2, 5.0);
  Book.Xls.SetCell(1, 21, 3, 6.0);
  Check({
      {u"=ROMAN(0)", "\"\""},
      {u"=ROMAN(3999.9)", "\"MMMCMXCIX\""},
      {u"=ROMAN(4000)", "#VALUE!"},
      {u"=ROMAN(-1)", "#VALUE!"},
      {u"=ROMAN(499,TRUE)", "\"CDXCIX\""},
      {u"=ROMAN(499,FALSE)", "\"ID\""},
      {u"=ROMAN(4000,5)", "#VALUE!"},
      {u"=ROMAN(45,1)", "\"VL\""},
      {u"=ROMAN(45,0)", "\"XLV\""},
      {u"=ROMAN(49,1)", "\"VLIV\""},
      {u"=ROMAN(49,2)", "\"IL\""},
      {u"=ROMAN(499,1)", "\"LDVLIV\""},
      {u"=ROMAN(999,3)", "\"VMIV\""},
      {u"=ROMAN(3999,4)", "\"MMMIM\""},
      {u"=ARABIC(\"mcmxcix\")", "1999"},
      {u"=ARABIC(\" xiv \")", "14"},
      {u"=ARABIC(\"-XIV\")", "-14"},
      {u"=ARABIC(\"X V\")", "#VALUE!"},
      {u"=ARABIC(\"-\")", "#NUM!"},
      {u"=ARABIC(\"\")", "0"},
      {u"=ARABIC(\"IIII\")", "4"},
      {u"=MMULT(3,4)", "12"},
      {u"=MMULT(A20:C21,A20:B22)", "#VALUE!"},
      {u"=MMULT({1,2;3,4},{1;1})", "{3;7}"},
      {u"=MMULT(A20:C21,{1;0;1})", "{4;10}"},
      {u"=MMULT(C21:A20,{1;0;1})", "{4;10}"},
      {u"=MMULT(A20:D20,{1;0;1;1})", "#VALUE!"},
      {u"=MUNIT(2.9)", "{1,0;0,1}"},
      {u"=MUNIT(1000.5)", "#N/A"},
      {u"=MUNIT(0.5)", "#VALUE!"},
  });
  for (int form = 0; form <= 4; ++form)
    for (int n : {1, 4, 45, 49, 99, 495, 499, 999, 1999, 3999}) {
      const UString roman = TRomanToken::NumberToRoman(form, n);
      EXPECT_EQ(Book.Text(u"=ARABIC(\"" + roman + u"\")"), std::to_string(n)) << form << " " << n;
    }
}

// A formula whose argument fails still leaves the read position before its
// first argument, so the operators around it see their own operands.
TEST_F(WorksheetFunctions, FailingArgumentsLeaveTheFormulaAroundThemIntact) {
  Check({
      {u"=1+SUM(1,#N/A,2)*0", "#N/A"},
      {u"=10+IFERROR(SUM(1,#N/A,2),5)", "15"},
      {u"=10+IFERROR(AVERAGE(#N/A,2),5)", "15"},
      {u"=10+IFERROR(AND(#N/A,TRUE),5)", "15"},
      {u"=10+IFERROR(TRUNC(1,#N/A),5)", "15"},
      {u"=10+IFERROR(LOG(1,#N/A),5)", "15"},
      {u"=10+IFERROR(ROMAN(1,#N/A),5)", "15"},
      {u"=10+IFERROR(MMULT(1,#N/A),5)", "15"},
      {u"=10+IFERROR(BITAND(1,#N/A),5)", "15"},
      {u"=10+IFERROR(HARMEAN(1,-1,2),5)", "15"},
  });
}

// Many formulas summing one block read its cells once per pass; under a
// what-if substitution the cache is bypassed and every formula walks it.
TEST_F(WorksheetFunctions, TheAggregateCacheWalksARangeOncePerPass) {
  constexpr int32_t N = 200;
  for (int32_t r = 1; r <= N; ++r) Book.Xls.SetCell(3, r, 1, static_cast<double>(r));
  for (int32_t r = 1; r <= N; ++r) Book.SetFormula(3, r, 2, u"=SUM(Sheet3!$A$1:$A$200)");
  const auto readAll = [&](TCalcState& state) {
    Book.Xls.ClearResults();
    Book.Xls.CellReads = 0;
    for (int32_t r = 1; r <= N; ++r) {
      const TCellValue v = Book.Xls.GetCellValueAndRecalc(3, r, 2, -1, state, TCalcStack::Create());
      EXPECT_EQ(v.AsNumber(), N * (N + 1) / 2.0);
    }
    return Book.Xls.CellReads;
  };
  TRecalcCachePass pass(&Book.Xls);
  TCalcState plain;
  EXPECT_EQ(readAll(plain), N + N);
  TCalcState whatIf;
  whatIf.WhatIfSheet = 3;
  whatIf.WhatIfRow = 1;
  EXPECT_EQ(readAll(whatIf), N + N * N);
}

// A token standing for INDIRECT of an array of reference texts: an array of
// references marked as such.
class TReferencesToken : public TStaticToken {
 public:
  TReferencesToken() : TStaticToken(0) {}
  int32_t Get_GetId() const override { return Ptg::Array; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack) override {
    calcState.TAddressResult = true;
    TFormulaValue v = TFormulaValue::Create(2, 1);
    v.SetItems(0, 0, TSingleFormulaValue::Create(TAddress{info.Xls, UString(), 1, 1, 5},
                                                 TAddress{info.Xls, UString(), 1, 1, 6}, true));
    v.SetItems(1, 0, TSingleFormulaValue::Create(TAddress{info.Xls, UString(), 1, 2, 5},
                                                 TAddress{info.Xls, UString(), 1, 2, 6}, true));
    return v;
  }
};

TEST_F(WorksheetFunctions, AnArrayOfReferencesGivesOneSumPerReference) {
  TReferencesToken refs;
  const TCellFunctionData& sum = TXlsFunction::GetData(4);
  const auto run = [&](std::vector<TBaseParsedToken*> operands, uint8_t argCount) {
    auto token = FunctionTokenFactory::GetNewParsedFunction(Ptg::FuncVar + 0x20,
                                                            TFunctionParams::Create(&sum, nullptr), argCount);
    operands.push_back(token.get());
    TParsedTokenList list(std::move(operands));
    TWorkbookInfo info(&Book.Xls, 1, 99, 25, 1, 1, 0, 0, true);
    return Render(list.EvaluateAll(info, Book.State, TCalcStack::Create()));
  };
  // E1:F1 holds 1 and the empty text, E2:F2 holds 2 and 0.
  EXPECT_EQ(run({&refs}, 1), "{1;2}");
  EXPECT_EQ(run({&refs, new TNumDataToken(10)}, 2), "{11;12}");
  EXPECT_EQ(run({new TErrDataToken(E::ErrNA), &refs}, 2), "{#N/A;#N/A}");
  EXPECT_FALSE(Book.State.AllowIndirectArrays);
}

TEST(RangeAggregateFrame, ResizeTakesTheOtherSizeOfASingleAndTheSmallerOfTwo) {
  EXPECT_EQ(TRangeParsedToken::Resize(1, 3), 3);
  EXPECT_EQ(TRangeParsedToken::Resize(3, 1), 3);
  EXPECT_EQ(TRangeParsedToken::Resize(4, 2), 2);
  EXPECT_EQ(TRangeParsedToken::Resize(2, 4), 2);
}

TEST(NumericServices, FactorialAndCombinAsOtherFunctionsUseThem) {
  EXPECT_EQ(TFactToken::Factorial(10), 3628800.0);
  EXPECT_TRUE(std::isnan(TFactToken::Factorial(171)));
  EXPECT_TRUE(std::isnan(TFactToken::Factorial(-1)));
  EXPECT_EQ(TCombinToken::Combin(52, 5), 2598960.0);
  EXPECT_EQ(TCombinToken::Combin(7, 0), 1.0);
  EXPECT_EQ(TRomanToken::NumberToRoman(0, 1994), u"MCMXCIV");
  EXPECT_EQ(TRomanToken::NumberToRoman(9, 4), u"IV");
}

} }  // namespace
}  // namespace dedodiv
