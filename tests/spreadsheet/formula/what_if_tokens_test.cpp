// What-if table tokens over a fake workbook whose cell reads honour the
// substitution of the calculation state: two-input, row-input and
// column-input tables, indirect dependencies, and the error cases.

#include <gtest/gtest.h>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::MakeList;
using testing_support::TSumPairToken;

// Reads of the input cells give the substituted values while a what-if
// state is active; formula cells are then recalculated on every read.
class TWhatIfWorkbook : public testing_support::TFakeWorkbook {
 public:
  TXlsCellRange GetWhatIfTable(int32_t, int32_t row, int32_t col, TCellAddress& rowInput,
                               TCellAddress& colInput) const override {
    rowInput = RowInput;
    colInput = ColInput;
    if (row < Range.Top || row > Range.Bottom || col < Range.Left || col > Range.Right) return TXlsCellRange();
    return Range;
  }
  TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t hint, TCalcState& state,
                                   TCalcStack stack) override {
    if (state.WhatIfRow <= 0) return TFakeWorkbook::GetCellValueAndRecalc(sheet, row, col, hint, state, stack);
    if (state.TableRowCell.IsCell(sheet, row, col)) return state.TableRowValue;
    if (state.TableColCell.IsCell(sheet, row, col)) return state.TableColValue;
    ClearResults();
    TCellValue v = TFakeWorkbook::GetCellValueAndRecalc(sheet, row, col, hint, state, stack);
    ClearResults();
    return v;
  }

  TXlsCellRange Range;
  TCellAddress RowInput;
  TCellAddress ColInput;
};

// 1-based cell reference as a token.
TBaseParsedToken* Cell(int32_t row, int32_t col) {
  const TAddress a{nullptr, UString(), 1, row, col};
  return new testing_support::TTestRefToken({a, a});
}

class WhatIfTokensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Xls.Range = TXlsCellRange::Create(3, 3, 5, 4);  // C3:D5
    Xls.SetCell(1, 8, 2, TCellValue(1.0));           // B8, the row input
    Xls.SetCell(1, 9, 2, TCellValue(2.0));           // B9, the column input
    // C9 = B9 + B9, so formulas that use C9 depend on B9 indirectly.
    Xls.SetFormula(1, 9, 3, MakeList({Cell(9, 2), Cell(9, 2), &TSumPairToken::Instance()}));
  }
  // The value of the table's result cell (1-based) whose first result cell is C3.
  TFormulaValue Result(int32_t row, int32_t col, int32_t anchor = 2) {
    TWorkbookInfo info(&Xls, 1, row - 1, col - 1, 1, 1, 0, 0, false);
    auto list = MakeList({new TTableToken(anchor, anchor)});
    return list->EvaluateAll(info, State, TCalcStack::Create());
  }
  double Own(int32_t row, int32_t col) {
    return Xls.GetCellValueAndRecalc(1, row, col, -1, State, TCalcStack::Create()).ToFormulaValue().AsNumber();
  }

  TWhatIfWorkbook Xls;
  TCalcState State;
};

TEST_F(WhatIfTokensTest, TwoInputTableReadsTheCornerFormula) {
  Xls.RowInput = TCellAddress::Create(8, 2);
  Xls.ColInput = TCellAddress::Create(9, 2);
  Xls.SetFormula(1, 2, 2, MakeList({Cell(8, 2), Cell(9, 3), &TSumPairToken::Instance()}));  // B2 = B8 + C9
  Xls.SetCell(1, 2, 4, TCellValue(5.0));  // D2, row input value of column D
  Xls.SetCell(1, 4, 2, TCellValue(7.0));  // B4, column input value of row 4
  const TFormulaValue r = Result(4, 4);
  ASSERT_TRUE(r.IsNumber());
  EXPECT_EQ(r.AsNumber(), 5.0 + 2 * 7.0);
  // Nothing outside the evaluation saw the substitution.
  EXPECT_EQ(State.WhatIfRow, 0);
  EXPECT_EQ(Own(2, 2), 1.0 + 2 * 2.0);
  EXPECT_EQ(Own(9, 3), 4.0);
  EXPECT_EQ(Own(8, 2), 1.0);
}

TEST_F(WhatIfTokensTest, OneInputTablesReadTheirFormulaRowOrColumn) {
  // Column input only: formulas in C2:D2, input values in B3:B5.
  Xls.ColInput = TCellAddress::Create(9, 2);
  Xls.SetFormula(1, 2, 3, MakeList({Cell(9, 3), Cell(9, 2), &TSumPairToken::Instance()}));  // C2 = C9 + B9
  Xls.SetCell(1, 4, 2, TCellValue(10.0));  // B4
  EXPECT_EQ(Result(4, 3).AsNumber(), 30.0);

  // Row input only: formulas in B3:B5, input values in C2:D2.
  Xls.ColInput = TCellAddress();
  Xls.RowInput = TCellAddress::Create(8, 2);
  Xls.SetFormula(1, 5, 2, MakeList({Cell(8, 2), Cell(8, 2), &TSumPairToken::Instance()}));  // B5 = B8 + B8
  Xls.SetCell(1, 2, 4, TCellValue(6.0));  // D2
  EXPECT_EQ(Result(5, 4).AsNumber(), 12.0);
}

TEST_F(WhatIfTokensTest, MissingTablesAndObjectTokensGiveErrors) {
  EXPECT_EQ(Result(4, 4, 20).AsError(), TZozFormulaErrorValue::ErrNA) << "no table at the token's anchor";
  Xls.Range = TXlsCellRange::Create(0, 3, 5, 4);
  EXPECT_EQ(Result(4, 4).AsError(), TZozFormulaErrorValue::ErrRef) << "range starting at row 0";

  TWorkbookInfo noBook(nullptr, 1, 3, 3, 1, 1, 0, 0, false);
  auto list = MakeList({new TTableToken(2, 2)});
  EXPECT_EQ(list->EvaluateAll(noBook, State, TCalcStack::Create()).AsError(), TZozFormulaErrorValue::ErrNA);
  auto object = MakeList({new TTableObjToken(0, 0)});
  TWorkbookInfo info(&Xls, 1, 0, 0, 1, 1, 0, 0, false);
  EXPECT_EQ(object->EvaluateAll(info, State, TCalcStack::Create()).AsError(), TZozFormulaErrorValue::ErrNA);
}

TEST_F(WhatIfTokensTest, SameComparesClassAndAnchor) {
  TTableToken a(2, 3);
  TTableToken b(2, 3);
  TTableToken c(3, 2);
  TTableObjToken o(2, 3);
  EXPECT_TRUE(a.Same(&b));
  EXPECT_FALSE(a.Same(&c));
  EXPECT_FALSE(a.Same(&o));
  std::unique_ptr<TBaseParsedToken> copy(a.Clone());
  EXPECT_TRUE(a.Same(copy.get()));
}

} }  // namespace
}  // namespace dedodiv
