#pragma once
// A sheet's row heights and column widths for anchor tests: rows of 20
// pixels (300 twips) and columns of 56 pixels (2048 units of a 7-pixel zero
// digit) unless set otherwise; hidden rows and columns count as 0.

#include <map>
#include <set>

#include "spreadsheet/drawing/excel_metrics.h"

namespace dedodiv::testing_support {

class TRowColSizeStub : public IRowColSize {
 public:
  std::map<int32_t, int32_t> RowHeights;  // twips
  std::map<int32_t, int32_t> ColWidths;   // 1/256 of the zero digit
  std::set<int32_t> HiddenRows, HiddenCols;
  int32_t DefaultRowTwips = 300;
  int32_t DefaultColUnits = 2048;
  TCachedFontWidth Cache;

  TZozFont GetDefaultFont() const override {
    TZozFont f = TZozFont::Create();
    f.FName = u"Calibri";
    f.FSize20 = 220;
    return f;
  }
  TCachedFontWidth GetCachedFont0() const override { return Cache; }
  void SetCachedFont0(const TCachedFontWidth& v) override { Cache = v; }
  bool ShowFormulaText() const override { return false; }
  double WidthCorrection() const override { return 1; }
  double HeightCorrection() const override { return 1; }
  int32_t ScreenScaling() const override { return 100; }
  int32_t DefaultRowHeightVisual(bool) const override { return DefaultRowTwips; }
  bool IsEmptyRow(int32_t row) const override { return !RowHeights.count(row) && !HiddenRows.count(row); }
  int32_t GetRowHeight(int32_t row, bool hiddenIsZero) const override {
    if (hiddenIsZero && HiddenRows.count(row)) return 0;
    auto it = RowHeights.find(row);
    return it == RowHeights.end() ? DefaultRowTwips : it->second;
  }
  int32_t GetColWidth(int32_t col, bool hiddenIsZero) const override {
    if (hiddenIsZero && HiddenCols.count(col)) return 0;
    auto it = ColWidths.find(col);
    return it == ColWidths.end() ? DefaultColUnits : it->second;
  }
  int32_t DefaultColWidth() const override { return DefaultColUnits; }
};

}  // namespace dedodiv::testing_support
