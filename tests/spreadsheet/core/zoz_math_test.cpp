#include "spreadsheet/core/zoz_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/utf.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/random.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

TEST(ZozMathTest, TolerantFloorAndCeiling) {
  EXPECT_EQ(ZozMath::Floor(2.9999999999999996, true), 2);
  EXPECT_EQ(ZozMath::Floor(-3.0000000000000004, true), -3);
  EXPECT_EQ(ZozMath::Ceiling(3.0000000000000004, true), 3);
  EXPECT_EQ(ZozMath::Floor(2.5, true), 2);
  EXPECT_EQ(ZozMath::Ceiling(2.5, true), 3);
  EXPECT_EQ(ZozMath::Floor(-2.5, true), -3);
  // A value just above a positive integer ceils to it only with tolerance.
  EXPECT_EQ(ZozMath::Ceiling(3.0000000000000004, false), 4);
  EXPECT_EQ(ZozMath::Floor(-3.0000000000000004, false), -4);
  // 0.1 * 3 is 0.30000000000000004; ten times it just above 3.
  EXPECT_EQ(ZozMath::Ceiling(0.1 * 3 * 10, true), 3);
  for (double x : {-1e25, -7.25, -1e-30, 0.0, 1e-30, 0.49, 7.0, 1e25}) {
    EXPECT_EQ(ZozMath::Floor(x, false), std::floor(x)) << x;
    EXPECT_EQ(ZozMath::Ceiling(x, false), std::ceil(x)) << x;
    EXPECT_EQ(ZozMath::Floor(x, true), std::floor(x)) << x;  // far from noise
  }
}

TEST(ZozMathTest, Rounding) {
  EXPECT_EQ(ZozMath::Round(2.5), 2);
  EXPECT_EQ(ZozMath::Round(3.5), 4);
  EXPECT_EQ(ZozMath::Round(-2.5), -2);
  EXPECT_EQ(ZozMath::Round(2.5, true), 3);
  EXPECT_EQ(ZozMath::Round(-2.5, true), -2);
  EXPECT_EQ(ZozMath::Round(2.4, true), 2);
  EXPECT_EQ(ZozMath::Round(1.25, 1), 1.2);
  EXPECT_EQ(ZozMath::Round(1.35, 1), 1.4);
  EXPECT_EQ(ZozMath::Round(1250.0, -2), 1200);
  EXPECT_EQ(ZozMath::Round(0.285, 2), 0.28);  // 28.499999999999996 below the half
  EXPECT_EQ(ZozMath::Round(0.123456789012, 8), 0.12345679);
  EXPECT_EQ(ZozMath::Round(1e300, 2), 1e300);
  EXPECT_THROW(ZozMath::Round(1.0, 21), ERangeError);
  EXPECT_THROW(ZozMath::Round(1.0, -21), ERangeError);
  EXPECT_EQ(ZozMath::Truncate(-2.7), -2);
}

TEST(ZozMathTest, ModulusKeepsTheSignOfTheDividendAndNeverTraps) {
  EXPECT_EQ(ZozMath::Modulus(-7, 3), -1);
  EXPECT_EQ(ZozMath::Modulus(7, -3), 1);
  EXPECT_EQ(ZozMath::Modulus(7.5, 2), 1.5);
  EXPECT_EQ(ZozMath::Modulus(-7.5, 2), -1.5);
  EXPECT_EQ(ZozMath::Modulus(9007199254740993.0 * 2, 7), std::fmod(9007199254740993.0 * 2, 7));
  // A zero divisor gives NaN, for integral and fractional dividends alike.
  EXPECT_TRUE(std::isnan(ZozMath::Modulus(7, 0)));
  EXPECT_TRUE(std::isnan(ZozMath::Modulus(7.5, 0)));
  EXPECT_TRUE(std::isnan(ZozMath::Modulus(0, 0)));
}

TEST(ZozMathTest, GuardedExpAndComparisons) {
  EXPECT_TRUE(std::isinf(ZozMath::Exp(710)));
  EXPECT_EQ(ZozMath::Exp(-746), 0);
  EXPECT_DOUBLE_EQ(ZozMath::Exp(1), std::exp(1.0));
  EXPECT_TRUE(IsInfinity(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsInfinity(std::numeric_limits<double>::quiet_NaN()));

  EXPECT_EQ(CompareToValues(1.0, 1.0 + 1e-13), 0);
  EXPECT_EQ(CompareToValues(1.0, 1.0001), -1);
  EXPECT_EQ(CompareToValues(2.0, 1.0), 1);
  EXPECT_EQ(CompareToValues(std::nan(""), 1.0), 0);
  EXPECT_EQ(CompareToValues(false, true), -1);
  EXPECT_EQ(CompareToValues(int32_t{5}, int32_t{-5}), 1);
  EXPECT_EQ(CompareToValues(u'a', u'B'), 1);
}

TEST(ZozMathTest, GeneralFormatNormalisesTheExponent) {
  const TFormatSettingsRecord& inv = TDedoDivFormatSettings::Invariant().Get_Format();
  EXPECT_EQ(U8(ZozMath::FloatToStrGeneral(1e20, 15, 0, inv)), "1E+20");
  EXPECT_EQ(U8(ZozMath::FloatToStrGeneral(1e5, 3, 0, inv)), "1E+05");
  EXPECT_EQ(U8(ZozMath::FloatToStrGeneral(1.5e-5, 15, 0, inv)), "1.5E-05");
  EXPECT_EQ(U8(ZozMath::FloatToStrGeneral(-1.25e-100, 15, 0, inv)), "-1.25E-100");
  EXPECT_EQ(U8(ZozMath::FloatToStrGeneral(1234.5, 15, 0, inv)), "1234.5");
  EXPECT_EQ(U8(ZozMath::FloatToStrGeneral(0.0001, 15, 0, inv)), "0.0001");
}

TEST(ZozMathTest, DaysBetweenSign) {
  const double jan1 = 45292, jan3noon = 45294.5;
  EXPECT_EQ(DaysBetweenSign(jan1, jan3noon), -2);
  EXPECT_EQ(DaysBetweenSign(jan3noon, jan1), 2);
  EXPECT_EQ(DaysBetweenSign(jan1, jan1 + 0.999), 0);
}

// The closest fraction, checked against every fraction with a denominator up
// to the limit.
TEST(MathUtilsTest, NearestFractions) {
  struct Case {
    double X;
    int64_t MaxDen;
    double Num, Den;
  } const cases[] = {
      {0.3, 9, 2, 7},       {0.30000000000000004, 9, 2, 7}, {0.7, 9, 5, 7},       {3.14159265, 100, 311, 99},
      {0.123, 999, 100, 813}, {0.75, 9, 3, 4},              {0, 9, 0, 1},         {0.05, 9, 0, 1},
      {0.95, 9, 1, 1},      {-0.3, 9, -2, 7},               {1e-10, 99, 0, 1},    {2.5, 9, 5, 2},
      {0.333, 9, 1, 3},     {0.3, 99, 3, 10},     {1.0 / 3, 999999, 1, 3},
  };
  for (const Case& c : cases) {
    double n = -1, d = -1;
    MathUtils::NearestFraction(c.X, c.MaxDen, n, d);
    EXPECT_EQ(n, c.Num) << c.X << " up to " << c.MaxDen;
    EXPECT_EQ(d, c.Den) << c.X << " up to " << c.MaxDen;
  }
  // No fraction with a denominator up to 99 is closer than the one found.
  for (double x = 0.001; x < 3; x += 0.0137) {
    double n = 0, d = 1;
    MathUtils::NearestFraction(x, 99, n, d);
    const double found = std::fabs(x - n / d);
    for (int q = 1; q <= 99; ++q) EXPECT_LE(found, std::fabs(x - std::round(x * q) / q) + 1e-15) << x << " " << q;
  }
  double n = 5, d = 5;
  MathUtils::NearestFraction(std::nan(""), 9, n, d);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(d, 1);
  MathUtils::NearestFraction(1e30, 100, n, d);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(n, 1e30);
}

TEST(MathUtilsTest, ContinuedFractions) {
  int64_t n = 0, d = 0;
  double whole = 1;
  MathUtils::CalcFraction(0.75, 9, n, d);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(d, 4);
  MathUtils::CalcFraction(3.14159265, 100, n, d);
  EXPECT_EQ(n, 22);
  EXPECT_EQ(d, 7);
  MathUtils::CalcFraction(-0.5, 9, n, d);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(d, 2);
  MathUtils::CalcFraction(-2.5, 9, true, n, d, whole);
  EXPECT_EQ(whole, -2);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(d, 2);
  MathUtils::CalcFraction(-0.25, 9, true, n, d, whole);
  EXPECT_EQ(whole, 0);
  EXPECT_TRUE(std::signbit(whole));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(d, 4);
  MathUtils::CalcFraction(2.5, 9, false, n, d, whole);
  EXPECT_EQ(whole, 0);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(d, 2);
  // Values that never settle end without hanging.
  MathUtils::CalcFraction(std::nan(""), 100, n, d);
  EXPECT_EQ(d, 1);
  MathUtils::CalcFraction(1e30, 100, n, d);
  EXPECT_GE(d, 0);
}

TEST(RandomTest, XoshiroSequence) {
  TRandom r = TRandom::Create(1, 2, 3, 4);
  EXPECT_EQ(r.Next64(), 41943041u);
  TRandom copy = r;
  EXPECT_EQ(copy.Next64(), r.Next64());
  for (int i = 0; i < 1000; ++i) {
    const double v = r.NextDouble();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    const int32_t k = r.Next(6);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 6);
  }
  TRandom seeded = TRandom::Create();
  EXPECT_NE(seeded.s0, 0u);
  EXPECT_NE(seeded.s1, 0u);
  EXPECT_NE(seeded.s2, 0u);
  EXPECT_NE(seeded.s3, 0u);
}

} }  // namespace
}  // namespace dedodiv
