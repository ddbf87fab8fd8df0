#pragma once
// Little-endian fields of byte arrays and the small byte-array helpers.
//
// Record bytes come from files, so every read and write checks that the whole
// field lies inside the array and raises ERangeError otherwise.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

namespace BitOps {

uint16_t GetWord(std::span<const uint8_t> data, int32_t index);
void SetWord(std::span<uint8_t> data, int32_t index, int32_t value);  // low 16 bits
uint32_t GetCardinal(std::span<const uint8_t> data, int32_t index);
int32_t GetInt32(std::span<const uint8_t> data, int32_t index);
void SetCardinal(std::span<uint8_t> data, int32_t index, int64_t value);  // low 32 bits
// Adds delta to the unsigned 32-bit field, stores the low 32 bits of the sum
// and returns the whole sum.
int64_t IncCardinal(std::span<uint8_t> data, int32_t index, int64_t delta);

// a + b, replaced by max when above it, else by min when below it.
int32_t GetIncMaxMin(int32_t a, int32_t b, int32_t max, int32_t min);
// 1 shifted left by bit (modulo 32) when b is true, else 0.
uint32_t BoolToBit(bool b, int32_t bit);
// Bit i of the result is flags[i], for i = 0..high (high below 32).
uint32_t GetBool(std::span<const bool> flags, int32_t high);

bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b);
// Whether the bytes of a equal those of b starting at offset.
bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t offset);
// -1, 0 or 1: the shorter array sorts first, equal lengths byte by byte.
int32_t CompareMemOrdinal(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace BitOps

namespace BitConverter {

uint16_t ToUInt16(std::span<const uint8_t> data, int32_t index);
int16_t ToInt16(std::span<const uint8_t> data, int32_t index);
uint32_t ToUInt32(std::span<const uint8_t> data, int32_t index);
int32_t ToInt32(std::span<const uint8_t> data, int32_t index);
int64_t ToInt64(std::span<const uint8_t> data, int32_t index);
float ToSingle(std::span<const uint8_t> data, int32_t index);
double ToDouble(std::span<const uint8_t> data, int32_t index);

int64_t DoubleToInt64Bits(double x);

TBytes GetBytes(double x);
TBytes GetBytes(int64_t x);
TBytes GetBytes(uint16_t x);
TBytes GetBytes(int16_t x);
TBytes GetBytes(uint32_t x);
TBytes GetBytes(int32_t x);

}  // namespace BitConverter

// Copies count bytes; nothing when count is 0. Both ranges must lie inside
// their arrays.
void ValueArray_Copy(std::span<const uint8_t> src, int32_t srcIndex, std::span<uint8_t> dst, int32_t dstIndex,
                     int32_t count);
void ValueArray_Copy(std::span<const uint8_t> src, std::span<uint8_t> dst, int32_t dstIndex, int32_t count);
void ValueArray_Copy(std::span<const uint8_t> src, std::span<uint8_t> dst, int32_t count);
// The 8 bytes of x at dstIndex.
void ValueArray_Copy(double x, std::span<uint8_t> dst, int32_t dstIndex);

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b);

TBytes MakeDynArray(std::initializer_list<uint8_t> bytes);
// The first count bytes of buffer.
TBytes MakeDynArray(std::span<const uint8_t> buffer, int32_t count);
std::vector<UString> MakeDynArray(std::initializer_list<UString> strings);

}  // namespace dedodiv
