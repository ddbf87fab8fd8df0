#pragma once
// The chart object of an .xls chart: the chart API over the BIFF8 chart
// records a chart sheet (or an embedded chart's sheet part) holds.
//
// A few top-level settings are read once, when the object is made (default
// fonts, title and free-standing labels, background, sheet properties, font
// scaling, plot-area layout flags, style); everything else is built from the
// records on request. The subcharts of an .xls chart are its chart groups
// (CHARTFORMAT records) in drawing order, each holding the series that name
// it, as in the chart part an xlsx copy writes. Series can be added, deleted and redefined
// and the legend removed; changes go to the records and reach the file when
// the workbook is saved. Setters the records cannot carry raise a plain
// exception with a fixed message.
//
// When the chart's sheet has gone, series read as #REF! values, other reads
// give empty results, and changes raise ErrNotConnected.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/api/xls_base_chart.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_text_options.h"

namespace dedodiv {

class IFormulaPrintGlobals;
class TChartBaseRecord;
class TChartRecordList;
class TChartSeriesRecord;
class TChartShtPropsRecord;
struct TWState;

class TXlsChart : public TXlsBaseChart {
 public:
  TXlsChart(DAziZada* workbook, TZozChart* chart, TCellList* cellList, bool ownsCellList);
  ~TXlsChart() override;

  // --- Reading ---
  bool Get_IsXlsxChart() override { return false; }
  IChartFrameOptions Get_Background() override { return FBackground; }
  TChartStyle Get_Style() override { return FStyle; }
  int32_t Get_SubchartCount() override;
  std::vector<IChartOptions> Get_ChartOptions() override;
  IChartPlotArea Get_PlotArea() override;
  TPlotEmptyCells Get_PlotEmptyCells() override;
  bool Get_ShowDataInHiddenRowsAndCols() override { return FShowDataInHiddenRowsAndCols; }
  int32_t Get_SeriesCount() override;
  IChart3DOptions Get_Chart3DOptions() override;
  std::unique_ptr<TChartWallOptions> Get_SideWall() override;
  std::unique_ptr<TChartWallOptions> Get_BackWall() override;
  std::unique_ptr<TChartWallOptions> Get_Floor() override;
  int32_t SeriesInSubchart(int32_t subchart) override;
  IChartSeries GetSeries(int32_t index, bool getDefinitions, bool getValues, bool getOptions) override;
  IChartSeries GetSeriesInSubchart(int32_t subchart, int32_t index, bool getDefinitions, bool getValues,
                                   bool getOptions) override;
  IChartBubbleSeries GetBubbleSeries(int32_t index, bool getDefinitions, bool getValues) override;
  std::vector<IChartAxis> GetChartAxis() override;
  IChartLegend GetChartLegend() override;
  IDataLabel GetTitle() override { return FTitle; }
  std::vector<IDataLabel> GetDataLabels() override { return FDataLabels; }
  TDataLabelsRange GetDataLabelsRange(int32_t seriesIndex, int32_t pointIndex) override;
  // The first trendline of series index of the subchart (as a chart part
  // holds one a series), none when the series has none.
  IChartTrendline GetTrendline(int32_t subchart, int32_t index) override;

  // --- Changing the records ---
  int32_t AddSeries(const IChartSeries& series) override;
  void DeleteSeries(int32_t index) override;
  void SetSeries(int32_t index, const IChartSeries& series) override;
  void RemoveChartLegend() override;

  // --- Changing only this object ---
  // Written into the records the chart is saved with; a chart whose
  // records have no place for the value raises and nothing changes.
  void Set_Style(const TChartStyle& value) override;
  void Set_PlotEmptyCells(TPlotEmptyCells value) override;
  void Set_ShowDataInHiddenRowsAndCols(bool value) override;

  // --- Refused ---
  int32_t AddSubchart(TChartType chartType, int32_t axisIndex) override;
  void SetChartOptions(int32_t subchart, const IChartOptions& options) override;
  void SetSeriesInSubchart(int32_t subchart, int32_t index, const IChartSeries& series) override;
  void SetBubbleSeries(int32_t index, const IChartBubbleSeries& series) override;
  void SetChartAxis(const IChartAxis& axis) override;
  void SetChartLegend(const IChartLegend& legend) override;
  void SetTitle(const IDataLabel& title) override;
  void SetDataLabels(const std::vector<IDataLabel>& labels) override;
  void SetDataLabelsRange(int32_t seriesIndex, int32_t pointIndex, const TDataLabelsRange& range) override;
  void SetTrendline(int32_t seriesIndex, int32_t trendlineIndex, const IChartTrendline& trendline) override;
  void Set_Background(const IChartFrameOptions& value) override;
  void Set_PlotArea(const IChartPlotArea& value) override;

  // The kinds of the blocks a record opens inside itself and does not
  // close there, each with how many stay open.
  static void GetStartWithNoEnd(const TChartBaseRecord& record, std::map<int32_t, int32_t>& open);
  // True only when an AREA group is met and no LINE, SCATTER or PIE group.
  bool OptionsHaveAreaChartsOnly() const;
  // How the records say empty cells are plotted, before what a chart of
  // area groups makes of "not plotted".
  TPlotEmptyCells StatedPlotEmptyCells() const {
    return FPlotEmptyCellsChartML ? *FPlotEmptyCellsChartML : FPlotEmptyCellsShtProps;
  }

 private:
  double FontScale() const { return std::min(FVerticalFontScaling, FHorizontalFontScaling); }
  // The CHART record of the live chart, or none.
  TChartBaseRecord* ChartRecord() const;
  TChartSeriesRecord* SeriesRecord(int32_t index) const;
  // The drawing orders of the chart groups, one a subchart, in order.
  std::vector<int32_t> SubchartGroups() const;
  // The chart-wide indexes (from 1) of the series of a subchart (from 1).
  std::vector<int32_t> SeriesOfSubchart(int32_t subchart);
  // The chart's sheet properties record, or none.
  TChartShtPropsRecord* ShtProps() const;
  TWState WState() const;
  std::unique_ptr<IFormulaPrintGlobals> PrintGlobals() const;

  void LoadXlsChart();
  IChartPlotArea CalcPlotArea();
  TChartPlotAreaPosition GetPlotAreaPos(const TChartBaseRecord* axisParent, int32_t index) const;
  const TChartBaseRecord* FindLayout12Record(int32_t index) const;
  bool AutoscalePlotArea() const { return FHasAutoScalePlotArea12 ? FAutoScalePlotArea12 : FAutoScalePlotArea; }
  IChartOptions GetOneChart(const TChartBaseRecord& axisParent, const TChartBaseRecord& chartFormat,
                            const TChartBaseRecord& groupRecord, const TChartBaseRecord* dataFormat,
                            const TChartBaseRecord* upBar, const TChartBaseRecord* downBar, IChartLineOptions dropLines,
                            IChartLineOptions hiLoLines, IChartLineOptions seriesLines, IDataLabel defaultLabel) const;
  void IncludeLeaderLines(TDataLabel& label, const TChartBaseRecord* pie, const TChartBaseRecord* chartFormat) const;

  std::vector<IDataLabel> FDataLabels;
  IDataLabel FTitle;
  TChartStyle FStyle;
  bool FAutoScalePlotArea = false;
  bool FAutoScalePlotArea12 = false;
  bool FHasAutoScalePlotArea12 = false;
  bool HasPlotArea = false;
  IChartPlotArea FPlotArea;
  IChartFrameOptions FBackground;
  TPlotEmptyCells FPlotEmptyCellsShtProps = TPlotEmptyCells::NotPlotted;
  std::optional<TPlotEmptyCells> FPlotEmptyCellsChartML;
  bool FShowDataInHiddenRowsAndCols = false;
  // The series count last seen while the chart lived.
  mutable int32_t FLastSeriesCount = 0;
};

// The chart object over a chart sheet's chart: an xlsx chart when its
// definition holds a chart space, else an .xls chart over its records. With ownsCellList the object
// frees cellList.
std::shared_ptr<IExcelChart> CreateChartContainer(DAziZada* workbook, TZozChart* chart, TCellList* cellList,
                                                  bool ownsCellList);

}  // namespace dedodiv
