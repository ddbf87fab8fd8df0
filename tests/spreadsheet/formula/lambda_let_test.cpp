// LAMBDA, LET and ISOMITTED over hand-built lists: calls with too many and
// too few arguments, optional parameters, bindings that use earlier ones,
// ranges bound by LET, capture of enclosing parameters, and the bound on
// nesting.

#include "spreadsheet/formula/lambda_let.h"

#include <gtest/gtest.h>

#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/formula/function_data_lookup.h"
#include "tests/spreadsheet/formula/operand_helpers.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using E = TZozFormulaErrorValue;

TLambdaToken* NewLambda(int32_t argCount) {
  return new TLambdaToken(argCount, Ptg::FuncVar + 32, TFunctionParams::Create(TestFunctionData(u"LAMBDA"), nullptr));
}

TLetToken* NewLet(int32_t argCount) {
  return new TLetToken(argCount, Ptg::FuncVar + 32, TFunctionParams::Create(TestFunctionData(u"LET"), nullptr));
}

TIsOmittedToken* NewIsOmitted() {
  return new TIsOmittedToken(1, Ptg::Func + 32, TFunctionParams::Create(TestFunctionData(u"ISOMITTED"), nullptr));
}

// (callee)(arguments...): the callee is the first operand.
class TCallToken : public TBaseParsedToken {
 public:
  explicit TCallToken(int32_t argCount) : TBaseParsedToken(argCount) {}
  DEDODIV_TOKEN_CLONE(TCallToken)
  int32_t Get_GetId() const override { return Ptg::FuncVar + 32; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    std::vector<TFormulaValue> args(static_cast<size_t>(FArgCount - 1));
    for (int32_t i = FArgCount - 2; i >= 0; --i)
      args[static_cast<size_t>(i)] = list.EvaluateToken(info, calcState, calcStack);
    const TFormulaValue callee = list.EvaluateToken(info, calcState, calcStack);
    return TLambdas::CallLambda(callee, args, info, calcState, calcStack);
  }
};

class LambdaLetTest : public ::testing::Test {
 protected:
  TFormulaValue Eval(std::initializer_list<TBaseParsedToken*> tokens) {
    auto list = MakeList(tokens);
    const TFormulaValue v = H.Evaluate(*list);
    EXPECT_EQ(list->Position, 0);
    EXPECT_EQ(TLambdaFrames::Of(H.State).Count(), 0) << "every frame was popped";
    return v;
  }
  // Function tokens are shared and never freed by lists; the test owns them.
  template <class T>
  T* Keep(T* token) {
    Owned.emplace_back(token);
    return token;
  }
  TBaseParsedToken* Def(const char16_t* name, bool optional = false) {
    return new TLambdaParamDefinitionToken(name, optional);
  }
  TBaseParsedToken* Par(const char16_t* name) { return new TLambdaParamReferenceToken(name); }
  TBaseParsedToken* N(double v) { return new TNumDataToken(v); }
  TBaseParsedToken* Add() { return &TAddToken::Instance(); }
  TBaseParsedToken* Mul() { return &TMulToken::Instance(); }
  // Declared first so that the shared tokens outlive the LAMBDA copies the
  // calculation state holds.
  std::vector<std::unique_ptr<TBaseParsedToken>> Owned;
  TEvalHarness H;
};

TEST_F(LambdaLetTest, LambdaCalledInline) {
  auto* lambda = Keep(NewLambda(3));
  auto call = [&](std::initializer_list<double> args) {
    std::vector<TBaseParsedToken*> tokens{Def(u"x"), Def(u"y"), Par(u"x"), Par(u"y"), Add(), lambda};
    for (double a : args) tokens.push_back(N(a));
    tokens.push_back(new TCallToken(static_cast<int32_t>(args.size()) + 1));
    TParsedTokenList list(tokens);
    const TFormulaValue v = H.Evaluate(list);
    EXPECT_EQ(list.Position, 0);
    return v;
  };
  EXPECT_EQ(call({1, 2}), TFormulaValue(3.0));
  EXPECT_EQ(call({1, 2, 3}), TFormulaValue(E::ErrValue));
  EXPECT_EQ(call({1}), TFormulaValue(E::ErrValue));
  EXPECT_EQ(TLambdaFrames::Of(H.State).Count(), 0);
}

TEST_F(LambdaLetTest, OptionalParameterReadsAsOmitted) {
  auto* lambda = Keep(NewLambda(3));
  auto* omitted = Keep(NewIsOmitted());
  auto call = [&](std::initializer_list<double> args) {
    std::vector<TBaseParsedToken*> tokens{Def(u"x"), Def(u"y", true), Par(u"y"), omitted, lambda};
    for (double a : args) tokens.push_back(N(a));
    tokens.push_back(new TCallToken(static_cast<int32_t>(args.size()) + 1));
    TParsedTokenList list(tokens);
    return H.Evaluate(list);
  };
  EXPECT_EQ(call({5}), TFormulaValue(true));
  EXPECT_EQ(call({5, 1}), TFormulaValue(false));
}

TEST_F(LambdaLetTest, LetBindsInOrderIgnoringCase) {
  // LET(a, 2, b, A*3, a+b)
  EXPECT_EQ(Eval({Def(u"a"), N(2), Def(u"b"), Par(u"A"), N(3), Mul(), Par(u"a"), Par(u"b"), Add(),
                  Keep(NewLet(5))}),
            TFormulaValue(8.0));
  // A later binding of the same name is found first.
  EXPECT_EQ(Eval({Def(u"a"), N(2), Def(u"a"), N(7), Par(u"a"), Keep(NewLet(5))}), TFormulaValue(7.0));
  // An empty name stops the LET.
  EXPECT_EQ(Eval({Def(u""), N(2), Par(u"a"), Keep(NewLet(3))}), TFormulaValue(E::ErrNA));
}

TEST_F(LambdaLetTest, LetKeepsARangeAsARange) {
  for (int32_t r = 1; r <= 3; ++r) H.Xls.SetCell(1, r, 1, TCellValue(r * 10));
  // LET(r, A1:A3, r) reads the range where it is used, as an array.
  EXPECT_EQ(Eval({Def(u"r"), AreaRef(0, 0, 2, 0), Par(u"r"), Keep(NewLet(3))}),
            ArrayValue({{10}, {20}, {30}}));
  EXPECT_EQ(H.Xls.CellReads, 3);
}

TEST_F(LambdaLetTest, InnerLambdaCapturesTheOuterParameter) {
  // LAMBDA(n, LAMBDA(m, n+m)): the inner function keeps n after the outer
  // call has ended.
  auto list = MakeList({Def(u"n"), Def(u"m"), Par(u"n"), Par(u"m"), Add(), Keep(NewLambda(2)),
                        Keep(NewLambda(2))});
  const TFormulaValue outer = H.Evaluate(*list);
  ASSERT_TRUE(outer.IsLambda());
  const TFormulaValue inner = TLambdas::CallLambda(outer, {TFormulaValue(10.0)}, H.Info, H.State, TCalcStack());
  ASSERT_TRUE(inner.IsLambda());
  EXPECT_EQ(TLambdaFrames::Of(H.State).Count(), 0);
  EXPECT_EQ(TLambdas::CallLambda(inner, {TFormulaValue(5.0)}, H.Info, H.State, TCalcStack()), TFormulaValue(15.0));
  EXPECT_EQ(TLambdas::CallLambda(TFormulaValue(1.0), {}, H.Info, H.State, TCalcStack()), TFormulaValue(E::ErrValue));
}

TEST_F(LambdaLetTest, FunctionsACallCreatesAreFreedWithItsNumberResult) {
  // LAMBDA(n, LAMBDA(m, n+m)(1)): every call makes an inner function, which
  // is gone once the call has given its number; the outer one stays.
  auto list = MakeList({Def(u"n"), Def(u"m"), Par(u"n"), Par(u"m"), Add(), Keep(NewLambda(2)), N(1),
                        new TCallToken(2), Keep(NewLambda(2))});
  const TFormulaValue outer = H.Evaluate(*list);
  ASSERT_TRUE(outer.IsLambda());
  for (int32_t i = 0; i < 100; ++i)
    ASSERT_EQ(TLambdas::CallLambda(outer, {TFormulaValue(double(i))}, H.Info, H.State, TCalcStack()),
              TFormulaValue(i + 1.0));
  EXPECT_EQ(H.State.LambdaFunctions.size(), 1u);
  // A formula whose value is a number frees what it made.
  auto inline_call = MakeList({Def(u"x"), Par(u"x"), Keep(NewLambda(2)), N(3), new TCallToken(2)});
  EXPECT_EQ(H.Evaluate(*inline_call), TFormulaValue(3.0));
  EXPECT_EQ(H.State.LambdaFunctions.size(), 1u);
}

TEST_F(LambdaLetTest, NestingIsBounded) {
  auto list = MakeList({Def(u"x"), Par(u"x"), Keep(NewLambda(2))});
  const TFormulaValue identity = H.Evaluate(*list);
  const int32_t saved = TLambdaFrames::Get_MaxLambdaRecursion();
  TLambdaFrames::Set_MaxLambdaRecursion(3);
  TLambdaFrames& frames = TLambdaFrames::Of(H.State);
  for (int32_t i = 0; i < 2; ++i) frames.Push(std::make_shared<TLambdaFrame>());
  EXPECT_EQ(TLambdas::CallLambda(identity, {TFormulaValue(4.0)}, H.Info, H.State, TCalcStack()), TFormulaValue(4.0));
  frames.Push(std::make_shared<TLambdaFrame>());
  EXPECT_EQ(TLambdas::CallLambda(identity, {TFormulaValue(4.0)}, H.Info, H.State, TCalcStack()),
            TFormulaValue(E::ErrNum));
  auto let = MakeList({Def(u"a"), N(1), Par(u"a"), Keep(NewLet(3))});
  EXPECT_EQ(H.Evaluate(*let), TFormulaValue(E::ErrNum));
  TLambdaFrames::Set_MaxLambdaRecursion(saved);
  frames.Clear();
  // Called with no frame at all, a LAMBDA has nothing to bind.
  const auto index = static_cast<size_t>(identity.AsLambda());
  auto* function = dynamic_cast<TLambdaFunction*>(H.State.LambdaFunctions[index].get());
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->EvaluateLambda(H.Info, H.State, TCalcStack()), TFormulaValue(E::ErrCalc));
}

} }  // namespace
}  // namespace dedodiv
