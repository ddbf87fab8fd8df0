#pragma once
// Texts and boxes of a chart as the chart API hands them out: text
// options, frames, the one label type that serves titles, axis titles and
// data labels, the switches of a data label, and the cell range whose texts
// data labels may show.
//
// Text options, frames and labels are shared (their I... names are shared
// pointers); a label owns its switches (TDataLabelOptions) and frees the
// ones a setter replaces. Clone copies deeply what the class's rules say;
// a label's texts and leader-line style stay shared with its clone.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_text_value.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

enum class TBackgroundMode : int32_t { Automatic = 0, Transparent = 1, Opaque = 2 };
enum class TLabelDataValue : int32_t { Manual = 0, SeriesInfo = 1 };
enum class TDataLabelPosition : int32_t {
  Automatic = 0,
  Outside = 1,
  Inside = 2,
  Center = 3,
  Axis = 4,
  Above = 5,
  Below = 6,
  Left = 7,
  Right = 8,
  AutoPie = 9,
  Any = 10
};
// The link kinds of the BIFF8 object-link record; 5 and 6 are not used.
enum class TLinkOption : int32_t {
  None = 0,
  ChartTitle = 1,
  YAxisTitle = 2,
  XAxisTitle = 3,
  DataLabel = 4,
  ZAxisTitle = 7
};

// Where a text is in BIFF8 terms: in 1/4000ths of the chart area as the
// text record holds it, or as its position record gives it.
struct TXlsChartLabelPosition {
  struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
  };
  bool FPointIs0to4000 = false;
  TPoint FPoint;

  static TXlsChartLabelPosition Create(bool pointIs0to4000, TPoint point) {
    return TXlsChartLabelPosition{pointIs0to4000, point};
  }
};

class TChartTextOptions;
class TChartFrameOptions;
class TDataLabel;
using IChartTextOptions = std::shared_ptr<TChartTextOptions>;
using IChartFrameOptions = std::shared_ptr<TChartFrameOptions>;
using IDataLabel = std::shared_ptr<TDataLabel>;

// Font, colour, alignment, background and rotation of a chart text. The
// rotation is absent for automatic, 0 to 90 degrees counterclockwise, 91 to
// 180 clockwise by the value less 90, or 255 for stacked letters.
class TChartTextOptions : public TRefCountObject {
 public:
  TChartTextOptions() = default;

  // The text colour is cloned; every other field copied.
  IChartTextOptions Clone() const;
  const TZozChartFont& Get_Font() const { return FFont; }
  void Set_Font(const TZozChartFont& value) { FFont = value; }
  const IChartFillOptions& Get_TextColor() const { return FTextColor; }
  void Set_TextColor(IChartFillOptions value) { FTextColor = std::move(value); }
  TBackgroundMode Get_BackgroundMode() const { return FBackgroundMode; }
  void Set_BackgroundMode(TBackgroundMode value) { FBackgroundMode = value; }
  THZozAlignment Get_HAlign() const { return FHAlign; }
  void Set_HAlign(THZozAlignment value) { FHAlign = value; }
  TVZozAlignment Get_VAlign() const { return FVAlign; }
  void Set_VAlign(TVZozAlignment value) { FVAlign = value; }
  NullableInt32 Get_Rotation() const { return FRotation; }
  void Set_Rotation(NullableInt32 value) { FRotation = value; }
  const char* ClassName() const noexcept override { return "TChartTextOptions"; }

 private:
  TZozChartFont FFont;
  THZozAlignment FHAlign = THZozAlignment::general;
  TVZozAlignment FVAlign = TVZozAlignment::top;
  TBackgroundMode FBackgroundMode = TBackgroundMode::Automatic;
  IChartFillOptions FTextColor;
  NullableInt32 FRotation;
};
IChartTextOptions TChartTextOptions_Create();

// Border, fill and corners of a box.
class TChartFrameOptions : public TRefCountObject {
 public:
  TChartFrameOptions(IChartLineOptions lineOptions, IChartFillOptions fillOptions, bool roundedCorners)
      : FLineOptions(std::move(lineOptions)), FFillOptions(std::move(fillOptions)), FRoundedCorners(roundedCorners) {}

  // Line and fill cloned; the clone's XlsxMode is off.
  IChartFrameOptions Clone() const;
  const IChartFillOptions& Get_FillOptions() const { return FFillOptions; }
  void Set_FillOptions(IChartFillOptions value) { FFillOptions = std::move(value); }
  const IChartLineOptions& Get_LineOptions() const { return FLineOptions; }
  void Set_LineOptions(IChartLineOptions value) { FLineOptions = std::move(value); }
  bool Get_RoundedCorners() const { return FRoundedCorners; }
  void Set_RoundedCorners(bool value) { FRoundedCorners = value; }
  // Set when a BIFF8 frame takes its line and fill from its DrawingML shape
  // properties rather than from its line and area format records.
  bool Get_XlsxMode() const { return FXlsxMode; }
  void Set_XlsxMode(bool value) { FXlsxMode = value; }
  const char* ClassName() const noexcept override { return "TChartFrameOptions"; }

 private:
  IChartLineOptions FLineOptions;
  IChartFillOptions FFillOptions;
  bool FRoundedCorners = false;
  bool FXlsxMode = false;
};
IChartFrameOptions TChartFrameOptions_Create(IChartLineOptions lineOptions, IChartFillOptions fillOptions,
                                             bool roundedCorners);

// The switches of a data label.
class TDataLabelOptions : public TDedoDivObject {
 public:
  TDataLabelOptions() = default;

  bool FAutoColor = false;
  bool FShowLegendKey = false;
  bool FShowDataLabelsRange = false;
  bool FShowSeriesName = false;
  bool FShowCategories = false;
  bool FShowValues = false;
  bool FShowPercents = false;
  bool FShowBubbles = false;
  UString FSeparator;  // empty for the default
  TLabelDataValue FDataType = TLabelDataValue::Manual;
  bool FDeleted = false;
  TDataLabelPosition FPosition = TDataLabelPosition::Automatic;
  bool FCanOverlapWithChart = false;

  virtual std::unique_ptr<TDataLabelOptions> MemberwiseClone() const {
    return std::unique_ptr<TDataLabelOptions>(new TDataLabelOptions(*this));
  }
  std::unique_ptr<TDataLabelOptions> Clone() const { return MemberwiseClone(); }
  const char* ClassName() const noexcept override { return "TDataLabelOptions"; }

 protected:
  TDataLabelOptions(const TDataLabelOptions&) = default;
};

// A text element of a chart: the chart title, an axis title or a data
// label (LinkedTo says which), with its place, look, texts and switches.
class TDataLabel : public TRefCountObject {
 public:
  TDataLabel() = default;

  // Text options, switches and frame cloned; texts, strings and the
  // leader-line style shared.
  IDataLabel Clone() const;

  const TXlsChartLabelPosition& Get_PositionXls() const { return FPositionXls; }
  void Set_PositionXls(const TXlsChartLabelPosition& value) { FPositionXls = value; }
  // Absent when the element is placed automatically.
  const NullableTChartRelativeRectangle& Get_PositionZeroBased() const { return FPositionZeroBased; }
  void Set_PositionZeroBased(const NullableTChartRelativeRectangle& value) { FPositionZeroBased = value; }
  const IChartTextOptions& Get_TextOptions() const { return FTextOptions; }
  void Set_TextOptions(IChartTextOptions value) { FTextOptions = std::move(value); }
  // Owned by the label; absent when it has none.
  TDataLabelOptions* Get_LabelOptions() const { return FLabelOptions.get(); }
  // Frees the switches held before.
  void Set_LabelOptions(std::unique_ptr<TDataLabelOptions> value) { FLabelOptions = std::move(value); }
  const IChartFrameOptions& Get_Frame() const { return FFrame; }
  void Set_Frame(IChartFrameOptions value) { FFrame = std::move(value); }
  const std::vector<TDrawingValue>& Get_LabelValues() const { return FLabelValues; }
  void Set_LabelValues(std::vector<TDrawingValue> value) { FLabelValues = std::move(value); }
  const UString& Get_LabelDefinition() const { return FLabelDefinition; }
  void Set_LabelDefinition(const UString& value) { FLabelDefinition = value; }
  TLinkOption Get_LinkedTo() const { return FLinkedTo; }
  void Set_LinkedTo(TLinkOption value) { FLinkedTo = value; }
  int32_t Get_SeriesIndex() const { return FSeriesIndex; }
  void Set_SeriesIndex(int32_t value) { FSeriesIndex = value; }
  int32_t Get_DataPointIndex() const { return FDataPointIndex; }
  void Set_DataPointIndex(int32_t value) { FDataPointIndex = value; }
  const UString& Get_NumberFormat() const { return FNumberFormat; }
  void Set_NumberFormat(const UString& value) { FNumberFormat = value; }
  bool Get_NumberFormatLinkedToSource() const { return FNumberFormatLinkedToSource; }
  void Set_NumberFormatLinkedToSource(bool value) { FNumberFormatLinkedToSource = value; }
  bool Get_LeaderLines() const { return FLeaderLines; }
  void Set_LeaderLines(bool value) { FLeaderLines = value; }
  const IChartLineOptions& Get_LeaderLineStyle() const { return FLeaderLineStyle; }
  void Set_LeaderLineStyle(IChartLineOptions value) { FLeaderLineStyle = std::move(value); }
  const TUIRectangle& Get_EnclosingRect() const { return FEnclosingRect; }
  void Set_EnclosingRect(const TUIRectangle& value) { FEnclosingRect = value; }
  double Get_EnclosingRectRotation() const { return FEnclosingRectRotation; }
  void Set_EnclosingRectRotation(double value) { FEnclosingRectRotation = value; }
  const char* ClassName() const noexcept override { return "TDataLabel"; }

 private:
  TXlsChartLabelPosition FPositionXls;
  NullableTChartRelativeRectangle FPositionZeroBased;
  IChartTextOptions FTextOptions;
  IChartFrameOptions FFrame;
  std::vector<TDrawingValue> FLabelValues;
  UString FLabelDefinition;
  TLinkOption FLinkedTo = TLinkOption::None;
  int32_t FSeriesIndex = 0;
  int32_t FDataPointIndex = 0;
  std::unique_ptr<TDataLabelOptions> FLabelOptions;
  UString FNumberFormat;
  bool FNumberFormatLinkedToSource = false;
  bool FLeaderLines = false;
  IChartLineOptions FLeaderLineStyle;
  TUIRectangle FEnclosingRect;
  double FEnclosingRectRotation = 0.0;
};
IDataLabel TDataLabel_Create();

// The cell range whose texts data labels may show, with the texts read.
struct TDataLabelsRange {
  UString FFormula;
  std::vector<TRichString> FValue;

  static TDataLabelsRange Create() { return TDataLabelsRange{}; }
  static TDataLabelsRange Create(const UString& formula, std::vector<TRichString> value) {
    return TDataLabelsRange{formula, std::move(value)};
  }
};

}  // namespace dedodiv
