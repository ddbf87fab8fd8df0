// Whole formulas built from the library's own token classes, stored as
// formula cells of the fake workbook and read back through it: references,
// operators, reference operators, array constants, LET and LAMBDA, and
// formulas that read other formula cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/lambda_let.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/operator_tokens.h"
#include "spreadsheet/formula/ref_operator_tokens.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "tests/spreadsheet/formula/function_data_lookup.h"
#include "tests/spreadsheet/formula/operand_helpers.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using E = TZozFormulaErrorValue;

TBaseParsedToken* N(double v) { return new TNumDataToken(v); }

class TokenEvaluationTest : public ::testing::Test {
 protected:
  // Stores the formula in the 1-based cell (row, col) of sheet 1 and reads
  // the cell.
  TFormulaValue At(int32_t row, int32_t col, std::initializer_list<TBaseParsedToken*> tokens) {
    Xls.SetFormula(1, row, col, MakeList(tokens));
    TCalcState state;
    return Xls.GetCellValueAndRecalc(1, row, col, -1, state, TCalcStack::Create()).ToFormulaValue();
  }
  TFormulaValue Eval(std::initializer_list<TBaseParsedToken*> tokens) { return At(20, 20, tokens); }

  // Function tokens are shared and never freed by lists; the test owns them.
  std::vector<std::unique_ptr<TBaseParsedToken>> Owned;
  TFakeWorkbook Xls;
};

TEST_F(TokenEvaluationTest, ArithmeticOverCells) {
  Xls.SetCell(1, 1, 1, TCellValue(3.0));
  Xls.SetCell(1, 1, 2, TCellValue(4.0));
  // A1+B1*2
  EXPECT_EQ(Eval({CellRef(0, 0), CellRef(0, 1), N(2), &TMulToken::Instance(), &TAddToken::Instance()}),
            TFormulaValue(11.0));
  // 2^3^2 is (2^3)^2; -2^2 negates first.
  EXPECT_EQ(At(21, 1, {N(2), N(3), &TPowerToken::Instance(), N(2), &TPowerToken::Instance()}),
            TFormulaValue(64.0));
  EXPECT_EQ(At(21, 2, {N(2), &TNegToken::Instance(), N(2), &TPowerToken::Instance()}), TFormulaValue(4.0));
  // 1=1+1E-15: equal within the comparison's 15 significant digits.
  EXPECT_EQ(At(21, 3, {N(1), N(1), N(1E-15), &TAddToken::Instance(), &TEQToken::Instance()}), TFormulaValue(true));
  EXPECT_EQ(At(21, 4, {N(1), N(1.001), &TEQToken::Instance()}), TFormulaValue(false));
  // "a"&1
  EXPECT_EQ(At(21, 5, {new TStrDataToken(u"a", u"", false), N(1), &TConcatToken::Instance()}), TFormulaValue(u"a1"));
}

TEST_F(TokenEvaluationTest, ImplicitIntersectionOfAColumn) {
  for (int32_t row = 1; row <= 10; ++row) Xls.SetCell(1, row, 1, TCellValue(row * 10.0));
  // =A1:A10 in C5 reads A5; in C12, outside the rows, it gives #VALUE!.
  EXPECT_EQ(At(5, 3, {AreaRef(0, 0, 9, 0)}), TFormulaValue(50.0));
  EXPECT_EQ(At(12, 3, {AreaRef(0, 0, 9, 0)}), TFormulaValue(E::ErrValue));
}

TEST_F(TokenEvaluationTest, ReferenceOperators) {
  Xls.SetCell(1, 2, 2, TCellValue(7.0));  // B2
  // A1:B2 B2:C3 meets in B2.
  EXPECT_EQ(Eval({AreaRef(0, 0, 1, 1), AreaRef(1, 1, 2, 2), &TISectToken::Instance()}), TFormulaValue(7.0));
  // Disjoint rectangles have no intersection.
  EXPECT_EQ(Eval({AreaRef(0, 0, 0, 0), AreaRef(2, 2, 2, 2), &TISectToken::Instance()}), TFormulaValue(E::ErrNull));

  // (A1,B2) as a reference: two rectangles.
  auto list = MakeList({CellRef(0, 0), CellRef(1, 1), &TUnionToken::Instance(), &TParenToken::Instance()});
  TEvalHarness h;
  const TFormulaValue ref = list->EvaluateAllRef(h.Info, h.State, TCalcStack::Create());
  TAddressArray addresses;
  ASSERT_EQ(TBaseParsedToken::GetRange(ref, addresses, E::ErrValue), NoErrorValue);
  ASSERT_EQ(TAddressList::Count(addresses), 2);
  std::vector<std::pair<int32_t, int32_t>> corners;  // 1-based (row, col) of each one-cell rectangle
  for (const TAddress& a : addresses) corners.emplace_back(a.Row, a.Col);
  std::sort(corners.begin(), corners.end());
  EXPECT_EQ(corners, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 1}, {2, 2}, {2, 2}}));
}

TEST_F(TokenEvaluationTest, ArrayConstantsBroadcast) {
  // {1,2,3}+{10;20}: a 2x3 result.
  auto list = MakeList({ArrayConst(Xls, {{1, 2, 3}}), ArrayConst(Xls, {{10}, {20}}), &TAddToken::Instance()});
  TEvalHarness h;
  const TFormulaValue v = list->EvaluateAll(h.Info, &TArrayAggregate::Instance(), h.State, TCalcStack::Create());
  EXPECT_EQ(v, ArrayValue({{11, 12, 13}, {21, 22, 23}}));
  // A formula cell keeps the first element.
  EXPECT_EQ(Eval({ArrayConst(Xls, {{1, 2, 3}}), ArrayConst(Xls, {{10}, {20}}), &TAddToken::Instance()}),
            TFormulaValue(11.0));
}

TEST_F(TokenEvaluationTest, FormulasReadOtherFormulaCells) {
  Xls.SetCell(1, 1, 1, TCellValue(2.0));
  Xls.SetFormula(1, 1, 2, MakeList({CellRef(0, 0), N(3), &TMulToken::Instance()}));  // B1 = A1*3
  EXPECT_EQ(Eval({CellRef(0, 1), N(1), &TAddToken::Instance()}), TFormulaValue(7.0));
  // A cell reading itself is circular.
  EXPECT_EQ(At(4, 4, {CellRef(3, 3), N(1), &TAddToken::Instance()}), TFormulaValue(E::ErrRef));
}

TEST_F(TokenEvaluationTest, LetAndLambda) {
  auto keep = [&](TBaseParsedToken* t) {
    Owned.emplace_back(t);
    return t;
  };
  auto* let = keep(new TLetToken(5, Ptg::FuncVar + 32, TFunctionParams::Create(TestFunctionData(u"LET"), nullptr)));
  auto* isOmitted =
      keep(new TIsOmittedToken(1, Ptg::Func + 32, TFunctionParams::Create(TestFunctionData(u"ISOMITTED"), nullptr)));
  auto* lambda =
      keep(new TLambdaToken(3, Ptg::FuncVar + 32, TFunctionParams::Create(TestFunctionData(u"LAMBDA"), nullptr)));
  auto def = [](const char16_t* name) { return new TLambdaParamDefinitionToken(name, false); };
  auto par = [](const char16_t* name) { return new TLambdaParamReferenceToken(name); };
  Xls.SetCell(1, 1, 1, TCellValue(4.0));

  // LET(a, A1, b, a*2, a+b)
  EXPECT_EQ(Eval({def(u"a"), CellRef(0, 0), def(u"b"), par(u"a"), N(2), &TMulToken::Instance(), par(u"a"),
                  par(u"b"), &TAddToken::Instance(), let}),
            TFormulaValue(12.0));
  // LET(f, LAMBDA(x, y, x+y), ISOMITTED(f)) holds a function value, not an omission.
  auto* let3 = keep(new TLetToken(3, Ptg::FuncVar + 32, TFunctionParams::Create(TestFunctionData(u"LET"), nullptr)));
  EXPECT_EQ(At(22, 1, {def(u"f"), def(u"x"), def(u"y"), par(u"x"), par(u"y"), &TAddToken::Instance(), lambda,
                       par(u"f"), isOmitted, let3}),
            TFormulaValue(false));
  // The LAMBDA value called with (1, 2).
  TEvalHarness h;
  auto body = MakeList({def(u"x"), def(u"y"), par(u"x"), par(u"y"), &TAddToken::Instance(), lambda});
  const TFormulaValue function = h.Evaluate(*body);
  EXPECT_EQ(TLambdas::CallLambda(function, {TFormulaValue(1.0), TFormulaValue(2.0)}, h.Info, h.State,
                                 TCalcStack::Create()),
            TFormulaValue(3.0));
  EXPECT_EQ(TLambdaFrames::Of(h.State).Count(), 0);
}

TEST_F(TokenEvaluationTest, FunctionWithoutAnEvaluatingClass) {
  // IFERROR(SUM(1/0, A1), 5) with SUM unlinked: the operands are skipped unevaluated, the
  // function reported by name, and the #NAME? caught.
  auto* unsupported =
      new TUnsupportedFunction(2, Ptg::FuncVar + 32, TFunctionParams::Create(TestFunctionData(u"SUM"), nullptr));
  Owned.emplace_back(unsupported);
  EXPECT_EQ(Eval({N(1), N(0), &TDivToken::Instance(), CellRef(0, 0), unsupported, N(5), new TIfErrorToken()}),
            TFormulaValue(5.0));
  ASSERT_EQ(Xls.Unsupported.size(), 1u);
  EXPECT_EQ(Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::MissingFunction);
  EXPECT_EQ(Xls.Unsupported[0].second, u"SUM");
  auto* unnamed = new TUnsupportedFunction(0, Ptg::Func + 32, TFunctionParams::Create(nullptr, nullptr));
  Owned.emplace_back(unnamed);
  EXPECT_EQ(At(30, 1, {unnamed}), TFormulaValue(E::ErrName));
  EXPECT_EQ(Xls.Unsupported.back().second, u"Unknown Function");
}

} }  // namespace
}  // namespace dedodiv
