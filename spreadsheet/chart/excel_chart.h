#pragma once
// The names the workbook API uses for charts: the chart object a caller
// works with (declared here, built with the chart API), the kinds of chart
// groups and the chart's built-in style.

#include <cstdint>

namespace dedodiv {

// A chart of a sheet as the caller sees it.
class IExcelChart;

// The kind of a chart group, and of the chart AddChart makes.
enum class TChartType : int32_t {
  Unknown = 0,
  Area = 1,
  Bar = 2,
  Line = 3,
  Pie = 4,
  Radar = 5,
  Scatter = 6,
  Surface = 7,
  Stock = 8,
  Bubble = 9
};

// A chart's built-in style: one number, 1 to 48 for the styles themselves
// and 101 to 148 for the same styles in the extended form newer files record
// beside the plain one. A new value holds 0 (no style read yet), which reads
// as style 2 like every number outside those ranges.
struct TChartStyle {
  int32_t FStyle = 0;

  // Keeps a number of the two ranges; any other becomes 2.
  static TChartStyle Create(int32_t style) {
    return TChartStyle{(style >= 1 && style <= 48) || (style >= 101 && style <= 148) ? style : 2};
  }
  // The style 1 to 48, whichever form holds it.
  int32_t Id() const {
    if (FStyle >= 1 && FStyle <= 48) return FStyle;
    if (FStyle >= 101 && FStyle <= 148) return FStyle - 100;
    return 2;
  }
  int32_t IdExtended() const { return FStyle; }
  bool IsExtended() const { return FStyle >= 100; }
};

}  // namespace dedodiv
