#include "spreadsheet/core/zoz_date_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/civil_calendar.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

namespace {

constexpr double MsPerDay = 86400000.0;
constexpr double FileTimeEpoch = -109205.0;  // 1601-01-01 as a date-time value
constexpr int64_t DaysFrom1899To1970 = 25569;

using DateParts = TZozDateParts;

using platform::DaysFromCivil;

// The date is rounded to the millisecond first.
DateParts Decode(double date) {
  const double totalMs = std::round(date * MsPerDay);
  int64_t days = static_cast<int64_t>(std::floor(totalMs / MsPerDay));
  int64_t ms = static_cast<int64_t>(totalMs - static_cast<double>(days) * MsPerDay);
  if (ms >= 86400000) {
    ++days;
    ms -= 86400000;
  }
  DateParts p{};
  const platform::CivilDate civil = platform::CivilFromDays(days - DaysFrom1899To1970);
  p.Year = civil.Year;
  p.Month = civil.Month;
  p.Day = civil.Day;
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.Millisecond = static_cast<int>(ms % 1000);
  return p;
}

UString Ascii(const char* s) { return UString(s, s + std::char_traits<char>::length(s)); }

[[noreturn]] void RaiseInvalidDate(double value) {
  TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {u"Date", value, TZozDateTime::OADateMinAsDouble,
                                                          TZozDateTime::OADateMaxAsDouble});
}

double SerialToDate(double serial, bool dates1904) {
  if (dates1904) return serial + 1462;
  return serial < 60 ? serial + 1 : serial;
}

// In the 1900 system every day up to 1900-02-28 (date-time 60 and its
// hours) counts one serial less, since serial 60 is the missing 1900-02-29.
double DateToSerial(double date, bool dates1904, double minDate) {
  if (dates1904) return date - 1462;
  return (minDate < date && date < 61) ? date - 1 : date;
}

}  // namespace

bool TZozDateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int TZozDateTime::DaysInMonth(int year, int month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool TZozDateTime::TryEncodeDate(int year, int month, int day, double& date) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  date = static_cast<double>(DaysFromCivil(year, month, day) + DaysFrom1899To1970);
  return true;
}

TZozDateParts TZozDateTime::DecodeDateTime(double date) {
  if (!std::isfinite(date) || std::fabs(date) > 1e9) RaiseInvalidDate(date);
  return Decode(date);
}

int TZozDateTime::DayOfWeek(double date) {
  if (!std::isfinite(date) || std::fabs(date) > 1e9) RaiseInvalidDate(date);
  // 1899-12-30 was a Saturday.
  const int64_t days = static_cast<int64_t>(std::floor(date));
  return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

double TZozDateTime::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  double date = 0;
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
  return date;
}

double TZozDateTime::FromISO8601Local(const UString& text, bool dates1904) {
  if (text.empty()) return 0;
  // 29 February 1900, which the 1900 system counts as serial 60 and no
  // date-time names, is read as the day before with one day more.
  static constexpr std::u16string_view LeapDay1900 = u"1900-02-29";
  if (!dates1904 && std::u16string_view(text).substr(0, LeapDay1900.size()) == LeapDay1900)
    return FromISO8601Local(u"1900-02-28" + text.substr(LeapDay1900.size()), false) + 1;
  const double serial = ToOADate(Convert::ToDateTime(text, CultureInfo::InvariantCulture), dates1904);
  if (text.find(u'-') == UString::npos) return serial - std::floor(serial);  // the time of day, in [0, 1) in both systems
  return serial;
}

bool TZozDateTime::IsDateInvalid(double x, bool dates1904, int direction) {
  if (!(x <= OADateMaxAsDouble + 2924 && x >= OADateMinAsDouble - 2924)) return true;  // NaN too
  if (dates1904) x += direction * 1462.0;
  else if (x < 60) x += direction;
  return x >= OADateMaxAsDouble || x <= OADateMinAsDouble;
}

double TZozDateTime::FromOADate(double serial, bool dates1904) {
  if (IsDateInvalid(serial, dates1904, 1)) RaiseInvalidDate(serial);
  return SerialToDate(serial, dates1904);
}

bool TZozDateTime::TryFromOADate(double serial, bool dates1904, double& date) {
  if (IsDateInvalid(serial, dates1904, 1)) {
    date = 0;
    return false;
  }
  date = SerialToDate(serial, dates1904);
  return true;
}

bool TZozDateTime::TrySerialToParts(double serial, bool dates1904, TZozDateParts& parts) {
  if (!std::isfinite(serial) || serial < 0) return false;
  if (serial == std::trunc(serial)) {
    // A whole serial (most dates) names its day at midnight: the calendar
    // alone, without the milliseconds.
    if (serial > LastSerial(dates1904)) return false;
    const int64_t whole = static_cast<int64_t>(serial);
    parts = TZozDateParts();
    if (!dates1904 && (whole == 0 || whole == 60)) {
      parts.Year = 1900;
      parts.Month = whole == 0 ? 1 : 2;
      parts.Day = whole == 0 ? 0 : 29;
      return true;
    }
    const platform::CivilDate civil =
        platform::CivilFromDays(whole + (dates1904 ? 1462 : (whole < 60 ? 1 : 0)) - DaysFrom1899To1970);
    parts.Year = civil.Year;
    parts.Month = civil.Month;
    parts.Day = civil.Day;
    return true;
  }
  const double totalMs = std::round(serial * MsPerDay);
  const double wholeDays = std::floor(totalMs / MsPerDay);
  if (wholeDays > LastSerial(dates1904)) return false;
  // The date-time of the serial, the days before 1900-02-29 one on; that
  // day and day 0 of January have no date-time and are named here.
  const double shift = dates1904 ? 1462 : (wholeDays < 60 ? 1 : 0);
  parts = Decode(totalMs / MsPerDay + shift);
  if (!dates1904 && (wholeDays == 0 || wholeDays == 60)) {
    parts.Year = 1900;
    parts.Month = wholeDays == 0 ? 1 : 2;
    parts.Day = wholeDays == 0 ? 0 : 29;
  }
  return true;
}

bool TZozDateTime::TrySerialFromParts(int64_t year, int64_t month, int64_t day, bool dates1904, double& serial) {
  serial = 0;
  // Bounded so that the month count below cannot overflow.
  if (year < -100000 || year > 100000 || month < -1200000 || month > 1200000) return false;
  const int64_t months = year * 12 + (month - 1);
  const int64_t y = months >= 0 ? months / 12 : -((-months + 11) / 12);
  const int64_t m = months - y * 12 + 1;
  if (y < 1 || y > 9999) return false;
  const int64_t first = DaysFromCivil(y, m, 1) + DaysFrom1899To1970;
  // The first of a month before March 1900 (date-time 61) counts one less.
  const int64_t firstSerial = dates1904 ? first - 1462 : (first < 61 ? first - 1 : first);
  serial = static_cast<double>(firstSerial) + static_cast<double>(day) - 1;
  return true;
}

int TZozDateTime::SerialDaysInMonth(int64_t year, int month, bool dates1904) {
  if (!dates1904 && year == 1900 && month == 2) return 29;
  if (year < 1 || year > 9999) return 0;
  return DaysInMonth(static_cast<int>(year), month);
}

bool TZozDateTime::IsValidDate(double serial, bool dates1904) { return !IsDateInvalid(serial, dates1904, 1); }

double TZozDateTime::ToOADate(double date, bool dates1904, bool firstIsDec1899) {
  if (IsDateInvalid(date, dates1904, -1)) RaiseInvalidDate(date);
  return DateToSerial(date, dates1904, firstIsDec1899 ? 0 : 1);
}

bool TZozDateTime::TryToOADate(double date, bool dates1904, double& serial) {
  serial = DateToSerial(date, dates1904, 1);
  return !IsDateInvalid(date, dates1904, -1);
}

double TZozDateTime::FromFileTimeUtc(int64_t fileTime) {
  return FileTimeEpoch + static_cast<double>(fileTime / 10000) / MsPerDay;
}

int64_t TZozDateTime::ToFileTimeUtc(double date) {
  const double ms = std::fabs(std::round((date - FileTimeEpoch) * MsPerDay));
  // 100-nanosecond units must fit 64 bits.
  if (!(ms < 922337203685477.0)) RaiseInvalidDate(date);
  return static_cast<int64_t>(ms) * 10000;
}

UString TZozDateTime::ToISO8601(double date) {
  if (!std::isfinite(date) || std::fabs(date) > 1e9) RaiseInvalidDate(date);
  const DateParts p = Decode(date);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(p.Year), p.Month,
                p.Day, p.Hour, p.Minute, p.Second);
  return Ascii(buf);
}

UString TZozDateTime::ToISO8601Local(double serial, bool dates1904) {
  DateParts p = Decode(FromOADate(serial, dates1904));
  // Serial 60 of the 1900 system is 29 February 1900, as the reader takes it.
  if (!dates1904) TrySerialToParts(serial, false, p);
  char buf[64];
  if (serial >= 0 && serial < 1) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", p.Hour, p.Minute, p.Second, p.Millisecond);
  } else if (serial != std::trunc(serial)) {
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d.%03d", static_cast<long long>(p.Year), p.Month,
                  p.Day, p.Hour, p.Minute, p.Second, p.Millisecond);
  } else {
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(p.Year), p.Month, p.Day);
  }
  return Ascii(buf);
}

}  // namespace dedodiv
