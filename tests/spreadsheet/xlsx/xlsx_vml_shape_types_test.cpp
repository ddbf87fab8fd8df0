// Legacy VML shapes drawn with a shape type go back naming it: the picture
// of an embedded object (a picture frame), a control's picture (a host
// control), each with its outline, its fill and line switched as read, its
// clipboard format and automatic picture. What a reader sees of every shape
// (the shape type's attributes and children joined to the shape's own, by
// the standard Python XML parser) is seen again in the copy. The
// black-and-white mode of DrawingML groups and shapes goes back too.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "support/peer_script.h"
#include "support/temp_path.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const std::string VmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
    "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>";

const std::string PictureFrameType =
    "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
    "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/><v:formulas>"
    "<v:f eqn=\"if lineDrawn pixelLineWidth 0\"/><v:f eqn=\"sum @0 1 0\"/><v:f eqn=\"sum 0 0 @1\"/>"
    "<v:f eqn=\"prod @2 1 2\"/><v:f eqn=\"prod @3 21600 pixelWidth\"/><v:f eqn=\"prod @3 21600 pixelHeight\"/>"
    "<v:f eqn=\"sum @0 0 1\"/><v:f eqn=\"prod @6 1 2\"/><v:f eqn=\"prod @7 21600 pixelWidth\"/>"
    "<v:f eqn=\"sum @8 21600 0\"/><v:f eqn=\"prod @7 21600 pixelHeight\"/><v:f eqn=\"sum @10 21600 0\"/>"
    "</v:formulas><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
    "<o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>";

const std::string HostControlType =
    "<v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\" path=\"m,l,21600r21600,l21600,xe\">"
    "<v:stroke joinstyle=\"miter\"/><v:path shadowok=\"f\" o:extrusionok=\"f\" strokeok=\"f\" fillok=\"f\" "
    "o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" shapetype=\"t\"/></v:shapetype>";

// A picture shape of the type given, with its own attributes and the
// client data's elements after its anchor.
std::string PictureShape(const std::string& id, const std::string& type, const std::string& atts,
                         const std::string& anchor, const std::string& clientData) {
  return "<v:shape id=\"" + id + "\" type=\"#_x0000_t" + type + "\" style=\"position:absolute;width:72pt;" +
         "height:54pt\" " + atts + "><v:imagedata o:relid=\"rI\" o:title=\"\"/><x:ClientData ObjectType=\"Pict\">" +
         "<x:SizeWithCells/><x:Anchor>" + anchor + "</x:Anchor>" + clientData + "</x:ClientData></v:shape>";
}

// A one-sheet package whose legacy drawing holds the shapes given, all
// showing one picture.
std::vector<uint8_t> Package(const std::string& shapes) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" + RelNsText +
          "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><legacyDrawing r:id=\"rV\"/>"
          "</worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rV\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" "
      "Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>";
  p.Parts["xl/drawings/vmlDrawing1.vml"] = {"application/vnd.openxmlformats-officedocument.vmlDrawing",
                                            VmlHead + shapes + "</xml>"};
  p.Parts["xl/media/image1.png"] = {"image/png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest"};
  p.OtherRels["xl/drawings/_rels/vmlDrawing1.vml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rI\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"../media/image1.png\"/></Relationships>";
  return p.Bytes();
}

// The workbook opened and saved again through the public workbook.
std::vector<uint8_t> Resaved(const std::vector<uint8_t>& bytes, const std::string& extension = ".xlsx") {
  const std::filesystem::path in = ::testing_support::UniqueTempPath("vml_types_in", extension);
  const std::filesystem::path out = ::testing_support::UniqueTempPath("vml_types_out", extension);
  ziptest::WriteFile(in.string(), bytes);
  {
    DAziZada workbook;
    workbook.Open(in.u16string());
    workbook.Save(out.u16string());
  }
  std::vector<uint8_t> saved = ziptest::ReadFile(out.string());
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  return saved;
}

// What the peer script sees of each shape: "part shape element" to the
// items it found there.
using TShapeView = std::map<std::string, std::set<std::string>>;

TShapeView ShapesOf(const std::vector<uint8_t>& bytes) {
  std::string output;
  EXPECT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "vml_shapes", bytes, output));
  TShapeView view;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string f; std::getline(cells, f, '\t');) fields.push_back(f);
    if (fields.size() < 3) {
      ADD_FAILURE() << "unexpected line: " << line;
      continue;
    }
    view[fields[0] + " " + fields[1] + " " + fields[2]].insert(fields.size() > 3 ? fields[3] : "");
  }
  return view;
}

// Every item of every shape of the original is in the copy; with `only`,
// the items that start with one of its texts.
void ExpectShapesKept(const std::vector<uint8_t>& original, const std::vector<uint8_t>& copy,
                      const std::vector<std::string>& only = {}) {
  const TShapeView before = ShapesOf(original), after = ShapesOf(copy);
  ASSERT_FALSE(before.empty());
  const auto chosen = [&](const std::string& item) {
    if (only.empty()) return true;
    for (const std::string& start : only)
      if (item.starts_with(start)) return true;
    return false;
  };
  for (const auto& [key, items] : before) {
    SCOPED_TRACE(key);
    const auto found = after.find(key);
    if (found == after.end()) {
      ADD_FAILURE() << "missing in the copy";
      continue;
    }
    for (const std::string& item : items)
      if (chosen(item)) EXPECT_TRUE(found->second.count(item)) << item;
  }
}

TEST(XlsxVmlShapeTypes, PicturesOfEmbeddedObjectsAndControlsKeepTheirShapeTypes) {
  const std::string shapes =
      PictureFrameType +
      // An embedded object's picture with fill and line switched on against
      // its shape type, the clipboard format and the automatic picture.
      PictureShape("_x0000_s1025", "75",
                   "filled=\"t\" fillcolor=\"window [65]\" stroked=\"t\" strokecolor=\"windowText [64]\"",
                   "1, 10, 2, 5, 3, 20, 6, 8", "<x:CF>Pict</x:CF><x:AutoPict/>") +
      // One that does not keep its original size's proportions, as a bitmap.
      PictureShape("_x0000_s1026", "75", "o:preferrelative=\"f\"", "4, 0, 2, 0, 6, 0, 6, 0",
                   "<x:CF>Bitmap</x:CF>") +
      HostControlType +
      // A control's picture without fill or line, as a control list shows it.
      PictureShape("_x0000_s1027", "201", "stroked=\"f\" strokecolor=\"windowText [64]\" o:insetmode=\"auto\"",
                   "1, 0, 8, 0, 3, 0, 10, 0", "<x:AutoLine>False</x:AutoLine><x:CF>Pict</x:CF><x:AutoPict/>");
  const std::vector<uint8_t> original = Package(shapes);
  const std::vector<uint8_t> copy = Resaved(original);
  ExpectShapesKept(original, copy);

  // The copy names each shape type once, before the shapes that use it.
  std::string vml;
  for (const auto& [name, text] : ziptest::CheckPackage(copy))
    if (name.ends_with(".vml")) vml = text;
  for (const char* type : {"_x0000_t75", "_x0000_t201"}) {
    SCOPED_TRACE(type);
    const std::string definition = std::string("<v:shapetype id=\"") + type + "\"";
    const size_t at = vml.find(definition);
    ASSERT_NE(at, std::string::npos) << vml;
    EXPECT_EQ(vml.find(definition, at + 1), std::string::npos);
    EXPECT_LT(at, vml.find(std::string("type=\"#") + type + "\"")) << vml;
  }
  // The part is one other programs read.
  ziptest::TempDir dir;
  ziptest::WriteFile(dir.File("p.vml"), std::vector<uint8_t>(vml.begin(), vml.end()));
  const auto lint = ziptest::RunTool("xmllint --noout '" + dir.File("p.vml") + "'");
  EXPECT_EQ(lint.Status, 0) << lint.Output;
}

// A control the sheet's drawing and control list hold (an ActiveX button
// with its binary state) is written from the drawing's object: its picture
// shape keeps what its host-control type gives (outline, path settings,
// lock), its clipboard format and automatic picture all the same.
TEST(XlsxVmlShapeTypes, AControlOfTheDrawingKeepsItsShapeType) {
  const std::vector<uint8_t> original =
      ziptest::ReadFile(std::string(MARKVANE_FIXTURES) + "/activex_binary/activex_binary.xlsx");
  ExpectShapesKept(original, Resaved(original),
                   {"o:spt=", "path=", "coordsize=", "shadowok=", "strokeok=", "fillok=", "o:extrusionok=",
                    "o:connecttype=", "shapetype=", "x:CF=", "x:AutoPict="});
}

// The package with one part's text replaced.
std::vector<uint8_t> WithPart(const std::vector<uint8_t>& package, const std::string& name,
                              const std::string& text) {
  std::map<std::string, std::string> parts = ziptest::CheckPackage(package);
  parts[name] = text;
  std::vector<ziptest::RawEntry> entries;
  // The content types first, as packages hold them.
  entries.emplace_back("[Content_Types].xml", parts.at("[Content_Types].xml"), 8);
  for (const auto& [part, bytes] : parts)
    if (part != "[Content_Types].xml") entries.emplace_back(part, bytes, 8);
  return ziptest::BuildRawZip(entries);
}

// The control the drawing takes over keeps what only its legacy shape said:
// automatic text margins, its look as a button, whether it may sit in a
// cell, the locks of rotation and text and the text box's single click;
// and an alignment the client data stated at its default.
TEST(XlsxVmlShapeTypes, AControlOfTheDrawingKeepsWhatOnlyItsLegacyShapeSays) {
  const std::vector<uint8_t> fixture =
      ziptest::ReadFile(std::string(MARKVANE_FIXTURES) + "/activex_binary/activex_binary.xlsx");
  std::string vml = ziptest::CheckPackage(fixture).at("xl/drawings/vmlDrawing1.vml");
  const std::string attribute = "o:insetmode=\"auto\">";
  const size_t at = vml.find(attribute);
  ASSERT_NE(at, std::string::npos) << vml;
  vml.replace(at, attribute.size(),
              "o:insetmode=\"auto\" o:button=\"t\" o:allowincell=\"f\">"
              "<o:lock v:ext=\"edit\" rotation=\"t\" text=\"t\"/>"
              "<v:textbox o:singleclick=\"f\"/>");
  const std::string client = "<x:CF>Pict</x:CF>";
  const size_t cf = vml.find(client);
  ASSERT_NE(cf, std::string::npos) << vml;
  vml.insert(cf, "<x:TextHAlign>Left</x:TextHAlign>");
  const std::vector<uint8_t> original = WithPart(fixture, "xl/drawings/vmlDrawing1.vml", vml);
  ExpectShapesKept(original, Resaved(original),
                   {"o:insetmode=", "o:button=", "o:allowincell=", "rotation=", "text=", "x:TextHAlign="});
  // The text box's flag is not among what the script prints.
  std::string copied;
  for (const auto& [name, text] : ziptest::CheckPackage(Resaved(original)))
    if (name.ends_with(".vml")) copied = text;
  EXPECT_NE(copied.find("o:singleclick=\"f\""), std::string::npos) << copied;
}

// The black-and-white mode "auto" of a group and of its shapes, as files
// of another program carry it everywhere, goes back on each.
TEST(XlsxDrawingBwMode, GroupsAndShapesKeepTheirAutomaticMode) {
  const std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor><xdr:from><xdr:col>1"
      "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to>"
      "<xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>6</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
      "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"2\" name=\"Group 1\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
      "<xdr:grpSpPr bwMode=\"auto\"><a:xfrm><a:off x=\"609600\" y=\"190500\"/><a:ext cx=\"1828800\" cy=\"952500\"/>"
      "<a:chOff x=\"10\" y=\"10\"/><a:chExt cx=\"200\" cy=\"100\"/></a:xfrm></xdr:grpSpPr>"
      "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"3\" name=\"Box 2\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
      "<xdr:spPr bwMode=\"auto\"><a:xfrm><a:off x=\"10\" y=\"10\"/><a:ext cx=\"100\" cy=\"50\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>"
      "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"4\" name=\"Box 3\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
      "<xdr:spPr bwMode=\"auto\"><a:xfrm><a:off x=\"110\" y=\"60\"/><a:ext cx=\"100\" cy=\"50\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp></xdr:grpSp><xdr:clientData/>"
      "</xdr:twoCellAnchor></xdr:wsDr>";
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" + RelNsText +
          "\"><sheetData/><drawing r:id=\"rD\"/></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rD\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" "
      "Target=\"../drawings/drawing1.xml\"/></Relationships>";
  p.Parts["xl/drawings/drawing1.xml"] = {"application/vnd.openxmlformats-officedocument.drawing+xml", drawing};
  const std::vector<uint8_t> copy = Resaved(p.Bytes());
  std::string written;
  for (const auto& [name, text] : ziptest::CheckPackage(copy))
    if (name.starts_with("xl/drawings/drawing")) written = text;
  size_t modes = 0;
  for (size_t at = written.find("bwMode=\"auto\""); at != std::string::npos; at = written.find("bwMode=\"auto\"", at + 1))
    ++modes;
  EXPECT_EQ(modes, 3u) << written;
  EXPECT_NE(written.find("<xdr:grpSpPr bwMode=\"auto\">"), std::string::npos) << written;
}

// A group's locks go back with the group, and its shapes' with them.
TEST(XlsxVmlShapeTypes, GroupsKeepTheirLocks) {
  const std::string shapes =
      "<v:group id=\"_x0000_s1030\" style=\"position:absolute;margin-left:18pt;margin-top:37.5pt;width:150pt;"
      "height:30pt\" coordorigin=\"9,1206\" coordsize=\"494,183\"><o:lock v:ext=\"edit\" text=\"t\" "
      "grouping=\"t\"/><v:shape o:spid=\"_x0000_s1025\" style=\"position:absolute;left:9;top:1206;width:22;"
      "height:23\"><o:lock v:ext=\"edit\" rotation=\"t\"/><x:ClientData ObjectType=\"Checkbox\"/></v:shape>"
      "<v:shape o:spid=\"_x0000_s1026\" style=\"position:absolute;left:100;top:1206;width:22;height:23\">"
      "<x:ClientData ObjectType=\"Radio\"/></v:shape></v:group>";
  const std::vector<uint8_t> original = Package(shapes);
  ExpectShapesKept(original, Resaved(original), {"rotation="});
  std::string vml;
  for (const auto& [name, text] : ziptest::CheckPackage(Resaved(original)))
    if (name.ends_with(".vml")) vml = text;
  const size_t group = vml.find("<v:group ");
  ASSERT_NE(group, std::string::npos) << vml;
  const size_t lock = vml.find("<o:lock ", group);
  ASSERT_LT(lock, vml.find("<v:shape ", group)) << vml;
  const std::string element = vml.substr(lock, vml.find('>', lock) - lock);
  for (const char* att : {"v:ext=\"edit\"", "text=\"t\"", "grouping=\"t\""})
    EXPECT_NE(element.find(att), std::string::npos) << att << " in " << element;
}

// What a control's legacy shape says in words of its own goes back in
// them: a scroll bar's Horiz with its text, a list's single selection the
// client data stated, and a type naming no shape type of the part (one
// program names its controls' shape type so). A type as read that would
// name a shape type the copy's part defines (a picture frame, for the
// picture beside) is left out: the button would take that type's look.
TEST(XlsxVmlShapeTypes, ControlsKeepTheWordsTheirShapesSaidThemIn) {
  auto control = [](const std::string& spid, const std::string& type, const std::string& kind,
                    const std::string& anchor, const std::string& clientData) {
    return "<v:shape id=\"" + spid + "\" type=\"#_x0000_t" + type +
           "\" style=\"position:absolute;width:72pt;height:18pt\"><x:ClientData ObjectType=\"" + kind +
           "\"><x:Anchor>" + anchor + "</x:Anchor>" + clientData + "</x:ClientData></v:shape>";
  };
  const std::string shapes =
      "<v:shapetype id=\"#_x0000_t201\"/>" +
      control("_x0000_s1025", "201", "Scroll", "1, 0, 1, 0, 3, 0, 2, 0",
              "<x:Min>0</x:Min><x:Max>99</x:Max><x:Horiz>t</x:Horiz>") +
      control("_x0000_s1026", "201", "List", "1, 0, 3, 0, 3, 0, 6, 0",
              "<x:FmlaRange>$A$1:$A$3</x:FmlaRange><x:SelType>Single</x:SelType>") +
      control("_x0000_s1027", "75", "Button", "1, 0, 7, 0, 3, 0, 8, 0", "") +
      "<v:shape id=\"_x0000_s1028\" o:spt=\"75\" style=\"position:absolute;width:72pt;height:54pt\">"
      "<v:imagedata o:relid=\"rI\" o:title=\"\"/><x:ClientData ObjectType=\"Pict\"><x:Anchor>4, 0, 2, 0, 6, 0, 6, 0"
      "</x:Anchor><x:CF>Pict</x:CF></x:ClientData></v:shape>";
  const std::vector<uint8_t> original = Package(shapes);
  const std::vector<uint8_t> copy = Resaved(original);
  ExpectShapesKept(original, copy, {"x:Horiz=", "x:SelType=", "ObjectType="});
  std::string vml;
  for (const auto& [name, text] : ziptest::CheckPackage(copy))
    if (name.ends_with(".vml")) vml = text;
  // The start tag of the shape of an id.
  const auto tag = [&](const std::string& id) {
    const size_t at = vml.find("id=\"" + id + "\"");
    if (at == std::string::npos) return std::string("(none)");
    const size_t start = vml.rfind('<', at);
    return vml.substr(start, vml.find('>', at) - start);
  };
  for (const char* id : {"_x0000_s1025", "_x0000_s1026"})
    EXPECT_NE(tag(id).find("type=\"#_x0000_t201\""), std::string::npos) << tag(id);
  EXPECT_NE(tag("_x0000_s1028").find("type=\"#_x0000_t75\""), std::string::npos) << vml;
  EXPECT_EQ(tag("_x0000_s1027").find("type="), std::string::npos) << tag("_x0000_s1027");
  EXPECT_EQ(ShapesOf(copy)["xl/drawings/vmlDrawing1.vml _x0000_s1027 v:shape"].count("filled=f"), 0u);
}

// The style a drawing shape names (theme references of its line, fill,
// effects and font, each with its colour) goes back as read: on a text
// box, on a shape whose references name the theme's columns, and on one
// whose colours are transformed.
TEST(XlsxDrawingShapeStyle, ShapesKeepTheStyleTheyName) {
  struct TCase {
    const char* Name;
    const char* Kind;  // the shape's non-visual properties
    const char* Style;
  };
  const TCase cases[] = {
      {"TextBox 1", "<xdr:cNvSpPr txBox=\"1\"/>",
       "<a:lnRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"0\"><a:scrgbClr "
       "r=\"0\" g=\"0\" b=\"0\"/></a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"
       "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"dk1\"/></a:fontRef>"},
      {"Rectangle 2", "<xdr:cNvSpPr/>",
       "<a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
       "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr "
       "val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef>"},
      {"Oval 3", "<xdr:cNvSpPr/>",
       "<a:lnRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:lnRef><a:fillRef idx=\"3\"><a:schemeClr "
       "val=\"accent2\"/></a:fillRef><a:effectRef idx=\"2\"><a:schemeClr val=\"accent2\"/></a:effectRef>"
       "<a:fontRef idx=\"major\"><a:schemeClr val=\"lt1\"/></a:fontRef>"},
  };
  std::string anchors;
  int row = 1, id = 2;
  for (const TCase& c : cases) {
    anchors += "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
               std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>4</xdr:col>"
               "<xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(row + 3) + "</xdr:row><xdr:rowOff>0"
               "</xdr:rowOff></xdr:to><xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" +
               std::to_string(id++) + "\" name=\"" + c.Name + "\"/>" + c.Kind + "</xdr:nvSpPr><xdr:spPr><a:xfrm>"
               "<a:off x=\"609600\" y=\"190500\"/><a:ext cx=\"1828800\" cy=\"571500\"/></a:xfrm><a:prstGeom "
               "prst=\"" + (std::string(c.Name).starts_with("Oval") ? "ellipse" : "rect") + "\"><a:avLst/>"
               "</a:prstGeom></xdr:spPr><xdr:style>" + c.Style + "</xdr:style><xdr:txBody><a:bodyPr/><a:lstStyle/>"
               "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"1100\"/><a:t>" + c.Name + "</a:t></a:r></a:p></xdr:txBody>"
               "</xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
    row += 4;
  }
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" + RelNsText +
          "\"><sheetData/><drawing r:id=\"rD\"/></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rD\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" "
      "Target=\"../drawings/drawing1.xml\"/></Relationships>";
  p.Parts["xl/drawings/drawing1.xml"] = {
      "application/vnd.openxmlformats-officedocument.drawing+xml",
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + anchors + "</xdr:wsDr>"};
  const std::vector<uint8_t> copy = Resaved(p.Bytes());
  std::string written;
  for (const auto& [name, text] : ziptest::CheckPackage(copy))
    if (name.starts_with("xl/drawings/drawing")) written = text;
  // Written with a space before the end of an empty element.
  const std::string plain = std::regex_replace(written, std::regex(" />"), "/>");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const size_t shape = plain.find(std::string("name=\"") + c.Name + "\"");
    ASSERT_NE(shape, std::string::npos) << plain;
    const size_t start = plain.find("<xdr:style>", shape), end = plain.find("</xdr:sp>", shape);
    ASSERT_LT(start, end) << plain.substr(shape, end - shape);
    EXPECT_EQ(plain.substr(start, plain.find("</xdr:style>", start) - start), "<xdr:style>" + std::string(c.Style));
  }
}

} }  // namespace
}  // namespace dedodiv
