// Pictures, charts and shapes a workbook keeps as read, through the
// workbook object as the workbench uses it: kept by a save, their anchors
// and chart formulas following inserted and deleted columns, renamed and
// copied sheets, and chart sheets kept in their place in the sheet order;
// what a save must leave out goes to the trace. The copies are read back
// with openpyxl (tests/peers/openpyxl_drawings.py); whether LibreOffice
// converts our copies to PDF is recorded in drawings_libreoffice.txt
// (tests/fixtures/make_xlsx_drawings.py, which also makes the fixtures).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

bool HasPeer() { return ::testing_support::PythonHasModule(kPython, "openpyxl; import PIL"); }

std::vector<std::string> PeerLines(const std::vector<uint8_t>& bytes) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_drawings", bytes, out));
  return SplitLines(out);
}

std::vector<std::string> SavedLines(DAziZada& xls, TTempFolder& folder, const std::string& name) {
  xls.Save(folder.File(name));
  return PeerLines(ReadBytes(folder.Path / name));
}

std::unique_ptr<DAziZada> Open(const std::string& fixture) {
  auto xls = std::make_unique<DAziZada>();
  xls->Open(U16(Fixture(fixture)));
  return xls;
}

// Whole columns and rows of the active sheet, 1-based, as the workbench's
// "Add Column for Answers" inserts them.
void InsertColumn(DAziZada& xls, int32_t col) {
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, col, 1, col), 1, col, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
}

// What openpyxl and the parts say of drawings_xlsxwriter.xlsx: `pic`,
// `chart`, `text` and `box` are the "from" columns of the picture (C3), the
// chart, the text box and the rectangle, `d` and `e` the columns the
// series read, `link` the cell whose text the text box shows.
std::vector<std::string> XlsxWriterLines(int pic, int chart, int text, int box, const std::string& d,
                                         const std::string& e, const std::string& link) {
  const std::string c = std::to_string(chart), t = std::to_string(text), b = std::to_string(box);
  return {"sheets=Answers|Notes", "chartsheets=", "sheet=Answers", "images=1", "charts=1",
          "image=" + std::to_string(pic) + ",2", "chart=" + c + ",1", "sheet=Notes", "images=0", "charts=0",
          "chart=xl/charts/chart1.xml", "f=Answers!$B$2", "f=Answers!$B$3", "f=Answers!$B$4", "f=Answers!$B$5",
          "f=Answers!$B$6", "f=Answers!$A$2:$A$6", "f=Answers!$" + d + "$2:$" + d + "$6", "f=Answers!$A$2:$A$6",
          "f=Answers!$" + e + "$2:$" + e + "$6", "drawing=xl/drawings/drawing1.xml",
          "anchor=twoCellAnchor|oneCell|" + std::to_string(pic) + ",2|" + std::to_string(pic) + ",2|pic",
          "anchor=twoCellAnchor|-|" + c + ",1|" + std::to_string(chart + 7) + ",15|graphicFrame",
          "anchor=twoCellAnchor|-|" + t + ",19|" + std::to_string(text + 3) + ",21|sp", "textlink=" + link,
          "anchor=twoCellAnchor|-|" + b + ",19|" + b + ",21|sp"};
}

// The lines with a two-cell anchor's default behaviour spelled one way: an
// anchor that says editAs="twoCell" and one that says nothing mean the same.
std::vector<std::string> DefaultEditAsUnsaid(std::vector<std::string> lines) {
  const std::string said = "anchor=twoCellAnchor|twoCell|";
  for (std::string& line : lines)
    if (line.rfind(said, 0) == 0) line = "anchor=twoCellAnchor|-|" + line.substr(said.size());
  return lines;
}

TEST(ExcelFileDrawings, ASaveKeepsPicturesChartsAndShapesAsRead) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  for (const std::string fixture : {"drawings_xlsxwriter.xlsx", "drawings_libreoffice.xlsx"}) {
    SCOPED_TRACE(fixture);
    std::unique_ptr<DAziZada> xls = Open(fixture);
    EXPECT_EQ(DefaultEditAsUnsaid(SavedLines(*xls, folder, "copy_" + fixture)),
              DefaultEditAsUnsaid(PeerLines(ReadBytes(Fixture(fixture)))));
  }
  EXPECT_EQ(PeerLines(ReadBytes(Fixture("drawings_xlsxwriter.xlsx"))), XlsxWriterLines(2, 6, 6, 1, "D", "E", "$E$1"));
}

TEST(ExcelFileDrawings, AnchorsAndSeriesFollowAColumnInsertedBeforeD) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("drawings_xlsxwriter.xlsx");
  InsertColumn(*xls, 4);
  // The picture at C3 and the rectangle at B20 stay; the chart and the
  // text box at G are one column further, the series read E and F, and
  // the text box shows F1.
  EXPECT_EQ(SavedLines(*xls, folder, "inserted.xlsx"), XlsxWriterLines(2, 7, 7, 1, "E", "F", "$F$1"));

  // LibreOffice's own form of the same workbook: series names are texts.
  xls = Open("drawings_libreoffice.xlsx");
  InsertColumn(*xls, 4);
  const std::vector<std::string> expected = {
      "sheets=Answers|Notes", "chartsheets=", "sheet=Answers", "images=1", "charts=1", "image=2,2", "chart=7,1",
      "sheet=Notes", "images=0", "charts=0", "chart=xl/charts/chart1.xml", "f=\"Points\"", "f=Answers!$A$2:$A$6",
      "f=Answers!$E$2:$E$6", "f=\"Mark\"", "f=Answers!$A$2:$A$6", "f=Answers!$F$2:$F$6",
      "drawing=xl/drawings/drawing1.xml", "anchor=twoCellAnchor|oneCell|2,2|2,2|pic",
      "anchor=twoCellAnchor|oneCell|7,1|14,15|graphicFrame", "anchor=twoCellAnchor|-|7,19|10,20|sp",
      "anchor=twoCellAnchor|-|1,19|1,20|sp"};
  EXPECT_EQ(DefaultEditAsUnsaid(SavedLines(*xls, folder, "inserted_lo.xlsx")), expected);
}

// The pictures python3-xlsxwriter put on two sheets (PNG, JPEG, BMP, GIF,
// EMF and WMF; the PNG on both) through the scoring cycle: each is one
// column right on the sheet the column went into and where it was on the
// other, and the media parts are the source's bytes under the same content
// types, decoded by python3-pil alike, one part per picture.
TEST(ExcelFileDrawings, PicturesOfSixKindsFollowTheAnswerColumn) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("xlsx_pictures.xlsx");
  InsertColumn(*xls, 2);
  // openpyxl leaves out the two metafiles; the anchors show all six.
  EXPECT_EQ(SavedLines(*xls, folder, "cycle.xlsx"),
            std::vector<std::string>({"sheets=Answers|Logo", "chartsheets=", "sheet=Answers", "images=4", "charts=0",
                                      "image=3,0", "image=3,3", "image=3,6", "image=3,9", "sheet=Logo", "images=1",
                                      "charts=0", "image=1,1", "drawing=xl/drawings/drawing1.xml",
                                      "anchor=twoCellAnchor|oneCell|3,0|3,0|pic",
                                      "anchor=twoCellAnchor|oneCell|3,3|3,3|pic",
                                      "anchor=twoCellAnchor|oneCell|3,6|3,6|pic",
                                      "anchor=twoCellAnchor|oneCell|3,9|3,9|pic",
                                      "anchor=twoCellAnchor|oneCell|3,12|3,13|pic",
                                      "anchor=twoCellAnchor|oneCell|3,15|3,16|pic",
                                      "drawing=xl/drawings/drawing2.xml", "anchor=twoCellAnchor|oneCell|1,1|1,1|pic"}));
  std::string source, copy;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts", ReadBytes(Fixture("xlsx_pictures.xlsx")),
                                               source));
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts", ReadBytes(folder.Path / "cycle.xlsx"), copy));
  EXPECT_EQ(SplitLines(copy).size(), 6u) << copy;
  EXPECT_EQ(copy, source);
}

// A WMF at 1440 units per inch (python3-xlsxwriter's book): the copy's
// media part is the picture's bytes, its placeable header as read, where it
// came back at 96 units per inch (15 times the size); an .xls copy keeps it
// too, for the xlsx made of it.
TEST(ExcelFileDrawings, MetafilesKeepTheirUnitsPerInch) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("copies_wmf_xlsxwriter.xlsx");
  std::string source, copy, fromXls;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts",
                                               ReadBytes(Fixture("copies_wmf_xlsxwriter.xlsx")), source));
  ASSERT_EQ(SplitLines(source).size(), 1u) << source;
  xls->Save(folder.File("copy.xlsx"));
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts", ReadBytes(folder.Path / "copy.xlsx"), copy));
  EXPECT_EQ(copy, source);
  xls->Save(folder.File("copy.xls"));
  DAziZada again;
  again.Open(folder.File("copy.xls"));
  again.Save(folder.File("from_xls.xlsx"));
  ASSERT_TRUE(
      ::testing_support::RunPeerScript(kPython, "pil_media_parts", ReadBytes(folder.Path / "from_xls.xlsx"), fromXls));
  EXPECT_EQ(fromXls, source);
}

TEST(ExcelFileDrawings, ADeletedColumnTurnsItsSeriesIntoRefErrors) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("drawings_xlsxwriter.xlsx");
  xls->DeleteRange(TXlsCellRange::Create(1, 4, 1, 4), TZozInsertMode::ShiftColRight);
  std::vector<std::string> expected = XlsxWriterLines(2, 5, 5, 1, "D", "D", "$D$1");
  expected[17] = "f=Answers!#REF!";
  EXPECT_EQ(SavedLines(*xls, folder, "deleted.xlsx"), expected);
}

TEST(ExcelFileDrawings, ChartFormulasFollowARenamedAndACopiedSheet) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("drawings_xlsxwriter.xlsx");
  xls->Set_ActiveSheet(1);
  xls->Set_SheetName(u"Marks 1");
  xls->InsertAndCopySheets(1, 3, 1);
  const std::vector<std::string> lines = SavedLines(*xls, folder, "renamed.xlsx");
  ASSERT_GE(lines.size(), 1u);
  const std::string copyName = lines[0].substr(lines[0].rfind('|') + 1);
  // Both sheets hold the drawing; the copy's chart reads the copy.
  int charts = 0, copies = 0, renamed = 0;
  for (const std::string& l : lines) {
    if (l == "charts=1") ++charts;
    if (l == "f=" + copyName + "!$D$2:$D$6" || l == "f='" + copyName + "'!$D$2:$D$6") ++copies;
    if (l == "f='Marks 1'!$D$2:$D$6") ++renamed;
  }
  EXPECT_EQ(lines[0], "sheets=Marks 1|Notes|" + copyName);
  EXPECT_EQ(charts, 2);
  EXPECT_EQ(copies, 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(renamed, 1);
}

TEST(ExcelFileDrawings, ChartSheetsStayInTheirPlaceAndFollowTheirData) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("chartsheet_xlsxwriter.xlsx");
  std::vector<std::string> asRead = PeerLines(ReadBytes(Fixture("chartsheet_xlsxwriter.xlsx")));
  // The copy names the drawing after the sheet's place, the second.
  for (std::string& line : asRead)
    if (line == "drawing=xl/drawings/drawing1.xml") line = "drawing=xl/drawings/drawing2.xml";
  EXPECT_EQ(SavedLines(*xls, folder, "copy.xlsx"), asRead);
  // A row inserted at the top of Data moves the chart sheet's series.
  xls->Set_ActiveSheet(1);
  xls->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftRowDown,
                          TRangeCopyMode::None);
  const std::vector<std::string> expected = {"sheets=Data|Chart1|Notes", "chartsheets=Chart1", "sheet=Data",
                                             "images=0", "charts=0", "sheet=Notes", "images=0", "charts=0",
                                             "chart=xl/charts/chart1.xml", "f=Data!$B$2:$B$6",
                                             "drawing=xl/drawings/drawing2.xml",
                                             "anchor=absoluteAnchor|-|-|-|graphicFrame"};
  EXPECT_EQ(SavedLines(*xls, folder, "inserted.xlsx"), expected);
}

TEST(ExcelFileDrawings, ASheetTheSaveCannotWriteIsTracedNotDroppedSilently) {
  if (!HasPeer()) GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempFolder folder;
  std::unique_ptr<DAziZada> xls = Open("chartsheet_xlsxwriter.xlsx");
  // The chart sheet in place of a sheet of a kind the save has no part for,
  // holding nothing kept as read.
  TSheetList& sheets = xls->Workbook().Sheets();
  sheets.Delete(1);
  sheets.Insert(1, std::make_unique<TZozUnsupportedSheet>(&xls->Workbook().Globals()));
  std::vector<std::u16string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    if (e.Get_Error() == TDedoDivError::XlsxPartNotSaved) traced.push_back(e.Get_Message());
  });
  const std::vector<std::string> lines = SavedLines(*xls, folder, "left_out.xlsx");
  capture.Stop();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "sheets=Data|Notes");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], u"The sheet \"Chart1\" was left out of the copy: a sheet of its kind cannot be saved.");
}

TEST(ExcelFileDrawings, XlsPicturesWhoseShapesNameTheStoreEntryWithoutItsFlagReachTheXlsxCopy) {
  // gnumeric writes each picture shape's store entry as a plain number.
  if (!HasPeer()) GTEST_SKIP() << "no openpyxl or PIL";
  TTempFolder folder;
  auto xls = Open("xls_pictures_gnumeric.xls");
  xls->Save(folder.File("copy.xls"));
  DAziZada again;
  again.Open(folder.File("copy.xls"));
  for (DAziZada* book : {xls.get(), &again}) {
    const bool first = book == xls.get();
    SCOPED_TRACE(first ? "read from gnumeric's file" : "read from our .xls copy");
    const std::string name = first ? "copy.xlsx" : "copy_of_copy.xlsx";
    std::vector<std::string> lines = SavedLines(*book, folder, name);
    lines.resize(std::min<size_t>(lines.size(), 10));
    EXPECT_EQ(lines, (std::vector<std::string>{"sheets=Pictures|More", "chartsheets=", "sheet=Pictures", "images=1",
                                               "charts=0", "image=2,2", "sheet=More", "images=1", "charts=0",
                                               "image=1,4"}));
    std::string media;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts", ReadBytes(folder.Path / name),
                                                 media));
    const std::vector<std::string> parts = SplitLines(media);
    ASSERT_EQ(parts.size(), 2u) << media;
    for (const std::string& part : parts) EXPECT_NE(part.find(" image/png PNG"), std::string::npos) << part;
    EXPECT_NE(parts[0].substr(0, 64), parts[1].substr(0, 64)) << "two pictures, not one twice";
  }
}

TEST(ExcelFileDrawings, LibreOfficeConvertsOurCopiesToPdf) {
  // Recorded by make_xlsx_drawings.py from copies xlsx_resave made with a
  // column inserted before D.
  std::ifstream in(Fixture("drawings_libreoffice.txt"));
  ASSERT_TRUE(in) << "drawings_libreoffice.txt missing";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string fixture, what;
    int status = -1;
    long bytes = 0;
    fields >> fixture >> what >> status >> bytes;
    SCOPED_TRACE(fixture);
    EXPECT_EQ(what, "pdf");
    EXPECT_EQ(status, 0);
    EXPECT_GT(bytes, 1000);
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

} }  // namespace
}  // namespace dedodiv
