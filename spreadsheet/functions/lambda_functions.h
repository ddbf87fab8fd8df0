#pragma once
// The functions that call a LAMBDA value repeatedly: MAKEARRAY (once per
// position of a new array), BYROW and BYCOL (once per row or column), MAP
// (once per position of one or more arrays), REDUCE and SCAN (once per item,
// carrying an accumulator). Each call pushes one parameter frame with the
// values in parameter order and pops it afterwards (TLambdas::CallLambda),
// so nested calls find their own frame on top.
//
// Decision: MAKEARRAY refuses a result beyond the sheet grid or larger than
// MaxArrayCells with #VALUE!.

#include <cstdint>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

#define DEDODIV_LAMBDA_TOKEN(ClassName)                                                               \
  class ClassName : public TBaseFunctionToken {                                                       \
   public:                                                                                            \
    using TBaseFunctionToken::TBaseFunctionToken;                                                     \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                    \
    TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,    \
                           TCalcState& calcState, TCalcStack calcStack) override;                     \
  };

DEDODIV_LAMBDA_TOKEN(TMakeArrayToken)
DEDODIV_LAMBDA_TOKEN(TMapToken)
DEDODIV_LAMBDA_TOKEN(TReduceToken)
DEDODIV_LAMBDA_TOKEN(TScanToken)

#undef DEDODIV_LAMBDA_TOKEN

// BYROW and BYCOL: the lambda of each row (column) as a one-row (one-column)
// array; a result of more than one value is #CALC!.
class TByRowColToken : public TBaseFunctionToken {
 public:
  TByRowColToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool byCol)
      : TBaseFunctionToken(argCount, id, params), FByCol(byCol) {}
  DEDODIV_TOKEN_CLONE(TByRowColToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  bool FByCol;
};

}  // namespace dedodiv
