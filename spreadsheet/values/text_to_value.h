#pragma once
// Typed text read as a number (with the percent, currency, parenthesis and
// exponent signs it carried), a date or an elapsed time. The number side uses
// only the settings it is given; the date side reads the current format
// settings. Nothing here raises for ordinary text: "not a number" and "not a
// date" are false results.

#include <cstdint>
#include <span>
#include <string>

#include "spreadsheet/core/convert.h"

namespace dedodiv {

using UString = std::u16string;

// Which number signs a text carried.
struct TNumberFormat {
  bool HasPercent = false;
  bool HasCurrency = false;
  bool HasNegParent = false;
  bool HasExp = false;

  // The flags of `s` and the text left once the signs are removed.
  static TNumberFormat Create(const UString& s, const TFormatSettingsRecord& fmt, UString& rest);

  void CheckNegParent(const UString& s, const TFormatSettingsRecord& fmt, UString& rest);
  void CheckPercent(const UString& s, UString& rest);
  void CheckCurrency(const UString& s, const TFormatSettingsRecord& fmt, UString& rest);
  static void CheckNegSign(const UString& s, char16_t sign, UString& rest);

  friend bool operator==(const TNumberFormat&, const TNumberFormat&) = default;
};

bool ConvertToNumber(const UString& s, const TRegionalSettings& settings, double& value, TNumberFormat& format);
bool ConvertToNumber(const UString& s, const TFormatSettingsRecord& settings, double& value,
                     TNumberFormat& format);
bool ConvertToNumber(const UString& s, CultureInfo culture, double& value, TNumberFormat& format);
bool ConvertToNumber(const UString& s, CultureInfo culture, double& value);

// A mixed fraction, as a formula and typed text read it: an optional sign, a whole number,
// blanks, and a fraction of two whole numbers whose denominator is not 0
// ("1 1/2" is 1.5, "-1 1/2" is -1.5, "1 3/2" is 2.5), blanks around it allowed.
// A fraction without its whole number ("1/2") is left to the date reading.
bool ConvertMixedFraction(const UString& s, double& value);

// Every stretch after a thousands separator is at least three characters long.
bool HasCorrectGroups(const UString& s, const TFormatSettingsRecord& settings);

// `s` holds only characters that can make up a number (current settings).
bool IsNumber(const UString& s);

// Free date reading of text that is not a plain number (current settings).
bool TryParseDate(const UString& s, double& value);
// A duration written hours:minutes[:seconds] or minutes:seconds.fraction;
// `value` and `ok` change only on success.
void CheckElapsedTime(const UString& s, double& value, bool& ok);
bool CalcWithoutDecimals(const UString& s, int64_t& value);
bool CalcWithDecimals(const UString& s, double& value);

// A date-time (not a serial number) when the text is a date or an elapsed
// time with a serial number in the workbook's date system. With a pattern list
// only those patterns are tried.
bool ConvertDateToNumber(const UString& s, std::span<const UString> dateFormats, bool dates1904, double& value);
bool ConvertDateToNumber(const UString& s, bool dates1904, double& value);
// The serial of a date or elapsed-time text of ConvertDateToNumber in the
// workbook's date system; in the 1900 system a text of 29 February 1900 (the
// day that system counts, which no date-time names) is serial 60.
bool ConvertDateToSerial(const UString& s, bool dates1904, double& serial);
// Serial 60 with the time of day of a text that names 29 February 1900 under
// the current settings (with a pattern list only those patterns are tried);
// false for any other text.
bool ConvertLeapDayOf1900(const UString& s, std::span<const UString> dateFormats, double& serial);

}  // namespace dedodiv
