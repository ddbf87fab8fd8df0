#pragma once
// The chart object a caller works with: IExcelChart (what GetChart hands
// out, shared through a shared pointer) and the picture and shape part it
// shares with sheets, IEmbeddedObjects. Indexes of subcharts, series,
// objects and pictures count from 1; axis pairs from 0 (0 primary, 1
// secondary). The values it hands out are new on every call and own nothing
// of the chart.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/chart/excel_chart.h"

namespace dedodiv {

class IShapeProperties;
class TCellAddress;
class TChart3DOptions;
class TChartAxis;
class TChartBubbleSeries;
class TChartFrameOptions;
class TChartLegend;
class TChartOptions;
class TChartPlotArea;
class TChartSeries;
class TChartTrendline;
class TChartWallOptions;
class TDataLabel;
class TDrawingRichString;
class TImageProperties;
class TRichString;
class TShapeProperties;
class TStream;
class TUIImage;
struct TDataLabelsRange;
struct TZozChartFont;
enum class TPlotEmptyCells : uint8_t;
enum class TXlsImgType : uint8_t;

// Pictures and shapes placed on a chart (or a sheet), counted from 1. An
// object path locates an object inside groups; one that starts with "\\",
// "@" or "|" names the object by itself and its index is not checked.
class IEmbeddedObjects {
 public:
  virtual ~IEmbeddedObjects() = default;

  virtual std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t objectIndex, bool getShapeOptions) = 0;
  virtual void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const std::u16string& text) = 0;
  virtual void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& text) = 0;
  virtual void SetObjectText(int32_t objectIndex, const std::u16string& objectPath,
                             const TDrawingRichString& text) = 0;
  virtual void DeleteObject(int32_t objectIndex) = 0;
  virtual void DeleteObject(int32_t objectIndex, const std::u16string& objectPath) = 0;
  virtual void GetImage(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                        TStream& stream, bool usesObjectIndex) = 0;
  virtual bool HasImageAlternate(int32_t imageIndex, const std::u16string& objectPath, bool usesObjectIndex) = 0;
  virtual void GetImageAlternate(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                                 TStream& stream, bool usesObjectIndex) = 0;
  virtual void AddImageAlternate(const std::vector<uint8_t>& data, const std::shared_ptr<TImageProperties>& properties,
                                 const std::vector<uint8_t>& svg) = 0;
  virtual std::shared_ptr<TImageProperties> GetImageProperties(int32_t imageIndex) = 0;
  virtual void DeleteImage(int32_t imageIndex) = 0;
  virtual std::u16string GetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath) = 0;
  virtual void SetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath,
                                  const TCellAddress& linkedCell) = 0;
  virtual std::u16string ImageIndexToObjectPath(int32_t imageIndex) = 0;
  virtual int32_t Get_ObjectCount() = 0;
  virtual int32_t Get_ImageCount() = 0;
};

// A chart as the caller sees it. Setters a chart of some kind cannot carry
// raise a plain exception with a fixed message.
class IExcelChart : public IEmbeddedObjects {
 public:
  virtual bool Get_IsXlsxChart() = 0;
  virtual std::shared_ptr<TChartFrameOptions> Get_Background() = 0;
  virtual void Set_Background(const std::shared_ptr<TChartFrameOptions>& value) = 0;
  virtual TZozChartFont Get_DefaultFont() = 0;
  virtual void Set_DefaultFont(const TZozChartFont& value) = 0;
  virtual TZozChartFont Get_DefaultLabelFont() = 0;
  virtual TZozChartFont Get_DefaultAxisFont() = 0;
  virtual TZozChartFont Get_DefaultAxisTitleFont() = 0;
  virtual TZozChartFont Get_DefaultTitleFont() = 0;
  virtual TChartStyle Get_Style() = 0;
  virtual void Set_Style(const TChartStyle& value) = 0;
  virtual int32_t Get_SubchartCount() = 0;
  virtual std::vector<std::shared_ptr<TChartOptions>> Get_ChartOptions() = 0;
  virtual std::shared_ptr<TChartPlotArea> Get_PlotArea() = 0;
  virtual void Set_PlotArea(const std::shared_ptr<TChartPlotArea>& value) = 0;
  virtual TPlotEmptyCells Get_PlotEmptyCells() = 0;
  virtual void Set_PlotEmptyCells(TPlotEmptyCells value) = 0;
  virtual bool Get_ShowDataInHiddenRowsAndCols() = 0;
  virtual void Set_ShowDataInHiddenRowsAndCols(bool value) = 0;
  virtual int32_t Get_SeriesCount() = 0;
  virtual std::shared_ptr<TChart3DOptions> Get_Chart3DOptions() = 0;
  // Absent when the chart has no formatting for them.
  virtual std::unique_ptr<TChartWallOptions> Get_SideWall() = 0;
  virtual std::unique_ptr<TChartWallOptions> Get_BackWall() = 0;
  virtual std::unique_ptr<TChartWallOptions> Get_Floor() = 0;
  virtual int32_t SeriesInSubchart(int32_t subchart) = 0;
  virtual int32_t AddSubchart(TChartType chartType, int32_t axisIndex) = 0;
  virtual void SetChartOptions(int32_t subchart, const std::shared_ptr<TChartOptions>& options) = 0;
  virtual std::shared_ptr<TChartSeries> GetSeries(int32_t index, bool getDefinitions, bool getValues,
                                                  bool getOptions) = 0;
  virtual std::shared_ptr<TChartSeries> GetSeriesInSubchart(int32_t subchart, int32_t index, bool getDefinitions,
                                                            bool getValues, bool getOptions) = 0;
  virtual void SetSeries(int32_t index, const std::shared_ptr<TChartSeries>& series) = 0;
  virtual void SetSeriesInSubchart(int32_t subchart, int32_t index, const std::shared_ptr<TChartSeries>& series) = 0;
  // The new series' index.
  virtual int32_t AddSeries(const std::shared_ptr<TChartSeries>& series) = 0;
  virtual void DeleteSeries(int32_t index) = 0;
  virtual std::shared_ptr<TChartBubbleSeries> GetBubbleSeries(int32_t index, bool getDefinitions, bool getValues) = 0;
  virtual void SetBubbleSeries(int32_t index, const std::shared_ptr<TChartBubbleSeries>& series) = 0;
  virtual std::vector<std::shared_ptr<TChartAxis>> GetChartAxis() = 0;
  virtual void SetChartAxis(const std::shared_ptr<TChartAxis>& axis) = 0;
  virtual std::shared_ptr<TChartLegend> GetChartLegend() = 0;
  virtual void SetChartLegend(const std::shared_ptr<TChartLegend>& legend) = 0;
  virtual void RemoveChartLegend() = 0;
  virtual std::shared_ptr<TDataLabel> GetTitle() = 0;
  virtual void SetTitle(const std::shared_ptr<TDataLabel>& title) = 0;
  virtual std::vector<std::shared_ptr<TDataLabel>> GetDataLabels() = 0;
  virtual void SetDataLabels(const std::vector<std::shared_ptr<TDataLabel>>& labels) = 0;
  virtual TDataLabelsRange GetDataLabelsRange(int32_t seriesIndex, int32_t pointIndex) = 0;
  virtual void SetDataLabelsRange(int32_t seriesIndex, int32_t pointIndex, const TDataLabelsRange& range) = 0;
  virtual std::shared_ptr<TChartTrendline> GetTrendline(int32_t seriesIndex, int32_t trendlineIndex) = 0;
  virtual void SetTrendline(int32_t seriesIndex, int32_t trendlineIndex,
                            const std::shared_ptr<TChartTrendline>& trendline) = 0;
  virtual std::shared_ptr<TImageProperties> GetImageProperties(int32_t imageIndex, bool usesObjectIndex,
                                                               const std::u16string& objectPath) = 0;
  using IEmbeddedObjects::GetImageProperties;
  virtual void AddImage(const std::vector<uint8_t>& data, TXlsImgType imageType,
                        const std::shared_ptr<TImageProperties>& properties) = 0;
  virtual void AddImage(TStream& stream, TXlsImgType imageType,
                        const std::shared_ptr<TImageProperties>& properties) = 0;
  virtual void AddImage(const TUIImage& image, const std::shared_ptr<TImageProperties>& properties) = 0;
  virtual void AddImage(const std::vector<uint8_t>& data, const std::shared_ptr<TImageProperties>& properties) = 0;
  virtual void AddImage(TStream& stream, const std::shared_ptr<TImageProperties>& properties) = 0;
  virtual void AddImage(const std::u16string& fileName, const std::shared_ptr<TImageProperties>& properties) = 0;
  virtual void DeleteImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) = 0;
  using IEmbeddedObjects::DeleteImage;
  virtual void ClearImage(int32_t imageIndex) = 0;
  virtual void ClearImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) = 0;
  // The new shape's object index.
  virtual int32_t AddAutoShape(const std::shared_ptr<IShapeProperties>& properties) = 0;
};

}  // namespace dedodiv
