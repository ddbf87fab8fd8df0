// The numerical library of the statistics functions and the distribution
// tokens over it.

#include "spreadsheet/functions/distribution_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/functions/incomplete_gamma.h"
#include "spreadsheet/functions/math_functions.h"
#include "spreadsheet/functions/range_aggregates.h"
#include "spreadsheet/functions/regression_functions.h"
#include "spreadsheet/functions/statistical_functions.h"
#include "spreadsheet/functions/value_lift.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Number(double d) { return std::isfinite(d) ? TFormulaValue(d) : Error(Err::ErrNum); }

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double InvSqrt2Pi = 0.398942280401433;

// The arguments of a distribution token, pulled last first. A failed pull
// keeps its error in Result and skips the arguments still unread.
class TArgs {
 public:
  // lift: where the call is made element by element over arrays (the
  // values come from it then, not from the list); none for a reader that
  // takes an array argument as it is.
  TArgs(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack, int32_t count,
        TValueLift* lift = nullptr)
      : FList(list), FInfo(info), FState(calcState), FStack(calcStack), FLeft(count), FLift(lift) {}

  bool Fail(const TFormulaValue& e) {
    Result = e;
    if (FLeft > 0 && (FLift == nullptr || FLift->FromList())) FList.FlushOperands(FLeft);
    FLeft = 0;
    return false;
  }
  bool Fail(Err e) { return Fail(Error(e)); }

  bool Pull(TFormulaValue& v) {
    if (FLift != nullptr && !FLift->FromList()) {
      v = FLift->Next();
    } else {
      v = FList.EvaluateToken(FInfo, FState, FStack);
      if (FLift != nullptr && v.IsArray() && !TBaseParsedToken::IsUniDim(v)) {
        FLift->MeetArray();
        --FLeft;
        return Fail(Err::ErrValue);
      }
    }
    --FLeft;
    if (v.IsError()) return Fail(v);
    return true;
  }
  bool Flag(bool& b) {
    TFormulaValue v;
    if (!Pull(v)) return false;
    if (!TBaseParsedToken::ExtToBool(v, b)) return Fail(Err::ErrValue);
    return true;
  }
  bool Num(double& d) {
    TFormulaValue v;
    if (!Pull(v)) return false;
    if (!TBaseParsedToken::ExtToDouble(v, d, FInfo.Dates1904)) return Fail(Err::ErrValue);
    return true;
  }
  bool Int(int64_t& i) {
    TFormulaValue v;
    if (!Pull(v)) return false;
    int32_t n = 0;
    Err e = Err::ErrValue;
    if (!TBaseParsedToken::GetInt(v, n, e)) return Fail(e);
    i = n;
    return true;
  }
  bool Long(int64_t min, int64_t max, int64_t& i) {
    TFormulaValue v;
    if (!Pull(v)) return false;
    Err e = Err::ErrValue;
    if (!TBaseParsedToken::GetLong(v, min, max, true, i, e)) return Fail(e);
    return true;
  }
  // The probability of an inverse: 0 < p < 1.
  bool OpenProbability(double& p) { return Num(p) && ((p > 0 && p < 1) || Fail(Err::ErrNum)); }
  bool Positive(double& d) { return Num(d) && (d > 0 || Fail(Err::ErrNum)); }
  bool NonNegative(double& d) { return Num(d) && (d >= 0 || Fail(Err::ErrNum)); }

  TFormulaValue Result;

 private:
  TParsedTokenList& FList;
  TWorkbookInfo& FInfo;
  TCalcState& FState;
  TCalcStack FStack;
  int32_t FLeft;
  TValueLift* FLift;
};

#define DIST_ARGS TArgs args(list, info, calcState, calcStack, FArgCount, &lift)

// --- Coefficients ---

constexpr double NormA[5] = {2.23525203546068, 161.028231068556, 1067.68948546037, 18154.9812533436,
                             0.0656823379182074};
constexpr double NormB[4] = {47.2025819046882, 976.098551737777, 10260.932208619, 45507.7893350267};
constexpr double NormC[9] = {0.398941512088135, 8.88314979438838, 93.5066561321779, 597.2702763948, 2494.53758529037,
                             6848.19045053628, 11602.6514376473, 9842.71483838398, 1.07655767737202e-8};
constexpr double NormD[8] = {22.2666880443281, 235.387901782625, 1519.37759940755, 6485.55829826676,
                             18615.5716408851, 34900.952721146, 38912.0032860933, 19685.42967686};
constexpr double NormP[6] = {0.215898534057957, 0.127401161160247, 0.0222352778706498, 0.00142161919322789,
                             2.91128749511688e-5, 0.0230734417649402};
constexpr double NormQ[5] = {1.28426009614491, 0.468238212480865, 0.0659881378689286, 0.00378239633202758,
                             7.29751555083966e-5};
constexpr double StvalN[5] = {-0.322232431088, -1, -0.342242088547, -0.0204231210245, -4.53642210148e-5};
constexpr double StvalM[5] = {0.099348462606, 0.588581570495, 0.531103462366, 0.10353775285, 0.0038560700634};
constexpr double GammaP[7] = {0.000160119522476752, 0.00119135147006586, 0.0104213797561762, 0.0476367800457137,
                              0.207448227648436, 0.494214826801497, 1};
constexpr double GammaQ[8] = {-2.3158187332412e-5, 0.000539605580493303, -0.00445641913851797, 0.011813978522206,
                              0.0358236398605499, -0.234591795718243, 0.0714304917030273, 1};
constexpr double StirlingC[5] = {0.000787311395793094, -0.000229549961613378, -0.00268132617805781,
                                 0.00347222221605459, 0.0833333333333482};
constexpr double LogGammaA[5] = {0.000811614167470508, -0.000595061904284301, 0.000793650340457717,
                                 -0.002777777777301, 0.0833333333333332};
constexpr double LogGammaB[6] = {-1378.25152569121, -38801.6315134638, -331612.992738871, -1162370.97492762,
                                 -1721737.0082084, -853555.664245765};
constexpr double LogGammaC[6] = {-351.815701436523, -17064.2106651881, -220528.590553854, -1139334.44367983,
                                 -2532523.07177583, -2018891.41433533};

// The longest walk from a mode before the distribution gives up.
constexpr int64_t MaxWalk = 10000000;

}  // namespace

// ------------------------------------------------------- numerical library

double TStatDistToken::eval_pol(const double* c, int32_t n, double x) {
  double sum = 0, power = 1;
  for (int32_t i = 0; i < n; ++i) {
    sum += c[i] * power;
    power *= x;
  }
  return sum;
}

double TStatDistToken::eval_polR(const double* c, int32_t n, double x) {
  double sum = 0, power = 1;
  for (int32_t i = n - 1; i >= 0; --i) {
    sum += c[i] * power;
    power *= x;
  }
  return sum;
}

double TStatDistToken::eval_polR1(const double* c, int32_t n, double x) {
  double sum = 0, power = 1;
  for (int32_t i = n - 1; i >= 0; --i) {
    sum += c[i] * power;
    power *= x;
  }
  return sum + power;
}

double TStatDistToken::MachinePrecision() { return static_cast<double>(std::pow(2.0f, -52.0f)); }

double TStatDistToken::CalcCumulativeNormal(double x) {
  const double y = std::fabs(x);
  double result = 0;
  if (y <= 0.66291) {
    const double s = y > MachinePrecision() ? x * x : 0;
    double num = NormA[4] * s, den = s;
    for (int i = 0; i < 3; ++i) {
      num = (num + NormA[i]) * s;
      den = (den + NormB[i]) * s;
    }
    result = x * (num + NormA[3]) / (den + NormB[3]) + 0.5;
  } else if (y <= std::sqrt(32.0)) {
    double num = NormC[8] * y, den = y;
    for (int i = 0; i < 7; ++i) {
      num = (num + NormC[i]) * y;
      den = (den + NormD[i]) * y;
    }
    const double r = (num + NormC[7]) / (den + NormD[7]);
    const double t = ZozMath::Floor(y * 1.6, true) / 1.6;
    const double d = (y - t) * (y + t);
    const double b = ZozMath::Exp(-(t * t * 0.5)) * ZozMath::Exp(-(d * 0.5)) * r;
    result = x > 0 ? 1 - b : b;
  } else {
    const double s = 1 / (x * x);
    double num = NormP[5] * s, den = s;
    for (int i = 0; i < 4; ++i) {
      num = (num + NormP[i]) * s;
      den = (den + NormQ[i]) * s;
    }
    double r = s * (num + NormP[4]) / (den + NormQ[4]);
    r = (InvSqrt2Pi - r) / y;
    const double t = ZozMath::Floor(x * 1.6, true) / 1.6;
    const double d = (x - t) * (x + t);
    const double b = ZozMath::Exp(-(t * t / 2)) * ZozMath::Exp(-(d / 2)) * r;
    result = x > 0 ? 1 - b : b;
  }
  if (std::isnan(result) || (result != 0 && std::fpclassify(result) == FP_SUBNORMAL)) return 0;
  return result;
}

double TStatDistToken::stvaln(double p) {
  double sign = 1, z = 0;
  if (p <= 0.5) {
    z = 1 - p;
  } else {
    sign = -1;
    z = p;
  }
  const double y = std::sqrt(-(std::log(z) * 2));
  return sign * (y + eval_pol(StvalN, 5, y) / eval_pol(StvalM, 5, y));
}

double TStatDistToken::CalcZ(double p) {
  const double a = p > 0.5 ? 1 - p : p;
  const double start = stvaln(a);
  double c = start;
  for (int i = 0; i < 100; ++i) {
    const double e = CalcCumulativeNormal(c);
    const double f = (e - a) / (ZozMath::Exp(c * -0.5 * c) * InvSqrt2Pi);
    const double g = c - f;
    if (std::fabs(f / g) < 1e-13) return p > 0.5 ? -g : g;
    c = g;
  }
  return p > 0.5 ? -start : start;
}

double TGammaDistToken::Gamma(double x) {
  if (x > 33) return Stirling(x);
  double z = 1;
  while (x >= 3) {
    x -= 1;
    z *= x;
  }
  while (x < 2) {
    if (x < 1e-9) return z / ((x * 0.577215664901533 + 1) * x);
    z /= x;
    x += 1;
  }
  if (x == 2) return z;
  x -= 2;
  return z * eval_polR(GammaP, 7, x) / eval_polR(GammaQ, 8, x);
}

double TGammaDistToken::Stirling(double x) {
  double w = 1 / x;
  const double e = ZozMath::Exp(x);
  w = w * eval_polR(StirlingC, 5, w) + 1;
  double y = 0;
  if (x > 143.01608) {
    const double v = std::pow(x, 0.5 * x - 0.25);
    y = v * (v / e);
  } else {
    y = std::pow(x, x - 0.5) / e;
  }
  return y * 2.506628274631 * w;
}

double TGammaDistToken::LogGamma(double x) {
  if (std::isnan(x)) return NaN;
  if (x < 13) {
    double z = 1;
    while (x >= 3) {
      x -= 1;
      z *= x;
    }
    while (x < 2) {
      z /= x;
      if (std::isinf(z)) return z;
      x += 1;
    }
    if (x == 2) return std::log(z);
    x -= 2;
    return std::log(z) + x * eval_polR(LogGammaB, 6, x) / eval_polR1(LogGammaC, 6, x);
  }
  const double q = (x - 0.5) * std::log(x) - x + std::log(std::sqrt(6.283185307179586));
  if (x > 1e8) return q;
  const double s = 1 / (x * x);
  if (x >= 1000) return q + ((s * 0.000793650793650794 - 0.00277777777777778) * s + 0.0833333333333333) / x;
  return q + eval_polR(LogGammaA, 5, s) / x;
}

double TGammaDistToken::IncGamma(double a, double x) { return dedodiv::IncGamma(a, x); }
double TGammaDistToken::IncGammaC(double a, double x) { return dedodiv::IncGammaC(a, x); }

double TGammaInvToken::IncGammaInv(double a, double p, double scale) {
  if (p == 0) return 0;
  constexpr double Largest = 1.7976931348623157e308;
  double lo = 0, hi = Largest, ylo = 0, yhi = 1;
  const double d0 = 1 / (a * 9);
  const double y0 = 1 - d0 - CalcZ(p) * std::sqrt(d0);
  double x = a * y0 * y0 * y0 * scale;
  const double lg = TGammaDistToken::LogGamma(a);
  const double eps = MachinePrecision();
  for (int round = 0; round < 100; ++round) {
    if (!(x > lo && x < hi)) {
      if (hi == Largest) {
        double step = 0.0625, t = lo + 1;
        while (TGammaDistToken::IncGamma(a, t / scale) < p && std::isfinite(t)) {
          lo = t;
          t *= 1 + step;
          step *= 2;
        }
        hi = t;
      }
      x = (lo + hi) / 2;
    }
    if (x == lo || x == hi) return x;
    const double y = TGammaDistToken::IncGamma(a, x / scale);
    if (std::fabs((y - p) / p) < 1e-14) return x;
    if (y < ylo || y > yhi || std::isnan(y)) return NaN;
    if (y < p) {
      lo = x;
      ylo = y;
    } else {
      hi = x;
      yhi = y;
    }
    const double d = (a - 1) * std::log(x / scale) - x / scale - lg;
    if (d > -709.782712893384) {
      const double step = (y - p) / (-ZozMath::Exp(d)) * scale;
      if (std::fabs(step / x) < eps) return x;
      x += step;
    } else {
      x = (lo + hi) / 2;
    }
  }
  return NaN;
}

// ------------------------------------------------------------- continuous

TFormulaValue TStatDistToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  return LiftOverArrays(
      list, FArgCount, [&] { return list.EvaluateToken(info, calcState, calcStack); },
      [&](TValueLift& lift) { return EvaluateValues(list, info, lift, calcState, calcStack); });
}

TFormulaValue TStatDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo&, TValueLift& lift, TCalcState&,
                                             TCalcStack) {
  if (lift.FromList()) list.FlushOperands(FArgCount);
  return Error(Err::ErrValue);
}


TFormulaValue TNormDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                       TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  bool cumulative = false;
  double sd = 0, mean = 0, x = 0;
  if (!args.Flag(cumulative) || !args.Positive(sd) || !args.Num(mean) || !args.Num(x)) return args.Result;
  const double z = (x - mean) / sd;
  if (cumulative) return Number(CalcCumulativeNormal(z));
  return Number((1 / std::sqrt(6.283185307179586)) / sd * ZozMath::Exp(-(z * z / 2)));
}

TFormulaValue TNormInvToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                      TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  double sd = 0, mean = 0, p = 0;
  if (!args.Positive(sd) || !args.Num(mean) || !args.OpenProbability(p)) return args.Result;
  return Number(CalcZ(p) * sd + mean);
}

TFormulaValue TLogNormDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                          TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  double sd = 0, mean = 0, x = 0;
  if (!args.Positive(sd) || !args.Num(mean) || !args.Positive(x)) return args.Result;
  return Number(CalcCumulativeNormal((std::log(x) - mean) / sd));
}

TFormulaValue TLogInvToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                     TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  double sd = 0, mean = 0, p = 0;
  if (!args.Positive(sd) || !args.Num(mean) || !args.OpenProbability(p)) return args.Result;
  return Number(ZozMath::Exp(mean + sd * CalcZ(p)));
}

TFormulaValue TExponDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                        TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  bool cumulative = false;
  double lambda = 0, x = 0;
  if (!args.Flag(cumulative) || !args.Positive(lambda) || !args.NonNegative(x)) return args.Result;
  if (cumulative) return Number(1 - ZozMath::Exp(-lambda * x));
  return Number(lambda * ZozMath::Exp(-lambda * x));
}

TFormulaValue TWeibullToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                      TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  bool cumulative = false;
  double beta = 0, alpha = 0, x = 0;
  if (!args.Flag(cumulative) || !args.Positive(beta) || !args.Positive(alpha) || !args.NonNegative(x))
    return args.Result;
  const double e = ZozMath::Exp(-std::pow(x / beta, alpha));
  if (cumulative) return Number(1 - e);
  return Number(alpha / std::pow(beta, alpha) * std::pow(x, alpha - 1) * e);
}

TFormulaValue TGammaDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                        TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  bool cumulative = false;
  double beta = 0, alpha = 0, x = 0;
  if (!args.Flag(cumulative) || !args.Positive(beta) || !args.Positive(alpha) || !args.NonNegative(x))
    return args.Result;
  if (cumulative) return Number(IncGamma(alpha, x / beta));
  return Number(std::pow(x, alpha - 1) * ZozMath::Exp(-x / beta) / std::pow(beta, alpha) / Gamma(alpha));
}

TFormulaValue TGammaInvToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                       TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  double beta = 0, alpha = 0, p = 0;
  if (!args.Positive(beta) || !args.Positive(alpha) || !args.Num(p)) return args.Result;
  if (p < 0 || p > 1) return Error(Err::ErrNum);
  return Number(IncGammaInv(alpha, p, beta));
}

TFormulaValue TChiDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                      TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  int64_t df = 0;
  double x = 0;
  if (!args.Long(1, 10000000000, df) || !args.NonNegative(x)) return args.Result;
  return Number(TGammaDistToken::IncGammaC(static_cast<double>(df) / 2, x / 2));
}

TFormulaValue TChiInvToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                     TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  int64_t df = 0;
  double p = 0;
  if (!args.Long(1, 10000000000, df) || !args.Num(p)) return args.Result;
  if (p <= 0 || p > 1) return Error(Err::ErrNum);
  return Number(TGammaInvToken::IncGammaInv(static_cast<double>(df) / 2, 1 - p, 2));
}

TFormulaValue TConfidenceToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                         TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  int64_t size = 0;
  double sd = 0, alpha = 0;
  if (!args.Int(size)) return args.Result;
  if (size <= 0) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Positive(sd) || !args.OpenProbability(alpha)) return args.Result;
  return Number(-CalcZ(alpha / 2) * sd / std::sqrt(static_cast<double>(size)));
}

TFormulaValue TZTestToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  // The array argument stays for its walk; the others are pulled here, and
  // for arrays among them the walk is made once, before the first element.
  const bool hasSigma = FArgCount == 3;
  TAverageValue a;
  double variance = 0;
  TFormulaValue walked;
  bool walkDone = false;
  const auto walk = [&] {
    walked = TStatToken::MeanAndSampleVariance(list, info, calcState, calcStack, a, variance);
    walkDone = true;
  };
  return LiftOverArrays(
      list, FArgCount - 1, [&] { return list.EvaluateToken(info, calcState, calcStack); },
      [&](TValueLift& lift) {
        if (!lift.FromList() && !walkDone) walk();
        TArgs args(list, info, calcState, calcStack, FArgCount - 1, &lift);
        double sigma = 0, x = 0;
        if ((hasSigma && !args.Positive(sigma)) || !args.Num(x)) {
          if (lift.FromList()) list.FlushOperands(1);
          return args.Result;
        }
        if (lift.FromList()) walk();
        if (walked.IsError()) return walked;
        if (a.ValueCount == 0) return Error(Err::ErrNA);
        const double n = static_cast<double>(a.ValueCount);
        const double mean = a.Sum / n;
        if (!hasSigma) {
          if (variance <= 0) return Error(Err::ErrDiv0);
          sigma = std::sqrt(variance);
        }
        return Number(1 - CalcCumulativeNormal((mean - x) / sigma * std::sqrt(n)));
      });
}

TFormulaValue TNormsDistToken::Calc(double x, bool) { return Number(TStatDistToken::CalcCumulativeNormal(x)); }

TFormulaValue TNormsInvToken::Calc(double p, bool) {
  if (p <= 0 || p >= 1) return Error(Err::ErrNum);
  return Number(TStatDistToken::CalcZ(p));
}

TFormulaValue TGammaLnToken::Calc(double x, bool) {
  if (x <= 0) return Error(Err::ErrNum);
  return Number(TGammaDistToken::LogGamma(x));
}

TFormulaValue TFisherToken::Calc(double x, bool) {
  if (x <= -1 || x >= 1) return Error(Err::ErrNum);
  return Number(std::log((x + 1) / (1 - x)) / 2);
}

TFormulaValue TFisherInvToken::Calc(double y, bool) { return Number(std::tanh(y)); }

TFormulaValue TStandardizeToken::Calc(std::vector<double>& values, bool) {
  const double sd = values[0], mean = values[1], x = values[2];
  if (sd <= 0) return Error(Err::ErrNum);
  return Number((x - mean) / sd);
}

// --------------------------------------------------------------- discrete

double TBinomDistToken::fx(int64_t k, int64_t n, double p) {
  return TCombinToken::Combin(n, k) * std::pow(p, static_cast<double>(k)) *
         std::pow(1 - p, static_cast<double>(n - k));
}

namespace {

// The relative terms of a walk from the mode m: each step's ratio, both
// directions, summed into the total and into the part k selects.
template <class Up, class Down>
double WalkFromMode(int64_t m, int64_t k, int64_t upTo, bool cumulative, Up up, Down down) {
  double total = 1;
  double part = m == k ? 1 : 0;
  if (cumulative && m < k) part += 1;
  double t = 1;
  int64_t steps = 0;
  for (int64_t j = m + 1; j <= upTo; ++j) {
    t *= up(j);
    total += t;
    if (j == k || (cumulative && j < k)) part += t;
    if (t <= 1e-12) break;
    if (++steps > MaxWalk) return NaN;
  }
  t = 1;
  steps = 0;
  for (int64_t j = m - 1; j >= 0; --j) {
    t *= down(j);
    total += t;
    if (j == k || (cumulative && j < k)) part += t;
    if (t <= 1e-12) break;
    if (++steps > MaxWalk) return NaN;
  }
  return part / total;
}

}  // namespace

double TBinomDistToken::fx2(int64_t k, int64_t n, double p, bool cumulative) {
  const int64_t m = static_cast<int64_t>(std::floor(static_cast<double>(n) * p));
  const double q = 1 - p;
  return WalkFromMode(
      m, k, n, cumulative,
      [&](int64_t j) { return static_cast<double>(n - j + 1) * p / (static_cast<double>(j) * q); },
      [&](int64_t j) { return static_cast<double>(j + 1) * q / (static_cast<double>(n - j) * p); });
}

TFormulaValue TBinomDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                        TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  bool cumulative = false;
  double p = 0;
  int64_t n = 0, k = 0;
  if (!args.Flag(cumulative) || !args.Num(p)) return args.Result;
  if (p < 0 || p > 1) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(n)) return args.Result;
  if (n < 0) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(k)) return args.Result;
  if (k < 0 || k > n) return Error(Err::ErrNum);
  if (n >= 1030) return Number(fx2(k, n, p, cumulative));
  double direct = 0;
  if (!cumulative) {
    direct = fx(k, n, p);
  } else {
    for (int64_t i = 0; i <= k; ++i) direct += fx(i, n, p);
  }
  // Just below the bound a binomial coefficient can leave the double range.
  return Number(std::isfinite(direct) ? direct : fx2(k, n, p, cumulative));
}

TFormulaValue TNegBinomDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                           TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  double p = 0;
  int64_t r = 0, f = 0;
  if (!args.Num(p)) return args.Result;
  if (p < 0 || p > 1) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(r)) return args.Result;
  if (r < 1) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(f)) return args.Result;
  if (f < 0) return Error(Err::ErrNum);
  const int64_t n = f + r - 1;
  if (n < 1030) {
    const double direct = TCombinToken::Combin(f + r - 1, r - 1) * std::pow(p, static_cast<double>(r)) *
                          std::pow(1 - p, static_cast<double>(f));
    if (std::isfinite(direct)) return Number(direct);
  }
  return Number(TBinomDistToken::fx2(r - 1, n, p, false) * p);
}

TFormulaValue THypGeomDistToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                          TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  int64_t N = 0, K = 0, n = 0, k = 0;
  if (!args.Int(N)) return args.Result;
  if (N < 0) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(K)) return args.Result;
  if (K < 0 || K > N) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(n)) return args.Result;
  if (n < 0 || n > N) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(k)) return args.Result;
  if (k < 0 || k > std::min(n, K) || k < std::max<int64_t>(0, n - N + K)) return Error(Err::ErrNum);
  if (N < 1030) {
    const double direct =
        TCombinToken::Combin(K, k) * TCombinToken::Combin(N - K, n - k) / TCombinToken::Combin(N, n);
    if (std::isfinite(direct)) return Number(direct);
  }
  const int64_t m = n * K / N;
  const double rest = static_cast<double>(N - n - K);
  return Number(WalkFromMode(
      m, k, K, false,
      [&](int64_t j) {
        return static_cast<double>(n - j + 1) * static_cast<double>(K - j + 1) /
               (static_cast<double>(j) * (rest + static_cast<double>(j)));
      },
      [&](int64_t j) {
        return static_cast<double>(j + 1) * (rest + static_cast<double>(j) + 1) /
               (static_cast<double>(n - j) * static_cast<double>(K - j));
      }));
}

double TPoissonToken::fx2(int64_t k, double mean, bool cumulative) {
  if (mean >= 9007199254740992.0) return NaN;
  const int64_t m = static_cast<int64_t>(std::floor(mean));
  return WalkFromMode(
      m, k, std::numeric_limits<int64_t>::max() - 1, cumulative,
      [&](int64_t j) { return mean / static_cast<double>(j); },
      [&](int64_t j) { return static_cast<double>(j + 1) / mean; });
}

TFormulaValue TPoissonToken::EvaluateValues(TParsedTokenList& list, TWorkbookInfo& info, TValueLift& lift,
                                      TCalcState& calcState, TCalcStack calcStack) {
  DIST_ARGS;
  bool cumulative = false;
  double mean = 0;
  int64_t x = 0;
  if (!args.Flag(cumulative) || !args.Num(mean)) return args.Result;
  if (mean < 0) return args.Fail(Err::ErrNum), args.Result;
  if (!args.Int(x)) return args.Result;
  if (x < 0) return Error(Err::ErrNum);
  if (mean <= 0 || static_cast<double>(x) * std::log10(mean) >= 290 || x > 170)
    return Number(fx2(x, mean, cumulative));
  const double e = ZozMath::Exp(-mean);
  if (!cumulative)
    return Number(e * std::pow(mean, static_cast<double>(x)) / TFactToken::Factorial(static_cast<int32_t>(x)));
  double sum = 0, d = 1;
  for (int64_t i = 0; i <= x; ++i) {
    sum += e * std::pow(mean, static_cast<double>(i)) / d;
    d *= static_cast<double>(i + 1);
  }
  return Number(sum);
}

// ---------------------------------------------------------- registration

namespace {

template <class T>
std::unique_ptr<TBaseFunctionToken> Fixed(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<T>(id, p);
}

template <class T>
std::unique_ptr<TBaseFunctionToken> WithCount(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<T>(argCount, id, p);
}

}  // namespace

void RegisterDistributionFunctions() {
  using FunctionTokenFactory::Register;
  Register(293, Fixed<TNormDistToken>);
  Register(538, Fixed<TNormDistToken>);
  Register(294, Fixed<TNormsDistToken>);
  Register(295, Fixed<TNormInvToken>);
  Register(539, Fixed<TNormInvToken>);
  Register(296, Fixed<TNormsInvToken>);
  Register(541, Fixed<TNormsInvToken>);
  Register(297, Fixed<TStandardizeToken>);
  Register(290, Fixed<TLogNormDistToken>);
  Register(291, Fixed<TLogInvToken>);
  Register(535, Fixed<TLogInvToken>);
  Register(280, Fixed<TExponDistToken>);
  Register(527, Fixed<TExponDistToken>);
  Register(302, Fixed<TWeibullToken>);
  Register(556, Fixed<TWeibullToken>);
  Register(286, Fixed<TGammaDistToken>);
  Register(531, Fixed<TGammaDistToken>);
  Register(287, Fixed<TGammaInvToken>);
  Register(532, Fixed<TGammaInvToken>);
  Register(271, Fixed<TGammaLnToken>);
  Register(274, Fixed<TChiDistToken>);
  Register(522, Fixed<TChiDistToken>);
  Register(275, Fixed<TChiInvToken>);
  Register(523, Fixed<TChiInvToken>);
  Register(277, Fixed<TConfidenceToken>);
  Register(525, Fixed<TConfidenceToken>);
  Register(324, WithCount<TZTestToken>);
  Register(557, WithCount<TZTestToken>);
  Register(273, Fixed<TBinomDistToken>);
  Register(520, Fixed<TBinomDistToken>);
  Register(292, Fixed<TNegBinomDistToken>);
  Register(289, Fixed<THypGeomDistToken>);
  Register(300, Fixed<TPoissonToken>);
  Register(545, Fixed<TPoissonToken>);
  Register(283, Fixed<TFisherToken>);
  Register(284, Fixed<TFisherInvToken>);
  RegisterRegressionFunctions();
}

}  // namespace dedodiv
