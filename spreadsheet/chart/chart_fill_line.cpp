// Fonts, fills and lines of chart elements.

#include "spreadsheet/chart/chart_fill_line.h"

#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/fills.h"

namespace dedodiv {

TZozChartFont TZozChartFont::Create() {
  TZozChartFont result;
  result.FFont = TZozFont::Create();
  return result;
}

TZozChartFont TZozChartFont::Create(const TZozFont& font) {
  TZozChartFont result;
  result.FScale = 1.0;
  result.FFont = font;
  return result;
}

TZozChartFont TZozChartFont::Null() {
  TZozChartFont result;
  result.FScale = -1.0;
  result.FFont = TZozFont::Null();
  return result;
}

TChartFillOptions::TChartFillOptions(TUIColor color, int32_t pattern)
    : FFill(TShapeFill_Create(pattern != 0, TSolidFill_Create(TDrawingColor::FromColor(color)))) {}

IChartFillOptions TChartFillOptions::Clone() const { return TChartFillOptions_Create(CloneFill()); }

IChartFillOptions TChartFillOptions_Create(IShapeFill fill) {
  return std::make_shared<TChartFillOptions>(std::move(fill));
}

IChartFillOptions TChartSeriesFillOptions::Clone() const {
  return TChartSeriesFillOptions_Create(CloneFill(), FInvertedFill ? FInvertedFill->Clone() : nullptr,
                                        FAutomaticColors, FInvertNegativeValues);
}

IChartSeriesFillOptions TChartSeriesFillOptions_Create(IShapeFill fill, IShapeFill invertedFill,
                                                       bool automaticColors, bool invertNegativeValues) {
  return std::make_shared<TChartSeriesFillOptions>(std::move(fill), std::move(invertedFill), automaticColors,
                                                   invertNegativeValues);
}

IChartSeriesFillOptions TChartSeriesFillOptions_Create(TUIColor color, int32_t pattern, bool automaticColors,
                                                       bool invertNegativeValues) {
  return std::make_shared<TChartSeriesFillOptions>(color, pattern, automaticColors, invertNegativeValues);
}

IChartLineOptions TChartLineOptions::Clone() const { return TChartLineOptions_Create(CloneLine()); }

IChartLineOptions TChartLineOptions_Create(IShapeLine line) {
  return std::make_shared<TChartLineOptions>(std::move(line));
}

IChartLineOptions TChartSeriesLineOptions::Clone() const {
  return TChartSeriesLineOptions_Create(CloneLine(), FAutomaticColors);
}

IChartSeriesLineOptions TChartSeriesLineOptions_Create(IShapeLine line, bool automaticColors) {
  return std::make_shared<TChartSeriesLineOptions>(std::move(line), automaticColors);
}

}  // namespace dedodiv
