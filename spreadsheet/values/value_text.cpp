// General number text through std::to_chars (15 significant digits, then
// our own choice of notation) and date-time text through the date pattern
// writer of the core, both under an explicit format settings record.

#include "spreadsheet/values/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "spreadsheet/core/convert.h"

namespace dedodiv {

UString GeneralNumberText(double value, const TFormatSettingsRecord& settings) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  char buf[64];
  // "d.ddddddddddddde[+-]xx": the value rounded to 15 significant digits.
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string text(buf, r.ptr);
  const size_t e = text.find('e');
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const char16_t sep = settings.DecimalSeparator ? settings.DecimalSeparator : u'.';
  UString out = value < 0 ? u"-" : u"";
  auto append = [&out](const std::string& s) { out.append(s.begin(), s.end()); };
  if (exponent >= 15 || exponent < -5) {
    out += static_cast<char16_t>(digits[0]);
    if (digits.size() > 1) {
      out += sep;
      append(digits.substr(1));
    }
    out += u'E';
    append(std::to_string(exponent));
  } else if (exponent >= 0) {
    const size_t intLen = static_cast<size_t>(exponent) + 1;
    std::string intPart = digits.substr(0, std::min(digits.size(), intLen));
    intPart.resize(intLen, '0');
    append(intPart);
    if (digits.size() > intLen) {
      out += sep;
      append(digits.substr(intLen));
    }
  } else {
    out += u'0';
    out += sep;
    append(std::string(static_cast<size_t>(-exponent - 1), '0') + digits);
  }
  return out;
}

UString GeneralNumberText(double value) {
  return GeneralNumberText(value, TDedoDivFormatSettings::Current().Get_Format());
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
