// One reference resolved for an aggregate, as INDIRECT and the array-of-
// references mode of the range frame need it.

#include "spreadsheet/functions/reference_functions.h"

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"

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

}  // namespace dedodiv
