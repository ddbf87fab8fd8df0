#include "spreadsheet/apivalues/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/utf.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::CurrentLocale;

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

UString Render(double v, const UString& format, const TNumberFormatWorkbook* book = nullptr) {
  return TZozNumberFormat::FormatValue(TFormatInput::FromNumber(v), format, book);
}

struct Case {
  double Value;
  const char16_t* Format;
  const char16_t* Expected;
};

void CheckCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(U8(c->Format) + " with " + std::to_string(c->Value));
    EXPECT_EQ(U8(Render(c->Value, c->Format)), U8(c->Expected));
  }
}

TEST(NumberFormatTest, SectionsAndConditionsChooseTextAndSign) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {5, u"0;0", u"5"},
      {-5, u"0;0", u"5"},
      {-5, u"0;(0)", u"(5)"},
      {0, u"0.00;;", u""},
      {-1, u"0.00;;", u""},
      {3, u"[=1]\"one\";[=2]\"two\";\"many\"", u"many"},
      {1, u"[=1]\"one\";[=2]\"two\";\"many\"", u"one"},
      {2, u"[=1]\"one\";[=2]\"two\";\"many\"", u"two"},
      {-5, u"[<0]0;0", u"5"},
      {-5, u"[<10]0;0", u"-5"},
      {-5, u"[>100]0;0", u"-5"},
      {7, u"[>100]0;0", u"7"},
      {-5, u"[>=0]0;0", u"5"},
      {-5, u"0;@", u"-5"},
      {1.5, u"@", u"1.5"},
      {-1.5, u"@;0", u"-1.5"},
      // A number that no section takes shows in General.
      {5, u"[>10]0;[>20]0", u"5"},
      {10, u"[<10]#\" Wow\"", u"10"},
      {5, u"[<10]#\" Wow\"", u"5 Wow"},
      {-10, u"[>0]0", u"-10"},
      {150, u"[>100][Red]0;[Blue]0", u"150"},
      {1, u"0;0;0;@;\"ignored\"", u"1"},
      {0, u"0;-0;\"zero\"", u"zero"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(NumberFormatTest, DigitPlaceholdersGroupingScalingAndRounding) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {0.5, u"#.##", u".5"},
      {0.5, u"0.00", u"0.50"},
      {1234567.891, u"#,##0.00", u"1,234,567.89"},
      {-1234567.891, u"#,##0.00", u"-1,234,567.89"},
      {1234567, u"0,,", u"1"},
      {1234567, u"#,##0,", u"1,235"},
      // A comma after the last whole-number placeholder scales also when
      // the decimal point follows it.
      {1234567, u"#,.#,", u"1.2"},
      {1234567, u"0,.00", u"1234.57"},
      {1234567, u"#,##0,.0", u"1,234.6"},
      {1234567, u"0.0,", u"1234.6"},
      {12345, u"0", u"12345"},
      {0.25, u"0%", u"25%"},
      {2.5, u"0", u"3"},
      {3.5, u"0", u"4"},
      {0.125, u"0.00", u"0.13"},
      {1.005, u"0.00", u"1.01"},
      {-2.5, u"0", u"-3"},
      {1.5, u"?.??", u"1.5 "},
      {12345678901234567890.0, u"0", u"12345678901234600000"},
      {-0.0, u"0", u"0"},
      {-0.0, u"0.00;(0.00)", u"0.00"},
      {-0.001, u"0", u"0"},
      {-0.001, u"0.00;(0.00)", u"(0.00)"},
      {1e-300, u"0.00", u"0.00"},
      {5e-324, u"0.0", u"0.0"},
      {1e-10, u"0.000000000000000000", u"0.000000000100000000"},
      {1234.5, u"$#,##0.00_);($#,##0.00)", u"$1,234.50 "},
      {-1234.5, u"$#,##0.00_);($#,##0.00)", u"($1,234.50)"},
      {-1234.5, u"$#,##0.00_);[Red]($#,##0.00)", u"($1,234.50)"},
      {12, u"000-00", u"000-12"},
      {5, u"\"Total: \"0", u"Total: 5"},
      {5, u"0 \"items\"", u"5 items"},
      {-3, u"0 x", u"-3 x"},
      {-3, u"x", u"3"},
      {-3, u"\"x\"", u"-x"},
      {1234, u"#,###", u"1,234"},
      {0, u"#,###", u""},
      {0, u"#", u""},
      {0, u"0", u"0"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(NumberFormatTest, ScientificNotation) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {12345, u"0.00E+00", u"1.23E+04"},
      {12345, u"0.00E-00", u"1.23E04"},
      {0.00012, u"0.00E-00", u"1.20E-04"},
      {0.00012, u"##0.0E+0", u"120.0E-6"},
      {12345, u"##0.0E+0", u"12.3E+3"},
      {1.5, u"##0.0E+0", u"1.5E+0"},
      {0, u"0.00E+00", u"0.00E+00"},
      {-12345, u"0.00E+00", u"-1.23E+04"},
      {9.999, u"0.00E+00", u"1.00E+01"},
      {999.96, u"##0.0E+0", u"1.0E+3"},
      {1e308, u"0.00E+00", u"1.00E+308"},
      {1e-300, u"0.00E+00", u"1.00E-300"},
      {12000, u"0.##E+00", u"1.2E+04"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(NumberFormatTest, HugeNumbersAreWrittenInFull) {
  CurrentLocale us(u"en-US");
  const UString text = Render(1e308, u"0");
  ASSERT_EQ(text.size(), 309u);
  EXPECT_EQ(U8(text.substr(0, 3)), "100");
  EXPECT_EQ(text.find_first_not_of(u'0', 1), UString::npos);
  EXPECT_EQ(U8(Render(1e308, u"#,##0")).size(), 309u + 102u);
  EXPECT_EQ(U8(Render(-std::numeric_limits<double>::max(), u"0")).substr(0, 16), "-179769313486232");
}

TEST(NumberFormatTest, Fractions) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {1.25, u"# ?/?", u"1 1/4"},
      {1.25, u"?/?", u"5/4"},
      {0.3, u"# ?/8", u" 2/8"},
      {3.14159, u"# ??" u"/???", u"3 16/113"},
      {1.5, u"# ??" u"/???", u"1  1/2  "},
      // No fraction to show: the "?" placeholders keep its width.
      {3, u"# ?/?", u"3    "},
      {0.9999, u"# ?/?", u"1    "},  // a whole fraction joins the whole part
      {1.95, u"# ?/?", u"2    "},
      {2, u"# ??/??", u"2      "},
      {2, u"# ?/8", u"2   "},
      {-1.25, u"# ?/?", u"-1 1/4"},
      {0.5, u"0/4", u"2/4"},
      {2.75, u"# ?/? \"in\"", u"2 3/4 in"},
      // The closest fraction, whichever way the value was computed.
      {0.3, u"?/?", u"2/7"},
      {0.1 + 0.2, u"?/?", u"2/7"},
      {0.1 + 0.2, u"# ?/?", u" 2/7"},
      {0.7, u"?/?", u"5/7"},
      {3.14159265, u"??" u"/??", u"311/99"},
      // A zero numerator without a whole part shows 0 and the fraction.
      {0, u"?/?", u"0/1"},
      {0.05, u"?/?", u"0/1"},
      {0, u"??" u"/??", u" 0/1 "},
      {0, u"?/8", u"0/8"},
      {0, u"|??/?|", u"| 0/1|"},
      // Zero shows its digit in the whole part and no fraction.
      {0, u"# ?/?", u"0    "},
      {0.02, u"# ?/8", u"0   "},
      {0, u"|#\\:#/#|", u"|0|"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// The text between the whole part and the numerator shows only beside both;
// beside a blank part it is blank too, as wide as written where "?" aligns
// the column, else taken out.
TEST(NumberFormatTest, TextBetweenTheWholePartAndTheFraction) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {0.75, u"|#\\:#/#|", u"|3/4|"},
      {1.75, u"|#\\:#/#|", u"|1:3/4|"},
      {2, u"|#\\:#/#|", u"|2|"},
      {2, u"|#\\:#/#\"z\"|", u"|2z|"},
      {0.75, u"|\"a\"#\\:#/#|", u"|a3/4|"},
      {0.75, u"# #/#", u"3/4"},
      {0.75, u"#\\:0/0", u"3/4"},
      {0.75, u"#\" x \"?/?", u"   3/4"},
      {0.75, u"|#\\:?/8|", u"| 6/8|"},
      {0.75, u"|?\\:#/#|", u"|  3/4|"},
      {2, u"|#\\:?/?|", u"|2    |"},
      {2, u"|#\\:?/?\"z\"|", u"|2    z|"},
      {2, u"|#\\:0/0|", u"|2:0/1|"},
      {2.75, u"|#\\:#/#|", u"|2:3/4|"},
      {-0.75, u"|#\\:#/#|", u"-|3/4|"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(NumberFormatTest, DatesAndTimes) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {1.5, u"[h]:mm", u"36:00"},
      {-0.5, u"[h]", u"-12"},
      {1 / 24.0 - 0.0001 / 86400, u"[h]:mm", u"1:00"},
      {2 / 24.0 - 0.0001 / 86400, u"[h]", u"2"},
      {1.5, u"[mm]:ss", u"2160:00"},
      {0.5, u"[ss]", u"43200"},
      {45000.75, u"d/m/yyyy h:mm AM/PM", u"15/3/2023 6:00 PM"},
      {45000.25, u"d/m/yyyy h:mm am/pm", u"15/3/2023 6:00 AM"},
      {45000.25, u"h:mm A/P", u"6:00 A"},
      {44927, u"mmmmm", u"J"},
      {44927, u"mmm", u"Jan"},
      {44927, u"mmmm d, yyyy", u"January 1, 2023"},
      {44927, u"dddd dd/mm/yy", u"Sunday 01/01/23"},
      {44927, u"ddd", u"Sun"},
      {0.5 + 5 / 1440.0, u"h:mm", u"12:05"},
      {0.5 + 5 / 1440.0 + 7 / 86400.0, u"mm:ss", u"05:07"},
      {44927, u"mm/dd", u"01/01"},
      {0.5000057870, u"hh:mm:ss.000", u"12:00:00.500"},
      {0.5 + 0.25 / 86400, u"mm:ss.0", u"00:00.3"},
      {-1, u"d/m/yy", u"###################"},
      {59, u"d mmmm yyyy", u"28 February 1900"},
      {60, u"d mmmm yyyy", u"29 February 1900"},  // the day the 1900 system counts
      {60.75, u"ddd d/m h:mm", u"Wed 29/2 18:00"},
      {61, u"d mmmm yyyy", u"1 March 1900"},
      {44927.5, u"yyyy-mm-dd hh:mm:ss", u"2023-01-01 12:00:00"},
      {44927, u"d \"de\" mmmm", u"1 de January"},
      {1e10, u"d/m/yyyy", u"###################"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// Serials 0 to 60 of the 1900 system show the days the date functions count:
// serial 0 is day 0 of January 1900, serial 60 the 29 February 1900 of that
// system, and the day names follow the serial as WEEKDAY does (serial 1 a
// Sunday), where the date-times would show 31 December 1899 and a Monday;
// from serial 61 on both calendars agree. The 1904 system keeps its own.
TEST(NumberFormatTest, SerialsUpToTheLeapDayShowTheSerialsOwnCalendar) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {0, u"yyyy-mm-dd", u"1900-01-00"},
      {0, u"dddd", u"Saturday"},
      {0.5, u"d mmm yyyy h:mm", u"0 Jan 1900 12:00"},
      {0.75, u"ddd h:mm AM/PM", u"Sat 6:00 PM"},
      {1, u"dddd d mmmm yyyy", u"Sunday 1 January 1900"},
      {59, u"ddd d/m", u"Tue 28/2"},
      {60, u"dddd", u"Wednesday"},
      {61, u"dddd d mmmm", u"Thursday 1 March"},
      // A time that rounds up to midnight moves to the next day and its name.
      {59 + 86399.6 / 86400, u"dddd d/m", u"Wednesday 29/2"},
      {86399.9996 / 86400, u"ddd d/m/yyyy hh:mm:ss.000", u"Sun 1/1/1900 00:00:00.000"},
      {0.5, u"[h]:mm", u"12:00"},
  };
  CheckCases(std::begin(cases), std::end(cases));

  TNumberFormatWorkbook book1904;
  book1904.OptionsDates1904 = true;
  EXPECT_EQ(U8(Render(0, u"dddd d/m/yyyy", &book1904)), "Friday 1/1/1904");
  EXPECT_EQ(U8(Render(60, u"ddd d mmmm yyyy", &book1904)), "Tue 1 March 1904");

  const UString longDate = Render(0, u"[$-F800]dddd, mmmm dd, yyyy");
  EXPECT_NE(longDate.find(u"Saturday"), UString::npos) << U8(longDate);
  EXPECT_NE(longDate.find(u"January 0"), UString::npos) << U8(longDate);
  EXPECT_NE(longDate.find(u"1900"), UString::npos) << U8(longDate);
  const UString leapDay = Render(60, u"[$-F800]dddd, mmmm dd, yyyy");
  EXPECT_NE(leapDay.find(u"Wednesday"), UString::npos) << U8(leapDay);
  EXPECT_NE(leapDay.find(u"February 29"), UString::npos) << U8(leapDay);
}

// Fractions of a second that round up to a whole second carry into the
// seconds, minutes and on, as the clock would.
TEST(NumberFormatTest, RoundedFractionsOfASecondCarry) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {0.5 + 59.9996 / 86400, u"hh:mm:ss.000", u"12:01:00.000"},
      {0.5 + 59.96 / 86400, u"hh:mm:ss.0", u"12:01:00.0"},
      {0.5 + 1.996 / 86400, u"ss.00", u"02.00"},
      {44927 + 86399.9996 / 86400, u"d/m/yyyy hh:mm:ss.000", u"2/1/2023 00:00:00.000"},
      // Without a fraction the time is rounded to the second.
      {0.5 + 45.6 / 86400, u"h:mm:ss", u"12:00:46"},
      {0.5 + (46 - 3e-6) / 86400, u"h:mm:ss", u"12:00:46"},
      {0.5 + 45.4 / 86400, u"h:mm:ss", u"12:00:45"},
      {(90 - 3e-6) / 86400, u"[mm]:ss", u"01:30"},
      {(90 - 0.4) / 86400, u"[ss]", u"90"},
      {(5400 - 0.4) / 86400, u"[h]:mm", u"1:30"},
      {44927 + 86399.6 / 86400, u"d/m/yyyy h:mm:ss", u"2/1/2023 0:00:00"},
      {59 + 86399.6 / 86400, u"d/m/yyyy", u"29/2/1900"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(NumberFormatTest, DateFlagsAndTheDateSystem) {
  CurrentLocale us(u"en-US");
  EXPECT_TRUE(TZozNumberFormat::HasDateOrTime(u"d/m/yy"));
  EXPECT_TRUE(TZozNumberFormat::HasDateOrTime(u"[h]:mm"));
  EXPECT_TRUE(TZozNumberFormat::HasDateOrTime(u"[$-F800]"));
  EXPECT_FALSE(TZozNumberFormat::HasDateOrTime(u"0.00E+00"));
  EXPECT_FALSE(TZozNumberFormat::HasDateOrTime(u"\"day\" 0"));

  TFormatOutputs o;
  TZozNumberFormat::FormatValue(TFormatInput::FromNumber(0.25), u"hh:mm", nullptr, o);
  EXPECT_FALSE(o.HasDate);
  EXPECT_TRUE(o.HasTime);

  // Negative serials are dates only in the 1904 system, shown with a sign.
  TNumberFormatWorkbook book1904;
  book1904.OptionsDates1904 = true;
  EXPECT_EQ(U8(Render(-1.5, u"d/m/yyyy h:mm", &book1904)), "-2/1/1904 12:00");
  EXPECT_EQ(U8(Render(-0.5, u"[h]", &book1904)), "-12");
  EXPECT_EQ(U8(Render(0, u"d/m/yyyy", &book1904)), "1/1/1904");

  // A date-time value becomes its serial in the workbook's date system.
  double date = 0;
  ASSERT_TRUE(TZozDateTime::TryEncodeDate(2023, 3, 15, date));
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromDateTime(date), u"0", nullptr)), "45000");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromDateTime(date), u"0", &book1904)), "43538");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromDateTime(date), u"d/m/yyyy", &book1904)),
            "15/3/2023");
  ASSERT_TRUE(TZozDateTime::TryEncodeDate(1900, 1, 1, date));
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromDateTime(date), u"0", &book1904)), "-1460");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromDateTime(date), u"0", nullptr)), "1");
}

TEST(NumberFormatTest, LongDateAndTimeTags) {
  CurrentLocale us(u"en-US");
  TFormatOutputs o;
  const UString date = TZozNumberFormat::FormatValue(TFormatInput::FromNumber(45000.75), u"[$-F800]dddd, mmmm dd, yyyy",
                                                     nullptr, o);
  EXPECT_NE(date.find(u"March"), UString::npos) << U8(date);
  EXPECT_NE(date.find(u"2023"), UString::npos) << U8(date);
  EXPECT_TRUE(o.HasDate);
  EXPECT_FALSE(o.HasTime);
  const UString time = TZozNumberFormat::FormatValue(TFormatInput::FromNumber(45000.75), u"[$-f400]h:mm:ss AM/PM",
                                                     nullptr, o);
  EXPECT_NE(time.find(u"6:00:00"), UString::npos) << U8(time);
  EXPECT_TRUE(o.HasTime);
  EXPECT_EQ(U8(Render(1e10, u"[$-F800]")), "###################");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A palette of 56 entries whose entry n is 0xFF0000nn.
class FakePalette : public TDrawingWorkbook {
 public:
  TUIColor GetColorPalette(int32_t index) const override { return TUIColor::Create(0xFF000000u + index); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }
};

TEST(NumberFormatTest, ColoursOfSections) {
  CurrentLocale us(u"en-US");
  FakePalette palette;
  TNumberFormatWorkbook book;
  book.Palette = &palette;
  const struct {
    double Value;
    const char16_t* Format;
    const TNumberFormatWorkbook* Book;
    const char* Text;
    int64_t Color;
  } cases[] = {
      {1.5, u"[Red]0.00", nullptr, "1.50", 0xFFFF0000},
      {-1.5, u"0.00;[red]-0.00", nullptr, "-1.50", 0xFFFF0000},
      {1.5, u"0.00;[Red]-0.00", nullptr, "1.50", -1},
      {1, u"[Blue][>0]0", nullptr, "1", 0xFF0000FF},
      {1, u"[GREEN]0", nullptr, "1", 0xFF008000},
      {1, u"[Color10]0", &book, "1", 0xFF00000A},
      {1, u"[Color10]0", nullptr, "1", -1},
      {1, u"[Color57]0", &book, "1", -1},
      {1, u"[Purple]0", nullptr, "1", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Format));
    TFormatOutputs o;
    EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(c.Value), c.Format, c.Book, o)), c.Text);
    EXPECT_EQ(o.Color.Value, c.Color);
  }
  // A colour already set stays when the section names none.
  TFormatOutputs o;
  o.Color = TUIColor::Create(0xFF123456);
  TZozNumberFormat::FormatValue(TFormatInput::FromNumber(1), u"0", nullptr, o);
  EXPECT_EQ(o.Color.Value, 0xFF123456);
}

TEST(NumberFormatTest, FillAndSpacingPositions) {
  CurrentLocale us(u"en-US");
  TFormatOutputs o;
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(5), u"0_)", nullptr, o)), "5 ");
  ASSERT_EQ(o.AdaptativeFormats.Separators().size(), 1u);
  EXPECT_EQ(o.AdaptativeFormats.Separators()[0].Pos(), 1);
  EXPECT_EQ(U8(o.AdaptativeFormats.Separators()[0].Char()), ")");
  EXPECT_EQ(o.AdaptativeFormats.WildcardPos(), -1);

  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(5), u"*-0", nullptr, o)), "-5");
  EXPECT_EQ(o.AdaptativeFormats.WildcardPos(), 0);
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(-5), u"*-0", nullptr, o)), "--5");
  EXPECT_EQ(o.AdaptativeFormats.WildcardPos(), 1);

  // Accounting layout: fill between the currency sign and the digits, and
  // the spaces of "?" placeholders that show no digit.
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(1234.5), u"_($* #,##0.00_)", nullptr, o)),
            " $ 1,234.50 ");
  EXPECT_EQ(o.AdaptativeFormats.WildcardPos(), 2);
  ASSERT_EQ(o.AdaptativeFormats.Separators().size(), 2u);
  EXPECT_EQ(o.AdaptativeFormats.Separators()[0].Pos(), 0);
  EXPECT_EQ(U8(o.AdaptativeFormats.Separators()[0].Char()), "(");
  EXPECT_EQ(o.AdaptativeFormats.Separators()[1].Pos(), 11);

  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(1.5), u"#,##0.0??", nullptr, o)), "1.5  ");
  ASSERT_EQ(o.AdaptativeFormats.Separators().size(), 2u);
  EXPECT_EQ(o.AdaptativeFormats.Separators()[0].Pos(), 3);
  EXPECT_EQ(U8(o.AdaptativeFormats.Separators()[0].Char()), "0");
  // Removed "#" placeholders move the positions after them back.
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(5), u"###0_)", nullptr, o)), "5 ");
  ASSERT_EQ(o.AdaptativeFormats.Separators().size(), 1u);
  EXPECT_EQ(o.AdaptativeFormats.Separators()[0].Pos(), 1);
}

TEST(NumberFormatTest, GeneralText) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {12345678901, u"", u"12345678901"},
      {123456789012, u"", u"1.23457E+11"},
      {99999997951, u"", u"99999997951"},
      {0.1 + 0.2, u"", u"0.3"},
      // Within eleven characters besides the sign: fixed notation rounded
      // to the places left, unless scientific notation keeps more digits; a
      // small number that fixed notation shows whole stays fixed.
      {1.0 / 3, u"", u"0.333333333"},
      {-2.0 / 3, u"", u"-0.666666667"},
      {1.2345678912, u"", u"1.234567891"},
      {0.000123456789, u"", u"0.000123457"},
      {0.0001234567, u"General", u"0.000123457"},
      {1e-5, u"", u"0.00001"},
      {1e-9, u"", u"0.000000001"},
      {-1e-9, u"", u"-0.000000001"},
      {1.5e-9, u"", u"1.5E-09"},
      {1e-10, u"", u"1E-10"},
      {1.23456789e-5, u"", u"1.23457E-05"},
      {99999999999.6, u"", u"1E+11"},
      {1.23456789e100, u"", u"1.2346E+100"},
      {1.23456789e-100, u"", u"1.2346E-100"},
      {-1.5, u"General", u"-1.5"},
      {-1.5, u"[Red]General", u"-1.5"},
      {1.5, u"\"x\" General", u"x 1.5"},
      {-1.5, u"\"x\" General", u"-x 1.5"},
      {5e-324, u"", u"0"},
      {1e308, u"", u"1E+308"},
  };
  CheckCases(std::begin(cases), std::end(cases));
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(std::nan("")), u"0.00")), "#NUM!");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(HUGE_VAL), u"")), "#NUM!");
  EXPECT_EQ(U8(FormatGeneralNumber(123456.789, TGeneralDigits::Create(4, 6))), "123457");
  // Separators are the current culture's.
  CurrentLocale de(u"de-DE");
  EXPECT_EQ(U8(Render(1234.5, u"")), "1234,5");
  EXPECT_EQ(U8(Render(1234.5, u"#,##0.00")), "1.234,50");
}

TEST(NumberFormatTest, TextBooleansErrorsAndWorkbookOptions) {
  CurrentLocale us(u"en-US");
  auto text = [](const UString& s, const UString& format, bool runs = false) {
    TFormatOutputs o;
    const UString r = TZozNumberFormat::FormatValue(TFormatInput::FromText(s, runs), format, nullptr, o);
    return std::make_pair(U8(r), o);
  };
  EXPECT_EQ(text(u"abc", u"0.00").first, "abc");
  EXPECT_EQ(text(u"abc", u"0;0;0;\"Name: \"@").first, "Name: abc");
  EXPECT_EQ(text(u"abc", u"\"Name: \"@").first, "Name: abc");
  EXPECT_EQ(text(u"abc", u"0;0;0;").first, "");
  EXPECT_EQ(text(u"abc", u"0;0;0;x").first, "abc");
  EXPECT_EQ(text(u"abc", u"[Red]").second.Color.Value, 0xFFFF0000);
  EXPECT_EQ(text(u"abc", u"[Red]General").second.Color.Value, 0xFFFF0000);
  EXPECT_EQ(text(u"abc", u"[Red]0").second.Color.Value, -1);
  EXPECT_EQ(text(u"abc", u"0;0;0;[Blue]@_)").second.Color.Value, 0xFF0000FF);
  // Rich text keeps its runs under "@" and loses them under a text section.
  EXPECT_TRUE(text(u"abc", u"@", true).second.KeptRuns);
  EXPECT_TRUE(text(u"abc", u"0.00", true).second.KeptRuns);
  EXPECT_FALSE(text(u"abc", u"\"Name: \"@", true).second.KeptRuns);

  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromBoolean(true), u"0.00")), "TRUE");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromBoolean(false), u"")), "FALSE");
  // A Boolean takes the text section as its text does.
  for (const auto& [format, expected] : {std::pair{u";;;\"hi\"", "hi"}, {u"0;0;0;\"is \"@", "is TRUE"},
                                         {u"@", "TRUE"}, {u";;;", ""}, {u"[Red]0", "TRUE"}})
    EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromBoolean(true), format)), expected) << U8(format);
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput(), u"0.00")), "");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromError(7), u"0.00")), "#DIV/0!");

  TNumberFormatWorkbook book;
  const struct {
    TPrintErrors Mode;
    const char* Text;
  } modes[] = {{TPrintErrors::AsDisplayed, "#DIV/0!"},
               {TPrintErrors::AsBlanks, ""},
               {TPrintErrors::AsDashes, "--"},
               {TPrintErrors::AsNA, "#N/A"}};
  for (const auto& m : modes) {
    book.PrintErrors = m.Mode;
    EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromError(7), u"0", &book)), m.Text);
  }
  book.PrintErrors = TPrintErrors::AsDashes;
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(std::nan("")), u"0", &book)), "--");
  TFormatOutputs o;
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TDedoDivFormatSettings::Invariant().Get_Format(),
                                             TFormatInput::FromError(7), u"0", &book, TGeneralDigits(), false,
                                             TZozNumberFormat::DefaultNegativeDates(), true, o)),
            "#DIV/0!");

  book.HideZeroValues = true;
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(0), u"0.00", &book)), "");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(-0.0), u"0.00", &book)), "");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(1), u"0.00", &book)), "1.00");
}

TEST(NumberFormatTest, LocaleTagsAndNativeDigits) {
  CurrentLocale us(u"en-US");
  const Case cases[] = {
      {1234.5, u"[$€-407]#,##0.00", u"€1,234.50"},
      {1234.5, u"#,##0.00 [$€-407]", u"1,234.50 €"},
      {1234.5, u"[$USD] 0", u"USD 1235"},
      {44927, u"[$-407]mmmm", u"Januar"},
      {44927, u"[$-40C]dddd", u"dimanche"},
      {123, u"[$-2000000]0", u"\u0661\u0662\u0663"},
      {123, u"[$-D000000]0.0", u"\u0e51\u0e52\u0e53.\u0e50"},
      {44927, u"[$-1B000000]d/m/yyyy", u"一/一/二〇二三"},
      {5, u"[$-x409]0", u"5"},
      {5, u"[$-1010409]0", u"5"},
  };
  CheckCases(std::begin(cases), std::end(cases));
  {
    CurrentLocale de(u"de-DE");
    // A tag changes names, never the current separators.
    EXPECT_EQ(U8(Render(1234.5, u"[$€-409]#,##0.00")), "€1.234,50");
    EXPECT_EQ(U8(Render(44927, u"[$-409]mmmm d/m")), "January 1.1");
  }
  {
    CurrentLocale ja(u"ja-JP");
    EXPECT_EQ(U8(Render(44927, u"[$-409]mmmm")), "January");
  }
  EXPECT_EQ(U8(TZozNumberFormat::GetLocaleNameFromLCID(1033)), "en-US");
  EXPECT_EQ(U8(TZozNumberFormat::GetLocaleNameFromLCID(3082)), "es-ES");
  EXPECT_EQ(U8(TZozNumberFormat::GetLocaleNameFromLCID(1025)), "ar-SA");
  EXPECT_EQ(U8(TZozNumberFormat::GetLocaleNameFromLCID(21514)), "es-US");
  EXPECT_EQ(U8(TZozNumberFormat::GetLocaleNameFromLCID(1072)), "");
  EXPECT_EQ(U8(TZozNumberFormat::GetLocaleNameFromLCID(0)), "");
}

TEST(NumberFormatTest, CultureCreatingMayReplaceTheCulture) {
  CurrentLocale us(u"en-US");
  int32_t seenCode = 0;
  UString seenName = u"unset";
  TZozNumberFormat::Set_CultureCreating([&](TCultureCreatingEventArgs& e) {
    seenCode = e.LanguageCode();
    seenName = e.LanguageName();
    TFormatSettingsRecord r = e.Culture();
    r.LongMonthNames[0] = u"Primero";
    e.Set_Culture(r);
  });
  const UString text = Render(44927, u"[$-416]mmmm");
  const UString unknown = Render(44927, u"[$-430]mmmm");
  TZozNumberFormat::Set_CultureCreating(nullptr);
  EXPECT_EQ(U8(text), "Primero");
  EXPECT_EQ(U8(unknown), "Primero");
  EXPECT_EQ(seenCode, 0x430);
  EXPECT_EQ(U8(seenName), "");
  EXPECT_EQ(U8(Render(44927, u"[$-416]mmmm")), "janeiro");
}

TEST(NumberFormatTest, MalformedCodesNeverFail) {
  CurrentLocale us(u"en-US");
  const char16_t* codes[] = {u"[", u"[$", u"[$-", u"[$-409", u"\"", u"\\", u"*", u"_", u"0\"", u"0.0E", u"0E+",
                             u"#/", u"/#", u"[h", u"[hm]", u"[>", u"[>]0", u"[<=abc]0", u"0;;;;;", u"#?/?/?",
                             u"0/0/0", u"# ?/0", u"0 1234567890123456789/0", u"y.0000", u"[$-FFFFFFFFF]0",
                             u"\"\xD83D\xDE00\"*\xD83D\xDE00_\xD83D\xDE00 0", u"@@", u"E", u"e+0", u"%%0"};
  const double values[] = {0, -1, 1.5, 1e308, -1e-308, 45000.5, std::nan(""), 1e15};
  for (const char16_t* code : codes)
    for (double v : values) {
      SCOPED_TRACE(U8(code));
      TFormatOutputs o;
      EXPECT_NO_THROW(TZozNumberFormat::FormatValue(TFormatInput::FromNumber(v), code, nullptr, o));
      EXPECT_NO_THROW(TZozNumberFormat::FormatValue(TFormatInput::FromText(u"t"), code, nullptr, o));
    }
  // Codes stitched at random from the characters formats are made of.
  const std::u16string_view alphabet = u"0#?.,;%E+-/\\\"*_@[]$<>=hHmMsSdDyYaApP: 123gG\xD83D";
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int round = 0; round < 3000; ++round) {
    UString code;
    for (uint32_t n = next() % 16; n > 0; --n) code += alphabet[next() % alphabet.size()];
    TFormatOutputs o;
    for (double v : {-1234.5678, 0.0, 0.75, 45000.5}) {
      const UString text = TZozNumberFormat::FormatValue(TFormatInput::FromNumber(v), code, nullptr, o);
      for (const TCharAndPos& sep : o.AdaptativeFormats.Separators()) {
        EXPECT_GE(sep.Pos(), 0) << U8(code);
        ASSERT_LT(sep.Pos(), static_cast<int32_t>(text.size())) << U8(code);
        EXPECT_EQ(text[static_cast<size_t>(sep.Pos())], u' ') << U8(code);
      }
      EXPECT_LT(o.AdaptativeFormats.WildcardPos(), static_cast<int32_t>(text.size())) << U8(code);
    }
  }
  EXPECT_EQ(U8(Render(5, u"[0")), "");
  EXPECT_EQ(U8(Render(5, u"0[")), "5[");
  EXPECT_EQ(U8(Render(5, u"[>]0")), "5");
}

} }  // namespace
}  // namespace dedodiv
