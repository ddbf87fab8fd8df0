// The chart style number, plot-area positions, the plot area, trendlines,
// error bars and 3-D options: what each keeps, what reads as automatic, and
// which members a copy owns.

#include <gtest/gtest.h>

#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/excel_chart.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

IChartLineOptions Line() { return TChartLineOptions_Create(TShapeLine_Create(true, nullptr)); }

TEST(ChartStyleTest, NumbersOutsideTheTwoRangesBecomeStyleTwo) {
  struct Case {
    int32_t given, stored, id;
    bool extended;
  };
  const Case cases[] = {
      {0, 2, 2, false},     {1, 1, 1, false},     {48, 48, 48, false},    {49, 2, 2, false},
      {100, 2, 2, false},   {101, 101, 1, true},  {148, 148, 48, true},   {149, 2, 2, false},
      {-5, 2, 2, false},    {300, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const TChartStyle style = TChartStyle::Create(c.given);
    EXPECT_EQ(style.IdExtended(), c.stored);
    EXPECT_EQ(style.Id(), c.id);
    EXPECT_EQ(style.IsExtended(), c.extended);
  }
  // A chart read without a style record holds 0 and reads as style 2.
  EXPECT_EQ(TChartStyle{}.IdExtended(), 0);
  EXPECT_EQ(TChartStyle{}.Id(), 2);
}

TEST(ChartPlotAreaPositionTest, ARectangleThatCannotPlaceTheAreaReadsAsAutomatic) {
  const TChartLayoutMode A = TChartLayoutMode::Auto, F = TChartLayoutMode::Factor, E = TChartLayoutMode::Edge;
  struct Case {
    const char* name;
    bool flag;
    TChartRelativeRectangle rect;
    bool automatic;
  };
  const Case cases[] = {
      {"placed", false, TChartRelativeRectangle::Create(E, E, F, F, 0.1, 0.1, 0.5, 0.5), false},
      {"flag set", true, TChartRelativeRectangle::Create(E, E, F, F, 0.1, 0.1, 0.5, 0.5), true},
      {"width 0", false, TChartRelativeRectangle::Create(E, E, F, F, 0.1, 0.1, 0.0, 0.5), true},
      {"height 0", false, TChartRelativeRectangle::Create(E, E, F, F, 0.1, 0.1, 0.5, 0.0), true},
      {"width mode Auto", false, TChartRelativeRectangle::Create(E, E, A, F, 0.1, 0.1, 0.5, 0.5), true},
      {"height mode Auto", false, TChartRelativeRectangle::Create(E, E, F, A, 0.1, 0.1, 0.5, 0.5), true},
      {"x mode Auto only", false, TChartRelativeRectangle::Create(A, A, E, E, 0.0, 0.0, 0.5, 0.5), false},
      {"zeroed", false, TChartRelativeRectangle{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TChartPlotAreaPosition::Create(c.flag, c.rect, TChartLayoutTarget::Inner, true).IsAutomatic(),
              c.automatic);
  }
  const TChartRelativeRectangle automatic = TChartRelativeRectangle::Automatic();
  for (double v : {automatic.FX1, automatic.FY1, automatic.FX2, automatic.FY2}) EXPECT_EQ(v, -1.0);
  for (TChartLayoutMode m : {automatic.FXMode, automatic.FYMode, automatic.FWidthMode, automatic.FHeightMode})
    EXPECT_EQ(m, TChartLayoutMode::Auto);
}

TEST(ChartPlotAreaTest, CloneOwnsItsFrameAndStartsWithoutACalculatedPosition) {
  auto frame = TChartFrameOptions_Create(Line(), nullptr, true);
  const TChartPlotAreaPosition position = TChartPlotAreaPosition::Create(
      false,
      TChartRelativeRectangle::Create(TChartLayoutMode::Edge, TChartLayoutMode::Edge, TChartLayoutMode::Factor,
                                      TChartLayoutMode::Factor, 0.1, 0.2, 0.7, 0.6),
      TChartLayoutTarget::Inner, true);
  auto source = TChartPlotArea_Create(frame, position, true);
  EXPECT_EQ(source->Get_CalculatedPosition(), TChartRelativeRectangle{});
  source->Set_CalculatedPosition(TChartRelativeRectangle::Automatic());

  auto clone = source->Clone();
  EXPECT_EQ(clone->Get_CalculatedPosition(), TChartRelativeRectangle{});
  EXPECT_EQ(clone->Get_Position().FRectangle, position.FRectangle);
  EXPECT_EQ(clone->Get_Position().FLayoutTarget, TChartLayoutTarget::Inner);
  EXPECT_TRUE(clone->Get_LayoutAsExcel2003());
  ASSERT_TRUE(clone->Get_ChartFrameOptions());
  EXPECT_NE(clone->Get_ChartFrameOptions(), frame);
  clone->Get_ChartFrameOptions()->Set_RoundedCorners(false);
  clone->Get_ChartFrameOptions()->Get_LineOptions()->Get_Line()->Set_HasLine(false);
  EXPECT_TRUE(frame->Get_RoundedCorners());
  EXPECT_TRUE(frame->Get_LineOptions()->Get_Line()->Get_HasLine());

  EXPECT_FALSE(TChartPlotArea_Create(nullptr, position, false)->Clone()->Get_ChartFrameOptions());
}

TEST(ChartTrendlineTest, NewTrendlineIsZero) {
  auto trendline = TChartTrendline_Create();
  EXPECT_TRUE(trendline->Get_Name().empty());
  EXPECT_FALSE(trendline->Get_LineOptions());
  EXPECT_EQ(trendline->Get_TrendlineType(), TChartTrendlineType::Exponential);
  EXPECT_EQ(trendline->Get_Order(), 0);
  EXPECT_EQ(trendline->Get_Period(), 0);
  EXPECT_EQ(trendline->Get_Forward(), 0.0);
  EXPECT_TRUE(trendline->Get_Intercept().IsNull());
  EXPECT_FALSE(trendline->Get_DisplayEquation());
  EXPECT_FALSE(trendline->Get_DisplayRSquared());
  EXPECT_TRUE(trendline->Get_LineLabel().IsNull());
  trendline->Set_Period(int64_t(1) << 40);  // a period wider than 32 bits is kept
  EXPECT_EQ(trendline->Get_Period(), int64_t(1) << 40);
}

TEST(ChartTrendlineTest, LineOptionsAreNeverSharedWithTheCaller) {
  auto trendline = TChartTrendline_Create();
  IChartLineOptions given = Line();
  trendline->Set_LineOptions(given);
  given->Get_Line()->Set_HasLine(false);
  IChartLineOptions first = trendline->Get_LineOptions();
  IChartLineOptions second = trendline->Get_LineOptions();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, given);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->Get_Line()->Get_HasLine());
  first->Get_Line()->Set_HasLine(false);
  EXPECT_TRUE(trendline->Get_LineOptions()->Get_Line()->Get_HasLine());
  trendline->Set_LineOptions(nullptr);
  EXPECT_FALSE(trendline->Get_LineOptions());
}

TEST(ChartTrendlineTest, LabelReadsBackNullOrAsACopyWithAValue) {
  auto trendline = TChartTrendline_Create();
  TChartTrendlineLabel nullLabel = TChartTrendlineLabel::Null();
  nullLabel.FFormatCode = u"0.00";  // a null label stays null whatever it holds
  trendline->Set_LineLabel(nullLabel);
  EXPECT_TRUE(trendline->Get_LineLabel().IsNull());
  EXPECT_TRUE(TChartTrendlineLabel{}.IsNull());

  TChartTrendlineLabel label = TChartTrendlineLabel::Create();
  EXPECT_TRUE(label.HasValue());
  label.FFormatCode = u"0.000";
  label.FSourceLinked = true;
  label.FLayout = TChartRelativeRectangle::Automatic();
  trendline->Set_LineLabel(label);
  const TChartTrendlineLabel read = trendline->Get_LineLabel();
  EXPECT_TRUE(read.HasValue());
  EXPECT_EQ(read.FFormatCode, u"0.000");
  EXPECT_TRUE(read.FSourceLinked);
  EXPECT_EQ(read.FLayout, TChartRelativeRectangle::Automatic());
}

TEST(ChartErrorBarsTest, ReleaseHandsTheLineOverAndACopySharesIt) {
  IChartLineOptions line = Line();
  TChartErrorBars bars(TChartErrorBarDirection::Horizontal, TChartErrorBarBarType::Both,
                       TChartErrorBarErrorType::Custom, true, 5.0, line, u"=Sheet1!$B$1:$B$3", {TCellValue(1.0)},
                       u"=Sheet1!$C$1:$C$3", {TCellValue(2.0), TCellValue(3.0)});
  EXPECT_TRUE(bars.FValuesPlus.empty());
  EXPECT_TRUE(bars.FValuesMinus.empty());
  EXPECT_EQ(bars.FStdAvg, 0.0);
  EXPECT_EQ(bars.FLineOptions, line);

  auto copy = bars.MemberwiseClone();
  EXPECT_EQ(copy->FLineOptions, line);
  EXPECT_EQ(copy->FErrorType, TChartErrorBarErrorType::Custom);
  EXPECT_EQ(copy->FCustomDefMinus, u"=Sheet1!$C$1:$C$3");
  EXPECT_EQ(copy->FCustomValuesMinus.size(), 2u);

  IChartLineOptions released = bars.ReleaseLineOptions();
  EXPECT_EQ(released, line);
  EXPECT_FALSE(bars.FLineOptions);
  EXPECT_EQ(copy->FLineOptions, line);
}

TEST(Chart3DOptionsTest, FactoryStoresTheFiveNumbers) {
  auto view = TChart3DOptions_Create(20, 15, 100, 80, 30);
  EXPECT_EQ(view->Get_XRotation(), 20.0);
  EXPECT_EQ(view->Get_YRotation(), 15.0);
  EXPECT_EQ(view->Get_HeightPercent(), 100.0);
  EXPECT_EQ(view->Get_DepthPercent(), 80.0);
  EXPECT_EQ(view->Get_Perspective(), 30.0);

  auto fill = TChartFillOptions_Create(nullptr);
  auto line = Line();
  TChartWallOptions wall(fill, line);
  EXPECT_EQ(wall.FFillOptions, fill);
  EXPECT_EQ(wall.FLineOptions, line);
}

} }  // namespace
}  // namespace dedodiv
