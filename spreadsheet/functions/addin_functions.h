#pragma once
// The add-in functions that formulas call by name rather than by a function
// index: dates (EDATE, EOMONTH, WEEKNUM), bond coupons and year fractions
// (COUPDAYBS, COUPDAYS, COUPDAYSNC, COUPNCD, COUPNUM, COUPPCD, YEARFRAC,
// DURATION, MDURATION), working days (NETWORKDAYS, WORKDAY and their .INTL
// forms) and the dated cash flows (XIRR, XNPV).
//
// Dates inside these functions are day numbers: the serial in the 1900 date
// system, the serial plus 1462 in the 1904 system, counted in the serials'
// own calendar (1900 a leap year, serial 0 day 0 of January 1900, serial 1 a
// Sunday; the days before serial 0 those of the proleptic calendar); results
// are serials of the workbook's date system. A date or day count that leaves
// the calendar (years 1 to 9999) gives #NUM!: these functions never raise on
// worksheet input.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/formula/user_defined_function.h"

namespace dedodiv {

// The day-count convention of the financial functions.
enum class TDayCountBasis : int32_t {
  UsPsa30_360 = 0,
  ActualActual = 1,
  Actual360 = 2,
  Actual365 = 3,
  Europ30_360 = 4
};

// Calendar operations over whole day numbers.
namespace AddinDates {
// The date n months after date (before for negative n), the day clamped to
// the month's length; false outside years 1 to 9999.
bool AddMonths(double date, int64_t months, double& result);
bool IsEOM(double date);
double LastDayOfMonth(double date);
// The year and month of date with the day of reference, clamped.
double LevelDayOfMonth(double date, double reference);
// The week of the year of ISO 8601 (weeks from Monday, week 1 the one that
// holds the year's first Thursday).
int IsoWeek(double date);
// Day count from b to a under the basis (flag: the end-of-February rule
// of the US 30/360 count applies to the earlier date too).
double DiffDate(double a, double b, TDayCountBasis basis, bool febFlag = true);
// The first coupon date strictly after settlement, counted back from
// maturity in whole coupon periods; false when it leaves the calendar.
bool NextCoupon(double settlement, double maturity, int32_t frequency, double& result);
bool PrevCoupon(double nextCoupon, double maturity, int32_t frequency, double& result);
// Fraction of a year between two ordered dates; false when it cannot be
// formed.
bool YearFrac(double start, double end, TDayCountBasis basis, double& result);
}  // namespace AddinDates

// Coupon schedule values; false when a date leaves the calendar.
namespace Coupons {
bool DaysBS(double s, double m, int32_t f, TDayCountBasis b, double& r);
bool Days(double s, double m, int32_t f, TDayCountBasis b, double& r);
bool DaysNC(double s, double m, int32_t f, TDayCountBasis b, double& r);
bool Num(double s, double m, int32_t f, double& r);
}  // namespace Coupons

// The whole-day working-day count from a to b, both included (negative when
// b lies before a), under the weekend mask (index 0 Sunday ... 6 Saturday)
// and the holidays given as day numbers.
int64_t CountWorkDays(double a, double b, const bool (&weekend)[7], const std::vector<double>& holidays);
// The same count with holidays that are whole day numbers, sorted, each
// once.
int64_t CountWorkDaysSorted(double a, double b, const bool (&weekend)[7], const std::vector<double>& holidays);

// The functions of the pack in registration order, each with its location
// (Internal for the .INTL forms, which files store as "_xlfn." names).
std::vector<std::pair<std::unique_ptr<TUserDefinedFunction>, TUserDefinedFunctionLocation>> CreateAddinFunctions();

}  // namespace dedodiv
