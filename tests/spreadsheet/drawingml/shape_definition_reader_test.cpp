// The DrawingML description an .xls shape keeps in its DrawingML data record
// (0xF122): read into the record's fields through the registered reader,
// its outline handed to the shape's property record when the file loads,
// and a package that cannot be read reported while its bytes still travel.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawingml/shape_definition_reader.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/xlsx_shape_record.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

UString Utf16(const std::string& s) { return UString(s.begin(), s.end()); }

// A package whose shape part (related as "shapeXml") has the XML inside its
// root element.
TBytes ShapePackage(const std::string& root, const std::string& inner) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(u"/drs/shapexml.xml", u"application/vnd.ms-office.DrsShape+xml");
  w.WriteStartDocument(Utf16(root), u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.WriteRaw(Utf16(inner));
  w.WriteEndDocument();
  w.CreateRelationshipFromUri(u"", u"http://schemas.microsoft.com/office/2006/relationships/shapeXml");
  w.Finish();
  return out.Data();
}

std::string Shape(const std::string& bodyPr) {
  return "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
         "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff>"
         "<xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:sp><xdr:nvSpPr>"
         "<xdr:cNvPr id=\"2\" name=\"Star\" title=\"Marks\" descr=\"A star\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
         "<xdr:spPr><a:prstGeom prst=\"star5\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
         "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></xdr:spPr>" +
         (bodyPr.empty() ? std::string() : "<xdr:txBody>" + bodyPr + "<a:lstStyle/><a:p/></xdr:txBody>") +
         "</xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
}

// The same shape as a member of a group: no anchor around it.
std::string Member() {
  const std::string anchored = Shape("<a:bodyPr/>");
  const size_t from = anchored.find("<xdr:sp>"), to = anchored.find("</xdr:sp>") + 9;
  return anchored.substr(from, to - from);
}

// A package whose shape part is the chart form of an anchor holding the
// given relative-size anchors.
TBytes ChartShapePackage(int32_t shapes) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(u"/drs/shapexml.xml", u"application/vnd.ms-office.DrsShape+xml");
  w.WriteStartDocument(u"anchor", u"cdr", w.OpenXmlNamespaces->ChartDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  std::string inner;
  for (int32_t i = 0; i < shapes; ++i)
    inner += "<cdr:relSizeAnchor><cdr:from><cdr:x>0.25</cdr:x><cdr:y>0.5</cdr:y></cdr:from><cdr:to><cdr:x>0.75</cdr:x>"
             "<cdr:y>0.875</cdr:y></cdr:to><cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"Note\"/><cdr:cNvSpPr/>"
             "</cdr:nvSpPr><cdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></cdr:spPr></cdr:sp>"
             "</cdr:relSizeAnchor>";
  w.WriteRaw(Utf16(inner));
  w.WriteEndDocument();
  w.CreateRelationshipFromUri(u"", u"http://schemas.microsoft.com/office/2006/relationships/shapeXml");
  w.Finish();
  return out.Data();
}

void Entry(TBytes& out, uint16_t word, uint32_t value) {
  out.push_back(uint8_t(word));
  out.push_back(uint8_t(word >> 8));
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A record with the tooltip "tip" and the package.
std::unique_ptr<TEscherXlsxShapeRecord> Record(const TBytes& package) {
  const TBytes tip = {'t', 0, 'i', 0, 'p', 0, 0, 0};
  TBytes body;
  Entry(body, 0xC38D, uint32_t(tip.size()));
  Entry(body, 0xC3A9, uint32_t(package.size()));
  body.insert(body.end(), tip.begin(), tip.end());
  body.insert(body.end(), package.begin(), package.end());
  const TEscherRecordHeader header((2 << 4) | 3, TEscherXlsxShapeRecord::RecordType, int64_t(body.size()));
  return std::make_unique<TEscherXlsxShapeRecord>(header, std::move(body), nullptr, nullptr, nullptr);
}

int64_t Rgb(const IFillStylePtr& style) {
  const auto* solid = dynamic_cast<const TSolidFill*>(style.get());
  return solid ? solid->Get_Color().Get_RGB() & 0xFFFFFF : -1;
}

int64_t SolidRgb(const IShapeFill& fill) { return fill ? Rgb(fill->Get_FillStyle()) : -1; }

int64_t LineRgb(const IShapeLine& line) {
  return line && line->Get_LineStyle() ? Rgb(line->Get_LineStyle()->Get_Fill()) : -1;
}

struct TTraced {
  std::vector<UString> Messages;
  ::testing_support::TTraceCapture Capture{[this](TDedoDivErrorInfo& e) { Messages.push_back(e.Get_Message()); }};
};

TEST(XlsShapeDefinition, TheDescriptionFillsTheRecordsFields) {
  RegisterXlsShapeDefinitionReader();
  struct {
    const char* What;
    TBytes Package;
    bool Read;          // the shape's values come through
    bool RotateText;    // text turns with the shape
    size_t Traced;      // trace entries
  } cases[] = {
      {"a shape with upright text", ShapePackage("anchor", Shape("<a:bodyPr upright=\"1\"/>")), true, false, 0},
      {"a shape whose text turns", ShapePackage("anchor", Shape("<a:bodyPr/>")), true, true, 0},
      {"a shape without text", ShapePackage("anchor", Shape("")), true, false, 0},
      // A group member's description is the shape itself, without anchor.
      {"a group member", ShapePackage("object", Member()), true, true, 0},
      {"an empty group member", ShapePackage("object", "<xdr:sp/>"), false, false, 0},
      {"bytes that are no package", TBytes{'P', 'K', 3, 4, 1, 2, 3, 4, 5}, false, false, 1},
      {"a package cut short", [] {
         TBytes p = ShapePackage("anchor", Shape(""));
         p.resize(p.size() / 2);
         return p;
       }(), false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTraced traced;
    auto r = Record(c.Package);
    EXPECT_EQ(r->HLinkHint(nullptr), u"tip");
    EXPECT_EQ(r->RotateTextWithShape(nullptr), c.RotateText);
    ASSERT_EQ(traced.Messages.size(), c.Traced);
    if (c.Traced > 0) EXPECT_NE(traced.Messages[0].find(u"kept unread"), UString::npos);
    EXPECT_FALSE(r->XlsxChartAnchor(nullptr).has_value());
    if (!c.Read) {
      EXPECT_EQ(r->ShapeGeom(nullptr), nullptr);
      EXPECT_EQ(r->ShapeFill(nullptr), nullptr);
      EXPECT_EQ(r->Title(nullptr), u"");
      continue;
    }
    ASSERT_NE(r->ShapeGeom(nullptr), nullptr);
    EXPECT_EQ(r->ShapeGeom(nullptr)->Get_Name(), u"star5");
    EXPECT_EQ(SolidRgb(r->ShapeFill(nullptr)), 0xFF0000);
    EXPECT_EQ(LineRgb(r->ShapeLine(nullptr)), 0x0000FF);
    EXPECT_EQ(r->Title(nullptr), u"Marks");
    EXPECT_EQ(r->Description(nullptr), u"A star");
    // Copied, the record reads the same; its bytes are what it was made of.
    const auto copy = r->MemberwiseClone();
    auto* copied = dynamic_cast<TEscherXlsxShapeRecord*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Data, r->Data);
    EXPECT_EQ(copied->ShapeGeom(nullptr)->Get_Name(), u"star5");
  }
}

TEST(XlsShapeDefinition, TheChartFormPlacesAChartsShape) {
  RegisterXlsShapeDefinitionReader();
  // One shape: its place in the chart, as fractions of the chart, is taken;
  // the fragment's shape adds nothing anywhere.
  auto one = Record(ChartShapePackage(1));
  ASSERT_TRUE(one->XlsxChartAnchor(nullptr).has_value());
  EXPECT_EQ(*one->XlsxChartAnchor(nullptr), TChildAnchor::Create(0.25, 0.5, 0.75, 0.875));
  EXPECT_EQ(one->ShapeGeom(nullptr), nullptr);
  // Two shapes place nothing; neither does an empty chart anchor.
  EXPECT_FALSE(Record(ChartShapePackage(2))->XlsxChartAnchor(nullptr).has_value());
  EXPECT_FALSE(Record(ChartShapePackage(0))->XlsxChartAnchor(nullptr).has_value());
}

std::string Sha256(const TBytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

// Recorded by tests/fixtures/make_xls_shape_definitions.py: by record hash,
// root element, preset, fill and outline colours.
struct TRecorded {
  std::string Root, Preset, Fill, Line, Anchor, Text;
};
std::map<std::string, TRecorded> RecordedDefinitions(const std::string& file) {
  std::map<std::string, TRecorded> out;
  std::ifstream in(api_test::Fixture("xls_shape_definitions.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string name, hash, shapeName;
    TRecorded r;
    w >> name >> hash >> r.Root >> shapeName >> r.Preset >> r.Fill >> r.Line >> r.Anchor >> r.Text;
    if (name == file) out[hash] = r;
  }
  return out;
}

int64_t Hex(const std::string& text) { return text == "-" ? -1 : std::stoll(text, nullptr, 16); }

void Collect(TEscherRecord* record, std::vector<std::pair<TEscherXlsxShapeRecord*, TEscherOPTRecord*>>& out) {
  auto* c = dynamic_cast<TEscherContainerRecord*>(record);
  if (!c) return;
  TEscherOPTRecord* opt = nullptr;
  for (int32_t i = 0; i < c->ContainedRecords().Count(); ++i) {
    TEscherRecord* child = c->ContainedRecords().Item(i);
    if (auto* o = dynamic_cast<TEscherOPTRecord*>(child)) opt = o;
    if (auto* x = dynamic_cast<TEscherXlsxShapeRecord*>(child); x && !x->ShapeDefinition().empty())
      out.emplace_back(x, opt);
    Collect(child, out);
  }
}

TEST(XlsShapeDefinition, ShapesOfARealFileKeepWhatTheirDescriptionSays) {
  const auto recorded = RecordedDefinitions("drawings.xls");
  ASSERT_EQ(recorded.size(), 9u);
  DAziZada xls;
  xls.Open(api_test::U16(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/drawings.xls"));
  std::vector<std::pair<TEscherXlsxShapeRecord*, TEscherOPTRecord*>> found;
  TWorkbook& book = xls.Workbook();
  for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
    const TSheet& sheet = book.Sheets().Item(s);
    if (sheet.Notes && sheet.Notes->Drawing && sheet.Notes->Drawing->DgContainer())
      Collect(sheet.Notes->Drawing->DgContainer(), found);
  }
  ASSERT_EQ(found.size(), recorded.size());
  int32_t members = 0;
  for (const auto& [record, opt] : found) {
    const auto it = recorded.find(Sha256(record->Data));
    ASSERT_NE(it, recorded.end());
    const TRecorded& r = it->second;
    SCOPED_TRACE(r.Root + " " + r.Preset + " " + r.Fill);
    const IShapeGeom geom = record->ShapeGeom(&xls);
    if (r.Root == "object") ++members;
    ASSERT_NE(geom, nullptr);
    if (r.Preset != "custom") EXPECT_EQ(geom->Get_Name(), Utf16(r.Preset));
    EXPECT_EQ(SolidRgb(record->ShapeFill(&xls)), Hex(r.Fill));
    EXPECT_EQ(LineRgb(record->ShapeLine(&xls)), Hex(r.Line));
    // The text body: its anchor and its text.
    const TTxPr& text = record->TxPr(&xls);
    ASSERT_TRUE(text.BodyPr.HasValue());
    EXPECT_EQ(text.BodyPr.VAlign, r.Anchor == "ctr" ? TVZozAlignment::center : TVZozAlignment::top);
    UString runs;
    for (int32_t p = 0; p < text.TextExt.Get_ParagraphCount(); ++p) runs += text.TextExt.Paragraph(p).Get_Text();
    EXPECT_EQ(runs, r.Text == "-" ? UString() : Utf16(r.Text));
    // The shape's property record took the outline over when the file
    // loaded; its fill and line stay its own binary ones.
    ASSERT_NE(opt, nullptr);
    ASSERT_NE(opt->ShapeGeom, nullptr);
    EXPECT_EQ(opt->ShapeGeom->Get_Name(), geom->Get_Name());
    EXPECT_EQ(opt->ShapeFill, nullptr);
    EXPECT_EQ(opt->ShapeLine, nullptr);
  }
  EXPECT_EQ(members, 5) << "the members of the group read like the other shapes";
}

} }  // namespace
}  // namespace dedodiv
