#pragma once
// SUBTOTAL and AGGREGATE: one of the aggregates, chosen by number, over the
// data arguments under a calculation state that can skip hidden rows,
// error cells and cells holding SUBTOTAL or AGGREGATE formulas.
//
// The leading arguments are read first (the data arguments skipped), then
// the data arguments are evaluated once by the chosen function's own
// routine and the leading arguments skipped, so the read position always
// ends before the first argument: =1+SUBTOTAL(12,A1) is #VALUE!, never a
// sum of the wrong operands.

#include <cstdint>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TBaseAggregateToken : public TBaseFunctionToken {
 public:
  TBaseAggregateToken(int32_t argCount, int32_t id, const TFunctionParams& params, int32_t startArg)
      : TBaseFunctionToken(argCount, id, params), FStartArg(startArg) {}

 protected:
  // Runs function number over the data arguments with state, then skips
  // the leading arguments.
  TFormulaValue CalcAggregate(TParsedTokenList& list, TWorkbookInfo& info, TCalcStack calcStack, int32_t number,
                              TCalcState& state) const;
  // #VALUE! for a function number out of the table; the number 0 is also
  // recorded as a formula the library cannot calculate.
  TFormulaValue Unsupported(TWorkbookInfo& info, int32_t number) const;
  const int32_t FStartArg;
};

class TSubTotalToken final : public TBaseAggregateToken {
 public:
  TSubTotalToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseAggregateToken(argCount, id, params, 1) {}
  DEDODIV_TOKEN_CLONE(TSubTotalToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TAggregateToken final : public TBaseAggregateToken {
 public:
  TAggregateToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseAggregateToken(argCount, id, params, 2) {}
  DEDODIV_TOKEN_CLONE(TAggregateToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
