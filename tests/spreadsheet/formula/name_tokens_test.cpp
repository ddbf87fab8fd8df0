// Defined names evaluated on the fake workbook: a name's value, its error
// cases, a name defined through itself stopping with #NAME? after the
// recursion limit, and a call the engine cannot calculate giving #N/A while
// the enclosing formula keeps reading its own operands.

#include "spreadsheet/formula/name_tokens.h"

#include <gtest/gtest.h>

#include "spreadsheet/formula/lambda_let.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_function_data.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::MakeList;
using testing_support::TEvalHarness;

TEST(NameTokens, ANameEvaluatesItsOwnFormula) {
  TEvalHarness h;
  const int32_t five = h.Xls.AddName(u"Five", 0, MakeList({new TNumDataToken(5)}));
  const int32_t empty = h.Xls.AddName(u"Empty", 0, MakeList({}));
  EXPECT_EQ(h.Evaluate(*MakeList({new TNameToken(Ptg::Name, five)})), TFormulaValue(5.0));
  EXPECT_EQ(h.Evaluate(*MakeList({new TNameToken(Ptg::Name, empty)})),
            TFormulaValue(TZozFormulaErrorValue::ErrName));
  EXPECT_EQ(h.Evaluate(*MakeList({new TNameToken(Ptg::Name, 0)})),
            TFormulaValue(TZozFormulaErrorValue::ErrNA));
  EXPECT_EQ(h.Evaluate(*MakeList({new TNameToken(Ptg::Name, 99)})),
            TFormulaValue(TZozFormulaErrorValue::ErrNA));
  EXPECT_TRUE(h.Xls.Unsupported.empty());
}

TEST(NameTokens, ANameDefinedThroughItselfStopsWithNameErrorAfterTheLimit) {
  TEvalHarness h;
  // The name's token list holds a token of the name itself, so every level
  // meets the same token again and its counter grows.
  // Names are numbered from 1 in the order they are added.
  auto* inner = new TNameToken(Ptg::Name, 1);
  const int32_t index = h.Xls.AddName(u"Self", 0, MakeList({inner}));
  ASSERT_EQ(index, 1);
  auto formula = MakeList({new TNameToken(Ptg::Name, index)});
  EXPECT_EQ(h.Evaluate(*formula), TFormulaValue(TZozFormulaErrorValue::ErrName));
  ASSERT_EQ(h.Xls.Unsupported.size(), 1u);
  EXPECT_EQ(h.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::CircularReference);
  EXPECT_EQ(inner->Recalculating, 0);
  // The counter is back to 0, so the name evaluates the same way again.
  EXPECT_EQ(h.Evaluate(*formula), TFormulaValue(TZozFormulaErrorValue::ErrName));
}

TEST(NameTokens, AnUnsupportedCallGivesTheNameErrorAndSkipsItsOperands) {
  TEvalHarness h;
  // Function tokens are shared and owned by the workbook's cache, never by
  // a list; here the test owns it.
  auto call = std::make_unique<TUnsupportedFunction>(
      2, Ptg::FuncVar, TFunctionParams::Create(testing_support::TestFunctionData(49), nullptr));
  // 7, then the call of two arguments: the call itself is the last token.
  auto list = MakeList({new TNumDataToken(7), new TNumDataToken(1), new TNumDataToken(2), call.get()});
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(TZozFormulaErrorValue::ErrName));
  EXPECT_EQ(list->Position, 1);  // back before the operands, at the 7
  ASSERT_EQ(h.Xls.Unsupported.size(), 1u);
  EXPECT_EQ(h.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::MissingFunction);
  EXPECT_EQ(h.Xls.Unsupported[0].second, u"FN49");
}

// LAMBDA pieces wired to their evaluation, as the LAMBDA tests do.
class TParamDef : public TLambdaParamDefinitionToken {
 public:
  using TLambdaParamDefinitionToken::TLambdaParamDefinitionToken;
  DEDODIV_TOKEN_CLONE(TParamDef)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TLambdas::EvaluateParamDefinition(*this);
  }
};

class TParamRef : public TLambdaParamReferenceToken {
 public:
  using TLambdaParamReferenceToken::TLambdaParamReferenceToken;
  DEDODIV_TOKEN_CLONE(TParamRef)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                         TCalcStack calcStack) override {
    return TLambdas::EvaluateParamReference(*this, info, aggregate, calcState, calcStack);
  }
};

class TLambda : public TLambdaToken {
 public:
  explicit TLambda(int32_t argCount)
      : TLambdaToken(argCount, Ptg::FuncVar + 32,
                     TFunctionParams::Create(testing_support::TestFunctionData(612), nullptr)) {}
  DEDODIV_TOKEN_CLONE(TLambda)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack) override {
    return TLambdas::EvaluateLambdaToken(*this, list, info, calcState);
  }
};

class NameCallTest : public ::testing::Test {
 protected:
  // Function tokens are shared and never freed by lists; the test owns them.
  template <class T>
  T* Keep(T* token) {
    Owned.emplace_back(token);
    return token;
  }
  TUserDefinedToken* Call(int32_t argCount) {
    return Keep(new TUserDefinedToken(argCount, Ptg::FuncVar,
                                     TFunctionParams::Create(testing_support::TestFunctionData(255), nullptr)));
  }
  std::vector<std::unique_ptr<TBaseParsedToken>> Owned;
  TEvalHarness H;
};

TEST_F(NameCallTest, ANameHoldingALambdaIsCalledWithTheArguments) {
  // Adder = LAMBDA(x, y, x - y): the order of the arguments shows.
  const int32_t adder = H.Xls.AddName(
      u"Adder", 0,
      MakeList({new TParamDef(u"x", false), new TParamDef(u"y", false), new TParamRef(u"x"), new TParamRef(u"y"),
                &TSubToken::Instance(), Keep(new TLambda(3))}));
  auto formula = MakeList({new TNameToken(Ptg::Name, adder), new TNumDataToken(10), new TNumDataToken(3),
                           Call(3)});
  EXPECT_EQ(H.Evaluate(*formula), TFormulaValue(7.0));
  EXPECT_EQ(formula->Position, 0);
  EXPECT_EQ(TLambdaFrames::Of(H.State).Count(), 0);

  // A name holding a number called as a function is #REF!.
  const int32_t number = H.Xls.AddName(u"Number", 0, MakeList({new TNumDataToken(4)}));
  auto notAFunction = MakeList({new TNameToken(Ptg::Name, number), new TNumDataToken(1), Call(2)});
  EXPECT_EQ(H.Evaluate(*notAFunction), TFormulaValue(TZozFormulaErrorValue::ErrRef));
  // Any other callee that is no LAMBDA is #VALUE!.
  auto notAName = MakeList({new TNumDataToken(4), new TNumDataToken(1), Call(2)});
  EXPECT_EQ(H.Evaluate(*notAName), TFormulaValue(TZozFormulaErrorValue::ErrValue));
  // A call without even the callee has nothing to call.
  auto empty = MakeList({Call(0)});
  EXPECT_EQ(H.Evaluate(*empty), TFormulaValue(TZozFormulaErrorValue::ErrNA));
}

TEST_F(NameCallTest, AnAddInFunctionTheWorkbookDoesNotKnowIsReported) {
  const int32_t addin = H.Xls.AddName(u"MYADDIN", 0, nullptr, true);
  auto formula = MakeList({new TNameToken(Ptg::Name, addin), new TNumDataToken(1), Call(2)});
  EXPECT_EQ(H.Evaluate(*formula), TFormulaValue(TZozFormulaErrorValue::ErrName));
  ASSERT_EQ(H.Xls.Unsupported.size(), 1u);
  EXPECT_EQ(H.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::MissingFunction);
  EXPECT_EQ(H.Xls.Unsupported[0].second, u"MYADDIN");
}

} }  // namespace
}  // namespace dedodiv
