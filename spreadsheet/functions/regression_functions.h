#pragma once
// INTERCEPT, SLOPE, PEARSON, RSQ and STEYX: the least-squares line through
// the complete numeric pairs of two equally sized ranges or arrays, read by
// the position-by-position walk of SUMPRODUCT in its paired mode (a row and
// a column of one length pair in order). FISHER and FISHERINV live with the
// distributions.

#include <cstdint>

#include "spreadsheet/functions/sumproduct_functions.h"

namespace dedodiv {

class TBaseXYStatToken : public TBaseSumProductToken {
 public:
  TBaseXYStatToken(int32_t id, const TFunctionParams& params) : TBaseSumProductToken(2, id, params, true) {}
  double DoY(double v) const override { return v; }
  double DoX(double, double v) const override { return v; }
  // The pair count, the sums of squared deviations and cross deviations
  // and the means; empty when they are usable, else the error to return.
  TFormulaValue CalcParams(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                           double& n, double& syy, double& sxx, double& sxy, double& meanY, double& meanX) const;
};

#define DEDODIV_XY_TOKEN(ClassName)                                                                \
  class ClassName final : public TBaseXYStatToken {                                                \
   public:                                                                                         \
    using TBaseXYStatToken::TBaseXYStatToken;                                                      \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                 \
    TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, \
                           TCalcState& calcState, TCalcStack calcStack) override;                  \
  };
DEDODIV_XY_TOKEN(TInterceptToken)
DEDODIV_XY_TOKEN(TPearsonToken)
DEDODIV_XY_TOKEN(TRsqToken)
DEDODIV_XY_TOKEN(TSteyxToken)
DEDODIV_XY_TOKEN(TSlopeToken)
#undef DEDODIV_XY_TOKEN

void RegisterRegressionFunctions();

}  // namespace dedodiv
