// Drawing parts read into a sheet's drawing and written back from its
// records: the anchor kinds and their markers, editAs, groups with their
// child space, which objects are written and which wrapped, graphic
// frames, and the drawing parts of real files.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string kNs =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

std::string Marker(const char* name, int col, long colOff, int row, long rowOff) {
  return std::string("<xdr:") + name + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
         std::to_string(colOff) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
         std::to_string(rowOff) + "</xdr:rowOff></xdr:" + name + ">";
}

std::string Shape(int id, const std::string& name) {
  return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p>"
         "<a:r><a:t>" + name + "</a:t></a:r></a:p></xdr:txBody></xdr:sp>";
}

std::string Part(const std::string& inner) {
  return "<?xml version=\"1.0\"?><xdr:wsDr " + kNs + ">" + inner + "</xdr:wsDr>";
}

struct TDrawingSheet {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawingSheet() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
  }
  TDrawing& Drawing() { return *Sheet->Notes->Drawing; }

  void Read(const std::string& xml) {
    TMemoryStream stream;
    StreamWriteAll(stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    TOpenXmlReader r(stream, false);
    TXlsxDrawingLoader loader(r, &Xls);
    loader.Workbook = &Xls;
    loader.ReadDrawingRoots(*Sheet, 0, nullptr, nullptr, nullptr);
  }

  std::string Write() {
    TMemoryStream stream;
    TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(false));
    w.CreatePart(stream, false);
    TXlsxDrawingWriter writer(w);
    writer.xls = &Xls;
    TWorkbookPrintGlobals print(Xls.Workbook().Globals());
    writer.Print = &print;
    writer.WriteDrawingDocument(*Sheet, 1);
    w.Flush();
    std::string x(stream.Data().begin(), stream.Data().end());
    for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
    for (size_t i; (i = x.find(" />")) != std::string::npos;) x.replace(i, 3, "/>");
    return x;
  }

  TClientAnchor AnchorOf(int32_t index) {
    TEscherOPTRecord* opt = Drawing().GetOPT(index);
    if (!opt) return TClientAnchor::Null();
    std::optional<std::array<int64_t, 4>> bounds;
    return opt->GetAnchor(bounds);
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

// Each anchor alone in a part; the 0-based anchor the object keeps.
TEST(DrawingPart, AnchorsReadIntoTheSheet) {
  struct TCase {
    const char* What;
    std::string Anchor;
    bool Placed;
    TCellAnchorType Kind;
    TZozAnchorType Type;
    int32_t Row1, Col1, Row2, Col2;
  };
  const std::string box = Shape(2, "Box") + "<xdr:clientData/>";
  const TCase cases[] = {
      {"two cells, moved and sized", "<xdr:twoCellAnchor>" + Marker("from", 1, 0, 2, 0) + Marker("to", 3, 0, 5, 0) +
                                         box + "</xdr:twoCellAnchor>",
       true, TCellAnchorType::TwoCell, TZozAnchorType::MoveAndResize, 2, 1, 5, 3},
      {"editAs oneCell", "<xdr:twoCellAnchor editAs=\"oneCell\">" + Marker("from", 1, 0, 1, 0) +
                             Marker("to", 3, 0, 4, 0) + box + "</xdr:twoCellAnchor>",
       true, TCellAnchorType::TwoCell, TZozAnchorType::MoveAndDontResize, 1, 1, 4, 3},
      {"editAs absolute", "<xdr:twoCellAnchor editAs=\"absolute\">" + Marker("from", 0, 0, 0, 0) +
                              Marker("to", 2, 0, 2, 0) + box + "</xdr:twoCellAnchor>",
       true, TCellAnchorType::TwoCell, TZozAnchorType::DontMoveAndDontResize, 0, 0, 2, 2},
      {"one cell, editAs ignored and to skipped",
       "<xdr:oneCellAnchor editAs=\"absolute\">" + Marker("from", 2, 0, 3, 0) + Marker("to", 9, 0, 9, 0) +
           "<xdr:ext cx=\"609600\" cy=\"190500\"/>" + box + "</xdr:oneCellAnchor>",
       true, TCellAnchorType::OneCell, TZozAnchorType::MoveAndDontResize, 3, 2, 4, 3},
      {"absolute at pixel 96", "<xdr:absoluteAnchor><xdr:pos x=\"914400\" y=\"0\"/><xdr:ext cx=\"609600\" "
                               "cy=\"190500\"/>" + box + "</xdr:absoluteAnchor>",
       true, TCellAnchorType::Absolute, TZozAnchorType::DontMoveAndDontResize, 0, 1, 1, 2},
      {"one cell without width", "<xdr:oneCellAnchor>" + Marker("from", 1, 0, 1, 0) +
                                     "<xdr:ext cx=\"0\" cy=\"190500\"/>" + box + "</xdr:oneCellAnchor>",
       false, {}, {}, 0, 0, 0, 0},
      {"to without row", "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1"
                         "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0"
                         "</xdr:colOff><xdr:rowOff>0</xdr:rowOff></xdr:to>" + box + "</xdr:twoCellAnchor>",
       false, {}, {}, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TDrawingSheet s;
    s.Read(Part(c.Anchor));
    if (!c.Placed) {
      EXPECT_EQ(s.Drawing().Get_ObjectCount(), 0) << "no anchor was set";
      continue;
    }
    ASSERT_EQ(s.Drawing().Get_ObjectCount(), 1);
    const TClientAnchor a = s.AnchorOf(0);
    EXPECT_EQ(a.CellAnchorType, c.Kind);
    EXPECT_EQ(a.FAnchorType, c.Type);
    EXPECT_EQ(a.FRow1, c.Row1);
    EXPECT_EQ(a.FCol1, c.Col1);
    // The far corner of the other kinds comes from their extent.
    if (c.Kind != TCellAnchorType::TwoCell) continue;
    EXPECT_EQ(a.FRow2, c.Row2);
    EXPECT_EQ(a.FCol2, c.Col2);
  }
}

TEST(DrawingPart, AbsolutePositionKeepsItsRemainderAsOffset) {
  TDrawingSheet s;
  s.Read(Part("<xdr:absoluteAnchor editAs=\"oneCell\"><xdr:pos x=\"914400\" y=\"0\"/><xdr:ext cx=\"609600\" "
              "cy=\"190500\"/>" + Shape(2, "Box") + "<xdr:clientData/></xdr:absoluteAnchor>"));
  // Pixel 96 lies in the second column (the default width is under 96
  // pixels); the first column's width and the offset make 96 again.
  const TClientAnchor a = s.AnchorOf(0);
  EXPECT_EQ(a.FCol1, 1);
  TDrawingSheetSizes sizes(&s.Xls, *s.Sheet);
  const TClientAnchor oneBased = a.Inc();
  EXPECT_NEAR(TClientAnchor::Cw(sizes, 1) + oneBased.Dx1Pix(&sizes), 96.0, 1.0);
  EXPECT_EQ(a.FAnchorType, TZozAnchorType::DontMoveAndDontResize);
  // Written back at the same place, as near as the anchor's 1024ths of a
  // column take it.
  const std::string out = s.Write();
  EXPECT_EQ(out.find("editAs"), std::string::npos);
  const size_t x = out.find("<xdr:pos x=\"");
  ASSERT_NE(x, std::string::npos) << out;
  EXPECT_NEAR(std::stod(out.substr(x + 12)), 914400.0, 9525.0) << out;
  EXPECT_NE(out.find("\" y=\"0\"/><xdr:ext cx=\""), std::string::npos) << out;
}

TEST(DrawingPart, AnchorsWrittenBack) {
  TDrawingSheet s;
  s.Read(Part("<xdr:twoCellAnchor editAs=\"oneCell\">" + Marker("from", 0, 0, 0, 0) + Marker("to", 3, 0, 4, 0) +
              Shape(2, "First") + "<xdr:clientData fLocksWithSheet=\"0\"/></xdr:twoCellAnchor>" +
              "<xdr:twoCellAnchor>" + Marker("from", 1, 0, 2, 0) + Marker("to", 3, 0, 5, 0) + Shape(3, "Second") +
              "<xdr:clientData fPrintsWithSheet=\"0\"/></xdr:twoCellAnchor>" + "<xdr:oneCellAnchor>" +
              Marker("from", 2, 0, 3, 0) + "<xdr:ext cx=\"609600\" cy=\"190500\"/>" + Shape(4, "Third") +
              "<xdr:clientData/></xdr:oneCellAnchor>"));
  ASSERT_EQ(s.Drawing().Get_ObjectCount(), 3);
  const std::string out = s.Write();
  // In drawing order, one anchor each; the first keeps editAs, the
  // default writes none; row and column 1 are written as 0.
  const size_t first = out.find("First"), second = out.find("Second"), third = out.find("Third");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_EQ(Count(out, "<xdr:twoCellAnchor editAs=\"oneCell\">"), 1u) << out;
  EXPECT_EQ(Count(out, "<xdr:twoCellAnchor>"), 1u) << out;
  EXPECT_EQ(Count(out, "<xdr:oneCellAnchor>"), 1u) << out;
  EXPECT_NE(out.find("<xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
                     "<xdr:rowOff>0</xdr:rowOff></xdr:from>"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>5</xdr:row>"), std::string::npos);
  EXPECT_NE(out.find("cy=\"190500\"/>"), std::string::npos) << out;
  EXPECT_NE(out.find("<xdr:clientData fLocksWithSheet=\"0\"/>"), std::string::npos) << out;
  EXPECT_NE(out.find("<xdr:clientData fPrintsWithSheet=\"0\"/>"), std::string::npos) << out;
  // The texts stay with their shapes.
  EXPECT_NE(out.find("<a:t>Second</a:t>"), std::string::npos) << out;

  // Read again, the copy holds the same anchors.
  TDrawingSheet again;
  again.Read(out);
  ASSERT_EQ(again.Drawing().Get_ObjectCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const TClientAnchor a = s.AnchorOf(i), b = again.AnchorOf(i);
    EXPECT_EQ(a.FRow1, b.FRow1);
    EXPECT_EQ(a.FCol1, b.FCol1);
    EXPECT_EQ(a.FRow2, b.FRow2);
    EXPECT_EQ(a.FCol2, b.FCol2);
    EXPECT_EQ(a.FAnchorType, b.FAnchorType);
    EXPECT_EQ(a.CellAnchorType, b.CellAnchorType);
  }
}

// How an anchor moves with its cells goes back in the words it was read
// with: "twoCell", the default, stated or not, and the other kinds.
TEST(DrawingPart, EditAsGoesBackAsStated) {
  const struct {
    const char* Stated;
    const char* Written;
  } cases[] = {
      {" editAs=\"twoCell\"", "<xdr:twoCellAnchor editAs=\"twoCell\">"},
      {"", "<xdr:twoCellAnchor>"},
      {" editAs=\"oneCell\"", "<xdr:twoCellAnchor editAs=\"oneCell\">"},
      {" editAs=\"absolute\"", "<xdr:twoCellAnchor editAs=\"absolute\">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stated);
    TDrawingSheet s;
    s.Read(Part(std::string("<xdr:twoCellAnchor") + c.Stated + ">" + Marker("from", 1, 0, 1, 0) +
                Marker("to", 4, 384810, 3, 156210) + Shape(2, "Box") + "<xdr:clientData/></xdr:twoCellAnchor>"));
    ASSERT_EQ(s.Drawing().Get_ObjectCount(), 1);
    const std::string out = s.Write();
    EXPECT_EQ(Count(out, c.Written), 1u) << out;
    EXPECT_EQ(Count(out, "<xdr:twoCellAnchor"), 1u) << out;
    EXPECT_NE(out.find(Marker("to", 4, 384810, 3, 156210)), std::string::npos) << out;
  }
}

TEST(DrawingPart, GroupWritesItsOwnSpaceAsOffsetAndChildSpace) {
  TDrawingSheet s;
  s.Read(Part("<xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) + Marker("to", 6, 0, 8, 0) +
              "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"4\" name=\"Pair\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
              "<xdr:grpSpPr><a:xfrm><a:off x=\"100\" y=\"200\"/><a:ext cx=\"3000\" cy=\"4000\"/>"
              "<a:chOff x=\"100\" y=\"200\"/><a:chExt cx=\"3000\" cy=\"4000\"/></a:xfrm></xdr:grpSpPr>" +
              "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Left\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm>"
              "<a:off x=\"100\" y=\"200\"/><a:ext cx=\"1000\" cy=\"4000\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
              "</xdr:spPr></xdr:sp>" +
              "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"3\" name=\"Right\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm>"
              "<a:off x=\"2100\" y=\"200\"/><a:ext cx=\"1000\" cy=\"4000\"/></a:xfrm><a:prstGeom prst=\"ellipse\"/>"
              "</xdr:spPr></xdr:sp></xdr:grpSp><xdr:clientData/></xdr:twoCellAnchor>"));
  ASSERT_EQ(s.Drawing().Get_ObjectCount(), 1);
  const std::string out = s.Write();
  // The group's place on the sheet (its anchor in EMU), and its own space.
  EXPECT_NE(out.find("<xdr:grpSpPr><a:xfrm><a:off x=\"761814\" y=\"161925\"/><a:ext cx=\"3809070\" cy=\"1133475\"/>"
                     "<a:chOff x=\"100\" y=\"200\"/><a:chExt cx=\"3000\" cy=\"4000\"/></a:xfrm></xdr:grpSpPr>"),
            std::string::npos)
      << out;
  // Each member's offset is its place in the group's space.
  EXPECT_NE(out.find("<a:off x=\"100\" y=\"200\"/><a:ext cx=\"1000\" cy=\"4000\"/>"), std::string::npos) << out;
  EXPECT_NE(out.find("<a:off x=\"2100\" y=\"200\"/><a:ext cx=\"1000\" cy=\"4000\"/>"), std::string::npos) << out;
  EXPECT_NE(out.find("prst=\"ellipse\""), std::string::npos) << out;
  EXPECT_EQ(Count(out, "<xdr:sp>") + Count(out, "<xdr:sp "), 2u) << out;
  // Members get no client data of their own.
  EXPECT_EQ(Count(out, "<xdr:clientData"), 1u) << out;
}

TEST(DrawingPart, WhichObjectsAreSaved) {
  int32_t id = 0;
  const std::unique_ptr<ZUzObj> checkBox = ZUzObj::CreateEmptyCheckbox(id, nullptr);
  const std::unique_ptr<ZUzObj> shape = ZUzObj::CreateEmptyShape(id, nullptr, false);
  const std::unique_ptr<ZUzObj> group = ZUzObj::CreateEmptyGroup(id, nullptr, false);
  const std::unique_ptr<ZUzObj> note = ZUzObj::CreateEmptyNote(id, nullptr, false);
  struct TCase {
    const char* What;
    const ZUzObj* Obj;
    TSheetType Sheet;
    bool Strict;
    bool Saved;
  };
  const TCase cases[] = {
      {"no client data", nullptr, TSheetType::Worksheet, false, false},
      {"check box on a worksheet", checkBox.get(), TSheetType::Worksheet, false, true},
      {"check box on a dialog sheet", checkBox.get(), TSheetType::Dialog, false, false},
      {"shape on a chart sheet", shape.get(), TSheetType::Chart, false, true},
      {"shape on a macro sheet", shape.get(), TSheetType::Macro, false, false},
      {"group anywhere", group.get(), TSheetType::Dialog, false, true},
      {"comment, transitional", note.get(), TSheetType::Worksheet, false, false},
      {"comment, strict", note.get(), TSheetType::Worksheet, true, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TXlsxDrawingWriter::DrawingMustBeSaved(c.Sheet, c.Obj, nullptr, c.Strict), c.Saved) << c.What;
}

TEST(DrawingPart, FormControlStandsInAnA14ChoiceWithEmptyFallback) {
  TDrawingSheet s;
  TEscherClientDataRecord* record = nullptr;
  s.Drawing().AddCheckbox(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 2, 0, 3, 0),
                          TRichString(u"Agree"), TCheckboxState::Checked, &s.Xls, s.Sheet, nullptr, nullptr, nullptr,
                          record);
  ASSERT_EQ(s.Drawing().Get_ObjectCount(), 1);
  const std::string out = s.Write();
  const size_t choice = out.find("<mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
                                 "Requires=\"a14\"><xdr:twoCellAnchor>");
  ASSERT_NE(choice, std::string::npos) << out;
  EXPECT_NE(out.find("</xdr:twoCellAnchor></mc:Choice><mc:Fallback/></mc:AlternateContent>"), std::string::npos)
      << out;
}

// A slicer frame stands in a choice that the file's flavour of slicer
// requires, the shape that stands for it in the fallback.
TEST(DrawingPart, SlicerFramesKeepTheirXmlAndTheirChoice) {
  struct TCase {
    const char* Prefix;
    const char* Namespace;
  };
  const TCase cases[] = {{"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
                         {"sle15", "http://schemas.microsoft.com/office/drawing/2012/slicer"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Prefix);
    const std::string choice = std::string("<mc:Choice xmlns:") + c.Prefix + "=\"" + c.Namespace + "\" Requires=\"" +
                               c.Prefix + "\">";
    TDrawingSheet s;
    s.Read(Part("<mc:AlternateContent>" + choice + "<xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) +
                Marker("to", 4, 0, 9, 0) +
                "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Region\"/>"
                "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" "
                "cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
                "uri=\"http://schemas.microsoft.com/office/drawing/2010/slicer\"><sle:slicer "
                "xmlns:sle=\"http://schemas.microsoft.com/office/drawing/2010/slicer\" name=\"Region\"/>"
                "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></mc:Choice>"
                "<mc:Fallback/></mc:AlternateContent>"));
    ASSERT_EQ(s.Drawing().Get_ObjectCount(), 1);
    const std::string out = s.Write();
    const size_t at = out.find(choice + "<xdr:graphicFrame");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find("uri=\"http://schemas.microsoft.com/office/drawing/2010/slicer\"><sle:slicer", at), std::string::npos)
        << out;
    EXPECT_NE(out.find("name=\"Region\"/></a:graphicData>", at), std::string::npos) << out;
    EXPECT_NE(out.find("<mc:Fallback><xdr:sp", at), std::string::npos) << out;
  }
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// What a part holds that no object takes is noted with the sheet's drawing
// kept as read (which then goes back as read while the objects do not
// change), naming what it was; a part the objects take whole notes
// nothing.
TEST(DrawingPart, WhatNoObjectTakesIsNoted) {
  const std::string cells = Marker("from", 1, 0, 1, 0) + Marker("to", 4, 0, 6, 0);
  auto twoCell = [&](const std::string& inner) {
    return "<xdr:twoCellAnchor>" + cells + inner + "<xdr:clientData/></xdr:twoCellAnchor>";
  };
  auto group = [](int id, const std::string& name, const std::string& members) {
    return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>" + members + "</xdr:grpSp>";
  };
  auto frame = [](const std::string& uri, const std::string& content) {
    return "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"7\" name=\"Grid\"/>"
           "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" "
           "cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData uri=\"" + uri + "\">" + content +
           "</a:graphicData></a:graphic></xdr:graphicFrame>";
  };
  const std::string ink = "<xdr:contentPart r:id=\"rId4\"/>";
  const std::string unknownChoice =
      "<mc:AlternateContent xmlns:zz=\"urn:example:zz\"><mc:Choice Requires=\"zz\">" + twoCell(Shape(9, "Hidden")) +
      "</mc:Choice></mc:AlternateContent>";
  struct TCase {
    const char* What;
    std::string Inner;
    // Each must stand in one note; none for a part whose objects take all.
    std::vector<std::string> Noted;
  };
  const TCase cases[] = {
      {"shapes, a group and a form control's choice", twoCell(Shape(2, "Box")) +
           twoCell(group(3, "Pair", Shape(4, "Left") + Shape(5, "Right"))) +
           "<mc:AlternateContent><mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
           "Requires=\"a14\">" + twoCell(Shape(6, "Chosen")) + "</mc:Choice><mc:Fallback/></mc:AlternateContent>",
       {}},
      {"an element of no anchor kind", "<xdr:ribbon/>" + twoCell(Shape(2, "Box")), {"an element \"ribbon\""}},
      {"a choice of no namespace this reader takes", unknownChoice,
       {"1 alternate-content block(s) with no branch this reader takes (one requires \"zz\")"}},
      {"an anchor of nothing", twoCell(""), {"an anchor holding no object"}},
      {"a shape its anchor gives no place",
       "<xdr:oneCellAnchor>" + Marker("from", 1, 0, 1, 0) + "<xdr:ext cx=\"0\" cy=\"190500\"/>" + Shape(2, "Flat") +
           "<xdr:clientData/></xdr:oneCellAnchor>",
       {"the object \"sp\" named \"Flat\" (id 2), which its anchor gives no place"}},
      {"an ink part of an anchor", twoCell(Shape(2, "Box") + ink), {"an element \"contentPart\" of an anchor"}},
      {"a second object of one anchor", twoCell(Shape(2, "First") + Shape(3, "Second")),
       {"a second object \"sp\" of one anchor"}},
      {"an ink part of a group", twoCell(group(3, "Inked", Shape(4, "Kept") + ink)),
       {"an element \"contentPart\" of the object \"grpSp\" named \"Inked\" (id 3)"}},
      {"a group of nothing in a group", twoCell(group(3, "Outer", Shape(4, "Kept") + group(5, "Empty", ""))),
       {"the object \"grpSp\" named \"Empty\" (id 5), a group holding no object"}},
      {"a group of nothing", twoCell(group(3, "Empty", "")), {"the object \"grpSp\" named \"Empty\" (id 3)"}},
      {"a frame of a table", twoCell(frame("http://schemas.openxmlformats.org/drawingml/2006/table",
                                           "<a:tbl><a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid></a:tbl>")),
       {"the content (of the kind \"http://schemas.openxmlformats.org/drawingml/2006/table\") of the object "
        "\"graphicFrame\" named \"Grid\" (id 7)"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TDrawingSheet s;
    s.Sheet->KeptDrawings = std::make_unique<TKeptDrawingList>();
    s.Read(Part(c.Inner));
    const TKeptDrawingList& kept = *s.Sheet->KeptDrawings;
    std::string notes;
    for (const UString& n : kept.LeftOutByLoad) notes += Narrow(n) + "\n";
    EXPECT_EQ(kept.HasLeftOutByLoad(), !c.Noted.empty()) << notes;
    for (const std::string& what : c.Noted) EXPECT_NE(notes.find(what), std::string::npos) << what << "\n" << notes;
  }
}

// A picture whose relationship leads to no bytes stands as an empty
// picture; the trace says so, and the drawing is not kept as read for it (a
// copy would name a part that is not there, which readers refuse).
TEST(DrawingPart, APictureWithoutBytesIsTraced) {
  TDrawingSheet s;
  s.Sheet->KeptDrawings = std::make_unique<TKeptDrawingList>();
  const std::vector<std::u16string> traced = ::testing_support::TracedMessages([&] {
    s.Read(Part("<xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) + Marker("to", 4, 0, 6, 0) +
                "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"8\" name=\"Logo\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
                "<a:blip r:embed=\"rId99\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr/></xdr:pic>"
                "<xdr:clientData/></xdr:twoCellAnchor>"));
  });
  EXPECT_EQ(s.Drawing().Get_ObjectCount(), 1);
  EXPECT_FALSE(s.Sheet->KeptDrawings->HasLeftOutByLoad());
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(Narrow(traced[0]), "The picture (relationship \"rId99\") of the object \"pic\" named \"Logo\" (id 8) leads "
                               "to no bytes: an empty picture stands in its place in the sheet's objects and in a copy.");
}

// Without a drawing kept as read, what no object takes goes to the trace.
TEST(DrawingPart, WhatNoObjectTakesIsTracedWithoutAKeptDrawing) {
  TDrawingSheet s;
  const std::vector<std::u16string> traced = ::testing_support::TracedMessages(
      [&] { s.Read(Part("<xdr:ribbon/><xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) + Marker("to", 4, 0, 6, 0) +
                        Shape(2, "Box") + "<xdr:clientData/></xdr:twoCellAnchor>")); });
  EXPECT_EQ(s.Drawing().Get_ObjectCount(), 1);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(Narrow(traced[0]), "Not read: an element \"ribbon\" of a kind the drawing does not hold (in the drawing "
                               "part); it is left out of the sheet's objects and of a copy.");
}

size_t AnchorCount(const std::string& part) {
  return Count(part, "<xdr:twoCellAnchor") + Count(part, "<xdr:oneCellAnchor") + Count(part, "<xdr:absoluteAnchor");
}

// The drawing parts of the corpus and fixture files without pictures or
// charts (their parts are not at hand here): every anchor comes back, and
// a second round writes the same text.
TEST(DrawingPart, CorpusDrawingPartsRoundTrip) {
  const std::filesystem::path fixtures = std::filesystem::path(MARKVANE_FIXTURES);
  std::vector<std::filesystem::path> files;
  for (const auto& root : {fixtures / ".." / "corpus", fixtures})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
  int32_t parts = 0;
  for (const std::filesystem::path& path : files) {
    TFileStream file(path.string(), TFileMode::OpenRead);
    TZippyReader zip(false);
    if (!zip.TryOpen(file)) continue;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
      const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
      if (info.FileName.rfind(u"xl/drawings/drawing", 0) != 0 || info.FileName.find(u".rels") != UString::npos)
        continue;
      std::vector<uint8_t> bytes;
      try {
        std::unique_ptr<TStream> stream = zip.GetFile(info);
        bytes.resize(size_t(stream->Size()));
        stream->Seek(0, TSeekOrigin::soBeginning);
        if (!bytes.empty()) stream->ReadAll(bytes.data(), int64_t(bytes.size()));
      } catch (const EDedoDivException&) {
        continue;  // a damaged corpus file: the package tests cover it
      }
      const std::string source(bytes.begin(), bytes.end());
      if (source.find(":pic>") != std::string::npos || source.find("graphicFrame") != std::string::npos) continue;
      SCOPED_TRACE(path.filename().string());
      TDrawingSheet s;
      s.Read(source);
      const std::string once = s.Write();
      EXPECT_EQ(AnchorCount(once), AnchorCount(source)) << once;
      TDrawingSheet again;
      again.Read(once);
      EXPECT_EQ(again.Write(), once);
      ++parts;
    }
  }
  EXPECT_GT(parts, 0);
}

// A text box that shows a cell keeps its link through the drawing.
TEST(DrawingPart, TextLinkFollowsTheShape) {
  TDrawingSheet s;
  std::string box = Shape(2, "Linked");
  box.replace(box.find("textlink=\"\""), 11, "textlink=\"$E$1\"");
  s.Read(Part("<xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) + Marker("to", 3, 0, 4, 0) + box +
              "<xdr:clientData/></xdr:twoCellAnchor>"));
  const std::string out = s.Write();
  EXPECT_NE(out.find("textlink=\"$E$1\""), std::string::npos) << out;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  TFileStream file(path.string(), TFileMode::OpenRead);
  std::vector<uint8_t> bytes(size_t(file.Size()));
  if (!bytes.empty()) file.ReadAll(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

std::string PartText(TOpenXmlReader& reader, const UString& uri) {
  UString type;
  const std::vector<uint8_t> data = reader.GetPart(uri, type);
  return std::string(data.begin(), data.end());
}

// Four embedded charts: each frame becomes a chart object of the drawing;
// written again, the frames name chart parts 1 to 4, which follow after
// the drawing with their relationships.
TEST(DrawingPart, EmbeddedChartsGoThroughTheirFrames) {
  const std::vector<uint8_t> bytes =
      FileBytes(std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / "123233_charts.xlsx");
  TMemoryStream input;
  StreamWriteAll(input, bytes.data(), int64_t(bytes.size()));
  input.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader reader(input, false, u"", {}, false, false, strict);
  TDrawingSheet s;
  TXlsxDrawingLoader loader(reader, &s.Xls);
  loader.Workbook = &s.Xls;
  loader.ReadDrawing(u"/xl/drawings/drawing1.xml", *s.Sheet, 0, nullptr, nullptr, nullptr);
  ASSERT_EQ(s.Drawing().Get_ObjectCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    const ZUzObj* obj = s.Drawing().GetOPT(i)->GetObj();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Get_ObjType(), int32_t(TObjectType::Chart));
    EXPECT_TRUE(obj->IsXlsxChart());
    EXPECT_EQ(s.AnchorOf(i).CellAnchorType, TCellAnchorType::OneCell);
  }

  TMemoryStream output;
  {
    TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxDrawingWriter writer(w);
    writer.xls = &s.Xls;
    writer.Workbook = &s.Xls.Workbook();
    writer.WriteDrawing(*s.Sheet, 1, u"/xl/worksheets/sheet1.xml");
    ASSERT_EQ(writer.PendingCharts.size(), 4u);
    EXPECT_EQ(writer.PendingCharts[3].ChartUri, u"/xl/charts/chart4.xml");
    writer.WriteCharts(nullptr);
    w.Finish();
  }
  output.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader written(output, false, u"", {}, false, false, strict);
  const std::string drawing = PartText(written, u"/xl/drawings/drawing1.xml");
  EXPECT_EQ(Count(drawing, "<xdr:graphicFrame"), 4u) << drawing;
  EXPECT_EQ(Count(drawing, "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"), 4u)
      << drawing;
  EXPECT_EQ(Count(drawing, "<c:chart "), 4u) << drawing;
  const std::string rels = PartText(written, u"/xl/drawings/_rels/drawing1.xml.rels");
  for (const char* target : {"chart1.xml", "chart2.xml", "chart3.xml", "chart4.xml"}) {
    EXPECT_NE(rels.find(target), std::string::npos) << rels;
    EXPECT_NE(PartText(written, u"/xl/charts/" + UString(target, target + std::strlen(target))).find("chartSpace"),
              std::string::npos)
        << target;
  }
}

// A chart sheet's drawing holds its chart: read into the sheet's chart,
// written as exactly one absolute anchor with the chart's frame.
TEST(DrawingPart, ChartSheetDrawingHoldsOneAbsoluteAnchor) {
  const std::vector<uint8_t> bytes =
      FileBytes(std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / "WithChartSheet.xlsx");
  TMemoryStream input;
  StreamWriteAll(input, bytes.data(), int64_t(bytes.size()));
  input.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader reader(input, false, u"", {}, false, false, strict);
  DAziZada xls;
  xls.NewFile(1);
  TWorkbookGlobals* globals = &xls.Workbook().Globals();
  TZozChart chartSheet(globals, false, std::make_unique<TChartDef>(globals));
  TXlsxDrawingLoader loader(reader, &xls);
  loader.Workbook = &xls;
  loader.ReadDrawing(u"/xl/drawings/drawing1.xml", chartSheet, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(chartSheet.Chart && chartSheet.Chart->GetXlsxChart());
  EXPECT_EQ(chartSheet.Chart->GetXlsxChart()->ZozChart, &chartSheet);
  EXPECT_EQ(chartSheet.Notes->Drawing->Get_ObjectCount(), 0) << "the chart is the sheet's, not a drawing object";

  TMemoryStream output;
  TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
  TXlsxDrawingWriter writer(w);
  writer.xls = &xls;
  writer.WriteDrawing(chartSheet, 1, UString());
  EXPECT_EQ(writer.PendingCharts.size(), 1u);
  w.Finish();
  output.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader written(output, false, u"", {}, false, false, strict);
  const std::string drawing = PartText(written, u"/xl/drawings/drawing1.xml");
  EXPECT_EQ(AnchorCount(drawing), 1u) << drawing;
  EXPECT_EQ(Count(drawing, "<xdr:absoluteAnchor>"), 1u) << drawing;
  EXPECT_NE(drawing.find("<xdr:xfrm><a:off x=\"0\" y=\"0\" /><a:ext cx=\"0\" cy=\"0\" /></xdr:xfrm>"),
            std::string::npos)
      << drawing;
  EXPECT_NE(drawing.find("<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart"),
            std::string::npos)
      << drawing;
}

// The shape of a comment waiting for its box becomes the box of its note,
// not an object of the drawing.
TEST(DrawingPart, CommentShapeGoesToItsNote) {
  TDrawingSheet s;
  TCommentLocator comments;
  comments.AddComment(2, std::make_unique<TXlsxCommentInfo>(TCellAddress::Create(3, 2), TRichString(u"Well done"),
                                                            u"Teacher"));
  const std::string xml = Part("<xdr:twoCellAnchor>" + Marker("from", 2, 0, 1, 0) + Marker("to", 4, 0, 5, 0) +
                               Shape(2, "Comment box") + "<xdr:clientData/></xdr:twoCellAnchor>" +
                               "<xdr:twoCellAnchor>" + Marker("from", 5, 0, 1, 0) + Marker("to", 7, 0, 5, 0) +
                               Shape(3, "Other") + "<xdr:clientData/></xdr:twoCellAnchor>");
  TMemoryStream stream;
  StreamWriteAll(stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader r(stream, false);
  TXlsxDrawingLoader loader(r, &s.Xls);
  loader.Workbook = &s.Xls;
  loader.ReadDrawingRoots(*s.Sheet, 0, nullptr, &comments, nullptr);
  const TNoteRecord* note = s.Sheet->Notes->GetNote(2, 1);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Author, u"Teacher");
  EXPECT_EQ(note->Text.ToString(), u"Well done");
  ASSERT_TRUE(note->Box);
  EXPECT_EQ(note->Box->FShapeName, u"Comment box");
  ASSERT_EQ(s.Drawing().Get_ObjectCount(), 1);
  EXPECT_EQ(s.Drawing().GetOPT(0)->ShapeName(), u"Other");
}

TEST(DrawingPart, ChartUserShapesReadInFractionsOfTheChart) {
  const std::string xml =
      "<?xml version=\"1.0\"?><c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<cdr:relSizeAnchor><cdr:from><cdr:x>0.25</cdr:x><cdr:y>0.5</cdr:y></cdr:from><cdr:to><cdr:x>0.75</cdr:x>"
      "<cdr:y>1</cdr:y></cdr:to><cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"Note\"/>"
      "<cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr><a:prstGeom prst=\"rect\"/></cdr:spPr></cdr:sp>"
      "</cdr:relSizeAnchor>"
      "<cdr:absSizeAnchor><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.2</cdr:y></cdr:from><cdr:ext cx=\"914400\" "
      "cy=\"457200\"/><cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"3\" name=\"Box\"/><cdr:cNvSpPr/></cdr:nvSpPr>"
      "<cdr:spPr/></cdr:sp><cdr:clientData/></cdr:absSizeAnchor><cdr:unknown/></c:userShapes>";
  TMemoryStream stream;
  StreamWriteAll(stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader r(stream, false);
  TXlsxDrawingLoader loader(r);
  ASSERT_TRUE(r.NextTag());
  TChartShapePropsList list;
  loader.ReadChartUserShapes(nullptr, 0, list);
  ASSERT_EQ(list.Count(), 2);
  const TChartShapeProps& rel = *list.Items[0];
  EXPECT_FALSE(rel.Absolute);
  const TClientAnchor a = TXlsxDrawingLoader::GetAnchor(rel);
  EXPECT_TRUE(a.FChartCoords);
  EXPECT_EQ(a.FRow1, 2000);
  EXPECT_EQ(a.FRow2, 4000);
  EXPECT_EQ(a.FCol1, 1000);
  EXPECT_EQ(a.FCol2, 3000);
  const TChartShapeProps& abs = *list.Items[1];
  EXPECT_TRUE(abs.Absolute);
  EXPECT_EQ(abs.cx, 914400.0);
  EXPECT_EQ(abs.cy, 457200.0);
  EXPECT_EQ(TXlsxDrawingLoader::GetAnchor(abs).FRow2, 0) << "no to: the second corner is 0";
  // Without a sheet no drawing takes the shapes.
  EXPECT_EQ(rel.Patriarch, nullptr);

  // With one, the drawing holds them and they are written back around
  // their objects, the absolute anchor with its client data.
  TDrawingSheet s;
  stream.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader again(stream, false);
  TXlsxDrawingLoader onSheet(again, &s.Xls);
  onSheet.Workbook = &s.Xls;
  ASSERT_TRUE(again.NextTag());
  TChartShapePropsList held;
  onSheet.ReadChartUserShapes(s.Sheet, 0, held);
  ASSERT_EQ(held.Count(), 2);
  ASSERT_NE(held.Items[0]->Patriarch, nullptr);
  TMemoryStream output;
  TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
  TXlsxDrawingWriter writer(w);
  writer.xls = &s.Xls;
  writer.WriteChartDrawing(TSheetAndId::Create(s.Sheet, 1), 3, held);
  w.Finish();
  output.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader written(output, false, u"", {}, false, false, strict);
  const std::string part = PartText(written, u"/xl/drawings/chartdrawing3.xml");
  EXPECT_NE(part.find("<cdr:from><cdr:x>0.25</cdr:x><cdr:y>0.5</cdr:y></cdr:from><cdr:to><cdr:x>0.75</cdr:x>"
                      "<cdr:y>1</cdr:y></cdr:to><cdr:sp"),
            std::string::npos)
      << part;
  EXPECT_NE(part.find("<cdr:ext cx=\"914400\" cy=\"457200\" /><cdr:sp"), std::string::npos) << part;
  EXPECT_NE(part.find("</cdr:sp><cdr:clientData /></cdr:absSizeAnchor>"), std::string::npos) << part;
  // A fraction whose chart coordinate leaves 32 bits is refused.
  TChartShapeProps huge;
  huge.px2 = 1e7;
  EXPECT_THROW(TXlsxDrawingLoader::GetAnchor(huge), ERangeError);
}

// A package of parts given as text, each with its relationships (id,
// target part, type).
struct TTestRel {
  const char16_t* Id;
  const char16_t* Target;
  UString Type;
};
struct TTestPart {
  const char16_t* Uri;
  const char16_t* ContentType;
  std::string Xml;
  std::vector<TTestRel> Rels;
};

std::vector<uint8_t> MakeTestPackage(const std::vector<TTestPart>& parts) {
  TMemoryStream output;
  {
    TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
    for (const TTestPart& part : parts) {
      w.WritePart(part.Uri, part.ContentType, std::vector<uint8_t>(part.Xml.begin(), part.Xml.end()));
      for (const TTestRel& rel : part.Rels)
        w.CreateRelationshipToUriWithUriDesiredRId(part.Uri, rel.Target, TTargetMode::Internal, rel.Type, rel.Target,
                                                   rel.Id);
    }
    w.Finish();
  }
  return std::vector<uint8_t>(output.Data().begin(), output.Data().end());
}

// The target of the relationship with the id, from a relationship part's text.
std::string RelTarget(const std::string& rels, const std::string& id) {
  const size_t at = rels.find("Id=\"" + id + "\"");
  if (at == std::string::npos) return std::string();
  const size_t begin = rels.rfind("<Relationship ", at);
  const size_t end = rels.find('>', at);
  const std::string rel = rels.substr(begin, end - begin);
  const size_t t = rel.find("Target=\"");
  if (t == std::string::npos) return std::string();
  return rel.substr(t + 8, rel.find('"', t + 8) - t - 8);
}

// A chart with shapes drawn over it, on a chart sheet (the shapes join the
// sheet's drawing) and embedded in a worksheet (kept as read): written
// again, the chart part's "userShapes" names, through a relationship of its
// own part, a part holding the shape, before the chart's extension list.
TEST(DrawingPart, ChartUserShapesFollowTheirChart) {
  const std::string chartNs = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  const std::string chart =
      "<?xml version=\"1.0\"?><c:chartSpace " + chartNs + "><c:chart><c:plotArea><c:layout/></c:plotArea>"
      "</c:chart><c:userShapes r:id=\"rId3\"/><c:extLst><c:ext uri=\"{00000000-0000-0000-0000-00000000CAFE}\"/>"
      "</c:extLst></c:chartSpace>";
  const std::string userShapes =
      "<?xml version=\"1.0\"?><c:userShapes " + chartNs +
      " xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\"><cdr:relSizeAnchor><cdr:from>"
      "<cdr:x>0.25</cdr:x><cdr:y>0.5</cdr:y></cdr:from><cdr:to><cdr:x>0.75</cdr:x><cdr:y>1</cdr:y></cdr:to>"
      "<cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"Scored note\"/><cdr:cNvSpPr "
      "txBox=\"1\"/></cdr:nvSpPr><cdr:spPr><a:prstGeom prst=\"rect\"/></cdr:spPr></cdr:sp></cdr:relSizeAnchor>"
      "</c:userShapes>";
  const std::string frame =
      "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
      "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
      "</xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/></a:graphicData>"
      "</a:graphic></xdr:graphicFrame><xdr:clientData/>";
  const TOpenXmlNamespaces& ns = TOpenXmlNamespaces::GetNamespaces(false);
  const UString chartType = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

  struct TCase {
    const char* What;
    bool OnChartSheet;
  };
  for (const TCase& c : {TCase{"chart sheet", true}, TCase{"embedded chart", false}}) {
    SCOPED_TRACE(c.What);
    const std::string anchor =
        c.OnChartSheet ? "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"9294091\" cy=\"6070145\"/>" +
                             frame + "</xdr:absoluteAnchor>"
                       : "<xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) + Marker("to", 6, 0, 12, 0) + frame +
                             "</xdr:twoCellAnchor>";
    const std::vector<uint8_t> bytes = MakeTestPackage(
        {{u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", Part(anchor),
          {{u"rId1", u"/xl/charts/chart1.xml", ns.ChartRelationshipType}}},
         {u"/xl/charts/chart1.xml", chartType.c_str(), chart,
          {{u"rId3", u"/xl/drawings/chartdrawing1.xml", ns.ChartDrawingRelationshipType}}},
         {u"/xl/drawings/chartdrawing1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml",
          userShapes,
          {}}});
    TMemoryStream input;
    StreamWriteAll(input, bytes.data(), int64_t(bytes.size()));
    input.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    TOpenXmlReader reader(input, false, u"", {}, false, false, strict);
    DAziZada xls;
    xls.NewFile(1);
    TWorkbookGlobals* globals = &xls.Workbook().Globals();
    TZozChart chartSheet(globals, false, std::make_unique<TChartDef>(globals));
    TSheet& sheet = c.OnChartSheet ? static_cast<TSheet&>(chartSheet) : xls.Workbook().Sheets().Item(0);
    TXlsxDrawingLoader loader(reader, &xls);
    loader.Workbook = &xls;
    loader.ReadDrawing(u"/xl/drawings/drawing1.xml", sheet, 0, nullptr, nullptr, nullptr);
    if (c.OnChartSheet) {
      ASSERT_TRUE(chartSheet.Chart && chartSheet.Chart->GetXlsxChart());
      const TXlsxChartSpace& space = *chartSheet.Chart->GetXlsxChart();
      ASSERT_TRUE(space.UserShapes);
      ASSERT_EQ(space.UserShapes->Count(), 1);
      EXPECT_NE(space.UserShapes->Items[0]->Patriarch, nullptr);
      EXPECT_EQ(space.UserShapes->Items[0]->px2, 0.75);
      ASSERT_EQ(chartSheet.Notes->Drawing->Get_ObjectCount(), 1);
      EXPECT_EQ(chartSheet.Notes->Drawing->GetOPT(0)->ShapeName(), u"Scored note");
    } else {
      ASSERT_EQ(sheet.Notes->Drawing->Get_ObjectCount(), 1) << "only the chart's frame";
    }

    TMemoryStream output;
    {
      TOpenXmlWriter w(&output, true, ns);
      TXlsxDrawingWriter writer(w);
      writer.xls = &xls;
      writer.Workbook = &xls.Workbook();
      writer.WriteDrawing(sheet, 1, u"/xl/worksheets/sheet1.xml");
      ASSERT_EQ(writer.PendingCharts.size(), 1u);
      writer.WriteCharts(nullptr);
      w.Finish();
    }
    output.Seek(0, TSeekOrigin::soBeginning);
    TOpenXmlReader written(output, false, u"", {}, false, false, strict);
    const std::string part = PartText(written, u"/xl/charts/chart1.xml");
    const size_t at = part.find("<c:userShapes ");
    ASSERT_NE(at, std::string::npos) << part;
    EXPECT_EQ(Count(part, "<c:userShapes "), 1u) << part;
    EXPECT_LT(at, part.find("<c:extLst>")) << part;
    const size_t idAt = part.find(" r:id=\"", at);
    ASSERT_LT(idAt, part.find('>', at)) << part;
    const size_t idStart = idAt + std::strlen(" r:id=\"");
    const std::string id = part.substr(idStart, part.find('"', idStart) - idStart);
    const std::string rels = PartText(written, u"/xl/charts/_rels/chart1.xml.rels");
    const std::string target = RelTarget(rels, id);
    ASSERT_FALSE(target.empty()) << id << " names nothing in " << rels;
    EXPECT_NE(rels.find("relationships/chartUserShapes"), std::string::npos) << rels;
    const std::string shapes =
        PartText(written, TOpenXmlReader::ResolvePartUri(u"/xl/charts/chart1.xml",
                                                         UString(target.begin(), target.end())));
    EXPECT_NE(shapes.find("Scored note"), std::string::npos) << target << ": " << shapes;
    EXPECT_NE(shapes.find("<cdr:to><cdr:x>0.75</cdr:x><cdr:y>1</cdr:y></cdr:to>"), std::string::npos) << shapes;
  }
}

// A web extension stands in a Choice that needs web extensions: read, its
// parts are kept as read; written again, the frame goes back into such a
// Choice and its part follows after the drawing, under the relationship id
// that "webextensionref" names.
TEST(DrawingPart, WebExtensionKeepsItsPartsAndItsChoice) {
  const std::string extension =
      "<?xml version=\"1.0\"?><we:webextension xmlns:we=\"http://schemas.microsoft.com/office/webextensions/"
      "webextension/2010/11\" id=\"{52811C31-4593-43B8-A697-EB873422D156}\"><we:reference id=\"wa104099688\" "
      "version=\"1.3.0.0\" store=\"en-US\" storeType=\"OMEX\"/></we:webextension>";
  const std::string anchor =
      "<xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) + Marker("to", 6, 0, 12, 0) +
      "<mc:AlternateContent><mc:Choice xmlns:we=\"http://schemas.microsoft.com/office/webextensions/webextension/"
      "2010/11\" Requires=\"we\"><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"3\" "
      "name=\"Add-in 1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/"
      "webextensions/webextension/2010/11\"><we:webextensionref r:id=\"rId2\"/></a:graphicData></a:graphic>"
      "</xdr:graphicFrame></mc:Choice><mc:Fallback/></mc:AlternateContent><xdr:clientData/></xdr:twoCellAnchor>";
  const std::vector<uint8_t> bytes = MakeTestPackage(
      {{u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", Part(anchor),
        {{u"rId2", u"/xl/webextensions/webextension1.xml",
          u"http://schemas.microsoft.com/office/2011/relationships/webextension"}}},
       {u"/xl/webextensions/webextension1.xml", u"application/vnd.ms-office.webextension+xml", extension, {}}});
  TMemoryStream input;
  StreamWriteAll(input, bytes.data(), int64_t(bytes.size()));
  input.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader reader(input, false, u"", {}, false, false, strict);
  TDrawingSheet s;
  TXlsxDrawingLoader loader(reader, &s.Xls);
  loader.Workbook = &s.Xls;
  loader.ReadDrawing(u"/xl/drawings/drawing1.xml", *s.Sheet, 0, nullptr, nullptr, nullptr);
  ASSERT_EQ(s.Drawing().Get_ObjectCount(), 1);
  const ZUzObj* obj = s.Drawing().GetOPT(0)->GetObj();
  ASSERT_TRUE(obj && obj->XlsxExtension);
  EXPECT_EQ(obj->XlsxExtension->ExtensionType, TExtensionType::WebExtension);

  TMemoryStream output;
  {
    TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxDrawingWriter writer(w);
    writer.xls = &s.Xls;
    writer.Workbook = &s.Xls.Workbook();
    writer.WriteDrawing(*s.Sheet, 1, u"/xl/worksheets/sheet1.xml");
    ASSERT_EQ(writer.PendingWebExtensions.size(), 1u);
    writer.WritePendingWebExtensions();
    w.Finish();
  }
  output.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader written(output, false, u"", {}, false, false, strict);
  const std::string drawing = PartText(written, u"/xl/drawings/drawing1.xml");
  EXPECT_NE(drawing.find("Requires=\"we\""), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("<mc:Fallback"), std::string::npos) << drawing;
  EXPECT_EQ(drawing.find("<xdr:pic"), std::string::npos) << "no picture was read, none is made up: " << drawing;
  const size_t at = drawing.find("<we:webextensionref ");
  ASSERT_NE(at, std::string::npos) << drawing;
  const size_t idAt = drawing.find(" r:id=\"", at);
  ASSERT_LT(idAt, drawing.find('>', at)) << drawing;
  const size_t idStart = idAt + std::strlen(" r:id=\"");
  const std::string id = drawing.substr(idStart, drawing.find('"', idStart) - idStart);
  const std::string rels = PartText(written, u"/xl/drawings/_rels/drawing1.xml.rels");
  const std::string target = RelTarget(rels, id);
  ASSERT_FALSE(target.empty()) << id << " names nothing in " << rels;
  EXPECT_EQ(PartText(written, TOpenXmlReader::ResolvePartUri(u"/xl/drawings/drawing1.xml",
                                                             UString(target.begin(), target.end()))),
            extension);
}

} }  // namespace
}  // namespace dedodiv
