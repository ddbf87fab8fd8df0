// The numeric worksheet functions: one number, rounding, two numbers and
// combinatorics, bit operations, Roman numerals and matrices.

#include "spreadsheet/functions/math_functions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/flat_array_eval.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/value_lift.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Number(double d) { return TFormulaValue(d); }

double Sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// One argument read as a single number: an error stays, an array counts
// only when it holds one element, what does not convert is #VALUE!. Under a
// lift that reads the list, a larger array makes the call element by
// element; under one that gives the values, the number is the element's.
TFormulaValue PullNumber(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                         double& d, TValueLift& lift) {
  if (!lift.FromList()) {
    const TFormulaValue v = lift.Next();
    if (v.IsError()) return v;
    if (!TBaseParsedToken::ExtToDouble(v, d, info.Dates1904)) return Error(Err::ErrValue);
    return TFormulaValue();
  }
  TFormulaValueArrayRef array;
  const TFormulaValue e = TBaseParsedToken::GetDoubleArgument(list, info, calcState, calcStack, d, array);
  if (!e.IsEmpty()) return e;
  if (array == nullptr) return TFormulaValue();
  if (array->size() != 1 || (*array)[0].size() != 1) {
    if (!array->empty() && !(*array)[0].empty()) lift.MeetArray();
    return Error(Err::ErrValue);
  }
  const TFormulaValue item((*array)[0][0]);
  if (item.IsError()) return item;
  if (!TBaseParsedToken::ExtToDouble(item, d, info.Dates1904)) return Error(Err::ErrValue);
  return TFormulaValue();
}

// The next argument as PullNumber reads it: an error, a number or an array.
TFormulaValue ReadNumber(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  double d = 0;
  TFormulaValueArrayRef array;
  const TFormulaValue e = TBaseParsedToken::GetDoubleArgument(list, info, calcState, calcStack, d, array);
  if (!e.IsEmpty()) return e;
  if (array == nullptr) return TFormulaValue(d);
  if (array->size() == 1 && (*array)[0].size() == 1) return TFormulaValue((*array)[0][0]);
  return TFormulaValue(array);
}

// A function of one number and an optional second one (TRUNC, LOG), element
// by element over arrays.
template <class Calc>
TFormulaValue NumberAndOptional(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                TCalcStack calcStack, int32_t argCount, double second, Calc&& calc) {
  return LiftOverArrays(
      list, argCount, [&] { return ReadNumber(list, info, calcState, calcStack); },
      [&](TValueLift& lift) {
        double y = second, x = 0;
        if (argCount > 1) {
          const TFormulaValue e = PullNumber(list, info, calcState, calcStack, y, lift);
          if (!e.IsEmpty()) {
            if (lift.FromList()) list.FlushOperands(argCount - 1);
            return e;
          }
        }
        const TFormulaValue e = PullNumber(list, info, calcState, calcStack, x, lift);
        if (!e.IsEmpty()) return e;
        return calc(x, y);
      });
}

}  // namespace

double RoundingEpsilon(double v) {
  const double a = std::fabs(v);
  if (!(a > 1e-20 && a < 1e20)) return 0;
  return static_cast<double>(std::ldexp(1.0f, std::ilogb(v) - 49));
}

// ------------------------------------------------------------ One number

TFormulaValue TSinToken::Calc(double x, bool) { return Number(std::sin(x)); }
TFormulaValue TCosToken::Calc(double x, bool) { return Number(std::cos(x)); }
TFormulaValue TTanToken::Calc(double x, bool) { return Number(std::tan(x)); }
TFormulaValue TAsinToken::Calc(double x, bool) {
  return std::fabs(x) > 1 ? Error(Err::ErrNum) : Number(std::asin(x));
}
TFormulaValue TAcosToken::Calc(double x, bool) {
  return std::fabs(x) > 1 ? Error(Err::ErrNum) : Number(std::acos(x));
}
TFormulaValue TAtanToken::Calc(double x, bool) { return Number(std::atan(x)); }
TFormulaValue TSinhToken::Calc(double x, bool) { return Number(std::sinh(x)); }
TFormulaValue TCoshToken::Calc(double x, bool) { return Number(std::cosh(x)); }
TFormulaValue TTanhToken::Calc(double x, bool) { return Number(std::tanh(x)); }
TFormulaValue TAsinhToken::Calc(double x, bool) { return Number(std::asinh(x)); }
TFormulaValue TAcoshToken::Calc(double x, bool) { return x < 1 ? Error(Err::ErrNum) : Number(std::acosh(x)); }
TFormulaValue TAtanhToken::Calc(double x, bool) {
  return std::fabs(x) >= 1 ? Error(Err::ErrNum) : Number(std::atanh(x));
}
TFormulaValue TCotToken::Calc(double x, bool) {
  const double t = std::tan(x);
  if (t == 0) return Error(Err::ErrDiv0);
  if (!std::isfinite(t)) return Error(Err::ErrNum);
  return Number(1 / t);
}
TFormulaValue TACotToken::Calc(double x, bool) {
  const double a = std::atan(x);
  if (!std::isfinite(a)) return Error(Err::ErrNum);
  return Number(1.5707963267948966 - a);
}
TFormulaValue TCothToken::Calc(double x, bool) {
  if (x == 0) return Error(Err::ErrDiv0);
  return Number(1 / std::tanh(x));
}
TFormulaValue TACothToken::Calc(double x, bool) {
  if (std::fabs(x) <= 1) return Error(Err::ErrNum);
  return Number(std::log((x + 1) / (x - 1)) / 2);
}
TFormulaValue TCscToken::Calc(double x, bool) {
  const double s = std::sin(x);
  return s == 0 ? Error(Err::ErrDiv0) : Number(1 / s);
}
TFormulaValue TCscHToken::Calc(double x, bool) {
  const double p = ZozMath::Exp(x), m = ZozMath::Exp(-x);
  return p == m ? Error(Err::ErrDiv0) : Number(2 / (p - m));
}
TFormulaValue TSecToken::Calc(double x, bool) {
  const double c = std::cos(x);
  return c == 0 ? Error(Err::ErrDiv0) : Number(1 / c);
}
TFormulaValue TSecHToken::Calc(double x, bool) {
  const double s = ZozMath::Exp(x) + ZozMath::Exp(-x);
  return s == 0 ? Error(Err::ErrDiv0) : Number(2 / s);
}
TFormulaValue TRadiansToken::Calc(double x, bool) { return Number(x * 3.141592653589793 / 180); }
TFormulaValue TDegreesToken::Calc(double x, bool) { return Number(x / 3.141592653589793 * 180); }
TFormulaValue TExpToken::Calc(double x, bool) { return Number(ZozMath::Exp(x)); }
TFormulaValue TLnToken::Calc(double x, bool) { return x < 0 ? Error(Err::ErrNum) : Number(std::log(x)); }
TFormulaValue TLog10Token::Calc(double x, bool) { return x < 0 ? Error(Err::ErrNum) : Number(std::log10(x)); }
TFormulaValue TSqrtToken::Calc(double x, bool) { return x < 0 ? Error(Err::ErrNum) : Number(std::sqrt(x)); }
TFormulaValue TAbsToken::Calc(double x, bool) { return Number(std::fabs(x)); }
TFormulaValue TSignToken::Calc(double x, bool) { return Number(Sign(x)); }
TFormulaValue TIntToken::Calc(double x, bool) { return Number(ZozMath::Floor(x, true)); }

// -------------------------------------------------------------- Rounding

TFormulaValue TRoundToken::Calc(std::vector<double>& values, bool) {
  return Number(UpRound(values[1], values[0]));
}

namespace {

// 10^k, exact up to 10^22; beyond, the nearest the library gives.
double PowerOfTen(int32_t k) {
  double p = 1;
  if (k <= 22) {
    for (int32_t i = 0; i < k; ++i) p *= 10;
    return p;
  }
  return std::pow(10.0, k);
}

}  // namespace

TFormulaValue TBaseRoundToken::Calc(std::vector<double>& values, bool) {
  const double x = values[1];
  const double digits = values[0];
  if (digits > 2147483647.0 || digits < -2147483648.0 || std::isnan(digits)) return Error(Err::ErrNum);
  const double floored = ZozMath::Floor(digits, true);
  // More than 400 steps leave no digit to keep or drop of a double.
  const int32_t n = static_cast<int32_t>(std::clamp(floored, -400.0, 400.0));
  if (n < 0) {
    const double p = PowerOfTen(-n);
    return Number(DoRound(x / p) * p);
  }
  // The value is scaled by an exact power of ten and the result divided by
  // it, so it is the double nearest the decimal rounded to. The snap
  // tolerance of DoRound is eight units in the last place of the scaled
  // value: from 2^43 on (about 13 digits kept) that is a sizeable part of
  // the unit rounded to, and it would take away the digit the value has
  // (ROUNDUP(1/3,15) gave 0.333333333333333, ROUNDDOWN(2/3,15)
  // 0.666666666666667), so there the scaled value is rounded plainly; from
  // 2^52 on it holds no fraction, and the value is kept.
  for (int32_t k = 0;; ++k) {
    const double p = PowerOfTen(k);
    const double s = x * p;
    const double a = std::fabs(s);
    if (!(a < 0x1p52)) return Number(x);
    double r = 0;
    if (a >= 0x1p43) {
      const bool up = FUp ? s > 0 : s < 0;
      r = up ? std::ceil(s) : std::floor(s);
    } else {
      r = DoRound(s);
    }
    if (r == s) return Number(x);
    if (k == n) return Number(r / p);
  }
}

double TBaseRoundToken::DoRound(double a) const {
  const double e = RoundingEpsilon(a);
  const bool up = FUp ? a > 0 : a < 0;
  return up ? ZozMath::Ceiling(a - e, true) : ZozMath::Floor(a + e, true);
}

TFormulaValue TBaseOddEvenToken::Calc(double x, bool) {
  double a = x > 0 ? ZozMath::Ceiling(x, true) : ZozMath::Floor(x, true);
  const bool odd = std::fmod(std::trunc(a), 2.0) != 0;
  if (FOdd ? !odd : odd) a = a < 0 ? a - 1 : a + 1;
  return Number(a);
}

double CalcCeiling(double significance, double number, bool away) {
  const double s = std::fabs(significance);
  const double t = RoundingEpsilon(number);
  const double q = std::fabs(number) / s;
  if (away || number > 0) return -s * ZozMath::Floor(-q + t, false) * Sign(number);
  return -s * ZozMath::Ceiling(-q - t, false) * Sign(number);
}

double CalcFloor(double significance, double number, bool toward) {
  const double s = std::fabs(significance);
  const double t = RoundingEpsilon(number);
  const double q = std::fabs(number) / s;
  if (toward || number > 0) return ZozMath::Floor(q + t, true) * s * Sign(number);
  return ZozMath::Ceiling(q - t, true) * s * Sign(number);
}

TFormulaValue TCeilingToken::Calc(std::vector<double>& values, bool) {
  const double x = values[1], g = values[0];
  if (x > 0 && g < 0) return Error(Err::ErrNum);
  if (g == 0) return Number(0);
  return Number(CalcCeiling(g, x, g <= 0));
}

TFormulaValue TFloorToken::Calc(std::vector<double>& values, bool) {
  const double x = values[1], g = values[0];
  if (x > 0 && g < 0) return Error(Err::ErrNum);
  // A step of 0 divides a number other than 0 by it.
  if (g == 0) return x == 0 ? Number(0) : Error(Err::ErrDiv0);
  return Number(CalcFloor(g, x, g <= 0));
}

void TCeilingFloorPresToken::InitializeValues(std::vector<double>& values) {
  if (values.size() >= 2) values[values.size() - 2] = 1.0;
}

TFormulaValue TCeilingFloorPresToken::Calc(std::vector<double>& values, bool) {
  (void)IsIso;
  const size_t n = values.size();
  double x = values[0], g = 1;
  bool flag = false;
  if (n == 2) x = values[1], g = values[0];
  if (n >= 3) x = values[2], g = values[1], flag = values[0] != 0;
  if (g == 0 || x == 0) return Number(0);
  switch (FKind) {
    case TCeilingFloorKind::CeilingPrecise: return Number(CalcCeiling(g, x, false));
    case TCeilingFloorKind::FloorPrecise: return Number(CalcFloor(g, x, false));
    case TCeilingFloorKind::CeilingMath: return Number(CalcCeiling(g, x, flag));
    case TCeilingFloorKind::FloorMath: return Number(CalcFloor(g, x, flag));
  }
  return Error(Err::ErrNA);
}

double TTruncToken::Trunc(double x, double digits) {
  int32_t n = 0;
  if (digits >= 15) n = 15;
  else if (digits <= -15) n = -15;
  else if (!std::isnan(digits)) n = static_cast<int32_t>(std::trunc(digits));
  const double ax = std::fabs(x);
  if (n == 0) return Sign(x) * ZozMath::Floor(ax, true);
  double p = 1;
  for (int32_t k = 0; k < std::abs(n); ++k) p *= 10;
  const double scaled = n > 0 ? ax * p : ax / p;
  // Beyond 2^53 a double has no fraction left to drop at this scale.
  if (!(scaled < 9007199254740992.0)) return x;
  const double kept = static_cast<double>(static_cast<int64_t>(scaled));
  return Sign(x) * (n > 0 ? kept / p : kept * p);
}

TFormulaValue TTruncToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  return NumberAndOptional(list, info, calcState, calcStack, FArgCount, 0,
                           [](double x, double digits) { return Number(Trunc(x, digits)); });
}

// ------------------------------------------------------- Two numbers

TFormulaValue TModToken::Calc(std::vector<double>& values, bool) {
  const double divisor = values[0], number = values[1];
  if (divisor == 0) return Error(Err::ErrDiv0);
  double r = ZozMath::Modulus(number, divisor);
  if (r != 0 && (r < 0) != (divisor < 0)) r += divisor;
  return Number(r);
}

TFormulaValue TPowerFuncToken::Calc(std::vector<double>& values, bool) {
  const double power = values[0], number = values[1];
  if (power == 0) return Number(1);
  if (number == 0 && power > 0) return Number(0);
  if (power == std::trunc(power) && std::fabs(power) <= 2147483647.0) {
    uint64_t e = static_cast<uint64_t>(std::fabs(power));
    double base = number, r = 1;
    while (e != 0) {
      if (e & 1) r *= base;
      base *= base;
      e >>= 1;
    }
    return Number(power < 0 ? 1 / r : r);
  }
  if (number < 0) return Error(Err::ErrNum);
  return Number(std::exp(power * std::log(number)));
}

TFormulaValue TAtan2Token::Calc(std::vector<double>& values, bool) {
  const double y = values[0], x = values[1];
  if (x == 0 && y == 0) return Error(Err::ErrDiv0);
  return Number(std::atan2(y, x));
}

TFormulaValue TLogToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  return NumberAndOptional(list, info, calcState, calcStack, FArgCount, 10, [](double x, double base) {
    if (x < 0) return Error(Err::ErrNum);
    return Number(std::log(x) / std::log(base));
  });
}

double TFactToken::Product(int32_t len, int64_t& next) {
  const int32_t m = len / 2;
  if (m == 0) return static_cast<double>(next += 2);
  if (len == 2) {
    next += 4;
    return static_cast<double>((next - 2) * next);
  }
  const double first = Product(len - m, next);
  return first * Product(m, next);
}

double TFactToken::Factorial(int32_t n) {
  if (n < 0 || n > 170) return std::nan("");
  if (n < 2) return 1;
  double p = 1.0, r = 1.0;
  int64_t next = 1, h = 0, shift = 0, high = 1;
  int32_t b = static_cast<int32_t>(std::log2(static_cast<float>(n)));
  while (h != n) {
    shift += h;
    h = int64_t{n} >> b;
    --b;
    const int64_t low = high;
    high = (h & 1) != 0 ? h : h - 1;
    const int64_t len = (high - low) / 2;
    if (len > 0) {
      p *= Product(static_cast<int32_t>(len), next);
      r *= p;
    }
  }
  return r * std::pow(2.0, static_cast<double>(shift));
}

TFormulaValue TFactToken::Calc(double x, bool) {
  if (x < 0 || x > 170) return Error(Err::ErrNum);
  return Number(Factorial(static_cast<int32_t>(std::trunc(x))));
}

double TCombinToken::Combin(int64_t n, int64_t k) {
  if (n == k || k == 0) return 1;
  const int64_t d = n - k;
  const int64_t big = std::max(k, d), small = std::min(k, d);
  double r = static_cast<double>(big + 1);
  for (int64_t i = 2; i <= small; ++i) {
    r *= static_cast<double>(big + i);
    r /= static_cast<double>(i);
    if (!std::isfinite(r)) return r;
  }
  return r;
}

TFormulaValue TBasePermutCombinToken::Calc(std::vector<double>& values, bool) {
  int32_t k = 0, n = 0;
  TZozFormulaErrorValue err = NoErrorValue;
  if (!GetInt(TFormulaValue(values[0]), k, err)) return Error(err);
  if (!GetInt(TFormulaValue(values[1]), n, err)) return Error(err);
  if (k < 0 || n < 0) return Error(Err::ErrNum);
  return DoCombin(n, k);
}

TFormulaValue TBasePermutCombinToken::DoCombin(int64_t n, int64_t k) const {
  switch (FKind) {
    case TPermutCombinKind::Combin:
      if (n < k) return Error(Err::ErrNum);
      return Number(TCombinToken::Combin(n, k));
    case TPermutCombinKind::Permut:
      if (n < k) return Error(Err::ErrNum);
      if (k > 170) return Error(Err::ErrNum);
      return Number(TCombinToken::Combin(n, k) * TFactToken::Factorial(static_cast<int32_t>(k)));
    case TPermutCombinKind::Combina:
      if (n == 0 && k > 0) return Error(Err::ErrNum);
      if (n == 0) return Number(1);
      return Number(TCombinToken::Combin(n + k - 1, n - 1));
    case TPermutCombinKind::Permutationa:
      return Number(std::pow(static_cast<double>(n), static_cast<double>(k)));
  }
  return Error(Err::ErrNA);
}

TBaseParsedToken* TRandToken::MemberwiseClone() const {
  auto* copy = new TRandToken(*this);
  copy->FRandom = TRandom::Create();
  return copy;
}

TFormulaValue TRandToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) {
  return Number(FRandom.NextDouble());
}

// ------------------------------------------------------------ Bit operations

TBaseBitOpToken::TBaseBitOpToken(int32_t id, const TFunctionParams& params, TBitOp op)
    : TBaseFunctionToken(2, id, params), FOp(op) {
  constexpr int64_t maxBits = (int64_t{1} << 48) - 1;
  const bool shift = op == TBitOp::LShift || op == TBitOp::RShift;
  MinBitValA[0] = shift ? -53 : 0;
  MaxBitValA[0] = shift ? 53 : maxBits;
  AllowFrac[0] = shift;
  MinBitValA[1] = 0;
  MaxBitValA[1] = maxBits;
  AllowFrac[1] = false;
}

TFormulaValue TBaseBitOpToken::Calc(int64_t a, int64_t b) const {
  const uint64_t ub = static_cast<uint64_t>(b);
  const auto shifted = [ub](int64_t by, bool left) {
    const uint32_t count = static_cast<uint32_t>(std::llabs(by)) & 63;
    const bool goLeft = by >= 0 ? left : !left;
    return static_cast<int64_t>(goLeft ? ub << count : ub >> count);
  };
  switch (FOp) {
    case TBitOp::And: return Number(static_cast<double>(a & b));
    case TBitOp::Or: return Number(static_cast<double>(a | b));
    case TBitOp::Xor: return Number(static_cast<double>(a ^ b));
    case TBitOp::LShift: return Number(static_cast<double>(shifted(a, true)));
    case TBitOp::RShift: return Number(static_cast<double>(shifted(a, false)));
  }
  return Error(Err::ErrNA);
}

TFormulaValue TBaseBitOpToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  int64_t v[2] = {0, 0};
  TFormulaValueArrayRef arrays[2];
  for (int32_t k = 0; k < 2; ++k) {
    const TFormulaValue e = GetLongArgument(list, info, calcState, calcStack, AllowFrac[k], MinBitValA[k],
                                            MaxBitValA[k], v[k], arrays[k]);
    if (!e.IsEmpty()) {
      if (k == 0) list.Flush();
      return e;
    }
  }
  if (arrays[0] == nullptr && arrays[1] == nullptr) return Calc(v[0], v[1]);
  int32_t rows = 1, cols = 1;
  for (int32_t k = 0; k < 2; ++k) {
    FillArray(arrays[k], TFormulaValue(static_cast<double>(v[k])));
    GetMaxArrayDim(arrays[k], rows, cols);
  }
  if (!ArrayFitsLimit(rows, cols)) return Error(Err::ErrNum);
  TFullArray r(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t col = 0; col < cols; ++col) {
      int64_t a = 0, b = 0;
      if (!GetLongItem(AllowFrac[0], MinBitValA[0], MaxBitValA[0], r, arrays[0], row, col, a)) continue;
      if (!GetLongItem(AllowFrac[1], MinBitValA[1], MaxBitValA[1], r, arrays[1], row, col, b)) continue;
      r[static_cast<size_t>(row)][static_cast<size_t>(col)] = Calc(a, b);
    }
  return UnPack(Unpack(r));
}

// ------------------------------------------------------------ Roman numerals

namespace {

struct TNumeral {
  int32_t Value;
  const char16_t* Text;
  uint8_t FirstForm;  // the first form whose table holds it
};

constexpr std::array<TNumeral, 25> Numerals = {{{1, u"I", 0},    {4, u"IV", 0},   {5, u"V", 0},    {9, u"IX", 0},
                                                {10, u"X", 0},   {40, u"XL", 0},  {45, u"VL", 1},  {49, u"IL", 2},
                                                {50, u"L", 0},   {90, u"XC", 0},  {95, u"VC", 1},  {99, u"IC", 2},
                                                {100, u"C", 0},  {400, u"CD", 0}, {450, u"LD", 1}, {490, u"XD", 2},
                                                {495, u"VD", 3}, {499, u"ID", 4}, {500, u"D", 0},  {900, u"CM", 0},
                                                {950, u"LM", 1}, {990, u"XM", 2}, {995, u"VM", 3}, {999, u"IM", 4},
                                                {1000, u"M", 0}}};

}  // namespace

UString TRomanToken::NumberToRoman(int32_t form, int32_t number) {
  if (form < 0 || form > 4) form = 0;
  UString result;
  // The form's greatest numeral not above what is left, scanned from the
  // greatest down: what is left only shrinks, so each scan goes on from
  // the numeral taken last.
  size_t i = Numerals.size();
  while (number > 0) {
    while (i > 0 && (Numerals[i - 1].FirstForm > form || Numerals[i - 1].Value > number)) --i;
    const TNumeral& n = Numerals[i - 1];
    result += n.Text;
    number -= n.Value;
  }
  return result;
}

TFormulaValue TRomanToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  // An argument as a value the function reads, or an array of more than one
  // element kept whole: one text per element of such an array.
  const auto read = [&] {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsArray() && !IsUniDim(v)) return v;
    return ConvertToAllowedObject(v, info.Dates1904);
  };
  return LiftOverArrays(list, FArgCount, read, [&](TValueLift& lift) {
    const auto next = [&] {
      if (!lift.FromList()) return ConvertToAllowedObject(lift.Next(), info.Dates1904);
      const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
      if (v.IsArray() && !IsUniDim(v)) lift.MeetArray();
      return ConvertToAllowedObject(v, info.Dates1904);
    };
    int32_t form = 0;
    TFormulaValue formError;
    if (FArgCount > 1) {
      const TFormulaValue v = next();
      if (v.IsError()) {
        if (lift.FromList()) list.Flush();
        return v;
      }
      TZozFormulaErrorValue err = NoErrorValue;
      if (v.IsBoolean())
        form = v.AsBoolean() ? 0 : 4;
      else if (!GetUInt(v, form, err))
        formError = Error(err);
      if (formError.IsEmpty() && form > 4) formError = Error(Err::ErrValue);
    }
    const TFormulaValue v = next();
    if (!formError.IsEmpty()) return formError;
    if (v.IsError()) return v;
    int32_t number = 0;
    TZozFormulaErrorValue err = NoErrorValue;
    if (!GetUInt(v, number, err)) return Error(err);
    if (number > 3999) return Error(Err::ErrValue);
    return TFormulaValue(NumberToRoman(form, number));
  });
}

TFormulaValue TArabicToken::Calc(const UString& s, bool) {
  size_t start = 0, end = s.size();
  while (start < end && s[start] <= 32) ++start;
  while (end > start && s[end - 1] <= 32) --end;
  if (start == end) return Number(0);
  bool negative = false;
  if (s[start] == u'-') {
    negative = true;
    ++start;
    if (start == end) return Error(Err::ErrNum);
  }
  double sum = 0;
  int32_t previous = 0;
  for (size_t i = start; i < end; ++i) {
    int32_t value = 0;
    switch (s[i]) {
      case u'I': case u'i': value = 1; break;
      case u'V': case u'v': value = 5; break;
      case u'X': case u'x': value = 10; break;
      case u'L': case u'l': value = 50; break;
      case u'C': case u'c': value = 100; break;
      case u'D': case u'd': value = 500; break;
      case u'M': case u'm': value = 1000; break;
      default: return Error(Err::ErrValue);
    }
    if (previous != 0) sum += previous < value ? -previous : previous;
    previous = value;
  }
  sum += previous;
  return Number(negative ? -sum : sum);
}

// -------------------------------------------------------------------- Matrices

TFormulaValue TMUnitToken::Calc(double x, bool) {
  if (x > 1000) return Error(Err::ErrNA);
  const double t = std::trunc(x);
  if (!(t > 0)) return Error(Err::ErrValue);
  const int32_t n = static_cast<int32_t>(t);
  TFormulaValue result = TFormulaValue::Create(n, n);
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) result.SetItems(r, c, TSingleFormulaValue(r == c ? 1.0 : 0.0));
  return result;
}

namespace {

// The most multiplications one MMULT may do (two square matrices of 2048),
// and the most values an operand may hold (a square matrix of 2048): a
// product past either gives #NUM!, as an array past the array limit does,
// the larger operand refused before the other is read.
constexpr int64_t MaxMMultProducts = int64_t{1} << 33;
constexpr int64_t MaxMMultOperand = int64_t{1} << 22;

TFormulaValue MMultLimitError(const UString& what) {
  return WorkLimitError(u"MMULT was given " + what + u", more than it may multiply; its value is #NUM!.");
}

bool MMultOperandFits(int64_t rows, int64_t cols) {
  return rows * cols <= MaxMMultOperand;
}

// One MMULT operand read whole: its numbers row by row, and apart, in the
// same order, the elements that are no number with the value each stands
// for (its error, else #VALUE!).
struct TMatrix {
  int32_t Rows = 0;
  int32_t Cols = 0;
  std::vector<double> Numbers;
  std::vector<std::pair<int64_t, TFormulaValue>> Failures;

  void Add(const TFormulaValue& raw, bool dates1904) {
    const TFormulaValue v = TBaseParsedToken::ConvertToAllowedObject(raw, dates1904);
    if (v.IsNumber()) {
      Numbers.push_back(v.AsNumber());
      return;
    }
    Failures.emplace_back(static_cast<int64_t>(Numbers.size()), v.IsError() ? v : Error(Err::ErrValue));
    Numbers.push_back(0);
  }
  const TFormulaValue& FailureAt(int32_t r, int32_t c) const {
    const int64_t p = int64_t{r} * Cols + c;
    return std::lower_bound(Failures.begin(), Failures.end(), p,
                            [](const std::pair<int64_t, TFormulaValue>& f, int64_t q) { return f.first < q; })
        ->second;
  }
};

TFormulaValue ReadMatrix(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                         TMatrix& m) {
  TAddressArray addresses;
  TFormulaValueArrayRef array;
  TFlatArray flat;
  const TZozFormulaErrorValue err = GetRangeOrFlatArray(list, info, calcState, calcStack, addresses, array, flat,
                                                        Err::ErrValue, true, true, true);
  if (err != NoErrorValue) return Error(err);
  const auto tooLarge = [](int64_t rows, int64_t cols) {
    return MMultLimitError(u"an operand of " + WorkLimitNumber(rows) + u" x " + WorkLimitNumber(cols) + u" values");
  };
  if (flat.IsArray()) {
    if (!MMultOperandFits(flat.Rows, flat.Cols)) return tooLarge(flat.Rows, flat.Cols);
    m.Rows = flat.Rows;
    m.Cols = flat.Cols;
    m.Numbers.reserve(flat.Items.size());
    for (const TFormulaValue& item : flat.Items) m.Add(item, info.Dates1904);
    return TFormulaValue();
  }
  if (array != nullptr) {
    m.Rows = static_cast<int32_t>(array->size());
    m.Cols = m.Rows == 0 ? 0 : static_cast<int32_t>((*array)[0].size());
    if (!MMultOperandFits(m.Rows, m.Cols)) return tooLarge(m.Rows, m.Cols);
    m.Numbers.reserve(static_cast<size_t>(m.Rows) * static_cast<size_t>(m.Cols));
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row) m.Add(TFormulaValue(item), info.Dates1904);
    return TFormulaValue();
  }
  const int32_t pairs = TAddressList::Count(addresses);
  if (pairs == 0) return Error(Err::ErrNA);
  if (pairs > 1) return Error(Err::ErrValue);
  const TAddress& first = addresses[0];
  const TAddress& last = addresses[1];
  if (first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet)
    return Error(Err::ErrRef);
  if (first.Xls == nullptr) return Error(Err::ErrNA);
  const int32_t top = std::min(first.Row, last.Row), left = std::min(first.Col, last.Col);
  const int64_t rows = std::llabs(int64_t{last.Row} - first.Row) + 1;
  const int64_t cols = std::llabs(int64_t{last.Col} - first.Col) + 1;
  if (!MMultOperandFits(rows, cols)) return tooLarge(rows, cols);
  m.Rows = static_cast<int32_t>(rows);
  m.Cols = static_cast<int32_t>(cols);
  m.Numbers.reserve(static_cast<size_t>(rows * cols));
  for (int32_t r = 0; r < m.Rows; ++r)
    for (int32_t c = 0; c < m.Cols; ++c)
      m.Add(BookOf(first)->GetCellValueAndRecalc(first.Sheet, top + r, left + c, -1, calcState, calcStack).ToFormulaValue(),
            info.Dates1904);
  return TFormulaValue();
}

// The element that is no number which the product met first, walking the
// result row by row and each sum from its first term (a's element of a
// term before b's); null when every element is a number.
const TFormulaValue* FirstFailure(const TMatrix& a, const TMatrix& b) {
  if (a.Failures.empty() && b.Failures.empty()) return nullptr;
  // The first row of b holding a failure, for each column of b.
  std::vector<int32_t> firstInColumn(static_cast<size_t>(b.Cols), -1);
  int32_t firstColumn = -1;
  for (const auto& [p, v] : b.Failures) {
    const int32_t k = static_cast<int32_t>(p / b.Cols), j = static_cast<int32_t>(p % b.Cols);
    if (firstInColumn[static_cast<size_t>(j)] < 0) firstInColumn[static_cast<size_t>(j)] = k;
    if (firstColumn < 0 || j < firstColumn) firstColumn = j;
  }
  size_t next = 0;  // a's failures are in row order
  for (int32_t i = 0; i < a.Rows; ++i) {
    while (next < a.Failures.size() && a.Failures[next].first < int64_t{i} * a.Cols) ++next;
    const bool rowFails = next < a.Failures.size() && a.Failures[next].first < int64_t{i + 1} * a.Cols;
    if (!rowFails) {
      if (firstColumn >= 0) return &b.FailureAt(firstInColumn[static_cast<size_t>(firstColumn)], firstColumn);
      continue;
    }
    // The first column of the result meets a's failure at term ka, or b's before it.
    const int32_t ka = static_cast<int32_t>(a.Failures[next].first - int64_t{i} * a.Cols);
    const int32_t kb = firstInColumn[0];
    if (kb >= 0 && kb < ka) return &b.FailureAt(kb, 0);
    return &a.Failures[next].second;
  }
  return nullptr;
}

}  // namespace

TFormulaValue TMMultToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  TMatrix a, b;
  const TFormulaValue e2 = ReadMatrix(list, info, calcState, calcStack, b);
  if (!e2.IsEmpty()) {
    list.Flush();
    return e2;
  }
  const TFormulaValue e1 = ReadMatrix(list, info, calcState, calcStack, a);
  if (!e1.IsEmpty()) return e1;
  if (a.Cols != b.Rows || a.Rows <= 0 || b.Cols <= 0) return Error(Err::ErrValue);
  if (!ArrayFitsLimit(a.Rows, b.Cols)) return Error(Err::ErrNum);
  if (const TFormulaValue* failure = FirstFailure(a, b)) return *failure;
  if (int64_t{a.Rows} * a.Cols * b.Cols > MaxMMultProducts)
    return MMultLimitError(WorkLimitNumber(a.Rows) + u" x " + WorkLimitNumber(a.Cols) + u" by " +
                           WorkLimitNumber(b.Rows) + u" x " + WorkLimitNumber(b.Cols) + u" values");
  // Blocks of the three loops that keep a tile of each matrix in the cache;
  // every sum still takes its terms in order, so the result is the plain
  // loop's to the last bit.
  constexpr int32_t Block = 64;
  const int32_t n = a.Rows, inner = a.Cols, m = b.Cols;
  std::vector<double> sums(static_cast<size_t>(n) * static_cast<size_t>(m), 0.0);
  for (int32_t i0 = 0; i0 < n; i0 += Block)
    for (int32_t k0 = 0; k0 < inner; k0 += Block)
      for (int32_t j0 = 0; j0 < m; j0 += Block) {
        const int32_t i1 = std::min(n, i0 + Block), k1 = std::min(inner, k0 + Block), j1 = std::min(m, j0 + Block);
        for (int32_t i = i0; i < i1; ++i) {
          double* row = &sums[static_cast<size_t>(i) * m];
          for (int32_t k = k0; k < k1; ++k) {
            const double x = a.Numbers[static_cast<size_t>(i) * inner + k];
            const double* y = &b.Numbers[static_cast<size_t>(k) * m];
            for (int32_t j = j0; j < j1; ++j) row[j] += x * y[j];
          }
        }
      }
  TFormulaValue result = TFormulaValue::Create(n, m);
  TFormulaValueArray& out = *result.AsArray();
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < m; ++j)
      out.At(static_cast<size_t>(i), static_cast<size_t>(j)) = TSingleFormulaValue(sums[static_cast<size_t>(i) * m + j]);
  return UnPack(result);
}

}  // namespace dedodiv
