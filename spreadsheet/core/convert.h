#pragma once
// Number text of the library: pattern and general float formats, and the
// conversions between numbers and text with a fixed choice of culture. Text
// written into files uses the invariant culture (decimal point "."), text shown
// to or typed by a user the current one.

#include <cstdint>
#include <span>
#include <string>

#include "platform/locale.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"  // TFormatSettingsRecord
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

struct TZozDateParts;


enum class NumberStyles : uint8_t { Integer = 0, Any = 1 };

// The separators number text is written and read with.
struct TNumberChars {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';  // 0 when the settings have none
};

// The separators of a format settings record.
TNumberChars NumberCharsOf(const TFormatSettingsRecord& settings);
// The separators of the invariant or of the current format settings.
TNumberChars NumberCharsFor(bool invariant);
inline TNumberChars NumberCharsFor(CultureInfo culture) {
  return NumberCharsFor(culture != CultureInfo::CurrentCulture);
}

// General float format: fixed notation while the number has at most
// `precision` integral digits and is not below 10^minFixedExponent (1E-4
// unless given), else "d.dddE[-]x" with at least `digits` exponent digits.
// Infinities and NaN give "INF", "-INF", "NAN".
UString FloatToStrGeneralText(double x, int precision, int digits, const TNumberChars& chars,
                              int minFixedExponent = -4);

// x under a number pattern: "0" and "#" digit placeholders, "." decimal point,
// "," thousands grouping, "E+00"/"E-00" exponent, ";" sections for positive,
// negative and zero values, quoted literals. An empty pattern gives the general
// format with 15 digits.
UString FormatFloatPattern(double x, const UString& pattern, const TNumberChars& chars);
UString FormatFloatCulture(double x, const UString& pattern, bool invariant);
UString FormatFloatCulture(double x, const UString& pattern, CultureInfo culture);

// A currency amount (ten-thousandths) with at most 4 decimals, trailing zeros dropped.
UString CurrencyToText(int64_t tenThousandths, const TNumberChars& chars);

class Convert {
 public:
  // Raise EConvertError for text that is not a number.
  static double ToDouble(const UString& s, CultureInfo culture);
  static UString ToString(int32_t i, CultureInfo culture);
  static UString ToString(int64_t i, CultureInfo culture);
  // General text with 15 digits for 0.001 < |x| < 1E14 and 0, else the
  // exponent pattern "#.##############E+00".
  static UString ToString(double x, CultureInfo culture);
  // As ToString, with 17 digits when 15 do not read back as exactly x.
  static UString ToStringRoundtrip(double x, CultureInfo culture);
  // Rounded half to even; ERangeError when the result does not fit.
  static int32_t ToInt32(double x);
  static int64_t ToInt64(double x);
  // Decimal with an optional sign, or hexadecimal after "$"; EConvertError otherwise.
  static int32_t ToInt32(const UString& s, CultureInfo culture);
  static int64_t ToInt64(const UString& s);
  static int64_t ToInt64(const UString& s, CultureInfo culture);

  // Date and time text with the culture's settings; a time alone falls on
  // day 0. EConvertError when s is not a date.
  static double ToDateTime(const UString& s, CultureInfo culture);
  static bool TryToDateTimeCurrentCulture(const UString& s, double& dt);
  // The patterns in order against the whole text, with the current settings.
  static bool TryToDateTimeCurrentCultureExact(const UString& s, std::span<const UString> formats, double& dt);
  // ISO 8601 date or date and time; a plain Exception when s is none.
  static double ToISODateTime(const UString& s);
};

// dt written with the short date or the short time pattern of `settings`.
UString ToShortDateString(double dt, const TFormatSettingsRecord& settings);
UString ToShortTimeString(double dt, const TFormatSettingsRecord& settings);
// dt under a date-time pattern of the format settings record: d dd ddd dddd,
// M MM MMM MMMM (m for month), yy yyyy, h hh H HH, n nn, s ss, z zzz, AMPM,
// "/" and ":" for the separators, quoted literals.
UString FormatDateTimePattern(const UString& pattern, double dt, const TFormatSettingsRecord& settings);
// The same pattern over calendar parts and their day of the week (Sunday 0),
// for days that no date-time names (the serials' own calendar).
UString FormatDateTimePattern(const UString& pattern, const TZozDateParts& parts, int32_t dayOfWeek,
                              const TFormatSettingsRecord& settings);

// One copy of a format settings record, owned by value.
struct TRegionalSettings {
  TFormatSettingsRecord Fmt;

  static TRegionalSettings CurrentCulture();
  static TRegionalSettings InvariantCulture();
  static TRegionalSettings GetSettings(CultureInfo culture);
};

bool TryParse(const UString& s, NumberStyles styles, CultureInfo culture, int32_t& value);
bool TryParse(const UString& s, NumberStyles styles, CultureInfo culture, double& value);
bool TryParseDouble(const UString& s, const TNumberChars& chars, double& value);

// Like TryParse for a double with the separators of `settings`, but accepts
// thousands separators in group positions.
bool TryStrToFloatEx(const UString& s, double& value, const TFormatSettingsRecord& settings);

// s without the thousands separators that sit in group positions, counted
// back in threes from the decimal separator (or the end).
UString RemoveThousands(char16_t thousandSep, char16_t decimalSep, const UString& s);

class ZozMisc {
 public:
  static bool TryParse(const UString& s, int32_t& value);
  static bool TryParse(const UString& s, int64_t& value);
  // `s` holds hexadecimal digits.
  static int32_t HexToNumber(const UString& s);
  static double DecimalFromOACurrency(int64_t c) { return static_cast<double>(c) / 10000.0; }
};

}  // namespace dedodiv
