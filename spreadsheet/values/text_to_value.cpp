// Typed text to numbers, dates and elapsed times.

#include "spreadsheet/values/text_to_value.h"

#include <cmath>

#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/date_time_parser.h"

namespace dedodiv {

namespace {

bool IsTypedBlank(char16_t c) { return c <= u' '; }

UString Trim(const UString& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTypedBlank(s[b])) ++b;
  while (e > b && IsTypedBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

TNumberFormat TNumberFormat::Create(const UString& s, const TFormatSettingsRecord& fmt, UString& rest) {
  TNumberFormat f;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] == u'e' || s[i] == u'E') {
      f.HasExp = true;
      break;
    }
  UString a, b, c;
  f.CheckNegParent(s, fmt, a);
  f.CheckPercent(a, b);
  f.CheckCurrency(b, fmt, c);
  CheckNegSign(c, u'-', rest);
  return f;
}

void TNumberFormat::CheckNegParent(const UString& s, const TFormatSettingsRecord& fmt, UString& rest) {
  const UString t = Trim(s);
  HasNegParent = false;
  rest = t;
  if (t.size() < 2 || t.front() != u'(' || t.back() != u')') return;
  const UString inner = Trim(t.substr(1, t.size() - 2));
  if (inner.empty()) return;
  const bool ok = IsAsciiDigit(inner[0]) || inner[0] == u'%' || inner[0] == fmt.DecimalSeparator ||
                  (!fmt.CurrencyString.empty() && inner.starts_with(fmt.CurrencyString));
  if (!ok) return;
  HasNegParent = true;
  rest = inner;
}

void TNumberFormat::CheckPercent(const UString& s, UString& rest) {
  const UString t = Trim(s);
  HasPercent = false;
  rest = s;
  if (t.empty()) return;
  if (t.front() == u'%') {
    HasPercent = true;
    rest = t.substr(1);
  } else if (t.back() == u'%') {
    HasPercent = true;
    rest = t.substr(0, t.size() - 1);
  }
}

void TNumberFormat::CheckCurrency(const UString& s, const TFormatSettingsRecord& fmt, UString& rest) {
  HasCurrency = false;
  rest = s;
  const UString& cur = fmt.CurrencyString;
  if (cur.empty()) return;
  const UString t = Trim(s);
  const size_t a = t.find(cur);
  if (a == UString::npos) return;
  bool accepted = false;
  if (a <= 2) {
    accepted = true;
    for (size_t i = 0; i < a; ++i)
      if (t[i] != u'-' && t[i] != u'(') accepted = false;
  }
  if (!accepted) {
    const size_t after = a + cur.size();
    if (t.size() - after <= 2 && (fmt.CurrencyFormat == 1 || fmt.CurrencyFormat == 3)) {
      accepted = true;
      for (size_t i = after; i < t.size(); ++i)
        if (t[i] != u'-' && t[i] != u')') accepted = false;
    }
  }
  if (!accepted) return;
  HasCurrency = true;
  rest = Trim(t.substr(0, a) + t.substr(a + cur.size()));
}

void TNumberFormat::CheckNegSign(const UString& s, char16_t sign, UString& rest) {
  if (s.size() > 1 && s[0] == sign && IsTypedBlank(s[1])) {
    rest = UString(1, sign) + Trim(s.substr(1));
    return;
  }
  rest = s;
}

bool ConvertToNumber(const UString& s, const TFormatSettingsRecord& settings, double& value,
                     TNumberFormat& format) {
  UString rest;
  format = TNumberFormat::Create(s, settings, rest);
  if (rest.size() == 1 && rest[0] == settings.DecimalSeparator) {
    value = 0;
    return false;
  }
  value = 0;
  const bool ok = TryStrToFloatEx(rest, value, settings);
  if (format.HasPercent) value /= 100;
  if (!ok) return false;
  if (format.HasNegParent) value = -value;
  return HasCorrectGroups(s, settings);
}

bool ConvertToNumber(const UString& s, const TRegionalSettings& settings, double& value, TNumberFormat& format) {
  return ConvertToNumber(s, settings.Fmt, value, format);
}

bool ConvertToNumber(const UString& s, CultureInfo culture, double& value, TNumberFormat& format) {
  const TDedoDivFormatSettings& settings = culture == CultureInfo::CurrentCulture
                                               ? TDedoDivFormatSettings::Current()
                                               : TDedoDivFormatSettings::Invariant();
  return ConvertToNumber(s, settings.Get_Format(), value, format);
}

bool ConvertToNumber(const UString& s, CultureInfo culture, double& value) {
  TNumberFormat format;
  return ConvertToNumber(s, culture, value, format);
}

bool ConvertMixedFraction(const UString& s, double& value) {
  const UString t = Trim(s);
  size_t p = 0;
  const bool negative = p < t.size() && t[p] == u'-';
  if (negative || (p < t.size() && t[p] == u'+')) ++p;
  // ASCII digits from p, as a whole number; false when there are none.
  auto digits = [&](double& number) {
    const size_t start = p;
    number = 0;
    while (p < t.size() && t[p] >= u'0' && t[p] <= u'9') number = number * 10 + (t[p++] - u'0');
    return p > start;
  };
  double whole = 0, num = 0, den = 0;
  if (!digits(whole)) return false;
  const size_t blanks = p;
  while (p < t.size() && t[p] == u' ') ++p;
  if (p == blanks || !digits(num)) return false;
  if (p >= t.size() || t[p] != u'/') return false;
  ++p;
  if (!digits(den) || p != t.size() || den == 0) return false;
  const double result = whole + num / den;
  if (!std::isfinite(result)) return false;
  value = negative ? -result : result;
  return true;
}

bool HasCorrectGroups(const UString& s, const TFormatSettingsRecord& settings) {
  const char16_t sep = settings.ThousandSeparator;
  if (s.empty() || sep == 0) return true;
  const UString t = Trim(s);
  size_t p = t.find(sep);
  while (p != UString::npos) {
    const size_t next = t.find(sep, p + 1);
    const size_t end = next == UString::npos ? t.size() : next;
    if (end - (p + 1) < 3) return false;
    p = next;
  }
  return true;
}

bool IsNumber(const UString& s) {
  const TFormatSettingsRecord& fmt = TDedoDivFormatSettings::Current().Get_Format();
  for (char16_t c : s) {
    if (c == u'.' && fmt.DateSeparator == u'.') return false;
    if (IsTypedBlank(c) || IsAsciiDigit(c) || c == fmt.DecimalSeparator || c == u',' || c == u'.' ||
        (fmt.ThousandSeparator != 0 && c == fmt.ThousandSeparator))
      continue;
    return false;
  }
  return true;
}

// A year and a month alone, "2019/01": the spreadsheet program reads no
// date in them.
bool IsYearThenMonth(const UString& s, char16_t dateSeparator) {
  const UString t = Trim(s);
  size_t p = 0;
  while (p < t.size() && IsAsciiDigit(t[p])) ++p;
  if (p < 3 || p >= t.size() || (t[p] != u'/' && t[p] != dateSeparator)) return false;
  size_t q = p + 1;
  while (q < t.size() && IsAsciiDigit(t[q])) ++q;
  return q > p + 1 && q == t.size();
}

bool TryParseDate(const UString& s, double& value) {
  value = 0;
  if (IsNumber(s)) return false;
  if (IsYearThenMonth(s, TDedoDivFormatSettings::Current().Get_Format().DateSeparator)) return false;
  return TDateTimeParser::TryParse(s, TDedoDivFormatSettings::Current(),
                                   TDateTimeStyles{DateTimeStyles::NoCurrentDateDefault}, value);
}

bool CalcWithoutDecimals(const UString& s, int64_t& value) {
  value = 0;
  if (s.size() > 2 && s[0] == u'0') return false;
  if (!ZozMisc::TryParse(s, value)) {
    value = 0;
    return false;
  }
  return true;
}

bool CalcWithDecimals(const UString& s, double& value) {
  value = 0;
  if (s.empty()) return true;
  const TFormatSettingsRecord& fmt = TDedoDivFormatSettings::Current().Get_Format();
  const size_t d = s.find(fmt.DecimalSeparator);
  if (d == 0) return false;
  if (d != UString::npos && d > 1 && s[0] == u'0') return false;
  if (!TryStrToFloatEx(s, value, fmt)) {
    value = 0;
    return false;
  }
  return true;
}

void CheckElapsedTime(const UString& s, double& value, bool& ok) {
  const TFormatSettingsRecord& fmt = TDedoDivFormatSettings::Current().Get_Format();
  const char16_t sep = fmt.TimeSeparator;
  if (sep == 0) return;
  const size_t t1 = s.find(sep);
  if (t1 == UString::npos || t1 == 0) return;
  int64_t hoursInt = 0;
  if (!CalcWithoutDecimals(s.substr(0, t1), hoursInt) || hoursInt < 0 || hoursInt > 9999) return;
  double hours = static_cast<double>(hoursInt), minutes = 0, seconds = 0;
  const UString rest = s.substr(t1 + 1);
  const size_t t2 = rest.find(sep);
  if (t2 != UString::npos && t2 > 0) {
    if (!CalcWithDecimals(rest.substr(t2 + 1), seconds) || seconds < 0 || seconds >= 10000) return;
    int64_t minutesInt = 0;
    if (!CalcWithoutDecimals(rest.substr(0, t2), minutesInt)) return;
    minutes = static_cast<double>(minutesInt);
  } else {
    if (!CalcWithDecimals(rest, minutes)) return;
    const size_t d = rest.find(fmt.DecimalSeparator);
    if (d != UString::npos && d > 0 && d + 1 < rest.size()) {
      // One separator and a decimal inside: minutes, seconds and fraction.
      seconds = minutes;
      minutes = hours;
      hours = 0;
    }
  }
  if (minutes < 0 || minutes >= 10000) return;
  if (!(hours + minutes / 60 + seconds / 3600 < 10000)) return;
  double date = 0;
  if (!TZozDateTime::TryFromOADate(hours / 24 + minutes / 1440 + seconds / 86400, false, date)) return;
  ok = true;
  value = date;
}

namespace {

bool AcceptSerial(double date, bool dates1904) {
  double serial = 0;
  return TZozDateTime::TryToOADate(date, dates1904, serial);
}

}  // namespace

bool ConvertDateToNumber(const UString& s, std::span<const UString> dateFormats, bool dates1904, double& value) {
  value = TDateTimeParser::MinDateTime();
  if (s.empty()) return false;
  if (!TDateTimeParser::TryParseExact(s, dateFormats, TDedoDivFormatSettings::Current(),
                                      TDateTimeStyles{DateTimeStyles::NoCurrentDateDefault}, value))
    return false;
  return AcceptSerial(value, dates1904);
}

bool ConvertDateToNumber(const UString& s, bool dates1904, double& value) {
  value = TDateTimeParser::MinDateTime();
  if (s.empty()) return false;
  bool ok = TryParseDate(s, value);
  if (!ok) {
    const char16_t sep = TDedoDivFormatSettings::Current().Get_Format().TimeSeparator;
    if (sep != 0 && s.find(sep) != UString::npos) CheckElapsedTime(s, value, ok);
  }
  return ok && AcceptSerial(value, dates1904);
}

bool ConvertLeapDayOf1900(const UString& s, std::span<const UString> dateFormats, double& serial) {
  // Every way of writing it holds the day and the year in digits.
  if (s.find(u"29") == UString::npos || s.find(u"1900") == UString::npos) return false;
  const TDateTimeStyles styles{DateTimeStyles::NoCurrentDateDefault, DateTimeStyles::Serial1900};
  double value = 0;
  const bool read = dateFormats.empty()
                        ? !IsNumber(s) && TDateTimeParser::TryParse(s, TDedoDivFormatSettings::Current(), styles, value)
                        : TDateTimeParser::TryParseExact(s, dateFormats, TDedoDivFormatSettings::Current(), styles, value);
  // Any other day was read as a date-time already.
  if (!read || value < 60 || value >= 61) return false;
  serial = value;
  return true;
}

bool ConvertDateToSerial(const UString& s, bool dates1904, double& serial) {
  serial = 0;
  double date = 0;
  if (ConvertDateToNumber(s, dates1904, date)) return TZozDateTime::TryToOADate(date, dates1904, serial);
  return !dates1904 && ConvertLeapDayOf1900(s, {}, serial);
}

}  // namespace dedodiv
