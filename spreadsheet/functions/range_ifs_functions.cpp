// COUNTIFS, SUMIFS, AVERAGEIFS, MINIFS and MAXIFS over ranges walked
// position by position.

#include "spreadsheet/functions/range_ifs_functions.h"

#include <algorithm>
#include <bit>
#include <vector>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/criteria_index.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// One element of an array of references as the ranges' record.
TAddressOrError AddressOf(const TSingleFormulaValue& item) {
  if (item.IsError()) return TAddressOrError::Create(item.AsError());
  const TFormulaValue v(item);
  if (v.IsCellRange()) {
    const TAddressArray& a = v.AsCellRange();
    if (OneAreaOneSheet(a)) return TAddressOrError::Create(a);
    return TAddressOrError::Create(Err::ErrValue);
  }
  if (v.IsCellAddress() && !v.AsCellAddress().empty()) {
    const TAddress a = v.AsCellAddress()[0];
    return TAddressOrError::Create(TAddressArray{a, a});
  }
  return TAddressOrError::Create(Err::ErrNA);
}

// An array of references (or errors), not of values.
bool OnlyReferences(const TFormulaValueArrayRef& values) {
  for (const auto& row : *values)
    for (const TSingleFormulaValue& item : row) {
      const TFormulaValue v(item);
      if (!v.IsError() && !v.IsCellRange() && !v.IsCellAddress()) return false;
    }
  return true;
}

// The matrix of an array of references; a dimension above 1 narrows the
// result's extent.
TAddressOrErrorMatrix FillArrayRange(const TFormulaValueArrayRef& values, bool& isArrayRange, int32_t& rows,
                                     int32_t& cols) {
  const int32_t r = static_cast<int32_t>(values->size());
  const int32_t c = r == 0 ? 0 : static_cast<int32_t>((*values)[0].size());
  if (r > 1) isArrayRange = true, rows = std::min(rows, r);
  if (c > 1) isArrayRange = true, cols = std::min(cols, c);
  TAddressOrErrorMatrix m = TAddressOrErrorMatrix::Create(r, c);
  for (int32_t i = 0; i < r; ++i)
    for (int32_t j = 0; j < c && static_cast<size_t>(j) < (*values)[i].size(); ++j)
      m.SetItem(i, j, AddressOf((*values)[i][j]));
  return m;
}

void CheckArrayRange(TAddressOrErrorMatrix& m, const TAddressOrError& reference) {
  if (m.Matrix == nullptr) return;
  for (auto& row : *m.Matrix)
    for (TAddressOrError& item : row) {
      const Err e = TRangeIfsToken::CheckValueRange(item, reference);
      if (e != NoErrorValue) item = TAddressOrError::Create(e);
    }
}

// One range of the walk at one result element: its corner and extent.
struct TWalkRange {
  TFormulaWorkbook* Xls = nullptr;
  int32_t Sheet = 0, Row = 0, Col = 0;
  const IValueCriteria* Criteria = nullptr;
};

void Corner(const TAddressArray& a, TWalkRange& w, int32_t& rows, int32_t& cols) {
  w.Xls = BookOf(a[0]);
  w.Sheet = a[0].Sheet;
  w.Row = std::min(a[0].Row, a[1].Row);
  w.Col = std::min(a[0].Col, a[1].Col);
  rows = std::abs(a[1].Row - a[0].Row) + 1;
  cols = std::abs(a[1].Col - a[0].Col) + 1;
}

// The last stored column of the range's row at offset r, relative to its
// corner; -1 when the row has no cell at or right of the corner.
int32_t LastOffsetInRow(const TWalkRange& w, int32_t r) {
  const int64_t row = int64_t{w.Row} + r;
  if (row > INT32_MAX) return -1;
  const int32_t n = w.Xls->ColCountInRow(w.Sheet, static_cast<int32_t>(row));
  if (n <= 0) return -1;
  const int32_t last = w.Xls->ColFromIndex(w.Sheet, static_cast<int32_t>(row), n);
  return last < w.Col ? -1 : last - w.Col;
}

const IValueCriteria* CriterionAt(const TValueCriteriaMatrix& m, int32_t i, int32_t j) {
  if (m.size() == 1 && m[0].size() == 1) return m[0][0].get();
  const size_t a = m.size() == 1 ? 0 : static_cast<size_t>(i);
  if (a >= m.size()) return nullptr;
  const size_t b = m[a].size() == 1 ? 0 : static_cast<size_t>(j);
  return b < m[a].size() ? m[a][b].get() : nullptr;
}

// Whether every pair's range is one and the same block (the first pair's),
// given as a reference, not as an array of them.
bool OneRangeForEveryPair(const TCriteriaAndAddressList& list) {
  TCriteriaRange first;
  for (size_t k = 0; k < list.CriteriaAndAddress.size(); ++k) {
    const TAddressOrErrorMatrix& m = list.CriteriaAndAddress[k].Range;
    if (m.Matrix == nullptr || m.Matrix->size() != 1 || (*m.Matrix)[0].size() != 1 || m.HasError(0, 0)) return false;
    TWalkRange w;
    int32_t rows = 0, cols = 0;
    Corner(m.GetItem(0, 0).Address, w, rows, cols);
    const TCriteriaRange range{w.Xls, w.Sheet, w.Row, w.Col, rows, cols};
    if (k == 0) {
      first = range;
    } else if (range.Xls != first.Xls || range.Sheet != first.Sheet || range.Row != first.Row ||
               range.Col != first.Col || range.Rows != first.Rows || range.Cols != first.Cols) {
      return false;
    }
  }
  return true;
}

}  // namespace

TZozFormulaErrorValue TRangeIfsToken::CheckValueRange(const TAddressOrError& a, const TAddressOrError& b) {
  if (a.HasError()) return a.Error;
  if (b.HasError()) return b.Error;
  if (a.Address.size() < 2 || b.Address.size() < 2) return Err::ErrValue;
  if (std::abs(a.Address[1].Row - a.Address[0].Row) != std::abs(b.Address[1].Row - b.Address[0].Row))
    return Err::ErrValue;
  if (std::abs(a.Address[1].Col - a.Address[0].Col) != std::abs(b.Address[1].Col - b.Address[0].Col))
    return Err::ErrValue;
  return NoErrorValue;
}

TFormulaValue TRangeIfsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  TFlagScope indirect(calcState.AllowIndirectArrays, true);
  const int32_t pairArgs = FArgCount - FixedArgs;
  if (pairArgs % 2 != 0 || pairArgs < 2) {
    list.FlushOperands(FArgCount);
    return Error(Err::ErrNA);
  }
  const int32_t n = pairArgs / 2;
  TCriteriaAndAddressList pairs(n);
  int32_t rows = info.RowCount, cols = info.ColCount;
  int32_t criteriaRows = 1, criteriaCols = 1;
  bool isArrayRange = false;
  // Arguments not read yet when one fails.
  const auto fail = [&](Err e, int32_t remaining) {
    list.FlushOperands(remaining);
    return Error(e);
  };
  for (int32_t k = 0; k < n; ++k) {
    const int32_t after = (n - k - 1) * 2 + FixedArgs;
    bool hasError = false;
    const TValueCriteriaMatrix criteria = GetCriteria(list, info, calcState, calcStack, hasError);
    if (hasError) return Error(Err::ErrNA);
    pairs.SetCriteria(k, criteria);
    criteriaRows = std::max(criteriaRows, static_cast<int32_t>(criteria.size()));
    if (!criteria.empty()) criteriaCols = std::max(criteriaCols, static_cast<int32_t>(criteria[0].size()));
    TAddressArray addresses;
    TFormulaValueArrayRef values;
    const Err e = GetRangeOrArray(list, info, calcState, calcStack, addresses, values, true);
    if (e != NoErrorValue) return fail(e, after);
    if (values == nullptr) {
      if (!OneAreaOneSheet(addresses)) return fail(Err::ErrValue, after);
      pairs.SetRange(k, TAddressOrErrorMatrix::Create(addresses));
      if (k > 0) {
        const Err shape = CheckValueRange(pairs.Get_Item(k).Range.GetItem(0, 0), pairs.Get_Item(0).Range.GetItem(0, 0));
        if (shape != NoErrorValue) return fail(shape, after);
      }
    } else {
      if (!OnlyReferences(values)) return fail(Err::ErrRef, after);
      TAddressOrErrorMatrix m = FillArrayRange(values, isArrayRange, rows, cols);
      pairs.SetRange(k, m);
      CheckArrayRange(m, pairs.Get_Item(0).Range.CheckFirstValidRange());
    }
  }
  pairs.FirstValidRange = pairs.Get_Item(0).Range.CheckFirstValidRange();

  TAddressOrErrorMatrix valueRange;
  if (FixedArgs == 0) {
    valueRange = pairs.Get_Item(0).Range;
  } else {
    TAddressArray addresses;
    TFormulaValueArrayRef values;
    const Err e = GetSumRange(list, info, calcState, calcStack, addresses, values);
    if (e != NoErrorValue) return Error(e);
    if (values == nullptr) {
      if (!OneAreaOneSheet(addresses)) return Error(Err::ErrValue);
      valueRange = TAddressOrErrorMatrix::Create(addresses);
      const Err shape = CheckValueRange(valueRange.GetItem(0, 0), pairs.Get_Item(0).Range.GetItem(0, 0));
      if (shape != NoErrorValue) return Error(shape);
    } else {
      if (!OnlyReferences(values)) return Error(Err::ErrRef);
      valueRange = FillArrayRange(values, isArrayRange, rows, cols);
      CheckArrayRange(valueRange, pairs.FirstValidRange);
    }
  }
  if (!isArrayRange) rows = criteriaRows, cols = criteriaCols;

  const bool dates1904 = info.Dates1904;
  if (rows > 1 || cols > 1) {
    if (!ArrayFitsLimit(rows, cols)) return Error(Err::ErrNum);
    if (!isArrayRange && !pairs.FirstValidRange.HasError() && !valueRange.HasError(0, 0) &&
        (n == 1 || OneRangeForEveryPair(pairs)))
      return CalcManyCriteria(valueRange, pairs, rows, cols, calcState, calcStack, dates1904);
    TFormulaValue result = TFormulaValue::Create(rows, cols);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        if (WorkSpent()) return Error(Err::ErrNum);
        TFormulaValue one;
        if (pairs.FirstValidRange.HasError())
          one = Error(Err::ErrNA);
        else if (valueRange.HasError(i, j))
          one = Error(valueRange.GetItem(i, j).Error);
        else if (isArrayRange || !CalcValuesShared(valueRange, pairs, i, j, calcState, calcStack, dates1904, one))
          one = CalcValues(valueRange, pairs, i, j, calcState, calcStack, dates1904);
        result.SetItems(i, j, one.AsSingleValue());
      }
    return UnPack(result);
  }
  if (pairs.FirstValidRange.HasError() || valueRange.HasError(0, 0)) return Error(Err::ErrValue);
  TFormulaValue shared;
  if (CalcValuesShared(valueRange, pairs, 0, 0, calcState, calcStack, dates1904, shared)) return shared;
  return CalcValues(valueRange, pairs, 0, 0, calcState, calcStack, dates1904);
}

TFormulaValue TRangeIfsToken::CalcManyCriteria(const TAddressOrErrorMatrix& valueRange,
                                               const TCriteriaAndAddressList& list, int32_t rows, int32_t cols,
                                               TCalcState& calcState, TCalcStack calcStack, bool dates1904) {
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  const TCriteriaAndAddress& pair = list.CriteriaAndAddress[0];
  const bool onePair = list.CriteriaAndAddress.size() == 1;
  TWalkRange corner;
  int32_t blockRows = 0, blockCols = 0;
  Corner(list.FirstValidRange.Address, corner, blockRows, blockCols);
  const TAddressOrError valueItem = valueRange.GetItem(0, 0);
  const TAddressOrError rangeItem = pair.Range.GetItem(0, 0);
  TWalkRange value, range;
  int32_t ignoredRows = 0, ignoredCols = 0;
  Corner(valueItem.Address, value, ignoredRows, ignoredCols);
  if (!rangeItem.HasError()) Corner(rangeItem.Address, range, ignoredRows, ignoredCols);
  // What one criterion walked costs: the block's positions up to the last row of its sheets.
  int64_t walked = 1;
  if (value.Xls != nullptr && range.Xls != nullptr) {
    const int64_t lastRow = std::max<int64_t>(int64_t{value.Xls->GetRowCount(value.Sheet)} - value.Row + 1,
                                              int64_t{range.Xls->GetRowCount(range.Sheet)} - range.Row + 1);
    walked = std::max<int64_t>(1, std::min<int64_t>(blockRows, lastRow) * blockCols);
  }

  // The index serves ranges of one workbook with a criteria cache: its
  // positions are the bits the shared walk of one criterion reads, in order.
  // Every pair's range is this one range (the caller sees to it), so that a
  // position meets an element's criteria when its one value meets each.
  TRecalcCaches* caches = range.Xls != nullptr ? TRecalcCaches::For(range.Xls) : nullptr;
  TCriteriaCache* cache = caches != nullptr ? caches->CriteriaFor(calcState, range.Xls) : nullptr;
  bool indexable = cache != nullptr && !rangeItem.HasError() && value.Xls == range.Xls &&
                   int64_t{rows} * cols >= MinIndexedCriteria;
  for (const TCriteriaAndAddress& entry : list.CriteriaAndAddress) indexable = indexable && entry.Criteria != nullptr;
  const TCriteriaRange block{range.Xls, range.Sheet, range.Row, range.Col, blockRows, blockCols};
  const TCriteriaRange valueBlock{value.Xls, value.Sheet, value.Row, value.Col, blockRows, blockCols};
  std::optional<TIndexedCriteria> indexed;
  if (indexable) indexed.emplace(*cache, block, FixedArgs > 0 ? &valueBlock : nullptr, dates1904);
  TCriteriaWork walks;
  const auto walk = [&]() { return indexed ? indexed->Walk(walked) : walks.Add(walked); };

  std::unordered_map<std::u16string, TSingleFormulaValue> known;
  TCriteriaIndex::TCriteriaSet criteria(list.CriteriaAndAddress.size());
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      // The element's criteria, one per pair; its key names them all.
      bool complete = true;
      std::u16string key;
      for (size_t k = 0; k < criteria.size(); ++k) {
        const std::shared_ptr<TValueCriteriaMatrix>& m = list.CriteriaAndAddress[k].Criteria;
        criteria[k] = m == nullptr ? nullptr : CriterionAt(*m, i, j);
        if (criteria[k] == nullptr) complete = false;
        else criteria[k]->AppendKey(key);
      }
      const bool served = indexed && complete && indexed->Serves(criteria, calcState, calcStack);
      if (calcState.Aborted) return Error(Err::ErrNA);
      // A count from the index is a lookup, cheaper than keeping its key.
      const bool keyed = complete && !(served && CountsOnly());
      if (keyed) {
        if (const auto found = known.find(key); found != known.end()) {
          result.SetItems(i, j, found->second);
          continue;
        }
      }
      TFormulaValue one;
      if (served) {
        TAverageValue accumulator;
        bool inBudget = true;
        if (CountsOnly()) {
          inBudget = indexed->Count(criteria, accumulator.ValueCount);
        } else {
          const TCriteriaRangeData* numbers = indexed->Sums();
          inBudget = indexed->ForEachMatch(criteria, [&](int64_t p) {
            double x = 0;
            bool isNumber = false;
            if (numbers != nullptr && p < numbers->Positions()) {
              x = numbers->Numbers[size_t(p)];
              const TCellValueType kind =
                  numbers->Errors[size_t(p)] ? TCellValueType::Error : numbers->Kinds[size_t(p)];
              isNumber = kind == TCellValueType::Number || kind == TCellValueType::DateTime;
            }
            Process(x, isNumber, accumulator);
          });
        }
        if (!inBudget) return Error(Err::ErrNum);
        one = GetFinalValue(accumulator);
      } else if (onePair) {
        if (!walk()) return Error(Err::ErrNum);
        one = CalcValues(valueRange, list, i, j, calcState, calcStack, dates1904);
      } else {
        // Several pairs the index does not answer: each element as the
        // general loop answers it.
        if (WorkSpent()) return Error(Err::ErrNum);
        if (!CalcValuesShared(valueRange, list, i, j, calcState, calcStack, dates1904, one))
          one = CalcValues(valueRange, list, i, j, calcState, calcStack, dates1904);
      }
      if (keyed) known.emplace(std::move(key), one.AsSingleValue());
      result.SetItems(i, j, one.AsSingleValue());
    }
  return UnPack(result);
}

TFormulaValue TRangeIfsToken::CalcValues(const TAddressOrErrorMatrix& valueRange, const TCriteriaAndAddressList& list,
                                         int32_t i, int32_t j, TCalcState& calcState, TCalcStack calcStack,
                                         bool dates1904) {
  // The ranges of this element: the value range first, then every pair.
  const int32_t n = list.Get_Length();
  std::vector<TWalkRange> ranges(static_cast<size_t>(n) + 1);
  int32_t rows = 0, cols = 0;
  const TAddressOrError first = list.FirstValidRange;
  Corner(first.Address, ranges[0], rows, cols);
  const TAddressOrError value = valueRange.GetItem(i, j);
  if (value.HasError()) return Error(value.Error);
  int32_t ignoredRows = 0, ignoredCols = 0;
  Corner(value.Address, ranges[0], ignoredRows, ignoredCols);
  for (int32_t k = 0; k < n; ++k) {
    const TCriteriaAndAddress& entry = list.CriteriaAndAddress[static_cast<size_t>(k)];
    const TAddressOrError range = entry.Range.GetItem(i, j);
    if (range.HasError()) return Error(range.Error);
    TWalkRange& w = ranges[static_cast<size_t>(k) + 1];
    Corner(range.Address, w, ignoredRows, ignoredCols);
    w.Criteria = entry.Criteria == nullptr ? nullptr : CriterionAt(*entry.Criteria, i, j);
    if (w.Criteria == nullptr) return Error(Err::ErrNA);
  }

  // Rows that can hold anything in any sheet involved.
  int64_t maxRow = 0;
  for (const TWalkRange& w : ranges)
    maxRow = std::max<int64_t>(maxRow, int64_t{w.Xls->GetRowCount(w.Sheet)} - w.Row + 1);
  const int32_t walkRows = static_cast<int32_t>(std::min<int64_t>(rows, std::max<int64_t>(maxRow, 0)));
  // The rows walked are the recalculation's work: an array of criteria
  // walks the ranges once per element.
  if (!ChargeWork(walkRows)) return Error(Err::ErrNum);

  TAverageValue accumulator;
  int64_t visited = 0;
  for (int32_t r = 0; r < walkRows; ++r) {
    int32_t extent = -1;
    for (const TWalkRange& w : ranges) extent = std::max(extent, LastOffsetInRow(w, r));
    extent = std::min(extent, cols - 1);
    for (int32_t c = 0; c <= extent; ++c) {
      ++visited;
      bool met = true;
      for (size_t k = 1; k < ranges.size() && met; ++k) {
        const TWalkRange& w = ranges[k];
        const TFormulaValue v = TBaseParsedToken::ConvertToAllowedObject(
            w.Xls->GetCellValueAndRecalc(w.Sheet, w.Row + r, w.Col + c, -1, calcState, calcStack).ToFormulaValue(),
            dates1904);
        if (calcState.Aborted) return Error(Err::ErrNA);
        met = w.Criteria->MeetsCriteria(v);
      }
      if (!met) continue;
      const TWalkRange& w = ranges[0];
      TCellValueType kind = TCellValueType::Empty;
      Err err = NoErrorValue;
      const double x =
          w.Xls->GetCellValueNumericAndRecalc(w.Sheet, w.Row + r, w.Col + c, -1, calcState, calcStack, kind, err);
      if (calcState.Aborted) return Error(Err::ErrNA);
      if (err != NoErrorValue) kind = TCellValueType::Error;
      if (kind == TCellValueType::DateTime) kind = TCellValueType::Number;
      Process(x, kind == TCellValueType::Number, accumulator);
    }
  }
  const int64_t cells = int64_t{rows} * cols;
  ProcessFinal(visited, cells, accumulator, i, j, list);
  return GetFinalValue(accumulator);
}

bool TRangeIfsToken::CalcValuesShared(const TAddressOrErrorMatrix& valueRange, const TCriteriaAndAddressList& list,
                                      int32_t i, int32_t j, TCalcState& calcState, TCalcStack calcStack,
                                      bool dates1904, TFormulaValue& result) {
  const auto single = [](const TAddressOrErrorMatrix& m) {
    return m.Matrix != nullptr && m.Matrix->size() == 1 && (*m.Matrix)[0].size() == 1 && !m.HasError(0, 0);
  };
  if (!single(valueRange)) return false;
  TWalkRange corner;
  int32_t rows = 0, cols = 0;
  Corner(list.FirstValidRange.Address, corner, rows, cols);
  const auto rangeOf = [rows, cols](const TAddressArray& a) {
    TWalkRange w;
    int32_t ignoredRows = 0, ignoredCols = 0;
    Corner(a, w, ignoredRows, ignoredCols);
    return TCriteriaRange{w.Xls, w.Sheet, w.Row, w.Col, rows, cols};
  };
  const TAddressOrError valueItem = valueRange.GetItem(0, 0);
  const TCriteriaRange value = rangeOf(valueItem.Address);
  TFormulaWorkbook* book = BookOf(valueItem.Address[0]);
  if (book == nullptr) return false;
  TRecalcCaches* caches = TRecalcCaches::For(book);
  TCriteriaCache* cache = caches != nullptr ? caches->CriteriaFor(calcState, book) : nullptr;
  if (cache == nullptr) return false;

  // The key of the whole result: the function, the date system, the value
  // range and every range with its criterion.
  std::u16string key;
  TCriteriaCache::KeyOfType(typeid(*this), key);
  key.push_back(dates1904 ? u'1' : u'0');
  TCriteriaCache::KeyOf(value, key);
  std::vector<TCriteriaRange> ranges;
  std::vector<const IValueCriteria*> criteria;
  for (const TCriteriaAndAddress& entry : list.CriteriaAndAddress) {
    const IValueCriteria* criterion = entry.Criteria == nullptr ? nullptr : CriterionAt(*entry.Criteria, i, j);
    if (!single(entry.Range) || criterion == nullptr) return false;
    ranges.push_back(rangeOf(entry.Range.GetItem(0, 0).Address));
    if (ranges.back().Xls != value.Xls) return false;
    criteria.push_back(criterion);
    key.push_back(u'|');
    TCriteriaCache::KeyOf(ranges.back(), key);
    criteria.back()->AppendKey(key);
  }
  if (cache->TryGetResult(key, result)) return true;

  // The positions meeting every criterion, over the rows the walk visits:
  // every range's rows up to its sheet's end, the value range's included.
  // Past them every range is empty.
  std::vector<std::shared_ptr<const TCriteriaMatches>> matches;
  int64_t walked = 0;
  for (size_t k = 0; k < ranges.size(); ++k) {
    const IValueCriteria* c = criteria[k];
    std::u16string criterionKey;
    c->AppendKey(criterionKey);
    matches.push_back(cache->Matches(
        ranges[k], dates1904, criterionKey, [c](const TFormulaValue& v) { return c->MeetsCriteria(v); }, calcState,
        calcStack));
    if (calcState.Aborted) return result = Error(Err::ErrNA), true;
    if (matches.back() == nullptr) return false;
    walked = std::max(walked, matches.back()->Positions);
  }
  std::shared_ptr<const TCriteriaRangeData> numbers;
  if (FixedArgs > 0) {
    numbers = cache->Numbers(value, calcState, calcStack);
    if (calcState.Aborted) return result = Error(Err::ErrNA), true;
    if (numbers == nullptr) return false;
    walked = std::max(walked, numbers->Positions());
  }
  if (cache->Broken()) return false;

  TAverageValue accumulator;
  const size_t words = static_cast<size_t>((walked + 63) / 64);
  // Each element reads every criterion's matches word by word: work of the
  // recalculation, as the walk it stands for is.
  if (!ChargeWork(int64_t(words) * int64_t(matches.size()))) return result = Error(Err::ErrNum), true;
  for (size_t w = 0; w < words; ++w) {
    uint64_t met = ~uint64_t{0};
    for (const auto& m : matches) met &= w < m->Bits.size() ? m->Bits[w] : m->EmptyMeets ? ~uint64_t{0} : 0;
    if (w + 1 == words && (walked & 63) != 0) met &= (uint64_t{1} << (walked & 63)) - 1;
    for (; met != 0; met &= met - 1) {
      const int64_t p = int64_t(w) * 64 + std::countr_zero(met);
      double x = 0;
      bool isNumber = false;
      if (numbers != nullptr && p < numbers->Positions()) {
        x = numbers->Numbers[size_t(p)];
        TCellValueType kind = numbers->Errors[size_t(p)] ? TCellValueType::Error : numbers->Kinds[size_t(p)];
        isNumber = kind == TCellValueType::Number || kind == TCellValueType::DateTime;
      }
      Process(x, isNumber, accumulator);
    }
  }
  ProcessFinal(walked, int64_t{rows} * cols, accumulator, i, j, list);
  result = GetFinalValue(accumulator);
  cache->AddResult(key, result);
  return true;
}

void TRangeIfsToken::ProcessFinal(int64_t, int64_t, TAverageValue&, int32_t, int32_t,
                                  const TCriteriaAndAddressList&) {}

// ---------------------------------------------------------- The five

void TCountIfsToken::Process(double, bool, TAverageValue& a) { ++a.ValueCount; }
TFormulaValue TCountIfsToken::GetFinalValue(const TAverageValue& a) {
  return TFormulaValue(static_cast<double>(a.ValueCount));
}
void TCountIfsToken::ProcessFinal(int64_t visited, int64_t cells, TAverageValue& a, int32_t i, int32_t j,
                                  const TCriteriaAndAddressList& list) {
  if (MeetsAnyCriteria(list, TFormulaValue(), i, j)) a.ValueCount += cells - visited;
}

void TSumIfsToken::Process(double x, bool isNumber, TAverageValue& a) {
  if (isNumber) a.Sum += x;
}
TFormulaValue TSumIfsToken::GetFinalValue(const TAverageValue& a) { return TFormulaValue(a.Sum); }

void TAverageIfsToken::Process(double x, bool isNumber, TAverageValue& a) {
  if (!isNumber) return;
  a.Sum += x;
  ++a.ValueCount;
}
TFormulaValue TAverageIfsToken::GetFinalValue(const TAverageValue& a) {
  if (a.ValueCount == 0) return Error(Err::ErrDiv0);
  return TFormulaValue(a.Sum / static_cast<double>(a.ValueCount));
}

void TMinIfsToken::Process(double x, bool isNumber, TAverageValue& a) {
  if (isNumber && (a.ValueCount == 0 || x < a.Sum)) a.Sum = x, a.ValueCount = 1;
}
TFormulaValue TMinIfsToken::GetFinalValue(const TAverageValue& a) { return TFormulaValue(a.Sum); }

void TMaxIfsToken::Process(double x, bool isNumber, TAverageValue& a) {
  if (isNumber && (a.ValueCount == 0 || x > a.Sum)) a.Sum = x, a.ValueCount = 1;
}
TFormulaValue TMaxIfsToken::GetFinalValue(const TAverageValue& a) { return TFormulaValue(a.Sum); }

}  // namespace dedodiv
