// RANK, PERCENTRANK and FREQUENCY over stored cells and arrays.

#include "spreadsheet/functions/rank_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/range_walk.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// An optional integer argument, read as a value (never folded by the
// aggregator of the function around): empty on success, else the error.
TFormulaValue IntArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                          int32_t& value) {
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsError()) return v;
  Err err = NoErrorValue;
  if (!TBaseParsedToken::GetInt(TBaseParsedToken::ConvertToAllowedObject(v, info.Dates1904), value, err))
    return Error(err == NoErrorValue ? Err::ErrValue : err);
  return TFormulaValue();
}

// One number of a value argument: empty on success, else the error.
TFormulaValue NumberOf(const TFormulaValue& v, bool dates1904, double& value) {
  if (v.IsError()) return v;
  if (!TBaseParsedToken::GetDouble(TBaseParsedToken::ConvertToAllowedObject(v, dates1904), value, dates1904))
    return Error(Err::ErrValue);
  return TFormulaValue();
}

// The result for a value argument that may be an array: for an array, one
// of its shape with the result of each element (a 1x1 result is its single
// value); otherwise the result of the value.
template <class F>
TFormulaValue ForEachNumber(const TFormulaValue& v, bool dates1904, F one) {
  const auto single = [&](const TFormulaValue& item) {
    double d = 0;
    const TFormulaValue e = NumberOf(item, dates1904, d);
    return e.IsError() ? e : one(d);
  };
  if (!v.IsArray()) return single(v);
  const int32_t rows = v.GetLength(0), cols = v.GetLength(1);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const TFormulaValue x = single(TFormulaValue(v.GetItems(r, c)));
      result.SetItems(r, c, x.IsArray() ? TSingleFormulaValue(Err::ErrValue) : x.AsSingleValue());
    }
  return TBaseParsedToken::UnPack(result);
}

}  // namespace

// ------------------------------------------------------------------ RANK

TFormulaValue TRankToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  int32_t order = 0;
  if (FArgCount > 2) {
    const TFormulaValue e = IntArgument(list, info, calcState, calcStack, order);
    if (e.IsError()) {
      list.FlushOperands(2);
      return e;
    }
  }
  TAddressArray addresses;
  TFormulaValueArrayRef array;
  const Err e = GetRangeOrArray(list, info, calcState, calcStack, addresses, array, Err::ErrNA, false, false, false);
  if (e != NoErrorValue) {
    list.FlushOperands(1);
    return Error(e);
  }
  // The number is a value argument: an array of numbers ranks each.
  const TFormulaValue numbers = list.EvaluateToken(info, calcState, calcStack);
  double number = 0;
  if (!numbers.IsArray()) {
    const TFormulaValue ne = NumberOf(numbers, info.Dates1904, number);
    if (ne.IsError()) return ne;
  }
  if (addresses.size() < 2) return Error(Err::ErrRef);

  // Hands each number of the areas to visit, in walk order; the error cell
  // or the fault that stops the walk, else empty.
  const auto walk = [&](const auto& visit) {
    for (size_t a = 0; a + 1 < addresses.size(); a += 2) {
      const TAddress& p = addresses[a];
      const TAddress& q = addresses[a + 1];
      if (p.Xls != q.Xls || p.BookName != q.BookName || p.Xls == nullptr) return Error(Err::ErrRef);
      IFormulaCells* xls = BookOf(p);
      int32_t s1 = p.Sheet, s2 = q.Sheet, r1 = p.Row, c1 = p.Col, r2 = q.Row, c2 = q.Col;
      OrderRange(s1, s2, r1, c1, r2, c2);
      const bool dates1904 = info.Dates1904;
      TFormulaValue error;
      WalkStoredCells(xls, s1, s2, r1, c1, r2, c2, TRowsLeftOut::None,
                      [&](int32_t sheet, int32_t row, int32_t col, int32_t index) {
                        const TFormulaValue v = ConvertToAllowedObject(
                            xls->GetCellValueAndRecalc(sheet, row, col, index, calcState, calcStack).ToFormulaValue(),
                            dates1904);
                        if (v.IsError()) {
                          error = v;
                          return false;
                        }
                        if (v.IsNumber()) visit(v.AsNumber());
                        return true;
                      });
      if (error.IsError()) return error;
      if (calcState.Aborted) return Error(Err::ErrNA);
    }
    return TFormulaValue();
  };
  const auto result = [this](int64_t rank, int64_t equal) {
    if (equal == 0) return Error(Err::ErrNA);
    if (IsAvg) return TFormulaValue(static_cast<double>(rank) + static_cast<double>(equal - 1) / 2);
    return TFormulaValue(static_cast<double>(rank));
  };
  if (!numbers.IsArray()) {
    int64_t equal = 0, rank = 1;
    const TFormulaValue stop = walk([&](double x) {
      if (x == number)
        ++equal;
      else if (order != 0 ? x < number : x > number)
        ++rank;
    });
    return stop.IsError() ? stop : result(rank, equal);
  }
  // An array of numbers: the areas are read once, and each number counts
  // the values above or below it in their sorted list.
  std::vector<double> values;
  const TFormulaValue stop = walk([&](double x) { values.push_back(x); });
  std::sort(values.begin(), values.end());
  return ForEachNumber(numbers, info.Dates1904, [&](double one) {
    if (stop.IsError()) return stop;
    const auto equals = std::equal_range(values.begin(), values.end(), one);
    const int64_t below = equals.first - values.begin(), above = values.end() - equals.second;
    return result(1 + (order != 0 ? below : above), equals.second - equals.first);
  });
}

// ----------------------------------------------------------- PERCENTRANK

void TPercentRankValue::Add(double v, double s) {
  if (v < s) {
    if (!HasLower || v > LowerValue) LowerValue = v;
    ++LowerCount;
    HasLower = true;
  } else if (v == s) {
    LowerValue = UpperValue = v;
    HasLower = HasUpper = true;
  } else {
    if (!HasUpper || v < UpperValue) UpperValue = v;
    HasUpper = true;
  }
  ++Count;
}

TFormulaValue TPercentRankValue::CalcPercentRank(double x, int32_t significance) const {
  if (!HasLower || !HasUpper) return Error(Err::ErrNA);
  if (LowerCount == 0 && Count == 1) return TFormulaValue(1.0);
  if (Count < 2) return Error(Err::ErrNA);
  const double n1 = static_cast<double>(Count - 1);
  double r = static_cast<double>(LowerCount) / n1;
  if (UpperValue > LowerValue)
    r -= (UpperValue - x) / (UpperValue - LowerValue) * (r - static_cast<double>(LowerCount - 1) / n1);
  const double f = std::pow(10.0, ZozMath::Floor(significance, true));
  if (f == 0 || !std::isfinite(f)) return Error(Err::ErrDiv0);
  return TFormulaValue(ZozMath::Floor(r * f, true) / f);
}

TFormulaValue TPercentRankToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  int32_t significance = 3;
  if (FArgCount > 2) {
    TFormulaValue e = IntArgument(list, info, calcState, calcStack, significance);
    if (!e.IsError() && significance <= 0) e = Error(Err::ErrNum);
    if (e.IsError()) {
      list.FlushOperands(2);
      return e;
    }
  }
  // x is a value argument: an array of numbers places each.
  const TFormulaValue xs = list.EvaluateToken(info, calcState, calcStack);
  double x = 0;
  if (!xs.IsArray()) {
    const TFormulaValue xe = NumberOf(xs, info.Dates1904, x);
    if (xe.IsError()) {
      list.FlushOperands(1);
      return xe;
    }
  }
  TAddress first, last;
  TFormulaValueArrayRef array;
  const Err e = GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrNA, true, true, true);
  if (e != NoErrorValue) return Error(e);
  // Hands every number of the data to add.
  const auto walk = [&](const auto& add) {
    if (array != nullptr) {
      for (const auto& row : *array)
        for (const TSingleFormulaValue& item : row)
          if (item.IsNumber()) add(item.AsNumber());
      return;
    }
    IFormulaCells* xls = info.Xls;
    int32_t s1 = first.Sheet, s2 = last.Sheet, r1 = first.Row, c1 = first.Col, r2 = last.Row, c2 = last.Col;
    OrderRange(s1, s2, r1, c1, r2, c2);
    WalkStoredCells(xls, s1, s2, r1, c1, r2, c2, RowsLeftOut(calcState),
                    [&](int32_t sheet, int32_t row, int32_t col, int32_t index) {
                      TCellValueType kind = TCellValueType::Empty;
                      Err err = NoErrorValue;
                      const double v =
                          xls->GetCellValueNumericAndRecalc(sheet, row, col, index, calcState, calcStack, kind, err);
                      if (err == NoErrorValue && (kind == TCellValueType::Number || kind == TCellValueType::DateTime))
                        add(v);
                      return !calcState.Aborted;
                    });
  };
  if (!xs.IsArray()) {
    TPercentRankValue state;
    walk([&](double v) { state.Add(v, x); });
    if (array == nullptr && calcState.Aborted) return Error(Err::ErrNA);
    return state.CalcPercentRank(x, significance);
  }
  // The data is read and ordered once; each x is placed by bisection, with
  // the state adding every value would reach (an equal value makes both
  // neighbours x itself).
  std::vector<double> values;
  walk([&](double v) { values.push_back(v); });
  if (array == nullptr && calcState.Aborted) return Error(Err::ErrNA);
  std::sort(values.begin(), values.end());
  return ForEachNumber(xs, info.Dates1904, [&](double one) {
    const auto lo = std::lower_bound(values.begin(), values.end(), one);
    const auto hi = std::upper_bound(lo, values.end(), one);
    const bool equal = hi != lo;
    TPercentRankValue state;
    state.Count = static_cast<int64_t>(values.size());
    state.LowerCount = lo - values.begin();
    state.HasLower = equal || lo != values.begin();
    state.HasUpper = equal || hi != values.end();
    if (state.HasLower) state.LowerValue = equal ? one : *(lo - 1);
    if (state.HasUpper) state.UpperValue = equal ? one : *hi;
    return state.CalcPercentRank(one, significance);
  });
}

// ------------------------------------------------------------- FREQUENCY

namespace {

struct TBin {
  int32_t Position;
  double Value;
};

// Counts the numbers of its data argument into the bins of one evaluation.
class TFrequencyAggregate : public TBaseAggregate {
 public:
  explicit TFrequencyAggregate(std::vector<TBin> bins) : FBins(std::move(bins)) {}

  // Whether the data argument went through the aggregator.
  bool Used = false;

  TFormulaValue Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1,
                    int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override {
    Used = true;
    std::vector<double> counts(FBins.size() + 1, 0);
    TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
    IFormulaCells* xls = info.Xls;
    Err error = NoErrorValue;
    WalkStoredCells(xls, sheet1, sheet2, row1, col1, row2, col2, RowsLeftOut(calcState),
                    [&](int32_t sheet, int32_t row, int32_t col, int32_t index) {
                      TCellValueType kind = TCellValueType::Empty;
                      Err err = NoErrorValue;
                      const double v =
                          xls->GetCellValueNumericAndRecalc(sheet, row, col, index, calcState, calcStack, kind, err);
                      if (calcState.Aborted) {
                        error = Err::ErrNA;
                        return false;
                      }
                      if (err != NoErrorValue) {
                        if (calcState.IgnoreErrors) return true;
                        error = err;
                        return false;
                      }
                      if (kind == TCellValueType::Number || kind == TCellValueType::DateTime) Count(counts, v);
                      return true;
                    });
    if (error != NoErrorValue) return Error(error);
    return Column(counts);
  }

  TFormulaValue AggValues(const TFormulaValue&, const TFormulaValue&, bool) override {
    Used = true;
    return Error(Err::ErrNA);
  }

  TFormulaValue AggArray(TFormulaValueArrayRef array) override {
    Used = true;
    std::vector<double> counts(FBins.size() + 1, 0);
    if (array != nullptr)
      for (const auto& row : *array)
        for (const TSingleFormulaValue& item : row) {
          if (item.IsError()) return TFormulaValue(item);
          if (item.IsNumber()) Count(counts, item.AsNumber());
        }
    return Column(counts);
  }

 private:
  // The first bin equal to v (within tolerance), else the first above it,
  // else the count past the highest bin.
  void Count(std::vector<double>& counts, double v) const {
    const auto it = std::lower_bound(FBins.begin(), FBins.end(), v,
                                     [](const TBin& b, double x) { return CompareToValues(b.Value, x) < 0; });
    counts[it == FBins.end() ? FBins.size() : static_cast<size_t>(it->Position)] += 1;
  }

  static TFormulaValue Column(const std::vector<double>& counts) {
    TFormulaValue result = TFormulaValue::Create(static_cast<int32_t>(counts.size()), 1);
    for (size_t i = 0; i < counts.size(); ++i)
      result.SetItems(static_cast<int32_t>(i), 0, TSingleFormulaValue(counts[i]));
    return result;
  }

  std::vector<TBin> FBins;
};

}  // namespace

TFormulaValue TFrequencyToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue binsValue = list.EvaluateToken(info, &TArrayAggregate::Instance(), calcState, calcStack);
  std::vector<TBin> bins;
  bool failed = false;
  if (binsValue.IsArray()) {
    for (int32_t r = 0; r < binsValue.GetLength(0) && !failed; ++r)
      for (int32_t c = 0; c < binsValue.GetLength(1); ++c) {
        const TSingleFormulaValue& item = binsValue.GetItems(r, c);
        if (item.IsError()) {
          failed = true;
          break;
        }
        if (item.IsNumber()) bins.push_back(TBin{static_cast<int32_t>(bins.size()), item.AsNumber()});
      }
  } else if (binsValue.IsError()) {
    failed = true;
  }
  if (failed) {
    list.Flush();
    return Error(Err::ErrNA);
  }
  if (bins.empty()) bins.push_back(TBin{0, 0});
  std::stable_sort(bins.begin(), bins.end(),
                   [](const TBin& a, const TBin& b) { return CompareToValues(a.Value, b.Value) < 0; });
  TFrequencyAggregate aggregate(std::move(bins));
  TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
  // An array that did not come from a range is the data itself.
  if (v.IsArray() && !aggregate.Used) v = aggregate.AggArray(v.AsArray());
  if (v.IsError() || v.IsArray()) return v;
  return Error(Err::ErrNA);
}

}  // namespace dedodiv
