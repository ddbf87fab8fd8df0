#include "spreadsheet/values/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/utf.h"
#include "spreadsheet/api/core_excel_file.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace {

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
      {5, u"[>10]0;[>20]0", u"###################"},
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
      {12000, u"0.##E+00", u"1.20E+04"},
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
      {3, u"# ?/?", u"3  "},
      {0.9999, u"# ?/?", u" 1/1"},
      {-1.25, u"# ?/?", u"-1 1/4"},
      {0.5, u"0/4", u"2/4"},
      {2.75, u"# ?/? \"in\"", u"2 3/4 in"},
  };
  CheckCases(std::begin(cases), std::end(cases));
  // Zero shows its digit and no fraction.
  const UString zero = Render(0, u"# ?/?");
  EXPECT_NE(zero.find(u'0'), UString::npos) << U8(zero);
  EXPECT_EQ(zero.find(u'/'), UString::npos) << U8(zero);
}

}  // namespace
}  // namespace dedodiv
