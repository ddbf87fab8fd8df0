// What a rectangle and a union become under the array, implicit-
// intersection and user-defined-function aggregators, and the running
// average combinations.

#include "spreadsheet/formula/aggregators.h"

#include <gtest/gtest.h>

#include <limits>

#include "spreadsheet/formula/formula_errors.h"
#include "tests/spreadsheet/formula/operand_helpers.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;

const TFormulaValue ValueErr(TZozFormulaErrorValue::ErrValue);

class AggregatorsTest : public ::testing::Test {
 protected:
  AggregatorsTest() : H() {
    H.Xls.Sheets = {u"Sheet1", u"Sheet2"};
    for (int32_t r = 1; r <= 10; ++r)
      for (int32_t c = 1; c <= 6; ++c) H.Xls.SetCell(1, r, c, TCellValue(r * 100 + c));
  }
  TFormulaValue Array(int32_t s1, int32_t s2, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    return TArrayAggregate::Instance().Agg(H.Info, UString(), s1, s2, r1, c1, r2, c2, H.State, TCalcStack());
  }
  TFormulaValue Intersect(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    return TErr2Aggregate::Instance().Agg(H.Info, UString(), 1, 1, r1, c1, r2, c2, H.State, TCalcStack());
  }
  TEvalHarness H;
};

TEST_F(AggregatorsTest, ArrayAggregatorGivesTheRectangle) {
  EXPECT_EQ(Array(1, 1, 1, 1, 2, 2), ArrayValue({{101, 102}, {201, 202}}));
  // Corners in any order.
  EXPECT_EQ(Array(1, 1, 2, 2, 1, 1), ArrayValue({{101, 102}, {201, 202}}));
  // One cell is the bare value, not a one-by-one array.
  const TFormulaValue one = Array(1, 1, 3, 2, 3, 2);
  EXPECT_FALSE(one.IsArray());
  EXPECT_EQ(one, TFormulaValue(302.0));
  EXPECT_EQ(Array(1, 2, 1, 1, 2, 2), ValueErr);
  // Rows below the last used row stay empty, the array keeps its size.
  const TFormulaValue tall = Array(1, 1, 9, 1, 12, 1);
  ASSERT_EQ(tall.GetLength(0), 4);
  EXPECT_EQ(TFormulaValue(tall.GetItems(1, 0)), TFormulaValue(1001.0));
  EXPECT_TRUE(tall.GetItems(3, 0).IsEmpty());
}

TEST_F(AggregatorsTest, DatesBecomeNumbersOnlyUnderTheArrayAggregator) {
  H.Xls.SetCell(1, 20, 1, TCellValue(TFormulaValue::CreateDateTime(45000.5)));
  H.Xls.SetCell(1, 20, 2, TCellValue(1.0));
  const TFormulaValue arr = Array(1, 1, 20, 1, 20, 2);
  EXPECT_TRUE(TFormulaValue(arr.GetItems(0, 0)).IsNumber());
  EXPECT_TRUE(Array(1, 1, 20, 1, 20, 1).IsNumber());
  EXPECT_TRUE(Intersect(20, 1, 20, 1).IsDateTime());
}

TEST_F(AggregatorsTest, WholeSheetUnderTheArrayAggregatorIsRefused) {
  // A1:XFD1048576 would be 17 billion elements.
  EXPECT_EQ(Array(1, 1, 1, 1, 1048576, 16384), TFormulaValue(TZozFormulaErrorValue::ErrNum));
  // Just above the limit: 16 whole columns and one row more.
  EXPECT_EQ(Array(1, 1, 1, 1, 1025, 16384), TFormulaValue(TZozFormulaErrorValue::ErrNum));
}

TEST_F(AggregatorsTest, ImplicitIntersectionUsesTheFormulasRowAndColumn) {
  H.Info.Row = 4;  // C5
  H.Info.Col = 2;
  EXPECT_EQ(Intersect(1, 1, 10, 1), TFormulaValue(501.0));
  EXPECT_EQ(Intersect(3, 1, 3, 6), TFormulaValue(303.0));
  EXPECT_EQ(Intersect(1, 1, 2, 2), ValueErr);
  // A block of rows and columns gives the cell at the formula's row and column.
  EXPECT_EQ(Intersect(4, 2, 6, 4), TFormulaValue(503.0));
  EXPECT_EQ(Intersect(4, 4, 6, 6), ValueErr);
  EXPECT_EQ(Intersect(7, 1, 10, 1), ValueErr);
  EXPECT_EQ(Intersect(0, 1, 2, 1), ValueErr);
  // The evaluation offset of a shared formula moves the formula's row.
  H.Info.RowOfs = 2;
  EXPECT_EQ(Intersect(1, 1, 10, 1), TFormulaValue(701.0));
  EXPECT_EQ(TErr2Aggregate::Instance().Agg(H.Info, UString(), 1, 2, 1, 1, 1, 1, H.State, TCalcStack()), ValueErr);
}

TEST_F(AggregatorsTest, UdfAggregatorKeepsTheReference) {
  const TFormulaValue v = TUdfAggregate::Instance().Agg(H.Info, u"Book2.xlsx", 1, 2, 1, 1, 3, 4, H.State, TCalcStack());
  ASSERT_TRUE(v.IsRange3D());
  const TXls3DRange r = v.AsRange3D();
  EXPECT_EQ(r.Sheet2, 2);
  EXPECT_EQ(r.Bottom, 3);
  EXPECT_EQ(r.Right, 4);
  EXPECT_EQ(H.Xls.CellReads, 0);
  EXPECT_EQ(TUdfAggregate::Instance().AggValues(1.0, 2.0, false),
            TFormulaValue(TZozFormulaErrorValue::ErrNA));
}

TEST(AggregatorUnionTest, LayoutOfTwoOperands) {
  auto col = [](int32_t n, int32_t base) {
    auto data = std::make_shared<TFormulaValueArray>();
    for (int32_t i = 0; i < n; ++i) data->push_back({TSingleFormulaValue(base + i)});
    return TFormulaValue(data);
  };
  struct Case {
    TFormulaValue left, right;
    TFormulaValue expected;
  };
  const Case cases[] = {
      {1.0, 2.0, ArrayValue({{1}, {2}})},
      {col(3, 1), col(3, 10), ArrayValue({{1, 10}, {2, 11}, {3, 12}})},
      {ArrayValue({{1, 2, 3}}), ArrayValue({{4, 5, 6}}), ArrayValue({{1, 2, 3, 4, 5, 6}})},
      {ArrayValue({{1, 2, 3}}), ArrayValue({{4, 5, 6}, {7, 8, 9}}),
       ArrayValue({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})},
      {col(3, 1), ArrayValue({{4, 5}}), ArrayValue({{1}, {2}, {3}, {4}, {5}})},
      {ArrayValue({{1, 2, 3}, {4, 5, 6}}), ArrayValue({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5},
                                                      {1, 2, 3, 4, 5}}),
       ValueErr},
      {1.0, col(3, 10), ArrayValue({{1}, {10}, {11}, {12}})},
      {ArrayValue({{1, 2}, {3, 4}}), 5.0, ValueErr},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(TArrayAggregate::Instance().AggValues(cases[i].right, cases[i].left, false),
              cases[i].expected)
        << "case " << i;
  EXPECT_EQ(TErr2Aggregate::Instance().AggValues(1.0, 2.0, false), ValueErr);
}

TEST(AverageValueTest, CombinationsAndOverflow) {
  EXPECT_EQ(TAverageValueOps::Mult(TAverageValue::Create(0, 0), TAverageValue::Create(5, 2)),
            TAverageValue::Create(5, 2));
  EXPECT_EQ(TAverageValueOps::Mult(TAverageValue::Create(3, 1), TAverageValue::Create(5, 2)),
            TAverageValue::Create(15, 3));
  EXPECT_EQ(TAverageValueOps::Add(TAverageValue::Create(3, 1), TAverageValue::Create(5, 2)),
            TAverageValue::Create(8, 3));
  EXPECT_THROW(TAverageValueOps::Add(TAverageValue::Create(0, std::numeric_limits<int64_t>::max()),
                                     TAverageValue::Create(0, 1)),
               EMathError);
}

} }  // namespace
}  // namespace dedodiv
