#include "spreadsheet/values/zoz_utils.h"

#include <cmath>

#include "spreadsheet/core/zoz_math.h"

namespace dedodiv::ZozUtils {

double RoundForCompare(double x) {
  // Scale to 8 decimals and round halves to even; magnitudes at or beyond
  // 2^52 are already integral after scaling.
  const double scaled = x * 1e8;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return x;
  return ZozMath::Round(scaled) * 1e-8;
}

}  // namespace dedodiv::ZozUtils
