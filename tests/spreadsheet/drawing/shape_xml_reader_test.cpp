// Geometries read from DrawingML, preset names and the adjust value scales.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_presets.h"
#include "spreadsheet/drawing/shape_xml_reader.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A reader standing on the one child of a root element, with no default
// namespace of its own.
struct GeomSource {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit GeomSource(const std::string& element) {
    const std::string xml = "<?xml version=\"1.0\"?><r xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
                            element + "<after/></r>";
    StreamWriteAll(Stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    Reader = std::make_unique<TOpenXmlReader>(Stream, false);
    EXPECT_TRUE(Reader->NextTag());
    EXPECT_TRUE(Reader->NextTag());
  }
};

IShapeGeom ReadGeom(const std::string& xml, const UString& name = UString()) {
  GeomSource s(xml);
  TXlsxShapeReader reader(*s.Reader);
  IShapeGeom g = reader.ReadShapeDef(name);
  EXPECT_EQ(s.Reader->RecordLocalName(), u"after") << "the reader is left after the element";
  EXPECT_TRUE(s.Reader->DefaultNamespace.empty());
  return g;
}

double Value(const IShapeGuide& g, double w = 1000, double h = 400) {
  TShapeEvaluation e;
  return g->Value(0, TDrawingRelativeRect::Create(0, 0, w, h), e);
}

TEST(ShapeXmlReader, GuidesResolveNamesNumbersAndBuiltIns) {
  const IShapeGeom g = ReadGeom(
      "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"  val   50000 \"/></a:avLst>"
      "<a:gdLst><a:gd name=\"g1\" fmla=\"*/ w adj 100000\"/><a:gd name=\"g2\" fmla=\"val g1\"/>"
      "<a:gd name=\"g3\" fmla=\"+- hd2 1.5 -3\"/><a:gd name=\"g4\" fmla=\"foo 1 2\"/>"
      "<a:gd name=\"g5\" fmla=\"abs -7 99 99\"/><a:extLst/></a:gdLst></a:custGeom>");
  EXPECT_TRUE(g->Get_Name().empty());
  ASSERT_EQ(g->AvList().Count(), 1);
  EXPECT_NE(dynamic_cast<const TShapeVal*>(g->AvList().Item(0)->Fmla()), nullptr);
  EXPECT_EQ(Value(g->AvList().Item(0)), 50000);
  ASSERT_EQ(g->GdList().Count(), 5);
  EXPECT_EQ(Value(g->GdList().Item(0)), 500);  // w * adj / 100000
  // "val g1" copies g1's formula: same value, not the guide itself.
  EXPECT_NE(g->GdList().Item(1)->Fmla(), g->GdList().Item(0)->Fmla());
  EXPECT_EQ(Value(g->GdList().Item(1)), 500);
  EXPECT_EQ(Value(g->GdList().Item(2)), 200 + 1.5 - -3.0);
  EXPECT_EQ(g->GdList().Item(3)->Fmla()->XlsxArgs(), u"foo 1 2");
  EXPECT_EQ(Value(g->GdList().Item(3)), 0);
  EXPECT_EQ(Value(g->GdList().Item(4)), 7);
}

TEST(ShapeXmlReader, PathsHandlesSitesAndTextRectangle) {
  const IShapeGeom g = ReadGeom(
      "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 0\"/></a:avLst><a:ahLst><a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"w\"><a:pos x=\"l\" y=\"vc\"/></a:ahXY>"
      "<a:ahPolar gdRefAng=\"adj\"><a:pos x=\"hc\" y=\"t\"/></a:ahPolar></a:ahLst>"
      "<a:cxnLst><a:cxn ang=\"cd4\"><a:pos x=\"hc\" y=\"b\"/></a:cxn></a:cxnLst>"
      "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>"
      "<a:pathLst><a:path/><a:path w=\"21600\" h=\"100\" fill=\"lightenLess\" stroke=\"0\" extrusionOk=\"false\">"
      "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"10\" y=\"0\"/></a:lnTo>"
      "<a:arcTo wR=\"5\" hR=\"6\" stAng=\"0\" swAng=\"cd2\"/><a:cubicBezTo><a:pt x=\"1\" y=\"1\"/>"
      "<a:pt x=\"2\" y=\"2\"/><a:pt x=\"3\" y=\"3\"/></a:cubicBezTo><a:close/><a:unknown/></a:path>"
      "<a:path fill=\"LIGHTEN\"/></a:pathLst></a:custGeom>");
  ASSERT_EQ(g->AhList().Count(), 2);
  const auto* xy = dynamic_cast<const TShapeAdjustHandleXY*>(g->AhList().Item(0));
  ASSERT_NE(xy, nullptr);
  EXPECT_EQ(xy->GdRefX, g->AvList().Item(0));  // the adjust value itself, shared
  EXPECT_EQ(xy->GdRefY, nullptr);
  EXPECT_EQ(Value(xy->MaxX), 1000);
  EXPECT_NE(dynamic_cast<const TShapeAdjustHandlePolar*>(g->AhList().Item(1)), nullptr);
  ASSERT_EQ(g->ConnList().Count(), 1);
  EXPECT_EQ(Value(g->ConnList().Item(0)->Angle), 5400000);
  ASSERT_NE(g->TextRect(), nullptr);
  ASSERT_EQ(g->PathList().Count(), 3);
  const TShapePath* empty = g->PathList().Item(0);
  EXPECT_EQ(empty->Width, 0);
  EXPECT_EQ(empty->PathFill, TPathFillMode::Norm);
  EXPECT_TRUE(empty->PathStroke);
  EXPECT_TRUE(empty->ExtrusionOk);
  EXPECT_TRUE(empty->Actions.empty());
  const TShapePath* full = g->PathList().Item(1);
  EXPECT_EQ(full->Width, 21600);
  EXPECT_EQ(full->PathFill, TPathFillMode::LightenLess);
  EXPECT_FALSE(full->PathStroke);
  EXPECT_FALSE(full->ExtrusionOk);
  ASSERT_EQ(full->Actions.size(), 5u);
  EXPECT_EQ(full->Actions[2]->ActionType, TShapeActionType::ArcTo);
  EXPECT_EQ(static_cast<const TShapeActionBezierTo&>(*full->Actions[3]).Target.size(), 3u);
  EXPECT_EQ(full->Actions[4]->ActionType, TShapeActionType::Close);
  EXPECT_EQ(g->PathList().Item(2)->PathFill, TPathFillMode::Norm);
}

TEST(ShapeXmlReader, PresetKeepsItsNameAndAdjustValues) {
  const IShapeGeom g = ReadGeom("<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 16667\"/>"
                                "</a:avLst></a:prstGeom>",
                                u"roundRect");
  EXPECT_EQ(g->Get_Name(), u"roundRect");
  EXPECT_EQ(g->AvList().Count(), 1);
  EXPECT_EQ(g->GdList().Count(), 0);
  EXPECT_EQ(g->PathList().Count(), 0);
  EXPECT_EQ(ReadGeom("<a:custGeom/>")->PathList().Count(), 0);
}

TEST(ShapeXmlReader, MalformedGeometriesAreRefused) {
  const char* bad[] = {
      // A guide used before it is defined is no number.
      "<a:custGeom><a:gdLst><a:gd name=\"g1\" fmla=\"+- later 0 0\"/><a:gd name=\"later\" fmla=\"val 1\"/>"
      "</a:gdLst></a:custGeom>",
      // Too few arguments.
      "<a:custGeom><a:gdLst><a:gd name=\"g1\" fmla=\"*/ 1 2\"/></a:gdLst></a:custGeom>",
      "<a:custGeom><a:gdLst><a:gd name=\"g1\" fmla=\"val\"/></a:gdLst></a:custGeom>",
      // A point element with two points, or none.
      "<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/><a:pt x=\"1\" y=\"1\"/></a:moveTo>"
      "</a:path></a:pathLst></a:custGeom>",
      "<a:custGeom><a:cxnLst><a:cxn ang=\"0\"/></a:cxnLst></a:custGeom>",
      // A required attribute missing.
      "<a:custGeom><a:rect l=\"0\" t=\"0\" r=\"r\"/></a:custGeom>",
  };
  for (const char* xml : bad) {
    GeomSource s(xml);
    TXlsxShapeReader reader(*s.Reader);
    s.Reader->DefaultNamespace = u"kept";
    EXPECT_ANY_THROW(reader.ReadShapeDef(UString())) << xml;
    EXPECT_EQ(s.Reader->DefaultNamespace, u"kept") << xml;
  }
}

TEST(ShapePresetNames, TypesAndNamesBothWays) {
  EXPECT_EQ(TDrawingPresetGeom::NameCount(), 187);
  EXPECT_EQ(TDrawingPresetGeom::FromShapeType(TShapeType::Arrow), u"rightArrow");
  EXPECT_EQ(TDrawingPresetGeom::FromShapeType(TShapeType::RightArrow), u"rightArrow");
  EXPECT_EQ(TDrawingPresetGeom::FromString(u"rightArrow"), TShapeType::RightArrow);
  EXPECT_FALSE(TDrawingPresetGeom::FromShapeType(TShapeType::Trapezoid));
  EXPECT_EQ(TDrawingPresetGeom::FromShapeType(TShapeType::Trapezoid2007), u"trapezoid");
  EXPECT_EQ(TDrawingPresetGeom::FromString(u"trapezoid"), TShapeType::Trapezoid2007);
  EXPECT_FALSE(TDrawingPresetGeom::FromShapeType(TShapeType::Star8));
  EXPECT_EQ(TDrawingPresetGeom::FromString(u"star8"), TShapeType::Seal8);
  EXPECT_EQ(TDrawingPresetGeom::FromShapeType(TShapeType::FlowChartProcess), u"flowChartProcess");
  EXPECT_EQ(TDrawingPresetGeom::FromShapeType(TShapeType::WedgeRRectCallout), u"wedgeRoundRectCallout");
  for (TShapeType t : {TShapeType::TextBox, TShapeType::HostControl, TShapeType::PictureFrame,
                       TShapeType::TextSimple, TShapeType::TextCanDown, TShapeType::NotPrimitive})
    EXPECT_FALSE(TDrawingPresetGeom::FromShapeType(t)) << int(t);
  EXPECT_EQ(TDrawingPresetGeom::FromString(u"rect"), TShapeType::Rectangle);
  EXPECT_FALSE(TDrawingPresetGeom::FromString(u"Rect"));
  EXPECT_FALSE(TDrawingPresetGeom::FromString(u"RECT"));
}

TEST(ShapePresetAdjusts, NamesAndScales) {
  struct {
    const char16_t* name;
    int option;  // 0: none
  } names[] = {{u"adj", 327}, {u"adj1", 327}, {u"ADJ1", 327}, {u"adj2", 328}, {u"adj10", 336}, {u"adj0", 0},
               {u"adj11", 0}, {u"adjx", 0},  {u"x", 0},       {u"adj-1", 0},  {u"adj001", 0}};
  for (const auto& c : names) {
    const auto option = TShapePresets::GetBiff8Adjust(c.name);
    EXPECT_EQ(option ? int(*option) : 0, c.option);
  }
  EXPECT_EQ(TShapePresets::ConvertAdjustFromBiff8(5400), 25000);
  EXPECT_EQ(TShapePresets::ConvertAdjustFromBiff8(10800), 50000);
  EXPECT_EQ(TShapePresets::ConvertAdjustFromBiff8(0), 0);
  EXPECT_EQ(TShapePresets::ConvertAdjustFromBiff8(-2160), -10000);
  struct {
    TShapeOption option;
    TShapeType type;
    double value;
    int64_t expected, def;
  } to[] = {
      {TShapeOption::adjustValue, TShapeType::Rectangle, 50000, 10800, 10800},
      {TShapeOption::adjustValue, TShapeType::RoundRectangle, 16667, 3600, 3424},
      {TShapeOption::adjust2Value, TShapeType::LeftArrow, 150000, 32400, 10800},
      {TShapeOption::adjustValue, TShapeType::LeftArrow, 150000, 21600, 10800},
      {TShapeOption::adjustValue, TShapeType::SmileyFace, 4653, 17520, 17400},
      {TShapeOption::adjustValue, TShapeType::Octagon, -1000, -216, 6171},
      {TShapeOption::adjustValue, TShapeType::Rectangle, 1e300, 21600, 10800},
  };
  for (const auto& c : to) {
    int64_t def = 0;
    EXPECT_EQ(TShapePresets::ConvertAdjustToBiff8(c.option, c.type, c.value, def), c.expected) << c.value;
    EXPECT_EQ(def, c.def);
  }
}

} }  // namespace
}  // namespace dedodiv
