#include "spreadsheet/core/zoz_math.h"

#include <bit>
#include <cmath>
#include <limits>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

double ToleranceOf(double x, bool tolerant) {
  if (!tolerant || !(x > -1e20 && x < 1e20) || (x >= -1e-20 && x <= 1e-20)) return 0;
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  return static_cast<double>(std::ldexp(1.0f, exponent - 49));
}

double RoundHalfEvenToInt(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return v;  // 2^52 and above: already integral
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

double PowerOfTen(int n) {
  static const double table[] = {1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
                                 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,
                                 1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,
                                 1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,
                                 1e16,  1e17,  1e18,  1e19,  1e20};
  return table[n + 20];
}

constexpr double TwoPow63 = 9223372036854775808.0;

}  // namespace

double ZozMath::Floor(double x, bool tolerant) {
  const double c = std::trunc(x + ToleranceOf(x, tolerant));
  return x - c < 0 ? c - 1 : c;
}

double ZozMath::Ceiling(double x, bool tolerant) {
  const double c = std::trunc(x - ToleranceOf(x, tolerant));
  return x - c > 0 ? c + 1 : c;
}

double ZozMath::Modulus(double a, double b) {
  if (b == 0) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(a) < TwoPow63 && std::fabs(b) < TwoPow63 && std::trunc(a) == a && std::trunc(b) == b) {
    return static_cast<double>(static_cast<int64_t>(a) % static_cast<int64_t>(b));
  }
  const double q = a / b;
  return (q - std::trunc(q)) * b;
}

double ZozMath::Round(double x) { return RoundHalfEvenToInt(x); }

double ZozMath::Round(double x, int digits) {
  if (digits < -20 || digits > 20) throw ERangeError(u"Range check error");
  const double r = RoundHalfEvenToInt(x * PowerOfTen(digits));
  // Dividing by an exact power of ten keeps the result the double nearest the
  // rounded decimal (1.2, not 1.2000000000000002 as 12 * 0.1 would give).
  return digits > 0 ? r / PowerOfTen(digits) : r * PowerOfTen(-digits);
}

double ZozMath::Round(double x, bool halfUp) {
  if (halfUp && SameValue(x - std::trunc(x), 0.5)) return RoundHalfEvenToInt(x + 0.1);
  return RoundHalfEvenToInt(x);
}

double ZozMath::Truncate(double x) { return std::trunc(x); }

double ZozMath::Exp(double x) {
  if (x > 709.782712893384) return std::numeric_limits<double>::infinity();
  if (x < -745.1332191019411) return 0;
  return std::exp(x);
}

UString ZozMath::FloatToStrGeneral(double x, int precision, int digits, const TFormatSettingsRecord& settings) {
  UString s = FloatToStrGeneralText(x, precision, digits, NumberCharsOf(settings));
  const size_t e = s.find(u'E');
  if (e == UString::npos || e + 1 >= s.size()) return s;
  if (s[e + 1] >= u'0' && s[e + 1] <= u'9') s.insert(e + 1, 1, u'+');
  if (s.size() - e == 3) s.insert(s.size() - 1, 1, u'0');  // "E+5" -> "E+05"
  return s;
}

bool IsInfinity(double x) { return std::isinf(x); }

bool SameValue(double a, double b) {
  const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= eps;
}

int64_t DaysBetweenSign(double now, double then) {
  const double ms = std::fabs(std::round(now * 86400000.0) - std::round(then * 86400000.0));
  if (!(ms < TwoPow63)) throw ERangeError(u"Range check error");
  const int64_t days = static_cast<int64_t>(ms) / 86400000;
  return now < then ? -days : days;
}

int CompareToValues(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareToValues(double a, double b) {
  if (std::isnan(a) || std::isnan(b) || SameValue(a, b)) return 0;
  return a < b ? -1 : 1;
}

int CompareToValues(bool a, bool b) { return a == b ? 0 : (a ? 1 : -1); }

int CompareToValues(char16_t a, char16_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

void MathUtils::CalcFraction(double x, int64_t maxDenominator, int64_t& numerator, int64_t& denominator) {
  int64_t num = 1, den = 0, prevNum = 0, prevDen = 1;
  if (!std::isfinite(x)) {
    // No fraction approximates a non-finite value; report it as 0/1.
    numerator = 0;
    denominator = 1;
    return;
  }
  double a = std::fabs(x), b = 1;
  // Each step at least doubles the denominator after the first two, so the
  // bound only guards against values that never settle.
  for (int step = 0; step < 200; ++step) {
    const double r = ZozMath::Modulus(a, b);
    const double q = ZozMath::Floor(a / b, true);
    const double d = static_cast<double>(den) * q + static_cast<double>(prevDen);
    if (d > static_cast<double>(maxDenominator)) break;
    const double n = static_cast<double>(num) * q + static_cast<double>(prevNum);
    if (!(std::fabs(n) < TwoPow63)) break;
    prevNum = num;
    prevDen = den;
    num = static_cast<int64_t>(n);
    den = static_cast<int64_t>(d);
    a = b;
    b = r;
    if (r == 0 || std::isnan(r)) break;
  }
  numerator = x < 0 ? -num : num;
  denominator = den;
}

void MathUtils::CalcFraction(double x, int64_t maxDenominator, bool withWholePart, int64_t& numerator,
                             int64_t& denominator, double& wholePart) {
  if (!withWholePart) {
    wholePart = 0;
    CalcFraction(x, maxDenominator, numerator, denominator);
    return;
  }
  const double whole = ZozMath::Floor(std::fabs(x), true);
  CalcFraction(std::fabs(x) - whole, maxDenominator, numerator, denominator);
  wholePart = x < 0 ? -whole : whole;
}

void MathUtils::NearestFraction(double x, int64_t maxDenominator, double& numerator, double& denominator) {
  numerator = 0;
  denominator = 1;
  if (!std::isfinite(x) || maxDenominator < 1) return;
  const double a = std::fabs(x), maxDen = static_cast<double>(maxDenominator);
  double bestNum = 0, bestDen = 1, bestError = a;
  auto consider = [&](double p, double q) {
    if (q < 1 || q > maxDen) return;
    const double error = std::fabs(a - p / q);
    if (error < bestError || (error == bestError && q < bestDen)) {
      bestNum = p;
      bestDen = q;
      bestError = error;
    }
  };
  // Convergents p/q from the continued fraction of a, with the two before
  // them; the terms come from floating-point remainders, so every candidate
  // is judged by its own distance to a rather than trusted.
  double p0 = 0, q0 = 1, p1 = 1, q1 = 0, r = a;
  for (int step = 0; step < 64 && std::isfinite(r); ++step) {
    const double t = std::floor(r);
    const double q = t * q1 + q0;
    if (q > maxDen) {
      // The best fraction between the last two convergents.
      const double k = std::floor((maxDen - q0) / q1);
      consider(k * p1 + p0, k * q1 + q0);
      break;
    }
    const double p = t * p1 + p0;
    p0 = p1;
    q0 = q1;
    p1 = p;
    q1 = q;
    consider(p1, q1);
    const double rest = r - t;
    if (rest <= 0 || bestError == 0) break;
    r = 1 / rest;
  }
  numerator = x < 0 ? -bestNum : bestNum;
  denominator = bestDen;
}

}  // namespace dedodiv
