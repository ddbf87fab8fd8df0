// The chart fixtures of tests/fixtures/make_xlsx_charts.py (python3-xlsxwriter
// charts of every kind it writes, a chart sheet, and LibreOffice's re-save of
// them) read through the chart interface give what the script set; changes
// made through the interface (title, axis bounds, legend, data labels, series
// added and deleted) reach the saved copy, where openpyxl reads them
// (tests/peers/openpyxl_chart_parts.py); a refused change leaves the drawing
// as read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kXlsxWriter = "xlsx_charts_xlsxwriter.xlsx";
constexpr const char* kLibreOffice = "xlsx_charts_libreoffice.xlsx";

std::unique_ptr<DAziZada> Open(const std::string& name) {
  auto xls = std::make_unique<DAziZada>();
  xls->Open(api_test::U16(api_test::Fixture(name)));
  return xls;
}

std::shared_ptr<IExcelChart> ChartOn(DAziZada& xls, const char16_t* sheet, int32_t object) {
  xls.Set_ActiveSheet(xls.GetSheetIndex(sheet, true));
  std::shared_ptr<IExcelChart> chart = xls.GetChart(object, u"");
  EXPECT_TRUE(chart && chart->Get_IsXlsxChart()) << "object " << object;
  return chart;
}

template <class T>
std::shared_ptr<T> OptionsOf(IExcelChart& chart, size_t group) {
  const std::vector<IChartOptions> options = chart.Get_ChartOptions();
  return options.size() > group ? std::dynamic_pointer_cast<T>(options[group]) : nullptr;
}

// The text of a title: the first of its values, a text or a cell's.
std::u16string TitleText(IExcelChart& chart) {
  const IDataLabel title = chart.GetTitle();
  if (!title || title->Get_LabelValues().empty()) return u"";
  const TDrawingValue& value = title->Get_LabelValues()[0];
  return value.GetIsDrawingRichString() ? value.GetDrawingRichString().Get_Value()
                                        : value.GetCellValue().ToSimpleString();
}

TValueAxis* ValueAxisOf(const std::vector<IChartAxis>& pairs, size_t pair) {
  return pairs.size() > pair ? dynamic_cast<TValueAxis*>(pairs[pair]->Get_ValueAxis()) : nullptr;
}

TBytes SavedXlsx(DAziZada& xls) {
  TMemoryStream stream;
  xls.Save(stream, TFileFormats::Xlsx);
  return stream.Data();
}

// What openpyxl reads of the copy's charts; empty without openpyxl.
std::vector<std::string> PeerLines(const TBytes& xlsx) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) return {};
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_chart_parts", xlsx, out));
  return api_test::SplitLines(out);
}

// The text of a package's part; empty when it has none of that name.
std::string PartText(const TBytes& package, const UString& uri) {
  TMemoryStream stream;
  StreamWriteAll(stream, package.data(), int64_t(package.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader reader(stream, false, u"", TExcelFileErrorActionsSet{}, false, false, strict);
  UString type;
  try {
    const std::vector<uint8_t> data = reader.GetPart(uri, type);
    return std::string(data.begin(), data.end());
  } catch (const EDedoDivException&) {
    return std::string();
  }
}

// The first drawing part of a package that holds an absolute anchor (a
// chart sheet's), or the first that does not.
std::string DrawingText(const TBytes& package, bool chartSheet) {
  for (int i = 1; i <= 4; ++i) {
    const std::string text = PartText(package, u"/xl/drawings/drawing" + IntToString(i) + u".xml");
    if (!text.empty() && (text.find("absoluteAnchor") != std::string::npos) == chartSheet) return text;
  }
  return std::string();
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

class XlsxChartFixtures : public ::testing::TestWithParam<const char*> {};

// The options of each group as the script set them, in both files; where
// LibreOffice's re-save states something else the file's value is read.
TEST_P(XlsxChartFixtures, OptionsReadAsTheScriptSetThem) {
  const bool libreOffice = std::string(GetParam()) == kLibreOffice;
  std::unique_ptr<DAziZada> xls = Open(GetParam());
  xls->Set_ActiveSheet(xls->GetSheetIndex(u"Data", true));
  ASSERT_EQ(xls->Get_ObjectCount(), 9);

  // Column: clustered, gap 80, overlap -20, title from B1, legend at the
  // bottom, value axis from 0 to 30.
  std::shared_ptr<IExcelChart> column = ChartOn(*xls, u"Data", 1);
  ASSERT_TRUE(column);
  auto bar = OptionsOf<TBarChartOptions>(*column, 0);
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->Get_Horizontal());
  EXPECT_EQ(bar->Get_StackedMode(), TStackedMode::Clustered);
  EXPECT_DOUBLE_EQ(bar->Get_CategoriesGap(), 0.8);
  EXPECT_DOUBLE_EQ(bar->Get_BarOverlap(), 0.2);
  EXPECT_EQ(TitleText(*column), u"Points");
  if (!libreOffice) EXPECT_EQ(column->GetTitle()->Get_LabelDefinition(), u"=Data!$B$1");
  ASSERT_TRUE(column->GetChartLegend());
  EXPECT_EQ(column->GetChartLegend()->Get_Placement(), TChartLegendPlacement::Bottom);
  const std::vector<IChartAxis> columnAxes = column->GetChartAxis();
  ASSERT_EQ(columnAxes.size(), 1u);
  TValueAxis* value = ValueAxisOf(columnAxes, 0);
  ASSERT_TRUE(value);
  EXPECT_DOUBLE_EQ(value->FMin, 0.0);
  EXPECT_DOUBLE_EQ(value->FMax, 30.0);
  EXPECT_FALSE(value->FAxisOptions.Contains(TValueAxisOption::AutoMin));
  EXPECT_FALSE(value->FAxisOptions.Contains(TValueAxisOption::AutoMax));
  EXPECT_EQ(column->Get_SeriesCount(), 2);

  // Stacked bar: horizontal, gap 120, overlap 100, a text title, legend on top.
  std::shared_ptr<IExcelChart> stacked = ChartOn(*xls, u"Data", 2);
  bar = OptionsOf<TBarChartOptions>(*stacked, 0);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->Get_Horizontal());
  EXPECT_EQ(bar->Get_StackedMode(), TStackedMode::Stacked);
  EXPECT_DOUBLE_EQ(bar->Get_CategoriesGap(), 1.2);
  EXPECT_DOUBLE_EQ(bar->Get_BarOverlap(), -1.0);
  EXPECT_EQ(TitleText(*stacked), u"Stacked points");
  EXPECT_EQ(stacked->GetChartLegend()->Get_Placement(), TChartLegendPlacement::Top);
  const std::vector<IChartAxis> stackedAxes = stacked->GetChartAxis();
  ASSERT_EQ(stackedAxes.size(), 1u);
  ASSERT_TRUE(ValueAxisOf(stackedAxes, 0));
  EXPECT_TRUE(ValueAxisOf(stackedAxes, 0)->FAxisOptions.Contains(TValueAxisOption::AutoMax));

  // Line: the second series on a secondary pair of axes, legend on the left.
  std::shared_ptr<IExcelChart> line = ChartOn(*xls, u"Data", 3);
  const std::vector<IChartOptions> lineGroups = line->Get_ChartOptions();
  ASSERT_EQ(lineGroups.size(), 2u);
  EXPECT_TRUE(dynamic_cast<TLineChartOptions*>(lineGroups[0].get()));
  EXPECT_EQ(lineGroups[0]->Get_AxisNumber(), 0);
  EXPECT_EQ(lineGroups[1]->Get_AxisNumber(), 1);
  EXPECT_EQ(line->GetChartAxis().size(), 2u);
  EXPECT_EQ(line->Get_SeriesCount(), 2);
  EXPECT_EQ(line->SeriesInSubchart(2), 1);
  EXPECT_EQ(line->GetChartLegend()->Get_Placement(), TChartLegendPlacement::Left);

  // Pie and doughnut; LibreOffice writes its own hole size.
  auto pie = OptionsOf<TPieChartOptions>(*ChartOn(*xls, u"Data", 4), 0);
  ASSERT_TRUE(pie);
  EXPECT_FALSE(pie->Get_IsDoughnut());
  std::shared_ptr<IExcelChart> doughnutChart = ChartOn(*xls, u"Data", 5);
  auto doughnut = OptionsOf<TPieChartOptions>(*doughnutChart, 0);
  ASSERT_TRUE(doughnut);
  EXPECT_TRUE(doughnut->Get_IsDoughnut());
  EXPECT_EQ(doughnut->Get_DoughnutRadius(), libreOffice ? 50 : 40);

  // Scatter with its trendline; area, radar, and the stock chart's three
  // series in a group the public options have no kind for.
  std::shared_ptr<IExcelChart> scatter = ChartOn(*xls, u"Data", 6);
  auto scatterOptions = OptionsOf<TScatterChartOptions>(*scatter, 0);
  ASSERT_TRUE(scatterOptions);
  EXPECT_FALSE(scatterOptions->Get_IsBubbleChart());
  EXPECT_TRUE(scatter->GetTrendline(1, 1));
  EXPECT_TRUE(OptionsOf<TAreaChartOptions>(*ChartOn(*xls, u"Data", 7), 0));
  EXPECT_TRUE(OptionsOf<TRadarChartOptions>(*ChartOn(*xls, u"Data", 8), 0));
  std::shared_ptr<IExcelChart> stock = ChartOn(*xls, u"Data", 9);
  EXPECT_TRUE(OptionsOf<TUnknownChartOptions>(*stock, 0));
  EXPECT_EQ(stock->Get_SeriesCount(), 3);

  // The chart of column E with a title and no legend: on a chart sheet in
  // the xlsxwriter file (the sheet's own chart), on a worksheet in
  // LibreOffice's re-save (its first object).
  xls->Set_ActiveSheet(xls->GetSheetIndex(u"Overview", true));
  std::shared_ptr<IExcelChart> overview = xls->GetChart(1, u"");
  ASSERT_TRUE(overview && overview->Get_IsXlsxChart());
  ASSERT_TRUE(OptionsOf<TBarChartOptions>(*overview, 0));
  EXPECT_EQ(TitleText(*overview), u"Overview");
  EXPECT_FALSE(overview->GetChartLegend());
  ASSERT_EQ(overview->Get_SeriesCount(), 1);
  const IChartSeries series = overview->GetSeries(1, true, true, false);
  EXPECT_EQ(series->Get_DataDefinition(), u"=Data!$E$2:$E$9");
  ASSERT_EQ(series->Get_DataValues().size(), 8u);
  EXPECT_DOUBLE_EQ(series->Get_DataValues()[7].AsNumber(), 18.0);
}

INSTANTIATE_TEST_SUITE_P(BothFiles, XlsxChartFixtures, ::testing::Values(kXlsxWriter, kLibreOffice));

// Changes made through the chart interface on the charts as read, saved:
// openpyxl reads each of them in the copy, and the charts not changed stay
// as they were.
TEST(XlsxChartFixtureEdits, ChangesReachTheCopy) {
  std::unique_ptr<DAziZada> xls = Open(kXlsxWriter);

  // The column chart: a text title, the value axis from 5 to 25, the legend
  // at the right, labels showing the values of the first series.
  std::shared_ptr<IExcelChart> column = ChartOn(*xls, u"Data", 1);
  IDataLabel title = TDataLabel_Create();
  title->Set_LabelValues({TDrawingValue::Create(TCellValue(UString(u"Changed title")))});
  title->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  column->SetTitle(title);
  const std::vector<IChartAxis> axes = column->GetChartAxis();
  TValueAxis* value = ValueAxisOf(axes, 0);
  ASSERT_TRUE(value);
  value->FMin = 5;
  value->FMax = 25;
  column->SetChartAxis(axes[0]);
  IChartLegend legend = column->GetChartLegend();
  legend->Set_Placement(TChartLegendPlacement::Right);
  column->SetChartLegend(legend);
  IDataLabel label = TDataLabel_Create();
  label->Set_SeriesIndex(0);
  label->Set_DataPointIndex(-1);
  label->Set_LinkedTo(TLinkOption::DataLabel);
  auto options = std::make_unique<TDataLabelOptions>();
  options->FShowValues = true;
  label->Set_LabelOptions(std::move(options));
  column->SetDataLabels({label});

  // The line chart: a series added to the secondary group, then the only
  // series of the primary group deleted: its group and its axes go.
  std::shared_ptr<IExcelChart> line = ChartOn(*xls, u"Data", 3);
  EXPECT_EQ(line->AddSeries(TChartSeries_Create(u"=Data!$C$1", u"=Data!$C$2:$C$9", u"=Data!$A$2:$A$9", TCellValue(),
                                                {}, {}, {}, {}, 0, 0, 0)),
            3);
  line->DeleteSeries(1);
  EXPECT_EQ(line->Get_SubchartCount(), 1);
  EXPECT_EQ(line->GetChartAxis().size(), 1u);

  const TBytes saved = SavedXlsx(*xls);
  // Read again by the library first.
  DAziZada reread;
  {
    TMemoryStream stream;
    StreamWriteAll(stream, saved.data(), int64_t(saved.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    reread.Open(stream, TFileFormats::Xlsx);
  }
  EXPECT_EQ(TitleText(*ChartOn(reread, u"Data", 1)), u"Changed title");

  const std::vector<std::string> lines = PeerLines(saved);
  if (lines.empty()) GTEST_SKIP() << "python3-openpyxl missing: the library's own reading was checked";
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  SCOPED_TRACE(all);
  EXPECT_TRUE(Has(lines, "Data\t1\ttitle\tChanged title"));
  EXPECT_TRUE(Has(lines, "Data\t1\tlegend\tr"));
  EXPECT_TRUE(Has(lines, "Data\t1\tser\t0\tData!$B$1\tData!$A$2:$A$9\tData!$B$2:$B$9\t1"));
  bool bounds = false;
  for (const std::string& l : lines)
    bounds = bounds || (l.rfind("Data\t1\taxis\t", 0) == 0 && l.find("\t5\t25\t") != std::string::npos);
  EXPECT_TRUE(bounds);
  // The line chart: one group of two series on the secondary axes, two axes.
  EXPECT_TRUE(Has(lines, "Data\t3\tgroups\tlineChart"));
  EXPECT_TRUE(Has(lines, "Data\t3\tser\t0\tData!$D$1\tData!$A$2:$A$9\tData!$D$2:$D$9\t-"));
  EXPECT_TRUE(Has(lines, "Data\t3\tser\t1\tData!$C$1\tData!$A$2:$A$9\tData!$C$2:$C$9\t-"));
  int lineAxes = 0;
  for (const std::string& l : lines) lineAxes += l.rfind("Data\t3\taxis\t", 0) == 0;
  EXPECT_EQ(lineAxes, 2);
  // Charts left alone read as the script wrote them.
  EXPECT_TRUE(Has(lines, "Data\t2\tgroup\t1\tbarChart\tstacked\tbar\t120\t100\t-"));
  EXPECT_TRUE(Has(lines, "Data\t2\ttitle\tStacked points"));
  EXPECT_TRUE(Has(lines, "Data\t5\tgroup\t1\tdoughnutChart\t-\t-\t-\t-\t40"));
}

// A change the chart refuses leaves the drawing as it was: the copy holds
// what a copy of the workbook as opened holds, byte for byte.
TEST(XlsxChartFixtureEdits, RefusedChangesLeaveTheDrawingAsRead) {
  std::unique_ptr<DAziZada> xls = Open(kXlsxWriter);
  const TBytes original = SavedXlsx(*Open(kXlsxWriter));
  std::shared_ptr<IExcelChart> pie = ChartOn(*xls, u"Data", 4);
  const IChartOptions barOptions = OptionsOf<TBarChartOptions>(*ChartOn(*xls, u"Data", 1), 0);
  ASSERT_TRUE(barOptions);
  EXPECT_THROW(pie->SetChartOptions(1, barOptions), EDedoDivException);
  EXPECT_THROW(pie->SetSeries(5, pie->GetSeries(1, true, false, false)), EDedoDivException);
  EXPECT_THROW(pie->DeleteSeries(2), EDedoDivException);
  // The drawing and every chart part.
  const auto partsOf = [](const TBytes& package) {
    std::string all = DrawingText(package, false);
    for (int i = 1; i <= 12; ++i) all += PartText(package, u"/xl/charts/chart" + IntToString(i) + u".xml");
    return all;
  };
  const std::string asOpened = partsOf(original);
  ASSERT_FALSE(DrawingText(original, false).empty());
  EXPECT_EQ(partsOf(SavedXlsx(*xls)), asOpened);
  // A change that goes through reaches the copy.
  pie->Set_PlotEmptyCells(TPlotEmptyCells::Zero);
  EXPECT_NE(partsOf(SavedXlsx(*xls)), asOpened);
}


// A chart inside a group is found by its path: by its name, its place in the
// group or its shape id. The group itself, another member and a path that
// names nothing hold no chart.
TEST(XlsxChartFixtureEdits, ChartsInsideAGroupAreFoundByTheirPath) {
  std::unique_ptr<DAziZada> xls = Open("described_charts/grouped_chart.xlsx");
  ASSERT_EQ(xls->Get_ObjectCount(), 1);
  EXPECT_FALSE(xls->GetChart(1, UString()));
  for (const char16_t* path : {u"@Scores chart", u"2", u"\\1\\2", u"|1027"}) {
    SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
    std::shared_ptr<IExcelChart> chart = xls->GetChart(1, path);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->Get_IsXlsxChart());
    ASSERT_EQ(chart->Get_ChartOptions().size(), 1u);
    EXPECT_EQ(chart->Get_ChartOptions()[0]->Get_ChartType(), TChartType::Bar);
  }
  for (const char16_t* path : {u"@Legend box", u"@Nothing", u"1"}) EXPECT_FALSE(xls->GetChart(1, path));
}
} }  // namespace
}  // namespace dedodiv
