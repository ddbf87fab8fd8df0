#pragma once
// The reference side of the aggregators: what a rectangle of cells, or the
// union of two operand values, becomes under the aggregator an evaluation
// call carries. Aggregators that fold references themselves (the range
// functions, the one of user-defined functions) derive from TRangeAggregate;
// the array and implicit-intersection aggregators answer with the
// operations of TAggregation.
//
// Decision: a rectangle turned into an array by the array aggregator is
// refused with #NUM! above MaxArrayCells elements, so that a whole-sheet
// reference cannot allocate billions of values.

#include <cstdint>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"

namespace dedodiv {

// The base of the aggregators of range functions, which fold a rectangle
// and a union themselves.
class TRangeAggregate : public TBaseAggregate {};

// Arguments of user-defined functions and values bound by LET: a rectangle
// stays a reference (a Range3D value); no cell is read.
class TUdfAggregate : public TRangeAggregate {
 public:
  static TUdfAggregate& Instance();
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue&, const TFormulaValue&, bool) override {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }
};

class TAggregation {
 public:
  TAggregation() = delete;

  // The rectangle as an array (a single cell as its bare value). Hidden rows
  // and columns are always included: the workbook interface does not tell
  // them yet.
  static TFormulaValue ArrayAgg(TWorkbookInfo& info, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1,
                                int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack);
  // Implicit intersection with the formula's row or column.
  static TFormulaValue IntersectionAgg(TWorkbookInfo& info, int32_t sheet1, int32_t sheet2, int32_t row1,
                                       int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                       TCalcStack calcStack);
  // The union of two values laid out as one array, or #VALUE!.
  static TFormulaValue ArrayAggValues(const TFormulaValue& right, const TFormulaValue& left);
  // A one-row or one-column array with a single value added first
  // (singleFirst 1) or last (0).
  static TFormulaValue AggOneDimToArray(const TFormulaValue& array, const TFormulaValue& single,
                                        int32_t singleFirst);
};

// The combinations of running averages; each leaves its operands unchanged
// and raise EMathError when the count overflows.
class TAverageValueOps {
 public:
  TAverageValueOps() = delete;
  static TAverageValue Add(const TAverageValue& a, const TAverageValue& b);
  // Partial products of a geometric mean; an empty side gives the other.
  static TAverageValue Mult(const TAverageValue& a, const TAverageValue& b);
};

}  // namespace dedodiv
