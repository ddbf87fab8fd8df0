// VLOOKUP, HLOOKUP, MATCH and LOOKUP as tables of formula and result, each
// table evaluated outside a recalculation, and twice inside one so that the
// second answers come from the lookup cache; the answers must not differ.
// Also what the cache must never answer: a wildcard pattern, an approximate
// MATCH, and any lookup under a what-if substitution.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/formula/recalc_caches.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class LookupFunctions : public ::testing::Test {
 protected:
  LookupFunctions() {
    auto& x = Book.Xls;
    // A1:B5: 1, 3, 3, 3, 7 with 10, 30, 31, 32, 70.
    const double a[] = {1, 3, 3, 3, 7}, b[] = {10, 30, 31, 32, 70};
    for (int r = 0; r < 5; ++r) {
      x.SetCell(1, r + 1, 1, a[r]);
      x.SetCell(1, r + 1, 2, b[r]);
    }
    // C1:D6: texts with 1..6.
    const char16_t* c[] = {u"apple", u"banana", u"b*", u"*", u"Bob", u"x"};
    for (int r = 0; r < 6; ++r) {
      x.SetCell(1, r + 1, 3, UString(c[r]));
      x.SetCell(1, r + 1, 4, static_cast<double>(r + 1));
    }
    // E1:F2: TRUE and 1 are different keys.
    x.SetCell(1, 1, 5, true);
    x.SetCell(1, 1, 6, UString(u"t"));
    x.SetCell(1, 2, 5, 1.0);
    x.SetCell(1, 2, 6, UString(u"one"));
    // G1:H8 sorted with gaps: 1, -, 5, -, -, 9.
    x.SetCell(1, 1, 7, 1.0);
    x.SetCell(1, 1, 8, 10.0);
    x.SetCell(1, 3, 7, 5.0);
    x.SetCell(1, 3, 8, 50.0);
    x.SetCell(1, 6, 7, 9.0);
    x.SetCell(1, 6, 8, 90.0);
    // I1:I3 errors only.
    for (int r = 1; r <= 3; ++r) x.SetCell(1, r, 9, TCellValue(E::ErrDiv0));
    // K1:L10: sorted numbers with a run of 3s, and row numbers beside them.
    const double k[] = {1, 2, 3, 3, 3, 4, 5, 6, 7, 8};
    for (int r = 0; r < 10; ++r) {
      x.SetCell(1, r + 1, 11, k[r]);
      x.SetCell(1, r + 1, 12, static_cast<double>(100 + r + 1));
    }
    // M1:N10: 33 but for the 100 of M5, out of order; 201 to 210 beside.
    for (int r = 0; r < 10; ++r) {
      x.SetCell(1, r + 1, 13, r == 4 ? 100.0 : 33.0);
      x.SetCell(1, r + 1, 14, static_cast<double>(200 + r + 1));
    }
    // Row 20, sparse: A20=1, C20=5, F20=9; row 21 below them 10, 50, 90.
    x.SetCell(1, 20, 1, 1.0);
    x.SetCell(1, 20, 3, 5.0);
    x.SetCell(1, 20, 6, 9.0);
    x.SetCell(1, 21, 1, 10.0);
    x.SetCell(1, 21, 3, 50.0);
    x.SetCell(1, 21, 6, 90.0);
    // Sheet2: data ends at row 2.
    x.SetCell(2, 1, 1, 1.0);
    x.SetCell(2, 1, 2, 2.0);
    x.SetCell(2, 2, 1, 10.0);
    x.SetCell(2, 2, 2, 20.0);
    // Sheet3 N1:O10: texts, the literal b* below bob.
    const char16_t* n[] = {u"a", u"c", u"bob", u"d", u"b*", u"e", u"f", u"g", u"h", u"i"};
    for (int r = 0; r < 10; ++r) {
      x.SetCell(3, r + 1, 14, UString(n[r]));
      x.SetCell(3, r + 1, 15, static_cast<double>(r + 1));
    }
  }

  // Outside a recalculation, then twice inside one.
  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
    TRecalcCachePass pass(&Book.Xls);
    for (int round = 0; round < 2; ++round)
      for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Utf8(c.Formula) + " with the cache, round " + std::to_string(round));
        EXPECT_EQ(Book.Text(c.Formula), c.Expected);
      }
  }

  TFunctionBook Book;
};

TEST_F(LookupFunctions, VLookupExactApproximateAndWildcards) {
  Check({
      {u"=VLOOKUP(\"b*\",C1:D6,2,FALSE)", "2"},
      {u"=VLOOKUP(\"~*\",C1:D6,2,FALSE)", "4"},
      {u"=VLOOKUP(\"b?b\",C1:D6,2,FALSE)", "5"},
      {u"=VLOOKUP(\"BANANA\",C1:D6,2,FALSE)", "2"},
      {u"=VLOOKUP(\"?\",C1:D6,2,FALSE)", "4"},
      {u"=VLOOKUP(1,E1:F2,2,FALSE)", "\"one\""},
      {u"=VLOOKUP(TRUE,E1:F2,2,FALSE)", "\"t\""},
      {u"=VLOOKUP(3,A1:B5,2)", "32"},
      {u"=VLOOKUP(4,A1:B5,2,TRUE)", "32"},
      {u"=VLOOKUP(0,A1:B5,2)", "#N/A"},
      {u"=VLOOKUP(100,A1:B5,2)", "70"},
      {u"=VLOOKUP(5,A1:B5,3,FALSE)", "#N/A"},
      {u"=VLOOKUP(7,A1:B5,3,FALSE)", "#REF!"},
      {u"=VLOOKUP(7,A1:B5,0)", "#VALUE!"},
      {u"=VLOOKUP(7,A1:B5,2.9,FALSE)", "70"},
      // A column number that is an error or a text of no whole number is
      // #REF!, after the errors of the other arguments; an empty or omitted
      // range_lookup asks for an exact match, a text for it is #VALUE!.
      {u"=VLOOKUP(7,A1:B5,\"x\")", "#REF!"},
      {u"=VLOOKUP(7,A1:B5,1/0,FALSE)", "#REF!"},
      {u"=VLOOKUP(7,A1:B5,\"2\",FALSE)", "70"},
      {u"=VLOOKUP(7,A1:B5,\"1.5\",FALSE)", "#REF!"},
      {u"=VLOOKUP(7,A1:B5,\"0\",FALSE)", "#VALUE!"},
      {u"=VLOOKUP(1/0,A1:B5,\"x\")", "#DIV/0!"},
      {u"=VLOOKUP(7,A1:B5,\"x\",#N/A)", "#N/A"},
      {u"=VLOOKUP(3,A1:B5,2,Z1)", "30"},
      {u"=VLOOKUP(3,A1:B5,2,)", "30"},
      {u"=VLOOKUP(3,A1:B5,2,\"TRUE\")", "#VALUE!"},
      {u"=VLOOKUP(7,A1:B5,2,\"maybe\")", "#VALUE!"},
      {u"=HLOOKUP(5,A20:F22,\"#DIV/0\",FALSE)", "#REF!"},
      // Over values out of order the bisection's first probe is the lower
      // middle: the 100 of M5, so the 33 found is the one of M4.
      {u"=VLOOKUP(33,M1:N10,2)", "204"},
      {u"=VLOOKUP(33,M1:N10,2,TRUE)", "204"},
      {u"=VLOOKUP(7,A1:B5,2,1/0)", "#DIV/0!"},
      {u"=VLOOKUP(Z1,A1:B5,2,FALSE)", "#N/A"},
      {u"=VLOOKUP(2,{1,10;2,20},2)", "20"},
      // Lookup values given as an array find one result each.
      {u"=VLOOKUP({7;1},A1:B5,2,FALSE)", "{70;10}"},
      {u"=SUM(VLOOKUP({7,1,#N/A},A1:B5,2,FALSE))", "#N/A"},
      {u"=SUM(VLOOKUP({7,1},A1:B5,2))", "80"},
      {u"=VLOOKUP({\"b*\",\"zz\"},C1:D6,2,FALSE)", "{2,#N/A}"},
      {u"=VLOOKUP({2},{1,10;2,20},2,FALSE)", "20"},
      {u"=HLOOKUP({5,9},A20:F21,2,FALSE)", "{50,90}"},
      {u"=VLOOKUP(2,{1,10;2,20},2,FALSE)", "20"},
      {u"=VLOOKUP(2,{1,10;2,20},3,FALSE)", "#REF!"},
      {u"=VLOOKUP(7,A:B,2,FALSE)", "70"},
      {u"=VLOOKUP(6,G1:H8,2)", "50"},
      {u"=VLOOKUP(9,G1:H8,2)", "90"},
      {u"=VLOOKUP(100,G1:H8,2)", "90"},
      {u"=VLOOKUP(1,I1:J3,2)", "#N/A"},
      {u"=VLOOKUP(\"b\",K1:L10,2)", "#N/A"},
      {u"=VLOOKUP(3,K1:L10,2)", "105"},
      {u"=VLOOKUP(3,K1:L10,2,FALSE)", "103"},
      {u"=VLOOKUP(3.5,K1:L10,2,FALSE)", "#N/A"},
      {u"=VLOOKUP(8,K:L,2,FALSE)", "110"},
      {u"=VLOOKUP(1,(A1:B5,C1:D5),2)", "#VALUE!"},
  });
}

TEST_F(LookupFunctions, HLookupVisitsTheStoredCellsOfItsRow) {
  Check({
      {u"=HLOOKUP(5,A20:F22,2,FALSE)", "50"},
      {u"=HLOOKUP(9,A20:F22,2,FALSE)", "90"},
      {u"=HLOOKUP(5,A20:F22,3,FALSE)", ""},
      {u"=HLOOKUP(5,A20:F22,4,FALSE)", "#REF!"},
      {u"=HLOOKUP(6,A20:F22,2)", "50"},
      {u"=HLOOKUP(100,A20:F22,2)", "90"},
      {u"=HLOOKUP(0,A20:F22,2)", "#N/A"},
      {u"=HLOOKUP(4,A20:F22,2,FALSE)", "#N/A"},
      {u"=HLOOKUP(2,Sheet2!A1:F10,5,FALSE)", ""},
      {u"=HLOOKUP(2,Sheet2!A1:F10,11,FALSE)", "#REF!"},
      {u"=HLOOKUP(2,{1,2;10,20},2,FALSE)", "20"},
      {u"=HLOOKUP(3,{1,2;10,20},2)", "20"},
  });
}

TEST_F(LookupFunctions, MatchAndLookup) {
  Check({
      {u"=MATCH(3,{1,3,3,5},1)", "3"},
      {u"=MATCH(4,{1,3,3,5},1)", "3"},
      {u"=MATCH(0,{1,3,5},1)", "#N/A"},
      {u"=MATCH(7,{5},1)", "#N/A"},
      {u"=MATCH(7,{1,5},1)", "2"},
      {u"=MATCH(4,{5,3,1},-1)", "1"},
      {u"=MATCH({2,3},{1,2,3},0)", "{2,3}"},
      {u"=MATCH(1,A1:B2,0)", "#N/A"},
      {u"=MATCH(\"b?\",{\"a\",\"bc\",\"bd\"},0)", "2"},
      {u"=MATCH(\"BANANA\",C1:C6,0)", "2"},
      {u"=MATCH(\"b*\",C1:C6,0)", "2"},
      {u"=MATCH(3,A1:A5,1)", "4"},
      {u"=MATCH(3,A1:A5,0)", "2"},
      {u"=MATCH(3,A1:A5)", "4"},
      {u"=MATCH(1,A1:A5,\"abc\")", "#VALUE!"},
      {u"=MATCH(1,A1:A5,1/0)", "#DIV/0!"},
      {u"=MATCH(1,A1:A5,#VALUE!)", "#REF!"},
      {u"=MATCH(6,G1:G8,1)", "3"},
      {u"=MATCH(9,G:G,0)", "6"},
      {u"=MATCH(0,{\"\",0},0)", "2"},
      {u"=MATCH(3,K1:K10,1)", "5"},
      {u"=MATCH(3,K1:K10,0)", "3"},
      {u"=MATCH(3.5,K1:K10,2)", "5"},
      {u"=MATCH(8,K:K,0)", "10"},
      {u"=MATCH(3,A20:F20,1)", "1"},
      {u"=LOOKUP(2,{1,2,3},{10,20,30})", "20"},
      {u"=LOOKUP(3,A1:A5,B1:B5)", "32"},
      {u"=LOOKUP(2.5,{1,2,3;10,20,30})", "20"},
      {u"=LOOKUP(6,G1:G8,H1:H8)", "50"},
      {u"=LOOKUP(4,A1:B5)", "32"},
      {u"=LOOKUP(0,A1:A5,B1:B5)", "#N/A"},
      // Lookup values given as an array find one result each.
      {u"=LOOKUP({2;6},G1:G8,H1:H8)", "{10;50}"},
      {u"=SUM(LOOKUP({3,4},A1:B5))", "64"},
      {u"=LOOKUP({2,0},{1,2,3},{10,20,30})", "{20,#N/A}"},
  });
}

// An approximate VLOOKUP bisects from the lower middle of the rows left (of
// ten rows the fifth), so over unsorted data it lands where saved workbooks
// say; a value of another kind than the key's takes no part in a search
// for the nearest value, so texts between numbers do not hide the number
// sought, nor numbers between texts the last text.
TEST_F(LookupFunctions, NearestSearchesOverUnsortedDataAndMixedKinds) {
  auto& x = Book.Xls;
  // Sheet2 D1:E10: 33 in every row but 100 in the fifth; F1:G10 the same
  // with 5 in the seventh and 100 in the ninth.
  for (int32_t r = 1; r <= 10; ++r) {
    x.SetCell(2, r, 4, r == 5 ? 100.0 : 33.0);
    x.SetCell(2, r, 5, static_cast<double>(r));
    x.SetCell(2, r, 6, r == 7 ? 5.0 : r == 9 ? 100.0 : 33.0);
    x.SetCell(2, r, 7, static_cast<double>(r));
  }
  // Sheet2 H1:I10: numbers in order with texts between, and J1:J6 texts in
  // order with numbers between.
  const char16_t* texts[] = {nullptr, u"n/a", nullptr, nullptr, u"x", nullptr, u"-", nullptr, nullptr, u"y"};
  const double numbers[] = {100, 0, 200, 300, 0, 534, 0, 600, 700, 0};
  for (int32_t r = 1; r <= 10; ++r) {
    if (texts[r - 1] != nullptr)
      x.SetCell(2, r, 8, UString(texts[r - 1]));
    else
      x.SetCell(2, r, 8, numbers[r - 1]);
    x.SetCell(2, r, 9, static_cast<double>(10 * r));
  }
  const char16_t* sorted[] = {u"apple", nullptr, u"kiwi", nullptr, u"pear", nullptr};
  for (int32_t r = 1; r <= 6; ++r) {
    if (sorted[r - 1] != nullptr)
      x.SetCell(2, r, 10, UString(sorted[r - 1]));
    else
      x.SetCell(2, r, 10, static_cast<double>(r));
  }
  Check({
      {u"=VLOOKUP(33,Sheet2!D1:E10,2,TRUE)", "4"},
      {u"=VLOOKUP(33,Sheet2!F1:G10,2,TRUE)", "6"},
      {u"=VLOOKUP(33,Sheet2!D1:E9,2,TRUE)", "4"},
      {u"=HLOOKUP(3,{1,2,3,4,5,6},1,TRUE)", "3"},
      {u"=LOOKUP(534,Sheet2!H1:H10,Sheet2!I1:I10)", "60"},
      {u"=LOOKUP(650,Sheet2!H1:H10,Sheet2!I1:I10)", "80"},
      {u"=VLOOKUP(534,Sheet2!H1:I10,2,TRUE)", "60"},
      {u"=MATCH(534,Sheet2!H1:H10,1)", "6"},
      {u"=MATCH(9.99E+307,Sheet2!H1:H10)", "9"},
      {u"=MATCH(\"zzz\",Sheet2!H1:H10)", "10"},
      {u"=VLOOKUP(\"zzz\",Sheet2!J1:J6,1,TRUE)", "\"pear\""},
      {u"=LOOKUP(\"m\",Sheet2!J1:J6)", "\"kiwi\""},
      {u"=LOOKUP(99,Sheet2!J1:J6)", "6"},
  });
}

// VLOOKUP's and HLOOKUP's number of the column or row: a text reading as a
// whole number counts, any other text or an error is #REF! (but an error of
// the lookup value or of range_lookup is told first), below 1 #VALUE!;
// range_lookup takes numbers and Booleans, an empty cell is FALSE and a
// text #VALUE!. Sheet3 A20:A25 hold "2", "0.9", "29.9e-1", "TRUE", #N/A
// and "false"; A26 is empty.
TEST_F(LookupFunctions, ColumnNumbersAndRangeLookupsOfOtherKinds) {
  auto& x = Book.Xls;
  const char16_t* texts[] = {u"2", u"0.9", u"29.9e-1", u"TRUE"};
  for (int32_t r = 0; r < 4; ++r) x.SetCell(3, 20 + r, 1, UString(texts[r]));
  x.SetCell(3, 24, 1, TCellValue(E::ErrNA));
  x.SetCell(3, 25, 1, UString(u"false"));
  Check({
      {u"=VLOOKUP(3,A1:B5,Sheet3!A20,FALSE)", "30"},
      {u"=VLOOKUP(3,A1:B5,Sheet3!A21,FALSE)", "#REF!"},
      {u"=VLOOKUP(3,A1:B5,Sheet3!A22,FALSE)", "#REF!"},
      {u"=VLOOKUP(3,A1:B5,Sheet3!A23,FALSE)", "#REF!"},
      {u"=VLOOKUP(3,A1:B5,#DIV/0!,TRUE)", "#REF!"},
      {u"=VLOOKUP(3,A1:B5,TRUE,FALSE)", "3"},
      {u"=VLOOKUP(3,A1:B5,FALSE,FALSE)", "#VALUE!"},
      {u"=VLOOKUP(3,A1:B5,Sheet3!A26,FALSE)", "#VALUE!"},
      {u"=VLOOKUP(#N/A,A1:B5,\"x\",TRUE)", "#N/A"},
      {u"=VLOOKUP(3,A1:B5,\"x\",#N/A)", "#N/A"},
      {u"=VLOOKUP(3,A1:B5,2,Sheet3!A26)", "30"},
      {u"=VLOOKUP(3,A1:B5,2,)", "30"},
      {u"=VLOOKUP(3,A1:B5,2,Sheet3!A25)", "#VALUE!"},
      {u"=VLOOKUP(3,A1:B5,2,Sheet3!A23)", "#VALUE!"},
      {u"=VLOOKUP(3,A1:B5,2,-0.01)", "32"},
      {u"=HLOOKUP(5,A20:F21,Sheet3!A24,FALSE)", "#REF!"},
  });
}

TEST_F(LookupFunctions, XLookupAndXMatchModes) {
  Check({
      {u"=XLOOKUP(3,A1:A5,B1:B5)", "30"},
      {u"=XLOOKUP(3,A1:A5,B1:B5,,,-1)", "32"},
      {u"=XLOOKUP(3,A1:A5,A1:B5)", "{3,30}"},
      {u"=SUM(XLOOKUP(3,A1:A5,A1:B5))", "33"},
      {u"=XLOOKUP(3,A1:A5,C1:C4)", "#VALUE!"},
      {u"=XLOOKUP(3,A1:B5,C1:C5)", "#VALUE!"},
      {u"=XLOOKUP(9,A1:A5,B1:B5,0)", "0"},
      {u"=XLOOKUP(9,A1:A5,B1:B5)", "#N/A"},
      {u"=XLOOKUP(1,{1,2},{10,20},NA())", "#N/A"},
      {u"=XLOOKUP(3,A1:A5,B1:B5,,,0)", "#VALUE!"},
      {u"=XLOOKUP(3,A1:A5,B1:B5,,3)", "#VALUE!"},
      {u"=XLOOKUP(\"b*\",C1:C6,D1:D6,,2)", "2"},
      {u"=XLOOKUP(\"b*\",C1:C6,D1:D6)", "3"},
      {u"=XLOOKUP(\"b*\",C1:C6,D1:D6,,2,2)", "#VALUE!"},
      {u"=XLOOKUP(4,{1,3,5},{10,30,50},,-1)", "30"},
      {u"=XLOOKUP(4,{1,3,5},{10,30,50},,1)", "50"},
      {u"=XLOOKUP(6,{1,3,5},{10,30,50},,1)", "#N/A"},
      {u"=XLOOKUP(3.5,K1:K10,L1:L10,,-1)", "103"},
      {u"=XLOOKUP(3.5,K1:K10,L1:L10,,1)", "106"},
      {u"=XLOOKUP(3,K1:K10,L1:L10,,0,2)", "103"},
      {u"=XLOOKUP(3,K1:K10,L1:L10,,0,-1)", "105"},
      {u"=XLOOKUP(5,A20:F20,A21:F21)", "50"},
      {u"=XLOOKUP(9,A20:F20,A21:F21,,,-1)", "90"},
      {u"=XLOOKUP(6,A20:F20,A21:F21,,-1)", "50"},
      {u"=XMATCH(5,{1,5,5,9})", "2"},
      {u"=XMATCH(5,{1,5,5,9},0,-1)", "3"},
      {u"=XMATCH(32,B1:B4)", "4"},
      {u"=XMATCH(7,{1,5,9},1,2)", "3"},
      {u"=XMATCH(10,{1,5,9},1,2)", "#N/A"},
      {u"=XMATCH(8,K:K)", "10"},
  });
}

// An exact lookup finds a number only when it is the very number stored: 8
// and 8+1E-13 differ, though comparisons take them as equal. The nearest
// matches still find 8 as the value at or below the key.
TEST_F(LookupFunctions, ExactMatchWantsTheVeryNumber) {
  Check({
      {u"=MATCH(8+1E-13,{8},0)", "#N/A"},
      {u"=MATCH(8-1E-13,{7,8},0)", "#N/A"},
      {u"=MATCH(8,{8},0)", "1"},
      {u"=MATCH(8+1E-13,K1:K10,0)", "#N/A"},
      {u"=MATCH(8+1E-13,K1:K10,1)", "10"},
      {u"=VLOOKUP(8+1E-13,K1:L10,2,FALSE)", "#N/A"},
      {u"=XLOOKUP(8+1E-13,K1:K10,L1:L10)", "#N/A"},
      {u"=XLOOKUP(8+1E-13,K1:K10,L1:L10,,0,2)", "#N/A"},
      {u"=XLOOKUP(7-1E-13,K1:K10,L1:L10,,0,2)", "#N/A"},
      {u"=XLOOKUP(7,K1:K10,L1:L10,,0,2)", "109"},
      {u"=XMATCH(8+1E-13,{1,5,8},0,2)", "#N/A"},
      {u"=XMATCH(8+1E-13,{1,5,8},-1,2)", "3"},
  });
}

// A pattern is never answered from what an exact scan recorded: the cache
// knows the literal b* at row 5, the pattern b* matches bob at row 3 first.
TEST_F(LookupFunctions, TheCacheNeverAnswersAPattern) {
  TRecalcCachePass pass(&Book.Xls);
  EXPECT_EQ(Book.Text(u"=VLOOKUP(\"zzz\",Sheet3!N1:O10,2,FALSE)"), "#N/A");
  EXPECT_EQ(Book.Text(u"=VLOOKUP(\"b*\",Sheet3!N1:O10,2,FALSE)"), "3");
  EXPECT_EQ(Book.Text(u"=MATCH(\"zzz\",Sheet3!N1:N10,0)"), "#N/A");
  EXPECT_EQ(Book.Text(u"=MATCH(\"b*\",Sheet3!N1:N10,0)"), "3");
  EXPECT_EQ(Book.Text(u"=MATCH(\"~b~*\",Sheet3!N1:N10,0)"), "5");
}

// An exact MATCH records the first 3; approximate ones still answer the last
// 3 of the run, as a scan without the cache does, for every positive type.
TEST_F(LookupFunctions, ApproximateMatchAnswersAsAFreshScan) {
  TRecalcCachePass pass(&Book.Xls);
  EXPECT_EQ(Book.Text(u"=MATCH(8,K1:K10,0)"), "10");
  EXPECT_EQ(Book.Text(u"=MATCH(3,K1:K10,1)"), "5");
  EXPECT_EQ(Book.Text(u"=MATCH(3.5,K1:K10,2)"), "5");
  EXPECT_EQ(Book.Text(u"=MATCH(0.5,K1:K10,1)"), "#N/A");
}

// In wildcard mode (an exact VLOOKUP, XLOOKUP's mode 2) a key without
// wildcards matches the texts the culture collates as equal to it ignoring
// case, full-width letters among them; an exact XLOOKUP and MATCH fold case
// only. After a scan has recorded the whole column, each must still answer
// as its own scan does: Q holds the full-width ＡＢＣ above abc, S only a
// full-width ａｂｃ.
TEST_F(LookupFunctions, AKeyInWildcardModeMatchesAsItsScanAlsoFromTheCache) {
  const char16_t* q[] = {u"x1", u"\uFF21\uFF22\uFF23", u"x3", u"abc", u"x5", u"x6", u"x7", u"x8"};
  const char16_t* t[] = {u"y1", u"y2", u"y3", u"y4", u"\uFF41\uFF42\uFF43", u"y6", u"y7", u"y8"};
  for (int r = 0; r < 8; ++r) {
    Book.Xls.SetCell(3, r + 1, 17, UString(q[r]));
    Book.Xls.SetCell(3, r + 1, 19, UString(t[r]));
    Book.Xls.SetCell(3, r + 1, 18, static_cast<double>(r + 1));
    Book.Xls.SetCell(3, r + 1, 20, static_cast<double>(r + 1));
  }
  Check({
      {u"=VLOOKUP(\"zzz\",Sheet3!Q1:R8,2,FALSE)", "#N/A"},
      {u"=VLOOKUP(\"abc\",Sheet3!Q1:R8,2,FALSE)", "2"},
      {u"=VLOOKUP(\"ABC\",Sheet3!Q1:R8,2,FALSE)", "2"},
      {u"=XLOOKUP(\"abc\",Sheet3!Q1:Q8,Sheet3!R1:R8,\"none\",2)", "2"},
      {u"=XLOOKUP(\"abc\",Sheet3!Q1:Q8,Sheet3!R1:R8,\"none\",0)", "4"},
      {u"=MATCH(\"ABC\",Sheet3!Q1:Q8,0)", "4"},
      {u"=VLOOKUP(\"zzz\",Sheet3!S1:T8,2,FALSE)", "#N/A"},
      {u"=VLOOKUP(\"ABC\",Sheet3!S1:T8,2,FALSE)", "5"},
      {u"=XLOOKUP(\"abc\",Sheet3!S1:S8,Sheet3!T1:T8,\"none\",0)", "\"none\""},
      {u"=VLOOKUP(\"abcd\",Sheet3!S1:T8,2,FALSE)", "#N/A"},
  });
}

// Nearest-value MATCHes inside a pass answer from the running extremes of
// the line; every answer must be the one a scan from the start gives, on a
// line that is not sorted and mixes numbers, texts, Booleans, errors and
// gaps, down a column and across a row.
TEST_F(LookupFunctions, NearestMatchesInAPassAnswerAsAScan) {
  const auto valueAt = [](int32_t i) -> TCellValue {
    switch (i % 11) {
      case 3: return UString(i % 2 == 0 ? u"m" : u"Beta");
      case 5: return i % 3 == 0;
      case 7: return TCellValue(E::ErrDiv0);
      case 9: return TCellValue();
      default: return static_cast<double>((i * 37) % 23) - 4 + (i % 4) * 0.25;
    }
  };
  for (int32_t i = 1; i <= 60; ++i) {
    const TCellValue v = valueAt(i);
    if (v.IsEmpty()) continue;
    Book.Xls.SetCell(2, i + 2, 4, v);
    Book.Xls.SetCell(2, 70, i, v);
  }
  const std::vector<UString> lines = {u"Sheet2!D3:D62", u"Sheet2!D:D", u"Sheet2!A70:BH70", u"Sheet2!D10:D50"};
  const std::vector<UString> keys = {u"-10",     u"-4",        u"0",      u"3.25",    u"7",    u"18.75", u"100",
                                     u"\"a\"", u"\"beta\"", u"\"m\"", u"\"zz\"", u"TRUE", u"FALSE"};
  std::vector<std::pair<UString, std::string>> scanned;
  for (const UString& line : lines)
    for (const UString& key : keys)
      for (const UString type : {u"1", u"-1"}) {
        const UString f = u"=MATCH(" + key + u"," + line + u"," + type + u")";
        scanned.emplace_back(f, Book.Text(f));
      }
  // The scan passes over the values of other kinds and stops at the first
  // value beyond the key: 100 is beyond no number and the last number is in
  // the 59th row; TRUE is beyond nothing and the last value is TRUE.
  EXPECT_EQ(Book.Text(u"=MATCH(100,Sheet2!D3:D62,1)"), "59");
  EXPECT_EQ(Book.Text(u"=MATCH(TRUE,Sheet2!D3:D62,1)"), "60");
  TRecalcCachePass pass(&Book.Xls);
  for (int round = 0; round < 2; ++round)
    for (const auto& [formula, expected] : scanned) {
      SCOPED_TRACE(testing::Utf8(formula));
      EXPECT_EQ(Book.Text(formula), expected);
    }
}

// Many nearest-value MATCHes into a line read it once per pass; a line
// holding a formula is still scanned, so a formula past where the scan
// stops is not calculated (here it would read the MATCH's own cell).
TEST_F(LookupFunctions, NearestMatchesReadTheLineOnceAndNoFormulaPastTheStop) {
  constexpr int32_t N = 200;
  for (int32_t r = 1; r <= N; ++r) Book.Xls.SetCell(3, r, 1, static_cast<double>(2 * r));
  {
    TRecalcCachePass pass(&Book.Xls);
    Book.Xls.CellReads = 0;
    for (int32_t k = 1; k <= 50; ++k) {
      const std::string key = std::to_string(8 * k + 1);
      const UString f = u"=MATCH(" + UString(platform::Utf8ToUtf16(key)) + u",Sheet3!A1:A200,1)";
      EXPECT_EQ(Book.Text(f), std::to_string(4 * k));
    }
    EXPECT_LT(Book.Xls.CellReads, N + 50);
  }
  for (int32_t r = 1; r <= 40; ++r) Book.Xls.SetCell(3, r, 3, static_cast<double>(r));
  Book.SetFormula(3, 35, 3, u"=Sheet1!Z1*100");
  Book.SetFormula(1, 1, 26, u"=MATCH(5.5,Sheet3!C1:C40,1)");
  TRecalcCachePass pass(&Book.Xls);
  TCalcState state;
  EXPECT_EQ(testing_support::Render(
                Book.Xls.GetCellValueAndRecalc(1, 1, 26, -1, state, TCalcStack::Create()).ToSingleFormulaValue()),
            "5");
  const TCellValue past = Book.Xls.GetCellValueNoRecalc(3, 35, 3, -1, state, TCalcStack::Create());
  ASSERT_TRUE(past.IsFormula());
  EXPECT_TRUE(past.AsFormula().FormulaResult().IsEmpty());
}

// Repeated exact lookups into one column read it once per pass; under a
// what-if substitution the cache is refused and every lookup scans.
// A LOOKUP across the first row of a wide table and a VLOOKUP down its first
// column search one range in two directions: what one finds must not answer
// the other. 105 is in the first row only, 301 in the first column only.
TEST_F(LookupFunctions, ALookupAcrossATableDoesNotAnswerALookupDownIt) {
  auto& x = Book.Xls;
  for (int32_t c = 1; c <= 10; ++c) {
    x.SetCell(2, 30, c, static_cast<double>(100 + c));
    x.SetCell(2, 40, c, static_cast<double>(c));
  }
  for (int32_t r = 31; r <= 35; ++r) {
    x.SetCell(2, r, 1, static_cast<double>(100 * (r - 30) + 101));
    x.SetCell(2, r, 2, static_cast<double>(r));
  }
  Check({
      {u"=LOOKUP(105,Sheet2!A30:J35,Sheet2!A40:J40)", "5"},
      {u"=VLOOKUP(105,Sheet2!A30:J35,2,FALSE)", "#N/A"},
      {u"=VLOOKUP(301,Sheet2!A30:J35,2,FALSE)", "32"},
      {u"=LOOKUP(301,Sheet2!A30:J35,Sheet2!A40:J40)", "10"},
      {u"=VLOOKUP(110,Sheet2!A30:J35,2,FALSE)", "#N/A"},
  });
}

TEST_F(LookupFunctions, RepeatedLookupsReadTheColumnOncePerPass) {
  constexpr int32_t N = 200;
  for (int32_t r = 1; r <= N; ++r) {
    Book.Xls.SetCell(3, r, 1, static_cast<double>(r));
    Book.Xls.SetCell(3, r, 2, static_cast<double>(2 * r));
  }
  const auto run = [&](TCalcState& state) {
    Book.Xls.CellReads = 0;
    for (int32_t r = 1; r <= N; ++r) {
      const UString f = u"=VLOOKUP(" + UString(platform::Utf8ToUtf16(std::to_string(r))) + u",Sheet3!A1:B200,2,FALSE)";
      auto list = Book.Parse(f);
      TWorkbookInfo info(&Book.Xls, 1, 99, 25, 1, 1, 0, 0, false);
      const TFormulaValue v = list->EvaluateAll(info, state, TCalcStack::Create());
      EXPECT_EQ(testing_support::Render(v), std::to_string(2 * r));
    }
    return Book.Xls.CellReads;
  };
  TRecalcCachePass pass(&Book.Xls);
  TCalcState plain;
  EXPECT_EQ(run(plain), N + N);
  TCalcState whatIf;
  whatIf.WhatIfSheet = 3;
  whatIf.WhatIfRow = 1;
  EXPECT_EQ(run(whatIf), N * (N + 1) / 2 + N);
  TCalcState circular;
  circular.HasCircularRefs = true;
  EXPECT_GT(run(circular), N * N / 2);
}

} }  // namespace
}  // namespace dedodiv
