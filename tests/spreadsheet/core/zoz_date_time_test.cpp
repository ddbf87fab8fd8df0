#include "spreadsheet/core/zoz_date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "platform/utf.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

// Expected dates from an independent reader (python3-xlrd 1.2,
// xldate_as_datetime), which counts serials 59 and 60 of the 1900 system
// both as 1900-02-28.
struct SerialCase {
  double serial;
  bool dates1904;
  const char* iso;
};
const SerialCase PeerSerials[] = {
    {0.5, false, "1899-12-31T12:00:00Z"},
    {1.0, false, "1900-01-01T00:00:00Z"},
    {2.0, false, "1900-01-02T00:00:00Z"},
    {58.0, false, "1900-02-27T00:00:00Z"},
    {59.0, false, "1900-02-28T00:00:00Z"},
    {60.0, false, "1900-02-28T00:00:00Z"},
    {61.0, false, "1900-03-01T00:00:00Z"},
    {62.0, false, "1900-03-02T00:00:00Z"},
    {100.25, false, "1900-04-09T06:00:00Z"},
    {366.0, false, "1900-12-31T00:00:00Z"},
    {367.0, false, "1901-01-01T00:00:00Z"},
    {45292.5, false, "2024-01-01T12:00:00Z"},
    {2958465.75, false, "9999-12-31T18:00:00Z"},
    {0.0, true, "1904-01-01T00:00:00Z"},
    {0.75, true, "1904-01-01T18:00:00Z"},
    {1.0, true, "1904-01-02T00:00:00Z"},
    {59.0, true, "1904-02-29T00:00:00Z"},
    {60.0, true, "1904-03-01T00:00:00Z"},
    {61.0, true, "1904-03-02T00:00:00Z"},
    {1000.25, true, "1906-09-27T06:00:00Z"},
    {40000.5, true, "2013-07-07T12:00:00Z"},
    {2957003.0, true, "9999-12-31T00:00:00Z"},
};

TEST(ZozDateTimeTest, SerialsAgreeWithAnIndependentReader) {
  for (const auto& c : PeerSerials) {
    const double date = TZozDateTime::FromOADate(c.serial, c.dates1904);
    EXPECT_EQ(U8(TZozDateTime::ToISO8601(date)), c.iso) << c.serial << (c.dates1904 ? " (1904)" : "");
    double tried = -1;
    EXPECT_TRUE(TZozDateTime::TryFromOADate(c.serial, c.dates1904, tried));
    EXPECT_EQ(tried, date);
    // Every serial but 60, the missing 1900-02-29, converts back.
    if (!(c.serial == 60 && !c.dates1904)) {
      EXPECT_EQ(TZozDateTime::ToOADate(date, c.dates1904), c.serial) << c.serial;
    }
  }
}

TEST(ZozDateTimeTest, TheLeapDayOf1900AndDatesBeforeIt) {
  const double feb28 = 60;  // 1900-02-28 as a date-time value
  EXPECT_EQ(TZozDateTime::FromOADate(59, false), feb28);
  EXPECT_EQ(TZozDateTime::FromOADate(60, false), feb28);
  EXPECT_EQ(TZozDateTime::FromOADate(61, false), 61);
  // 1900-02-28 is serial 59, its noon 59.5; serial 60 is the day no date-time holds.
  EXPECT_EQ(TZozDateTime::ToOADate(feb28, false), 59);
  EXPECT_EQ(TZozDateTime::ToOADate(feb28 + 0.5, false), 59.5);
  EXPECT_EQ(TZozDateTime::ToOADate(61.0, false), 61);  // 1900-03-01
  EXPECT_EQ(TZozDateTime::ToOADate(59.0, false), 58);  // 1900-02-27
  double feb28Serial = 0;
  EXPECT_TRUE(TZozDateTime::TryToOADate(feb28, false, feb28Serial));
  EXPECT_EQ(feb28Serial, 59);
  // 1899-12-31 and a time alone stay unchanged unless the first day is 1899-12-31.
  EXPECT_EQ(TZozDateTime::ToOADate(1.0, false), 1);
  EXPECT_EQ(TZozDateTime::ToOADate(1.0, false, true), 0);
  EXPECT_EQ(TZozDateTime::ToOADate(0.5, false), 0.5);
  EXPECT_EQ(TZozDateTime::ToOADate(0.5, false, true), -0.5);
  double serial = 0;
  EXPECT_TRUE(TZozDateTime::TryToOADate(30.25, false, serial));
  EXPECT_EQ(serial, 29.25);
  EXPECT_EQ(TZozDateTime::ToOADate(1462.0, true), 0);
}

// The parts of a whole serial name the day its noon names (a serial with
// a time is decoded through its milliseconds), the serial made again from
// them is the serial, and the first and last days of the calendars are the
// serials' own: day 0 of January 1900 and the leap day of 1900 in the 1900
// system, 1904-01-01 in the other; past the last day there are no parts.
TEST(ZozDateTimeTest, PartsOfWholeSerialsAreThoseOfTheirNoon) {
  for (const bool dates1904 : {false, true}) {
    const double last = TZozDateTime::LastSerial(dates1904);
    for (double serial = 0; serial <= last; serial += serial < 800 ? 1 : 997) {
      for (const double day : {serial, serial < 800 ? last - serial : serial}) {
        TZozDateParts whole, noon;
        ASSERT_TRUE(TZozDateTime::TrySerialToParts(day, dates1904, whole)) << day;
        ASSERT_TRUE(TZozDateTime::TrySerialToParts(day + 0.5, dates1904, noon)) << day;
        EXPECT_EQ(std::tuple(whole.Year, whole.Month, whole.Day), std::tuple(noon.Year, noon.Month, noon.Day)) << day;
        EXPECT_EQ(std::tuple(whole.Hour, whole.Minute, whole.Second, whole.Millisecond), std::tuple(0, 0, 0, 0));
        EXPECT_EQ(noon.Hour, 12);
        double again = -1;
        ASSERT_TRUE(TZozDateTime::TrySerialFromParts(whole.Year, whole.Month, whole.Day, dates1904, again));
        EXPECT_EQ(again, day) << dates1904;
      }
    }
    TZozDateParts p;
    EXPECT_FALSE(TZozDateTime::TrySerialToParts(last + 1, dates1904, p));
    EXPECT_FALSE(TZozDateTime::TrySerialToParts(-1, dates1904, p));
    ASSERT_TRUE(TZozDateTime::TrySerialToParts(last, dates1904, p));
    EXPECT_EQ(std::tuple(p.Year, p.Month, p.Day), std::tuple(int64_t{9999}, 12, 31));
  }
  const std::tuple<double, bool, int64_t, int, int> days[] = {
      {0, false, 1900, 1, 0}, {1, false, 1900, 1, 1}, {59, false, 1900, 2, 28}, {60, false, 1900, 2, 29},
      {61, false, 1900, 3, 1}, {45299, false, 2024, 1, 8}, {0, true, 1904, 1, 1}, {59, true, 1904, 2, 29}};
  for (const auto& [serial, dates1904, year, month, day] : days) {
    TZozDateParts p;
    ASSERT_TRUE(TZozDateTime::TrySerialToParts(serial, dates1904, p));
    EXPECT_EQ(std::tuple(p.Year, p.Month, p.Day), std::tuple(year, month, day)) << serial << dates1904;
  }
}

TEST(ZozDateTimeTest, ValidityLimits) {
  EXPECT_TRUE(TZozDateTime::IsValidDate(2958465.99, false));
  EXPECT_FALSE(TZozDateTime::IsValidDate(2958466, false));
  EXPECT_FALSE(TZozDateTime::IsValidDate(2958466 - 1462, true));
  EXPECT_TRUE(TZozDateTime::IsValidDate(2958465 - 1462, true));
  EXPECT_FALSE(TZozDateTime::IsValidDate(std::nan(""), false));
  double date = 5;
  EXPECT_FALSE(TZozDateTime::TryFromOADate(1e12, false, date));
  EXPECT_EQ(date, 0);
  double serial = 0;
  EXPECT_FALSE(TZozDateTime::TryToOADate(3e6, false, serial));
  EXPECT_EQ(serial, 3e6);
  try {
    TZozDateTime::FromOADate(3e6, false);
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidValue);
    EXPECT_STREQ(e.what(), "Invalid value for parameter \"Date\": 3000000 is not on the range -657435 - 2958466");
  }
  EXPECT_THROW(TZozDateTime::ToOADate(-700000.0, false), EDedoDivCoreException);
  EXPECT_THROW(TZozDateTime::ToISO8601Local(3e6, false), EDedoDivCoreException);
}

TEST(ZozDateTimeTest, IsoTextAndFileTimes) {
  EXPECT_EQ(U8(TZozDateTime::ToISO8601(45293 + (3 * 3600 + 4 * 60 + 5) / 86400.0)), "2024-01-02T03:04:05Z");
  EXPECT_EQ(U8(TZozDateTime::ToISO8601Local(0.5, false)), "12:00:00.000");
  EXPECT_EQ(U8(TZozDateTime::ToISO8601Local(45292.25, false)), "2024-01-01T06:00:00.000");
  EXPECT_EQ(U8(TZozDateTime::ToISO8601Local(45292, false)), "2024-01-01");
  EXPECT_EQ(U8(TZozDateTime::ToISO8601Local(1, true)), "1904-01-02");
  EXPECT_EQ(U8(TZozDateTime::ToISO8601Local(0, true)), "00:00:00.000");  // below 1 is a time
  // 2024-01-01 00:00 UTC is 133485408000000000 in 100-nanosecond units since 1601.
  EXPECT_EQ(TZozDateTime::ToFileTimeUtc(45292), 133485408000000000);
  EXPECT_EQ(TZozDateTime::FromFileTimeUtc(133485408000000000), 45292);
  EXPECT_EQ(TZozDateTime::ToFileTimeUtc(-109205 - 1), 864000000000);  // the distance, before 1601 too
}

TEST(ZozDateTimeTest, FromIso8601Local) {
  testing_support::CurrentLocale de(u"de-DE");  // the invariant culture reads the text
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"", false), 0.0);
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"2024-01-02", false), 45293.0);
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"2024-01-02", true), 45293.0 - 1462);
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"2024-01-02T06:00:00", false), 45293.25);
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"2024-3-4 10:30", false), 45355.4375);
  // A time alone gives the time only, in both date systems.
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"06:00:00", false), 0.25);
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"06:00:00", true), 0.25);
  // Round trip with the writer.
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(TZozDateTime::ToISO8601Local(45293.5, false), false), 45293.5);
  EXPECT_THROW(TZozDateTime::FromISO8601Local(u"not a date", false), EConvertError);
}

// The serials around the 1900 system's leap day keep their own texts, so a
// date cell of a strict package reopens with the serial it was saved with:
// 60 is 29 February 1900, not the 28th that 59 is.
TEST(ZozDateTimeTest, IsoTextsOfTheFirstSerialsOf1900RoundTrip) {
  testing_support::CurrentLocale de(u"de-DE");
  const struct {
    double Serial;
    const char* Text;
  } cases[] = {
      {1, "1900-01-01"},
      {59, "1900-02-28"},
      {59.5, "1900-02-28T12:00:00.000"},
      {60, "1900-02-29"},
      {60.25, "1900-02-29T06:00:00.000"},
      {59.9999999999, "1900-02-29T00:00:00.000"},  // rounded to the millisecond: the next day
      {60.9999999999, "1900-03-01T00:00:00.000"},
      {61, "1900-03-01"},
      {61.75, "1900-03-01T18:00:00.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string text = U8(TZozDateTime::ToISO8601Local(c.Serial, false));
    EXPECT_EQ(text, c.Text);
    EXPECT_NEAR(TZozDateTime::FromISO8601Local(TZozDateTime::ToISO8601Local(c.Serial, false), false), c.Serial,
                1e-8);
  }
  EXPECT_DOUBLE_EQ(TZozDateTime::FromISO8601Local(u"1900-02-29T12:00:00", false), 60.5);
  // The 1904 system has no serial for it.
  EXPECT_THROW(TZozDateTime::FromISO8601Local(u"1900-02-29", true), EConvertError);
}

TEST(ZozDateTimeTest, CalendarHelpers) {
  double date = 0;
  EXPECT_TRUE(TZozDateTime::TryEncodeDate(1899, 12, 30, date));
  EXPECT_EQ(date, 0.0);
  EXPECT_TRUE(TZozDateTime::TryEncodeDate(2024, 2, 29, date));
  EXPECT_EQ(date, 45351.0);
  EXPECT_TRUE(TZozDateTime::TryEncodeDate(1, 1, 1, date));
  EXPECT_EQ(date, -693593.0);
  for (auto [y, m, d] : {std::tuple{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2024, 13, 1},
                         {2024, 4, 31}, {2024, 1, 0}}) {
    double untouched = 7;
    EXPECT_FALSE(TZozDateTime::TryEncodeDate(y, m, d, untouched)) << y << "-" << m << "-" << d;
    EXPECT_EQ(untouched, 7);
  }
  EXPECT_EQ(TZozDateTime::DayOfWeek(0), 6);        // Saturday
  EXPECT_EQ(TZozDateTime::DayOfWeek(45298.9), 0);  // 2024-01-07, a Sunday
  EXPECT_EQ(TZozDateTime::DayOfWeek(-1.5), 4);     // 1899-12-28, a Thursday
  const TZozDateParts p = TZozDateTime::DecodeDateTime(45351.75);
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 2);
  EXPECT_EQ(p.Day, 29);
  EXPECT_EQ(p.Hour, 18);
}

} }  // namespace
}  // namespace dedodiv
