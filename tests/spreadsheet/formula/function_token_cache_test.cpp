// Function tokens: sharing through the workbook's cache, the space-token
// table, and the evaluation templates for one number, one text and a fixed
// count of numbers over scalars and arrays.

#include "spreadsheet/formula/function_token_cache.h"

#include "spreadsheet/formula/function_cache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/formula/function_data_lookup.h"
#include "tests/spreadsheet/formula/operand_helpers.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using E = TZozFormulaErrorValue;

TFunctionParams Params(const char16_t* name) { return TFunctionParams::Create(TestFunctionData(name), nullptr); }

class TSqrtLike : public TOneDoubleArgToken {
 public:
  explicit TSqrtLike(int32_t id = Ptg::Func + 32) : TOneDoubleArgToken(id, Params(u"SQRT")) {}
  DEDODIV_TOKEN_CLONE(TSqrtLike)
  TFormulaValue Calc(double x, bool) override {
    if (x < 0) throw EMathError(u"Invalid floating point operation");
    return std::sqrt(x);
  }
};

class TLenLike : public TOneStringArgToken {
 public:
  TLenLike() : TOneStringArgToken(Ptg::Func + 32, Params(u"LEN")) {}
  DEDODIV_TOKEN_CLONE(TLenLike)
  TFormulaValue Calc(const UString& s, bool) override { return static_cast<int32_t>(s.size()); }
};

// POWER(base, exponent): values arrive last argument first. With one
// argument it squares.
class TPowerLike : public TNDoubleArgToken {
 public:
  explicit TPowerLike(int32_t argCount = 2) : TNDoubleArgToken(argCount, Ptg::FuncVar + 32, Params(u"POWER")) {}
  DEDODIV_TOKEN_CLONE(TPowerLike)
  void InitializeValues(std::vector<double>& values) override { values[0] = 2; }  // the exponent
  TFormulaValue Calc(std::vector<double>& values, bool) override {
    Seen = values;
    if (values.size() == 1) return values[0] * values[0];
    return std::pow(values[1], values[0]);
  }
  std::vector<double> Seen;
};

class FunctionTokenTemplatesTest : public ::testing::Test {
 protected:
  TFormulaValue Eval(std::initializer_list<TBaseParsedToken*> tokens) {
    auto list = MakeList(tokens);
    const TFormulaValue v = H.Evaluate(*list);
    EXPECT_EQ(list->Position, 0);
    return v;
  }
  TBaseParsedToken* Arr(std::initializer_list<std::initializer_list<TSingleFormulaValue>> rows) {
    return ArrayConst(H.Xls, rows);
  }
  // Function tokens are shared and never freed by lists; the test owns them.
  template <class T>
  T* Keep(T* token) {
    Owned.emplace_back(token);
    return token;
  }
  TEvalHarness H;
  std::vector<std::unique_ptr<TBaseParsedToken>> Owned;
};

TEST_F(FunctionTokenTemplatesTest, OneNumberOverScalarsAndArrays) {
  auto* sqrt = Keep(new TSqrtLike());
  EXPECT_EQ(Eval({Arr({{4, 9, -1}}), sqrt}), ArrayValue({{2, 3, E::ErrNum}}));
  EXPECT_EQ(Eval({new TNumDataToken(-1), sqrt}), TFormulaValue(E::ErrNum));
  EXPECT_EQ(Eval({Arr({{16}}), sqrt}), TFormulaValue(4.0));
  EXPECT_EQ(Eval({Arr({{u"x", 4}}), sqrt}), ArrayValue({{E::ErrValue, 2}}));
  auto* len = Keep(new TLenLike());
  EXPECT_EQ(Eval({Arr({{u"ab", 123}}), len}), ArrayValue({{2, 3}}));
  EXPECT_EQ(Eval({new TValueToken(TFormulaValue(E::ErrRef)), len}), TFormulaValue(E::ErrRef));
}

TEST_F(FunctionTokenTemplatesTest, FixedCountOfNumbers) {
  auto* power = Keep(new TPowerLike());
  EXPECT_EQ(Eval({new TNumDataToken(2), new TNumDataToken(3), power}), TFormulaValue(8.0));
  EXPECT_EQ(power->Seen, (std::vector<double>{3, 2}));
  // A missing argument keeps its default.
  EXPECT_EQ(Eval({new TNumDataToken(5), &TMissingArgDataToken::Instance(), power}), TFormulaValue(25.0));
  EXPECT_EQ(Eval({Arr({{1, 2}}), Arr({{10}, {20}, {30}}), power}),
            ArrayValue({{1, 1024}, {1, 1048576}, {1, 1073741824}}));
  auto* single = Keep(new TPowerLike(1));
  EXPECT_EQ(Eval({Arr({{1, 2, 3}}), single}), ArrayValue({{1, 4, 9}}));
  // An error in the last argument ends the call; 10 + IFERROR(POWER(x, #N/A), 1).
  EXPECT_EQ(Eval({new TNumDataToken(10), new TNumDataToken(2), new TValueToken(TFormulaValue(E::ErrNA)), power,
                  new TNumDataToken(1), new TIfErrorToken(), &TAddToken::Instance()}),
            TFormulaValue(11.0));
}

TEST(FunctionTokenCacheTest, CallsOfOneShapeShareOneToken) {
  TFunctionTokenCache cache;
  TBaseFunctionToken* two = TFunctionTokens::Register(std::make_unique<TPowerLike>(2), cache);
  EXPECT_EQ(cache.TryGetValue(337, Ptg::FuncVar + 32, 2), two);
  EXPECT_EQ(cache.TryGetValue(337, Ptg::FuncVar + 32, 3), nullptr);
  EXPECT_THROW(cache.Add(337, Ptg::FuncVar + 32, 2, std::make_unique<TPowerLike>(2)), EDedoDivException);
  EXPECT_EQ(cache.TryGetValue(337, Ptg::FuncVar + 32, 2), two);
  EXPECT_EQ(cache.FunctionTokenCount(), 1);

  // Another operand class is another shared token; the first stays as it is.
  EXPECT_EQ(TFunctionTokens::SetId(*two, two->GetId(), cache), two);
  TBaseFunctionToken* arrayClass = TFunctionTokens::SetId(*two, Ptg::FuncVar + 64, cache);
  EXPECT_NE(arrayClass, two);
  EXPECT_EQ(arrayClass->GetId(), Ptg::FuncVar + 64);
  EXPECT_EQ(two->GetId(), Ptg::FuncVar + 32);
  EXPECT_EQ(TFunctionTokens::SetId(*two, Ptg::FuncVar + 64, cache), arrayClass);
  EXPECT_NE(dynamic_cast<TPowerLike*>(arrayClass), nullptr);

  // Into another workbook's cache: that cache's token, never this one's.
  TFunctionTokenCache other;
  TBaseFunctionToken* copied = TFunctionTokens::FullClone(*two, other);
  EXPECT_NE(copied, two);
  EXPECT_TRUE(copied->Same(two));
  EXPECT_EQ(TFunctionTokens::FullClone(*two, other), copied);
  TPowerLike three(3);
  EXPECT_FALSE(three.Same(two));
}

TEST(FunctionTokenCacheTest, TokensShareThroughTheWorkbookCache) {
  TFunctionCache book, otherBook;
  TBaseFunctionToken* two = TFunctionTokens::Register(std::make_unique<TPowerLike>(2), book.FunctionTokens());
  TBaseParsedToken* asBase = two;
  EXPECT_EQ(asBase->SetId(two->GetId(), book), two);
  TBaseParsedToken* arrayClass = asBase->SetId(Ptg::FuncVar + 64, book);
  EXPECT_EQ(book.FunctionTokens().TryGetValue(337, Ptg::FuncVar + 64, 2), arrayClass);
  EXPECT_EQ(asBase->SetId(Ptg::FuncVar + 64, book), arrayClass);

  TBaseParsedToken* copied = asBase->FullClone(otherBook);
  EXPECT_EQ(otherBook.FunctionTokens().TryGetValue(337, Ptg::FuncVar + 32, 2), copied);
  EXPECT_TRUE(copied->Same(two));
  TBaseParsedToken* space = book.FunctionTokens().GetAttrSpaceToken(FormulaAttr::bitFSpace, 2, false);
  EXPECT_EQ(space->FullClone(otherBook),
            otherBook.FunctionTokens().GetAttrSpaceToken(FormulaAttr::bitFSpace, 2, false));
}

TEST(FunctionTokenCacheTest, SpaceTokensByKindCountAndVolatileBit) {
  TFunctionTokenCache cache;
  TAttrSpaceToken* a = cache.GetAttrSpaceToken(FormulaAttr::bitFSpace, 3, false);
  EXPECT_EQ(cache.GetAttrSpaceToken(FormulaAttr::bitFSpace, 3, false), a);
  EXPECT_NE(cache.GetAttrSpaceToken(FormulaAttr::bitFSpace, 3, true), a);
  EXPECT_NE(cache.GetAttrSpaceToken(FormulaAttr::bitFSpace, 4, false), a);
  EXPECT_EQ(a->SpaceCount, 3);
  TFunctionTokenCache other;
  TAttrSpaceToken* b = TFunctionTokens::FullClone(*a, other);
  EXPECT_NE(b, a);
  EXPECT_TRUE(b->Same(a));
  EXPECT_THROW(cache.GetAttrSpaceToken(FormulaAttr::bitFSpace, 256, false), ERangeError);
}

} }  // namespace
}  // namespace dedodiv
