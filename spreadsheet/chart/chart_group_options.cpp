// The options of each kind of chart group, and drop bars.

#include "spreadsheet/chart/chart_group_options.h"

namespace dedodiv {

namespace {

bool StackedModeIsStacked(TStackedMode mode) {
  return mode == TStackedMode::Stacked || mode == TStackedMode::Stacked100;
}

}  // namespace

std::unique_ptr<TChartDropBars> TChartDropBars::MemberwiseClone() const {
  return std::make_unique<TChartDropBars>(FDropLines, FHiLoLines, FUpBar ? FUpBar->MemberwiseClone() : nullptr,
                                          FDownBar ? FDownBar->MemberwiseClone() : nullptr);
}

bool TAreaLineChartOptions::IsStacked() const { return StackedModeIsStacked(FStackedMode); }

IChartOptions TAreaChartOptions::Clone() const {
  return TAreaChartOptions_Create(Get_AxisNumber(), Get_ChangeColorsOnEachSeries(), Get_ZOrder(), Get_StackedMode(),
                                  Get_HasShadow(), CloneSeriesOptions(), CloneDropBars(), CloneDefaultLabel());
}

IAreaChartOptions TAreaChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                           TStackedMode stackedMode, bool hasShadow,
                                           std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                           std::unique_ptr<TChartDropBars> dropBars, IDataLabel defaultLabel) {
  return std::make_shared<TAreaChartOptions>(axisNumber, changeColorsOnEachSeries, zOrder, stackedMode, hasShadow,
                                             std::move(seriesOptions), std::move(dropBars), std::move(defaultLabel));
}

IChartOptions TLineChartOptions::Clone() const {
  return TLineChartOptions_Create(Get_AxisNumber(), Get_ChangeColorsOnEachSeries(), Get_ZOrder(), Get_StackedMode(),
                                  Get_HasShadow(), CloneSeriesOptions(), CloneDropBars(), CloneDefaultLabel());
}

ILineChartOptions TLineChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                           TStackedMode stackedMode, bool hasShadow,
                                           std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                           std::unique_ptr<TChartDropBars> dropBars, IDataLabel defaultLabel) {
  return std::make_shared<TLineChartOptions>(axisNumber, changeColorsOnEachSeries, zOrder, stackedMode, hasShadow,
                                             std::move(seriesOptions), std::move(dropBars), std::move(defaultLabel));
}

bool TBarChartOptions::IsStacked() const { return StackedModeIsStacked(FStackedMode); }

IChartOptions TBarChartOptions::Clone() const {
  return TBarChartOptions_Create(Get_AxisNumber(), Get_ChangeColorsOnEachSeries(), Get_ZOrder(), FBarOverlap,
                                 FCategoriesGap, FHorizontal, FStackedMode, FHasShadow, CloneSeriesOptions(),
                                 CloneDefaultLabel(), FSeriesLines ? FSeriesLines->Clone() : nullptr);
}

IBarChartOptions TBarChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                         double barOverlap, double categoriesGap, bool horizontal,
                                         TStackedMode stackedMode, bool hasShadow,
                                         std::unique_ptr<TChartSeriesOptions> seriesOptions, IDataLabel defaultLabel,
                                         IChartLineOptions seriesLines) {
  return std::make_shared<TBarChartOptions>(axisNumber, changeColorsOnEachSeries, zOrder, barOverlap, categoriesGap,
                                            horizontal, stackedMode, hasShadow, std::move(seriesOptions),
                                            std::move(defaultLabel), std::move(seriesLines));
}

IChartOptions TPieChartOptions::Clone() const {
  return TPieChartOptions_Create(Get_AxisNumber(), Get_ChangeColorsOnEachSeries(), Get_ZOrder(), FFirstSliceAngle,
                                 FIsDoughnut, FDoughnutRadius, FHasShadow, CloneSeriesOptions(), CloneDefaultLabel());
}

IPieChartOptions TPieChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                         int32_t firstSliceAngle, bool isDoughnut, int32_t doughnutRadius,
                                         bool hasShadow, std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                         IDataLabel defaultLabel) {
  return std::make_shared<TPieChartOptions>(axisNumber, changeColorsOnEachSeries, zOrder, firstSliceAngle,
                                            isDoughnut, doughnutRadius, hasShadow, std::move(seriesOptions),
                                            std::move(defaultLabel));
}

IChartOptions TRadarChartOptions::Clone() const {
  auto result = TRadarChartOptions_Create(Get_AxisNumber(), Get_ChangeColorsOnEachSeries(), Get_ZOrder(),
                                          CloneSeriesOptions(), FRadarStyle);
  result->Set_DefaultLabel(CloneDefaultLabel());  // a caller may have given one after creation
  return result;
}

IRadarChartOptions TRadarChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                             std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                             TChartRadarStyle radarStyle) {
  return std::make_shared<TRadarChartOptions>(axisNumber, changeColorsOnEachSeries, zOrder, std::move(seriesOptions),
                                              radarStyle);
}

IChartOptions TScatterChartOptions::Clone() const {
  auto result = TScatterChartOptions_Create(Get_AxisNumber(), Get_ChangeColorsOnEachSeries(), Get_ZOrder(),
                                            CloneSeriesOptions(), FBubblePercentRatio, FBubbleSizeType,
                                            Get_ChartType() == TChartType::Bubble, FShowNegativeBubbles,
                                            FBubblesHaveShadow, CloneDefaultLabel());
  result->Set_IsBubbleChart(FIsBubbleChart);  // the chart type stays the one this was made with
  return result;
}

IScatterChartOptions TScatterChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                                 std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                                 int32_t bubblePercentRatio, TBubbleSizeType bubbleSizeType,
                                                 bool isBubbleChart, bool showNegativeBubbles, bool bubblesHaveShadow,
                                                 IDataLabel defaultLabel) {
  return std::make_shared<TScatterChartOptions>(axisNumber, changeColorsOnEachSeries, zOrder, std::move(seriesOptions),
                                                bubblePercentRatio, bubbleSizeType, isBubbleChart,
                                                showNegativeBubbles, bubblesHaveShadow, std::move(defaultLabel));
}

IChartOptions TUnknownChartOptions::Clone() const {
  auto result = TUnknownChartOptions_Create();
  result->Set_ChangeColorsOnEachSeries(Get_ChangeColorsOnEachSeries());
  result->Set_ZOrder(Get_ZOrder());
  result->Set_AxisNumber(Get_AxisNumber());
  result->Set_SeriesOptions(CloneSeriesOptions());
  result->Set_DefaultLabel(CloneDefaultLabel());
  return result;
}

IUnknownChartOptions TUnknownChartOptions_Create() { return std::make_shared<TUnknownChartOptions>(); }

}  // namespace dedodiv
