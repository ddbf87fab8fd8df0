// The cell list's reads for the formula engine with recalculation, and
// formula texts evaluated in the context of a cell: formulas are calculated
// on demand, what-if input cells read as their substituted values, nested
// subtotals are skipped, and evaluating or offsetting a text leaves the
// sheet as it was.

#include <gtest/gtest.h>

#include <memory>

#include "model_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/fake_workbook.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/cell_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TSheetCells;
using testing_support::XlsErrorOf;

// A one-sheet workbook whose cells are a real cell list: the engine reads
// them back through the list's recalculating read.
class TListBook : public testing_support::TFakeWorkbook {
 public:
  TListBook() : TFakeWorkbook({u"Data"}) {}
  TSheetCells Sheet;
  TCellList& Cells = Sheet.Cells;

  TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                   TCalcState& calcState, TCalcStack calcStack) override {
    return Cells.GetValueAndRecalc(sheet - 1, row - 1, col - 1, positionHint + 1, this, calcState, calcStack);
  }
  // A formula cell at the 0-based cell, not calculated yet.
  void Formula(int32_t row, int32_t col, const UString& text) {
    TFormulaConvertTextToInternal parser(this, 1, true, text, true);
    parser.Parse();
    auto record = std::make_unique<TFormulaRecord>(row, col, TXlsCellRange::Null(), parser.GetTokens(), nullptr,
                                                   TSingleFormulaValue(), 0, false, 0, false);
    record->NotRecalculated();
    Cells.AddRecord(TCell::Create(col, 0, record.release()), row);
  }
};

class CellListRecalc : public ::testing::Test {
 protected:
  CellListRecalc() {
    Book.Cells.SetValue(0, 0, 2.0, -1);  // A1
    Book.Cells.SetValue(1, 0, 5.0, -1);  // A2
    Book.Formula(0, 1, u"=A1*3");        // B1
  }
  TCellValue Read(int32_t row, int32_t col) {
    return Book.Cells.GetValueAndRecalc(0, row, col, 0, &Book, State, TCalcStack::Create());
  }
  TListBook Book;
  TCalcState State;
};

TEST_F(CellListRecalc, FormulasAreCalculatedWhenRead) {
  EXPECT_EQ(Read(0, 1), TCellValue::Create(6.0));
  EXPECT_EQ(Book.Cells.FormulaAt(0, 1)->FormulaValue().AsNumber(), 6.0) << "the result is stored";
  TCellValueType kind;
  TZozFormulaErrorValue error;
  EXPECT_EQ(Book.Cells.GetNumericValueAndRecalc(0, 0, 1, 2, &Book, State, TCalcStack::Create(), kind, error), 6.0);
  EXPECT_EQ(kind, TCellValueType::Number);

  // Beyond the rows held: empty, no error; outside the sheet: refused.
  EXPECT_TRUE(Read(5000, 3).IsEmpty());
  EXPECT_EQ(Book.Cells.GetNumericValueAndRecalc(0, 5000, 3, 0, &Book, State, TCalcStack::Create(), kind, error), 0);
  EXPECT_EQ(kind, TCellValueType::Empty);
  EXPECT_EQ(error, NoZozError());
  EXPECT_EQ(XlsErrorOf([&] { Read(-1, 0); }), TXlsErr::ErrInvalidRow);
  EXPECT_EQ(XlsErrorOf([&] { Read(0, -1); }), TXlsErr::ErrInvalidCol);
}

TEST_F(CellListRecalc, WhatIfInputCellsReadAsTheirSubstitutedValues) {
  EXPECT_EQ(Read(0, 1), TCellValue::Create(6.0));
  // A1 is the row input cell of the table being evaluated at (sheet 1, 7, 7).
  State.WhatIfRow = 7;
  State.WhatIfCol = 7;
  State.WhatIfSheet = 1;
  State.TableRowCell = TOne3DCellRef{1, 1, 1};
  State.TableRowValue = TCellValue::Create(10.0);
  EXPECT_EQ(Read(0, 0), TCellValue::Create(10.0));
  // The formula reading it gives its what-if result, in both reads; what was
  // calculated for the position is dropped at once, so the formula's own
  // result is what the next reader sees.
  Book.Cells.FormulaCache().CleanFlags();
  EXPECT_EQ(Read(0, 1), TCellValue::Create(30.0));
  EXPECT_EQ(TCellValue(Book.Cells.FormulaAt(0, 1)->WhatIfFormulaValue()), TCellValue::Create(6.0));
  Book.Cells.FormulaCache().CleanFlags();
  TCellValueType kind;
  TZozFormulaErrorValue error;
  EXPECT_EQ(Book.Cells.GetNumericValueAndRecalc(0, 0, 1, 0, &Book, State, TCalcStack::Create(), kind, error), 30.0);
  EXPECT_EQ(TCellValue(Book.Cells.FormulaAt(0, 1)->WhatIfFormulaValue()), TCellValue::Create(6.0));
  State.WhatIfRow = 0;
  Book.Cells.FormulaCache().CleanFlags();
  EXPECT_EQ(Read(0, 1), TCellValue::Create(6.0));
}

TEST_F(CellListRecalc, ASubtotalInsideASubtotalReadsEmpty) {
  Book.Formula(2, 0, u"=SUBTOTAL(9,A1:A2)");  // A3
  State.InSubTotal = true;
  EXPECT_TRUE(Read(2, 0).IsEmpty());
  TCellValueType kind;
  TZozFormulaErrorValue error;
  EXPECT_EQ(Book.Cells.GetNumericValueAndRecalc(0, 2, 0, 0, &Book, State, TCalcStack::Create(), kind, error), 0);
  EXPECT_EQ(kind, TCellValueType::Empty);
  // Other formulas still count inside a subtotal, and the state is kept.
  EXPECT_EQ(Read(0, 1), TCellValue::Create(6.0));
  EXPECT_TRUE(State.InSubTotal);
}

TEST_F(CellListRecalc, TextsAreEvaluatedAtTheCellWithoutChangingTheSheet) {
  const int32_t rows = Book.Cells.Count();
  const TFormulaRecord* first = Book.Cells.FormulaCache().FirstFormula();
  EXPECT_EQ(Book.Cells.CalcExpression(&Book, 1, 9, 9, u"=1+1", false), TCellValue::Create(2.0));
  EXPECT_TRUE(Book.Cells.CalcExpression(&Book, 1, 9, 9, u"", false).IsEmpty());
  // A1 as written, or as written for A1 and read in A2 (row 2, column 1).
  EXPECT_EQ(Book.Cells.CalcExpression(&Book, 1, 2, 1, u"=A1*10", false), TCellValue::Create(20.0));
  EXPECT_EQ(Book.Cells.CalcExpression(&Book, 1, 2, 1, u"=A1*10", true), TCellValue::Create(50.0));
  EXPECT_EQ(Book.Cells.CalcExpression(&Book, 1, 2, 1, u"=B1+1", false), TCellValue::Create(7.0));
  EXPECT_EQ(Book.Cells.Count(), rows);
  EXPECT_EQ(Book.Cells.FormulaCache().FirstFormula(), first);
  EXPECT_EQ(Book.Cells.FormulaCache().LastFormula(), first);

  EXPECT_EQ(Book.Cells.OffsetRelativeFormula(&Book, 1, 3, 2, u"=A1+$B$1+SUM(A1:B2)"), u"=B3+$B$1+SUM(B3:C4)");
  EXPECT_EQ(Book.Cells.OffsetRelativeFormula(&Book, 1, 3, 2, u""), u"");
  EXPECT_THROW(Book.Cells.CalcExpression(&Book, 1, 1, 1, u"=1+", false), EDedoDivException);
}

TEST_F(CellListRecalc, TextsStandForRanges) {
  std::vector<TCellAddressRange> r = Book.Cells.CalcRange(&Book, 1, 1, 1, u"=A1:B2", false);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].TopLeft(), TCellAddress::Create(u"Data", 1, 1, false, false));
  EXPECT_EQ(r[0].BottomRight(), TCellAddress::Create(u"Data", 2, 2, false, false));
  // One cell is a range of one cell; relative text moves with the cell.
  r = Book.Cells.CalcRange(&Book, 1, 3, 2, u"=A1", true);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].TopLeft(), TCellAddress::Create(u"Data", 3, 2, false, false));
  EXPECT_EQ(r[0].BottomRight(), r[0].TopLeft());
  EXPECT_TRUE(Book.Cells.CalcRange(&Book, 1, 1, 1, u"=1+1", false).empty());
  EXPECT_TRUE(Book.Cells.CalcRange(&Book, 1, 1, 1, u"", false).empty());
}

} }  // namespace
}  // namespace dedodiv
