#pragma once
// The statistical distributions: normal, lognormal, exponential, Weibull,
// gamma and chi-squared with their inverses, CONFIDENCE and ZTEST; the
// discrete BINOMDIST, NEGBINOMDIST, HYPGEOMDIST and POISSON; and the
// numerical library under them (the normal distribution and its inverse,
// the gamma function, its logarithm, the incomplete gamma functions and
// their inverse).
//
// The tokens pull their arguments last first and test each right after
// evaluating it, so a fault of a later argument is reported before one of
// an earlier argument; whatever fails, the remaining arguments are skipped
// and the read position ends before the first argument.
//
// Decisions: the inverse of the incomplete gamma function gives exactly 0
// for a probability of 0 (CHIINV(1,1) and GAMMAINV(0,2,1) are 0, not an
// error). The walks of the discrete distributions from the mode count in
// 64 bits and stop on their own smallness, not at a fixed index, so a
// POISSON mean of a million is summed on both sides; a walk that would run
// past ten million terms gives #NUM! rather than holding the recalculation.
// Where a direct formula's binomial coefficients leave the double range
// (just below the bound of 1030 where the walk takes over), the walk
// answers instead of #NUM!.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TValueLift;

class TStatDistToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  // c[0] + c[1]x + ... (ascending), c[n-1] + c[n-2]x + ... (descending) and
  // the descending form with a leading x^n not stored.
  static double eval_pol(const double* c, int32_t n, double x);
  static double eval_polR(const double* c, int32_t n, double x);
  static double eval_polR1(const double* c, int32_t n, double x);
  static double MachinePrecision();
  // The standard normal distribution function; unusable results are 0.
  static double CalcCumulativeNormal(double x);
  // The starting value of the inverse normal.
  static double stvaln(double p);
  // The inverse standard normal for 0 < p < 1.
  static double CalcZ(double p);
  // The arguments one value each, element by element over arrays among them.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 protected:
  // One call on one value per argument, read through lift.
  virtual TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                       TCalcState& calcState, TCalcStack calcStack);
};

class TGammaDistToken : public TStatDistToken {
 public:
  TGammaDistToken(int32_t id, const TFunctionParams& params) : TStatDistToken(4, id, params) {}
  DEDODIV_TOKEN_CLONE(TGammaDistToken)
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack) override;
  // For x > 0.
  static double Gamma(double x);
  static double Stirling(double x);
  static double LogGamma(double x);
  // P(a, x) and Q(a, x) = 1 - P(a, x).
  static double IncGamma(double a, double x);
  static double IncGammaC(double a, double x);
};

class TGammaInvToken : public TStatDistToken {
 public:
  TGammaInvToken(int32_t id, const TFunctionParams& params) : TStatDistToken(3, id, params) {}
  DEDODIV_TOKEN_CLONE(TGammaInvToken)
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack) override;
  // The x with P(a, x / scale) = p; NaN when the search fails.
  static double IncGammaInv(double a, double p, double scale);
};

#define DEDODIV_DIST_TOKEN(ClassName, Count)                                                     \
  class ClassName final : public TStatDistToken {                                                \
   public:                                                                                       \
    ClassName(int32_t id, const TFunctionParams& params) : TStatDistToken(Count, id, params) {}  \
    DEDODIV_TOKEN_CLONE(ClassName)                                                               \
    TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,  \
                                 TCalcState& calcState, TCalcStack calcStack) override;          \
  };
DEDODIV_DIST_TOKEN(TNormDistToken, 4)
DEDODIV_DIST_TOKEN(TNormInvToken, 3)
DEDODIV_DIST_TOKEN(TLogNormDistToken, 3)
DEDODIV_DIST_TOKEN(TLogInvToken, 3)
DEDODIV_DIST_TOKEN(TExponDistToken, 3)
DEDODIV_DIST_TOKEN(TWeibullToken, 4)
DEDODIV_DIST_TOKEN(TChiDistToken, 2)
DEDODIV_DIST_TOKEN(TChiInvToken, 2)
DEDODIV_DIST_TOKEN(TConfidenceToken, 3)
DEDODIV_DIST_TOKEN(TNegBinomDistToken, 3)
DEDODIV_DIST_TOKEN(THypGeomDistToken, 4)
#undef DEDODIV_DIST_TOKEN

// ZTEST and Z.TEST (array, x, sigma): 2 or 3 arguments.
class TZTestToken final : public TStatDistToken {
 public:
  using TStatDistToken::TStatDistToken;
  DEDODIV_TOKEN_CLONE(TZTestToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TBinomDistToken final : public TStatDistToken {
 public:
  TBinomDistToken(int32_t id, const TFunctionParams& params) : TStatDistToken(4, id, params) {}
  DEDODIV_TOKEN_CLONE(TBinomDistToken)
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack) override;
  static double fx(int64_t k, int64_t n, double p);
  // By the walk from the mode.
  static double fx2(int64_t k, int64_t n, double p, bool cumulative);
};

class TPoissonToken final : public TStatDistToken {
 public:
  TPoissonToken(int32_t id, const TFunctionParams& params) : TStatDistToken(3, id, params) {}
  DEDODIV_TOKEN_CLONE(TPoissonToken)
  TFormulaValue EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                               TCalcState& calcState, TCalcStack calcStack) override;
  static double fx2(int64_t k, double mean, bool cumulative);
};

// One number, broadcast over arrays.
#define DEDODIV_DIST_ONE_TOKEN(ClassName)                                                            \
  class ClassName final : public TOneDoubleArgToken {                                                \
   public:                                                                                           \
    using TOneDoubleArgToken::TOneDoubleArgToken;                                                    \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                   \
    TFormulaValue Calc(double x, bool dates1904) override;                                           \
  };
DEDODIV_DIST_ONE_TOKEN(TNormsDistToken)
DEDODIV_DIST_ONE_TOKEN(TNormsInvToken)
DEDODIV_DIST_ONE_TOKEN(TGammaLnToken)
DEDODIV_DIST_ONE_TOKEN(TFisherToken)
DEDODIV_DIST_ONE_TOKEN(TFisherInvToken)
#undef DEDODIV_DIST_ONE_TOKEN

class TStandardizeToken final : public TNDoubleArgToken {
 public:
  TStandardizeToken(int32_t id, const TFunctionParams& params) : TNDoubleArgToken(3, id, params) {}
  DEDODIV_TOKEN_CLONE(TStandardizeToken)
  TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;
};

// Registers the distributions, the regression statistics and FISHER.
void RegisterDistributionFunctions();

}  // namespace dedodiv
