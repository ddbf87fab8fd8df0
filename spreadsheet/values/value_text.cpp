// General number text (15 significant digits) and date-time text through
// the core's number and date pattern writers, under an explicit format
// settings record.

#include "spreadsheet/values/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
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

namespace {

// The powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// What ShortestFixedText gives for at most ten digits, found without
// writing and reading back a scientific text: the fewest decimal places p
// for which some integer m, read as m * 10^-p, comes back as x. Both m
// (below 10^10) and 10^p are exact doubles, so m / 10^p is the correctly
// rounded quotient, the same double a reader makes of the text. Fewer
// places mean fewer significant digits at the same magnitude, and with at
// most ten of them the candidates of one p lie much further apart than x's
// neighbours, so the one found is the only one and the shortest. For
// 1E-4 <= |x| < 1E10; 0 for more than ten digits.
size_t FewDigitsFixedText(double x, char16_t decimalSeparator, std::span<char16_t, 24> out) {
  constexpr double kLimit = 1e10;
  const double a = std::fabs(x);
  for (int places = 0; places < int(std::size(kExactPowersOfTen)); ++places) {
    const double scaled = a * kExactPowersOfTen[places];
    if (scaled + 0.5 >= kLimit) return 0;
    // Below 2^34 adding a half is exact: the truncation rounds to nearest.
    const uint64_t m = uint64_t(scaled + 0.5);
    if (double(m) / kExactPowersOfTen[places] != a) continue;
    char digits[10];
    int count = 0;
    for (uint64_t rest = m; rest != 0; rest /= 10) digits[count++] = char('0' + rest % 10);
    // digits holds m from its last digit; m has none to spare at the end
    // when places > 0 (one place fewer would have read back as well).
    size_t n = 0;
    if (x < 0) out[n++] = u'-';
    if (count > places) {
      for (int i = count - 1; i >= places; --i) out[n++] = char16_t(digits[i]);
      if (places > 0) out[n++] = decimalSeparator;
    } else {
      out[n++] = u'0';
      out[n++] = decimalSeparator;
      for (int i = count; i < places; ++i) out[n++] = u'0';
    }
    for (int i = std::min(count, places) - 1; i >= 0; --i) out[n++] = char16_t(digits[i]);
    return n;
  }
  return 0;
}

}  // namespace

size_t ShortGeneralNumberText(double x, char16_t decimalSeparator, std::span<char16_t, 24> out) {
  if (x == 0) {
    out[0] = u'0';
    return 1;
  }
  const double a = std::fabs(x);
  if (!(a >= 1e-4 && a < 1e10)) return 0;
  // General writes at most eleven characters besides the sign: longer
  // shortest digits are rounded by the long road.
  const size_t n = FewDigitsFixedText(x, decimalSeparator, out);
  return n - (x < 0 ? 1 : 0) <= 11 ? n : 0;
}

UString FormulaNumberText(double value) {
  // A whole number of at most 15 digits is written as its digits, whatever
  // the settings: no separator, no exponent.
  if (value != 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value));
    return UString(digits, written.ptr);
  }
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
