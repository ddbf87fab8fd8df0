// General number text (15 significant digits) and date-time text through
// the core's number and date pattern writers, under an explicit format
// settings record.

#include "spreadsheet/values/value_text.h"

#include <cmath>
#include <string>

#include "spreadsheet/core/convert.h"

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
