#pragma once
// The aggregator every evaluation call carries: it decides what a reference
// or an array operand becomes (the array itself, the one cell in the
// formula's row or column, or a folded result for a range function). The
// process-wide instances are function-local statics and hold no state that
// evaluation changes. Only the array side is here; the reference side (Agg,
// AggValues) joins with the reference tokens.

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

class TBaseAggregate : public TDedoDivObject {
 public:
  virtual bool Get_PropagateOnEquality() const { return false; }
  bool PropagateOnEquality() const { return Get_PropagateOnEquality(); }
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
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }

  const bool ShowDataInHiddenRowsAndCols;
};

class TBaseErrAggregate : public TBaseAggregate {};

// Implicit intersection: the aggregator of ordinary cell formulas.
class TErr2Aggregate : public TBaseErrAggregate {
 public:
  static TErr2Aggregate& Instance();
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }
};

inline TArrayAggregate& TArrayAggregate::Instance() {
  static TArrayAggregate instance(false);
  return instance;
}

inline TErr2Aggregate& TErr2Aggregate::Instance() {
  static TErr2Aggregate instance;
  return instance;
}

}  // namespace dedodiv
