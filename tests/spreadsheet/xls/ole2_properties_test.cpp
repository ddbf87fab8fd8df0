// Property-set streams read from hand-made bytes: values by type, code
// pages, vectors with and without padding, the dictionary of names, the
// custom-property conversion, the refusals of malformed streams, and the
// in-place patch of the two times.

#include <gtest/gtest.h>

#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/ole2_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace cfb_test;
using testing_support::XlsErrorOf;

void Add32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Add16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Add64(Bytes& b, uint64_t v) {
  Add32(b, uint32_t(v));
  Add32(b, uint32_t(v >> 32));
}
void AddDouble(Bytes& b, double d) { Add64(b, std::bit_cast<uint64_t>(d)); }
void Pad4(Bytes& b) {
  while (b.size() % 4 != 0) b.push_back(0);
}
// An 8-bit string with its size and terminating zero.
Bytes Lpstr(const std::string& text) {
  Bytes b;
  Add32(b, uint32_t(text.size() + 1));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}
Bytes Typed(uint32_t type, const Bytes& value) {
  Bytes b;
  Add32(b, type);
  b.insert(b.end(), value.begin(), value.end());
  return b;
}

struct TProp {
  uint32_t Id;
  Bytes Value;  // type word and value
};

// One section: its size, the (id, offset) list and the values, each padded
// to 4 bytes, laid out in the order given.
Bytes Section(const std::vector<TProp>& props, bool reverseOffsets = false) {
  Bytes values;
  std::vector<uint32_t> offsets;
  const uint32_t head = uint32_t(8 + 8 * props.size());
  std::vector<size_t> order;
  for (size_t i = 0; i < props.size(); ++i) order.push_back(reverseOffsets ? props.size() - 1 - i : i);
  offsets.resize(props.size());
  for (size_t i : order) {
    offsets[i] = head + uint32_t(values.size());
    values.insert(values.end(), props[i].Value.begin(), props[i].Value.end());
    Pad4(values);
  }
  Bytes b;
  Add32(b, head + uint32_t(values.size()));
  Add32(b, uint32_t(props.size()));
  for (size_t i = 0; i < props.size(); ++i) {
    Add32(b, props[i].Id);
    Add32(b, offsets[i]);
  }
  b.insert(b.end(), values.begin(), values.end());
  return b;
}

Bytes PropertySet(const std::vector<Bytes>& sections) {
  Bytes b = {0xFE, 0xFF, 0x00, 0x00};
  Add32(b, 0x00020006);
  b.resize(24, 0);
  Add32(b, uint32_t(sections.size()));
  uint32_t offset = uint32_t(28 + 20 * sections.size());
  for (const Bytes& s : sections) {
    b.resize(b.size() + 16, 0x11);  // format id, not read
    Add32(b, offset);
    offset += uint32_t(s.size());
  }
  for (const Bytes& s : sections) b.insert(b.end(), s.begin(), s.end());
  return b;
}

// A compound file holding the bytes as its summary information stream.
struct TSet {
  explicit TSet(const Bytes& stream)
      : Image(Build({{u"\x05SummaryInformation", 2, 0, stream}}).Write()),
        Stream(TMemoryStream_Create(Image)),
        File(*Stream) {
    EXPECT_TRUE(File.SelectStream(u"\x05SummaryInformation"));
  }
  TOle2Properties Load(bool skipTimes = false, int32_t section = 0) {
    TOle2Properties props;
    File.SetPosition(0);
    props.Load(File, skipTimes, section);
    return props;
  }
  Bytes Image;
  std::unique_ptr<TMemoryStream> Stream;
  TOle2File File;
};

TEST(Ole2Properties, ValuesOfEachTypeReadAsTheirKind) {
  const Bytes stream = PropertySet({Section({
      {2, Typed(30, Lpstr("Title"))},
      {3, Typed(3, {0xFE, 0xFF, 0xFF, 0xFF})},
      {4, [] { Bytes b; AddDouble(b, 2.5); return Typed(5, b); }()},
      {5, [] { Bytes b; Add64(b, uint64_t(-123456)); return Typed(6, b); }()},
      {6, Typed(11, {0xFF, 0xFF, 0, 0})},
      {7, [] { Bytes b; Add32(b, 3); Add16(b, u'h'); Add16(b, u'i'); Add16(b, 0); return Typed(31, b); }()},
      {8, Typed(65, {3, 0, 0, 0, 1, 2, 3})},
      {9, Typed(65, {0, 0, 0, 0})},
      {10, Typed(30, {1, 0, 0, 0, 0})},
      {11, Typed(72, Bytes(16, 7))},
  })});
  TSet set(stream);
  const TOle2Properties props = set.Load();
  EXPECT_EQ(props.GetValueAsString(2), u"Title");
  EXPECT_EQ(props.GetValueAsString(3), u"-2");
  EXPECT_EQ(props.GetValueAsString(4), u"2.5");
  EXPECT_EQ(props.GetValueAsString(5), u"-12.3456");
  EXPECT_EQ(props.GetValueAsString(6), u"TRUE");
  EXPECT_EQ(props.GetValueAsString(7), u"hi");
  ASSERT_EQ(props.GetValue(8).size(), 1u);
  EXPECT_EQ(props.GetValue(8)[0].AsBlob, (Bytes{1, 2, 3}));
  // An empty blob is no value at all; a string of size 1 is the empty text.
  EXPECT_TRUE(props.GetValue(9).empty());
  EXPECT_EQ(props.GetValueAsString(9), u"");
  ASSERT_EQ(props.GetValue(10).size(), 1u);
  EXPECT_EQ(props.GetValue(10)[0].OleType, TOlePropertyType::StringValue);
  // A type the sets do not read gives no value.
  EXPECT_TRUE(props.GetValue(11).empty());
  EXPECT_TRUE(props.GetValue(99).empty());
}

// A date keeps its time of day; a file time is a date and time without
// time-zone change.
TEST(Ole2Properties, DatesKeepTheirTimeOfDay) {
  Bytes date;
  AddDouble(date, 45000.75);
  Bytes fileTime;
  Add64(fileTime, uint64_t(TZozDateTime::ToFileTimeUtc(45000.5)));
  Bytes noDate;
  AddDouble(noDate, 1e20);
  TSet set(PropertySet({Section({{12, Typed(7, date)}, {13, Typed(64, fileTime)}, {14, Typed(7, noDate)}})}));
  const TOle2Properties props = set.Load();
  ASSERT_EQ(props.GetValue(12).size(), 1u);
  EXPECT_EQ(props.GetValue(12)[0].OleType, TOlePropertyType::DateTime);
  EXPECT_EQ(props.GetValue(12)[0].AsDateTime, 45000.75);
  EXPECT_EQ(props.GetValueAsString(12), u"2023-03-15T18:00:00Z");
  EXPECT_EQ(props.GetValueAsString(13), u"2023-03-15T12:00:00Z");
  EXPECT_EQ(props.GetValueAsString(14), u"0");
  // The document summary set's 12 and 13 are not read when asked.
  EXPECT_TRUE(set.Load(true).GetValue(12).empty());
  EXPECT_TRUE(set.Load(true).GetValue(13).empty());
}

// The code page decides how 8-bit strings read: 65001 stored as a signed
// 16-bit number is still UTF-8; without one, 1252.
TEST(Ole2Properties, EightBitStringsFollowTheSectionsCodePage) {
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC";  // two CJK characters
  TSet withCodePage(PropertySet({Section({{1, Typed(2, {0xE9, 0xFD, 0, 0})}, {2, Typed(30, Lpstr(utf8))}})}));
  TOle2Properties props = withCodePage.Load();
  EXPECT_EQ(props.GetValueAsString(1), u"65001");
  EXPECT_EQ(props.GetValueAsString(2), u"\u65E5\u672C");

  TSet without(PropertySet({Section({{2, Typed(30, Lpstr("caf\xE9"))}})}));
  EXPECT_EQ(without.Load().GetValueAsString(2), u"caf\u00E9");
}

TEST(Ole2Properties, ValuesAreReadWhateverTheOrderOfTheirOffsets) {
  TSet set(PropertySet({Section({{2, Typed(30, Lpstr("a"))}, {3, Typed(30, Lpstr("b"))}, {4, Typed(3, {9, 0, 0, 0})}},
                               true)}));
  const TOle2Properties props = set.Load();
  EXPECT_EQ(props.GetValueAsString(2), u"a");
  EXPECT_EQ(props.GetValueAsString(3), u"b");
  EXPECT_EQ(props.GetValueAsString(4), u"9");
}

// Vectors of strings: the set of titles of parts as real writers store it
// (strings one after the other) and padded to 4 bytes each; a vector of
// variants; an element of a type the sets do not read is an empty element.
TEST(Ole2Properties, VectorsReadPackedAndPaddedStrings) {
  Bytes packed;
  Add32(packed, 3);
  for (const char* s : {"Sheet1", "Answers", "S3"}) {
    const Bytes one = Lpstr(s);
    packed.insert(packed.end(), one.begin(), one.end());
  }
  Bytes padded;
  Add32(padded, 3);
  for (const char* s : {"Sheet1", "Answers", "S3"}) {
    const Bytes one = Lpstr(s);
    padded.insert(padded.end(), one.begin(), one.end());
    Pad4(padded);
  }
  Bytes variants;
  Add32(variants, 3);
  for (const char* s : {"Worksheets", "x", "yz"}) {
    const Bytes one = Typed(30, Lpstr(s));
    variants.insert(variants.end(), one.begin(), one.end());
  }
  Bytes odd;
  Add32(odd, 2);
  Add32(odd, 72);  // a type whose bytes the sets do not know: none are read
  Add32(odd, 3);
  Add32(odd, 5);
  TSet set(PropertySet({Section({{13, Typed(0x101E, packed)},
                                 {14, Typed(0x101E, padded)},
                                 {15, Typed(0x100C, variants)},
                                 {16, Typed(0x100C, odd)}})}));
  const TOle2Properties props = set.Load();
  EXPECT_EQ(props.GetValueAsString(13), u"Sheet1;Answers;S3");
  EXPECT_EQ(props.GetValueAsString(14), u"Sheet1;Answers;S3");
  EXPECT_EQ(props.GetValueAsString(15), u"Worksheets;x;yz");
  ASSERT_EQ(props.GetValue(15).size(), 3u);
  ASSERT_EQ(props.GetValue(16).size(), 2u);
  EXPECT_EQ(props.GetValue(16)[0].OleType, TOlePropertyType::Empty);
  EXPECT_EQ(props.GetValueAsString(16), u";5");
}

// The dictionary of names: in a code page 1200 section 16-bit names padded
// to 4 bytes, else 8-bit names packed; read after every other property.
TEST(Ole2Properties, TheDictionaryNamesTheUserDefinedProperties) {
  Bytes unicode;
  Add32(unicode, 2);
  Add32(unicode, 2);
  Add32(unicode, 4);  // "abc" and its terminator: 8 bytes
  for (char16_t c : std::u16string(u"abc")) Add16(unicode, c);
  Add16(unicode, 0);
  Add32(unicode, 3);
  Add32(unicode, 3);  // "de" and its terminator: 6 bytes and 2 of padding
  for (char16_t c : std::u16string(u"de")) Add16(unicode, c);
  Add16(unicode, 0);
  Add16(unicode, 0);
  const Bytes userDefined = Section({{0, Typed(0, {})},  // replaced below
                                     {1, Typed(2, {0xB0, 0x04, 0, 0})},
                                     {2, Typed(3, {42, 0, 0, 0})},
                                     {3, Typed(11, {0, 0, 0, 0})}});
  // Put the dictionary's bytes where its type word stands: a dictionary has
  // no type word.
  Bytes section = userDefined;
  const uint32_t dictOffset = uint32_t(section[12]) | uint32_t(section[13]) << 8;
  Bytes head(section.begin(), section.begin() + dictOffset);
  Bytes tail(section.begin() + dictOffset + 4, section.end());
  Bytes rebuilt = head;
  rebuilt.insert(rebuilt.end(), unicode.begin(), unicode.end());
  const uint32_t shift = uint32_t(unicode.size()) - 4;
  // Move the offsets of the values after the dictionary.
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = 8 + i * 8 + 4;
    uint32_t off = uint32_t(rebuilt[at]) | uint32_t(rebuilt[at + 1]) << 8;
    if (off > dictOffset) off += shift;
    Put32(rebuilt, at, off);
  }
  rebuilt.insert(rebuilt.end(), tail.begin(), tail.end());
  Put32(rebuilt, 0, uint32_t(rebuilt.size()));

  TSet set(PropertySet({Section({{1, Typed(2, {0xE4, 0x04, 0, 0})}}), rebuilt}));
  const TOle2Properties props = set.Load(true, 1);
  const std::vector<TOleProperty> names = props.GetValue(0);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].AsString, u"abc");
  EXPECT_EQ(names[0].Id, 2u);
  EXPECT_TRUE(names[0].PropName);
  EXPECT_EQ(names[1].AsString, u"de");
  EXPECT_EQ(props.PropertyList().at(0).ValueType, -1);
  UString text;
  EXPECT_EQ(TOle2Properties::GetPropType(props.PropertyList().at(2), text), TDocumentCustomPropertyType::Long);
  EXPECT_EQ(text, u"42");
  EXPECT_EQ(TOle2Properties::GetPropType(props.PropertyList().at(3), text), TDocumentCustomPropertyType::Boolean);
  EXPECT_EQ(text, u"false");
  // A section past the set's count reads nothing.
  EXPECT_TRUE(set.Load(true, 2).PropertyList().empty());

  // An 8-bit dictionary: an entry of length 3 takes 4 + 4 + 3 bytes.
  Bytes narrow;
  Add32(narrow, 2);
  Add32(narrow, 2);
  Add32(narrow, 3);
  narrow.insert(narrow.end(), {'a', 'b', 0});
  Add32(narrow, 3);
  Add32(narrow, 2);
  narrow.insert(narrow.end(), {'c', 0});
  Bytes dictSection;
  Add32(dictSection, 0);
  Add32(dictSection, 1);
  Add32(dictSection, 0);
  Add32(dictSection, 16);
  dictSection.insert(dictSection.end(), narrow.begin(), narrow.end());
  TSet narrowSet(PropertySet({dictSection}));
  const std::vector<TOleProperty> narrowNames = narrowSet.Load().GetValue(0);
  ASSERT_EQ(narrowNames.size(), 2u);
  EXPECT_EQ(narrowNames[0].AsString, u"ab");
  EXPECT_EQ(narrowNames[1].AsString, u"c");
  EXPECT_EQ(narrowNames[1].Id, 3u);
}

TEST(Ole2Properties, CustomPropertyTypesAndTexts) {
  struct TCase {
    int32_t Type;
    TOleProperty Value;
    TDocumentCustomPropertyType Expected;
    UString Text;
  };
  const TCase cases[] = {
      {3, TOleProperty::FromLong(7), TDocumentCustomPropertyType::Long, u"7"},
      {5, TOleProperty::FromDouble(0.5), TDocumentCustomPropertyType::Double, u"0.5"},
      {64, TOleProperty::FromDateTime(45000.5), TDocumentCustomPropertyType::DateTime, u"2023-03-15T12:00:00Z"},
      {31, TOleProperty::FromString(u"x"), TDocumentCustomPropertyType::String, u"x"},
      {11, TOleProperty::FromBool(true), TDocumentCustomPropertyType::Boolean, u"true"},
      {65, TOleProperty::FromBlob({'a', 'b'}), TDocumentCustomPropertyType::Blob, u"YWI="},
      {72, TOleProperty::Empty(), TDocumentCustomPropertyType::Unknown, u""},
      // A value of another kind than its type gives no text.
      {3, TOleProperty::FromString(u"x"), TDocumentCustomPropertyType::Long, u""},
  };
  for (const TCase& c : cases) {
    UString text = u"stale";
    EXPECT_EQ(TOle2Properties::GetPropType(TOleValAndType{c.Type, {c.Value}}, text), c.Expected) << c.Type;
    EXPECT_EQ(text, c.Text) << c.Type;
  }
}

// Malformed streams are refused with the library's error, before anything
// is allocated for counts the stream cannot hold.
TEST(Ole2Properties, MalformedStreamsAreRefused) {
  Bytes version1 = PropertySet({Section({{2, Typed(3, {1, 0, 0, 0})}})});
  version1[2] = 1;
  EXPECT_EQ(XlsErrorOf([&] { TSet(version1).Load(); }), TXlsErr::ErrInvalidPropertySector);
  Bytes noSections = PropertySet({});
  noSections.resize(48, 0);
  EXPECT_EQ(XlsErrorOf([&] { TSet(noSections).Load(); }), TXlsErr::ErrInvalidPropertySector);
  EXPECT_EQ(XlsErrorOf([&] { TSet(Bytes{0xFE, 0xFF, 0, 0}).Load(); }), TXlsErr::ErrInvalidPropertySector);

  Bytes hugeVector;
  Add32(hugeVector, 0x7FFFFFFF);
  EXPECT_EQ(XlsErrorOf([&] { TSet(PropertySet({Section({{2, Typed(0x1003, hugeVector)}})})).Load(); }),
            TXlsErr::ErrEofReached);
  Bytes hugeString;
  Add32(hugeString, 0xFFFFFFF0);
  EXPECT_EQ(XlsErrorOf([&] { TSet(PropertySet({Section({{2, Typed(30, hugeString)}})})).Load(); }),
            TXlsErr::ErrEofReached);
  Bytes hugeDictionary;
  Add32(hugeDictionary, 0x10000000);
  Bytes dictSection;
  Add32(dictSection, 0);
  Add32(dictSection, 1);
  Add32(dictSection, 0);
  Add32(dictSection, 16);
  dictSection.insert(dictSection.end(), hugeDictionary.begin(), hugeDictionary.end());
  EXPECT_EQ(XlsErrorOf([&] { TSet(PropertySet({dictSection})).Load(); }), TXlsErr::ErrEofReached);

  // Variants inside variants, without end.
  Bytes nested;
  for (int i = 0; i < 64; ++i) Add32(nested, 12);
  EXPECT_EQ(XlsErrorOf([&] { TSet(PropertySet({Section({{2, Typed(12, nested)}})})).Load(); }),
            TXlsErr::ErrExcelInvalid);

  // Two values at one offset: the second lies behind the read position.
  Bytes shared = PropertySet({Section({{2, Typed(3, {1, 0, 0, 0})}, {3, Typed(3, {2, 0, 0, 0})}})});
  Put32(shared, 48 + 8 + 8 + 4, 24);
  Put32(shared, 48 + 8 + 4, 24);
  EXPECT_EQ(XlsErrorOf([&] { TSet(shared).Load(); }), TXlsErr::ErrExcelInvalid);

  // The same id twice.
  const Bytes twice = PropertySet({Section({{2, Typed(3, {1, 0, 0, 0})}, {2, Typed(3, {2, 0, 0, 0})}})});
  TSet twiceSet(twice);
  TOle2Properties props;
  twiceSet.File.SetPosition(0);
  EXPECT_THROW(props.Load(twiceSet.File, false, 0), EGeneralException);
  EXPECT_EQ(props.GetValueAsString(2), u"1");
}

// The save's patch of the two times: only file times are overwritten; a
// creation time stored as a date stays.
TEST(Ole2Properties, SetFileTimesPatchesOnlyFileTimes) {
  Bytes date;
  AddDouble(date, 45000.0);
  Bytes fileTime;
  Add64(fileTime, 1);
  TSet set(PropertySet({Section({{12, Typed(7, date)}, {13, Typed(64, fileTime)}, {2, Typed(30, Lpstr("t"))}})}));
  const uint64_t now = TOle2Properties::FileTimeFromUnix(1700000000);
  TOle2Properties::SetFileTimes(set.File, now, true, true);
  const TOle2Properties props = set.Load();
  EXPECT_EQ(props.GetValueAsString(12), u"2023-03-15T00:00:00Z");
  EXPECT_EQ(props.GetValueAsString(13), u"2023-11-14T22:13:20Z");
  EXPECT_EQ(props.GetValueAsString(2), u"t");

  Bytes bad = PropertySet({Section({{13, Typed(64, fileTime)}})});
  bad[0] = 0;
  TSet badSet(bad);
  EXPECT_EQ(XlsErrorOf([&] { TOle2Properties::SetFileTimes(badSet.File, now, true, true); }),
            TXlsErr::ErrInvalidPropertySector);
}

} }  // namespace
}  // namespace dedodiv
