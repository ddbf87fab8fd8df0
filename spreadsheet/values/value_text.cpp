// General number text (15 significant digits) and date-time text through
// the core's number and date pattern writers, under an explicit format
// settings record.

#include "spreadsheet/values/value_text.h"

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
