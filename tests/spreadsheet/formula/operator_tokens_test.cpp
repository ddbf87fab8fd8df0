// The arithmetic, text and comparison operators over hand-built token
// lists: operand order, error precedence, coercion of text, booleans and
// blanks, array broadcasting and the numeric tolerance of comparisons.

#include "spreadsheet/formula/operator_tokens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/formula/operand_helpers.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using E = TZozFormulaErrorValue;

TBaseParsedToken* N(double v) { return new TNumDataToken(v); }
TBaseParsedToken* S(const char16_t* s) { return new TValueToken(TFormulaValue(UString(s))); }
TBaseParsedToken* B(bool b) { return new TValueToken(TFormulaValue(b)); }
TBaseParsedToken* Err(E e) { return new TValueToken(TFormulaValue(e)); }
TBaseParsedToken* Add() { return &TAddToken::Instance(); }
TBaseParsedToken* Sub() { return &TSubToken::Instance(); }
TBaseParsedToken* Mul() { return &TMulToken::Instance(); }
TBaseParsedToken* Div() { return &TDivToken::Instance(); }
TBaseParsedToken* Pow() { return &TPowerToken::Instance(); }
TBaseParsedToken* Neg() { return &TNegToken::Instance(); }

class OperatorTokensTest : public ::testing::Test {
 protected:
  TFormulaValue Eval(std::initializer_list<TBaseParsedToken*> tokens) {
    auto list = MakeList(tokens);
    const TFormulaValue v = H.Evaluate(*list);
    EXPECT_EQ(list->Position, 0) << "the operators consumed the whole list";
    return v;
  }
  TBaseParsedToken* Arr(std::initializer_list<std::initializer_list<TSingleFormulaValue>> rows) {
    return ArrayConst(H.Xls, rows);
  }
  TEvalHarness H;
};

TEST_F(OperatorTokensTest, CellArithmetic) {
  H.Xls.SetCell(1, 1, 1, TCellValue(3.0));
  H.Xls.SetCell(1, 1, 2, TCellValue(4.0));
  // A1+B1*2
  EXPECT_EQ(Eval({CellRef(0, 0), CellRef(0, 1), N(2), Mul(), Add()}), TFormulaValue(11.0));
  // A blank cell counts as 0, a text cell holding a number as that number.
  H.Xls.SetCell(1, 2, 1, TCellValue(u"5"));
  EXPECT_EQ(Eval({CellRef(1, 0), CellRef(2, 0), Sub()}), TFormulaValue(5.0));
}

TEST_F(OperatorTokensTest, OperandOrderAndPowers) {
  EXPECT_EQ(Eval({N(7), N(2), Sub()}), TFormulaValue(5.0));
  EXPECT_EQ(Eval({N(2), N(3), Pow()}), TFormulaValue(8.0));
  EXPECT_EQ(Eval({N(2), N(3), Pow(), N(2), Pow()}), TFormulaValue(64.0));  // 2^3^2
  EXPECT_EQ(Eval({N(2), Neg(), N(2), Pow()}), TFormulaValue(4.0));        // -2^2
  EXPECT_EQ(Eval({N(0), N(0), Pow()}), TFormulaValue(1.0));
  EXPECT_EQ(Eval({N(-8), N(3), Pow()}), TFormulaValue(-512.0));
  EXPECT_EQ(Eval({N(2), N(-2), Pow()}), TFormulaValue(0.25));
  EXPECT_EQ(Eval({N(-8), N(1), N(3), Div(), Pow()}), TFormulaValue(E::ErrNum));
  EXPECT_EQ(Eval({N(0), N(-1), Pow()}), TFormulaValue(E::ErrNum));
  EXPECT_EQ(Eval({N(5), N(0), Div()}), TFormulaValue(E::ErrDiv0));
  EXPECT_EQ(Eval({N(1E308), N(10), Mul()}), TFormulaValue(E::ErrNum));
}

TEST_F(OperatorTokensTest, HugeIntegralExponentsFinishAtOnce) {
  // A loop of the exponent's length would run two billion times.
  EXPECT_EQ(Eval({N(1), N(2147483647), Pow()}), TFormulaValue(1.0));
  EXPECT_EQ(Eval({N(-1), N(2147483647), Pow()}), TFormulaValue(-1.0));
  EXPECT_EQ(Eval({N(1.0000001), N(-2147483647), Pow()}), TFormulaValue(PowerOf(1.0000001, -2147483647.0)));
  EXPECT_EQ(Eval({N(2), N(2147483647), Pow()}), TFormulaValue(E::ErrNum));
  EXPECT_EQ(PowerOf(3, 13), 1594323.0);
  EXPECT_EQ(TOperators::Op(Ptg::Div, 0, 1), TFormulaValue(E::ErrDiv0));
  EXPECT_EQ(PowerOf(1.5, 2.5), std::pow(1.5, 2.5));
}

// A sum or difference that cancels to within 15 digits is 0; one that keeps
// a difference the operands show is exact.
TEST_F(OperatorTokensTest, SumsThatCancelToWithinFifteenDigitsAreZero) {
  struct Case {
    int32_t Id;
    double Left, Right, Result;
  } const cases[] = {
      {Ptg::Sub, 0.1 + 0.2, 0.3, 0},                // 5.55E-17 without the rule
      {Ptg::Add, 0.1 + 0.2, -0.3, 0},
      {Ptg::Sub, 1 - 0.9, 0.1, 0},
      {Ptg::Sub, 1 + 1e-15, 1, 0},
      {Ptg::Add, -1e20, 1e20 + 16384, 0},
      {Ptg::Sub, 1 + 1e-14, 1, (1 + 1e-14) - 1},  // 14 digits: kept
      {Ptg::Sub, 0.3, 0.1, 0.3 - 0.1},
      {Ptg::Add, 1e-20, 2e-20, 1e-20 + 2e-20},    // same signs never cancel
      {Ptg::Sub, 5e-324, 0, 5e-324},
      {Ptg::Sub, 2, 2, 0},
  };
  for (const Case& c : cases) {
    const TFormulaValue v = TOperators::Op(c.Id, c.Right, c.Left);
    ASSERT_TRUE(v.IsNumber());
    EXPECT_EQ(v.AsNumber(), c.Result) << c.Left << (c.Id == Ptg::Add ? " + " : " - ") << c.Right;
  }
  // In a formula: 0.1+0.2-0.3 and the same through a multiplication.
  EXPECT_EQ(Eval({N(0.1), N(0.2), Add(), N(0.3), Sub()}), TFormulaValue(0.0));
  EXPECT_EQ(Eval({N(0.1), N(0.2), Add(), N(0.3), Sub(), N(1), Mul()}), TFormulaValue(0.0));
}

TEST_F(OperatorTokensTest, ErrorsAndCoercion) {
  EXPECT_EQ(Eval({Err(E::ErrDiv0), Err(E::ErrNA), Add()}), TFormulaValue(E::ErrDiv0));
  EXPECT_EQ(Eval({S(u"a"), N(1), Add()}), TFormulaValue(E::ErrValue));
  EXPECT_EQ(Eval({B(true), N(1), Add()}), TFormulaValue(2.0));
  EXPECT_EQ(Eval({S(u"3"), N(1), Add()}), TFormulaValue(4.0));
  EXPECT_EQ(Eval({N(50), &TPercentToken::Instance()}), TFormulaValue(0.5));
  EXPECT_EQ(Eval({S(u"2"), Neg()}), TFormulaValue(-2.0));
  EXPECT_EQ(Eval({S(u"abc"), &TUPlusToken::Instance()}), TFormulaValue(u"abc"));
}

TEST_F(OperatorTokensTest, ArrayBroadcasting) {
  EXPECT_EQ(Eval({Arr({{1, 2, 3}}), Arr({{10}, {20}}), Add()}), ArrayValue({{11, 12, 13}, {21, 22, 23}}));
  EXPECT_EQ(Eval({Arr({{1, 2, 3}}), Arr({{1, 2}}), Add()}), ArrayValue({{2, 4, E::ErrNA}}));
  EXPECT_EQ(Eval({Arr({{1, 2}}), N(2), Mul()}), ArrayValue({{2, 4}}));
  EXPECT_EQ(Eval({N(10), Arr({{1, 2}}), Sub()}), ArrayValue({{9, 8}}));
  // Inside arrays the left element's conversion comes before the right error.
  EXPECT_EQ(Eval({Arr({{u"x", 2}}), Arr({{E::ErrDiv0, 1}}), Add()}), ArrayValue({{E::ErrValue, 3}}));
  EXPECT_EQ(Eval({Arr({{E::ErrNA, 2}}), Arr({{1, u"x"}}), Add()}), ArrayValue({{E::ErrNA, E::ErrValue}}));
  // One failing element makes the whole operation #NUM!.
  EXPECT_EQ(Eval({Arr({{1, 1E308}}), N(10), Mul()}), TFormulaValue(E::ErrNum));
  // The array constant itself is not changed by the operation.
  TBaseParsedToken* constant = Arr({{1, 2}});
  EXPECT_EQ(Eval({constant, N(1), Add()}), ArrayValue({{2, 3}}));
  EXPECT_EQ(Eval({constant, N(0), Add()}), ArrayValue({{1, 2}}));
}

TEST_F(OperatorTokensTest, Concatenation) {
  auto* cat = &TConcatToken::Instance();
  EXPECT_EQ(Eval({S(u"a"), N(1), cat, B(true), cat}), TFormulaValue(u"a1TRUE"));
  EXPECT_EQ(Eval({S(u""), CellRef(0, 0), cat}), TFormulaValue(u""));
  EXPECT_EQ(Eval({S(u"x"), Err(E::ErrRef), cat}), TFormulaValue(E::ErrRef));
  EXPECT_EQ(Eval({Arr({{u"a", u"b"}}), N(1.5), cat}), ArrayValue({{u"a1.5", u"b1.5"}}));
  // A text longer than a cell holds is #VALUE!, for each element alone.
  const UString most(32766, u'a'), full = most + u"b";
  auto text = [](const UString& s) { return new TValueToken(TFormulaValue(s)); };
  EXPECT_EQ(Eval({text(most), S(u"b"), cat}), TFormulaValue(full));
  EXPECT_EQ(Eval({text(most), S(u"bc"), cat}), TFormulaValue(E::ErrValue));
  EXPECT_EQ(Eval({text(full), B(true), cat}), TFormulaValue(E::ErrValue));
  EXPECT_EQ(Eval({text(most), Arr({{u"b", u"bc", 7}}), cat}), ArrayValue({{full, E::ErrValue, most + u"7"}}));
  // Numbers as a formula writes them, Booleans and errors of either side
  // (the right operand is read first).
  EXPECT_EQ(Eval({N(1E20), N(0.1 + 0.2), cat, B(false), cat}), TFormulaValue(u"1E+200.3FALSE"));
  EXPECT_EQ(Eval({Err(E::ErrDiv0), S(u"x"), cat}), TFormulaValue(E::ErrDiv0));
  EXPECT_EQ(Eval({Err(E::ErrDiv0), Err(E::ErrNA), cat}), TFormulaValue(E::ErrNA));
  EXPECT_EQ(Eval({Err(E::ErrDiv0), Arr({{u"a"}, {u"b"}}), cat}), TFormulaValue(E::ErrDiv0));
  // Two arrays, one of them holding an error: element by element.
  EXPECT_EQ(Eval({Arr({{u"a", 1}}), Arr({{u"x", E::ErrRef}}), cat}), ArrayValue({{u"ax", E::ErrRef}}));
  EXPECT_EQ(Eval({Arr({{true}, {2}}), S(u"-"), cat}), ArrayValue({{u"TRUE-"}, {u"2-"}}));
}

TEST_F(OperatorTokensTest, ComparisonsAcrossTypes) {
  auto* eq = &TEQToken::Instance();
  auto* lt = &TLTToken::Instance();
  struct Case {
    TBaseParsedToken* left;
    TBaseParsedToken* right;
    TBaseParsedToken* op;
    TFormulaValue expected;
  };
  const Case cases[] = {
      {N(1), N(1 + 1E-13), eq, false},
      {N(1), N(1 + 1E-15), eq, true},
      {N(1), N(1 + 1E-13), lt, true},
      {N(1E20), N(1E20 + 1E7), eq, false},
      {N(1E20), N(1E20 + 1E5), eq, true},
      {S(u"abc"), S(u"ABC"), eq, true},
      {N(1), S(u"a"), lt, true},
      {S(u"z"), B(true), lt, true},
      {CellRef(5, 5), N(0), eq, true},
      {CellRef(5, 5), S(u""), eq, true},
      {CellRef(5, 5), N(1), lt, true},
      {CellRef(5, 5), B(false), eq, true},
      {N(2), N(1), &TGTToken::Instance(), true},
      {N(2), N(2), &TGEToken::Instance(), true},
      {N(2), N(2), &TLEToken::Instance(), true},
      {N(2), N(2), &TNEToken::Instance(), false},
      {S(u"1"), N(1), eq, false},
      {Err(E::ErrNA), Err(E::ErrDiv0), eq, TFormulaValue(E::ErrDiv0)},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Eval({cases[i].left, cases[i].right, cases[i].op}), cases[i].expected) << "case " << i;
}

TEST_F(OperatorTokensTest, ArrayComparisons) {
  auto* gt = &TGTToken::Instance();
  EXPECT_EQ(Eval({Arr({{1, 2, 3}}), Arr({{1}, {2}}), gt}),
            ArrayValue({{false, true, true}, {false, false, true}}));
  EXPECT_EQ(Eval({Arr({{1, 2, 3}}), Arr({{1, 2}}), &TEQToken::Instance()}), TFormulaValue(E::ErrNA));
}

TEST_F(OperatorTokensTest, EarlyErrorsLeaveTheListConsistent) {
  // 10+IFERROR(1=#N/A, 1): the comparison stops at its right operand and
  // skips the left one, so the addition still reads 10.
  EXPECT_EQ(Eval({N(10), N(1), Err(E::ErrNA), &TEQToken::Instance(), N(1), new TIfErrorToken(), Add()}),
            TFormulaValue(11.0));
  EXPECT_EQ(Eval({N(10), N(1), Err(E::ErrNA), &TConcatToken::Instance(), N(1), new TIfErrorToken(), Add()}),
            TFormulaValue(11.0));
}

} }  // namespace
}  // namespace dedodiv
