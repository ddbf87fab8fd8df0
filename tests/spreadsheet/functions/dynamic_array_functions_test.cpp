// The dynamic-array functions on small grids: stacking and reshaping,
// slicing and expanding, FILTER, SEQUENCE and RANDARRAY, SORT and SORTBY
// (with the stable merge sort they share with the range sort), UNIQUE, and
// the functions that call LAMBDA values. Each Part's edge cases are a table
// of formula and result; arrays read {row;row}.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/core/lists.h"
#include "spreadsheet/values/sort_keys.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class DynamicArrays : public ::testing::Test {
 protected:
  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }
  void Set(int32_t sheet, int32_t row, int32_t col, const TCellValue& v) { Book.Xls.SetCell(sheet, row, col, v); }

  TFunctionBook Book;
};

TEST_F(DynamicArrays, StackingJoinsSourcesAndPadsWithNA) {
  // Sheet1!A1:B2 {1,(empty);3,4}; Sheet2!A1:B2 {5,6;7,8}.
  Set(1, 1, 1, 1.0);
  Set(1, 2, 1, 3.0);
  Set(1, 2, 2, 4.0);
  Set(2, 1, 1, 5.0);
  Set(2, 1, 2, 6.0);
  Set(2, 2, 1, 7.0);
  Set(2, 2, 2, 8.0);
  Check({
      {u"=VSTACK({1,2},{3;4;5})", "{1,2;3,#N/A;4,#N/A;5,#N/A}"},
      {u"=HSTACK({1,2},{3;4;5})", "{1,2,3;#N/A,#N/A,4;#N/A,#N/A,5}"},
      {u"=VSTACK(A1:B2)", "{1,;3,4}"},
      {u"=VSTACK(Sheet1:Sheet2!A1:B2)", "{1,;3,4;5,6;7,8}"},
      {u"=HSTACK(Sheet1:Sheet2!A1:B2)", "{1,,5,6;3,4,7,8}"},
      {u"=VSTACK(A1:B2,5)", "{1,;3,4;5,#N/A}"},
      {u"=VSTACK(1/0,NA())", "#N/A"},
      {u"=VSTACK(A1:B2,)", "#VALUE!"},
      {u"=VSTACK((A1,B2))", "#REF!"},
      {u"=VSTACK(5)", "{5}"},
  });
}

TEST_F(DynamicArrays, ToRowAndToColumnScanAndLeaveOut) {
  Set(1, 1, 1, 1.0);
  Set(1, 2, 1, 3.0);
  Set(1, 2, 2, 4.0);
  Set(1, 2, 5, TZozFormulaErrorValue::ErrDiv0);
  Set(1, 4, 5, TZozFormulaErrorValue::ErrNA);
  Check({
      {u"=TOROW({1,2;3,4})", "{1,2,3,4}"},
      {u"=TOROW({1,2;3,4},0,TRUE)", "{1,3,2,4}"},
      {u"=TOCOL({1,2;3,4},4)", "{1;2;3;4}"},
      {u"=TOCOL({1,2;3,4},\"abc\")", "#VALUE!"},
      {u"=TOCOL(A1:B2)", "{1;;3;4}"},
      {u"=TOCOL(A1:B2,1)", "{1;3;4}"},
      {u"=TOCOL(A1:B2,0,TRUE)", "{1;3;;4}"},
      {u"=TOCOL(E1:E4,3)", "#CALC!"},
      {u"=TOCOL(E1:E4,2)", "{;}"},
      {u"=TOROW({\"\",1},1)", "{\"\",1}"},
      {u"=TOROW(1/0)", "#DIV/0!"},
  });
}

TEST_F(DynamicArrays, WrapCutsOneDimensionalSources) {
  for (int32_t r = 1; r <= 4; ++r) Set(1, r, 4, static_cast<double>(6 + r));
  Check({
      {u"=WRAPROWS({1,2,3,4,5},2)", "{1,2;3,4;5,#N/A}"},
      {u"=WRAPCOLS({1,2,3,4,5},2)", "{1,3,5;2,4,#N/A}"},
      {u"=WRAPROWS({1,2,3},3)", "{1,2,3}"},
      {u"=WRAPROWS({1,2,3},5)", "{1,2,3}"},
      {u"=WRAPROWS({1;2;3},5)", "{1;2;3}"},
      {u"=WRAPROWS(D1:D3,5)", "{7;8;9}"},
      {u"=WRAPROWS(A1:B2,2)", "#VALUE!"},
      {u"=WRAPROWS(D1:D4,0)", "#NUM!"},
      {u"=WRAPROWS(D1:D3,2,\"x\")", "{7,8;9,\"x\"}"},
      {u"=WRAPCOLS(D1:D4,3,0)", "{7,10;8,0;9,0}"},
      {u"=WRAPROWS({1,2,3},2,{1,2})", "#N/A"},
      {u"=WRAPROWS({1,2},2,{1,2})", "{1,2}"},
  });
}

TEST_F(DynamicArrays, TakeDropChooseAndExpand) {
  for (int32_t sheet : {1, 2})
    for (int32_t r = 1; r <= 3; ++r)
      for (int32_t c = 1; c <= 3; ++c) Set(sheet, r, c, static_cast<double>((r - 1) * 3 + c));
  Check({
      {u"=TAKE(A1:C3,2)", "{1,2,3;4,5,6}"},
      {u"=TAKE(A1:C3,-2)", "{4,5,6;7,8,9}"},
      {u"=TAKE(A1:C3,,-1)", "{3;6;9}"},
      {u"=TAKE(A1:C3,5)", "{1,2,3;4,5,6;7,8,9}"},
      {u"=TAKE({1,2,3},1,-2)", "{2,3}"},
      {u"=TAKE(A1:C3,0)", "#VALUE!"},
      {u"=DROP(A1:C3,3)", "#VALUE!"},
      {u"=DROP(A1:C3,0)", "{1,2,3;4,5,6;7,8,9}"},
      {u"=DROP(A1:C3,1)", "{4,5,6;7,8,9}"},
      {u"=DROP(A1:C3,-1)", "{1,2,3;4,5,6}"},
      {u"=DROP(A1:C3,-1,2)", "{3;6}"},
      {u"=TAKE(Sheet1:Sheet2!A1:C3,1)", "#VALUE!"},
      {u"=EXPAND(Sheet1:Sheet2!A1:C3,4)", "#REF!"},
      {u"=TAKE(A1:C3,B9)", "#VALUE!"},
      {u"=TAKE(A1:C3,\"x\")", "#VALUE!"},
      {u"=CHOOSEROWS({1;2;3},3,1,3)", "{3;1;3}"},
      {u"=CHOOSEROWS({1;2;3},{2,3},-1)", "{2;3;3}"},
      {u"=CHOOSEROWS({1;2;3},4)", "#VALUE!"},
      {u"=CHOOSEROWS({1;2;3},0)", "#VALUE!"},
      {u"=CHOOSEROWS({1;2;3},{1,2;2,3})", "#VALUE!"},
      {u"=CHOOSECOLS(A1:C2,-1)", "{3;6}"},
      {u"=CHOOSECOLS(A1:C2,1/0,1)", "#DIV/0!"},
      {u"=EXPAND({1,2},2)", "{1,2;#N/A,#N/A}"},
      {u"=EXPAND({1,2},2,3,0)", "{1,2,0;0,0,0}"},
      {u"=EXPAND({1,2},,,\"x\")", "{1,2}"},
      {u"=EXPAND({1,2;3,4},1)", "#VALUE!"},
      {u"=EXPAND({1,2},2,2,1/0)", "{1,2;#DIV/0!,#DIV/0!}"},
      {u"=EXPAND(A1:B1,2,,\"-\")", "{1,2;\"-\",\"-\"}"},
      // Beyond the sheet grid or the array cap: #VALUE!, not an allocation.
      {u"=EXPAND(1,1048577)", "#VALUE!"},
      {u"=EXPAND(1,2147483647,2147483647)", "#VALUE!"},
      {u"=EXPAND(1,100000,1000)", "#VALUE!"},
  });
}

TEST_F(DynamicArrays, FilterKeepsLinesWhoseIncludeIsTrue) {
  Set(1, 1, 1, 1.0);
  Set(1, 1, 2, UString(u"a"));
  Set(1, 2, 1, 2.0);
  Set(1, 2, 2, UString(u"b"));
  Set(1, 3, 1, 3.0);
  Set(1, 3, 2, UString(u"c"));
  Set(1, 1, 4, true);
  Set(1, 3, 4, true);
  Set(1, 1, 5, true);
  Set(1, 2, 5, TZozFormulaErrorValue::ErrNA);
  Set(1, 3, 5, false);
  Check({
      {u"=FILTER({1;2;3},{TRUE;FALSE;TRUE})", "{1;3}"},
      {u"=FILTER({1,2,3},{0,1,1})", "{2,3}"},
      {u"=FILTER(A1:B3,{TRUE;FALSE;TRUE})", "{1,\"a\";3,\"c\"}"},
      {u"=FILTER(A1:B3,A1:A3>1)", "{2,\"b\";3,\"c\"}"},
      {u"=FILTER({1;2;3},{FALSE;FALSE;FALSE})", "#CALC!"},
      {u"=FILTER({1;2;3},{FALSE;FALSE;FALSE},\"none\")", "\"none\""},
      {u"=FILTER({1;2;3},{FALSE;FALSE;FALSE},)", "#CALC!"},
      {u"=FILTER({1;2;3},{TRUE;\"TRUE\";\"yes\"})", "#VALUE!"},
      {u"=FILTER({1;2;3},D1:D3)", "#VALUE!"},
      {u"=FILTER({1;2;3},E1:E3)", "#N/A"},
      {u"=FILTER({1;2;3},{TRUE;TRUE})", "#VALUE!"},
      {u"=FILTER({1,2;3,4},{TRUE,FALSE;TRUE,TRUE})", "#VALUE!"},
      {u"=FILTER({5,6,7},TRUE)", "{5,6,7}"},
      {u"=FILTER({5;6;7},TRUE)", "{5;6;7}"},
      {u"=FILTER({5,6;7,8},TRUE)", "#VALUE!"},
      {u"=FILTER({5;6;7},FALSE)", "#CALC!"},
  });
}

TEST_F(DynamicArrays, SequenceFillsRowByRow) {
  Check({
      {u"=SEQUENCE(2,3)", "{1,2,3;4,5,6}"},
      {u"=SEQUENCE(3)", "{1;2;3}"},
      {u"=SEQUENCE(1,1,5)", "{5}"},
      {u"=SEQUENCE(2,2,10,-2.5)", "{10,7.5;5,2.5}"},
      {u"=SEQUENCE(0)", "#VALUE!"},
      {u"=SEQUENCE(2,-1)", "#VALUE!"},
      {u"=SEQUENCE(\"x\")", "#VALUE!"},
      {u"=SEQUENCE(2.9)", "{1;2}"},
      {u"=SEQUENCE(3,1,{1;10;100})", "{1;10;100}"},
      {u"=SEQUENCE(1,3,1,{1,2,3})", "{1,2,4}"},
      {u"=SEQUENCE(2,1,{1;2;3})", "{1;2}"},
      {u"=SEQUENCE(3,1,{1;2})", "{1;2;#N/A}"},
      {u"=SEQUENCE(2,,1/0)", "#DIV/0!"},
      {u"=SUM(SEQUENCE(100))", "5050"},
      // Beyond the sheet grid or the array cap: #VALUE!, not an allocation.
      {u"=SEQUENCE(1048577)", "#VALUE!"},
      {u"=SEQUENCE(1,16385)", "#VALUE!"},
      {u"=SEQUENCE(100000,1000)", "#VALUE!"},
      {u"=SEQUENCE(2147483647,2147483647)", "#VALUE!"},
  });
}

TEST_F(DynamicArrays, RandArrayDrawsInItsBounds) {
  Check({
      {u"=RANDARRAY(2,2,5,5)", "{5,5;5,5}"},
      {u"=RANDARRAY(1,1,3,1)", "#VALUE!"},
      {u"=RANDARRAY(1,1,1.5,3,TRUE)", "#VALUE!"},
      {u"=RANDARRAY(0)", "#VALUE!"},
      {u"=RANDARRAY(1048577)", "#VALUE!"},
  });
  const TFormulaValue one = Book.Eval(u"=RANDARRAY()");
  ASSERT_TRUE(one.IsArray());
  EXPECT_GE(one.GetItems(0, 0).AsNumber(), 0);
  EXPECT_LT(one.GetItems(0, 0).AsNumber(), 1);

  const TFormulaValue dice = Book.Eval(u"=RANDARRAY(3,3,1,6,TRUE)");
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) {
      const double d = dice.GetItems(i, j).AsNumber();
      EXPECT_EQ(d, std::floor(d));
      EXPECT_GE(d, 1);
      EXPECT_LE(d, 6);
    }

  const TFormulaValue pairs = Book.Eval(u"=RANDARRAY(1,2,{1,10},{2,20})");
  EXPECT_GE(pairs.GetItems(0, 0).AsNumber(), 1);
  EXPECT_LE(pairs.GetItems(0, 0).AsNumber(), 2);
  EXPECT_GE(pairs.GetItems(0, 1).AsNumber(), 10);
  EXPECT_LE(pairs.GetItems(0, 1).AsNumber(), 20);
  const TFormulaValue crossed = Book.Eval(u"=RANDARRAY(1,2,{1,30},{2,20})");
  EXPECT_TRUE(crossed.GetItems(0, 0).IsNumber());
  EXPECT_EQ(testing_support::Render(crossed.GetItems(0, 1)), "#VALUE!");

  // Whole numbers below zero are drawn evenly: every one of -3..-1 shows up
  // about a third of the time (a truncation toward zero would make -3 rare
  // and -1 twice as common).
  const TFormulaValue negative = Book.Eval(u"=RANDARRAY(3000,1,-3,-1,TRUE)");
  int32_t counts[3] = {0, 0, 0};
  for (int32_t i = 0; i < 3000; ++i) {
    const double d = negative.GetItems(i, 0).AsNumber();
    ASSERT_TRUE(d == -3 || d == -2 || d == -1) << d;
    ++counts[static_cast<int32_t>(d) + 3];
  }
  for (int32_t c : counts) {
    EXPECT_GT(c, 800);
    EXPECT_LT(c, 1200);
  }

  // Every evaluation continues the sequence.
  EXPECT_NE(Book.Text(u"=RANDARRAY(1,3)"), Book.Text(u"=RANDARRAY(1,3)"));
}

TEST_F(DynamicArrays, SortOrdersLinesStably) {
  // A1:B3 {2,"b";1,"c";2,"a"}; D1:D4 {3;(empty);1;2}; F1:H2 {1,2,3;30,10,20};
  // J1:J3 {"x";"y";"z"}; L1:L3 below.
  Set(1, 1, 1, 2.0);
  Set(1, 1, 2, UString(u"b"));
  Set(1, 2, 1, 1.0);
  Set(1, 2, 2, UString(u"c"));
  Set(1, 3, 1, 2.0);
  Set(1, 3, 2, UString(u"a"));
  Set(1, 1, 4, 3.0);
  Set(1, 3, 4, 1.0);
  Set(1, 4, 4, 2.0);
  for (int32_t c = 0; c < 3; ++c) {
    Set(1, 1, 6 + c, static_cast<double>(c + 1));
    Set(1, 2, 6 + c, static_cast<double>(c == 0 ? 30 : c == 1 ? 10 : 20));
  }
  Set(1, 1, 10, UString(u"x"));
  Set(1, 2, 10, UString(u"y"));
  Set(1, 3, 10, UString(u"z"));
  // L1:L3 {1;0.1+0.2;0.3}: the last two equal as numbers are compared.
  Set(1, 1, 12, 1.0);
  Set(1, 2, 12, 0.1 + 0.2);
  Set(1, 3, 12, 0.3);
  Check({
      {u"=SORT({3;1;2})", "{1;2;3}"},
      {u"=SORT({2,\"a\";1,\"b\";2,\"c\";1,\"d\"},1,-1)", "{2,\"a\";2,\"c\";1,\"b\";1,\"d\"}"},
      {u"=SORTBY(J1:J3,L1:L3)", "{\"y\";\"z\";\"x\"}"},
      {u"=SORTBY(J1:J3,L1:L3,-1)", "{\"x\";\"y\";\"z\"}"},
      {u"=SORT({3;1;2},1,-1)", "{3;2;1}"},
      {u"=SORT({\"b\";\"A\";\"a\"})", "{\"A\";\"a\";\"b\"}"},
      {u"=SORT({TRUE;\"x\";2;#N/A})", "{2;\"x\";TRUE;#N/A}"},
      {u"=SORT({TRUE;\"x\";2;#N/A},1,-1)", "{#N/A;TRUE;\"x\";2}"},
      {u"=SORT(D1:D4)", "{1;2;3;}"},
      {u"=SORT(D1:D4,1,-1)", "{3;2;1;}"},
      {u"=SORT(A1:B3,3)", "#VALUE!"},
      {u"=SORT(A1:B3,0)", "#VALUE!"},
      {u"=SORT(A1:B3,1,2)", "#VALUE!"},
      {u"=SORT(A1:B3,,-1)", "{2,\"b\";2,\"a\";1,\"c\"}"},
      {u"=SORT(A1:B3,{1,2})", "{1,\"c\";2,\"a\";2,\"b\"}"},
      {u"=SORT(A1:B3,{1,2},-1)", "{2,\"b\";2,\"a\";1,\"c\"}"},
      {u"=SORT(A1:B3,{1,2},{1,-1})", "{1,\"c\";2,\"b\";2,\"a\"}"},
      {u"=SORT(A1:B3,{1,2},{1,-1,1})", "#VALUE!"},
      {u"=SORT(A1:B3,{1,2;1,2})", "#VALUE!"},
      {u"=SORT(A1:B3,1,1,\"x\")", "#VALUE!"},
      {u"=SORT(F1:H2,2,1,TRUE)", "{2,3,1;10,20,30}"},
      {u"=SORT({1,\"a\";0,\"b\";1,\"c\";0,\"d\"})", "{0,\"b\";0,\"d\";1,\"a\";1,\"c\"}"},
      {u"=SORT(Sheet1:Sheet2!A1:B3)", "#VALUE!"},
      {u"=SORTBY(A1:A3,B1:B3,1,J1:J3)", "#N/A"},
      {u"=SORTBY(A1:A3,B1:B4)", "#VALUE!"},
      {u"=SORTBY(A1:A3,B1:C3)", "#VALUE!"},
      {u"=SORTBY(A1:A3,B1:B3,0)", "#VALUE!"},
      {u"=SORTBY(J1:J3,B1:B3,)", "{\"z\";\"x\";\"y\"}"},
      {u"=SORTBY(J1:J3,B1:B3,-1)", "{\"y\";\"x\";\"z\"}"},
      {u"=SORTBY(F1:H1,{3,1,2})", "{2,3,1}"},
      {u"=SORTBY(A1:A3,{3,1,2})", "#VALUE!"},
      {u"=SORTBY(J1:J3,{2;1;2},-1,{1;2;3},1)", "{\"x\";\"z\";\"y\"}"},
      {u"=SORTBY(J1:J3,{2;1;2},-1,{1;2;3},-1)", "{\"z\";\"x\";\"y\"}"},
      {u"=SORTBY(J1:J3,{1;1;1})", "{\"x\";\"y\";\"z\"}"},
      // An error ends the function but not the formula around it.
      {u"=IFERROR(SORT(A1:B3,3),\"e\")&\"!\"", "\"e!\""},
  });
}

// 10^5 rows of few distinct keys: SORT and SORTBY give what a stable sort by
// the same keys gives, equal keys in source order.
TEST_F(DynamicArrays, SortOfManyEqualKeysMatchesAStableSort) {
  std::mt19937 random(7);
  const int32_t n = 100000;
  std::vector<std::pair<double, int32_t>> rows;
  for (int32_t i = 1; i <= n; ++i) {
    const double key = static_cast<double>(random() % 50);
    Set(1, i, 1, key);
    Set(1, i, 2, static_cast<double>(i));
    rows.emplace_back(key, i);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const char16_t* formula : {u"=SORT(A1:B100000,1,-1)", u"=SORTBY(A1:B100000,A1:A100000,-1)"}) {
    SCOPED_TRACE(testing::Utf8(formula));
    const TFormulaValue sorted = Book.Eval(formula);
    ASSERT_TRUE(sorted.IsArray());
    ASSERT_EQ(sorted.GetLength(0), n);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(sorted.GetItems(i, 0).AsNumber(), rows[static_cast<size_t>(i)].first) << i;
      ASSERT_EQ(sorted.GetItems(i, 1).AsNumber(), rows[static_cast<size_t>(i)].second) << i;
    }
  }
}

// The one merge sort of the tree: halves split at the middle, a tie keeps
// the left element; the keys of the range sort and of SORT compare empty
// cells last in both directions and pick the comparer of the date system.
TEST(MergeSort, IsStableAndKeysPutEmptyCellsLast) {
  std::vector<std::pair<int32_t, int32_t>> items;
  std::mt19937 random(3);
  for (int32_t i = 0; i < 1001; ++i) items.emplace_back(static_cast<int32_t>(random() % 7), i);
  auto expected = items;
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ListHelper::MergeSort(items, static_cast<int32_t>(items.size()),
                        [](const auto& a, const auto& b) { return a.first - b.first; });
  EXPECT_EQ(items, expected);

  const std::vector<TSortOrder> descending{TSortOrder::Descending};
  std::vector<TKeyItem> keys;
  keys.emplace_back(0, std::vector<TCellValue>{TCellValue()}, descending, nullptr, false);
  keys.emplace_back(1, std::vector<TCellValue>{TCellValue(2.0)}, descending, nullptr, true);
  keys.emplace_back(2, std::vector<TCellValue>{TCellValue(5.0)}, descending, nullptr, false);
  keys.emplace_back(3, std::vector<TCellValue>{TCellValue(2.0)}, descending, nullptr, false);
  ListHelper::MergeSort(keys, 4, [](const TKeyItem& a, const TKeyItem& b) { return TKeyItemComparer().Compare(a, b); });
  std::vector<int32_t> order;
  for (const TKeyItem& k : keys) order.push_back(k.Position);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 3, 0}));
  EXPECT_EQ(keys[1].Comparer, &TCellComparer::Instance1904());
  EXPECT_EQ(keys[2].Comparer, &TCellComparer::Instance1900());
  // A key with fewer values sorts first.
  const TKeyItem shorter(0, {TCellValue(9.0)}, {}, nullptr);
  const TKeyItem longer(1, {TCellValue(1.0), TCellValue(1.0)}, {}, nullptr);
  EXPECT_LT(shorter.CompareTo(longer), 0);
  EXPECT_GT(longer.CompareTo(shorter), 0);
}

TEST_F(DynamicArrays, UniqueKeepsFirstOccurrences) {
  Set(1, 1, 11, 1.0);
  Set(1, 3, 11, 2.0);
  Set(1, 1, 12, TCellValue::CreateDateTime(45000));
  Set(1, 2, 12, 45000.0);
  Set(1, 3, 12, UString(u"45000"));
  Check({
      {u"=UNIQUE({1;2;1;3;2})", "{1;2;3}"},
      {u"=UNIQUE({1;2;1;3;2},,TRUE)", "{3}"},
      {u"=UNIQUE({\"a\";\"A\";\"b\"})", "{\"a\";\"b\"}"},
      {u"=UNIQUE({1,2;1,2;1,3})", "{1,2;1,3}"},
      {u"=UNIQUE({1,1,2},TRUE)", "{1,2}"},
      {u"=UNIQUE({1;1},,TRUE)", "#CALC!"},
      {u"=UNIQUE(K1:K4)", "{1;;2}"},
      {u"=UNIQUE(K1:K5,\"x\")", "#VALUE!"},
      {u"=UNIQUE({1;1;2},0,1)", "{2}"},
      {u"=UNIQUE({#N/A;#N/A;#DIV/0!})", "{#N/A;#DIV/0!}"},
      // Values of different kinds are never equal; a date-time equals the
      // number of its serial.
      {u"=UNIQUE({1;\"1\";TRUE;1;FALSE;0;\"\"})", "{1;\"1\";TRUE;FALSE;0;\"\"}"},
      {u"=ROWS(UNIQUE(L1:L3))", "2"},
      // Corners on two sheets: #VALUE!, as SORT and FILTER answer.
      {u"=UNIQUE(Sheet1:Sheet2!K1:K3)", "#VALUE!"},
  });
}

TEST_F(DynamicArrays, LambdaHelpersCallTheirLambdaPerItem) {
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 3; ++c) Set(1, r, c, static_cast<double>((r - 1) * 3 + c));
  Check({
      {u"=MAKEARRAY(2,3,LAMBDA(i,j,i*10+j))", "{11,12,13;21,22,23}"},
      {u"=MAKEARRAY(0,2,LAMBDA(i,j,1))", "#VALUE!"},
      {u"=MAKEARRAY(2,2,5)", "#VALUE!"},
      {u"=MAKEARRAY(2,2,LAMBDA(i,j,{1,2}))", "#N/A"},
      {u"=MAKEARRAY(1048577,1,LAMBDA(i,j,1))", "#VALUE!"},
      {u"=BYROW(A1:C2,LAMBDA(v,SUM(v)))", "{6;15}"},
      {u"=BYCOL({1,2;3,4},LAMBDA(v,MAX(v)))", "{3,4}"},
      {u"=BYROW(5,LAMBDA(x,x*2))", "{10}"},
      {u"=BYROW(A1:B2,LAMBDA(v,v))", "#CALC!"},
      {u"=BYROW(A1:B2,LAMBDA(a,b,a))", "{#VALUE!;#VALUE!}"},
      {u"=MAP({1,2,3},LAMBDA(x,x*x))", "{1,4,9}"},
      {u"=MAP({1,2,3},{10,20},LAMBDA(a,b,a+b))", "{11,22,#N/A}"},
      {u"=MAP(5,LAMBDA(x,x))", "#VALUE!"},
      {u"=MAP(A1:C1,A2:C2,LAMBDA(a,b,a*b))", "{4,10,18}"},
      {u"=REDUCE(0,{1,2,3},LAMBDA(a,b,a+b))", "6"},
      {u"=REDUCE(,{1,2,3},LAMBDA(a,b,a*b))", "6"},
      {u"=REDUCE(NA(),{1},LAMBDA(a,b,ISNA(a)))", "TRUE"},
      {u"=REDUCE(0,A1:C2,LAMBDA(a,b,a+b))", "21"},
      {u"=SCAN(0,{1,2,3},LAMBDA(a,b,a+b))", "{1,3,6}"},
      {u"=SCAN(,{4,5},LAMBDA(a,b,a+b))", "{4,9}"},
      {u"=SCAN(0,{1,2},5)", "#VALUE!"},
      // Nested calls find their own frame.
      {u"=MAP({1,2,3},LAMBDA(x,REDUCE(0,SEQUENCE(x),LAMBDA(a,b,a+b))))", "{1,3,6}"},
      {u"=1+REDUCE(0,{1,2},LAMBDA(a,b,a+b))", "4"},
  });
}

TEST_F(DynamicArrays, TextAccumulatorsFailAtTheStepPastTheCellLimit) {
  // A text that outgrows a cell is #VALUE! at the step that passes 32,767
  // characters, whichever function grows it, and stays an error after. The
  // accumulators start a few steps short of the limit.
  Set(1, 1, 1, TCellValue(UString(32760, u'a')));
  Check({
      {u"=LEN(REDUCE(A1,SEQUENCE(3),LAMBDA(a,x,a&\"xy\")))", "32766"},
      {u"=LEN(REDUCE(A1,SEQUENCE(4),LAMBDA(a,x,a&\"xy\")))", "#VALUE!"},
      {u"=LEN(REDUCE(A1,SEQUENCE(100),LAMBDA(a,x,a&\"xy\")))", "#VALUE!"},
      {u"=LEN(REDUCE(A1,SEQUENCE(4),LAMBDA(a,x,CONCAT(a,\"xy\"))))", "#VALUE!"},
      {u"=LEN(REDUCE(A1,SEQUENCE(4),LAMBDA(a,x,CONCATENATE(a,\"xy\"))))", "#VALUE!"},
      {u"=LEN(REDUCE(A1,SEQUENCE(4),LAMBDA(a,x,TEXTJOIN(\"\",,a,\"xy\"))))", "#VALUE!"},
      {u"=LEN(REDUCE(A1,SEQUENCE(4),LAMBDA(a,x,LET(t,a&\"xy\",t))))", "#VALUE!"},
      {u"=LEN(REDUCE(\"x\",SEQUENCE(15),LAMBDA(a,x,REPT(a,2))))", "#VALUE!"},
      {u"=LEN(REDUCE(\"x\",SEQUENCE(14),LAMBDA(a,x,SUBSTITUTE(a,\"x\",\"xx\"))))", "16384"},
      {u"=LEN(REDUCE(\"x\",SEQUENCE(15),LAMBDA(a,x,SUBSTITUTE(a,\"x\",\"xx\"))))", "#VALUE!"},
      {u"=LEN(SCAN(A1,SEQUENCE(5),LAMBDA(a,x,a&\"xy\")))", "{32762;32764;32766;#VALUE!;#VALUE!}"},
      {u"=LEN(MAP({3;4},LAMBDA(n,REDUCE(A1,SEQUENCE(n),LAMBDA(a,x,\"xy\"&a)))))", "{32766;#VALUE!}"},
  });
}

} }  // namespace
}  // namespace dedodiv
