// Texts, frames and labels of a chart.

#include "spreadsheet/chart/chart_text_options.h"

namespace dedodiv {

IChartTextOptions TChartTextOptions::Clone() const {
  auto result = TChartTextOptions_Create();
  result->FHAlign = FHAlign;
  result->FVAlign = FVAlign;
  result->FBackgroundMode = FBackgroundMode;
  result->FRotation = FRotation;
  result->FFont = FFont;
  if (FTextColor) result->FTextColor = FTextColor->Clone();
  return result;
}

IChartTextOptions TChartTextOptions_Create() { return std::make_shared<TChartTextOptions>(); }

IChartFrameOptions TChartFrameOptions::Clone() const {
  return TChartFrameOptions_Create(FLineOptions ? FLineOptions->Clone() : nullptr,
                                   FFillOptions ? FFillOptions->Clone() : nullptr, FRoundedCorners);
}

IChartFrameOptions TChartFrameOptions_Create(IChartLineOptions lineOptions, IChartFillOptions fillOptions,
                                             bool roundedCorners) {
  return std::make_shared<TChartFrameOptions>(std::move(lineOptions), std::move(fillOptions), roundedCorners);
}

IDataLabel TDataLabel::Clone() const {
  auto result = TDataLabel_Create();
  result->FPositionXls = FPositionXls;
  result->FPositionZeroBased = FPositionZeroBased;
  result->FTextOptions = FTextOptions ? FTextOptions->Clone() : nullptr;
  result->FFrame = FFrame ? FFrame->Clone() : nullptr;
  result->FLabelValues = FLabelValues;
  result->FLabelDefinition = FLabelDefinition;
  result->FLinkedTo = FLinkedTo;
  result->FSeriesIndex = FSeriesIndex;
  result->FDataPointIndex = FDataPointIndex;
  result->FLabelOptions = FLabelOptions ? FLabelOptions->Clone() : nullptr;
  result->FNumberFormat = FNumberFormat;
  result->FNumberFormatLinkedToSource = FNumberFormatLinkedToSource;
  result->FLeaderLines = FLeaderLines;
  result->FLeaderLineStyle = FLeaderLineStyle;
  result->FEnclosingRect = FEnclosingRect;
  result->FEnclosingRectRotation = FEnclosingRectRotation;
  return result;
}

IDataLabel TDataLabel_Create() { return std::make_shared<TDataLabel>(); }

}  // namespace dedodiv
