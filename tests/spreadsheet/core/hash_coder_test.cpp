#include "spreadsheet/core/hash_coder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Published MurmurHash3 x86 32-bit vectors, confirmed with an independent
// implementation written from the algorithm's description.
TEST(DedoDivHash, MatchesPublishedMurmur3Vectors) {
  struct Case {
    std::string data;
    uint32_t seed;
    uint32_t expected;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"", 1, 0x514E28B7u},
      {"", 0xFFFFFFFFu, 0x81F16F39u},
      {std::string(4, '\0'), 0, 0x2362F9DEu},
      {"aaaa", 0x9747B28Cu, 0x5A97808Au},
      {"Hello, world!", 0x9747B28Cu, 0x24884CBAu},
      {"The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x2FA826CDu},
      {"test", 0, 0xBA6BD213u},
      {"\x21\x43\x65\x87", 0, 0xF55B516Bu},
      {"\x21\x43\x65", 0, 0x7E4A8634u},  // tails of 3, 2 and 1 bytes
      {"\x21\x43", 0, 0xA0F7B07Au},
      {"\x21", 0, 0x72661CF4u},
  };
  for (const Case& c : cases) {
    const auto bytes = Bytes(c.data);
    EXPECT_EQ(DedoDivHash(bytes, c.seed), c.expected) << "data '" << c.data << "' seed " << c.seed;
  }
}

TEST(DedoDivHash, StringsHashTheirUtf16LeBytes) {
  struct Case {
    std::u16string text;
    uint32_t expected;
  };
  const Case cases[] = {
      {u"", 0},
      {u"a", 0x6F49D11Au},  // one unit: a two-byte tail
      {u"ab", 0x165860CAu},
      {u"abc", 0x42B016C3u},
      {u"sheet1", 0xB1DA8E96u},
      {u"\u65E5\u672C\u8A9E", 0x3BDC2005u},
      {u"x\U0001F600", 0x1244FBFDu},
      {u"The quick brown fox", 0xA5417A1Du},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DedoDivHash(c.text), c.expected);
    EXPECT_EQ(SwitchHash(c.text), c.expected);
    std::vector<uint8_t> le;
    for (char16_t u : c.text) {
      le.push_back(static_cast<uint8_t>(u & 0xFF));
      le.push_back(static_cast<uint8_t>(u >> 8));
    }
    EXPECT_EQ(DedoDivHash(le, 0), c.expected);
  }
}

TEST(HashCoder, IntegerMixerAndCombiners) {
  EXPECT_EQ(HashCoder::GetHash(0), 0);
  EXPECT_EQ(HashCoder::GetHash(1), 1753845952);
  EXPECT_EQ(HashCoder::GetHash(-1), 1734902346);
  EXPECT_EQ(HashCoder::GetHash(1, 2), -1465349812);
  EXPECT_NE(HashCoder::GetHash(1, 2), HashCoder::GetHash(2, 1));
  // The fixed shapes of the longer forms.
  EXPECT_EQ(HashCoder::GetHash(1, 2, 3), -1664183074);
  EXPECT_EQ(HashCoder::GetHash(1, 2, 3, 4, 5), -1686150195);
  EXPECT_EQ(HashCoder::GetHash(1, 2, 3, 4, 5, 6, 7, 8), -2088056875);
  EXPECT_EQ(HashCoder::GetHash(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 1003036416);
  EXPECT_EQ(HashCoder::GetHash(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13), -715032153);
  EXPECT_EQ(HashCoder::GetHash(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14), -73224426);
  // The array form folds from 0.
  EXPECT_EQ(HashCoder::GetHash(std::vector<int32_t>{}), 0);
  EXPECT_EQ(HashCoder::GetHash(std::vector<int32_t>{1, 2, 3}), 1132621358);
  EXPECT_EQ(HashCoder::GetHash({1, 2, 3}), 1132621358);  // a braced list folds the same
}

TEST(HashCoder, ValueHashes) {
  EXPECT_EQ(HashCoder::Hash(std::u16string_view()), 0);
  EXPECT_EQ(HashCoder::Hash(u"ab"), static_cast<int32_t>(0x165860CAu));
  EXPECT_EQ(HashCoder::Hash(true), 1);
  EXPECT_EQ(HashCoder::Hash(false), 0);
  EXPECT_EQ(HashCoder::Hash(int64_t{1}), static_cast<int32_t>(0x53075D44u));
  EXPECT_EQ(HashCoder::Hash(int64_t{-1}), static_cast<int32_t>(0x627564E8u));
  EXPECT_EQ(HashCoder::Hash(std::vector<uint8_t>{}), 0);
  EXPECT_EQ(HashCoder::Hash(Bytes("test")), static_cast<int32_t>(0xBA6BD213u));
  EXPECT_EQ(HashCoder::GetHashIncremental(7, 42), static_cast<int32_t>(0xDAEFE436u));
  EXPECT_EQ(HashCoder::IncrementalHash(7, 42), static_cast<int32_t>(0xDAEFE436u));
}

TEST(HashCoder, DoubleHashSplitsMantissaAndExponent) {
  EXPECT_EQ(HashCoder::Hash(0.0), static_cast<int32_t>(0xEF985BE9u));
  EXPECT_EQ(HashCoder::Hash(-0.0), HashCoder::Hash(0.0));
  EXPECT_EQ(HashCoder::Hash(1.0), static_cast<int32_t>(0xDB24164Cu));
  EXPECT_EQ(HashCoder::Hash(3.5), static_cast<int32_t>(0xA7AF2621u));
  EXPECT_EQ(HashCoder::Hash(-2.25), static_cast<int32_t>(0xA35CC9DAu));
}

TEST(HashCoder, CaseInsensitiveHashIgnoresCaseOnly) {
  EXPECT_EQ(HashCoder::HashCaseInsensitive(u""), 0);
  EXPECT_EQ(HashCoder::HashCaseInsensitive(u"Sheet1"), HashCoder::HashCaseInsensitive(u"SHEET1"));
  EXPECT_EQ(HashCoder::HashCaseInsensitive(u"sheet1"), HashCoder::Hash(u"sheet1"));
  EXPECT_EQ(HashCoder::HashCaseInsensitive(u"\u00C9T\u00C9"), HashCoder::HashCaseInsensitive(u"\u00E9t\u00E9"));
  EXPECT_NE(HashCoder::HashCaseInsensitive(u"sheet1"), HashCoder::HashCaseInsensitive(u"sheet2"));
}

class Fixed : public TDedoDivObject {
 public:
  int32_t GetHashCode() const override { return 99; }
};

TEST(HashCoder, ValueListHashesEachKindByItsRule) {
  using V = HashCoder::TValue;
  const Fixed obj;
  EXPECT_EQ(HashCoder::GetHashCode(V(int32_t{12345})), 12345);  // integers are not mixed
  EXPECT_EQ(HashCoder::GetHashCode(V(true)), 1);
  EXPECT_EQ(HashCoder::GetHashCode(V(u'a')), HashCoder::Hash(u"a"));
  EXPECT_EQ(HashCoder::GetHashCode(V(1.0)), HashCoder::Hash(1.0));
  EXPECT_EQ(HashCoder::GetHashCode(V(static_cast<const TDedoDivObject*>(&obj))), 99);
  EXPECT_EQ(HashCoder::GetHashCode(V(static_cast<const TDedoDivObject*>(nullptr))), 0);
  EXPECT_EQ(HashCoder::GetHashCode(V(int64_t{1})), HashCoder::Hash(int64_t{1}));
  EXPECT_EQ(HashCoder::GetHashCode(V(std::u16string(u"ab"))), HashCoder::Hash(u"ab"));

  const V values[] = {V(int32_t{1}), V(int32_t{2}), V(int32_t{3})};
  EXPECT_EQ(HashCoder::GetHashObj(values), 1132621358);
  EXPECT_EQ(HashCoder::GetHashObj({}), 0);
}

} }  // namespace
}  // namespace dedodiv
