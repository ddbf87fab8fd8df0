// The look of legacy VML comment boxes: gradients, dashed and capped
// borders and shadows read into the shape's fill, line and effects, written
// back attribute by attribute (xmllint checks the part), read back equal
// when written in another form, and kept through the scoring cycle (open,
// insert the answer column, write the replies, save).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_vml.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using TAtts = std::map<std::string, std::string>;

// One comment box as the part holds it: the shape's own look attributes
// and those of its fill, stroke and shadow children (an empty map: no
// such child).
struct TBoxLook {
  std::string Cell;
  int Row, Col;
  TAtts Shape, Fill, Stroke, Shadow;
};

std::string Element(const std::string& name, const TAtts& atts) {
  std::string s = "<" + name;
  for (const auto& [k, v] : atts) s += " " + k + "=\"" + v + "\"";
  return s + "/>";
}

std::string BoxShape(const TBoxLook& b, int id) {
  std::string s = "<v:shape id=\"_x0000_s" + std::to_string(id) +
                  "\" type=\"#_x0000_t202\" style=\"position:absolute;visibility:hidden\"";
  for (const auto& [k, v] : b.Shape) s += " " + k + "=\"" + v + "\"";
  s += ">";
  if (!b.Fill.empty()) s += Element("v:fill", b.Fill);
  if (!b.Stroke.empty()) s += Element("v:stroke", b.Stroke);
  if (!b.Shadow.empty()) s += Element("v:shadow", b.Shadow);
  s += "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
       "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" +
       std::to_string(b.Col + 1) + ", 15, " + std::to_string(b.Row) + ", 10, " + std::to_string(b.Col + 3) +
       ", 15, " + std::to_string(b.Row + 4) + ", 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" +
       std::to_string(b.Row) + "</x:Row><x:Column>" + std::to_string(b.Col) + "</x:Column></x:ClientData></v:shape>";
  return s;
}

// A gradient from the tooltip colour over red to a half see-through blue,
// written with a focus of 100% as other programs write it, in a border of
// dashes with round caps and joins, two lines thin and thick, with a grey
// shadow; and a radial gradient with its centre in the middle, dotted.
const std::vector<TBoxLook> Boxes = {
    {"E3",
     2,
     4,
     {{"fillcolor", "#ffffe1"}, {"strokecolor", "#3366ff"}, {"strokeweight", "1.5pt"}},
     {{"color2", "#3366ff"},
      {"o:opacity2", "0.5"},
      {"colors", "0 #ffffe1;0.25 #ff0000;1 #3366ff"},
      {"rotate", "t"},
      {"angle", "-90"},
      {"focus", "100%"},
      {"type", "gradient"}},
     {{"joinstyle", "round"}, {"dashstyle", "dash"}, {"endcap", "round"}, {"linestyle", "thinThick"}},
     {{"on", "t"}, {"color", "#808080"}, {"obscured", "t"}}},
    {"B6",
     5,
     1,
     {{"fillcolor", "#ff0000"}, {"strokecolor", "#000000"}},
     {{"opacity", "0.25"},
      {"color2", "#00ff00"},
      {"rotate", "f"},
      {"focus", "100%"},
      {"focusposition", "0.5,0.5"},
      {"focussize", "0,0"},
      {"type", "gradientRadial"}},
     {{"joinstyle", "miter"}, {"dashstyle", "1 1"}},
     {}},
};

// A box whose shadow is half see-through and cast 1pt right and 3pt down,
// in a bevelled border of long dashes with square caps.
const TBoxLook CastBox = {"C1",
                          0,
                          2,
                          {{"fillcolor", "#ffffe1"}, {"strokecolor", "#000000"}},
                          {},
                          {{"joinstyle", "bevel"}, {"dashstyle", "longDash"}, {"endcap", "square"}},
                          {{"on", "t"}, {"color", "#000080"}, {"opacity", "0.5"}, {"offset", "1pt,3pt"},
                           {"obscured", "t"}}};

const std::string VmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";

// A one-sheet package with a few cells, the comments on the boxes' cells
// and the legacy drawing holding the boxes given.
TMiniPackage BoxesPackage(const std::vector<TBoxLook>& boxes) {
  std::string vml = VmlHead + "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>";
  std::string list;
  int id = 1025;
  for (const TBoxLook& b : boxes) {
    vml += BoxShape(b, id++);
    list += "<comment ref=\"" + b.Cell + "\" authorId=\"0\"><text><t>Note on " + b.Cell + "</t></text></comment>";
  }
  vml += "</xml>";
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  std::string rows;
  for (int r = 1; r <= 6; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    for (const char* c : {"A", "B", "C", "D", "E"})
      rows += std::string("<c r=\"") + c + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>";
    rows += "</row>";
  }
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" + RelNsText + "\"><sheetData>" + rows +
          "</sheetData><legacyDrawing r:id=\"rV\"/></worksheet>"};
  p.Parts["xl/comments1.xml"] = {"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
                                 std::string("<comments xmlns=\"") + MainNsText +
                                     "\"><authors><author>Teacher</author></authors><commentList>" + list +
                                     "</commentList></comments>"};
  p.Parts["xl/drawings/vmlDrawing1.vml"] = {"application/vnd.openxmlformats-officedocument.vmlDrawing", vml};
  const std::string rel = "<Relationship Id=\"%s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/%s\" Target=\"%s\"/>";
  auto relation = [&](const std::string& id, const std::string& type, const std::string& target) {
    return std::regex_replace(std::regex_replace(std::regex_replace(rel, std::regex("%s"), id,
                                                                    std::regex_constants::format_first_only),
                                                 std::regex("%s"), type, std::regex_constants::format_first_only),
                              std::regex("%s"), target, std::regex_constants::format_first_only);
  };
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
      relation("rC", "comments", "../comments1.xml") +
      relation("rV", "vmlDrawing", "../drawings/vmlDrawing1.vml") + "</Relationships>";
  return p;
}

// The notes' legacy drawing part of the first sheet as written, after
// xmllint found it well-formed.
std::string WrittenVml(TWorkbook& book, const TDrawingWorkbook* xls) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, xls, book, nullptr, false);
    TSheetRelationship rel;
    rel.Uri = u"/xl/worksheets/sheet1.xml";
    int32_t counter = 1;
    writer.WriteLegacyDrawingPart(false, book.Sheets().Item(0), counter, rel);
    w.Finish();
  }
  return ziptest::CheckPackage(out.Data()).at("xl/drawings/vmlDrawing1.vml");
}

void ExpectWellFormed(const std::string& vml) {
  ziptest::TempDir dir;
  ziptest::WriteFile(dir.File("p.vml"), std::vector<uint8_t>(vml.begin(), vml.end()));
  const auto lint = ziptest::RunTool("xmllint --noout '" + dir.File("p.vml") + "'");
  EXPECT_EQ(lint.Status, 0) << lint.Output;
}

TAtts AttributesOf(const std::string& tag) {
  TAtts atts;
  static const std::regex att("([A-Za-z:0-9]+)=\"([^\"]*)\"");
  for (std::sregex_iterator it(tag.begin(), tag.end(), att), end; it != end; ++it) atts[(*it)[1]] = (*it)[2];
  return atts;
}

// The attributes of the first `element` inside the written shape of the
// note at the 0-based cell; an empty map when it has none.
TAtts WrittenAtts(const std::string& vml, int row, int col, const std::string& element) {
  const std::string cell = "<x:Row>" + std::to_string(row) + "</x:Row><x:Column>" + std::to_string(col) + "</x:Column>";
  const size_t at = vml.find(cell);
  if (at == std::string::npos) return {{"missing shape", cell}};
  const size_t start = vml.rfind("<v:shape ", at);
  const std::string shape = vml.substr(start, at - start);
  if (element == "v:shape") {
    // Only the look attributes of the shape itself are compared.
    TAtts all = AttributesOf(shape.substr(0, shape.find('>')));
    TAtts look;
    for (const char* k : {"fillcolor", "filled", "strokecolor", "stroked", "strokeweight"})
      if (all.count(k)) look[k] = all[k];
    return look;
  }
  const size_t e = shape.find("<" + element + " ");
  if (e == std::string::npos) return {};
  return AttributesOf(shape.substr(e, shape.find('>', e) - e));
}

void ExpectSameLook(const std::string& vml, const TBoxLook& b, int row, int col) {
  SCOPED_TRACE(b.Cell);
  EXPECT_EQ(WrittenAtts(vml, row, col, "v:shape"), b.Shape);
  EXPECT_EQ(WrittenAtts(vml, row, col, "v:fill"), b.Fill);
  // The join is always written; a box that named none gets "miter".
  TAtts stroke = b.Stroke;
  if (!stroke.count("joinstyle")) stroke["joinstyle"] = "miter";
  EXPECT_EQ(WrittenAtts(vml, row, col, "v:stroke"), stroke);
  EXPECT_EQ(WrittenAtts(vml, row, col, "v:shadow"), b.Shadow);
}

const TOuterShadowEffect* ShadowOf(const TObjectProperties& box) {
  if (!box.FEffectStyle || !box.FEffectStyle->Get_Properties() || !box.FEffectStyle->Get_Properties()->Get_EffectLst())
    return nullptr;
  return box.FEffectStyle->Get_Properties()->Get_EffectLst()->OuterShadow.get();
}

uint32_t Rgb(const TDrawingColor& c) { return uint32_t(c.Get_RGB()) & 0xFFFFFF; }

double Alpha(const TDrawingColor& c) {
  for (const TColorTransform& t : c.InternalColorTransform())
    if (t.FColorTransformType == TColorTransformType::Alpha) return t.FValue;
  return 1;
}

TEST(XlsxVmlShapeLooks, GradientDashesAndShadowAreReadIntoTheShapeValues) {
  TBookWithFile book;
  book.Load(BoxesPackage(Boxes).Bytes(), nullptr);
  TSheet& sheet = book.Workbook.Sheets().Item(0);
  const TNoteRecord* e3 = sheet.Notes->GetNote(2, 4);
  ASSERT_TRUE(e3 && e3->Box);
  const TObjectProperties& box = *e3->Box;

  // A focus of 100% turns the stops round: blue (half see-through) first.
  const auto* gradient = dynamic_cast<const TGradientFill*>(box.FShapeFill->Get_FillStyle().get());
  ASSERT_TRUE(gradient);
  EXPECT_TRUE(box.FShapeFill->Get_HasFill());
  EXPECT_TRUE(gradient->Get_RotateWithShape());
  const auto& stops = gradient->Get_GradientStops();
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[0].Get_Position(), 0);
  EXPECT_EQ(Rgb(stops[0].Get_Color()), 0x3366FFu);
  EXPECT_EQ(Alpha(stops[0].Get_Color()), 0.5);
  EXPECT_EQ(stops[1].Get_Position(), 0.75);
  EXPECT_EQ(Rgb(stops[1].Get_Color()), 0xFF0000u);
  EXPECT_EQ(stops[2].Get_Position(), 1);
  EXPECT_EQ(Rgb(stops[2].Get_Color()), 0xFFFFE1u);
  EXPECT_EQ(Alpha(stops[2].Get_Color()), 1);
  const auto* linear = dynamic_cast<const TDrawingLinearGradient*>(gradient->Get_GradientDef());
  ASSERT_TRUE(linear);
  EXPECT_EQ(linear->Get_Angle(), -90);

  const ILineStylePtr line = box.FShapeLine->Get_LineStyle();
  ASSERT_TRUE(line);
  EXPECT_TRUE(box.FShapeLine->Get_HasLine());
  EXPECT_EQ(line->Get_Width(), NullableInt32(19050));
  EXPECT_EQ(line->Get_Dashing(), NullableTLineDashing(TLineDashing::DashGEL));
  EXPECT_EQ(line->Get_LineCap(), NullableTLineCap(TLineCap::Round));
  EXPECT_EQ(line->Get_Join(), NullableTLineJoin(TLineJoin::Round));
  EXPECT_EQ(line->Get_CompoundLineType(), NullableTCompoundLineType(TCompoundLineType::ThinThick));
  ASSERT_TRUE(dynamic_cast<const TSolidFill*>(line->Get_Fill().get()));
  EXPECT_EQ(Rgb(static_cast<const TSolidFill&>(*line->Get_Fill()).Get_Color()), 0x3366FFu);

  const TOuterShadowEffect* shadow = ShadowOf(box);
  ASSERT_TRUE(shadow);
  EXPECT_EQ(Rgb(shadow->Get_ShadowColor()), 0x808080u);
  EXPECT_EQ(shadow->Get_Distance(), 35921);
  EXPECT_EQ(shadow->Get_Direction(), 45.0);

  // The radial box: its centre's corner and size as the rectangle the
  // gradient grows from, the fill's opacity on the first colour.
  const TNoteRecord* b6 = sheet.Notes->GetNote(5, 1);
  ASSERT_TRUE(b6 && b6->Box);
  const auto* radial = dynamic_cast<const TGradientFill*>(b6->Box->FShapeFill->Get_FillStyle().get());
  ASSERT_TRUE(radial);
  const auto* path = dynamic_cast<const TDrawingPathGradient*>(radial->Get_GradientDef());
  ASSERT_TRUE(path && path->Get_FillToRect().HasValue());
  EXPECT_EQ(path->Get_FillToRect().Value().FLeft, 0.5);
  EXPECT_EQ(path->Get_FillToRect().Value().FRight, 0.5);
  ASSERT_EQ(radial->Get_GradientStops().size(), 2u);
  EXPECT_EQ(Rgb(radial->Get_GradientStops()[1].Get_Color()), 0xFF0000u);
  EXPECT_EQ(Alpha(radial->Get_GradientStops()[1].Get_Color()), 0.25);
  EXPECT_EQ(b6->Box->FShapeLine->Get_LineStyle()->Get_Dashing(), NullableTLineDashing(TLineDashing::DotSys));
  EXPECT_FALSE(ShadowOf(*b6->Box));
}

TEST(XlsxVmlShapeLooks, BoxesAreWrittenBackAttributeByAttribute) {
  TBookWithFile book;
  book.Load(BoxesPackage(Boxes).Bytes(), nullptr);
  const std::string vml = WrittenVml(book.Workbook, &book.File);
  ExpectWellFormed(vml);
  for (const TBoxLook& b : Boxes) ExpectSameLook(vml, b, b.Row, b.Col);
}

// Forms other than the one written: read, written and read again, the
// boxes have the same fill, line and shadow. (A stroke without a join is
// written with a mitred one, so each names its join.)
TEST(XlsxVmlShapeLooks, OtherFormsReadBackEqualAfterAWrite) {
  const std::vector<TBoxLook> boxes = {
      // No focus: red to blue; the fill's own colour over the shape's.
      {"A1", 0, 0, {{"fillcolor", "#ffffff"}}, {{"color", "#ff0000"}, {"color2", "#0000ff"}, {"type", "gradient"}},
       {{"dashstyle", "longDashDotDot"}, {"endcap", "square"}, {"joinstyle", "round"}}, {{"on", "t"}}},
      // Focus 50%: red at both ends, blue in the middle, green between.
      {"A2", 1, 0, {{"fillcolor", "#ff0000"}},
       {{"color2", "#0000ff"}, {"colors", "0.5 #00ff00"}, {"focus", "50%"}, {"angle", "45"}, {"type", "gradient"}},
       {{"dashstyle", "shortDashDotDot"}, {"linestyle", "thickBetweenThin"}, {"joinstyle", "bevel"}},
       {{"on", "t"}, {"color", "windowText [64]"}}},
      // Focus -50%: blue at both ends; the first colour at a quarter.
      {"A3", 2, 0, {{"fillcolor", "#ff0000"}}, {{"color2", "#0000ff"}, {"focus", "-25%"}, {"type", "gradient"}},
       {{"joinstyle", "round"}}, {{"on", "f"}, {"color", "red"}}},
  };
  TBookWithFile first;
  first.Load(BoxesPackage(boxes).Bytes(), nullptr);
  const std::string vml = WrittenVml(first.Workbook, &first.File);
  ExpectWellFormed(vml);
  // The written part in place of the hand-written one.
  TMiniPackage again = BoxesPackage(boxes);
  again.Parts["xl/drawings/vmlDrawing1.vml"].second = vml;
  TBookWithFile second;
  second.Load(again.Bytes(), nullptr);
  for (const TBoxLook& b : boxes) {
    SCOPED_TRACE(b.Cell);
    const TNoteRecord* a = first.Workbook.Sheets().Item(0).Notes->GetNote(b.Row, b.Col);
    const TNoteRecord* c = second.Workbook.Sheets().Item(0).Notes->GetNote(b.Row, b.Col);
    ASSERT_TRUE(a && a->Box && c && c->Box);
    EXPECT_TRUE(a->Box->FShapeFill->Equals(c->Box->FShapeFill.get()));
    EXPECT_TRUE(a->Box->FShapeLine->Equals(c->Box->FShapeLine.get()));
    EXPECT_TRUE(EqualsRef(a->Box->FEffectStyle, c->Box->FEffectStyle));
    EXPECT_EQ(ShadowOf(*a->Box) != nullptr, b.Cell != "A3");
  }
  const TNoteRecord* a2 = first.Workbook.Sheets().Item(0).Notes->GetNote(1, 0);
  const auto& stops = dynamic_cast<const TGradientFill&>(*a2->Box->FShapeFill->Get_FillStyle()).Get_GradientStops();
  std::vector<std::pair<double, uint32_t>> got;
  for (const auto& s : stops) got.emplace_back(s.Get_Position(), Rgb(s.Get_Color()));
  EXPECT_EQ(got, (std::vector<std::pair<double, uint32_t>>{
                     {0, 0xFF0000}, {0.25, 0x00FF00}, {0.5, 0x0000FF}, {0.75, 0x00FF00}, {1, 0xFF0000}}));
  const TNoteRecord* a3 = first.Workbook.Sheets().Item(0).Notes->GetNote(2, 0);
  const auto& stops3 = dynamic_cast<const TGradientFill&>(*a3->Box->FShapeFill->Get_FillStyle()).Get_GradientStops();
  got.clear();
  for (const auto& s : stops3) got.emplace_back(s.Get_Position(), Rgb(s.Get_Color()));
  EXPECT_EQ(got, (std::vector<std::pair<double, uint32_t>>{{0, 0x0000FF}, {0.25, 0xFF0000}, {1, 0x0000FF}}));
  // A shadow without a colour is grey.
  const TOuterShadowEffect* shadow = ShadowOf(*first.Workbook.Sheets().Item(0).Notes->GetNote(0, 0)->Box);
  ASSERT_TRUE(shadow);
  EXPECT_EQ(Rgb(shadow->Get_ShadowColor()), 0x808080u);
}

TEST(XlsxVmlShapeLooks, GradientStopListsAndStrokeWords) {
  // The colors list: items at or before the last stop kept, at 1 or past
  // it, or with a colour no table knows are left out.
  const std::vector<TBoxLook> boxes = {
      {"A1", 0, 0, {{"fillcolor", "#ff0000"}},
       {{"color2", "#0000ff"}, {"colors", "0 #111111;.3 #00ff00, .2 #222222;0.6 none;x;1 #333333"},
        {"type", "gradient"}},
       {},
       {}},
  };
  TBookWithFile book;
  book.Load(BoxesPackage(boxes).Bytes(), nullptr);
  const auto& stops =
      dynamic_cast<const TGradientFill&>(*book.Workbook.Sheets().Item(0).Notes->GetNote(0, 0)->Box->FShapeFill->Get_FillStyle())
          .Get_GradientStops();
  std::vector<std::pair<double, uint32_t>> got;
  for (const auto& s : stops) got.emplace_back(s.Get_Position(), Rgb(s.Get_Color()));
  EXPECT_EQ(got, (std::vector<std::pair<double, uint32_t>>{{0, 0xFF0000}, {0.3, 0x00FF00}, {1, 0x0000FF}}));

  // Every dashing, cap, compound type and join is written as a word that
  // reads back to a value written with the same word.
  for (int i = 1; i <= int(TLineDashing::LongDashDotDotGEL); ++i) {
    const UString word = XlsxVml::GetLegacyDashStyle(TLineDashing(i));
    const NullableTLineDashing back = XlsxVml::GetLegacyLineDashing(word);
    ASSERT_TRUE(back.HasValue()) << i;
    EXPECT_EQ(XlsxVml::GetLegacyDashStyle(back.Value()), word) << i;
  }
  for (TLineCap cap : {TLineCap::Round, TLineCap::Square})
    EXPECT_EQ(XlsxVml::GetLegacytLineCap(XlsxVml::GetLegacyEndCapStyle(cap)), NullableTLineCap(cap));
  EXPECT_EQ(XlsxVml::GetLegacyEndCapStyle(TLineCap::Flat), u"");
  for (int i = 1; i <= int(TCompoundLineType::Triple); ++i)
    EXPECT_EQ(XlsxVml::GetLegacyCompoundLineStyle(XlsxVml::GetLegacyCompoundLineStyle(TCompoundLineType(i))),
              NullableTCompoundLineType(TCompoundLineType(i)));
  for (TLineJoin join : {TLineJoin::Bevel, TLineJoin::Miter, TLineJoin::Round})
    EXPECT_EQ(XlsxVml::GetLegacyJoinStyle(XlsxVml::GetLegacyJoinStyle(NullableTLineJoin(join))),
              NullableTLineJoin(join));
  EXPECT_EQ(XlsxVml::GetLegacyJoinStyle(NullableTLineJoin()), u"miter");
  // Words match exactly.
  for (const char16_t* w : {u"Dash", u"ROUND", u"thinthin", u"", u"1  1"}) {
    EXPECT_FALSE(XlsxVml::GetLegacyLineDashing(w).HasValue());
    EXPECT_FALSE(XlsxVml::GetLegacytLineCap(w).HasValue());
    EXPECT_FALSE(XlsxVml::GetLegacyCompoundLineStyle(UString(w)).HasValue());
    EXPECT_FALSE(XlsxVml::GetLegacyJoinStyle(UString(w)).HasValue());
  }
}

// Arrow heads: every style, width and length word reads into the line's
// ends and is written back as it was read; a width or length of a word no
// table holds is medium, a style word in other capitals no arrow at all.
TEST(XlsxVmlShapeLooks, ArrowWordsAreReadAndWrittenBack) {
  struct TCase {
    TAtts Stroke, Written;
  };
  const char* widths[] = {"narrow", "medium", "wide"};
  const char* lengths[] = {"short", "medium", "long"};
  std::vector<TCase> cases;
  for (const char* style : {"block", "classic", "diamond", "oval", "open"})
    for (int i = 0; i < 3; ++i) {
      const TAtts arrows = {{"startarrow", style},          {"startarrowwidth", widths[i]},
                            {"startarrowlength", lengths[i]}, {"endarrow", style},
                            {"endarrowwidth", widths[2 - i]}, {"endarrowlength", lengths[i]}};
      cases.push_back({arrows, arrows});
    }
  cases.push_back({{{"endarrow", "block"}, {"endarrowwidth", "huge"}, {"endarrowlength", "Long"}},
                   {{"endarrow", "block"}, {"endarrowwidth", "medium"}, {"endarrowlength", "medium"}}});
  cases.push_back({{{"startarrow", "Block"}, {"startarrowwidth", "wide"}, {"endarrow", "none"}}, {}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(Element("v:stroke", c.Stroke));
    TBookWithFile book;
    book.Load(BoxesPackage({{"A1", 0, 0, {{"strokecolor", "#000000"}, {"stroked", "t"}}, {}, c.Stroke, {}}}).Bytes(),
              nullptr);
    TAtts written = WrittenAtts(WrittenVml(book.Workbook, &book.File), 0, 0, "v:stroke");
    written.erase("joinstyle");
    EXPECT_EQ(written, c.Written);
  }
}

// The scoring cycle on a workbook whose comment boxes have their own look:
// the column inserted before D moves the box of E3 to F3, and both boxes
// keep their gradients, borders and shadows in the saved copy, which
// openpyxl reads with both comments.
TEST(XlsxVmlShapeLooks, BoxesKeepTheirLookThroughTheScoringCycle) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vml_looks_cycle_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string bookPath = (dir / "answers.xlsx").string(), copyPath = (dir / "answers2.xlsx").string();
  ziptest::WriteFile(bookPath, BoxesPackage(Boxes).Bytes());
  auto widen = [](const std::string& s) { return UString(s.begin(), s.end()); };
  {
    DAziZada workbook;
    workbook.Open(widen(bookPath));
    const int32_t rows = workbook.RowCount();
    ASSERT_EQ(rows, 6);
    workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 4, rows, 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                                TRangeCopyMode::None);
    for (int32_t row = 1; row <= rows; ++row) workbook.SetCellValue(row, 4, widen("Reply " + std::to_string(row)), -1);
    workbook.Save(widen(copyPath));
  }
  const std::vector<uint8_t> saved = ziptest::ReadFile(copyPath);
  const std::map<std::string, std::string> parts = ziptest::CheckPackage(saved);
  std::string vml;
  for (const auto& [name, text] : parts)
    if (name.ends_with(".vml")) vml = text;
  ASSERT_FALSE(vml.empty());
  ExpectWellFormed(vml);
  ExpectSameLook(vml, Boxes[0], 2, 5);  // E3 -> F3
  ExpectSameLook(vml, Boxes[1], 5, 1);  // B6 stays

  if (::testing_support::PythonHasModule(ziptest::Python(), "openpyxl")) {
    std::string output;
    ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_cell_comments", saved, output));
    using ::testing_support::Utf16Hex;
    EXPECT_NE(output.find("S\tF3\t" + Utf16Hex(u"Teacher") + "\t" + Utf16Hex(u"Note on E3")), std::string::npos)
        << output;
    EXPECT_NE(output.find("S\tB6\t" + Utf16Hex(u"Teacher") + "\t" + Utf16Hex(u"Note on B6")), std::string::npos)
        << output;
  }
  std::filesystem::remove_all(dir);
}

// What a box states that only the legacy drawing reads goes back as it was
// stated: the shape's click and cell flags, the fill's mouse-click flag, the
// locks of rotation and text, the text box's single click, and alignments
// the client data named although they are the defaults (as one spreadsheet
// program writes every note). The stroke's arrow head and colour are read
// into the line and written from it. A changed alignment is written from
// the model.
TEST(XlsxVmlShapeLooks, WhatOnlyTheLegacyDrawingReadsIsWrittenBack) {
  const std::string vml =
      VmlHead + "<v:shape id=\"_x0000_s1025\" fillcolor=\"#ffffe1\" stroked=\"t\" o:allowincell=\"f\" o:button=\"t\" "
                "style=\"position:absolute;visibility:hidden\">"
                "<v:fill o:detectmouseclick=\"t\" type=\"solid\" color2=\"#00001e\"/>"
                "<v:stroke color=\"#3366ff\" startarrow=\"block\" startarrowwidth=\"wide\" startarrowlength=\"short\" "
                "endarrow=\"oval\" joinstyle=\"miter\" endcap=\"flat\"/>"
                "<o:lock v:ext=\"edit\" rotation=\"t\" text=\"t\"/>"
                "<v:textbox o:singleclick=\"f\" style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div>"
                "</v:textbox><x:ClientData ObjectType=\"Note\"><x:Anchor>1, 15, 0, 2, 3, 15, 3, 16</x:Anchor>"
                "<x:AutoFill>False</x:AutoFill><x:TextVAlign>Top</x:TextVAlign><x:TextHAlign>Left</x:TextHAlign>"
                "<x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape></xml>";
  TMiniPackage package = BoxesPackage({{"A1", 0, 0, {}, {}, {}, {}}});
  package.Parts["xl/drawings/vmlDrawing1.vml"].second = vml;
  TBookWithFile book;
  book.Load(package.Bytes(), nullptr);
  const TNoteRecord* note = book.Workbook.Sheets().Item(0).Notes->GetNote(0, 0);
  ASSERT_TRUE(note && note->Box);
  const ILineStylePtr line = note->Box->FShapeLine->Get_LineStyle();
  ASSERT_TRUE(line && dynamic_cast<const TSolidFill*>(line->Get_Fill().get()));
  EXPECT_EQ(Rgb(static_cast<const TSolidFill&>(*line->Get_Fill()).Get_Color()), 0x3366FFu);
  EXPECT_EQ(line->Get_HeadArrow(),
            NullableTLineArrow(TLineArrow::Create(TArrowStyle::Normal, TArrowLen::Small, TArrowWidth::Large)));
  EXPECT_EQ(line->Get_TailArrow(),
            NullableTLineArrow(TLineArrow::Create(TArrowStyle::Oval, TArrowLen::Medium, TArrowWidth::Medium)));

  const std::string written = WrittenVml(book.Workbook, &book.File);
  ExpectWellFormed(written);
  const size_t start = written.find("<v:shape ");
  ASSERT_NE(start, std::string::npos) << written;
  const std::string shape = written.substr(start, written.find("</v:shape>", start) - start);
  auto element = [&](const std::string& name) {
    const size_t at = shape.find("<" + name + " ");
    return at == std::string::npos ? TAtts{} : AttributesOf(shape.substr(at, shape.find('>', at) - at));
  };
  const TAtts own = element("v:shape");
  EXPECT_EQ(own.count("o:allowincell") ? own.at("o:allowincell") : "", "f");
  EXPECT_EQ(own.count("o:button") ? own.at("o:button") : "", "t");
  EXPECT_EQ(own.count("strokecolor") ? own.at("strokecolor") : "", "#3366ff");
  EXPECT_EQ(element("v:fill"), (TAtts{{"o:detectmouseclick", "t"}, {"color2", "#00001e"}}));
  EXPECT_EQ(element("v:stroke"), (TAtts{{"joinstyle", "miter"},
                                        {"startarrow", "block"},
                                        {"startarrowwidth", "wide"},
                                        {"startarrowlength", "short"},
                                        {"endarrow", "oval"},
                                        {"endarrowwidth", "medium"},
                                        {"endarrowlength", "medium"}}));
  EXPECT_EQ(element("o:lock"), (TAtts{{"v:ext", "edit"}, {"rotation", "t"}, {"text", "t"}}));
  const TAtts box = element("v:textbox");
  EXPECT_EQ(box.count("o:singleclick") ? box.at("o:singleclick") : "", "f");
  EXPECT_NE(shape.find("<x:TextHAlign>Left</x:TextHAlign>"), std::string::npos) << shape;
  EXPECT_NE(shape.find("<x:TextVAlign>Top</x:TextVAlign>"), std::string::npos) << shape;

  // Read again, the copy holds the same arrows, colour and kept words.
  TMiniPackage again = package;
  again.Parts["xl/drawings/vmlDrawing1.vml"].second = written;
  TBookWithFile second;
  second.Load(again.Bytes(), nullptr);
  const TNoteRecord* back = second.Workbook.Sheets().Item(0).Notes->GetNote(0, 0);
  ASSERT_TRUE(back && back->Box);
  const ILineStylePtr backLine = back->Box->FShapeLine->Get_LineStyle();
  ASSERT_TRUE(backLine);
  EXPECT_TRUE(EqualsRef(line->Get_Fill(), backLine->Get_Fill()));
  EXPECT_EQ(backLine->Get_HeadArrow(), line->Get_HeadArrow());
  EXPECT_EQ(backLine->Get_TailArrow(), line->Get_TailArrow());
  EXPECT_EQ(WrittenVml(second.Workbook, &second.File), written);

  // Alignments changed since the load are the model's.
  TObjectProperties& changed = *book.Workbook.Sheets().Item(0).Notes->GetNote(0, 0)->Box;
  changed.FTextProperties->FHAlignment = THZozAlignment::center;
  const std::string centred = WrittenVml(book.Workbook, &book.File);
  EXPECT_NE(centred.find("<x:TextHAlign>Center</x:TextHAlign>"), std::string::npos) << centred;
  EXPECT_EQ(centred.find("<x:TextHAlign>Left</x:TextHAlign>"), std::string::npos) << centred;
  EXPECT_NE(centred.find("<x:TextVAlign>Top</x:TextVAlign>"), std::string::npos) << centred;
}


// A shadow's offset (right, down) as distance and direction, and the text
// written back for them.
TEST(XlsxVmlShapeLooks, ShadowOffsetsBecomeDistanceAndDirection) {
  struct TCase {
    int64_t Dx, Dy;
    int64_t Distance;
    double Direction;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {25400, 25400, 35921, 45, u""},  // the standard offset is not written
      {12700, 38100, 40161, 71.565051, u"1pt,3pt"},
      {0, 38100, 38100, 90, u"0pt,3pt"},
      {-12700, -12700, 17961, 225, u"-1pt,-1pt"},
      {12700, -25400, 28398, 296.565051, u"1pt,-2pt"},
      {-19050, 0, 19050, 180, u"-1.5pt,0pt"},
      {0, 0, 0, 0, u"0pt,0pt"},
      // Far past any sheet: the distance stops at the largest one kept.
      {int64_t(1) << 40, 0, 2147483647, 0, u"169093.2pt,0pt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Dx) + "," + std::to_string(c.Dy));
    const XlsxVml::TLegacyShadowOffset o = XlsxVml::LegacyShadowOffset(c.Dx, c.Dy);
    EXPECT_EQ(o.Distance, c.Distance);
    EXPECT_NEAR(o.Direction, c.Direction, 1e-6);
    EXPECT_EQ(XlsxVml::LegacyShadowOffsetText(o.Distance, o.Direction), UString(c.Text));
  }
}

// A shadow's opacity and offset are read into the outer shadow, written
// back as they were, and a stroke names its join, dashes and caps.
TEST(XlsxVmlShapeLooks, ShadowOpacityAndOffsetAreKept) {
  TBookWithFile book;
  book.Load(BoxesPackage({CastBox}).Bytes(), nullptr);
  const TNoteRecord* note = book.Workbook.Sheets().Item(0).Notes->GetNote(CastBox.Row, CastBox.Col);
  ASSERT_TRUE(note && note->Box);
  const TOuterShadowEffect* shadow = ShadowOf(*note->Box);
  ASSERT_TRUE(shadow);
  EXPECT_EQ(Rgb(shadow->Get_ShadowColor()), 0x000080u);
  EXPECT_EQ(Alpha(shadow->Get_ShadowColor()), 0.5);
  EXPECT_EQ(shadow->Get_Distance(), 40161);
  EXPECT_NEAR(shadow->Get_Direction(), 71.565051, 1e-6);
  const ILineStylePtr line = note->Box->FShapeLine->Get_LineStyle();
  EXPECT_EQ(line->Get_Join(), NullableTLineJoin(TLineJoin::Bevel));
  EXPECT_EQ(line->Get_Dashing(), NullableTLineDashing(TLineDashing::LongDashGEL));
  EXPECT_EQ(line->Get_LineCap(), NullableTLineCap(TLineCap::Square));
  const std::string vml = WrittenVml(book.Workbook, &book.File);
  ExpectWellFormed(vml);
  ExpectSameLook(vml, CastBox, CastBox.Row, CastBox.Col);

  // An offset with one part: the other is the standard 2pt.
  TBoxLook half = CastBox;
  half.Shadow = {{"on", "t"}, {"offset", "-4pt"}};
  TBookWithFile other;
  other.Load(BoxesPackage({half}).Bytes(), nullptr);
  const TOuterShadowEffect* cast = ShadowOf(*other.Workbook.Sheets().Item(0).Notes->GetNote(0, 2)->Box);
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->Get_Distance(), 56796);
  EXPECT_NEAR(cast->Get_Direction(), 153.434949, 1e-6);
  EXPECT_EQ(WrittenAtts(WrittenVml(other.Workbook, &other.File), 0, 2, "v:shadow")["offset"], "-4pt,2pt");
}

// The fill kinds a v:fill names by its type (and its on flag), and the
// type written back for them: none for a solid fill; a fill turned off is
// written as a shape that is not filled.
TEST(XlsxVmlShapeLooks, FillTypesReadAndWrittenBack) {
  struct TCase {
    TAtts Fill;
    const char* Kind;
    const char* Written;
  };
  const std::vector<TCase> cases = {
      {{{"type", "gradient"}, {"color2", "#0000ff"}}, "linear", "gradient"},
      {{{"type", "gradientRadial"}, {"color2", "#0000ff"}}, "path", "gradientRadial"},
      {{{"type", "solid"}, {"color", "#00ff00"}}, "solid", ""},
      {{{"color", "#00ff00"}}, "solid", ""},
      // A type no reader knows is read as a solid fill of its colour.
      {{{"type", "gradientUnscaled"}, {"color", "#00ff00"}}, "solid", ""},
      {{{"on", "f"}, {"type", "gradient"}}, "none", ""},
  };
  for (const TCase& c : cases) {
    const std::string name = c.Fill.count("type") ? c.Fill.at("type") : "(no type)";
    SCOPED_TRACE(name + (c.Fill.count("on") ? " off" : ""));
    TBoxLook box = {"A1", 0, 0, {{"fillcolor", "#ff0000"}}, c.Fill, {}, {}};
    TBookWithFile book;
    book.Load(BoxesPackage({box}).Bytes(), nullptr);
    const TObjectProperties& props = *book.Workbook.Sheets().Item(0).Notes->GetNote(0, 0)->Box;
    const IFillStyle* style = props.FShapeFill->Get_FillStyle().get();
    std::string kind = "other";
    if (dynamic_cast<const TSolidFill*>(style)) kind = "solid";
    else if (dynamic_cast<const TNoFill*>(style)) kind = "none";
    else if (const auto* g = dynamic_cast<const TGradientFill*>(style))
      kind = dynamic_cast<const TDrawingLinearGradient*>(g->Get_GradientDef())  ? "linear"
             : dynamic_cast<const TDrawingPathGradient*>(g->Get_GradientDef()) ? "path"
                                                                                : "gradient";
    EXPECT_EQ(kind, c.Kind);
    const std::string vml = WrittenVml(book.Workbook, &book.File);
    const TAtts written = WrittenAtts(vml, 0, 0, "v:fill");
    EXPECT_EQ(written.count("type") ? written.at("type") : std::string(), c.Written);
    // A fill turned off stays off.
    const TAtts shape = WrittenAtts(vml, 0, 0, "v:shape");
    EXPECT_EQ(shape.count("filled") ? shape.at("filled") : std::string(), kind == "none" ? "f" : "");
    if (kind == "solid")
      EXPECT_EQ(Rgb(static_cast<const TSolidFill*>(style)->Get_Color()), 0x00FF00u);
  }
}

// A fill's second colour goes back in the words the file named it by: on
// a solid fill, a fill turned off or a shape type's fill the model holds no
// second colour and the text is kept as read; a gradient holds it as its
// last stop, and the text read is written while it still names that colour
// (system words with their palette index, palette and HTML words, capital
// hex digits), the model's colour once it was changed.
TEST(XlsxVmlShapeLooks, TheSecondColourOfAFillKeepsItsWords) {
  struct TCase {
    TAtts Fill;
    const char* Written;  // color2 as written
  };
  const std::vector<TCase> cases = {
      {{{"color2", "window [65]"}}, "window [65]"},
      {{{"color2", "infoBackground [80]"}}, "infoBackground [80]"},
      {{{"color2", "buttonFace [67]"}, {"type", "solid"}}, "buttonFace [67]"},
      {{{"color2", "#FFFFE1"}}, "#FFFFE1"},
      {{{"color2", "silver [22]"}, {"on", "f"}}, "silver [22]"},
      {{{"color2", "buttonFace [67]"}, {"focus", "100%"}, {"type", "gradient"}}, "buttonFace [67]"},
      {{{"color2", "infoBackground [80]"}, {"focus", "100%"}, {"type", "gradient"}}, "infoBackground [80]"},
      {{{"color2", "silver [22]"}, {"focus", "100%"}, {"type", "gradient"}}, "silver [22]"},
      {{{"color2", "red"}, {"focus", "100%"}, {"type", "gradientRadial"}}, "red"},
      {{{"color2", "#3366FF"}, {"focus", "100%"}, {"type", "gradient"}}, "#3366FF"},
      // A word no reader knows stands for white in a gradient.
      {{{"color2", "fuzzy"}, {"focus", "100%"}, {"type", "gradient"}}, "fuzzy"},
      // A gradient without a second colour ends in white, written as such.
      {{{"focus", "100%"}, {"type", "gradient"}}, "#ffffff"},
      // Without a focus the gradient is written turned round (with a focus
      // of 100%): its second colour is the shape's fill colour.
      {{{"color2", "silver [22]"}, {"type", "gradient"}}, "#ff0000"},
      {{{"color", "#00ff00"}}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Element("v:fill", c.Fill));
    TBookWithFile book;
    book.Load(BoxesPackage({{"A1", 0, 0, {{"fillcolor", "#ff0000"}}, c.Fill, {}, {}}}).Bytes(), nullptr);
    const std::string vml = WrittenVml(book.Workbook, &book.File);
    ExpectWellFormed(vml);
    TAtts fill = WrittenAtts(vml, 0, 0, "v:fill");
    EXPECT_EQ(fill.count("color2") ? fill.at("color2") : std::string(), c.Written);
    // Read again, the copy is written the same.
    TMiniPackage again = BoxesPackage({{"A1", 0, 0, {}, {}, {}, {}}});
    again.Parts["xl/drawings/vmlDrawing1.vml"].second = vml;
    TBookWithFile second;
    second.Load(again.Bytes(), nullptr);
    EXPECT_EQ(WrittenVml(second.Workbook, &second.File), vml);
  }

  // A gradient whose end colour changed is written with the new colour.
  TBookWithFile book;
  book.Load(BoxesPackage({{"A1",
                           0,
                           0,
                           {{"fillcolor", "#ff0000"}},
                           {{"color2", "window [65]"}, {"focus", "100%"}, {"type", "gradient"}},
                           {},
                           {}}})
                .Bytes(),
            nullptr);
  TObjectProperties& box = *book.Workbook.Sheets().Item(0).Notes->GetNote(0, 0)->Box;
  const auto* gradient = dynamic_cast<const TGradientFill*>(box.FShapeFill->Get_FillStyle().get());
  ASSERT_NE(gradient, nullptr);
  std::vector<TDrawingGradientStop> stops = gradient->Get_GradientStops();
  auto window = std::find_if(stops.begin(), stops.end(), [](const TDrawingGradientStop& stop) {
    return stop.Get_Color() == TDrawingColor::FromSystem(TSystemColor::Window);
  });
  ASSERT_NE(window, stops.end());
  *window = TDrawingGradientStop::Create(window->Get_Position(), TDrawingColor::FromRgb(0, 0, 255));
  box.FShapeFill = TShapeFill_Create(
      true, TGradientFill_Create(NullableTDrawingRelativeRect(), gradient->Get_RotateWithShape(), TFlipMode::None,
                                 std::move(stops), gradient->Get_GradientDef()->Clone()));
  TAtts fill = WrittenAtts(WrittenVml(book.Workbook, &book.File), 0, 0, "v:fill");
  EXPECT_EQ(fill["color2"], "#0000ff");
}

std::vector<TBoxLook> AllBoxes() {
  std::vector<TBoxLook> all = Boxes;
  all.push_back(CastBox);
  return all;
}

std::string VmlPartOf(const std::vector<uint8_t>& package) {
  for (const auto& [name, text] : ziptest::CheckPackage(package))
    if (name.ends_with(".vml")) return text;
  return {};
}

// Through an xls file: the boxes' options as the shape property record
// holds them give the same fill, border and shadow when the xls file is
// opened again and saved as xlsx (the note's shape in the xls file gives
// the box its look and place).
TEST(XlsxVmlShapeLooks, BoxesKeepTheirLookThroughAnXlsFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vml_looks_xls_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto widen = [](const std::string& s) { return UString(s.begin(), s.end()); };
  const std::string bookPath = (dir / "a.xlsx").string(), xlsPath = (dir / "a.xls").string(),
                    backPath = (dir / "b.xlsx").string();
  ziptest::WriteFile(bookPath, BoxesPackage(AllBoxes()).Bytes());
  {
    DAziZada workbook;
    workbook.Open(widen(bookPath));
    workbook.Save(widen(xlsPath), TFileFormats::Xls);
  }
  {
    DAziZada workbook;
    workbook.Open(widen(xlsPath));
    workbook.Save(widen(backPath), TFileFormats::Xlsx);
  }
  const std::string vml = VmlPartOf(ziptest::ReadFile(backPath));
  ASSERT_FALSE(vml.empty());
  // Borders and shadows come back attribute by attribute; the boxes are
  // filled as before, in the form the xls record holds: the linear
  // gradient turned round (the same look), a width for every border, and
  // the radial gradient turning with the shape.
  std::vector<TBoxLook> expected = AllBoxes();
  expected[0].Fill["angle"] = "-270";
  expected[0].Fill["colors"] = "0 #3366ff;0.75 #ff0000;1 #ffffe1";
  expected[0].Fill["color2"] = "#ffffe1";
  expected[0].Shape["fillcolor"] = "#3366ff";
  expected[1].Fill["rotate"] = "t";
  for (size_t i = 1; i < expected.size(); ++i) expected[i].Shape["strokeweight"] = "0.75pt";
  for (const TBoxLook& b : expected) ExpectSameLook(vml, b, b.Row, b.Col);
  std::filesystem::remove_all(dir);
}

std::map<std::string, std::string> RecordedAnswers(const std::string& path) {
  std::map<std::string, std::string> answers;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) answers[line.substr(0, space)] = line.substr(space + 1);
  }
  return answers;
}

// The saved workbook as LibreOffice shows it (vml_boxes/libreoffice.txt,
// recorded from vml_boxes/saved.xlsx, whose drawing part must be the one
// written now): the gradients, dashed borders and shadows are there. A
// second round, the saved workbook opened and saved again, writes the same
// part.
TEST(XlsxVmlShapeLooks, SavedBoxesAsLibreOfficeShowsThem) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vml_looks_peers_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto widen = [](const std::string& s) { return UString(s.begin(), s.end()); };
  const std::string bookPath = (dir / "a.xlsx").string(), savedPath = (dir / "saved.xlsx").string(),
                    againPath = (dir / "again.xlsx").string();
  ziptest::WriteFile(bookPath, BoxesPackage(AllBoxes()).Bytes());
  {
    DAziZada workbook;
    workbook.Open(widen(bookPath));
    workbook.Save(widen(savedPath));
  }
  {
    DAziZada workbook;
    workbook.Open(widen(savedPath));
    workbook.Save(widen(againPath));
  }
  const std::vector<uint8_t> saved = ziptest::ReadFile(savedPath);
  const std::string vml = VmlPartOf(saved);
  ASSERT_FALSE(vml.empty());
  EXPECT_EQ(VmlPartOf(ziptest::ReadFile(againPath)), vml);

  const std::string recorded = api_test::Fixture("vml_boxes/saved.xlsx");
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) ziptest::WriteFile(recorded, saved);
  EXPECT_EQ(VmlPartOf(ziptest::ReadFile(recorded)), vml);
  std::filesystem::remove_all(dir);

  const std::map<std::string, std::string> lo = RecordedAnswers(api_test::Fixture("vml_boxes/libreoffice.txt"));
  auto at = [&](const std::string& key) {
    const auto it = lo.find(key);
    return it == lo.end() ? std::string("(none)") : it->second;
  };
  // What LibreOffice shows of each box (it shows no comment's shadow, so
  // shadows are checked by the write-back tests above).
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"E3.draw:fill", "gradient"},
      {"E3.gradient.draw:style", "linear"},
      {"E3.gradient.draw:start-color", "#ffffe1"},
      {"E3.gradient.draw:end-color", "#3366ff"},
      {"E3.draw:stroke", "dash"},
      {"E3.svg:stroke-color", "#3366ff"},
      {"E3.draw:stroke-linejoin", "round"},
      {"E3.svg:stroke-linecap", "round"},
      {"B6.draw:fill", "gradient"},
      {"B6.gradient.draw:style", "rectangular"},
      {"B6.gradient.draw:start-color", "#00ff00"},
      {"B6.gradient.draw:end-color", "#ff0000"},
      {"B6.gradient.draw:cx", "50%"},
      {"B6.gradient.draw:cy", "50%"},
      {"B6.draw:stroke", "dash"},
      {"B6.draw:stroke-linejoin", "miter"},
      {"C1.draw:fill", "solid"},
      {"C1.draw:fill-color", "#ffffe1"},
      {"C1.draw:stroke-linejoin", "bevel"},
      {"C1.svg:stroke-linecap", "square"},
  };
  for (const auto& [key, value] : shown) EXPECT_EQ(at(key), value) << key;
}

// Notes keep the words they were read with while they are unchanged: the
// colours as the file named them (a palette index beside a colour, "none"
// beside a system colour's index), a type naming a shape type the part does
// not hold, and no stroke where neither the note nor its shape type had
// one (the reader's default join then stands). A note whose shape type has
// a stroke gets that stroke, as the type is not written. Changed, the note
// says the model's colour and stroke.
TEST(XlsxVmlShapeLooks, UnchangedNotesKeepTheirWords) {
  const std::string textType =
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
      "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
  struct TCase {
    const char* Name;
    std::string TypeXml;  // before the shape
    TAtts Shape;
    std::string Stroke;  // the note's own v:stroke element, or none
    TAtts WrittenShape;  // fillcolor, strokecolor, type as written
    TAtts WrittenStroke;  // empty: no v:stroke written
  };
  const std::vector<TCase> cases = {
      {"indexed words, the type's stroke", textType,
       {{"fillcolor", "#ffffe1 [80]"}, {"strokecolor", "none [81]"}}, "",
       {{"fillcolor", "#ffffe1 [80]"}, {"strokecolor", "none [81]"}},
       {{"joinstyle", "miter"}}},
      {"type of no shape type, no stroke", "", {{"fillcolor", "#ffffc0"}}, "",
       {{"fillcolor", "#ffffc0"}, {"type", "#_x0000_t202"}}, {}},
      {"own stroke", "", {{"fillcolor", "infoBackground [80]"}, {"strokecolor", "black"}},
       "<v:stroke joinstyle=\"round\"/>",
       {{"fillcolor", "infoBackground [80]"}, {"strokecolor", "black"}, {"type", "#_x0000_t202"}},
       {{"joinstyle", "round"}}},
  };
  auto shapeOf = [](const std::string& vml) {
    const size_t start = vml.find("<v:shape ");
    return start == std::string::npos ? std::string() : vml.substr(start, vml.find("</v:shape>", start) - start);
  };
  auto attsOf = [](const std::string& shape, const std::string& element, std::initializer_list<const char*> keys) {
    const size_t at = shape.find("<" + element + " ");
    if (at == std::string::npos) return TAtts{};
    const TAtts all = AttributesOf(shape.substr(at, shape.find('>', at) - at));
    if (keys.size() == 0) return all;
    TAtts some;
    for (const char* k : keys)
      if (all.count(k)) some[k] = all.at(k);
    return some;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string shape = "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" style=\"position:absolute;visibility:hidden\"";
    for (const auto& [k, v] : c.Shape) shape += " " + k + "=\"" + v + "\"";
    shape += ">" + c.Stroke +
             "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
             "<x:ClientData ObjectType=\"Note\"><x:Anchor>1, 15, 0, 2, 3, 15, 3, 16</x:Anchor>"
             "<x:AutoFill>False</x:AutoFill><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>";
    TMiniPackage package = BoxesPackage({{"A1", 0, 0, {}, {}, {}, {}}});
    package.Parts["xl/drawings/vmlDrawing1.vml"].second = VmlHead + c.TypeXml + shape + "</xml>";
    TBookWithFile book;
    book.Load(package.Bytes(), nullptr);
    const std::string written = WrittenVml(book.Workbook, &book.File);
    ExpectWellFormed(written);
    const std::string out = shapeOf(written);
    ASSERT_FALSE(out.empty()) << written;
    EXPECT_EQ(attsOf(out, "v:shape", {"fillcolor", "strokecolor", "type"}), c.WrittenShape) << out;
    EXPECT_EQ(attsOf(out, "v:stroke", {}), c.WrittenStroke) << out;

    // Read again, the copy writes the same.
    TMiniPackage again = package;
    again.Parts["xl/drawings/vmlDrawing1.vml"].second = written;
    TBookWithFile second;
    second.Load(again.Bytes(), nullptr);
    EXPECT_EQ(shapeOf(WrittenVml(second.Workbook, &second.File)), out);

    // A new outline colour and dashes: the model's words and a stroke.
    TObjectProperties& box = *book.Workbook.Sheets().Item(0).Notes->GetNote(0, 0)->Box;
    box.FShapeLine = TShapeLine_Create(
        true, TLineStyle_Create(TSolidFill_Create(TDrawingColor::FromRgb(255, 0, 0)), NullableInt32(),
                                NullableTPenAlignment(), NullableTLineCap(), NullableTCompoundLineType(),
                                NullableTLineDashing(TLineDashing::DashSys), NullableTLineJoin(), NullableRealNumber(),
                                NullableTLineArrow(), NullableTLineArrow()));
    const std::string changed = shapeOf(WrittenVml(book.Workbook, &book.File));
    EXPECT_EQ(attsOf(changed, "v:shape", {"strokecolor"}), (TAtts{{"strokecolor", "#ff0000"}})) << changed;
    EXPECT_EQ(attsOf(changed, "v:stroke", {"dashstyle"}), (TAtts{{"dashstyle", "dash"}})) << changed;
  }
}

} }  // namespace
}  // namespace dedodiv
