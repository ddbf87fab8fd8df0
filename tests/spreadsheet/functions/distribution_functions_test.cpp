// The statistical distributions, their numerical library and the
// regression statistics: tables of formula and result from the functions'
// documented edge cases, values checked against exact or independent
// results (Python's math.erfc, math.comb with fractions, math.lgamma),
// round trips of the inverses over seeded arguments, and the bounds of the
// iterations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/functions/distribution_functions.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

struct TNear {
  const char16_t* Formula;
  double Value;
  double Tolerance;  // relative
};

class Distributions : public ::testing::Test {
 protected:
  Distributions() {
    auto& x = Book.Xls;
    // A1:A5 y values, B1:B5 x values of a line with noise; C1:C3 equal
    // values; D1:D3 a row partner in E1:G1; H1:H4 with text and an empty
    // cell among numbers.
    const double ys[] = {2, 4.1, 5.9, 8.2, 9.9}, xs[] = {1, 2, 3, 4, 5};
    for (int32_t r = 0; r < 5; ++r) {
      x.SetCell(1, r + 1, 1, ys[r]);
      x.SetCell(1, r + 1, 2, xs[r]);
    }
    for (int32_t r = 1; r <= 3; ++r) x.SetCell(1, r, 3, 7.0);
    for (int32_t r = 1; r <= 3; ++r) x.SetCell(1, r, 4, static_cast<double>(r));
    for (int32_t c = 0; c < 3; ++c) x.SetCell(1, 1, 5 + c, static_cast<double>(2 * (c + 1)));
    x.SetCell(1, 1, 8, 1.0);
    x.SetCell(1, 2, 8, UString(u"x"));
    x.SetCell(1, 4, 8, 4.0);
    x.SetCell(1, 1, 9, 2.0);
    x.SetCell(1, 2, 9, 5.0);
    x.SetCell(1, 3, 9, 6.0);
    x.SetCell(1, 4, 9, 8.0);
    x.SetCell(1, 1, 10, TCellValue(E::ErrDiv0));
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  double Number(const UString& formula) {
    const TFormulaValue v = Book.Eval(formula);
    EXPECT_TRUE(v.IsNumber()) << testing::Utf8(formula) << " gave " << testing_support::Render(v);
    return v.IsNumber() ? v.AsNumber() : NAN;
  }

  void CheckNear(const std::vector<TNear>& cases) {
    for (const TNear& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      const double v = Number(c.Formula);
      EXPECT_NEAR(v, c.Value, c.Tolerance * std::max(1e-300, std::fabs(c.Value)));
    }
  }

  TFunctionBook Book;
};

TEST(StatisticalLibrary, NormalGammaAndTheirInverses) {
  using S = TStatDistToken;
  using G = TGammaDistToken;
  EXPECT_EQ(S::MachinePrecision(), 2.220446049250313e-16);
  // Python: 0.5 * math.erfc(-x / sqrt(2)).
  const double xs[] = {0, 1, 1.96, -1.5, 3.2, -6, 7};
  const double phi[] = {0.5,  0.8413447460685429, 0.9750021048517795, 0.06680720126885809, 0.9993128620620841,
                        9.865876450377012e-10, 0.9999999999987201};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(S::CalcCumulativeNormal(xs[i]), phi[i], 1e-14 * phi[i] + 1e-16) << xs[i];
  EXPECT_EQ(S::CalcCumulativeNormal(-40), 0);  // underflow flushed to 0
  EXPECT_EQ(S::CalcCumulativeNormal(40), 1);
  EXPECT_NEAR(S::CalcZ(0.5), 0, 1e-15);
  EXPECT_NEAR(S::CalcZ(0.975), 1.959963984540054, 1e-13);
  EXPECT_NEAR(S::CalcZ(0.025), -1.959963984540054, 1e-13);
  for (double p : {0.001, 0.125, 0.3, 0.7}) EXPECT_NEAR(S::CalcZ(1 - p), -S::CalcZ(p), 1e-12) << p;

  EXPECT_EQ(G::LogGamma(1), 0);
  EXPECT_EQ(G::LogGamma(2), 0);
  // Python math.lgamma.
  const double lx[] = {0.5, 10.3, 100, 2000.5, 1e9};
  for (double x : lx) EXPECT_NEAR(G::LogGamma(x), std::lgamma(x), 1e-13 * std::fabs(std::lgamma(x)) + 1e-15) << x;
  EXPECT_TRUE(std::isinf(G::LogGamma(0)));
  EXPECT_EQ(G::Gamma(5), 24);
  EXPECT_NEAR(G::Gamma(0.5), std::sqrt(M_PI), 1e-14);
  EXPECT_NEAR(G::Gamma(50), std::tgamma(50.0), 1e-13 * std::tgamma(50.0));
  EXPECT_NEAR(G::Gamma(150.5), std::tgamma(150.5), 1e-12 * std::tgamma(150.5));

  EXPECT_EQ(G::IncGamma(2, 0), 0);
  EXPECT_EQ(G::IncGammaC(2, 0), 1);
  for (double x : {0.1, 1.0, 5.0, 30.0}) EXPECT_NEAR(G::IncGamma(1, x), 1 - std::exp(-x), 1e-15) << x;
  // Non-finite arguments answer at once.
  EXPECT_EQ(G::IncGamma(1, INFINITY), 1);
  EXPECT_TRUE(std::isnan(G::IncGammaC(NAN, 2)));

  // The inverse returns x to about 14 digits where the probability is not
  // too near 0 or 1 to tell x; a probability of 0 is x = 0.
  uint32_t seed = 71;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 100000) / 100000;
  };
  for (int i = 0; i < 200; ++i) {
    const double a = 0.2 + 20 * next(), scale = 0.1 + 5 * next(), x = 0.05 + 40 * next();
    const double p = G::IncGamma(a, x / scale);
    if (p < 0.001 || p > 0.999) continue;
    EXPECT_NEAR(TGammaInvToken::IncGammaInv(a, p, scale), x, 1e-11 * x) << a << " " << scale << " " << x;
  }
  EXPECT_EQ(TGammaInvToken::IncGammaInv(2, 0, 1), 0);
}

TEST_F(Distributions, ContinuousEdgeCases) {
  Check({
      {u"=NORMDIST(1,0,0,TRUE)", "#NUM!"},
      {u"=NORMDIST(1,0,0,\"x\")", "#VALUE!"},  // the flag is tested first
      {u"=NORMDIST(\"a\",0,1,TRUE)", "#VALUE!"},
      {u"=NORMSINV(0)", "#NUM!"},
      {u"=NORMSINV(1)", "#NUM!"},
      {u"=NORMINV(0,0,1)", "#NUM!"},
      {u"=NORMINV(0.5,0,-1)", "#NUM!"},
      {u"=STANDARDIZE(5,3,0)", "#NUM!"},
      {u"=STANDARDIZE(5,3,2)", "1"},
      {u"=LOGNORMDIST(0,0,1)", "#NUM!"},
      {u"=LOGINV(1,0,1)", "#NUM!"},
      {u"=EXPONDIST(0,1,TRUE)", "0"},
      {u"=EXPONDIST(-1,1,TRUE)", "#NUM!"},
      {u"=EXPONDIST(1,0,TRUE)", "#NUM!"},
      {u"=WEIBULL(1,0,1,TRUE)", "#NUM!"},
      {u"=GAMMADIST(-1,1,1,TRUE)", "#NUM!"},
      {u"=GAMMADIST(0,0.5,1,FALSE)", "#NUM!"},  // an infinite density
      {u"=GAMMALN(0)", "#NUM!"},
      {u"=GAMMALN(1)", "0"},
      {u"=GAMMAINV(1.5,2,1)", "#NUM!"},
      {u"=GAMMAINV(0,2,1)", "0"},
      {u"=CHIDIST(3,0.5)", "#NUM!"},
      {u"=CHIDIST(-1,2)", "#NUM!"},
      {u"=CHIDIST(3,1E11)", "#NUM!"},
      {u"=CHIINV(0,1)", "#NUM!"},
      {u"=CHIINV(1,1)", "0"},
      {u"=CONFIDENCE(0.05,2.5,0)", "#NUM!"},
      {u"=CONFIDENCE(0,2.5,10)", "#NUM!"},
      {u"=CONFIDENCE(0.05,0,10)", "#NUM!"},
      {u"=ZTEST(H2,1)", "#N/A"},           // no number
      {u"=ZTEST(H1,0)", "#DIV/0!"},        // a single number and no sigma
      {u"=ZTEST(C1:C3,5)", "#DIV/0!"},     // numbers all equal
      {u"=ZTEST(J1:J2,5,1)", "#DIV/0!"},   // an error cell of the range
      {u"=ZTEST(I1:I4,1,0)", "#NUM!"},
      {u"=FISHER(1)", "#NUM!"},
      {u"=FISHER(-1)", "#NUM!"},
      {u"=FISHER(0)", "0"},
      {u"=FISHERINV(0)", "0"},
      {u"=FISHERINV(400)", "1"},
      {u"=FISHERINV(-400)", "-1"},
      // A failing argument leaves the list before the call, so the formula
      // around it reads its own operands.
      {u"=IFERROR(NORMDIST(1,0,0,TRUE),0)+1", "1"},
      {u"=ISERROR(BINOMDIST(11,10,0.5,FALSE))*10+POISSON(2,-1,TRUE)", "#NUM!"},
  });
  CheckNear({
      {u"=NORMDIST(1,0,1,TRUE)", 0.8413447460685429, 1e-14},
      {u"=NORMDIST(0,0,1,FALSE)", 0.3989422804014327, 1e-14},
      {u"=NORM.DIST(11,10,1,FALSE)", 0.24197072451914337, 1e-14},
      {u"=NORMINV(0.975,10,2)", 13.919927969080108, 1e-13},
      {u"=NORMSINV(0.3)", -0.5244005127080407, 1e-13},
      {u"=LOGNORMDIST(4,3.5,1.2)", 0.0390835557068005, 1e-12},
      {u"=LOGINV(0.039084,3.5,1.2)", 4.000025, 1e-6},
      {u"=EXPONDIST(0.2,10,TRUE)", 0.8646647167633873, 1e-14},
      {u"=EXPONDIST(0.2,10,FALSE)", 1.353352832366127, 1e-14},
      {u"=WEIBULL(105,20,100,TRUE)", 0.9295813900692769, 1e-13},
      {u"=WEIBULL(105,20,100,FALSE)", 0.0355888640245043, 1e-12},
      {u"=GAMMADIST(2,1,1,TRUE)", 0.8646647167633873, 1e-14},
      {u"=GAMMADIST(10.00001131,9,2,FALSE)", 0.03263913, 1e-6},
      {u"=GAMMADIST(10.00001131,9,2,TRUE)", 0.068094, 1e-5},
      {u"=GAMMAINV(GAMMADIST(3,2,1.5,TRUE),2,1.5)", 3, 1e-13},
      {u"=GAMMALN(0.5)", 0.5723649429247004, 1e-14},
      {u"=GAMMALN(10.3)", 13.48203678613836, 1e-14},
      {u"=CHIDIST(3.84,1)", 0.05004352124870509, 1e-12},
      {u"=CHIDIST(3,1.9)", 0.08326451666355043, 1e-12},
      {u"=CHIINV(0.05,1)", 3.8414588206941396, 1e-12},
      {u"=CHIINV(0.05,10)", 18.307038053275164, 1e-12},
      {u"=CHIINV(CHIDIST(7.5,4),4)", 7.5, 1e-12},
      {u"=CONFIDENCE(0.05,2.5,50)", 0.6929519121748391, 1e-12},
      {u"=CONFIDENCE(0.05,2.5,50.7)", 0.6929519121748391, 1e-12},  // the size counts whole
      // ZTEST of 2, 5, 6, 8: without sigma the sample deviation.
      {u"=ZTEST(I1:I4,4)", 0.15865525393145707, 1e-12},
      {u"=ZTEST(I1:I4,4,2)", 0.10564977366685535, 1e-12},
      {u"=FISHER(0.5)", 0.5493061443340548, 1e-14},
      {u"=FISHERINV(0.5493061443340548)", 0.5, 1e-14},
  });
  EXPECT_NEAR(Number(u"=NORM.S.INV(0.5)"), 0, 1e-15);
  // One number per element of an array.
  const TFormulaValue a = Book.Eval(u"=NORMSDIST({0,1})");
  ASSERT_TRUE(a.IsArray());
  EXPECT_EQ(a.GetItems(0, 0).AsNumber(), 0.5);
  EXPECT_NEAR(a.GetItems(0, 1).AsNumber(), 0.8413447460685429, 1e-15);
  // An input that drives the incomplete gamma function to infinity answers.
  EXPECT_EQ(Book.Text(u"=GAMMADIST(1E300,1,1E-300,TRUE)"), "1");
}

// ZTEST reads its array once, with or without sigma, and gives what the
// measures it stands on give for the same cells: their mean, count and
// sample deviation (text, a Boolean and an empty cell among the numbers; a
// union; an array). Inside a recalculation pass a second ZTEST of the same
// range reads no cell and gives the same number.
TEST_F(Distributions, ZTestReadsItsArrayOnceAndAgreesWithTheMeasures) {
  auto& x = Book.Xls;
  x.SetCell(1, 1, 11, 3.5);
  x.SetCell(1, 2, 11, UString(u"x"));
  x.SetCell(1, 3, 11, true);
  x.SetCell(1, 5, 11, -2.25);
  x.SetCell(1, 6, 11, 10.0);
  x.SetCell(1, 7, 11, 7.125);
  x.SetCell(1, 8, 11, 0.5);
  x.SetCell(1, 9, 11, 1000.0 / 7);
  const std::u16string ranges[] = {u"K1:K9", u"(I1:I4,K1:K9)", u"{2,5,6,8,3.5}", u"I1:I4"};
  for (const std::u16string& r : ranges) {
    for (const std::u16string mean : {u"4", u"-1.5"}) {
      SCOPED_TRACE(testing::Utf8(r + u" " + mean));
      const double sample = Number(u"=ZTEST(" + r + u"," + mean + u")");
      const double expected =
          Number(u"=1-NORMSDIST((AVERAGE(" + r + u")-" + mean + u")/STDEV(" + r + u")*SQRT(COUNT(" + r + u")))");
      EXPECT_NEAR(sample, expected, 1e-14);
      const double known = Number(u"=ZTEST(" + r + u"," + mean + u",2)");
      EXPECT_NEAR(known, Number(u"=1-NORMSDIST((AVERAGE(" + r + u")-" + mean + u")/2*SQRT(COUNT(" + r + u")))"),
                  1e-14);
    }
  }
  x.CellReads = 0;
  Number(u"=COUNT(K1:K9)");
  const int32_t walk = x.CellReads;
  EXPECT_GT(walk, 0);
  for (const char16_t* formula : {u"=ZTEST(K1:K9,4)", u"=ZTEST(K1:K9,4,2)"}) {
    x.CellReads = 0;
    Number(formula);
    EXPECT_EQ(x.CellReads, walk) << testing::Utf8(formula);
  }
  const double outside = Number(u"=ZTEST(K1:K9,4)");
  TRecalcCachePass pass(&x.Caches);
  EXPECT_EQ(Number(u"=ZTEST(K1:K9,4)"), outside);
  x.CellReads = 0;
  EXPECT_EQ(Number(u"=ZTEST(K1:K9,4)"), outside);
  EXPECT_EQ(Number(u"=ZTEST(K1:K9,-1.5,2)"), Number(u"=ZTEST(K1:K9,-1.5,2)"));
  EXPECT_EQ(x.CellReads, 0);
}

TEST_F(Distributions, DiscreteEdgeCasesAndExactValues) {
  Check({
      {u"=BINOMDIST(3,10,0.5,FALSE)", "0.1171875"},
      {u"=BINOMDIST(3,10,0.5,TRUE)", "0.171875"},
      {u"=BINOMDIST(11,10,0.5,FALSE)", "#NUM!"},
      {u"=BINOMDIST(3,10,1.5,FALSE)", "#NUM!"},
      {u"=BINOMDIST(-1,10,0.5,FALSE)", "#NUM!"},
      {u"=BINOMDIST(3.9,10,0.5,FALSE)", "0.1171875"},
      {u"=BINOMDIST(0,1500,0,FALSE)", "1"},
      {u"=BINOM.DIST(3,10,0.5,\"maybe\")", "#VALUE!"},
      {u"=NEGBINOMDIST(0,1,0.5)", "0.5"},
      {u"=NEGBINOMDIST(2,0,0.5)", "#NUM!"},
      {u"=NEGBINOMDIST(-1,1,0.5)", "#NUM!"},
      {u"=HYPGEOMDIST(5,4,8,20)", "#NUM!"},
      {u"=HYPGEOMDIST(1,4,8,3)", "#NUM!"},
      {u"=HYPGEOMDIST(0,4,18,20)", "#NUM!"},  // fewer than n - N + K successes
      {u"=POISSON(0,0,FALSE)", "1"},
      {u"=POISSON(3,0,FALSE)", "0"},
      {u"=POISSON(3,0,TRUE)", "1"},
      {u"=POISSON(2,-1,TRUE)", "#NUM!"},
      {u"=POISSON(-1,1,TRUE)", "#NUM!"},
  });
  // Exact values from math.comb and fractions; the Poisson terms at a mean
  // of a million from Stirling's series (a logarithmic formula loses nine
  // digits there), the cumulative ones summed in logarithms to 1e-8.
  CheckNear({
      {u"=BINOMDIST(7,20,0.3,TRUE)", 0.7722717974181604, 1e-13},
      {u"=BINOMDIST(500,1000,0.5,FALSE)", 0.0252250181783608, 1e-11},
      {u"=BINOMDIST(515,1030,0.5,FALSE)", 0.024855129936574467, 1e-11},
      {u"=BINOMDIST(40,2000,0.02,FALSE)", 0.0635860579759712, 1e-11},
      {u"=BINOMDIST(40,2000,0.02,TRUE)", 0.5419203193638112, 1e-11},
      {u"=NEGBINOMDIST(10,5,0.25)", 0.05504866037517786, 1e-13},
      {u"=NEGBINOMDIST(1000,40,0.05)", 0.0005095606916672319, 1e-10},
      {u"=HYPGEOMDIST(1,4,8,20)", 0.3632610939112487, 1e-13},
      {u"=HYPGEOMDIST(30,100,500,2000)", 0.04548033040148942, 1e-10},
      {u"=POISSON(2,5,FALSE)", 0.08422433748856833, 1e-13},
      {u"=POISSON.DIST(2,5,TRUE)", 0.12465201948308113, 1e-13},
      {u"=POISSON(1000,1000,FALSE)", 0.012614611348719664, 1e-10},
      // The walk from the mode reaches both sides of a mean of a million.
      {u"=POISSON(1000000,1000000,FALSE)", 0.00039894224715624404, 1e-12},
      {u"=POISSON(1000000,1000000,TRUE)", 0.5002659612859391, 1e-8},
      {u"=POISSON(1001000,1000000,TRUE)", 0.8414656703316487, 1e-8},
  });
}

TEST_F(Distributions, BinomialTermsMatchTheExactSumOverSeededArguments) {
  // The walk from the mode agrees with the term-by-term sum where the direct
  // terms are finite; where they overflow (n = 1029, p = 0.5) the result
  // still comes from the walk.
  for (int64_t n : {200, 1029, 1500}) {
    for (double p : {0.1, 0.5, 0.77}) {
      const int64_t k = static_cast<int64_t>(n * p) + 3;
      double direct = 0;
      for (int64_t i = 0; i <= k; ++i) direct += TBinomDistToken::fx(i, n, p);
      if (!std::isfinite(direct)) continue;
      EXPECT_NEAR(TBinomDistToken::fx2(k, n, p, true), direct, 1e-10) << n << " " << p;
      EXPECT_NEAR(TBinomDistToken::fx2(k, n, p, false), TBinomDistToken::fx(k, n, p), 1e-11) << n << " " << p;
    }
  }
  // math.comb(1029, 515) / 2**1029 and the sum up to 515.
  CheckNear({
      {u"=BINOMDIST(515,1029,0.5,FALSE)", 0.024855129936574467, 1e-11},
      {u"=BINOMDIST(515,1029,0.5,TRUE)", 0.5248551299365745, 1e-11},
      {u"=NEGBINOMDIST(515,515,0.5)", 0.012427564968287234, 1e-11},
  });
}

TEST_F(Distributions, RoundTripsOverSeededArguments) {
  uint32_t seed = 2024;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 1000000) / 1000000;
  };
  for (int i = 0; i < 60; ++i) {
    const double x = -6 + 12 * next();
    const std::u16string xs = platform::Utf8ToUtf16(std::to_string(x));
    const double back = Number(u"=NORMSINV(NORMSDIST(" + xs + u"))");
    EXPECT_NEAR(back, std::stod(std::to_string(x)), 1e-8) << x;
    const double a = 0.5 + 10 * next(), b = 0.2 + 4 * next(), g = 0.1 + 30 * next();
    const std::u16string args = platform::Utf8ToUtf16(std::to_string(a) + "," + std::to_string(b));
    const std::u16string gs = platform::Utf8ToUtf16(std::to_string(g));
    const double gx = std::stod(std::to_string(g));
    const double gp = Number(u"=GAMMADIST(" + gs + u"," + args + u",TRUE)");
    if (gp > 0.001 && gp < 0.999) {
      EXPECT_NEAR(Number(u"=GAMMAINV(GAMMADIST(" + gs + u"," + args + u",TRUE)," + args + u")"), gx, 1e-9 * gx);
    }
    const int df = 1 + static_cast<int>(next() * 40);
    const std::u16string dfs = platform::Utf8ToUtf16(std::to_string(df));
    const double cp = Number(u"=CHIDIST(" + gs + u"," + dfs + u")");
    if (cp > 0.001 && cp < 0.999) {
      EXPECT_NEAR(Number(u"=CHIINV(CHIDIST(" + gs + u"," + dfs + u")," + dfs + u")"), gx, 1e-9 * gx);
    }
  }
}

TEST_F(Distributions, RegressionEdgeCases) {
  Check({
      {u"=SLOPE({1,2,3},{1,2,3})", "1"},
      {u"=INTERCEPT({1,2,3},{1,2,3})", "0"},
      {u"=SLOPE({1,2,3},{4,4,4})", "#DIV/0!"},
      {u"=INTERCEPT(A1:A3,C1:C3)", "#DIV/0!"},
      {u"=PEARSON(C1:C3,D1:D3)", "#DIV/0!"},
      {u"=RSQ(D1:D3,C1:C3)", "#DIV/0!"},
      {u"=STEYX({1,2},{3,5})", "#DIV/0!"},
      {u"=STEYX(C1:C3,D1:D3)", "#DIV/0!"},  // all y equal
      {u"=STEYX(D1:D3,C1:C3)", "#NUM!"},    // all x equal, y varying
      {u"=SLOPE(H1:H2,H2:H3)", "#VALUE!"},   // no complete pair
      {u"=SLOPE(D1:D3,E1:G1)", "0.5"},       // a column paired with a row
      {u"=SLOPE(D1:D3,A1:A4)", "#N/A"},
      {u"=SLOPE(D1:D2,J1:J2)", "#DIV/0!"},    // the error of a cell
      {u"=SLOPE({1,\"a\",3,5},{2,4,6,TRUE})", "0.5"},  // only numeric pairs
  });
  // Least squares through A1:A5 against B1:B5.
  CheckNear({
      {u"=SLOPE(A1:A5,B1:B5)", 1.99, 1e-13},
      {u"=INTERCEPT(A1:A5,B1:B5)", 0.05, 1e-12},
      {u"=PEARSON(A1:A5,B1:B5)", 0.9991551336721894, 1e-13},
      {u"=RSQ(A1:A5,B1:B5)", 0.9983109811434907, 1e-13},
      {u"=STEYX(A1:A5,B1:B5)", 0.14944341180974074, 1e-12},
      {u"=SLOPE(H1:H4,I1:I4)", 0.5, 1e-14},  // pairs (2,1) and (8,4)
  });
}

} }  // namespace
}  // namespace dedodiv
