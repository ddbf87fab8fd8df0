#pragma once
// Row heights and column widths of a workbook object's active sheet, as the
// anchor arithmetic asks for them (rows and columns from 1). Rows and
// columns outside the sheet answer with the sheet's defaults instead of
// raising, so a box that starts above row 1 can still be measured.

#include "spreadsheet/drawing/excel_metrics.h"

namespace dedodiv {

class DAziZada;

class TWorkbookRowColSize : public IRowColSize {
 public:
  explicit TWorkbookRowColSize(DAziZada& workbook) : FWorkbook(workbook) {}

  TZozFont GetDefaultFont() const override;
  TCachedFontWidth GetCachedFont0() const override { return FCachedFont0; }
  void SetCachedFont0(const TCachedFontWidth& value) override { FCachedFont0 = value; }
  bool ShowFormulaText() const override;
  double WidthCorrection() const override;
  double HeightCorrection() const override;
  int32_t ScreenScaling() const override;
  int32_t DefaultRowHeightVisual(bool hiddenIsZero) const override;
  bool IsEmptyRow(int32_t row) const override;
  int32_t GetRowHeight(int32_t row, bool hiddenIsZero) const override;
  int32_t GetColWidth(int32_t col, bool hiddenIsZero) const override;
  int32_t DefaultColWidth() const override;

 private:
  DAziZada& FWorkbook;
  TCachedFontWidth FCachedFont0;
};

}  // namespace dedodiv
