// The error values and trace entries of the bounds on one evaluation's work.

#include "spreadsheet/formula/work_limits.h"

#include <memory>
#include <string>
#include <utility>

#include "spreadsheet/core/trace.h"

namespace dedodiv {

namespace {

// Whether a bound was met on this thread since the formula under way began,
// and whether its calls passed the nesting limit.
thread_local bool tLimitMet = false;
thread_local bool tNestingTraced = false;
thread_local int32_t tWatches = 0;

void TraceWorkLimit(const UString& message) {
  tLimitMet = true;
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
  // The array is work of the recalculation as well: once its budget is
  // spent no array is built.
  if (rows * cols <= MaxArrayCells) return ChargeWork(rows * cols);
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

namespace {

// The budget open on this thread and the units charged to it since they
// were last taken from it: a thread takes them in runs, so that threads
// sharing a budget seldom write the same counter.
struct TWorkTab {
  TRecalcWork* Work = nullptr;
  int64_t Pending = 0;
  int64_t Weight = 1;
};
thread_local TWorkTab tWork;
constexpr int64_t kTakeRun = int64_t{1} << 16;

void TakePending(TWorkTab& tab) {
  if (tab.Work != nullptr && tab.Pending > 0) tab.Work->Take(tab.Pending);
  tab.Pending = 0;
}

}  // namespace

TWorkLimitWatch::TWorkLimitWatch() : FOuter(tLimitMet), FOuterNesting(tNestingTraced) {
  tLimitMet = false;
  tNestingTraced = false;
  ++tWatches;
}

TWorkLimitWatch::~TWorkLimitWatch() {
  tLimitMet = FOuter;
  tNestingTraced = FOuterNesting;
  --tWatches;
}

bool TWorkLimitWatch::Met() const { return tLimitMet; }

bool FormulaMetWorkLimit() { return tWatches > 0 && tLimitMet; }

// Some seconds of a core in a plain build for the heaviest work charged:
// an element of an array built by the general evaluation costs some tens of
// nanoseconds, a value the flat road makes a few; a formula's evaluation
// a microsecond or more beside the arrays it builds. A LAMBDA call costs
// what its body's tokens cost, about a hundred nanoseconds each to evaluate
// and as much again to copy when a name's LAMBDA is made anew for each
// call, beside a few hundred for the call itself: REDUCE over a whole
// column with a body of a few tokens takes half a second, a function
// calling itself through its name three or four microseconds a call.
const int64_t TRecalcWork::DefaultBudget = int64_t{1} << 28;
const int64_t TRecalcWork::FormulaWork = 64;
const int64_t TRecalcWork::CallWork = 16;
const int64_t TRecalcWork::TokenWork = 4;
// A text function or & makes a text in one to a few nanoseconds a
// character, copies and all; SUBSTITUTE of a text that is all occurrences
// in about seven and a half, a unit being about fifteen there: a LAMBDA
// rewriting a text of thousands of characters at every call meets the
// budget within a few seconds, as one growing an array does.
const int64_t TRecalcWork::TextChars = 2;
// A data table calculates its formula once a cell under values put in for
// its input cells, where neither the flat road nor the recalculation's
// caches go: every array of that formula is built by the general
// evaluation, a few hundred nanoseconds an element with its allocation.
// Charged eight times over, a table of a formula over a million elements
// ends at the budget within seconds; one over a few thousand cells, as
// tables hold, charges a few million units for a thousand cells.
const int64_t TRecalcWork::TableWeight = 8;

bool TRecalcWork::Take(int64_t units) {
  if (FLeft.fetch_sub(units, std::memory_order_relaxed) - units < 0) FSpent.store(true, std::memory_order_relaxed);
  return !Spent();
}

TRecalcWork* TRecalcWork::Current() { return tWork.Work; }

TRecalcWork::TScope::TScope(int64_t budget) {
  if (tWork.Work != nullptr) return;
  FOwn = std::make_unique<TRecalcWork>(budget);
  tWork.Work = FOwn.get();
  tWork.Pending = 0;
}

TRecalcWork::TScope::~TScope() {
  if (FOwn == nullptr) return;
  tWork.Work = nullptr;
  tWork.Pending = 0;
}

TRecalcWork::TShare::TShare(TRecalcWork* work) : FSaved(tWork.Work), FSavedPending(tWork.Pending) {
  tWork.Work = work;
  tWork.Pending = 0;
}

TRecalcWork::TShare::~TShare() {
  TakePending(tWork);
  tWork.Work = FSaved;
  tWork.Pending = FSavedPending;
}

TRecalcWork::TWeigh::TWeigh(int64_t weight) : FSaved(tWork.Weight) {
  if (weight > tWork.Weight) tWork.Weight = weight;
}

TRecalcWork::TWeigh::~TWeigh() { tWork.Weight = FSaved; }

bool ChargeWork(int64_t units) {
  TWorkTab& tab = tWork;
  if (tab.Work == nullptr) return true;
  tab.Pending += units * tab.Weight;
  if (tab.Pending >= kTakeRun) TakePending(tab);
  return !tab.Work->Spent();
}

bool ChargeTextMade(int64_t chars) { return ChargeWork(chars / TRecalcWork::TextChars); }

TFormulaValue TextMade(UString text) {
  if (!ChargeTextMade(static_cast<int64_t>(text.size()))) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  return TFormulaValue(std::move(text));
}

bool WorkSpent() {
  const TRecalcWork* work = tWork.Work;
  return work != nullptr && work->Spent();
}

void TraceRecalcWorkSpent(const UString& cell) {
  const TRecalcWork* work = tWork.Work;
  if (work == nullptr) return;
  TraceWorkLimit(u"The recalculation did the work it may do (" + WorkLimitNumber(work->Budget()) +
                 u" units) before it calculated " + cell +
                 u": that formula and every formula calculated after it give #NUM!.");
}

void TraceNestedTooDeeply(const UString& cell) {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::CalcWorkLimit, u"The formula at " + cell +
                                        u" nests more deeply than the stack calculating it allows; its value is #N/A."));
}

TFormulaValue NestingLimitError(int32_t frames) {
  // An error value like any other, which IFERROR may catch; told once for
  // the formula under way.
  if (!tNestingTraced && TDedoDivTrace::Get_HasListeners()) {
    tNestingTraced = true;
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::CalcWorkLimit, u"A formula nested LAMBDA calls or LET more than " + WorkLimitNumber(frames) +
                                          u" deep; that call's value is #NUM!."));
  }
  return TFormulaValue(TZozFormulaErrorValue::ErrNum);
}

void TraceCriteriaWork(int64_t positions) {
  TraceWorkLimit(u"The criteria of an array asked a formula to walk " + WorkLimitNumber(positions) +
                 u" cells or more, more than an evaluation may walk; its value is #NUM!.");
}

}  // namespace dedodiv
