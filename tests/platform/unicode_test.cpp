#include "platform/unicode.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
