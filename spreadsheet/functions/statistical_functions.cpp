// The passes of the measures of spread and the collecting walks of the
// order statistics.

#include "spreadsheet/functions/statistical_functions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <vector>

#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/aggregate_cache.h"
#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/range_aggregates.h"
#include "spreadsheet/functions/range_walk.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Accumulator(double sum, int64_t count) { return TFormulaValue(TAverageValue::Create(sum, count)); }

// The union of two accumulators: errors first, an empty side gives the other.
TFormulaValue AddAccumulators(const TFormulaValue& a, const TFormulaValue& b) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  if (a.IsEmpty()) return b;
  if (!a.IsAverage()) return Error(Err::ErrValue);
  if (b.IsEmpty()) return a;
  if (!b.IsAverage()) return Error(Err::ErrValue);
  return TFormulaValue(TAverageValueOps::Add(a.AsAverage(), b.AsAverage()));
}

// The stored cells of a block read as numbers: visit(sheet, row, col, kind,
// value) for each cell that is not an error (WalkNumbers: visit(kind,
// value)); an error cell ends the walk with its code unless errors are
// ignored. Aborting the recalculation gives #N/A.
template <class Visit>
Err WalkCells(TWorkbookInfo& info, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2,
              int32_t col2, TCalcState& calcState, TCalcStack calcStack, Visit&& visit) {
  TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
  IFormulaCells* xls = info.Xls;
  Err error = NoErrorValue;
  WalkStoredCells(xls, sheet1, sheet2, row1, col1, row2, col2, RowsLeftOut(calcState),
                  [&](int32_t sheet, int32_t row, int32_t col, int32_t index) {
                    if (calcState.Aborted) {
                      error = Err::ErrNA;
                      return false;
                    }
                    TCellValueType kind = TCellValueType::Empty;
                    Err cellError = NoErrorValue;
                    const double value = xls->GetCellValueNumericAndRecalc(sheet, row, col, index, calcState,
                                                                           calcStack, kind, cellError);
                    if (cellError != NoErrorValue) {
                      if (calcState.IgnoreErrors) return true;
                      error = cellError;
                      return false;
                    }
                    if (kind == TCellValueType::DateTime) kind = TCellValueType::Number;
                    visit(sheet, row, col, kind, value);
                    return true;
                  });
  return error;
}

template <class Visit>
Err WalkNumbers(TWorkbookInfo& info, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2,
                int32_t col2, TCalcState& calcState, TCalcStack calcStack, Visit&& visit) {
  return WalkCells(info, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack,
                   [&](int32_t, int32_t, int32_t, TCellValueType kind, double value) { visit(kind, value); });
}

// Whether a cell counts for a measure, and as what.
bool CountedCell(TCellValueType kind, double value, bool countAnything, double& x) {
  switch (kind) {
    case TCellValueType::Number: x = value; return true;
    case TCellValueType::Boolean:
      if (!countAnything) return false;
      x = value;
      return true;
    case TCellValueType::StringValue:
      if (!countAnything) return false;
      x = 0;
      return true;
    default: return false;
  }
}

enum class TDeviation { Square, Power, Abs };

// Folds a deviation from a mean over ranges, arrays and single numbers into
// an accumulator. Lives for one pass.
class TDeviationAggregate : public TRangeAggregate {
 public:
  TDeviationAggregate(double mean, bool countAnything, TDeviation kind, int32_t power = 2)
      : FMean(mean), FCountAnything(countAnything), FKind(kind), FPower(power) {}

  double Fold(double x) const {
    const double d = x - FMean;
    switch (FKind) {
      case TDeviation::Square: return d * d;
      case TDeviation::Power: return std::pow(d, FPower);
      case TDeviation::Abs: return std::fabs(d);
    }
    return 0;
  }

  TFormulaValue Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1,
                    int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override {
    const bool cached = FKind == TDeviation::Square;
    TAggregateCache* cache = nullptr;
    TCacheRange key;
    const auto code = FCountAnything ? TAggregateFunctionAvg::SqDiffAnything : TAggregateFunctionAvg::SqDiffNumber;
    if (TRecalcCaches* caches = cached ? TRecalcCaches::For(info.Xls) : nullptr) {
      cache = &caches->Aggregate;
      int32_t s1 = sheet1, s2 = sheet2, r1 = row1, c1 = col1, r2 = row2, c2 = col2;
      TBaseParsedToken::OrderRange(s1, s2, r1, c1, r2, c2);
      key = TCacheRange::Create(s1, s2, r1, c1, r2, c2, FMean, calcState);
      TAverageValue found;
      if (cache->TryGetValue(code, key, found)) return TFormulaValue(found);
    }
    double sum = 0;
    int64_t count = 0;
    const Err error = WalkNumbers(info, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack,
                                  [&](TCellValueType kind, double value) {
                                    double x = 0;
                                    if (!CountedCell(kind, value, FCountAnything, x)) return;
                                    sum += Fold(x);
                                    ++count;
                                  });
    if (error != NoErrorValue) return Error(error);
    const TAverageValue result = TAverageValue::Create(sum, count);
    if (cache != nullptr) cache->Add(code, key, result);
    return TFormulaValue(result);
  }

  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) override {
    return AddAccumulators(a, b);
  }

  TFormulaValue AggArray(TFormulaValueArrayRef array) override {
    double sum = 0;
    int64_t count = 0;
    if (array != nullptr)
      for (const auto& row : *array)
        for (const TSingleFormulaValue& item : row) {
          double x = 0;
          if (CountedElement(item, FCountAnything, x)) sum += Fold(x), ++count;
        }
    return Accumulator(sum, count);
  }

  void AggAverages(TAverageValue& accumulator, const TFormulaValue& value) override {
    if (!value.IsNumber()) return;
    accumulator = TAverageValueOps::Add(accumulator, TAverageValue::Create(Fold(value.AsNumber()), 1));
  }

 private:
  double FMean;
  bool FCountAnything;
  TDeviation FKind;
  int32_t FPower;
};

// Folds numbers as AVERAGE does (sum and count) and keeps what a sample
// variance needs, so that it takes no second walk: the numbers of each
// block and array in the order met, or for a block whose mean and squared
// deviations the pass has cached, those two alone (no walk at all). A
// block it walks leaves both in the cache, as AVERAGE and VAR would. Lives
// for one walk.
class TCollectingMeanAggregate : public TRangeAggregate {
 public:
  // A part of the argument: numbers values[From, To), or when Folded the
  // squared deviations from the part's own mean.
  struct TPart {
    bool Folded = false;
    double Sum = 0, Squares = 0;
    int64_t Count = 0;
    size_t From = 0, To = 0;
  };

  TFormulaValue Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1,
                    int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override {
    TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
    TAggregateCache* cache = nullptr;
    if (TRecalcCaches* caches = TRecalcCaches::For(info.Xls)) cache = &caches->Aggregate;
    const TCacheRange key = TCacheRange::Create(sheet1, sheet2, row1, col1, row2, col2, calcState);
    TAverageValue mean, squares;
    if (cache != nullptr && cache->TryGetValue(TAggregateFunctionAvg::AverageLimited, key, mean) &&
        mean.ValueCount > 0 &&
        cache->TryGetValue(TAggregateFunctionAvg::SqDiffNumber,
                           TCacheRange::Create(sheet1, sheet2, row1, col1, row2, col2, PartMean(mean), calcState),
                           squares) &&
        squares.ValueCount == mean.ValueCount) {
      FParts.push_back({true, mean.Sum, squares.Sum, mean.ValueCount, 0, 0});
      return TFormulaValue(mean);
    }
    TPart part;
    part.From = FValues.size();
    const Err error = WalkNumbers(info, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack,
                                  [&](TCellValueType kind, double value) {
                                    if (kind != TCellValueType::Number) return;
                                    part.Sum += value, ++part.Count;
                                    FValues.push_back(value);
                                  });
    if (error != NoErrorValue) return Error(error);
    part.To = FValues.size();
    FParts.push_back(part);
    const TAverageValue total = TAverageValue::Create(part.Sum, part.Count);
    if (cache != nullptr) {
      cache->Add(TAggregateFunctionAvg::AverageLimited, key, total);
      if (part.Count > 0) {
        const double partMean = PartMean(total);
        cache->Add(TAggregateFunctionAvg::SqDiffNumber,
                   TCacheRange::Create(sheet1, sheet2, row1, col1, row2, col2, partMean, calcState),
                   TAverageValue::Create(SquaresFrom(part, partMean), part.Count));
      }
    }
    return TFormulaValue(total);
  }

  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) override {
    return AddAccumulators(a, b);
  }

  TFormulaValue AggArray(TFormulaValueArrayRef array) override {
    TPart part;
    part.From = FValues.size();
    if (array != nullptr)
      for (const auto& row : *array)
        for (const TSingleFormulaValue& item : row) {
          if (item.IsError()) return TFormulaValue(item);
          if (!item.IsNumber()) continue;
          part.Sum += item.AsNumber(), ++part.Count;
          FValues.push_back(item.AsNumber());
        }
    part.To = FValues.size();
    FParts.push_back(part);
    return Accumulator(part.Sum, part.Count);
  }

  void AggAverages(TAverageValue& accumulator, const TFormulaValue& value) override {
    if (!value.IsNumber()) return;
    accumulator = TAverageValueOps::Add(accumulator, TAverageValue::Create(value.AsNumber(), 1));
    FParts.push_back({false, value.AsNumber(), 0, 1, FValues.size(), FValues.size() + 1});
    FValues.push_back(value.AsNumber());
  }

  // The squared deviations of every part from the mean, and their count. A
  // cached part adds its own squares moved to that mean.
  double SquaresFrom(double mean, int64_t& count) const {
    double squares = 0;
    count = 0;
    for (const TPart& part : FParts) {
      count += part.Count;
      if (!part.Folded) {
        squares += SquaresFrom(part, mean);
        continue;
      }
      const double shift = part.Sum / static_cast<double>(part.Count) - mean;
      squares += part.Squares + static_cast<double>(part.Count) * shift * shift;
    }
    return squares;
  }

 private:
  static double PartMean(const TAverageValue& total) { return total.Sum / static_cast<double>(total.ValueCount); }

  double SquaresFrom(const TPart& part, double mean) const {
    double squares = 0;
    for (size_t i = part.From; i < part.To; ++i) squares += (FValues[i] - mean) * (FValues[i] - mean);
    return squares;
  }

  std::vector<double> FValues;
  std::vector<TPart> FParts;
};

TBaseAggregate& MeanAggregate(bool countAnything) {
  return countAnything ? static_cast<TBaseAggregate&>(TAverageAggregate::InstanceA())
                       : static_cast<TBaseAggregate&>(TAverageAggregate::Instance0());
}

// The mean pass of the statistics walk: the mean and count, or the error.
// noValues is the error when nothing counts.
TFormulaValue MeanPass(int32_t argCount, TParsedTokenList& list, TWorkbookInfo& info, bool countAnything,
                       TCalcState& calcState, TCalcStack calcStack, Err noValues, double& mean, int64_t& count) {
  const TFormulaValue v =
      TStatToken::ProcessRange(argCount, list, info, MeanAggregate(countAnything), calcState, calcStack);
  if (v.IsError()) return v;
  if (!v.IsAverage()) return Error(Err::ErrNA);
  count = v.AsAverage().ValueCount;
  if (count == 0) return Error(noValues);
  mean = v.AsAverage().Sum / static_cast<double>(count);
  return TFormulaValue();
}

// One pass of the statistics walk with a deviation aggregator from the
// saved list position: its accumulator or the error.
TFormulaValue DeviationPass(int32_t argCount, TParsedTokenList& list, int32_t position, TWorkbookInfo& info,
                            TDeviationAggregate aggregate, TCalcState& calcState, TCalcStack calcStack) {
  list.RestorePosition(position);
  const TFormulaValue v = TStatToken::ProcessRange(argCount, list, info, aggregate, calcState, calcStack);
  if (v.IsError() || v.IsAverage()) return v;
  return Error(Err::ErrNA);
}

}  // namespace

// ------------------------------------------------------- statistics walk

TFormulaValue TStatToken::ProcessRange(int32_t argCount, TParsedTokenList& list, TWorkbookInfo& info,
                                       TBaseAggregate& aggregate, TCalcState& calcState, TCalcStack calcStack) {
  TAverageValue total;
  for (int32_t i = 0; i < argCount; ++i) {
    TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    const auto fail = [&](const TFormulaValue& e) {
      list.FlushOperands(argCount - i - 1);
      return e;
    };
    if (v.IsError()) return fail(v);
    if (v.IsArray()) {
      v = aggregate.AggArray(v.AsArray());
      if (v.IsError()) return fail(v);
    }
    if (v.IsAverage()) {
      total = TAverageValueOps::Add(total, v.AsAverage());
      continue;
    }
    bool counts = false;
    double d = 0;
    const Err err = TypedArgumentNumber(v, info.Dates1904, counts, d);
    if (err != NoErrorValue) return fail(Error(err));
    if (counts) aggregate.AggAverages(total, TFormulaValue(d));
  }
  return TFormulaValue(total);
}

TFormulaValue TStatToken::MeanAndSampleVariance(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                                TCalcStack calcStack, TAverageValue& total, double& variance) {
  TCollectingMeanAggregate aggregate;
  const TFormulaValue m = ProcessRange(1, list, info, aggregate, calcState, calcStack);
  variance = 0;
  if (m.IsError()) return m;
  if (!m.IsAverage()) return Error(Err::ErrValue);
  total = m.AsAverage();
  if (total.ValueCount == 0) return TFormulaValue();
  int64_t count = 0;
  const double squares = aggregate.SquaresFrom(total.Sum / static_cast<double>(total.ValueCount), count);
  if (count >= 2) variance = squares / static_cast<double>(count - 1);
  return TFormulaValue();
}

// --------------------------------------------------- standard deviations

TFormulaValue TBaseStDevToken::CalcStDev(int32_t argCount, bool countAnything, int32_t nOfs, TParsedTokenList& list,
                                         TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  const int32_t position = list.SavePosition();
  double mean = 0;
  int64_t n = 0;
  const TFormulaValue e = MeanPass(argCount, list, info, countAnything, calcState, calcStack, Err::ErrDiv0, mean, n);
  if (!e.IsEmpty()) return e;
  const TFormulaValue ss = DeviationPass(argCount, list, position, info,
                                         TDeviationAggregate(mean, countAnything, TDeviation::Square), calcState,
                                         calcStack);
  if (ss.IsError()) return ss;
  const TAverageValue a = ss.AsAverage();
  if (a.ValueCount - nOfs <= 0) return Error(Err::ErrDiv0);
  return TFormulaValue(std::sqrt(a.Sum / static_cast<double>(a.ValueCount - nOfs)));
}

TFormulaValue TBaseStDevToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  return CalcStDev(FArgCount, FCountAnything, FNOfs, list, info, calcState, calcStack);
}

// ------------------------------------------------------------- variances

TFormulaValue TVarToken::CalcVar(int32_t argCount, bool countAnything, int32_t p, TParsedTokenList& list,
                                 TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  const int32_t position = list.SavePosition();
  const TFormulaValue m = TRangeParsedToken::EvaluateAvg2St(list, info, MeanAggregate(countAnything), calcState,
                                                            calcStack, false, false, argCount, 0, false,
                                                            countAnything);
  if (m.IsError()) return m;
  if (!m.IsAverage()) return Error(Err::ErrNA);
  if (m.AsAverage().ValueCount == 0) return Error(Err::ErrDiv0);
  const double mean = m.AsAverage().Sum / static_cast<double>(m.AsAverage().ValueCount);

  list.RestorePosition(position);
  TDeviationAggregate aggregate(mean, countAnything, TDeviation::Square);
  TAverageValue total;
  for (int32_t i = 0; i < argCount; ++i) {
    TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    if (v.IsArray()) v = aggregate.AggArray(v.AsArray());
    if (v.IsError()) {
      list.FlushOperands(argCount - i - 1);
      return v;
    }
    if (v.IsAverage()) {
      total = TAverageValueOps::Add(total, v.AsAverage());
      continue;
    }
    double d = 0;
    bool counts = v.IsMissingArg();
    if (!counts && TypedArgumentNumber(v, info.Dates1904, counts, d) != NoErrorValue) counts = false;
    if (counts) total = TAverageValueOps::Add(total, TAverageValue::Create((d - mean) * (d - mean), 1));
  }
  if (total.ValueCount - p <= 0) return Error(Err::ErrDiv0);
  return TFormulaValue(total.Sum / static_cast<double>(total.ValueCount - p));
}

TFormulaValue TVarToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  return CalcVar(FArgCount, CountAnything, P, list, info, calcState, calcStack);
}

// ------------------------------------------- AVEDEV, DEVSQ, KURT, SKEW

TFormulaValue TMomentToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  const int32_t position = list.SavePosition();
  double mean = 0;
  int64_t n = 0;
  const bool shape = Kind == TMomentKind::Kurt || Kind == TMomentKind::Skew;
  const TFormulaValue e =
      MeanPass(FArgCount, list, info, false, calcState, calcStack, shape ? Err::ErrDiv0 : Err::ErrNum, mean, n);
  if (!e.IsEmpty()) return e;
  if (Kind == TMomentKind::AveDev) {
    const TFormulaValue v = DeviationPass(FArgCount, list, position, info,
                                          TDeviationAggregate(mean, false, TDeviation::Abs), calcState, calcStack);
    if (v.IsError()) return v;
    if (v.AsAverage().ValueCount == 0) return Error(Err::ErrDiv0);
    return TFormulaValue(v.AsAverage().Sum / static_cast<double>(v.AsAverage().ValueCount));
  }
  if ((Kind == TMomentKind::Kurt && n <= 3) || (Kind == TMomentKind::Skew && n <= 2)) return Error(Err::ErrDiv0);
  const TFormulaValue sq = DeviationPass(FArgCount, list, position, info,
                                         TDeviationAggregate(mean, false, TDeviation::Square), calcState, calcStack);
  if (sq.IsError()) return sq;
  const TAverageValue ss = sq.AsAverage();
  if (Kind == TMomentKind::DevSq) return TFormulaValue(ss.Sum);
  if (ss.ValueCount <= 1 || ss.Sum == 0) return Error(Err::ErrDiv0);
  const double variance = ss.Sum / static_cast<double>(ss.ValueCount - 1);
  const TFormulaValue pv =
      DeviationPass(FArgCount, list, position, info,
                    TDeviationAggregate(mean, false, TDeviation::Power, Kind == TMomentKind::Kurt ? 4 : 3),
                    calcState, calcStack);
  if (pv.IsError()) return pv;
  const double sp = pv.AsAverage().Sum;
  const double x = static_cast<double>(n);
  if (Kind == TMomentKind::Kurt)
    return TFormulaValue(x * (x + 1) / ((x - 1) * (x - 2) * (x - 3)) * sp / (variance * variance) -
                         3 * (x - 1) * (x - 1) / ((x - 2) * (x - 3)));
  return TFormulaValue(x / ((x - 1) * (x - 2)) * sp / std::pow(std::sqrt(variance), 3));
}

// ----------------------------------------------------- CORREL and COVAR

TFormulaValue TPairedArrayToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  TFormulaValue xv = list.EvaluateToken(info, &TArrayAggregate::Instance(), calcState, calcStack);
  TFormulaValue yv = list.EvaluateToken(info, &TArrayAggregate::Instance(), calcState, calcStack);
  if (!IsCorrel) {
    const auto wrap = [](TFormulaValue& v) {
      if (v.IsNumber()) {
        TFormulaValue a = TFormulaValue::Create(1, 1);
        a.SetItems(0, 0, v.AsSingleValue());
        v = a;
      }
    };
    wrap(xv);
    wrap(yv);
  }
  if (!xv.IsArray() || !yv.IsArray()) return Error(IsCorrel ? Err::ErrDiv0 : Err::ErrValue);
  const int32_t xr = xv.GetLength(0), xc = xv.GetLength(1), yr = yv.GetLength(0), yc = yv.GetLength(1);
  const bool same = xr == yr && xc == yc;
  const bool crossed = xr == yc && xc == yr;
  if (!same && !crossed) return Error(Err::ErrNA);
  // Pairs by position in row-by-row order of each array.
  std::vector<std::pair<double, double>> pairs;
  const int64_t total = int64_t{xr} * xc;
  for (int64_t i = 0; i < total; ++i) {
    const TSingleFormulaValue& x = xv.GetItems(static_cast<int32_t>(i / xc), static_cast<int32_t>(i % xc));
    const TSingleFormulaValue& y = yv.GetItems(static_cast<int32_t>(i / yc), static_cast<int32_t>(i % yc));
    if (x.IsNumber() && y.IsNumber()) pairs.emplace_back(x.AsNumber(), y.AsNumber());
  }
  if (pairs.empty()) return Error(Err::ErrDiv0);
  const double n = static_cast<double>(pairs.size());
  double mx = 0, my = 0;
  for (const auto& [x, y] : pairs) mx += x, my += y;
  mx /= n;
  my /= n;
  double sxx = 0, syy = 0, sxy = 0;
  for (const auto& [x, y] : pairs) {
    sxx += (x - mx) * (x - mx);
    syy += (y - my) * (y - my);
    sxy += (x - mx) * (y - my);
  }
  if (!IsCorrel) return TFormulaValue(sxy / n);
  if (sxx <= 0 || syy <= 0) return Error(Err::ErrDiv0);
  return TFormulaValue(sxy / std::sqrt(sxx * syy));
}

// ------------------------------------------------------- order statistics

namespace {

// Collects the numbers of ranges and arrays into a list the caller owns;
// a range answers with an accumulator of its count so unions add up. With
// readingOrder a range hands its numbers row by row, each row from the left
// (the walk meets a row's cells from the right); with typedCell a reference
// to one cell reads a text there as a typed text (a number, else #VALUE!).
class TCollectAggregate : public TRangeAggregate {
 public:
  explicit TCollectAggregate(std::function<void(double)> add, bool readingOrder = false, bool typedCell = false)
      : FAdd(std::move(add)), FReadingOrder(readingOrder), FTypedCell(typedCell) {}
  TFormulaValue Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1,
                    int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override {
    if (FTypedCell && sheet1 == sheet2 && row1 == row2 && col1 == col2)
      return TypedCell(info, sheet1, row1, col1, calcState, calcStack);
    struct TMet {
      int32_t Sheet, Row, Col;
      double Value;
    };
    std::vector<TMet> met;
    int64_t count = 0;
    const Err error = WalkCells(info, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack,
                                [&](int32_t sheet, int32_t row, int32_t col, TCellValueType kind, double value) {
                                  if (kind != TCellValueType::Number) return;
                                  ++count;
                                  if (FReadingOrder)
                                    met.push_back({sheet, row, col, value});
                                  else
                                    FAdd(value);
                                });
    if (error != NoErrorValue) return Error(error);
    std::stable_sort(met.begin(), met.end(), [](const TMet& a, const TMet& b) {
      return a.Sheet != b.Sheet ? a.Sheet < b.Sheet : a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    for (const TMet& m : met) FAdd(m.Value);
    return Accumulator(0, count);
  }
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) override {
    return AddAccumulators(a, b);
  }
  // Arrays are left to the caller, which reads their errors.
  TFormulaValue AggArray(TFormulaValueArrayRef array) override { return TFormulaValue(std::move(array)); }

 private:
  TFormulaValue TypedCell(TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col, TCalcState& calcState,
                          TCalcStack calcStack) {
    int64_t count = 0;
    Err error = NoErrorValue;
    WalkStoredCells(info.Xls, sheet, sheet, row, col, row, col, RowsLeftOut(calcState),
                    [&](int32_t, int32_t, int32_t, int32_t index) {
                      const TFormulaValue v =
                          info.Xls->GetCellValueAndRecalc(sheet, row, col, index, calcState, calcStack)
                              .ToFormulaValue();
                      if (v.IsError()) {
                        if (!calcState.IgnoreErrors) error = v.AsError();
                        return false;
                      }
                      if (v.IsBoolean() || v.IsEmpty()) return false;
                      bool counts = false;
                      double d = 0;
                      error = TypedArgumentNumber(v, info.Dates1904, counts, d);
                      if (counts) FAdd(d), ++count;
                      return false;
                    });
    return error != NoErrorValue ? Error(error) : Accumulator(0, count);
  }

  std::function<void(double)> FAdd;
  bool FReadingOrder, FTypedCell;
};

// The value of one evaluated data argument: an accumulator is already
// collected; the numbers of an array are added, and a typed value counts
// as TypedArgumentNumber says; errors are left out with skipErrors. Returns
// the error that ends the gathering, or empty.
TFormulaValue CollectValue(const TFormulaValue& v, bool dates1904, const std::function<void(double)>& add,
                           bool skipErrors) {
  if (v.IsAverage()) return TFormulaValue();
  if (!v.IsArray()) {
    bool counts = false;
    double d = 0;
    const Err err = TypedArgumentNumber(v, dates1904, counts, d);
    if (err != NoErrorValue) return skipErrors && v.IsError() ? TFormulaValue() : Error(err);
    if (counts) add(d);
    return TFormulaValue();
  }
  const auto one = [&](const TFormulaValue& item) {
    const TFormulaValue c = TBaseParsedToken::ConvertToAllowedObject(item, dates1904);
    if (c.IsError()) return skipErrors ? TFormulaValue() : c;
    if (c.IsNumber()) add(c.AsNumber());
    return TFormulaValue();
  };
  for (int32_t r = 0; r < v.GetLength(0); ++r)
    for (int32_t c = 0; c < v.GetLength(1); ++c) {
      const TFormulaValue e = one(TFormulaValue(v.GetItems(r, c)));
      if (e.IsError()) return e;
    }
  return TFormulaValue();
}

// One data argument of an order statistic evaluated with the aggregate
// that collects its ranges; as AGGREGATE's array (arrayForm) an expression
// is evaluated as an array, as an array formula evaluates it.
TFormulaValue EvaluateData(TParsedTokenList& list, TWorkbookInfo& info, TCollectAggregate& aggregate,
                           TCalcState& calcState, TCalcStack calcStack, bool arrayForm) {
  if (!arrayForm || info.IsArrayFormula) return list.EvaluateToken(info, &aggregate, calcState, calcStack);
  info.IsArrayFormula = true;
  try {
    TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    info.IsArrayFormula = false;
    return v;
  } catch (...) {
    info.IsArrayFormula = false;
    throw;
  }
}

}  // namespace

TFormulaValue TMedianToken::GetArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                     TCalcStack calcStack, int32_t argCount, std::vector<double>& values,
                                     bool arrayForm) {
  values.clear();
  const std::function<void(double)> add = [&](double d) { values.push_back(d); };
  TCollectAggregate aggregate(add);
  const bool skipErrors = arrayForm && calcState.IgnoreErrors;
  for (int32_t i = 0; i < argCount; ++i) {
    const TFormulaValue v = EvaluateData(list, info, aggregate, calcState, calcStack, arrayForm);
    const TFormulaValue e = v.IsError() ? v : CollectValue(v, info.Dates1904, add, skipErrors);
    if (e.IsError()) {
      list.FlushOperands(argCount - i - 1);
      return e;
    }
  }
  if (values.empty()) return Error(Err::ErrNum);
  std::sort(values.begin(), values.end());
  return TFormulaValue();
}

TFormulaValue TMedianToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  std::vector<double> values;
  const TFormulaValue e = GetArray(list, info, calcState, calcStack, FArgCount, values);
  if (e.IsError()) return e;
  const size_t n = values.size();
  const size_t i = (n - 1) / 2;
  return TFormulaValue(n % 2 == 1 ? values[i] : (values[i] + values[i + 1]) / 2);
}

TFormulaValue TModeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  // The numbers in reading order: the arguments from the first (they are
  // met last first), each range row by row from the left.
  std::vector<std::vector<double>> byArgument(static_cast<size_t>(std::max(FArgCount, 0)));
  std::vector<double>* current = nullptr;
  const std::function<void(double)> add = [&](double d) { current->push_back(d); };
  TCollectAggregate aggregate(add, true, true);
  for (int32_t i = 0; i < FArgCount; ++i) {
    current = &byArgument[static_cast<size_t>(FArgCount - 1 - i)];
    const TFormulaValue v = EvaluateData(list, info, aggregate, calcState, calcStack, false);
    const TFormulaValue e = v.IsError() ? v : CollectValue(v, info.Dates1904, add, false);
    if (e.IsError()) {
      list.FlushOperands(FArgCount - i - 1);
      return e;
    }
  }
  std::vector<double> values;
  for (const std::vector<double>& part : byArgument) values.insert(values.end(), part.begin(), part.end());
  if (values.empty()) return Error(Err::ErrNum);
  if (values.size() < 2) return Error(Err::ErrNA);
  // The value met most often; of several, the one met first.
  std::vector<size_t> order(values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
  size_t best = 1, bestFirst = 0;
  for (size_t i = 0; i < order.size();) {
    size_t j = i + 1;
    while (j < order.size() && values[order[j]] == values[order[i]]) ++j;
    if (j - i > best || (j - i == best && best > 1 && order[i] < bestFirst)) best = j - i, bestFirst = order[i];
    i = j;
  }
  if (best == 1) return Error(Err::ErrNA);
  return TFormulaValue(values[bestFirst]);
}

TFormulaValue TSmallLargeToken::CollectData(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                            TCalcStack calcStack, const std::function<void(double)>& add,
                                            bool arrayForm) {
  TCollectAggregate aggregate(add);
  TFormulaValue v = EvaluateData(list, info, aggregate, calcState, calcStack, arrayForm);
  if (v.IsError()) return v;
  if (!v.IsAverage() && !v.IsArray()) {
    const TFormulaValue c = ConvertToAllowedObject(v, info.Dates1904);
    if (c.IsError()) return c;
    double d = 0;
    if (!c.IsNumber() && !ExtToDouble(c, d, info.Dates1904)) return Error(Err::ErrValue);
    add(c.IsNumber() ? c.AsNumber() : d);
    return TFormulaValue();
  }
  return CollectValue(v, info.Dates1904, add, arrayForm && calcState.IgnoreErrors);
}

TFormulaValue TSmallLargeToken::CalcSmallLarge(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, int32_t k, bool arrayForm) const {
  // The k best values seen, the worst of them on top; grown as values come.
  std::vector<double> heap;
  const auto worse = [this](double a, double b) { return DoMax ? a > b : a < b; };
  const std::function<void(double)> add = [&](double d) {
    if (static_cast<int64_t>(heap.size()) < k) {
      heap.push_back(d);
      std::push_heap(heap.begin(), heap.end(), worse);
    } else if (DoMax ? d > heap.front() : d < heap.front()) {
      std::pop_heap(heap.begin(), heap.end(), worse);
      heap.back() = d;
      std::push_heap(heap.begin(), heap.end(), worse);
    }
  };
  const TFormulaValue e = CollectData(list, info, calcState, calcStack, add, arrayForm);
  if (e.IsError()) return e;
  if (static_cast<int64_t>(heap.size()) < k) return Error(Err::ErrNum);
  return TFormulaValue(heap.front());
}

TFormulaValue TSmallLargeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                         TCalcState& calcState, TCalcStack calcStack) {
  // The aggregator of the function around (SUM's in SUM(LARGE(r,{1,2,3})))
  // would fold an array of k into one number.
  return EvaluateWithK(list, info, nullptr, calcState, calcStack, false);
}

TFormulaValue TSmallLargeToken::EvaluateWithK(TParsedTokenList& list, TWorkbookInfo& info,
                                              TBaseAggregate* kAggregate, TCalcState& calcState,
                                              TCalcStack calcStack, bool arrayForm) {
  const TFormulaValue kv = list.EvaluateToken(info, kAggregate, calcState, calcStack);
  const auto intOf = [](const TFormulaValue& v, int32_t& k) {
    Err err = NoErrorValue;
    if (!GetInt(v, k, err)) return Error(err == NoErrorValue ? Err::ErrValue : err);
    if (k <= 0) return Error(Err::ErrNum);
    return TFormulaValue();
  };
  if (kv.IsError()) {
    list.Flush();
    return kv;
  }
  if (!kv.IsArray()) {
    int32_t k = 0;
    const TFormulaValue e = intOf(kv, k);
    if (e.IsError()) {
      list.Flush();
      return e;
    }
    return CalcSmallLarge(list, info, calcState, calcStack, k, arrayForm);
  }
  // An array of k: every k valid, else the first failure is the value; the
  // data read once and sorted once, whatever the number of k.
  const int32_t rows = kv.GetLength(0), cols = kv.GetLength(1);
  std::vector<int32_t> ks(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const TFormulaValue e = intOf(TFormulaValue(kv.GetItems(r, c)), ks[static_cast<size_t>(r) * cols + c]);
      if (e.IsError()) {
        list.Flush();
        return e;
      }
    }
  std::vector<double> data;
  const TFormulaValue e =
      CollectData(list, info, calcState, calcStack, [&data](double d) { data.push_back(d); }, arrayForm);
  const int32_t largestK = *std::max_element(ks.begin(), ks.end());
  if (!e.IsError()) {
    // Only the largestK best values are ever asked for.
    const auto better = [this](double a, double b) { return DoMax ? a > b : a < b; };
    if (static_cast<size_t>(largestK) < data.size()) {
      std::nth_element(data.begin(), data.begin() + (largestK - 1), data.end(), better);
      data.resize(static_cast<size_t>(largestK));
    }
    std::sort(data.begin(), data.end(), better);
  }
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const size_t k = static_cast<size_t>(ks[static_cast<size_t>(r) * cols + c]);
      const TSingleFormulaValue one = e.IsError()          ? e.AsSingleValue()
                                      : k > data.size()    ? TSingleFormulaValue(Err::ErrNum)
                                                           : TSingleFormulaValue(data[k - 1]);
      result.SetItems(r, c, one);
    }
  return UnPack(result);
}

TFormulaValue TPercentileToken::CalcPercentile(const std::vector<double>& sorted, const TFormulaValue& kv,
                                               bool doQuartile, bool exclusive) {
  double k = 0;
  if (doQuartile) {
    int32_t quart = 0;
    Err err = NoErrorValue;
    if (!GetUInt(kv, quart, err) || quart > 4) return Error(Err::ErrNum);
    k = quart / 4.0;
  } else if (!GetDouble(kv, k, false)) {
    return Error(Err::ErrValue);
  }
  if (k < 0 || k > 1) return Error(Err::ErrNum);
  const double n = static_cast<double>(sorted.size());
  double position = 0;
  if (exclusive) {
    if (k == 0 || k == 1 || k < 1 / (n + 1) || k > n / (n + 1)) return Error(Err::ErrNum);
    position = (n + 1) * k - 1;
  } else {
    position = (n - 1) * k;
  }
  const size_t i = static_cast<size_t>(position);
  if (i + 1 >= sorted.size()) return TFormulaValue(sorted[std::min(i, sorted.size() - 1)]);
  return TFormulaValue(sorted[i] + (position - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]));
}

TFormulaValue TPercentileToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                         TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateWithK(list, info, nullptr, calcState, calcStack, false);
}

TFormulaValue TPercentileToken::EvaluateWithK(TParsedTokenList& list, TWorkbookInfo& info,
                                              TBaseAggregate* kAggregate, TCalcState& calcState,
                                              TCalcStack calcStack, bool arrayForm) {
  const TFormulaValue kv = list.EvaluateToken(info, kAggregate, calcState, calcStack);
  if (kv.IsError()) {
    list.Flush();
    return kv;
  }
  std::vector<double> values;
  const TFormulaValue e = TMedianToken::GetArray(list, info, calcState, calcStack, 1, values, arrayForm);
  if (e.IsError()) return e;
  const auto one = [&](const TFormulaValue& item) {
    if (item.IsError()) return item;
    if (item.IsMissingArg()) return CalcPercentile(values, TFormulaValue(0.0), DoQuartile, Exclusive);
    return CalcPercentile(values, ConvertToAllowedObject(item, info.Dates1904), DoQuartile, Exclusive);
  };
  if (!kv.IsArray()) return one(kv);
  const int32_t rows = kv.GetLength(0), cols = kv.GetLength(1);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const TFormulaValue x = one(TFormulaValue(kv.GetItems(r, c)));
      result.SetItems(r, c, x.AsSingleValue());
    }
  return UnPack(result);
}

}  // namespace dedodiv
