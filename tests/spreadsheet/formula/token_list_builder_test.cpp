// Token list builder (ownership of shared and owned tokens under the
// sanitizer's leak and use-after-free checks) and the function-token factory
// with its registration.

#include "spreadsheet/formula/token_list_builder.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/eval_context.h"
#include "tests/spreadsheet/formula/test_function_data.h"
#include "spreadsheet/formula/name_tokens.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"
#include "spreadsheet/formula/xls_function.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(TokenListBuilder, HandsOwnedTokensToTheListAndKeepsSharedOnesAlive) {
  TMissingArgDataToken& shared = TMissingArgDataToken::Instance();
  TParsedTokenListBuilder b;
  EXPECT_EQ(b.Add(new TNumDataToken(1)), 0);
  EXPECT_EQ(b.Add(&shared), 1);
  b.Insert(0, new TNumDataToken(0));
  ASSERT_EQ(b.Count(), 3);
  EXPECT_EQ(static_cast<TNumDataToken*>(b.Item(0))->GetData(), 0);

  b.RemoveAt(2);  // shared: removed, not freed
  b.RemoveAt(0);  // owned: freed (the sanitizer would report a leak otherwise)
  ASSERT_EQ(b.Count(), 1);
  EXPECT_THROW(b.Item(1), EArgumentOutOfRangeException);
  EXPECT_THROW(b.Insert(3, &shared), EArgumentOutOfRangeException);
  EXPECT_THROW(b.RemoveAt(-1), EArgumentOutOfRangeException);

  // Writing an item leaves the replaced token to the writer.
  TBaseParsedToken* old = b.Item(0);
  b.SetItem(0, new TNumDataToken(5));
  TBaseParsedToken::FreeToken(old);

  b.Add(&shared);
  std::unique_ptr<TParsedTokenList> list = b.ToParsedTokenList();
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.ToParsedTokenList()->Count(), 0);

  // A builder destroyed with tokens frees the owned ones only.
  TParsedTokenListBuilder left;
  left.Add(new TNumDataToken(2));
  left.Add(&shared);
}

TEST(FunctionTokenFactory, UnlinkedIndexesKeepTheCallAndRegisteredOnesUseTheirClass) {
  using testing_support::TestFunctionData;
  const TCellFunctionData& linest = *TestFunctionData(49);
  const TCellFunctionData& udf = *TestFunctionData(255);
  const TCellFunctionData& macro = *TestFunctionData(0x8000);
  const TCellFunctionData& sqrtData = *TestFunctionData(20);

  auto unsupported = FunctionTokenFactory::GetNewParsedFunction(Ptg::FuncVar, TFunctionParams::Create(&linest, nullptr), 3);
  EXPECT_NE(dynamic_cast<TUnsupportedFunction*>(unsupported.get()), nullptr);
  EXPECT_EQ(unsupported->Get_GetId(), Ptg::FuncVar);
  EXPECT_EQ(unsupported->GetFunctionData(), &linest);
  auto call = FunctionTokenFactory::GetNewParsedFunction(Ptg::FuncVar, TFunctionParams::Create(&udf, nullptr), 2);
  EXPECT_NE(dynamic_cast<TUserDefinedToken*>(call.get()), nullptr);
  EXPECT_EQ(call->ArgumentCount(), 2);
  EXPECT_NE(dynamic_cast<TUnsupportedFunction*>(
                FunctionTokenFactory::GetNewParsedFunction(Ptg::FuncVar, TFunctionParams::Create(&macro, nullptr), 0).get()),
            nullptr);

  // A linked class is made anew for each call, with what it was given.
  struct TTestSqrt : TOneDoubleArgToken {
    using TOneDoubleArgToken::TOneDoubleArgToken;
    TBaseParsedToken* MemberwiseClone() const override { return new TTestSqrt(*this); }
    TFormulaValue Calc(double x, bool) override { return TFormulaValue(x); }
    TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
      return TFormulaValue();
    }
  };
  const TFunctionTokenMaker registered = FunctionTokenFactory::Maker(20);
  FunctionTokenFactory::Register(20, [](int32_t id, const TFunctionParams& p, uint8_t) -> std::unique_ptr<TBaseFunctionToken> {
    return std::make_unique<TTestSqrt>(id, p);
  });
  auto a = FunctionTokenFactory::GetNewParsedFunction(Ptg::Func, TFunctionParams::Create(&sqrtData, nullptr), 1);
  auto b = FunctionTokenFactory::GetNewParsedFunction(Ptg::Func, TFunctionParams::Create(&sqrtData, nullptr), 1);
  EXPECT_NE(dynamic_cast<TTestSqrt*>(a.get()), nullptr);
  EXPECT_NE(a.get(), b.get());
  // The process's own SQRT comes back for the suites after this one.
  FunctionTokenFactory::Register(20, registered);
  EXPECT_THROW(FunctionTokenFactory::Register(-1, nullptr), EArgumentOutOfRangeException);
}

TEST(TokenListBuilder, OperatorsAreSharedAndFunctionTokensComeFromTheCache) {
  EXPECT_EQ(TParsedTokenListBuilder::GetParsedOp(TOperator::Add), &TAddToken::Instance());
  EXPECT_EQ(TParsedTokenListBuilder::GetParsedOp(TOperator::Percent), &TPercentToken::Instance());
  // An operator without token gets a new unsupported token each time.
  std::unique_ptr<TBaseParsedToken> nop1(TParsedTokenListBuilder::GetParsedOp(TOperator::Nop));
  std::unique_ptr<TBaseParsedToken> nop2(TParsedTokenListBuilder::GetParsedOp(TOperator::Nop));
  EXPECT_NE(dynamic_cast<TUnsupportedToken*>(nop1.get()), nullptr);
  EXPECT_NE(nop1.get(), nop2.get());

  TFunctionCache cache;
  const TCellFunctionData& linest = TXlsFunction::GetData(49);
  TBaseFunctionToken* two = TParsedTokenListBuilder::GetParsedFormula(Ptg::FuncVar + 0x20, linest, 2, cache);
  EXPECT_EQ(TParsedTokenListBuilder::GetParsedFormula(Ptg::FuncVar + 0x20, linest, 2, cache), two);
  EXPECT_NE(TParsedTokenListBuilder::GetParsedFormula(Ptg::FuncVar + 0x20, linest, 3, cache), two);
  EXPECT_NE(TParsedTokenListBuilder::GetParsedFormula(Ptg::FuncVar + 0x40, linest, 2, cache), two);
  EXPECT_EQ(cache.FunctionTokens().FunctionTokenCount(), 3);
  // LAMBDA, LET and ISOMITTED are made by this layer itself.
  EXPECT_NE(dynamic_cast<TLambdaToken*>(
                TParsedTokenListBuilder::GetParsedFormula(Ptg::FuncVar, TXlsFunction::GetData(612), 2, cache)),
            nullptr);
  EXPECT_NE(dynamic_cast<TLetToken*>(
                TParsedTokenListBuilder::GetParsedFormula(Ptg::FuncVar, TXlsFunction::GetData(613), 3, cache)),
            nullptr);
  EXPECT_NE(dynamic_cast<TIsOmittedToken*>(
                TParsedTokenListBuilder::GetParsedFormula(Ptg::FuncVar, TXlsFunction::GetData(617), 1, cache)),
            nullptr);
}

} }  // namespace
}  // namespace dedodiv
