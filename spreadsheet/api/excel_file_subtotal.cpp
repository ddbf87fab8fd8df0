// Subtotals: the rows of a range grouped by one column's value, a SUBTOTAL
// row after each group and optionally a grand total, the detail outlined.
// A first row of column labels stays out of the groups and the totals.
// Built only from the workbook object's public operations, so every row
// inserted moves what the sheet holds below it like any insertion does.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

namespace {

UString Ref(int32_t row, int32_t col) { return TCellAddress::Create(row, col).Get_CellRef(); }

UString SubtotalFormula(int32_t aggFunction, int32_t firstRow, int32_t lastRow, int32_t col) {
  return u"=Subtotal(" + IntToString(aggFunction) + u", " + Ref(firstRow, col) + u":" +
         Ref(lastRow, col) + u")";
}

// Whether the first row of the area holds the column labels: text and
// nothing else, over a row that holds a value other than text under one of
// them.
bool FirstRowIsHeader(DAziZada& xls, const TXlsCellRange& area) {
  if (area.Bottom <= area.Top) return false;
  bool header = false;
  for (int32_t c = area.Left; c <= area.Right; ++c) {
    const TCellValue label = xls.GetCellValue(area.Top, c);
    if (label.IsEmpty()) continue;
    if (!label.IsString()) return false;
    const TCellValue below = xls.GetCellValue(area.Top + 1, c);
    if (!below.IsEmpty() && !below.IsString()) header = true;
  }
  return header;
}

}  // namespace

UString DAziZada::SubtotalDefaultEnglishString(int32_t aggFunction) {
  switch (aggFunction % 100) {
    case 1: return u"Average";
    case 2:
    case 3: return u"Count";
    case 4: return u"Max";
    case 5: return u"Min";
    case 6: return u"Product";
    case 7: return u"StdDev";
    case 8: return u"StdDevp";
    case 10: return u"Var";
    case 11: return u"Varp";
    default: return u"Total";
  }
}

TZozFormat DAziZada::GetSubtotalFormat(int32_t row, int32_t col, const TSubtotalFormatEvent& cellFormat,
                                       TZozFontStyleSet fontStyle) {
  TZozFormat format = GetCellVisibleFormatDef(row, col);
  format.Font.FStyle = format.Font.FStyle + fontStyle;
  if (cellFormat) format = cellFormat(format, GetCellValue(row, col));
  return format;
}

TZozFormat DAziZada::GetGrandtotalFormat(int32_t row, int32_t col, const TGrandTotalFormatEvent& cellFormat,
                                         TZozFontStyleSet fontStyle) {
  TZozFormat format = GetCellVisibleFormatDef(row, col);
  format.Font.FStyle = format.Font.FStyle + fontStyle;
  if (cellFormat) format = cellFormat(format);
  return format;
}

void DAziZada::Subtotal(const TXlsCellRange& range, int32_t atChangeInColumn, int32_t aggFunction,
                        std::span<const int32_t> subtotalColumns, const TSubtotalTextEvent& subtotalText,
                        const UString& grandtotalText, const TSubtotalFormatEvent& subTotalRowFormat,
                        const TSubtotalFormatEvent& subTotalCellTextFormat,
                        const TSubtotalFormatEvent& subTotalCellFormulaFormat,
                        const TGrandTotalFormatEvent& grandTotalRowFormat,
                        const TGrandTotalFormatEvent& grandTotalCellTextFormat,
                        const TGrandTotalFormatEvent& grandTotalCellFormulaFormat) {
  CheckConnected();
  const TXlsCellRange area = range.HasValue ? range : TXlsCellRange::Create(1, 1, RowCount(), ColCount());
  const int32_t top = FirstRowIsHeader(*this, area) ? area.Top + 1 : area.Top;
  const TZozFontStyleSet bold{TZozFontStyles::Bold};
  auto insertRow = [this](int32_t row) {
    InsertAndCopyRange(TXlsCellRange::Create(row, 1, row, 1), row, 1, 1, TZozInsertMode::ShiftRowDown,
                       TRangeCopyMode::None);
  };

  TCellValue lastVal = GetCellValue(top, atChangeInColumn);
  int32_t lastRow = top;
  int32_t r = top + 1;
  int32_t k = 0;  // subtotal rows inserted inside the range so far
  while (r <= area.Bottom + k + 1 && r <= RowCount() + 1) {
    const TCellValue v = GetCellValue(r, atChangeInColumn);
    if (v == lastVal && r <= area.Bottom + k) {
      ++r;
      continue;
    }
    // The group of rows lastRow..r-1 ends here.
    insertRow(r);
    if (r <= area.Bottom + k) ++k;
    if (subTotalRowFormat) {
      const TZozFormat rowFormat = subTotalRowFormat(GetFormat(GetRowFormat(r - 1)), GetCellValue(r - 1, atChangeInColumn));
      SetRowFormat(r, AddFormat(rowFormat), false);
    }
    for (int32_t c : subtotalColumns)
      SetCellValue(r, c, TCellValue(TFormula::Create(SubtotalFormula(aggFunction, lastRow, r - 1, c))),
                   AddFormat(GetSubtotalFormat(r - 1, c, subTotalCellFormulaFormat, TZozFontStyleSet())));
    UString label;
    TUIColor color;
    const TRichString shown = GetStringFromCell(FActiveSheet, r - 1, atChangeInColumn, color, true);
    if (subtotalText)
      label = subtotalText(r - 1, atChangeInColumn, GetCellValue(r - 1, atChangeInColumn), shown.Value());
    else
      label = shown.Value() + u" " + SubtotalDefaultEnglishString(aggFunction);
    SetCellValue(r, atChangeInColumn, label,
                 AddFormat(GetSubtotalFormat(r - 1, atChangeInColumn, subTotalCellTextFormat, bold)));
    SetRowOutlineLevel(lastRow, r - 1, 2);
    ++r;
    lastRow = r;
    lastVal = v;
    if (v.IsEmpty()) break;
  }

  if (r > top && !grandtotalText.empty()) {
    insertRow(r);
    if (grandTotalRowFormat) SetRowFormat(r, AddFormat(grandTotalRowFormat(GetFormat(GetRowFormat(r - 1)))), false);
    SetCellValue(r, atChangeInColumn, grandtotalText,
                 AddFormat(GetGrandtotalFormat(r - 1, atChangeInColumn, grandTotalCellTextFormat, bold)));
    for (int32_t c : subtotalColumns)
      SetCellValue(r, c, TCellValue(TFormula::Create(SubtotalFormula(aggFunction, top, r - 1, c))),
                   AddFormat(GetGrandtotalFormat(r - 1, c, grandTotalCellFormulaFormat, TZozFontStyleSet())));
    for (int32_t row = top; row < r; ++row)
      if (GetRowOutlineLevel(row) < 1) SetRowOutlineLevel(row, row, 1);
  }
}

}  // namespace dedodiv
