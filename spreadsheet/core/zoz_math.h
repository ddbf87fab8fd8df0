#pragma once
// Numeric core: floor and ceiling that tolerate the last bits of floating-point
// noise, the rounding rules of written and evaluated numbers, guarded
// exponentials, three-way comparisons and the continued-fraction search of
// fraction number formats.

#include <cstdint>

#include "spreadsheet/core/convert.h"

namespace dedodiv {

class ZozMath {
 public:
  // With `tolerant`, a value within about 8 units in the last place of an
  // integer floors (when negative) or ceils (when positive) to that integer.
  static double Floor(double x, bool tolerant);
  static double Ceiling(double x, bool tolerant);
  // Remainder of a / b with the sign of a. A divisor of 0 gives NaN, which
  // callers turn into an error value.
  static double Modulus(double a, double b);
  // Halves to even.
  static double Round(double x);
  // Halves to even at `digits` decimals; ERangeError outside -20..20.
  static double Round(double x, int digits);
  // As Round(x), but a positive half is rounded up when `halfUp` is set.
  static double Round(double x, bool halfUp);
  static double Truncate(double x);
  // +infinity above 709.782712893384, 0 below -745.1332191019411.
  static double Exp(double x);
  // General float format with the exponent always signed and two digits at least.
  static UString FloatToStrGeneral(double x, int precision, int digits, const TFormatSettingsRecord& settings);
};

bool IsInfinity(double x);

// "Same value" with an automatic epsilon: |a - b| <= max(min(|a|, |b|) * 1E-12, 1E-12).
bool SameValue(double a, double b);

// Whole 24-hour periods between two dates, negative when now < then.
int64_t DaysBetweenSign(double now, double then);

// -1, 0 or 1. Doubles that are the same value, or NaN, compare as 0.
int CompareToValues(int32_t a, int32_t b);
int CompareToValues(double a, double b);
int CompareToValues(bool a, bool b);
int CompareToValues(char16_t a, char16_t b);

class MathUtils {
 public:
  // The last continued-fraction convergent of x whose denominator does not
  // exceed maxDenominator; the sign goes to the numerator.
  static void CalcFraction(double x, int64_t maxDenominator, int64_t& numerator, int64_t& denominator);
  // The same; with `withWholePart` the whole part is taken out first and
  // carries the sign (a whole part of 0 becomes -0 for negative x).
  static void CalcFraction(double x, int64_t maxDenominator, bool withWholePart, int64_t& numerator,
                           int64_t& denominator, double& wholePart);
  // The fraction closest to x whose denominator does not exceed
  // maxDenominator (the smaller denominator on a tie); the sign goes to the
  // numerator, and 0 is 0/1. Unlike the last convergent, this also weighs
  // the fractions between two convergents: 0.3 with denominators up to 9 is
  // 2/7, not 1/3. A non-finite x gives 0/1.
  static void NearestFraction(double x, int64_t maxDenominator, double& numerator, double& denominator);
};

}  // namespace dedodiv
