#include "spreadsheet/api/workbook_row_col_size.h"

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {

bool InsideRows(int32_t row) { return row >= 1 && row <= TZozConsts::Max_Rows() + 1; }
bool InsideCols(int32_t col) { return col >= 1 && col <= TZozConsts::Max_Columns() + 1; }

}  // namespace

TZozFont TWorkbookRowColSize::GetDefaultFont() const { return FWorkbook.GetFont(0); }
bool TWorkbookRowColSize::ShowFormulaText() const { return FWorkbook.Get_ShowFormulaText(); }
double TWorkbookRowColSize::WidthCorrection() const { return FWorkbook.Get_WidthCorrection(); }
double TWorkbookRowColSize::HeightCorrection() const { return FWorkbook.Get_HeightCorrection(); }
int32_t TWorkbookRowColSize::ScreenScaling() const { return FWorkbook.Get_ScreenScaling(); }

int32_t TWorkbookRowColSize::DefaultRowHeightVisual(bool) const { return FWorkbook.DefaultRowHeightVisual(false); }

bool TWorkbookRowColSize::IsEmptyRow(int32_t row) const { return !InsideRows(row) || FWorkbook.IsEmptyRow(row); }

int32_t TWorkbookRowColSize::GetRowHeight(int32_t row, bool hiddenIsZero) const {
  if (!InsideRows(row)) return DefaultRowHeightVisual(false);
  return FWorkbook.GetRowHeight(FWorkbook.Get_ActiveSheet(), row, hiddenIsZero);
}

int32_t TWorkbookRowColSize::GetColWidth(int32_t col, bool hiddenIsZero) const {
  if (!InsideCols(col)) return DefaultColWidth();
  return FWorkbook.GetColWidth(col, hiddenIsZero);
}

int32_t TWorkbookRowColSize::DefaultColWidth() const { return FWorkbook.Get_DefaultColWidth(); }

}  // namespace dedodiv
