// Sizes of a sheet and the values of its cells through the workbook object.
//
// Every write checks the connection, the row, the column (and the sheet),
// refuses a sheet that holds no cells (a chart sheet), a text longer than a
// cell can hold and a table header that would name two columns alike, with
// the cell's address, before anything changes; text in a table's header
// cell renames the column. The value is stored first and the workbook then
// marked for recalculation, so a recalculation started by that mark sees
// the new value.

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

int32_t DAziZada::Get_RowCount() {
  CheckConnected();
  return ActiveSheetObject().Cells->Count();
}

int32_t DAziZada::Get_ColCount() {
  CheckConnected();
  return GetColCount(FActiveSheet, true);
}

int32_t DAziZada::GetColCount(int32_t sheet, bool includeFormattedColumns) const {
  const TSheet& s = FWorkbook->Sheets().Item(sheet - 1);
  const int32_t cells = s.Cells->ColCount();
  if (!includeFormattedColumns || !s.Columns) return cells;
  return std::max(cells, s.Columns->ColCount());
}

TCellValue DAziZada::GetCellValue(int32_t row, int32_t col) {
  int32_t xf = -1;
  return GetCellValue(row, col, xf);
}

TCellValue DAziZada::GetCellValue(int32_t row, int32_t col, int32_t& xf) {
  CheckConnected();
  CheckRowAndCol(row, col);
  TCellValue value;
  ActiveSheetObject().Cells->GetValue(row - 1, col - 1, -1, value, xf);
  return value;
}

TCellValue DAziZada::GetCellValue(int32_t sheet, int32_t row, int32_t col, int32_t& xf) {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  TCellValue value;
  SheetObject(sheet).Cells->GetValue(row - 1, col - 1, -1, value, xf);
  return value;
}

TCellValue DAziZada::GetCellValueIndexed(int32_t sheet, int32_t row, int32_t colIndex, int32_t& xf) {
  CheckConnected();
  CheckRow(row);
  if (colIndex < 1) TZozMessages::ThrowException(TZozErr::ErrInvalidColumn, {colIndex});
  CheckSheet(sheet);
  TCellValue value;
  SheetObject(sheet).Cells->GetValue(row - 1, colIndex - 1, colIndex - 1, value, xf);
  return value;
}

void DAziZada::CheckCellWrite(int32_t sheet, int32_t row, int32_t col, const TCellValue* value) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  if (sheet != FActiveSheet) CheckSheet(sheet);
  // A chart sheet, or a sheet kept as read, has no cells that a file keeps:
  // a value written there would be gone from every copy.
  const TSheetType kind = GetSheetType(sheet);
  if (kind == TSheetType::Chart || kind == TSheetType::Other) {
    const UString cell = TCellAddress::Create(GetSheetName(sheet), row, col, false, false).CellRef();
    const char16_t* what = kind == TSheetType::Chart ? u"is a chart sheet, which holds no cells"
                                                     : u"is kept as it was read and holds no cells";
    throw EDedoDivException(StringFormatInvariant(u"The sheet \"{0}\" {1}: nothing can be written into {2}.",
                                                  {GetSheetName(sheet), UString(what), cell}));
  }
  if (value && value->IsString()) {
    const size_t length = value->AsString().ToString().size();
    if (length > size_t(TSST::MaxStringLength)) {
      const UString cell = TCellAddress::Create(GetSheetName(sheet), row, col, false, false).CellRef();
      throw EDedoDivException(StringFormatInvariant(u"The text for cell {0} has {1} characters; a cell holds at most {2}.",
                                                    {cell, int64_t(length), TSST::MaxStringLength}));
    }
  }
}

void DAziZada::StoreValue(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  CheckCellWrite(sheet, row, col, &value);
  TCellList& cells = *SheetObject(sheet).Cells;
  // A cell of an array formula or data table of more than one cell takes
  // only a formula of the same span (the block entered again); anything
  // else would change part of it, which is refused as a structural edit is.
  // (A dynamic array's result spills over the cells it needs and gives way.)
  if (const TFormulaRecord* old = cells.FormulaAt(row - 1, col - 1)) {
    const TFormulaSpan span = old->GetSpan(&cells);
    TArrayRecord* array = nullptr;
    int32_t firstRow = 0, firstCol = 0, rows = 0, cols = 0;
    const TFormulaRecord* anchor = old->HasArrayFormula(&cells, array, firstRow, firstCol, rows, cols)
                                       ? cells.FormulaAt(firstRow, firstCol)
                                       : old;
    if (!span.Get_IsOneCell() && !(anchor && anchor->IsDynamicArray())) {
      const bool sameSpan = value.IsFormula() && value.AsFormula().Span.RowSpan() == span.RowSpan() &&
                            value.AsFormula().Span.ColSpan() == span.ColSpan();
      if (!sameSpan)
        XlsMessages::ThrowException(old->Get_IsTableFormula() ? TXlsErr::ErrCantMovePartOfTable
                                                              : TXlsErr::ErrCantMovePartOfArrayFormula);
    }
  }
  // Text written into a table's header cell renames its column, checked
  // before the cell changes.
  TXlsxTableColumn* renamed = nullptr;
  if (const TXlsxTableList* tables = SheetObject(sheet).XlsxTables.get(); tables && value.IsString())
    if (const TXlsxTable* table = tables->FindTable(row - 1, col - 1); table && table->R1 == row - 1)
      renamed = table->ColumnRenamedByHeader(col - 1, value.ToSimpleString());
  {
    // A formula is read on its own sheet (its local names, the table at
    // its cell), whichever sheet is active.
    struct TOwnSheet {
      int32_t& Active;
      const int32_t Saved;
      ~TOwnSheet() { Active = Saved; }
    } ownSheet{FActiveSheet, FActiveSheet};
    FActiveSheet = sheet;
    cells.SetValueWithArrays(row - 1, col - 1, value, xf);
  }
  if (renamed) {
    renamed->Name = value.ToSimpleString();
    renamed->HeaderAsReadKind = -1;
    renamed->HeaderAsReadText.clear();
  }
  Set_NeedsRecalc(true);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, const UString& text, int32_t formatIndex) {
  StoreValue(FActiveSheet, row, col, TCellValue(text), formatIndex);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, const char16_t* text, int32_t xf) {
  StoreValue(FActiveSheet, row, col, TCellValue(UString(text)), xf);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  StoreValue(FActiveSheet, row, col, value, xf);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, const TRichString& value, int32_t xf) {
  StoreValue(FActiveSheet, row, col, TCellValue(value), xf);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, double value, int32_t xf) {
  StoreValue(FActiveSheet, row, col, TCellValue(value), xf);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, int32_t value, int32_t xf) {
  StoreValue(FActiveSheet, row, col, TCellValue(double(value)), xf);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, int64_t value, int32_t xf) {
  StoreValue(FActiveSheet, row, col, TCellValue(double(value)), xf);
}

void DAziZada::SetCellValue(int32_t row, int32_t col, float value, int32_t xf) {
  StoreValue(FActiveSheet, row, col, TCellValue(double(value)), xf);
}

void DAziZada::SetCellValueDateTime(int32_t row, int32_t col, double dateTime, int32_t xf) {
  CheckConnected();
  // Stored whether or not the date lies in the workbook's date range.
  double serial = 0;
  TZozDateTime::TryToOADate(dateTime, Get_OptionsDates1904(), serial);
  StoreValue(FActiveSheet, row, col, TCellValue(serial), xf);
}

void DAziZada::SetCellValue(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf) {
  StoreValue(sheet, row, col, value, xf);
}

void DAziZada::SetCellValue(int32_t sheet, int32_t row, int32_t col, const UString& value, int32_t xf) {
  StoreValue(sheet, row, col, TCellValue(value), xf);
}

void DAziZada::SetCellValue(int32_t sheet, int32_t row, int32_t col, double value, int32_t xf) {
  StoreValue(sheet, row, col, TCellValue(value), xf);
}

void DAziZada::SetCellValue(int32_t sheet, int32_t row, int32_t col, int32_t value, int32_t xf) {
  StoreValue(sheet, row, col, TCellValue(double(value)), xf);
}

}  // namespace dedodiv
