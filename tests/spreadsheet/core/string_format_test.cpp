#include "spreadsheet/core/string_format.h"

#include <gtest/gtest.h>

#include "platform/utf.h"
#include "spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

struct Named {
  const char* ClassName() const { return "TNamed"; }
};

using testing_support::CurrentLocale;

TEST(StringFormatTest, PlaceholderRules) {
  const CurrentLocale invariant(u"");
  struct Case { const char16_t* fmt; FmtArgs args; const char* expected; };
  const Case cases[] = {
      {u"{0} of {1}", {3, u"x"}, "3 of x"},
      {u"{{0}}", {1}, "{0}"},
      {u"a}}b", {}, "a}b"},
      {u"a}}}b", {}, "a}b"},
      {u"{2}", {1, 2}, "{2}"},
      {u"{0}", {}, "{0}"},
      {u"{x}", {1}, "x}"},
      {u"{}", {1}, "}"},
      {u"{x}", {}, "{x}"},
      {u"{}", {}, "{}"},
      {u"a{{", {}, "a{"},
      {u"a{", {1}, "a"},               // a lone brace at the end is dropped
      {u"{0", {1}, "0"},                // the last character is never a digit
      {u"{0:X4}", {255}, "00FF"},
      {u"{0:x}", {255}, "ff"},
      {u"{0:X}", {-1}, "FFFFFFFF"},
      {u"{0:N2}", {5}, "5"},
      {u"{0:X4", {255}, "0:X4"},        // no closing brace: the brace is dropped
      {u"{1000}", {1}, "{1000}"},       // index too large
      {u"{0}{1}{0}", {u"a", u"b"}, "aba"},
      {u"{0} {1} {2} {3}", {true, 'c', u'\u00e9', TCurrency{12345000}}, "TRUE c \xC3\xA9 1234.5"},
      {u"{0}|{1}", {int64_t{-9000000000}, uint64_t{18446744073709551615u}}, "-9000000000|18446744073709551615"},
      {u"{0}[{1}]", {&static_cast<const Named&>(Named{}), FmtArg::NoText()}, "TNamed[]"},
      {u"{0}", {std::string("\xE6\x97\xA5")}, "\xE6\x97\xA5"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(StringFormat(c.fmt, c.args)), c.expected) << U8(c.fmt);
}

TEST(StringFormatTest, FloatsUseThePatternOfThePlaceholder) {
  EXPECT_EQ(U8(StringFormatInvariant(u"{0}", {1234.5})), "1234.5");
  EXPECT_EQ(U8(StringFormatInvariant(u"{0:0.00}", {2.5})), "2.50");
  EXPECT_EQ(U8(StringFormatInvariant(u"{0:#,##0}", {1234567.0})), "1,234,567");
  EXPECT_EQ(U8(StringFormatInvariant(u"{0}", {0.1 + 0.2})), "0.3");
}

TEST(StringFormatTest, NumbersTakeTheSeparatorsOfTheirSettings) {
  const CurrentLocale german(u"de-DE");
  struct Case { UString text; const char* expected; };
  const Case cases[] = {
      {StringFormat(u"{0}", {1234.5}), "1234,5"},
      {StringFormat(u"{0:#,##0.00}", {1234.5}), "1.234,50"},
      {StringFormat(u"{0}", {TCurrency{12345000}}), "1234,5"},
      {StringFormatInvariant(u"{0}", {1234.5}), "1234.5"},
      {StringFormatInvariant(u"{0:#,##0.00}", {1234.5}), "1,234.50"},
      {StringFormatInvariant(u"{0}", {TCurrency{12345000}}), "1234.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(c.text), c.expected);
}

TEST(StringFormatTest, FormatInt) {
  EXPECT_EQ(U8(FormatInt(u"", -12)), "-12");
  EXPECT_EQ(U8(FormatInt(u"X2", 10)), "0A");
  EXPECT_EQ(U8(FormatInt(u"Xq", 10)), "A");
  EXPECT_EQ(U8(FormatInt(u"x8", 0xBEEF)), "0000beef");
  EXPECT_EQ(U8(FormatInt(u"D5", 7)), "7");
}

} }  // namespace
}  // namespace dedodiv
