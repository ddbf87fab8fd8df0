#pragma once
// Small numeric helpers shared by the value records.

namespace dedodiv::ZozUtils {

// x rounded to 8 decimals, halves to even: the tolerance with which tints
// are compared and hashed.
double RoundForCompare(double x);

}  // namespace dedodiv::ZozUtils
