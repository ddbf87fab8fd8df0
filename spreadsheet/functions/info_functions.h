#pragma once
// The information functions that test one value: ISNA, ISERROR, ISERR,
// ISTEXT, ISNUMBER, ISBLANK, ISNONTEXT, ISLOGICAL and ERROR.TYPE (element by
// element over arrays; an error argument is tested, not passed on), and NA,
// TYPE and ISREF.

#include <cstdint>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TLogicalToken : public TBaseFunctionToken {
 public:
  TLogicalToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual TFormulaValue Calc(const TFormulaValue& v) = 0;
};

#define DEDODIV_INFO_TOKEN(ClassName)                       \
  class ClassName : public TLogicalToken {                  \
   public:                                                  \
    using TLogicalToken::TLogicalToken;                     \
    DEDODIV_TOKEN_CLONE(ClassName)                          \
    TFormulaValue Calc(const TFormulaValue& v) override;    \
  };
DEDODIV_INFO_TOKEN(TIsNAToken)
DEDODIV_INFO_TOKEN(TIsErrorToken)
DEDODIV_INFO_TOKEN(TIsErrToken)
DEDODIV_INFO_TOKEN(TIsTextToken)
DEDODIV_INFO_TOKEN(TIsNumberToken)
DEDODIV_INFO_TOKEN(TIsBlankToken)
DEDODIV_INFO_TOKEN(TIsNonTextToken)
DEDODIV_INFO_TOKEN(TIsLogicalToken)
DEDODIV_INFO_TOKEN(TErrorTypeToken)
#undef DEDODIV_INFO_TOKEN

class TNaToken : public TBaseFunctionToken {
 public:
  TNaToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(0, id, params) {}
  DEDODIV_TOKEN_CLONE(TNaToken)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
};

class TTypeToken : public TBaseFunctionToken {
 public:
  TTypeToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TTypeToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TIsRefToken : public TBaseFunctionToken {
 public:
  TIsRefToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TIsRefToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
