// The plot area, trendlines, error bars, 3-D view and walls of a chart.

#include "spreadsheet/chart/chart_plot_options.h"

namespace dedodiv {

bool TChartPlotAreaPosition::IsAutomatic() const {
  return FIsAutomatic || FRectangle.FWidthMode == TChartLayoutMode::Auto ||
         FRectangle.FHeightMode == TChartLayoutMode::Auto || FRectangle.FX2 == 0.0 || FRectangle.FY2 == 0.0;
}

IChartPlotArea TChartPlotArea::Clone() const {
  return TChartPlotArea_Create(FChartFrameOptions ? FChartFrameOptions->Clone() : nullptr, FPosition,
                               FLayoutAsExcel2003);
}

IChartPlotArea TChartPlotArea_Create(IChartFrameOptions frameOptions, const TChartPlotAreaPosition& position,
                                     bool layoutAsExcel2003) {
  return std::make_shared<TChartPlotArea>(std::move(frameOptions), position, layoutAsExcel2003);
}

IChartTrendline TChartTrendline_Create() { return std::make_shared<TChartTrendline>(); }

IChart3DOptions TChart3DOptions_Create(double xRotation, double yRotation, double heightPercent,
                                       double depthPercent, double perspective) {
  return std::make_shared<TChart3DOptions>(xRotation, yRotation, heightPercent, depthPercent, perspective);
}

}  // namespace dedodiv
