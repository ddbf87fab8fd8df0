#pragma once
// The pseudo-random generator of the worksheet random functions
// (xoshiro256++). A copy continues the same sequence.

#include <cstdint>

namespace dedodiv {

struct TRandom {
  uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;

  // Seeded from new random GUIDs.
  static TRandom Create();
  // The four words as state.
  static TRandom Create(uint64_t a, uint64_t b, uint64_t c, uint64_t d);

  uint64_t Next64();
  // In [0, 1).
  double NextDouble();
  // 0..n-1 for n > 0.
  int32_t Next(int32_t n);
};

}  // namespace dedodiv
