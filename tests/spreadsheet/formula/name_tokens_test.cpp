// Defined names evaluated on the fake workbook: a name's value, its error
// cases, a name defined through itself stopping with #NAME? after the
// recursion limit, and a call the engine cannot calculate giving #N/A while
// the enclosing formula keeps reading its own operands.

#include "spreadsheet/formula/name_tokens.h"

#include <gtest/gtest.h>

#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_function_data.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace {

using testing_support::MakeList;
using testing_support::TEvalHarness;

TEST(NameTokens, ANameEvaluatesItsOwnFormula) {
  TEvalHarness h;
  const int32_t five = h.Xls.AddName(u"Five", 0, MakeList({new TNumDataToken(5)}));
  const int32_t empty = h.Xls.AddName(u"Empty", 0, MakeList({}));
  EXPECT_EQ(h.Evaluate(*MakeList({new TDefinedNameToken(Ptg::Name, five)})), TFormulaValue(5.0));
  EXPECT_EQ(h.Evaluate(*MakeList({new TDefinedNameToken(Ptg::Name, empty)})),
            TFormulaValue(TZozFormulaErrorValue::ErrName));
  EXPECT_EQ(h.Evaluate(*MakeList({new TDefinedNameToken(Ptg::Name, 0)})),
            TFormulaValue(TZozFormulaErrorValue::ErrNA));
  EXPECT_EQ(h.Evaluate(*MakeList({new TDefinedNameToken(Ptg::Name, 99)})),
            TFormulaValue(TZozFormulaErrorValue::ErrNA));
  EXPECT_TRUE(h.Xls.Unsupported.empty());
}

TEST(NameTokens, ANameDefinedThroughItselfStopsWithNameErrorAfterTheLimit) {
  TEvalHarness h;
  // The name's token list holds a token of the name itself, so every level
  // meets the same token again and its counter grows.
  // Names are numbered from 1 in the order they are added.
  auto* inner = new TDefinedNameToken(Ptg::Name, 1);
  const int32_t index = h.Xls.AddName(u"Self", 0, MakeList({inner}));
  ASSERT_EQ(index, 1);
  auto formula = MakeList({new TDefinedNameToken(Ptg::Name, index)});
  EXPECT_EQ(h.Evaluate(*formula), TFormulaValue(TZozFormulaErrorValue::ErrName));
  ASSERT_EQ(h.Xls.Unsupported.size(), 1u);
  EXPECT_EQ(h.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::CircularReference);
  EXPECT_EQ(inner->Recalculating, 0);
  // The counter is back to 0, so the name evaluates the same way again.
  EXPECT_EQ(h.Evaluate(*formula), TFormulaValue(TZozFormulaErrorValue::ErrName));
}

TEST(NameTokens, AnUnsupportedCallGivesNotAvailableAndSkipsItsOperands) {
  TEvalHarness h;
  // Function tokens are shared and owned by the workbook's cache, never by
  // a list; here the test owns it.
  auto call = std::make_unique<TUnsupportedFunctionCall>(
      2, Ptg::FuncVar, TFunctionParams::Create(testing::TestFunctionData(49), nullptr));
  // 7, then the call of two arguments: the call itself is the last token.
  auto list = MakeList({new TNumDataToken(7), new TNumDataToken(1), new TNumDataToken(2), call.get()});
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(TZozFormulaErrorValue::ErrNA));
  EXPECT_EQ(list->Position, 1);  // back before the operands, at the 7
  ASSERT_EQ(h.Xls.Unsupported.size(), 1u);
  EXPECT_EQ(h.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::MissingFunction);
  EXPECT_EQ(h.Xls.Unsupported[0].second, u"FN49");
}

}  // namespace
}  // namespace dedodiv
