// The range, intersection and union operators in reference and value
// context, the parenthesis token and the unsupported-construct placeholder.

#include "spreadsheet/formula/ref_operator_tokens.h"

#include <gtest/gtest.h>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/formula/operand_helpers.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using E = TZozFormulaErrorValue;

TBaseParsedToken* Isect() { return &TISectToken::Instance(); }
TBaseParsedToken* Range() { return &TRangeToken::Instance(); }
TBaseParsedToken* Union() { return &TUnionToken::Instance(); }

class RefOperatorTokensTest : public ::testing::Test {
 protected:
  RefOperatorTokensTest() {
    H.Xls.Sheets = {u"Sheet1", u"Sheet2"};
    for (int32_t r = 1; r <= 6; ++r)
      for (int32_t c = 1; c <= 4; ++c) H.Xls.SetCell(1, r, c, TCellValue(r * 10 + c));
  }
  TFormulaValue Ref(std::initializer_list<TBaseParsedToken*> tokens) {
    auto list = MakeList(tokens);
    const TFormulaValue v = list->EvaluateAllRef(H.Info, H.State, TCalcStack());
    EXPECT_EQ(list->Position, 0);
    return v;
  }
  TFormulaValue Value(std::initializer_list<TBaseParsedToken*> tokens) {
    auto list = MakeList(tokens);
    const TFormulaValue v = H.Evaluate(*list);
    EXPECT_EQ(list->Position, 0);
    return v;
  }
  TAddress At(int32_t row, int32_t col) { return Cell(&H.Xls, row, col); }
  TFormulaValue Rects(std::vector<TAddress> corners) { return TFormulaValue::Create(std::move(corners), true); }
  TEvalHarness H;
};

TEST_F(RefOperatorTokensTest, IntersectionInReferenceContext) {
  EXPECT_EQ(Ref({AreaRef(0, 0, 1, 1), AreaRef(1, 1, 2, 2), Isect()}),
            TFormulaValue::Create(At(2, 2), At(2, 2), false));
  EXPECT_EQ(Ref({AreaRef(0, 0, 1, 0), AreaRef(0, 2, 1, 2), Isect()}), TFormulaValue(E::ErrNull));
  // (A1:B2,B1:C2) B1:B5: the overlap is found twice and kept twice.
  EXPECT_EQ(Ref({AreaRef(0, 0, 1, 1), AreaRef(0, 1, 1, 2), Union(), AreaRef(0, 1, 4, 1), Isect()}),
            Rects({At(1, 2), At(2, 2), At(1, 2), At(2, 2)}));
  // A constant has no reference form.
  EXPECT_EQ(Ref({new TNumDataToken(1), AreaRef(0, 0, 0, 0), Union()}), TFormulaValue(E::ErrNA));
}

TEST_F(RefOperatorTokensTest, RangeCoversBothOperands) {
  EXPECT_EQ(Ref({AreaRef(0, 0, 1, 1), CellRef(4, 3), Range()}), Rects({At(1, 1), At(5, 4)}));
  const int32_t second = H.Xls.AddExternSheet(u"Sheet2", u"Sheet2");
  auto otherSheet = [&] { return new TRef3dToken(Ptg::Ref3d, second, 0, 0, false, false); };
  EXPECT_EQ(Ref({CellRef(0, 0), otherSheet(), Range()}), TFormulaValue());
  EXPECT_EQ(Value({CellRef(0, 0), otherSheet(), Range()}), TFormulaValue(E::ErrRef));
}

TEST_F(RefOperatorTokensTest, RectanglesAcrossSheetsAreNotCombined) {
  // Sheet1:Sheet2!A1:B2 A1:A5 and the same with ":" have no one-sheet result,
  // although the first corner lies on the formula's sheet.
  const int32_t both = H.Xls.AddExternSheet(u"Sheet1", u"Sheet2");
  auto span = [&] { return new TArea3dToken(Ptg::Area3d, both, 0, 1, 0, 1, false, false, false, false); };
  EXPECT_EQ(Ref({span(), AreaRef(0, 0, 4, 0), Isect()}), TFormulaValue(E::ErrNull));
  EXPECT_EQ(Ref({AreaRef(0, 0, 4, 0), span(), Isect()}), TFormulaValue(E::ErrNull));
  EXPECT_EQ(Ref({span(), AreaRef(0, 0, 4, 0), Range()}), TFormulaValue());
}

TEST_F(RefOperatorTokensTest, ValueContextGoesThroughTheAggregator) {
  H.Info.Row = 2;  // C3
  H.Info.Col = 2;
  // A1:D4 B3:B4 intersected is B3:B4; implicit intersection picks B3.
  EXPECT_EQ(Value({AreaRef(0, 0, 3, 3), AreaRef(2, 1, 3, 1), Isect()}), TFormulaValue(32.0));
  EXPECT_EQ(Value({CellRef(0, 0), CellRef(1, 1), Union()}), TFormulaValue(E::ErrValue));
  H.Info.IsArrayFormula = true;
  // A1:A2:A3 is one rectangle of three cells, nothing appended.
  EXPECT_EQ(Value({AreaRef(0, 0, 1, 0), CellRef(2, 0), Range()}), ArrayValue({{11}, {21}, {31}}));
  EXPECT_EQ(Value({CellRef(0, 0), CellRef(1, 1), Union()}), ArrayValue({{11}, {22}}));
  // In reference context the union lists the right operand first.
  EXPECT_EQ(Ref({CellRef(0, 0), CellRef(1, 1), Union()}), Rects({At(2, 2), At(2, 2), At(1, 1), At(1, 1)}));
}

TEST_F(RefOperatorTokensTest, ParenthesesPassThrough) {
  auto list = MakeList({new TNumDataToken(2), new TNumDataToken(3), &TAddToken::Instance(),
                        &TParenToken::Instance(), new TNumDataToken(4), &TMulToken::Instance()});
  EXPECT_EQ(H.Evaluate(*list), TFormulaValue(20.0));
  EXPECT_EQ(TParenToken::Instance().Clone(), &TParenToken::Instance());
}

TEST_F(RefOperatorTokensTest, UnsupportedConstructSkipsItsOperandsAndReports) {
  // 10 + IFERROR(1 ?? 2, 1)
  EXPECT_EQ(Value({new TNumDataToken(10), new TNumDataToken(1), new TNumDataToken(2),
                   new TUnsupportedToken(2, 0x3A), new TNumDataToken(1), new TIfErrorToken(),
                   &TAddToken::Instance()}),
            TFormulaValue(11.0));
  ASSERT_EQ(H.Xls.Unsupported.size(), 1u);
  EXPECT_EQ(H.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::FormulaTooComplex);
  TUnsupportedToken a(2, 0x3A), b(2, 0x3B), c(2, 0x3A);
  EXPECT_FALSE(a.Same(&b));
  EXPECT_TRUE(a.Same(&c));
}

} }  // namespace
}  // namespace dedodiv
