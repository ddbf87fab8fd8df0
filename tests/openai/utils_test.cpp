#include "openai/utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "openai/exceptions.h"

namespace {

using openai::TBytes;
using openai::TDateTime;
using openai::TTimeZoneMode;

TBytes Bytes(std::string_view s) { return TBytes(s.begin(), s.end()); }

// Expected texts computed with python3's base64 module.
TEST(Base64, EncodesAndDecodesLikeTheReference) {
  struct Case { TBytes bytes; const char* standard; const char* urlSafe; };
  const Case cases[] = {
      {Bytes(""), "", ""},
      {Bytes("A"), "QQ==", "QQ=="},
      {Bytes("AB"), "QUI=", "QUI="},
      {Bytes("ABC"), "QUJD", "QUJD"},
      {TBytes{0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}, "+vv8/f7/", "-vv8_f7_"},
      {Bytes("\xE6\x97\xA5\xE6\x9C\xAC"), "5pel5pys", "5pel5pys"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(openai::EncodeBase64(c.bytes), c.standard);
    EXPECT_EQ(openai::DecodeBase64(c.standard), c.bytes) << c.standard;
    EXPECT_EQ(openai::DecodeBase64(c.urlSafe), c.bytes) << c.urlSafe;
  }
}

TEST(Base64, PaddingIsOptionalAndALoneTrailingCharacterIsIgnored) {
  EXPECT_EQ(openai::DecodeBase64("QQ"), Bytes("A"));
  EXPECT_EQ(openai::DecodeBase64("QUI"), Bytes("AB"));
  EXPECT_EQ(openai::DecodeBase64("QUJDR"), Bytes("ABC"));
  EXPECT_EQ(openai::InternalEncodeBase64(Bytes("A"), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
                                         false),
            "QQ");
}

TEST(Base64, CharactersOutsideTheAlphabetAreAConversionError) {
  for (const char* text : {"QQ\xC3\xA9", "Q Q=", "QQ\n=", "=QQQ", "QQ=A", "Q*==", "\x80\x80"}) {
    EXPECT_THROW(openai::DecodeBase64(text), openai::EConvertError) << text;
  }
}

TEST(PercentEncode, KeepsTheUnreservedSetAndEncodesUtf8Bytes) {
  // Reference: urllib.parse.quote(s, safe="-._~!*'()")
  EXPECT_EQ(openai::PercentEncode("a b&c=d/\xC3\xA9~!*'()\xE6\x97\xA5"), "a%20b%26c%3Dd%2F%C3%A9~!*'()%E6%97%A5");
  std::string query;
  openai::AppendQueryParam(query, "stream", "false");
  openai::AppendQueryParam(query, "a b", "x&y");
  EXPECT_EQ(query, "stream=false&a%20b=x%26y");
}

class TimeZoneFixture : public ::testing::Test {
 protected:
  void TearDown() override { SetZone("UTC"); }
  static void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
};

TEST_F(TimeZoneFixture, DateTimeToISOConvertsLocalTimeToUtc) {
  // Reference: python3 datetime with zoneinfo.
  struct Case { const char* zone; int m; int d; const char* iso; };
  const Case cases[] = {
      {"Europe/Berlin", 3, 5, "2024-03-05T11:00:00.000Z"},
      {"Europe/Berlin", 7, 1, "2024-07-01T10:00:00.000Z"},
      {"America/New_York", 3, 5, "2024-03-05T17:00:00.000Z"},
      {"America/New_York", 7, 1, "2024-07-01T16:00:00.000Z"},
      {"Asia/Tokyo", 7, 1, "2024-07-01T03:00:00.000Z"},
  };
  for (const auto& c : cases) {
    SetZone(c.zone);
    const TDateTime noon = openai::EncodeDate(2024, c.m, c.d) + 0.5;
    EXPECT_EQ(openai::DateTimeToISO(noon), c.iso) << c.zone;
    TDateTime back;
    ASSERT_TRUE(openai::TryISOToDateTime(c.iso, back, TTimeZoneMode::zmAsLocal));
    EXPECT_NEAR(back, noon, 1e-9) << c.zone;
  }
}

TEST_F(TimeZoneFixture, DesignatorModes) {
  SetZone("Asia/Tokyo");
  const TDateTime written = openai::EncodeDate(2024, 3, 5) + openai::EncodeTime(10, 30, 0, 0);
  TDateTime d;
  ASSERT_TRUE(openai::TryISOToDateTime("2024-03-05T10:30:00Z", d, TTimeZoneMode::zmIgnore));
  EXPECT_DOUBLE_EQ(d, written);
  ASSERT_TRUE(openai::TryISOToDateTime("2024-03-05T10:30:00Z", d, TTimeZoneMode::zmAsUTC));
  EXPECT_DOUBLE_EQ(d, written);
  EXPECT_FALSE(openai::TryISOToDateTime("2024-03-05T10:30:00Z", d, TTimeZoneMode::zmError));
  ASSERT_TRUE(openai::TryISOToDateTime("2024-03-05T10:30:00Z", d, TTimeZoneMode::zmAsLocal));
  EXPECT_EQ(openai::DateToISO(d) + "T" + openai::TimeToISO(d), "2024-03-05T19:30:00.000");
  // +09:00 moves the value 9 hours back, -03:30 3 h 30 min forward.
  ASSERT_TRUE(openai::TryISOToDateTime("2024-03-05T10:30:00+09:00", d, TTimeZoneMode::zmAsUTC));
  EXPECT_EQ(openai::TimeToISO(d), "01:30:00.000");
  ASSERT_TRUE(openai::TryISOToDateTime("2024-03-05T10:30:00-0330", d, TTimeZoneMode::zmAsUTC));
  EXPECT_EQ(openai::TimeToISO(d), "14:00:00.000");
  // Without a designator: zmAsUTC takes the value as local time.
  ASSERT_TRUE(openai::TryISOToDateTime("2024-03-05T10:30", d, TTimeZoneMode::zmAsUTC));
  EXPECT_EQ(openai::TimeToISO(d), "01:30:00.000");
  // An offset whose hours exceed 23 passes the parser but cannot be applied.
  EXPECT_THROW(openai::TryISOToDateTime("2024-03-05T10:30+24:00", d, TTimeZoneMode::zmAsUTC), openai::EConvertError);
}

TEST(IsoParse, AcceptedAndRejectedShapes) {
  struct Case { const char* text; bool ok; const char* time; };
  const Case cases[] = {
      {"10:30", true, "10:30:00.000"},          {"1030", true, "10:30:00.000"},
      {"10:30:15", true, "10:30:15.000"},       {"10:30:15.5", true, "10:30:15.500"},
      {"10:30:15.123456", true, "10:30:15.123"}, {"10:30Z", true, "10:30:00.000"},
      {"10:30:15+09:00", true, "10:30:15.000"}, {"10:30:15-0330", true, "10:30:15.000"},
      {"T10:30", true, "10:30:00.000"},         {"10", false, ""},
      {"10:3015", false, ""},                   {"10:30:15,5", false, ""},
      {"10:30Z1", false, ""},                   {"10:30+09", false, ""},
      {"24:00", false, ""},                     {"2024-03-05t10:30", false, ""},
      {"10:30:15.", false, ""},                 {"1030:15", false, ""},
      // Digits of other scripts are not ASCII digits and do not count.
      {"\xD9\xA1\xD9\xA0:30", false, ""},
  };
  for (const auto& c : cases) {
    TDateTime d = -1;
    EXPECT_EQ(openai::TryISOToDateTime(c.text, d, TTimeZoneMode::zmIgnore), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(openai::TimeToISO(d), c.time) << c.text;
    else EXPECT_EQ(d, 0) << c.text;
  }
}

TEST(IsoParse, Dates) {
  TDateTime d;
  ASSERT_TRUE(openai::TryISOToDate("2024-03-05", d));
  EXPECT_EQ(d, 45356);  // days from 1899-12-30, as python3's date arithmetic gives
  ASSERT_TRUE(openai::TryISOToDate("20240305", d));
  EXPECT_EQ(d, 45356);
  ASSERT_TRUE(openai::TryISOToDate("", d));
  EXPECT_EQ(d, 0);
  for (const char* bad : {"2024-0305", "202403-05", "2024-03", "2024-02-30", "2023-02-29", "0000-01-01", "2024-03-05 "}) {
    EXPECT_FALSE(openai::TryISOToDate(bad, d)) << bad;
  }
  ASSERT_TRUE(openai::TryISOToDate("2024-02-29", d));
  EXPECT_EQ(openai::DateToISO(d), "2024-02-29");
  EXPECT_EQ(openai::DateToISO(-693593), "0001-01-01");
  EXPECT_EQ(openai::DateToISO(2958465), "9999-12-31");
  // Before 1899-12-30 the time of day counts away from zero.
  ASSERT_TRUE(openai::TryISOToDateTime("1899-12-29T06:00", d, TTimeZoneMode::zmIgnore));
  EXPECT_EQ(openai::DateToISO(d) + " " + openai::TimeToISO(d), "1899-12-29 06:00:00.000");
}

TEST(IsoParse, ISOToDateTimeRaisesWithTheText) {
  try {
    openai::ISOToDateTime("yesterday");
    FAIL();
  } catch (const openai::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Value yesterday is not a valid datetime");
    EXPECT_STREQ(e.ClassName(), "EConvertError");
  }
  EXPECT_THROW(openai::DateToISO(1e300), openai::EConvertError);
}

TEST(Utils, SmallHelpers) {
  EXPECT_EQ(openai::BoolToParam(true), "true");
  EXPECT_EQ(openai::BoolToParam(false), "false");
  EXPECT_TRUE(openai::IsDigit(U'7'));
  EXPECT_TRUE(openai::IsDigit(U'\u0663'));
  EXPECT_FALSE(openai::IsDigit(U'x'));
}

}  // namespace
