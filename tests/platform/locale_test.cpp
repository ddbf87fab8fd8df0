#include "platform/locale.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Locale, IdentifiersAndMachineLocale) {
  EXPECT_EQ(LocaleIdOf(""), 0x7Fu);
  EXPECT_EQ(LocaleIdOf("en-US"), 0x0409u);
  EXPECT_EQ(LocaleIdOf("ja-JP"), 0x0411u);
  // The tests run under LC_ALL=C.UTF-8, which is no listed locale.
  EXPECT_EQ(MachineLocaleTag(), "");
}

TEST(Locale, PatternsUseTheSettingsLetters) {
  const FormatSettingsRecord fr = LocaleFormatSettings("fr-FR");
  EXPECT_EQ(fr.DecimalSeparator, u',');
  EXPECT_EQ(fr.ShortDateFormat, u"dd/MM/yyyy");
  EXPECT_EQ(fr.LongTimeFormat, u"HH:nn:ss");
  EXPECT_EQ(fr.LongDayNames[1], u"lundi");

  const FormatSettingsRecord fi = LocaleFormatSettings("fi-FI");
  EXPECT_EQ(fi.TimeSeparator, u'.');
  EXPECT_EQ(fi.ShortTimeFormat, u"H:nn");  // the separator becomes ':'

  const FormatSettingsRecord us = LocaleFormatSettings("en-US");
  EXPECT_EQ(us.LongDateFormat, u"dddd, MMMM d, yyyy");
  EXPECT_EQ(us.LongTimeFormat, u"h:nn:ss AMPM");
  EXPECT_EQ(us.ShortMonthNames[8], u"Sep");
}

}  // namespace
}  // namespace platform
