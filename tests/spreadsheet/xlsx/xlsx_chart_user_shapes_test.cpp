// Shapes drawn over xlsx charts (a chart's user-shape part): read into the
// drawing of the chart's object and the chart's list of anchors, reached
// through the chart object, written back as read until they change and from
// the drawing after, with their pictures; a part the drawing cannot take is
// kept as read and reported.
//
// user_shapes.xlsx was made by tests/fixtures/make_chart_user_shapes.py
// (python3-xlsxwriter charts with user-shape parts added by hand). The
// copies the tests save after changing shapes through the chart object were
// read by LibreOffice headless and xmllint (the same script with --peers);
// run with MARKVANE_RECORD_FIXTURES=1 the tests write those copies, and
// otherwise check that the user-shape parts saved today are the ones the
// peers read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/active_sheet_drawing.h"
#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/xlsx_chart.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kFixture = "chart_user_shapes/user_shapes.xlsx";
const std::string kRefused = "chart_user_shapes/user_shapes_refused.xlsx";

TBytes Png() { return FileBytes(Fixture("object_api/picture.png")); }

TBytes SavedAs(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const TBytes& bytes) {
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(in, TFileFormats::Xlsx);
}

// A saved package's parts by name (without the leading "/").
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
    const TBytes data = Reader->GetPart(U16("/" + name), ct);
    return std::string(data.begin(), data.end());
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
    return names;
  }
  // The user-shape part each chart part relates, by chart part.
  std::map<std::string, std::string> UserShapeParts() {
    std::map<std::string, std::string> parts;
    for (const std::string& name : Names()) {
      const std::string prefix = "xl/charts/_rels/";
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string rels = Text(name);
      const size_t type = rels.find("relationships/chartUserShapes\"");
      if (type == std::string::npos) continue;
      const size_t begin = rels.rfind("<Relationship ", type);
      const size_t target = rels.find("Target=\"", begin) + 8;
      std::string path = rels.substr(target, rels.find('"', target) - target);
      if (path.rfind("../", 0) == 0) path = "xl/" + path.substr(3);
      if (path.rfind("/", 0) == 0) path = path.substr(1);
      parts["xl/charts/" + name.substr(prefix.size(), name.size() - prefix.size() - 5)] = path;
    }
    return parts;
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// What one user shape is: its object's name and text, its entry, and its
// picture's bytes (none for a shape without picture).
struct TShapeSeen {
  UString Name, Text;
  double px1 = 0, py1 = 0, px2 = 0, py2 = 0, cx = 0, cy = 0;
  bool Absolute = false;
  TBytes Picture;
  bool operator==(const TShapeSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TShapeSeen& s) {
  return os << std::string(s.Name.begin(), s.Name.end()) << " (" << s.px1 << "," << s.py1 << ")-(" << s.px2 << ","
            << s.py2 << ") ext " << s.cx << "x" << s.cy << (s.Absolute ? " abs" : "") << " picture "
            << s.Picture.size();
}

TXlsxChartSpace& SpaceOf(const std::shared_ptr<IExcelChart>& chart) {
  auto* xlsx = dynamic_cast<TXlsxChart*>(chart.get());
  EXPECT_NE(xlsx, nullptr);
  EXPECT_NE(xlsx->ChartSpace(), nullptr);
  return *xlsx->ChartSpace();
}

// The shapes of the chart: every object with its entry and the picture it
// shows.
std::vector<TShapeSeen> ShapesOf(const std::shared_ptr<IExcelChart>& chart) {
  std::vector<TShapeSeen> shapes;
  const TXlsxChartSpace& space = SpaceOf(chart);
  for (int32_t i = 1; i <= chart->Get_ObjectCount(); ++i) {
    TShapeSeen s;
    const std::shared_ptr<TShapeProperties> props = chart->GetObjectProperties(i, true);
    s.Name = props->Get_ShapeName();
    s.Text = props->Get_Text().ToString();
    const TChartShapeProps& entry = *space.UserShapes->Items[size_t(i - 1)];
    s.px1 = entry.px1, s.py1 = entry.py1, s.px2 = entry.px2, s.py2 = entry.py2, s.cx = entry.cx, s.cy = entry.cy;
    s.Absolute = entry.Absolute;
    shapes.push_back(std::move(s));
  }
  // Each picture goes to the object its path names ("\\n": object n).
  for (int32_t k = 1; k <= chart->Get_ImageCount(); ++k) {
    const std::u16string path = chart->ImageIndexToObjectPath(k);
    const int32_t object = path.size() > 1 ? std::stoi(std::string(path.begin() + 1, path.end())) : 0;
    if (object < 1 || object > int32_t(shapes.size())) {
      ADD_FAILURE() << "picture " << k << " names no object";
      continue;
    }
    TMemoryStream stream;
    TXlsImgType type = TXlsImgType::Unknown;
    chart->GetImage(k, u"", type, stream, false);
    shapes[size_t(object - 1)].Picture = stream.Data();
  }
  return shapes;
}

// The chart embedded in the first sheet.
std::shared_ptr<IExcelChart> EmbeddedChart(DAziZada& xls) {
  xls.Set_ActiveSheet(1);
  std::shared_ptr<IExcelChart> chart = xls.GetChart(1, UString());
  EXPECT_TRUE(chart && chart->Get_IsXlsxChart());
  return chart;
}

std::shared_ptr<TImageProperties> PictureAt(int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                            const UString& name) {
  // Pictures on a chart count their chart coordinates from 1.
  return std::make_shared<TImageProperties>(
      TClientAnchor::Create(true, TZozAnchorType::MoveAndResize, row1, 0, col1, 0, row2, 0, col2, 0), UString(), name);
}

// The messages the trace got while the call ran.
std::vector<UString> Traced(const std::function<void()>& call) {
  std::vector<UString> messages;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { messages.push_back(info.Get_Message()); });
  try {
    call();
  } catch (...) {
    TDedoDivTrace::Set_OnError({});
    throw;
  }
  TDedoDivTrace::Set_OnError({});
  return messages;
}

bool AnyHas(const std::vector<UString>& messages, const UString& what) {
  for (const UString& m : messages)
    if (m.find(what) != UString::npos) return true;
  return false;
}

// The copy the peers read: written when recording, compared otherwise by its
// user-shape parts.
void CheckRecorded(const TBytes& saved, const std::string& name) {
  const std::string recorded = Fixture("chart_user_shapes/" + name);
  if (std::getenv("MARKVANE_RECORD_FIXTURES"))
    std::ofstream(recorded, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                    std::streamsize(saved.size()));
  const TBytes before = FileBytes(recorded);
  ASSERT_FALSE(before.empty()) << recorded << " missing: run with MARKVANE_RECORD_FIXTURES=1";
  TPackage now(saved), then(before);
  const std::map<std::string, std::string> parts = now.UserShapeParts();
  ASSERT_EQ(parts, then.UserShapeParts()) << name;
  for (const auto& [chart, part] : parts)
    EXPECT_EQ(now.Text(part), then.Text(part)) << name << " " << part
                                               << ": the peers read another part; record again and rerun "
                                                  "make_chart_user_shapes.py --peers";
}

// What make_chart_user_shapes.py --peers recorded of a copy: "<peer> <answer>".
std::vector<std::string> PeerAnswers(const std::string& copy) {
  std::ifstream in(Fixture("chart_user_shapes/peers.txt"));
  std::vector<std::string> answers;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(copy + " ", 0) == 0) answers.push_back(line.substr(copy.size() + 1));
  return answers;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// --- reading --------------------------------------------------------------

TEST(XlsxChartUserShapes, ReadIntoTheEmbeddedChartsObjects) {
  DAziZada xls;
  xls.Open(U16(Fixture(kFixture)));
  std::shared_ptr<IExcelChart> chart = EmbeddedChart(xls);
  // The sheet's own drawing holds the chart's frame only.
  EXPECT_EQ(xls.Get_ObjectCount(), 1);
  ASSERT_EQ(chart->Get_ObjectCount(), 2);
  EXPECT_EQ(chart->Get_ImageCount(), 1);

  const std::shared_ptr<TShapeProperties> marked = chart->GetObjectProperties(1, true);
  EXPECT_EQ(marked->Get_ShapeName(), u"Marked");
  EXPECT_EQ(marked->Get_Text().ToString(), u"Marked by hand");
  // In 4000ths of the chart: from (0.55, 0.05) to (0.95, 0.2).
  const TClientAnchor a = marked->Get_Anchor();
  EXPECT_TRUE(a.FChartCoords);
  EXPECT_EQ(a.FCol1, 2200);
  EXPECT_EQ(a.FRow1, 200);
  EXPECT_EQ(a.FCol2, 3800);
  EXPECT_EQ(a.FRow2, 800);
  // An absolute-size anchor has no second corner.
  const TClientAnchor b = chart->GetObjectProperties(2, false)->Get_Anchor();
  EXPECT_EQ(b.FCol1, 200);
  EXPECT_EQ(b.FRow1, 2400);
  EXPECT_EQ(b.FRow2, 0);

  const std::vector<TShapeSeen> shapes = ShapesOf(chart);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[1].Name, u"Stamp");
  EXPECT_TRUE(shapes[1].Absolute);
  EXPECT_EQ(shapes[1].cx, 914400.0);
  EXPECT_EQ(shapes[1].cy, 457200.0);
  EXPECT_EQ(shapes[1].Picture, Png());
  EXPECT_EQ(chart->GetImageProperties(1)->FShapeName, u"Stamp");
}

// --- unchanged shapes go back as read -------------------------------------

TEST(XlsxChartUserShapes, UnchangedShapesGoBackAsRead) {
  TPackage fixture(FileBytes(Fixture(kFixture)));
  const std::string asRead = fixture.Text("xl/drawings/drawing3.xml");
  ASSERT_NE(asRead.find("Marked by hand"), std::string::npos);
  struct TCase {
    const char* What;
    bool SheetChanged;  // the sheet is saved from its objects, its chart from the model
  };
  for (const TCase& c : {TCase{"sheet as read", false}, TCase{"sheet from its objects", true}}) {
    SCOPED_TRACE(c.What);
    DAziZada xls;
    xls.Open(U16(Fixture(kFixture)));
    const std::vector<TShapeSeen> before = ShapesOf(EmbeddedChart(xls));
    if (c.SheetChanged) MarkActiveSheetObjectsChanged(xls);
    const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
    TPackage p(saved);
    const std::map<std::string, std::string> parts = p.UserShapeParts();
    ASSERT_EQ(parts.size(), 2u) << "the embedded chart's and the chart sheet's";
    size_t same = 0;
    for (const auto& [chart, part] : parts) same += p.Text(part) == asRead;
    EXPECT_EQ(same, 1u);
    if (c.SheetChanged)
      EXPECT_EQ(Count(p.Text("xl/charts/chart1.xml"), ":userShapes "), 1u) << p.Text("xl/charts/chart1.xml");
    DAziZada reread;
    OpenBytes(reread, saved);
    EXPECT_EQ(ShapesOf(EmbeddedChart(reread)), before);
  }
}

// --- changed shapes are written from the drawing ---------------------------

TEST(XlsxChartUserShapes, ChangedShapesAreWrittenFromTheDrawing) {
  const TBytes png = Png();
  DAziZada xls;
  xls.Open(U16(Fixture(kFixture)));
  std::shared_ptr<IExcelChart> chart = EmbeddedChart(xls);
  chart->AddImage(png, TXlsImgType::Png, PictureAt(2001, 2001, 3001, 3001, u"Added"));
  chart->SetObjectText(1, u"", std::u16string(u"Changed in code"));
  ASSERT_EQ(chart->Get_ObjectCount(), 3);
  EXPECT_EQ(chart->Get_ImageCount(), 2);
  EXPECT_EQ(chart->GetImageProperties(2)->FShapeName, u"Added");
  std::vector<TShapeSeen> expected = ShapesOf(chart);
  ASSERT_EQ(expected.size(), 3u);
  // The new picture's entry: its chart coordinates as fractions.
  EXPECT_EQ(expected[2].px1, 0.5);
  EXPECT_EQ(expected[2].py2, 0.75);
  EXPECT_FALSE(expected[2].Absolute);
  EXPECT_EQ(expected[0].px1, 0.55) << "the read entries keep their fractions";

  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  TPackage p(saved);
  const std::map<std::string, std::string> parts = p.UserShapeParts();
  ASSERT_EQ(parts.count("xl/charts/chart1.xml"), 1u);
  const std::string shapes = p.Text(parts.at("xl/charts/chart1.xml"));
  EXPECT_EQ(Count(shapes, "<cdr:relSizeAnchor"), 2u) << shapes;
  EXPECT_EQ(Count(shapes, "<cdr:absSizeAnchor"), 1u) << shapes;
  EXPECT_EQ(Count(shapes, "<cdr:pic"), 2u) << shapes;
  EXPECT_NE(shapes.find("Changed in code"), std::string::npos) << shapes;
  EXPECT_NE(shapes.find("<cdr:x>0.55</cdr:x>"), std::string::npos) << shapes;
  EXPECT_EQ(shapes.find("Marked by hand"), std::string::npos) << "not the part as read";
  // One user-shape relationship on the chart part, whose pictures relate
  // from the new part.
  const std::string chartRels = p.Text("xl/charts/_rels/chart1.xml.rels");
  EXPECT_EQ(Count(chartRels, "chartUserShapes"), 1u) << chartRels;
  const std::string shapesPart = parts.at("xl/charts/chart1.xml");
  const std::string shapesRels =
      p.Text(shapesPart.substr(0, shapesPart.rfind('/')) + "/_rels" + shapesPart.substr(shapesPart.rfind('/')) +
             ".rels");
  EXPECT_EQ(Count(shapesRels, "relationships/image\""), 1u) << "equal pictures share one: " << shapesRels;

  DAziZada reread;
  OpenBytes(reread, saved);
  EXPECT_EQ(ShapesOf(EmbeddedChart(reread)), expected);
  CheckRecorded(saved, "changed.xlsx");
  const std::vector<std::string> peers = PeerAnswers("changed.xlsx");
  EXPECT_TRUE(Has(peers, "libreoffice Data Chart 1 Marked custom-shape"));
  EXPECT_TRUE(Has(peers, "libreoffice Data Chart 1 Stamp frame image"));
  EXPECT_TRUE(Has(peers, "libreoffice Data Chart 1 Added frame image"));
  EXPECT_TRUE(Has(peers, "xmllint " + parts.at("xl/charts/chart1.xml") + " 0"));
}

TEST(XlsxChartUserShapes, DeletedShapesLoseTheirEntries) {
  DAziZada xls;
  xls.Open(U16(Fixture(kFixture)));
  std::shared_ptr<IExcelChart> chart = EmbeddedChart(xls);
  const std::vector<TShapeSeen> read = ShapesOf(chart);
  // A cleared picture stays an object.
  chart->ClearImage(1);
  EXPECT_EQ(chart->Get_ObjectCount(), 2);
  chart->DeleteObject(1);
  ASSERT_EQ(chart->Get_ObjectCount(), 1);
  std::vector<TShapeSeen> left = ShapesOf(chart);
  EXPECT_EQ(left[0].Name, u"Stamp");
  EXPECT_TRUE(left[0].Absolute) << "the entry went with its shape";
  EXPECT_EQ(left[0].py1, read[1].py1);
  DAziZada reread;
  OpenBytes(reread, SavedAs(xls, TFileFormats::Xlsx));
  EXPECT_EQ(ShapesOf(EmbeddedChart(reread)), left);

  chart->DeleteImage(1);
  EXPECT_EQ(chart->Get_ObjectCount(), 0);
  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  TPackage p(saved);
  const std::string shapes = p.Text(p.UserShapeParts().at("xl/charts/chart1.xml"));
  EXPECT_EQ(Count(shapes, "Anchor>"), 0u) << "a part without anchors: " << shapes;
  DAziZada empty;
  OpenBytes(empty, saved);
  EXPECT_EQ(EmbeddedChart(empty)->Get_ObjectCount(), 0);
}

// --- charts made in code --------------------------------------------------

TEST(XlsxChartUserShapes, ChartsMadeInCodeTakeTheirPictures) {
  const TBytes png = Png();
  DAziZada xls;
  xls.NewFile(1);
  xls.Set_SheetName(u"Data");
  for (int32_t r = 1; r <= 4; ++r) xls.SetCellValue(r, 1, double(r * 3), -1);
  auto frame = std::make_shared<TShapeProperties>();
  frame->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  frame->Set_Anchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0, 3, 0, 16, 0, 9, 0));
  frame->Set_ShapeName(u"Scores");
  std::shared_ptr<IExcelChart> embedded = xls.AddChart(frame, TChartType::Bar, TChartStyle::Create(2), false);
  embedded->AddSeries(TChartSeries_Create(u"", u"=Data!$A$1:$A$4", u"", TCellValue(), {}, {}, {}, {}, 0, 0, 0));
  embedded->AddImage(png, PictureAt(101, 101, 1001, 1001, u"Logo"));
  std::shared_ptr<IExcelChart> sheetChart = AddChartSheet(xls, 2, TChartType::Line, TChartStyle::Create(2), false);
  sheetChart->AddSeries(TChartSeries_Create(u"", u"=Data!$A$1:$A$4", u"", TCellValue(), {}, {}, {}, {}, 0, 0, 0));
  sheetChart->AddImage(png, TXlsImgType::Png, PictureAt(201, 201, 801, 1201, u"Sheet logo"));
  ASSERT_EQ(sheetChart->Get_ObjectCount(), 1);
  EXPECT_EQ(SpaceOf(sheetChart).UserShapes->Items[0]->px2, 0.3);

  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  TPackage p(saved);
  const std::map<std::string, std::string> parts = p.UserShapeParts();
  ASSERT_EQ(parts.size(), 2u);
  for (const auto& [chart, part] : parts) {
    SCOPED_TRACE(part);
    const std::string shapes = p.Text(part);
    EXPECT_EQ(Count(shapes, "<cdr:pic"), 1u) << shapes;
    EXPECT_EQ(Count(shapes, "<cdr:relSizeAnchor"), 1u) << shapes;
  }
  DAziZada reread;
  OpenBytes(reread, saved);
  const std::vector<TShapeSeen> shapes = ShapesOf(EmbeddedChart(reread));
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].Name, u"Logo");
  EXPECT_EQ(shapes[0].px1, 0.025);
  EXPECT_EQ(shapes[0].Picture, png);
  CheckRecorded(saved, "new_charts.xlsx");
  const std::vector<std::string> peers = PeerAnswers("new_charts.xlsx");
  EXPECT_TRUE(Has(peers, "libreoffice Data Scores Logo frame image"));
  size_t valid = 0;
  for (const std::string& line : peers) valid += line.rfind("xmllint ", 0) == 0 && line.back() == '0';
  EXPECT_EQ(valid, 2u);
}

// --- shapes the drawing cannot take ---------------------------------------

TEST(XlsxChartUserShapes, ShapesTheDrawingRefusesAreKeptAsReadAndReported) {
  TPackage fixture(FileBytes(Fixture(kRefused)));
  const std::string asRead = fixture.Text("xl/drawings/drawing3.xml");
  DAziZada xls;
  const std::vector<UString> loading = Traced([&] { xls.Open(U16(Fixture(kRefused))); });
  EXPECT_TRUE(AnyHas(loading, u"are kept as read, but they are not among the chart's objects"));
  std::shared_ptr<IExcelChart> chart = EmbeddedChart(xls);
  EXPECT_EQ(chart->Get_ObjectCount(), 0);
  // The text box read before the picture failed went again.
  const auto* object = dynamic_cast<const TZozChart*>(SpaceOf(chart).ZozChart);
  ASSERT_TRUE(object && object->Notes && object->Notes->Drawing);
  EXPECT_EQ(object->Notes->Drawing->Get_ObjectCount(), 0);

  // A picture added now cannot join the shapes as read: the save keeps the
  // part and says the change was left out.
  chart->AddImage(Png(), TXlsImgType::Png, PictureAt(1, 1, 1001, 1001, u"Late"));
  TBytes saved;
  const std::vector<UString> saving = Traced([&] { saved = SavedAs(xls, TFileFormats::Xlsx); });
  EXPECT_TRUE(AnyHas(saving, u"changes to the shapes drawn over a chart were left out"));
  TPackage p(saved);
  EXPECT_EQ(p.Text(p.UserShapeParts().at("xl/charts/chart1.xml")), asRead);
}

// An .xls copy of a workbook whose charts hold user shapes: the charts are
// left out as before, and the copy opens.
TEST(XlsxChartUserShapes, AnXlsCopyStillOpens) {
  DAziZada xls;
  xls.Open(U16(Fixture(kFixture)));
  EmbeddedChart(xls)->AddImage(Png(), TXlsImgType::Png, PictureAt(1, 1, 1001, 1001, u"Late"));
  const TBytes saved = SavedAs(xls, TFileFormats::Xls);
  DAziZada reread;
  TMemoryStream in;
  StreamWriteAll(in, saved.data(), int64_t(saved.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(in, TFileFormats::Xls);
  EXPECT_EQ(reread.Get_SheetCount(), 2);
}

} }  // namespace
}  // namespace dedodiv
