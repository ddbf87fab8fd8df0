#pragma once
// Registers how the points of chart links read the number format a cell
// shows with its conditional formats (chart/chart_shown_formats.h); the
// workbook object does so once.

namespace dedodiv {

void RegisterChartShownFormatReader();

}  // namespace dedodiv
