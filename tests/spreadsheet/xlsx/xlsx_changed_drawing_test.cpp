// A sheet of an xlsx file whose objects changed writes its drawing from the
// workbook's objects: what the file says of its shapes, connectors, groups,
// text boxes and pictures reaches the copy all the same. Linked pictures
// keep their links, connectors the shapes they join (under the shape ids
// the objects have now), and the markup the objects do not interpret
// (locks, extensions, group fills, bullets and spacing) goes back as read.
// A second round writes the same part, and groups nested beyond the limit
// leave the drawing as read, with a trace.
//
// The copy was read by LibreOffice headless and xmllint with
// tests/fixtures/make_changed_drawing_peers.py; the test, run with
// MARKVANE_RECORD_FIXTURES=1, writes the copy the script reads
// (tests/fixtures/changed_drawing/shapes.xlsx), and otherwise checks that
// the drawing part saved today is the one the peers read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBytes SavedAs(DAziZada& xls) {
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

// One part of a saved package as text; empty when there is none.
std::string PartText(const TBytes& package, const std::string& name) {
  TMemoryStream stream;
  StreamWriteAll(stream, package.data(), int64_t(package.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader reader(stream, false, u"saved.xlsx", TExcelFileErrorActionsSet{}, false, false, strict);
  UString type;
  const TBytes data = reader.GetPart(U16("/" + name), type);
  return std::string(data.begin(), data.end());
}

// The text with the library's spacing of attributes, and the declarations
// of the DrawingML prefix that kept fragments repeat, taken out.
std::string Tight(std::string x) {
  for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
  for (size_t i; (i = x.find(" />")) != std::string::npos;) x.replace(i, 3, "/>");
  const std::string a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  for (size_t i = x.find(a, x.find("<xdr:wsDr") + 10); i != std::string::npos; i = x.find(a, i)) x.erase(i, a.size());
  return x;
}

// Where two texts first differ, with some context.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const size_t from = i > 80 ? i - 80 : 0;
  return "\n" + a.substr(from, 200) + "\n" + b.substr(from, 200);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The cNvPr id of the object of that name in a drawing part; -1 without one.
int64_t IdOf(const std::string& drawing, const std::string& name) {
  const std::regex pattern("<xdr:cNvPr id=\"([0-9]+)\" name=\"" + name + "\"");
  std::smatch m;
  return std::regex_search(drawing, m, pattern) ? int64_t(std::stoll(m[1])) : int64_t(-1);
}

// The "id" and "idx" of the element (stCxn or endCxn) inside the
// connector of that name.
std::pair<int64_t, int64_t> JoinOf(const std::string& drawing, const std::string& connector,
                                   const std::string& element) {
  const size_t at = drawing.find("name=\"" + connector + "\"");
  if (at == std::string::npos) return {-1, -1};
  const std::string rest = drawing.substr(at, drawing.find("</xdr:cxnSp>", at) - at);
  const std::regex pattern("<a:" + element + " id=\"([0-9]+)\" idx=\"([0-9]+)\"");
  std::smatch m;
  if (!std::regex_search(rest, m, pattern)) return {-1, -1};
  return {int64_t(std::stoll(m[1])), int64_t(std::stoll(m[2]))};
}

// The text between the first start tag of the element after `from` and
// its end tag.
std::string ElementAfter(const std::string& text, const std::string& from, const std::string& element) {
  const size_t start = text.find("<" + element, text.find(from));
  if (start == std::string::npos) return {};
  const size_t end = text.find("</" + element + ">", start);
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

constexpr char kLink[] = "file:///tmp/markvane-missing/logo.png";

// A sheet "S" with a drawing part of the anchors given; the drawing relates
// a picture part (rId1) and a linked picture (rId2).
TBytes Package(const std::string& anchors) {
  xlsx_test::TMiniPackage p;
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
      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
          anchors + "</xdr:wsDr>"};
  p.OtherRels["xl/drawings/_rels/drawing1.xml.rels"] =
      std::string(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/>)"
                  R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target=")") +
      kLink + R"(" TargetMode="External"/></Relationships>)";
  p.Parts["xl/media/image1.png"] = {"image/png", FileText(Fixture("object_api/picture.png"))};
  return p.Bytes();
}

std::string TwoCell(int col1, int row1, int col2, int row2, const std::string& object) {
  auto marker = [](const char* name, int col, int row) {
    return std::string("<xdr:") + name + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + name + ">";
  };
  return "<xdr:twoCellAnchor>" + marker("from", col1, row1) + marker("to", col2, row2) + object +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

const std::string kXfrm = R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></a:xfrm>)";

std::string Shape(int id, const std::string& name, const std::string& text) {
  return R"(<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id=")" + std::to_string(id) + R"(" name=")" + name +
         R"("/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>)" + kXfrm +
         R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>)" +
         text + "</a:t></a:r></a:p></xdr:txBody></xdr:sp>";
}

std::string Connector(int id, const std::string& name, int start, int startSite, int end, int endSite,
                      const std::string& xfrm) {
  return R"(<xdr:cxnSp macro=""><xdr:nvCxnSpPr><xdr:cNvPr id=")" + std::to_string(id) + R"(" name=")" + name +
         R"("/><xdr:cNvCxnSpPr><a:cxnSpLocks noChangeShapeType="1"/><a:stCxn id=")" + std::to_string(start) + R"(" idx=")" + std::to_string(startSite) +
         R"("/><a:endCxn id=")" + std::to_string(end) + R"(" idx=")" + std::to_string(endSite) +
         R"("/></xdr:cNvCxnSpPr></xdr:nvCxnSpPr><xdr:spPr>)" + xfrm +
         R"(<a:prstGeom prst="straightConnector1"><a:avLst/></a:prstGeom><a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:tailEnd type="triangle"/></a:ln></xdr:spPr></xdr:cxnSp>)";
}

std::string Picture(int id, const std::string& name, const std::string& blip) {
  return R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=")" + std::to_string(id) + R"(" name=")" + name +
         R"("/><xdr:cNvPicPr><a:picLocks noChangeAspect="1"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>)" + blip +
         R"(<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>)" + kXfrm +
         R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>)";
}

// A text box with what the objects do not interpret: its kind's locks,
// two extensions of its identity, a hidden-effects extension, an unlocked
// text, and paragraphs with bullets, spacing and a paragraph extension.
const std::string kTextBox =
    R"(<xdr:sp macro="" textlink="" fLocksText="0"><xdr:nvSpPr><xdr:cNvPr id="2" name="Box A"><a:extLst>)"
    R"(<a:ext uri="{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}"><a16:creationId xmlns:a16="http://schemas.microsoft.com/office/drawing/2014/main" id="{7A0B5C3E-0000-4000-8000-000000000002}"/></a:ext>)"
    R"(<a:ext uri="{C183D7F6-B498-43B3-948B-1728B52AA6E4}"><adec:decorative xmlns:adec="http://schemas.microsoft.com/office/drawing/2017/decorative" val="0"/></a:ext>)"
    R"(</a:extLst></xdr:cNvPr><xdr:cNvSpPr txBox="1"><a:spLocks noGrp="1" noRot="1"/></xdr:cNvSpPr></xdr:nvSpPr>)"
    R"(<xdr:spPr>)" + kXfrm +
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill>)"
    R"(<a:extLst><a:ext uri="{AF507438-7753-43E0-B8FC-AC1667EBCBE1}"><a14:hiddenEffects xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main"><a:effectLst><a:outerShdw dist="35921" dir="2700000" algn="ctr" rotWithShape="0"><a:srgbClr val="808080"/></a:outerShdw></a:effectLst></a14:hiddenEffects></a:ext></a:extLst></xdr:spPr>)"
    R"(<xdr:txBody><a:bodyPr wrap="square" rtlCol="0" anchor="t"/><a:lstStyle/>)"
    R"(<a:p><a:pPr marL="171450" indent="-171450"><a:lnSpc><a:spcPct val="150000"/></a:lnSpc><a:buFont typeface="Arial"/><a:buChar char="&#8226;"/></a:pPr><a:r><a:rPr lang="en-US" sz="1100"/><a:t>First point</a:t></a:r></a:p>)"
    R"(<a:p><a:pPr><a:spcBef><a:spcPts val="600"/></a:spcBef><a:buNone/><a:defRPr sz="1000"/><a:extLst><a:ext uri="{35155182-B16C-46BC-9424-99874614C6A1}"><a16:tag xmlns:a16="http://schemas.microsoft.com/office/drawing/2014/main" val="1"/></a:ext></a:extLst></a:pPr><a:r><a:rPr lang="en-US" sz="1100"/><a:t>Second point</a:t></a:r></a:p>)"
    R"(</xdr:txBody></xdr:sp>)";

// A group with a fill and an effect of its own, holding a shape and a
// connector from that shape to the text box outside the group.
const std::string kGroup =
    R"(<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="5" name="Group"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>)"
    R"(<xdr:grpSpPr><a:xfrm><a:off x="3000000" y="200000"/><a:ext cx="1200000" cy="800000"/><a:chOff x="3000000" y="200000"/><a:chExt cx="1200000" cy="800000"/></a:xfrm>)"
    R"(<a:solidFill><a:srgbClr val="DDEEFF"/></a:solidFill><a:effectLst><a:glow rad="63500"><a:srgbClr val="00FF00"/></a:glow></a:effectLst></xdr:grpSpPr>)"
    R"(<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="6" name="Inner"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>)"
    R"(<a:xfrm><a:off x="3000000" y="200000"/><a:ext cx="600000" cy="400000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr>)"
    R"(<xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Inner</a:t></a:r></a:p></xdr:txBody></xdr:sp>)" +
    Connector(7, "Inner link", 6, 2, 2, 0,
              R"(<a:xfrm><a:off x="3600000" y="400000"/><a:ext cx="600000" cy="400000"/></a:xfrm>)") +
    "</xdr:grpSp>";

std::string Drawing() {
  return TwoCell(1, 1, 3, 5, kTextBox) + TwoCell(5, 1, 7, 4, Shape(3, "Box B", "B")) +
         TwoCell(3, 2, 5, 3, Connector(4, "Arrow", 2, 3, 3, 1, kXfrm)) + TwoCell(8, 1, 11, 5, kGroup) +
         TwoCell(1, 7, 3, 11, Picture(8, "Linked", R"(<a:blip r:embed="rId1" r:link="rId2"/>)")) +
         TwoCell(4, 7, 6, 11, Picture(9, "Only linked", R"(<a:blip r:link="rId2"/>)"));
}

// What the trace says while the function runs.
template <class F>
std::vector<std::string> Traced(F&& f) {
  std::vector<std::string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    const std::u16string& m = e.Get_Message();
    traced.emplace_back(m.begin(), m.end());
  });
  f();
  return traced;
}

// Opens the package, renames "Box B" (which makes the sheet write its
// objects) and saves.
TBytes ChangedCopy(const TBytes& package, std::vector<std::string>* traced = nullptr) {
  TBytes saved;
  std::vector<std::string> t = Traced([&] {
    DAziZada xls;
    OpenBytes(xls, package);
    EXPECT_EQ(xls.Get_ObjectCount(), 6);
    int32_t boxB = 0;
    for (int32_t i = 1; i <= xls.Get_ObjectCount(); ++i)
      if (xls.GetObjectName(i) == u"Box B" || xls.GetObjectName(i) == u"Box B renamed") boxB = i;
    EXPECT_GT(boxB, 0);
    xls.SetObjectName(boxB, UString(), u"Box B renamed");
    saved = SavedAs(xls);
  });
  if (traced) *traced = std::move(t);
  return saved;
}

TEST(XlsxChangedDrawing, TheObjectsWriteWhatTheFileSaidOfTheirShapesAndPictures) {
  std::vector<std::string> traced;
  const TBytes saved = ChangedCopy(Package(Drawing()), &traced);
  for (const std::string& t : traced)
    EXPECT_EQ(t.find("do not hold"), std::string::npos) << t;
  const std::string drawing = Tight(PartText(saved, "xl/drawings/drawing1.xml"));
  const std::string rels = Tight(PartText(saved, "xl/drawings/_rels/drawing1.xml.rels"));
  ASSERT_NE(drawing.find("name=\"Box B renamed\""), std::string::npos) << drawing;

  // Connectors join the shapes they joined, under the ids written now.
  const int64_t boxA = IdOf(drawing, "Box A"), boxB = IdOf(drawing, "Box B renamed"), inner = IdOf(drawing, "Inner");
  ASSERT_GT(boxA, 0);
  EXPECT_NE(boxA, 2) << "the objects number the shapes anew";
  EXPECT_EQ(JoinOf(drawing, "Arrow", "stCxn"), std::make_pair(boxA, int64_t(3)));
  EXPECT_EQ(JoinOf(drawing, "Arrow", "endCxn"), std::make_pair(boxB, int64_t(1)));
  EXPECT_EQ(JoinOf(drawing, "Inner link", "stCxn"), std::make_pair(inner, int64_t(2)));
  EXPECT_EQ(JoinOf(drawing, "Inner link", "endCxn"), std::make_pair(boxA, int64_t(0)));
  EXPECT_EQ(Count(drawing, "<xdr:cNvCxnSpPr><a:cxnSpLocks noChangeShapeType=\"1\"/><a:stCxn"), 2u) << drawing;

  // The text box's markup, each piece in its place.
  const std::string box = drawing.substr(drawing.find("name=\"Box A\""));
  // Only the text box's text is unlocked, and it says so.
  EXPECT_EQ(Count(drawing, "fLocksText=\"0\""), 1u) << drawing;
  EXPECT_LT(drawing.rfind("<xdr:sp", drawing.find("name=\"Box A\"")), drawing.find("fLocksText=\"0\""));
  EXPECT_NE(box.find("a16:creationId"), std::string::npos);
  EXPECT_LT(box.find("a16:creationId"), box.find("adec:decorative"));
  EXPECT_LT(box.find("adec:decorative"), box.find("</xdr:cNvPr>"));
  EXPECT_NE(box.find("txBox=\"1\""), std::string::npos);
  EXPECT_NE(box.find("<a:spLocks noGrp=\"1\" noRot=\"1\"/>"), std::string::npos);
  EXPECT_LT(box.find("a14:hiddenEffects"), box.find("</xdr:spPr>"));
  const std::string first = ElementAfter(box, "<xdr:txBody>", "a:pPr");
  EXPECT_NE(first.find("<a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc><a:buFont typeface=\"Arial\"/>"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("<a:buChar char=\"\xE2\x80\xA2\"/>"), std::string::npos) << first;
  const std::string second = ElementAfter(box, "First point", "a:pPr");
  EXPECT_NE(second.find("<a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:buNone/><a:defRPr sz=\"1000\"/><a:extLst>"),
            std::string::npos)
      << second;

  // The group's own fill and effect.
  const std::string groupProps = ElementAfter(drawing, "name=\"Group\"", "xdr:grpSpPr");
  EXPECT_NE(groupProps.find("<a:solidFill><a:srgbClr val=\"DDEEFF\"/></a:solidFill>"), std::string::npos)
      << groupProps;
  EXPECT_NE(groupProps.find("<a:glow rad=\"63500\">"), std::string::npos) << groupProps;

  // Linked pictures name their link through an external relationship; the
  // one the file held bytes for names them too, the other no bytes.
  const std::string linked = ElementAfter(drawing, "name=\"Linked\"", "xdr:blipFill");
  const std::string onlyLinked = ElementAfter(drawing, "name=\"Only linked\"", "xdr:blipFill");
  EXPECT_NE(linked.find("r:embed="), std::string::npos) << linked;
  EXPECT_NE(linked.find("r:link="), std::string::npos) << linked;
  EXPECT_EQ(onlyLinked.find("r:embed="), std::string::npos) << onlyLinked;
  EXPECT_NE(onlyLinked.find("r:link="), std::string::npos) << onlyLinked;
  EXPECT_EQ(Count(rels, std::string("Target=\"") + kLink + "\" TargetMode=\"External\""), 1u) << rels;
  EXPECT_EQ(Count(rels, "media/"), 1u) << rels;
}

// The copy of a copy is the copy: the ids and the joins do not move. (The
// first round writes the kept fragments' own namespace declarations in the
// library's spacing.)
TEST(XlsxChangedDrawing, ASecondRoundWritesTheSamePart) {
  const TBytes once = ChangedCopy(ChangedCopy(Package(Drawing())));
  const TBytes twice = ChangedCopy(once);
  const std::string first = PartText(once, "xl/drawings/drawing1.xml"), second = PartText(twice, "xl/drawings/drawing1.xml");
  EXPECT_EQ(second, first) << FirstDifference(first, second);
  EXPECT_EQ(PartText(twice, "xl/drawings/_rels/drawing1.xml.rels"),
            PartText(once, "xl/drawings/_rels/drawing1.xml.rels"));
  // Read back, the links and joins are the workbook's again.
  DAziZada reread;
  OpenBytes(reread, twice);
  EXPECT_EQ(reread.Get_ObjectCount(), 6);
  EXPECT_EQ(reread.Get_ImageCount(), 2);
}

// Groups nest as deep as the limit; one level more leaves the drawing as
// read, and the trace says why.
TEST(XlsxChangedDrawing, GroupsNestedBeyondTheLimitLeaveTheDrawingAsRead) {
  auto nested = [](int depth) {
    std::string object = Shape(1000, "Core", "deep");
    for (int level = depth; level >= 1; --level)
      object = R"(<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=")" + std::to_string(level + 1) + R"(" name="Level )" +
               std::to_string(level) +
               R"("/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="100" cy="100"/><a:chOff x="0" y="0"/><a:chExt cx="100" cy="100"/></a:xfrm></xdr:grpSpPr>)" +
               object + "</xdr:grpSp>";
    return Package(TwoCell(1, 1, 3, 3, object));
  };
  struct TCase {
    int Depth;
    int32_t Objects;
    bool Refused;
  } cases[] = {{64, 1, false}, {65, 0, true}, {400, 0, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Depth);
    const TBytes package = nested(c.Depth);
    DAziZada xls;
    std::vector<std::string> traced = Traced([&] { OpenBytes(xls, package); });
    EXPECT_EQ(xls.Get_ObjectCount(), c.Objects);
    bool said = false;
    for (const std::string& t : traced) said = said || t.find("nest deeper than 64 levels") != std::string::npos;
    EXPECT_EQ(said, c.Refused);
    const std::string original = PartText(package, "xl/drawings/drawing1.xml");
    if (c.Refused) {
      EXPECT_EQ(PartText(SavedAs(xls), "xl/drawings/drawing1.xml"), original);
    } else {
      // Written from the objects, the deepest shape is still there, as deep.
      xls.SetObjectName(1, UString(), u"Outer");
      const std::string written = Tight(PartText(SavedAs(xls), "xl/drawings/drawing1.xml"));
      EXPECT_EQ(Count(written, "<xdr:grpSp>"), size_t(c.Depth));
      EXPECT_NE(written.find("<a:t>deep</a:t>"), std::string::npos);
    }
  }
}

// A drawing holding what no object takes (a table's frame, an anchor of no
// object, an element of no anchor kind) goes back as read while its objects
// do not change; changed, the objects are written and the trace names each
// thing the copy lacks.
TEST(XlsxChangedDrawing, WhatNoObjectTakesStaysUntilTheObjectsChange) {
  const std::string table =
      R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="7" name="Grid"/><xdr:cNvGraphicFramePr/>)"
      R"(</xdr:nvGraphicFramePr><xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic>)"
      R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblGrid>)"
      R"(<a:gridCol w="914400"/></a:tblGrid><a:tr h="370840"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>)"
      R"(<a:t>cell</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>)"
      R"(</xdr:graphicFrame>)";
  struct TCase {
    const char* What;
    std::string Kept;     // the anchor or element that no object takes
    std::string Marker;   // text of it that the copy must hold
    std::string Named;    // how the trace names it
  };
  const TCase cases[] = {
      {"a table", TwoCell(1, 8, 4, 12, table), "<a:t>cell</a:t>",
       "the content (of the kind \"http://schemas.openxmlformats.org/drawingml/2006/table\") of the object "
       "\"graphicFrame\" named \"Grid\" (id 7)"},
      {"an element of no anchor kind", R"(<xdr:ribbon xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" band="3"/>)",
       R"(band="3")", "an element \"ribbon\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TBytes package = Package(TwoCell(5, 1, 7, 4, Shape(3, "Box B", "B")) + c.Kept);
    const std::string original = PartText(package, "xl/drawings/drawing1.xml");
    DAziZada xls;
    std::vector<std::string> traced = Traced([&] { OpenBytes(xls, package); });
    ASSERT_GE(xls.Get_ObjectCount(), 1);
    for (const std::string& t : traced) EXPECT_EQ(t.find(c.Named), std::string::npos) << t;
    // Unchanged: the part goes back as read.
    const std::string same = PartText(SavedAs(xls), "xl/drawings/drawing1.xml");
    EXPECT_NE(same.find(c.Marker), std::string::npos) << same;
    EXPECT_EQ(same, original);
    // Changed: written from the objects, the trace names what the copy lacks.
    int32_t boxB = 0;
    for (int32_t i = 1; i <= xls.Get_ObjectCount(); ++i)
      if (xls.GetObjectName(i) == u"Box B") boxB = i;
    ASSERT_GT(boxB, 0);
    xls.SetObjectName(boxB, UString(), u"Box B renamed");
    std::string changed;
    traced = Traced([&] { changed = PartText(SavedAs(xls), "xl/drawings/drawing1.xml"); });
    EXPECT_NE(changed.find("Box B renamed"), std::string::npos) << changed;
    EXPECT_EQ(changed.find(c.Marker), std::string::npos) << changed;
    bool named = false;
    for (const std::string& t : traced)
      named = named || (t.find(c.Named) != std::string::npos && t.find("left out of the copy") != std::string::npos);
    EXPECT_TRUE(named);
  }
}

// --- peers -------------------------------------------------------------------

// What make_changed_drawing_peers.py recorded, by peer.
std::map<std::string, std::vector<std::string>> PeerAnswers() {
  std::ifstream in(Fixture("changed_drawing/peers.txt"));
  std::map<std::string, std::vector<std::string>> answers;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string peer, rest;
    fields >> peer;
    std::getline(fields, rest);
    answers[peer].push_back(rest.empty() ? rest : rest.substr(1));
  }
  return answers;
}

TEST(XlsxChangedDrawing, PeersReadTheChangedCopy) {
  const TBytes saved = ChangedCopy(Package(Drawing()));
  const std::string recorded = Fixture("changed_drawing/shapes.xlsx");
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
    std::ofstream(recorded, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                    std::streamsize(saved.size()));
  }
  const std::string before = FileText(recorded);
  ASSERT_FALSE(before.empty()) << recorded << " missing: run with MARKVANE_RECORD_FIXTURES=1";
  const TBytes then(before.begin(), before.end());
  for (const char* part : {"xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels"})
    EXPECT_EQ(PartText(saved, part), PartText(then, part))
        << part << ": the peers read another part; record again and rerun make_changed_drawing_peers.py";

  std::map<std::string, std::vector<std::string>> a = PeerAnswers();
  // LibreOffice finds the text box, the renamed shape, the arrow and both
  // pictures at their cells, with their texts. It glues no connector of an
  // xlsx file, shows a linked picture from its bytes (the link's file is
  // not there), and draws bullets from paragraph properties, not lists; the
  // group is not among the objects it reads of this copy (see the report
  // of the change that recorded it).
  EXPECT_EQ(a["libreoffice"], (std::vector<std::string>{"Arrow A1 start=- end=-",
                                                         "Box A C5 text=First point|Second point",
                                                         "Box B renamed G4 text=B", "Linked C11 embedded",
                                                         "Only linked F11 embedded"}));
  EXPECT_EQ(a["xmllint"], (std::vector<std::string>{"xl/drawings/drawing1.xml 0"}));
}


// Lines as a writer of another program puts them: an outline whose solid
// fill names no colour (readers draw it in a colour of their own) and whose
// ends are stated to have no arrow. A line shape, a connector (with a dash
// and an arrow at one end) and a rectangle's outline come back as read in a
// copy written from the objects, and again from that copy; openpyxl opens
// the copy and xmllint finds its drawing well formed.
TEST(XlsxChangedDrawing, LinesKeepAnEmptySolidFillAndEndsWithoutArrow) {
  const std::string emptyEnds = R"(<a:ln><a:solidFill/><a:headEnd type="none"/><a:tailEnd type="none"/></a:ln>)";
  const std::string dashed =
      R"(<a:ln w="12700"><a:solidFill/><a:prstDash val="dash"/><a:headEnd type="none"/><a:tailEnd type="triangle" w="med" len="med"/></a:ln>)";
  const std::string outline = R"(<a:ln><a:solidFill/></a:ln>)";
  auto spPr = [](const std::string& preset, const std::string& ln) {
    return "<xdr:spPr>" + kXfrm + R"(<a:prstGeom prst=")" + preset + R"("><a:avLst/></a:prstGeom>)" + ln + "</xdr:spPr>";
  };
  const std::string drawing =
      TwoCell(1, 1, 3, 5, R"(<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="2" name="Line"/><xdr:cNvSpPr/></xdr:nvSpPr>)" +
                              spPr("line", emptyEnds) + "</xdr:sp>") +
      TwoCell(4, 1, 6, 5, R"(<xdr:cxnSp macro=""><xdr:nvCxnSpPr><xdr:cNvPr id="4" name="Connector"/><xdr:cNvCxnSpPr/></xdr:nvCxnSpPr>)" +
                              spPr("straightConnector1", dashed) + "</xdr:cxnSp>") +
      TwoCell(1, 7, 3, 11, R"(<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="5" name="Frame"/><xdr:cNvSpPr/></xdr:nvSpPr>)" +
                               spPr("rect", outline) + "</xdr:sp>") +
      TwoCell(7, 1, 9, 4, Shape(3, "Box B", "B"));
  const std::map<std::string, std::string> expected = {
      {"Line", emptyEnds}, {"Connector", dashed}, {"Frame", outline}};
  TBytes copy = Package(drawing);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DAziZada xls;
    OpenBytes(xls, copy);
    ASSERT_EQ(xls.Get_ObjectCount(), 4);
    for (int32_t i = 1; i <= xls.Get_ObjectCount(); ++i)
      if (xls.GetObjectName(i) == u"Box B") xls.SetObjectName(i, UString(), u"Box B again");
      else if (xls.GetObjectName(i) == u"Box B again") xls.SetObjectName(i, UString(), u"Box B");
    copy = SavedAs(xls);
    const std::string part = Tight(PartText(copy, "xl/drawings/drawing1.xml"));
    for (const auto& [name, ln] : expected) {
      const std::string spPrText = ElementAfter(part, "name=\"" + name + "\"", "xdr:spPr");
      const size_t at = spPrText.find("<a:ln");
      EXPECT_EQ(at == std::string::npos ? std::string("(no line)") : spPrText.substr(at), ln) << name << "\n" << part;
    }
  }
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no openpyxl";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_xmllint_parts", copy, out));
  const std::vector<std::string> lines = api_test::SplitLines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("sheets=", 0), 0u) << out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "xmllint xl/drawings/drawing1.xml 0"), lines.end()) << out;
}

} }  // namespace
}  // namespace dedodiv
