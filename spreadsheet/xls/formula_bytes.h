#pragma once
// Checked little-endian reads of formula bytes, shared by the converters:
// a read outside the limit raises ERangeError naming the token and the
// byte position, so no converter reads past its data. And the two writes
// they share: a little-endian word, and the option byte and characters of
// a BIFF8 string body.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv::FormulaBytes {

inline std::string Hex2(int32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string{digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

[[noreturn]] inline void RaiseTruncated(int32_t id, int32_t position) {
  const std::string text = "Formula bytes end inside token 0x" + Hex2(id) + " at byte " + std::to_string(position);
  throw ERangeError(UString(text.begin(), text.end()));
}

// The base id of a token id byte: the reference class of an operand, the
// id itself below 0x20; -1 for ids with the high bit, which no token has.
inline int32_t BaseIdOf(uint8_t id) {
  if (id >= 0x80) return -1;
  if ((id & 0x40) != 0) return (id | 0x20) & 0x3F;
  return id & 0x3F;
}

// Checked little-endian reads inside [0, limit) of the data.
struct TCheckedBytes {
  std::span<const uint8_t> Data;
  int32_t Limit = 0;
  int32_t Id = 0;  // the token being read, for the message

  void Need(int32_t position, int32_t size) const {
    if (position < 0 || size < 0 || int64_t(position) + size > Limit) RaiseTruncated(Id, position);
  }
  uint8_t U8(int32_t p) const {
    Need(p, 1);
    return Data[size_t(p)];
  }
  uint16_t U16(int32_t p) const {
    Need(p, 2);
    return uint16_t(Data[size_t(p)] | (Data[size_t(p) + 1] << 8));
  }
  double F64(int32_t p) const {
    Need(p, 8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | Data[size_t(p) + size_t(i)];
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
};

inline void PutU16(std::vector<uint8_t>& b, int32_t v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}

// Single bytes when every character is below 256, else UTF-16LE.
inline void PutChars(std::vector<uint8_t>& b, const std::u16string& s) {
  bool wide = false;
  for (char16_t ch : s) wide = wide || ch > 0xFF;
  b.push_back(wide ? 1 : 0);
  for (char16_t ch : s) {
    b.push_back(uint8_t(ch & 0xFF));
    if (wide) b.push_back(uint8_t(ch >> 8));
  }
}

}  // namespace dedodiv::FormulaBytes
