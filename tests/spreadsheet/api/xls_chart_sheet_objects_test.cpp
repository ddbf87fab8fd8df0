// The objects drawn on a chart sheet of an .xls file: read into the drawing
// of the chart sheet (the chart object counts and describes them), written
// back once, in front of the chart, and a picture or a shape added through
// the chart object comes back on reopening with its bytes or text and
// anchor. The copy opens in xlrd, and LibreOffice converted it
// (tests/fixtures/chart_sheet_objects, made by
// make_chart_sheet_objects_peers.py).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

constexpr uint16_t BofId = 0x0809, EofId = 0x000A, UnitsId = 0x1001, MsoDrawingId = 0x00EC, ObjId = 0x005D,
                   TxoId = 0x01B6;

uint16_t WordAt(const std::vector<uint8_t>& d, size_t pos) { return uint16_t(d.at(pos) | d.at(pos + 1) << 8); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> WorkbookStreamOf(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> bytes(size_t(ole.Length()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// What a chart sheet's substream holds of drawing objects: its records of
// each id at its own level (an embedded chart inside it is skipped), and
// whether every drawing record comes before the chart (UNITS).
struct TChartSheetSection {
  std::map<uint16_t, int32_t> Count;
  int32_t Of(uint16_t id) const { return Count.count(id) ? Count.at(id) : 0; }
  bool DrawingBeforeChart = true;
  std::vector<uint8_t> Bytes;
};

// The chart sheets of a file, in order.
std::vector<TChartSheetSection> ChartSheetSections(const std::vector<uint8_t>& file) {
  const std::vector<uint8_t> s = WorkbookStreamOf(file);
  std::vector<TChartSheetSection> out;
  int32_t depth = 0;
  bool inChartSheet = false, chartSeen = false;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = WordAt(s, pos), size = WordAt(s, pos + 2);
    if (id == BofId && depth++ == 0) {
      inChartSheet = pos > 0 && WordAt(s, pos + 6) == 0x0020;
      chartSeen = false;
      if (inChartSheet) out.emplace_back();
    }
    if (inChartSheet) {
      TChartSheetSection& section = out.back();
      section.Bytes.insert(section.Bytes.end(), s.begin() + long(pos), s.begin() + long(pos + 4 + size));
      if (depth == 1) {
        ++section.Count[id];
        if (id == UnitsId) chartSeen = true;
        if (chartSeen && (id == MsoDrawingId || id == ObjId || id == TxoId)) section.DrawingBeforeChart = false;
      }
    }
    if (id == EofId) --depth;
    pos += 4 + size;
  }
  return out;
}

// Whether every sheet entry (BOUNDSHEET) names the BOF of its sheet: the
// sections were measured as they are written.
bool SheetEntriesMatch(const std::vector<uint8_t>& file) {
  const std::vector<uint8_t> s = WorkbookStreamOf(file);
  std::vector<uint32_t> entries, bofs;
  int32_t depth = 0;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = WordAt(s, pos), size = WordAt(s, pos + 2);
    if (id == 0x0085) entries.push_back(uint32_t(WordAt(s, pos + 4) | WordAt(s, pos + 6) << 16));
    if (id == BofId && depth++ == 0 && pos > 0) bofs.push_back(uint32_t(pos));
    if (id == EofId) --depth;
    pos += 4 + size;
  }
  return !entries.empty() && entries == bofs;
}

std::vector<uint8_t> SavedXls(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  return out.Data();
}

std::vector<uint8_t> FixturePng() { return ReadFileBytes(Fixture("opt_picture_fills/fill.png")); }

const std::string Source = "../corpus/poi/12843-1.xls";

// The 1-based sheet numbers of the chart sheets.
std::vector<int32_t> ChartSheets(DAziZada& xls) {
  std::vector<int32_t> sheets;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    if (xls.Get_SheetType() == TSheetType::Chart) sheets.push_back(sheet);
  }
  return sheets;
}

std::shared_ptr<IExcelChart> ChartOf(DAziZada& xls, int32_t sheet) {
  xls.Set_ActiveSheet(sheet);
  return xls.GetChart(0, UString());
}

// Name and text of each object of a chart sheet.
std::vector<std::u16string> Described(DAziZada& xls, int32_t sheet) {
  std::shared_ptr<IExcelChart> chart = ChartOf(xls, sheet);
  std::vector<std::u16string> out;
  for (int32_t i = 1; i <= chart->Get_ObjectCount(); ++i) {
    std::shared_ptr<TShapeProperties> props = chart->GetObjectProperties(i, true);
    out.push_back(props->Get_ShapeName() + u"|" + props->Get_Text().ToString());
  }
  return out;
}

// Excel's text boxes on its chart sheets: every one is an object of its
// chart sheet, and the copy holds each once, in front of the chart, and
// reads back the same.
TEST(XlsChartSheetObjects, LoadedObjectsAreWrittenOnceInFrontOfTheChart) {
  const std::vector<TChartSheetSection> original = ChartSheetSections(ReadFileBytes(Fixture(Source)));
  DAziZada xls;
  xls.Open(U16(Fixture(Source)));
  const std::vector<int32_t> sheets = ChartSheets(xls);
  ASSERT_EQ(sheets.size(), original.size());
  int32_t withObjects = 0;
  for (size_t k = 0; k < sheets.size(); ++k) {
    EXPECT_EQ(ChartOf(xls, sheets[k])->Get_ObjectCount(), original[k].Of(ObjId))
        << "chart sheet " << sheets[k];
    if (original[k].Of(ObjId) > 0) ++withObjects;
  }
  ASSERT_GT(withObjects, 1);
  std::vector<std::vector<std::u16string>> before;
  for (int32_t sheet : sheets) before.push_back(Described(xls, sheet));
  EXPECT_EQ(before[0].size(), 2u);
  EXPECT_FALSE(before[0][0].empty());

  // The text boxes name fonts kept to their charts: the shared fonts their
  // runs are written with are in the workbook part before it is measured.
  const std::vector<uint8_t> copy = SavedXls(xls);
  EXPECT_TRUE(SheetEntriesMatch(copy));
  const std::vector<TChartSheetSection> saved = ChartSheetSections(copy);
  ASSERT_EQ(saved.size(), original.size());
  for (size_t k = 0; k < saved.size(); ++k) {
    SCOPED_TRACE(k);
    for (uint16_t id : {ObjId, TxoId})
      EXPECT_EQ(saved[k].Of(id), original[k].Of(id)) << id;
    EXPECT_EQ(saved[k].Of(MsoDrawingId) > 0, original[k].Of(MsoDrawingId) > 0);
    EXPECT_TRUE(original[k].DrawingBeforeChart);
    EXPECT_TRUE(saved[k].DrawingBeforeChart);
  }
  DAziZada again;
  again.Open(*TMemoryStream_Create(copy), TFileFormats::Xls);
  for (size_t k = 0; k < sheets.size(); ++k) EXPECT_EQ(Described(again, sheets[k]), before[k]) << sheets[k];
}

// The file cut down to its sheets 7 to 10: two worksheets, each followed by
// the chart sheet over it; the first chart sheet (2) has two text boxes,
// the second (4) none.
void OpenCutDown(DAziZada& xls) {
  xls.Open(U16(Fixture(Source)));
  xls.Set_ActiveSheet(11);
  xls.DeleteSheet(xls.Get_SheetCount() - 10);
  xls.Set_ActiveSheet(1);
  xls.DeleteSheet(6);
}

std::map<std::string, std::string> RecordedPeers() {
  std::map<std::string, std::string> answers;
  std::ifstream in(Fixture("chart_sheet_objects/peers.txt"));
  for (std::string key, value; in >> key >> value;) answers[key] = value;
  return answers;
}

// A picture added through the chart object, on a chart sheet with objects
// of its own and on one without: saved, it comes back with its bytes, name
// and anchor (chart coordinates), beside the objects that were there, and
// is written once however often the workbook is saved.
TEST(XlsChartSheetObjects, APictureAddedToAChartSheetComesBack) {
  const std::vector<uint8_t> png = FixturePng();
  ASSERT_FALSE(png.empty());
  DAziZada xls;
  OpenCutDown(xls);
  ASSERT_EQ(ChartSheets(xls), (std::vector<int32_t>{2, 4}));
  const TClientAnchor anchor =
      TClientAnchor::Create(true, TZozAnchorType::MoveAndResize, 400, 0, 2000, 0, 1600, 0, 3600, 0);
  const std::map<int32_t, int32_t> objects = {{2, 3}, {4, 1}};
  for (const auto& [sheet, count] : objects) {
    std::shared_ptr<IExcelChart> chart = ChartOf(xls, sheet);
    ASSERT_EQ(chart->Get_ObjectCount(), count - 1);
    chart->AddImage(png, TXlsImgType::Png, std::make_shared<TImageProperties>(anchor, UString(), u"Stamp"));
    ASSERT_EQ(chart->Get_ImageCount(), 1);
  }
  const std::vector<uint8_t> copy = SavedXls(xls);
  EXPECT_TRUE(SheetEntriesMatch(copy));
  DAziZada again;
  again.Open(*TMemoryStream_Create(copy), TFileFormats::Xls);
  for (const auto& [sheet, count] : objects) {
    SCOPED_TRACE(sheet);
    std::shared_ptr<IExcelChart> chart = ChartOf(again, sheet);
    EXPECT_EQ(chart->Get_ObjectCount(), count);
    ASSERT_EQ(chart->Get_ImageCount(), 1);
    TMemoryStream picture;
    TXlsImgType type = TXlsImgType::Unknown;
    chart->GetImage(1, u"", type, picture, false);
    EXPECT_EQ(picture.Data(), png);
    EXPECT_EQ(type, TXlsImgType::Png);
    const std::shared_ptr<TImageProperties> props = chart->GetImageProperties(1);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->FShapeName, u"Stamp");
    EXPECT_EQ(props->FAnchor, anchor);
  }
  const std::vector<TChartSheetSection> first = ChartSheetSections(copy);
  const std::vector<TChartSheetSection> second = ChartSheetSections(SavedXls(again));
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  for (size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(first[k].Of(ObjId), k == 0 ? 3 : 1);
    EXPECT_EQ(second[k].Of(ObjId), first[k].Of(ObjId));
    EXPECT_TRUE(first[k].DrawingBeforeChart);
    EXPECT_TRUE(second[k].DrawingBeforeChart);
  }

  // The peers read chart_sheet_objects/pictures.xls: its chart sheets must
  // be what is written now.
  const std::string recorded = Fixture("chart_sheet_objects/pictures.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES"))
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.data()), std::streamsize(copy.size()));
  const std::vector<TChartSheetSection> peersRead = ChartSheetSections(ReadFileBytes(recorded));
  ASSERT_EQ(peersRead.size(), first.size());
  for (size_t k = 0; k < first.size(); ++k)
    EXPECT_EQ(first[k].Bytes, peersRead[k].Bytes)
        << "the saved chart sheet changed: run the test with MARKVANE_RECORD_FIXTURES=1, "
           "then tests/fixtures/make_chart_sheet_objects_peers.py";
  // xlrd opens the copy (it leaves chart sheets out); LibreOffice shows the
  // chart, the text boxes and the picture on each chart sheet (0-based 1
  // and 3), and converted the copy to PDF.
  const std::map<std::string, std::string> peers = RecordedPeers();
  const std::map<std::string, std::string> expected = {
      {"xlrd.sheets", "2"},          {"libreoffice.pdf", "1"},
      {"libreoffice.1.shapes", "4"}, {"libreoffice.1.pictures", "1"}, {"libreoffice.1.texts", "2"},
      {"libreoffice.3.shapes", "2"}, {"libreoffice.3.pictures", "1"}, {"libreoffice.3.texts", "0"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(peers.count(key)) << key;
    EXPECT_EQ(peers.at(key), value) << key;
  }
  for (const char* key : {"libreoffice.1.Stamp", "libreoffice.3.Stamp"}) {
    ASSERT_TRUE(peers.count(key)) << key;
    EXPECT_EQ(peers.at(key).find('-'), std::string::npos) << key;
    EXPECT_NE(peers.at(key), "0,0") << key;
  }

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd")) GTEST_SKIP() << "python3 with xlrd not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", copy, text));
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
}


// A shape added through the chart object of a chart sheet, with objects of
// its own and without: it is the new last object, and the saved copy gives it
// back with its name, text and anchor. A description without shape options
// adds nothing.
TEST(XlsChartSheetObjects, AShapeAddedToAChartSheetComesBack) {
  DAziZada xls;
  OpenCutDown(xls);
  const TClientAnchor anchor =
      TClientAnchor::Create(true, TZozAnchorType::MoveAndResize, 400, 0, 2000, 0, 1600, 0, 3600, 0);
  const std::map<int32_t, int32_t> objects = {{2, 3}, {4, 1}};
  for (const auto& [sheet, count] : objects) {
    std::shared_ptr<IExcelChart> chart = ChartOf(xls, sheet);
    auto bare = TShapeProperties::Create();
    bare->Set_ShapeOptions(nullptr);
    EXPECT_NE(MessageOf([&] { chart->AddAutoShape(bare); }).find("shapeProperties.ShapeOptions"), std::string::npos);
    ASSERT_EQ(chart->Get_ObjectCount(), count - 1);
    auto box = TShapeProperties::Create();
    box->Set_ShapeType(TShapeType::Rectangle);
    box->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
    box->Set_Anchor(anchor);
    box->Set_ShapeName(u"Verdict");
    box->Set_Text(TDrawingRichString::Create(u"Passed"));
    EXPECT_EQ(chart->AddAutoShape(box), count);
  }
  DAziZada again;
  again.Open(*TMemoryStream_Create(SavedXls(xls)), TFileFormats::Xls);
  for (const auto& [sheet, count] : objects) {
    SCOPED_TRACE(sheet);
    std::shared_ptr<IExcelChart> chart = ChartOf(again, sheet);
    ASSERT_EQ(chart->Get_ObjectCount(), count);
    EXPECT_EQ(Described(again, sheet).back(), u"Verdict|Passed");
    // The chart tells its objects' anchors as its drawing holds them.
    EXPECT_EQ(chart->GetObjectProperties(count, false)->Get_Anchor(), anchor.Dec());
  }
}
} }  // namespace
}  // namespace dedodiv
