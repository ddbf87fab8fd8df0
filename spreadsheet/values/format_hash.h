#pragma once
// Hash mixers used by the format value records: the integer mixer, the
// two-value combiner, the fold over an array and the hashes of booleans,
// 64-bit integers and doubles. All arithmetic is unsigned 32-bit; results are
// fixed across runs because stored caches and switch tables rely on them.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace dedodiv::format_hash {

inline uint32_t Rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

// MurmurHash3 x86 32-bit over a byte buffer.
inline uint32_t Murmur3(const uint8_t* data, int32_t len, uint32_t seed) {
  const uint32_t c1 = 0xCC9E2D51u, c2 = 0x1B873593u;
  uint32_t h = seed;
  const int32_t blocks = len / 4;
  for (int32_t i = 0; i < blocks; ++i) {
    uint32_t k = uint32_t(data[i * 4]) | uint32_t(data[i * 4 + 1]) << 8 |
                 uint32_t(data[i * 4 + 2]) << 16 | uint32_t(data[i * 4 + 3]) << 24;
    k *= c1;
    k = Rotl32(k, 15);
    k *= c2;
    h ^= k;
    h = Rotl32(h, 13);
    h = h * 5 + 0xE6546B64u;
  }
  const uint8_t* tail = data + blocks * 4;
  uint32_t k = 0;
  switch (len & 3) {
    case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
    case 1:
      k ^= tail[0];
      k *= c1;
      k = Rotl32(k, 15);
      k *= c2;
      h ^= k;
  }
  h ^= uint32_t(len);
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

inline uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

inline int32_t GetHash(int32_t x) { return int32_t(Mix(uint32_t(x))); }

inline int32_t GetHash(int32_t a, int32_t b) {
  const uint32_t h = Mix(uint32_t(a));
  return int32_t((Rotl32(h, 5) + h) ^ Mix(uint32_t(b)));
}

// Fold of an array: r = GetHash(r, element) from r = 0; 0 for no elements.
inline int32_t GetHashArray(std::initializer_list<int32_t> values) {
  int32_t r = 0;
  for (int32_t v : values) r = GetHash(r, v);
  return r;
}

// MurmurHash3 with seed 0 over the UTF-16LE bytes; 0 for the empty string.
inline int32_t Hash(const std::u16string& s) {
  if (s.empty()) return 0;
  std::string bytes;
  bytes.reserve(s.size() * 2);
  for (char16_t c : s) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return int32_t(Murmur3(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), 0));
}

inline int32_t Hash(bool b) { return b ? 1 : 0; }

inline int32_t Hash(int64_t v) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(uint64_t(v) >> (8 * i));
  return int32_t(Murmur3(bytes, 8, 0));
}

inline int32_t Hash(double v) {
  int exponent = 0;
  double mantissa = std::frexp(v, &exponent);
  if (mantissa == 0) mantissa = 0.0;  // -0 and 0 hash alike
  uint64_t mbits;
  std::memcpy(&mbits, &mantissa, 8);
  uint8_t mbytes[8];
  for (int i = 0; i < 8; ++i) mbytes[i] = uint8_t(mbits >> (8 * i));
  const uint32_t seed = Murmur3(mbytes, 8, 0);
  uint8_t ebytes[4];
  for (int i = 0; i < 4; ++i) ebytes[i] = uint8_t(uint32_t(int32_t(exponent)) >> (8 * i));
  return int32_t(Murmur3(ebytes, 4, seed));
}

}  // namespace dedodiv::format_hash
