#pragma once
// The library's hash codes: the integer mixers and combiners of HashCoder,
// and MurmurHash3 x86 32-bit (DedoDivHash), which also keys the readers'
// generated string switch tables. Every value here is fixed across runs.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace dedodiv {

using UString = std::u16string;
class TDedoDivObject;

// MurmurHash3 x86 32-bit of a byte buffer.
uint32_t DedoDivHash(std::span<const uint8_t> bytes, uint32_t seed);
// MurmurHash3, seed 0, of the string's UTF-16LE bytes.
uint32_t DedoDivHash(std::u16string_view s);
// The key of the generated string switch tables; the same as DedoDivHash(s).
uint32_t SwitchHash(std::u16string_view s);

namespace HashCoder {

// The integer mixer.
int32_t GetHash(int32_t x);
// (h rotl 5 + h) xor mix(b), with h = mix(a).
int32_t GetHash(int32_t a, int32_t b);
int32_t GetHash(int32_t a, int32_t b, int32_t c);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                int32_t i, int32_t j);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                int32_t i, int32_t j, int32_t k, int32_t l, int32_t m);
int32_t GetHash(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                int32_t i, int32_t j, int32_t k, int32_t l, int32_t m, int32_t n);
// Fold from 0 with the two-argument form; 0 for an empty array.
int32_t GetHash(std::span<const int32_t> values);
inline int32_t GetHash(std::initializer_list<int32_t> values) {
  return GetHash(std::span<const int32_t>(values.begin(), values.size()));
}

int32_t GetHashIncremental(int32_t seed, int32_t value);
int32_t IncrementalHash(int32_t seed, int32_t value);

int32_t Hash(std::u16string_view s);                // 0 for the empty string
inline int32_t Hash(const UString& s) { return Hash(std::u16string_view(s)); }
inline int32_t Hash(const char16_t* s) { return Hash(std::u16string_view(s)); }
// No other pointer may turn into Hash(bool).
template <class T>
int32_t Hash(const T*) = delete;
int32_t HashCaseInsensitive(std::u16string_view s);  // of the case-folded string
int32_t Hash(bool b);
int32_t Hash(int64_t x);
int32_t Hash(std::span<const uint8_t> bytes);  // 0 for an empty array
int32_t Hash(double x);                         // -0 and 0 hash alike

// One element of a value list: an integer hashes to itself, the other kinds
// through the Hash forms above, an object through its own hash code.
using TValue = std::variant<int32_t, bool, char16_t, double, const TDedoDivObject*, int64_t, UString>;
int32_t GetHashCode(const TValue& value);
int32_t GetHashObj(std::span<const TValue> values);

}  // namespace HashCoder

}  // namespace dedodiv
