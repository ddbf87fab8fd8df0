#include "spreadsheet/core/date_time_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const TDateTimeStyles NoDate{DateTimeStyles::NoCurrentDateDefault};

double Date(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  double date = 0;
  EXPECT_TRUE(TZozDateTime::TryEncodeDate(y, m, d, date));
  return date + (((h * 60.0 + mi) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
}

// Invariant names and separators with the given short date pattern.
TDedoDivFormatSettings WithShortDate(const char16_t* pattern) {
  TFormatSettingsRecord r = TDedoDivFormatSettings::CreateInvariantFormat();
  r.ShortDateFormat = pattern;
  return TDedoDivFormatSettings(UString(), r);
}

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

struct FreeCase {
  const char16_t* ShortDate;
  const char16_t* Text;
  double Expected;
};

TEST(DateTimeParserTest, FreeModeReadsDatesInTheOrderOfTheShortDatePattern) {
  const FreeCase cases[] = {
      {u"dd/MM/yyyy", u"3/4/2024", Date(2024, 4, 3)},
      {u"M/d/yyyy", u"3/4/2024", Date(2024, 3, 4)},
      {u"dd/MM/yyyy", u"2024-03-04", Date(2024, 3, 4)},
      {u"M/d/yyyy", u"2024-03-04", Date(2024, 3, 4)},
      {u"yyyy/dd/MM", u"2024-03-04", Date(2024, 4, 3)},
      {u"yyyy/MM/dd", u"2024/3/4", Date(2024, 3, 4)},
      {u"dd/MM/yyyy", u"4/3/24", Date(2024, 3, 4)},
      {u"dd/MM/yyyy", u"4/3/30", Date(1930, 3, 4)},
      {u"dd/MM/yyyy", u"4/3/0024", Date(24, 3, 4)},
      {u"dd/MM/yyyy", u"2024-03-04T10:30:00Z", Date(2024, 3, 4, 10, 30)},
      {u"dd/MM/yyyy", u"2024-03-04 10:30:00 GMT", Date(2024, 3, 4, 10, 30)},
      {u"dd/MM/yyyy", u"2024-03-04T10:30:00+09:00", Date(2024, 3, 4, 10, 30)},
      {u"dd/MM/yyyy", u"Sunday, 7 January 2024", Date(2024, 1, 7)},
      {u"dd/MM/yyyy", u"7 Jan 2024", Date(2024, 1, 7)},
      {u"M/d/yyyy", u"January 7, 2024", Date(2024, 1, 7)},
      {u"M/d/yyyy", u"3/4/2024 10:30 PM", Date(2024, 3, 4, 22, 30)},
      {u"dd/MM/yyyy", u"2024年3月4日", Date(2024, 3, 4)},
      {u"M/d/yyyy", u"2024年3月4日", Date(2024, 3, 4)},
      {u"yyyy/MM/dd", u"2024年3月4日", Date(2024, 3, 4)},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(U8(c.ShortDate) + " " + U8(c.Text));
    double value = -1;
    ASSERT_TRUE(TDateTimeParser::TryParse(c.Text, WithShortDate(c.ShortDate), NoDate, value));
    EXPECT_DOUBLE_EQ(value, c.Expected);
  }
}

TEST(DateTimeParserTest, FreeModeRefusesTextsThatAreNoDate) {
  const FreeCase cases[] = {
      {u"yyyy/dd/MM", u"2024-03-15", 0},    // 15 read as the month
      {u"dd/MM/yyyy", u"Monday, 7 January 2024", 0},  // 7 January 2024 is a Sunday
      {u"dd/MM/yyyy", u"31/2/2024", 0},
      {u"dd/MM/yyyy", u"29/2/2023", 0},
      {u"dd/MM/yyyy", u"hello", 0},
      {u"dd/MM/yyyy", u"12", 0},
      {u"dd/MM/yyyy", u"25:00", 0},
      {u"dd/MM/yyyy", u"10:60", 0},
      {u"dd/MM/yyyy", u"1/2/3/4", 0},
      {u"dd/MM/yyyy", u"10:30 XM", 0},
      {u"dd/MM/yyyy", u"'", 0},
      {u"dd/MM/yyyy", u"+", 0},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(U8(c.ShortDate) + " " + U8(c.Text));
    double value = 0;
    EXPECT_FALSE(TDateTimeParser::TryParse(c.Text, WithShortDate(c.ShortDate), NoDate, value));
    try {
      TDateTimeParser::Parse(c.Text, WithShortDate(c.ShortDate), NoDate);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(U8(e.Message()), "String was not recognized as a valid DateTime.");
    }
  }
}

TEST(DateTimeParserTest, EmptyTextAndShortDatePatternWithoutDayOrMonth) {
  double value = 0;
  const TDedoDivFormatSettings dmy = WithShortDate(u"dd/MM/yyyy");
  EXPECT_FALSE(TDateTimeParser::TryParse(u"", dmy, NoDate, value));
  EXPECT_DOUBLE_EQ(value, TDateTimeParser::MinDateTime());
  EXPECT_DOUBLE_EQ(TDateTimeParser::MinDateTime(), Date(100, 1, 1));
  try {
    TDateTimeParser::Parse(u"", dmy, NoDate);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "String was not recognized as a valid DateTime.");
  }
  const std::vector<UString> patterns{u"dd/MM/yyyy"};
  EXPECT_FALSE(TDateTimeParser::TryParseExact(u"", patterns, dmy, NoDate, value));

  // A date the tables cannot read leaves the order of day and month to decide.
  const TDedoDivFormatSettings yearOnly = WithShortDate(u"yyyy");
  EXPECT_FALSE(TDateTimeParser::TryParse(u"10:30 Q", yearOnly, NoDate, value));
  EXPECT_DOUBLE_EQ(value, TDateTimeParser::MinDateTime());
  try {
    TDateTimeParser::Parse(u"10:30 Q", yearOnly, NoDate);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "Order of month and date is not defined by yyyy");
  }
  // The generic table still reads year-first dates under such a pattern.
  EXPECT_DOUBLE_EQ(TDateTimeParser::Parse(u"2024-3-4", yearOnly, NoDate), Date(2024, 3, 4));
}

TEST(DateTimeParserTest, TimesAlone) {
  const TDedoDivFormatSettings dmy = WithShortDate(u"dd/MM/yyyy");
  const struct {
    const char16_t* Text;
    double Expected;
  } cases[] = {
      {u"10:30", 0.4375},
      {u"10:30 PM", Date(1899, 12, 30, 22, 30)},
      {u"10:30 pm", Date(1899, 12, 30, 22, 30)},
      {u"12:15 AM", Date(1899, 12, 30, 0, 15)},
      {u"12:15 PM", Date(1899, 12, 30, 12, 15)},
      {u"13:00 PM", Date(1899, 12, 30, 13, 0)},
      {u"10:30:45.9996", Date(1899, 12, 30, 10, 30, 46)},
      {u"10:30:45.5", Date(1899, 12, 30, 10, 30, 45, 500)},
      {u"10:30:45.123", Date(1899, 12, 30, 10, 30, 45, 123)},
      {u"10:30:45.1239", Date(1899, 12, 30, 10, 30, 45, 123)},
      {u"3 PM", Date(1899, 12, 30, 15)},
      {u"10時30分15秒", Date(1899, 12, 30, 10, 30, 15)},
      {u"10:30 4/3/2024", Date(2024, 3, 4, 10, 30)},
      {u"\u0661\u0660:\u0663\u0660", 0.4375},  // digits of another script keep their values
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    EXPECT_DOUBLE_EQ(TDateTimeParser::Parse(c.Text, dmy, NoDate), c.Expected);
  }

  // Without NoCurrentDateDefault a time alone falls on today.
  const double today = TZozDateTime::Today();
  const double value = TDateTimeParser::Parse(u"10:30", dmy, TDateTimeStyles{});
  const double again = TZozDateTime::Today();
  EXPECT_TRUE(value == today + 0.4375 || value == again + 0.4375) << value;
}

TEST(DateTimeParserTest, PinnedLocales) {
  const auto us = TDedoDivFormatSettings::CreateForLocale(u"en-US");
  const auto de = TDedoDivFormatSettings::CreateForLocale(u"de-DE");
  const auto ja = TDedoDivFormatSettings::CreateForLocale(u"ja-JP");
  const struct {
    const TDedoDivFormatSettings* Settings;
    const char16_t* Text;
    double Expected;
  } cases[] = {
      {us.get(), u"3/4/2024", Date(2024, 3, 4)},
      {us.get(), u"3/4/2024 1:05 PM", Date(2024, 3, 4, 13, 5)},
      {us.get(), u"March 4, 2024", Date(2024, 3, 4)},
      {de.get(), u"3.4.2024", Date(2024, 4, 3)},
      {de.get(), u"03.04.2024 13:05", Date(2024, 4, 3, 13, 5)},
      {de.get(), u"3. März 2024", Date(2024, 3, 3)},
      {de.get(), u"3/4/2024", Date(2024, 4, 3)},
      {ja.get(), u"2024/3/4", Date(2024, 3, 4)},
      {ja.get(), u"2024年3月4日", Date(2024, 3, 4)},
      {ja.get(), u"2024/03/04 13:05:06", Date(2024, 3, 4, 13, 5, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Settings->Get_LocaleName()) + " " + U8(c.Text));
    double value = 0;
    ASSERT_TRUE(TDateTimeParser::TryParse(c.Text, *c.Settings, NoDate, value));
    EXPECT_DOUBLE_EQ(value, c.Expected);
  }
}

TEST(DateTimeParserTest, ExactModeTriesThePatternsInOrder) {
  const TDedoDivFormatSettings inv = WithShortDate(u"MM/dd/yyyy");
  double value = 0;
  const std::vector<UString> dmy{u"dd/MM/yyyy"};
  EXPECT_FALSE(TDateTimeParser::TryParseExact(u"5/03/2024", dmy, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, TDateTimeParser::MinDateTime());
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"05/03/2024", dmy, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 3, 5));
  // The exact date separator is the locale's.
  EXPECT_FALSE(TDateTimeParser::TryParseExact(u"05-03-2024", dmy, inv, NoDate, value));

  // The first pattern that matches wins; blank patterns are skipped.
  const std::vector<UString> both{u"  ", u"MM/dd/yyyy", u"dd/MM/yyyy"};
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"05/03/2024", both, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 5, 3));
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"25/03/2024", both, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 3, 25));

  const std::vector<UString> times{u"h:mm tt", u"HH:mm"};
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"1:05 PM", times, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(1899, 12, 30, 13, 5));
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"13:05", times, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(1899, 12, 30, 13, 5));
  EXPECT_FALSE(TDateTimeParser::TryParseExact(u"13:05 PM", times, inv, NoDate, value));

  const std::vector<UString> names{u"dddd, d MMMM yyyy", u"'Q'yyyy"};
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"Sunday, 7 January 2024", names, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 1, 7));
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"Q2024", names, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 1, 1));
  EXPECT_FALSE(TDateTimeParser::TryParseExact(u"Q2024 ", names, inv, NoDate, value));
  const TDateTimeStyles trailing{DateTimeStyles::NoCurrentDateDefault, DateTimeStyles::AllowTrailingWhite};
  EXPECT_TRUE(TDateTimeParser::TryParseExact(u"Q2024 ", names, inv, trailing, value));
}

TEST(DateTimeParserTest, MalformedPatternsAndTextNeverReadPastTheEnd) {
  const TDedoDivFormatSettings inv = WithShortDate(u"MM/dd/yyyy");
  const std::vector<UString> patterns{u"'abc", u"\\", u"yyyy\\", u"\"x", u"zzz", u"K", u"G", u"%", u"ffffffff",
                                      u"yyyy-MM-ddTHH:mm:ss.fffK", u"H:mm zzz"};
  const UString texts[] = {u"a", u"abcd", u"2024-01-02T03:04:05.123+09", u"2024-01-02T03:04:05.123+", u"+",
                           u"1:05 +09:", u"\\", u"G", u"1", u"123456789"};
  for (const UString& t : texts) {
    double value = 0;
    TDateTimeParser::TryParseExact(t, patterns, inv, NoDate, value);
    TDateTimeParser::TryParse(t, inv, NoDate, value);
  }
  double value = 0;
  const std::vector<UString> iso{u"yyyy-MM-ddTHH:mm:ss.fffK"};
  ASSERT_TRUE(TDateTimeParser::TryParseExact(u"2024-01-02T03:04:05.123+09:00", iso, inv, NoDate, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 1, 2, 3, 4, 5, 123));
  EXPECT_FALSE(TDateTimeParser::TryParseExact(u"2024-01-02T03:04:05.123+09", iso, inv, NoDate, value));
}

} }  // namespace
}  // namespace dedodiv
