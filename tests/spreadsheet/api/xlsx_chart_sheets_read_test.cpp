// Chart sheets of xlsx files are read as chart sheets: the chart interface
// reaches their chart, their series follow the cells of the sheets they name,
// and the save writes the sheet part from the workbook (properties, view,
// protection, page setup, header and footer; what it does not model, such as
// custom views, as read). A chart sheet whose drawing holds no chart is
// carried whole, as read, and traced. Charts of every kind added to a
// worksheet and a chart sheet added to the workbook, saved, are read by
// openpyxl (tests/peers/openpyxl_chart_parts.py) at test time; LibreOffice's
// PDF, pdftoppm and xmllint answers for the copies are recorded by
// tests/fixtures/make_xlsx_chart_sheets_peers.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

constexpr const char* kPython = "/usr/bin/python3";

TBytes Saved(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const TBytes& bytes) {
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(in, TFileFormats::Xlsx);
}

// A package's parts by name (without the leading "/").
struct TPackage {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit TPackage(const TBytes& bytes) {
    StreamWriteAll(Stream, bytes.data(), int64_t(bytes.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(Stream, false, u"saved.xlsx", TExcelFileErrorActionsSet{}, false, false,
                                              strict);
  }
  std::string Text(const std::string& name) {
    UString ct;
    try {
      const TBytes data = Reader->GetPart(U16("/" + name), ct);
      return std::string(data.begin(), data.end());
    } catch (const EDedoDivException&) {
      return std::string();
    }
  }
  std::vector<std::string> Names() {
    TMemoryStream copy;
    StreamWriteAll(copy, Stream.Data().data(), int64_t(Stream.Data().size()));
    copy.Seek(0, TSeekOrigin::soBeginning);
    TZippyReader zip(false);
    EXPECT_TRUE(zip.TryOpen(copy));
    std::vector<std::string> names;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
      const UString& wide = zip.FileList().ItemsByIndex(i).FileName;
      names.emplace_back(wide.begin(), wide.end());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The chart sheet, drawing and chart parts by name, with their text.
  std::map<std::string, std::string> ChartParts() {
    std::map<std::string, std::string> parts;
    for (const std::string& name : Names())
      if ((name.rfind("xl/charts/chart", 0) == 0 || name.rfind("xl/chartsheets/sheet", 0) == 0 ||
           name.rfind("xl/drawings/drawing", 0) == 0) &&
          name.find("_rels") == std::string::npos)
        // Axis ids are drawn at random for new charts.
        parts[name] = std::regex_replace(Text(name), std::regex("(axId|crossAx) val=\"[0-9]+\""), "$1 val=\"#\"");
    return parts;
  }
};

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// What a peer script prints of the package; empty without openpyxl.
std::vector<std::string> Peer(const char* script, const TBytes& xlsx) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) return {};
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, script, xlsx, out));
  return api_test::SplitLines(out);
}

bool AnyHas(const std::vector<UString>& messages, const UString& what) {
  for (const UString& m : messages)
    if (m.find(what) != UString::npos) return true;
  return false;
}

// The copy the recorded peers read: written when recording, else compared
// with the recorded one by its chart sheet, drawing and chart parts.
void CheckRecorded(const TBytes& saved, const std::string& name) {
  const std::string recorded = Fixture("xlsx_chart_sheets/" + name);
  if (std::getenv("MARKVANE_RECORD_FIXTURES"))
    std::ofstream(recorded, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                    std::streamsize(saved.size()));
  const TBytes before = api_test::ReadBytes(recorded);
  ASSERT_FALSE(before.empty()) << recorded << " missing: run with MARKVANE_RECORD_FIXTURES=1";
  TPackage now(saved), then(before);
  EXPECT_EQ(now.ChartParts(), then.ChartParts())
      << name << ": the peers read other parts; record again and rerun make_xlsx_chart_sheets_peers.py --peers";
}

// What make_xlsx_chart_sheets_peers.py --peers recorded of a copy.
std::vector<std::string> RecordedPeers(const std::string& copy) {
  std::ifstream in(Fixture("xlsx_chart_sheets/peers.txt"));
  std::vector<std::string> answers;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(copy + " ", 0) == 0) answers.push_back(line.substr(copy.size() + 1));
  return answers;
}

// LibreOffice made a PDF of the copy with at least `pages` pages showing
// something, and xmllint accepted every chart, drawing and chart sheet part.
void CheckRecordedPeers(const std::string& copy, int pages) {
  const std::vector<std::string> peers = RecordedPeers(copy);
  SCOPED_TRACE(copy + ":\n" + Joined(peers));
  ASSERT_FALSE(peers.empty()) << "peers.txt has nothing of the copy: run make_xlsx_chart_sheets_peers.py --peers";
  int inked = 0, parts = 0;
  bool pdf = false;
  for (const std::string& line : peers) {
    if (line.rfind("libreoffice pdf 0 ", 0) == 0) pdf = true;
    if (line.rfind("pdftoppm page ", 0) == 0) inked += std::stoi(line.substr(line.rfind(' ') + 1)) > 0;
    if (line.rfind("xmllint ", 0) == 0) {
      ++parts;
      EXPECT_EQ(line.back(), '0') << line;
    }
  }
  EXPECT_TRUE(pdf);
  EXPECT_GE(inked, pages);
  EXPECT_GT(parts, 0);
}

// Whole columns of the active sheet inserted before col.
void InsertColumn(DAziZada& xls, int32_t col) {
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, col, 1, col), 1, col, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
}

// --- chart sheets of files ----------------------------------------------

struct TChartSheetCase {
  const char* File;
  const char16_t* ChartSheet;
  const char16_t* DataSheet;
  int32_t InsertBefore;   // the column inserted on the data sheet
  const char16_t* Before;  // the first series' values, as read
  const char16_t* After;   // and after the insertion
  const char* PeerSeries;  // openpyxl's line for that series in the copy
};

const TChartSheetCase kChartSheets[] = {
    {"xlsx_charts_xlsxwriter.xlsx", u"Overview", u"Data", 4, u"=Data!$E$2:$E$9", u"=Data!$F$2:$F$9",
     "Overview\t1\tser\t0\tData!$F$1\tData!$A$2:$A$9\tData!$F$2:$F$9\t-"},
    {"chartsheet_xlsxwriter.xlsx", u"Chart1", u"Data", 1, u"=Data!$B$1:$B$5", u"=Data!$C$1:$C$5",
     "Chart1\t1\tser\t0\t-\t-\tData!$C$1:$C$5\t-"},
    {"../corpus/poi/WithChartSheet.xlsx", u"Chart2", u"Sheet2", 1, u"=Sheet2!$C$4:$C$11", u"=Sheet2!$D$4:$D$11",
     "Chart2\t1\tser\t0\tSheet2!$D$3\tSheet2!$B$4:$C$11\tSheet2!$D$4:$D$11\t-"},
    {"xlsx_chart_sheets/properties.xlsx", u"Marks", u"Data", 4, u"=Data!$E$2:$E$9", u"=Data!$F$2:$F$9",
     "Marks\t1\tser\t0\tData!$F$1\tData!$A$2:$A$9\tData!$F$2:$F$9\t-"},
};

TEST(XlsxChartSheetsRead, TheChartInterfaceReachesTheChartAndItFollowsTheCells) {
  for (const TChartSheetCase& c : kChartSheets) {
    SCOPED_TRACE(c.File);
    DAziZada xls;
    xls.Open(U16(Fixture(c.File)));
    const int32_t chartSheet = xls.GetSheetIndex(c.ChartSheet, true);
    xls.Set_ActiveSheet(chartSheet);
    EXPECT_EQ(xls.Get_SheetType(), TSheetType::Chart);
    EXPECT_EQ(xls.Get_ChartCount(), 1);
    std::shared_ptr<IExcelChart> chart = xls.GetChart(1, u"");
    ASSERT_TRUE(chart && chart->Get_IsXlsxChart());
    ASSERT_GE(chart->Get_SeriesCount(), 1);
    EXPECT_EQ(chart->GetSeries(1, true, false, false)->Get_DataDefinition(), c.Before);

    xls.Set_ActiveSheet(xls.GetSheetIndex(c.DataSheet, true));
    InsertColumn(xls, c.InsertBefore);
    xls.Set_ActiveSheet(chartSheet);
    EXPECT_EQ(xls.GetChart(1, u"")->GetSeries(1, true, false, false)->Get_DataDefinition(), c.After);

    const TBytes saved = Saved(xls);
    DAziZada reread;
    OpenBytes(reread, saved);
    reread.Set_ActiveSheet(reread.GetSheetIndex(c.ChartSheet, true));
    EXPECT_EQ(reread.Get_SheetType(), TSheetType::Chart);
    std::shared_ptr<IExcelChart> again = reread.GetChart(1, u"");
    ASSERT_TRUE(again && again->Get_IsXlsxChart());
    EXPECT_EQ(again->GetSeries(1, true, false, false)->Get_DataDefinition(), c.After);

    const std::vector<std::string> lines = Peer("openpyxl_chart_parts", saved);
    if (lines.empty()) continue;  // the library's own reading was checked
    SCOPED_TRACE(Joined(lines));
    EXPECT_TRUE(Has(lines, c.PeerSeries));
    for (const std::string& line : Peer("openpyxl_chartsheets", saved))
      EXPECT_NE(line.find("\tok\t"), std::string::npos) << line;
  }
}

// The chart sheet part is written from the workbook: what it models comes
// back as the file said it, custom views as read; a change through the chart
// interface writes the drawing and the chart from the chart.
TEST(XlsxChartSheetsRead, TheSheetPartKeepsWhatTheFileSaid) {
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_chart_sheets/properties.xlsx")));
  xls.Set_ActiveSheet(1);
  InsertColumn(xls, 4);
  const TBytes saved = Saved(xls);
  CheckRecorded(saved, "cycle.xlsx");
  TPackage copy(saved);
  const std::string part = copy.Text("xl/chartsheets/sheet1.xml");
  SCOPED_TRACE(part);
  ASSERT_TRUE(Contains(part, "<chartsheet "));
  for (const char* what :
       {"<tabColor rgb=\"FFFF0000\"", "zoomScale=\"80\"", "<sheetProtection content=\"1\" objects=\"1\"",
        "<customSheetView guid=\"{0B7F2A61-3C44-4E8A-9D1E-2A7C5B6F8E01}\" scale=\"90\">",
        "<pageMargins left=\"0.5\" right=\"0.6\" top=\"0.7\" bottom=\"0.8\"", "paperSize=\"9\"",
        "orientation=\"landscape\"", "<oddHeader>&amp;CMarks</oddHeader>", "<oddFooter>&amp;RPage &amp;P</oddFooter>",
        "<drawing r:id="})
    EXPECT_TRUE(Contains(part, what)) << what;
  // The schema's order: protection, custom views, margins.
  EXPECT_LT(part.find("<sheetProtection"), part.find("<customSheetViews"));
  EXPECT_LT(part.find("</customSheetViews>"), part.find("<pageMargins left=\"0.5\""));
  // Nothing of a worksheet's protection.
  EXPECT_FALSE(Contains(part, "formatCells"));
  CheckRecordedPeers("cycle.xlsx", 1);

  // A title set through the chart interface reaches the copy's chart.
  xls.Set_ActiveSheet(2);
  std::shared_ptr<IExcelChart> chart = xls.GetChart(1, u"");
  IDataLabel title = TDataLabel_Create();
  title->Set_LabelValues({TDrawingValue::Create(TCellValue(UString(u"Changed")))});
  title->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  chart->SetTitle(title);
  const TBytes changed = Saved(xls);
  const std::vector<std::string> lines = Peer("openpyxl_chart_parts", changed);
  if (lines.empty()) return;
  SCOPED_TRACE(Joined(lines));
  EXPECT_TRUE(Has(lines, "Marks\t1\ttitle\tChanged"));
  EXPECT_TRUE(Has(lines, "Marks\t1\tser\t0\tData!$F$1\tData!$A$2:$A$9\tData!$F$2:$F$9\t-"));
}

// A chart sheet whose drawing holds no chart cannot be a chart sheet of the
// workbook: it is carried whole, as read, and the load says so.
TEST(XlsxChartSheetsRead, AChartSheetWithoutChartIsCarriedAsRead) {
  DAziZada xls;
  const std::vector<UString> loading =
      ::testing_support::TracedMessages([&] { xls.Open(U16(Fixture("xlsx_chart_sheets/no_chart.xlsx"))); });
  EXPECT_TRUE(AnyHas(loading, u"The chart sheet \"Marks\" could not be read into the workbook (its drawing holds no "
                              u"chart); it is kept as read"));
  xls.Set_ActiveSheet(2);
  EXPECT_EQ(xls.Get_SheetType(), TSheetType::Other);
  EXPECT_EQ(xls.Get_ChartCount(), 0);
  const TBytes saved = Saved(xls);
  TPackage original(api_test::ReadBytes(Fixture("xlsx_chart_sheets/no_chart.xlsx"))), copy(saved);
  EXPECT_EQ(copy.Text("xl/chartsheets/sheet1.xml"), original.Text("xl/chartsheets/sheet1.xml"));
  DAziZada reread;
  OpenBytes(reread, saved);
  EXPECT_EQ(reread.Get_SheetCount(), 2);
}

// --- charts added in code -------------------------------------------------

struct TAddedChart {
  TChartType Kind;
  const char* Group;  // the element openpyxl names the group by
  int32_t Row;        // where the frame starts
  int32_t Col;
};

const TAddedChart kAdded[] = {
    {TChartType::Bar, "barChart", 1, 8},       {TChartType::Line, "lineChart", 1, 16},
    {TChartType::Pie, "pieChart", 17, 8},      {TChartType::Area, "areaChart", 17, 16},
    {TChartType::Scatter, "scatterChart", 33, 8}, {TChartType::Radar, "radarChart", 33, 16},
    {TChartType::Stock, "stockChart", 49, 8},  {TChartType::Bubble, "bubbleChart", 49, 16},
};

IChartSeries SeriesOf(int32_t col) {
  const UString c(1, char16_t(u'A' + col - 1));
  return TChartSeries_Create(u"=Data!$" + c + u"$1", u"=Data!$" + c + u"$2:$" + c + u"$9", u"=Data!$A$2:$A$9",
                             TCellValue(), {}, {}, {}, {}, 0, 0, 0);
}

TEST(XlsxChartsAdded, EveryKindOnAWorksheetAndAChartSheet) {
  DAziZada xls;
  xls.NewFile(1);
  xls.Set_SheetName(u"Data");
  const char16_t* heads[] = {u"Name", u"Low", u"High", u"Open", u"Close", u"Size"};
  for (int32_t col = 1; col <= 6; ++col) xls.SetCellValue(1, col, TCellValue(UString(heads[col - 1])), -1);
  for (int32_t row = 2; row <= 9; ++row) {
    xls.SetCellValue(row, 1, TCellValue(UString(u"S") + char16_t(u'0' + row - 1)), -1);
    xls.SetCellValue(row, 2, double(10 + row), -1);
    xls.SetCellValue(row, 3, double(20 + 2 * row), -1);
    xls.SetCellValue(row, 4, double(14 + row), -1);
    xls.SetCellValue(row, 5, double(17 + row), -1);
    xls.SetCellValue(row, 6, double(row % 4 + 1), -1);
  }
  for (const TAddedChart& a : kAdded) {
    SCOPED_TRACE(a.Group);
    auto frame = std::make_shared<TShapeProperties>();
    frame->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
    frame->Set_Anchor(
        TClientAnchor::Create(TZozAnchorType::MoveAndResize, a.Row, 0, a.Col, 0, a.Row + 14, 0, a.Col + 7, 0));
    std::shared_ptr<IExcelChart> chart = xls.AddChart(frame, a.Kind, TChartStyle::Create(2), false);
    ASSERT_TRUE(chart && chart->Get_IsXlsxChart());
    if (a.Kind == TChartType::Stock) {
      // High, low and close.
      for (int32_t col : {3, 2, 5}) chart->AddSeries(SeriesOf(col));
    } else {
      chart->AddSeries(SeriesOf(2));
    }
    if (a.Kind == TChartType::Bubble) {
      IChartBubbleSeries sizes = TChartBubbleSeries_Create();
      sizes->Set_DataDefinition(u"=Data!$F$2:$F$9");
      chart->SetBubbleSeries(1, sizes);
    }
  }
  EXPECT_EQ(xls.Get_ObjectCount(), int32_t(std::size(kAdded)));
  std::shared_ptr<IExcelChart> sheetChart =
      AddChartSheet(xls, 2, TChartType::Line, TChartStyle::Create(2), false, true, false);
  ASSERT_TRUE(sheetChart);
  sheetChart->AddSeries(SeriesOf(5));
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  xls.Set_SheetName(u"Chart");
  EXPECT_EQ(xls.Get_ChartCount(), 1);

  const TBytes saved = Saved(xls);
  TPackage copy(saved);
  const std::string drawing = copy.Text("xl/drawings/drawing2.xml") + copy.Text("xl/drawings/drawing1.xml");
  // The chart sheet's frame: printed and not locked, as asked.
  EXPECT_TRUE(Contains(drawing, "<xdr:clientData fLocksWithSheet=\"0\" />")) << drawing;
  DAziZada reread;
  OpenBytes(reread, saved);
  reread.Set_ActiveSheet(2);
  EXPECT_EQ(reread.Get_SheetType(), TSheetType::Chart);
  EXPECT_EQ(reread.GetChart(1, u"")->GetSeries(1, true, false, false)->Get_DataDefinition(), u"=Data!$E$2:$E$9");
  reread.Set_ActiveSheet(1);
  EXPECT_EQ(reread.Get_ObjectCount(), int32_t(std::size(kAdded)));

  CheckRecorded(saved, "new_charts.xlsx");
  CheckRecordedPeers("new_charts.xlsx", 2);

  const std::vector<std::string> lines = Peer("openpyxl_chart_parts", saved);
  if (lines.empty()) GTEST_SKIP() << "python3-openpyxl missing: the library's own reading was checked";
  SCOPED_TRACE(Joined(lines));
  std::map<std::string, std::set<std::string>> charts;
  for (const std::string& l : lines)
    charts[l.substr(0, l.find('\t'))].insert(l.substr(0, l.find('\t', l.find('\t') + 1)));
  EXPECT_EQ(charts["Data"].size(), std::size(kAdded));
  EXPECT_EQ(charts["Chart"].size(), 1u);
  for (size_t i = 0; i < std::size(kAdded); ++i) {
    const std::string n = "Data\t" + std::to_string(i + 1) + "\t";
    EXPECT_TRUE(Has(lines, n + "groups\t" + kAdded[i].Group)) << kAdded[i].Group;
  }
  EXPECT_TRUE(Has(lines, "Data\t1\tser\t0\tData!$B$1\tData!$A$2:$A$9\tData!$B$2:$B$9\t-"));
  EXPECT_TRUE(Has(lines, "Data\t5\tser\t0\tData!$B$1\tData!$A$2:$A$9\tData!$B$2:$B$9\t-"));
  EXPECT_TRUE(Has(lines, "Data\t7\tser\t2\tData!$E$1\tData!$A$2:$A$9\tData!$E$2:$E$9\t-"));
  EXPECT_TRUE(Has(lines, "Chart\t1\tgroups\tlineChart"));
  EXPECT_TRUE(Has(lines, "Chart\t1\tser\t0\tData!$E$1\tData!$A$2:$A$9\tData!$E$2:$E$9\t-"));
}

// A chart sheet copied into another workbook reads the sheets of that
// workbook: the sheet of the same name there, wherever it stands, and no
// sheet when there is none of that name.
TEST(XlsxChartSheetsRead, ACopyInAnotherWorkbookReadsThatWorkbooksSheets) {
  struct Case {
    const char* File;
    int32_t ChartSheet;
  };
  const Case cases[] = {{"xlsx_charts_xlsxwriter.xlsx", 0}, {"../corpus/poi/12843-1.xls", 8}};
  const auto firstValues = [](DAziZada& xls, int32_t sheet) {
    xls.Set_ActiveSheet(sheet);
    EXPECT_EQ(xls.Get_SheetType(), TSheetType::Chart);
    return xls.GetChart(1, u"")->GetSeries(1, true, false, false)->Get_DataDefinition();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    DAziZada source;
    source.Open(U16(Fixture(c.File)));
    const int32_t from = c.ChartSheet > 0 ? c.ChartSheet : source.GetSheetIndex(u"Overview", true);
    const UString values = firstValues(source, from);
    // The sheet the values are on, without quotes.
    UString dataSheet = values.substr(1, values.find(u'!') - 1);
    if (dataSheet.front() == u'\'') dataSheet = dataSheet.substr(1, dataSheet.size() - 2);

    // The sheet of that name is the second one here.
    DAziZada dest;
    dest.NewFile(2);
    dest.Set_ActiveSheet(2);
    dest.Set_SheetName(dataSheet);
    dest.InsertAndCopySheets(from, 3, 1, &source);
    EXPECT_EQ(firstValues(dest, 3), values);
    dest.Set_ActiveSheet(1);
    InsertColumn(dest, 1);
    dest.Set_ActiveSheet(2);
    InsertColumn(dest, 1);
    EXPECT_NE(firstValues(dest, 3), values);
    // The copy stays the same after its source is gone.
    source.NewFile(1);
    EXPECT_NE(firstValues(dest, 3).find(dataSheet), UString::npos);

    DAziZada without;
    without.NewFile(1);
    DAziZada again;
    again.Open(U16(Fixture(c.File)));
    without.InsertAndCopySheets(from, 2, 1, &again);
    EXPECT_NE(firstValues(without, 2).find(u"#REF!"), UString::npos);
  }
}

} }  // namespace
}  // namespace dedodiv
