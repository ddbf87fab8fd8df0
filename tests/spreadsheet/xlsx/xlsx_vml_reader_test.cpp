// The legacy VML reader, the comments reader and the header picture reader
// on small packages made here: how note boxes join their comments, what a
// note without a box, a malformed drawing or a strange shape gives, and the
// value readers of VML lengths, fractions, colours and selections.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/xlsx/xlsx_comments_test_support.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_vml.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const std::string VmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";

std::string NoteShape(const std::string& id, int row, int col, const std::string& anchor,
                      const std::string& extra = "", const std::string& style = "visibility:hidden") {
  std::string s = "<v:shape id=\"" + id + "\" type=\"#_x0000_t202\" style=\"position:absolute;" + style +
                  "\" fillcolor=\"infoBackground [80]\"><x:ClientData ObjectType=\"Note\">" + extra;
  if (!anchor.empty()) s += "<x:Anchor>" + anchor + "</x:Anchor>";
  if (row >= 0) s += "<x:Row>" + std::to_string(row) + "</x:Row>";
  if (col >= 0) s += "<x:Column>" + std::to_string(col) + "</x:Column>";
  return s + "</x:ClientData></v:shape>";
}

std::string Comments(const std::string& authors, const std::string& list) {
  return std::string("<comments xmlns=\"") + MainNsText + "\"><authors>" + authors + "</authors><commentList>" +
         list + "</commentList></comments>";
}

// A one-sheet package whose sheet has the comments part and the legacy
// drawing given (either may be empty: no part, no relationship).
TMiniPackage Package(const std::string& comments, const std::string& vml, const std::string& hfVml = "") {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  std::string body = "<sheetData/>";
  std::string rels;
  auto rel = [&](const std::string& id, const std::string& type, const std::string& target) {
    rels += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/" + type + "\" Target=\"" + target + "\"/>";
  };
  if (!comments.empty()) {
    rel("rC", "comments", "../comments1.xml");
    p.Parts["xl/comments1.xml"] = {"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
                                   comments};
  }
  if (!vml.empty()) {
    body += "<legacyDrawing r:id=\"rV\"/>";
    rel("rV", "vmlDrawing", "../drawings/vmlDrawing1.vml");
    p.Parts["xl/drawings/vmlDrawing1.vml"] = {"application/vnd.openxmlformats-officedocument.vmlDrawing", vml};
  }
  if (!hfVml.empty()) {
    body += "<legacyDrawingHF r:id=\"rH\"/>";
    rel("rH", "vmlDrawing", "../drawings/vmlDrawing2.vml");
    p.Parts["xl/drawings/vmlDrawing2.vml"] = {"application/vnd.openxmlformats-officedocument.vmlDrawing", hfVml};
    p.Parts["xl/media/image1.png"] = {"image/png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest"};
    p.OtherRels["xl/drawings/_rels/vmlDrawing2.vml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rI\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"../media/image1.png\"/></Relationships>";
  }
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" + RelNsText + "\">" + body + "</worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
      "</Relationships>";
  return p;
}

// The package with its sheet's rows 20 pixels high and its column B 124
// pixels wide, the other columns 64.
TMiniPackage WithWideColumnB(TMiniPackage p) {
  std::string& sheet = p.Parts["xl/worksheets/sheet1.xml"].second;
  sheet.replace(sheet.find("<sheetData/>"), 0,
                "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"2\" max=\"2\" width=\"17.7109375\" "
                "customWidth=\"1\"/></cols>");
  return p;
}

// Whether an entry of the trace holds the text (the entries, when none does).
::testing::AssertionResult Said(const std::vector<std::u16string>& traced, std::u16string_view text) {
  std::string entries;
  for (const std::u16string& m : traced) {
    if (m.find(text) != m.npos) return ::testing::AssertionSuccess();
    entries += "\n  ";
    for (const char16_t c : m) entries += c < 0x80 ? char(c) : '?';
  }
  return ::testing::AssertionFailure() << "no trace entry holds the text; the entries:" << entries;
}

struct TLoaded {
  TBookWithFile Book;
  explicit TLoaded(const TMiniPackage& p) { Book.Load(p.Bytes(), nullptr); }
  TSheet& Sheet() { return Book.Workbook.Sheets().Item(0); }
  TNoteRecord* Note(int row, int col) { return Sheet().Notes->GetNote(row, col); }
};

TEST(XlsxVmlReader, CommentsJoinTheirBoxesByCell) {
  // The box of C5 anchored at columns 1..3 and rows 0..4 (0-based), offsets in pixels.
  const std::string vml = VmlHead + NoteShape("_x0000_s1025", 4, 2, "1, 15, 0, 2, 3, 15, 4, 16") +
                          NoteShape("_x0000_s1026", 0, 0, "1, 0, 0, 0, 2, 0, 2, 0", "", "visibility:visible") +
                          "</xml>";
  const std::string comments = Comments(
      "<author>T</author><author>U</author>",
      "<comment ref=\"C5\" authorId=\"1\"><text><r><rPr><b/></rPr><t>bold</t></r><r><t> plain</t></r></text></comment>"
      "<comment ref=\"A1\" authorId=\"3\"><text><t>no such author</t></text></comment>"
      "<comment ref=\"B2\" authorId=\"0\"/>");
  TLoaded l(Package(comments, vml));
  TNoteRecord* c5 = l.Note(4, 2);
  ASSERT_TRUE(c5);
  EXPECT_EQ(c5->Author, u"U");
  EXPECT_EQ(c5->Text.ToString(), u"bold plain");
  EXPECT_EQ(c5->Text.RTFRunCount(), 2);
  ASSERT_TRUE(c5->Box);
  EXPECT_TRUE(c5->Box->FHidden);
  const TClientAnchor a = c5->GetAnchor(4, 2);
  EXPECT_EQ(a.FCol1, 1);
  EXPECT_EQ(a.FRow1, 0);
  EXPECT_EQ(a.FCol2, 3);
  EXPECT_EQ(a.FRow2, 4);
  // The fill is the system tooltip colour.
  auto* fill = dynamic_cast<TSolidFill*>(c5->Box->FShapeFill->Get_FillStyle().get());
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->Get_Color().Get_System(), TSystemColor::InfoBk);
  // An author id past the list gives an empty author; the note stays.
  ASSERT_TRUE(l.Note(0, 0));
  EXPECT_EQ(l.Note(0, 0)->Author, u"");
  EXPECT_FALSE(l.Note(0, 0)->Box->FHidden);
  // A comment written as an empty tag makes no note.
  EXPECT_FALSE(l.Note(1, 1));
}

TEST(XlsxVmlReader, CommentsWithoutABoxAreKept) {
  // A box without Row/Column, a box of another cell, a comments part with
  // no drawing at all: every comment still becomes a note, without a box.
  const std::string comments =
      Comments("<author>T</author>", "<comment ref=\"B3\" authorId=\"0\"><text><t>kept</t></text></comment>");
  for (const std::string& vml : {VmlHead + NoteShape("_x0000_s1025", -1, -1, "1, 0, 0, 0, 2, 0, 2, 0") + "</xml>",
                                 VmlHead + NoteShape("_x0000_s1025", 7, 7, "1, 0, 0, 0, 2, 0, 2, 0") + "</xml>",
                                 std::string()}) {
    TLoaded l(Package(comments, vml));
    ASSERT_TRUE(l.Note(2, 1)) << vml;
    EXPECT_EQ(l.Note(2, 1)->Text.ToString(), u"kept");
    EXPECT_FALSE(l.Note(2, 1)->Box);
    EXPECT_EQ(AllNotes(l.Sheet()).size(), 1u);
  }
}

TEST(XlsxVmlReader, AMalformedDrawingCostsNoNote) {
  // Real VML is often not well-formed: an unclosed br, a stray end tag, a
  // part cut short. The notes still load, with the boxes read before the fault.
  const std::string comments = Comments(
      "<author>T</author>", "<comment ref=\"A1\" authorId=\"0\"><text><t>one</t></text></comment>"
                            "<comment ref=\"B1\" authorId=\"0\"><text><t>two</t></text></comment>");
  const std::string good = NoteShape("_x0000_s1025", 0, 0, "1, 0, 0, 0, 2, 0, 2, 0");
  for (const std::string& vml :
       {VmlHead + good + "<v:shape><v:textbox><div>a<br>b</div></v:textbox></v:shape></xml>",
        VmlHead + good + "</v:shape></xml>", VmlHead + good + "<v:shape id=\"x", std::string("<xml><<<"),
        std::string("\xEF\xBB\xBF garbage")}) {
    SCOPED_TRACE(vml);
    std::unique_ptr<TLoaded> l;
    ASSERT_NO_THROW(l = std::make_unique<TLoaded>(Package(comments, vml)));
    ASSERT_TRUE(l->Note(0, 0));
    ASSERT_TRUE(l->Note(0, 1));
    EXPECT_EQ(l->Note(0, 1)->Text.ToString(), u"two");
  }
}

TEST(XlsxVmlReader, FillOpacityAndShapeTypeDefaults) {
  // A shape type that is not stroked: its shapes are stroked only when they
  // say so. The fill's opacity becomes the colour's alpha.
  const std::string vml =
      VmlHead +
      "<v:shapetype id=\"_x0000_t202\" o:spt=\"202\" stroked=\"f\"/>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" fillcolor=\"#FF0000\"><v:fill opacity=\"32768f\"/>"
      "<x:ClientData ObjectType=\"Note\"><x:Anchor>1, 0, 0, 0, 2, 0, 2, 0</x:Anchor><x:Row>0</x:Row>"
      "<x:Column>0</x:Column></x:ClientData></v:shape></xml>";
  TLoaded l(Package(
      Comments("<author>T</author>", "<comment ref=\"A1\" authorId=\"0\"><text><t>one</t></text></comment>"), vml));
  ASSERT_TRUE(l.Note(0, 0) && l.Note(0, 0)->Box);
  const TObjectProperties& box = *l.Note(0, 0)->Box;
  EXPECT_FALSE(box.FShapeLine->Get_HasLine());
  EXPECT_TRUE(box.FShapeFill->Get_HasFill());
  auto* fill = dynamic_cast<TSolidFill*>(box.FShapeFill->Get_FillStyle().get());
  ASSERT_TRUE(fill);
  ASSERT_EQ(fill->Get_Color().InternalColorTransform().size(), 1u);
  EXPECT_EQ(fill->Get_Color().InternalColorTransform()[0].FValue, 0.5);
  EXPECT_EQ(fill->Get_Color().Get_RGB() & 0xFFFFFF, 0xFF0000);
}

// Notes drawn alike hold one fill, one line and one shadow between them; a
// note drawn otherwise keeps its own, and so does the note after it.
TEST(XlsxVmlReader, NotesDrawnAlikeShareTheirLook) {
  const auto shape = [](const std::string& id, int row, const std::string& fill, const std::string& shadow) {
    return "<v:shape id=\"" + id + "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;"
           "margin-top:" + std::to_string(row * 15 + 2) + "pt;width:96pt;height:55.5pt;z-index:" +
           std::to_string(row + 1) + ";visibility:hidden\" fillcolor=\"" + fill + "\" o:insetmode=\"auto\">"
           "<v:fill color2=\"" + fill + "\"/><v:shadow on=\"t\" color=\"" + shadow + "\" obscured=\"t\"/>"
           "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div "
           "style=\"text-align:left\"></div></v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/>"
           "<x:Anchor>2, 15, " + std::to_string(row) + ", 2, 4, 15, " + std::to_string(row + 4) +
           ", 16</x:Anchor><x:Row>" + std::to_string(row) + "</x:Row><x:Column>1</x:Column></x:ClientData></v:shape>";
  };
  const std::string vml = VmlHead + shape("_x0000_s1025", 0, "#ffffe1", "black") +
                          shape("_x0000_s1026", 1, "#ffffe1", "black") + shape("_x0000_s1027", 2, "#ff0000", "black") +
                          shape("_x0000_s1028", 3, "#ff0000", "gray") + "</xml>";
  std::string list;
  for (int row = 1; row <= 4; ++row)
    list += "<comment ref=\"B" + std::to_string(row) + "\" authorId=\"0\"><text><t>n</t></text></comment>";
  TLoaded l(Package(Comments("<author>T</author>", list), vml));
  std::vector<const TObjectProperties*> boxes;
  for (int row = 0; row < 4; ++row) {
    ASSERT_TRUE(l.Note(row, 1) && l.Note(row, 1)->Box) << row;
    boxes.push_back(l.Note(row, 1)->Box.get());
    ASSERT_TRUE(boxes.back()->FShapeFill && boxes.back()->FShapeLine && boxes.back()->FEffectStyle) << row;
  }
  EXPECT_NE(boxes[0], boxes[1]);
  EXPECT_EQ(boxes[0]->FShapeFill, boxes[1]->FShapeFill);
  EXPECT_EQ(boxes[0]->FShapeLine, boxes[1]->FShapeLine);
  EXPECT_EQ(boxes[0]->FEffectStyle, boxes[1]->FEffectStyle);
  // Another fill, then another shadow.
  EXPECT_NE(boxes[2]->FShapeFill, boxes[1]->FShapeFill);
  EXPECT_EQ(boxes[2]->FShapeLine, boxes[1]->FShapeLine);
  EXPECT_EQ(boxes[2]->FEffectStyle, boxes[1]->FEffectStyle);
  EXPECT_EQ(boxes[3]->FShapeFill, boxes[2]->FShapeFill);
  EXPECT_NE(boxes[3]->FEffectStyle, boxes[2]->FEffectStyle);
  auto* red = dynamic_cast<TSolidFill*>(boxes[2]->FShapeFill->Get_FillStyle().get());
  ASSERT_TRUE(red);
  EXPECT_EQ(red->Get_Color().Get_RGB() & 0xFFFFFF, 0xFF0000);
  // What each shape kept of its own stays its own.
  for (int row = 0; row < 4; ++row) {
    auto* options = dynamic_cast<const TShapeProperties*>(boxes[size_t(row)]->FShapeOptions.get());
    ASSERT_TRUE(options) << row;
    const std::optional<std::u16string_view> top =
        options->LegacyKept.Find(TLegacyVmlElement::Style, false, u"margin-top");
    ASSERT_TRUE(top) << row;
    EXPECT_EQ(std::u16string(*top), platform::Utf8ToUtf16(std::to_string(row * 15 + 2) + "pt"));
  }
}

TEST(XlsxVmlReader, ALegacyDrawingThePackageLacksCostsNoNote) {
  TMiniPackage p = Package(
      Comments("<author>T</author>", "<comment ref=\"A1\" authorId=\"0\"><text><t>one</t></text></comment>"),
      VmlHead + "</xml>");
  p.Parts.erase("xl/drawings/vmlDrawing1.vml");
  TLoaded l(p);
  ASSERT_TRUE(l.Note(0, 0));
  EXPECT_EQ(l.Note(0, 0)->Text.ToString(), u"one");
}

TEST(XlsxVmlReader, ShapesThatAreDroppedOrKept) {
  const std::string vml =
      VmlHead +
      // Unknown object type, six anchor numbers, no client data: dropped.
      "<v:shape id=\"_x0000_s1030\"><x:ClientData ObjectType=\"Edit\"><x:Anchor>1,0,0,0,2,0,2,0</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1031\"><x:ClientData ObjectType=\"Button\"><x:Anchor>1,0,0,0,2,0</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1032\"/>"
      // A group keeps its shape, placed by the group (its own anchor goes).
      "<v:group><v:shape id=\"_x0000_s1033\"><x:ClientData ObjectType=\"Button\"><x:Anchor>1,0,0,0,2,0,2,0"
      "</x:Anchor></x:ClientData></v:shape></v:group>"
      // A check box, checked, with its linked cell, moving but not sizing with cells.
      "<v:shape id=\"_x0000_s1034\" o:spid=\"_x0000_s1040\"><v:textbox><div>Tick</div></v:textbox>"
      "<x:ClientData ObjectType=\"Checkbox\"><x:SizeWithCells/><x:Anchor>1, 0, 0, 0, 2, 0, 2, 0</x:Anchor>"
      "<x:Checked>1</x:Checked><x:FmlaLink>$B$2</x:FmlaLink><x:NoThreeD/></x:ClientData></v:shape>"
      // A list box with items 2 and 4 selected.
      "<v:shape id=\"_x0000_s1035\"><x:ClientData ObjectType=\"List\"><x:Anchor>3, 0, 0, 0, 4, 0, 2, 0</x:Anchor>"
      "<x:MultiSel>2,4</x:MultiSel><x:SelType>Multi</x:SelType></x:ClientData></v:shape>"
      "</xml>";
  std::vector<std::u16string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  TLoaded l(Package("", vml));
  capture.Stop();
  // Each shape left out says so, and which it was.
  EXPECT_TRUE(Said(traced, u"(\"_x0000_s1030\") of /xl/drawings/vmlDrawing1.vml names no kind"));
  EXPECT_TRUE(Said(traced, u"(\"_x0000_s1031\") of kind \"Button\" of /xl/drawings/vmlDrawing1.vml has no place"));
  EXPECT_TRUE(Said(traced, u"(\"_x0000_s1032\") of /xl/drawings/vmlDrawing1.vml names no kind"));
  ASSERT_TRUE(l.Sheet().Notes->Drawing);
  const auto& objects = l.Sheet().Notes->Drawing->LegacyObjects();
  ASSERT_EQ(objects.size(), 3u);
  const IObjectProperties& group = objects[0];
  EXPECT_EQ(group->FShapeOptions->Get_ObjectType(), TObjectType::Group);
  ASSERT_EQ(group->FGroupedShapes.size(), 1u);
  EXPECT_EQ(group->FGroupedShapes[0]->FShapeOptions->Get_ObjectType(), TObjectType::Button);
  EXPECT_FALSE(group->FGroupedShapes[0]->FAnchor.HasValue());
  const IObjectProperties& box = objects[1];
  EXPECT_EQ(box->FShapeOptions->Get_ObjectType(), TObjectType::CheckBox);
  EXPECT_EQ(box->LegacyId, UString(1, u'\0') + u"s1040");
  EXPECT_EQ(box->FCheckboxState, TCheckboxState::Checked);
  EXPECT_EQ(box->FLinkedFmla, u"$B$2");
  EXPECT_FALSE(box->FIs3D);
  EXPECT_EQ(box->FAnchor.FAnchorType, TZozAnchorType::MoveAndDontResize);
  EXPECT_EQ(box->FAnchor.FCol1, 1);
  EXPECT_EQ(dynamic_cast<TShapeProperties*>(box->FShapeOptions.get())->LegacyTextBoxXml, u"<div>Tick</div>");
  const IObjectProperties& list = objects[2];
  ASSERT_TRUE(list->FComboBoxProperties);
  EXPECT_EQ(list->FComboBoxProperties->FMultiSel, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(list->FComboBoxProperties->FSelectionType, TListBoxSelectionType::Multi);
}

// A group is placed by its style over the sheet's columns and rows (64 by
// 20 pixels here; column B wider); its shapes and nested groups keep their
// places in its space. What a group holds that is no control (a note's
// box, a line) is left out, and the trace says so.
TEST(XlsxVmlReader, GroupsKeepTheirShapesInTheirOwnSpace) {
  auto shape = [](const std::string& spid, const std::string& kind, const std::string& place) {
    return "<v:shape o:spid=\"" + spid + "\" style=\"position:absolute;" + place +
           "\"><x:ClientData ObjectType=\"" + kind + "\"/></v:shape>";
  };
  const std::string vml =
      VmlHead +
      "<v:group id=\"_x0000_s1030\" style=\"position:absolute;margin-left:18pt;margin-top:37.5pt;width:150pt;"
      "height:30pt\" coordorigin=\"9,1206\" coordsize=\"494,183\">" +
      shape("_x0000_s1025", "Checkbox", "left:9;top:1206;width:22;height:23") +
      "<v:group id=\"Inner\" o:spid=\"_x0000_s1031\" style=\"position:absolute;left:100;top:1300;width:200;"
      "height:80\" coordsize=\"20,8\">" +
      shape("_x0000_s1026", "Radio", "left:0;top:0;width:20;height:8") + shape("_x0000_s1027", "Note", "") +
      "</v:group><v:line from=\"0,0\" to=\"1,1\"/></v:group></xml>";
  const TMiniPackage p = WithWideColumnB(Package("", vml));
  std::vector<std::u16string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  TLoaded l(p);
  capture.Stop();
  ASSERT_TRUE(l.Sheet().Notes->Drawing);
  const auto& objects = l.Sheet().Notes->Drawing->LegacyObjects();
  ASSERT_EQ(objects.size(), 1u);
  const TObjectProperties& group = *objects[0];
  EXPECT_EQ(group.FShapeOptions->Get_ObjectType(), TObjectType::Group);
  EXPECT_EQ(group.LegacyId, UString(1, u'\0') + u"s1030");
  // 24 pixels into column A; column B (from 64 pixels on) is 124 wide, so
  // the right edge at 224 pixels is 36 into column C; rows of 20 pixels.
  const TClientAnchor& a = group.FAnchor;
  EXPECT_EQ(std::vector<int32_t>({a.FCol1, XlsxVml::DxToPix(nullptr, a.FCol1, a.FDx1), a.FRow1,
                                  XlsxVml::DyToPix(nullptr, a.FRow1, a.FDy1), a.FCol2,
                                  XlsxVml::DxToPix(nullptr, a.FCol2, a.FDx2), a.FRow2,
                                  XlsxVml::DyToPix(nullptr, a.FRow2, a.FDy2)}),
            std::vector<int32_t>({0, 24, 2, 10, 2, 36, 4, 10}));
  EXPECT_EQ(group.GetChOffs().Fx.FEmu, 9);
  EXPECT_EQ(group.GetChOffs().Fy.FEmu, 1206);
  EXPECT_EQ(group.GetChExt().FWidth, 494);
  EXPECT_EQ(group.GetChExt().FHeight, 183);
  ASSERT_EQ(group.FGroupedShapes.size(), 2u);
  const TObjectProperties& box = *group.FGroupedShapes[0];
  EXPECT_EQ(box.FShapeOptions->Get_ObjectType(), TObjectType::CheckBox);
  EXPECT_EQ(box.LegacyId, UString(1, u'\0') + u"s1025");
  EXPECT_FALSE(box.FAnchor.HasValue());
  EXPECT_EQ(std::vector<double>({double(box.Offs.Fx.FEmu), double(box.Offs.Fy.FEmu), box.Ext.FWidth,
                                 box.Ext.FHeight}),
            std::vector<double>({9, 1206, 22, 23}));
  const TObjectProperties& inner = *group.FGroupedShapes[1];
  EXPECT_EQ(inner.FShapeOptions->Get_ObjectType(), TObjectType::Group);
  EXPECT_EQ(inner.FShapeName, u"Inner");
  EXPECT_EQ(std::vector<double>({double(inner.Offs.Fx.FEmu), double(inner.Offs.Fy.FEmu), inner.Ext.FWidth,
                                 inner.Ext.FHeight, double(inner.GetChOffs().Fx.FEmu), inner.GetChExt().FWidth}),
            std::vector<double>({100, 1300, 200, 80, 0, 20}));
  ASSERT_EQ(inner.FGroupedShapes.size(), 1u);
  EXPECT_EQ(inner.FGroupedShapes[0]->FShapeOptions->Get_ObjectType(), TObjectType::OptionButton);
  bool saidSo = false;
  for (const std::u16string& m : traced) saidSo |= m.find(u"held 2 shape(s) that could not be read") != m.npos;
  EXPECT_TRUE(saidSo);
}

// Shapes whose client data has an empty anchor, as some programs write
// them, stand where their style puts them over the sheet's columns and rows
// (20-pixel rows; column B 124 pixels wide, the others 64): a button and a
// check box. Notes get the standard box beside their cell whatever their
// style says; a control whose style gives no size has no place and is
// left out, as a line is, and the trace says so.
TEST(XlsxVmlReader, ShapesPlacedByTheirStyleAlone) {
  auto control = [](const std::string& kind, const std::string& style) {
    return "<v:shape type=\"#_x0000_t201\" style=\"position:absolute;" + style + "\"><x:ClientData ObjectType=\"" +
           kind + "\"><x:Anchor/><x:SizeWithCells/></x:ClientData></v:shape>";
  };
  const std::string vml =
      VmlHead + "<v:shapetype id=\"_x0000_t201\" o:spt=\"201\"/>" +
      control("Button", "margin-left:150pt;margin-top:30pt;width:96pt;height:22.5pt;z-index:1;") +
      control("Checkbox", "margin-left:0;margin-top:61.5pt;width:48pt;height:15pt") +
      control("Spin", "margin-left:10pt;z-index:3") +
      NoteShape("_x0000_s1025", 0, 0, "", "", "margin-left:3pt;margin-top:3pt;width:30pt;height:30pt") +
      NoteShape("_x0000_s1026", 1, 1, "", "", "margin-left:3pt;margin-top:3pt;width:0pt;height:0pt") +
      "<v:line id=\"Stroke\" from=\"0,0\" to=\"10,10\"/></xml>";
  const std::string comments =
      Comments("<author>T</author>", "<comment ref=\"A1\" authorId=\"0\"><text><t>one</t></text></comment>"
                                     "<comment ref=\"B2\" authorId=\"0\"><text><t>two</t></text></comment>");
  const TMiniPackage p = WithWideColumnB(Package(comments, vml));
  std::vector<std::u16string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  TLoaded l(p);
  capture.Stop();
  // Cells from 0 and offsets in pixels.
  const auto seen = [](const TClientAnchor& a) {
    return std::vector<int32_t>({a.FCol1, XlsxVml::DxToPix(nullptr, a.FCol1, a.FDx1), a.FRow1,
                                 XlsxVml::DyToPix(nullptr, a.FRow1, a.FDy1), a.FCol2,
                                 XlsxVml::DxToPix(nullptr, a.FCol2, a.FDx2), a.FRow2,
                                 XlsxVml::DyToPix(nullptr, a.FRow2, a.FDy2)});
  };
  ASSERT_TRUE(l.Sheet().Notes->Drawing);
  const auto& objects = l.Sheet().Notes->Drawing->LegacyObjects();
  ASSERT_EQ(objects.size(), 2u);
  // 200 by 40 pixels from the corner: 12 into column C (B ends at 188),
  // row 3; 128 by 30 pixels large, the corner 12 into column E, 10 into row 4.
  EXPECT_EQ(objects[0]->FShapeOptions->Get_ObjectType(), TObjectType::Button);
  EXPECT_EQ(seen(objects[0]->FAnchor), std::vector<int32_t>({2, 12, 2, 0, 4, 12, 3, 10}));
  EXPECT_EQ(objects[0]->FAnchor.FAnchorType, TZozAnchorType::MoveAndDontResize);
  // Its edges on a column's line and 2 pixels into rows 5 and 6.
  EXPECT_EQ(objects[1]->FShapeOptions->Get_ObjectType(), TObjectType::CheckBox);
  EXPECT_EQ(seen(objects[1]->FAnchor), std::vector<int32_t>({0, 0, 4, 2, 1, 0, 5, 2}));
  // Both notes in the standard box, from the column after theirs and the
  // row above (none above row 1).
  for (const auto& [row, col] : {std::pair(0, 0), std::pair(1, 1)}) {
    ASSERT_TRUE(l.Note(row, col) && l.Note(row, col)->Box) << row;
    const TClientAnchor standard = l.Note(row, col)->GetAnchor(row, col);
    EXPECT_EQ(std::vector<int32_t>({standard.FCol1, standard.FRow1}), std::vector<int32_t>({col + 1, 0})) << row;
  }
  EXPECT_TRUE(Said(traced, u"A legacy shape of kind \"Spin\" of /xl/drawings/vmlDrawing1.vml has no place"));
  EXPECT_TRUE(Said(traced, u"A legacy drawing element \"line\" (\"Stroke\") of /xl/drawings/vmlDrawing1.vml"));
}

// A scroll bar's Horiz entry lays the bar down when it is bare or says
// true, not when it says false; its text goes with the shape as read, and
// so does a list's stated selection kind although it is the default.
TEST(XlsxVmlReader, ClientDataEntriesReadAsTheirWordsSay) {
  struct TCase {
    const char* Entry;
    bool Horizontal;
    const char16_t* Kept;
  } cases[] = {
      {"<x:Horiz/>", true, u""},          {"<x:Horiz>t</x:Horiz>", true, u"t"},
      {"<x:Horiz>True</x:Horiz>", true, u"True"}, {"<x:Horiz>f</x:Horiz>", false, u"f"},
      {"<x:Horiz>False</x:Horiz>", false, u"False"}, {"", false, u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entry);
    const std::string vml =
        VmlHead +
        "<v:shape id=\"_x0000_s1025\"><x:ClientData ObjectType=\"Scroll\"><x:Anchor>1, 0, 0, 0, 2, 0, 2, 0"
        "</x:Anchor><x:Max>9</x:Max>" + c.Entry + "</x:ClientData></v:shape>"
        "<v:shape id=\"_x0000_s1026\"><x:ClientData ObjectType=\"List\"><x:Anchor>1, 0, 3, 0, 2, 0, 5, 0"
        "</x:Anchor><x:SelType>Single</x:SelType></x:ClientData></v:shape></xml>";
    TLoaded l(Package("", vml));
    ASSERT_TRUE(l.Sheet().Notes->Drawing);
    const auto& objects = l.Sheet().Notes->Drawing->LegacyObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->FSpinProperties.IsHorizontal, c.Horizontal);
    const auto* bar = dynamic_cast<TShapeProperties*>(objects[0]->FShapeOptions.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->LegacyKept.Control().HorizText, c.Kept);
    EXPECT_FALSE(bar->LegacyKept.StatesSelType);
    const auto* list = dynamic_cast<TShapeProperties*>(objects[1]->FShapeOptions.get());
    ASSERT_TRUE(list && objects[1]->FComboBoxProperties);
    EXPECT_EQ(objects[1]->FComboBoxProperties->FSelectionType, TListBoxSelectionType::Single);
    EXPECT_TRUE(list->LegacyKept.StatesSelType);
  }
}

TEST(XlsxVmlReader, HeaderAndFooterPictures) {
  auto shape = [](const std::string& id, const std::string& style) {
    return "<v:shape id=\"" + id + "\" style=\"" + style + "\"><v:imagedata o:relid=\"rI\" o:title=\"pic\" "
           "croptop=\"0.25\" gain=\"x\"/></v:shape>";
  };
  const std::string hf = VmlHead + shape("CHFIRST", "width:96pt;height:1in") + shape("RFEVEN", "") +
                         shape("lh", "") + shape("LHODD", "") + shape("L", "") + "</xml>";
  std::vector<std::u16string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  TLoaded l(Package("", "", hf));
  capture.Stop();
  // The three shapes naming no section or kind of page are left out, each
  // with its entry.
  EXPECT_TRUE(
      Said(traced, u"(\"lh\") of the header and footer drawing /xl/drawings/vmlDrawing2.vml names no section"));
  EXPECT_TRUE(
      Said(traced, u"(\"LHODD\") of the header and footer drawing /xl/drawings/vmlDrawing2.vml names no kind"));
  EXPECT_TRUE(Said(traced, u"(\"L\") of the header and footer drawing /xl/drawings/vmlDrawing2.vml names no section"));
  ASSERT_TRUE(l.Sheet().Notes->HeaderImages);
  const auto& pictures = l.Sheet().Notes->HeaderImages->HeaderOrFooterPictures();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].Pos, THeaderAndFooterPos::HeaderCenter);
  EXPECT_EQ(pictures[0].Kind, THeaderAndFooterKind::FirstPage);
  EXPECT_EQ(pictures[0].Properties->Get_Anchor().Width, 128);
  EXPECT_EQ(pictures[0].Properties->Get_Anchor().Height, 96);
  EXPECT_EQ(pictures[0].Properties->FCropArea.CropFromTop, 16384);
  EXPECT_EQ(pictures[0].Properties->FContrast, 65536);
  EXPECT_EQ(pictures[0].Properties->FFileName, u"pic");
  EXPECT_EQ(pictures[1].Pos, THeaderAndFooterPos::FooterRight);
  EXPECT_EQ(pictures[1].Kind, THeaderAndFooterKind::EvenPages);
  EXPECT_TRUE(pictures[1].Properties->Get_Anchor().IsNull());
}

// The control table a sheet part's "controls" element gives, read with the
// control-property parts it points to.
std::map<int32_t, std::unique_ptr<TControlDefinition>> ReadControlsOf(const std::string& controls,
                                                                      const std::string& ctrlProp) {
  TMiniPackage p = Package("", "");
  auto& sheet = p.Parts["xl/worksheets/sheet1.xml"].second;
  sheet.replace(sheet.find("</worksheet>"), 0, controls);
  p.Parts["xl/ctrlProps/ctrlProp1.xml"] = {"application/vnd.ms-excel.controlproperties+xml", ctrlProp};
  auto& rels = p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"];
  rels.replace(rels.find("</Relationships>"), 0,
               "<Relationship Id=\"rP\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/ctrlProp\" Target=\"../ctrlProps/ctrlProp1.xml\"/>");
  const std::vector<uint8_t> bytes = p.Bytes();
  auto stream = TMemoryStream_Create(bytes);
  bool strict = false, macro = false, tmpl = false;
  TOpenXmlReader r(*stream, false, u"c.xlsx", {}, false, true, strict);
  r.SelectWorkbook(macro, tmpl);
  r.SelectSheet(u"rId1");
  TWorkbookGlobals globals(nullptr);
  testing_support::TCellsOnlySheet s(&globals);
  TXlsxRecordLoader loader(r, TXlsxLoadSettings{}, nullptr);
  std::map<int32_t, std::unique_ptr<TControlDefinition>> table;
  while (r.NextTag())
    if (!r.AtEndElement() && r.RecordName() == u"controls") {
      loader.ReadControls(s, table);
      break;
    }
  return table;
}

TEST(XlsxControlsReader, EntriesAndTheirControlProperties) {
  const std::string ns = "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
  const auto table = ReadControlsOf(
      "<controls><control shapeId=\"1025\" r:id=\"rP\" name=\"Check Box 1\"><controlPr defaultSize=\"0\" "
      "linkedCell=\"$C$3\"/></control><control name=\"no id\"/>"
      "<control shapeId=\"1026\" name=\"first\"/><control shapeId=\"1026\" name=\"second\"><controlPr cf=\"\"/>"
      "</control></controls>",
      "<formControlPr " + ns + " objectType=\"CheckBox\" checked=\"Checked\" fmlaTxbx=\"$D$4\" "
      "fmlaLink=\"$B$2\"/>");
  ASSERT_EQ(table.size(), 2u);
  const TControlDefinition& box = *table.at(1025);
  EXPECT_TRUE(box.IsControl);
  EXPECT_EQ(box.Name, u"Check Box 1");
  ASSERT_TRUE(box.FormControlProps);
  EXPECT_EQ(box.FormControlProps->ObjectType, TObjectType::CheckBox);
  EXPECT_EQ(box.FormControlProps->Checked, 1);
  EXPECT_EQ(box.FormControlProps->LinkedCell, u"$B$2");
  EXPECT_EQ(box.FormControlProps->SpinIncr, 1);
  EXPECT_EQ(box.FormControlProps->SpinVal, -1);
  ASSERT_TRUE(box.ControlProps);
  EXPECT_FALSE(box.ControlProps->FDefaultSize);
  EXPECT_EQ(box.ControlProps->LinkedCell, u"$C$3");
  EXPECT_EQ(box.ControlProps->CF, u"pict");
  // A later entry with the same shape id takes the place of the earlier.
  EXPECT_EQ(table.at(1026)->Name, u"second");
  EXPECT_EQ(table.at(1026)->ControlProps->CF, u"pict");
}

TEST(XlsxVmlValues, LengthsBooleansAndSelections) {
  struct Case {
    const char16_t* Text;
    int64_t Emu, Pix;
  };
  for (const Case& c : {Case{u"1pt", 12700, 1}, Case{u"0.75pt", 9525, 1}, Case{u"2px", 19050, 2},
                        Case{u"1.5", 0, 0}, Case{u"12emu", 0, 0}, Case{u"1in", 914400, 96}, Case{u"10pt", 127000, 13},
                        Case{u"1pc", 152400, 16}, Case{u"2.54cm", 914400, 96}, Case{u"", 0, 0}, Case{u"xpt", 0, 0}}) {
    EXPECT_EQ(TXlsxRecordLoader::GetLegacyMeasureInEMU(c.Text), c.Emu) << platform::Utf16ToUtf8(c.Text);
    EXPECT_EQ(TXlsxRecordLoader::GetLegacyMeasureInPix(c.Text), c.Pix) << platform::Utf16ToUtf8(c.Text);
  }
  EXPECT_EQ(TXlsxRecordLoader::GetLong(1e300), INT64_MAX);
  EXPECT_EQ(TXlsxRecordLoader::GetLong(-1e300), INT64_MIN);
  for (const char16_t* t : {u"TRUE", u"1", u"yes", u""}) EXPECT_FALSE(TXlsxRecordLoader::GetLegacyBoolean(t));
  for (const char16_t* t : {u"t", u"T", u"true", u"True"}) EXPECT_TRUE(TXlsxRecordLoader::GetLegacyBoolean(t));
  EXPECT_EQ(TXlsxRecordLoader::GetMultiSel(u"2,4"), (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(TXlsxRecordLoader::GetMultiSel(u"0,-3,x").empty());
  EXPECT_TRUE(TXlsxRecordLoader::GetMultiSel(u"").empty());
  EXPECT_EQ(TXlsxRecordLoader::GetLegacyShapeTypeId(UString(u"#") + u'\0' + u"t202"), 202);
  EXPECT_EQ(TXlsxRecordLoader::GetLegacyShapeTypeId(u"#t202"), -1);
  EXPECT_EQ(TXlsxRecordLoader::GetChecked(u"Mixed"), 2);
  EXPECT_EQ(TXlsxRecordLoader::GetChecked(u"checked"), -1);
  EXPECT_EQ(TXlsxRecordLoader::GetFormControlPrObjectType(u"Checkbox"), TObjectType::Undefined);
  EXPECT_EQ(TXlsxRecordLoader::GetFormControlPrObjectType(u"CheckBox"), TObjectType::CheckBox);
  double d = 0;
  EXPECT_TRUE(TXlsxRecordLoader::ReadLegacyDouble(u"32768f", d));
  EXPECT_EQ(d, 0.5);
  EXPECT_TRUE(TXlsxRecordLoader::ReadLegacyDouble(u" 50% ", d));
  EXPECT_EQ(d, 0.5);
  EXPECT_FALSE(TXlsxRecordLoader::ReadLegacyDouble(u"  ", d));
}

} }  // namespace
}  // namespace dedodiv
