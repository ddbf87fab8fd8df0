// The small numeric and the integer add-ins.

#include "spreadsheet/functions/numeric_addins.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/functions/math_functions.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Number(double d) { return std::isfinite(d) ? TFormulaValue(d) : Error(Err::ErrNum); }

constexpr double Two53 = 9007199254740992.0;
constexpr double Two63 = 9223372036854775808.0;

// Reads the parameters from first on as numbers; false with the error.
bool ReadNumbers(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, std::initializer_list<double*> out,
                 Err& err) {
  size_t i = 0;
  for (double* d : out)
    if (!TUserDefinedFunction::TryGetDouble(xls, p[i++], *d, err)) return false;
  return true;
}

// A function of a fixed count of numbers.
template <size_t N>
class TNumbersImpl : public TUserDefinedFunction {
 public:
  using TUserDefinedFunction::TUserDefinedFunction;
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, static_cast<int32_t>(N), err)) return Error(err);
    double v[N] = {};
    for (size_t i = 0; i < N; ++i)
      if (!TryGetDouble(*args.Xls(), p[i], v[i], err)) return Error(err);
    return Calc(v);
  }
  virtual TFormulaValue Calc(const double (&v)[N]) const = 0;
};

// The smallest power of ten not below f (f >= 1).
double DollarPower(double f) { return std::pow(10.0, ZozMath::Ceiling(std::log10(f), true)); }

class TDollarImpl : public TNumbersImpl<2> {
 public:
  explicit TDollarImpl(bool toDecimal)
      : TNumbersImpl<2>(toDecimal ? u"DOLLARDE" : u"DOLLARFR"), FToDecimal(toDecimal) {}
  TFormulaValue Calc(const double (&v)[2]) const override {
    const double x = v[0], f = ZozMath::Floor(v[1], true);
    if (f < 0) return Error(Err::ErrNum);
    if (f == 0) return Error(Err::ErrDiv0);
    const double i = std::trunc(x), p = DollarPower(f);
    return Number(FToDecimal ? i + (x - i) * p / f : i + (x - i) * f / p);
  }

 private:
  const bool FToDecimal;
};

class TEffectImpl final : public TNumbersImpl<2> {
 public:
  TEffectImpl() : TNumbersImpl<2>(u"EFFECT") {}
  TFormulaValue Calc(const double (&v)[2]) const override {
    const double r = v[0], k = ZozMath::Floor(v[1], true);
    if (r <= 0 || k < 1) return Error(Err::ErrNum);
    return Number(std::pow(1 + r / k, k) - 1);
  }
};

class TNominalImpl final : public TNumbersImpl<2> {
 public:
  TNominalImpl() : TNumbersImpl<2>(u"NOMINAL") {}
  TFormulaValue Calc(const double (&v)[2]) const override {
    const double e = v[0], k = ZozMath::Floor(v[1], true);
    if (e <= 0 || k < 1) return Error(Err::ErrNum);
    return Number((std::pow(1 + e, 1 / k) - 1) * k);
  }
};

class TFactDoubleImpl final : public TNumbersImpl<1> {
 public:
  TFactDoubleImpl() : TNumbersImpl<1>(u"FACTDOUBLE") {}
  static double CalcDoubleFact(int32_t k) {
    double r = 1;
    for (int32_t i = k; i > 1; i -= 2) r *= i;
    return r;
  }
  TFormulaValue Calc(const double (&v)[1]) const override {
    const double n = ZozMath::Floor(v[0], true);
    if (n < -1 || n > 300) return Error(Err::ErrNum);
    return Number(CalcDoubleFact(static_cast<int32_t>(n)));
  }
};

class TQuotientImpl final : public TNumbersImpl<2> {
 public:
  TQuotientImpl() : TNumbersImpl<2>(u"QUOTIENT") {}
  TFormulaValue Calc(const double (&v)[2]) const override {
    if (v[1] == 0) return Error(Err::ErrDiv0);
    return Number(std::trunc(v[0] / v[1]));
  }
};

class TSqrtPiImpl final : public TNumbersImpl<1> {
 public:
  TSqrtPiImpl() : TNumbersImpl<1>(u"SQRTPI") {}
  TFormulaValue Calc(const double (&v)[1]) const override {
    if (v[0] < 0) return Error(Err::ErrNum);
    return Number(std::sqrt(v[0] * 3.141592653589793));
  }
};

class TSeriesSumAgg final : public IUserDefinedFunctionAggregator {
 public:
  TSeriesSumAgg(double x, double n, double m) : x(x), n(n), m(m) {}
  bool Process(double c, Err& error) override {
    error = Err::ErrNA;
    const double e = n + ResultCount * m;
    double term = 0;
    if (!(x < 0 && e != std::trunc(e))) {
      term = c * std::pow(x, e);
      if (!std::isfinite(term)) term = 0;
    }
    ResultValue += term;
    ResultCount += 1;
    return true;
  }
  TFormulaValue Value() const { return ResultCount == 0 ? Error(Err::ErrNA) : Number(ResultValue); }

 private:
  double x, n, m;
  double ResultValue = 0, ResultCount = 0;
};

class TSeriesSumImpl final : public TUserDefinedFunction {
 public:
  TSeriesSumImpl() : TUserDefinedFunction(u"SERIESSUM") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, 4, err)) return Error(err);
    double x = 0, n = 0, m = 0;
    if (!ReadNumbers(*args.Xls(), p, {&x, &n, &m}, err)) return Error(err);
    TSeriesSumAgg agg(x, n, m);
    if (!TryGetDoubleList(*args.Xls(), p, 3, 4, agg, err)) return Error(err);
    return agg.Value();
  }
};

// --- Integer and test add-ins ---

class TIsOddEvenImpl : public TNumbersImpl<1> {
 public:
  explicit TIsOddEvenImpl(bool odd) : TNumbersImpl<1>(odd ? u"ISODD" : u"ISEVEN"), FOdd(odd) {}
  TFormulaValue Calc(const double (&v)[1]) const override {
    const double r = ZozMath::Floor(ZozMath::Modulus(std::trunc(v[0]), 2), false);
    return TFormulaValue(FOdd ? r != 0 : r == 0);
  }

 private:
  const bool FOdd;
};

class TDeltaGeStepImpl : public TUserDefinedFunction {
 public:
  explicit TDeltaGeStepImpl(bool delta) : TUserDefinedFunction(delta ? u"DELTA" : u"GESTEP"), FDelta(delta) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.empty() || p.size() > 2) return Error(Err::ErrValue);
    double a = 0, b = 0;
    if (!TryGetDouble(*args.Xls(), p[0], a, err)) return Error(err);
    if (p.size() == 2 && !TryGetDouble(*args.Xls(), p[1], b, err)) return Error(err);
    return TFormulaValue((FDelta ? a == b : a >= b) ? 1.0 : 0.0);
  }

 private:
  const bool FDelta;
};

class TMRoundImpl final : public TNumbersImpl<2> {
 public:
  TMRoundImpl() : TNumbersImpl<2>(u"MROUND") {}
  TFormulaValue Calc(const double (&v)[2]) const override {
    const double number = v[0], multiple = v[1];
    if (number == 0 || multiple == 0) return TFormulaValue(0.0);
    if ((number < 0) != (multiple < 0)) return Error(Err::ErrNum);
    return Number(multiple * ZozMath::Round(number / multiple, true));
  }
};

// The running GCD or LCM of the floored values.
class TGcdLcmAgg final : public IUserDefinedFunctionAggregator {
 public:
  explicit TGcdLcmAgg(bool lcm) : FLcm(lcm) {}
  // Remainders in 64 bits; NaN when a value reaches 2^63.
  static double CalcGcd(double a, double b) {
    if (a >= Two63 || b >= Two63) return NAN;
    int64_t x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
    while (x != 0 && y != 0) {
      if (x > y)
        x %= y;
      else
        y %= x;
    }
    return static_cast<double>(x == 0 ? y : x);
  }
  double Calc(double a, double b) const {
    const double g = CalcGcd(a, b);
    if (!FLcm || std::isnan(g)) return g;
    return g == 0 ? 0 : a * b / g;
  }
  bool Process(double x, Err& error) override {
    error = Err::ErrNA;
    if (x < 0 || x > Two53) HasError = true;
    if (HasError) return true;
    const double v = ZozMath::Floor(x, true);
    if (!HasData) {
      ResultValue = v;
      HasData = true;
    } else {
      ResultValue = Calc(ResultValue, v);
      if (!std::isfinite(ResultValue)) HasError = true;
    }
    return true;
  }
  TFormulaValue Value() const { return HasError || !HasData ? Error(Err::ErrNum) : TFormulaValue(ResultValue); }

 private:
  const bool FLcm;
  double ResultValue = 0;
  bool HasData = false, HasError = false;
};

class TMultinomialAgg final : public IUserDefinedFunctionAggregator {
 public:
  bool Process(double x, Err& error) override {
    error = Err::ErrNA;
    if (x < 0 || x > 170) HasError = true;
    if (HasError) return true;
    ResultDen *= TFactToken::Factorial(static_cast<int32_t>(std::trunc(x)));
    ResultNum += ZozMath::Floor(x, true);
    return true;
  }
  TFormulaValue Value() const {
    if (HasError) return Error(Err::ErrNum);
    if (ResultDen == 0) return Error(Err::ErrDiv0);
    if (ResultNum > 170) return Error(Err::ErrNum);
    return Number(TFactToken::Factorial(static_cast<int32_t>(std::trunc(ResultNum))) / ResultDen);
  }

 private:
  double ResultNum = 0, ResultDen = 1;
  bool HasError = false;
};

// GCD, LCM and MULTINOMIAL over every number of their arguments.
template <class Agg>
class TListImpl : public TUserDefinedFunction {
 public:
  template <class... A>
  TListImpl(const char16_t* name, A... a) : TUserDefinedFunction(name), FMake([=] { return Agg(a...); }) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.empty()) return Error(Err::ErrNA);
    Agg agg = FMake();
    if (!TryGetDoubleList(*args.Xls(), p, 0, -1, agg, err)) return Error(err);
    return agg.Value();
  }

 private:
  std::function<Agg()> FMake;
};

class TDollarDeImpl final : public TDollarImpl {
 public:
  TDollarDeImpl() : TDollarImpl(true) {}
};
class TDollarFrImpl final : public TDollarImpl {
 public:
  TDollarFrImpl() : TDollarImpl(false) {}
};
class TIsOddImpl final : public TIsOddEvenImpl {
 public:
  TIsOddImpl() : TIsOddEvenImpl(true) {}
};
class TIsEvenImpl final : public TIsOddEvenImpl {
 public:
  TIsEvenImpl() : TIsOddEvenImpl(false) {}
};
class TDeltaImpl final : public TDeltaGeStepImpl {
 public:
  TDeltaImpl() : TDeltaGeStepImpl(true) {}
};
class TGeStepImpl final : public TDeltaGeStepImpl {
 public:
  TGeStepImpl() : TDeltaGeStepImpl(false) {}
};
class TGcdImpl final : public TListImpl<TGcdLcmAgg> {
 public:
  TGcdImpl() : TListImpl<TGcdLcmAgg>(u"GCD", false) {}
};
class TLcmImpl final : public TListImpl<TGcdLcmAgg> {
 public:
  TLcmImpl() : TListImpl<TGcdLcmAgg>(u"LCM", true) {}
};
class TMultinomialImpl final : public TListImpl<TMultinomialAgg> {
 public:
  TMultinomialImpl() : TListImpl<TMultinomialAgg>(u"MULTINOMIAL") {}
};

}  // namespace

// ------------------------------------------------------------ RANDBETWEEN

double TRandBetweenImpl::Draw(double lo, double hi, double u) {
  return std::min(hi, lo + std::floor(u * (hi - lo + 1)));
}

void TRandBetweenImpl::Seed(const TRandom& generator) {
  std::lock_guard<std::mutex> lock(FLock);
  rnd = generator;
}

TFormulaValue TRandBetweenImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) {
  Err err = Err::ErrNA;
  if (!CheckParameters(p, 2, err)) return Error(err);
  double lo = 0, hi = 0;
  if (!ReadNumbers(*args.Xls(), p, {&lo, &hi}, err)) return Error(err);
  lo = std::trunc(lo);
  hi = std::trunc(hi);
  if (lo > hi) return Error(Err::ErrNum);
  double u = 0;
  {
    std::lock_guard<std::mutex> lock(FLock);
    u = rnd.NextDouble();
  }
  return Number(Draw(lo, hi, u));
}

// ---------------------------------------------------------- registration

void AppendNumericAddins(TAddinList& list) {
  const auto add = [&](std::unique_ptr<TUserDefinedFunction> f) {
    list.emplace_back(std::move(f), TUserDefinedFunctionLocation::External);
  };
  add(std::make_unique<TDollarDeImpl>());
  add(std::make_unique<TDollarFrImpl>());
  add(std::make_unique<TEffectImpl>());
  add(std::make_unique<TNominalImpl>());
  add(std::make_unique<TFactDoubleImpl>());
  add(std::make_unique<TQuotientImpl>());
  add(std::make_unique<TRandBetweenImpl>());
  add(std::make_unique<TSeriesSumImpl>());
  add(std::make_unique<TSqrtPiImpl>());
  add(std::make_unique<TIsOddImpl>());
  add(std::make_unique<TIsEvenImpl>());
  add(std::make_unique<TDeltaImpl>());
  add(std::make_unique<TGeStepImpl>());
  add(std::make_unique<TMRoundImpl>());
  add(std::make_unique<TGcdImpl>());
  add(std::make_unique<TLcmImpl>());
  add(std::make_unique<TMultinomialImpl>());
  add(std::make_unique<TConvertImpl>());
}

}  // namespace dedodiv
