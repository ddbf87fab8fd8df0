#include "spreadsheet/core/hash_coder.h"

#include <bit>
#include <cmath>
#include <vector>

#include "platform/unicode.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/core/switch_words.h"

namespace dedodiv {

namespace {

// The MurmurHash3 rounds, shared with the compile-time hash of the word switches.
using switch_detail::MixH;
using switch_detail::MixK;

uint32_t Finish(uint32_t h, uint32_t byteCount) {
  h ^= byteCount;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

uint32_t Murmur4(uint32_t value, uint32_t seed) { return Finish(MixH(seed, value), 4); }

uint32_t Mix(int32_t x) {
  auto v = static_cast<uint32_t>(x);
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

}  // namespace

uint32_t DedoDivHash(std::span<const uint8_t> bytes, uint32_t seed) {
  const size_t n = bytes.size();
  const size_t blocks = n / 4;
  uint32_t h = seed;
  for (size_t i = 0; i < blocks; ++i) {
    const uint8_t* p = bytes.data() + i * 4;
    h = MixH(h, p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  const uint8_t* tail = bytes.data() + blocks * 4;
  uint32_t k = 0;
  switch (n & 3) {
    case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1: k ^= tail[0]; h ^= MixK(k);
  }
  return Finish(h, static_cast<uint32_t>(n));
}

uint32_t DedoDivHash(std::u16string_view s) {
  // Two code units make one little-endian block; an odd last unit is a
  // two-byte tail.
  const size_t n = s.size();
  uint32_t h = 0;
  for (size_t i = 0; i + 1 < n; i += 2) h = MixH(h, s[i] | (static_cast<uint32_t>(s[i + 1]) << 16));
  if (n & 1) h ^= MixK(s[n - 1]);
  return Finish(h, static_cast<uint32_t>(n * 2));
}

uint32_t SwitchHash(std::u16string_view s) { return DedoDivHash(s); }

namespace HashCoder {

int32_t GetHash(int32_t x) { return static_cast<int32_t>(Mix(x)); }

int32_t GetHash(int32_t a, int32_t b) {
  const uint32_t h = Mix(a);
  return static_cast<int32_t>((std::rotl(h, 5) + h) ^ Mix(b));
}

int32_t GetHash(int32_t a, int32_t b, int32_t c) { return GetHash(GetHash(a, b), c); }

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d) { return GetHash(GetHash(a, b), GetHash(c, d)); }

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return GetHash(a, GetHash(b, GetHash(c, GetHash(d, e))));
}

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  return GetHash(GetHash(a, b, c, d), GetHash(e, f));
}

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
  return GetHash(a, GetHash(b, GetHash(c, GetHash(d, GetHash(e, GetHash(f, g))))));
}

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) {
  return GetHash(GetHash(a, b, c, d), GetHash(e, f, g, h));
}

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                int32_t i, int32_t j) {
  return GetHash(GetHash(a, b, c, d, e), GetHash(f, g, h, i, j));
}

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                int32_t i, int32_t j, int32_t k, int32_t l, int32_t m) {
  return GetHash(GetHash(a, b, c, d, e, f, g), GetHash(h, i, j, k, l, m));
}

int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                int32_t i, int32_t j, int32_t k, int32_t l, int32_t m, int32_t n) {
  return GetHash(GetHash(a, b, c, d, e, f, g), GetHash(h, i, j, k, l, m, n));
}

int32_t GetHash(std::span<const int32_t> values) {
  int32_t r = 0;
  for (int32_t v : values) r = GetHash(r, v);
  return r;
}

int32_t GetHashIncremental(int32_t seed, int32_t value) {
  return static_cast<int32_t>(Murmur4(static_cast<uint32_t>(value), static_cast<uint32_t>(seed)));
}

int32_t IncrementalHash(int32_t seed, int32_t value) { return GetHashIncremental(seed, value); }

int32_t Hash(std::u16string_view s) { return s.empty() ? 0 : static_cast<int32_t>(DedoDivHash(s)); }

int32_t HashCaseInsensitive(std::u16string_view s) {
  // Case-folded without regard to the process locale, so that strings equal
  // under the library's case-insensitive comparison hash alike.
  return s.empty() ? 0 : static_cast<int32_t>(DedoDivHash(platform::SimpleFoldCase(s)));
}

int32_t Hash(bool b) { return b ? 1 : 0; }

int32_t Hash(int64_t x) {
  const auto v = static_cast<uint64_t>(x);
  const uint8_t bytes[8] = {static_cast<uint8_t>(v),       static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24),
                            static_cast<uint8_t>(v >> 32), static_cast<uint8_t>(v >> 40),
                            static_cast<uint8_t>(v >> 48), static_cast<uint8_t>(v >> 56)};
  return static_cast<int32_t>(DedoDivHash(bytes, 0));
}

int32_t Hash(std::span<const uint8_t> bytes) {
  return bytes.empty() ? 0 : static_cast<int32_t>(DedoDivHash(bytes, 0));
}

int32_t Hash(double x) {
  int exponent = 0;
  double mantissa = std::frexp(x, &exponent);
  if (mantissa == 0.0) mantissa = 0.0;  // -0 becomes +0
  if (!std::isfinite(x)) exponent = 0;   // frexp leaves it unspecified
  const auto seed = static_cast<uint32_t>(Hash(std::bit_cast<int64_t>(mantissa)));
  return static_cast<int32_t>(Murmur4(static_cast<uint32_t>(exponent), seed));
}

int32_t GetHashCode(const TValue& value) {
  struct Visitor {
    int32_t operator()(int32_t v) const { return v; }
    int32_t operator()(bool v) const { return Hash(v); }
    int32_t operator()(char16_t v) const { return Hash(std::u16string_view(&v, 1)); }
    int32_t operator()(double v) const { return Hash(v); }
    int32_t operator()(const TDedoDivObject* v) const { return v ? v->GetHashCode() : 0; }
    int32_t operator()(int64_t v) const { return Hash(v); }
    int32_t operator()(const UString& v) const { return Hash(std::u16string_view(v)); }
  };
  return std::visit(Visitor{}, value);
}

int32_t GetHashObj(std::span<const TValue> values) {
  std::vector<int32_t> codes;
  codes.reserve(values.size());
  for (const TValue& v : values) codes.push_back(GetHashCode(v));
  return GetHash(codes);
}

}  // namespace HashCoder

}  // namespace dedodiv
