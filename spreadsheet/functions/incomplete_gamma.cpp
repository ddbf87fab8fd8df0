// Series and continued fraction of the incomplete gamma functions.

#include "spreadsheet/functions/incomplete_gamma.h"

#include <cmath>
#include <limits>

#include "spreadsheet/functions/distribution_functions.h"

namespace dedodiv {

namespace {

constexpr double MachinePrecision = 2.220446049250313e-16;
constexpr int MaxIterations = 100000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// e^(a ln x - x - ln Gamma(a)).
double Prefactor(double a, double x) { return std::exp(a * std::log(x) - x - TGammaDistToken::LogGamma(a)); }

}  // namespace

double IncGamma(double a, double x) {
  if (std::isnan(a) || std::isnan(x)) return NaN;
  if (x <= 0 || a <= 0) return 0;
  if (std::isinf(x)) return 1;
  if (std::isinf(a)) return 0;
  if (x > 1 && x > a) return 1 - IncGammaC(a, x);
  const double f = Prefactor(a, x);
  double r = a, c = 1, sum = 1;
  for (int i = 0; i < MaxIterations; ++i) {
    r += 1;
    c *= x / r;
    sum += c;
    if (c / sum <= MachinePrecision) return sum * f / a;
  }
  return NaN;
}

double IncGammaC(double a, double x) {
  if (std::isnan(a) || std::isnan(x)) return NaN;
  if (x <= 0 || a <= 0) return 1;
  if (std::isinf(x)) return 0;
  if (std::isinf(a)) return 1;
  if (x < 1 || x < a) return 1 - IncGamma(a, x);
  const double f = Prefactor(a, x);
  double y = 1 - a, z = x + y + 1, c = 0;
  double p2 = 1, q2 = x, p1 = x + 1, q1 = z * x;
  double ans = p1 / q1;
  for (int i = 0; i < MaxIterations; ++i) {
    c += 1;
    y += 1;
    z += 2;
    const double yc = y * c;
    const double pk = p1 * z - p2 * yc;
    const double qk = q1 * z - q2 * yc;
    double t = 1;
    if (qk != 0) {
      const double r = pk / qk;
      t = std::fabs((ans - r) / r);
      ans = r;
    }
    p2 = p1;
    p1 = pk;
    q2 = q1;
    q1 = qk;
    if (std::fabs(pk) > 4503599627370500.0) {
      p2 *= MachinePrecision;
      p1 *= MachinePrecision;
      q2 *= MachinePrecision;
      q1 *= MachinePrecision;
    }
    if (t <= MachinePrecision) return ans * f;
  }
  return NaN;
}

}  // namespace dedodiv
