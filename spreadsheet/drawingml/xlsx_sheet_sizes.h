#pragma once
// The row heights and column widths of one sheet as the anchor arithmetic
// asks for them (rows and columns from 1), whichever sheet the workbook
// has active: a drawing part is read and written for its own sheet. The
// default font, the size corrections and the screen scaling come from the
// workbook's own sizes when it has them, else the neutral ones.

#include <memory>

#include "spreadsheet/drawing/excel_metrics.h"

namespace dedodiv {

class TDrawingWorkbook;
class TSheet;

class TDrawingSheetSizes : public IRowColSize {
 public:
  // Both borrowed; workbook may be null.
  TDrawingSheetSizes(TDrawingWorkbook* workbook, const TSheet& sheet);

  TZozFont GetDefaultFont() const override;
  TCachedFontWidth GetCachedFont0() const override { return FCachedFont0; }
  void SetCachedFont0(const TCachedFontWidth& value) override { FCachedFont0 = value; }
  bool ShowFormulaText() const override { return false; }
  double WidthCorrection() const override;
  double HeightCorrection() const override;
  int32_t ScreenScaling() const override;
  int32_t DefaultRowHeightVisual(bool hiddenIsZero) const override;
  bool IsEmptyRow(int32_t row) const override;
  int32_t GetRowHeight(int32_t row, bool hiddenIsZero) const override;
  int32_t GetColWidth(int32_t col, bool hiddenIsZero) const override;
  int32_t DefaultColWidth() const override;

 private:
  TDrawingWorkbook* FWorkbook;
  IRowColSize* FBase;
  const TSheet& FSheet;
  TCachedFontWidth FCachedFont0;
};

}  // namespace dedodiv
