#pragma once
// The plot area, trendlines, error bars, 3-D view and walls of a chart as
// the chart API hands them out.
//
// The plot area, a trendline and the 3-D options are shared (their I...
// names are shared pointers); error bars and wall options are owned by
// whoever holds them. A trendline never shares its line options with a
// caller: it stores a clone of what it is given and hands out clones.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

enum class TChartTrendlineType : int32_t {
  Exponential = 0,
  Linear = 1,
  Logarithmic = 2,
  MovingAverage = 3,
  Polynomial = 4,
  Power = 5
};
enum class TChartErrorBarDirection : int32_t { Vertical = 0, Horizontal = 1 };
enum class TChartErrorBarBarType : int32_t { None = 0, Both = 1, Plus = 2, Minus = 3 };
enum class TChartErrorBarErrorType : int32_t {
  None = 0,
  Percentage = 1,
  FixedValue = 2,
  StdDev = 3,
  Custom = 4,
  StdErr = 5
};

// Where the plot area is. FRectangleStartsAtZero: the rectangle is a
// layout rectangle in fractions of the chart from 0 (the xlsx manual layout,
// the newer BIFF8 layout record), not the BIFF8 position record's.
struct TChartPlotAreaPosition {
  bool FIsAutomatic = false;
  TChartRelativeRectangle FRectangle;
  TChartLayoutTarget FLayoutTarget = TChartLayoutTarget::Outer;
  bool FRectangleStartsAtZero = false;

  static TChartPlotAreaPosition Create(bool isAutomatic, const TChartRelativeRectangle& rectangle,
                                       TChartLayoutTarget layoutTarget, bool rectangleStartsAtZero) {
    return TChartPlotAreaPosition{isAutomatic, rectangle, layoutTarget, rectangleStartsAtZero};
  }
  // The flag, or a rectangle that cannot place the area: an automatic width
  // or height, or a right or bottom edge of exactly 0.
  bool IsAutomatic() const;
};

class TChartPlotArea;
class TChartTrendline;
class TChart3DOptions;
using IChartPlotArea = std::shared_ptr<TChartPlotArea>;
using IChartTrendline = std::shared_ptr<TChartTrendline>;
using IChart3DOptions = std::shared_ptr<TChart3DOptions>;

class TChartPlotArea : public TRefCountObject {
 public:
  TChartPlotArea(IChartFrameOptions frameOptions, const TChartPlotAreaPosition& position, bool layoutAsExcel2003)
      : FChartFrameOptions(std::move(frameOptions)), FPosition(position), FLayoutAsExcel2003(layoutAsExcel2003) {}

  // The frame cloned; the calculated position starts at zero.
  IChartPlotArea Clone() const;
  const IChartFrameOptions& Get_ChartFrameOptions() const { return FChartFrameOptions; }
  void Set_ChartFrameOptions(IChartFrameOptions value) { FChartFrameOptions = std::move(value); }
  const TChartPlotAreaPosition& Get_Position() const { return FPosition; }
  void Set_Position(const TChartPlotAreaPosition& value) { FPosition = value; }
  // Laid out by the older versions' rules (a BIFF8 chart without the newer
  // plot-area scaling setting).
  bool Get_LayoutAsExcel2003() const { return FLayoutAsExcel2003; }
  void Set_LayoutAsExcel2003(bool value) { FLayoutAsExcel2003 = value; }
  // The plot area as last laid out, when the file stores it.
  const TChartRelativeRectangle& Get_CalculatedPosition() const { return FCalculatedPosition; }
  void Set_CalculatedPosition(const TChartRelativeRectangle& value) { FCalculatedPosition = value; }
  const char* ClassName() const noexcept override { return "TChartPlotArea"; }

 private:
  IChartFrameOptions FChartFrameOptions;
  TChartPlotAreaPosition FPosition;
  bool FLayoutAsExcel2003 = false;
  TChartRelativeRectangle FCalculatedPosition;
};
IChartPlotArea TChartPlotArea_Create(IChartFrameOptions frameOptions, const TChartPlotAreaPosition& position,
                                     bool layoutAsExcel2003);

// The label of a trendline's equation and R-squared value; a zeroed value
// is the null label.
struct TChartTrendlineLabel {
  TChartRelativeRectangle FLayout;
  UString FFormatCode;
  bool FSourceLinked = false;
  bool FHasValue = false;

  static TChartTrendlineLabel Create() {
    TChartTrendlineLabel result;
    result.FHasValue = true;
    return result;
  }
  static TChartTrendlineLabel Null() { return TChartTrendlineLabel{}; }
  bool IsNull() const { return !FHasValue; }
  bool HasValue() const { return FHasValue; }
  // A label with a value and the same layout, format and link.
  TChartTrendlineLabel Clone() const {
    TChartTrendlineLabel result = *this;
    result.FHasValue = true;
    return result;
  }
};

class TChartTrendline : public TRefCountObject {
 public:
  TChartTrendline() = default;

  const UString& Get_Name() const { return FName; }
  void Set_Name(const UString& value) { FName = value; }
  // A clone each time; absent stays absent.
  IChartLineOptions Get_LineOptions() const { return FLineOptions ? FLineOptions->Clone() : nullptr; }
  // Stores a clone of value.
  void Set_LineOptions(const IChartLineOptions& value) { FLineOptions = value ? value->Clone() : nullptr; }
  TChartTrendlineType Get_TrendlineType() const { return FTrendlineType; }
  void Set_TrendlineType(TChartTrendlineType value) { FTrendlineType = value; }
  int32_t Get_Order() const { return FOrder; }
  void Set_Order(int32_t value) { FOrder = value; }
  int64_t Get_Period() const { return FPeriod; }
  void Set_Period(int64_t value) { FPeriod = value; }
  double Get_Forward() const { return FForward; }
  void Set_Forward(double value) { FForward = value; }
  double Get_Backward() const { return FBackward; }
  void Set_Backward(double value) { FBackward = value; }
  // Absent when the intercept is computed.
  NullableRealNumber Get_Intercept() const { return FIntercept; }
  void Set_Intercept(NullableRealNumber value) { FIntercept = value; }
  bool Get_DisplayEquation() const { return FDisplayEquation; }
  void Set_DisplayEquation(bool value) { FDisplayEquation = value; }
  bool Get_DisplayRSquared() const { return FDisplayRSquared; }
  void Set_DisplayRSquared(bool value) { FDisplayRSquared = value; }
  TChartTrendlineLabel Get_LineLabel() const { return CopyLabel(FLineLabel); }
  void Set_LineLabel(const TChartTrendlineLabel& value) { FLineLabel = CopyLabel(value); }
  const char* ClassName() const noexcept override { return "TChartTrendline"; }

 private:
  static TChartTrendlineLabel CopyLabel(const TChartTrendlineLabel& label) {
    return label.IsNull() ? TChartTrendlineLabel::Null() : label.Clone();
  }

  UString FName;
  IChartLineOptions FLineOptions;
  TChartTrendlineType FTrendlineType = TChartTrendlineType::Exponential;
  int32_t FOrder = 0;
  int64_t FPeriod = 0;
  double FForward = 0.0;
  double FBackward = 0.0;
  NullableRealNumber FIntercept;
  bool FDisplayRSquared = false;
  bool FDisplayEquation = false;
  TChartTrendlineLabel FLineLabel;
};
IChartTrendline TChartTrendline_Create();

// The error bars of a series in one direction. ValuesPlus, ValuesMinus and
// StdAvg are room for computed amounts; the chart model leaves them empty.
class TChartErrorBars : public TDedoDivObject {
 public:
  TChartErrorBars(TChartErrorBarDirection direction, TChartErrorBarBarType barType,
                  TChartErrorBarErrorType errorType, bool isTShaped, double numValue, IChartLineOptions lineOptions,
                  const UString& customDefPlus, std::vector<TCellValue> customValuesPlus,
                  const UString& customDefMinus, std::vector<TCellValue> customValuesMinus)
      : FDirection(direction), FBarType(barType), FErrorType(errorType), FIsTShaped(isTShaped), FNumValue(numValue),
        FLineOptions(std::move(lineOptions)), FCustomDefPlus(customDefPlus), FCustomDefMinus(customDefMinus),
        FCustomValuesPlus(std::move(customValuesPlus)), FCustomValuesMinus(std::move(customValuesMinus)) {}

  TChartErrorBarDirection FDirection;
  TChartErrorBarBarType FBarType;
  TChartErrorBarErrorType FErrorType;
  bool FIsTShaped;
  // The percentage, fixed value or number of deviations, as ErrorType says.
  double FNumValue;
  IChartLineOptions FLineOptions;
  std::vector<double> FValuesPlus;
  std::vector<double> FValuesMinus;
  double FStdAvg = 0.0;
  UString FCustomDefPlus;
  UString FCustomDefMinus;
  std::vector<TCellValue> FCustomValuesPlus;
  std::vector<TCellValue> FCustomValuesMinus;

  // Hands the line options over and clears them here.
  IChartLineOptions ReleaseLineOptions() { return std::move(FLineOptions); }
  // Every field copied; the line options shared.
  virtual std::unique_ptr<TChartErrorBars> MemberwiseClone() const {
    return std::unique_ptr<TChartErrorBars>(new TChartErrorBars(*this));
  }
  const char* ClassName() const noexcept override { return "TChartErrorBars"; }

 protected:
  TChartErrorBars(const TChartErrorBars&) = default;
};

// The view of a 3-D chart, in the BIFF8 3-D record's terms.
class TChart3DOptions : public TRefCountObject {
 public:
  TChart3DOptions(double xRotation, double yRotation, double heightPercent, double depthPercent, double perspective)
      : FXRotation(xRotation), FYRotation(yRotation), FHeightPercent(heightPercent), FDepthPercent(depthPercent),
        FPerspective(perspective) {}

  double Get_XRotation() const { return FXRotation; }
  void Set_XRotation(double value) { FXRotation = value; }
  double Get_YRotation() const { return FYRotation; }
  void Set_YRotation(double value) { FYRotation = value; }
  double Get_HeightPercent() const { return FHeightPercent; }
  void Set_HeightPercent(double value) { FHeightPercent = value; }
  double Get_DepthPercent() const { return FDepthPercent; }
  void Set_DepthPercent(double value) { FDepthPercent = value; }
  double Get_Perspective() const { return FPerspective; }
  void Set_Perspective(double value) { FPerspective = value; }
  const char* ClassName() const noexcept override { return "TChart3DOptions"; }

 private:
  double FXRotation;
  double FYRotation;
  double FHeightPercent;
  double FDepthPercent;
  double FPerspective;
};
IChart3DOptions TChart3DOptions_Create(double xRotation, double yRotation, double heightPercent,
                                       double depthPercent, double perspective);

// Fill and border of a wall or floor, held by reference.
class TChartWallOptions : public TDedoDivObject {
 public:
  TChartWallOptions(IChartFillOptions fillOptions, IChartLineOptions lineOptions)
      : FFillOptions(std::move(fillOptions)), FLineOptions(std::move(lineOptions)) {}

  IChartFillOptions FFillOptions;
  IChartLineOptions FLineOptions;
  const char* ClassName() const noexcept override { return "TChartWallOptions"; }
};

}  // namespace dedodiv
