// Chart kinds, series, axes and the plot area of xlsx charts: what a new
// group or axis looks like, the axes the plot area gives a new group (with a
// fixed random sequence), series found across groups, error bars and
// trendlines exchanged with their public values, bubble sizes, and deep
// copies of groups, legends and multi-level categories.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "xlsx_chart_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_chart_test;

TRandom Seed() {
  return TRandom::Create(0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x0F1E2D3C4B5A6978ull, 0x8796A5B4C3D2E1F0ull);
}

TEST(XlsxChartKinds, NewGroupsAndAxesHaveTheirDefaults) {
  struct TCase {
    const char* Name;
    std::function<bool()> Holds;
  };
  const std::vector<TCase> cases = {
      {"scatter: markers", [] { return TXlsxScatterChart().ScatterStyle == TXlsxChartScatterStyle::Marker; }},
      {"bar: columns, standard, gap 150 %, no overlap",
       [] {
         TXlsxBarChart c;
         return c.BarDir == TXlsxChartBarDir::Col && c.Grouping == TStackedMode::Standard && c.GapWidth == 1.5 &&
                c.Overlap == 0.0 && c.SerLines.empty() && c.ChartType == TChartType::Bar;
       }},
      {"doughnut: hole 10 %", [] { return TXlsxDoughnutChart().HoleSize == 0.1; }},
      {"of-pie: second pie 75 %, automatic split",
       [] {
         TXlsxOfPieChart c;
         return c.SecondPieSize == 0.75 && c.SplitType == TXlsxChartSplitType::Auto && c.GapWidth == 1.5 &&
                c.OfPieType == TXlsxChartOfPieType::Pie;
       }},
      {"bubble: scale 100 %, size is area",
       [] {
         TXlsxBubbleChart c;
         return c.BubbleScale == 1.0 && c.SizeRepresents == TXlsxChartSizeRepresents::Area && !c.Bubble3D;
       }},
      {"3-D area, line and bar: depth gap 150 %",
       [] {
         return TXlsxArea3DChart().GapDepth == 1.5 && TXlsxLine3DChart().GapDepth == 1.5 &&
                TXlsxBar3DChart().GapDepth == 1.5 && TXlsxBar3DChart().Shape == TXlsxChartShape::Box;
       }},
      {"radar: standard", [] { return TXlsxRadarChart().RadarStyle == TXlsxChartRadarStyle::Standard; }},
      {"kinds of the shared bases",
       [] {
         return TXlsxArea3DChart().ChartType == TChartType::Area && TXlsxPie3DChart().ChartType == TChartType::Pie &&
                TXlsxSurface3DChart().ChartType == TChartType::Surface &&
                TXlsxStockChart().ChartType == TChartType::Stock && TXlsxLine3DChart().ChartType == TChartType::Line;
       }},
      {"bar series: box shape", [] { return TXlsxChartBarSer().Shape == TXlsxChartShape::Box; }},
      {"value axis: between, automatic units, no display units",
       [] {
         TXlsxChartValueAxis a;
         return a.AxisType == TChartAxisType::Value && a.CrossBetween == TXlsxChartCrossBetween::Between &&
                a.MajorUnit.IsNull() && a.MinorUnit.IsNull() && !a.DispUnits && a.GetExtraTx() == nullptr &&
                a.MajorTickMark == TTickType::Outside && a.MinorTickMark == TTickType::None &&
                a.TickLblPos == TAxisLabelPosition::NextToAxis;
       }},
      {"category axis: label offset 0", [] { return TXlsxChartCategoryAxis().LblOffset == 0.0; }},
      {"date axis: label offset 100 %",
       [] {
         TXlsxChartDateAxis a;
         return a.LblOffset == 1.0 && a.AxisType == TChartAxisType::Date && a.BaseTimeUnit.IsNull();
       }},
      {"trendline: linear, order 2, period 2",
       [] {
         TXlsxChartTrendline t;
         return t.TrendlineType == TXlsxChartTrendlineType::Linear && t.Order == 2 && t.Period == 2;
       }},
      {"error bars: X, both, fixed value",
       [] {
         TXlsxChartErrBars e;
         return e.ErrDir == TXlsxChartErrDir::X && e.ErrBarType == TXlsxChartErrBarType::Both &&
                e.ErrValType == TXlsxChartErrValType::FixedVal;
       }},
      {"legend: right", [] { return TXlsxChartLegend().LegendPlacement == TChartLegendPlacement::Right; }},
      {"display units: custom 0",
       [] {
         TXlsxChartDispUnits d;
         return d.BuiltInUnit == TXlsxChartBuiltInUnit::Custom && d.CustUnit == 0.0;
       }},
      {"up-down bars: gap 150 %", [] { return TXlsxChartUpDownBars().GapWidth == 1.5; }},
      {"chart element: nothing stated",
       [] {
         TXlsxChartChartRecord c;
         return !c.Title && !c.PlotArea && !c.Legend && c.AutoTitleDeleted.IsNull() && !c.PlotVisOnly &&
                c.DispBlanksAs == TPlotEmptyCells::NotPlotted && c.ShowDLblsOverMax.IsNull();
       }},
      {"chart space: empty",
       [] {
         TXlsxChartSpace s;
         return !s.Chart && s.Style == 0 && !s.Date1904 && !s.RoundedCorners && s.Lang.empty() &&
                s.ExtensionType == TExtensionType::None && s.ZozChart == nullptr;
       }},
  };
  for (const TCase& c : cases) EXPECT_TRUE(c.Holds()) << c.Name;
}

// The axes a new group gets on an empty plot area.
TEST(XlsxChartPlotArea, AddEmptyChartGivesEachKindItsAxes) {
  struct TCase {
    TChartType Kind;
    const char* Group;
    const char* First;  // none for no axes
  };
  for (const TCase& c : {TCase{TChartType::Area, "TXlsxAreaChart", "TXlsxChartCategoryAxis"},
                         TCase{TChartType::Bar, "TXlsxBarChart", "TXlsxChartCategoryAxis"},
                         TCase{TChartType::Line, "TXlsxLineChart", "TXlsxChartCategoryAxis"},
                         TCase{TChartType::Pie, "TXlsxPieChart", nullptr},
                         TCase{TChartType::Radar, "TXlsxRadarChart", "TXlsxChartValueAxis"},
                         TCase{TChartType::Scatter, "TXlsxScatterChart", "TXlsxChartValueAxis"},
                         TCase{TChartType::Stock, "TXlsxStockChart", "TXlsxChartValueAxis"},
                         TCase{TChartType::Bubble, "TXlsxBubbleChart", "TXlsxChartValueAxis"}}) {
    TXlsxChartPlotArea area(Seed());
    TXlsxChartDefinition* group = area.AddEmptyChart(c.Kind, 0);
    ASSERT_EQ(area.Charts.size(), 1u);
    EXPECT_EQ(area.Charts[0].get(), group);
    EXPECT_STREQ(group->ClassName(), c.Group);
    EXPECT_EQ(group->SeriesCount(), 0);
    const auto* withAxis = dynamic_cast<TXlsxChartDefinitionWithAxis*>(group);
    if (!c.First) {
      EXPECT_FALSE(withAxis) << c.Group;
      EXPECT_TRUE(area.Axis.empty()) << c.Group;
      continue;
    }
    ASSERT_TRUE(withAxis);
    ASSERT_EQ(area.Axis.size(), 2u);
    const TXlsxChartAxis& first = *area.Axis[0];
    const TXlsxChartAxis& second = *area.Axis[1];
    EXPECT_STREQ(first.ClassName(), c.First);
    EXPECT_STREQ(second.ClassName(), "TXlsxChartValueAxis");
    EXPECT_EQ(withAxis->AxId, (std::vector<int64_t>{first.AxId, second.AxId}));
    EXPECT_EQ(first.CrossAx, second.AxId) << "the two axes cross each other";
    EXPECT_EQ(second.CrossAx, first.AxId);
    EXPECT_NE(first.AxId, second.AxId);
    for (const auto& axis : area.Axis) {
      EXPECT_GE(axis->AxId, 1);
      EXPECT_LE(axis->AxId, 2147483646);
      ASSERT_TRUE(axis->Scaling);
      EXPECT_EQ(axis->Scaling->Orientation, TXlsxChartOrientation::MinMax);
    }
  }
}

TEST(XlsxChartPlotArea, NewGroupsShareOrAddAxesByIndex) {
  TXlsxChartPlotArea area(Seed());
  area.AddEmptyChart(TChartType::Bar, 0);
  const std::vector<int64_t> primary = dynamic_cast<TXlsxChartDefinitionWithAxis&>(*area.Charts[0]).AxId;
  area.AddEmptyChart(TChartType::Line, 0);
  EXPECT_EQ(area.Axis.size(), 2u) << "on the primary axes";
  EXPECT_EQ(dynamic_cast<TXlsxChartDefinitionWithAxis&>(*area.Charts[1]).AxId, primary);
  area.AddEmptyChart(TChartType::Line, 1);
  ASSERT_EQ(area.Axis.size(), 4u) << "index 1 with one pair in use makes a second pair";
  const std::vector<int64_t> secondary = dynamic_cast<TXlsxChartDefinitionWithAxis&>(*area.Charts[2]).AxId;
  EXPECT_EQ(secondary, (std::vector<int64_t>{area.Axis[2]->AxId, area.Axis[3]->AxId}));
  area.AddEmptyChart(TChartType::Area, 1);
  EXPECT_EQ(area.Axis.size(), 4u);
  EXPECT_EQ(dynamic_cast<TXlsxChartDefinitionWithAxis&>(*area.Charts[3]).AxId, secondary);
  area.AddEmptyChart(TChartType::Pie, 0);
  EXPECT_EQ(area.Axis.size(), 4u);

  // Refused kinds add nothing.
  const size_t groups = area.Charts.size();
  try {
    area.AddEmptyChart(TChartType::Surface, 0);
    ADD_FAILURE() << "surface charts are refused";
  } catch (const EGeneralException& e) {
    EXPECT_EQ(e.Message(), u"Surface charts are not currently supported.");
  }
  for (TChartType kind : {TChartType::Unknown, TChartType(42)}) {
    try {
      area.AddEmptyChart(kind, 0);
      ADD_FAILURE() << "an unknown kind is refused";
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInvalidChart);
    }
  }
  EXPECT_EQ(area.Charts.size(), groups);
  EXPECT_EQ(area.Axis.size(), 4u);

  // Axis lists and groups that disagree: the position is not found.
  try {
    area.FindAxisByPos({12345}, 0);
    ADD_FAILURE();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInternal);
  }
  EXPECT_EQ(area.FindAxis(area.Axis[3]->AxId), 3);
  EXPECT_EQ(area.FindAxis(-5), -1);
}

TEST(XlsxChartPlotArea, ACollidingDrawTakesTheLargestIdPlusOne) {
  TRandom probe = Seed();
  const int64_t first = probe.Next(std::numeric_limits<int32_t>::max());
  ASSERT_NE(first, 0);
  TXlsxChartPlotArea area(Seed());
  for (int64_t id : {first, int64_t(5000000000), int64_t(17)}) {
    area.Axis.push_back(std::make_unique<TXlsxChartValueAxis>());
    area.Axis.back()->AxId = id;
  }
  EXPECT_EQ(area.GetNextAxisId(), 5000000001);
  // The next draw collides with nothing.
  const int64_t second = probe.Next(std::numeric_limits<int32_t>::max());
  ASSERT_NE(second, first);
  EXPECT_EQ(area.GetNextAxisId(), second);

  // A copy draws another sequence.
  TXlsxChartPlotArea source(Seed());
  std::unique_ptr<TXlsxChartPlotArea> copy = source.Clone(false, nullptr);
  std::vector<int64_t> a, b;
  for (int i = 0; i < 4; ++i) {
    a.push_back(source.GetNextAxisId());
    b.push_back(copy->GetNextAxisId());
  }
  EXPECT_NE(a, b);
}

TEST(XlsxChartPlotArea, SeriesAreNumberedAcrossGroups) {
  TXlsxChartPlotArea area(Seed());
  TXlsxChartDefinition* bars = area.AddEmptyChart(TChartType::Bar, 0);
  TXlsxChartDefinition* lines = area.AddEmptyChart(TChartType::Line, 0);
  for (int i = 0; i < 3; ++i) bars->AddSeries();
  for (int i = 0; i < 4; ++i) lines->AddSeries();
  int32_t groupIndex = -1;
  EXPECT_EQ(area.Series(5, groupIndex), lines->Series(2));
  EXPECT_EQ(groupIndex, 1);
  EXPECT_EQ(area.Series(0, groupIndex), bars->Series(0));
  EXPECT_EQ(groupIndex, 0);
  for (int32_t bad : {7, -1}) {
    groupIndex = -1;
    try {
      area.Series(bad, groupIndex);
      ADD_FAILURE() << bad;
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidIndex);
    }
    EXPECT_EQ(groupIndex, -1);
  }
}

TEST(XlsxChartKinds, SeriesListsGrowAndShrinkByTheirRules) {
  TXlsxAreaChart area;
  EXPECT_EQ(area.SeriesCount(), 0);
  EXPECT_FALSE(area.Ser);
  area.DeleteSeries(0);
  area.AddSeries();
  ASSERT_TRUE(area.Ser);
  EXPECT_EQ(area.SeriesCount(), 1);
  EXPECT_STREQ(area.Series(0)->ClassName(), "TXlsxChartAreaSer");
  area.DeleteSeries(area.SeriesCount());
  EXPECT_EQ(area.SeriesCount(), 1) << "an index past the end changes nothing";
  EXPECT_THROW(area.DeleteSeries(-1), EArgumentOutOfRangeException);
  EXPECT_THROW(area.Series(1), EArgumentOutOfRangeException);
  area.DeleteSeries(0);
  EXPECT_EQ(area.SeriesCount(), 0);

  // Smoothing as the kinds report it, and setting it where they have none.
  struct TCase {
    const char* Name;
    std::unique_ptr<TXlsxChartSerBaseWithAxis> Series;
    bool Smooth;
    bool Settable;
  };
  TCase cases[] = {{"area", std::make_unique<TXlsxChartAreaSer>(), true, false},
                   {"line", std::make_unique<TXlsxChartLineSer>(), false, true},
                   {"radar", std::make_unique<TXlsxChartRadarSer>(), true, false},
                   {"scatter", std::make_unique<TXlsxChartScatterSer>(), false, true},
                   {"pie", std::make_unique<TXlsxChartPieSer>(), true, false},
                   {"bar", std::make_unique<TXlsxChartBarSer>(), true, false},
                   {"surface", std::make_unique<TXlsxChartSurfaceSer>(), true, false},
                   {"bubble", std::make_unique<TXlsxChartBubbleSer>(), false, false}};
  for (TCase& c : cases) {
    EXPECT_EQ(c.Series->GetSeriesSmooth(), c.Smooth) << c.Name;
    c.Series->SetSeriesSmooth(!c.Smooth);
    EXPECT_EQ(c.Series->GetSeriesSmooth(), c.Settable ? !c.Smooth : c.Smooth) << c.Name;
    const std::unique_ptr<TChartSeriesOptions> options = c.Series->GetDefaultSeriesOptions();
    EXPECT_EQ(options->FPointNumber, -1) << c.Name;
  }
}

TEST(XlsxChartKinds, CopiedGroupsOwnTheirSeriesAndFormats) {
  auto xls = NewBook();
  TXlsxBarChart bars;
  bars.AxId = {5, 6};
  bars.SerLines = {RedShape(), RedShape()};
  bars.AddSeries();
  auto& s = dynamic_cast<TXlsxChartBarSer&>(*bars.Series(0));
  s.Shape = TXlsxChartShape::Cylinder;
  s.InvertIfNegative = true;
  s.PictureOptions = std::make_unique<TXlsxChartPictureOptions>();
  s.PictureOptions->PictureStackUnit = 3;
  s.ErrBars.push_back(std::make_unique<TXlsxChartErrBars>());
  s.ErrBars.push_back(nullptr);
  s.Trendline = std::make_unique<TXlsxChartTrendline>();
  s.Trendline->Order = 5;
  std::unique_ptr<TXlsxChartDefinition> base = bars.CloneBase(false, nullptr);
  auto& copy = dynamic_cast<TXlsxBarChart&>(*base);
  EXPECT_EQ(copy.AxId, bars.AxId);
  ASSERT_EQ(copy.SerLines.size(), 2u);
  for (size_t i = 0; i < 2; ++i) ExpectOwnShape(copy.SerLines[i], bars.SerLines[i], "series lines");
  auto& cs = dynamic_cast<TXlsxChartBarSer&>(*copy.Series(0));
  EXPECT_NE(&cs, &s);
  EXPECT_EQ(cs.Shape, TXlsxChartShape::Cylinder);
  EXPECT_TRUE(cs.InvertIfNegative);
  ASSERT_TRUE(cs.PictureOptions);
  EXPECT_NE(cs.PictureOptions.get(), s.PictureOptions.get());
  ASSERT_EQ(cs.ErrBars.size(), 2u);
  EXPECT_TRUE(cs.ErrBars[0]);
  EXPECT_FALSE(cs.ErrBars[1]) << "empty entries stay empty";
  EXPECT_NE(cs.ErrBars[0].get(), s.ErrBars[0].get());
  EXPECT_EQ(cs.Trendline->Order, 5);
  cs.Trendline->Order = 2;
  cs.ErrBars.clear();
  EXPECT_EQ(s.Trendline->Order, 5);
  EXPECT_EQ(s.ErrBars.size(), 2u);

  TXlsxOfPieChart ofPie;
  ofPie.SerLines = {RedShape(), RedShape()};
  ofPie.CustSplit = {1, 4};
  ofPie.SplitType = TXlsxChartSplitType::Cust;
  auto ofCopy = ofPie.Clone(false, nullptr);
  EXPECT_EQ(ofCopy->CustSplit, ofPie.CustSplit);
  EXPECT_EQ(ofCopy->SplitType, TXlsxChartSplitType::Cust);
  for (size_t i = 0; i < 2; ++i) ExpectOwnShape(ofCopy->SerLines[i], ofPie.SerLines[i], "of-pie series lines");

  TXlsxSurface3DChart surface;
  surface.BandFmts.push_back(std::make_unique<TXlsxChartBandFmt>());
  surface.BandFmts[0]->Idx = 3;
  surface.BandFmts[0]->SpPr = RedShape();
  auto surfaceCopy = surface.Clone(false, nullptr);
  EXPECT_EQ(surfaceCopy->BandFmts[0]->Idx, 3);
  ExpectOwnShape(surfaceCopy->BandFmts[0]->SpPr, surface.BandFmts[0]->SpPr, "band format");

  TXlsxChartLegend legend;
  for (int64_t i = 0; i < 3; ++i) {
    legend.LegendEntries.push_back(std::make_unique<TXlsxChartLegendEntry>());
    legend.LegendEntries.back()->Idx = i * 2;
    legend.LegendEntries.back()->Delete = i == 1;
  }
  const auto legendCopy = legend.Clone();
  ASSERT_EQ(legendCopy->LegendEntries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NE(legendCopy->LegendEntries[i].get(), legend.LegendEntries[i].get());
    EXPECT_EQ(legendCopy->LegendEntries[i]->Idx, int64_t(i) * 2);
    EXPECT_EQ(legendCopy->LegendEntries[i]->Delete, i == 1);
  }

  TXlsxChartMultiLvlStrRef multi;
  multi.f = Parse(*xls, u"=Data!$A$1:$B$3");
  multi.MultiLvlStrCache = std::make_unique<TXlsxChartMultiLvlStrData>();
  multi.MultiLvlStrCache->Lvl.push_back(std::make_unique<TXlsxChartLvl>());
  multi.MultiLvlStrCache->Lvl[0]->Pt = {TXlsxChartStrVal{u"x", 0}, TXlsxChartStrVal{u"y", 1}};
  std::unique_ptr<TXlsxChartRef> multiCopy = multi.CloneBase(false, nullptr);
  auto& mc = dynamic_cast<TXlsxChartMultiLvlStrRef&>(*multiCopy);
  EXPECT_NE(mc.MultiLvlStrCache->Lvl[0].get(), multi.MultiLvlStrCache->Lvl[0].get());
  mc.MultiLvlStrCache->Lvl[0]->Pt[1].Value = u"changed";
  EXPECT_EQ(multi.MultiLvlStrCache->Lvl[0]->Pt[1].Value, u"y");
  EXPECT_EQ(Text(*xls, *mc.f), u"Data!$A$1:$B$3");
}

TEST(XlsxChartKinds, TrendlinesGoToThePublicTypeAndBack) {
  const IChartTrendline fresh = TXlsxChartTrendline().ToTTrendline();
  EXPECT_EQ(fresh->Get_TrendlineType(), TChartTrendlineType::Linear);
  EXPECT_EQ(fresh->Get_Order(), 2);
  EXPECT_EQ(fresh->Get_Period(), 2);
  EXPECT_FALSE(fresh->Get_LineOptions());
  EXPECT_FALSE(fresh->Get_LineLabel().HasValue());

  IChartTrendline pub = TChartTrendline_Create();
  pub->Set_TrendlineType(TChartTrendlineType::Polynomial);
  pub->Set_Order(4);
  pub->Set_Name(u"Fit");
  pub->Set_Intercept(NullableRealNumber(1.5));
  pub->Set_DisplayEquation(true);
  pub->Set_LineOptions(TChartLineOptions_Create(RedShape()->Get_ShapeBorder()));
  TChartTrendlineLabel label = TChartTrendlineLabel::Create();
  label.FFormatCode = u"0.00";
  label.FSourceLinked = true;
  label.FLayout = TChartRelativeRectangle{};
  pub->Set_LineLabel(label);
  TXlsxChartTrendline model(pub.get());
  EXPECT_EQ(model.TrendlineType, TXlsxChartTrendlineType::Poly);
  EXPECT_EQ(model.Order, 4);
  EXPECT_EQ(model.Name, u"Fit");
  EXPECT_TRUE(model.DispEq);
  ASSERT_TRUE(model.SpPr && model.SpPr->Get_ShapeBorder());
  ASSERT_TRUE(model.TrendlineLbl);
  EXPECT_EQ(model.TrendlineLbl->NumFmt.FormatCode, u"0.00");
  const IChartTrendline back = model.ToTTrendline();
  EXPECT_EQ(back->Get_TrendlineType(), TChartTrendlineType::Polynomial);
  EXPECT_EQ(back->Get_Intercept(), NullableRealNumber(1.5));
  EXPECT_EQ(back->Get_LineLabel().FFormatCode, u"0.00");
  EXPECT_TRUE(back->Get_LineLabel().FSourceLinked);
  ASSERT_TRUE(back->Get_LineOptions());

  pub->Set_LineLabel(TChartTrendlineLabel::Null());
  EXPECT_FALSE(TXlsxChartTrendline(pub.get()).TrendlineLbl) << "a label without a value gives none";

  try {
    TXlsxChartTrendline none(nullptr);
    ADD_FAILURE();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrNullParameter);
  }
  // Every kind has its counterpart; a value outside is refused.
  for (int k = 0; k <= 5; ++k)
    EXPECT_EQ(int(TXlsxChartTrendline::ToTrendlineType(TXlsxChartTrendline::FromTrendlineType(TXlsxChartTrendlineType(k)))), k);
  try {
    TXlsxChartTrendline::FromTrendlineType(TXlsxChartTrendlineType(9));
    ADD_FAILURE();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_NE(e.Message().find(u"TXlsxChartTrendlineType.Power"), UString::npos);
  }
  EXPECT_THROW(TXlsxChartTrendline::ToTrendlineType(TChartTrendlineType(-1)), EDedoDivCoreException);
}

TChartErrorBars Public(TChartErrorBarDirection direction, TChartErrorBarBarType barType,
                       TChartErrorBarErrorType errorType, const UString& plusDefinition,
                       std::vector<TCellValue> minusValues) {
  return TChartErrorBars(direction, barType, errorType, false, 5.0, nullptr, plusDefinition, {}, u"",
                         std::move(minusValues));
}

TEST(XlsxChartKinds, ErrorBarsGoToThePublicTypeAndBack) {
  auto xls = NewBook();
  for (int32_t r = 1; r <= 3; ++r) xls->SetCellValue(1, r, 5, double(r), -1);
  TXlsxChartLineSer s;
  const TChartErrorBars vertical = Public(TChartErrorBarDirection::Vertical, TChartErrorBarBarType::None,
                                          TChartErrorBarErrorType::None, u"=Data!$E$1:$E$3", {});
  s.SetErrorBars(xls.get(), 1, nullptr, &vertical);
  ASSERT_EQ(s.ErrBars.size(), 1u);
  const TXlsxChartErrBars& e = *s.ErrBars[0];
  EXPECT_EQ(e.ErrDir, TXlsxChartErrDir::Y);
  EXPECT_EQ(e.ErrBarType, TXlsxChartErrBarType::Both) << "public None is stored as Both";
  EXPECT_EQ(e.ErrValType, TXlsxChartErrValType::Cust) << "public None is stored as custom amounts";
  EXPECT_TRUE(e.NoEndCap);
  ASSERT_TRUE(e.Plus);
  EXPECT_TRUE(e.Plus->IsNumRef) << "a definition gives a reference";
  EXPECT_FALSE(e.Minus) << "neither definition nor values gives no amount";

  const TChartErrorBars horizontal = Public(TChartErrorBarDirection::Horizontal, TChartErrorBarBarType::Minus,
                                            TChartErrorBarErrorType::StdErr, u"", {TCellValue(2.0)});
  s.SetErrorBars(xls.get(), 1, &horizontal, &vertical);
  ASSERT_EQ(s.ErrBars.size(), 2u);
  EXPECT_EQ(s.ErrBars[0]->ErrDir, TXlsxChartErrDir::X) << "horizontal first";
  EXPECT_EQ(s.ErrBars[0]->ErrBarType, TXlsxChartErrBarType::Minus);
  EXPECT_EQ(s.ErrBars[0]->ErrValType, TXlsxChartErrValType::StdErr);
  ASSERT_TRUE(s.ErrBars[0]->Minus);
  EXPECT_FALSE(s.ErrBars[0]->Minus->IsNumRef) << "values give a literal";

  // Back to the public series: definitions and values read from the cells.
  TBookPrintCells cells(*xls);
  TChartSeries pub;
  s.LoadErrorBars(pub, xls.get(), 1, &cells, TWState());
  ASSERT_TRUE(pub.Get_VerticalErrorBars() && pub.Get_HorizontalErrorBars());
  EXPECT_EQ(pub.Get_VerticalErrorBars()->FErrorType, TChartErrorBarErrorType::Custom);
  EXPECT_EQ(pub.Get_VerticalErrorBars()->FBarType, TChartErrorBarBarType::Both);
  EXPECT_EQ(pub.Get_VerticalErrorBars()->FCustomDefPlus, u"=Data!$E$1:$E$3");
  ASSERT_EQ(pub.Get_VerticalErrorBars()->FCustomValuesPlus.size(), 3u);
  EXPECT_EQ(pub.Get_VerticalErrorBars()->FCustomValuesPlus[2].AsNumber(), 3.0);
  EXPECT_EQ(pub.Get_HorizontalErrorBars()->FErrorType, TChartErrorBarErrorType::StdErr);
  EXPECT_EQ(pub.Get_HorizontalErrorBars()->FCustomValuesMinus.size(), 1u);
  EXPECT_FALSE(pub.Get_HorizontalErrorBars()->FIsTShaped);

  // Two stored sets of one direction: the later one is reported.
  s.ErrBars[1]->ErrDir = TXlsxChartErrDir::X;
  s.ErrBars[1]->Val = 9;
  TChartSeries twice;
  s.LoadErrorBars(twice, xls.get(), 1, &cells, TWState());
  EXPECT_FALSE(twice.Get_VerticalErrorBars());
  EXPECT_EQ(twice.Get_HorizontalErrorBars()->FNumValue, 9.0);

  // Custom amounts that do not parse leave the series as it was.
  const TChartErrorBars bad = Public(TChartErrorBarDirection::Vertical, TChartErrorBarBarType::Plus,
                                     TChartErrorBarErrorType::Custom, u"=Data!$E$1:", {});
  IChartSeries withBad = TChartSeries_Create(u"", u"=Data!$E$1:$E$3", u"", TCellValue(), {}, {}, {}, {}, 0, 0, 0);
  withBad->Set_VerticalErrorBars(bad.MemberwiseClone());
  const TXlsxChartNumDataSource* val = s.Val.get();
  EXPECT_THROW(s.SetValue(xls.get(), 1, withBad, 3), EDedoDivException);
  EXPECT_EQ(s.Val.get(), val);
  EXPECT_EQ(s.ErrBars.size(), 2u);

  s.SetErrorBars(xls.get(), 1, nullptr, nullptr);
  EXPECT_TRUE(s.ErrBars.empty());

  // The conversion tables in both directions.
  for (auto [model, pub2] : {std::pair{TXlsxChartErrValType::Cust, TChartErrorBarErrorType::Custom},
                             std::pair{TXlsxChartErrValType::FixedVal, TChartErrorBarErrorType::FixedValue},
                             std::pair{TXlsxChartErrValType::Percentage, TChartErrorBarErrorType::Percentage},
                             std::pair{TXlsxChartErrValType::StdDev, TChartErrorBarErrorType::StdDev},
                             std::pair{TXlsxChartErrValType::StdErr, TChartErrorBarErrorType::StdErr}}) {
    EXPECT_EQ(TXlsxChartErrBars::ToPublic(model), pub2);
    EXPECT_EQ(TXlsxChartErrBars::FromPublic(pub2), model);
  }
  EXPECT_EQ(TXlsxChartErrBars::ToPublic(TXlsxChartErrValType(8)), TChartErrorBarErrorType::None);
  EXPECT_EQ(TXlsxChartErrBars::ToPublic(TXlsxChartErrBarType(8)), TChartErrorBarBarType::None);
}

TEST(XlsxChartKinds, BubbleSizesAreOneSourceThatFollowsTheCells) {
  auto xls = NewBook();
  TXlsxChartBubbleSer s;
  IChartBubbleSeries sizes = TChartBubbleSeries_Create();
  sizes->Set_DataValues({TCellValue(1.0), TCellValue(2.0)});
  s.SetBubbleValues(xls.get(), 1, *sizes);
  ASSERT_TRUE(s.BubbleSize);
  EXPECT_FALSE(s.BubbleSize->IsNumRef);
  sizes->Set_DataDefinition(u"=Data!$E$2:$E$4");
  s.SetBubbleValues(xls.get(), 1, *sizes);
  EXPECT_TRUE(s.BubbleSize->IsNumRef) << "the second replaces the first";
  s.Val = std::make_unique<TXlsxChartNumDataSource>();
  s.Val->IsNumRef = true;
  s.Val->NumRefOrLit = std::make_unique<TXlsxChartNumRef>();
  s.Val->NumRefOrLit->f = Parse(*xls, u"=Data!$F$2:$F$4");

  TSheetInfo info = InfoFor(*xls, 0);
  s.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, info);
  EXPECT_EQ(Text(*xls, *s.BubbleSize->NumRefOrLit->f), u"Data!$F$2:$F$4");
  EXPECT_EQ(Text(*xls, *s.Val->NumRefOrLit->f), u"Data!$G$2:$G$4");

  TBookPrintCells cells(*xls);
  IChartBubbleSeries read = s.GetBubblesValuesAndDefinition(xls.get(), &cells, 1, true, true, TWState(), false);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Get_DataDefinition(), u"=Data!$F$2:$F$4");
  EXPECT_EQ(read->Get_DataValues().size(), 3u);
  EXPECT_FALSE(TXlsxChartBarSer().GetBubblesValuesAndDefinition(xls.get(), &cells, 1, true, true, TWState(), false));
}

TEST(XlsxChartKinds, NumberCachePointsSortByIndexEmptyFirst) {
  std::vector<TXlsxChartNumVal> points = {TXlsxChartNumVal{u"", TCellValue(), 3}, TXlsxChartNumVal{u"", TCellValue(), 0},
                                          TXlsxChartNumVal{u"", TCellValue(), 2}};
  const auto comparer = std::make_shared<TXlsxChartNumValIdxComparer>();
  std::stable_sort(points.begin(), points.end(), std::cref(*comparer));
  EXPECT_EQ(points[0].idx, 0);
  EXPECT_EQ(points[1].idx, 2);
  EXPECT_EQ(points[2].idx, 3);
  const TXlsxChartNumVal* none = nullptr;
  const TXlsxChartNumVal* two = &points[1];
  const TXlsxChartNumVal* three = &points[2];
  EXPECT_EQ(comparer->Compare(none, none), 0);
  EXPECT_EQ(comparer->Compare(none, two), -1);
  EXPECT_EQ(comparer->Compare(two, none), 1);
  EXPECT_EQ(comparer->Compare(three, two), 1);
  EXPECT_EQ(comparer->Compare(two, two), 0);
}

} }  // namespace
}  // namespace dedodiv
