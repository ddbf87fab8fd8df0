// The matcher, its two actions and the walk over a range used by
// DAziZada::Find and DAziZada::Replace. Everything here goes through the
// workbook object's public operations, rows and columns from 1.

#include "spreadsheet/api/search_replace.h"

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/number_format.h"
#include "spreadsheet/values/unsupported_formula.h"

namespace dedodiv {

TSearchOrReplace::TSearchOrReplace(const TCellValue& searchItem, bool caseInsensitive, bool searchInFormulas,
                                   bool wholeCellContents, bool dates1904)
    : FStringComparison(caseInsensitive ? StringComparison::CurrentCultureIgnoreCase
                                        : StringComparison::CurrentCulture),
      FCaseInsensitive(caseInsensitive),
      FSearchInFormulas(searchInFormulas),
      FWholeCellContents(wholeCellContents),
      SearchItem(TExcelTypes::ConvertToAllowedObject(searchItem, dates1904)),
      SearchItemIsDate(searchItem.IsDateTime()),
      SearchItemOrig(searchItem),
      Dates1904(dates1904) {
  if (searchItem.IsString()) SearchStr = searchItem.AsString().Value();
  if (!SearchItem.IsEmpty()) SearchToStr = SearchItem.ToSimpleString();
  UpperSearchItem = ToUpper(SearchToStr, CultureInfo::CurrentCulture);
}

bool TSearchOrReplace::CellShowsDates(DAziZada& xls, int32_t row, int32_t col) {
  const int32_t xf = xls.GetCellFormat(row, col);
  return TZozNumberFormat::HasDateOrTime(xls.GetFormatString(std::max(xf, 0)));
}

bool TSearchOrReplace::Go(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col) {
  TCellValue compared = value;
  if (FSearchInFormulas && value.IsFormula()) {
    const TFormula formula = value.AsFormula();
    if (!formula.Span.IsTopLeft()) return false;
    compared = TCellValue(formula.Text());
  }
  // The empty item finds the empty cells and nothing else.
  if (SearchItem.IsEmpty()) return compared.IsEmpty() && OnFound(xls, value, row, col, false);
  if (compared.IsEmpty()) return false;

  if (SearchItem.IsString()) {
    if (compared.IsString() && String_Equals(compared.AsString().Value(), SearchStr, FStringComparison))
      return OnFound(xls, value, row, col, false);
  } else if (compared == SearchItem &&
             (!compared.IsNumber() || CellShowsDates(xls, row, col) == SearchItemIsDate)) {
    return OnFound(xls, value, row, col, false);
  }
  if (FWholeCellContents) return false;

  const UString text = compared.ToSimpleString();
  const UString& searched = FCaseInsensitive ? UpperSearchItem : SearchToStr;
  if (IndexOf0(text, searched, FStringComparison) < 0) return false;
  return OnFound(xls, value, row, col, !String_Equals(text, searched, FStringComparison));
}

bool TSearch::Go(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col) {
  Cell = TCellAddress();
  return TSearchOrReplace::Go(xls, value, row, col);
}

bool TSearch::OnFound(DAziZada&, const TCellValue&, int32_t row, int32_t col, bool) {
  Cell = TCellAddress::Create(row, col);
  return true;
}

TReplace::TReplace(const TCellValue& searchItem, const TCellValue& replaceItem, bool caseInsensitive,
                   bool searchInFormulas, bool wholeCellContents, bool dates1904, TReplaceActionHandler replaceAction)
    : TSearchOrReplace(searchItem, caseInsensitive, searchInFormulas, wholeCellContents, dates1904),
      ReplaceItem(replaceItem.IsDateTime() ? replaceItem : TExcelTypes::ConvertToAllowedObject(replaceItem, dates1904)),
      NewValue(replaceItem.ToString()),
      ReplaceAction(std::move(replaceAction)) {}

bool TReplace::IsDateTime(DAziZada& xls, int32_t row, int32_t col, const TCellValue& newValue) {
  return newValue.IsDateTime() && CellShowsDates(xls, row, col);
}

bool TReplace::OnFound(DAziZada& xls, const TCellValue& oldValue, int32_t row, int32_t col, bool partialMatch) {
  int32_t xf = xls.GetCellFormat(row, col);
  if ((oldValue.IsFormula() && !FSearchInFormulas) || oldValue.IsEmpty()) return false;

  const bool direct = (oldValue.IsBoolean() && ReplaceItem.IsBoolean()) ||
                      (oldValue.IsNumber() && ReplaceItem.IsNumber()) || IsDateTime(xls, row, col, ReplaceItem);
  if (!partialMatch && direct) {
    DoReplaceAction(xls, row, col, xf, TExcelTypes::ConvertToAllowedObject(ReplaceItem, Dates1904));
    return false;
  }

  TRichString newText = NewValue;
  if (partialMatch) {
    TRichString oldText;
    if (oldValue.IsString())
      oldText = oldValue.AsString();
    else if (oldValue.IsFormula())
      oldText = TRichString(oldValue.AsFormula().Text());
    else
      oldText = oldValue.ToString();
    newText = oldText.Replace(SearchToStr, NewValue.Value(), FCaseInsensitive);
  }

  TCellValue newCell;
  const UString& plain = newText.Value();
  if (!plain.empty() && plain[0] == u'=') {
    const TFormulaSpan span = oldValue.IsFormula() ? oldValue.AsFormula().Span : TFormulaSpan::Create();
    newCell = TCellValue(TFormula::Create(plain, TSingleFormulaValue(), span));
  } else {
    if (oldValue.IsFormula() && !oldValue.AsFormula().Span.IsOneCell()) return false;
    newCell = xls.ConvertString(newText, xf, {});
  }
  DoReplaceAction(xls, row, col, xf, newCell);
  return false;
}

void TReplace::DoReplaceAction(DAziZada& xls, int32_t row, int32_t col, int32_t xf, const TCellValue& value) {
  ++ReplaceCount;
  if (!ReplaceAction) {
    xls.SetCellValue(row, col, value, xf);
    return;
  }
  TReplaceAction action(row, col, ReplaceCount, xf, value);
  ReplaceAction(action);
  if (!action.SkipReplacement) xls.SetCellValue(row, col, action.Get_CellValue(), action.Get_XF());
}

void TSearchAndReplace::Search(DAziZada& xls, const TXlsCellRange& range, const TCellAddress& start, bool byRows,
                               TSearchOrReplace& action) {
  const TXlsCellRange bounds =
      range.HasValue ? range : TXlsCellRange::Create(1, 1, xls.RowCount(), xls.Get_ColCountOnlyData());
  int32_t startRow = bounds.Top;
  int32_t startCol = bounds.Left;
  if (start.HasValue()) {
    startRow = start.Row();
    startCol = start.Col();
    if (byRows) {
      if (++startRow > bounds.Bottom) startRow = bounds.Top, ++startCol;
    } else {
      if (++startCol > bounds.Right) startCol = bounds.Left, ++startRow;
    }
  }
  const bool found = byRows ? SearchByRows(xls, bounds, startRow, startCol, action)
                            : SearchByCols(xls, bounds, startRow, startCol, action);
  if (!found) action.Clear();
}

bool TSearchAndReplace::SearchByRows(DAziZada& xls, const TXlsCellRange& bounds, int32_t startRow, int32_t startCol,
                                     TSearchOrReplace& action) {
  const int32_t lastRow = std::min(bounds.Bottom, xls.RowCount());
  // The last used column of the rows seen in the first two columns: past it
  // every later column is empty, so the walk stops there.
  int32_t lastUsedCol = 0;
  for (int32_t col = startCol; col <= bounds.Right; ++col) {
    const bool measuring = col - startCol < 2;
    if (!measuring && col > lastUsedCol) break;
    for (int32_t row = col == startCol ? startRow : bounds.Top; row <= lastRow; ++row) {
      if (measuring) {
        const int32_t cells = xls.ColCountInRow(row);
        if (cells > 0) lastUsedCol = std::max(lastUsedCol, xls.ColFromIndex(row, cells));
      }
      if (action.Go(xls, xls.GetCellValue(row, col), row, col)) return true;
    }
  }
  return false;
}

bool TSearchAndReplace::SearchByCols(DAziZada& xls, const TXlsCellRange& bounds, int32_t startRow, int32_t startCol,
                                     TSearchOrReplace& action) {
  const int32_t lastRow = std::min(bounds.Bottom, xls.RowCount());
  const int32_t sheet = xls.Get_ActiveSheet();
  for (int32_t row = startRow; row <= lastRow; ++row) {
    int32_t fromCol = row == startRow ? startCol : bounds.Left;
    // Positions are found afresh from the column after each cell, so a
    // replacement that removes or adds a cell does not upset the walk.
    while (fromCol <= bounds.Right) {
      const int32_t index = xls.ColToIndex(row, fromCol);
      if (index < 1 || index > xls.ColCountInRow(row)) break;
      const int32_t col = xls.ColFromIndex(row, index);
      if (col > bounds.Right) break;
      if (col >= bounds.Left) {
        int32_t xf = -1;
        if (action.Go(xls, xls.GetCellValueIndexed(sheet, row, index, xf), row, col)) return true;
      }
      fromCol = col + 1;
    }
  }
  return false;
}

}  // namespace dedodiv
