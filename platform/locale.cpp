#include "platform/locale.h"

#include "platform/icu_convert.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform {

using icu_convert::LocaleFromTag;
using icu_convert::FromIcu;

namespace {

bool IsPatternLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

icu::UnicodeString IcuPattern(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                              const icu::Locale& loc) {
  std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, loc));
  icu::UnicodeString pattern;
  if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(fmt.get())) simple->toPattern(pattern);
  return pattern;
}

// The first separator between two fields of an ICU pattern (outside quotes).
char16_t FirstSeparator(const std::u16string& pattern, char16_t fallback) {
  bool quoted = false;
  bool seenField = false;
  for (char16_t c : pattern) {
    if (c == u'\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (IsPatternLetter(c)) {
      seenField = true;
    } else if (seenField && c != u' ' && c != u'\u00A0' && c != u'\u202F' && c != u',') {
      return c;
    }
  }
  return fallback;
}

// Rewrites an ICU date/time pattern in the letters the format settings use.
std::u16string ConvertPattern(const std::u16string& icu, char16_t dateSep, char16_t timeSep, bool fullYear) {
  std::u16string out;
  size_t i = 0;
  while (i < icu.size()) {
    const char16_t c = icu[i];
    if (c == u'\'') {
      // Quoted literal; '' is one apostrophe, inside quotes or out.
      std::u16string lit;
      size_t j = i + 1;
      if (j < icu.size() && icu[j] == u'\'') {
        lit = u"'";
        j += 1;
      } else {
        while (j < icu.size()) {
          if (icu[j] == u'\'') {
            if (j + 1 < icu.size() && icu[j + 1] == u'\'') {
              lit += u'\'';
              j += 2;
              continue;
            }
            ++j;  // the closing quote
            break;
          }
          lit += icu[j++];
        }
      }
      if (!lit.empty()) out += u'"' + lit + u'"';
      i = j;
      continue;
    }
    if (!IsPatternLetter(c)) {
      if (c == dateSep && dateSep != 0) out += u'/';
      else if (c == timeSep && timeSep != 0) out += u':';
      else if (c == u'\u00A0' || c == u'\u202F') out += u' ';  // plain blanks in patterns
      else out += c;
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < icu.size() && icu[i + n] == c) ++n;
    i += n;
    switch (c) {
      case u'y': case u'Y': case u'u':
        out += (n == 2 && !fullYear) ? u"yy" : u"yyyy";
        break;
      case u'M': case u'L':
        out += n == 1 ? u"M" : n == 2 ? u"MM" : n == 3 ? u"MMM" : u"MMMM";
        break;
      case u'd':
        out += n == 1 ? u"d" : u"dd";
        break;
      case u'E': case u'c': case u'e':
        out += n <= 3 ? u"ddd" : u"dddd";
        break;
      case u'H': case u'k':
        out += n == 1 ? u"H" : u"HH";
        break;
      case u'h': case u'K':
        out += n == 1 ? u"h" : u"hh";
        break;
      case u'm':
        out += n == 1 ? u"n" : u"nn";
        break;
      case u's':
        out += n == 1 ? u"s" : u"ss";
        break;
      case u'S':
        out += u"zzz";
        break;
      case u'a': case u'b': case u'B':
        out += u"AMPM";
        break;
      default:
        break;  // eras, zones and the like have no counterpart
    }
  }
  // Dropped fields may leave blanks at the ends.
  while (!out.empty() && (out.back() == u' ' || out.back() == u',')) out.pop_back();
  while (!out.empty() && out.front() == u' ') out.erase(out.begin());
  return out;
}

char16_t FirstUnit(const icu::UnicodeString& s, char16_t fallback) {
  return s.length() > 0 ? s.charAt(0) : fallback;
}

}  // namespace

FormatSettingsRecord LocaleFormatSettings(std::string_view localeTag) {
  const icu::Locale loc = LocaleFromTag(localeTag);
  FormatSettingsRecord r;
  UErrorCode status = U_ZERO_ERROR;

  icu::DecimalFormatSymbols symbols(loc, status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    symbols = icu::DecimalFormatSymbols(icu::Locale::getRoot(), status);
  }
  r.DecimalSeparator = FirstUnit(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol), u'.');
  r.ThousandSeparator = FirstUnit(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol), u',');
  r.CurrencyString = FromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
  r.ListSeparator = r.DecimalSeparator == u',' ? u';' : u',';

  // Currency layout from the locale's currency pattern.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> cur(icu::NumberFormat::createCurrencyInstance(loc, status));
  r.CurrencyDecimals = 2;
  if (U_SUCCESS(status) && cur) {
    const int32_t digits = cur->getMaximumFractionDigits();
    r.CurrencyDecimals = static_cast<uint8_t>(digits < 0 ? 0 : (digits > 9 ? 9 : digits));
    if (auto* dec = dynamic_cast<icu::DecimalFormat*>(cur.get())) {
      icu::UnicodeString p;
      dec->toPattern(p);
      std::u16string pattern = FromIcu(p);
      const size_t semi = pattern.find(u';');
      if (semi != std::u16string::npos) pattern.resize(semi);
      const size_t sign = pattern.find(u'\u00A4');
      const size_t digit = pattern.find_first_of(u"#0");
      if (sign != std::u16string::npos && digit != std::u16string::npos) {
        const bool before = sign < digit;
        auto isSpace = [](char16_t c) { return c == u' ' || c == u'\u00A0' || c == u'\u202F'; };
        const bool spaced = before ? (sign + 1 < pattern.size() && isSpace(pattern[sign + 1]))
                                   : (sign > 0 && isSpace(pattern[sign - 1]));
        r.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
        r.NegCurrFormat = before ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
      }
    }
  }

  const std::u16string shortDate = FromIcu(IcuPattern(icu::DateFormat::kShort, icu::DateFormat::kNone, loc));
  const std::u16string longDate = FromIcu(IcuPattern(icu::DateFormat::kFull, icu::DateFormat::kNone, loc));
  const std::u16string shortTime = FromIcu(IcuPattern(icu::DateFormat::kNone, icu::DateFormat::kShort, loc));
  const std::u16string longTime = FromIcu(IcuPattern(icu::DateFormat::kNone, icu::DateFormat::kMedium, loc));
  r.DateSeparator = FirstSeparator(shortDate, u'/');
  r.TimeSeparator = FirstSeparator(shortTime, u':');
  // Short dates show four-digit years, as spreadsheet users expect.
  r.ShortDateFormat = ConvertPattern(shortDate, r.DateSeparator, 0, true);
  r.LongDateFormat = ConvertPattern(longDate, 0, 0, false);
  r.ShortTimeFormat = ConvertPattern(shortTime, 0, r.TimeSeparator, false);
  r.LongTimeFormat = ConvertPattern(longTime, 0, r.TimeSeparator, false);

  status = U_ZERO_ERROR;
  icu::DateFormatSymbols dfs(loc, status);
  if (U_SUCCESS(status)) {
    int32_t n = 0;
    const icu::UnicodeString* names = dfs.getAmPmStrings(n);
    if (n >= 2) {
      r.TimeAMString = FromIcu(names[0]);
      r.TimePMString = FromIcu(names[1]);
    }
    names = dfs.getMonths(n, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::ABBREVIATED);
    for (int32_t i = 0; i < 12 && i < n; ++i) r.ShortMonthNames[i] = FromIcu(names[i]);
    names = dfs.getMonths(n, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
    for (int32_t i = 0; i < 12 && i < n; ++i) r.LongMonthNames[i] = FromIcu(names[i]);
    // Weekday arrays are indexed from 1 (Sunday).
    names = dfs.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
    for (int32_t i = 0; i < 7 && i + 1 < n; ++i) r.ShortDayNames[i] = FromIcu(names[i + 1]);
    names = dfs.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
    for (int32_t i = 0; i < 7 && i + 1 < n; ++i) r.LongDayNames[i] = FromIcu(names[i + 1]);
  }
  r.TwoDigitYearCenturyWindow = 50;
  return r;
}

std::string MachineLocaleTag() {
  const icu::Locale& def = icu::Locale::getDefault();
  const std::string variant = def.getVariant();
  if (variant == "POSIX" || def.isBogus()) return {};
  // Only locales ICU has data for count; others are "not listed".
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  const std::string base = def.getBaseName();
  bool listed = false;
  for (int32_t i = 0; i < count && !listed; ++i) listed = base == available[i].getBaseName();
  if (!listed) return {};
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = def.toLanguageTag<std::string>(status);
  return U_SUCCESS(status) ? tag : std::string();
}

uint32_t LocaleIdOf(std::string_view localeTag) {
  if (localeTag.empty()) return 0x7F;
  const icu::Locale loc = LocaleFromTag(localeTag);
  return uloc_getLCID(loc.getName());
}

}  // namespace platform
