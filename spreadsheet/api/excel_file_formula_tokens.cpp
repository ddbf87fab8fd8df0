// Formulas handed to host programs as public token lists and taken back
// from them. A list is converted whole before anything changes, so a list
// that makes no formula leaves the cell as it was; conversion may still
// have added the extern-sheet entries and add-in names it needed.

#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/public_tokens.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_tree_converter.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/cell_list_tokens.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"

namespace dedodiv {

namespace {

char16_t OpenArray() { return TFormulaMessages::TokenChar(TFormulaToken::fmOpenArray); }
char16_t CloseArray() { return TFormulaMessages::TokenChar(TFormulaToken::fmCloseArray); }

// The span of an array list anchored at the 1-based cell must lie inside
// the sheet.
void CheckArraySpan(const TFormulaSpan& span, int32_t row, int32_t col) {
  const int32_t maxRows = TZozConsts::Max_Rows() + 2 - row;
  const int32_t maxCols = TZozConsts::Max_Columns() + 2 - col;
  if (span.RowSpan() < 1 || span.RowSpan() > maxRows)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {UString(u"RowSpan"), span.RowSpan(), 1, maxRows});
  if (span.ColSpan() < 1 || span.ColSpan() > maxCols)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {UString(u"ColSpan"), span.ColSpan(), 1, maxCols});
}

}  // namespace

std::shared_ptr<ITokenList> DAziZada::GetFormulaTokens(int32_t sheet, int32_t row, int32_t col) {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  return TCellListTokens::GetTokens(*SheetObject(sheet).Cells, *this, row - 1, col - 1);
}

void DAziZada::SetFormulaTokens(int32_t sheet, int32_t row, int32_t col, const ITokenList& tokens) {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  const bool isArray = tokens.Get_IsArrayFormula();
  const TFormulaSpan span = tokens.Get_Span();
  // Only the top-left cell of an array takes it; the others are its part.
  if (isArray && !span.IsTopLeft()) return;
  if (isArray) CheckArraySpan(span, row, col);
  std::unique_ptr<TParsedTokenList> parsed = TFormulaConverterTokenToInternal::Convert(*this, tokens, sheet);
  TCellList& cells = *SheetObject(sheet).Cells;
  if (isArray)
    cells.AddArrayFmlaFromTokens(row - 1, col - 1, std::move(parsed), span, -1);
  else
    TCellListTokens::SetFormulaTokens(cells, row - 1, col - 1, std::move(parsed), -1);
  Set_NeedsRecalc(true);
}

std::shared_ptr<ITokenList> DAziZada::GetTokens(int32_t sheet, const UString& formulaText) {
  CheckConnected();
  CheckSheet(sheet);
  // Array formula text parses as its inside; no cell gives it a span, so
  // the conversion refuses it.
  UString text = formulaText;
  const bool isArray = text.size() > 1 && text.front() == OpenArray();
  if (isArray) {
    text.erase(0, 1);
    if (!text.empty() && text.back() == CloseArray()) text.pop_back();
  }
  TFormulaConvertTextToInternal parser(this, sheet, true, text, true);
  parser.Parse();
  std::unique_ptr<TParsedTokenList> parsed = parser.GetTokens();
  if (!parsed) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const TFormulaConverterInternalToToken::TArrayLocator noArrays = [](int32_t, int32_t) -> TParsedTokenList* {
    XlsMessages::ThrowException(TXlsErr::ErrThisOverloadDoesntSupportArrays);
  };
  const TFormulaConverterInternalToToken::TSpanGetter noSpan = []() -> TFormulaSpan {
    XlsMessages::ThrowException(TXlsErr::ErrThisOverloadDoesntSupportArrays);
  };
  const TWorkbookPrintGlobals names(FWorkbook->Globals());
  return TFormulaConverterInternalToToken::Convert(*this, *parsed, isArray, noArrays, noSpan, &names);
}

UString DAziZada::SetTokens(int32_t sheet, int32_t row, int32_t col, const ITokenList& tokens) {
  // Tokens made from a public list never point into the cells; the sheet
  // only tells which local names need their sheet's name.
  CheckConnected();
  CheckRowAndCol(row, col);
  std::unique_ptr<TParsedTokenList> parsed = TFormulaConverterTokenToInternal::Convert(*this, tokens, sheet);
  TWorkbookPrintGlobals globals(FWorkbook->Globals());
  TWState state;
  state.FormulaReferenceStyle = Get_FormulaReferenceStyle();
  const UString text =
      TFormulaConvertInternalToText::AsString(*parsed, row - 1, col - 1, nullptr, &globals, -1, false, state);
  if (!tokens.Get_IsArrayFormula()) return text;
  return UString(1, OpenArray()) + text + UString(1, CloseArray());
}

}  // namespace dedodiv
