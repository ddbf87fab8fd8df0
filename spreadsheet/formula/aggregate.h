#pragma once
// The aggregator every evaluation call carries: it decides what a reference
// or an array operand becomes (the array itself, the one cell in the
// formula's row or column, or a folded result for a range function). The
// process-wide instances are function-local statics and hold no state that
// evaluation changes. The bodies of Agg and AggValues are in aggregators.cpp.

#include <cstdint>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

class TWorkbookInfo;
class TCalcState;
struct TCalcStack;

class TBaseAggregate : public TDedoDivObject {
 public:
  virtual bool Get_PropagateOnEquality() const { return false; }
  bool PropagateOnEquality() const { return Get_PropagateOnEquality(); }
  // What the rectangle becomes: sheets, rows and columns are 1-based and may
  // be unordered; externBook is the name of the workbook read (empty for a
  // local reference).
  virtual TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2,
                            int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                            TCalcStack calcStack) = 0;
  // The union of two operand values: right is the value of the union's
  // right operand, left that of its left.
  virtual TFormulaValue AggValues(const TFormulaValue& right, const TFormulaValue& left, bool dates1904) = 0;
  // Receives a copy the aggregator may keep.
  virtual TFormulaValue AggArray(TFormulaValueArrayRef array) = 0;
  virtual void AggAverages(TAverageValue&, const TFormulaValue&) {}
};

// Arrays and ranges stay whole: array formulas and array arguments.
class TArrayAggregate : public TBaseAggregate {
 public:
  explicit TArrayAggregate(bool showDataInHiddenRowsAndCols)
      : ShowDataInHiddenRowsAndCols(showDataInHiddenRowsAndCols) {}
  static TArrayAggregate& Instance();
  bool Get_PropagateOnEquality() const override { return true; }
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& right, const TFormulaValue& left, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }

  const bool ShowDataInHiddenRowsAndCols;
};

class TBaseErrAggregate : public TBaseAggregate {
 public:
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& right, const TFormulaValue& left, bool dates1904) override;
};

// Implicit intersection: the aggregator of ordinary cell formulas.
class TErr2Aggregate : public TBaseErrAggregate {
 public:
  static TErr2Aggregate& Instance();
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }
};

// Hidden rows and columns included.
inline TArrayAggregate& TArrayAggregate::Instance() {
  static TArrayAggregate instance(true);
  return instance;
}

inline TErr2Aggregate& TErr2Aggregate::Instance() {
  static TErr2Aggregate instance;
  return instance;
}

}  // namespace dedodiv
