// The sheet's autofilter operations. The range is read back from the hidden
// filter-range name every time rather than cached, so it is wherever the
// name list has moved it; the buttons are rebuilt from it.

#include <algorithm>
#include <cstdlib>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/sheet.h"

namespace dedodiv {

namespace {

void CheckCell(int32_t row, int32_t col) {
  if (row < 0 || row > TZozConsts::Max_Rows()) XlsMessages::ThrowException(TXlsErr::ErrInvalidRow, {row});
  if (col < 0 || col > TZozConsts::Max_Columns()) XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {col});
}

}  // namespace

bool TSheet::HasAutoFilter(IAutoFilterWorkbook& workbook, int32_t sheet, int32_t row, int32_t col) const {
  const TXlsCellRange range = GetAutoFilterRange(workbook, sheet);
  return !range.IsNull() && row >= range.Top && row <= range.Bottom && col >= range.Left && col <= range.Right;
}

TXlsCellRange TSheet::GetAutoFilterRange(IAutoFilterWorkbook& workbook, int32_t sheet) const {
  if (!HasAutoFilter()) return TXlsCellRange::Null();
  int32_t areaSheet = -1, row1 = -1, col1 = -1, row2 = -1, col2 = -1;
  const UString name = TXlsNamedRange::GetInternalName(TInternalNameRange::Filter_DataBase);
  if (!workbook.GetNameArea(sheet, name, areaSheet, row1, col1, row2, col2)) return TXlsCellRange::Null();
  if (row1 < 0 || col1 < 0 || row2 < 0 || col2 < 0) return TXlsCellRange::Null();
  return TXlsCellRange::Create(row1, col1, row2, col2);
}

std::vector<TXlsCellRange> TSheet::GetColumnsForAutoFilter(int32_t row, int32_t col1, int32_t col2) {
  std::vector<TXlsCellRange> spans;
  int32_t ci = col1;
  while (ci <= col2) {
    const TXlsCellRange bounds = CellMergedBounds(row, ci);
    if (bounds.Left == ci) spans.push_back(TXlsCellRange::Create(row, bounds.Left, row, bounds.Right));
    // A bounds that ends left of ci would never move on.
    ci = std::max(bounds.Right, ci) + 1;
  }
  return spans;
}

void TSheet::SetAutoFilter(IAutoFilterWorkbook& workbook, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                           int32_t col2) {
  CheckCell(row1, col1);
  CheckCell(row2, col2);
  const std::vector<TXlsCellRange> spans = GetColumnsForAutoFilter(row1, col1, col2);
  if (spans.empty()) {
    RemoveAutoFilter(workbook, sheet);
    return;
  }
  SortAndFilter->AutoFilter->AutoFilterInfo = std::abs(col2 - col1 + 1);
  workbook.RemoveAutoFilterDropDowns(sheet);
  for (const TXlsCellRange& span : spans) workbook.AddAutoFilterDropDown(sheet, row1, span.Left, span.Right);
  workbook.AddName(FilterDatabaseName(sheet, TXlsCellRange::Create(row1, col1, row2, col2)));
}

void TSheet::RemoveAutoFilter(IAutoFilterWorkbook& workbook, int32_t sheet) {
  SortAndFilter->AutoFilter->AutoFilterInfo = -1;
  SortAndFilter->AutoFilter->ClearCriteria();
  SortAndFilter->FilterMode = false;
  workbook.RemoveAutoFilterDropDowns(sheet);
}

void TSheet::AddNewAutoFilters(IAutoFilterWorkbook& workbook, int32_t sheet, int32_t row1, int32_t row2,
                               int32_t destCol1, int32_t destCol2, bool recreate) {
  const TXlsCellRange r = GetAutoFilterRange(workbook, sheet);
  if (r.IsNull() || r.Top < 0) {
    RemoveAutoFilter(workbook, sheet);
    return;
  }
  if (r.Left <= destCol2 && r.Right >= destCol1 && r.Top <= row2 && r.Top >= row1 && recreate)
    SetAutoFilter(workbook, sheet, r.Top, r.Left, r.Bottom, r.Right);
}

}  // namespace dedodiv
