#include "spreadsheet/core/format_settings.h"

#include <utility>

#include "platform/utf.h"
#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

namespace {

thread_local std::shared_ptr<const TDedoDivFormatSettings> tThreadFormat;

std::string TagOf(const UString& name) {
  std::string tag;
  tag.reserve(name.size());
  for (char16_t c : name) {
    if (c > 0x7F) return {};  // locale names are ASCII; anything else is no locale
    tag += static_cast<char>(c);
  }
  return tag;
}

}  // namespace

TDedoDivFormatSettings::TDedoDivFormatSettings(UString localeName, const TFormatSettingsRecord& settings)
    : FLocaleName(std::move(localeName)), Fmt0(settings) {
  FLocaleID = platform::LocaleIdOf(TagOf(FLocaleName));
}

std::shared_ptr<const TDedoDivFormatSettings> TDedoDivFormatSettings::CreateForLocale(const UString& localeName) {
  if (localeName.empty()) return std::make_shared<TDedoDivFormatSettings>(UString(), CreateInvariantFormat());
  return std::make_shared<TDedoDivFormatSettings>(localeName, platform::LocaleFormatSettings(TagOf(localeName)));
}

std::string TDedoDivFormatSettings::LocaleTag() const { return TagOf(FLocaleName); }

const TDedoDivFormatSettings& TDedoDivFormatSettings::Invariant() {
  static const TDedoDivFormatSettings invariant(UString(), CreateInvariantFormat());
  return invariant;
}

const TDedoDivFormatSettings& TDedoDivFormatSettings::Current() {
  if (tThreadFormat) return *tThreadFormat;
  // The machine's settings, read once: the C/POSIX locale (and any locale
  // without data) gives the invariant conventions under the empty name.
  static const TDedoDivFormatSettings machine = [] {
    const UString name = MachineLocaleName();
    return TDedoDivFormatSettings(
        name, name.empty() ? CreateInvariantFormat() : platform::LocaleFormatSettings(TagOf(name)));
  }();
  return machine;
}

void TDedoDivFormatSettings::SetThreadFormat(std::shared_ptr<const TDedoDivFormatSettings> settings) {
  tThreadFormat = std::move(settings);
}

std::shared_ptr<const TDedoDivFormatSettings> TDedoDivFormatSettings::ThreadFormat() { return tThreadFormat; }

TFormatSettingsRecord TDedoDivFormatSettings::CreateInvariantFormat() {
  TFormatSettingsRecord r;
  r.CurrencyString = u"\u00A4";
  r.CurrencyFormat = 0;
  r.CurrencyDecimals = 2;
  r.DateSeparator = u'/';
  r.TimeSeparator = u':';
  r.ListSeparator = u',';
  r.ShortDateFormat = u"MM/dd/yyyy";
  r.LongDateFormat = u"dddd, dd MMMMM yyyy HH:nn:ss";
  r.TimeAMString = u"AM";
  r.TimePMString = u"PM";
  r.ShortTimeFormat = u"HH:nn";
  r.LongTimeFormat = u"HH:nn:ss";
  r.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  r.LongMonthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                      u"July",    u"August",   u"September", u"October", u"November", u"December"};
  r.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  r.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
  r.ThousandSeparator = u',';
  r.DecimalSeparator = u'.';
  r.TwoDigitYearCenturyWindow = 50;
  r.NegCurrFormat = 0;
  return r;
}

UString MachineLocaleName() { return platform::Utf8ToUtf16(platform::MachineLocaleTag()); }

bool TFFSComparer::SameArray(std::span<const UString> a, std::span<const UString> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool TFFSComparer::Equals(const TDedoDivFormatSettings* a, const TDedoDivFormatSettings* b) const {
  if (a == nullptr || b == nullptr) return a == b;
  const TFormatSettingsRecord& x = a->Get_Format();
  const TFormatSettingsRecord& y = b->Get_Format();
  return a->Get_LocaleName() == b->Get_LocaleName() && a->Get_LocaleID() == b->Get_LocaleID() &&
         x.CurrencyString == y.CurrencyString && x.CurrencyFormat == y.CurrencyFormat &&
         x.CurrencyDecimals == y.CurrencyDecimals && x.DateSeparator == y.DateSeparator &&
         x.TimeSeparator == y.TimeSeparator && x.ListSeparator == y.ListSeparator &&
         x.ShortDateFormat == y.ShortDateFormat && x.LongDateFormat == y.LongDateFormat &&
         x.TimeAMString == y.TimeAMString && x.TimePMString == y.TimePMString &&
         x.ShortTimeFormat == y.ShortTimeFormat && x.LongTimeFormat == y.LongTimeFormat &&
         SameArray(x.ShortMonthNames, y.ShortMonthNames) && SameArray(x.LongMonthNames, y.LongMonthNames) &&
         SameArray(x.ShortDayNames, y.ShortDayNames) && SameArray(x.LongDayNames, y.LongDayNames) &&
         x.ThousandSeparator == y.ThousandSeparator && x.DecimalSeparator == y.DecimalSeparator &&
         x.TwoDigitYearCenturyWindow == y.TwoDigitYearCenturyWindow && x.NegCurrFormat == y.NegCurrFormat;
}

int32_t TFFSComparer::GetHashCode(const TDedoDivFormatSettings* s) const {
  if (s == nullptr) return 0;
  const TFormatSettingsRecord& f = s->Get_Format();
  using V = HashCoder::TValue;
  const V values[] = {V(s->Get_LocaleName()),
                      V(f.CurrencyString),
                      V(int32_t{f.CurrencyFormat}),
                      V(int32_t{f.CurrencyDecimals}),
                      V(f.DateSeparator),
                      V(f.TimeSeparator),
                      V(f.ListSeparator),
                      V(f.ShortDateFormat),
                      V(f.LongDateFormat),
                      V(f.TimeAMString),
                      V(f.TimePMString),
                      V(f.ShortTimeFormat),
                      V(f.LongTimeFormat),
                      V(f.ThousandSeparator),
                      V(f.DecimalSeparator),
                      V(int32_t{f.TwoDigitYearCenturyWindow}),
                      V(int32_t{f.NegCurrFormat})};
  return HashCoder::GetHashObj(values);
}

}  // namespace dedodiv
