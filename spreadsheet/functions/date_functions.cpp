// The date and time functions.

#include "spreadsheet/functions/date_functions.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/addin_functions.h"
#include "spreadsheet/functions/text_functions.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Number(double d) { return TFormulaValue(d); }

std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}

std::function<double()>& ClockSlot() {
  static std::function<double()> clock;
  return clock;
}

double MachineNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  double date = 0;
  if (!TZozDateTime::TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date)) return 0;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return date + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0) / 86400.0;
}

// A serial of the workbook's system, or #N/A when the date has none.
TFormulaValue SerialOf(double date, bool dates1904) {
  double serial = 0;
  if (!TZozDateTime::TryToOADate(date, dates1904, serial)) return Error(Err::ErrNA);
  return Number(serial);
}

bool Whole(double x, int64_t& n) {
  if (!std::isfinite(x)) return false;
  const double f = std::floor(x);
  if (f > 2147483647.0 || f < -2147483648.0) return false;
  n = static_cast<int64_t>(f);
  return true;
}

// The serial a DAYS360 argument names, and its calendar parts: a text is
// read as a date; a serial that names no day is #NUM!.
TFormulaValue DateArgument(const TFormulaValue& v, bool dates1904, TZozDateParts& parts) {
  double serial = 0;
  if (v.IsString()) {
    if (!ConvertDateToSerial(v.AsString(), dates1904, serial)) return Error(Err::ErrValue);
  } else if (!TBaseParsedToken::ExtToDouble(v, serial, dates1904)) {
    return Error(Err::ErrValue);
  }
  if (!TZozDateTime::TrySerialToParts(serial, dates1904, parts)) return Error(Err::ErrNum);
  return TFormulaValue();
}

}  // namespace

void SetWorksheetClock(std::function<double()> clock) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  ClockSlot() = std::move(clock);
}

double WorksheetClockNow() {
  std::function<double()> clock;
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    clock = ClockSlot();
  }
  return clock ? clock() : MachineNow();
}

// ------------------------------------------------------------ date parts

namespace {

// The calendar parts of a serial, for the day, month and year: serial 0
// is day 0 of January 1900 and serial 60 the 29 February 1900 of the 1900
// system.
bool DayPartsOf(double serial, bool dates1904, TZozDateParts& parts) {
  return TZozDateTime::TrySerialToParts(serial, dates1904, parts);
}

// The parts of the time, read from the serial rounded to the nearest whole
// second, as a time is shown: 10:46:33.6 is second 34, and 23:59:59.6 is
// midnight of the next day, minute and hour 0.
bool TimePartsOf(double serial, bool dates1904, TZozDateParts& parts) {
  if (!TZozDateTime::TrySerialToParts(serial, dates1904, parts)) return false;
  const double seconds = std::fmod(std::round(serial * 86400.0), 86400.0);
  const int64_t s = static_cast<int64_t>(seconds);
  parts.Hour = static_cast<int>(s / 3600);
  parts.Minute = static_cast<int>(s / 60 % 60);
  parts.Second = static_cast<int>(s % 60);
  parts.Millisecond = 0;
  return true;
}

// The whole day a serial falls on (the serial rounded to the millisecond);
// false when it names no day.
bool SerialDay(double serial, bool dates1904, int64_t& day) {
  TZozDateParts parts;
  if (!TZozDateTime::TrySerialToParts(serial, dates1904, parts)) return false;
  day = static_cast<int64_t>(std::floor(std::round(serial * 86400000.0) / 86400000.0));
  return true;
}

}  // namespace

#define DEDODIV_DATE_PART(ClassName, Expression, PartsOfSerial)    \
  TFormulaValue ClassName::Calc(double x, bool dates1904) {       \
    TZozDateParts p;                                              \
    if (!PartsOfSerial(x, dates1904, p)) return Error(Err::ErrNum); \
    return Number(static_cast<double>(Expression));               \
  }
DEDODIV_DATE_PART(TDayToken, p.Day, DayPartsOf)
DEDODIV_DATE_PART(TMonthToken, p.Month, DayPartsOf)
DEDODIV_DATE_PART(TYearToken, p.Year, DayPartsOf)
DEDODIV_DATE_PART(THourToken, p.Hour, TimePartsOf)
DEDODIV_DATE_PART(TMinuteToken, p.Minute, TimePartsOf)
DEDODIV_DATE_PART(TSecondToken, p.Second, TimePartsOf)
#undef DEDODIV_DATE_PART

// The ISO week of the day the serial falls on, counted in the serials' own
// calendar as WEEKNUM's type 21: serial 1, a Sunday, lies in week 52 of 1899.
TFormulaValue TIsoWeekNumToken::Calc(double x, bool dates1904) {
  int64_t day = 0;
  if (!SerialDay(x, dates1904, day)) return Error(Err::ErrNum);
  return Number(AddinDates::IsoWeek(static_cast<double>(dates1904 ? day + 1462 : day)));
}

// values: day, month, year.
TFormulaValue TDateToken::Calc(std::vector<double>& values, bool dates1904) {
  int64_t day = 0, month = 0, year = 0;
  if (!Whole(values[0], day) || !Whole(values[1], month) || !Whole(values[2], year) || year < 0)
    return Error(Err::ErrNum);
  if (year < 1900) year += 1900;
  if (year > 9999) return Error(Err::ErrNum);
  // Counted in the serials' own calendar, where February 1900 has 29 days
  // (DATE(1900,2,29) is 60) and day 0 of January 1900 is serial 0.
  double serial = 0;
  if (!TZozDateTime::TrySerialFromParts(year, month, day, dates1904, serial) || serial < 0 ||
      serial > TZozDateTime::LastSerial(dates1904))
    return Error(Err::ErrNum);
  return Number(serial);
}

// values: second, minute, hour.
TFormulaValue TTimeToken::Calc(std::vector<double>& values, bool) {
  int64_t parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    if (!Whole(values[static_cast<size_t>(i)], parts[i]) || parts[i] < 0) return Error(Err::ErrNum);
  const int64_t total = parts[2] * 3600 + parts[1] * 60 + parts[0];
  return Number(static_cast<double>(total % 86400) / 86400.0);
}

// values: (type, serial) or (serial).
TFormulaValue TWeekDayToken::Calc(std::vector<double>& values, bool dates1904) {
  double type = 1;
  double serial = values[0];
  if (values.size() > 1) {
    type = std::nearbyint(values[0]);
    serial = values[1];
  }
  if (type < 1 || type > 3) return Error(Err::ErrNum);
  // The day of the week goes with the serial, 29 February 1900 included:
  // serial 1 is a Sunday.
  int64_t day = 0;
  if (!SerialDay(serial, dates1904, day)) return Error(Err::ErrNum);
  const int dow = TZozDateTime::DayOfWeek(static_cast<double>(dates1904 ? day + 1462 : day));  // Sunday 0
  if (type == 1) return Number(dow + 1);
  if (type == 2) return Number(dow == 0 ? 7 : dow);
  return Number(dow == 0 ? 6 : dow - 1);
}

// values: start, end.
TFormulaValue TDaysToken::Calc(std::vector<double>& values, bool) {
  if (values[0] < 0 || values[1] < 0) return Error(Err::ErrNum);
  return Number(std::trunc(values[1]) - std::trunc(values[0]));
}

TFormulaValue TDateValueToken::Calc(const UString& s, bool dates1904) {
  double serial = 0;
  if (s.empty() || !ConvertDateToSerial(s, dates1904, serial)) return Error(Err::ErrValue);
  return Number(std::floor(serial));
}

TFormulaValue TTimeValueToken::Calc(const UString& s, bool dates1904) {
  double serial = 0;
  if (s.empty() || !ConvertDateToSerial(s, dates1904, serial)) return Error(Err::ErrValue);
  return Number(serial - std::floor(serial));
}

TFormulaValue TNowToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState&,
                                  TCalcStack) {
  return SerialOf(WorksheetClockNow(), info.Dates1904);
}

TFormulaValue TTodayToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState&,
                                    TCalcStack) {
  return SerialOf(std::floor(WorksheetClockNow() + 1e-9), info.Dates1904);
}

// ------------------------------------------------------------ DAYS360

int64_t TDays360Token::Days360(const TZozDateParts& a, const TZozDateParts& b, bool european, bool dates1904) {
  int64_t s = std::min(a.Day, 30);
  if (!european && a.Month == 2 && a.Day == TZozDateTime::SerialDaysInMonth(a.Year, 2, dates1904)) s = 30;
  int64_t e = b.Day;
  if (b.Day == 31 && (european || s == 30)) e = 30;
  return ((b.Year - a.Year) * 12 + (b.Month - a.Month)) * 30 + e - s;
}

TFormulaValue TDays360Token::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  return CalcSingleArguments(list, info, calcState, calcStack, FArgCount, [&](std::vector<TFormulaValue>& values) {
    bool european = false;
    if (FArgCount > 2 && !values[2].IsEmpty() && !values[2].IsMissingArg() &&
        !ExtToBool(values[2], european))
      return Error(Err::ErrValue);
    TZozDateParts end, start;
    TFormulaValue failure = DateArgument(values[1], info.Dates1904, end);
    if (!failure.IsEmpty()) return failure;
    failure = DateArgument(values[0], info.Dates1904, start);
    if (!failure.IsEmpty()) return failure;
    return Number(static_cast<double>(Days360(start, end, european, info.Dates1904)));
  });
}

// ------------------------------------------------------------ DATEDIF

TFormulaValue TDateDifToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  if (FArgCount != 3) {
    list.FlushOperands(FArgCount);
    return Error(Err::ErrNA);
  }
  // values[0] the start, [1] the end, [2] the unit; read last first.
  TFormulaValue values[3];
  for (int32_t i = 2; i >= 0; --i) {
    values[static_cast<size_t>(i)] = list.EvaluateToken(info, calcState, calcStack);
    if (values[static_cast<size_t>(i)].IsError()) {
      list.FlushOperands(i);
      return values[static_cast<size_t>(i)];
    }
  }
  const bool anyArray = values[0].IsArray() || values[1].IsArray() || values[2].IsArray();
  if (info.IsArrayFormula && anyArray) {
    // Each dimension is the smallest size other than 1 among the arrays.
    int32_t rows = 1, cols = 1;
    for (const TFormulaValue& v : values) {
      if (!v.IsArray()) continue;
      const int32_t r = v.GetLength(0), c = v.GetLength(1);
      if (r != 1 && (rows == 1 || r < rows)) rows = r;
      if (c != 1 && (cols == 1 || c < cols)) cols = c;
    }
    if (!ArrayFitsLimit(rows, cols)) return Error(Err::ErrNum);
    TFormulaValue r = TFormulaValue::Create(rows, cols);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        TFormulaValue item[3];
        for (size_t k = 0; k < 3; ++k)
          item[k] = values[k].IsArray() ? GetItem(values[k].AsArray(), i, j) : values[k];
        const TFormulaValue one = CalculateObj(item, info.Dates1904);
        r.SetItems(i, j, one.IsArray() ? TSingleFormulaValue(Err::ErrValue) : one.AsSingleValue());
        if (calcState.Aborted) return Error(Err::ErrNA);
      }
    return UnPack(r);
  }
  // Outside array formulas a larger array takes no part: a date counts as 0
  // and the unit as empty text.
  for (size_t k = 0; k < 3; ++k) {
    TFormulaValue& v = values[k];
    if (v.IsArray()) {
      const TFormulaValueArrayRef a = v.AsArray();
      if (a != nullptr && a->size() == 1 && (*a)[0].size() == 1)
        v = GetItem(a, 0, 0);
      else
        v = k == 2 ? TFormulaValue(UString()) : TFormulaValue(0.0);
    }
  }
  return CalculateObj(values, info.Dates1904);
}

TFormulaValue TDateDifToken::CalculateObj(const TFormulaValue (&values)[3], bool dates1904) {
  for (const TFormulaValue& v : values)
    if (v.IsError()) return v;
  double s = 0, e = 0;
  if (!GetDouble(ConvertToAllowedObject(values[0], dates1904), s, dates1904) ||
      !GetDouble(ConvertToAllowedObject(values[1], dates1904), e, dates1904))
    return Error(Err::ErrValue);
  return Calculate(FunctionValueText(ConvertToAllowedObject(values[2], dates1904)), s, e, dates1904);
}

namespace {

enum class TDateDifUnit { Days, Months, Years, MonthsOfYear, DaysOfMonth, DaysOfYear, None };

// The unit in any letter case. The units are Latin letters, and no other
// character lowers to one of them, so only ASCII letters are folded.
TDateDifUnit DateDifUnit(const UString& text) {
  if (text.empty() || text.size() > 2) return TDateDifUnit::None;
  char16_t c[2] = {0, 0};
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
    c[i] = ch;
  }
  if (text.size() == 1) {
    if (c[0] == u'd') return TDateDifUnit::Days;
    if (c[0] == u'm') return TDateDifUnit::Months;
    if (c[0] == u'y') return TDateDifUnit::Years;
    return TDateDifUnit::None;
  }
  if (c[0] == u'y' && c[1] == u'm') return TDateDifUnit::MonthsOfYear;
  if (c[0] == u'm' && c[1] == u'd') return TDateDifUnit::DaysOfMonth;
  if (c[0] == u'y' && c[1] == u'd') return TDateDifUnit::DaysOfYear;
  return TDateDifUnit::None;
}

}  // namespace

TFormulaValue TDateDifToken::Calculate(const UString& unitText, double start, double end, bool dates1904) {
  start = std::trunc(start);
  end = std::trunc(end);
  if (end < start) return Error(Err::ErrNum);
  TZozDateParts a, b;
  if (!TZozDateTime::TrySerialToParts(start, dates1904, a) || !TZozDateTime::TrySerialToParts(end, dates1904, b))
    return Error(Err::ErrNum);
  const TDateDifUnit unit = DateDifUnit(unitText);
  const int64_t months = (b.Year - a.Year) * 12 + (b.Month - a.Month) - (b.Day < a.Day ? 1 : 0);
  if (unit == TDateDifUnit::Days) return Number(end - start);
  if (unit == TDateDifUnit::Months) return Number(static_cast<double>(months));
  if (unit == TDateDifUnit::Years) {
    const bool before = b.Month < a.Month || (b.Month == a.Month && b.Day < a.Day);
    return Number(static_cast<double>(b.Year - a.Year - (before ? 1 : 0)));
  }
  if (unit == TDateDifUnit::MonthsOfYear) return Number(static_cast<double>(months % 12));
  // The day of the end in another month and year, in the serials' calendar;
  // #NUM! where that month lacks it.
  const auto since = [&](int64_t year, int64_t month, int day) {
    double target = 0;
    if (day > TZozDateTime::SerialDaysInMonth(year, static_cast<int>(month), dates1904) ||
        !TZozDateTime::TrySerialFromParts(year, month, day, dates1904, target))
      return Error(Err::ErrNum);
    return Number(target - start);
  };
  if (unit == TDateDifUnit::DaysOfMonth) {
    int64_t year = a.Year, month = a.Month;
    if (b.Day < a.Day && ++month > 12) {
      month = 1;
      ++year;
    }
    return since(year, month, b.Day);
  }
  if (unit == TDateDifUnit::DaysOfYear) {
    const bool before = b.Month < a.Month || (b.Month == a.Month && b.Day < a.Day);
    return since(a.Year + (before ? 1 : 0), b.Month, b.Day);
  }
  return Error(Err::ErrNum);
}

}  // namespace dedodiv
