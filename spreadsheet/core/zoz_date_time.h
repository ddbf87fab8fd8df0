#pragma once
// Serial dates of the 1900 and 1904 date systems and their conversion to and
// from date-time values (days from 1899-12-30 00:00, the time of day as
// fraction). In the 1900 system serial 60 is the nonexistent 1900-02-29.

#include <cstdint>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

// The calendar fields of a date-time value, rounded to the millisecond.
struct TZozDateParts {
  int64_t Year = 0;
  int Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class TZozDateTime {
 public:
  static constexpr double OADateMinAsDouble = -657435.0;
  static constexpr double OADateMaxAsDouble = 2958466.0;

  // Raise EDedoDivCoreException (ErrInvalidValue) for an invalid serial or date.
  static double FromOADate(double serial, bool dates1904);
  static bool TryFromOADate(double serial, bool dates1904, double& date);
  static bool IsValidDate(double serial, bool dates1904);
  static double ToOADate(double date, bool dates1904) { return ToOADate(date, dates1904, false); }
  static double ToOADate(double date, bool dates1904, bool firstIsDec1899);
  // The serial is computed in any case; the result tells whether it is valid.
  static bool TryToOADate(double date, bool dates1904, double& serial);
  // direction +1 tests a serial, -1 a date.
  static bool IsDateInvalid(double x, bool dates1904, int direction);

  // The calendar of serials as worksheet functions count it. In the 1900
  // system 1900 is a leap year: serial 60 is 1900-02-29, the days before it
  // are their date-time less one, and serial 0 is day 0 of January 1900
  // (its parts 1900, 1, 0); in the 1904 system serial 0 is 1904-01-01.
  // False for a negative serial or one from 10000-01-01 on. The parts are
  // those of the serial rounded to the millisecond.
  static bool TrySerialToParts(double serial, bool dates1904, TZozDateParts& parts);
  // The serial of a day counted on from the first of a month (day 0 the
  // day before it, day 32 of January 1 February); months beyond 1..12 move
  // the year. False when the month's year leaves 1..9999; the serial may
  // still be negative or past the last day.
  static bool TrySerialFromParts(int64_t year, int64_t month, int64_t day, bool dates1904, double& serial);
  // The days of a month of that calendar (29 in February 1900 of the 1900
  // system); 0 for a month outside 1..12 or a year outside 1..9999.
  static int SerialDaysInMonth(int64_t year, int month, bool dates1904);
  // The last serial that names a day: 9999-12-31.
  static double LastSerial(bool dates1904) { return dates1904 ? 2957003.0 : 2958465.0; }

  // 100-nanosecond units since 1601-01-01 00:00 UTC.
  static double FromFileTimeUtc(int64_t fileTime);
  static int64_t ToFileTimeUtc(double date);

  // Proleptic Gregorian calendar helpers over date-time values.
  static bool IsLeapYear(int year);
  // 0 for a month outside 1..12.
  static int DaysInMonth(int year, int month);
  // False (date untouched) unless 1 <= year <= 9999 and month and day exist.
  static bool TryEncodeDate(int year, int month, int day, double& date);
  static TZozDateParts DecodeDateTime(double date);
  // Sunday 0 to Saturday 6 of the day the value falls on.
  static int DayOfWeek(double date);
  // The local date of the machine's clock, without time.
  static double Today();

  // Empty text gives 0; else Convert::ToDateTime with the invariant culture,
  // as a serial. A text without "-" (a time alone) gives only the time.
  static double FromISO8601Local(const UString& text, bool dates1904);

  // "2024-01-02T03:04:05Z".
  static UString ToISO8601(double date);
  // A time alone, a date and time with milliseconds, or a date alone, by what
  // the serial holds.
  static UString ToISO8601Local(double serial, bool dates1904);
};

}  // namespace dedodiv
