// The drawing parts the xlsx save writes from the sheets' drawing objects,
// and the drawing parts an xlsx load reads into them beside the trees it
// keeps as read: pictures of a workbook made in code and of an .xls file
// reach the .xlsx copy, names never collide with the parts kept as read,
// the workbook's picture operations see the pictures of an xlsx file, and a
// drawing the model cannot read leaves the workbook loading as before.
//
// The copies were checked with python3-openpyxl, LibreOffice headless and
// xmllint by tests/fixtures/make_model_drawings_peers.py; the tests, run
// with MARKVANE_RECORD_FIXTURES=1, write the copies it reads
// (tests/fixtures/model_drawings/*.xlsx), and otherwise check that the
// drawing parts saved today are those the peers read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/values/xls_img_type.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

std::string CorpusPath(const std::string& name) {
  return (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name).string();
}

TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBytes PicturePng() { return FileBytes(Fixture("object_api/picture.png")); }

TClientAnchor Anchor(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

IImageProperties Picture(const TClientAnchor& anchor, const UString& name) {
  return std::make_shared<TImageProperties>(anchor, UString(), name);
}

TBytes SavedAs(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const TBytes& bytes, TFileFormats format) {
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(in, format);
}

// A saved package: its entry names and parts.
struct TSavedPackage {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit TSavedPackage(const TBytes& bytes) {
    StreamWriteAll(Stream, bytes.data(), int64_t(bytes.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(Stream, false, u"saved.xlsx", TExcelFileErrorActionsSet{}, false, false,
                                              strict);
  }
  std::vector<std::string> Names(const std::string& prefix) {
    TMemoryStream copy;
    const std::vector<uint8_t>& d = Stream.Data();
    StreamWriteAll(copy, d.data(), int64_t(d.size()));
    copy.Seek(0, TSeekOrigin::soBeginning);
    TZippyReader zip(false);
    EXPECT_TRUE(zip.TryOpen(copy));
    std::vector<std::string> names;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
      const UString& wide = zip.FileList().ItemsByIndex(i).FileName;
      std::string name(wide.begin(), wide.end());
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Text(const std::string& name) {
    UString ct;
    const TBytes data = Reader->GetPart(U16("/" + name), ct);
    return std::string(data.begin(), data.end());
  }
  TBytes Bytes(const std::string& name) {
    UString ct;
    return Reader->GetPart(U16("/" + name), ct);
  }
};

// The text with the library's spacing of attributes taken out.
std::string Tight(std::string x) {
  for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
  for (size_t i; (i = x.find(" />")) != std::string::npos;) x.replace(i, 3, "/>");
  return x;
}

bool WrittenByTheLibrary(const std::string& part) {
  return part.find(" = \"") != std::string::npos || part.find(" />") != std::string::npos;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Pictures and objects per sheet, and the bytes of each picture.
struct TSheetObjects {
  int32_t Images = 0, Objects = 0;
  std::vector<TBytes> Pictures;
  bool operator==(const TSheetObjects&) const = default;
};

std::vector<TSheetObjects> ObjectsOf(DAziZada& xls) {
  std::vector<TSheetObjects> sheets;
  const int32_t active = xls.Get_ActiveSheet();
  for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s) {
    xls.Set_ActiveSheet(s);
    TSheetObjects o;
    o.Images = xls.Get_ImageCount();
    o.Objects = xls.Get_ObjectCount();
    for (int32_t i = 1; i <= o.Images; ++i) {
      TXlsImgType type = TXlsImgType::Unknown;
      o.Pictures.push_back(xls.GetImage(i, type));
    }
    sheets.push_back(std::move(o));
  }
  xls.Set_ActiveSheet(active);
  return sheets;
}

// The copy the peers read: written when recording, compared otherwise by
// its drawing parts.
void CheckRecorded(const TBytes& saved, const std::string& name) {
  const std::string recorded = Fixture("model_drawings/" + name);
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
    std::ofstream(recorded, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                    std::streamsize(saved.size()));
  }
  const TBytes before = FileBytes(recorded);
  ASSERT_FALSE(before.empty()) << recorded << " missing: run with MARKVANE_RECORD_FIXTURES=1";
  TSavedPackage now(saved), then(before);
  EXPECT_EQ(now.Names("xl/drawings/"), then.Names("xl/drawings/")) << name;
  EXPECT_EQ(now.Names("xl/media/"), then.Names("xl/media/")) << name;
  for (const std::string& part : now.Names("xl/drawings/"))
    EXPECT_EQ(now.Text(part), then.Text(part)) << name << " " << part
                                               << ": the peers read another part; record again and rerun "
                                                  "make_model_drawings_peers.py";
}

// What make_model_drawings_peers.py recorded of a copy, by peer.
std::map<std::string, std::vector<std::string>> PeerAnswers(const std::string& copy) {
  std::ifstream in(Fixture("model_drawings/peers.txt"));
  std::map<std::string, std::vector<std::string>> answers;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, peer, rest;
    fields >> file >> peer;
    std::getline(fields, rest);
    if (file == copy) answers[peer].push_back(rest.empty() ? rest : rest.substr(1));
  }
  return answers;
}

// --- the save writes the model's drawings ----------------------------------

TEST(XlsxModelDrawings, PicturesAddedInCodeReachTheXlsxCopy) {
  const TBytes png = PicturePng();
  ASSERT_FALSE(png.empty());
  DAziZada xls;
  xls.NewFile(3);
  xls.AddImage(png, TXlsImgType::Png, Picture(Anchor(2, 2, 6, 4), u"Logo"));
  xls.AddImage(png, TXlsImgType::Png, Picture(Anchor(8, 2, 12, 4), u"Logo again"));
  xls.Set_ActiveSheet(3);
  xls.AddImage(png, TXlsImgType::Png, Picture(Anchor(1, 5, 5, 7), u"Third sheet"));
  xls.Set_ActiveSheet(1);
  const std::vector<TSheetObjects> before = ObjectsOf(xls);

  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  TSavedPackage p(saved);
  // One drawing per sheet with pictures, one media part for equal bytes.
  EXPECT_EQ(p.Names("xl/drawings/"),
            (std::vector<std::string>{"xl/drawings/_rels/drawing1.xml.rels", "xl/drawings/_rels/drawing3.xml.rels",
                                      "xl/drawings/drawing1.xml", "xl/drawings/drawing3.xml"}));
  EXPECT_EQ(p.Names("xl/media/"), std::vector<std::string>{"xl/media/image1.png"});
  EXPECT_EQ(p.Bytes("xl/media/image1.png"), png);
  EXPECT_EQ(Count(Tight(p.Text("xl/worksheets/sheet1.xml")), "<drawing r:id="), 1u);
  EXPECT_EQ(Count(p.Text("xl/worksheets/sheet2.xml"), "<drawing "), 0u);
  const std::string drawing1 = Tight(p.Text("xl/drawings/drawing1.xml"));
  EXPECT_EQ(Count(drawing1, "<xdr:pic>"), 2u) << drawing1;
  EXPECT_EQ(Count(drawing1, "name=\"Logo again\""), 1u) << drawing1;
  EXPECT_EQ(Count(p.Text("xl/drawings/_rels/drawing1.xml.rels"), "../media/image1.png"), 1u);
  EXPECT_EQ(Count(p.Text("xl/worksheets/_rels/sheet3.xml.rels"), "../drawings/drawing3.xml"), 1u);
  EXPECT_NE(p.Text("[Content_Types].xml").find("image/png"), std::string::npos);

  // Read back, the pictures are the same on every sheet.
  DAziZada reread;
  OpenBytes(reread, saved, TFileFormats::Xlsx);
  EXPECT_TRUE(ObjectsOf(reread) == before);
  CheckRecorded(saved, "new_pictures.xlsx");
}

TEST(XlsxModelDrawings, AnXlsFileSavedAsXlsxKeepsItsPicturesAndShapes) {
  DAziZada xls;
  xls.Open(U16(CorpusPath("drawings.xls")));
  const std::vector<TSheetObjects> before = ObjectsOf(xls);
  int32_t pictures = 0;
  for (const TSheetObjects& s : before) pictures += s.Images;
  ASSERT_GT(pictures, 0);
  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  TSavedPackage p(saved);
  for (const std::string& part : p.Names("xl/drawings/drawing"))
    EXPECT_EQ(p.Text(part).rfind("<?xml", 0), 0u) << part;
  DAziZada reread;
  OpenBytes(reread, saved, TFileFormats::Xlsx);
  const std::vector<TSheetObjects> after = ObjectsOf(reread);
  ASSERT_EQ(after.size(), before.size());
  for (size_t s = 0; s < before.size(); ++s) {
    // The last sheet's embedded object goes to the copy as an embedded
    // object (its data, its picture in the legacy drawing), which this
    // reader takes as an object, not as a picture.
    if (s + 1 == before.size()) {
      EXPECT_EQ(after[s].Objects, before[s].Objects) << "sheet " << s + 1;
      continue;
    }
    EXPECT_EQ(after[s].Images, before[s].Images) << "sheet " << s + 1;
    EXPECT_EQ(after[s].Pictures, before[s].Pictures) << "sheet " << s + 1;
  }
  CheckRecorded(saved, "drawings_xls.xlsx");
}

TEST(XlsxModelDrawings, PeersReadTheCopiesObjects) {
  // new_pictures.xlsx: two pictures on the first sheet, one on the third,
  // from their anchors' cells (LibreOffice's end cells; its start cells
  // are where its conversion writes the element, see the script).
  std::map<std::string, std::vector<std::string>> a = PeerAnswers("new_pictures.xlsx");
  EXPECT_EQ(a["openpyxl"], (std::vector<std::string>{"Sheet1 images=2 anchors=B2|B8", "Sheet2 images=0 anchors=",
                                                      "Sheet3 images=1 anchors=E1"}));
  EXPECT_EQ(a["libreoffice"], (std::vector<std::string>{"Sheet1 Logo B2 C5", "Sheet1 Logo again B8 C11",
                                                         "Sheet3 Third sheet B1 F4"}));
  EXPECT_EQ(a["xmllint"], (std::vector<std::string>{"xl/drawings/drawing1.xml 0", "xl/drawings/drawing3.xml 0"}));
  // drawings_xls.xlsx: the pictures and shapes of drawings.xls on their
  // sheets, under the names they have there (LibreOffice reads the same
  // names from the .xls file); the sheet of notes has no drawing part.
  a = PeerAnswers("drawings_xls.xlsx");
  EXPECT_EQ(a["openpyxl"],
            (std::vector<std::string>{"rectangles images=0 anchors=", "groups images=0 anchors=",
                                      "pictures images=1 anchors=A1", "text images=0 anchors=",
                                      "comments images=0 anchors=", "polygon images=0 anchors=",
                                      "picture images=1 anchors=A1", "embedded images=0 anchors="}));
  std::vector<std::string> names;
  for (const std::string& line : a["libreoffice"]) names.push_back(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
  EXPECT_EQ(names, (std::vector<std::string>{"rectangles Прямоугольник 1", "groups Прямоугольник 1", "groups Группа 9",
                                             "pictures Рисунок 1", "text TextBox 1", "polygon Полилиния 1",
                                             "picture Рисунок 1", "embedded Picture 2"}));
  EXPECT_EQ(a["xmllint"].size(), 7u);
  for (const std::string& line : a["xmllint"]) EXPECT_EQ(line.substr(line.size() - 2), " 0") << line;
}

// A workbook holding drawings kept as read and sheets whose pictures come
// from the model, before and after the kept one: the model's parts take
// names no kept part has, and the other way round.
TEST(XlsxModelDrawings, ModelPartsAndKeptPartsNeverShareAName) {
  DAziZada xls;
  xls.Open(U16(Fixture("drawings_xlsxwriter.xlsx")));
  ASSERT_EQ(xls.Get_SheetCount(), 2);
  DAziZada original;
  original.Open(U16(Fixture("drawings_xlsxwriter.xlsx")));
  const std::vector<TSheetObjects> kept = ObjectsOf(original);
  // An empty sheet before the one with the kept drawing, pictures on it and
  // on the last sheet.
  xls.InsertAndCopySheets(2, 1, 1);
  const TBytes png = PicturePng();
  for (int32_t sheet : {1, 3}) {
    xls.Set_ActiveSheet(sheet);
    xls.AddImage(png, TXlsImgType::Png, Picture(Anchor(2, 2, 6, 4), u"New"));
  }
  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  TSavedPackage p(saved);
  EXPECT_EQ(p.Names("xl/drawings/drawing").size(), 3u);
  EXPECT_EQ(p.Names("xl/media/").size(), 2u);
  DAziZada reread;
  OpenBytes(reread, saved, TFileFormats::Xlsx);
  const std::vector<TSheetObjects> copied = ObjectsOf(reread);
  ASSERT_EQ(copied.size(), 3u);
  for (size_t s : {size_t(0), size_t(2)}) {
    EXPECT_EQ(copied[s].Images, 1) << "sheet " << s + 1;
    EXPECT_EQ(copied[s].Pictures, std::vector<TBytes>{png}) << "sheet " << s + 1;
  }
  EXPECT_TRUE(copied[1] == kept[0]);
}

// --- the load reads the drawings into the model ----------------------------

TEST(XlsxModelDrawings, PicturesOfXlsxFilesAreTheWorkbooksAndGoIntoAnXlsCopy) {
  for (const char* fixture : {"drawings_xlsxwriter.xlsx", "drawings_libreoffice.xlsx"}) {
    SCOPED_TRACE(fixture);
    DAziZada xls;
    xls.Open(U16(Fixture(fixture)));
    const std::vector<TSheetObjects> read = ObjectsOf(xls);
    ASSERT_FALSE(read.empty());
    // One picture (blue.png, 83 bytes) and the chart and text boxes.
    EXPECT_EQ(read[0].Images, 1);
    EXPECT_GE(read[0].Objects, 3);
    ASSERT_EQ(read[0].Pictures.size(), 1u);
    EXPECT_EQ(read[0].Pictures[0].size(), 83u);
    // An .xls copy holds the same pictures.
    DAziZada copy;
    OpenBytes(copy, SavedAs(xls, TFileFormats::Xls), TFileFormats::Xls);
    const std::vector<TSheetObjects> copied = ObjectsOf(copy);
    ASSERT_EQ(copied.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(copied[i].Images, read[i].Images) << "sheet " << i + 1;
      EXPECT_EQ(copied[i].Pictures, read[i].Pictures) << "sheet " << i + 1;
    }
  }
}

// A part the drawing part relates.
struct TDrawingRelated {
  std::string Id, Type, Target, ContentType, Text;
};

// A sheet "S" with a drawing part of the anchors given, relating the parts
// given (their targets relative to xl/drawings).
TBytes PackageWithDrawingParts(const std::string& anchors, const std::vector<TDrawingRelated>& related) {
  xlsx_test::TMiniPackage p;
  if (!related.empty()) {
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const TDrawingRelated& r : related) {
      rels += "<Relationship Id=\"" + r.Id + "\" Type=\"" + r.Type + "\" Target=\"" + r.Target + "\"/>";
      p.Parts["xl/" + r.Target.substr(3)] = {r.ContentType, r.Text};
    }
    p.OtherRels["xl/drawings/_rels/drawing1.xml.rels"] = rels + "</Relationships>";
  }
  p.WorkbookXml = xlsx_test::TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + xlsx_test::MainNsText + "\" xmlns:r=\"" + xlsx_test::RelNsText +
          "\"><sheetData/><drawing r:id=\"rId1\"/></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/></Relationships>)";
  p.Parts["xl/drawings/drawing1.xml"] = {
      "application/vnd.openxmlformats-officedocument.drawing+xml",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)" +
          anchors + "</xdr:wsDr>"};
  return p.Bytes();
}

TBytes PackageWithDrawing(const std::string& anchors) { return PackageWithDrawingParts(anchors, {}); }

// A shape anchored over B2:C4, with the cNvPr attributes and geometry given.
std::string ShapeAnchor(const std::string& cNvPr, const std::string& geometry) {
  std::string shape =
      R"(<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>)"
      R"(<xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>)"
      R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr ID name="Box"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>GEOMETRY</xdr:spPr></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>)";
  shape.replace(shape.find("ID"), 2, cNvPr);
  shape.replace(shape.find("GEOMETRY"), 8, geometry);
  return shape;
}

const std::string kRect = R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)";

// Two shapes, the second without the id every object must have.
TBytes PackageWithRefusedDrawing() {
  return PackageWithDrawing(ShapeAnchor("id=\"2\"", kRect) + ShapeAnchor("", kRect));
}

// The save and load messages saying a part was left out, caught while the
// object lives (those beginning with Prefix, when one is given).
class TLeftOutTrace {
 public:
  explicit TLeftOutTrace(std::u16string prefix = {})
      : FCapture([this, prefix](TDedoDivErrorInfo& e) {
          if (e.Get_Error() == TDedoDivError::XlsxPartNotSaved && e.Get_Message().rfind(prefix, 0) == 0)
            Messages.push_back(e.Get_Message());
        }) {}

  std::vector<std::u16string> Messages;

 private:
  ::testing_support::TTraceCapture FCapture;
};

TEST(XlsxModelDrawings, ADrawingTheModelRefusesIsKeptAndTraced) {
  const TBytes package = PackageWithRefusedDrawing();
  TLeftOutTrace trace;
  std::vector<std::u16string>& traced = trace.Messages;
  DAziZada xls;
  OpenBytes(xls, package, TFileFormats::Xlsx);
  // The first shape read went again with the drawing.
  EXPECT_EQ(xls.Get_ObjectCount(), 0);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"The drawing of the sheet \"S\" is kept as read"), std::u16string::npos);
  // Saved unchanged, and saved after a change the objects cannot carry: the
  // drawing as read both times, the change traced.
  const std::string original = TSavedPackage(package).Text("xl/drawings/drawing1.xml");
  EXPECT_EQ(TSavedPackage(SavedAs(xls, TFileFormats::Xlsx)).Text("xl/drawings/drawing1.xml"), original);
  xls.AddImage(PicturePng(), TXlsImgType::Png, Picture(Anchor(6, 1, 8, 2), u"Added"));
  traced.clear();
  EXPECT_EQ(TSavedPackage(SavedAs(xls, TFileFormats::Xlsx)).Text("xl/drawings/drawing1.xml"), original);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"The changes to the objects of the sheet \"S\" were left out"), std::u16string::npos);
}

// --- a sheet writes its objects ---------------------------------------------

// Whatever happened to the sheet, a drawing the objects hold whole is written
// from them; a second copy of an unchanged workbook writes the same part.
TEST(XlsxModelDrawings, ADrawingTheObjectsHoldIsWrittenFromThemChangedOrNot) {
  struct TCase {
    const char* What;
    std::function<void(DAziZada&)> Change;
    int32_t Images;  // pictures of the first sheet read back
  } cases[] = {
      {"unchanged", [](DAziZada&) {}, 1},
      {"a column inserted", [](DAziZada& x) {
         x.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftColRight,
                              TRangeCopyMode::None);
       }, 1},
      {"a picture added", [](DAziZada& x) {
         x.AddImage(PicturePng(), TXlsImgType::Png, Picture(Anchor(30, 2, 34, 4), u"Added"));
       }, 2},
      {"the picture deleted", [](DAziZada& x) { x.DeleteImage(1); }, 0},
      {"the picture renamed", [](DAziZada& x) { x.SetObjectName(x.ImageIndexToObjectIndex(1), UString(), u"Blue"); },
       1},
      // The other doors to the same objects.
      {"the picture deleted through the embedded objects", [](DAziZada& x) { TWorkbookEmbeddedObjects(x).DeleteImage(1); },
       0},
      {"a picture added through the drawing operations", [](DAziZada& x) {
         TWorkbookDrawingApi(x).AddImageAlternate(PicturePng(), Picture(Anchor(30, 2, 34, 4), u"Added"),
                                                  TSVGBlip::Get_Empty());
       }, 2},
      {"a refused change", [](DAziZada& x) { EXPECT_ANY_THROW(TWorkbookEmbeddedObjects(x).DeleteImage(7)); }, 1},
  };
  std::string unchanged;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    DAziZada xls;
    xls.Open(U16(Fixture("drawings_xlsxwriter.xlsx")));
    xls.Set_ActiveSheet(1);
    c.Change(xls);
    const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
    TSavedPackage p(saved);
    const std::vector<std::string> drawings = p.Names("xl/drawings/drawing");
    ASSERT_EQ(drawings.size(), 1u);
    const std::string text = p.Text(drawings[0]);
    // The library's writer spaces its attributes; the file's part does not.
    EXPECT_TRUE(WrittenByTheLibrary(text)) << text;
    if (std::string(c.What) == "unchanged") unchanged = text;
    if (std::string(c.What) == "a refused change") EXPECT_EQ(text, unchanged);
    DAziZada reread;
    OpenBytes(reread, saved, TFileFormats::Xlsx);
    reread.Set_ActiveSheet(1);
    EXPECT_EQ(reread.Get_ImageCount(), c.Images);
    if (std::string(c.What) == "the picture renamed") EXPECT_EQ(reread.GetImageName(1), u"Blue");
    if (std::string(c.What) == "unchanged") {
      TSavedPackage again(SavedAs(reread, TFileFormats::Xlsx));
      EXPECT_EQ(again.Text(drawings[0]), text);
    }
  }
}

// A drawing relating a part the objects do not hold (here an ink part)
// stays as read while the sheet's objects are unchanged; a change writes the
// objects and says what was left out.
TEST(XlsxModelDrawings, ADrawingWithAPartTheObjectsLackStaysAsReadUntilItChanges) {
  const std::string ink =
      R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)"
      R"(<mc:Choice xmlns:xdr14="http://schemas.microsoft.com/office/excel/2010/spreadsheetDrawing" Requires="xdr14">)"
      R"(<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>)"
      R"(<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row>)"
      R"(<xdr:rowOff>0</xdr:rowOff></xdr:to><xdr14:contentPart xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rIdInk"/>)"
      R"(<xdr:clientData/></xdr:twoCellAnchor></mc:Choice></mc:AlternateContent>)";
  const TBytes package = PackageWithDrawingParts(ink,
      {{"rIdInk", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml", "../ink/ink1.xml",
        "application/inkml+xml", R"(<inkml:ink xmlns:inkml="http://www.w3.org/2003/InkML"/>)"}});
  TLeftOutTrace trace(u"The objects of");
  const std::vector<std::u16string>& traced = trace.Messages;
  DAziZada xls;
  OpenBytes(xls, package, TFileFormats::Xlsx);
  const TBytes unchanged = SavedAs(xls, TFileFormats::Xlsx);
  EXPECT_EQ(TSavedPackage(unchanged).Text("xl/drawings/drawing1.xml"), TSavedPackage(package).Text("xl/drawings/drawing1.xml"));
  EXPECT_EQ(TSavedPackage(unchanged).Text("xl/ink/ink1.xml"), TSavedPackage(package).Text("xl/ink/ink1.xml"));
  EXPECT_TRUE(traced.empty());
  xls.AddImage(PicturePng(), TXlsImgType::Png, Picture(Anchor(6, 1, 8, 2), u"Added"));
  const TBytes changed = SavedAs(xls, TFileFormats::Xlsx);
  EXPECT_TRUE(WrittenByTheLibrary(TSavedPackage(changed).Text("xl/drawings/drawing1.xml")));
  // The ink part, and the block of the choice no branch of which was read.
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_NE(traced[0].find(u"ink1.xml"), std::u16string::npos);
  EXPECT_NE(traced[1].find(u"alternate-content block(s) with no branch this reader takes (one requires \"xdr14\")"),
            std::u16string::npos);
}

// A worksheet whose objects changed writes its charts from the workbook's
// objects while the chart sheet keeps its drawing as read: every chart part
// gets a name of its own, and each drawing's charts are its own.
TEST(XlsxModelDrawings, ChangedChartsAndChartsKeptAsReadNeverShareAPart) {
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_charts_xlsxwriter.xlsx")));
  xls.Set_ActiveSheet(xls.GetSheetIndex(u"Data", true));
  ASSERT_GT(xls.Get_ObjectCount(), 1);
  xls.SetObjectName(1, UString(), u"Renamed");
  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  TSavedPackage p(saved);
  EXPECT_EQ(p.Names("xl/charts/chart").size(), 10u);
  std::vector<std::string> targets;
  for (const std::string& rels : p.Names("xl/drawings/_rels/")) {
    const std::string text = p.Text(rels);
    for (size_t i = 0; (i = text.find("charts/chart", i)) != std::string::npos; ++i)
      targets.push_back(text.substr(i, text.find('"', i) - i));
  }
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets.size(), 10u);
  EXPECT_EQ(std::adjacent_find(targets.begin(), targets.end()), targets.end());
  bool renamed = false;
  for (const std::string& drawing : p.Names("xl/drawings/drawing"))
    renamed = renamed || p.Text(drawing).find("name=\"Renamed\"") != std::string::npos;
  EXPECT_TRUE(renamed);
  DAziZada reread;
  OpenBytes(reread, saved, TFileFormats::Xlsx);
  EXPECT_EQ(reread.Get_SheetCount(), xls.Get_SheetCount());
}

// A custom outline is held by the objects: a change that makes the sheet
// write them keeps it, and nothing goes to the trace.
TEST(XlsxModelDrawings, ACustomOutlineSurvivesTheObjectsReplacingTheKeptDrawing) {
  const std::string custom = R"(<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/>)"
                             R"(<a:pathLst><a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                             R"(<a:lnTo><a:pt x="10" y="10"/></a:lnTo></a:path></a:pathLst></a:custGeom>)";
  const TBytes package = PackageWithDrawing(ShapeAnchor("id=\"2\"", custom));
  // (The load also says what an .xls copy would not hold.)
  TLeftOutTrace trace(u"The objects of");
  const std::vector<std::u16string>& traced = trace.Messages;
  DAziZada xls;
  OpenBytes(xls, package, TFileFormats::Xlsx);
  EXPECT_EQ(xls.Get_ObjectCount(), 1);
  // Unchanged: written from the objects with the outline, nothing traced.
  EXPECT_NE(Tight(TSavedPackage(SavedAs(xls, TFileFormats::Xlsx)).Text("xl/drawings/drawing1.xml")).find("<a:custGeom>"),
            std::string::npos);
  for (const std::u16string& t : traced) ADD_FAILURE() << std::string(t.begin(), t.end());
  xls.SetObjectName(1, UString(), u"Renamed");
  const TBytes saved = SavedAs(xls, TFileFormats::Xlsx);
  EXPECT_NE(Tight(TSavedPackage(saved).Text("xl/drawings/drawing1.xml")).find("name=\"Renamed\""), std::string::npos);
  const std::string written = Tight(TSavedPackage(saved).Text("xl/drawings/drawing1.xml"));
  EXPECT_NE(written.find(R"(<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/>)"
                         R"(<a:pathLst><a:path w="10" h="10" fill="norm"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                         R"(<a:lnTo><a:pt x="10" y="10"/></a:lnTo></a:path></a:pathLst></a:custGeom>)"),
            std::string::npos)
      << written;
  for (const std::u16string& t : traced) ADD_FAILURE() << std::string(t.begin(), t.end());
}

// --- the corpus -------------------------------------------------------------

// Every xlsx and xlsm file of tests/corpus that opens is saved as .xls and
// as .xlsx; each copy opens again, the .xls copy with the pictures the
// workbook read (a save may refuse a workbook .xls cannot hold, with the
// library's exception).
TEST(XlsxModelDrawingsCorpus, EveryWorkbookThatOpensSavesAsXlsAndXlsxWithItsPictures) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  int32_t withPictures = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    DAziZada xls;
    try {
      xls.Open(U16(file.string()));
    } catch (const EDedoDivException&) {
      continue;
    }
    const std::vector<TSheetObjects> read = ObjectsOf(xls);
    for (const TSheetObjects& sheet : read) withPictures += sheet.Images > 0 ? 1 : 0;
    for (TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
      TBytes saved;
      try {
        saved = SavedAs(xls, format);
      } catch (const EDedoDivException& e) {
        if (format == TFileFormats::Xlsx) ADD_FAILURE() << "xlsx save refused: " << e.what();
        continue;
      }
      DAziZada copy;
      ASSERT_NO_THROW(OpenBytes(copy, saved, format)) << (format == TFileFormats::Xls ? "xls" : "xlsx");
      const std::vector<TSheetObjects> copied = ObjectsOf(copy);
      // Sheets .xls has no kind for (chart sheets kept as read) are left out of it.
      if (format == TFileFormats::Xls && copied.size() != read.size()) continue;
      ASSERT_EQ(copied.size(), read.size());
      for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(copied[i].Images, read[i].Images) << (format == TFileFormats::Xls ? "xls" : "xlsx") << " sheet "
                                                    << i + 1;
    }
  }
  EXPECT_GT(withPictures, 0);
}

} }  // namespace
}  // namespace dedodiv
