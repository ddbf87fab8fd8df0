// The error values and trace entries of the bounds on one evaluation's work.

#include "spreadsheet/formula/work_limits.h"

#include <memory>
#include <string>

#include "spreadsheet/core/trace.h"

namespace dedodiv {

namespace {

void TraceWorkLimit(const UString& message) {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::CalcWorkLimit, message));
}

}  // namespace

UString WorkLimitNumber(int64_t n) {
  const std::string digits = std::to_string(n);
  return UString(digits.begin(), digits.end());
}

TFormulaValue WorkLimitError(const UString& message) {
  TraceWorkLimit(message);
  return TFormulaValue(TZozFormulaErrorValue::ErrNum);
}

bool ArrayFitsLimit(int64_t rows, int64_t cols) {
  if (rows * cols <= MaxArrayCells) return true;
  ArrayLimitError(rows, cols);
  return false;
}

TFormulaValue ArrayLimitError(int64_t rows, int64_t cols) {
  TraceWorkLimit(u"A formula asked for an array of " + WorkLimitNumber(rows) + u" x " + WorkLimitNumber(cols) +
                 u" values, more than the " + WorkLimitNumber(MaxArrayCells) +
                 u" an evaluation may build; its value is #NUM!.");
  return TFormulaValue(TZozFormulaErrorValue::ErrNum);
}

TFormulaValue TextBudgetError(int64_t elements) {
  TraceWorkLimit(u"The texts a formula built for " + WorkLimitNumber(elements) +
                 u" elements of an array passed the " + WorkLimitNumber(MaxArrayTextUnits) +
                 u" characters an evaluation may build; its value is #NUM!.");
  return TFormulaValue(TZozFormulaErrorValue::ErrNum);
}

void TraceCriteriaWork(int64_t positions) {
  TraceWorkLimit(u"The criteria of an array asked a formula to walk " + WorkLimitNumber(positions) +
                 u" cells or more, more than an evaluation may walk; its value is #NUM!.");
}

}  // namespace dedodiv
