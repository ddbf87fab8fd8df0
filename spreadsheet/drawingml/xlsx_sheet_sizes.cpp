// Row heights and column widths of the sheet a drawing part belongs to.

#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"

namespace dedodiv {

namespace {

bool InsideSheetRows(int32_t row) { return row >= 1 && row <= TZozConsts::Max_Rows() + 1; }
bool InsideSheetCols(int32_t col) { return col >= 1 && col <= TZozConsts::Max_Columns() + 1; }

}  // namespace

TDrawingSheetSizes::TDrawingSheetSizes(TDrawingWorkbook* workbook, const TSheet& sheet)
    : FWorkbook(workbook), FBase(workbook ? workbook->Get_RowColSize() : nullptr), FSheet(sheet) {}

TZozFont TDrawingSheetSizes::GetDefaultFont() const {
  if (FBase) return FBase->GetDefaultFont();
  return FWorkbook ? FWorkbook->GetFont(0) : TZozFont();
}

double TDrawingSheetSizes::WidthCorrection() const { return FBase ? FBase->WidthCorrection() : 1.0; }
double TDrawingSheetSizes::HeightCorrection() const { return FBase ? FBase->HeightCorrection() : 1.0; }
int32_t TDrawingSheetSizes::ScreenScaling() const { return FBase ? FBase->ScreenScaling() : 100; }

int32_t TDrawingSheetSizes::DefaultRowHeightVisual(bool) const { return FSheet.VisualDefRowHeight(false); }

bool TDrawingSheetSizes::IsEmptyRow(int32_t row) const {
  return !InsideSheetRows(row) || !FSheet.Cells || !FSheet.Cells->HasRow(row - 1);
}

int32_t TDrawingSheetSizes::GetRowHeight(int32_t row, bool hiddenIsZero) const {
  if (!InsideSheetRows(row)) return DefaultRowHeightVisual(false);
  // Reading the sizes changes nothing of the sheet.
  return const_cast<TSheet&>(FSheet).RowColProps().GetRowHeight(row - 1, hiddenIsZero);
}

int32_t TDrawingSheetSizes::GetColWidth(int32_t col, bool hiddenIsZero) const {
  if (!InsideSheetCols(col)) return DefaultColWidth();
  return const_cast<TSheet&>(FSheet).RowColProps().GetColWidth(col - 1, hiddenIsZero);
}

int32_t TDrawingSheetSizes::DefaultColWidth() const {
  return FSheet.Columns ? FSheet.Columns->Get_DefColWidth() : 2048;
}

}  // namespace dedodiv
