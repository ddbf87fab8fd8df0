#pragma once
// SUMPRODUCT, SUMXMY2, SUMX2MY2 and SUMX2PY2: ranges or arrays of one size
// combined position by position. The first argument processed (the last
// written) passes through DoY, each further one is folded in with DoX; a
// position where any argument holds something other than a number is left
// out of the sum.
//
// SUMXMY2, SUMX2MY2 and SUMX2PY2 pair two ranges: an error in either is the
// result, the first by position (row by row, at one position the first
// range's before the second's), and a pair of ranges without a position
// where both hold numbers is #DIV/0!.
//
// Decision: every argument is read before any is walked, and references
// are cut to one common bound (one row past the last used row of every
// sheet they lie on), so SUMPRODUCT(Sheet1!A:A,Sheet2!B:B) pairs the two
// columns instead of finding their trimmed heights different.

#include <cstdint>
#include <vector>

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
  // Given errors, an error element does not end the walk: it is kept at
  // its position (an earlier argument's over a later one's) and the
  // position is left out.
  TFormulaValue CalcResult(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                           TCalcStack calcStack, std::vector<double>& x, std::vector<bool>& skip, int32_t& rows,
                           int32_t& cols, std::vector<double>* y = nullptr, int32_t* repeated = nullptr,
                           std::vector<TZozFormulaErrorValue>* errors = nullptr) const;
  // SUMXMY2, SUMX2MY2 and SUMX2PY2: the errors and the empty pairing above.
  virtual bool PairsTwoRanges() const { return false; }

  const bool AllowTransposed;
};

#define DEDODIV_SUMPRODUCT_TOKEN(ClassName, Pairs)                                                  \
  class ClassName final : public TBaseSumProductToken {                                             \
   public:                                                                                          \
    ClassName(int32_t argCount, int32_t id, const TFunctionParams& params, bool allowTransposed)    \
        : TBaseSumProductToken(argCount, id, params, allowTransposed) {}                            \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                  \
    double DoY(double v) const override;                                                            \
    double DoX(double accumulated, double v) const override;                                        \
    bool PairsTwoRanges() const override { return Pairs; }                                          \
  };

DEDODIV_SUMPRODUCT_TOKEN(TSumProductToken, false)
DEDODIV_SUMPRODUCT_TOKEN(TSumXmY2Token, true)
DEDODIV_SUMPRODUCT_TOKEN(TSumX2mY2Token, true)
DEDODIV_SUMPRODUCT_TOKEN(TSumX2pY2Token, true)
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
