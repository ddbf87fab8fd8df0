#include "spreadsheet/core/format_settings.h"

#include <gtest/gtest.h>

#include <thread>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(FormatSettings, InvariantSettingsAreFixed) {
  const TDedoDivFormatSettings& inv = TDedoDivFormatSettings::Invariant();
  EXPECT_EQ(&inv, &TDedoDivFormatSettings::Invariant());
  EXPECT_EQ(inv.Get_LocaleName(), u"");
  const TFormatSettingsRecord& f = inv.Get_Format();
  EXPECT_EQ(f.CurrencyString, u"\u00A4");
  EXPECT_EQ(f.CurrencyDecimals, 2);
  EXPECT_EQ(f.DateSeparator, u'/');
  EXPECT_EQ(f.TimeSeparator, u':');
  EXPECT_EQ(f.ListSeparator, u',');
  EXPECT_EQ(f.ShortDateFormat, u"MM/dd/yyyy");
  EXPECT_EQ(f.LongDateFormat, u"dddd, dd MMMMM yyyy HH:nn:ss");
  EXPECT_EQ(f.TimeAMString, u"AM");
  EXPECT_EQ(f.ShortTimeFormat, u"HH:nn");
  EXPECT_EQ(f.LongTimeFormat, u"HH:nn:ss");
  EXPECT_EQ(f.ShortMonthNames[0], u"Jan");
  EXPECT_EQ(f.LongMonthNames[11], u"December");
  EXPECT_EQ(f.ShortDayNames[0], u"Sun");
  EXPECT_EQ(f.LongDayNames[6], u"Saturday");
  EXPECT_EQ(f.ThousandSeparator, u',');
  EXPECT_EQ(f.DecimalSeparator, u'.');
  EXPECT_EQ(f.TwoDigitYearCenturyWindow, 50);
  EXPECT_EQ(f.NegCurrFormat, 0);
}

// The test programs run under LC_ALL=C.UTF-8: the machine's locale has no
// locale data of its own, so the current settings are the invariant
// conventions under the empty name.
TEST(FormatSettings, CurrentUnderTheCLocaleIsInvariant) {
  EXPECT_EQ(MachineLocaleName(), u"");
  const TDedoDivFormatSettings& cur = TDedoDivFormatSettings::Current();
  EXPECT_EQ(cur.Get_LocaleName(), u"");
  EXPECT_EQ(cur.Get_Format().DecimalSeparator, u'.');
  EXPECT_TRUE(TFFSComparer().Equals(&cur, &TDedoDivFormatSettings::Invariant()));
}

TEST(FormatSettings, LocaleData) {
  const auto de = TDedoDivFormatSettings::CreateForLocale(u"de-DE");
  const TFormatSettingsRecord& d = de->Get_Format();
  EXPECT_EQ(d.DecimalSeparator, u',');
  EXPECT_EQ(d.ThousandSeparator, u'.');
  EXPECT_EQ(d.ListSeparator, u';');
  EXPECT_EQ(d.DateSeparator, u'.');
  EXPECT_EQ(d.ShortDateFormat, u"dd/MM/yyyy");
  EXPECT_EQ(d.ShortTimeFormat, u"HH:nn");
  EXPECT_EQ(d.LongMonthNames[2], u"M\u00E4rz");
  EXPECT_EQ(d.LongDayNames[0], u"Sonntag");
  EXPECT_EQ(d.CurrencyString, u"\u20AC");
  EXPECT_EQ(d.CurrencyFormat, 3);  // "1 €"
  EXPECT_EQ(d.CurrencyDecimals, 2);
  EXPECT_EQ(de->Get_LocaleID(), 0x0407u);

  const auto us = TDedoDivFormatSettings::CreateForLocale(u"en-US");
  const TFormatSettingsRecord& u = us->Get_Format();
  EXPECT_EQ(u.DecimalSeparator, u'.');
  EXPECT_EQ(u.ThousandSeparator, u',');
  EXPECT_EQ(u.ShortDateFormat, u"M/d/yyyy");
  EXPECT_EQ(u.ShortTimeFormat, u"h:nn AMPM");
  EXPECT_EQ(u.TimeAMString, u"AM");
  EXPECT_EQ(u.CurrencyString, u"$");
  EXPECT_EQ(u.CurrencyFormat, 0);
  EXPECT_EQ(us->Get_LocaleID(), 0x0409u);

  const auto ja = TDedoDivFormatSettings::CreateForLocale(u"ja-JP");
  EXPECT_EQ(ja->Get_Format().CurrencyDecimals, 0);
  EXPECT_EQ(ja->Get_Format().DateSeparator, u'/');
  EXPECT_EQ(ja->Get_Format().ShortDateFormat, u"yyyy/MM/dd");
}

TEST(FormatSettings, ThreadOverrideAffectsOnlyItsThread) {
  const auto fr = TDedoDivFormatSettings::CreateForLocale(u"fr-FR");
  TDedoDivFormatSettings::SetThreadFormat(fr);
  EXPECT_EQ(&TDedoDivFormatSettings::Current(), fr.get());
  EXPECT_EQ(TDedoDivFormatSettings::Current().Get_Format().DecimalSeparator, u',');
  char16_t other = 0;
  std::thread([&] { other = TDedoDivFormatSettings::Current().Get_Format().DecimalSeparator; }).join();
  EXPECT_EQ(other, u'.');
  TDedoDivFormatSettings::SetThreadFormat(nullptr);
  EXPECT_EQ(TDedoDivFormatSettings::Current().Get_LocaleName(), u"");
}

TEST(FormatSettings, ComparerIgnoresEraInformation) {
  TFormatSettingsRecord a = TDedoDivFormatSettings::CreateInvariantFormat();
  TFormatSettingsRecord b = a;
  b.EraInfo.push_back({u"Heisei", u"H", 1988});
  const TDedoDivFormatSettings sa(u"", a), sb(u"", b);
  const TFFSComparer cmp;
  EXPECT_TRUE(cmp.Equals(&sa, &sb));
  EXPECT_EQ(cmp.GetHashCode(&sa), cmp.GetHashCode(&sb));
  EXPECT_EQ(cmp.GetHashCode(nullptr), 0);
  EXPECT_FALSE(cmp.Equals(&sa, nullptr));

  // Any compared member makes a difference; month names count for equality
  // but not for the hash.
  TFormatSettingsRecord c = a;
  c.LongMonthNames[0] = u"Janvier";
  const TDedoDivFormatSettings sc(u"", c);
  EXPECT_FALSE(cmp.Equals(&sa, &sc));
  EXPECT_EQ(cmp.GetHashCode(&sa), cmp.GetHashCode(&sc));

  TFormatSettingsRecord d = a;
  d.DecimalSeparator = u',';
  const TDedoDivFormatSettings sd(u"", d);
  EXPECT_FALSE(cmp.Equals(&sa, &sd));
  EXPECT_NE(cmp.GetHashCode(&sa), cmp.GetHashCode(&sd));

  const TDedoDivFormatSettings named(u"en-US", a);
  EXPECT_FALSE(cmp.Equals(&sa, &named));

  const UString x[] = {u"a", u"b"}, y[] = {u"a", u"b"}, z[] = {u"a"};
  EXPECT_TRUE(TFFSComparer::SameArray(x, y));
  EXPECT_FALSE(TFFSComparer::SameArray(x, z));
}

} }  // namespace
}  // namespace dedodiv
