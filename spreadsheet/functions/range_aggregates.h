#pragma once
// The range frame and the basic aggregates: COUNT, COUNTA, COUNTBLANK, SUM,
// AVERAGE, AVERAGEA, MIN, MINA, MAX, MAXA, PRODUCT, SUMSQ, GEOMEAN and
// HARMEAN.
//
// A function token hands its aggregator to the evaluator with each
// argument; a reference is never turned into values but folded by the
// aggregator's Agg, which walks only the stored cells of the used rows
// (right to left within a row, so the first error met in that order wins)
// and remembers its result in the workbook's aggregate cache for the pass.
// The aggregators hold no state and exist once per process.
//
// Arguments typed into the call (a number, a Boolean, a text, or what an
// expression gives) count otherwise than the cells of references and the
// elements of arrays: TRUE is 1, FALSE 0 and a text that reads as a number
// or a date is that number, while a text that does not is #VALUE!; in
// references and arrays only numbers count (the A forms also take Booleans
// as 1 or 0 and texts as 0). So AVERAGE(TRUE,FALSE) is 0.5 and
// STDEV("1","2") 0.707..., as in SUM(TRUE,"2").
//
// Decision: SUMSQ carries the sum of squares of a range or an array as an
// accumulator, never its square root, so SUMSQ(1,2,3) is exactly 14.

#include <cstdint>

#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

// --- Aggregators ---

class TCountAggregate : public TRangeAggregate {
 public:
  static TCountAggregate& Instance();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
};

// Non-empty cells (errors included), or with CountBlanks the blank positions.
class TCountAAggregate : public TRangeAggregate {
 public:
  explicit TCountAAggregate(bool countBlanks) : CountBlanks(countBlanks) {}
  static TCountAAggregate& InstanceAll();
  static TCountAAggregate& InstanceBlank();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
  const bool CountBlanks;
};

class TSumAggregate : public TRangeAggregate {
 public:
  static TSumAggregate& Instance();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
};

// With CountAnything Booleans count as 1 or 0 and texts as 0.
class TAverageAggregate : public TRangeAggregate {
 public:
  explicit TAverageAggregate(bool countAnything) : CountAnything(countAnything) {}
  static TAverageAggregate& Instance0();
  static TAverageAggregate& InstanceA();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
  void AggAverages(TAverageValue& accumulator, const TFormulaValue& value) override;
  const bool CountAnything;
};

// The smallest (IsMax false) or largest value; the empty value when none counted.
class TMinMaxAggregate : public TRangeAggregate {
 public:
  TMinMaxAggregate(bool isMax, bool countAnything) : IsMax(isMax), CountAnything(countAnything) {}
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
  const bool IsMax;
  const bool CountAnything;
};

class TMinAggregate : public TMinMaxAggregate {
 public:
  explicit TMinAggregate(bool countAnything) : TMinMaxAggregate(false, countAnything) {}
  static TMinAggregate& Instance0();
  static TMinAggregate& InstanceA();
};

class TMaxAggregate : public TMinMaxAggregate {
 public:
  explicit TMaxAggregate(bool countAnything) : TMinMaxAggregate(true, countAnything) {}
  static TMaxAggregate& Instance0();
  static TMaxAggregate& InstanceA();
};

class TProductAggregate : public TRangeAggregate {
 public:
  static TProductAggregate& Instance();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
};

// Partial results are accumulators (sum of squares, count).
class TSumSqAggregate : public TRangeAggregate {
 public:
  static TSumSqAggregate& Instance();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
};

// Accumulators (product, count); a value <= 0 is #NUM!.
class TGeoMeanAggregate : public TRangeAggregate {
 public:
  static TGeoMeanAggregate& Instance();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
  void AggAverages(TAverageValue& accumulator, const TFormulaValue& value) override;
};

// Accumulators (sum of reciprocals, count); a value <= 0 is #NUM!.
class THarMeanAggregate : public TRangeAggregate {
 public:
  static THarMeanAggregate& Instance();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
  void AggAverages(TAverageValue& accumulator, const TFormulaValue& value) override;
};

// --- The frame ---

// Whether an array element counts, and as what: a number; with
// countAnything (the A forms) also a Boolean as 1 or 0 and a text as 0.
bool CountedElement(const TSingleFormulaValue& v, bool countAnything, double& d);

// The number a typed argument counts as (see above): NoErrorValue with
// counts set when it counts; #VALUE! for a text that is no number, the
// value's own error, or NoErrorValue without counts for the empty value.
// A missing argument is left to the caller.
TZozFormulaErrorValue TypedArgumentNumber(const TFormulaValue& value, bool dates1904, bool& counts, double& d);

// The base of the range-aggregating tokens. FStartArg leading arguments are
// left to the subclass; CountAnything marks the A forms; with
// IgnoreMissingArg an omitted argument is skipped instead of counting 0.
class TRangeParsedToken : public TBaseFunctionToken {
 public:
  TRangeParsedToken(int32_t argCount, int32_t id, const TFunctionParams& params, int32_t startArg,
                    bool countAnything, bool ignoreMissingArg)
      : TBaseFunctionToken(argCount, id, params),
        FStartArg(startArg),
        CountAnything(countAnything),
        IgnoreMissingArg(ignoreMissingArg) {}

  // Folds one number into the running result; the base does nothing.
  virtual void EvalOne(double value, double& result, bool first) const;
  // Folds the accumulator a range or array gave; the base folds its sum as
  // one number.
  virtual void EvalPartial(const TAverageValue& partial, double& result, bool first) const;

  // The frame of SUM, PRODUCT, SUMSQ, MIN, MAX and their A forms: every
  // argument with the aggregator, last first; the first error ends it.
  TFormulaValue EvaluateFrame(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                              TCalcState& calcState, TCalcStack calcStack);
  // The average walk: an accumulator (sum, count), or the error that ends it.
  TFormulaValue EvaluateAvg2(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                             TCalcState& calcState, TCalcStack calcStack, bool countOnly, bool productMode);
  // The count (countOnly) or the mean of the average walk.
  TFormulaValue EvaluateAvg(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                            TCalcState& calcState, TCalcStack calcStack, bool countOnly);
  static TFormulaValue EvaluateAvg2St(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                      TCalcState& calcState, TCalcStack calcStack, bool countOnly,
                                      bool productMode, int32_t argCount, int32_t startArg, bool ignoreMissingArg,
                                      bool countAnything);
  // An error code, or NoErrorValue once the value is folded or skipped.
  TZozFormulaErrorValue CalculateOneValue(const TFormulaValue& value, const TWorkbookInfo& info, double& result,
                                          bool& first) const;
  // A dimension of an array of partial results meeting another: 1 takes the
  // other size, two other sizes the smaller.
  static int32_t Resize(int32_t oldSize, int32_t newSize);

 protected:
  int32_t FStartArg;
  bool CountAnything;
  bool IgnoreMissingArg;
};

#define DEDODIV_RANGE_TOKEN(ClassName, StartArg, CountAnythingFlag, IgnoreMissing)                      \
  class ClassName : public TRangeParsedToken {                                                          \
   public:                                                                                              \
    ClassName(int32_t argCount, int32_t id, const TFunctionParams& params)                              \
        : TRangeParsedToken(argCount, id, params, StartArg, CountAnythingFlag, IgnoreMissing) {}        \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                      \
    TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,      \
                           TCalcState& calcState, TCalcStack calcStack) override;                       \
    void EvalOne(double value, double& result, bool first) const override;                             \
  };

DEDODIV_RANGE_TOKEN(TSumToken, 0, false, true)
DEDODIV_RANGE_TOKEN(TMinToken, 0, false, false)
DEDODIV_RANGE_TOKEN(TMaxToken, 0, false, false)
DEDODIV_RANGE_TOKEN(TMinAToken, 0, true, false)
DEDODIV_RANGE_TOKEN(TMaxAToken, 0, true, false)
DEDODIV_RANGE_TOKEN(TProductToken, 0, false, true)
#undef DEDODIV_RANGE_TOKEN

class TSumSqToken : public TRangeParsedToken {
 public:
  TSumSqToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TRangeParsedToken(argCount, id, params, 0, false, true) {}
  DEDODIV_TOKEN_CLONE(TSumSqToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  void EvalOne(double value, double& result, bool first) const override;
  // A partial is already a sum of squares.
  void EvalPartial(const TAverageValue& partial, double& result, bool first) const override;
};

#define DEDODIV_AVG_TOKEN(ClassName, CountAnythingFlag)                                                 \
  class ClassName : public TRangeParsedToken {                                                          \
   public:                                                                                              \
    ClassName(int32_t argCount, int32_t id, const TFunctionParams& params)                              \
        : TRangeParsedToken(argCount, id, params, 0, CountAnythingFlag, false) {}                       \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                      \
    TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,      \
                           TCalcState& calcState, TCalcStack calcStack) override;                       \
  };

DEDODIV_AVG_TOKEN(TCountToken, false)
DEDODIV_AVG_TOKEN(TCountAToken, true)
DEDODIV_AVG_TOKEN(TCountBlankToken, true)
DEDODIV_AVG_TOKEN(TAverageToken, false)
DEDODIV_AVG_TOKEN(TAverageAToken, true)
DEDODIV_AVG_TOKEN(TGeoMeanToken, false)
DEDODIV_AVG_TOKEN(THarMeanToken, false)
#undef DEDODIV_AVG_TOKEN

}  // namespace dedodiv
