#pragma once
// The names the workbook API uses for charts. The chart model (the chart
// object a caller works with, its kinds and styles) is not part of this
// library yet; these declarations let the workbook's chart operations be
// named now and refuse clearly until it comes.

#include <cstdint>

namespace dedodiv {

// A chart of a sheet as the caller sees it.
class IExcelChart;
// The kind of chart AddChart makes.
enum class TChartType : int32_t;
// A chart's built-in style: its number and whether it is one of the
// extended styles (numbered from 100 on in a chart part).
struct TChartStyle {
  int32_t Id = 0;
  bool IsExtended = false;
};

}  // namespace dedodiv
