#include "spreadsheet/core/random.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

// The first 32-bit field of a new random (version 4) GUID.
uint32_t NewGuidFirstField() { return NewGuid().D1; }

uint64_t SeedWord() {
  const uint64_t low = NewGuidFirstField();
  const uint64_t high = NewGuidFirstField();
  return (high << 32) | low;
}

}  // namespace

TRandom TRandom::Create() {
  for (int draw = 0; draw < 500; ++draw) {
    TRandom r;
    r.s0 = SeedWord();
    r.s1 = SeedWord();
    r.s2 = SeedWord();
    r.s3 = SeedWord();
    if (r.s0 != 0 && r.s1 != 0 && r.s2 != 0 && r.s3 != 0) return r;
  }
  // Never reached with a working random source; a fixed non-zero state keeps
  // the generator usable rather than stuck at zero.
  return Create(0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull);
}

TRandom TRandom::Create(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  TRandom r;
  r.s0 = a;
  r.s1 = b;
  r.s2 = c;
  r.s3 = d;
  return r;
}

uint64_t TRandom::Next64() {
  const uint64_t result = std::rotl(s0 + s3, 23) + s0;
  const uint64_t t = s1 << 17;
  s2 ^= s0;
  s3 ^= s1;
  s1 ^= s2;
  s0 ^= s3;
  s2 ^= t;
  s3 = std::rotl(s3, 45);
  return result;
}

double TRandom::NextDouble() {
  const double r = static_cast<double>(Next64() >> 11) * 0x1.0p-53;
  return r > 1 ? 1 : r;
}

int32_t TRandom::Next(int32_t n) { return static_cast<int32_t>(std::trunc(NextDouble() * n)); }

}  // namespace dedodiv
