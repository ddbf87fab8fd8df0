// General number text (15 significant digits) and date-time text through
// the core's number and date pattern writers, under an explicit format
// settings record.

#include "spreadsheet/values/value_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

UString GeneralNumberText(double value, const TFormatSettingsRecord& settings) {
  TNumberChars chars = NumberCharsOf(settings);
  if (chars.DecimalSeparator == 0) chars.DecimalSeparator = u'.';
  // Fixed notation reaches down to 1E-5 here, one place further than the
  // general format of number patterns.
  return FloatToStrGeneralText(value, 15, 0, chars, -5);
}

UString GeneralNumberText(double value) {
  return GeneralNumberText(value, TDedoDivFormatSettings::Current().Get_Format());
}

namespace {

// The fixed-notation text of x from the shortest digits that read back as
// it, when they number at most maxDigits, for 1E-4 <= |x| < 1E15. Those
// digits are also what rounding to maxDigits digits gives (the number lies
// closer to them than half a unit of the last digit, however few: a double
// holds more than 15 digits), so only the point and the leading zeros are
// placed here. The text's length, or 0 for more digits.
size_t ShortestFixedText(double x, int maxDigits, char16_t decimalSeparator, std::span<char16_t, 24> out) {
  char text[40];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific);
  if (ec != std::errc()) return 0;
  char digits[17];
  int count = 0;
  const char* at = text;
  for (; at < end && *at != 'e'; ++at) {
    if (*at == '.') continue;
    if (count == maxDigits) return 0;
    digits[count++] = *at;
  }
  if (at == end) return 0;
  ++at;
  if (at < end && *at == '+') ++at;
  int exponent = 0;
  if (std::from_chars(at, end, exponent).ec != std::errc() || exponent < -4 || exponent > 14) return 0;
  while (count > 1 && digits[count - 1] == '0') --count;
  size_t n = 0;
  if (x < 0) out[n++] = u'-';
  if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) out[n++] = char16_t(i < count ? digits[i] : '0');
    if (count > exponent + 1) {
      out[n++] = decimalSeparator;
      for (int i = exponent + 1; i < count; ++i) out[n++] = char16_t(digits[i]);
    }
    return n;
  }
  out[n++] = u'0';
  out[n++] = decimalSeparator;
  for (int i = exponent + 1; i < 0; ++i) out[n++] = u'0';
  for (int i = 0; i < count; ++i) out[n++] = char16_t(digits[i]);
  return n;
}

}  // namespace

size_t RoundtripNumberText(double x, std::span<char16_t, 24> out) {
  const double a = std::fabs(x);
  if (!(a > 0.001 && a < 1e14)) return 0;
  return ShortestFixedText(x, 15, u'.', out);
}

size_t ShortGeneralNumberText(double x, char16_t decimalSeparator, std::span<char16_t, 24> out) {
  if (x == 0) {
    out[0] = u'0';
    return 1;
  }
  const double a = std::fabs(x);
  if (!(a >= 1e-4 && a < 1e10)) return 0;
  return ShortestFixedText(x, 10, decimalSeparator, out);
}

UString FormulaNumberText(double value) {
  UString s = GeneralNumberText(value);
  const size_t e = s.find(u'E');
  if (e == UString::npos || e + 1 >= s.size()) return s;
  if (s[e + 1] >= u'0' && s[e + 1] <= u'9') s.insert(e + 1, 1, u'+');
  if (s.size() - e == 3) s.insert(s.size() - 1, 1, u'0');  // "E+5" -> "E+05"
  return s;
}

UString FormulaText(const TCellValue& value) {
  if (value.IsNumber()) return FormulaNumberText(value.AsNumber());
  return ZozConvert::ToString(value);
}

UString FormulaText(const TSingleFormulaValue& value) {
  if (value.IsNumber()) return FormulaNumberText(value.AsNumber());
  return value.ToString();
}

UString DateTimeText(double dateTime, const TFormatSettingsRecord& settings) {
  UString out = FormatDateTimePattern(settings.ShortDateFormat, dateTime, settings);
  if (dateTime != std::trunc(dateTime)) {
    out += u' ';
    out += FormatDateTimePattern(settings.LongTimeFormat, dateTime, settings);
  }
  return out;
}

UString DateTimeText(double dateTime) { return DateTimeText(dateTime, TDedoDivFormatSettings::Current().Get_Format()); }

}  // namespace dedodiv
