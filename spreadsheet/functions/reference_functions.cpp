// One reference resolved for an aggregate, as INDIRECT and the array-of-
// references mode of the range frame need it.

#include "spreadsheet/functions/reference_functions.h"

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

TFormulaValue TIndirectToken::CalcOneIndirect(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                              TCalcStack calcStack, const TFormulaValue& reference) {
  if (reference.IsError()) return reference;
  TAddress first = NullAddress(), last = NullAddress();
  const TZozFormulaErrorValue err = GetRange(reference, first, last, TZozFormulaErrorValue::ErrRef);
  if (err != NoErrorValue) return TFormulaValue(err);
  if (first.Xls != last.Xls || first.BookName != last.BookName) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  std::unique_ptr<TWorkbookInfo> inBook = info.ShallowClone();
  if (first.Xls != nullptr && first.Xls != info.Xls) inBook->SetXls(first.Xls);
  return aggregate.Agg(*inBook, first.BookName, first.Sheet, last.Sheet, first.Row, first.Col, last.Row, last.Col,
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

}  // namespace dedodiv
