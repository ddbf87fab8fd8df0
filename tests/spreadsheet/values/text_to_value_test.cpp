#include "spreadsheet/values/text_to_value.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/date_time_parser.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::CurrentLocale;

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

// "." decimal, "," thousands, "$" before the number, "/" and ":" separators.
TFormatSettingsRecord Dollars(uint8_t currencyFormat = 0) {
  TFormatSettingsRecord r = TDedoDivFormatSettings::CreateInvariantFormat();
  r.DecimalSeparator = u'.';
  r.ThousandSeparator = u',';
  r.CurrencyString = u"$";
  r.CurrencyFormat = currencyFormat;
  r.DateSeparator = u'/';
  r.TimeSeparator = u':';
  return r;
}

double Date(int y, int m, int d, int h = 0, int mi = 0) {
  double date = 0;
  EXPECT_TRUE(TZozDateTime::TryEncodeDate(y, m, d, date));
  return date + (h * 60.0 + mi) / 1440.0;
}

TEST(TextToValueTest, NumbersWithTheirSigns) {
  const struct {
    const char16_t* Text;
    bool Ok;
    double Value;
    TNumberFormat Signs;  // percent, currency, parentheses, exponent
  } cases[] = {
      {u"(1,234.50)", true, -1234.5, {false, false, true, false}},
      {u"(abc)", false, 0, {}},
      {u"50%", true, 0.5, {true, false, false, false}},
      {u"%50", true, 0.5, {true, false, false, false}},
      {u"%", false, 0, {true, false, false, false}},
      {u"$1,234", true, 1234, {false, true, false, false}},
      {u"-$5", true, -5, {false, true, false, false}},
      {u"($5)", true, -5, {false, true, true, false}},
      {u"5$", false, 0, {}},
      {u"  12.5  ", true, 12.5, {}},
      {u"- 5", true, -5, {}},
      {u"1e3", true, 1000, {false, false, false, true}},
      {u"1E-3", true, 0.001, {false, false, false, true}},
      {u".", false, 0, {}},
      {u"1,23", false, 0, {}},
      {u"12,34,567", false, 0, {}},
      {u"1,2345", false, 0, {}},
      {u"12,345,678", true, 12345678, {}},
      {u"1,234.5", true, 1234.5, {}},
      {u"(50%)", true, -0.5, {true, false, true, false}},
      {u"", false, 0, {}},
      {u"abc", false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    double value = -99;
    TNumberFormat signs;
    EXPECT_EQ(ConvertToNumber(c.Text, Dollars(), value, signs), c.Ok);
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(value, c.Value);
    }
    EXPECT_EQ(signs.HasPercent, c.Signs.HasPercent);
    EXPECT_EQ(signs.HasCurrency, c.Signs.HasCurrency);
    EXPECT_EQ(signs.HasNegParent, c.Signs.HasNegParent);
    EXPECT_EQ(signs.HasExp, c.Signs.HasExp);
  }
  double value = 0;
  TNumberFormat signs;
  ASSERT_TRUE(ConvertToNumber(u"5$", Dollars(1), value, signs));
  EXPECT_DOUBLE_EQ(value, 5);
  EXPECT_TRUE(signs.HasCurrency);
  ASSERT_TRUE(ConvertToNumber(u"(5 $)", Dollars(3), value, signs));
  EXPECT_DOUBLE_EQ(value, -5);
  EXPECT_TRUE(signs.HasCurrency && signs.HasNegParent);
}

TEST(TextToValueTest, MixedFractions) {
  struct Case {
    const char16_t* Text;
    bool Ok;
    double Value;
  } const cases[] = {
      {u"1 1/2", true, 1.5},   {u"-1 1/2", true, -1.5}, {u"0 1/2", true, 0.5},   {u"1  1/2", true, 1.5},
      {u"1 3/2", true, 2.5},   {u" 12 1/4 ", true, 12.25}, {u"1 0/7", true, 1},  {u"1 1/0", false, 0},
      {u"1/2", false, 0},      {u"1 1/2%", false, 0},   {u"1 1.5/2", false, 0},  {u"1 1/2x", false, 0},
      {u"1 /2", false, 0},     {u"1 1/", false, 0},     {u"- 1 1/2", false, 0},  {u"", false, 0},
      {u"1-1/2", false, 0},    {u"$1 1/2", false, 0},
  };
  for (const Case& c : cases) {
    double v = -7;
    EXPECT_EQ(ConvertMixedFraction(c.Text, v), c.Ok) << U8(c.Text);
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << U8(c.Text);
    }
  }
}

TEST(TextToValueTest, ThousandsSeparatorsStandInGroups) {
  const TFormatSettingsRecord r = Dollars();
  for (const char16_t* ok : {u"", u"1,234", u"1,234.5", u"12,345,678", u"  1,234  "})
    EXPECT_TRUE(HasCorrectGroups(ok, r)) << U8(ok);
  for (const char16_t* bad : {u"1,23", u"1,23,456", u"1,,234"}) EXPECT_FALSE(HasCorrectGroups(bad, r)) << U8(bad);
}

TEST(TextToValueTest, CulturesReadTheirOwnSeparators) {
  double value = 0;
  {
    CurrentLocale de(u"de-DE");
    ASSERT_TRUE(ConvertToNumber(u"1.234,5", CultureInfo::CurrentCulture, value));
    EXPECT_DOUBLE_EQ(value, 1234.5);
    EXPECT_FALSE(ConvertToNumber(u"1,234.5", CultureInfo::CurrentCulture, value));
    ASSERT_TRUE(ConvertToNumber(u"1,234.5", CultureInfo::InvariantCulture, value));
    EXPECT_DOUBLE_EQ(value, 1234.5);
    TNumberFormat signs;
    ASSERT_TRUE(ConvertToNumber(u"12,50 €", CultureInfo::CurrentCulture, value, signs));
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_TRUE(signs.HasCurrency);
  }
  {
    CurrentLocale us(u"en-US");
    TNumberFormat signs;
    ASSERT_TRUE(ConvertToNumber(u"$1,234.50", CultureInfo::CurrentCulture, value, signs));
    EXPECT_DOUBLE_EQ(value, 1234.5);
    EXPECT_TRUE(signs.HasCurrency);
  }
}

TEST(TextToValueTest, DatesAndElapsedTimes) {
  CurrentLocale us(u"en-US");
  double value = 0;
  EXPECT_FALSE(ConvertDateToNumber(u"2020", false, value));
  EXPECT_FALSE(ConvertDateToNumber(u"1.5", false, value));
  EXPECT_FALSE(ConvertDateToNumber(u"", false, value));
  EXPECT_DOUBLE_EQ(value, TDateTimeParser::MinDateTime());
  ASSERT_TRUE(ConvertDateToNumber(u"3/4/2024", false, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 3, 4));
  ASSERT_TRUE(ConvertDateToNumber(u"3/4/2024 1:05 PM", true, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 3, 4, 13, 5));
  // A year without a serial number is no date.
  EXPECT_FALSE(ConvertDateToNumber(u"4/3/0024", false, value));
  // A year and a month alone are none either; with the day they are one.
  EXPECT_FALSE(ConvertDateToNumber(u"2019/01", false, value));
  ASSERT_TRUE(ConvertDateToNumber(u"2019/01/18", false, value));
  EXPECT_DOUBLE_EQ(value, Date(2019, 1, 18));

  ASSERT_TRUE(ConvertDateToNumber(u"25:30", false, value));
  EXPECT_DOUBLE_EQ(TZozDateTime::ToOADate(value, false), 1.0625);
  ASSERT_TRUE(ConvertDateToNumber(u"1:30.5", false, value));
  EXPECT_NEAR(TZozDateTime::ToOADate(value, false), (60 + 30.5) / 86400, 1e-12);
  ASSERT_TRUE(ConvertDateToNumber(u"100:00:30", false, value));
  EXPECT_NEAR(TZozDateTime::ToOADate(value, false), 100 / 24.0 + 30 / 86400.0, 1e-12);
  EXPECT_FALSE(ConvertDateToNumber(u"10000:00", false, value));
  EXPECT_FALSE(ConvertDateToNumber(u"007:00", false, value));
  EXPECT_FALSE(ConvertDateToNumber(u":30", false, value));
  EXPECT_FALSE(ConvertDateToNumber(u"25:.5", false, value));
  EXPECT_FALSE(ConvertDateToNumber(u"9999:60000", false, value));

  const std::vector<UString> patterns{u"dd/MM/yyyy"};
  EXPECT_FALSE(ConvertDateToNumber(u"", patterns, false, value));
  ASSERT_TRUE(ConvertDateToNumber(u"05/03/2024", patterns, false, value));
  EXPECT_DOUBLE_EQ(value, Date(2024, 3, 5));
  EXPECT_FALSE(ConvertDateToNumber(u"25:30", patterns, false, value));
}

TEST(TextToValueTest, DatesInPinnedCultures) {
  const struct {
    const char16_t* Locale;
    const char16_t* Text;
    bool Ok;
    double Expected;
  } cases[] = {
      {u"de-DE", u"3.4.2024", true, Date(2024, 4, 3)},
      {u"de-DE", u"25:30", true, 2.0625},
      {u"ja-JP", u"2024/3/4", true, Date(2024, 3, 4)},
      {u"ja-JP", u"2024年3月4日", true, Date(2024, 3, 4)},
      {u"en-US", u"March 4, 2024", true, Date(2024, 3, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Locale) + " " + U8(c.Text));
    CurrentLocale pinned(c.Locale);
    double value = 0;
    ASSERT_EQ(ConvertDateToNumber(c.Text, false, value), c.Ok);
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(value, c.Expected);
    }
  }
  CurrentLocale de(u"de-DE");
  // "." is the date separator: 1.5 is no plain number but the first of May.
  EXPECT_FALSE(IsNumber(u"1.5"));
  double value = 0;
  ASSERT_TRUE(ConvertDateToNumber(u"1.5", false, value));
  EXPECT_EQ(TZozDateTime::DecodeDateTime(value).Month, 5);
  EXPECT_EQ(TZozDateTime::DecodeDateTime(value).Day, 1);
  EXPECT_TRUE(IsNumber(u"1,5"));
  CurrentLocale us(u"en-US");
  EXPECT_TRUE(IsNumber(u"1.5"));
  EXPECT_TRUE(IsNumber(u""));
  EXPECT_FALSE(IsNumber(u"1-5"));
}

TEST(TextToValueTest, ElapsedTimeParts) {
  CurrentLocale us(u"en-US");
  int64_t whole = 0;
  EXPECT_TRUE(CalcWithoutDecimals(u"07", whole));
  EXPECT_EQ(whole, 7);
  EXPECT_FALSE(CalcWithoutDecimals(u"007", whole));
  EXPECT_FALSE(CalcWithoutDecimals(u"x", whole));
  double d = -1;
  EXPECT_TRUE(CalcWithDecimals(u"", d));
  EXPECT_EQ(d, 0);
  EXPECT_TRUE(CalcWithDecimals(u"0.5", d));
  EXPECT_EQ(d, 0.5);
  EXPECT_FALSE(CalcWithDecimals(u".5", d));
  EXPECT_FALSE(CalcWithDecimals(u"00.5", d));
  EXPECT_TRUE(CalcWithDecimals(u"30.25", d));
  EXPECT_EQ(d, 30.25);
  double value = 7;
  bool ok = false;
  CheckElapsedTime(u"x:10", value, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, 7);
}

} }  // namespace
}  // namespace dedodiv
