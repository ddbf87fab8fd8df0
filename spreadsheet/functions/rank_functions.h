#pragma once
// RANK, RANK.EQ and RANK.AVG, PERCENTRANK and FREQUENCY: where a number or a
// set of numbers stands among the numeric cells of a range. Ranges are
// walked over their stored cells only.

#include <cstdint>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TRankToken : public TBaseFunctionToken {
 public:
  TRankToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool isAvg)
      : TBaseFunctionToken(argCount, id, params), IsAvg(isAvg) {}
  DEDODIV_TOKEN_CLONE(TRankToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  const bool IsAvg;
};

// PERCENTRANK and PERCENTRANK.INC.
class TPercentRankToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TPercentRankToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// The running state of PERCENTRANK for one searched number.
struct TPercentRankValue {
  int64_t Count = 0;
  double LowerValue = 0;
  bool HasLower = false;
  int64_t LowerCount = 0;
  double UpperValue = 0;
  bool HasUpper = false;

  void Add(double v, double searched);
  TFormulaValue CalcPercentRank(double x, int32_t significance) const;
};

class TFrequencyToken : public TBaseFunctionToken {
 public:
  TFrequencyToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TFrequencyToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
