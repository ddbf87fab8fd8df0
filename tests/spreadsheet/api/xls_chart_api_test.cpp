// The chart API over .xls charts, on the charts LibreOffice made of a
// python3-xlsxwriter workbook (tests/fixtures/make_xls_chart_api.py): every
// series reads as openpyxl reads the source's charts and cells, chart groups
// come by z-order with their kinds, axes with the bounds the script set;
// series added, deleted and redefined and legends removed reach the saved
// copy (read back here, and by xlrd and LibreOffice with openpyxl as the
// fixture script recorded); the setters an .xls chart cannot carry are
// refused with their messages; a chart whose sheet was deleted answers
// without reaching the freed chart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/xls_chart.h"
#include "spreadsheet/api/xls_chart_edits.h"
#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const char* const Book = "xls_chart_api_libreoffice.xls";

std::string Utf8(const UString& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

// A definition as openpyxl writes references: no "=", no quotes.
std::string Ref(const UString& definition) {
  std::string s = Utf8(definition);
  if (!s.empty() && s[0] == '=') s.erase(0, 1);
  std::erase(s, '\'');
  return s;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string Values(const std::vector<TCellValue>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += values[i].IsNumber() ? Number(values[i].AsNumber()) : Utf8(values[i].ToSimpleString());
  }
  return out;
}

std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream f(Fixture(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<uint8_t> SaveToBytes(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const std::vector<uint8_t>& bytes) {
  auto in = TMemoryStream_Create(bytes);
  xls.Open(*in, TFileFormats::Automatic);
}

const char* KindName(TChartType type) {
  switch (type) {
    case TChartType::Bar: return "barChart";
    case TChartType::Line: return "lineChart";
    case TChartType::Pie: return "pieChart";
    case TChartType::Scatter: return "scatterChart";
    case TChartType::Area: return "areaChart";
    default: return "unknown";
  }
}

// What one series of the chart reads as, in the fixture's words: its
// references and its title, categories and values.
std::string SeriesLine(const TChartSeries& s, bool scatter) {
  std::string refs = "tx=" + Ref(s.Get_TitleDefinition()) + (scatter ? " x=" : " cat=") +
                     Ref(s.Get_CategoriesDefinition()) + (scatter ? " y=" : " val=") + Ref(s.Get_DataDefinition());
  return refs + " values " + Utf8(s.Get_TitleValue().ToSimpleString()) + " | " + Values(s.Get_CategoriesValues()) +
         " | " + Values(s.Get_DataValues());
}

// The fixture's series of a chart, in the same words, each with its group's kind.
std::map<std::string, std::string> RecordedSeries(int32_t chart) {
  std::map<std::string, std::string> refsByKey, result;
  const std::string prefix = "chart " + std::to_string(chart) + " group ";
  for (const std::string& line : FixtureLines("xls_chart_api_openpyxl.txt")) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream in(line.substr(prefix.size()));
    std::string group, word, kindOrSeries;
    in >> group >> kindOrSeries;
    if (kindOrSeries == "series") {
      std::string k, values;
      in >> k >> word;
      std::getline(in, values);
      const std::string key = group + "/" + k;
      result[refsByKey[key].substr(refsByKey[key].find(' ') + 1) + " values" + values] = refsByKey[key].substr(0, refsByKey[key].find(' '));
    } else {
      std::string k, refs;
      in >> word >> k;
      std::getline(in, refs);
      refsByKey[group + "/" + k] = kindOrSeries + refs;
    }
  }
  return result;
}

TEST(XlsChartApi, EverySeriesReadsAsOpenpyxlReadsTheSource) {
  DAziZada xls;
  xls.Open(U16(Fixture(Book)));
  for (int32_t chart = 0; chart < 5; ++chart) {
    SCOPED_TRACE(chart);
    std::shared_ptr<IExcelChart> c = xls.GetChart(chart + 1, UString());
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Get_IsXlsxChart());
    const std::map<std::string, std::string> recorded = RecordedSeries(chart);
    ASSERT_FALSE(recorded.empty());
    ASSERT_EQ(c->Get_SeriesCount(), int32_t(recorded.size()));
    const std::vector<IChartOptions> groups = c->Get_ChartOptions();
    for (int32_t i = 1; i <= c->Get_SeriesCount(); ++i) {
      IChartSeries s = c->GetSeries(i, true, true, true);
      const IChartOptions& group = groups.at(size_t(std::min<int32_t>(s->Get_ChartOptionsIndex(), int32_t(groups.size()) - 1)));
      const std::string line = SeriesLine(*s, group->Get_ChartType() == TChartType::Scatter);
      auto it = recorded.find(line);
      ASSERT_NE(it, recorded.end()) << line;
      EXPECT_EQ(it->second, KindName(group->Get_ChartType())) << line;
    }
  }
}

TEST(XlsChartApi, ChartGroupsComeByZOrderWithTheirKinds) {
  DAziZada xls;
  xls.Open(U16(Fixture(Book)));
  // Per chart, the group kinds openpyxl read in the source's plot order.
  std::map<int32_t, std::vector<std::string>> kinds;
  for (const std::string& line : FixtureLines("xls_chart_api_openpyxl.txt")) {
    int32_t chart = 0, group = 0, k = 0;
    char kind[32] = {0};
    if (std::sscanf(line.c_str(), "chart %d group %d %31s series %d tx", &chart, &group, kind, &k) == 4 &&
        std::string(kind) != "series" && k == 0)
      kinds[chart].push_back(kind);
  }
  ASSERT_EQ(kinds.size(), 5u);
  for (const auto& [chart, expected] : kinds) {
    SCOPED_TRACE(chart);
    const std::vector<IChartOptions> groups = xls.GetChart(chart + 1, UString())->Get_ChartOptions();
    std::vector<std::string> got;
    for (const IChartOptions& g : groups) got.push_back(KindName(g->Get_ChartType()));
    EXPECT_EQ(got, expected);
    for (size_t i = 1; i < groups.size(); ++i) EXPECT_LE(groups[i - 1]->Get_ZOrder(), groups[i]->Get_ZOrder());
  }
}

TEST(XlsChartApi, AxesHaveTheBoundsTheScriptSet) {
  DAziZada xls;
  xls.Open(U16(Fixture(Book)));
  // "chart n axes xmin xmax ymin ymax ymajor", "-" where the script set none.
  for (const std::string& line : FixtureLines("xls_chart_api_openpyxl.txt")) {
    int32_t chart = 0;
    char b[5][16];
    if (std::sscanf(line.c_str(), "chart %d axes %15s %15s %15s %15s %15s", &chart, b[0], b[1], b[2], b[3], b[4]) != 6)
      continue;
    SCOPED_TRACE(line);
    std::shared_ptr<IExcelChart> c = xls.GetChart(chart + 1, UString());
    const std::vector<IChartAxis> axes = c->GetChartAxis();
    if (std::string(b[2]) != "-") {
      ASSERT_FALSE(axes.empty());
      auto* y = dynamic_cast<TValueAxis*>(axes[0]->Get_ValueAxis());
      ASSERT_TRUE(y);
      EXPECT_EQ(Number(y->FMin), b[2]);
      EXPECT_EQ(Number(y->FMax), b[3]);
      EXPECT_EQ(Number(y->FMajor), b[4]);
      EXPECT_FALSE(y->FAxisOptions.Contains(TValueAxisOption::AutoMin));
      EXPECT_FALSE(y->FAxisOptions.Contains(TValueAxisOption::AutoMax));
    }
    if (std::string(b[0]) != "-") {
      ASSERT_FALSE(axes.empty());
      // A scatter chart's x axis is a value axis in the category place.
      auto* x = dynamic_cast<TValueAxis*>(axes[0]->Get_CategoryAxis());
      ASSERT_TRUE(x);
      EXPECT_EQ(Number(x->FMin), b[0]);
      EXPECT_EQ(Number(x->FMax), b[1]);
    }
  }
}

// The changes of the shared edit list, read back by the library from the
// saved copy, and as the peers read the copy the tool made of them.
TEST(XlsChartApi, ChangedSeriesAndRemovedLegendsReachTheSavedCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture(Book)));
  const int32_t before = xls.GetChart(1, UString())->Get_SeriesCount();
  ASSERT_TRUE(xls.GetChart(1, UString())->GetChartLegend());
  chart_edits::Apply(xls);
  DAziZada copy;
  OpenBytes(copy, SaveToBytes(xls));
  std::shared_ptr<IExcelChart> first = copy.GetChart(1, UString());
  ASSERT_EQ(first->Get_SeriesCount(), before);
  EXPECT_EQ(Ref(first->GetSeries(1, true, false, false)->Get_DataDefinition()), "Data!$C$2:$C$8");
  IChartSeries added = first->GetSeries(before, true, true, false);
  EXPECT_EQ(Ref(added->Get_DataDefinition()), "Data!$E$2:$E$8");
  EXPECT_EQ(Values(added->Get_DataValues()), "1,4,9,16,25,36,49");
  EXPECT_EQ(Utf8(added->Get_TitleValue().ToSimpleString()), "Score");
  EXPECT_FALSE(first->GetChartLegend());
  EXPECT_EQ(Ref(copy.GetChart(2, UString())->GetSeries(1, true, false, false)->Get_DataDefinition()),
            "Data!$C$2:$C$8");
  EXPECT_FALSE(copy.GetChart(3, UString())->GetChartLegend());
  EXPECT_TRUE(copy.GetChart(4, UString())->GetChartLegend());

  // The peers, on the copy the tool made with the same edits.
  const std::vector<std::string> cycle = FixtureLines("xls_chart_api_cycle.txt");
  ASSERT_FALSE(cycle.empty()) << "xls_chart_api_cycle.txt is missing";
  EXPECT_EQ(cycle[0], "xlrd 1 sheets");
  std::map<int32_t, std::string> charts;
  for (const std::string& line : cycle) {
    int32_t n = 0;
    if (std::sscanf(line.c_str(), "chart %d", &n) == 1) charts[n] = line;
  }
  ASSERT_EQ(charts.size(), 5u);
  EXPECT_EQ(charts[0].rfind("chart 0 legend no ", 0), 0u) << charts[0];
  EXPECT_EQ(charts[0].find("$B$2"), std::string::npos) << charts[0];
  EXPECT_NE(charts[0].find("val=Data!$E$2:$E$8"), std::string::npos) << charts[0];
  EXPECT_NE(charts[0].find("val=Data!$C$2:$C$8"), std::string::npos) << charts[0];
  EXPECT_NE(charts[1].find("val=Data!$C$2:$C$8"), std::string::npos) << charts[1];
  EXPECT_EQ(charts[1].find("$E$"), std::string::npos) << charts[1];
  EXPECT_EQ(charts[2].rfind("chart 2 legend no ", 0), 0u) << charts[2];
  EXPECT_EQ(charts[3].rfind("chart 3 legend yes ", 0), 0u) << charts[3];
}

template <class F>
std::string PlainMessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.what();
  }
  return std::string();
}

TEST(XlsChartApi, SettersAnXlsChartCannotCarryAreRefusedEvenWithNullArguments) {
  DAziZada xls;
  xls.Open(U16(Fixture(Book)));
  std::shared_ptr<IExcelChart> c = xls.GetChart(1, UString());
  const std::vector<IDataLabel> labels = c->GetDataLabels();
  const struct {
    const char* Message;
    std::function<void()> Call;
  } cases[] = {
      {"AddSubchart is not supported in xls files.", [&] { c->AddSubchart(TChartType::Bar, 0); }},
      {"SetChartOptions is not supported in xls charts.", [&] { c->SetChartOptions(1, nullptr); }},
      {"This method is not implemented in xls charts.", [&] { c->SetSeriesInSubchart(1, 1, nullptr); }},
      {"SetBubbleSeries is not implemented for xls files.", [&] { c->SetBubbleSeries(0, nullptr); }},
      {"SetChartAxis is not implemented for xls files.", [&] { c->SetChartAxis(nullptr); }},
      {"Setting the chart legend is not implemented for xls files.", [&] { c->SetChartLegend(nullptr); }},
      {"SetTitle is not implemented for xls files.", [&] { c->SetTitle(nullptr); }},
      {"Xls files don't support range labels.", [&] { c->SetDataLabelsRange(0, 0, TDataLabelsRange()); }},
      {"Setting the background is not implemented for xls files.", [&] { c->Set_Background(nullptr); }},
      {"SetPlotArea is not implemented for xls files.", [&] { c->Set_PlotArea(nullptr); }},
      {"Setting the default font is not supported in xls files.",
       [&] { c->Set_DefaultFont(TZozChartFont::Null()); }},
      // The records keep their labels and trendlines: refused rather than
      // reported done.
      {"SetDataLabels is not implemented for xls files.", [&] { c->SetDataLabels({nullptr}); }},
      {"SetTrendline is not implemented for xls files.", [&] { c->SetTrendline(0, 0, nullptr); }},
  };
  for (const auto& one : cases) EXPECT_EQ(PlainMessageOf(one.Call), std::string("Exception: ") + one.Message);
  EXPECT_EQ(c->GetDataLabels().size(), labels.size());
}

TEST(XlsChartApi, IndexesCountFromOneAndAreChecked) {
  DAziZada xls;
  xls.Open(U16(Fixture(Book)));
  std::shared_ptr<IExcelChart> pie = xls.GetChart(3, UString());
  ASSERT_EQ(pie->Get_SeriesCount(), 1);
  EXPECT_EQ(MessageOf([&] { pie->GetSeries(0, true, true, true); }),
            "Invalid value for parameter \"SeriesIndex\": 0 is not on the range 1 - 1");
  EXPECT_EQ(MessageOf([&] { pie->DeleteSeries(2); }),
            "Invalid value for parameter \"SeriesIndex\": 2 is not on the range 1 - 1");
  EXPECT_EQ(MessageOf([&] { xls.GetChart(6, UString()); }),
            "Invalid value for parameter \"ObjectIndex\": 6 is not on the range 1 - 5");
  // The last series goes: the chart has none and says so.
  pie->DeleteSeries(1);
  EXPECT_EQ(pie->Get_SeriesCount(), 0);
  EXPECT_EQ(MessageOf([&] { pie->GetSeries(1, true, true, true); }),
            "Invalid value for parameter \"SeriesIndex\": 1 There are no elements in the list.");
  // A new one comes back at the next index with its definitions.
  EXPECT_EQ(pie->AddSeries(chart_edits::SeriesOver(u"D")), 1);
  EXPECT_EQ(Ref(pie->GetSeries(1, true, false, false)->Get_DataDefinition()), "Data!$D$2:$D$8");
  // The pie's one chart group is its one subchart.
  EXPECT_EQ(pie->Get_SubchartCount(), 1);
  EXPECT_EQ(pie->SeriesInSubchart(1), 1);
  EXPECT_EQ(Ref(pie->GetSeriesInSubchart(1, 1, true, false, false)->Get_DataDefinition()), "Data!$D$2:$D$8");
  EXPECT_FALSE(pie->GetTrendline(1, 1));
  EXPECT_TRUE(pie->GetDataLabelsRange(7, -3).FFormula.empty());
  EXPECT_EQ(pie->Get_PlotArea(), pie->Get_PlotArea());
  pie->Set_PlotEmptyCells(TPlotEmptyCells::Interpolated);
  EXPECT_EQ(pie->Get_PlotEmptyCells(), TPlotEmptyCells::Interpolated);
}

TEST(XlsChartApi, AChartWhoseSheetWasDeletedNeverReachesTheFreedChart) {
  DAziZada xls;
  xls.Open(U16(Fixture(Book)));
  std::shared_ptr<IExcelChart> c = xls.GetChart(1, UString());
  const int32_t count = c->Get_SeriesCount();
  xls.InsertAndCopySheets(0, 2, 1);
  xls.DeleteSheet(1, 1);
  // Reads answer as for a gone sheet: #REF! values.
  EXPECT_EQ(c->Get_SeriesCount(), count);
  IChartSeries s = c->GetSeries(count, true, true, true);
  EXPECT_EQ(Utf8(s->Get_TitleValue().ToSimpleString()), "#REF!");
  EXPECT_EQ(Values(s->Get_DataValues()), "#REF!");
  EXPECT_EQ(Values(s->Get_CategoriesValues()), "#REF!");
  EXPECT_TRUE(s->Get_DataDefinition().empty());
  EXPECT_FALSE(c->GetChartLegend());
  EXPECT_EQ(c->Get_ChartOptions().size(), 1u);
  EXPECT_FALSE(c->Get_Chart3DOptions());
  // Changes cannot reach it.
  const std::string notConnected = "There is no open file.";
  EXPECT_EQ(MessageOf([&] { c->AddSeries(chart_edits::SeriesOver(u"B")); }), notConnected);
  EXPECT_EQ(MessageOf([&] { c->DeleteSeries(1); }), notConnected);
  EXPECT_EQ(MessageOf([&] { c->SetSeries(1, chart_edits::SeriesOver(u"B")); }), notConnected);
  EXPECT_EQ(MessageOf([&] { c->GetChartAxis(); }), notConnected);
  c->RemoveChartLegend();
}

// A chart sheet's own chart, with an empty path: the 17 chart sheets of an
// Excel file, each series with as many values as Excel counted for it in
// its SERIES record.
TEST(XlsChartApi, AChartSheetGivesItsOwnChart) {
  DAziZada xls;
  xls.Open(U16(Fixture("../corpus/poi/12843-1.xls")));
  int32_t charts = 0;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    if (xls.Get_SheetType() != TSheetType::Chart) continue;
    SCOPED_TRACE(sheet);
    ++charts;
    std::shared_ptr<IExcelChart> c = xls.GetChart(0, UString());
    ASSERT_TRUE(c);
    ASSERT_GT(c->Get_SeriesCount(), 0);
    for (int32_t i = 1; i <= c->Get_SeriesCount(); ++i) {
      IChartSeries s = c->GetSeries(i, true, true, false);
      auto& model = static_cast<TZozChart&>(DAziZada::GetWorkbook(&xls)->Sheets().Item(sheet - 1));
      const TChartSeriesRecord* record = model.Chart->Get_Cache()->Series->Get_Item(i - 1);
      EXPECT_NE(s->Get_DataDefinition().find(u"!$"), UString::npos) << Utf8(s->Get_DataDefinition());
      EXPECT_EQ(s->Get_DataValues().size(), record->GetWord(6)) << Utf8(s->Get_DataDefinition());
    }
  }
  EXPECT_EQ(charts, 17);
}

// Without a chart the object still has default fonts, and everything that
// needs the chart says there is none.
TEST(XlsChartApi, AChartObjectWithoutAChartHasFontsButNoChart) {
  DAziZada xls;
  xls.NewFile(1);
  std::shared_ptr<IExcelChart> c = CreateChartContainer(&xls, nullptr, nullptr, false);
  const TZozChartFont font = c->Get_DefaultFont();
  std::unique_ptr<TThemeFont> minor = xls.GetThemeFont(TFontScheme::Minor);
  ASSERT_TRUE(minor);
  EXPECT_EQ(font.FFont.FName, minor->Latin.FTypeface);
  EXPECT_EQ(font.FFont.FSize20, 200);
  EXPECT_EQ(font.FFont.FScheme, TFontScheme::Minor);
  // An .xls chart's title font is the default font as it is, its axis font
  // the Normal style's.
  EXPECT_EQ(c->Get_DefaultTitleFont().FFont.FSize20, 200);
  EXPECT_EQ(c->Get_DefaultTitleFont().FFont.FName, font.FFont.FName);
  EXPECT_EQ(c->Get_DefaultAxisFont().FFont.FName, xls.GetFormat(0).Font.FName);
  EXPECT_EQ(c->Get_DefaultAxisFont().FFont.FSize20, xls.GetFormat(0).Font.FSize20);
  const std::string none = "There is no open file.";
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { c->AddAutoShape(nullptr); }, [&] { c->Get_ObjectCount(); }, [&] { c->DeleteImage(1); },
           [&] { c->GetSeries(1, true, true, true); }, [&] { c->AddSeries(TChartSeries_Create()); },
           [&] { c->GetChartAxis(); }})
    EXPECT_EQ(MessageOf(call), none);
  EXPECT_EQ(c->Get_SeriesCount(), 0);
  EXPECT_EQ(c->Get_ChartOptions().size(), 1u);
  EXPECT_FALSE(c->GetChartLegend());
  EXPECT_FALSE(c->Get_SideWall());
  c->RemoveChartLegend();
}

// --- Record trees built here ---

// Appends a record of the id with the data to list; with children, its
// block (BEGIN, the children, END) below it.
TChartBaseRecord* Add(TChartRecordList& list, int32_t id, TBytes data = {}) {
  std::unique_ptr<TContinueRecord> chain;
  std::unique_ptr<TBaseRecord> record = CreateChartRecord(id, std::move(data), chain, nullptr, nullptr);
  auto* chart = dynamic_cast<TChartBaseRecord*>(record.get());
  list.Add(std::move(record));
  return chart;
}

TChartRecordList& Open(TChartBaseRecord* record, TChartRecordList& parent) {
  record->CreateChildren(std::make_unique<TChartRecordList>(parent.GetCache()));
  Add(*record->Children(), XlrChart::BEGIN);
  return *record->Children();
}

TBytes Block(int32_t id, int32_t kind) {
  TBytes data(12, 0);
  data[0] = uint8_t(id);
  data[1] = uint8_t(id >> 8);
  data[4] = uint8_t(kind);
  return data;
}

// The ENDBLOCKs that follow a legend close the blocks opened inside it and
// left open there: exactly one ENDBLOCK goes per open block of its kind.
TEST(XlsChartApi, RemovingTheLegendRemovesExactlyTheEndBlocksOfItsOpenBlocks) {
  const struct {
    const char* Name;
    std::vector<int32_t> OpenedInside;  // kinds of the STARTBLOCKs in the legend
    std::vector<int32_t> After;         // kinds of the ENDBLOCKs after it
    std::vector<int32_t> Kept;          // kinds of those that must stay
  } cases[] = {
      {"two kinds opened, a third kind after", {4, 5}, {5, 4, 9}, {9}},
      {"one kind opened twice, closed three times", {5, 5}, {5, 5, 5}, {5}},
      {"nothing left open", {}, {5}, {5}},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.Name);
    DAziZada xls;
    xls.NewFile(1);
    TWorkbook& book = *DAziZada::GetWorkbook(&xls);
    TZozChart sheet(&book.Globals(), true);
    TChartRecordList& top = sheet.Chart->ChartRecords;
    TChartBaseRecord* chart = Add(top, XlrChart::CHART, TBytes(16, 0));
    sheet.Chart->FixCachePointers();
    TChartRecordList& chartList = Open(chart, top);
    TChartRecordList& parentList = Open(Add(chartList, XlrChart::AXISPARENT, TBytes(18, 0)), chartList);
    TChartRecordList& formatList = Open(Add(parentList, XlrChart::CHARTFORMAT, TBytes(20, 0)), parentList);
    Add(formatList, XlrChart::BAR, TBytes(6, 0));
    TChartRecordList& legend = Open(Add(formatList, XlrChart::LEGEND, TBytes(20, 0)), formatList);
    for (int32_t kind : one.OpenedInside) Add(legend, XlrChart::STARTBLOCK, Block(XlrChart::STARTBLOCK, kind));
    Add(legend, XlrChart::END);
    for (int32_t kind : one.After) Add(formatList, XlrChart::ENDBLOCK, Block(XlrChart::ENDBLOCK, kind));
    Add(formatList, XlrChart::END);
    Add(parentList, XlrChart::END);
    Add(chartList, XlrChart::END);

    std::shared_ptr<IExcelChart> c = CreateChartContainer(&xls, &sheet, nullptr, false);
    ASSERT_TRUE(c->GetChartLegend());
    c->RemoveChartLegend();
    EXPECT_FALSE(c->GetChartLegend());
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < formatList.Count(); ++i)
      if (auto* end = dynamic_cast<TEndBlockRecord*>(formatList.Item(i))) kept.push_back(end->Get_ObjectKind());
    EXPECT_EQ(kept, one.Kept);
    EXPECT_EQ(formatList.IdAt(formatList.Count() - 1), XlrChart::END);
    // A second removal finds no legend and changes nothing.
    const int32_t count = formatList.Count();
    c->RemoveChartLegend();
    EXPECT_EQ(formatList.Count(), count);
  }
}

TBytes Words(std::initializer_list<int32_t> words) {
  TBytes out;
  for (int32_t w : words) {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
  return out;
}

// A chart of one axis group whose chart groups are given as (record id,
// data, z-order, 3-D record data or none), with a SHTPROPS saying empty
// cells are not plotted.
struct TGroupsChart {
  DAziZada Xls;
  std::unique_ptr<TZozChart> Sheet;
  std::shared_ptr<IExcelChart> Chart;

  struct TGroup {
    int32_t Id;
    TBytes Data;
    int32_t ZOrder;
    TBytes View;
  };
  explicit TGroupsChart(const std::vector<TGroup>& groups, const std::vector<std::pair<int32_t, int32_t>>& texts = {}) {
    Xls.NewFile(1);
    Sheet = std::make_unique<TZozChart>(&DAziZada::GetWorkbook(&Xls)->Globals(), true);
    TChartRecordList& top = Sheet->Chart->ChartRecords;
    TChartBaseRecord* chart = Add(top, XlrChart::CHART, TBytes(16, 0));
    Sheet->Chart->FixCachePointers();
    TChartRecordList& chartList = Open(chart, top);
    Add(chartList, XlrChart::SHTPROPS, TBytes(4, 0));
    // Texts: (DEFAULTTEXT applies-to or -1, link type of the TEXT after it).
    for (const auto& [appliesTo, linkType] : texts) {
      if (appliesTo >= 0) Add(chartList, XlrChart::DEFAULTTEXT, Words({appliesTo}));
      TChartRecordList& text = Open(Add(chartList, XlrChart::TEXT, TBytes(32, 0)), chartList);
      Add(text, XlrChart::OBJECTLINK, Words({linkType, 0, 0xFFFF}));
      Add(text, XlrChart::END);
    }
    TChartRecordList& parent = Open(Add(chartList, XlrChart::AXISPARENT, TBytes(18, 0)), chartList);
    for (const TGroup& g : groups) {
      TBytes format(20, 0);
      format[18] = uint8_t(g.ZOrder);
      TChartRecordList& parts = Open(Add(parent, XlrChart::CHARTFORMAT, format), parent);
      Add(parts, g.Id, g.Data);
      if (!g.View.empty()) Add(parts, XlrChart::CHART3D, g.View);
      Add(parts, XlrChart::END);
    }
    Add(parent, XlrChart::END);
    Add(chartList, XlrChart::END);
    Chart = CreateChartContainer(&Xls, Sheet.get(), nullptr, false);
  }
};

TEST(XlsChartApi, ChartGroupsReadTheirKindAndSettingsFromTheirRecords) {
  const TBytes notClustered = Words({0, 0, 0, 100, 100, 150, 0});
  const TBytes clustered = Words({0, 0, 0, 100, 100, 150, 2});
  const struct {
    const char* Name;
    TGroupsChart::TGroup Group;
    std::string Expected;
  } cases[] = {
      {"bar with overlap and gap", {XlrChart::BAR, Words({0xFFCE, 150, 0}), 0, {}}, "Bar Clustered -0.5 1.5"},
      {"3-D bar not clustered", {XlrChart::BAR, Words({0, 150, 0}), 0, notClustered}, "Bar Standard 0 1.5"},
      {"3-D bar clustered", {XlrChart::BAR, Words({0, 150, 0}), 0, clustered}, "Bar Clustered 0 1.5"},
      {"bar stacked to 100", {XlrChart::BAR, Words({0, 150, 6}), 0, {}}, "Bar Stacked100 0 1.5"},
      {"area stacked", {XlrChart::AREA, Words({1}), 0, {}}, "Area Stacked"},
      {"line stacked to 100", {XlrChart::LINE, Words({3}), 0, {}}, "Line Stacked100"},
      {"scatter with bubble shadows", {XlrChart::SCATTER, Words({100, 1, 4}), 0, {}}, "Scatter shadow"},
      {"doughnut", {XlrChart::PIE, Words({90, 50, 0}), 0, {}}, "Pie 90 50"},
      {"radar", {XlrChart::RADAR, Words({0}), 0, {}}, "Unknown"},
      {"surface", {XlrChart::SURF, Words({0}), 0, {}}, "Unknown"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.Name);
    TGroupsChart book({one.Group});
    const std::vector<IChartOptions> groups = book.Chart->Get_ChartOptions();
    ASSERT_EQ(groups.size(), 1u);
    const IChartOptions& g = groups[0];
    std::string got;
    const char* stacked[] = {"Standard", "Clustered", "Stacked", "Stacked100"};
    if (auto* bar = dynamic_cast<TBarChartOptions*>(g.get()))
      got = std::string("Bar ") + stacked[int(bar->Get_StackedMode())] + " " + Number(bar->Get_BarOverlap()) + " " +
            Number(bar->Get_CategoriesGap());
    else if (auto* area = dynamic_cast<TAreaLineChartOptions*>(g.get()))
      got = std::string(g->Get_ChartType() == TChartType::Area ? "Area " : "Line ") +
            stacked[int(area->Get_StackedMode())];
    else if (auto* scatter = dynamic_cast<TScatterChartOptions*>(g.get()))
      got = std::string(scatter->Get_IsBubbleChart() ? "Bubble" : "Scatter") +
            (scatter->Get_BubblesHaveShadow() ? " shadow" : "");
    else if (auto* pie = dynamic_cast<TPieChartOptions*>(g.get()))
      got = "Pie " + std::to_string(pie->Get_FirstSliceAngle()) + " " +
            std::to_string(pie->Get_IsDoughnut() ? pie->Get_DoughnutRadius() : -1);
    else
      got = g->Get_ChartType() == TChartType::Unknown ? "Unknown" : "?";
    EXPECT_EQ(got, one.Expected);
  }
}

TEST(XlsChartApi, GroupsSortByZOrderAndEmptyCellsFollowTheKinds) {
  {
    TGroupsChart book({{XlrChart::BAR, Words({0, 150, 0}), 1, {}}, {XlrChart::LINE, Words({0}), 0, {}}});
    const std::vector<IChartOptions> groups = book.Chart->Get_ChartOptions();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Get_ChartType(), TChartType::Line);
    EXPECT_EQ(groups[1]->Get_ChartType(), TChartType::Bar);
  }
  // Area groups alone leave no gaps: "not plotted" plots them as zero; the
  // other modes are what the sheet properties say, as set and as read again.
  using P = TPlotEmptyCells;
  const struct {
    int32_t Other;
    std::optional<P> Set;
    P Expected;
  } cases[] = {
      {XlrChart::BAR, std::nullopt, P::Zero},      {XlrChart::LINE, std::nullopt, P::NotPlotted},
      {XlrChart::BAR, P::Interpolated, P::Interpolated}, {XlrChart::BAR, P::Zero, P::Zero},
      {XlrChart::BAR, P::NotPlotted, P::Zero},     {XlrChart::LINE, P::Interpolated, P::Interpolated},
      {XlrChart::LINE, P::Zero, P::Zero},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(std::to_string(one.Other) + " " + (one.Set ? std::to_string(int(*one.Set)) : "-"));
    TGroupsChart book({{XlrChart::AREA, Words({0}), 0, {}}, {one.Other, Words({0, 0, 0}), 1, {}}});
    if (one.Set) book.Chart->Set_PlotEmptyCells(*one.Set);
    EXPECT_EQ(book.Chart->Get_PlotEmptyCells(), one.Expected);
    EXPECT_EQ(CreateChartContainer(&book.Xls, book.Sheet.get(), nullptr, false)->Get_PlotEmptyCells(), one.Expected);
  }
}

TEST(XlsChartApi, TextsAfterADefaultTextAreNeitherLabelsNorTitles) {
  // (DEFAULTTEXT applies-to or -1 for none, link type of the TEXT).
  TGroupsChart book({{XlrChart::BAR, Words({0, 150, 0}), 0, {}}}, {{1, 1}, {0, 4}, {-1, 4}, {-1, 1}, {-1, 1}});
  EXPECT_EQ(book.Chart->GetDataLabels().size(), 1u);
  ASSERT_TRUE(book.Chart->GetTitle());
  EXPECT_EQ(book.Chart->GetTitle()->Get_LinkedTo(), TLinkOption::ChartTitle);
  // A pie-less chart with no plot-area records still gets a plot area.
  EXPECT_TRUE(book.Chart->Get_PlotArea());
}

// A series block that lacks a link gets it before its END, and the new link
// joins the chart's cache (it follows the cells from then on).
TEST(XlsChartApi, AMissingLinkGoesInBeforeTheSeriesEnd) {
  DAziZada xls;
  xls.NewFile(1);
  TChartRecordList top;
  auto* series = static_cast<TChartSeriesRecord*>(Add(top, XlrChart::SERIES, TBytes(12, 0)));
  TChartRecordList& children = Open(series, top);
  children.Add(TChartAIRecord::CreateFromData(&xls, 0, u"=Sheet1!$A$1", top.GetCache(), 0, true));
  children.Add(TChartAIRecord::CreateFromData(&xls, 1, u"=Sheet1!$B$2:$B$4", top.GetCache(), 0, true));
  Add(children, XlrChart::END);
  const int32_t links = top.GetCache()->AI->Get_Count();
  IChartSeries s = chart_edits::SeriesOver(u"C");
  s->Set_TitleDefinition(u"=Sheet1!$C$1");
  s->Set_DataDefinition(u"=Sheet1!$C$2:$C$4");
  s->Set_CategoriesDefinition(u"=Sheet1!$A$2:$A$4");
  series->SetDefinition(&xls, *s, top.GetCache());
  ASSERT_EQ(children.Count(), 5);
  EXPECT_EQ(children.IdAt(4), XlrChart::END);
  auto* categories = dynamic_cast<TChartAIRecord*>(children.Item(3));
  ASSERT_TRUE(categories);
  EXPECT_EQ(categories->LinkId, 2);
  EXPECT_EQ(top.GetCache()->AI->Get_Count(), links + 1);

  // A definition that does not parse changes nothing.
  s->Set_DataDefinition(u"=Sheet1!$C$2:");
  EXPECT_THROW(series->SetDefinition(&xls, *s, top.GetCache()), EDedoDivException);
  EXPECT_EQ(children.Count(), 5);
}

// A new SERIES from a public series: its chart-group link only past the
// first group, the kinds and counts of its data from the values its links
// give, and the title as the formatted texts of its cells.
TEST(XlsChartApi, ANewSeriesRecordTakesItsCountsAndKindsFromItsLinks) {
  DAziZada xls;
  xls.NewFile(1);
  TZozFormat oneDecimal = xls.GetFormat(0);
  oneDecimal.Format = u"0.0";
  xls.SetCellValue(1, 1, 1, 1.5, xls.AddFormat(oneDecimal));
  xls.SetCellValue(1, 1, 2, TCellValue(UString(u"x")), -1);
  xls.SetCellValue(1, 2, 1, TCellValue(UString(u"a")), -1);
  xls.SetCellValue(1, 3, 1, TCellValue(UString(u"b")), -1);
  for (int32_t r = 2; r <= 4; ++r) {
    xls.SetCellValue(1, r, 2, double(r), -1);
    xls.SetCellValue(1, r, 3, double(r * 10), -1);
  }
  const struct {
    const char16_t* Categories;
    int32_t Group;
    int32_t XType, XCount;
    bool GroupLink;
  } cases[] = {
      {u"=Sheet1!$A$2:$A$3", 0, 3, 2, true},
      {u"=Sheet1!$C$2:$C$4", 1, 1, 3, true},
      {u"", 0, 3, 0, true},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(Utf8(one.Categories));
    TChartRecordList top;
    IChartSeries s = TChartSeries_Create();
    s->Set_TitleDefinition(u"=Sheet1!$A$1:$B$1");
    s->Set_DataDefinition(u"=Sheet1!$B$2:$B$4");
    s->Set_CategoriesDefinition(one.Categories);
    s->Set_ChartOptionsIndex(one.Group);
    std::unique_ptr<TChartSeriesRecord> record =
        TChartSeriesRecord::CreateFromData(&xls, *s, 1, top.GetCache(), false);
    EXPECT_EQ(record->GetWord(0), one.XType);
    EXPECT_EQ(record->GetWord(2), 1);
    EXPECT_EQ(record->GetWord(4), one.XCount);
    EXPECT_EQ(record->GetWord(6), 3);
    bool groupLink = false;
    for (int32_t i = 0; i < record->Children()->Count(); ++i)
      if (record->Children()->IdAt(i) == 0x1045) {
        groupLink = true;
        EXPECT_EQ(static_cast<TxBaseRecord*>(record->Children()->Item(i))->GetWord(0), one.Group);
      }
    EXPECT_EQ(groupLink, one.GroupLink);
    EXPECT_EQ(record->Children()->IdAt(record->Children()->Count() - 1), XlrChart::END);
    // Read back: definitions, and the title as its cells show.
    top.Add(std::move(record));
    TWState state;
    TWorkbookPrintGlobals printGlobals(DAziZada::GetWorkbook(&xls)->Globals());
    IChartSeries back =
        static_cast<TChartSeriesRecord*>(top.Item(0))
            ->GetValuesAndDefinition(&xls, nullptr, &printGlobals, 1, true, true, true, 1.0, state, false);
    EXPECT_EQ(Ref(back->Get_DataDefinition()), "Sheet1!$B$2:$B$4");
    EXPECT_EQ(Utf8(back->Get_TitleValue().ToSimpleString()), "1.5 x");
    EXPECT_EQ(Values(back->Get_DataValues()), "2,3,4");
    EXPECT_EQ(back->Get_ChartOptionsIndex(), one.Group);
    EXPECT_EQ(back->Get_SeriesIndex(), 0);
  }
}

TEST(XlsChartApi, ErrorBarsOfTwoPseudoSeriesCombine) {
  using T = TChartErrorBarBarType;
  auto bars = [](T type) {
    return std::make_unique<TChartErrorBars>(TChartErrorBarDirection::Vertical, type, TChartErrorBarErrorType::Custom,
                                             false, 0.0, nullptr, UString(), std::vector<TCellValue>(), UString(),
                                             std::vector<TCellValue>());
  };
  const struct {
    T Record;
    std::optional<T> Existing;
    T Result;
  } cases[] = {
      {T::Plus, std::nullopt, T::Plus}, {T::Minus, T::None, T::Minus}, {T::Minus, T::Plus, T::Both},
      {T::Plus, T::Minus, T::Both},     {T::Plus, T::Plus, T::Plus},   {T::Minus, T::Both, T::Both},
  };
  for (const auto& one : cases) {
    std::unique_ptr<TChartErrorBars> existing = one.Existing ? bars(*one.Existing) : nullptr;
    EXPECT_EQ(TChartSeriesRecord::CalcBarType(one.Record, existing.get()), one.Result);
  }
}

// How empty cells are plotted and whether hidden cells are shown are
// written into the chart's sheet properties and come back from the saved
// .xls; a style the records have no place for is refused, the chart
// unchanged, while the style it has is kept without complaint.
TEST(XlsChartApi, SheetPropertiesSetReachTheSavedRecords) {
  const struct {
    TPlotEmptyCells Empty;
    bool ShowHidden;
  } cases[] = {{TPlotEmptyCells::Interpolated, true}, {TPlotEmptyCells::Zero, false},
               {TPlotEmptyCells::NotPlotted, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Empty));
    DAziZada xls;
    xls.Open(U16(Fixture(Book)));
    std::shared_ptr<IExcelChart> chart = xls.GetChart(2, UString());
    chart->Set_PlotEmptyCells(c.Empty);
    chart->Set_ShowDataInHiddenRowsAndCols(c.ShowHidden);
    EXPECT_EQ(chart->Get_PlotEmptyCells(), c.Empty);
    EXPECT_EQ(chart->Get_ShowDataInHiddenRowsAndCols(), c.ShowHidden);
    const TChartStyle style = chart->Get_Style();
    EXPECT_EQ(MessageOf([&] { chart->Set_Style(TChartStyle::Create(style.Id() == 7 ? 8 : 7)); }),
              "The chart's records hold no style to change.");
    EXPECT_EQ(MessageOf([&] { chart->Set_Style(TChartStyle::Create(style.Id())); }), "");

    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xls);
    DAziZada reread;
    copy.Seek(0, TSeekOrigin::soBeginning);
    reread.Open(copy, TFileFormats::Xls);
    std::shared_ptr<IExcelChart> back = reread.GetChart(2, UString());
    EXPECT_EQ(back->Get_PlotEmptyCells(), c.Empty);
    EXPECT_EQ(back->Get_ShowDataInHiddenRowsAndCols(), c.ShowHidden);
    EXPECT_EQ(back->Get_Style().IdExtended(), style.IdExtended());
  }
}

} }  // namespace
}  // namespace dedodiv
