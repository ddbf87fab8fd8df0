#pragma once
// The bounds on what one evaluation may build, and the trace entry of a
// formula that met one. An array past MaxArrayCells values, or texts past
// MaxArrayTextUnits code units built one per element of an array, make the
// formula's value an error (#NUM!) instead of allocating without bound; the
// trace says which bound was met, once per evaluation that met it, so that
// a workbook whose formula asked for 2^34 values or 30 GB of text tells why
// its result is an error.

#include <atomic>
#include <cstdint>
#include <memory>

#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

// The longest text a formula's value may be, a cell's limit: a text function
// or the & operator whose result would be longer gives #VALUE!, so that a
// text that keeps growing (an accumulator of REDUCE or SCAN) is an error at
// the step that passes the limit, not a text copied on at every step after.
constexpr int64_t MaxFormulaTextLength = 32767;

// Code units of text (two bytes each) the elements of one array built by
// evaluation may hold together: 256 MB.
constexpr int64_t MaxArrayTextUnits = int64_t{1} << 27;

// True when rows x cols values fit in an array built during evaluation;
// false, with the trace entry written, when they do not.
bool ArrayFitsLimit(int64_t rows, int64_t cols);

// The error value of an array past the limit, with its trace entry.
TFormulaValue ArrayLimitError(int64_t rows, int64_t cols);

// The error value of texts built per element past MaxArrayTextUnits, with
// its trace entry; `elements` is how many were built when the bound was met.
TFormulaValue TextBudgetError(int64_t elements);

// #NUM! with a trace entry saying which bound a formula met, and a number
// as the entries write it.
TFormulaValue WorkLimitError(const UString& message);
UString WorkLimitNumber(int64_t n);

// The trace entry of criteria walked past their budget of positions.
void TraceCriteriaWork(int64_t positions);

// #NUM! of LAMBDA calls and LET nested past their limit of `frames` frames
// (a function calling itself without end), with a trace entry the first
// time a formula meets it; unlike the bounds above it is a plain error
// value of the call.
TFormulaValue NestingLimitError(int32_t frames);

// Watches one formula's evaluation for the bounds above: a formula that met
// one gives #NUM! as a whole, whatever it made of the error (IFERROR or
// ISNUMBER would turn the refusal into a plausible value). A formula
// calculated inside another has its own watch.
class TWorkLimitWatch {
 public:
  TWorkLimitWatch();
  TWorkLimitWatch(const TWorkLimitWatch&) = delete;
  TWorkLimitWatch& operator=(const TWorkLimitWatch&) = delete;
  ~TWorkLimitWatch();
  // Whether a bound was met since the watch began.
  bool Met() const;

 private:
  bool FOuter;
  bool FOuterNesting;
};

// The work one recalculation may do, whatever the workbook's shape: every
// formula, array and criterion is bounded on its own, but data tables
// evaluate their formula once per cell and LAMBDA functions may call
// themselves without end, so that bounded pieces repeat without bound. A
// recalculation opens one budget (TScope) and its threads share it
// (TShare); the work is charged as it is done, in units of about one value
// made: a value of an array built, a position criteria walk, and weights
// for a formula evaluated and a LAMBDA called. Once the budget is spent
// every formula still to be calculated gives #NUM!, the first of them
// named by a trace entry, so that no workbook holds the recalculation for
// more than a few seconds of a core.
class TRecalcWork {
 public:
  // The budget of a recalculation (work_limits.cpp says what it is worth).
  static const int64_t DefaultBudget;
  // What a formula's evaluation and a LAMBDA call are charged beside the
  // arrays they build, a call also TokenWork for each token of the LAMBDA,
  // and making a LAMBDA TokenWork for each token it copies.
  static const int64_t FormulaWork;
  static const int64_t CallWork;
  static const int64_t TokenWork;
  // The characters of a text a text function or & makes charged as one
  // unit (work_limits.cpp says why).
  static const int64_t TextChars;
  // What each unit of work is charged while a data table's formula is
  // calculated for one of its cells (work_limits.cpp says why).
  static const int64_t TableWeight;

  explicit TRecalcWork(int64_t budget = DefaultBudget) : FLeft(budget), FBudget(budget) {}
  TRecalcWork(const TRecalcWork&) = delete;
  TRecalcWork& operator=(const TRecalcWork&) = delete;

  bool Spent() const { return FSpent.load(std::memory_order_relaxed); }
  int64_t Budget() const { return FBudget; }
  // True for the first caller only, which names the first formula left.
  bool TakeNaming() { return !FNamed.exchange(true); }
  // Takes units from the budget; false once it is spent.
  bool Take(int64_t units);

  // The budget open on this thread; none outside a recalculation.
  static TRecalcWork* Current();

  // Opens a budget on this thread for its lifetime, unless one is open
  // already (a recalculation within another shares the outer budget).
  class TScope {
   public:
    explicit TScope(int64_t budget = DefaultBudget);
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
    ~TScope();

   private:
    std::unique_ptr<TRecalcWork> FOwn;
  };
  // Puts a budget open on another thread on this one for its lifetime: a
  // recalculation's worker threads charge the budget of the recalculation.
  class TShare {
   public:
    explicit TShare(TRecalcWork* work);
    TShare(const TShare&) = delete;
    TShare& operator=(const TShare&) = delete;
    ~TShare();

   private:
    TRecalcWork* FSaved;
    int64_t FSavedPending;
  };
  // Charges every unit of work done on this thread `weight` times over for
  // its lifetime (a weight open already that is heavier stays).
  class TWeigh {
   public:
    explicit TWeigh(int64_t weight);
    TWeigh(const TWeigh&) = delete;
    TWeigh& operator=(const TWeigh&) = delete;
    ~TWeigh();

   private:
    int64_t FSaved;
  };

 private:
  std::atomic<int64_t> FLeft;
  int64_t FBudget;
  std::atomic<bool> FSpent{false};
  std::atomic<bool> FNamed{false};
};

// Whether the formula under way on this thread (inside a TWorkLimitWatch)
// met a bound: its value is #NUM! whatever it computes after, so a LAMBDA
// call may stop at once (MAKEARRAY over a million elements met the text
// bound in each and went on building 256 MB of texts an element).
bool FormulaMetWorkLimit();

// Charges units of work to the budget open on this thread: false once the
// budget is spent, true without one.
bool ChargeWork(int64_t units);
// Charges a text of `chars` characters that a text function or the &
// operator made (or made before it passed MaxFormulaTextLength) to the
// budget open on this thread, TRecalcWork::TextChars characters a unit:
// false once the budget is spent, and the function gives #NUM!.
bool ChargeTextMade(int64_t chars);
// A text a text function made as the function's value, charged as above:
// #NUM! once the budget is spent.
TFormulaValue TextMade(UString text);
// Whether the budget open on this thread is spent.
bool WorkSpent();
// The trace entry naming the first formula left when the recalculation's
// budget was spent (the cell as A1 text with its sheet); the caller writes
// it once, when TakeNaming lets it.
void TraceRecalcWorkSpent(const UString& cell);
// The trace entry of a formula nested more deeply than the stack of the
// thread calculating it allows (the cell as A1 text with its sheet), whose
// value is #N/A; the formulas reading it are not taken for ones that met a
// bound of their own work.
void TraceNestedTooDeeply(const UString& cell);

// Counts the text an array's elements hold as they are made.
class TTextBudget {
 public:
  // False once the texts counted pass MaxArrayTextUnits.
  bool Add(const TSingleFormulaValue& v) {
    if (v.IsString()) FUnits += static_cast<int64_t>(v.AsString().size());
    return FUnits <= MaxArrayTextUnits;
  }
  bool Add(const TFormulaValue& v) {
    if (v.IsString()) FUnits += static_cast<int64_t>(v.ItemRef(0, 0).AsString().size());
    return FUnits <= MaxArrayTextUnits;
  }

 private:
  int64_t FUnits = 0;
};

}  // namespace dedodiv
