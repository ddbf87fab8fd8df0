#pragma once
// The regularized incomplete gamma functions the chi-squared test and the
// gamma distributions rest on.
//
// Decision: both take non-finite input up front (P(a, +inf) = 1, a NaN
// argument gives NaN) and cap their iterations, returning NaN when the
// series or the continued fraction does not settle, so no argument can
// hang a recalculation; callers turn NaN into #NUM!.

namespace dedodiv {

// P(a, x), the lower regularized incomplete gamma function.
double IncGamma(double a, double x);
// Q(a, x) = 1 - P(a, x).
double IncGammaC(double a, double x);

}  // namespace dedodiv
