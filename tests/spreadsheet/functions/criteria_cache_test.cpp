// The conditional aggregates served by the pass's criteria cache give what
// their plain walk gives: the same formulas evaluated outside a pass (the
// walk), once inside a pass (the cache filled) and again in the same pass
// (ranges, matches and results reused), over a grid of mixed kinds; a
// changed cell is seen by the next pass; a pass reads a shared range once;
// a circular reference or a verifying recalculation of a workbook leaves
// the results as the walk makes them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::Render;
using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

UString Digits(int32_t n) {
  const std::string s = std::to_string(n);
  return UString(s.begin(), s.end());
}

class CriteriaCache : public ::testing::Test {
 protected:
  CriteriaCache() {
    auto& x = Book.Xls;
    // A: texts with and without wildcard-like characters, a number as text,
    // an error, a Boolean and gaps; B: numbers, numbers as text, an error,
    // a date-like serial; C: values to fold with texts and errors among
    // them; D:E a second block of numbers with a gap; rows 1 to 9.
    const char16_t* a[] = {u"apple", u"Apple", u"a*b", u"5", nullptr, u"banana", u"", u"grape", u"apricot"};
    for (int32_t r = 1; r <= 9; ++r)
      if (a[r - 1] != nullptr) x.SetCell(1, r, 1, UString(a[r - 1]));
    x.SetCell(1, 5, 1, TCellValue(E::ErrNA));
    x.SetCell(1, 10, 1, TCellValue(true));
    const double b[] = {1, 2, 3, 0, 5, -1, 7, 8.5, 9};
    for (int32_t r = 1; r <= 9; ++r) x.SetCell(1, r, 2, b[r - 1]);
    x.SetCell(1, 4, 2, UString(u"4"));
    x.SetCell(1, 6, 2, TCellValue(E::ErrDiv0));
    x.SetCell(1, 11, 2, 45000.0);
    const double c[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    for (int32_t r = 1; r <= 9; ++r) x.SetCell(1, r, 3, c[r - 1] + 0.1 * r);
    x.SetCell(1, 3, 3, UString(u"30"));
    x.SetCell(1, 7, 3, TCellValue(E::ErrValue));
    for (int32_t r = 1; r <= 6; ++r)
      for (int32_t col = 4; col <= 5; ++col)
        if (r != 3 || col != 5) x.SetCell(1, r, col, static_cast<double>(r * col) / 3);
    // Sheet2: a key column and amounts reaching below Sheet1's rows.
    for (int32_t r = 1; r <= 14; ++r) {
      x.SetCell(2, r, 1, UString(r % 3 == 0 ? u"x" : u"y"));
      x.SetCell(2, r, 2, static_cast<double>(r) * 1.5);
    }
    // A formula cell among the criteria values: recalculated on demand.
    Book.SetFormula(1, 12, 1, u"=\"app\"&\"le\"");
  }

  // The formula's result by the walk, by a first call in a pass and by a
  // second call in the same pass, all as text.
  void Check(const std::vector<const char16_t*>& formulas) {
    std::vector<std::string> plain;
    for (const char16_t* f : formulas) plain.push_back(Book.Text(f));
    Book.Xls.ClearResults();
    TRecalcCachePass pass(&Book.Xls);
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < formulas.size(); ++i) {
        SCOPED_TRACE(testing::Utf8(formulas[i]) + (round == 0 ? " (first)" : " (again)"));
        EXPECT_EQ(Book.Text(formulas[i]), plain[i]);
      }
  }

  // The formulas, over the same ranges, give their walk's results in a pass,
  // and those after the first read no cell again.
  void CheckOneRead(const std::vector<const char16_t*>& formulas) {
    std::vector<std::string> plain;
    for (const char16_t* f : formulas) plain.push_back(Book.Text(f));
    TRecalcCachePass pass(&Book.Xls);
    EXPECT_EQ(Book.Text(formulas[0]), plain[0]);
    const int32_t reads = Book.Xls.CellReads;
    // Other criteria over the same ranges read no cell again.
    for (size_t i = 1; i < formulas.size(); ++i) EXPECT_EQ(Book.Text(formulas[i]), plain[i]);
    EXPECT_EQ(Book.Xls.CellReads, reads);
  }

  TFunctionBook Book;
};

TEST_F(CriteriaCache, MultiCriteriaResultsEqualTheWalk) {
  Check({
      u"=SUMIFS(C1:C40,A1:A40,\"a*\")",
      u"=SUMIFS(C1:C40,A1:A40,\"?pple\",B1:B40,\">1\")",
      u"=SUMIFS(C1:C40,A1:A40,\"a~*b\")",
      u"=SUMIFS(C1:C40,A1:A40,\"<>apple\")",
      u"=SUMIFS(C1:C40,A1:A40,\"\")",
      u"=SUMIFS(C1:C40,A1:A40,\"=\")",
      u"=SUMIFS(C1:C40,A1:A40,5)",
      u"=SUMIFS(C1:C40,A1:A40,\"5\")",
      u"=SUMIFS(C1:C40,A1:A40,\"#N/A\")",
      u"=SUMIFS(C1:C40,A1:A40,TRUE)",
      u"=SUMIFS(C1:C40,B1:B40,\">=4\")",
      u"=SUMIFS(C1:C40,B1:B40,\"4\")",
      u"=SUMIFS(C1:C40,B1:B40,\"#DIV/0!\")",
      u"=SUMIFS(C1:C40,B1:B40,\"<0\",A1:A40,\"*\")",
      u"=COUNTIFS(A1:A40,\"a*\")",
      u"=COUNTIFS(A1:A40,\"\")",
      u"=COUNTIFS(A1:A40,\"<>\",B1:B40,\"<>\")",
      u"=COUNTIFS(D1:E20,\">1\")",
      u"=COUNTIFS(D1:E20,\"\")",
      u"=AVERAGEIFS(C1:C40,A1:A40,\"a*\")",
      u"=AVERAGEIFS(C1:C40,A1:A40,\"zzz\")",
      u"=MINIFS(C1:C40,B1:B40,\">0\")",
      u"=MAXIFS(C1:C40,B1:B40,\">0\",A1:A40,\"<>banana\")",
      u"=SUMIFS(D1:E16,D1:E16,\">1\",D3:E18,\"<5\")",
      u"=SUMIFS(D1:D8,D1:E20,\">1\")",
      u"=SUMIFS(Sheet2!B1:B40,Sheet2!A1:A40,\"x\",A1:A40,\"\")",
      u"=SUMIFS(Sheet2!B1:B40,Sheet2!A1:A40,\"y\",A1:A40,\"\")",
      u"=COUNTIFS(Sheet2!A1:A40,\"y\",A1:A40,\"\",B1:B40,\"<>1\")",
      u"=SUMIFS(C3:C42,A1:A40,\"<>apple\",B5:B44,\"\")",
      u"=SUMIFS(C:C,A:A,\"a*\")",
      u"=SUMIFS(C1:C40,A1:A40,A12)",
  });
}

TEST_F(CriteriaCache, SingleCriterionResultsEqualTheWalk) {
  Check({
      u"=SUMIF(A1:A40,\"a*\",C1:C40)",
      u"=SUMIF(A1:A40,\"a*\",C1)",
      u"=SUMIF(A1:A40,\"\",C1:C40)",
      u"=SUMIF(A1:A40,\"<>\",C1:C40)",
      u"=SUMIF(B1:B40,\">=4\")",
      u"=SUMIF(B1:B40,\"4\",C1:C40)",
      u"=SUMIF(C1:C40,\">20\")",
      u"=SUMIF(D1:E20,\">1\")",
      u"=SUMIF(D1:E20,\"\",B1:C20)",
      u"=SUMIF(D1:E20,\"<>2\",B3)",
      u"=SUMIF(A1:A40,\"\",Sheet2!B1)",
      u"=SUMIF(Sheet2!A1:A40,\"x\",Sheet2!B1:B40)",
      u"=COUNTIF(A1:A40,\"\")",
      u"=COUNTIF(A1:A40,\"a*\")",
      u"=COUNTIF(A1:A40,\"#N/A\")",
      u"=COUNTIF(A1:A40,TRUE)",
      u"=COUNTIF(B1:B40,\"<>4\")",
      u"=COUNTIF(D1:E20,\"\")",
      u"=AVERAGEIF(A1:A40,\"a*\",C1:C40)",
      u"=AVERAGEIF(B1:B40,\">100\")",
      u"=AVERAGEIF(D1:E20,\"<>\")",
  });
}

// An array of criteria beside other criteria: one result per element, each
// broadcast as the walk broadcasts it (a row against a column, #N/A past
// the shorter), and an element whose criteria all meet an empty cell
// counting the positions past the sheets' rows.
TEST_F(CriteriaCache, ArraysOfCriteriaBesideOtherCriteriaEqualTheWalk) {
  Check({
      u"=COUNTIFS(A1:A40,{\"apple\",\"a*b\",\"\",\"<>banana\"},B1:B40,\">1\")",
      u"=SUMIFS(C1:C40,A1:A40,{\"apple\";\"5\";\"#N/A\"},B1:B40,{\">0\",\">=4\"})",
      u"=SUMIFS(C1:C40,A1:A40,{\"apple\",\"grape\",\"x\"},B1:B40,{\">0\",\"<9\"})",
      u"=COUNTIFS(A1:A40,{\"\",\"apple\"},B1:B40,{\"\",\"<>\"})",
      u"=COUNTIFS(A:A,{\"\";\"a*\"},D:D,\"\")",
      u"=AVERAGEIFS(C1:C40,A1:A40,{\"zzz\",\"a*\"},B1:B40,\"<>\")",
      u"=MINIFS(C1:C40,B1:B40,{\">0\",\">5\"},A1:A40,\"<>banana\")",
      u"=MAXIFS(C1:C40,B1:B40,{\">0\",\">5\"},A1:A40,{\"*\";\"<>banana\"})",
      u"=COUNTIFS(Sheet2!A1:A40,{\"x\",\"y\"},A1:A40,\"\")",
      u"=SUMIFS(Sheet2!B1:B40,Sheet2!A1:A40,{\"x\",\"y\"},Sheet2!B1:B40,{\">3\";\"<=6\"})",
  });
}

TEST_F(CriteriaCache, ArraysOfCriteriaAreAnsweredFromOneRead) {
  const std::vector<const char16_t*> formulas = {
      u"=SUMIFS(C1:C40,A1:A40,{\"apple\",\"grape\"},B1:B40,\">0\")",
      u"=SUMIFS(C1:C40,A1:A40,{\"banana\",\"a*\",\"apple\"},B1:B40,\"<8\")",
      u"=COUNTIFS(A1:A40,{\"<>apple\";\"?pple\"},B1:B40,{\"<3\",\">=3\"})",
  };
  CheckOneRead(formulas);
}

TEST_F(CriteriaCache, ServesManyFormulasOverOneRangeFromOneRead) {
  const std::vector<const char16_t*> formulas = {
      u"=SUMIFS(C1:C40,A1:A40,\"a*\",B1:B40,\">0\")",
      u"=SUMIFS(C1:C40,A1:A40,\"b*\",B1:B40,\">0\")",
      u"=COUNTIFS(A1:A40,\"<>apple\",B1:B40,\"<3\")",
      u"=SUMIF(A1:A40,\"?pple\",C1:C40)",
  };
  CheckOneRead(formulas);
}

TEST_F(CriteriaCache, ChangedCellIsSeenByTheNextPass) {
  const UString sum = u"=SUMIFS(B1:B40,A1:A40,\"apple\")";
  const UString count = u"=COUNTIF(A1:A40,\"apple\")";
  {
    TRecalcCachePass pass(&Book.Xls);
    EXPECT_EQ(Book.Text(sum), "3");
    EXPECT_EQ(Book.Text(count), "3");
  }
  Book.Xls.SetCell(1, 8, 1, UString(u"APPLE"));
  Book.Xls.SetCell(1, 1, 2, 11.0);
  {
    TRecalcCachePass pass(&Book.Xls);
    EXPECT_EQ(Book.Text(sum), "21.5");
    EXPECT_EQ(Book.Text(count), "4");
    // A new pass number within the pass drops what was read too.
    Book.Xls.SetCell(1, 2, 1, UString(u"pear"));
    Book.Xls.Caches.Reset();
    EXPECT_EQ(Book.Text(sum), "19.5");
    EXPECT_EQ(Book.Text(count), "3");
  }
}

TEST(CriteriaCacheGate, RefusedWhereReadsMayDifferAndBrokenByACycle) {
  TFunctionBook book;
  TRecalcCaches& caches = book.Xls.Caches;
  TCalcState state;
  EXPECT_EQ(caches.CriteriaFor(state, &book.Xls), nullptr);  // no pass
  TRecalcCachePass pass(&caches);
  TCriteriaCache* cache = caches.CriteriaFor(state, &book.Xls);
  ASSERT_NE(cache, nullptr);
  for (bool TCalcState::*flag : {&TCalcState::IgnoreHidden, &TCalcState::IgnoreErrors, &TCalcState::InSubTotal,
                                 &TCalcState::HasCircularRefs}) {
    state.*flag = true;
    EXPECT_EQ(caches.CriteriaFor(state, &book.Xls), nullptr);
    state.*flag = false;
  }
  state.WhatIfRow = 2;
  EXPECT_EQ(caches.CriteriaFor(state, &book.Xls), nullptr);
  state.WhatIfRow = 0;
  caches.CycleMet();
  EXPECT_TRUE(cache->Broken());
  EXPECT_EQ(caches.CriteriaFor(state, &book.Xls), nullptr);
}

// A block is read by the first caller and served to the later ones, unless
// its read was stopped; a block too small to key is left to the caller, and
// a broken cache keeps nothing.
TEST(CriteriaCacheGate, ABlockIsKeptOnlyWhenReadWhole) {
  TFunctionBook book;
  TCriteriaCache cache;
  TCalcState state;
  int32_t reads = 0;
  const auto fill = [&](TFormulaValue* out) {
    ++reads;
    out[0] = TFormulaValue(double(reads));
  };
  const auto first = [](const std::shared_ptr<const TCriteriaCache::TBlockValues>& block) {
    return block != nullptr ? block->front().AsNumber() : -1.0;
  };
  const TCriteriaRange column{&book.Xls, 1, 1, 1, 40, 1}, other{&book.Xls, 1, 1, 2, 40, 1};
  EXPECT_EQ(cache.Block(TCriteriaRange{&book.Xls, 1, 1, 1, 31, 1}, false, fill, state), nullptr);
  EXPECT_EQ(reads, 0);
  state.Aborted = true;
  EXPECT_EQ(first(cache.Block(column, false, fill, state)), 1);  // handed back, not kept
  state.Aborted = false;
  EXPECT_EQ(first(cache.Block(column, false, fill, state)), 2);
  EXPECT_EQ(first(cache.Block(column, false, fill, state)), 2);
  EXPECT_EQ(first(cache.Block(column, true, fill, state)), 3);  // the other date system
  EXPECT_EQ(first(cache.Block(other, false, fill, state)), 4);
  EXPECT_EQ(reads, 4);
  cache.Break();
  EXPECT_EQ(cache.Block(column, false, fill, state), nullptr);
  EXPECT_EQ(reads, 4);
}

// A workbook recalculated with the cache gives what its verifying
// recalculation (which walks) gives, with formula cells among the ranges and
// a formula whose ranges hold itself.
TEST(CriteriaCacheWorkbook, RecalcEqualsTheWalkingRecalculation) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t r = 1; r <= 40; ++r) {
    xls.SetCellValue(1, r, 1, TCellValue(UString(r % 4 == 0 ? u"north" : r % 4 == 1 ? u"south" : u"n*")), -1);
    xls.SetCellValue(1, r, 2, TCellValue(static_cast<double>(r % 7) + 0.25), -1);
    xls.SetCellValue(1, r, 3, TCellValue(TFormula::Create(u"=B" + Digits(r) + u"*2")), -1);
  }
  const std::vector<UString> formulas = {
      u"=SUMIFS(C1:C40,A1:A40,\"n*\",B1:B40,\">2\")",
      u"=SUMIFS(C1:C40,A1:A40,\"north\")",
      u"=COUNTIFS(A1:A40,\"n~*\",C1:C40,\"<6\")",
      u"=SUMIF(A1:A40,\"south\",C1:C40)",
      u"=AVERAGEIF(C1:C40,\">4\")",
      u"=SUMIF(F1:F40,\">0\")",
      u"=SUMIFS(B1:B40,F1:F40,\"<>\")",
  };
  for (size_t i = 0; i < formulas.size(); ++i)
    xls.SetCellValue(1, static_cast<int32_t>(i) + 1, 6, TCellValue(TFormula::Create(formulas[i])), -1);
  const auto results = [&xls, &formulas] {
    std::vector<std::string> out;
    for (size_t i = 0; i < formulas.size(); ++i)
      out.push_back(Render(xls.GetCellValue(static_cast<int32_t>(i) + 1, 6).AsFormula().FormulaResult()));
    return out;
  };
  xls.RecalcAndVerify();
  const std::vector<std::string> walked = results();
  xls.Recalc(true);
  EXPECT_EQ(results(), walked);
  EXPECT_EQ(walked[0], "185");
}

} }  // namespace
}  // namespace dedodiv
