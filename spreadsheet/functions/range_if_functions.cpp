// SUMIF, COUNTIF and AVERAGEIF over the stored cells of their ranges.

#include "spreadsheet/functions/range_if_functions.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/criteria_index.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

int32_t RowsOf(const TFormulaValueArrayRef& a) { return a == nullptr ? 0 : static_cast<int32_t>(a->size()); }
int32_t ColsOf(const TFormulaValueArrayRef& a) {
  return RowsOf(a) == 0 ? 0 : static_cast<int32_t>((*a)[0].size());
}

}  // namespace

// ------------------------------------------------------- Shared methods

TZozFormulaErrorValue TBaseRangeIfToken::GetSumRange(TParsedTokenList& list, TWorkbookInfo& info,
                                                     TCalcState& calcState, TCalcStack calcStack,
                                                     TAddressArray& addresses, TFormulaValueArrayRef& values) {
  return GetRangeOrArray(list, info, calcState, calcStack, addresses, values, info.IsArrayFormula);
}

TValueCriteriaMatrix TBaseRangeIfToken::GetCriteria(TParsedTokenList& list, TWorkbookInfo& info,
                                                    TCalcState& calcState, TCalcStack calcStack, bool& hasError) {
  hasError = false;
  const int32_t start = list.SavePosition();
  const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
  if (v.IsError()) {
    list.RestorePosition(start);
    if (!list.Flush()) {
      hasError = true;
      return {};
    }
  }
  TRecalcCaches* caches = TRecalcCaches::For(info.Xls);
  TCriteriaCache* cache = caches != nullptr ? caches->CriteriaFor(calcState, info.Xls) : nullptr;
  TFormulaValueArrayRef array;
  if (IsArrayArgument(v, array) && array != nullptr) {
    TValueCriteriaMatrix m(array->size());
    for (size_t i = 0; i < array->size(); ++i)
      for (const TSingleFormulaValue& item : (*array)[i])
        m[i].push_back(TValueCriteria_Create(ConvertToAllowedObject(TFormulaValue(item), info.Dates1904), -1,
                                             info.Dates1904, cache));
    return m;
  }
  return {{TValueCriteria_Create(ConvertToAllowedObject(v, info.Dates1904), -1, info.Dates1904, cache)}};
}

bool TBaseRangeIfToken::MeetsAnyCriteria(const TCriteriaAndAddressList& list, const TFormulaValue& value, int32_t i,
                                         int32_t j) {
  for (const TCriteriaAndAddress& entry : list.CriteriaAndAddress) {
    if (entry.Criteria == nullptr || entry.Criteria->empty()) return false;
    const TValueCriteriaMatrix& m = *entry.Criteria;
    const IValueCriteria* c = nullptr;
    if (m.size() == 1 && m[0].size() == 1) {
      c = m[0][0].get();
    } else {
      if (i < 0 || j < 0 || static_cast<size_t>(i) >= m.size() || static_cast<size_t>(j) >= m[i].size())
        return false;
      c = m[i][j].get();
    }
    if (c == nullptr || !c->MeetsCriteria(value)) return false;
  }
  return true;
}

TAddressArray TBaseRangeIfToken::CalcRangeFromObjects(const TFormulaValueArrayRef& values,
                                                      const TAddressArray& addresses, TFormulaValue& results,
                                                      int32_t i, int32_t j, bool& isError) {
  isError = false;
  if (values == nullptr) return addresses;
  const TFormulaValue item = GetItem(values, i, j);
  // A value that is no reference (COUNTIF(5,5)) has no cells to count: #VALUE!.
  if (item.IsError() || (!item.IsCellAddress() && !item.IsCellRange())) {
    results.SetItems(i, j, item.IsError() ? item.AsSingleValue() : TSingleFormulaValue(Err::ErrValue));
    isError = true;
    return {};
  }
  if (item.IsCellAddress()) {
    const std::vector<TAddress> a = item.AsCellAddress();
    if (a.empty()) {
      isError = true;
      results.SetItems(i, j, TSingleFormulaValue(Err::ErrNA));
      return {};
    }
    return {a[0], a[0]};
  }
  return item.AsCellRange();
}

// ------------------------------------------------------------- The walk

struct TRangeIfToken::TWalk {
  TFormulaWorkbook* Xls = nullptr;
  int32_t Sheet = 0, Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  TFormulaWorkbook* SumXls = nullptr;
  int32_t SumSheet = 0, SumRow1 = 0, SumCol1 = 0;
  bool SumDiffers = false;
  int32_t MaxRow = 0;
  bool Dates1904 = false;
  IValueCriteriaRef Criteria;
  TAverageValue Accumulator;
  int64_t Visited = 0;
};

TFormulaValue TRangeIfToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  TFlagScope indirect(calcState.AllowIndirectArrays, true);
  TAddressArray sumAddresses;
  TFormulaValueArrayRef sumValues;
  if (FArgCount > 2) {
    const Err e = GetSumRange(list, info, calcState, calcStack, sumAddresses, sumValues);
    if (e != NoErrorValue) {
      list.FlushOperands(2);
      return Error(e);
    }
  }
  const int32_t start = list.SavePosition();
  const TFormulaValue criterion = list.EvaluateToken(info, calcState, calcStack);
  if (criterion.IsError()) {
    list.RestorePosition(start);
    if (!list.Flush()) return Error(Err::ErrNA);
  }
  TAddressArray addresses;
  TFormulaValueArrayRef values;
  const int32_t rangeStart = list.SavePosition();
  const Err e = GetRangeOrArray(list, info, calcState, calcStack, addresses, values, info.IsArrayFormula);
  if (e == Err::ErrNA) {
    // A value in place of the range (COUNTIF(5,5)) has no cells: #VALUE!;
    // a reference that failed keeps its error.
    list.RestorePosition(rangeStart);
    const TFormulaValue range = list.EvaluateToken(info, calcState, calcStack);
    return Error(range.IsError() ? range.AsError() : Err::ErrValue);
  }
  if (e != NoErrorValue) return Error(e);
  if (values == nullptr && sumValues == nullptr)
    return CalcOneElement(info, calcState, calcStack, addresses, criterion, sumAddresses);

  // An array of references: one result per reference.
  int32_t rows = 0, cols = 0;
  if (values != nullptr && sumValues != nullptr) {
    rows = std::min(RowsOf(values), RowsOf(sumValues));
    cols = std::min(ColsOf(values), ColsOf(sumValues));
  } else {
    rows = RowsOf(values != nullptr ? values : sumValues);
    cols = ColsOf(values != nullptr ? values : sumValues);
  }
  if (rows <= 0 || cols <= 0) return Error(Err::ErrNA);
  if (!ArrayFitsLimit(rows, cols)) return Error(Err::ErrNum);
  TFormulaValueArrayRef criteria;
  if (criterion.IsArray()) criteria = criterion.AsArray();
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      bool isError = false;
      const TAddressArray range = CalcRangeFromObjects(values, addresses, result, i, j, isError);
      if (isError) continue;
      const TAddressArray sum = CalcRangeFromObjects(sumValues, sumAddresses, result, i, j, isError);
      if (isError) continue;
      TFormulaValue c = criterion;
      if (criteria != nullptr) {
        const int32_t cr = RowsOf(criteria), cc = ColsOf(criteria);
        int32_t a = i, b = j;
        if (cr == 1 && cc == 1) {
          a = b = 0;
        } else if ((rows == 1 && cc == 1) || (cols == 1 && cr == 1)) {
          std::swap(a, b);
        }
        c = a < cr && b < cc ? TFormulaValue((*criteria)[a][b]) : TFormulaValue(false);
      }
      result.SetItems(i, j, CalcOneElement(info, calcState, calcStack, range, c, sum).AsSingleValue());
    }
  return UnPack(result);
}

TFormulaValue TRangeIfToken::CalcOneElement(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                                            const TAddressArray& range, const TFormulaValue& criterion,
                                            const TAddressArray& sumRange) {
  if (!OneAreaOneSheet(range)) return Error(Err::ErrValue);
  const TAddressArray& sum = sumRange.empty() ? range : sumRange;
  if (!OneAreaOneSheet(sum)) return Error(Err::ErrValue);
  TFormulaValueArrayRef array;
  if (IsArrayArgument(criterion, array) && array != nullptr)
    return CalcManyCriteria(info, calcState, calcStack, range, array, sum);
  return CalcValues(calcState, calcStack, range[0], range[1], sum[0],
                    ConvertToAllowedObject(criterion, info.Dates1904));
}

TFormulaValue TRangeIfToken::CalcManyCriteria(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                                              const TAddressArray& range, const TFormulaValueArrayRef& criteria,
                                              const TAddressArray& sumRange) {
  const int32_t rows = RowsOf(criteria), cols = ColsOf(criteria);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  TFormulaWorkbook* xls = BookOf(range[0]);
  TFormulaWorkbook* sumXls = BookOf(sumRange[0]);
  if (xls == nullptr || sumXls == nullptr) return Error(Err::ErrValue);
  const bool dates1904 = xls->Get_OptionsDates1904();
  const int32_t sheet = range[0].Sheet;
  const int32_t row1 = std::min(range[0].Row, range[1].Row), row2 = std::max(range[0].Row, range[1].Row);
  const int32_t col1 = std::min(range[0].Col, range[1].Col), col2 = std::max(range[0].Col, range[1].Col);
  const int32_t blockRows = row2 - row1 + 1, blockCols = col2 - col1 + 1;
  const TAddress& sumFirst = sumRange[0];
  const bool sumDiffers = sumXls != xls || sumFirst.BookName != range[0].BookName || sumFirst.Sheet != sheet ||
                          sumFirst.Row != row1 || sumFirst.Col != col1;
  // What one criterion walked costs: the range's positions up to the sheet's last row.
  const int64_t walked =
      std::max<int64_t>(1, (std::min<int64_t>(row2, xls->GetRowCount(sheet)) - row1 + 1) * blockCols);

  // The index serves a one-column range of a workbook with a criteria
  // cache (its values read once for the pass), whose sum block is on the
  // sheet: there the positions it lists are those the walk of one criterion
  // meets, in the walk's order.
  TRecalcCaches* caches = TRecalcCaches::For(xls);
  TCriteriaCache* cache = caches != nullptr ? caches->CriteriaFor(calcState, xls) : nullptr;
  const bool indexable = cache != nullptr && int64_t{rows} * cols >= MinIndexedCriteria && sumXls == xls &&
                         blockCols == 1 &&
                         int64_t{sumFirst.Row} + blockRows - 1 <= int64_t{TZozConsts::Max_Rows()} + 1 &&
                         int64_t{sumFirst.Col} <= int64_t{TZozConsts::Max_Columns()} + 1;
  const TCriteriaRange block{xls, sheet, row1, col1, blockRows, blockCols};
  const TCriteriaRange sumBlock{xls, sumFirst.Sheet, sumFirst.Row, sumFirst.Col, blockRows, blockCols};
  std::optional<TIndexedCriteria> indexed;
  if (indexable) indexed.emplace(*cache, block, sumDiffers ? &sumBlock : nullptr, dates1904);
  TCriteriaWork walks;
  const auto walk = [&]() { return indexed ? indexed->Walk(walked) : walks.Add(walked); };

  std::unordered_map<std::u16string, TSingleFormulaValue> known;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols && static_cast<size_t>(j) < (*criteria)[i].size(); ++j) {
      const TFormulaValue c = ConvertToAllowedObject(TFormulaValue((*criteria)[i][j]), info.Dates1904);
      const IValueCriteriaRef criterion = TValueCriteria_Create(c, -1, dates1904, cache);
      std::u16string key;
      criterion->AppendKey(key);
      if (const auto found = known.find(key); found != known.end()) {
        result.SetItems(i, j, found->second);
        continue;
      }
      TFormulaValue one;
      const bool served = indexed && indexed->Serves(*criterion, calcState, calcStack);
      if (calcState.Aborted) return Error(Err::ErrNA);
      if (served) {
        TAverageValue accumulator;
        bool inBudget = true;
        if (CountsOnly()) {
          inBudget = indexed->Count(*criterion, accumulator.ValueCount);
        } else {
          const TCriteriaRangeData& values = indexed->Values();
          const TCriteriaRangeData* numbers = indexed->Sums();
          inBudget = indexed->ForEachMatch(*criterion, [&](int64_t p) {
            TCellValueType kind = TCellValueType::Empty;
            Err err = NoErrorValue;
            double x = 0;
            if (numbers != nullptr) {
              if (p < numbers->Positions()) x = numbers->Numbers[size_t(p)], kind = numbers->Kinds[size_t(p)];
            } else {
              x = TExcelTypes::GetNumberFromObject(TCellValue(values.Values[size_t(p)].AsSingleValue()), kind, err);
            }
            Process(x, kind == TCellValueType::Number, accumulator);
          });
        }
        if (!inBudget) return Error(Err::ErrNum);
        one = GetFinalValue(accumulator);
      } else {
        if (!walk()) return Error(Err::ErrNum);
        one = CalcValues(calcState, calcStack, range[0], range[1], sumFirst, c);
      }
      known.emplace(std::move(key), one.AsSingleValue());
      result.SetItems(i, j, one.AsSingleValue());
    }
  return UnPack(result);
}

TFormulaValue TRangeIfToken::CalcValues(TCalcState& calcState, TCalcStack calcStack, const TAddress& first,
                                        const TAddress& last, const TAddress& sumFirst,
                                        const TFormulaValue& criterion) {
  TWalk w;
  w.Xls = BookOf(first);
  w.Sheet = first.Sheet;
  w.Row1 = std::min(first.Row, last.Row);
  w.Row2 = std::max(first.Row, last.Row);
  w.Col1 = std::min(first.Col, last.Col);
  w.Col2 = std::max(first.Col, last.Col);
  w.SumXls = BookOf(sumFirst);
  w.SumSheet = sumFirst.Sheet;
  w.SumRow1 = sumFirst.Row;
  w.SumCol1 = sumFirst.Col;
  if (w.SumXls == nullptr) return Error(Err::ErrValue);
  w.Criteria = TValueCriteria_Create(criterion, -1, w.Xls->Get_OptionsDates1904());
  w.SumDiffers = w.SumXls != w.Xls || sumFirst.BookName != first.BookName || w.SumSheet != w.Sheet ||
                 w.SumRow1 != w.Row1 || w.SumCol1 != w.Col1;
  w.MaxRow = w.Xls->GetRowCount(w.Sheet);
  w.Dates1904 = w.Xls->Get_OptionsDates1904();
  TFormulaValue shared;
  if (ProcessShared(w, calcState, calcStack, shared)) return shared;
  ProcessRange(w, calcState, calcStack);
  if (calcState.Aborted) return Error(Err::ErrNA);
  const int64_t cells = (int64_t{w.Col2} - w.Col1 + 1) * (int64_t{w.Row2} - w.Row1 + 1);
  ProcessFinal(w.Visited, cells, w.Accumulator, *w.Criteria);
  return GetFinalValue(w.Accumulator);
}

void TRangeIfToken::ProcessRange(TWalk& w, TCalcState& calcState, TCalcStack calcStack) {
  const bool matchesEmpty = w.SumDiffers && w.Criteria->MeetsCriteria(TFormulaValue());
  int64_t lastRow = w.MaxRow;
  if (matchesEmpty)
    lastRow = std::max<int64_t>(lastRow, int64_t{w.SumXls->GetRowCount(w.SumSheet)} - w.SumRow1 + w.Row1);
  lastRow = std::min<int64_t>(lastRow, w.Row2);
  const int64_t sumColEnd = int64_t{w.SumCol1} + w.Col2 - w.Col1;
  for (int32_t r = w.Row1; r <= lastRow; ++r) {
    const int64_t sumRow = int64_t{w.SumRow1} + r - w.Row1;
    for (int32_t k = w.Xls->ColToIndex(w.Sheet, r, w.Col2); k >= 1; --k) {
      const int32_t c = w.Xls->ColFromIndex(w.Sheet, r, k);
      if (c == 0 || c > w.Col2) continue;
      if (c < w.Col1) break;
      ++w.Visited;
      const TFormulaValue v = TBaseParsedToken::ConvertToAllowedObject(
          w.Xls->GetCellValueAndRecalc(w.Sheet, r, c, k, calcState, calcStack).ToFormulaValue(), w.Dates1904);
      if (calcState.Aborted) return;
      if (!w.Criteria->MeetsCriteria(v)) continue;
      TCellValueType kind = TCellValueType::Empty;
      Err err = NoErrorValue;
      double x = 0;
      if (w.SumDiffers) {
        const int64_t sumCol = int64_t{w.SumCol1} + c - w.Col1;
        if (sumRow > INT32_MAX || sumCol > INT32_MAX) continue;
        x = w.SumXls->GetCellValueNumericAndRecalc(w.SumSheet, static_cast<int32_t>(sumRow),
                                                   static_cast<int32_t>(sumCol), -1, calcState, calcStack, kind,
                                                   err);
      } else {
        x = TExcelTypes::GetNumberFromObject(TCellValue(v.AsSingleValue()), kind, err);
      }
      if (calcState.Aborted) return;
      Process(x, kind == TCellValueType::Number, w.Accumulator);
    }
    if (!matchesEmpty || sumRow > INT32_MAX || sumColEnd > INT32_MAX) continue;
    const int32_t sr = static_cast<int32_t>(sumRow);
    for (int32_t k = w.SumXls->ColToIndex(w.SumSheet, sr, static_cast<int32_t>(sumColEnd)); k >= 1; --k) {
      const int32_t s = w.SumXls->ColFromIndex(w.SumSheet, sr, k);
      if (s == 0 || s > sumColEnd) continue;
      if (s < w.SumCol1) break;
      const int32_t criteriaCol = w.Col1 + s - w.SumCol1;
      if (w.Xls->ColFromIndex(w.Sheet, r, w.Xls->ColToIndex(w.Sheet, r, criteriaCol)) == criteriaCol) continue;
      ++w.Visited;
      TCellValueType kind = TCellValueType::Empty;
      Err err = NoErrorValue;
      const double x =
          w.SumXls->GetCellValueNumericAndRecalc(w.SumSheet, sr, s, k, calcState, calcStack, kind, err);
      if (calcState.Aborted) return;
      Process(x, kind == TCellValueType::Number, w.Accumulator);
    }
  }
}

bool TRangeIfToken::ProcessShared(TWalk& w, TCalcState& calcState, TCalcStack calcStack, TFormulaValue& result) {
  TRecalcCaches* caches = TRecalcCaches::For(w.Xls);
  TCriteriaCache* cache = caches != nullptr ? caches->CriteriaFor(calcState, w.Xls) : nullptr;
  if (cache == nullptr || w.SumXls != w.Xls) return false;
  const int32_t rows = w.Row2 - w.Row1 + 1, cols = w.Col2 - w.Col1 + 1;
  // A sum block running off the sheet is left to the walk.
  if (int64_t{w.SumRow1} + rows - 1 > int64_t{TZozConsts::Max_Rows()} + 1 ||
      int64_t{w.SumCol1} + cols - 1 > int64_t{TZozConsts::Max_Columns()} + 1)
    return false;
  const TCriteriaRange range{w.Xls, w.Sheet, w.Row1, w.Col1, rows, cols};
  const TCriteriaRange sum{w.Xls, w.SumSheet, w.SumRow1, w.SumCol1, rows, cols};
  std::u16string criterionKey;
  w.Criteria->AppendKey(criterionKey);
  std::u16string key;
  TCriteriaCache::KeyOfType(typeid(*this), key);
  key.push_back(w.Dates1904 ? u'1' : u'0');
  TCriteriaCache::KeyOf(range, key);
  if (w.SumDiffers) TCriteriaCache::KeyOf(sum, key);
  key.push_back(u'|');
  key += criterionKey;
  if (cache->TryGetResult(key, result)) return true;

  const IValueCriteria* criteria = w.Criteria.get();
  const std::shared_ptr<const TCriteriaMatches> matches = cache->Matches(
      range, w.Dates1904, criterionKey, [criteria](const TFormulaValue& v) { return criteria->MeetsCriteria(v); },
      calcState, calcStack);
  if (calcState.Aborted) return result = Error(Err::ErrNA), true;
  if (matches == nullptr) return false;
  const std::shared_ptr<const TCriteriaRangeData> values = cache->Values(range, w.Dates1904, calcState, calcStack);
  if (values == nullptr) return false;
  // Past the criteria cells, the sum cells where the criterion meets the
  // empty value.
  const bool matchesEmpty = w.SumDiffers && matches->EmptyMeets;
  std::shared_ptr<const TCriteriaRangeData> numbers;
  if (w.SumDiffers) {
    numbers = cache->Numbers(sum, calcState, calcStack);
    if (calcState.Aborted) return result = Error(Err::ErrNA), true;
    if (numbers == nullptr) return false;
  }
  if (cache->Broken()) return false;

  const auto add = [&](int64_t p) {
    TCellValueType kind = TCellValueType::Empty;
    Err err = NoErrorValue;
    double x = 0;
    if (w.SumDiffers) {
      if (p < numbers->Positions()) x = numbers->Numbers[size_t(p)], kind = numbers->Kinds[size_t(p)];
    } else {
      x = TExcelTypes::GetNumberFromObject(TCellValue(values->Values[size_t(p)].AsSingleValue()), kind, err);
    }
    Process(x, kind == TCellValueType::Number, w.Accumulator);
  };
  // A row's positions in the walk's order: the stored criteria cells right to
  // left, then the sum cells without a criteria cell right to left.
  std::vector<int64_t> row;
  const auto flush = [&]() {
    for (auto it = row.rbegin(); it != row.rend(); ++it)
      if (*it < values->Positions() && values->IsStored(*it)) add(*it);
    for (auto it = row.rbegin(); it != row.rend(); ++it)
      if (*it >= values->Positions() || !values->IsStored(*it)) add(*it);
    row.clear();
  };
  const int64_t critPositions = values->Positions();
  const int64_t sumPositions = matchesEmpty ? numbers->Positions() : 0;
  const int64_t walked = std::max(critPositions, sumPositions);
  const size_t words = static_cast<size_t>((walked + 63) / 64);
  int64_t currentRow = -1;
  for (size_t i = 0; i < words; ++i) {
    uint64_t take = 0;
    if (i < values->Stored.size()) {
      take = values->Stored[i] & matches->Bits[i];
      w.Visited += std::popcount(values->Stored[i]);
    }
    if (matchesEmpty && i < numbers->Stored.size()) {
      uint64_t own = ~uint64_t{0};
      if (i < values->Stored.size()) own = ~values->Stored[i];
      take |= own & numbers->Stored[i];
      w.Visited += std::popcount(own & numbers->Stored[i]);
    }
    for (; take != 0; take &= take - 1) {
      const int64_t p = int64_t(i) * 64 + std::countr_zero(take);
      if (p / cols != currentRow) {
        flush();
        currentRow = p / cols;
      }
      row.push_back(p);
    }
  }
  flush();
  if (calcState.Aborted) return result = Error(Err::ErrNA), true;
  const int64_t cells = int64_t{cols} * rows;
  ProcessFinal(w.Visited, cells, w.Accumulator, *w.Criteria);
  result = GetFinalValue(w.Accumulator);
  cache->AddResult(key, result);
  return true;
}

void TRangeIfToken::ProcessFinal(int64_t, int64_t, TAverageValue&, const IValueCriteria&) {}

// ---------------------------------------------------------- The three

void TSumIfToken::Process(double x, bool isNumber, TAverageValue& a) {
  if (isNumber) a.Sum += x;
}
TFormulaValue TSumIfToken::GetFinalValue(const TAverageValue& a) { return TFormulaValue(a.Sum); }

void TCountIfToken::Process(double, bool, TAverageValue& a) { ++a.ValueCount; }
TFormulaValue TCountIfToken::GetFinalValue(const TAverageValue& a) {
  return TFormulaValue(static_cast<double>(a.ValueCount));
}
void TCountIfToken::ProcessFinal(int64_t visited, int64_t cells, TAverageValue& a, const IValueCriteria& criteria) {
  if (criteria.MeetsCriteria(TFormulaValue())) a.ValueCount += cells - visited;
}

void TAverageIfToken::Process(double x, bool isNumber, TAverageValue& a) {
  if (!isNumber) return;
  a.Sum += x;
  ++a.ValueCount;
}
TFormulaValue TAverageIfToken::GetFinalValue(const TAverageValue& a) {
  if (a.ValueCount == 0) return Error(Err::ErrDiv0);
  return TFormulaValue(a.Sum / static_cast<double>(a.ValueCount));
}

}  // namespace dedodiv
