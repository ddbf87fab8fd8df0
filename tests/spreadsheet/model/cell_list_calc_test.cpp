// Statistics and value lists of cell ranges: only numbers count, ranges are
// 1-based and clipped to the rows held, and repeated values are found with
// texts compared ignoring case; the comparer orders kinds before values.

#include "spreadsheet/model/cell_list_calc.h"

#include <gtest/gtest.h>

#include "model_test_support.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/cell_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFormulaDouble;
using testing_support::TSheetCells;

TXlsCellRange R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

// A formula cell that shows its cached result.
class TCachedFormula : public TFormulaDouble {
 public:
  TCachedFormula(UString text, TCellValue cached) : TFormulaDouble(std::move(text)) { Cached = std::move(cached); }
  TCellValue GetValue(const IRecordCells*) const override {
    TFormula f = TFormula::Create(Text);
    f.FFormulaResult = Cached.ToSingleFormulaValue();
    return TCellValue(f);
  }
};

class CellListCalc : public ::testing::Test {
 protected:
  TSheetCells S;
  TCellList& Cells = S.Cells;
  void Set(int32_t row, int32_t col, const TCellValue& v) { Cells.SetValue(row, col, v, -1); }
};

TEST_F(CellListCalc, StatisticsCountOnlyNumbersWithinTheRangesHeld) {
  // A1:A4 = 3, "7", TRUE, -2; B2 = 10; C1 = 100 (outside).
  Set(0, 0, TCellValue::Create(3.0));
  Set(1, 0, TCellValue::Create(UString(u"7")));
  Set(2, 0, TCellValue::Create(true));
  Set(3, 0, TCellValue::Create(-2.0));
  Set(1, 1, TCellValue::Create(10.0));
  Set(0, 2, TCellValue::Create(100.0));
  double min, max, sum;
  int64_t count;
  // Rows past the list's end are no error; a null range is skipped.
  Cells.GetRangeStatistics({R(1, 1, 100, 2), TXlsCellRange::Null()}, min, max, count, sum);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sum, 11);
  EXPECT_EQ(min, -2);
  EXPECT_EQ(max, 10);
  // A cell inside two ranges counts twice.
  Cells.GetRangeStatistics({R(2, 2, 2, 2), R(1, 1, 2, 2)}, min, max, count, sum);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sum, 23);
  // Only text and booleans: all four are 0.
  Cells.GetRangeStatistics({R(2, 1, 3, 1)}, min, max, count, sum);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 0);
  // The first number starts min and max, also when it is above 0.
  Cells.GetRangeStatistics({R(1, 3, 1, 3)}, min, max, count, sum);
  EXPECT_EQ(min, 100);
  EXPECT_EQ(max, 100);
}

TEST_F(CellListCalc, RepeatedValuesIgnoreCaseAndFormulasShowTheirResults) {
  // A1:A6 = "x", "X", 1, <blank>, "x", =1+0 (cached 1); B1 = "y".
  Set(0, 0, TCellValue::Create(UString(u"x")));
  Set(1, 0, TCellValue::Create(UString(u"X")));
  Set(2, 0, TCellValue::Create(1.0));
  Cells.AddRecord(TCell::CreateBlank(0, 0), 3);
  Set(4, 0, TCellValue::Create(UString(u"x")));
  Cells.AddRecord(TCell::Create(0, 0, new TCachedFormula(u"=1+0", TCellValue::Create(1.0))), 5);
  Set(0, 1, TCellValue::Create(UString(u"y")));

  std::vector<double> values;
  std::vector<TCellRowAndCol> repeated;
  double sum = -1;
  Cells.GetListOfValues({R(1, 1, 6, 2)}, &values, &repeated, sum);
  EXPECT_EQ(sum, 2);
  EXPECT_EQ(values, (std::vector<double>{1, 1}));
  // The first "x" and the "X" when the second is met, then the third "x"
  // alone; the number 1 and the formula's 1.
  const std::vector<TCellRowAndCol> expected = {{0, 0}, {1, 0}, {4, 0}, {2, 0}, {5, 0}};
  EXPECT_EQ(repeated, expected);

  // Without a set only cells whose numeric value is a number count (this
  // formula double has none).
  values.clear();
  Cells.GetListOfValues({R(1, 1, 6, 2)}, &values, nullptr, sum);
  EXPECT_EQ(values, (std::vector<double>{1}));
  EXPECT_EQ(sum, 1);
}

TEST_F(CellListCalc, WhatIfInputCellsReadTheSubstitutedValues) {
  // Sheet 2 (0-based 1): A1 = 5, B1 holds a formula, D1 = "d".
  Set(0, 0, TCellValue::Create(5.0));
  Cells.AddRecord(TCell::Create(1, 0, new TCachedFormula(u"=A1*2", TCellValue::Create(10.0))), 0);
  Set(0, 3, TCellValue::Create(UString(u"d")));
  TCalcState state;
  state.TableRowCell = TOne3DCellRef{2, 1, 2};  // B1, 1-based
  state.TableColCell = TOne3DCellRef{2, 1, 1};  // A1
  state.TableRowValue = TCellValue::Create(UString(u"row"));
  state.TableColValue = TCellValue::Create(7.0);

  // No table being evaluated: the stored values.
  EXPECT_EQ(Cells.GetValueNoRecalc(1, 0, 0, 0, state).AsNumber(), 5);
  EXPECT_TRUE(Cells.GetValueNoRecalc(1, 0, 1, 0, state).IsFormula());
  state.WhatIfRow = 1;
  EXPECT_EQ(Cells.GetValueNoRecalc(1, 0, 1, 0, state).AsString().ToString(), u"row") << "also over a formula";
  EXPECT_EQ(Cells.GetValueNoRecalc(1, 0, 0, 0, state).AsNumber(), 7);
  EXPECT_EQ(Cells.GetValueNoRecalc(0, 0, 0, 0, state).AsNumber(), 5) << "another sheet's A1";
  // A position hint that is right, wrong or out of the row finds the cell.
  for (int32_t hint : {3, 1, 2, 9})
    EXPECT_EQ(Cells.GetValueNoRecalc(1, 0, 3, hint, state).AsString().ToString(), u"d") << hint;
  // Missing cells and rows past the end read Empty; outside the sheet raises.
  EXPECT_TRUE(Cells.GetValueNoRecalc(1, 0, 2, 0, state).IsEmpty());
  EXPECT_TRUE(Cells.GetValueNoRecalc(1, 5000, 0, 0, state).IsEmpty());
  EXPECT_EQ(testing_support::XlsErrorOf([&] { Cells.GetValueNoRecalc(1, -1, 0, 0, state); }), TXlsErr::ErrInvalidRow);
  EXPECT_EQ(testing_support::XlsErrorOf([&] { Cells.GetValueNoRecalc(1, 0, -1, 0, state); }), TXlsErr::ErrInvalidCol);
}

TEST(ObjectCaseInsensitiveComparer, OrdersKindsThenValues) {
  const auto& c = TObjectCaseInsensitiveComparer::Instance();
  const TCellValue text = TCellValue::Create(UString(u"abc"));
  const TCellValue upper = TCellValue::Create(UString(u"ABC"));
  struct Case {
    TCellValue a, b;
    int32_t order;
    bool equal;
  };
  const Case cases[] = {
      {text, upper, 0, true},
      {TCellValue::Create(UString(u"abd")), upper, 1, false},
      {TCellValue::Create(1.0), text, -1, false},  // numbers before texts
      {TCellValue::Create(2.0), TCellValue::Create(1.0), 1, false},
      {TCellValue::Create(false), TCellValue::Create(true), -1, false},
      {TCellValue::Create(TZozFormulaErrorValue::ErrNA), TCellValue::Create(TZozFormulaErrorValue::ErrDiv0), 1,
       false},
      {TCellValue::Empty(), TCellValue::Empty(), 0, true},
      {TCellValue::Empty(), TCellValue::Create(0.0), -1, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.Compare(k.a, k.b), k.order);
    EXPECT_EQ(c.Compare(k.b, k.a), -k.order);
    EXPECT_EQ(c.Equals(k.a, k.b), k.equal);
  }
  EXPECT_EQ(c.GetHashCode(text), c.GetHashCode(upper));
}

} }  // namespace
}  // namespace dedodiv
