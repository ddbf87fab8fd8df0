// The evaluation context records: construction, shallow copies and the
// resetting of a calculation state between uses.

#include "spreadsheet/formula/eval_context.h"

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/lambda_let.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

TWorkbookInfo::TWorkbookInfo(TFormulaWorkbook* xls, int32_t sheetIndexBase1, int32_t row, int32_t col,
                             int32_t rowCount, int32_t colCount, int32_t rowOfs, int32_t colOfs,
                             bool isArrayFormula)
    : SheetIndexBase1(sheetIndexBase1), Row(row), Col(col), RowCount(rowCount), ColCount(colCount),
      RowOfs(rowOfs), ColOfs(colOfs), IsArrayFormula(isArrayFormula), EnteredAsArray(isArrayFormula) {
  SetXls(xls);
}

void TWorkbookInfo::SetXls(TFormulaWorkbook* xls) {
  Xls = xls;
  Dates1904 = xls != nullptr && xls->Get_OptionsDates1904();
}

void TWorkbookInfo::AddUnsupported(TUnsupportedFormulaErrorType kind, const UString& text) const {
  if (Xls != nullptr) Xls->AddUnsupported(kind, text);
}

TCalcState::TCalcState() : LambdaParameters(std::make_unique<TLambdaFrames>()) {}

TCalcState::~TCalcState() = default;

std::unique_ptr<TCalcState> TCalcState::Clone() const {
  auto result = std::make_unique<TCalcState>();
  result->IgnoreHidden = IgnoreHidden;
  result->IgnoreFiltered = IgnoreFiltered;
  result->IgnoreErrors = IgnoreErrors;
  result->InSubTotal = InSubTotal;
  result->Aborted = Aborted;
  result->WhatIfRow = WhatIfRow;
  result->WhatIfCol = WhatIfCol;
  result->WhatIfSheet = WhatIfSheet;
  result->TableRowCell = TableRowCell;
  result->TableColCell = TableColCell;
  result->TableRowValue = TableRowValue;
  result->TableColValue = TableColValue;
  return result;
}

void TCalcState::Clear() {
  IgnoreHidden = IgnoreFiltered = IgnoreErrors = InSubTotal = Aborted = false;
  WhatIfRow = WhatIfCol = WhatIfSheet = 0;
  TableRowCell.Clear();
  TableColCell.Clear();
  // Cleared before every formula a level calculates: the values, seldom
  // set, are only made again when they hold something.
  if (!TableRowValue.IsEmpty()) TableRowValue = TCellValue();
  if (!TableColValue.IsEmpty()) TableColValue = TCellValue();
  HasCircularRefs = AllowIndirectArrays = TAddressResult = false;
  LambdaParameters->Clear();
}

}  // namespace dedodiv
