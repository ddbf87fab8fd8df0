// The chart API over xlsx chart models built in code: chart groups and
// their options both ways, series numbering and the groups and axes that go
// with deleted series, axis pairs and rotation codes, labels and titles,
// legend, plot area, background and fonts; a chart whose sheet went answers
// without reaching the freed model.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xls_chart.h"
#include "spreadsheet/api/xlsx_chart.h"
#include "spreadsheet/chart/xlsx_chart_test_support.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TXlsErr XlsCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivZizAduzuviException& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "no error raised";
  return TXlsErr::ErrInternal;
}

TZozErr CoreCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivCoreException& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "no error raised";
  return TZozErr::ErrInternal;
}

class XlsxChartApi : public ::testing::Test {
 protected:
  void SetUp() override {
    xls = xlsx_chart_test::NewBook();
    const char16_t* cats[] = {u"a", u"b", u"c"};
    xls->SetCellValue(1, 1, TCellValue(UString(u"Title")), -1);
    for (int r = 0; r < 3; ++r) {
      xls->SetCellValue(r + 2, 1, TCellValue(UString(cats[r])), -1);
      xls->SetCellValue(r + 2, 2, TCellValue(double(r + 1)), -1);
      xls->SetCellValue(r + 2, 3, TCellValue(double(10 * (r + 1))), -1);
    }
    TWorkbookGlobals* globals = &xls->Workbook().Globals();
    zoz = std::make_unique<TZozChart>(globals, true, std::make_unique<TChartDef>(globals));
    auto space = std::make_unique<TXlsxChartSpace>();
    space->Chart = std::make_unique<TXlsxChartChartRecord>();
    space->Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>(TRandom::Create(1, 2, 3, 4));
    zoz->Chart->XlsxChart = std::move(space);
    chart = std::make_shared<TXlsxChart>(xls.get(), zoz.get(), nullptr, false);
  }

  TXlsxChartSpace& Space() { return *zoz->Chart->XlsxChart; }
  TXlsxChartPlotArea& Plot() { return *Space().Chart->PlotArea; }
  static IChartSeries Series(const char16_t* values) {
    return TChartSeries_Create(u"=Data!$A$1", values, u"=Data!$A$2:$A$4", TCellValue(), {}, {}, {}, {}, 0, 0, 0);
  }
  // A bar group of two series, then a line group of one on the same axes.
  void BarAndLine() {
    Plot().AddEmptyChart(TChartType::Bar, 0);
    chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
    chart->AddSeries(Series(u"=Data!$C$2:$C$4"));
    chart->AddSubchart(TChartType::Line, 0);
    chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
  }

  std::unique_ptr<DAziZada> xls;
  std::unique_ptr<TZozChart> zoz;
  std::shared_ptr<TXlsxChart> chart;
};

TEST_F(XlsxChartApi, ContainerOverAChartSpaceIsAnXlsxChart) {
  std::shared_ptr<IExcelChart> made = CreateChartContainer(xls.get(), zoz.get(), nullptr, false);
  EXPECT_TRUE(made->Get_IsXlsxChart());
  TWorkbookGlobals* globals = &xls->Workbook().Globals();
  TZozChart plain(globals, true, std::make_unique<TChartDef>(globals));
  EXPECT_FALSE(CreateChartContainer(xls.get(), &plain, nullptr, false)->Get_IsXlsxChart());
}

TEST_F(XlsxChartApi, ChartSheetThroughTheWorkbook) {
  TWorkbook& book = xls->Workbook();
  auto def = std::make_unique<TChartDef>(&book.Globals());
  def->XlsxChart = std::make_unique<TXlsxChartSpace>();
  def->XlsxChart->Chart = std::make_unique<TXlsxChartChartRecord>();
  def->XlsxChart->Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>(TRandom::Create(5, 6, 7, 8));
  def->XlsxChart->Chart->PlotArea->AddEmptyChart(TChartType::Bar, 0);
  book.InsertSheets(-1, 2, 1, nullptr, std::make_unique<TZozChart>(&book.Globals(), false, std::move(def)));
  EXPECT_EQ(xls->Get_ChartCount(), 0);
  xls->Set_ActiveSheet(3);
  EXPECT_EQ(xls->Get_ChartCount(), 1);
  std::shared_ptr<IExcelChart> sheetChart = xls->GetChart(1, u"");
  ASSERT_TRUE(sheetChart && sheetChart->Get_IsXlsxChart());
  EXPECT_EQ(sheetChart->AddSeries(Series(u"=Data!$B$2:$B$4")), 1);
  EXPECT_EQ(sheetChart->GetSeries(1, false, true, false)->Get_DataValues().at(1).AsNumber(), 2.0);
  // Once its sheet is deleted the chart answers without its model.
  xls->DeleteSheet(1);
  EXPECT_EQ(sheetChart->GetSeries(1, false, true, false)->Get_DataValues().at(0).ToSimpleString(), u"#REF!");
  EXPECT_EQ(sheetChart->Get_SubchartCount(), 0);
}

TEST_F(XlsxChartApi, MissingPartsReadAsEmpty) {
  Space().Chart->PlotArea.reset();
  EXPECT_EQ(chart->Get_SubchartCount(), 0);
  EXPECT_EQ(chart->SeriesInSubchart(1), 0);
  EXPECT_EQ(chart->Get_SeriesCount(), 0);
  EXPECT_TRUE(chart->Get_ChartOptions().empty());
  EXPECT_TRUE(chart->GetChartAxis().empty());
  EXPECT_TRUE(chart->GetDataLabels().empty());
  EXPECT_EQ(chart->Get_PlotArea(), nullptr);
  EXPECT_EQ(XlsCode([&] { chart->AddSeries(Series(u"=Data!$B$2:$B$4")); }), TXlsErr::ErrInvalidChart);
  Space().Chart.reset();
  EXPECT_EQ(chart->GetChartLegend(), nullptr);
  EXPECT_EQ(chart->Get_Floor(), nullptr);
}

TEST_F(XlsxChartApi, ChartWideSwitches) {
  Space().Style = 300;
  EXPECT_EQ(chart->Get_Style().Id(), 2);
  chart->Set_Style(TChartStyle::Create(134));
  EXPECT_EQ(Space().Style, 134);
  chart->Set_Style(TChartStyle::Create(7));
  EXPECT_EQ(Space().Style, 7);
  chart->Set_PlotEmptyCells(TPlotEmptyCells::Interpolated);
  EXPECT_EQ(Space().Chart->DispBlanksAs, TPlotEmptyCells::Interpolated);
  Space().Chart->PlotVisOnly = true;
  EXPECT_FALSE(chart->Get_ShowDataInHiddenRowsAndCols());
  chart->Set_ShowDataInHiddenRowsAndCols(true);
  EXPECT_FALSE(Space().Chart->PlotVisOnly);
}

TEST_F(XlsxChartApi, BarOptionsBothWays) {
  auto* bar = static_cast<TXlsxBarChart*>(Plot().AddEmptyChart(TChartType::Bar, 0));
  bar->Overlap = 0.3;
  bar->GapWidth = 1.5;
  bar->BarDir = TXlsxChartBarDir::Bar;
  bar->Grouping = TStackedMode::Stacked;
  auto options = std::dynamic_pointer_cast<TBarChartOptions>(chart->Get_ChartOptions().at(0));
  ASSERT_TRUE(options);
  EXPECT_DOUBLE_EQ(options->Get_BarOverlap(), -0.3);
  EXPECT_DOUBLE_EQ(options->Get_CategoriesGap(), 1.5);
  EXPECT_TRUE(options->Get_Horizontal());
  EXPECT_EQ(options->Get_StackedMode(), TStackedMode::Stacked);
  EXPECT_EQ(options->Get_AxisNumber(), 0);
  options->Set_BarOverlap(0.2);
  options->Set_Horizontal(false);
  chart->SetChartOptions(1, options);
  EXPECT_DOUBLE_EQ(bar->Overlap, -0.2);
  EXPECT_EQ(bar->BarDir, TXlsxChartBarDir::Col);
  EXPECT_EQ(XlsCode([&] { chart->SetChartOptions(1, TPieChartOptions_Create(0, false, 1, 0, false, 0, false, nullptr,
                                                                            nullptr)); }),
            TXlsErr::ErrInvalidChartOptions);
  EXPECT_EQ(CoreCode([&] { chart->SetChartOptions(2, options); }), TZozErr::ErrInvalidValue);
}

TEST_F(XlsxChartApi, PieAndDoughnutOptions) {
  auto doughnut = std::make_unique<TXlsxDoughnutChart>();
  doughnut->HoleSize = 0.5;
  Plot().Charts.push_back(std::move(doughnut));
  Plot().AddEmptyChart(TChartType::Pie, 0);
  Plot().Charts.push_back(std::make_unique<TXlsxBar3DChart>());
  Plot().Charts.push_back(std::make_unique<TXlsxRadarChart>());
  const auto all = chart->Get_ChartOptions();
  ASSERT_EQ(all.size(), 4u);
  auto ring = std::dynamic_pointer_cast<TPieChartOptions>(all[0]);
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->Get_IsDoughnut());
  EXPECT_EQ(ring->Get_DoughnutRadius(), 50);
  EXPECT_TRUE(std::dynamic_pointer_cast<TUnknownChartOptions>(all[2]));
  ring->Set_DoughnutRadius(75);
  chart->SetChartOptions(1, ring);
  EXPECT_DOUBLE_EQ(static_cast<TXlsxDoughnutChart*>(Plot().Charts[0].get())->HoleSize, 0.75);
  EXPECT_EQ(XlsCode([&] { chart->SetChartOptions(2, ring); }), TXlsErr::ErrCantChangeAPieToDoughnut);
  ring->Set_IsDoughnut(false);
  EXPECT_EQ(XlsCode([&] { chart->SetChartOptions(1, ring); }), TXlsErr::ErrCantChangeADoughnutToPie);
  // Radar groups take no options, whatever their kind.
  EXPECT_NO_THROW(chart->SetChartOptions(4, ring));
}

TEST_F(XlsxChartApi, SeriesNumberedAcrossGroups) {
  BarAndLine();
  EXPECT_EQ(chart->Get_SubchartCount(), 2);
  EXPECT_EQ(chart->Get_SeriesCount(), 3);
  EXPECT_EQ(chart->SeriesInSubchart(1), 2);
  IChartSeries third = chart->GetSeries(3, true, true, false);
  IChartSeries inGroup = chart->GetSeriesInSubchart(2, 1, true, true, false);
  EXPECT_EQ(third->Get_DataDefinition(), inGroup->Get_DataDefinition());
  EXPECT_EQ(third->Get_DataDefinition(), u"=Data!$B$2:$B$4");
  ASSERT_EQ(third->Get_DataValues().size(), 3u);
  EXPECT_EQ(third->Get_DataValues()[2].AsNumber(), 3.0);
  EXPECT_EQ(chart->GetSeries(2, false, true, false)->Get_DataValues()[0].AsNumber(), 10.0);
  EXPECT_EQ(CoreCode([&] { chart->GetSeries(4, false, false, false); }), TZozErr::ErrInvalidValue);
  // The line group shares the bar group's axes.
  EXPECT_EQ(Plot().Axis.size(), 2u);
}

TEST_F(XlsxChartApi, NewSeriesNumberAboveEveryOther) {
  Plot().AddEmptyChart(TChartType::Bar, 0);
  for (int i = 0; i < 3; ++i) chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
  TXlsxChartDefinition& bar = *Plot().Charts[0];
  EXPECT_EQ(bar.Series(2)->Idx, 2);
  bar.Series(2)->Idx = 5;
  EXPECT_EQ(chart->AddSeries(Series(u"=Data!$C$2:$C$4")), 4);
  EXPECT_EQ(bar.Series(3)->Idx, 6);
  EXPECT_EQ(bar.Series(3)->Order, 6);
  // Setting a series keeps its numbers.
  chart->SetSeries(4, Series(u"=Data!$B$2:$B$4"));
  EXPECT_EQ(bar.Series(3)->Idx, 6);
  // A definition that does not parse leaves no empty series behind.
  EXPECT_ANY_THROW(chart->AddSeries(Series(u"=Data!$B$2:")));
  EXPECT_EQ(chart->Get_SeriesCount(), 4);
}

TEST_F(XlsxChartApi, DeletingTheLastSeriesOfAGroup) {
  BarAndLine();
  // Shared axes stay when the line group goes.
  chart->DeleteSeries(3);
  EXPECT_EQ(chart->Get_SubchartCount(), 1);
  EXPECT_EQ(Plot().Axis.size(), 2u);
  // A group on a secondary pair takes its own axes with it.
  chart->AddSubchart(TChartType::Line, 1);
  EXPECT_EQ(Plot().Axis.size(), 4u);
  chart->AddSeries(Series(u"=Data!$C$2:$C$4"));
  EXPECT_EQ(chart->GetChartAxis().size(), 2u);
  chart->DeleteSeries(3);
  EXPECT_EQ(chart->Get_SubchartCount(), 1);
  EXPECT_EQ(Plot().Axis.size(), 2u);
  // The only group stays, empty.
  chart->DeleteSeries(1);
  chart->DeleteSeries(1);
  EXPECT_EQ(chart->Get_SubchartCount(), 1);
  EXPECT_EQ(chart->Get_SeriesCount(), 0);
  // An empty trailing group goes before a new one is added.
  chart->AddSubchart(TChartType::Pie, 0);
  EXPECT_EQ(chart->Get_SubchartCount(), 1);
  EXPECT_EQ(Plot().Charts[0]->ChartType, TChartType::Pie);
  EXPECT_TRUE(Plot().Axis.empty());
  EXPECT_EQ(CoreCode([&] { chart->AddSubchart(TChartType::Bar, 2); }), TZozErr::ErrInvalidValue);
}

TEST_F(XlsxChartApi, BubbleValuesAndTrendlinesNeedTheirSeriesKinds) {
  Plot().AddEmptyChart(TChartType::Line, 0);
  chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
  EXPECT_EQ(XlsCode([&] { chart->SetBubbleSeries(1, TChartBubbleSeries_Create()); }), TXlsErr::SeriesIsntBubble);
  EXPECT_EQ(chart->GetTrendline(1, 1), nullptr);
  IChartTrendline trend = TChartTrendline_Create();
  chart->SetTrendline(1, 1, trend);
  EXPECT_NE(chart->GetTrendline(1, 1), nullptr);
  chart->AddSubchart(TChartType::Pie, 0);
  chart->AddSeries(Series(u"=Data!$C$2:$C$4"));
  EXPECT_EQ(XlsCode([&] { chart->SetTrendline(2, 1, trend); }), TXlsErr::ErrCantAddTrendLineToChart);
}

TEST_F(XlsxChartApi, ChartGoneWithItsSheet) {
  BarAndLine();
  zoz.reset();
  IChartSeries s = chart->GetSeries(2, true, true, false);
  ASSERT_EQ(s->Get_DataValues().size(), 1u);
  EXPECT_EQ(s->Get_DataValues()[0].ToSimpleString(), u"#REF!");
  EXPECT_EQ(chart->Get_SubchartCount(), 0);
  EXPECT_EQ(chart->GetTitle()->Get_LinkedTo(), TLinkOption::ChartTitle);
  EXPECT_TRUE(chart->GetTitle()->Get_LabelValues().empty());
  EXPECT_NO_THROW(chart->SetSeries(1, Series(u"=Data!$B$2:$B$4")));
  EXPECT_NO_THROW(chart->DeleteSeries(1));
  EXPECT_EQ(chart->Get_Background(), nullptr);
}

TEST(XlsxChartAngles, RotationCodes) {
  const struct {
    double degrees;
    int32_t code;
  } toCode[] = {{-45, 45}, {30, 120}, {200, 0}, {-90, 90}, {90, 180}, {0, 0}, {-405, 45}, {390, 120}, {1e300, 0}};
  for (const auto& c : toCode) EXPECT_EQ(TXlsxChart::GetBiffAngle(c.degrees).Value(), c.code) << c.degrees;
  EXPECT_FALSE(TXlsxChart::GetBiffAngle(-1000).HasValue());
  EXPECT_EQ(TXlsxChart::GetAngleFromBiff(120), 30);
  EXPECT_EQ(TXlsxChart::GetAngleFromBiff(45), -45);
  EXPECT_EQ(TXlsxChart::GetAngleFromBiff(200), 0);
  TTxPr vertical;
  vertical.BodyPr = TBodyPr::Create(TTextVertOverflow::Overflow, TTextHorzOverflow::Overflow);
  vertical.BodyPr.VerticalType = TTextVerticalType::WordArtVert;
  EXPECT_EQ(TXlsxChart::GetRotation(vertical).Value(), 255);
  EXPECT_FALSE(TXlsxChart::GetRotation(TTxPr()).HasValue());
}

TEST_F(XlsxChartApi, AxisPairs) {
  BarAndLine();
  chart->AddSubchart(TChartType::Bar, 1);
  chart->AddSeries(Series(u"=Data!$C$2:$C$4"));
  const auto pairs = chart->GetChartAxis();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1]->Get_Index(), 1);
  EXPECT_TRUE(dynamic_cast<TCategoryAxis*>(pairs[0]->Get_CategoryAxis()));
  auto* value = dynamic_cast<TValueAxis*>(pairs[0]->Get_ValueAxis());
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->FAxisOptions.Contains(TValueAxisOption::AutoMajor));
  // The secondary group's options name pair 1.
  EXPECT_EQ(chart->Get_ChartOptions().at(2)->Get_AxisNumber(), 1);
  EXPECT_EQ(CoreCode([&] { chart->SetChartAxis(TChartAxis_Create(3, nullptr, nullptr)); }), TZozErr::ErrInvalidValue);
}

TEST_F(XlsxChartApi, AxisIdsOfMissingPairs) {
  Plot().AddEmptyChart(TChartType::Bar, 0);
  chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
  auto pair = TChartAxis_Create(1, std::make_unique<TCategoryAxis>(), std::make_unique<TValueAxis>());
  try {
    chart->SetChartAxis(pair);
    ADD_FAILURE();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInvalidAxisId);
    EXPECT_NE(UString(e.Message()).find(u"less than 1"), UString::npos);
  }
}

TEST_F(XlsxChartApi, AxesChangeInPlace) {
  Plot().AddEmptyChart(TChartType::Line, 0);
  chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
  // A date axis with display units on its value axis.
  auto date = std::make_unique<TXlsxChartDateAxis>();
  date->AxId = Plot().Axis[0]->AxId;
  date->CrossAx = Plot().Axis[0]->CrossAx;
  date->BaseTimeUnit = TDateUnits::Months;
  date->Crosses = TXlsxChartCrosses::AutoZero;
  Plot().Axis[0] = std::move(date);
  auto* val = static_cast<TXlsxChartValueAxis*>(Plot().Axis[1].get());
  val->DispUnits = std::make_unique<TXlsxChartDispUnits>();
  val->Scaling = std::make_unique<TXlsxChartScaling>();
  val->Scaling->Max = 100.0;
  const auto pairs = chart->GetChartAxis();
  ASSERT_EQ(pairs.size(), 1u);
  auto* cat = static_cast<TCategoryAxis*>(pairs[0]->Get_CategoryAxis());
  EXPECT_TRUE(cat->FAxisOptions.Contains(TCategoryAxisOption::DateAxis));
  EXPECT_EQ(cat->FBaseUnit, TDateUnits::Months);
  auto* v = static_cast<TValueAxis*>(pairs[0]->Get_ValueAxis());
  EXPECT_DOUBLE_EQ(v->FMax, 100.0);
  EXPECT_FALSE(v->FAxisOptions.Contains(TValueAxisOption::AutoMax));
  EXPECT_TRUE(v->FAxisOptions.Contains(TValueAxisOption::AutoCross));
  v->FMax = 50.0;
  v->FTickOptions->Set_Rotation(NullableInt32(45));
  chart->SetChartAxis(pairs[0]);
  ASSERT_EQ(Plot().Axis[0]->AxisType, TChartAxisType::Date);
  EXPECT_EQ(static_cast<TXlsxChartDateAxis*>(Plot().Axis[0].get())->BaseTimeUnit.Value(), TDateUnits::Months);
  EXPECT_EQ(Plot().Axis[0]->Crosses, TXlsxChartCrosses::AutoZero);
  val = static_cast<TXlsxChartValueAxis*>(Plot().Axis[1].get());
  EXPECT_TRUE(val->DispUnits);
  EXPECT_DOUBLE_EQ(val->Scaling->Max.Value(), 50.0);
  EXPECT_FALSE(val->MajorUnit.HasValue());
  EXPECT_DOUBLE_EQ(*val->TxPr.BodyPr.Rotation, -45.0);
  EXPECT_FALSE(val->Title);
  // Without DateAxis the date axis becomes a category axis.
  cat->FAxisOptions.Exclude(TCategoryAxisOption::DateAxis);
  chart->SetChartAxis(pairs[0]);
  EXPECT_EQ(Plot().Axis[0]->AxisType, TChartAxisType::Category);
}

TEST_F(XlsxChartApi, DataLabelsAreCheckedBeforeTheOldOnesGo) {
  Plot().AddEmptyChart(TChartType::Pie, 0);
  chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
  chart->AddSubchart(TChartType::Bar, 0);
  chart->AddSeries(Series(u"=Data!$C$2:$C$4"));
  for (int32_t g = 0; g < 2; ++g) {
    auto* s = static_cast<TXlsxChartSerBaseWithAxis*>(Plot().Charts[size_t(g)]->Series(0));
    s->DLbls = std::make_unique<TXlsxChartDLbls>();
    s->DLbls->Group.Shared.DLblPos = TXlsxChartDLblPos::BestFit;
    s->DLbls->Group.Shared.ShowVal = true;
  }
  auto labels = chart->GetDataLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->Get_LabelOptions()->FPosition, TDataLabelPosition::AutoPie);
  EXPECT_EQ(labels[1]->Get_LabelOptions()->FPosition, TDataLabelPosition::Automatic);
  EXPECT_TRUE(labels[1]->Get_LabelOptions()->FShowValues);
  EXPECT_EQ(labels[1]->Get_SeriesIndex(), 1);

  IDataLabel bad = labels[0]->Clone();
  bad->Set_SeriesIndex(99);
  EXPECT_EQ(CoreCode([&] { chart->SetDataLabels({labels[0], labels[1], bad}); }), TZozErr::ErrInvalidValue);
  EXPECT_EQ(chart->GetDataLabels().size(), 2u);

  // AutoPie is no position in a bar group; a placed point label gets a layout.
  labels[1]->Get_LabelOptions()->FPosition = TDataLabelPosition::AutoPie;
  IDataLabel point = labels[1]->Clone();
  point->Set_DataPointIndex(2);
  point->Set_PositionZeroBased(TChartRelativeRectangle::Create(TChartLayoutMode::Factor, TChartLayoutMode::Factor,
                                                               TChartLayoutMode::Auto, TChartLayoutMode::Auto, 0.1,
                                                               0.2, 0, 0));
  point->Set_LabelValues({TDrawingValue::Create(TCellValue(UString(u"hi")))});
  chart->SetDataLabels({labels[0], labels[1], point});
  auto* bar = static_cast<TXlsxChartSerBaseWithAxis*>(Plot().Charts[1]->Series(0));
  EXPECT_EQ(bar->DLbls->Group.Shared.DLblPos, TXlsxChartDLblPos::NotSpecified);
  ASSERT_EQ(bar->DLbls->Labels.size(), 1u);
  const TXlsxChartDLbl& d = *bar->DLbls->Labels[0];
  EXPECT_EQ(d.Idx, 2);
  ASSERT_TRUE(d.Group.Layout && d.Group.Layout->ManualLayout);
  EXPECT_DOUBLE_EQ(d.Group.Layout->ManualLayout->X.Value(), 0.1);
  EXPECT_FALSE(d.Group.Layout->ManualLayout->W.HasValue());
  ASSERT_TRUE(d.Group.Tx);
  EXPECT_EQ(d.Group.Tx->Rich.TextExt.Get_Value(), u"hi");
  const auto back = chart->GetDataLabels();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2]->Get_LabelOptions()->FPosition, TDataLabelPosition::Any);

  // A point's label stated deleted is hidden in the part.
  IDataLabel hidden = labels[1]->Clone();
  hidden->Set_DataPointIndex(0);
  hidden->Get_LabelOptions()->FDeleted = true;
  chart->SetDataLabels({labels[1], hidden});
  ASSERT_EQ(bar->DLbls->Labels.size(), 1u);
  EXPECT_TRUE(bar->DLbls->Labels[0]->Delete);
  const auto hiddenBack = chart->GetDataLabels();
  ASSERT_EQ(hiddenBack.size(), 2u);
  EXPECT_TRUE(hiddenBack[1]->Get_LabelOptions()->FDeleted);

  chart->SetDataLabels({});
  EXPECT_TRUE(chart->GetDataLabels().empty());
  EXPECT_TRUE(Plot().Charts[0]->DLbls);
}

TEST_F(XlsxChartApi, TitlesAsTextOrReference) {
  IDataLabel title = TDataLabel_Create();
  title->Set_LabelValues({TDrawingValue::Create(TCellValue(UString(u"Sales")))});
  title->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  chart->SetTitle(title);
  ASSERT_TRUE(Space().Chart->Title && Space().Chart->Title->Tx);
  EXPECT_FALSE(Space().Chart->Title->Tx->StrRef);
  EXPECT_EQ(Space().Chart->Title->Tx->Rich.TextExt.Get_Value(), u"Sales");
  IDataLabel read = chart->GetTitle();
  ASSERT_EQ(read->Get_LabelValues().size(), 1u);
  EXPECT_EQ(read->Get_LabelValues()[0].GetDrawingRichString().Get_Value(), u"Sales");

  title->Set_LabelDefinition(u"=Data!$A$1");
  title->Get_LabelOptions()->FDeleted = true;
  chart->SetTitle(title);
  ASSERT_TRUE(Space().Chart->Title->Tx->StrRef);
  EXPECT_TRUE(Space().Chart->AutoTitleDeleted.Value());
  read = chart->GetTitle();
  EXPECT_EQ(read->Get_LabelDefinition(), u"=Data!$A$1");
  ASSERT_EQ(read->Get_LabelValues().size(), 1u);
  EXPECT_EQ(read->Get_LabelValues()[0].GetCellValue().ToSimpleString(), u"Title");
  chart->SetTitle(nullptr);
  EXPECT_FALSE(Space().Chart->Title);
}

TEST_F(XlsxChartApi, LegendChangesInPlace) {
  Space().Chart->Legend = std::make_unique<TXlsxChartLegend>();
  Space().Chart->Legend->LegendEntries.push_back(std::make_unique<TXlsxChartLegendEntry>());
  IChartLegend legend = chart->GetChartLegend();
  ASSERT_TRUE(legend);
  EXPECT_FALSE(legend->Get_PositionZeroBased().HasValue());
  EXPECT_EQ(legend->Get_Position(), TChartRelativeRectangle::Automatic());
  legend->Set_Placement(TChartLegendPlacement::Bottom);
  chart->SetChartLegend(legend);
  const TXlsxChartLegend& stored = *Space().Chart->Legend;
  EXPECT_EQ(stored.LegendPlacement, TChartLegendPlacement::Bottom);
  EXPECT_EQ(stored.LegendEntries.size(), 1u);
  EXPECT_FALSE(stored.Overlay.Value());
  EXPECT_FALSE(stored.Layout);
  chart->RemoveChartLegend();
  EXPECT_EQ(chart->GetChartLegend(), nullptr);
}

TEST_F(XlsxChartApi, PlotAreaBackgroundAndWalls) {
  Plot().Layout = std::make_unique<TXlsxChartLayout>();
  Plot().Layout->ManualLayout = std::make_unique<TXlsxChartManualLayout>();
  Plot().Layout->ManualLayout->X = 0.1;
  Plot().Layout->ManualLayout->Y = 0.1;
  Plot().Layout->ManualLayout->W = 0.5;
  IChartPlotArea area = chart->Get_PlotArea();
  EXPECT_FALSE(area->Get_Position().FIsAutomatic);
  EXPECT_EQ(area->Get_Position().FRectangle, TChartRelativeRectangle::Automatic());
  EXPECT_EQ(area->Get_Position().FLayoutTarget, TChartLayoutTarget::Inner);
  EXPECT_TRUE(area->Get_ChartFrameOptions()->Get_XlsxMode());

  Space().SpPr = xlsx_chart_test::RedShape();
  Space().RoundedCorners = true;
  EXPECT_TRUE(chart->Get_Background()->Get_RoundedCorners());
  chart->Set_Background(nullptr);
  EXPECT_FALSE(Space().RoundedCorners);
  EXPECT_TRUE(Space().SpPr->Get_ShapeFill());

  EXPECT_EQ(chart->Get_Floor(), nullptr);
  Space().Chart->Floor = std::make_unique<TXlsxChartSurface>();
  Space().Chart->Floor->SpPr = xlsx_chart_test::RedShape();
  auto floor = chart->Get_Floor();
  ASSERT_TRUE(floor && floor->FFillOptions);
  EXPECT_TRUE(floor->FFillOptions->Get_Fill());
  EXPECT_EQ(chart->Get_Chart3DOptions(), nullptr);
}

TEST_F(XlsxChartApi, LayoutsWrittenFromPositions) {
  const TChartRelativeRectangle rect = TChartRelativeRectangle::Create(
      TChartLayoutMode::Edge, TChartLayoutMode::Factor, TChartLayoutMode::Factor, TChartLayoutMode::Auto, 0.1, 0.2,
      0.5, 0.6);
  chart->SetChartLegend(TChartLegend_Create(TChartLegendPlacement::Left, true, nullptr, nullptr, rect, rect));
  const TXlsxChartManualLayout& legend = *Space().Chart->Legend->Layout->ManualLayout;
  EXPECT_EQ(legend.XMode.Value(), TXlsxChartLayoutMode::Edge);
  EXPECT_DOUBLE_EQ(legend.W.Value(), 0.5);
  EXPECT_FALSE(legend.H.HasValue());
  EXPECT_TRUE(Space().Chart->Legend->Overlay.Value());

  IChartPlotArea area = TChartPlotArea_Create(
      nullptr, TChartPlotAreaPosition::Create(false, rect, TChartLayoutTarget::Outer, true), false);
  chart->Set_PlotArea(area);
  EXPECT_EQ(Plot().Layout->ManualLayout->LayoutTarget.Value(), TXlsxChartLayoutTarget::Outer);
  // A layout stating all four numbers reads back with its modes.
  Plot().Layout->ManualLayout->H = 0.7;
  const TChartPlotAreaPosition read = chart->Get_PlotArea()->Get_Position();
  EXPECT_FALSE(read.FIsAutomatic);
  EXPECT_EQ(read.FRectangle.FXMode, TChartLayoutMode::Edge);
  EXPECT_EQ(read.FRectangle.FHeightMode, TChartLayoutMode::Factor);
  EXPECT_EQ(read.FLayoutTarget, TChartLayoutTarget::Outer);
  // Automatic again: the layout element stays without its manual layout.
  chart->Set_PlotArea(TChartPlotArea_Create(
      nullptr, TChartPlotAreaPosition::Create(true, rect, TChartLayoutTarget::Inner, true), false));
  ASSERT_TRUE(Plot().Layout);
  EXPECT_FALSE(Plot().Layout->ManualLayout);
  EXPECT_TRUE(chart->Get_PlotArea()->Get_Position().FIsAutomatic);
}

TEST_F(XlsxChartApi, LineDropBarsBothWays) {
  auto* line = static_cast<TXlsxLineChart*>(Plot().AddEmptyChart(TChartType::Line, 0));
  line->UpDownBars = std::make_unique<TXlsxChartUpDownBars>();
  line->UpDownBars->GapWidth = 0.8;
  line->UpDownBars->UpBars = xlsx_chart_test::RedShape();
  line->HiLowLines = xlsx_chart_test::RedShape();
  auto options = std::dynamic_pointer_cast<TLineChartOptions>(chart->Get_ChartOptions().at(0));
  ASSERT_TRUE(options && options->Get_DropBars());
  const TChartDropBars& bars = *options->Get_DropBars();
  ASSERT_TRUE(bars.UpBar());
  EXPECT_EQ(bars.UpBar()->GapWidth(), 80);
  EXPECT_FALSE(bars.DownBar());
  EXPECT_FALSE(bars.DropLines());
  ASSERT_TRUE(bars.HiLoLines());
  line->UpDownBars.reset();
  line->HiLowLines.reset();
  chart->SetChartOptions(1, options);
  ASSERT_TRUE(line->UpDownBars);
  EXPECT_DOUBLE_EQ(line->UpDownBars->GapWidth, 0.8);
  ASSERT_TRUE(line->UpDownBars->UpBars);
  EXPECT_TRUE(line->UpDownBars->UpBars->Get_ShapeFill());
  ASSERT_TRUE(line->HiLowLines);
  EXPECT_TRUE(line->HiLowLines->Get_ShapeBorder());
  EXPECT_FALSE(line->DropLines);
}

TEST_F(XlsxChartApi, UserShapeWithoutPatriarch) {
  EXPECT_EQ(chart->Get_ObjectCount(), 0);
  Space().UserShapes = std::make_unique<TChartShapePropsList>();
  Space().UserShapes->Items.push_back(std::make_unique<TChartShapeProps>());
  EXPECT_EQ(chart->Get_ObjectCount(), 1);
  EXPECT_EQ(CoreCode([&] { chart->GetObjectProperties(1, false); }), TZozErr::ErrInvalidIndex);
  EXPECT_EQ(CoreCode([&] { chart->GetObjectProperties(2, false); }), TZozErr::ErrInvalidValue);
}

TEST_F(XlsxChartApi, FontsAndTextProperties) {
  const TZozChartFont base = chart->Get_DefaultFont();
  EXPECT_TRUE(base.FIsCalculated);
  EXPECT_EQ(chart->Get_DefaultTitleFont().FFont.FSize20, 360);

  TZozChartFont font = TZozChartFont::Create(TZozFont::Create());
  font.FFont.FName = u"Courier New";
  font.FFont.FSize20 = 240;
  chart->Set_DefaultFont(font);
  ASSERT_EQ(Space().TxPr.TextExt.Get_ParagraphCount(), 1);
  EXPECT_EQ(Space().TxPr.TextExt.Paragraph(0).Get_TextRunCount(), 1);
  const TZozChartFont read = chart->Get_DefaultFont();
  EXPECT_FALSE(read.FIsCalculated);
  EXPECT_EQ(read.FFont.FName, u"Courier New");
  EXPECT_EQ(read.FFont.FSize20, 240);
  EXPECT_EQ(Space().TxPr.BodyPr.VAlign, TVZozAlignment::bottom);

  // Rotation 0 keeps a body angle; 90 stores -90; 255 vertical text.
  TTxPr txPr;
  IChartTextOptions options = TChartTextOptions_Create();
  options->Set_Rotation(NullableInt32(90));
  chart->SetTextOptions(options, txPr);
  EXPECT_DOUBLE_EQ(*txPr.BodyPr.Rotation, -90.0);
  options->Set_Rotation(NullableInt32(0));
  chart->SetTextOptions(options, txPr);
  EXPECT_DOUBLE_EQ(*txPr.BodyPr.Rotation, -90.0);
  options->Set_Rotation(NullableInt32(255));
  chart->SetTextOptions(options, txPr);
  EXPECT_EQ(txPr.BodyPr.VerticalType, TTextVerticalType::WordArtVert);
  // Writing again keeps the runs and replaces the first paragraph's properties.
  options->Set_HAlign(THZozAlignment::right);
  chart->SetTextOptions(options, txPr);
  EXPECT_EQ(txPr.TextExt.Get_ParagraphCount(), 1);
  EXPECT_EQ(chart->GetChartTextOptions(txPr, base)->Get_HAlign(), THZozAlignment::right);
}

TEST_F(XlsxChartApi, AxisTitleRotation) {
  Plot().AddEmptyChart(TChartType::Bar, 0);
  chart->AddSeries(Series(u"=Data!$B$2:$B$4"));
  for (auto& axis : Plot().Axis) axis->Title = std::make_unique<TXlsxChartTitle>();
  Plot().Axis[0]->AxPos = TXlsxChartAxisPos::Bottom;
  Plot().Axis[1]->AxPos = TXlsxChartAxisPos::Left;
  const auto pairs = chart->GetChartAxis();
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_FALSE(pairs[0]->Get_CategoryAxis()->FCaption->Get_TextOptions()->Get_Rotation().HasValue());
  EXPECT_EQ(pairs[0]->Get_ValueAxis()->FCaption->Get_TextOptions()->Get_Rotation().Value(), 90);
  EXPECT_EQ(pairs[0]->Get_ValueAxis()->FCaption->Get_LinkedTo(), TLinkOption::YAxisTitle);
}

} }  // namespace
}  // namespace dedodiv
