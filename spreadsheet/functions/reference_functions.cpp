// One reference resolved for an aggregate (INDIRECT and the array-of-
// references mode of the range frame), ROW, COLUMN, ROWS, COLUMNS, AREAS,
// CHOOSE, SINGLE, TRANSPOSE and HYPERLINK.

#include "spreadsheet/functions/reference_functions.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

TFormulaValue TIndirectToken::CalcOneIndirect(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                              TCalcStack calcStack, const TFormulaValue& reference) {
  if (reference.IsError()) return reference;
  TAddress first = NullAddress(), last = NullAddress();
  const TZozFormulaErrorValue err = GetRange(reference, first, last, TZozFormulaErrorValue::ErrRef);
  if (err != NoErrorValue) return TFormulaValue(err);
  if (first.Xls != last.Xls || first.BookName != last.BookName) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  // The context copied on the stack, as every formula of a moving range
  // pays for it.
  TWorkbookInfo inBook(info);
  if (BookOf(first) != nullptr && BookOf(first) != info.Xls) inBook.SetXls(BookOf(first));
  return aggregate.Agg(inBook, first.BookName, first.Sheet, last.Sheet, first.Row, first.Col, last.Row, last.Col,
                       calcState, calcStack);
}

namespace {

using Err = TZozFormulaErrorValue;

bool BothAddresses(const TAddress& a, const TAddress& b) { return AddressHasValue(a) && AddressHasValue(b); }

}  // namespace

TFormulaValue TRowColToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  if (FArgCount == 0) {
    const int32_t n = IsCol ? info.ColCount : info.RowCount;
    const int32_t base = IsCol ? info.Col + 1 + info.ColOfs : info.Row + 1 + info.RowOfs;
    if (n <= 1) return TFormulaValue(static_cast<double>(base));
    if (n > MaxArrayCells) return TFormulaValue(Err::ErrNum);
    TFormulaValue r = IsCol ? TFormulaValue::Create(1, n) : TFormulaValue::Create(n, 1);
    for (int32_t i = 0; i < n; ++i)
      r.SetItems(IsCol ? 0 : i, IsCol ? i : 0, TSingleFormulaValue(static_cast<double>(base + i)));
    return r;
  }
  TAddress first = NullAddress(), last = NullAddress();
  TFormulaValueArrayRef array;
  const Err err = GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrRef, false);
  if (err != NoErrorValue) return TFormulaValue(err);
  // An array of references has no one first row.
  if (!BothAddresses(first, last)) return TFormulaValue(Err::ErrValue);
  const int32_t a = IsCol ? first.Col : first.Row;
  const int32_t b = IsCol ? last.Col : last.Row;
  if (!info.IsArrayFormula || a == b) return TFormulaValue(static_cast<double>(a));
  const int32_t n = b - a + 1;
  if (n <= 0 || n > MaxArrayCells) return TFormulaValue(Err::ErrValue);
  if (!ChargeWork(n)) return TFormulaValue(Err::ErrNum);
  TFormulaValue r = IsCol ? TFormulaValue::Create(1, n) : TFormulaValue::Create(n, 1);
  for (int32_t i = 0; i < n; ++i)
    r.SetItems(IsCol ? 0 : i, IsCol ? i : 0, TSingleFormulaValue(static_cast<double>(a + i)));
  return r;
}

TFormulaValue TRowsColsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  TAddress first = NullAddress(), last = NullAddress();
  TFormulaValueArrayRef array;
  const Err err = GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrRef, true);
  if (err != NoErrorValue) return TFormulaValue(err);
  if (BothAddresses(first, last)) {
    if (first.Xls != last.Xls || first.Sheet != last.Sheet) return TFormulaValue(Err::ErrRef);
    const int32_t a = IsCol ? first.Col : first.Row;
    const int32_t b = IsCol ? last.Col : last.Row;
    return TFormulaValue(static_cast<double>((a > b ? a - b : b - a) + 1));
  }
  if (array != nullptr) {
    const size_t rows = array->size();
    const size_t cols = rows == 0 ? 0 : (*array)[0].size();
    return TFormulaValue(static_cast<double>(IsCol ? cols : rows));
  }
  return TFormulaValue(Err::ErrRef);
}

TFormulaValue TAreasToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  TAddressArray addresses;
  TFormulaValueArrayRef array;
  const Err err = GetRangeOrArray(list, info, calcState, calcStack, addresses, array, Err::ErrRef, false, false,
                                  false);
  if (err != NoErrorValue) return TFormulaValue(err);
  if (TAddressList::Count(addresses) > 0) return TFormulaValue(static_cast<double>(TAddressList::Count(addresses)));
  return TFormulaValue(Err::ErrNull);
}

// ------------------------------------------------------------------ CHOOSE

TFormulaValue TChooseToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values(static_cast<size_t>(FArgCount), TFormulaValue());
  std::vector<TArgType> types(static_cast<size_t>(FArgCount), TArgType::Object);
  values[0] = TFormulaValue(int32_t{0});
  types[0] = TArgType::UInt;
  return DoArguments(list, info, calcState, calcStack, FArgCount, values, types, true);
}

TFormulaValue TChooseToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  if (values[0].IsError()) return values[0];
  if (!values[0].IsNumber()) return TFormulaValue(Err::ErrValue);
  const double k = std::trunc(values[0].AsNumber());
  if (k < 1 || k > FArgCount - 1) return TFormulaValue(Err::ErrValue);
  return values[static_cast<size_t>(k)];
}

// ------------------------------------------------------------------ SINGLE

TFormulaValue TSingleToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return Calc(list, info, calcState, calcStack, false);
}

TFormulaValue TSingleToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                        TCalcStack calcStack) {
  return Calc(list, info, calcState, calcStack, true);
}

TFormulaValue TSingleToken::Calc(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                 TCalcStack calcStack, bool asRef) const {
  TAddress first = NullAddress(), last = NullAddress();
  TFormulaValueArrayRef array;
  const Err err = GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrValue, !asRef, true,
                                  false);
  if (err != NoErrorValue) return TFormulaValue(err);
  if (AddressHasValue(first)) {
    if (first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet)
      return TFormulaValue(Err::ErrRef);
    int32_t row = 0, col = 0;
    if (first.Row == last.Row && first.Col == last.Col) {
      row = first.Row;
      col = first.Col;
    } else if (first.Col == last.Col) {
      const int32_t r = info.Row + 1;
      if (r < std::min(first.Row, last.Row) || r > std::max(first.Row, last.Row)) return TFormulaValue(Err::ErrValue);
      row = r;
      col = first.Col;
    } else if (first.Row == last.Row) {
      const int32_t c = info.Col + 1;
      if (c < std::min(first.Col, last.Col) || c > std::max(first.Col, last.Col)) return TFormulaValue(Err::ErrValue);
      row = first.Row;
      col = c;
    } else {
      return TFormulaValue(Err::ErrValue);
    }
    const TAddress cell{first.Xls, first.BookName, first.Sheet, row, col};
    if (asRef) return TFormulaValue(cell);
    if (cell.Xls == nullptr) return TFormulaValue(Err::ErrRef);
    return BookOf(cell)->GetCellValueAndRecalc(cell.Sheet, row, col, -1, calcState, calcStack).ToFormulaValue();
  }
  if (!asRef && array != nullptr && !array->empty() && !(*array)[0].empty()) return TFormulaValue((*array)[0][0]);
  return TFormulaValue(Err::ErrRef);
}

// --------------------------------------------------------------- TRANSPOSE

TFormulaValue TTransposeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  TAddress first = NullAddress(), last = NullAddress();
  TFormulaValueArrayRef array;
  const Err err = GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrValue, true, true, false);
  if (err != NoErrorValue) return TFormulaValue(err);
  if (BothAddresses(first, last)) {
    if (first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet)
      return TFormulaValue(Err::ErrRef);
    if (!info.IsArrayFormula) return TFormulaValue(Err::ErrValue);
    if (first.Xls == nullptr) return TFormulaValue(Err::ErrRef);
    const int32_t r1 = std::min(first.Row, last.Row), r2 = std::max(first.Row, last.Row);
    const int32_t c1 = std::min(first.Col, last.Col), c2 = std::max(first.Col, last.Col);
    const int64_t rows = int64_t{r2} - r1 + 1, cols = int64_t{c2} - c1 + 1;
    if (rows * cols > MaxArrayCells) return TFormulaValue(Err::ErrNum);
    TFormulaValue r = TFormulaValue::Create(static_cast<int32_t>(cols), static_cast<int32_t>(rows));
    for (int32_t row = r1; row <= r2; ++row)
      for (int32_t col = c1; col <= c2; ++col) {
        r.SetItems(col - c1, row - r1,
                   BookOf(first)->GetCellValueAndRecalc(first.Sheet, row, col, -1, calcState, calcStack)
                       .ToSingleFormulaValue());
        if (calcState.Aborted) return TFormulaValue(Err::ErrNA);
      }
    return UnPack(r);
  }
  if (array != nullptr) {
    const int32_t rows = static_cast<int32_t>(array->size());
    const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*array)[0].size());
    TFormulaValue r = TFormulaValue::Create(cols, rows);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) r.SetItems(j, i, (*array)[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    return UnPack(r);
  }
  return TFormulaValue(Err::ErrRef);
}

// --------------------------------------------------------------- HYPERLINK

TFormulaValue THyperlinkToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  TFormulaValue name;
  if (FArgCount >= 2) {
    name = list.EvaluateToken(info, calcState, calcStack);
    if (name.IsError()) {
      list.Flush();
      return name;
    }
  }
  const TFormulaValue link = list.EvaluateToken(info, calcState, calcStack);
  if (link.IsError()) return link;
  return FArgCount >= 2 ? name : link;
}

}  // namespace dedodiv
