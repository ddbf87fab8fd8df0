// Number text of the library under a comma-decimal process locale: every
// text must stay what the format settings say, never what printf would make.

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/utf.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/string_format.h"
#include "support/c_locale.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }
constexpr auto Inv = CultureInfo::InvariantCulture;

TEST(LocaleIndependenceTest, NumberTextIgnoresTheProcessLocale) {
  ::testing_support::ScopedCLocale de("de_DE.UTF-8");
  ASSERT_TRUE(de.Active());
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale did not take effect";

  const TNumberChars inv;
  struct Case {
    double value;
    const char16_t* pattern;
    const char* expected;
  } cases[] = {
      {1.5, u"", "1.5"},
      {1234.5, u"#,##0.00", "1,234.50"},
      {-1234.5678, u"0.000", "-1234.568"},
      {1.5, u"0.00E+00", "1.50E+00"},
      {0.000123, u"#.##E-0", "1.23E-4"},
      {123456789.0, u"#,##0", "123,456,789"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(FormatFloatPattern(c.value, c.pattern, inv)), c.expected) << U8(c.pattern);

  EXPECT_EQ(U8(Convert::ToString(1.5, Inv)), "1.5");
  EXPECT_EQ(U8(Convert::ToString(2.5e-7, Inv)), "2.5E-07");
  EXPECT_EQ(U8(Convert::ToStringRoundtrip(0.1 + 0.2, Inv)), "0.30000000000000004");
  EXPECT_EQ(U8(FloatToStrGeneralText(1234.5678, 15, 0, inv)), "1234.5678");
  EXPECT_EQ(U8(StringFormatInvariant(u"{0:0.00} and {1}", {1.5, 2.25})), "1.50 and 2.25");
  EXPECT_EQ(Convert::ToDouble(u"1.5", Inv), 1.5);
}

} }  // namespace
}  // namespace dedodiv
