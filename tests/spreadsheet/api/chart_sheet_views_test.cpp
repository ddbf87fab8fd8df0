// What the xlsx save writes for a chart sheet's properties and views: only
// what a chart sheet part may hold (no grid lines, headers, panes or
// selections), so that openpyxl's chart sheet reader takes every part
// (tests/peers/openpyxl_chartsheets.py). A chart sheet made in code, and the
// chart sheets of a real xls file saved as xlsx.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/chart/xlsx_chart_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* kPython = "/usr/bin/python3";

TBytes SavedXlsx(DAziZada& xls) {
  TMemoryStream stream;
  xls.Save(stream, TFileFormats::Xlsx);
  return stream.Data();
}

// The names of the attributes of every element of that name in the part.
std::set<std::string> AttributesOf(const std::string& xml, const std::string& element) {
  std::set<std::string> names;
  const std::regex tag("<" + element + "\\b([^>]*)>");
  const std::regex attribute("([A-Za-z:]+)=\"");
  for (std::sregex_iterator t(xml.begin(), xml.end(), tag), end; t != end; ++t) {
    const std::string attributes = (*t)[1];
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
      names.insert((*a)[1]);
  }
  return names;
}

// Every chart sheet part of the package holds only what a chart sheet may,
// and openpyxl reads each; the lines openpyxl printed.
std::vector<std::string> CheckChartSheetParts(const TBytes& xlsx, size_t expectedParts) {
  const std::set<std::string> viewAllows{"tabSelected", "zoomScale", "workbookViewId", "zoomToFit"};
  const std::set<std::string> prAllows{"published", "codeName"};
  api_test::TTempFolder folder;
  const std::filesystem::path file = folder.Path / "book.xlsx";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(xlsx.data()), std::streamsize(xlsx.size()));
  }
  for (size_t i = 1; i <= expectedParts; ++i) {
    const std::string part = "xl/chartsheets/sheet" + std::to_string(i) + ".xml";
    SCOPED_TRACE(part);
    const std::string xml = api_test::ZipMember(file, part);
    EXPECT_NE(xml.find("<sheetView"), std::string::npos);
    for (const std::string& name : AttributesOf(xml, "sheetView")) EXPECT_TRUE(viewAllows.contains(name)) << name;
    for (const std::string& name : AttributesOf(xml, "sheetPr")) EXPECT_TRUE(prAllows.contains(name)) << name;
    for (const char* child : {"<pane", "<selection", "<outlinePr", "<pageSetUpPr"})
      EXPECT_EQ(xml.find(child), std::string::npos) << child;
  }
  std::string out;
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) return {};
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_chartsheets", xlsx, out));
  const std::vector<std::string> lines = api_test::SplitLines(out);
  EXPECT_EQ(lines.size(), expectedParts) << out;
  for (const std::string& line : lines) EXPECT_NE(line.find("\tok\t"), std::string::npos) << line;
  return lines;
}

TEST(ChartSheetViews, AChartSheetMadeInCodeWritesOnlyWhatAChartSheetHolds) {
  std::unique_ptr<DAziZada> xls = xlsx_chart_test::NewBook();
  xls->Workbook().InsertSheets(-1, 2, 1, nullptr,
                               CreateChartSheet(*xls, TChartType::Bar, TChartStyle::Create(2), false));
  xls->Set_ActiveSheet(3);
  const std::vector<std::string> lines = CheckChartSheetParts(SavedXlsx(*xls), 1);
  if (lines.empty()) GTEST_SKIP() << "python3-openpyxl missing: only the part's text was checked";
  // The active chart sheet is the selected tab; no zoom of its own.
  EXPECT_EQ(lines[0], "/xl/chartsheets/sheet1.xml\tok\t-\t1\t-\t-\t0");
}

// A chart sheet added through the workbook: the xlsx copy holds it with its
// drawing and chart, and an .xls copy lists it as a chart sheet (a reader
// checks the list's kind against the sheet's own).
TEST(ChartSheetViews, AChartSheetAddedThroughTheWorkbookIsSaved) {
  std::unique_ptr<DAziZada> xls = xlsx_chart_test::NewBook();
  std::shared_ptr<IExcelChart> chart = AddChartSheet(*xls, 2, TChartType::Bar, TChartStyle::Create(2), false);
  ASSERT_TRUE(chart);
  EXPECT_TRUE(chart->Get_IsXlsxChart());
  EXPECT_EQ(xls->Get_SheetCount(), 3);
  EXPECT_EQ(xls->Get_ActiveSheet(), 2);
  EXPECT_EQ(xls->Get_SheetType(), TSheetType::Chart);

  const TBytes xlsx = SavedXlsx(*xls);
  api_test::TTempFolder folder;
  const std::filesystem::path file = folder.Path / "added.xlsx";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(xlsx.data()), std::streamsize(xlsx.size()));
  const std::regex target("Target=\"\\.\\./(drawings|charts)/([A-Za-z0-9]+\\.xml)\"");
  std::smatch m;
  const std::string sheetRels = api_test::ZipMember(file, "xl/chartsheets/_rels/sheet1.xml.rels");
  ASSERT_TRUE(std::regex_search(sheetRels, m, target)) << sheetRels;
  const std::string drawing = m[2];
  EXPECT_NE(api_test::ZipMember(file, "xl/drawings/" + drawing).find("graphicFrame"), std::string::npos);
  const std::string drawingRels = api_test::ZipMember(file, "xl/drawings/_rels/" + drawing + ".rels");
  ASSERT_TRUE(std::regex_search(drawingRels, m, target)) << drawingRels;
  EXPECT_NE(api_test::ZipMember(file, "xl/charts/" + std::string(m[2])).find("barChart"), std::string::npos);
  const std::vector<std::string> lines = CheckChartSheetParts(xlsx, 1);

  // The chart has no form in an .xls file: the sheet is saved without it,
  // and the trace says so once.
  std::vector<std::u16string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    if (e.Get_Message().find(u"chart sheet made for xlsx files") != std::u16string::npos)
      traced.push_back(e.Get_Message());
  });
  TMemoryStream out;
  xls->Save(out, TFileFormats::Xls);
  capture.Stop();
  EXPECT_EQ(traced.size(), 0u);  // the chart goes to the copy as chart records
  DAziZada reread;
  out.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(out, TFileFormats::Xls);
  ASSERT_EQ(reread.Get_SheetCount(), 3);
  EXPECT_EQ(reread.Workbook().Globals().SheetOptionFlags(1) >> 8, 2);
  reread.Set_ActiveSheet(2);
  EXPECT_EQ(reread.Get_SheetType(), TSheetType::Chart);
  if (lines.empty()) GTEST_SKIP() << "python3-openpyxl missing: only the parts' text was checked";
}

TEST(ChartSheetViews, ChartSheetsOfARealXlsFileSavedAsXlsx) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("../corpus/poi/12843-1.xls")));
  int32_t chartSheets = 0;
  for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i)
    if (xls.Workbook().Sheets().Item(i).SheetType() == TSheetType::Chart) ++chartSheets;
  ASSERT_EQ(chartSheets, 17);
  const std::vector<std::string> lines = CheckChartSheetParts(SavedXlsx(xls), size_t(chartSheets));
  if (lines.empty()) GTEST_SKIP() << "python3-openpyxl missing: only the parts' text was checked";
}

} }  // namespace
}  // namespace dedodiv
