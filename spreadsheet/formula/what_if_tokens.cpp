// Evaluation of the what-if table tokens. A result cell of a data table is
// calculated by recalculating the table's formula cell under a copy of the
// calculation state that substitutes the result cell's input values for the
// input cells; the caller's state never sees the substitution.

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

TOne3DCellRef InputCell(const TCellAddress& input, int32_t sheet) {
  if (!input.HasValue()) return TOne3DCellRef();
  return TOne3DCellRef{sheet, input.Row(), input.Col()};
}

}  // namespace

TFormulaValue TTableToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                    TCalcStack calcStack) {
  std::unique_ptr<TCalcState> whatIf = calcState.Clone();
  whatIf->WhatIfRow = info.Row + 1;
  whatIf->WhatIfCol = info.Col + 1;
  whatIf->WhatIfSheet = info.SheetIndexBase1;
  if (info.Xls == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrNA);

  TCellAddress rowInput;
  TCellAddress colInput;
  const TXlsCellRange range = info.Xls->GetWhatIfTable(info.SheetIndexBase1, Row + 1, Col + 1, rowInput, colInput);
  if (!range.HasValue) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  const int32_t sheet = info.SheetIndexBase1;
  whatIf->TableRowCell = InputCell(rowInput, sheet);
  whatIf->TableColCell = InputCell(colInput, sheet);
  if (range.Top <= 0) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  const int32_t r0 = range.Top - 1;
  const int32_t c0 = range.Left - 1;

  int32_t formulaCol = info.Col + 1;
  whatIf->TableRowValue = TCellValue();
  if (rowInput.HasValue()) {
    whatIf->TableRowValue = info.Xls->GetCellValueAndRecalc(sheet, r0, info.Col + 1, -1, calcState, calcStack);
    formulaCol = c0;
  }
  int32_t formulaRow = info.Row + 1;
  whatIf->TableColValue = TCellValue();
  if (colInput.HasValue()) {
    whatIf->TableColValue = info.Xls->GetCellValueAndRecalc(sheet, info.Row + 1, c0, -1, calcState, calcStack);
    formulaRow = r0;
  }
  // The formula's work under the substitution weighs on the recalculation's
  // budget more than the same work elsewhere.
  const TRecalcWork::TWeigh weigh(TRecalcWork::TableWeight);
  return info.Xls->GetCellValueAndRecalc(sheet, formulaRow, formulaCol, -1, *whatIf, calcStack).ToFormulaValue();
}

bool TTableToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  const auto* t = static_cast<const TTableToken*>(other);
  return t->Row == Row && t->Col == Col;
}

TFormulaValue TTableObjToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&,
                                       TCalcStack) {
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

bool TTableObjToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  const auto* t = static_cast<const TTableObjToken*>(other);
  return t->Row == Row && t->Col == Col;
}

}  // namespace dedodiv
