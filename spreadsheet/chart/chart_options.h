#pragma once
// The common part of a chart group's options, the axes and the legend as
// the chart API hands them out.
//
// Chart options, axis pairs and the legend are shared (their I... names are
// shared pointers); axes and their tick, line and range options are owned.
// Owners free what a setter replaces. Chart groups compare and sort by their
// z-order. The options of each kind of chart group are in
// chart_group_options.h.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/chart/excel_chart.h"
#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/shape_styles.h"

namespace dedodiv {

enum class TTickType : int32_t { None = 0, Inside = 1, Outside = 2, Cross = 3 };
enum class TAxisLabelPosition : int32_t { None = 0, LowEnd = 1, HighEnd = 2, NextToAxis = 3 };
enum class TChartAxisPos : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };
// 5 and 6 are not used.
enum class TChartLegendPlacement : int32_t { Bottom = 0, Corner = 1, Top = 2, Right = 3, Left = 4, NotDocked = 7 };

// The options of an axis, one bit each in the order of the BIFF8 flags: an
// Auto... bit means the chart chooses that value and the stored one is not
// used.
enum class TCategoryAxisOption : uint8_t {
  AutoMin = 0,
  AutoMax = 1,
  AutoMajor = 2,
  AutoMinor = 3,
  DateAxis = 4,
  AutoBase = 5,
  AutoCrossDate = 6,
  AutoDate = 7
};
enum class TValueAxisOption : uint8_t {
  AutoMin = 0,
  AutoMax = 1,
  AutoMajor = 2,
  AutoMinor = 3,
  AutoCross = 4,
  LogScale = 5,
  Reverse = 6,
  MaxCross = 7
};
using TCategoryAxisOptions = TEnumSet<TCategoryAxisOption, uint8_t>;
using TValueAxisOptions = TEnumSet<TValueAxisOption, uint8_t>;

class TChartOptions;
using IChartOptions = std::shared_ptr<TChartOptions>;

// The common part of a chart group's options. Owns its series options.
class TChartOptions : public TRefCountObject {
 public:
  // A deep copy of the same kind.
  virtual IChartOptions Clone() const = 0;
  virtual bool IsStacked() const = 0;

  // -1, 0 or 1 as this z-order is less than, equal to or greater than
  // other's; -1 against absent options or anything that is not options.
  int32_t CompareTo(const IChartOptions& other) const;
  int32_t CompareTo(const TRefCountObject* obj) const;
  // Options of equal z-order are equal, whatever their kinds.
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;

  TChartType Get_ChartType() const { return FChartType; }
  // The file's vary-colours flag.
  bool Get_ChangeColorsOnEachSeries() const { return FChangeColorsOnEachSeries; }
  void Set_ChangeColorsOnEachSeries(bool value) { FChangeColorsOnEachSeries = value; }
  int32_t Get_ZOrder() const { return FZOrder; }
  void Set_ZOrder(int32_t value) { FZOrder = value; }
  // 0 the primary axes, 1 the secondary ones.
  int32_t Get_AxisNumber() const { return FAxisNumber; }
  void Set_AxisNumber(int32_t value) { FAxisNumber = value; }
  TChartSeriesOptions* Get_SeriesOptions() const { return FSeriesOptions.get(); }
  // Takes value over and frees the options held before.
  void Set_SeriesOptions(std::unique_ptr<TChartSeriesOptions> value) { FSeriesOptions = std::move(value); }
  const IDataLabel& Get_DefaultLabel() const { return FDefaultLabel; }
  void Set_DefaultLabel(IDataLabel value) { FDefaultLabel = std::move(value); }
  const char* ClassName() const noexcept override { return "TChartOptions"; }

 protected:
  TChartOptions(TChartType chartType, bool changeColorsOnEachSeries, int32_t zOrder, int32_t axisNumber,
                std::unique_ptr<TChartSeriesOptions> seriesOptions, IDataLabel defaultLabel)
      : FChartType(chartType), FChangeColorsOnEachSeries(changeColorsOnEachSeries), FZOrder(zOrder),
        FAxisNumber(axisNumber), FSeriesOptions(std::move(seriesOptions)), FDefaultLabel(std::move(defaultLabel)) {}

  // Deep copies of the series options and default label, for a clone.
  std::unique_ptr<TChartSeriesOptions> CloneSeriesOptions() const {
    return FSeriesOptions ? FSeriesOptions->Clone() : nullptr;
  }
  IDataLabel CloneDefaultLabel() const { return FDefaultLabel ? FDefaultLabel->Clone() : nullptr; }

 private:
  TChartType FChartType;
  bool FChangeColorsOnEachSeries;
  int32_t FZOrder;
  int32_t FAxisNumber;
  std::unique_ptr<TChartSeriesOptions> FSeriesOptions;
  IDataLabel FDefaultLabel;
};

// Orders chart groups by rising z-order; absent options go last.
class TChartOptionsComparer : public TRefCountObject {
 public:
  int32_t Compare(const IChartOptions& left, const IChartOptions& right) const;
  bool operator()(const IChartOptions& left, const IChartOptions& right) const { return Compare(left, right) < 0; }
  const char* ClassName() const noexcept override { return "TChartOptionsComparer"; }
};

// Tick marks and tick labels of an axis. The label fill is shared.
class TAxisTickOptions : public TDedoDivObject {
 public:
  TAxisTickOptions(TTickType majorTickType, TTickType minorTickType, TAxisLabelPosition labelPosition,
                   TBackgroundMode backgroundMode, IShapeFill labelFill, const TDrawingColor& labelColor,
                   NullableInt32 rotation)
      : FMajorTickType(majorTickType), FMinorTickType(minorTickType), FLabelPosition(labelPosition),
        FBackgroundMode(backgroundMode), FLabelFill(std::move(labelFill)), FLabelColor(labelColor) {
    Set_Rotation(rotation);
  }

  TTickType FMajorTickType;
  TTickType FMinorTickType;
  TAxisLabelPosition FLabelPosition;
  TBackgroundMode FBackgroundMode;
  IShapeFill FLabelFill;
  TDrawingColor FLabelColor;

  // As a text rotation; absent for automatic.
  NullableInt32 Get_Rotation() const { return FHasRotation ? NullableInt32(FRotation) : NullableInt32(); }
  void Set_Rotation(NullableInt32 value) {
    FHasRotation = value.HasValue();
    FRotation = value.GetValueOrDefault();
  }
  // Every field copied; the label fill shared.
  virtual std::unique_ptr<TAxisTickOptions> MemberwiseClone() const {
    return std::unique_ptr<TAxisTickOptions>(new TAxisTickOptions(*this));
  }
  const char* ClassName() const noexcept override { return "TAxisTickOptions"; }

 protected:
  TAxisTickOptions(const TAxisTickOptions&) = default;

 private:
  int32_t FRotation = 0;
  bool FHasRotation = false;
};

// The axis line and the gridlines, shared.
class TAxisLineOptions : public TDedoDivObject {
 public:
  TAxisLineOptions() = default;

  IChartLineOptions FMainAxis;
  IChartLineOptions FMajorGridLines;
  IChartLineOptions FMinorGridLines;
  bool FDoNotDrawLabelsIfNotDrawingAxis = false;
  const char* ClassName() const noexcept override { return "TAxisLineOptions"; }
};

// How categories are laid along a category axis.
class TAxisRangeOptions : public TDedoDivObject {
 public:
  // Multi-level labels on.
  TAxisRangeOptions(int32_t labelFrequency, int32_t tickFrequency, bool valueAxisBetweenCategories,
                    bool valueAxisAtMaxCategory, bool reverseCategories)
      : TAxisRangeOptions(labelFrequency, tickFrequency, valueAxisBetweenCategories, valueAxisAtMaxCategory,
                          reverseCategories, true) {}
  TAxisRangeOptions(int32_t labelFrequency, int32_t tickFrequency, bool valueAxisBetweenCategories,
                    bool valueAxisAtMaxCategory, bool reverseCategories, bool multiLevelLabels)
      : FLabelFrequency(labelFrequency), FTickFrequency(tickFrequency),
        FValueAxisBetweenCategories(valueAxisBetweenCategories), FValueAxisAtMaxCategory(valueAxisAtMaxCategory),
        FReverseCategories(reverseCategories), FMultiLevelLabels(multiLevelLabels) {}

  int32_t FLabelFrequency;
  int32_t FTickFrequency;
  bool FValueAxisBetweenCategories;
  bool FValueAxisAtMaxCategory;
  bool FReverseCategories;
  bool FMultiLevelLabels;

  virtual std::unique_ptr<TAxisRangeOptions> MemberwiseClone() const {
    return std::unique_ptr<TAxisRangeOptions>(new TAxisRangeOptions(*this));
  }
  const char* ClassName() const noexcept override { return "TAxisRangeOptions"; }

 protected:
  TAxisRangeOptions(const TAxisRangeOptions&) = default;
};

// What every axis has. Owns its tick and line options; its caption is a
// clone of the one it was made with.
class TBaseAxis : public TDedoDivObject {
 public:
  TZozChartFont FFont;  // of the tick labels
  std::unique_ptr<TAxisTickOptions> FTickOptions;
  UString FNumberFormat;
  bool FNumberFormatLinkedToSource = false;
  std::unique_ptr<TAxisLineOptions> FAxisLineOptions;
  IDataLabel FCaption;
  bool FDeleted = false;
  TChartAxisPos FAxisPos;
  double FLogBase = 0.0;  // 0 when not given

  const char* ClassName() const noexcept override { return "TBaseAxis"; }

 protected:
  TBaseAxis(const TZozChartFont& font, const UString& numberFormat, bool numberFormatLinkedToSource,
            std::unique_ptr<TAxisLineOptions> axisLineOptions, std::unique_ptr<TAxisTickOptions> tickOptions,
            const IDataLabel& caption, TChartAxisPos axisPos, double logBase)
      : FFont(font), FTickOptions(std::move(tickOptions)), FNumberFormat(numberFormat),
        FNumberFormatLinkedToSource(numberFormatLinkedToSource), FAxisLineOptions(std::move(axisLineOptions)),
        FCaption(caption ? caption->Clone() : nullptr), FAxisPos(axisPos), FLogBase(logBase) {}
};

class TCategoryAxis : public TBaseAxis {
 public:
  // Bottom, label offset 100 and every automatic option but DateAxis.
  TCategoryAxis();
  TCategoryAxis(int32_t min, int32_t max, int32_t majorValue, TDateUnits majorUnit, int32_t minorValue,
                TDateUnits minorUnit, TDateUnits baseUnit, int32_t crossValue, TCategoryAxisOptions axisOptions,
                const TZozChartFont& font, const UString& numberFormat, bool numberFormatLinkedToSource,
                std::unique_ptr<TAxisLineOptions> axisLineOptions, std::unique_ptr<TAxisTickOptions> tickOptions,
                std::unique_ptr<TAxisRangeOptions> rangeOptions, const IDataLabel& caption, TChartAxisPos axisPos,
                double labelOffset, double logBase);

  // First and last category shown, or dates on a date axis.
  int32_t FMin = 0;
  int32_t FMax = 0;
  int32_t FMajorValue = 0;
  TDateUnits FMajorUnit = TDateUnits::Days;
  int32_t FMinorValue = 0;
  TDateUnits FMinorUnit = TDateUnits::Days;
  TDateUnits FBaseUnit = TDateUnits::Days;
  int32_t FCrossValue = 0;
  double FLabelOffset = 100.0;  // percent
  TCategoryAxisOptions FAxisOptions;
  std::unique_ptr<TAxisRangeOptions> FRangeOptions;
  const char* ClassName() const noexcept override { return "TCategoryAxis"; }
};

class TValueAxis : public TBaseAxis {
 public:
  // Left, and AutoMin, AutoMax, AutoMajor, AutoMinor and AutoCross.
  TValueAxis();
  TValueAxis(double min, double max, double major, double minor, double crossValue, TValueAxisOptions axisOptions,
             const TZozChartFont& font, const UString& numberFormat, bool numberFormatLinkedToSource,
             std::unique_ptr<TAxisLineOptions> axisLineOptions, std::unique_ptr<TAxisTickOptions> tickOptions,
             const IDataLabel& caption, TChartAxisPos axisPos, double logBase);

  double FMin = 0.0;
  double FMax = 0.0;
  double FMajor = 0.0;
  double FMinor = 0.0;
  double FCrossValue = 0.0;
  TValueAxisOptions FAxisOptions;
  const char* ClassName() const noexcept override { return "TValueAxis"; }
};

class TChartAxis;
class TChartLegend;
using IChartAxis = std::shared_ptr<TChartAxis>;
using IChartLegend = std::shared_ptr<TChartLegend>;

// The x and y axis of one axis group (0 primary, 1 secondary), owned. A
// scatter chart's x axis is a value axis; an xlsx chart's second axis may be
// a category axis.
class TChartAxis : public TRefCountObject {
 public:
  // An absent axis becomes a deleted default axis of the matching kind.
  TChartAxis(int32_t index, std::unique_ptr<TBaseAxis> categoryAxis, std::unique_ptr<TBaseAxis> valueAxis);

  int32_t Get_Index() const { return FIndex; }
  void Set_Index(int32_t value) { FIndex = value; }
  TBaseAxis* Get_CategoryAxis() const { return FCategoryAxis.get(); }
  TBaseAxis* Get_ValueAxis() const { return FValueAxis.get(); }
  const char* ClassName() const noexcept override { return "TChartAxis"; }

 private:
  int32_t FIndex;
  std::unique_ptr<TBaseAxis> FCategoryAxis;
  std::unique_ptr<TBaseAxis> FValueAxis;
};
IChartAxis TChartAxis_Create(int32_t index, std::unique_ptr<TBaseAxis> categoryAxis,
                             std::unique_ptr<TBaseAxis> valueAxis);

// The legend. Position is its rectangle; PositionZeroBased its manual
// layout, absent when it is placed automatically.
class TChartLegend : public TRefCountObject {
 public:
  TChartLegend(TChartLegendPlacement placement, bool canOverlapWithChart, IChartFrameOptions frame,
               IChartTextOptions textOptions, const TChartRelativeRectangle& position,
               const NullableTChartRelativeRectangle& positionZeroBased)
      : FFrame(std::move(frame)), FPosition(position), FPositionZeroBased(positionZeroBased), FPlacement(placement),
        FCanOverlapWithChart(canOverlapWithChart), FTextOptions(std::move(textOptions)) {}

  // The frame cloned; the text options shared with this legend.
  IChartLegend Clone() const;
  TChartLegendPlacement Get_Placement() const { return FPlacement; }
  void Set_Placement(TChartLegendPlacement value) { FPlacement = value; }
  bool Get_CanOverlapWithChart() const { return FCanOverlapWithChart; }
  void Set_CanOverlapWithChart(bool value) { FCanOverlapWithChart = value; }
  const IChartFrameOptions& Get_Frame() const { return FFrame; }
  void Set_Frame(IChartFrameOptions value) { FFrame = std::move(value); }
  const IChartTextOptions& Get_TextOptions() const { return FTextOptions; }
  void Set_TextOptions(IChartTextOptions value) { FTextOptions = std::move(value); }
  const TChartRelativeRectangle& Get_Position() const { return FPosition; }
  const NullableTChartRelativeRectangle& Get_PositionZeroBased() const { return FPositionZeroBased; }
  const char* ClassName() const noexcept override { return "TChartLegend"; }

 private:
  IChartFrameOptions FFrame;
  TChartRelativeRectangle FPosition;
  NullableTChartRelativeRectangle FPositionZeroBased;
  TChartLegendPlacement FPlacement;
  bool FCanOverlapWithChart;
  IChartTextOptions FTextOptions;
};
IChartLegend TChartLegend_Create(TChartLegendPlacement placement, bool canOverlapWithChart, IChartFrameOptions frame,
                                 IChartTextOptions textOptions, const TChartRelativeRectangle& position,
                                 const NullableTChartRelativeRectangle& positionZeroBased);

}  // namespace dedodiv
