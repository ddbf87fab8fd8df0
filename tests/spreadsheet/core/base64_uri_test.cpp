#include "spreadsheet/core/base64_uri.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes BytesOf(const std::string& s) { return TBytes(s.begin(), s.end()); }

TEST(Base64, WritesGroupsAndPadding) {
  EXPECT_EQ(ToBase64String(BytesOf("Man")), u"TWFu");
  EXPECT_EQ(ToBase64String(BytesOf("Ma")), u"TWE=");
  EXPECT_EQ(ToBase64String(BytesOf("M")), u"TQ==");
  EXPECT_EQ(ToBase64String(TBytes()), u"");
  EXPECT_EQ(ToBase64String(TBytes{0xFB, 0xFF}), u"+/8=");
}

TEST(Base64, LineBreaksEveryNineteenGroups) {
  const UString full = ToBase64String(TBytes(57, 0), true);
  ASSERT_EQ(full.size(), 78u);
  EXPECT_EQ(full.substr(76), u"\r\n");

  const UString more = ToBase64String(TBytes(58, 0), true);
  ASSERT_EQ(more.size(), 76u + 2u + 4u);
  EXPECT_EQ(more.substr(76, 2), u"\r\n");
  EXPECT_EQ(more.substr(78), u"AA==");

  EXPECT_EQ(ToBase64String(TBytes(58, 0), false).find(u'\r'), UString::npos);
}

TEST(Base64, ReadsLeniently) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {u"TWFu", true, "Man"},
      {u"TW Fu", true, "Man"},
      {u"TW\r\nF\tu", true, "Man"},
      {u"TWE=garbage", true, "Ma"},
      {u"TWE=*!", true, "Ma"},  // nothing after "=" is examined
      {u"TWE", true, "Ma"},
      {u"T", true, ""},
      {u"", true, ""},
      {u"TW*u", false, ""},
      {u"TW\u00E9u", false, ""},  // above U+007F
      {u"TW\uFF21u", false, ""},
  };
  for (const Case& c : cases) {
    bool ok = !c.ok;
    const TBytes got = TryConvertFromBase64String(c.text, ok);
    EXPECT_EQ(ok, c.ok) << platform::Utf16ToUtf8(c.text);
    if (c.ok) {
      EXPECT_EQ(got, BytesOf(c.bytes));
    }
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  TBytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(FromBase64String(ToBase64String(all, true)), all);
}

TEST(Base64, FromBase64StringRaisesWithTheText) {
  try {
    FromBase64String(u"ab#c");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid BASE64 String: ab#c");
  }
}

TEST(Guid, TextForms) {
  TGUID g{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
  EXPECT_EQ(GuidToStringD(g), u"00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_EQ(GuidToStringN(g), u"00112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(GuidToStringB(g), u"{00112233-4455-6677-8899-aabbccddeeff}");

  TGUID h = g;
  EXPECT_TRUE(SameGuid(g, h));
  h.D4[7] = 0xFE;
  EXPECT_FALSE(SameGuid(g, h));
}

TEST(Uri, UnescapesAsciiAndUtf8PartNames) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  const Case cases[] = {
      {u"a%20b", u"a b"},
      {u"no escapes", u"no escapes"},
      {u"/xl/media/caf%C3%A9.png", u"/xl/media/caf\u00E9.png"},        // as other programs write it
      {u"%E6%97%A5%E6%9C%AC.xml", u"\u65E5\u672C.xml"},                // three-byte sequences
      {u"%F0%9F%98%80", u"\U0001F600"},                                  // four bytes -> surrogate pair
      {u"%c3%a9", u"\u00E9"},                                            // lower-case digits
      {u"%E9t%E9", u"\u00E9t\u00E9"},                                    // lone Latin-1 bytes: byte by byte
      {u"%C3%A9%FF", u"\u00E9\u00FF"},                                   // valid sequence, then a stray byte
      {u"%C3%28", u"\u00C3("},                                           // broken sequence: byte by byte
      {u"%ED%A0%80", u"\u00ED\u00A0\u0080"},                             // encoded surrogate is not valid UTF-8
      {u"%C0%AF", u"\u00C0\u00AF"},                                      // overlong form is not valid UTF-8
      {u"%C3", u"\u00C3"},                                               // truncated sequence at the end
      {u"%41", u"A"},
      {u"%4", u"\u0004"},                                                // up to two digits
  };
  for (const Case& c : cases) EXPECT_EQ(TUri::UnescapeDataString(c.in), c.out) << platform::Utf16ToUtf8(c.in);
}

TEST(Uri, MalformedEscapesRaise) {
  for (const char16_t* bad : {u"abc%", u"%zz", u"%4g", u"a%%20"}) {
    EXPECT_THROW(TUri::UnescapeDataString(bad), EConvertError);
  }
}

TEST(Uri, MakeRelativeUri) {
  EXPECT_EQ(TUri::MakeRelativeUri(u"xl/worksheets/sheet1.xml", u"xl/media/image1.png"), u"../media/image1.png");
  EXPECT_EQ(TUri::MakeRelativeUri(u"xl/workbook.xml", u"xl/worksheets/sheet1.xml"), u"worksheets/sheet1.xml");
  EXPECT_EQ(TUri::MakeRelativeUri(u"xl/workbook.xml", u"/docProps/app.xml"), u"../docProps/app.xml");
  EXPECT_EQ(TUri::MakeRelativeUri(u"workbook.xml", u"styles.xml"), u"styles.xml");
  EXPECT_EQ(TUri::MakeRelativeUri(u"xl/a/b/c.xml", u"xl/a/b/d.xml"), u"d.xml");
}

TEST(Uri, RecordForms) {
  const TUri u = TUri::Create(u"../media/x.png", TUriKind::RelativeOrAbsolute);
  EXPECT_EQ(static_cast<UString>(u), u"../media/x.png");
  EXPECT_EQ(u.UriKind, TUriKind::RelativeOrAbsolute);
  EXPECT_EQ(TUri::Empty().Value, u"");
  EXPECT_EQ(TUri::Empty().UriKind, TUriKind::Relative);
}

} }  // namespace
}  // namespace dedodiv
