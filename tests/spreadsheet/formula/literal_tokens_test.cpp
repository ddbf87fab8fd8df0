// Literal tokens: values, comparison, the string length check, reference
// context, the shared omitted-argument marker and array constants with their
// cache and class changes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;

TFormulaValueArrayRef Array(TFormulaValueArray rows) { return std::make_shared<TFormulaValueArray>(std::move(rows)); }

TEST(LiteralTokensTest, ScalarsEvaluateToTheirConstant) {
  TEvalHarness h;
  struct Case {
    TBaseParsedToken* token;
    int32_t id;
    TFormulaValue value;
  };
  const Case cases[] = {
      {new TIntDataToken(7), Ptg::Int, TFormulaValue(7.0)},
      {new TNumDataToken(0.5), Ptg::Num, TFormulaValue(0.5)},
      {new TStrDataToken(u"abc", u"", true), Ptg::Str, TFormulaValue(u"abc")},
      {new TBoolDataToken(false), Ptg::Bool, TFormulaValue(false)},
      {new TErrDataToken(TZozFormulaErrorValue::ErrDiv0), Ptg::Err, TFormulaValue(TZozFormulaErrorValue::ErrDiv0)},
  };
  for (const Case& c : cases) {
    auto list = MakeList({c.token});
    EXPECT_EQ(c.token->GetId(), c.id);
    EXPECT_EQ(c.token->ArgumentCount(), 0);
    EXPECT_EQ(h.Evaluate(*list), c.value) << c.id;
    auto clone = list->Clone(false, nullptr);
    EXPECT_NE(clone->GetToken(0), c.token);
    EXPECT_TRUE(clone->GetToken(0)->Same(c.token)) << c.id;
  }
  auto missing = MakeList({&TMissingArgDataToken::Instance()});
  EXPECT_TRUE(h.Evaluate(*missing).IsMissingArg());
  EXPECT_EQ(missing->Clone(false, nullptr)->GetToken(0), &TMissingArgDataToken::Instance());
  EXPECT_EQ(TMissingArgDataToken::Instance().GetId(), Ptg::MissArg);
}

TEST(LiteralTokensTest, ErrorsKeepTheirValueInReferenceContextOtherLiteralsDoNot) {
  TEvalHarness h;
  EXPECT_EQ(MakeList({new TErrDataToken(TZozFormulaErrorValue::ErrDiv0)})->EvaluateAllRef(h.Info, h.State, {}),
            TFormulaValue(TZozFormulaErrorValue::ErrDiv0));
  EXPECT_EQ(MakeList({new TBoolDataToken(true)})->EvaluateAllRef(h.Info, h.State, {}),
            TFormulaValue(TZozFormulaErrorValue::ErrNA));
}

TEST(LiteralTokensTest, Same) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TNumDataToken half(0.5), half2(0.5), nan1(nan), nan2(nan);
  EXPECT_TRUE(half.Same(&half2));
  EXPECT_FALSE(nan1.Same(&nan2));
  TStrDataToken lower(u"abc", u"", false), upper(u"ABC", u"", false);
  EXPECT_FALSE(lower.Same(&upper));
  TIntDataToken one(1);
  TNumDataToken oneNum(1);
  EXPECT_FALSE(one.Same(&oneNum));  // another class
  TIntDataToken oneAgain(TFormulaValue(1.0));
  EXPECT_TRUE(one.Same(&oneAgain));
  EXPECT_FALSE(TBoolDataToken(true).Same(nullptr));
}

TEST(LiteralTokensTest, StringConstantLengthIsCheckedOnlyWhenAsked) {
  const UString limit(255, u'x');
  const UString over(256, u'y');
  EXPECT_NO_THROW(TStrDataToken(limit, u"=A", true));
  EXPECT_NO_THROW(TStrDataToken(over, u"=A", false));
  try {
    TStrDataToken token(over, u"=\"yy\"", true);
    FAIL() << "a constant over 255 characters was accepted";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrStringConstantInFormulaTooLong);
    EXPECT_EQ(e.Message(), u"String constant \"" + over + u" in formula \"=\"yy\"\" is too long. (max 255 chars)");
  }
  TStrDataToken long300(UString(300, u'z'), u"", false);
  std::unique_ptr<TBaseParsedToken> copy(long300.Clone());
  EXPECT_TRUE(copy->Same(&long300));
}

TEST(ArrayConstantTest, EvaluatesToACopyUnderTheArrayAggregator) {
  TEvalHarness h;
  TFunctionCache& cache = *h.Xls.Get_FunctionCache();
  auto data = Array({{1.0, 2.0}, {3.0, 4.0}});
  TArrayDataToken* token = cache.AddArrayToken(std::make_unique<TArrayDataToken>(Ptg::Array | 64, data));
  auto list = MakeList({token});
  TFormulaValue v = list->EvaluateAll(h.Info, &TArrayAggregate::Instance(), h.State, {});
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(v.GetLength(0), 2);
  EXPECT_EQ(v.GetLength(1), 2);
  EXPECT_EQ(*v.AsArray(), *data);
  EXPECT_NE(v.AsArray(), data);
  v.SetItems(0, 0, TSingleFormulaValue(99.0));
  EXPECT_EQ((*data)[0][0], TSingleFormulaValue(1.0));
  // The same under the default aggregator of a cell formula.
  EXPECT_EQ(*h.Evaluate(*list).AsArray(), *data);
  // The list does not own it.
  list.reset();
  EXPECT_EQ(token->Data, data);
}

TEST(ArrayConstantTest, WithoutDataItIsValueError) {
  TEvalHarness h;
  TFunctionCache& cache = *h.Xls.Get_FunctionCache();
  for (TFormulaValueArrayRef data : {TFormulaValueArrayRef(), Array({})}) {
    auto* token = cache.AddArrayToken(std::make_unique<TArrayDataToken>(Ptg::Array, data));
    auto spy = MakeList({token});
    EXPECT_EQ(spy->EvaluateAll(h.Info, &TArrayAggregate::Instance(), h.State, {}),
              TFormulaValue(TZozFormulaErrorValue::ErrValue));
    EXPECT_EQ(h.Evaluate(*spy), TFormulaValue(TZozFormulaErrorValue::ErrValue));
  }
}

TEST(ArrayConstantTest, SetIdAndFullCloneRegisterNewTokensSharingTheData) {
  TFakeWorkbook xls, other;
  TFunctionCache& cache = *xls.Get_FunctionCache();
  auto data = Array({{1.0, u"a"}});
  TArrayDataToken* token = cache.AddArrayToken(std::make_unique<TArrayDataToken>(Ptg::Array, data));
  EXPECT_TRUE(token->IsCached());
  EXPECT_TRUE(token->IsStatic());
  EXPECT_EQ(token->Clone(), token);

  EXPECT_EQ(token->SetId(Ptg::Array, cache), token);
  EXPECT_EQ(cache.ArrayTokenCount(), 1);
  const int32_t valueClassId = 64;  // the array constant of value class
  TBaseParsedToken* valueClass = token->SetId(valueClassId, cache);
  EXPECT_NE(valueClass, token);
  EXPECT_EQ(valueClass->GetId(), valueClassId);
  EXPECT_EQ(valueClass->GetBaseId(), Ptg::Array);
  EXPECT_EQ(token->GetId(), Ptg::Array);
  EXPECT_TRUE(valueClass->Same(token));
  EXPECT_EQ(static_cast<TArrayDataToken*>(valueClass)->Data, data);
  EXPECT_EQ(cache.ArrayTokenCount(), 2);

  TBaseParsedToken* copy = token->FullClone(*other.Get_FunctionCache());
  TBaseParsedToken* copy2 = token->FullClone(*other.Get_FunctionCache());
  EXPECT_NE(copy, copy2);  // no search for an equal constant
  EXPECT_EQ(other.Get_FunctionCache()->ArrayTokenCount(), 2);
}

TEST(ArrayConstantTest, SameComparesShapeAndElements) {
  auto same = [](TFormulaValueArray a, TFormulaValueArray b) {
    TArrayDataToken x(Ptg::Array, Array(std::move(a)));
    TArrayDataToken y(Ptg::Array | 64, Array(std::move(b)));
    return x.Same(&y);
  };
  EXPECT_TRUE(same({{1.0, 2.0}}, {{1.0, 2.0}}));
  EXPECT_FALSE(same({{1.0, 2.0}}, {{1.0}, {2.0}}));
  EXPECT_FALSE(same({{1.0, 2.0}}, {{1.0, 3.0}}));
  EXPECT_FALSE(same({{u"a"}}, {{u"A"}}));
  EXPECT_TRUE(same({}, {}));
}

} }  // namespace
}  // namespace dedodiv
