#include "spreadsheet/functions/addin_functions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/financial_functions.h"
#include "spreadsheet/functions/numeric_addins.h"
#include "spreadsheet/functions/radix_functions.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Number(double d) { return TFormulaValue(d); }

// Weekday of a whole day number: 0 Sunday ... 6 Saturday (day 0 is a
// Saturday).
int32_t WeekDay(int64_t day) { return static_cast<int32_t>(((day + 6) % 7 + 7) % 7); }

struct TYmd {
  int64_t Year = 0;
  int32_t Month = 0, Day = 0;
};

// The calendar of day numbers: serial 0 is day 0 of January 1900, serial 60
// 29 February 1900; the days before day 0 are those of the date-times, one
// on (day -1 is 30 December 1899).
TYmd Decode(double day) {
  TZozDateParts p;
  if (!TZozDateTime::TrySerialToParts(day, false, p)) p = TZozDateTime::DecodeDateTime(day < 0 ? day + 1 : day);
  return TYmd{p.Year, p.Month, p.Day};
}

int32_t DaysInMonth(int64_t year, int32_t month) { return TZozDateTime::SerialDaysInMonth(year, month, false); }

// Day 0 of a month is the last day of the month before.
bool Encode(int64_t year, int32_t month, int32_t day, double& result) {
  const int32_t days = DaysInMonth(year, month);
  if (days == 0 || day < 0 || day > days) return false;
  return TZozDateTime::TrySerialFromParts(year, month, day, false, result);
}

// 1900 is a leap year of day numbers, as of the serials.
bool IsLeap(int64_t year) { return DaysInMonth(year, 2) == 29; }

bool ReadDouble(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, size_t i, double& d, Err& err) {
  return TUserDefinedFunction::TryGetDouble(xls, p[i], d, err);
}

// A date argument as the whole serial it names; #VALUE! for one that names
// no day (negative, or past 31 December 9999).
bool ReadSerial(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, size_t i, double& serial, Err& err) {
  if (!ReadDouble(xls, p, i, serial, err)) return false;
  serial = ZozMath::Floor(serial, true);
  err = Err::ErrValue;
  // A whole serial names a day exactly when it lies in the calendar, so its
  // bounds are checked without making the date.
  return std::isfinite(serial) && serial >= 0 && serial <= TZozDateTime::LastSerial(xls.Get_OptionsDates1904());
}

// The date functions of the pack count on day numbers that follow the
// serials, the 29 February 1900 of the 1900 system included (so serial 1 is
// a Sunday): the serial itself, or in the 1904 system the serial plus 1462,
// so that one calendar (Decode) and WeekDay read the days of either.
double DayNumber(TFormulaWorkbook& xls, double serial) { return xls.Get_OptionsDates1904() ? serial + 1462 : serial; }

bool ReadDayNumber(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, size_t i, double& day, Err& err) {
  if (!ReadSerial(xls, p, i, day, err)) return false;
  day = DayNumber(xls, day);
  return true;
}

// A serial result, #NUM! when it names no day.
TFormulaValue DaySerial(TFormulaWorkbook& xls, double serial) {
  if (serial < 0 || serial > TZozDateTime::LastSerial(xls.Get_OptionsDates1904())) return Error(Err::ErrNum);
  return Number(serial);
}

TFormulaValue SerialOfDayNumber(TFormulaWorkbook& xls, double day) {
  return DaySerial(xls, xls.Get_OptionsDates1904() ? day - 1462 : day);
}

// The optional basis at index; empty on success, else the error.
TFormulaValue TryGetBasis(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, size_t index,
                          TDayCountBasis& basis) {
  basis = TDayCountBasis::UsPsa30_360;
  double value = 0;
  if (p.size() > index) {
    Err err = Err::ErrValue;
    if (!ReadDouble(xls, p, index, value, err)) return Error(err);
    value = ZozMath::Floor(value, false);
  }
  if (value < 0 || value > 4) return Error(Err::ErrNum);
  basis = static_cast<TDayCountBasis>(static_cast<int32_t>(value));
  return TFormulaValue();
}

// --- 30/360 ---

struct TUncheckedDate {
  int64_t Year = 0, Month = 0, Day = 0;
  explicit TUncheckedDate(double date) {
    const TYmd d = Decode(date);
    Year = d.Year;
    Month = d.Month;
    Day = d.Day;
  }
  double Diff360(const TUncheckedDate& o) const {
    return static_cast<double>((Year - o.Year) * 360 + (Month - o.Month) * 30 + (Day - o.Day));
  }
  bool AtFebEnd() const { return Month == 2 && (Day == 29 || (Day == 28 && !IsLeap(Year))); }
};

double DiffDays360Us(double a, double b, bool flag) {
  TUncheckedDate d2(a), d1(b);
  const bool d1FebEnd = d1.AtFebEnd();
  if (d2.Day == 31 && (d1.Day == 30 || d1.Day == 31)) d2.Day = 30;
  if (d1.Day == 31) d1.Day = 30;
  if (d1FebEnd && d2.AtFebEnd()) d2.Day = 30;
  if (flag && d1FebEnd) d1.Day = 30;
  return d2.Diff360(d1);
}

double DiffDays360Eu(double a, double b) {
  TUncheckedDate d2(a), d1(b);
  if (d2.Day == 31) d2.Day = 30;
  if (d1.Day == 31) d1.Day = 30;
  return d2.Diff360(d1);
}

}  // namespace

// ------------------------------------------------------------ Calendar

namespace AddinDates {

bool AddMonths(double date, int64_t months, double& result) {
  const TYmd d = Decode(date);
  const int64_t total = d.Year * 12 + (d.Month - 1) + months;
  const int64_t year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const int32_t month = static_cast<int32_t>(total - year * 12) + 1;
  if (year < 1 || year > 9999) return false;
  const int32_t day = std::min(d.Day, DaysInMonth(year, month));
  if (!Encode(year, month, day, result)) return false;
  result += date - std::floor(date);
  return true;
}

bool IsEOM(double date) {
  const TYmd d = Decode(date);
  return d.Day == DaysInMonth(d.Year, d.Month);
}

double LastDayOfMonth(double date) {
  const TYmd d = Decode(date);
  double r = date;
  Encode(d.Year, d.Month, DaysInMonth(d.Year, d.Month), r);
  return r;
}

double LevelDayOfMonth(double date, double reference) {
  const TYmd d = Decode(date), ref = Decode(reference);
  double r = date;
  Encode(d.Year, d.Month, std::min(ref.Day, DaysInMonth(d.Year, d.Month)), r);
  return r;
}

int IsoWeek(double date) {
  const int64_t day = static_cast<int64_t>(std::floor(date));
  const int32_t isoDay = (WeekDay(day) + 6) % 7;  // Monday 0
  const int64_t thursday = day - isoDay + 3;
  const TYmd t = Decode(static_cast<double>(thursday));
  double jan1 = 0;
  Encode(t.Year, 1, 1, jan1);
  return static_cast<int>((thursday - static_cast<int64_t>(jan1)) / 7 + 1);
}

double DiffDate(double a, double b, TDayCountBasis basis, bool febFlag) {
  switch (basis) {
    case TDayCountBasis::UsPsa30_360: return DiffDays360Us(a, b, febFlag);
    case TDayCountBasis::Europ30_360: return DiffDays360Eu(a, b);
    default: return static_cast<double>(DaysBetweenSign(a, b));
  }
}

namespace {

bool CouponAt(double maturity, int64_t n, int32_t frequency, bool eom, double& r) {
  if (!AddMonths(maturity, n * -12 / frequency, r)) return false;
  if (eom) r = LastDayOfMonth(r);
  return true;
}

}  // namespace

bool NextCoupon(double s, double m, int32_t f, double& result) {
  const bool eom = IsEOM(m);
  int64_t n = (Decode(m).Year - Decode(s).Year) * f;
  double r = m;
  // Each loop moves one coupon period; the distance is bounded by the
  // calendar, so both end.
  while (r > s) {
    ++n;
    if (!CouponAt(m, n, f, eom, r)) return false;
  }
  while (s >= r) {
    --n;
    if (!CouponAt(m, n, f, eom, r)) return false;
  }
  result = r;
  return true;
}

bool PrevCoupon(double c, double m, int32_t f, double& result) {
  double d = 0;
  if (!AddMonths(c, -12 / f, d)) return false;
  if (IsEOM(m)) d = LastDayOfMonth(d);
  else if (Decode(m).Day > Decode(d).Day) d = LevelDayOfMonth(d, m);
  result = d;
  return true;
}

namespace {

bool AppearsLess1Year(const TYmd& s, const TYmd& e) {
  if (s.Year == e.Year) return true;
  if (e.Year != s.Year + 1) return false;
  return e.Month < s.Month || (e.Month == s.Month && e.Day <= s.Day);
}

bool Feb29Between(const TYmd& s, const TYmd& e) {
  for (int64_t y = s.Year + 1; y < e.Year; ++y)
    if (IsLeap(y)) return true;
  if (IsLeap(s.Year) && (s.Month == 1 || (s.Month == 2 && s.Day == 29))) return true;
  if (IsLeap(e.Year) && (e.Month > 2 || (e.Month == 2 && e.Day == 29))) return true;
  return false;
}

double ActualYearLen(const TYmd& s, const TYmd& e) {
  if (AppearsLess1Year(s, e)) {
    if (s.Year == e.Year && IsLeap(s.Year)) return 366;
    if (Feb29Between(s, e) || (e.Month == 2 && e.Day == 29)) return 366;
    return 365;
  }
  // The days of the calendar years touched, counted without forming
  // January 1 of the year after 9999.
  int64_t days = 0;
  for (int64_t y = s.Year; y <= e.Year; ++y) days += IsLeap(y) ? 366 : 365;
  return static_cast<double>(days) / static_cast<double>(e.Year - s.Year + 1);
}

}  // namespace

bool YearFrac(double start, double end, TDayCountBasis basis, double& result) {
  const double days = DiffDate(end, start, basis, true);
  switch (basis) {
    case TDayCountBasis::Actual365: result = days / 365; break;
    case TDayCountBasis::ActualActual: result = days / ActualYearLen(Decode(start), Decode(end)); break;
    default: result = days / 360; break;
  }
  return true;
}

}  // namespace AddinDates

// ------------------------------------------------------------ Coupons

namespace Coupons {

bool DaysBS(double s, double m, int32_t f, TDayCountBasis b, double& r) {
  double ncd = 0, pcd = 0;
  if (!AddinDates::NextCoupon(s, m, f, ncd) || !AddinDates::PrevCoupon(ncd, m, f, pcd)) return false;
  r = AddinDates::DiffDate(s, pcd, b);
  return true;
}

bool Days(double s, double m, int32_t f, TDayCountBasis b, double& r) {
  switch (b) {
    case TDayCountBasis::Actual365: r = 365.0 / f; return true;
    case TDayCountBasis::ActualActual: {
      double ncd = 0, pcd = 0;
      if (!AddinDates::NextCoupon(s, m, f, ncd) || !AddinDates::PrevCoupon(ncd, m, f, pcd)) return false;
      r = static_cast<double>(DaysBetweenSign(ncd, pcd));
      return true;
    }
    default: r = 360.0 / f; return true;
  }
}

bool DaysNC(double s, double m, int32_t f, TDayCountBasis b, double& r) {
  double ncd = 0, pcd = 0;
  if (!AddinDates::NextCoupon(s, m, f, ncd) || !AddinDates::PrevCoupon(ncd, m, f, pcd)) return false;
  if (b == TDayCountBasis::UsPsa30_360) r = 360.0 / f - AddinDates::DiffDate(s, pcd, b);
  else r = AddinDates::DiffDate(ncd, s, b);
  return true;
}

bool Num(double s, double m, int32_t f, double& r) {
  double ncd = 0;
  if (!AddinDates::NextCoupon(s, m, f, ncd)) return false;
  const TYmd md = Decode(m), nd = Decode(ncd);
  const int64_t months = (md.Year - nd.Year) * 12 + (md.Month - nd.Month);
  // Months run in whole coupon periods from NCD to maturity.
  r = static_cast<double>(months * f / 12 + 1);
  return true;
}

}  // namespace Coupons

// ------------------------------------------------------------ Working days

namespace {

// The span of a working-day count: its first and last working days and the
// working days between them, both included, before holidays; false when
// the span holds no working day.
struct TWorkSpan {
  int64_t First = 0, Last = 0, Days = 0, Sign = 1;
};

bool WorkSpan(double a, double b, const bool (&weekend)[7], TWorkSpan& span) {
  bool all = true;
  for (bool w : weekend) all = all && w;
  if (all) return false;
  int64_t first = static_cast<int64_t>(std::floor(a)), last = static_cast<int64_t>(std::floor(b));
  span.Sign = 1;
  if (first > last) {
    span.Sign = -1;
    std::swap(first, last);
  }
  for (int32_t day = WeekDay(last); weekend[day]; day = day == 0 ? 6 : day - 1) --last;
  int32_t day = WeekDay(first);
  for (; weekend[day]; day = day == 6 ? 0 : day + 1) ++first;
  if (first > last) return false;
  // Whole weeks at once, then the days of the part week from the first.
  int64_t perWeek = 0;
  for (bool w : weekend) perWeek += w ? 0 : 1;
  const int64_t days = last - first + 1;
  int64_t working = days / 7 * perWeek;
  for (int64_t rest = days % 7; rest > 0; --rest, day = day == 6 ? 0 : day + 1) working += weekend[day] ? 0 : 1;
  span.First = first;
  span.Last = last;
  span.Days = working;
  return true;
}

}  // namespace

int64_t CountWorkDaysSorted(double a, double b, const bool (&weekend)[7], const std::vector<double>& holidays) {
  TWorkSpan span;
  if (!WorkSpan(a, b, weekend, span)) return 0;
  int64_t inside = 0;
  for (auto h = std::lower_bound(holidays.begin(), holidays.end(), static_cast<double>(span.First));
       h != holidays.end() && *h <= static_cast<double>(span.Last); ++h)
    if (!weekend[WeekDay(static_cast<int64_t>(*h))]) ++inside;
  return span.Sign * (span.Days - inside);
}

int64_t CountWorkDays(double a, double b, const bool (&weekend)[7], const std::vector<double>& holidays) {
  // The holidays as whole days, sorted, each once.
  std::vector<double> days(holidays.size());
  std::transform(holidays.begin(), holidays.end(), days.begin(), [](double h) { return std::floor(h); });
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return CountWorkDaysSorted(a, b, weekend, days);
}

namespace {

// --- The functions ---

class TEDateImpl : public TUserDefinedFunction {
 public:
  TEDateImpl() : TUserDefinedFunction(u"EDATE") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, 2, err)) return Error(err);
    TFormulaWorkbook& xls = *args.Xls();
    double start = 0, months = 0;
    if (!ReadDayNumber(xls, p, 0, start, err) || !ReadDouble(xls, p, 1, months, err)) return Error(err);
    // Halves go to the even neighbour.
    const double rounded = std::nearbyint(months);
    if (!(std::fabs(rounded) <= 2147483647.0)) return Error(Err::ErrNum);
    double result = 0;
    if (!AddinDates::AddMonths(start, static_cast<int64_t>(rounded), result)) return Error(Err::ErrNum);
    return SerialOfDayNumber(xls, result);
  }
};

class TEOMonthImpl : public TUserDefinedFunction {
 public:
  TEOMonthImpl() : TUserDefinedFunction(u"EOMONTH") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, 2, err)) return Error(err);
    TFormulaWorkbook& xls = *args.Xls();
    double start = 0, months = 0;
    if (!ReadDayNumber(xls, p, 0, start, err) || !ReadDouble(xls, p, 1, months, err)) return Error(err);
    const double whole = std::trunc(months);
    if (!(std::fabs(whole) <= 2147483647.0)) return Error(Err::ErrNum);
    double result = 0;
    if (!AddinDates::AddMonths(start, static_cast<int64_t>(whole), result)) return Error(Err::ErrNum);
    return SerialOfDayNumber(xls, AddinDates::LastDayOfMonth(result));
  }
};

class TWeekNumImpl : public TUserDefinedFunction {
 public:
  TWeekNumImpl() : TUserDefinedFunction(u"WEEKNUM") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.empty() || p.size() > 2) return Error(Err::ErrValue);
    TFormulaWorkbook& xls = *args.Xls();
    double date = 0, type = 1;
    if (!ReadDayNumber(xls, p, 0, date, err)) return Error(err);
    if (p.size() > 1 && !ReadDouble(xls, p, 1, type, err)) return Error(err);
    if (type <= 0 || type > 21) return Error(Err::ErrNum);
    const int32_t t = static_cast<int32_t>(type);
    int32_t first = 0;
    switch (t) {
      case 1: case 17: first = 0; break;
      case 2: case 11: first = 1; break;
      case 12: first = 2; break;
      case 13: first = 3; break;
      case 14: first = 4; break;
      case 15: first = 5; break;
      case 16: first = 6; break;
      case 21: return Number(AddinDates::IsoWeek(date));
      default: return Error(Err::ErrNum);
    }
    double jan1 = 0;
    Encode(Decode(date).Year, 1, 1, jan1);
    const int64_t j = static_cast<int64_t>(jan1);
    int32_t k = WeekDay(j) - first;
    if (k < 0) k += 7;
    const int64_t weekStart = j - k;
    // Day 0 of January 1900 lies before the week of 1 January: week 0.
    const int64_t days = static_cast<int64_t>(std::floor(date)) - weekStart;
    return Number(static_cast<double>((days < 0 ? days - 6 : days) / 7 + 1));
  }
};

// Settlement, maturity and frequency of the bond functions.
TFormulaValue ReadBond(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, double& s, double& m) {
  Err err = Err::ErrNA;
  if (!ReadDayNumber(xls, p, 0, s, err) || !ReadDayNumber(xls, p, 1, m, err)) return Error(err);
  if (s >= m) return Error(Err::ErrNum);
  return TFormulaValue();
}

bool ToFrequency(double value, int32_t& f) {
  value = ZozMath::Floor(value, false);
  if (value != 1 && value != 2 && value != 4) return false;
  f = static_cast<int32_t>(value);
  return true;
}

enum class TCouponKind : int32_t { DaysBS, Days, DaysNC, NCD, Num, PCD };

class TCouponImpl : public TUserDefinedFunction {
 public:
  TCouponImpl(const char16_t* name, TCouponKind kind) : TUserDefinedFunction(name), FKind(kind) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.size() < 3) return Error(Err::ErrNA);
    TFormulaWorkbook& xls = *args.Xls();
    double s = 0, m = 0, freq = 0;
    int32_t f = 0;
    const TFormulaValue e = ReadBond(xls, p, s, m);
    if (!e.IsEmpty()) return e;
    if (!ReadDouble(xls, p, 2, freq, err)) return Error(err);
    if (!ToFrequency(freq, f)) return Error(Err::ErrNum);
    TDayCountBasis basis = TDayCountBasis::UsPsa30_360;
    const TFormulaValue be = TryGetBasis(xls, p, 3, basis);
    if (!be.IsEmpty()) return be;
    double r = 0, ncd = 0, pcd = 0;
    bool ok = false;
    switch (FKind) {
      case TCouponKind::DaysBS: ok = Coupons::DaysBS(s, m, f, basis, r); break;
      case TCouponKind::Days: ok = Coupons::Days(s, m, f, basis, r); break;
      case TCouponKind::DaysNC: ok = Coupons::DaysNC(s, m, f, basis, r); break;
      case TCouponKind::Num: ok = Coupons::Num(s, m, f, r); break;
      case TCouponKind::NCD:
        if (!AddinDates::NextCoupon(s, m, f, ncd)) return Error(Err::ErrNum);
        return SerialOfDayNumber(xls, ncd);
      case TCouponKind::PCD:
        if (!AddinDates::NextCoupon(s, m, f, ncd) || !AddinDates::PrevCoupon(ncd, m, f, pcd))
          return Error(Err::ErrNum);
        return SerialOfDayNumber(xls, pcd);
    }
    return ok ? Number(r) : Error(Err::ErrNum);
  }

 private:
  TCouponKind FKind;
};

class TYearFracImpl : public TUserDefinedFunction {
 public:
  TYearFracImpl() : TUserDefinedFunction(u"YEARFRAC") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.size() < 2) return Error(Err::ErrNA);
    TFormulaWorkbook& xls = *args.Xls();
    double s = 0, e = 0;
    if (!ReadDayNumber(xls, p, 0, s, err) || !ReadDayNumber(xls, p, 1, e, err)) return Error(err);
    if (s == e) return Number(0);
    if (s > e) std::swap(s, e);
    TDayCountBasis basis = TDayCountBasis::UsPsa30_360;
    const TFormulaValue be = TryGetBasis(xls, p, 2, basis);
    if (!be.IsEmpty()) return be;
    double r = 0;
    if (!AddinDates::YearFrac(s, e, basis, r)) return Error(Err::ErrNum);
    return Number(r);
  }
};

class TDurationImpl : public TUserDefinedFunction {
 public:
  explicit TDurationImpl(bool modified)
      : TUserDefinedFunction(modified ? u"MDURATION" : u"DURATION"), FModified(modified) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.size() < 5) return Error(Err::ErrNA);
    TFormulaWorkbook& xls = *args.Xls();
    double s = 0, m = 0, coupon = 0, yld = 0, freq = 0;
    int32_t f = 0;
    const TFormulaValue e = ReadBond(xls, p, s, m);
    if (!e.IsEmpty()) return e;
    if (!ReadDouble(xls, p, 2, coupon, err)) return Error(err);
    if (coupon < 0) return Error(Err::ErrNum);
    if (!ReadDouble(xls, p, 3, yld, err)) return Error(err);
    if (yld < 0) return Error(Err::ErrNum);
    if (!ReadDouble(xls, p, 4, freq, err)) return Error(err);
    if (!ToFrequency(freq, f)) return Error(Err::ErrNum);
    TDayCountBasis basis = TDayCountBasis::UsPsa30_360;
    const TFormulaValue be = TryGetBasis(xls, p, 5, basis);
    if (!be.IsEmpty()) return be;
    return Calc(FModified, s, m, coupon, yld, f, basis);
  }
  static TFormulaValue Calc(bool modified, double s, double m, double coupon, double yld, int32_t f,
                            TDayCountBasis basis) {
    double a = 0, e = 0, n = 0;
    if (!Coupons::DaysBS(s, m, f, basis, a) || !Coupons::Days(s, m, f, basis, e) || !Coupons::Num(s, m, f, n))
      return Error(Err::ErrNum);
    const double dsc = (e - a) / e;
    const double x = dsc + n - 1;
    const double y = yld / f + 1;
    const double p = std::pow(y, x);
    if (p == 0) return Error(Err::ErrDiv0);
    double numerator = x * 100 / p, denominator = 100 / p;
    for (int64_t k = 1; k <= static_cast<int64_t>(n); ++k) {
      const double t = static_cast<double>(k - 1) + dsc;
      const double d = std::pow(y, t);
      if (d == 0) return Error(Err::ErrDiv0);
      const double cash = coupon * 100 / f / d;
      numerator += cash * t;
      denominator += cash;
    }
    if (denominator == 0) return Error(Err::ErrDiv0);
    double duration = numerator / denominator / f;
    if (modified) duration /= y;
    return Number(duration);
  }

 private:
  bool FModified;
};

// Collects numbers of a list argument.
class TListAgg : public IUserDefinedFunctionAggregator {
 public:
  bool Process(double value, TZozFormulaErrorValue&) override {
    Values.push_back(value);
    return true;
  }
  std::vector<double> Values;
};

bool ReadList(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, int32_t first, int32_t end,
              std::vector<double>& values, Err& err) {
  TListAgg agg;
  if (!TUserDefinedFunction::TryGetDoubleList(xls, p, first, end, agg, err)) return false;
  values = std::move(agg.Values);
  return true;
}

// Holiday values: whole days of the workbook's date system, as day numbers
// (DayNumber).
class THolidayAgg : public IUserDefinedFunctionAggregator {
 public:
  explicit THolidayAgg(bool dates1904) : FDates1904(dates1904) {}
  bool Process(double value, TZozFormulaErrorValue& error) override {
    error = Err::ErrNA;
    // A whole day has a date when it lies in the calendar (what
    // TZozDateTime::TrySerialToParts accepts), so no date is made for it.
    const double serial = ZozMath::Floor(value, false);
    if (!(std::isfinite(serial) && serial >= 0 && serial <= TZozDateTime::LastSerial(FDates1904))) {
      error = Err::ErrNum;
      return false;
    }
    Dates.push_back(FDates1904 ? serial + 1462 : serial);
    return true;
  }
  std::vector<double> Dates;

 private:
  bool FDates1904;
};

// The kinds under which a pass keeps a range of holidays as sorted days, one
// for each date system.
constexpr int32_t HolidayDays1900 = 1;
constexpr int32_t HolidayDays1904 = 2;

// The holidays of the parameters from index on as whole day numbers, sorted,
// each once; null with the error their read met. A list given as one range,
// which many formulas share, is made once a pass where the pass keeps what a
// read of the range gives; `own` holds a list made for this call alone.
const std::vector<double>* SortedHolidays(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& p, int32_t index,
                                          TKeptRangeNumbers& own, Err& err) {
  static const std::vector<double> none;
  if (index < 0 || p.size() <= static_cast<size_t>(index)) return &none;
  const bool dates1904 = xls.Get_OptionsDates1904();
  const int32_t kind = dates1904 ? HolidayDays1904 : HolidayDays1900;
  const bool oneRange = p.size() == static_cast<size_t>(index) + 1 && p.back().IsRange3D();
  TXls3DRange range;
  if (oneRange) {
    range = p.back().AsRange3D();
    if (const TKeptRangeNumbers* kept = TUserDefinedFunction::FindRangeNumbers(xls, range, kind)) {
      err = kept->Error;
      return kept->Failed ? nullptr : &kept->Numbers;
    }
  }
  THolidayAgg holidays(dates1904);
  own = TKeptRangeNumbers();
  own.Failed = !TUserDefinedFunction::TryGetDoubleList(xls, p, index, -1, holidays, own.Error);
  if (!own.Failed) {
    own.Numbers = std::move(holidays.Dates);
    std::sort(own.Numbers.begin(), own.Numbers.end());
    own.Numbers.erase(std::unique(own.Numbers.begin(), own.Numbers.end()), own.Numbers.end());
  }
  if (oneRange) TUserDefinedFunction::KeepRangeNumbers(xls, range, kind, own);
  err = own.Error;
  return own.Failed ? nullptr : &own.Numbers;
}

bool WeekendOfCode(double code, bool (&mask)[7]) {
  const double c = std::trunc(code);
  for (bool& m : mask) m = false;
  if (c >= 1 && c <= 7) {
    const int32_t k = static_cast<int32_t>(c);  // 1: Saturday and Sunday
    mask[(k + 5) % 7] = true;
    mask[(k + 6) % 7] = true;
    return true;
  }
  if (c >= 11 && c <= 17) {
    mask[(static_cast<int32_t>(c) - 11) % 7] = true;
    return true;
  }
  return false;
}

class TWorkDaysImpl : public TUserDefinedFunction {
 public:
  TWorkDaysImpl(bool workday, bool intl)
      : TUserDefinedFunction(std::u16string(workday ? u"WORKDAY" : u"NETWORKDAYS") + (intl ? u".INTL" : u""),
                             std::u16string(intl ? u"_xlfn." : u"") + (workday ? u"WORKDAY" : u"NETWORKDAYS") +
                                 (intl ? u".INTL" : u"")),
        FWorkday(workday),
        FIntl(intl) {}

  bool ReadsOnlyItsParameters() const override { return true; }
  // The start and the end (or the count of days) are read by ReadDouble.
  size_t LeadingNumberParameters() const override { return 2; }

  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.size() < 2 || p.size() > 4) return Error(Err::ErrNA);
    TFormulaWorkbook& xls = *args.Xls();
    double start = 0, second = 0;
    if (!ReadDayNumber(xls, p, 0, start, err)) return Error(err);
    if (FWorkday) {
      if (!ReadDouble(xls, p, 1, second, err)) return Error(err);
      second = ZozMath::Floor(second, false);
    } else if (!ReadDayNumber(xls, p, 1, second, err)) {
      return Error(err);
    }
    bool weekend[7] = {true, false, false, false, false, false, true};
    int32_t holidayIndex = 2;
    if (FIntl && p.size() > 2) {
      const TFormulaValue e = ReadWeekend(xls, p[2], weekend);
      if (!e.IsEmpty()) return e;
      holidayIndex = 3;
    }
    const bool all = std::all_of(std::begin(weekend), std::end(weekend), [](bool b) { return b; });
    TKeptRangeNumbers own;
    if (!FWorkday) {
      const std::vector<double>* holidays = SortedHolidays(xls, p, holidayIndex, own, err);
      if (holidays == nullptr) return Error(err);
      return Number(static_cast<double>(CountWorkDaysSorted(start, second, weekend, *holidays)));
    }
    if (all) return Error(Err::ErrValue);
    if (second == 0) return SerialOfDayNumber(xls, start);
    // A day count that leaves the calendar gives #NUM! before any walk.
    const double estimate = std::floor(start) + second;
    if (!(std::fabs(second) <= 2147483647.0) || SerialOfDayNumber(xls, estimate).IsError())
      return Error(Err::ErrNum);
    const std::vector<double>* holidays = SortedHolidays(xls, p, holidayIndex, own, err);
    if (holidays == nullptr) return Error(err);
    const auto working = [&](int64_t day) {
      return !weekend[WeekDay(day)] && !std::binary_search(holidays->begin(), holidays->end(), double(day));
    };
    const int64_t s = static_cast<int64_t>(std::floor(start)), est = static_cast<int64_t>(estimate);
    int64_t w = std::llabs(CountWorkDaysSorted(start, estimate, weekend, *holidays));
    if (working(s)) --w;
    int64_t remaining = static_cast<int64_t>(std::fabs(second)) - w;
    const int64_t step = second > 0 ? 1 : -1;
    int64_t date = est;
    while (remaining > 0) {
      date += step;
      if (SerialOfDayNumber(xls, static_cast<double>(date)).IsError()) return Error(Err::ErrNum);
      if (working(date)) --remaining;
    }
    return SerialOfDayNumber(xls, static_cast<double>(date));
  }

 private:
  static TFormulaValue ReadWeekend(TFormulaWorkbook& xls, const TFormulaValue& argument, bool (&mask)[7]) {
    const TFormulaValue v = GetSingleParameter(xls, argument);
    if (v.IsString()) {
      const UString text = v.ToString();
      if (text.size() != 7) return Error(Err::ErrValue);
      for (size_t i = 0; i < 7; ++i) {
        if (text[i] != u'0' && text[i] != u'1') return Error(Err::ErrValue);
        mask[(i + 1) % 7] = text[i] == u'1';
      }
      return TFormulaValue();
    }
    if (v.IsNumber()) {
      if (!WeekendOfCode(v.AsNumber(), mask)) return Error(Err::ErrNum);
      return TFormulaValue();
    }
    if (argument.IsEmpty()) return TFormulaValue();
    return Error(v.IsEmpty() ? Err::ErrNum : Err::ErrValue);
  }

  bool FWorkday;
  bool FIntl;
};

class TXNPVImpl : public TUserDefinedFunction {
 public:
  TXNPVImpl() : TUserDefinedFunction(u"XNPV") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, 3, err)) return Error(err);
    TFormulaWorkbook& xls = *args.Xls();
    double rate = 0;
    std::vector<double> values, dates;
    if (!ReadDouble(xls, p, 0, rate, err) || !ReadList(xls, p, 1, 2, values, err) ||
        !ReadList(xls, p, 2, 3, dates, err))
      return Error(err);
    if (values.size() != dates.size() || rate <= 0) return Error(Err::ErrNum);
    size_t i = 0;
    while (i < values.size() && values[i] == 0) ++i;
    double sum = 0;
    for (size_t j = i; j < values.size(); ++j) {
      const double d = std::trunc(dates[j]) - std::trunc(dates[i]);
      if (d < 0) return Error(Err::ErrNum);
      sum += values[j] / std::pow(rate + 1, d / 365);
    }
    return Number(sum);
  }
};

class TXIRRImpl : public TUserDefinedFunction {
 public:
  TXIRRImpl() : TUserDefinedFunction(u"XIRR") {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) override {
    Err err = Err::ErrNA;
    if (!CheckParameters(p, -1, err)) return Error(err);
    if (p.size() < 2 || p.size() > 3) return Error(Err::ErrValue);
    TFormulaWorkbook& xls = *args.Xls();
    std::vector<double> values, dates;
    if (!ReadList(xls, p, 0, 1, values, err) || !ReadList(xls, p, 1, 2, dates, err)) return Error(err);
    double guess = 0.1;
    if (p.size() > 2 && !ReadDouble(xls, p, 2, guess, err)) return Error(err);
    // Lengths first: a value without a date is #N/A; dates past the
    // values are not used.
    if (dates.size() < values.size()) return Error(Err::ErrNA);
    dates.resize(values.size());
    return TIRRToken::CalcIRR(guess, dates, values);
  }
};

template <class T, class... A>
void Add(std::vector<std::pair<std::unique_ptr<TUserDefinedFunction>, TUserDefinedFunctionLocation>>& list,
         TUserDefinedFunctionLocation location, A... a) {
  list.emplace_back(std::make_unique<T>(a...), location);
}

// In an array formula, a range of several cells on one sheet given for a
// single value as the array of its one-cell ranges, each read when its
// element is calculated; any other parameter as it is. A range past
// MaxArrayCells cells is refused with #NUM! (and its trace entry).
TFormulaValue CellByCellInArrayFormula(const TUdfEventArgs& args, const TFormulaValue& parameter) {
  if (!args.IsArrayFormula() || !parameter.IsRange3D()) return parameter;
  const TXls3DRange r = parameter.AsRange3D();
  if (r.Sheet1 != r.Sheet2 || r.IsOneCell()) return parameter;
  const int32_t top = std::min(r.Top, r.Bottom), left = std::min(r.Left, r.Right);
  const int64_t rows = int64_t{std::max(r.Top, r.Bottom)} - top + 1;
  const int64_t cols = int64_t{std::max(r.Left, r.Right)} - left + 1;
  if (!ArrayFitsLimit(rows, cols)) return Error(Err::ErrNum);
  auto cells = std::make_shared<TFormulaValueArray>();
  cells->reserve(static_cast<size_t>(rows));
  for (int64_t i = 0; i < rows; ++i) {
    TFormulaValueRow line;
    line.reserve(static_cast<size_t>(cols));
    for (int64_t j = 0; j < cols; ++j) {
      const int32_t row = top + static_cast<int32_t>(i), col = left + static_cast<int32_t>(j);
      line.push_back(
          TSingleFormulaValue::Create(TXls3DRange::Create(r.FileName, r.Sheet1, r.Sheet1, row, col, row, col)));
    }
    cells->push_back(std::move(line));
  }
  return TFormulaValue(cells);
}

// An add-in function whose first parameters are single values: an array of
// more than one element among them (in an array formula a range of several
// cells too) gives one result per element (a one-row or one-column array
// along its dimension, a place outside an array #N/A); without such an array
// the function is called as it is.
class TElementwiseAddin : public TUserDefinedFunction {
 public:
  TElementwiseAddin(std::unique_ptr<TUserDefinedFunction> inner, size_t values)
      : TUserDefinedFunction(inner->Name, inner->InternalName), FInner(std::move(inner)), FValues(values) {}

  bool ReadsOnlyItsParameters() const override { return FInner->ReadsOnlyItsParameters(); }
  // A number is a single value, handed on as it is.
  size_t LeadingNumberParameters() const override { return FInner->LeadingNumberParameters(); }

  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override {
    const size_t n = std::min(FValues, parameters.size());
    // Most calls hand single values, which go to the function as they are.
    bool single = true;
    for (size_t k = 0; k < n && single; ++k)
      single = parameters[k].IsArray() ? TBaseParsedToken::IsUniDim(parameters[k])
                                       : !(args.IsArrayFormula() && parameters[k].IsRange3D());
    if (single) return FInner->Evaluate(args, parameters);
    std::vector<TFormulaValue> p(parameters);
    for (size_t k = 0; k < n; ++k) {
      if (!parameters[k].IsRange3D()) continue;
      p[k] = CellByCellInArrayFormula(args, parameters[k]);
      if (p[k].IsError()) return p[k];
    }
    int32_t rows = 1, cols = 1;
    bool anyArray = false;
    for (size_t k = 0; k < n; ++k)
      if (p[k].IsArray() && !TBaseParsedToken::IsUniDim(p[k])) {
        anyArray = true;
        TBaseParsedToken::GetMaxArrayDim(p[k], rows, cols);
      }
    if (!anyArray) return FInner->Evaluate(args, parameters);
    if (!ArrayFitsLimit(rows, cols)) return Error(Err::ErrNum);
    std::vector<TFormulaValue> element(p);
    TFullArray r(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        for (size_t k = 0; k < n; ++k)
          if (p[k].IsArray() && !TBaseParsedToken::IsUniDim(p[k]))
            element[k] = TBaseParsedToken::GetItem(p[k].AsArray(), i, j);
        r[static_cast<size_t>(i)][static_cast<size_t>(j)] =
            TBaseParsedToken::UnPackToFirstElement(FInner->Evaluate(args, element));
      }
    return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
  }

 private:
  std::unique_ptr<TUserDefinedFunction> FInner;
  size_t FValues;
};

// Add for a function whose first values parameters are single values.
template <class T, class... A>
void AddElementwise(
    std::vector<std::pair<std::unique_ptr<TUserDefinedFunction>, TUserDefinedFunctionLocation>>& list,
    TUserDefinedFunctionLocation location, size_t values, A... a) {
  list.emplace_back(std::make_unique<TElementwiseAddin>(std::make_unique<T>(a...), values), location);
}

}  // namespace

std::vector<std::pair<std::unique_ptr<TUserDefinedFunction>, TUserDefinedFunctionLocation>> CreateAddinFunctions() {
  using L = TUserDefinedFunctionLocation;
  std::vector<std::pair<std::unique_ptr<TUserDefinedFunction>, TUserDefinedFunctionLocation>> list;
  Add<TDurationImpl>(list, L::External, false);
  Add<TDurationImpl>(list, L::External, true);
  AddElementwise<TEDateImpl>(list, L::External, 2);
  Add<TCouponImpl>(list, L::External, u"COUPDAYBS", TCouponKind::DaysBS);
  Add<TCouponImpl>(list, L::External, u"COUPDAYS", TCouponKind::Days);
  Add<TCouponImpl>(list, L::External, u"COUPDAYSNC", TCouponKind::DaysNC);
  Add<TCouponImpl>(list, L::External, u"COUPNCD", TCouponKind::NCD);
  Add<TCouponImpl>(list, L::External, u"COUPNUM", TCouponKind::Num);
  Add<TCouponImpl>(list, L::External, u"COUPPCD", TCouponKind::PCD);
  AddElementwise<TYearFracImpl>(list, L::External, 3);
  AddElementwise<TEOMonthImpl>(list, L::External, 2);
  AddElementwise<TWorkDaysImpl>(list, L::External, 2, false, false);
  AddElementwise<TWorkDaysImpl>(list, L::Internal, 2, false, true);
  AddElementwise<TWorkDaysImpl>(list, L::External, 2, true, false);
  AddElementwise<TWorkDaysImpl>(list, L::Internal, 2, true, true);
  AddElementwise<TWeekNumImpl>(list, L::External, 2);
  Add<TXIRRImpl>(list, L::External);
  Add<TXNPVImpl>(list, L::External);
  // The radix conversions and the numeric functions whose leading
  // parameters are single values (the lists of GCD, LCM and MULTINOMIAL, the
  // coefficients of SERIESSUM and RANDBETWEEN's draws are not).
  const size_t first = list.size();
  AppendRadixAddins(list);
  const size_t numericFirst = list.size();
  AppendNumericAddins(list);
  static const std::pair<const char16_t*, size_t> numeric[] = {
      {u"DOLLARDE", 2}, {u"DOLLARFR", 2}, {u"EFFECT", 2}, {u"NOMINAL", 2}, {u"FACTDOUBLE", 1}, {u"QUOTIENT", 2},
      {u"SERIESSUM", 3}, {u"SQRTPI", 1}, {u"ISODD", 1}, {u"ISEVEN", 1}, {u"DELTA", 2}, {u"GESTEP", 2},
      {u"MROUND", 2}, {u"CONVERT", 3}};
  for (size_t i = first; i < list.size(); ++i) {
    const std::u16string& name = list[i].first->Name;
    size_t values = i < numericFirst ? 2 : 0;
    for (const auto& [numericName, count] : numeric)
      if (name == numericName) values = count;
    if (values > 0) list[i].first = std::make_unique<TElementwiseAddin>(std::move(list[i].first), values);
  }
  return list;
}

}  // namespace dedodiv
