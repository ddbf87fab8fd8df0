// The evaluation driver: the pull model over hand-built lists, the error
// conventions (which failures become which error values and which pass on),
// the default aggregator, the depth bound, and the context records.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;

const TFormulaValue NA(TZozFormulaErrorValue::ErrNA);
const TFormulaValue Num(TZozFormulaErrorValue::ErrNum);

TEST(EvalDriverTest, OperandsArePulledRightFirst) {
  TEvalHarness h;
  // (1 + 2) + 4 with a subtraction-like token would show the order; the sum
  // token records nothing, so check the position bookkeeping instead.
  auto list = MakeList({new TNumDataToken(1), new TIntDataToken(2), &TSumPairToken::Instance(),
                        new TNumDataToken(4), &TSumPairToken::Instance()});
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(7.0));
  EXPECT_EQ(list->Position, 0);
  // A token that pulls more operands than the list holds gives #N/A.
  auto shortList = MakeList({new TNumDataToken(1), &TSumPairToken::Instance()});
  EXPECT_EQ(h.Evaluate(*shortList), NA);
}

TEST(EvalDriverTest, FailuresBecomeErrorValues) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    TFormulaValue expected;
  };
  const Case cases[] = {
      {"library", [] { TZozMessages::ThrowException(TZozErr::ErrInternal); }, NA},
      {"library base", [] { throw EDedoDivException(u"x"); }, NA},
      {"math", [] { throw EMathError(u"overflow"); }, Num},
      {"conversion", [] { throw EConvertError(u"not a number"); }, Num},
      {"range", [] { throw ERangeError(u"index"); }, NA},
      {"overflow of an integer", [] { throw EIntOverflow(u"int"); }, NA},
  };
  for (const Case& c : cases) {
    TEvalHarness h;
    auto list = MakeList({new TRaisingToken(c.raise)});
    EXPECT_EQ(h.Evaluate(*list), c.expected) << c.what;
    // The list stays usable.
    EXPECT_EQ(h.Evaluate(*list), c.expected) << c.what;
  }
}

TEST(EvalDriverTest, AllocationAndInternalFailuresPassOn) {
  TEvalHarness h;
  auto noMemory = MakeList({new TRaisingToken([] { throw std::bad_alloc(); })});
  EXPECT_THROW(h.Evaluate(*noMemory), std::bad_alloc);
  auto logic = MakeList({new TRaisingToken([] { throw std::logic_error("broken invariant"); })});
  EXPECT_THROW(h.Evaluate(*logic), std::logic_error);
  // Also from an operand deep inside.
  auto nested = MakeList({new TNumDataToken(1), new TRaisingToken([] { throw std::bad_alloc(); }),
                          &TSumPairToken::Instance()});
  EXPECT_THROW(h.Evaluate(*nested), std::bad_alloc);
}

TEST(EvalDriverTest, NonFiniteNumbersBecomeNumErrorButArraysPass) {
  TEvalHarness h;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(h.Evaluate(*MakeList({new TValueToken(TFormulaValue(1E308 * 10))})), Num);
  EXPECT_EQ(h.Evaluate(*MakeList({new TValueToken(TFormulaValue(-inf))})), Num);
  EXPECT_EQ(h.Evaluate(*MakeList({new TValueToken(TFormulaValue(nan))})), Num);
  // Inside an operand too: the operand becomes #NUM! for the token above.
  EXPECT_EQ(h.Evaluate(*MakeList({new TNumDataToken(1), new TValueToken(TFormulaValue(inf)),
                                  &TSumPairToken::Instance()})),
            Num);
  for (int32_t cols : {1, 2}) {
    auto data = TFormulaValue::FormulaValueArrayCreate(1, cols);
    (*data)[0][0] = TSingleFormulaValue(nan);
    TFormulaValue result = h.Evaluate(*MakeList({new TValueToken(TFormulaValue(data))}));
    ASSERT_TRUE(result.IsArray()) << cols;
    EXPECT_TRUE(std::isnan(result.GetItems(0, 0).AsNumber())) << cols;
  }
}

TEST(EvalDriverTest, DefaultAggregatorFollowsTheFormulaKind) {
  struct Case {
    bool arrayFormula;
    int32_t sumProduct;
    TBaseAggregate* expected;
  };
  const Case cases[] = {{false, 0, &TErr2Aggregate::Instance()},
                        {true, 0, &TArrayAggregate::Instance()},
                        {false, 1, &TArrayAggregate::Instance()}};
  for (const Case& c : cases) {
    TEvalHarness h;
    h.Info.IsArrayFormula = c.arrayFormula;
    h.Info.SumProductCount = c.sumProduct;
    auto* spy = new TAggregateSpyToken();
    auto list = MakeList({spy});
    h.Evaluate(*list);
    EXPECT_EQ(spy->Seen, c.expected) << c.arrayFormula << c.sumProduct;
  }
  // A given aggregator is passed on.
  TEvalHarness h;
  TArrayAggregate own(true);
  auto* spy = new TAggregateSpyToken();
  auto list = MakeList({spy});
  list->EvaluateAll(h.Info, &own, h.State, TCalcStack::Create());
  EXPECT_EQ(spy->Seen, &own);
}

TEST(EvalDriverTest, ReferenceEvaluation) {
  TEvalHarness h;
  auto ref = MakeList({new TTestRefToken({Cell(&h.Xls, 2, 3), Cell(&h.Xls, 4, 5)})});
  TFormulaValue v = ref->EvaluateAllRef(h.Info, h.State, TCalcStack::Create());
  ASSERT_TRUE(v.IsCellAddress());
  EXPECT_EQ(v.AsCellAddress().size(), 2u);
  EXPECT_EQ(MakeList({new TBoolDataToken(true)})->EvaluateAllRef(h.Info, h.State, TCalcStack::Create()), NA);
  TParsedTokenList empty;
  EXPECT_EQ(empty.EvaluateAllRef(h.Info, h.State, TCalcStack::Create()), NA);
}

// A left-deep chain 1 + 1 + ... + 1 of `terms` terms.
std::unique_ptr<TParsedTokenList> Chain(int32_t terms) {
  std::vector<TBaseParsedToken*> tokens{new TNumDataToken(1)};
  for (int32_t i = 1; i < terms; ++i) {
    tokens.push_back(new TNumDataToken(1));
    tokens.push_back(&TSumPairToken::Instance());
  }
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

TEST(EvalDriverTest, DeepFormulasEvaluateOrReportTooComplexWithoutOverflowingTheStack) {
  TEvalHarness h;
  EXPECT_EQ(h.Evaluate(*Chain(1000)), TFormulaValue(1000.0));
  EXPECT_TRUE(h.Xls.Unsupported.empty());

  auto deep = Chain(300000);
  EXPECT_EQ(h.Evaluate(*deep), NA);
  ASSERT_EQ(h.Xls.Unsupported.size(), 1u);
  EXPECT_EQ(h.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::FormulaTooComplex);
  EXPECT_EQ(TEvaluationDepth::Current(), 0);
  // The list is usable afterwards.
  EXPECT_EQ(h.Evaluate(*deep), NA);
}

TEST(EvalDriverTest, ADeepChainOfFormulaCellsStopsWithoutOverflowingTheStack) {
  // A1 = A2 + 1, A2 = A3 + 1, ...: every cell's formula is its own list, so
  // the depth adds up across lists.
  TEvalHarness h;
  const int32_t cells = 100000;
  for (int32_t row = 1; row <= cells; ++row) {
    auto next = new TTestRefToken({Cell(&h.Xls, row + 1, 1), Cell(&h.Xls, row + 1, 1)});
    h.Xls.SetFormula(1, row, 1, MakeList({next, new TNumDataToken(1), &TSumPairToken::Instance()}));
  }
  auto top = MakeList({new TTestRefToken({Cell(&h.Xls, 1, 1), Cell(&h.Xls, 1, 1)})});
  TFormulaValue result = h.Evaluate(*top);
  EXPECT_EQ(result, NA);
  EXPECT_FALSE(h.Xls.Unsupported.empty());
  EXPECT_EQ(h.Xls.Unsupported[0].first, TUnsupportedFormulaErrorType::FormulaTooComplex);

  // A short chain computes, and a circular one gives #REF!.
  TEvalHarness small;
  for (int32_t row = 1; row <= 50; ++row) {
    auto next = new TTestRefToken({Cell(&small.Xls, row + 1, 1), Cell(&small.Xls, row + 1, 1)});
    small.Xls.SetFormula(1, row, 1, MakeList({next, new TNumDataToken(1), &TSumPairToken::Instance()}));
  }
  small.Xls.SetCell(1, 51, 1, TCellValue(0.0));
  auto first = MakeList({new TTestRefToken({Cell(&small.Xls, 1, 1), Cell(&small.Xls, 1, 1)})});
  EXPECT_EQ(small.Evaluate(*first), TFormulaValue(50.0));
  EXPECT_TRUE(small.Xls.Unsupported.empty());
  small.Xls.SetFormula(1, 51, 1, MakeList({new TTestRefToken({Cell(&small.Xls, 1, 1), Cell(&small.Xls, 1, 1)})}));
  small.Xls.ClearResults();
  EXPECT_EQ(small.Evaluate(*first), TFormulaValue(TZozFormulaErrorValue::ErrRef));
}

void* EvaluateDeepChain(void* result) {
  TEvalHarness h;
  auto deep = Chain(100000);
  *static_cast<TFormulaValue*>(result) = h.Evaluate(*deep);
  return nullptr;
}

TEST(EvalDriverTest, TheDepthBoundFollowsTheThreadsStack) {
  // A thread with a small stack stops earlier instead of overflowing.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 4 * 1024 * 1024);
  TFormulaValue result;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, EvaluateDeepChain, &result), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(result, NA);
}

TEST(EvalContextTest, WorkbookInfo) {
  TWorkbookInfo alone(nullptr, 1, 0, 0, 1, 1, 0, 0, false);
  EXPECT_FALSE(alone.Dates1904);
  alone.AddUnsupported(TUnsupportedFormulaErrorType::MissingFunction, u"F");  // nothing to report to

  TFakeWorkbook xls;
  xls.Dates1904 = true;
  TWorkbookInfo info(&xls, 2, 3, 4, 5, 6, 7, 8, true);
  EXPECT_TRUE(info.Dates1904);
  EXPECT_EQ(info.SumProductCount, 0);
  auto copy = info.ShallowClone();
  EXPECT_EQ(copy->Xls, &xls);
  EXPECT_EQ(copy->ColOfs, 8);
  EXPECT_TRUE(copy->IsArrayFormula);
  info.AddUnsupported(TUnsupportedFormulaErrorType::MissingFunction, u"F");
  ASSERT_EQ(xls.Unsupported.size(), 1u);
  EXPECT_EQ(xls.Unsupported[0].second, u"F");
  info.SetXls(nullptr);
  EXPECT_FALSE(info.Dates1904);
}

TEST(EvalContextTest, CalcStateCloneAndClear) {
  TCalcState state;
  state.IgnoreHidden = state.InSubTotal = true;
  state.WhatIfRow = 3;
  state.TableRowCell = TOne3DCellRef{1, 2, 3};
  state.TableRowValue = TCellValue(5.0);
  state.TAddressResult = state.HasCircularRefs = state.AllowIndirectArrays = true;
  state.LambdaFunctions.push_back(std::make_unique<TDedoDivObject>());

  auto clone = state.Clone();
  EXPECT_TRUE(clone->IgnoreHidden);
  EXPECT_TRUE(clone->InSubTotal);
  EXPECT_EQ(clone->WhatIfRow, 3);
  EXPECT_TRUE(clone->TableRowCell.IsCell(1, 2, 3));
  EXPECT_EQ(clone->TableRowValue, TCellValue(5.0));
  EXPECT_FALSE(clone->TAddressResult);
  EXPECT_FALSE(clone->HasCircularRefs);
  EXPECT_FALSE(clone->AllowIndirectArrays);
  EXPECT_TRUE(clone->LambdaFunctions.empty());

  state.Clear();
  EXPECT_FALSE(state.IgnoreHidden);
  EXPECT_EQ(state.WhatIfRow, 0);
  EXPECT_TRUE(state.TableRowCell.IsEmpty());
  EXPECT_TRUE(state.TableRowValue.IsEmpty());
  EXPECT_FALSE(state.TAddressResult);
  EXPECT_EQ(state.LambdaFunctions.size(), 1u);
}

TEST(EvalContextTest, One3DCellRefIsEmptyWithAnyZeroCoordinate) {
  EXPECT_FALSE((TOne3DCellRef{1, 1, 1}).IsEmpty());
  EXPECT_TRUE((TOne3DCellRef{0, 1, 1}).IsEmpty());
  EXPECT_TRUE((TOne3DCellRef{1, 0, 1}).IsEmpty());
  EXPECT_TRUE((TOne3DCellRef{1, 1, -1}).IsEmpty());
}

} }  // namespace
}  // namespace dedodiv
