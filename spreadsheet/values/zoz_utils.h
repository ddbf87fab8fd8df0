#pragma once
// Small numeric helpers shared by the value records.

#include <cstdint>

namespace dedodiv::ZozUtils {

// Three-way comparison: -1, 0 or 1.
inline int32_t Compare3(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int32_t Compare3(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// x rounded to 8 decimals, halves to even: the tolerance with which tints
// are compared and hashed.
double RoundForCompare(double x);

}  // namespace dedodiv::ZozUtils
