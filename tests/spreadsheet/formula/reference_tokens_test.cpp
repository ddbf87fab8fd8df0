// Cell, area, 3-D and relative-offset references: what they read in value
// context, the addresses they give in reference context, #REF! for invalid
// ones, and the editing operations of reference shifting.

#include "spreadsheet/formula/reference_tokens.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/aggregate.h"
#include "tests/spreadsheet/formula/operand_helpers.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;

const TFormulaValue RefErr(TZozFormulaErrorValue::ErrRef);

class ReferenceTokensTest : public ::testing::Test {
 protected:
  ReferenceTokensTest() {
    H.Xls.Sheets = {u"Sheet1", u"Sheet2", u"Sheet3"};
    for (int32_t s = 1; s <= 3; ++s)
      for (int32_t r = 1; r <= 10; ++r)
        for (int32_t c = 1; c <= 4; ++c) H.Xls.SetCell(s, r, c, TCellValue(s * 1000 + r * 10 + c));
    H.Xls.SetCell(1, 1048576, 1, TCellValue(u"last"));
  }
  TFormulaValue Value(TBaseParsedToken* token) {
    auto list = MakeList({token});
    return h().Evaluate(*list);
  }
  TFormulaValue Ref(TBaseParsedToken* token) {
    auto list = MakeList({token});
    return list->EvaluateAllRef(H.Info, H.State, TCalcStack());
  }
  TEvalHarness& h() { return H; }
  TEvalHarness H;
};

TEST_F(ReferenceTokensTest, PlainCellMovesOnlyWhenRelative) {
  TRefToken rel(Ptg::Ref, 2, 0, false, false);
  TRefToken abs(Ptg::Ref, 2, 0, true, true);
  H.Info.RowOfs = 2;
  EXPECT_EQ(TRefTokens::EvaluateCell(rel, H.Info, TErr2Aggregate::Instance(), H.State, TCalcStack()),
            TFormulaValue(1051.0));
  EXPECT_EQ(TRefTokens::EvaluateCell(abs, H.Info, TErr2Aggregate::Instance(), H.State, TCalcStack()),
            TFormulaValue(1031.0));
  EXPECT_EQ(TRefTokens::EvaluateCellRef(abs, H.Info, H.State, TCalcStack()), TFormulaValue(Cell(&H.Xls, 3, 1)));
  // Out of the sheet after the offset, or on a sheet the workbook lacks.
  TRefToken last(Ptg::Ref, TZozConsts::Max_Rows(), 0, false, false);
  EXPECT_EQ(TRefTokens::EvaluateCell(last, H.Info, TErr2Aggregate::Instance(), H.State, TCalcStack()), RefErr);
  EXPECT_EQ(TRefTokens::EvaluateCellRef(last, H.Info, H.State, TCalcStack()), RefErr);
  H.Info.SheetIndexBase1 = 4;
  EXPECT_EQ(TRefTokens::EvaluateCell(abs, H.Info, TErr2Aggregate::Instance(), H.State, TCalcStack()), RefErr);
  TRefToken err(Ptg::RefErr, 0, 0, false, false);
  H.Info.SheetIndexBase1 = 1;
  EXPECT_EQ(TRefTokens::EvaluateCell(err, H.Info, TErr2Aggregate::Instance(), H.State, TCalcStack()), RefErr);
}

TEST_F(ReferenceTokensTest, RelativeOffsetsWrapAroundTheSheet) {
  // Offset -1 seen from A1 is the last row; from A2 it is A1.
  EXPECT_EQ(Value(new TRefNToken(Ptg::RefN, -1, 0, false, false)), TFormulaValue(u"last"));
  H.Info.Row = 1;
  EXPECT_EQ(Value(new TRefNToken(Ptg::RefN, -1, 0, false, false)), TFormulaValue(1011.0));
  int32_t row = 40000, col = 200;
  TRefTokens::NormaliseOffsets(row, col, false, false, TGridSize::Grid97);
  EXPECT_EQ(row, -25536);
  EXPECT_EQ(col, -56);
  row = 40000;
  TRefTokens::NormaliseOffsets(row, col, true, true, TGridSize::Grid97);
  EXPECT_EQ(row, 40000);
  // The N constructors store the normalised offsets.
  const TRefNToken made(Ptg::RefN, 40000, 0, false, false, TGridSize::Grid97);
  EXPECT_EQ(made.Row, -25536);
  const TRefNToken madeAbs(Ptg::RefN, 40000, 0, true, false, TGridSize::Grid97);
  EXPECT_EQ(madeAbs.Row, 40000);
  const TAreaNToken area(Ptg::AreaN, 40000, 1, 200, 2, false, false, true, true, TGridSize::Grid97);
  EXPECT_EQ(area.Row1, -25536);
  EXPECT_EQ(area.Col1, -56);
  EXPECT_EQ(area.Row2, 1);
}

TEST_F(ReferenceTokensTest, AreaIsHandedToTheAggregatorWhole) {
  // In C2 an ordinary formula intersects, an array formula takes the row.
  H.Info.Row = 1;
  H.Info.Col = 2;
  EXPECT_EQ(Value(AreaRef(1, 0, 1, 3)), TFormulaValue(1023.0));
  H.Info.IsArrayFormula = true;
  EXPECT_EQ(Value(AreaRef(1, 0, 1, 3)), ArrayValue({{1021, 1022, 1023, 1024}}));
  EXPECT_EQ(Ref(AreaRef(1, 3, 0, 0)), TFormulaValue::Create(Cell(&H.Xls, 2, 4), Cell(&H.Xls, 1, 1), false));
  EXPECT_EQ(Value(new TAreaToken(Ptg::AreaErr, 0, 1, 0, 1, false, false, false, false)), RefErr);
}

TEST_F(ReferenceTokensTest, ThreeDReferences) {
  const int32_t oneToThree = H.Xls.AddExternSheet(u"Sheet1", u"Sheet3");
  const int32_t second = H.Xls.AddExternSheet(u"Sheet2", u"Sheet2");
  const int32_t own = H.Xls.AddExternSheet(u"Sheet1", u"Sheet1");
  const int32_t missing = H.Xls.AddExternSheet(u"Nope", u"Nope");
  const int32_t external = H.Xls.AddExternalExternSheet(u"Other.xlsx", u"Sheet1", u"Sheet1");

  const TFormulaValue span = Ref(new TRef3dToken(Ptg::Ref3d, oneToThree, 1, 1, false, false));
  EXPECT_EQ(span, TFormulaValue::Create(Cell(&H.Xls, 2, 2, 1), Cell(&H.Xls, 2, 2, 3), false));
  EXPECT_EQ(Ref(new TRef3dToken(Ptg::Ref3d, second, 1, 1, false, false)), TFormulaValue(Cell(&H.Xls, 2, 2, 2)));
  EXPECT_EQ(Value(new TArea3dToken(Ptg::Area3d + 32, second, 0, 0, 0, 0, false, false, false, false)),
            TFormulaValue(2011.0));
  // The evaluation offset moves a reference to the formula's own sheet only.
  H.Info.RowOfs = 1;
  EXPECT_EQ(Value(new TRef3dToken(Ptg::Ref3d, own, 0, 0, false, false)), TFormulaValue(1021.0));
  EXPECT_EQ(Value(new TRef3dToken(Ptg::Ref3d, second, 0, 0, false, false)), TFormulaValue(2011.0));
  EXPECT_EQ(Value(new TRef3dToken(Ptg::Ref3d, missing, 0, 0, false, false)), RefErr);
  EXPECT_EQ(Value(new TRef3dToken(Ptg::Ref3d, external, 0, 0, false, false)),
            TFormulaValue(TZozFormulaErrorValue::ErrNA));
  // A multi-sheet range has no single value.
  EXPECT_EQ(Value(new TArea3dToken(Ptg::Area3d, oneToThree, 0, 1, 0, 1, false, false, false, false)),
            TFormulaValue(TZozFormulaErrorValue::ErrValue));
}

TEST_F(ReferenceTokensTest, ReadsFromALinkedWorkbook) {
  TFakeWorkbook other;
  other.SetCell(1, 1, 1, TCellValue(u"there"));
  H.Xls.LinkWorkbook(u"Other.xlsx", &other);
  const int32_t external = H.Xls.AddExternalExternSheet(u"Other.xlsx", u"Sheet1", u"Sheet1");
  EXPECT_EQ(Value(new TRef3dToken(Ptg::Ref3d, external, 0, 0, false, false)), TFormulaValue(u"there"));
  const TFormulaValue ref = Ref(new TRef3dToken(Ptg::Ref3d, external, 0, 0, false, false));
  ASSERT_TRUE(ref.IsCellAddress());
  EXPECT_EQ(ref.AsCellAddress()[0].Xls, &other);
  EXPECT_EQ(ref.AsCellAddress()[0].BookName, u"Other.xlsx");
  EXPECT_EQ(H.Info.Xls, &H.Xls);
}

TEST(ReferenceEditingTest, InvalidFormsKeepClassAndFields) {
  TAreaToken area(Ptg::Area + 32, 0, 1, 0, 1, false, false, false, false);
  TRefTokens::CreateInvalidRef(area);
  EXPECT_EQ(area.GetId(), 75);
  TRefTokens::CreateInvalidRef(area);
  EXPECT_EQ(area.GetId(), 75);
  EXPECT_EQ(area.Row2, 1);
  TRefNToken refN(Ptg::RefN, 0, 0, false, false);
  TRefTokens::CreateInvalidRef(refN);
  EXPECT_EQ(refN.GetId(), Ptg::RefErr);
  TArea3dNToken area3dN(Ptg::Area3d + 64, 0, 0, 1, 0, 1, false, false, false, false);
  TRefTokens::CreateInvalidRef(area3dN);
  EXPECT_EQ(area3dN.GetId(), Ptg::Area3dErr + 64);
}

TEST(ReferenceEditingTest, IncRowColChecksDeletedBlockAndBounds) {
  TRefToken token(Ptg::Ref, 0, 0, false, false);
  int32_t value = 4;
  TRefTokens::IncRowCol(token, value, 3, -2, 100, false);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(token.GetId(), Ptg::Ref);
  value = 4;
  TRefTokens::IncRowCol(token, value, 3, -2, 100, true);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(token.GetId(), Ptg::RefErr);
  TRefToken edge(Ptg::Ref, 0, 0, false, false);
  value = 99;
  TRefTokens::IncRowCol(edge, value, 0, 2, 100, false);
  EXPECT_EQ(edge.GetId(), Ptg::RefErr);
}

TEST(ReferenceEditingTest, DeletingRowsCutsAreas) {
  const int32_t last = TZozConsts::Max_Rows();
  struct Case {
    int32_t r1, r2;
    int32_t e1, e2;  // -1: the area becomes invalid
  };
  // Rows 3 to 5 deleted: Top 2, three rows.
  const Case cases[] = {{0, 9, 0, 6}, {3, 9, 2, 6}, {2, 4, -1, -1}, {0, last, 0, last}, {6, 8, 3, 5}, {0, 1, 0, 1}};
  for (const Case& c : cases) {
    TAreaToken area(Ptg::Area, c.r1, c.r2, 0, 0, false, false, false, false);
    TRefTokens::DeleteRowsArea(area, 0, -1, TXlsCellRange::Create(2, 0, 4, 0));
    if (c.e1 < 0) {
      EXPECT_EQ(area.GetId(), Ptg::AreaErr) << c.r1 << ":" << c.r2;
    } else {
      EXPECT_EQ(area.GetId(), Ptg::Area) << c.r1 << ":" << c.r2;
      EXPECT_EQ(area.Row1, c.e1) << c.r1 << ":" << c.r2;
      EXPECT_EQ(area.Row2, c.e2) << c.r1 << ":" << c.r2;
    }
  }
  // Columns B:C deleted from A1:E1 leaves A1:C1.
  TAreaToken cols(Ptg::Area, 0, 0, 0, 4, false, false, false, false);
  TRefTokens::DeleteColsArea(cols, 0, -1, TXlsCellRange::Create(0, 1, 0, 2));
  EXPECT_EQ(cols.Col2, 2);
  // Relative offsets are cut by the rows they point at: from a formula in
  // row 1, rows 4 to 10 lose rows 3 to 5 and become rows 3 to 7.
  TAreaNToken shared(Ptg::AreaN, 3, 9, 0, 0, false, false, false, false);
  TRefTokens::DeleteRowsArea(shared, 0, -1, TXlsCellRange::Create(2, 0, 4, 0));
  EXPECT_EQ(shared.GetId(), Ptg::AreaN);
  EXPECT_EQ(shared.Row1, 2);
  EXPECT_EQ(shared.Row2, 6);
  // A formula without a cell (a name) keeps its offsets.
  TAreaNToken inName(Ptg::AreaN, 3, 9, 0, 0, false, false, false, false);
  TRefTokens::DeleteRowsArea(inName, -1, -1, TXlsCellRange::Create(2, 0, 4, 0));
  EXPECT_EQ(inName.Row1, 3);
  EXPECT_EQ(inName.Row2, 9);
}

TEST(ReferenceEditingTest, UnShareAndRebase) {
  TRefNToken refN(Ptg::RefN + 64, -1, 1, false, false);
  std::unique_ptr<TRefToken> ref(TRefTokens::UnShareCell(refN, 10, 2, TGridSize::Grid2007));
  EXPECT_EQ(ref->GetId(), Ptg::Ref + 64);
  EXPECT_EQ(ref->Row, 9);
  EXPECT_EQ(ref->Col, 3);
  EXPECT_FALSE(ref->RowAbs);
  EXPECT_EQ(typeid(*ref), typeid(TRefToken));

  TAreaNToken areaN(Ptg::AreaN, -1, 0, 0, 5, false, true, true, false);
  const TAreaCoords a = TRefTokens::UnShareArea(areaN, 0, 1, TGridSize::Grid97);
  EXPECT_EQ(a.Row1, 65535);  // wraps in the grid given
  EXPECT_EQ(a.Col1, 0);
  EXPECT_EQ(a.Row2, 0);
  EXPECT_EQ(a.Col2, 6);

  TRef3dNToken ref3dN(Ptg::Ref3d, 0, 0, 0, false, false);
  EXPECT_THROW(TRefTokens::UnShareCell(ref3dN, 1, 1, TGridSize::Grid2007), EDedoDivCoreException);
  TRefToken plain(Ptg::Ref, 0, 0, false, false);
  EXPECT_THROW(TRefTokens::UnShareCell(plain, 1, 1, TGridSize::Grid2007), EDedoDivCoreException);

  TRefTokens::ArrangeRelativeRef(refN, 2, -2, TGridSize::Grid2007);
  EXPECT_EQ(refN.Row, 1);
  EXPECT_EQ(refN.Col, -1);
  TRefNToken absRow(Ptg::RefN, 5, 0, true, false);
  TRefTokens::ArrangeRelativeRef(absRow, 2, -3, TGridSize::Grid2007);
  EXPECT_EQ(absRow.Row, 5);
  EXPECT_EQ(absRow.Col, -3);
  TRefTokens::ArrangeRelativeRef(plain, 2, 2, TGridSize::Grid2007);
  EXPECT_EQ(plain.Row, 0);
  TRefTokens::ArrangeRelativeRef(areaN, 1, 0, TGridSize::Grid2007);
  EXPECT_EQ(areaN.Row1, 0);
  EXPECT_EQ(areaN.Row2, 0);

  // The same through the token classes' own operations.
  std::unique_ptr<TBaseParsedToken> viaToken(
      TRefNToken(Ptg::RefN + 64, -1, 1, false, false).UnShare(10, 2, TGridSize::Grid2007));
  EXPECT_TRUE(viaToken->Same(ref.get()));
  std::unique_ptr<TBaseParsedToken> areaViaToken(
      TAreaNToken(Ptg::AreaN, -1, 0, 0, 5, false, true, true, false).UnShare(0, 1, TGridSize::Grid97));
  const TAreaToken expected(Ptg::Area, 65535, 0, 0, 6, false, true, true, false);
  EXPECT_TRUE(areaViaToken->Same(&expected));
  EXPECT_THROW(ref3dN.UnShare(1, 1, TGridSize::Grid2007), EDedoDivCoreException);
  TBaseRefToken& asBase = absRow;
  asBase.ArrangeRelativeRef(1, 1, TGridSize::Grid2007);
  EXPECT_EQ(absRow.Row, 5);
  EXPECT_EQ(absRow.Col, -2);
}

TEST(ReferenceEditingTest, SameAreas) {
  TArea3dToken a(Ptg::Area3d, 2, 0, 1, 0, 1, false, false, true, true);
  std::unique_ptr<TBaseParsedToken> copy(a.Clone());
  EXPECT_TRUE(a.Same(copy.get()));
  TArea3dToken other(Ptg::Area3d, 3, 0, 1, 0, 1, false, false, true, true);
  EXPECT_FALSE(a.Same(&other));
  TAreaToken plain(Ptg::Area, 0, 1, 0, 1, false, false, true, true);
  EXPECT_FALSE(plain.Same(&a));
  TAreaToken moved(Ptg::Area, 0, 2, 0, 1, false, false, true, true);
  EXPECT_FALSE(plain.Same(&moved));

  // 3-D cells differ by their sheet index too; an N cell is never a plain one.
  TRef3dToken cell(Ptg::Ref3d, 2, 4, 1, false, false);
  TRef3dToken sameCell(Ptg::Ref3d, 2, 4, 1, false, false);
  TRef3dToken otherSheet(Ptg::Ref3d, 3, 4, 1, false, false);
  EXPECT_TRUE(cell.Same(&sameCell));
  EXPECT_FALSE(cell.Same(&otherSheet));
  TRefToken plainCell(Ptg::Ref, 4, 1, false, false);
  TRefNToken nCell(Ptg::Ref, 4, 1, false, false);
  EXPECT_FALSE(plainCell.Same(&nCell));
}

} }  // namespace
}  // namespace dedodiv
