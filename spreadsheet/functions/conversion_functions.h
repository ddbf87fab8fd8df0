#pragma once
// The conversion functions TEXT, VALUE, T and N.

#include <cstdint>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

// A value under a number format, with the invariant culture's settings and
// the workbook's date system. Not registered yet: the number-format engine
// still writes some formats (fractional seconds, elapsed times, fractions)
// otherwise than the results stored in files, so TEXT formulas keep them.
class TTextToken : public TBaseFunctionToken {
 public:
  TTextToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TTextToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// A text read as a number or a date; element by element over arrays, where
// an error element becomes #VALUE!.
class TValueToken : public TBaseFunctionToken {
 public:
  TValueToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TValueToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static TFormulaValue CalcValue(const TFormulaValue& v, bool dates1904);
};

class TTToken : public TBaseFunctionToken {
 public:
  TTToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TTToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TNToken : public TBaseFunctionToken {
 public:
  TNToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TNToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static TFormulaValue CalcOneN(const TFormulaValue& v, bool dates1904);
};

}  // namespace dedodiv
