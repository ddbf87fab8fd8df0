#pragma once
// Date and time text to date-time values (days from 1899-12-30, time of day as
// fraction) under a locale's format settings. The free mode tries fixed tables
// of date and time patterns chosen by the locale's day-month-year order; the
// exact mode tries the caller's patterns in order. Time-zone marks are accepted
// where the patterns allow them and ignored.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "spreadsheet/core/enum_set.h"

namespace dedodiv {

using UString = std::u16string;
class TDedoDivFormatSettings;

enum class DateTimeStyles : uint8_t {
  AllowLeadingWhite = 0,
  AllowTrailingWhite = 1,
  AllowInnerWhite = 2,
  NoCurrentDateDefault = 3,
  AdjustToUniversal = 4,
  AssumeUniversal = 5,
  // The value is a serial of the 1900 date system instead of a date-time:
  // a date is the serial of its day, 29 February 1900 (the day that system
  // counts) included as serial 60, and a day name must be the serial's, as
  // its day of the week follows the serial (serial 1 a Sunday).
  Serial1900 = 6,
};
using TDateTimeStyles = TEnumSet<DateTimeStyles>;

// Names, designators, separators and the short date pattern the parser reads.
struct DateTimeFormatInfo {
  UString MonthDayPattern;
  UString ShortDatePattern;
  UString AMDesignator;
  UString PMDesignator;
  UString TimeSeparator;
  UString DateSeparator;
  std::array<UString, 12> RawMonthNames;
  std::array<UString, 12> RawAbbreviatedMonthNames;
  std::array<UString, 7> RawDayNames;  // Sunday first
  std::array<UString, 7> RawAbbreviatedDayNames;

  static DateTimeFormatInfo Create(const TDedoDivFormatSettings& settings);
  // Built once from the invariant settings.
  static const DateTimeFormatInfo& InvariantInfo();
};

class TDateTimeParser {
 public:
  // Raises EConvertError when s is not a date.
  static double Parse(const UString& s, const TDedoDivFormatSettings& settings, TDateTimeStyles styles);
  static bool TryParse(const UString& s, const TDedoDivFormatSettings& settings, TDateTimeStyles styles,
                       double& value);
  // Patterns blank after trimming are skipped; on failure value is MinDateTime.
  static bool TryParseExact(const UString& s, std::span<const UString> formats,
                            const TDedoDivFormatSettings& settings, TDateTimeStyles styles, double& value);

  // 1 January 100, the value left behind by some failures.
  static double MinDateTime();
};

}  // namespace dedodiv
