#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/string_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }
constexpr auto Inv = CultureInfo::InvariantCulture;

TEST(ConvertTest, NumberText) {
  EXPECT_EQ(U8(Convert::ToString(1234.5, Inv)), "1234.5");
  EXPECT_EQ(U8(Convert::ToString(0.0, Inv)), "0");
  EXPECT_EQ(U8(Convert::ToString(0.001, Inv)), "1E-03");  // the bound is exclusive
  EXPECT_EQ(U8(Convert::ToString(0.0011, Inv)), "0.0011");
  EXPECT_EQ(U8(Convert::ToString(1e14, Inv)), "1E+14");
  EXPECT_EQ(U8(Convert::ToString(-123456789012345.0, Inv)), "-1.23456789012345E+14");
  EXPECT_EQ(U8(Convert::ToString(0.1 + 0.2, Inv)), "0.3");
  EXPECT_EQ(U8(Convert::ToString(2.5e-7, Inv)), "2.5E-07");
  EXPECT_EQ(U8(Convert::ToString(int32_t{-5}, Inv)), "-5");
  EXPECT_EQ(U8(Convert::ToString(int64_t{9000000000}, Inv)), "9000000000");

  EXPECT_EQ(U8(Convert::ToStringRoundtrip(0.1 + 0.2, Inv)), "0.30000000000000004");
  EXPECT_EQ(U8(Convert::ToStringRoundtrip(1234.5, Inv)), "1234.5");
  EXPECT_EQ(U8(Convert::ToStringRoundtrip(1.0 / 3e20, Inv)), "3.3333333333333333E-21");
  for (double x : {1.0 / 3, 2.0 / 3e-9, 123456.789e200, -4.9e-324, 0.1 + 0.7}) {
    EXPECT_EQ(Convert::ToDouble(Convert::ToStringRoundtrip(x, Inv), Inv), x) << x;
  }
}

TEST(ConvertTest, NumberPatterns) {
  const TNumberChars inv;
  const TNumberChars comma{u',', u'.'};
  struct Case { double x; const char16_t* pattern; const char* expected; };
  const Case cases[] = {
      {1234.567, u"0.00", "1234.57"},
      {1234.567, u"#,##0.0", "1,234.6"},
      {0.5, u"#.##", ".5"},
      {5, u"0.##", "5"},
      {-5, u"0.0;(0.0)", "(5.0)"},
      {0, u"0.0;(0.0);\"zero\"", "zero"},
      {-0.001, u"0.00", "0.00"},
      {12345, u"0.00E+00", "1.23E+04"},
      {0.00012, u"0.0E-00", "1.2E-04"},
      {12345, u"0.0E-00", "1.2E04"},
      {7, u"'#'000", "#007"},
      {1234567.891, u"", "1234567.891"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(FormatFloatPattern(c.x, c.pattern, inv)), c.expected) << U8(c.pattern);
  EXPECT_EQ(U8(FormatFloatPattern(1234.5, u"#,##0.00", comma)), "1.234,50");
  EXPECT_EQ(U8(FormatFloatPattern(std::numeric_limits<double>::infinity(), u"0", inv)), "INF");
}

TEST(ConvertTest, ScientificPatternsWithManyDecimalsKeepEveryDigit) {
  // More digits than a fixed buffer holds: the text must still be whole.
  const TNumberChars inv;
  const UString zeros(70, u'0');
  EXPECT_EQ(U8(FormatFloatPattern(1.5, u"0." + zeros + u"E+0", inv)), "1.5" + std::string(69, '0') + "E+0");
  EXPECT_EQ(U8(FormatFloatPattern(-2.0, u"0." + UString(400, u'#') + u"E-00", inv)), "-2E00");
  EXPECT_EQ(U8(StringFormatInvariant(u"{0:0." + zeros + u"E+0}", {1.5})), "1.5" + std::string(69, '0') + "E+0");
  EXPECT_EQ(U8(FormatFloatPattern(1e300, u"0." + UString(30, u'0'), inv)).size(), 301u + 31u);
}

TEST(ConvertTest, ParsingNumbers) {
  EXPECT_EQ(Convert::ToDouble(u" -1.5e3 ", Inv), -1500);
  EXPECT_EQ(Convert::ToDouble(u".5", Inv), 0.5);
  EXPECT_EQ(Convert::ToDouble(u"1e-400", Inv), 0);
  for (const char16_t* bad : {u"", u"abc", u"1,5", u"1.2.3", u"1e", u"1e400", u"--1", u"."})
    EXPECT_THROW(Convert::ToDouble(bad, Inv), EConvertError) << U8(bad);

  EXPECT_EQ(Convert::ToInt32(u"-2147483648", Inv), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Convert::ToInt32(u"$FF", Inv), 255);
  EXPECT_EQ(Convert::ToInt32(u"$FFFFFFFF", Inv), -1);
  EXPECT_EQ(Convert::ToInt64(u"-9223372036854775808"), std::numeric_limits<int64_t>::min());
  for (const char16_t* bad : {u"2147483648", u"1.0", u"$", u"$G", u"", u"12a"})
    EXPECT_THROW(Convert::ToInt32(bad, Inv), EConvertError) << U8(bad);
  EXPECT_THROW(Convert::ToInt64(u"9223372036854775808"), EConvertError);
  // Each limit itself, blanks around, and one past each limit (a product
  // or sum past 64 bits among them).
  EXPECT_EQ(Convert::ToInt64(u"9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Convert::ToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(Convert::ToInt32(u" \t12\r\n", Inv), 12);
  EXPECT_EQ(Convert::ToInt32(u"+007", Inv), 7);
  for (const char16_t* bad : {u"-2147483649", u"$100000000", u"99999999999", u" ", u"1 2"})
    EXPECT_THROW(Convert::ToInt32(bad, Inv), EConvertError) << U8(bad);
  for (const char16_t* bad : {u"18446744073709551616", u"-9223372036854775809", u"$10000000000000000",
                              u"184467440737095516150"})
    EXPECT_THROW(Convert::ToInt64(bad), EConvertError) << U8(bad);
  EXPECT_EQ(ZozMisc::HexToNumber(u"7fffffff"), 2147483647);
  int32_t i = 0;
  EXPECT_FALSE(ZozMisc::TryParse(u"x", i));
  EXPECT_TRUE(TryParse(u"42", NumberStyles::Any, Inv, i));
  EXPECT_EQ(i, 42);

  EXPECT_EQ(Convert::ToInt32(2.5), 2);
  EXPECT_EQ(Convert::ToInt32(3.5), 4);
  EXPECT_EQ(Convert::ToInt32(-2147483648.4), std::numeric_limits<int32_t>::min());
  EXPECT_THROW(Convert::ToInt32(2147483647.5), ERangeError);
  EXPECT_THROW(Convert::ToInt32(std::nan("")), ERangeError);
  EXPECT_THROW(Convert::ToInt64(9.3e18), ERangeError);
  EXPECT_EQ(ZozMisc::DecimalFromOACurrency(12345), 1.2345);
}

TEST(ConvertTest, ThousandsSeparators) {
  EXPECT_EQ(U8(RemoveThousands(u',', u'.', u"1,234,567.89")), "1234567.89");
  EXPECT_EQ(U8(RemoveThousands(u',', u'.', u"1,234567.8")), "1234567.8");
  EXPECT_EQ(U8(RemoveThousands(u',', u'.', u"12,34.5")), "12,34.5");
  EXPECT_EQ(U8(RemoveThousands(u',', u'.', u",123.4")), ",123.4");
  EXPECT_EQ(U8(RemoveThousands(u',', u'.', u"")), "");

  const TFormatSettingsRecord& inv = TDedoDivFormatSettings::Invariant().Get_Format();
  TFormatSettingsRecord comma = inv;
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u'.';
  double x = 0;
  EXPECT_FALSE(TryParse(u"1,234.5", NumberStyles::Any, Inv, x));
  EXPECT_TRUE(TryStrToFloatEx(u"1,234.5", x, inv));
  EXPECT_EQ(x, 1234.5);
  EXPECT_FALSE(TryStrToFloatEx(u"12,34.5", x, inv));
  EXPECT_TRUE(TryStrToFloatEx(u"1.234,5", x, comma));
  EXPECT_EQ(x, 1234.5);
}

TEST(ConvertTest, CultureChoosesTheSeparatorsOfTheFormatSettings) {
  const testing_support::CurrentLocale german(u"de-DE");
  constexpr auto Cur = CultureInfo::CurrentCulture;
  EXPECT_EQ(U8(Convert::ToString(1234.5, Cur)), "1234,5");
  EXPECT_EQ(U8(Convert::ToString(1234.5, Inv)), "1234.5");
  EXPECT_EQ(U8(FormatFloatCulture(1234.5, u"#,##0.00", Cur)), "1.234,50");
  EXPECT_EQ(U8(FormatFloatCulture(1234.5, u"#,##0.00", Inv)), "1,234.50");
  EXPECT_EQ(Convert::ToDouble(u"1234,5", Cur), 1234.5);
  EXPECT_THROW(Convert::ToDouble(u"1234,5", Inv), EConvertError);

  double x = 0;
  EXPECT_FALSE(TryParse(u"1.234,5", NumberStyles::Any, Cur, x));
  EXPECT_TRUE(TryStrToFloatEx(u"1.234,5", x, TDedoDivFormatSettings::Current().Get_Format()));
  EXPECT_EQ(x, 1234.5);
}

TEST(ConvertTest, DateTexts) {
  testing_support::CurrentLocale de(u"de-DE");
  // The culture decides the order of day and month; a time alone is on day 0.
  EXPECT_DOUBLE_EQ(Convert::ToDateTime(u"3/4/2024", Inv), 45355.0);
  EXPECT_DOUBLE_EQ(Convert::ToDateTime(u"3/4/2024", CultureInfo::CurrentCulture), 45385.0);
  EXPECT_DOUBLE_EQ(Convert::ToDateTime(u"10:30", Inv), 0.4375);
  try {
    Convert::ToDateTime(u"no date", Inv);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "String was not recognized as a valid DateTime.");
  }

  double dt = 0;
  EXPECT_TRUE(Convert::TryToDateTimeCurrentCulture(u"03.04.2024 10:30", dt));
  EXPECT_DOUBLE_EQ(dt, 45385.4375);
  EXPECT_FALSE(Convert::TryToDateTimeCurrentCulture(u"31.02.2024", dt));
  const std::vector<UString> formats{u"dd.MM.yyyy", u"HH:mm"};
  EXPECT_TRUE(Convert::TryToDateTimeCurrentCultureExact(u"10:30", formats, dt));
  EXPECT_DOUBLE_EQ(dt, 0.4375);
  EXPECT_FALSE(Convert::TryToDateTimeCurrentCultureExact(u"3.4.2024", formats, dt));
}

TEST(ConvertTest, IsoDateTexts) {
  const struct {
    const char16_t* Text;
    double Expected;
  } cases[] = {
      {u"2024-01-02", 45293.0},
      {u"2024-01-02T06:00", 45293.25},
      {u"2024-01-02T06:00:00Z", 45293.25},
      {u"2024-01-02T06:00:00+09:00", 45293.25},
      {u"2024-01-02T06:00:00.5", 45293.25 + 0.5 / 86400},
      {u"2024-01-02T06:00:00.1234567Z", 45293.25 + 0.123 / 86400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    EXPECT_NEAR(Convert::ToISODateTime(c.Text), c.Expected, 1e-9);
  }
  for (const char16_t* bad : {u"2024/01/02", u"", u"2024-1-2", u"2024-01-02T06", u"2024-01-02 06:00"}) {
    SCOPED_TRACE(U8(bad));
    try {
      Convert::ToISODateTime(bad);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), "Exception");
      EXPECT_EQ(U8(e.Message()), "Can't parse the ISO8601 Date \"" + U8(bad) + "\"");
    }
  }
}

TEST(ConvertTest, ShortDateAndTimeStringsAndRegionalSettings) {
  const double dt = 45385.0 + (13 * 60 + 5) / 1440.0;  // 2024-04-03 13:05
  TFormatSettingsRecord r = TDedoDivFormatSettings::CreateInvariantFormat();
  EXPECT_EQ(U8(ToShortDateString(dt, r)), "04/03/2024");
  EXPECT_EQ(U8(ToShortTimeString(dt, r)), "13:05");
  r.ShortDateFormat = u"d/M/yy";
  r.DateSeparator = u'.';
  r.ShortTimeFormat = u"h:nn AMPM";
  r.TimeSeparator = u'-';
  EXPECT_EQ(U8(ToShortDateString(dt, r)), "3.4.24");
  EXPECT_EQ(U8(ToShortTimeString(dt, r)), "1-05 PM");
  EXPECT_EQ(U8(ToShortTimeString(45385.0, r)), "12-00 AM");
  EXPECT_EQ(U8(FormatDateTimePattern(u"dddd d mmmm yyyy \"at\" hh:mm:ss.zzz", dt, r)),
            "Wednesday 3 April 2024 at 13-05-00.000");

  testing_support::CurrentLocale de(u"de-DE");
  EXPECT_EQ(TRegionalSettings::GetSettings(CultureInfo::CurrentCulture).Fmt.DecimalSeparator, u',');
  EXPECT_EQ(TRegionalSettings::GetSettings(Inv).Fmt.DecimalSeparator, u'.');
  EXPECT_EQ(U8(ToShortDateString(dt, TRegionalSettings::CurrentCulture().Fmt)), "03.04.2024");
}

} }  // namespace
}  // namespace dedodiv
