#pragma once
// Locale data over ICU: the number, currency and date conventions of a
// locale in the form the library's format settings hold them, the user's
// default locale and numeric locale identifiers. Locales are named by BCP 47
// tags ("en-US"); the empty name is the invariant locale.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FormatEraInfo {
  std::u16string EraName;
  std::u16string EraAbbreviation;
  int32_t EraOffset = 0;
};

// Date and time patterns use the letters d, M (or m), y, H (or h), n
// (minutes), s, z, "AMPM"; "/" and ":" stand for the date and time
// separators; literal text is quoted.
struct FormatSettingsRecord {
  std::u16string CurrencyString;
  uint8_t CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  uint8_t CurrencyDecimals = 0;
  char16_t DateSeparator = 0;
  char16_t TimeSeparator = 0;
  char16_t ListSeparator = 0;
  std::u16string ShortDateFormat;
  std::u16string LongDateFormat;
  std::u16string TimeAMString;
  std::u16string TimePMString;
  std::u16string ShortTimeFormat;
  std::u16string LongTimeFormat;
  std::array<std::u16string, 12> ShortMonthNames;
  std::array<std::u16string, 12> LongMonthNames;
  std::array<std::u16string, 7> ShortDayNames;  // Sunday first
  std::array<std::u16string, 7> LongDayNames;
  std::vector<FormatEraInfo> EraInfo;
  char16_t ThousandSeparator = 0;
  char16_t DecimalSeparator = 0;
  uint16_t TwoDigitYearCenturyWindow = 0;
  uint8_t NegCurrFormat = 0;
};

// The conventions of `localeTag`, read from ICU's locale data.
FormatSettingsRecord LocaleFormatSettings(std::string_view localeTag);

// The BCP 47 tag of the user's default locale (from the environment), or
// empty when it is the C/POSIX locale or a locale ICU has no data for.
std::string MachineLocaleTag();

// The numeric (Windows-style) identifier of a locale: 0x7F for the invariant
// locale, 0 when the locale has none.
uint32_t LocaleIdOf(std::string_view localeTag);

}  // namespace platform
