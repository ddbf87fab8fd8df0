#pragma once
// The options of each kind of chart group (area, bar, line, pie, radar,
// scatter and bubble, and a catch-all kind), with the drop bars of area and
// line groups, and the small enumerations the chart records share.
//
// Each kind is shared through its I... name (a shared pointer); a factory
// named after the class with _Create makes one. Area and line options own
// their drop bars, and drop bars own their up and down bars: a setter frees
// what it replaces and a copy gets bars of its own.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_options.h"

namespace dedodiv {

enum class TStackedMode : int32_t { Standard = 0, Clustered = 1, Stacked = 2, Stacked100 = 3 };
enum class TBubbleSizeType : int32_t { None = 0, BubbleSizeIsArea = 1, BubbleSizeIsWidth = 2 };
enum class TChartRadarStyle : int32_t { Standard = 0, Marker = 1, Filled = 2 };
// The axis types of the BIFF8 axis record.
enum class TAxisType : int32_t { Category = 0, Value = 1, Series = 2 };
enum class TChartWallType : int32_t { Floor = 0, SideWall = 1, BackWall = 2 };
// The BIFF8 line-format values.
enum class TChartLineStyle : int32_t {
  Solid = 0,
  Dash = 1,
  Dot = 2,
  DashDot = 3,
  DashDotDot = 4,
  None = 5,
  DarkGray = 6,
  MediumGray = 7,
  LightGray = 8
};
enum class TChartLineWeight : int32_t { Hair = -1, Narrow = 0, Medium = 1, Wide = 2 };
// The BIFF8 position modes; there is no mode 4.
enum class TChartLabelPositionMode : int32_t { MDFX = 0, MDABS = 1, MDPARENT = 2, MDKTH = 3, MDCHART = 5 };

// One of the up or down bars: fill and border, and the gap in percent.
class TChartOneDropBar : public TDedoDivObject {
 public:
  TChartOneDropBar(IChartFrameOptions frame, int32_t gapWidth) : FFrame(std::move(frame)), FGapWidth(gapWidth) {}

  const IChartFrameOptions& Frame() const { return FFrame; }
  int32_t GapWidth() const { return FGapWidth; }
  // The same frame reference and gap.
  virtual std::unique_ptr<TChartOneDropBar> MemberwiseClone() const {
    return std::make_unique<TChartOneDropBar>(FFrame, FGapWidth);
  }
  const char* ClassName() const noexcept override { return "TChartOneDropBar"; }

 private:
  IChartFrameOptions FFrame;
  int32_t FGapWidth;
};

// Up and down bars (owned), drop lines and high-low lines (shared).
class TChartDropBars : public TDedoDivObject {
 public:
  TChartDropBars(IChartLineOptions dropLines, IChartLineOptions hiLoLines, std::unique_ptr<TChartOneDropBar> upBar,
                 std::unique_ptr<TChartOneDropBar> downBar)
      : FUpBar(std::move(upBar)), FDownBar(std::move(downBar)), FDropLines(std::move(dropLines)),
        FHiLoLines(std::move(hiLoLines)) {}

  TChartOneDropBar* UpBar() const { return FUpBar.get(); }
  TChartOneDropBar* DownBar() const { return FDownBar.get(); }
  const IChartLineOptions& DropLines() const { return FDropLines; }
  const IChartLineOptions& HiLoLines() const { return FHiLoLines; }
  // The same line references, and copies of the bars that the copy owns.
  virtual std::unique_ptr<TChartDropBars> MemberwiseClone() const;
  const char* ClassName() const noexcept override { return "TChartDropBars"; }

 private:
  std::unique_ptr<TChartOneDropBar> FUpBar;
  std::unique_ptr<TChartOneDropBar> FDownBar;
  IChartLineOptions FDropLines;
  IChartLineOptions FHiLoLines;
};

// What area, line and bar options share: the stacked mode.
class IStackedOptions {
 public:
  virtual ~IStackedOptions() = default;
  virtual TStackedMode Get_StackedMode() const = 0;
  virtual void Set_StackedMode(TStackedMode value) = 0;
};

class TAreaLineChartOptions;
class TAreaChartOptions;
class TLineChartOptions;
class TBarChartOptions;
class TPieChartOptions;
class TRadarChartOptions;
class TScatterChartOptions;
class TUnknownChartOptions;
using IAreaLineChartOptions = std::shared_ptr<TAreaLineChartOptions>;
using IAreaChartOptions = std::shared_ptr<TAreaChartOptions>;
using ILineChartOptions = std::shared_ptr<TLineChartOptions>;
using IBarChartOptions = std::shared_ptr<TBarChartOptions>;
using IPieChartOptions = std::shared_ptr<TPieChartOptions>;
using IRadarChartOptions = std::shared_ptr<TRadarChartOptions>;
using IScatterChartOptions = std::shared_ptr<TScatterChartOptions>;
using IUnknownChartOptions = std::shared_ptr<TUnknownChartOptions>;

class TAreaLineChartOptions : public TChartOptions, public IStackedOptions {
 public:
  TAreaLineChartOptions(TChartType chartType, int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                        TStackedMode stackedMode, bool hasShadow, std::unique_ptr<TChartSeriesOptions> seriesOptions,
                        std::unique_ptr<TChartDropBars> dropBars, IDataLabel defaultLabel)
      : TChartOptions(chartType, changeColorsOnEachSeries, zOrder, axisNumber, std::move(seriesOptions),
                      std::move(defaultLabel)),
        FStackedMode(stackedMode), FHasShadow(hasShadow), FDropBars(std::move(dropBars)) {}

  // Stacked and Stacked100.
  bool IsStacked() const override;
  TStackedMode Get_StackedMode() const override { return FStackedMode; }
  void Set_StackedMode(TStackedMode value) override { FStackedMode = value; }
  bool Get_HasShadow() const { return FHasShadow; }
  void Set_HasShadow(bool value) { FHasShadow = value; }
  TChartDropBars* Get_DropBars() const { return FDropBars.get(); }
  // Takes value over and frees the drop bars held before.
  void Set_DropBars(std::unique_ptr<TChartDropBars> value) { FDropBars = std::move(value); }
  const char* ClassName() const noexcept override { return "TAreaLineChartOptions"; }

 protected:
  std::unique_ptr<TChartDropBars> CloneDropBars() const { return FDropBars ? FDropBars->MemberwiseClone() : nullptr; }

 private:
  TStackedMode FStackedMode;
  bool FHasShadow;
  std::unique_ptr<TChartDropBars> FDropBars;
};

class TAreaChartOptions : public TAreaLineChartOptions {
 public:
  TAreaChartOptions(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder, TStackedMode stackedMode,
                    bool hasShadow, std::unique_ptr<TChartSeriesOptions> seriesOptions,
                    std::unique_ptr<TChartDropBars> dropBars, IDataLabel defaultLabel)
      : TAreaLineChartOptions(TChartType::Area, axisNumber, changeColorsOnEachSeries, zOrder, stackedMode, hasShadow,
                              std::move(seriesOptions), std::move(dropBars), std::move(defaultLabel)) {}
  IChartOptions Clone() const override;
  const char* ClassName() const noexcept override { return "TAreaChartOptions"; }
};
IAreaChartOptions TAreaChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                           TStackedMode stackedMode, bool hasShadow,
                                           std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                           std::unique_ptr<TChartDropBars> dropBars, IDataLabel defaultLabel);

class TLineChartOptions : public TAreaLineChartOptions {
 public:
  TLineChartOptions(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder, TStackedMode stackedMode,
                    bool hasShadow, std::unique_ptr<TChartSeriesOptions> seriesOptions,
                    std::unique_ptr<TChartDropBars> dropBars, IDataLabel defaultLabel)
      : TAreaLineChartOptions(TChartType::Line, axisNumber, changeColorsOnEachSeries, zOrder, stackedMode, hasShadow,
                              std::move(seriesOptions), std::move(dropBars), std::move(defaultLabel)) {}
  IChartOptions Clone() const override;
  const char* ClassName() const noexcept override { return "TLineChartOptions"; }
};
ILineChartOptions TLineChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                           TStackedMode stackedMode, bool hasShadow,
                                           std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                           std::unique_ptr<TChartDropBars> dropBars, IDataLabel defaultLabel);

// Bar overlap and category gap are fractions: 1.0 is 100 %.
class TBarChartOptions : public TChartOptions, public IStackedOptions {
 public:
  TBarChartOptions(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder, double barOverlap,
                   double categoriesGap, bool horizontal, TStackedMode stackedMode, bool hasShadow,
                   std::unique_ptr<TChartSeriesOptions> seriesOptions, IDataLabel defaultLabel,
                   IChartLineOptions seriesLines)
      : TChartOptions(TChartType::Bar, changeColorsOnEachSeries, zOrder, axisNumber, std::move(seriesOptions),
                      std::move(defaultLabel)),
        FBarOverlap(barOverlap), FCategoriesGap(categoriesGap), FHorizontal(horizontal), FStackedMode(stackedMode),
        FSeriesLines(std::move(seriesLines)), FHasShadow(hasShadow) {}

  IChartOptions Clone() const override;
  // Stacked and Stacked100.
  bool IsStacked() const override;
  double Get_BarOverlap() const { return FBarOverlap; }
  void Set_BarOverlap(double value) { FBarOverlap = value; }
  double Get_CategoriesGap() const { return FCategoriesGap; }
  void Set_CategoriesGap(double value) { FCategoriesGap = value; }
  bool Get_Horizontal() const { return FHorizontal; }
  void Set_Horizontal(bool value) { FHorizontal = value; }
  TStackedMode Get_StackedMode() const override { return FStackedMode; }
  void Set_StackedMode(TStackedMode value) override { FStackedMode = value; }
  bool Get_HasShadow() const { return FHasShadow; }
  void Set_HasShadow(bool value) { FHasShadow = value; }
  const IChartLineOptions& Get_SeriesLines() const { return FSeriesLines; }
  void Set_SeriesLines(IChartLineOptions value) { FSeriesLines = std::move(value); }
  const char* ClassName() const noexcept override { return "TBarChartOptions"; }

 private:
  double FBarOverlap;
  double FCategoriesGap;
  bool FHorizontal;
  TStackedMode FStackedMode;
  IChartLineOptions FSeriesLines;
  bool FHasShadow;
};
IBarChartOptions TBarChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                         double barOverlap, double categoriesGap, bool horizontal,
                                         TStackedMode stackedMode, bool hasShadow,
                                         std::unique_ptr<TChartSeriesOptions> seriesOptions, IDataLabel defaultLabel,
                                         IChartLineOptions seriesLines);

class TPieChartOptions : public TChartOptions {
 public:
  // The angle is stored as given.
  TPieChartOptions(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder, int32_t firstSliceAngle,
                   bool isDoughnut, int32_t doughnutRadius, bool hasShadow,
                   std::unique_ptr<TChartSeriesOptions> seriesOptions, IDataLabel defaultLabel)
      : TChartOptions(TChartType::Pie, changeColorsOnEachSeries, zOrder, axisNumber, std::move(seriesOptions),
                      std::move(defaultLabel)),
        FFirstSliceAngle(firstSliceAngle), FDoughnutRadius(doughnutRadius), FIsDoughnut(isDoughnut),
        FHasShadow(hasShadow) {}

  IChartOptions Clone() const override;
  bool IsStacked() const override { return false; }
  // Degrees.
  int32_t Get_FirstSliceAngle() const { return FFirstSliceAngle; }
  // Keeps the remainder of a division by 360, with the sign of value.
  void Set_FirstSliceAngle(int32_t value) { FFirstSliceAngle = value % 360; }
  // Percent.
  int32_t Get_DoughnutRadius() const { return FDoughnutRadius; }
  void Set_DoughnutRadius(int32_t value) { FDoughnutRadius = value; }
  bool Get_IsDoughnut() const { return FIsDoughnut; }
  void Set_IsDoughnut(bool value) { FIsDoughnut = value; }
  bool Get_HasShadow() const { return FHasShadow; }
  void Set_HasShadow(bool value) { FHasShadow = value; }
  const char* ClassName() const noexcept override { return "TPieChartOptions"; }

 private:
  int32_t FFirstSliceAngle;
  int32_t FDoughnutRadius;
  bool FIsDoughnut;
  bool FHasShadow;
};
IPieChartOptions TPieChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                         int32_t firstSliceAngle, bool isDoughnut, int32_t doughnutRadius,
                                         bool hasShadow, std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                         IDataLabel defaultLabel);

// A radar group has no default label.
class TRadarChartOptions : public TChartOptions {
 public:
  TRadarChartOptions(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                     std::unique_ptr<TChartSeriesOptions> seriesOptions, TChartRadarStyle radarStyle)
      : TChartOptions(TChartType::Radar, changeColorsOnEachSeries, zOrder, axisNumber, std::move(seriesOptions),
                      nullptr),
        FRadarStyle(radarStyle) {}

  IChartOptions Clone() const override;
  bool IsStacked() const override { return false; }
  TChartRadarStyle Get_RadarStyle() const { return FRadarStyle; }
  void Set_RadarStyle(TChartRadarStyle value) { FRadarStyle = value; }
  const char* ClassName() const noexcept override { return "TRadarChartOptions"; }

 private:
  TChartRadarStyle FRadarStyle;
};
IRadarChartOptions TRadarChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                             std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                             TChartRadarStyle radarStyle);

// Scatter and bubble groups; the chart type is Bubble when made as a bubble
// chart and stays so whatever IsBubbleChart is set to later.
class TScatterChartOptions : public TChartOptions {
 public:
  TScatterChartOptions(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                       std::unique_ptr<TChartSeriesOptions> seriesOptions, int32_t bubblePercentRatio,
                       TBubbleSizeType bubbleSizeType, bool isBubbleChart, bool showNegativeBubbles,
                       bool bubblesHaveShadow, IDataLabel defaultLabel)
      : TChartOptions(isBubbleChart ? TChartType::Bubble : TChartType::Scatter, changeColorsOnEachSeries, zOrder,
                      axisNumber, std::move(seriesOptions), std::move(defaultLabel)),
        FBubblePercentRatio(bubblePercentRatio), FBubbleSizeType(bubbleSizeType), FIsBubbleChart(isBubbleChart),
        FShowNegativeBubbles(showNegativeBubbles), FBubblesHaveShadow(bubblesHaveShadow) {}

  IChartOptions Clone() const override;
  bool IsStacked() const override { return false; }
  int32_t Get_BubblePercentRatio() const { return FBubblePercentRatio; }
  void Set_BubblePercentRatio(int32_t value) { FBubblePercentRatio = value; }
  TBubbleSizeType Get_BubbleSizeType() const { return FBubbleSizeType; }
  void Set_BubbleSizeType(TBubbleSizeType value) { FBubbleSizeType = value; }
  bool Get_IsBubbleChart() const { return FIsBubbleChart; }
  void Set_IsBubbleChart(bool value) { FIsBubbleChart = value; }
  bool Get_ShowNegativeBubbles() const { return FShowNegativeBubbles; }
  void Set_ShowNegativeBubbles(bool value) { FShowNegativeBubbles = value; }
  bool Get_BubblesHaveShadow() const { return FBubblesHaveShadow; }
  void Set_BubblesHaveShadow(bool value) { FBubblesHaveShadow = value; }
  const char* ClassName() const noexcept override { return "TScatterChartOptions"; }

 private:
  int32_t FBubblePercentRatio;
  TBubbleSizeType FBubbleSizeType;
  bool FIsBubbleChart;
  bool FShowNegativeBubbles;
  bool FBubblesHaveShadow;
};
IScatterChartOptions TScatterChartOptions_Create(int32_t axisNumber, bool changeColorsOnEachSeries, int32_t zOrder,
                                                 std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                                 int32_t bubblePercentRatio, TBubbleSizeType bubbleSizeType,
                                                 bool isBubbleChart, bool showNegativeBubbles, bool bubblesHaveShadow,
                                                 IDataLabel defaultLabel);

// Any other kind of group: Unknown, z-order -1, the primary axes.
class TUnknownChartOptions : public TChartOptions {
 public:
  TUnknownChartOptions() : TChartOptions(TChartType::Unknown, false, -1, 0, nullptr, nullptr) {}

  IChartOptions Clone() const override;
  bool IsStacked() const override { return false; }
  const char* ClassName() const noexcept override { return "TUnknownChartOptions"; }
};
IUnknownChartOptions TUnknownChartOptions_Create();

}  // namespace dedodiv
