#include "spreadsheet/core/byte_ops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

// The field [index, index + size) must lie inside an array of length len.
void CheckField(size_t len, int64_t index, int64_t size) {
  if (index < 0 || size < 0 || index > static_cast<int64_t>(len) ||
      size > static_cast<int64_t>(len) - index) {
    throw ERangeError(u"Range check error");
  }
}

uint64_t ReadLE(std::span<const uint8_t> data, int32_t index, int size) {
  CheckField(data.size(), index, size);
  uint64_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | data[static_cast<size_t>(index) + i];
  return v;
}

void WriteLE(std::span<uint8_t> data, int32_t index, uint64_t value, int size) {
  CheckField(data.size(), index, size);
  for (int i = 0; i < size; ++i) data[static_cast<size_t>(index) + i] = static_cast<uint8_t>(value >> (8 * i));
}

TBytes LEBytes(uint64_t value, int size) {
  TBytes out(static_cast<size_t>(size));
  WriteLE(out, 0, value, size);
  return out;
}

}  // namespace

namespace BitOps {

uint16_t GetWord(std::span<const uint8_t> data, int32_t index) {
  return static_cast<uint16_t>(ReadLE(data, index, 2));
}

void SetWord(std::span<uint8_t> data, int32_t index, int32_t value) {
  WriteLE(data, index, static_cast<uint32_t>(value), 2);
}

uint32_t GetCardinal(std::span<const uint8_t> data, int32_t index) {
  return static_cast<uint32_t>(ReadLE(data, index, 4));
}

int32_t GetInt32(std::span<const uint8_t> data, int32_t index) {
  return static_cast<int32_t>(static_cast<uint32_t>(ReadLE(data, index, 4)));
}

void SetCardinal(std::span<uint8_t> data, int32_t index, int64_t value) {
  WriteLE(data, index, static_cast<uint64_t>(value), 4);
}

int64_t IncCardinal(std::span<uint8_t> data, int32_t index, int64_t delta) {
  const int64_t sum = static_cast<int64_t>(GetCardinal(data, index)) + delta;
  SetCardinal(data, index, sum);
  return sum;
}

int32_t GetIncMaxMin(int32_t a, int32_t b, int32_t max, int32_t min) {
  const int64_t r = static_cast<int64_t>(a) + b;  // no wrap-around before the clamp
  if (r > max) return max;
  if (r < min) return min;
  return static_cast<int32_t>(r);
}

uint32_t BoolToBit(bool b, int32_t bit) {
  return b ? (1u << (static_cast<uint32_t>(bit) & 31u)) : 0u;
}

uint32_t GetBool(std::span<const bool> flags, int32_t high) {
  if (high >= 32) throw ERangeError(u"Range check error");
  CheckField(flags.size(), 0, static_cast<int64_t>(high) + 1);
  uint32_t r = 0;
  for (int32_t i = 0; i <= high; ++i)
    if (flags[static_cast<size_t>(i)]) r |= 1u << i;
  return r;
}

bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b) { return SameBytes(a, b); }

bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t offset) {
  if (a.empty() || offset < 0 || static_cast<size_t>(offset) >= b.size()) throw ERangeError(u"Range check error");
  CheckField(b.size(), offset, static_cast<int64_t>(a.size()));
  return std::memcmp(a.data(), b.data() + offset, a.size()) == 0;
}

int32_t CompareMemOrdinal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

}  // namespace BitOps

namespace BitConverter {

uint16_t ToUInt16(std::span<const uint8_t> data, int32_t index) {
  return static_cast<uint16_t>(ReadLE(data, index, 2));
}
int16_t ToInt16(std::span<const uint8_t> data, int32_t index) {
  return static_cast<int16_t>(ReadLE(data, index, 2));
}
uint32_t ToUInt32(std::span<const uint8_t> data, int32_t index) {
  return static_cast<uint32_t>(ReadLE(data, index, 4));
}
int32_t ToInt32(std::span<const uint8_t> data, int32_t index) {
  return static_cast<int32_t>(static_cast<uint32_t>(ReadLE(data, index, 4)));
}
int64_t ToInt64(std::span<const uint8_t> data, int32_t index) {
  return static_cast<int64_t>(ReadLE(data, index, 8));
}
float ToSingle(std::span<const uint8_t> data, int32_t index) {
  return std::bit_cast<float>(static_cast<uint32_t>(ReadLE(data, index, 4)));
}
double ToDouble(std::span<const uint8_t> data, int32_t index) {
  return std::bit_cast<double>(ReadLE(data, index, 8));
}

int64_t DoubleToInt64Bits(double x) { return std::bit_cast<int64_t>(x); }

TBytes GetBytes(double x) { return LEBytes(std::bit_cast<uint64_t>(x), 8); }
TBytes GetBytes(int64_t x) { return LEBytes(static_cast<uint64_t>(x), 8); }
TBytes GetBytes(uint16_t x) { return LEBytes(x, 2); }
TBytes GetBytes(int16_t x) { return LEBytes(static_cast<uint16_t>(x), 2); }
TBytes GetBytes(uint32_t x) { return LEBytes(x, 4); }
TBytes GetBytes(int32_t x) { return LEBytes(static_cast<uint32_t>(x), 4); }

}  // namespace BitConverter

void ValueArray_Copy(std::span<const uint8_t> src, int32_t srcIndex, std::span<uint8_t> dst, int32_t dstIndex,
                     int32_t count) {
  if (count == 0) return;
  CheckField(src.size(), srcIndex, count);
  CheckField(dst.size(), dstIndex, count);
  std::memmove(dst.data() + dstIndex, src.data() + srcIndex, static_cast<size_t>(count));
}

void ValueArray_Copy(std::span<const uint8_t> src, std::span<uint8_t> dst, int32_t dstIndex, int32_t count) {
  ValueArray_Copy(src, 0, dst, dstIndex, count);
}

void ValueArray_Copy(std::span<const uint8_t> src, std::span<uint8_t> dst, int32_t count) {
  ValueArray_Copy(src, 0, dst, 0, count);
}

void ValueArray_Copy(double x, std::span<uint8_t> dst, int32_t dstIndex) {
  WriteLE(dst, dstIndex, std::bit_cast<uint64_t>(x), 8);
}

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  return a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0;
}

TBytes MakeDynArray(std::initializer_list<uint8_t> bytes) { return TBytes(bytes); }

TBytes MakeDynArray(std::span<const uint8_t> buffer, int32_t count) {
  CheckField(buffer.size(), 0, count);
  return TBytes(buffer.begin(), buffer.begin() + count);
}

std::vector<UString> MakeDynArray(std::initializer_list<UString> strings) { return std::vector<UString>(strings); }

}  // namespace dedodiv
