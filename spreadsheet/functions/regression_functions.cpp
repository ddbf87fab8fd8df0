// The regression statistics over the paired walk: two passes over the
// complete pairs, the means first, then the sums of deviations.

#include "spreadsheet/functions/regression_functions.h"

#include <cmath>
#include <memory>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_list_builder.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

}  // namespace

TFormulaValue TBaseXYStatToken::CalcParams(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                           TCalcStack calcStack, double& n, double& syy, double& sxx, double& sxy,
                                           double& meanY, double& meanX) const {
  n = syy = sxx = sxy = meanY = meanX = 0;
  // The second argument (processed first) lands in second, the first
  // argument's values in first.
  std::vector<double> first, second;
  std::vector<bool> skip;
  int32_t rows = 0, cols = 0;
  const TFormulaValue e = CalcResult(list, info, calcState, calcStack, first, skip, rows, cols, &second);
  if (!e.IsEmpty()) return e;
  double sumX = 0, sumY = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    if (skip[i]) continue;
    sumX += second[i];
    sumY += first[i];
    n += 1;
  }
  if (n == 0) return Error(Err::ErrValue);
  meanY = sumY / n;
  meanX = sumX / n;
  for (size_t i = 0; i < first.size(); ++i) {
    if (skip[i]) continue;
    const double dx = second[i] - meanX, dy = first[i] - meanY;
    sxy += dx * dy;
    syy += dy * dy;
    sxx += dx * dx;
  }
  if (std::isinf(sxy)) return Error(Err::ErrDiv0);
  return TFormulaValue();
}

#define XY_PARAMS                                                                                      \
  double n = 0, syy = 0, sxx = 0, sxy = 0, meanY = 0, meanX = 0;                                        \
  const TFormulaValue e = CalcParams(list, info, calcState, calcStack, n, syy, sxx, sxy, meanY, meanX); \
  if (!e.IsEmpty()) return e

TFormulaValue TSlopeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  XY_PARAMS;
  if (sxx == 0) return Error(Err::ErrDiv0);
  const double b = sxy / sxx;
  if (!std::isfinite(b)) return Error(Err::ErrNum);
  return TFormulaValue(b);
}

TFormulaValue TInterceptToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  XY_PARAMS;
  if (sxx == 0) return Error(Err::ErrDiv0);
  const double b = sxy / sxx;
  if (!std::isfinite(b)) return Error(Err::ErrNum);
  return TFormulaValue(meanY - meanX * b);
}

TFormulaValue TPearsonToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  XY_PARAMS;
  if (syy == 0 || sxx == 0) return Error(Err::ErrDiv0);
  const double r = sxy / std::sqrt(syy * sxx);
  if (!std::isfinite(r)) return Error(Err::ErrNum);
  return TFormulaValue(r);
}

TFormulaValue TRsqToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  XY_PARAMS;
  if (syy == 0 || sxx == 0) return Error(Err::ErrDiv0);
  const double q = sxy * sxy / syy / sxx;
  if (!std::isfinite(q)) return Error(Err::ErrNum);
  return TFormulaValue(q);
}

TFormulaValue TSteyxToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  XY_PARAMS;
  if (syy == 0 || n <= 2) return Error(Err::ErrDiv0);
  const double a = (1 / (n - 2)) * (syy - sxy * sxy / sxx);
  if (!std::isfinite(a) || a < 0) return Error(Err::ErrNum);
  return TFormulaValue(std::sqrt(a));
}

#undef XY_PARAMS

namespace {

template <class T>
std::unique_ptr<TBaseFunctionToken> Fixed(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<T>(id, p);
}

}  // namespace

void RegisterRegressionFunctions() {
  using FunctionTokenFactory::Register;
  Register(311, Fixed<TInterceptToken>);
  Register(312, Fixed<TPearsonToken>);
  Register(313, Fixed<TRsqToken>);
  Register(314, Fixed<TSteyxToken>);
  Register(315, Fixed<TSlopeToken>);
}

}  // namespace dedodiv
