// The range walk, the aggregators of the basic aggregates and the frame
// their tokens share (sums, counts, averages, extremes, products).

#include "spreadsheet/functions/range_aggregates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/aggregate_cache.h"
#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/flat_array_eval.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/range_walk.h"
#include "spreadsheet/functions/reference_functions.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }
TFormulaValue Accumulator(double sum, int64_t count) { return TFormulaValue(TAverageValue::Create(sum, count)); }

// One stored cell as the walk reads it.
struct TWalkCell {
  TCellValueType Kind = TCellValueType::Empty;
  double Value = 0;
  Err Error = NoErrorValue;
};

// The ordered block of one Agg call.
struct TBlock {
  int32_t Sheet1, Sheet2, Row1, Col1, Row2, Col2;
  TBlock(int32_t s1, int32_t s2, int32_t r1, int32_t c1, int32_t r2, int32_t c2)
      : Sheet1(s1), Sheet2(s2), Row1(r1), Col1(c1), Row2(r2), Col2(c2) {
    TBaseParsedToken::OrderRange(Sheet1, Sheet2, Row1, Col1, Row2, Col2);
  }
  int64_t Positions() const {
    return (int64_t{Sheet2} - Sheet1 + 1) * (int64_t{Row2} - Row1 + 1) * (int64_t{Col2} - Col1 + 1);
  }
};

// The cell as the aggregators see it: an error cell as an error (skipped
// under IgnoreErrors), a date as a number.
template <class Visit>
bool VisitCell(TWalkCell cell, const TCalcState& calcState, Visit& visit) {
  if (cell.Error != NoErrorValue) {
    cell.Kind = TCellValueType::Error;
    if (calcState.IgnoreErrors) return true;
  } else if (cell.Kind == TCellValueType::DateTime) {
    cell.Kind = TCellValueType::Number;
  }
  return visit(cell);
}

// The fewest rows of a one-column block read from the column the pass
// keeps: a shorter walk costs less than finding the column.
constexpr int64_t kKeptColumnRows = 16;

// The most rows of a kept column a sum adds before asking the aggregate
// cache (TSumAggregate::Agg).
constexpr int64_t kSumBeforeCacheRows = 1024;

// The column the pass keeps (TRecalcCaches::KeptColumn) for a block of one
// column, asked for once a walk, and the block's last row within the sheet;
// no column when the pass keeps no such column, or not yet.
struct TKeptBlock {
  bool Asked = false;
  std::shared_ptr<const TKeptColumn> Column;
  int64_t Last = 0;
};

// The reader of the sheets' own walk: none when rows are left out (hidden
// or filtered ones are walked one cell at a time).
ICellReader* ReaderOf(const TWorkbookInfo& info, const TCalcState& calcState) {
  if (info.Xls == nullptr || RowsLeftOut(calcState) != TRowsLeftOut::None) return nullptr;
  return info.Xls->CellReader();
}

TKeptBlock KeptBlockOf(TWorkbookInfo& info, ICellReader& reader, const TBlock& b, TCalcState& calcState) {
  TKeptBlock kept;
  kept.Asked = true;
  if (b.Sheet1 != b.Sheet2 || b.Col1 != b.Col2) return kept;
  kept.Last = std::min(b.Row2, reader.LastRow(b.Sheet1));
  if (kept.Last - b.Row1 + 1 < kKeptColumnRows) return kept;
  TRecalcCaches* caches = TRecalcCaches::For(info.Xls);
  TCriteriaCache* criteria = caches != nullptr ? caches->CriteriaFor(calcState, info.Xls) : nullptr;
  if (criteria == nullptr) return kept;
  kept.Column = caches->KeptColumn(*criteria, info.Xls, reader, b.Sheet1, b.Col1, kept.Last - b.Row1 + 1, calcState);
  return kept;
}

// The block of one column read from the column as the pass keeps it, in the
// walk's order: false when there is no such column.
template <class TFn>
bool WalkKeptColumn(const TKeptBlock& kept, const TBlock& b, TCalcState& calcState, TFn& visit, int64_t& visited) {
  if (kept.Column == nullptr) return false;
  const int64_t last = kept.Last;
  visited = 0;
  const std::vector<TNumberCell>& cells = kept.Column->Cells;
  for (int64_t r = b.Row1; r <= last; ++r) {
    const TNumberCell& cell = cells[size_t(r - 1)];
    if (!cell.Stored) continue;
    ++visited;
    if (!VisitCell(TWalkCell{cell.Kind, cell.Value, cell.Error}, calcState, visit)) break;
  }
  return true;
}

// Reads the stored cells of the block as numbers, error cells skipped under
// IgnoreErrors: from a column the pass keeps (kept, when the caller asked
// for it already), through the sheets' own walk (cell_reader.h), which finds
// each sheet's store once and reads each cell in place, or one cell at a
// time through the workbook (range_walk.h). visit returns false to stop. The
// number of cell records visited, skipped errors included.
template <class TFn>
int64_t WalkRange(TWorkbookInfo& info, const TBlock& b, TCalcState& calcState, TCalcStack calcStack, TFn&& visit,
                  const TKeptBlock* kept = nullptr) {
  IFormulaCells* xls = info.Xls;
  if (xls == nullptr) return 0;
  ICellReader* reader = ReaderOf(info, calcState);
  if (reader != nullptr) {
    int64_t visited = 0;
    const bool askedBefore = kept != nullptr && kept->Asked;
    const TKeptBlock asked = askedBefore ? TKeptBlock() : KeptBlockOf(info, *reader, b, calcState);
    if (WalkKeptColumn(askedBefore ? *kept : asked, b, calcState, visit, visited)) return visited;
    struct TVisitor final : INumberVisitor {
      TVisitor(TFn& f, const TCalcState& state) : F(f), State(state) {}
      bool Visit(const TNumberCell& number) override {
        return VisitCell(TWalkCell{number.Kind, number.Value, number.Error}, State, F);
      }
      TFn& F;
      const TCalcState& State;
    } visitor(visit, calcState);
    if (reader->WalkNumbers(b.Sheet1, b.Sheet2, b.Row1, b.Col1, b.Row2, b.Col2, calcState, calcStack, visitor,
                            visited))
      return visited;
  }
  return WalkStoredCells(xls, b.Sheet1, b.Sheet2, b.Row1, b.Col1, b.Row2, b.Col2, RowsLeftOut(calcState),
                         [&](int32_t sheet, int32_t row, int32_t col, int32_t index) {
                           TWalkCell cell;
                           cell.Value = xls->GetCellValueNumericAndRecalc(sheet, row, col, index, calcState,
                                                                          calcStack, cell.Kind, cell.Error);
                           return VisitCell(cell, calcState, visit);
                         });
}

TAggregateCache* CacheOf(const TWorkbookInfo& info) {
  if (info.Xls == nullptr) return nullptr;
  TRecalcCaches* caches = TRecalcCaches::For(info.Xls);
  return caches == nullptr ? nullptr : &caches->Aggregate;
}

TCacheRange KeyOf(const TBlock& b, const TCalcState& calcState) {
  return TCacheRange::Create(b.Sheet1, b.Sheet2, b.Row1, b.Col1, b.Row2, b.Col2, calcState);
}

// The range's accumulator from the cache, else from fold and then cached.
template <class Fold>
TFormulaValue CachedAvg(TWorkbookInfo& info, const TBlock& b, TCalcState& calcState, TAggregateFunctionAvg code,
                        Fold&& fold) {
  TAggregateCache* cache = CacheOf(info);
  const TCacheRange key = KeyOf(b, calcState);
  TAverageValue found;
  if (cache != nullptr && cache->TryGetValue(code, key, found)) return TFormulaValue(found);
  TFormulaValue result = fold();
  if (cache != nullptr && result.IsAverage()) cache->Add(code, key, result.AsAverage());
  return result;
}

template <class Fold>
TFormulaValue CachedDbl(TWorkbookInfo& info, const TBlock& b, TCalcState& calcState, TAggregateFunctionDbl code,
                        Fold&& fold) {
  TAggregateCache* cache = CacheOf(info);
  const TCacheRange key = KeyOf(b, calcState);
  double found = 0;
  if (cache != nullptr && cache->TryGetValue(code, key, found)) return TFormulaValue(found);
  TFormulaValue result = fold();
  if (cache != nullptr && result.IsNumber()) cache->Add(code, key, result.AsNumber());
  return result;
}

template <class F>
void ForEachItem(const TFormulaValueArrayRef& array, F&& f) {
  if (array == nullptr) return;
  for (const auto& row : *array)
    for (const TSingleFormulaValue& item : row)
      if (!f(item)) return;
}

bool IsNumeric(const TSingleFormulaValue& v) { return v.IsNumber(); }
double NumberOf(const TSingleFormulaValue& v) { return v.AsNumber(); }

}  // namespace

bool CountedElement(const TSingleFormulaValue& v, bool countAnything, double& d) {
  d = 0;
  if (v.IsNumber()) {
    d = v.AsNumber();
    return true;
  }
  if (!countAnything) return false;
  if (v.IsBoolean()) {
    d = v.AsBoolean() ? 1 : 0;
    return true;
  }
  return v.IsString();
}

namespace {

// An argument of an array formula that is array arithmetic (flat_array_eval.h,
// IF(key=...,amount*quantity,0) say) read flat: true with its value, the
// array the general evaluation gives it, or for SUM that array's sum as
// TSumAggregate::AggArray takes it, in the same order.
bool ReadFlatArgument(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                      TCalcStack calcStack, TFormulaValue& v) {
  if (!info.IsArrayFormula) return false;
  TFormulaValue single;
  TFlatArray flat;
  if (!EvaluateFlatArray(list, info, calcState, calcStack, single, flat, true)) return false;
  calcState.TAddressResult = false;
  if (!flat.IsArray()) {
    v = std::move(single);
  } else if (&aggregate == &TSumAggregate::Instance()) {
    double sum = 0;
    const auto add = [&](const TFormulaValue& item) {
      if (item.IsError()) {
        v = item;
        return false;
      }
      if (item.IsNumber()) sum += item.AsNumber();
      return true;
    };
    const TFormulaValue* values = flat.Values();
    for (size_t k = 0, n = size_t(flat.HeldRows()) * size_t(flat.Cols); k < n; ++k)
      if (!add(values[k])) return true;
    // The tail's row added once for each row it stands for, in order (its
    // error is the first met); a row of no number but 0 leaves the sum as it
    // is (a sum from 0 is never -0).
    std::vector<double> numbers;
    for (const TFormulaValue& item : flat.Tail) {
      if (item.IsError()) {
        v = item;
        return true;
      }
      if (item.IsNumber()) numbers.push_back(item.AsNumber());
    }
    if (std::any_of(numbers.begin(), numbers.end(), [](double d) { return d != 0; }))
      for (int32_t r = flat.HeldRows(); r < flat.Rows; ++r)
        for (const double d : numbers) sum += d;
    v = TFormulaValue(sum);
  } else {
    v = TFormulaValue(flat.ToArray());
  }
  return true;
}

// The union of two accumulators: errors first, empty sides give the other.
TFormulaValue AddAccumulators(const TFormulaValue& a, const TFormulaValue& b, bool multiply) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  if (a.IsEmpty()) return b;
  if (!a.IsAverage()) return Error(Err::ErrValue);
  if (b.IsEmpty()) return a;
  if (!b.IsAverage()) return Error(Err::ErrValue);
  return TFormulaValue(multiply ? TAverageValueOps::Mult(a.AsAverage(), b.AsAverage())
                                : TAverageValueOps::Add(a.AsAverage(), b.AsAverage()));
}

// Two sides as numbers; an empty side is emptyAs.
bool BothNumbers(const TFormulaValue& a, const TFormulaValue& b, double emptyAs, double& x, double& y,
                 bool dates1904) {
  x = y = emptyAs;
  if (!a.IsEmpty() && !TBaseParsedToken::GetDouble(a, x, dates1904)) return false;
  if (!b.IsEmpty() && !TBaseParsedToken::GetDouble(b, y, dates1904)) return false;
  return true;
}

bool Aborted(const TCalcState& calcState) { return calcState.Aborted; }

// Sets AllowIndirectArrays while the frame evaluates its arguments.
class TIndirectArraysScope {
 public:
  explicit TIndirectArraysScope(TCalcState& state) : FState(state), FSaved(state.AllowIndirectArrays) {
    state.AllowIndirectArrays = true;
  }
  ~TIndirectArraysScope() { FState.AllowIndirectArrays = FSaved; }
  TIndirectArraysScope(const TIndirectArraysScope&) = delete;
  TIndirectArraysScope& operator=(const TIndirectArraysScope&) = delete;

 private:
  TCalcState& FState;
  bool FSaved;
};

}  // namespace

// ------------------------------------------------------------------ COUNT

TCountAggregate& TCountAggregate::Instance() {
  static TCountAggregate instance;
  return instance;
}

TFormulaValue TCountAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2, int32_t row1,
                                   int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                   TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  return CachedAvg(info, b, calcState, TAggregateFunctionAvg::Count, [&] {
    int64_t count = 0;
    bool aborted = false;
    WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
      if (Aborted(calcState)) return !(aborted = true);
      if (cell.Kind == TCellValueType::Number) ++count;
      return true;
    });
    return aborted ? Error(Err::ErrNA) : Accumulator(0, count);
  });
}

TFormulaValue TCountAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) {
  return AddAccumulators(a, b, false);
}

TFormulaValue TCountAggregate::AggArray(TFormulaValueArrayRef array) {
  int64_t count = 0;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (IsNumeric(v)) ++count;
    return true;
  });
  return Accumulator(0, count);
}

// ----------------------------------------------------------------- COUNTA

TCountAAggregate& TCountAAggregate::InstanceAll() {
  static TCountAAggregate instance(false);
  return instance;
}

TCountAAggregate& TCountAAggregate::InstanceBlank() {
  static TCountAAggregate instance(true);
  return instance;
}

TFormulaValue TCountAAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                    int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                    TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  const auto code = CountBlanks ? TAggregateFunctionAvg::CountABlanks : TAggregateFunctionAvg::CountANoBlanks;
  return CachedAvg(info, b, calcState, code, [&] {
    int64_t count = 0;
    bool aborted = false;
    const int64_t visited = WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
      if (Aborted(calcState)) return !(aborted = true);
      const bool blank = cell.Kind == TCellValueType::Empty ||
                         (cell.Kind == TCellValueType::StringValue && cell.Value == 0);
      if (CountBlanks ? blank : cell.Kind != TCellValueType::Empty) ++count;
      return true;
    });
    if (aborted) return Error(Err::ErrNA);
    if (CountBlanks) count += b.Positions() - visited;
    return Accumulator(0, count);
  });
}

TFormulaValue TCountAAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) {
  return AddAccumulators(a, b, false);
}

TFormulaValue TCountAAggregate::AggArray(TFormulaValueArrayRef array) {
  int64_t count = 0;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    const bool blank = v.IsEmpty() || (v.IsString() && v.AsString().empty());
    if (CountBlanks ? blank : !v.IsEmpty()) ++count;
    return true;
  });
  return Accumulator(0, count);
}

// -------------------------------------------------------------------- SUM

TSumAggregate& TSumAggregate::Instance() {
  static TSumAggregate instance;
  return instance;
}

TFormulaValue TSumAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2, int32_t row1,
                                 int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                 TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  // Rows of a kept column holding no error add up in one loop over their
  // numbers; a short run of them costs less so than finding the sum in the
  // aggregate cache, a long one (the same whole column summed by many
  // formulas) is found there after the first.
  ICellReader* reader = ReaderOf(info, calcState);
  const TKeptBlock kept = reader != nullptr ? KeptBlockOf(info, *reader, b, calcState) : TKeptBlock();
  const bool plain = kept.Column != nullptr && kept.Column->NoErrorIn(b.Row1, kept.Last);
  if (plain && kept.Last - b.Row1 + 1 <= kSumBeforeCacheRows)
    return TFormulaValue(kept.Column->SumOf(b.Row1, kept.Last));
  return CachedDbl(info, b, calcState, TAggregateFunctionDbl::Sum, [&] {
    if (plain) return TFormulaValue(kept.Column->SumOf(b.Row1, kept.Last));
    struct TAdd {
      double Sum = 0;
      Err Error = NoErrorValue;
      bool operator()(const TWalkCell& cell) {
        if (cell.Kind == TCellValueType::Error) return (Error = cell.Error) == NoErrorValue;
        if (cell.Kind == TCellValueType::Number) Sum += cell.Value;
        return true;
      }
    } add;
    WalkRange(info, b, calcState, calcStack, add, &kept);
    return add.Error != NoErrorValue ? Error(add.Error) : TFormulaValue(add.Sum);
  });
}

TFormulaValue TSumAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  double x = 0, y = 0;
  if (!BothNumbers(a, b, 0, x, y, dates1904)) return Error(Err::ErrValue);
  return TFormulaValue(x + y);
}

TFormulaValue TSumAggregate::AggArray(TFormulaValueArrayRef array) {
  double sum = 0;
  TFormulaValue error;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (v.IsError()) {
      error = TFormulaValue(v);
      return false;
    }
    if (IsNumeric(v)) sum += NumberOf(v);
    return true;
  });
  return error.IsError() ? error : TFormulaValue(sum);
}

// ---------------------------------------------------------------- AVERAGE

TAverageAggregate& TAverageAggregate::Instance0() {
  static TAverageAggregate instance(false);
  return instance;
}

TAverageAggregate& TAverageAggregate::InstanceA() {
  static TAverageAggregate instance(true);
  return instance;
}

TFormulaValue TAverageAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                     int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                     TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  const auto code = CountAnything ? TAggregateFunctionAvg::AverageAnything : TAggregateFunctionAvg::AverageLimited;
  return CachedAvg(info, b, calcState, code, [&] {
    double sum = 0;
    int64_t count = 0;
    Err error = NoErrorValue;
    WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
      switch (cell.Kind) {
        case TCellValueType::Error: error = cell.Error; return false;
        case TCellValueType::Number: sum += cell.Value, ++count; break;
        case TCellValueType::Boolean:
          if (CountAnything) sum += cell.Value, ++count;
          break;
        case TCellValueType::StringValue:
          if (CountAnything) ++count;
          break;
        default: break;
      }
      return true;
    });
    return error != NoErrorValue ? Error(error) : Accumulator(sum, count);
  });
}

TFormulaValue TAverageAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) {
  return AddAccumulators(a, b, false);
}

TFormulaValue TAverageAggregate::AggArray(TFormulaValueArrayRef array) {
  double sum = 0;
  int64_t count = 0;
  TFormulaValue error;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (v.IsError()) {
      error = TFormulaValue(v);
      return false;
    }
    double d = 0;
    if (CountedElement(v, CountAnything, d)) sum += d, ++count;
    return true;
  });
  return error.IsError() ? error : Accumulator(sum, count);
}

void TAverageAggregate::AggAverages(TAverageValue& accumulator, const TFormulaValue& value) {
  if (!value.IsNumber()) return;
  accumulator = TAverageValueOps::Add(accumulator, TAverageValue::Create(value.AsNumber(), 1));
}

// ---------------------------------------------------------------- MIN, MAX

TMinAggregate& TMinAggregate::Instance0() {
  static TMinAggregate instance(false);
  return instance;
}

TMinAggregate& TMinAggregate::InstanceA() {
  static TMinAggregate instance(true);
  return instance;
}

TMaxAggregate& TMaxAggregate::Instance0() {
  static TMaxAggregate instance(false);
  return instance;
}

TMaxAggregate& TMaxAggregate::InstanceA() {
  static TMaxAggregate instance(true);
  return instance;
}

TFormulaValue TMinMaxAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                    int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                    TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  const auto code = IsMax ? (CountAnything ? TAggregateFunctionDbl::MaxAnything : TAggregateFunctionDbl::MaxNumber)
                          : (CountAnything ? TAggregateFunctionDbl::MinAnything : TAggregateFunctionDbl::MinNumber);
  return CachedDbl(info, b, calcState, code, [&] {
    double extreme = 0;
    bool found = false;
    Err error = NoErrorValue;
    WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
      double v = 0;
      switch (cell.Kind) {
        case TCellValueType::Error: error = cell.Error; return false;
        case TCellValueType::Number: v = cell.Value; break;
        case TCellValueType::Boolean:
          if (!CountAnything) return true;
          v = cell.Value;
          break;
        case TCellValueType::StringValue:
          if (!CountAnything) return true;
          v = 0;
          break;
        default: return true;
      }
      if (!found || (IsMax ? v > extreme : v < extreme)) extreme = v;
      found = true;
      return true;
    });
    if (error != NoErrorValue) return Error(error);
    return found ? TFormulaValue(extreme) : TFormulaValue();
  });
}

TFormulaValue TMinMaxAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  double x = 0, y = 0;
  if (!BothNumbers(a, b, 0, x, y, dates1904)) return Error(Err::ErrValue);
  return TFormulaValue(IsMax ? std::max(x, y) : std::min(x, y));
}

TFormulaValue TMinMaxAggregate::AggArray(TFormulaValueArrayRef array) {
  double extreme = 0;
  bool found = false;
  TFormulaValue error;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (v.IsError()) {
      error = TFormulaValue(v);
      return false;
    }
    double d = 0;
    if (!CountedElement(v, CountAnything, d)) return true;
    if (!found || (IsMax ? d > extreme : d < extreme)) extreme = d;
    found = true;
    return true;
  });
  if (error.IsError()) return error;
  return found ? TFormulaValue(extreme) : TFormulaValue();
}

// ---------------------------------------------------------------- PRODUCT

TProductAggregate& TProductAggregate::Instance() {
  static TProductAggregate instance;
  return instance;
}

TFormulaValue TProductAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                     int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                     TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  return CachedDbl(info, b, calcState, TAggregateFunctionDbl::Product, [&] {
    double product = 0;
    bool found = false;
    Err error = NoErrorValue;
    WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
      if (cell.Kind == TCellValueType::Error) return (error = cell.Error) == NoErrorValue;
      if (cell.Kind != TCellValueType::Number) return true;
      product = found ? product * cell.Value : cell.Value;
      found = true;
      return true;
    });
    if (error != NoErrorValue) return Error(error);
    return found ? TFormulaValue(product) : TFormulaValue();
  });
}

TFormulaValue TProductAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  double x = 1, y = 1;
  if (!BothNumbers(a, b, 1, x, y, dates1904)) return Error(Err::ErrValue);
  return TFormulaValue(x * y);
}

TFormulaValue TProductAggregate::AggArray(TFormulaValueArrayRef array) {
  double product = 0;
  bool found = false;
  TFormulaValue error;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (v.IsError()) {
      error = TFormulaValue(v);
      return false;
    }
    if (!IsNumeric(v)) return true;
    product = found ? product * NumberOf(v) : NumberOf(v);
    found = true;
    return true;
  });
  if (error.IsError()) return error;
  return found ? TFormulaValue(product) : TFormulaValue();
}

// ------------------------------------------------------------------ SUMSQ

TSumSqAggregate& TSumSqAggregate::Instance() {
  static TSumSqAggregate instance;
  return instance;
}

TFormulaValue TSumSqAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                   int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                   TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  double sum = 0;
  int64_t count = 0;
  Err error = NoErrorValue;
  WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
    if (cell.Kind == TCellValueType::Error) return (error = cell.Error) == NoErrorValue;
    if (cell.Kind == TCellValueType::Number) sum += cell.Value * cell.Value, ++count;
    return true;
  });
  return error != NoErrorValue ? Error(error) : Accumulator(sum, count);
}

TFormulaValue TSumSqAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  const auto squares = [dates1904](const TFormulaValue& v, TAverageValue& out) {
    out = TAverageValue::Create(0, 0);
    if (v.IsEmpty()) return true;
    if (v.IsAverage()) {
      out = v.AsAverage();
      return true;
    }
    double d = 0;
    if (!TBaseParsedToken::GetDouble(v, d, dates1904)) return false;
    out = TAverageValue::Create(d * d, 1);
    return true;
  };
  TAverageValue x, y;
  if (!squares(a, x) || !squares(b, y)) return Error(Err::ErrValue);
  return TFormulaValue(TAverageValueOps::Add(x, y));
}

TFormulaValue TSumSqAggregate::AggArray(TFormulaValueArrayRef array) {
  double sum = 0;
  int64_t count = 0;
  TFormulaValue error;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (v.IsError()) {
      error = TFormulaValue(v);
      return false;
    }
    if (IsNumeric(v)) sum += NumberOf(v) * NumberOf(v), ++count;
    return true;
  });
  return error.IsError() ? error : Accumulator(sum, count);
}

// ---------------------------------------------------------------- GEOMEAN

TGeoMeanAggregate& TGeoMeanAggregate::Instance() {
  static TGeoMeanAggregate instance;
  return instance;
}

TFormulaValue TGeoMeanAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                     int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                     TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  double product = 0;
  int64_t count = 0;
  Err error = NoErrorValue;
  WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
    if (cell.Kind == TCellValueType::Error) return (error = cell.Error) == NoErrorValue;
    if (cell.Kind != TCellValueType::Number) return true;
    if (cell.Value <= 0) return (error = Err::ErrNum) == NoErrorValue;
    product = count == 0 ? cell.Value : product * cell.Value;
    ++count;
    if (!std::isfinite(product)) return (error = Err::ErrNum) == NoErrorValue;
    return true;
  });
  return error != NoErrorValue ? Error(error) : Accumulator(product, count);
}

TFormulaValue TGeoMeanAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) {
  return AddAccumulators(a, b, true);
}

TFormulaValue TGeoMeanAggregate::AggArray(TFormulaValueArrayRef array) {
  double product = 0;
  int64_t count = 0;
  bool bad = false;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (!IsNumeric(v)) return true;
    if (NumberOf(v) <= 0) return !(bad = true);
    product = count == 0 ? NumberOf(v) : product * NumberOf(v);
    ++count;
    return true;
  });
  return bad ? Error(Err::ErrNum) : Accumulator(product, count);
}

void TGeoMeanAggregate::AggAverages(TAverageValue& accumulator, const TFormulaValue& value) {
  if (!value.IsNumber()) return;
  accumulator = TAverageValueOps::Mult(accumulator, TAverageValue::Create(value.AsNumber(), 1));
}

// ---------------------------------------------------------------- HARMEAN

THarMeanAggregate& THarMeanAggregate::Instance() {
  static THarMeanAggregate instance;
  return instance;
}

TFormulaValue THarMeanAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                     int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                     TCalcStack calcStack) {
  const TBlock b(sheet1, sheet2, row1, col1, row2, col2);
  double sum = 0;
  int64_t count = 0;
  Err error = NoErrorValue;
  WalkRange(info, b, calcState, calcStack, [&](const TWalkCell& cell) {
    if (cell.Kind == TCellValueType::Error) return (error = cell.Error) == NoErrorValue;
    if (cell.Kind != TCellValueType::Number) return true;
    if (cell.Value <= 0) return (error = Err::ErrNum) == NoErrorValue;
    sum += 1 / cell.Value;
    ++count;
    if (!std::isfinite(sum)) return (error = Err::ErrNum) == NoErrorValue;
    return true;
  });
  return error != NoErrorValue ? Error(error) : Accumulator(sum, count);
}

TFormulaValue THarMeanAggregate::AggValues(const TFormulaValue& a, const TFormulaValue& b, bool) {
  return AddAccumulators(a, b, false);
}

TFormulaValue THarMeanAggregate::AggArray(TFormulaValueArrayRef array) {
  double sum = 0;
  int64_t count = 0;
  bool bad = false;
  ForEachItem(array, [&](const TSingleFormulaValue& v) {
    if (!IsNumeric(v)) return true;
    if (NumberOf(v) <= 0) return !(bad = true);
    sum += 1 / NumberOf(v);
    ++count;
    return true;
  });
  return bad ? Error(Err::ErrNum) : Accumulator(sum, count);
}

void THarMeanAggregate::AggAverages(TAverageValue& accumulator, const TFormulaValue& value) {
  if (!value.IsNumber()) return;
  accumulator = TAverageValueOps::Add(accumulator, TAverageValue::Create(1 / value.AsNumber(), 1));
}

// ------------------------------------------------------------------ Frame

TZozFormulaErrorValue TypedArgumentNumber(const TFormulaValue& value, bool dates1904, bool& counts, double& d) {
  counts = false;
  d = 0;
  const TFormulaValue v = value.IsNumber() ? value : TBaseParsedToken::ConvertToAllowedObject(value, dates1904);
  if (v.IsError()) return v.AsError();
  if (v.IsNumber()) {
    d = v.AsNumber();
    counts = true;
  } else if (v.IsBoolean()) {
    d = v.AsBoolean() ? 1 : 0;
    counts = true;
  } else if (v.IsString()) {
    if (!TBaseParsedToken::GetDouble(v, d, dates1904)) return Err::ErrValue;
    counts = true;
  }
  return NoErrorValue;
}

void TRangeParsedToken::EvalOne(double, double&, bool) const {}

void TRangeParsedToken::EvalPartial(const TAverageValue& partial, double& result, bool first) const {
  EvalOne(partial.Sum, result, first);
}

TZozFormulaErrorValue TRangeParsedToken::CalculateOneValue(const TFormulaValue& value, const TWorkbookInfo& info,
                                                          double& result, bool& first) const {
  if (value.IsError()) return value.AsError();
  if (value.IsEmpty()) return NoErrorValue;
  if (value.IsMissingArg() && IgnoreMissingArg) return NoErrorValue;
  if (value.IsAverage()) {
    EvalPartial(value.AsAverage(), result, first);
    first = false;
    return NoErrorValue;
  }
  double d = 0;
  if (!ExtToDouble(value, d, info.Dates1904)) return Err::ErrValue;
  EvalOne(d, result, first);
  first = false;
  return NoErrorValue;
}

int32_t TRangeParsedToken::Resize(int32_t oldSize, int32_t newSize) {
  if (oldSize == 1) return newSize;
  if (newSize == 1) return oldSize;
  return std::min(oldSize, newSize);
}

namespace {

// The running results of the array-of-references mode, one per element.
struct TElementResult {
  double Value = 0;
  bool First = true;
  TZozFormulaErrorValue Error = NoErrorValue;
};

using TElementGrid = std::vector<std::vector<TElementResult>>;

void ResizeGrid(TElementGrid& grid, int32_t rows, int32_t cols) {
  const int32_t oldRows = static_cast<int32_t>(grid.size());
  const int32_t oldCols = oldRows == 0 ? 0 : static_cast<int32_t>(grid[0].size());
  TElementGrid resized(static_cast<size_t>(rows), std::vector<TElementResult>(static_cast<size_t>(cols)));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c)
      resized[r][c] = grid[oldRows == 1 ? 0 : r][oldCols == 1 ? 0 : c];
  grid.swap(resized);
}

// The partial at the element's position (a single row or column repeats).
TFormulaValue PartialAt(const TFormulaValue& partial, int32_t row, int32_t col) {
  if (!partial.IsArray()) return partial;
  return TBaseParsedToken::GetItem(partial.AsArray(), row, col);
}

}  // namespace

TFormulaValue TRangeParsedToken::EvaluateFrame(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                               TCalcState& calcState, TCalcStack calcStack) {
  TIndirectArraysScope indirect(calcState);
  double result = 0;
  bool first = true;
  TElementGrid grid;
  const int32_t count = FArgCount - FStartArg;

  const auto foldIntoGrid = [&](const TFormulaValue& partial) {
    for (size_t r = 0; r < grid.size(); ++r)
      for (size_t c = 0; c < grid[r].size(); ++c) {
        TElementResult& e = grid[r][c];
        if (e.Error != NoErrorValue) continue;
        e.Error = CalculateOneValue(PartialAt(partial, static_cast<int32_t>(r), static_cast<int32_t>(c)), info,
                                    e.Value, e.First);
      }
  };

  for (int32_t i = 0; i < count; ++i) {
    calcState.TAddressResult = false;
    TFormulaValue v;
    if (!ReadFlatArgument(list, info, aggregate, calcState, calcStack, v))
      v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    if (v.IsArray()) {
      if (calcState.TAddressResult && IsFullOfAddresses(v)) {
        const TFormulaValueArrayRef refs = v.AsArray();
        const int32_t rows = static_cast<int32_t>(refs->size());
        const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*refs)[0].size());
        if (grid.empty()) {
          grid.assign(static_cast<size_t>(rows),
                      std::vector<TElementResult>(static_cast<size_t>(cols), TElementResult{result, first}));
        } else {
          ResizeGrid(grid, Resize(static_cast<int32_t>(grid.size()), rows),
                     Resize(static_cast<int32_t>(grid[0].size()), cols));
        }
        TFormulaValue partials = TFormulaValue::Create(rows, cols);
        for (int32_t r = 0; r < rows; ++r)
          for (int32_t c = 0; c < cols; ++c) {
            const TFormulaValue one =
                TIndirectToken::CalcOneIndirect(info, aggregate, calcState, calcStack, TFormulaValue((*refs)[r][c]));
            partials.SetItems(r, c, one.IsArray() ? TSingleFormulaValue(Err::ErrValue) : one.AsSingleValue());
          }
        foldIntoGrid(partials);
        continue;
      }
      v = aggregate.AggArray(v.AsArray());
    }
    if (!grid.empty()) {
      foldIntoGrid(v);
      continue;
    }
    const TZozFormulaErrorValue err = CalculateOneValue(v, info, result, first);
    if (err != NoErrorValue) {
      list.FlushOperands(count - i - 1);
      return Error(err);
    }
  }
  if (grid.empty()) return TFormulaValue(result);
  TFormulaValue array = TFormulaValue::Create(static_cast<int32_t>(grid.size()), static_cast<int32_t>(grid[0].size()));
  for (size_t r = 0; r < grid.size(); ++r)
    for (size_t c = 0; c < grid[r].size(); ++c) {
      const TElementResult& e = grid[r][c];
      array.SetItems(static_cast<int32_t>(r), static_cast<int32_t>(c),
                     e.Error != NoErrorValue ? TSingleFormulaValue(e.Error) : TSingleFormulaValue(e.Value));
    }
  return array;
}

TFormulaValue TRangeParsedToken::EvaluateAvg2St(TParsedTokenList& list, TWorkbookInfo& info,
                                                TBaseAggregate& aggregate, TCalcState& calcState,
                                                TCalcStack calcStack, bool countOnly, bool productMode,
                                                int32_t argCount, int32_t startArg, bool ignoreMissingArg,
                                                bool countAnything) {
  double sum = 0;
  int64_t count = 0;
  const int32_t n = argCount - startArg;
  for (int32_t i = 0; i < n; ++i) {
    TFormulaValue v;
    if (!ReadFlatArgument(list, info, aggregate, calcState, calcStack, v))
      v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    const auto fail = [&](const TFormulaValue& e) {
      list.FlushOperands(n - i - 1);
      return e;
    };
    if (v.IsError() && !countOnly) return fail(v);
    if (v.IsArray()) {
      v = aggregate.AggArray(v.AsArray());
      if (v.IsError() && !countOnly) return fail(v);
    }
    if (v.IsAverage()) {
      const TAverageValue a = v.AsAverage();
      if (productMode && count > 0) {
        if (a.ValueCount > 0) sum *= a.Sum;
      } else {
        sum += a.Sum;
      }
      count = TAverageValueOps::Add(TAverageValue::Create(0, count), TAverageValue::Create(0, a.ValueCount))
                  .ValueCount;
      continue;
    }
    double d = 0;
    bool counts = false;
    if (v.IsMissingArg()) {
      if (ignoreMissingArg) continue;
      counts = true;
    } else if (countOnly && countAnything) {
      counts = !v.IsEmpty();
    } else {
      const Err err = TypedArgumentNumber(v, info.Dates1904, counts, d);
      if (err != NoErrorValue) {
        if (!countOnly) return fail(Error(err));
        counts = false;
      }
    }
    if (!counts) continue;
    if (productMode && d <= 0) return fail(Error(Err::ErrNum));
    if (productMode && count > 0)
      sum *= d;
    else
      sum += d;
    count = TAverageValueOps::Add(TAverageValue::Create(0, count), TAverageValue::Create(0, 1)).ValueCount;
  }
  return Accumulator(sum, count);
}

TFormulaValue TRangeParsedToken::EvaluateAvg2(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                              TCalcState& calcState, TCalcStack calcStack, bool countOnly,
                                              bool productMode) {
  return EvaluateAvg2St(list, info, aggregate, calcState, calcStack, countOnly, productMode, FArgCount, FStartArg,
                        IgnoreMissingArg, CountAnything);
}

TFormulaValue TRangeParsedToken::EvaluateAvg(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                             TCalcState& calcState, TCalcStack calcStack, bool countOnly) {
  const TFormulaValue v = EvaluateAvg2(list, info, aggregate, calcState, calcStack, countOnly, false);
  if (v.IsError()) return v;
  if (!v.IsAverage()) return Error(Err::ErrNA);
  const TAverageValue a = v.AsAverage();
  if (countOnly) return TFormulaValue(static_cast<double>(a.ValueCount));
  if (a.ValueCount == 0) return Error(Err::ErrDiv0);
  return TFormulaValue(a.Sum / static_cast<double>(a.ValueCount));
}

// ------------------------------------------------------------------ Tokens

TFormulaValue TSumToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                  TCalcStack calcStack) {
  return EvaluateFrame(list, info, TSumAggregate::Instance(), calcState, calcStack);
}
void TSumToken::EvalOne(double value, double& result, bool) const { result += value; }

TFormulaValue TMinToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                  TCalcStack calcStack) {
  return EvaluateFrame(list, info, TMinAggregate::Instance0(), calcState, calcStack);
}
void TMinToken::EvalOne(double value, double& result, bool first) const {
  if (first || result > value) result = value;
}

TFormulaValue TMinAToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateFrame(list, info, TMinAggregate::InstanceA(), calcState, calcStack);
}
void TMinAToken::EvalOne(double value, double& result, bool first) const {
  if (first || result > value) result = value;
}

TFormulaValue TMaxToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                  TCalcStack calcStack) {
  return EvaluateFrame(list, info, TMaxAggregate::Instance0(), calcState, calcStack);
}
void TMaxToken::EvalOne(double value, double& result, bool first) const {
  if (first || value > result) result = value;
}

TFormulaValue TMaxAToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateFrame(list, info, TMaxAggregate::InstanceA(), calcState, calcStack);
}
void TMaxAToken::EvalOne(double value, double& result, bool first) const {
  if (first || value > result) result = value;
}

TFormulaValue TProductToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateFrame(list, info, TProductAggregate::Instance(), calcState, calcStack);
}
void TProductToken::EvalOne(double value, double& result, bool first) const {
  result = first ? value : result * value;
}

TFormulaValue TSumSqToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateFrame(list, info, TSumSqAggregate::Instance(), calcState, calcStack);
}
void TSumSqToken::EvalOne(double value, double& result, bool) const { result += value * value; }
void TSumSqToken::EvalPartial(const TAverageValue& partial, double& result, bool) const { result += partial.Sum; }

TFormulaValue TCountToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateAvg(list, info, TCountAggregate::Instance(), calcState, calcStack, true);
}

TFormulaValue TCountAToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateAvg(list, info, TCountAAggregate::InstanceAll(), calcState, calcStack, true);
}

TFormulaValue TCountBlankToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                         TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateAvg(list, info, TCountAAggregate::InstanceBlank(), calcState, calcStack, true);
}

TFormulaValue TAverageToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateAvg(list, info, TAverageAggregate::Instance0(), calcState, calcStack, false);
}

TFormulaValue TAverageAToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateAvg(list, info, TAverageAggregate::InstanceA(), calcState, calcStack, false);
}

TFormulaValue TGeoMeanToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = EvaluateAvg2(list, info, TGeoMeanAggregate::Instance(), calcState, calcStack, false, true);
  if (v.IsError()) return v;
  if (!v.IsAverage()) return Error(Err::ErrNA);
  const TAverageValue a = v.AsAverage();
  if (a.ValueCount == 0) return Error(Err::ErrNum);
  return TFormulaValue(std::pow(a.Sum, 1.0 / static_cast<double>(a.ValueCount)));
}

TFormulaValue THarMeanToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  THarMeanAggregate& aggregate = THarMeanAggregate::Instance();
  double sum = 0;
  int64_t count = 0;
  for (int32_t i = 0; i < FArgCount; ++i) {
    TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    if (v.IsArray()) v = aggregate.AggArray(v.AsArray());
    if (v.IsError()) {
      list.FlushOperands(FArgCount - i - 1);
      return v;
    }
    if (v.IsAverage()) {
      sum += v.AsAverage().Sum;
      count = TAverageValueOps::Add(TAverageValue::Create(0, count), v.AsAverage()).ValueCount;
      continue;
    }
    double d = 0;
    bool counts = v.IsMissingArg();
    if (!counts) {
      const Err err = TypedArgumentNumber(v, info.Dates1904, counts, d);
      if (err != NoErrorValue) {
        list.FlushOperands(FArgCount - i - 1);
        return Error(err);
      }
      if (!counts) continue;
    }
    if (d <= 0) {
      list.FlushOperands(FArgCount - i - 1);
      return Error(Err::ErrNum);
    }
    sum += 1 / d;
    ++count;
  }
  if (count == 0) return Error(Err::ErrNA);
  const double mean = sum / static_cast<double>(count);
  if (mean == 0) return Error(Err::ErrNum);
  return TFormulaValue(1 / mean);
}

}  // namespace dedodiv
