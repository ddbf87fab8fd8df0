#include "spreadsheet/core/byte_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(BitOps, ReadsAndWritesLittleEndianFields) {
  TBytes data = {0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(BitOps::GetWord(data, 0), 0x1234);
  EXPECT_EQ(BitOps::GetCardinal(data, 2), 0xFFFFFFFFu);
  EXPECT_EQ(BitOps::GetInt32(data, 2), -1);

  BitOps::SetWord(data, 0, 0x1ABCD);  // the low 16 bits
  EXPECT_EQ(data[0], 0xCD);
  EXPECT_EQ(data[1], 0xAB);

  BitOps::SetCardinal(data, 0, 4294967297LL);
  EXPECT_EQ(BitOps::GetCardinal(data, 0), 1u);

  BitOps::SetCardinal(data, 2, 0xFFFFFFFFLL);
  EXPECT_EQ(BitOps::IncCardinal(data, 2, 1), 4294967296LL);
  EXPECT_EQ(BitOps::GetCardinal(data, 2), 0u);
}

// Record bytes come from files: a field that starts inside the array but
// runs past its end is refused, not read beyond the buffer.
TEST(BitOps, RefusesFieldsThatDoNotFitTheArray) {
  TBytes data = {1, 2, 3, 4};
  EXPECT_THROW(BitOps::GetWord(data, 3), ERangeError);
  EXPECT_THROW(BitOps::GetCardinal(data, 1), ERangeError);
  EXPECT_THROW(BitOps::GetInt32(data, 4), ERangeError);
  EXPECT_THROW(BitOps::GetWord(data, -1), ERangeError);
  EXPECT_THROW(BitOps::SetWord(data, 3, 0), ERangeError);
  EXPECT_THROW(BitOps::SetCardinal(data, 2, 0), ERangeError);
  EXPECT_THROW(BitOps::IncCardinal(data, 1, 1), ERangeError);
  EXPECT_THROW(BitOps::GetWord(TBytes{}, 0), ERangeError);
  EXPECT_EQ(data, (TBytes{1, 2, 3, 4}));  // nothing written by the refused writes
}

TEST(BitOps, BitHelpers) {
  EXPECT_EQ(BitOps::GetIncMaxMin(5, 10, 12, 0), 12);
  EXPECT_EQ(BitOps::GetIncMaxMin(5, -10, 12, 0), 0);
  EXPECT_EQ(BitOps::GetIncMaxMin(5, 3, 12, 0), 8);
  EXPECT_EQ(BitOps::GetIncMaxMin(INT32_MAX, 1, INT32_MAX, 0), INT32_MAX);  // no wrap-around

  EXPECT_EQ(BitOps::BoolToBit(true, 3), 8u);
  EXPECT_EQ(BitOps::BoolToBit(false, 3), 0u);
  EXPECT_EQ(BitOps::BoolToBit(true, 33), 2u);  // modulo 32

  const bool flags[] = {true, false, true};
  EXPECT_EQ(BitOps::GetBool(flags, 2), 5u);
  EXPECT_EQ(BitOps::GetBool(flags, 0), 1u);
  EXPECT_THROW(BitOps::GetBool(flags, 3), ERangeError);
}

TEST(BitOps, CompareMem) {
  const TBytes ab = {1, 2};
  EXPECT_TRUE(BitOps::CompareMem(ab, TBytes{1, 2}));
  EXPECT_FALSE(BitOps::CompareMem(ab, TBytes{1}));
  EXPECT_TRUE(BitOps::CompareMem(TBytes{}, TBytes{}));

  const TBytes hay = {9, 1, 2, 3};
  EXPECT_TRUE(BitOps::CompareMem(ab, hay, 1));
  EXPECT_FALSE(BitOps::CompareMem(ab, hay, 2));
  EXPECT_THROW(BitOps::CompareMem(ab, hay, 4), ERangeError);
  EXPECT_THROW(BitOps::CompareMem(ab, hay, 3), ERangeError);  // would run past the end
  EXPECT_THROW(BitOps::CompareMem(TBytes{}, hay, 0), ERangeError);

  EXPECT_EQ(BitOps::CompareMemOrdinal(TBytes{1, 2}, TBytes{1}), 1);  // longer sorts last
  EXPECT_EQ(BitOps::CompareMemOrdinal(TBytes{1}, TBytes{2}), -1);
  EXPECT_EQ(BitOps::CompareMemOrdinal(TBytes{0xFF}, TBytes{1}), 1);  // unsigned bytes
  EXPECT_EQ(BitOps::CompareMemOrdinal(TBytes{}, TBytes{}), 0);
  EXPECT_EQ(BitOps::CompareMemOrdinal(TBytes{}, TBytes{0}), -1);
}

TEST(BitConverter, ReadsFieldsAndMakesArrays) {
  EXPECT_EQ(BitConverter::GetBytes(int32_t{-2}), (TBytes{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(BitConverter::GetBytes(uint16_t{0x1234}), (TBytes{0x34, 0x12}));
  EXPECT_EQ(BitConverter::GetBytes(int16_t{-1}), (TBytes{0xFF, 0xFF}));
  EXPECT_EQ(BitConverter::GetBytes(uint32_t{0x01020304}), (TBytes{4, 3, 2, 1}));
  EXPECT_EQ(BitConverter::GetBytes(int64_t{1}), (TBytes{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(BitConverter::GetBytes(1.0), (TBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(BitConverter::DoubleToInt64Bits(1.0), 0x3FF0000000000000LL);

  TBytes data = {0xAA};
  for (uint8_t b : BitConverter::GetBytes(-1.5)) data.push_back(b);
  EXPECT_EQ(BitConverter::ToDouble(data, 1), -1.5);
  EXPECT_EQ(BitConverter::ToInt64(data, 1), BitConverter::DoubleToInt64Bits(-1.5));
  EXPECT_EQ(BitConverter::ToInt16(TBytes{0xFE, 0xFF}, 0), -2);
  EXPECT_EQ(BitConverter::ToUInt16(TBytes{0xFE, 0xFF}, 0), 0xFFFE);
  EXPECT_EQ(BitConverter::ToInt32(TBytes{0xFE, 0xFF, 0xFF, 0xFF}, 0), -2);
  EXPECT_EQ(BitConverter::ToUInt32(TBytes{0xFE, 0xFF, 0xFF, 0xFF}, 0), 0xFFFFFFFEu);
  EXPECT_EQ(BitConverter::ToSingle(TBytes{0, 0, 0xC0, 0x3F}, 0), 1.5f);
}

TEST(BitConverter, RefusesFieldsOutsideTheArray) {
  const TBytes data = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_THROW(BitConverter::ToDouble(data, 0), ERangeError);
  EXPECT_THROW(BitConverter::ToInt64(data, 0), ERangeError);
  EXPECT_THROW(BitConverter::ToUInt32(data, 4), ERangeError);
  EXPECT_THROW(BitConverter::ToUInt16(data, 7), ERangeError);
  EXPECT_THROW(BitConverter::ToInt16(data, -1), ERangeError);
  EXPECT_THROW(BitConverter::ToSingle(data, 5), ERangeError);
}

TEST(ByteArrays, CopyChecksBothRanges) {
  const TBytes src = {1, 2, 3, 4};
  TBytes dst(6, 0);
  ValueArray_Copy(src, 1, dst, 2, 3);
  EXPECT_EQ(dst, (TBytes{0, 0, 2, 3, 4, 0}));
  ValueArray_Copy(src, dst, 2);
  EXPECT_EQ(dst, (TBytes{1, 2, 2, 3, 4, 0}));
  ValueArray_Copy(src, dst, 4, 2);
  EXPECT_EQ(dst, (TBytes{1, 2, 2, 3, 1, 2}));
  ValueArray_Copy(src, 9, dst, 9, 0);  // a count of 0 copies nothing and checks nothing

  const TBytes before = dst;
  EXPECT_THROW(ValueArray_Copy(src, 4, dst, 0, 1), ERangeError);
  EXPECT_THROW(ValueArray_Copy(src, 0, dst, 6, 1), ERangeError);
  EXPECT_THROW(ValueArray_Copy(src, 2, dst, 0, 3), ERangeError);  // runs past src
  EXPECT_THROW(ValueArray_Copy(src, 0, dst, 4, 3), ERangeError);  // runs past dst
  EXPECT_THROW(ValueArray_Copy(src, 0, dst, 0, -1), ERangeError);
  EXPECT_EQ(dst, before);

  TBytes eight(9, 0);
  ValueArray_Copy(2.0, eight, 1);
  EXPECT_EQ(BitConverter::ToDouble(eight, 1), 2.0);
  EXPECT_THROW(ValueArray_Copy(2.0, eight, 2), ERangeError);
}

TEST(ByteArrays, SameBytesAndMakeDynArray) {
  EXPECT_TRUE(SameBytes(TBytes{}, TBytes{}));
  EXPECT_FALSE(SameBytes(TBytes{1}, TBytes{}));
  EXPECT_FALSE(SameBytes(TBytes{1, 2}, TBytes{1, 3}));
  EXPECT_TRUE(SameBytes(TBytes{1, 2}, TBytes{1, 2}));

  EXPECT_EQ(MakeDynArray({1, 2, 3}), (TBytes{1, 2, 3}));
  const uint8_t raw[] = {7, 8, 9};
  EXPECT_EQ(MakeDynArray(raw, 2), (TBytes{7, 8}));
  EXPECT_THROW(MakeDynArray(raw, 4), ERangeError);
  EXPECT_EQ(MakeDynArray({UString(u"a"), UString(u"b")}), (std::vector<UString>{u"a", u"b"}));
}

} }  // namespace
}  // namespace dedodiv
