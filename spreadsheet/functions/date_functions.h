#pragma once
// The date and time functions: DATE, TIME, DAY, MONTH, YEAR, WEEKDAY, HOUR,
// MINUTE, SECOND, NOW, TODAY, DATEVALUE, TIMEVALUE, DAYS, DAYS360, DATEDIF
// and ISOWEEKNUM, in the date system of the workbook being calculated.
//
// The calendar parts of a serial are those of the serials' own calendar
// (TZozDateTime::TrySerialToParts): in the 1900 system serial 0 is day 0 of
// January 1900 (YEAR 1900, MONTH 1, DAY 0) and serial 60 is 29 February
// 1900, which DATE(1900,2,29) gives and DATEVALUE reads; WEEKDAY and
// ISOWEEKNUM follow the serial (serial 1 a Sunday). A negative serial, or
// one past 31 December 9999, is #NUM!.
//
// DAYS360's United States rule moves a start on the last day of February
// (the 29th, or the 28th in a year without one) to the 30th; a 28th of any
// other month stays.

#include <cstdint>
#include <functional>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

struct TZozDateParts;

// The local date and time NOW and TODAY read, as a date-time value (days
// from 1899-12-30). An empty function restores the machine's clock; tests
// set a fixed one.
void SetWorksheetClock(std::function<double()> clock);
double WorksheetClockNow();

#define DEDODIV_DATE_PART_TOKEN(ClassName)                    \
  class ClassName : public TOneDoubleArgToken {               \
   public:                                                    \
    using TOneDoubleArgToken::TOneDoubleArgToken;             \
    DEDODIV_TOKEN_CLONE(ClassName)                            \
    TFormulaValue Calc(double x, bool dates1904) override;    \
  };
DEDODIV_DATE_PART_TOKEN(TDayToken)
DEDODIV_DATE_PART_TOKEN(TMonthToken)
DEDODIV_DATE_PART_TOKEN(TYearToken)
DEDODIV_DATE_PART_TOKEN(THourToken)
DEDODIV_DATE_PART_TOKEN(TMinuteToken)
DEDODIV_DATE_PART_TOKEN(TSecondToken)
DEDODIV_DATE_PART_TOKEN(TIsoWeekNumToken)
#undef DEDODIV_DATE_PART_TOKEN

#define DEDODIV_DATE_N_TOKEN(ClassName)                                           \
  class ClassName : public TNDoubleArgToken {                                     \
   public:                                                                        \
    using TNDoubleArgToken::TNDoubleArgToken;                                     \
    DEDODIV_TOKEN_CLONE(ClassName)                                                \
    TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;     \
  };
DEDODIV_DATE_N_TOKEN(TDateToken)
DEDODIV_DATE_N_TOKEN(TTimeToken)
DEDODIV_DATE_N_TOKEN(TWeekDayToken)
DEDODIV_DATE_N_TOKEN(TDaysToken)
#undef DEDODIV_DATE_N_TOKEN

class TDateValueToken : public TOneStringArgToken {
 public:
  using TOneStringArgToken::TOneStringArgToken;
  DEDODIV_TOKEN_CLONE(TDateValueToken)
  TFormulaValue Calc(const UString& s, bool dates1904) override;
};

class TTimeValueToken : public TOneStringArgToken {
 public:
  using TOneStringArgToken::TOneStringArgToken;
  DEDODIV_TOKEN_CLONE(TTimeValueToken)
  TFormulaValue Calc(const UString& s, bool dates1904) override;
};

class TNowToken : public TBaseFunctionToken {
 public:
  TNowToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(0, id, params) {}
  DEDODIV_TOKEN_CLONE(TNowToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TTodayToken : public TBaseFunctionToken {
 public:
  TTodayToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(0, id, params) {}
  DEDODIV_TOKEN_CLONE(TTodayToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TDays360Token : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TDays360Token)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The 30-day months between the calendar parts of two serials.
  static int64_t Days360(const TZozDateParts& start, const TZozDateParts& end, bool european, bool dates1904);
};

class TDateDifToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TDateDifToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static TFormulaValue Calculate(const UString& unit, double start, double end, bool dates1904);
  // Start, end and unit as the cells or array items give them.
  static TFormulaValue CalculateObj(const TFormulaValue (&values)[3], bool dates1904);
};

}  // namespace dedodiv
