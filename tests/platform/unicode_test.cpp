#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Unicode, SimpleMappingsKeepTheLength) {
  EXPECT_EQ(SimpleToUpper(u"stra\u00DFe"), u"STRA\u00DFE");
  EXPECT_EQ(SimpleToLower(u"\u0130"), u"i");
  EXPECT_EQ(SimpleFoldCase(u"\u03A3\u03C2"), u"\u03C3\u03C3");  // final sigma folds too
  EXPECT_EQ(SimpleFoldCase(u"Sheet1 @[`{ AZaz"), u"sheet1 @[`{ azaz");
  EXPECT_EQ(SimpleFoldCase(u"DATA\u212A"), u"datak");  // ASCII, then a sign that folds into it
  EXPECT_EQ(SimpleToUpper(u"\U00010428"), u"\U00010400");  // Deseret, a surrogate pair
  EXPECT_EQ(SimpleToUpper(u"a\xD801"), u"A\xD801");  // a lone surrogate stays
}

TEST(Unicode, LocaleMappingsAndCollation) {
  EXPECT_EQ(LocaleToUpper(u"stra\u00DFe", "de-DE"), u"STRASSE");
  EXPECT_EQ(LocaleToUpper(u"i", "tr-TR"), u"\u0130");
  EXPECT_EQ(LocaleToUpper(u"i", ""), u"I");
  EXPECT_EQ(LocaleCompare(u"a", u"A", "en-US", true), 0);
  EXPECT_NE(LocaleCompare(u"a", u"A", "en-US", false), 0);
  EXPECT_EQ(LocaleCompare(u"a", u"B", "", false), -1);
  EXPECT_EQ(LocaleCompare(u"\u00E4", u"z", "sv-SE", false), 1);
  EXPECT_EQ(LocaleCompare(u"\u00E4", u"z", "de-DE", false), -1);
  EXPECT_EQ(LocaleCompare(u"x", u"x", "not a locale", false), 0);  // falls back to the root
}

TEST(Unicode, ComparerWithTheCollatorLookedUpOnce) {
  const LocaleComparer en("en-US", true);
  EXPECT_EQ(en.Compare(u"a", u"A"), 0);
  EXPECT_EQ(en.Compare(u"a", u"B"), -1);
  EXPECT_EQ(en.Compare(u"\u00E4", u"a"), 1);  // accents count without case
  // Under the plain rules, printable ASCII is equal exactly when it is with
  // A to Z folded: every pair of characters, and pairs against texts.
  ASSERT_TRUE(en.AsciiEqualityIsFolding());
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (char16_t x = 0x20; x < 0x7F; ++x)
    for (char16_t y = 0x20; y < 0x7F; ++y) {
      const std::u16string a{x}, b{y};
      ASSERT_EQ(en.Compare(a, b) == 0, fold(x) == fold(y)) << int(x) << " " << int(y);
      ASSERT_NE(en.Compare(a + u"k", b + u"k1"), 0);
      ASSERT_NE(en.Compare(a, std::u16string{x, y}), 0);
    }
  EXPECT_EQ(en.Compare(u"", u" "), -1);
  // A tailored collation joins what folding keeps apart ("ccs" is "cscs" in
  // Hungarian), and with case counted folding says nothing.
  const LocaleComparer hu("hu-HU", true);
  EXPECT_FALSE(hu.AsciiEqualityIsFolding());
  EXPECT_EQ(hu.Compare(u"ccs", u"cscs"), 0);
  EXPECT_FALSE(LocaleComparer("en-US", false).AsciiEqualityIsFolding());
}

}  // namespace
}  // namespace platform
