#pragma once
// The chart object of an xlsx chart: the chart API over the chart-space
// model a chart sheet's (or an embedded chart's) chart definition holds.
//
// The object keeps no copy of the chart: every getter builds fresh public
// values from the model, every setter writes into it at once, and the file
// changes when the workbook is saved. Two objects over the same chart see
// each other's changes.
//
// The model is looked up through the chart sheet on every call, so an object
// whose chart went with its sheet never reaches the freed model: series read
// as #REF! values, other reads give empty results and changes are skipped. A
// model without chart element, plot area, groups or axes reads as empty.
//
// Chart groups are the subcharts of the API, counted from 1 in the plot
// area's order; series count from 1 across all groups, the first group's
// first. Axis pairs count from 0: pair n is the n-th axis that some group
// lists first, with the axis it crosses.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/api/xls_base_chart.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class IFormulaPrintCells;
class TChartChangeMark;
class TXlsxChartAxis;
class TXlsxChartChartRecord;
class TXlsxChartDefinition;
class TXlsxChartLayout;
class TXlsxChartPlotArea;
class TXlsxChartSerBase;
class TXlsxChartSpace;
class TXlsxChartTitle;
class TXlsxChartTx;
class TXlsxChartUpDownBars;
struct TTxPr;
struct TWState;
struct TXlsxChartDLblShared;

class TXlsxChart : public TXlsBaseChart {
 public:
  TXlsxChart(DAziZada* workbook, TZozChart* chart, TCellList* cellList, bool ownsCellList);
  ~TXlsxChart() override;

  // The model, or none when the chart has gone or holds no chart space.
  TXlsxChartSpace* ChartSpace() const;
  TXlsxChartChartRecord* ChartChart() const;

  // --- Frame and chart options ---
  bool Get_IsXlsxChart() override { return true; }
  TChartStyle Get_Style() override;
  void Set_Style(const TChartStyle& value) override;
  int32_t Get_SubchartCount() override;
  int32_t SeriesInSubchart(int32_t subchart) override;
  // Trailing groups without series go first, with the axes only they use.
  int32_t AddSubchart(TChartType chartType, int32_t axisIndex) override;
  std::vector<IChartOptions> Get_ChartOptions() override;
  void SetChartOptions(int32_t subchart, const IChartOptions& options) override;
  TPlotEmptyCells Get_PlotEmptyCells() override;
  void Set_PlotEmptyCells(TPlotEmptyCells value) override;
  bool Get_ShowDataInHiddenRowsAndCols() override;
  void Set_ShowDataInHiddenRowsAndCols(bool value) override;

  // --- Series ---
  int32_t Get_SeriesCount() override;
  IChartSeries GetSeries(int32_t index, bool getDefinitions, bool getValues, bool getOptions) override;
  IChartSeries GetSeriesInSubchart(int32_t subchart, int32_t index, bool getDefinitions, bool getValues,
                                   bool getOptions) override;
  void SetSeries(int32_t index, const IChartSeries& series) override;
  void SetSeriesInSubchart(int32_t subchart, int32_t index, const IChartSeries& series) override;
  // Appends to the last group; gives the new series' index.
  int32_t AddSeries(const IChartSeries& series) override;
  // A group left without series goes, with the axes only it uses, unless it
  // is the chart's only group.
  void DeleteSeries(int32_t index) override;
  IChartBubbleSeries GetBubbleSeries(int32_t index, bool getDefinitions, bool getValues) override;
  void SetBubbleSeries(int32_t index, const IChartBubbleSeries& series) override;
  IChartTrendline GetTrendline(int32_t subchart, int32_t index) override;
  void SetTrendline(int32_t subchart, int32_t index, const IChartTrendline& trendline) override;

  // --- Axes ---
  std::vector<IChartAxis> GetChartAxis() override;
  // Changes the pair's two axes in place: what the public axes do not
  // carry (display units, a date axis' time units) stays.
  void SetChartAxis(const IChartAxis& axis) override;

  // --- Data labels and titles ---
  std::vector<IDataLabel> GetDataLabels() override;
  // Every series index is checked before anything changes.
  void SetDataLabels(const std::vector<IDataLabel>& labels) override;
  TDataLabelsRange GetDataLabelsRange(int32_t subchart, int32_t index) override;
  void SetDataLabelsRange(int32_t subchart, int32_t index, const TDataLabelsRange& range) override;
  IDataLabel GetTitle() override;
  void SetTitle(const IDataLabel& title) override;

  // --- Legend, plot area, background, walls, objects ---
  IChartLegend GetChartLegend() override;
  // Changes the legend in place when there is one: its entries stay.
  void SetChartLegend(const IChartLegend& legend) override;
  void RemoveChartLegend() override;
  IChartPlotArea Get_PlotArea() override;
  void Set_PlotArea(const IChartPlotArea& value) override;
  bool Get_AutoScalePlotArea();
  IChartFrameOptions Get_Background() override;
  void Set_Background(const IChartFrameOptions& value) override;
  IChart3DOptions Get_Chart3DOptions() override { return nullptr; }
  std::unique_ptr<TChartWallOptions> Get_SideWall() override;
  std::unique_ptr<TChartWallOptions> Get_BackWall() override;
  std::unique_ptr<TChartWallOptions> Get_Floor() override;
  // The objects of an xlsx chart are its user shapes: the entries of the
  // chart space's list, each over the object the drawing of the chart's
  // sheet (or of the embedded chart's own object) holds for it. Pictures
  // and texts are read, added, changed and deleted in that drawing, and the
  // list is brought into step after every change: an object added gets an
  // entry anchored at its chart coordinates, one deleted loses its entry.
  // A change marks the shapes changed (the save then writes them from the
  // drawing in place of the part kept as read) and the objects of the sheet
  // showing an embedded chart.
  int32_t Get_ObjectCount() override;
  // The object's anchor is its entry's, in 4000ths of the chart.
  std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t objectIndex, bool getShapeOptions) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const std::u16string& text) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& text) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TDrawingRichString& text) override;
  void DeleteObject(int32_t objectIndex) override;
  void DeleteObject(int32_t objectIndex, const std::u16string& objectPath) override;
  using TXlsBaseChart::AddImage;
  // Every other AddImage form ends here.
  void AddImage(const std::vector<uint8_t>& data, TXlsImgType imageType,
                const std::shared_ptr<TImageProperties>& properties) override;
  void AddImageAlternate(const std::vector<uint8_t>& data, const std::shared_ptr<TImageProperties>& properties,
                         const std::vector<uint8_t>& svg) override;
  int32_t AddAutoShape(const std::shared_ptr<IShapeProperties>& properties) override;
  using TXlsBaseChart::DeleteImage;
  void DeleteImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) override;
  using TXlsBaseChart::ClearImage;
  void ClearImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) override;
  void SetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath,
                          const TCellAddress& linkedCell) override;

  // --- Fonts ---
  TZozChartFont Get_DefaultFont() override;
  void Set_DefaultFont(const TZozChartFont& value) override;
  TZozChartFont Get_DefaultLabelFont() override;
  TZozChartFont Get_DefaultAxisFont() override;
  TZozChartFont Get_DefaultAxisTitleFont() override;
  TZozChartFont Get_DefaultTitleFont() override;

  // --- Conversions shared by the parts of the chart ---
  // Text rotation codes of the public types (0 to 90 rising, 91 to 180
  // falling, 255 stacked) to degrees of the model and back; -1000 degrees
  // is none.
  static NullableInt32 GetBiffAngle(double degrees);
  static double GetAngleFromBiff(int32_t code);
  // Absent without body, 255 for vertical text, else the body's angle.
  static NullableInt32 GetRotation(const TTxPr& txPr);
  // The font of the first run, else fallback marked as calculated.
  TZozChartFont GetFont(const TTxPr& txPr, const TZozChartFont& fallback) const;
  IChartTextOptions GetChartTextOptions(const TTxPr& txPr, const TZozChartFont& fallback) const;
  void SetTextOptions(const IChartTextOptions& options, TTxPr& txPr) const;
  void SetTextOptionsAndFont(int32_t rotation, TVZozAlignment vAlign, THZozAlignment hAlign, const TZozFont& font,
                             TTxPr& txPr) const;
  static IChartFrameOptions GetChartFrameOptions(const IObjectProperties& props, bool roundedCorners);
  static void SetFrame(const IChartFrameOptions& frame, IObjectProperties& props);

 private:
  TXlsxChartPlotArea* PlotArea() const;
  // The groups, or none.
  const std::vector<std::unique_ptr<TXlsxChartDefinition>>* Groups() const;
  int32_t GroupCount() const;
  TXlsxChartDefinition& Group(int32_t index) const;
  TXlsxChartSerBase* SeriesAt(int32_t index, int32_t& groupIndex) const;
  TWState WState() const;
  std::unique_ptr<IFormulaPrintCells> PrintCells() const;
  // The sheet the chart's references are evaluated on, from 1; 0 gone.
  int32_t ChartSheet() const;

  void SetSeriesCore(int32_t subchart, int32_t index, const IChartSeries& series, bool isNew);
  int64_t SeriesMaxOrderId(int32_t skip) const;
  void RemoveRelatedAxis(int32_t groupIndex);
  IChartOptions GetChartOptions(const TXlsxChartDefinition& group) const;
  int32_t GetAxisNumber(const std::vector<int64_t>& axisIds) const;
  std::vector<int64_t> GetAxisIds(int32_t pairIndex) const;
  IChartAxis GetOneSetOfAxis(int32_t index, const TXlsxChartAxis* a, const TXlsxChartAxis* b) const;
  void FillBaseAxis(TBaseAxis& axis, const TXlsxChartAxis& x, TLinkOption link) const;
  IDataLabel GetCaption(const TXlsxChartAxis& x, TLinkOption link) const;
  void SetOneAxis(int64_t id, int64_t crossId, const TBaseAxis* axis, const TBaseAxis* other);
  IChartTextOptions GetAxisTitleTextOptions(const TXlsxChartTitle& title, bool horizontal) const;
  std::vector<TDrawingValue> GetLabelValues(const TXlsxChartTx* tx) const;
  UString GetLabelDefinition(const TXlsxChartTx* tx) const;
  void FillOneLabelShared(TDataLabel& label, const TXlsxChartDLblShared& shared, TChartType kind) const;
  TXlsxChartDLblShared SetLblShared(const TDataLabel& label, bool withText, TChartType kind) const;
  void SetLabelText(const TDataLabel& label, std::unique_ptr<TXlsxChartTx>& tx, TTxPr& txPr) const;
  // A new title in slot from the label; none given leaves it empty.
  void SetLabel(std::unique_ptr<TXlsxChartTitle>& slot, const IDataLabel& label, bool* deleted) const;
  std::unique_ptr<TChartWallOptions> GetWall(const class TXlsxChartSurface* surface) const;

  // A chart whose part could not be read is kept as read and written back
  // unchanged: every change of it raises a plain exception rather than
  // being lost at the save.
  void CheckChangeable() const;
  // Checks the chart can change, then marks the sheet's objects changed
  // when the setter ends without an exception.
  TChartChangeMark ChangeMark() const;
  // Runs a change of the chart's drawing; when it ends without an
  // exception the list follows the drawing and the changes are marked.
  void ChangeUserShapes(const std::function<void()>& change);

  mutable int32_t FLastSeriesCount = 0;
};

}  // namespace dedodiv
