#pragma once
// SUMPRODUCT, SUMXMY2, SUMX2MY2 and SUMX2PY2: ranges or arrays of one size
// combined position by position. The first argument processed (the last
// written) passes through DoY, each further one is folded in with DoX; a
// position where any argument holds something other than a number is left
// out of the sum.
//
// Decision: every argument is read before any is walked, and references
// are cut to one common bound (one row past the last used row of every
// sheet they lie on), so SUMPRODUCT(Sheet1!A:A,Sheet2!B:B) pairs the two
// columns instead of finding their trimmed heights different.

#include <cstdint>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TBaseSumProductToken : public TBaseFunctionToken {
 public:
  TBaseSumProductToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool allowTransposed)
      : TBaseFunctionToken(argCount, id, params), AllowTransposed(allowTransposed) {}
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual double DoY(double v) const = 0;
  virtual double DoX(double accumulated, double v) const = 0;

  // The folded values of every position (row by row) and which are left
  // out; empty on success, else the error. Given y (the paired mode of the
  // regression statistics), the first argument processed goes through DoY
  // into y and x keeps only the folds of the later ones. Given repeated,
  // rows below which every argument reads the same row again (the empty
  // rows under a whole column's data) are folded once: x and skip then end
  // with that row, which stands for *repeated rows (1 where none are
  // folded); rows and cols stay the arguments' size.
  TFormulaValue CalcResult(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                           TCalcStack calcStack, std::vector<double>& x, std::vector<bool>& skip, int32_t& rows,
                           int32_t& cols, std::vector<double>* y = nullptr, int32_t* repeated = nullptr) const;

  const bool AllowTransposed;
};

#define DEDODIV_SUMPRODUCT_TOKEN(ClassName)                                                         \
  class ClassName final : public TBaseSumProductToken {                                             \
   public:                                                                                          \
    ClassName(int32_t argCount, int32_t id, const TFunctionParams& params, bool allowTransposed)    \
        : TBaseSumProductToken(argCount, id, params, allowTransposed) {}                            \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                  \
    double DoY(double v) const override;                                                            \
    double DoX(double accumulated, double v) const override;                                        \
  };

DEDODIV_SUMPRODUCT_TOKEN(TSumProductToken)
DEDODIV_SUMPRODUCT_TOKEN(TSumXmY2Token)
DEDODIV_SUMPRODUCT_TOKEN(TSumX2mY2Token)
DEDODIV_SUMPRODUCT_TOKEN(TSumX2pY2Token)
#undef DEDODIV_SUMPRODUCT_TOKEN

// CHITEST and CHISQ.TEST (actual, expected): the chi-squared sum of the
// pairs turned into its right-tail probability.
class TChiTestToken final : public TBaseSumProductToken {
 public:
  TChiTestToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool allowTransposed)
      : TBaseSumProductToken(argCount, id, params, allowTransposed) {}
  DEDODIV_TOKEN_CLONE(TChiTestToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  double DoY(double v) const override;
  double DoX(double accumulated, double v) const override;
};

}  // namespace dedodiv
