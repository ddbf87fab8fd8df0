// Array formulas and what-if tables in the cell store: the block of pointer
// cells, the ARRAY or TABLE record at the anchor, the spans and texts the
// cells report, the table look-up evaluation uses, and the refusals.

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/formula_record_factory.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/model/model_test_support.h"
#include "tests/spreadsheet/formula/fake_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TSheetCells;
using testing_support::XlsErrorOf;

class CellListArrays : public ::testing::Test {
 protected:
  TSheetCells S;
  TCellList& Cells = S.Cells;
};

TEST_F(CellListArrays, AnArrayIsABlockOfPointersWithItsTokensAtTheAnchor) {
  Cells.AddArrayFmlaFromTokens(
      1, 1, std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TIntDataToken(7)}),
      TFormulaSpan::Create(2, 3, true), 0);
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 3; ++c) {
      const TFormulaRecord* f = Cells.FormulaAt(r, c);
      ASSERT_NE(f, nullptr);
      const auto* e = dynamic_cast<const TExp_Token*>(f->GetData()->GetToken(0));
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Row, 1);
      EXPECT_EQ(e->Col, 1);
      EXPECT_EQ(f->GetSpan(&Cells), TFormulaSpan::Create(2, 3, r == 1 && c == 1));
    }
  EXPECT_EQ(Cells.ArrayFormula(1, 1)->Count(), 1);
  TArrayRecord* a = nullptr;
  EXPECT_FALSE(Cells.FoundArrayFormula(2, 2, a));
  EXPECT_EQ(XlsErrorOf([&] { Cells.ArrayFormula(2, 2); }), TXlsErr::ErrBadFormula);
  Cells.SetValue(5, 5, TCellValue(1.0), -1);
  EXPECT_EQ(XlsErrorOf([&] { Cells.ArrayFormula(5, 5); }), TXlsErr::ErrShrFmlaNotFound);
  // The cells report the array's formula text and their place in it.
  const TFormula inner = Cells.GetValue(2, 3).AsFormula();
  EXPECT_EQ(inner.Text(), u"{=7}");
  EXPECT_FALSE(inner.Span.IsTopLeft());
}

TEST_F(CellListArrays, WhatIfTablesWithOneOrTwoInputs) {
  struct Case {
    const char16_t* Text;
    int32_t Flags;
    bool Row, Col;  // which inputs GetTable reports
  } cases[] = {
      {u"{=TABLE(B8,B9)}", TTableRecord::Has2EntriesBit, true, true},
      {u"{=TABLE(B8,)}", TTableRecord::CellInputIsRowBit, true, false},
      {u"{=TABLE(,B9)}", 0, false, true},
  };
  for (const Case& c : cases) {
    TSheetCells s;
    // C3:D5 as the workbook API hands it over: the anchor with the table's span.
    s.Cells.SetValueWithArrays(2, 2, TCellValue(TFormula::Create(c.Text, TSingleFormulaValue(), TFormulaSpan::Create(3, 2, true))), -1);
    TTableRecord* t = s.Cells.TableFormula(2, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->OptionFlags, c.Flags);
    EXPECT_EQ(dynamic_cast<TTableToken*>(s.Cells.FormulaAt(4, 3)->GetData()->GetToken(0))->Row, 2);
    TCellAddress rowInput, colInput;
    const TXlsCellRange range = s.Cells.GetTable(2, 2, rowInput, colInput);
    EXPECT_EQ((std::vector<int32_t>{range.Top, range.Left, range.Bottom, range.Right}),
              (std::vector<int32_t>{3, 3, 5, 4}));
    EXPECT_EQ(rowInput.HasValue(), c.Row);
    EXPECT_EQ(colInput.HasValue(), c.Col);
    if (c.Row) {
      EXPECT_EQ(rowInput.Row(), 8);
    }
    if (c.Col) {
      EXPECT_EQ(colInput.Row(), 9);
    }
    EXPECT_EQ(s.Cells.GetValue(3, 3).AsFormula().Text(), c.Text);
    TCellAddress r2, c2;
    EXPECT_FALSE(s.Cells.GetTable(3, 3, r2, c2).HasValue);  // only the anchor holds the table
  }
}

TEST_F(CellListArrays, LoadedArrayAndTableRecordsNeedTheFormulaBeforeThem) {
  EXPECT_EQ(XlsErrorOf([] { TCellList::AttachTable(nullptr, std::make_unique<TTableRecord>()); }),
            TXlsErr::ErrExcelInvalid);
  TFormulaRecord f(0, 0, TXlsCellRange(), nullptr, nullptr, TSingleFormulaValue(), 0, false, 0, false);
  TCellList::AttachTable(&f, std::make_unique<TTableRecord>());
  EXPECT_NE(f.TableRecord(), nullptr);
}

TEST(CellListFormulas, FormulaTextBecomesAFormulaRecordOnceTheBuilderIsRegistered) {
  testing_support::TFakeWorkbook book;
  TWorkbookGlobals globals(&book);
  TCellList cells(&globals);
  TFormulaRecordBuilder previous = SetFormulaRecordBuilder(nullptr);
  TFormulaRecord::RegisterFormulaRecordBuilder();
  cells.SetValue(4, 2, TCellValue(TFormula::Create(u"=A1*( 2+B5)", TSingleFormulaValue(3.0))), -1);
  SetFormulaRecordBuilder(std::move(previous));
  const TFormula f = cells.GetValue(4, 2).AsFormula();
  EXPECT_EQ(f.Text(), u"=A1*( 2+B5)");
  EXPECT_DOUBLE_EQ(f.FormulaResult().AsNumber(), 3.0);
  ASSERT_NE(cells.FormulaAt(4, 2), nullptr);
  EXPECT_EQ(cells.FormulaAt(4, 2)->Row(), 4);
}

TEST(CellListFormulas, AColumnInsertedBeforeThemMovesFormulaCellsAndTheirReferences) {
  testing_support::TFakeWorkbook book;
  TWorkbookGlobals globals(&book);
  TCellList cells(&globals);
  TFormulaRecordBuilder previous = SetFormulaRecordBuilder(nullptr);
  TFormulaRecord::RegisterFormulaRecordBuilder();
  cells.SetValue(4, 2, TCellValue(TFormula::Create(u"=A1+D1*$D$2")), -1);
  SetFormulaRecordBuilder(std::move(previous));
  TSheetInfo info(0, 0, 0, &globals, &globals, nullptr, nullptr, false);
  cells.InsertAndCopyRange(TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), TZozInsertMode::ShiftColRight, 0, 1,
                           0, 1, TRangeCopyMode::None, &info);
  ASSERT_EQ(cells.FormulaAt(4, 2), nullptr);
  ASSERT_NE(cells.FormulaAt(4, 3), nullptr);
  EXPECT_EQ(cells.FormulaAt(4, 3)->Col(), 3);
  EXPECT_EQ(cells.GetValue(4, 3).AsFormula().Text(), u"=A1+E1*$E$2");
}

} }  // namespace
}  // namespace dedodiv
