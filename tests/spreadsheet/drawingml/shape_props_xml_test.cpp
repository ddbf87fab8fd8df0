// Shape properties ("spPr") and style references ("style") of drawing
// objects read from DrawingML into the object model and written back.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_reader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string kRootNs =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\"";

// A reader standing on the one child of a root "xdr:r", with the drawing
// part's namespace as its default, as the drawing reader has it.
struct SpPrSource {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit SpPrSource(const std::string& element) {
    const std::string xml = "<?xml version=\"1.0\"?><xdr:r " + kRootNs + ">" + element + "<xdr:after/></xdr:r>";
    StreamWriteAll(Stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    Reader = std::make_unique<TOpenXmlReader>(Stream, false);
    Reader->DefaultNamespace = Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace;
    EXPECT_TRUE(Reader->NextTag());
    EXPECT_TRUE(Reader->NextTag());
  }
};

// Reads "spPr" and, when given, "style" into a new object.
IObjectProperties ReadShape(const std::string& spPr, const std::string& style = "",
                            TSpPrType context = TSpPrType::All) {
  SpPrSource s(spPr + style);
  TXlsxDrawingLoader loader(*s.Reader);
  auto props = TObjectProperties_Create();
  loader.ReadSpPr(props, context);
  if (!style.empty()) loader.ReadStyle(props);
  EXPECT_EQ(s.Reader->RecordName(), u"after");
  EXPECT_EQ(s.Reader->DefaultNamespace, s.Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  return props;
}

std::string WrittenXml(const std::function<void(TXlsxDrawingWriter&)>& write) {
  TMemoryStream stream;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(stream, false);
  w.WriteStartDocument(u"r", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.DefaultNamespacePrefix = u"xdr";
  TXlsxDrawingWriter writer(w);
  write(writer);
  EXPECT_EQ(w.DefaultNamespacePrefix, u"xdr");
  w.WriteEndDocument();
  w.Flush();
  std::string all(stream.Data().begin(), stream.Data().end());
  const size_t open = all.find('>', all.find("<xdr:r")) + 1;
  const size_t close = all.rfind("</xdr:r>");
  return close == std::string::npos ? std::string() : all.substr(open, close - open);
}

std::string WriteBack(const TObjectProperties& props, bool withStyle = false) {
  return WrittenXml([&](TXlsxDrawingWriter& w) {
    w.WriteSpPr(props);
    if (withStyle) w.WriteStyle(props);
  });
}

TShapeProperties& Shape(const IObjectProperties& props) { return TXlsxDrawingLoader::EnsureShapeOptions(*props); }

TEST(ShapePropsXml, TransformRotationFollowsTheFlips) {
  struct {
    const char* xfrm;
    bool flipH, flipV;
    bool hasRotation;
    double rotation;
  } cases[] = {
      {"<a:xfrm rot=\"5400000\" flipH=\"1\">", true, false, true, -90},
      {"<a:xfrm rot=\"5400000\" flipH=\"1\" flipV=\"1\">", true, true, true, 90},
      {"<a:xfrm rot=\"5400000\" flipV=\"true\">", false, true, true, -90},
      {"<a:xfrm rot=\"0\">", false, false, false, 0},
  };
  for (const auto& c : cases) {
    const std::string xml = std::string("<xdr:spPr>") + c.xfrm +
                            "<a:off x=\"100\" y=\"200\"/><a:ext cx=\"300\" cy=\"400\"/></a:xfrm></xdr:spPr>";
    const IObjectProperties props = ReadShape(xml);
    TShapeProperties& shape = Shape(props);
    EXPECT_EQ(shape.Get_FlipH(), c.flipH) << c.xfrm;
    EXPECT_EQ(shape.Get_FlipV(), c.flipV) << c.xfrm;
    const auto options = shape.Get_ShapeOptions();
    EXPECT_EQ(options->Get_Item(TShapeOption::Rotation).HasValue(), c.hasRotation) << c.xfrm;
    EXPECT_EQ(options->As1616(TShapeOption::Rotation, 0), c.rotation) << c.xfrm;
    EXPECT_EQ(props->Offs.Fx.Get_Emu(), 100);
    EXPECT_EQ(props->Ext.FHeight, 400);
    // Written back, the element reads as it was.
    std::string expected = std::string(c.xfrm);
    expected = "<xdr:spPr>" + expected.substr(0, expected.size() - 1);
    EXPECT_NE(WriteBack(*props).find("<a:off x=\"100\" y=\"200\" /><a:ext cx=\"300\" cy=\"400\" /></a:xfrm>"),
              std::string::npos);
    const IObjectProperties again = ReadShape(WriteBack(*props));
    EXPECT_EQ(Shape(again).Get_ShapeOptions()->As1616(TShapeOption::Rotation, 0), c.rotation) << c.xfrm;
    EXPECT_EQ(Shape(again).Get_FlipH(), c.flipH) << c.xfrm;
  }
}

TEST(ShapePropsXml, ChildTransformOfGroupsIsKept) {
  const IObjectProperties props = ReadShape(
      "<xdr:grpSpPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/><a:chOff x=\"5\" y=\"6\"/>"
      "<a:chExt cx=\"7\" cy=\"8\"/></a:xfrm></xdr:grpSpPr>");
  ASSERT_TRUE(props->ChOffs && props->ChExt);
  EXPECT_EQ(props->ChOffs->Fy.Get_Emu(), 6);
  EXPECT_EQ(props->ChExt->FWidth, 7);
  EXPECT_EQ(WrittenXml([&](TXlsxDrawingWriter& w) { w.WriteXfrm(*props); }),
            "<xdr:xfrm><a:off x=\"1\" y=\"2\" /><a:ext cx=\"3\" cy=\"4\" /><a:chOff x=\"5\" y=\"6\" />"
            "<a:chExt cx=\"7\" cy=\"8\" /></xdr:xfrm>");
}

TEST(ShapePropsXml, ContextsChooseWhatIsRead) {
  const std::string spPr =
      "<xdr:spPr bwMode=\"gray\"><a:xfrm><a:off x=\"9\" y=\"9\"/><a:ext cx=\"9\" cy=\"9\"/></a:xfrm>"
      "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
      "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln><a:effectLst/>"
      "<a:extLst><a:ext uri=\"{53640926-AAD7-44D8-BBD7-CCE9431645EC}\"><a14:shadowObscured val=\"1\"/></a:ext>"
      "</a:extLst></xdr:spPr>";
  const IObjectProperties all = ReadShape(spPr);
  EXPECT_EQ(Shape(all).Get_ShapeType(), TShapeType::Ellipse);
  EXPECT_EQ(all->Offs.Fx.Get_Emu(), 9);
  EXPECT_EQ(WriteBack(*all),
            "<xdr:spPr bwMode=\"gray\"><a:xfrm><a:off x=\"9\" y=\"9\" /><a:ext cx=\"9\" cy=\"9\" /></a:xfrm>"
            "<a:prstGeom prst=\"ellipse\"><a:avLst /></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\" />"
            "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\" /></a:solidFill></a:ln>"
            "<a:effectLst /><a:extLst><a:ext uri=\"{53640926-AAD7-44D8-BBD7-CCE9431645EC}\">"
            "<a14:shadowObscured val=\"1\" xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" />"
            "</a:ext></a:extLst></xdr:spPr>");

  const IObjectProperties chart = ReadShape(spPr, "", TSpPrType::Chart);
  EXPECT_EQ(Shape(chart).Get_ShapeGeom(), nullptr);
  EXPECT_EQ(chart->Offs.Fx.Get_Emu(), 0);
  ASSERT_TRUE(chart->FShapeFill && chart->FShapeLine);
  EXPECT_TRUE(Shape(chart).Get_ShapeOptions()->AsBool(TShapeOption::fshadowObscured, false, 0));
  EXPECT_TRUE(chart->_XlsxSpPrKept.empty());

  const IObjectProperties c15 = ReadShape(spPr, "", TSpPrType::C15Chart);
  EXPECT_NE(Shape(c15).Get_ShapeGeom(), nullptr);
  EXPECT_EQ(c15->FShapeFill, nullptr);
  EXPECT_EQ(c15->FShapeLine, nullptr);
  EXPECT_EQ(c15->Offs.Fx.Get_Emu(), 0);
  EXPECT_FALSE(Shape(c15).Get_ShapeOptions()->Get_Item(TShapeOption::fshadowObscured).HasValue());
  EXPECT_EQ(Shape(c15).Get_ShapeOptions()->AsInt32(TShapeOption::bWMode, 0), int32_t(TBwMode::GrayScale));
  EXPECT_EQ(WrittenXml([&](TXlsxDrawingWriter& w) { w.WriteC15ChartSpPr(*c15); }),
            "<c15:spPr><a:prstGeom prst=\"ellipse\"><a:avLst /></a:prstGeom></c15:spPr>");
}

TEST(ShapePropsXml, BlackAndWhiteModes) {
  struct {
    const char* attribute;
    TBwMode mode;
    const char* written;
  } cases[] = {{"", TBwMode::Color, ""},
               {" bwMode=\"clr\"", TBwMode::Color, ""},
               {" bwMode=\"auto\"", TBwMode::Automatic, " bwMode=\"auto\""},
               {" bwMode=\"nonsense\"", TBwMode::Color, ""},
               {" bwMode=\"ltGray\"", TBwMode::LightGrayScale, " bwMode=\"ltGray\""},
               {" bwMode=\"hidden\"", TBwMode::DontShow, " bwMode=\"hidden\""}};
  for (const auto& c : cases) {
    const IObjectProperties props = ReadShape(std::string("<xdr:spPr") + c.attribute + "/>");
    const auto options = Shape(props).Get_ShapeOptions();
    EXPECT_EQ(options->AsInt32(TShapeOption::bWMode, 0), int32_t(c.mode)) << c.attribute;
    EXPECT_EQ(options->Get_Item(TShapeOption::bWMode).HasValue(), c.mode != TBwMode::Color);
    EXPECT_EQ(WriteBack(*props).substr(0, WriteBack(*props).find('>')), std::string("<xdr:spPr") + c.written);
  }
}

TEST(ShapePropsXml, PresetAdjustsBecomeOptions) {
  struct {
    const char* prst;
    const char* gd;
    int32_t option;  // 0: none stored
    int64_t value;
  } cases[] = {
      {"roundRect", "<a:gd name=\"adj\" fmla=\"val 50000\"/>", 327, 10800},
      {"rect", "<a:gd name=\"adj\" fmla=\"val 50000\"/>", 0, 0},  // the default of the type
      {"leftArrow", "<a:gd name=\"adj2\" fmla=\"val 150000\"/>", 328, 32400},
      {"leftArrow", "<a:gd name=\"adj10\" fmla=\"val 0\"/>", 336, 0},
      {"roundRect", "<a:gd name=\"adj11\" fmla=\"val 50000\"/>", 0, 0},
      {"roundRect", "<a:gd name=\"adj\" fmla=\"*/ w 1 2\"/>", 0, 0},
  };
  for (const auto& c : cases) {
    const IObjectProperties props = ReadShape(std::string("<xdr:spPr><a:prstGeom prst=\"") + c.prst +
                                              "\"><a:avLst>" + c.gd + "</a:avLst></a:prstGeom></xdr:spPr>");
    const auto options = Shape(props).Get_ShapeOptions();
    int32_t stored = 0;
    for (int32_t id = 327; id <= 336; ++id)
      if (options->Get_Item(id).HasValue()) stored = id;
    EXPECT_EQ(stored, c.option) << c.prst << " " << c.gd;
    if (stored) EXPECT_EQ(options->AsSignedLong(TShapeOption(stored), -1), c.value) << c.prst << " " << c.gd;
    // The geometry keeps the guide as the file gave it.
    EXPECT_NE(WriteBack(*props).find(std::string("<a:prstGeom prst=\"") + c.prst + "\"><a:avLst><a:gd "),
              std::string::npos);
  }
  EXPECT_EQ(Shape(ReadShape("<xdr:spPr><a:prstGeom prst=\"noSuchShape\"/></xdr:spPr>")).Get_ShapeType(),
            TShapeType::NotPrimitive);
}

TEST(ShapePropsXml, HiddenFillAndLine) {
  const std::string solid = "<a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill>";
  const std::string hiddenFill =
      "<a:ext uri=\"{909E8E84-426E-40DD-AFC4-6F175D3DCCD1}\"><a14:hiddenFill>" + solid + "</a14:hiddenFill></a:ext>";
  const std::string hiddenLine = "<a:ext uri=\"{91240B29-F687-4F45-9708-019B960494DF}\"><a14:hiddenLine w=\"9525\">" +
                                 solid + "</a14:hiddenLine></a:ext>";

  const IObjectProperties hidden = ReadShape("<xdr:spPr><a:noFill/><a:ln><a:noFill/></a:ln><a:extLst>" + hiddenFill +
                                             hiddenLine + "</a:extLst></xdr:spPr>");
  ASSERT_TRUE(hidden->FShapeFill);
  EXPECT_FALSE(hidden->FShapeFill->Get_HasFill());
  EXPECT_NE(dynamic_cast<const TSolidFill*>(hidden->FShapeFill->Get_FillStyle().get()), nullptr);
  EXPECT_TRUE(hidden->FForceNoFill);
  EXPECT_TRUE(hidden->FIsHiddenFill);
  ASSERT_TRUE(hidden->FShapeLine);
  EXPECT_FALSE(hidden->FShapeLine->Get_HasLine());
  EXPECT_TRUE(hidden->FForceNoLine);
  EXPECT_TRUE(hidden->FIsHiddenLine);
  EXPECT_EQ(WriteBack(*hidden),
            "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\" /><a:ext cx=\"0\" cy=\"0\" /></a:xfrm><a:noFill />"
            "<a:ln><a:noFill /></a:ln><a:extLst><a:ext uri=\"{909E8E84-426E-40DD-AFC4-6F175D3DCCD1}\">"
            "<a14:hiddenFill xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\">"
            "<a:solidFill><a:srgbClr val=\"123456\" /></a:solidFill></a14:hiddenFill></a:ext>"
            "<a:ext uri=\"{91240B29-F687-4F45-9708-019B960494DF}\">"
            "<a14:hiddenLine w=\"9525\" xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\">"
            "<a:solidFill><a:srgbClr val=\"123456\" /></a:solidFill></a14:hiddenLine></a:ext></a:extLst>"
            "</xdr:spPr>");

  // A visible fill and line keep the hidden ones out.
  const IObjectProperties visible = ReadShape("<xdr:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                                              "<a:ln>" + solid + "</a:ln><a:extLst>" + hiddenFill + hiddenLine +
                                              "</a:extLst></xdr:spPr>");
  EXPECT_TRUE(visible->FShapeFill->Get_HasFill());
  EXPECT_FALSE(visible->FIsHiddenFill);
  EXPECT_FALSE(visible->FIsHiddenLine);
  EXPECT_EQ(WriteBack(*visible).find("extLst"), std::string::npos);
}

TEST(ShapePropsXml, StyleReferences) {
  const std::string style =
      "<xdr:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
      "<a:fillRef idx=\"1001\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
      "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef>"
      "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef><a:unknown/></xdr:style>";
  const IObjectProperties props = ReadShape("<xdr:spPr/>", style);
  ASSERT_TRUE(props->FShapeFill && props->FShapeLine && props->FShapeEffects);
  EXPECT_TRUE(props->FShapeFill->Get_UseThemeBk());
  EXPECT_EQ(props->FShapeFill->Get_ThemeStyle(), TFormattingType::Subtle);
  EXPECT_TRUE(props->FShapeFill->Get_HasFill());
  EXPECT_EQ(props->FShapeLine->Get_ThemeStyle(), TFormattingType::Moderate);
  EXPECT_TRUE(props->FShapeLine->Get_HasLine());
  ASSERT_TRUE(Shape(props).Get_ShapeThemeFont());
  EXPECT_EQ(Shape(props).Get_ShapeThemeFont()->Get_ThemeScheme(), TFontScheme::Minor);
  const std::string written = WrittenXml([&](TXlsxDrawingWriter& w) { w.WriteStyle(*props); });
  EXPECT_EQ(written,
            "<xdr:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\" /></a:schemeClr>"
            "</a:lnRef><a:fillRef idx=\"1001\"><a:schemeClr val=\"accent1\" /></a:fillRef>"
            "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\" /></a:effectRef>"
            "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\" /></a:fontRef></xdr:style>");

  // Three references of four: no style at all.
  const IObjectProperties three = ReadShape(
      "<xdr:spPr/>", "<xdr:style><a:lnRef idx=\"0\"/><a:fillRef idx=\"0\"/><a:effectRef idx=\"0\"/></xdr:style>");
  EXPECT_EQ(WrittenXml([&](TXlsxDrawingWriter& w) { w.WriteStyle(*three); }), "");
  // A fill reference 0 without a fill of the shape's own: no fill; a
  // negative index counts as 0.
  EXPECT_FALSE(three->FShapeFill->Get_HasFill());
  EXPECT_FALSE(three->FShapeLine->Get_HasLine());
  const IObjectProperties negative = ReadShape("<xdr:spPr/>", "<xdr:style><a:fillRef idx=\"-4\"/></xdr:style>");
  EXPECT_EQ(negative->FShapeFill->GetIdx(), 0);
}

TEST(ShapePropsXml, HiddenFillMeetsItsStyleReference) {
  // The hidden fill stays hidden: its style is kept, and the reference
  // says the shape shows none.
  const IObjectProperties props = ReadShape(
      "<xdr:spPr><a:noFill/><a:extLst><a:ext uri=\"{909E8E84-426E-40DD-AFC4-6F175D3DCCD1}\"><a14:hiddenFill>"
      "<a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></a14:hiddenFill></a:ext></a:extLst></xdr:spPr>",
      "<xdr:style><a:lnRef idx=\"1\"/><a:fillRef idx=\"1\"/><a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\"/>"
      "</xdr:style>");
  EXPECT_FALSE(props->FShapeFill->Get_HasFill());
  EXPECT_NE(props->FShapeFill->Get_FillStyle(), nullptr);
  EXPECT_NE(WriteBack(*props).find("a14:hiddenFill"), std::string::npos);
}

TEST(ShapePropsXml, GeometriesWrittenBack) {
  // No geometry: the rectangle preset.
  EXPECT_EQ(WrittenXml([](TXlsxDrawingWriter& w) { w.WriteGeom(nullptr); }),
            "<a:prstGeom prst=\"rect\"><a:avLst /></a:prstGeom>");
  EXPECT_EQ(WrittenXml([](TXlsxDrawingWriter& w) { w.WriteGeom(TShapeGeom_Create(u"")); }),
            "<a:custGeom><a:avLst /><a:gdLst /><a:ahLst /><a:cxnLst /><a:pathLst /></a:custGeom>");
  const std::string custom =
      "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 25000\" /></a:avLst>"
      "<a:gdLst><a:gd name=\"x1\" fmla=\"*/ w adj 100000\" /></a:gdLst>"
      "<a:ahLst><a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"50000\"><a:pos x=\"x1\" y=\"t\" /></a:ahXY></a:ahLst>"
      "<a:cxnLst><a:cxn ang=\"cd4\"><a:pos x=\"hc\" y=\"b\" /></a:cxn></a:cxnLst>"
      "<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\" />"
      "<a:pathLst><a:path fill=\"norm\" /><a:path w=\"100\" h=\"50\" fill=\"none\" stroke=\"0\" extrusionOk=\"0\">"
      "<a:moveTo><a:pt x=\"0\" y=\"0\" /></a:moveTo><a:lnTo><a:pt x=\"x1\" y=\"50\" /></a:lnTo>"
      "<a:arcTo wR=\"10\" hR=\"20\" stAng=\"0\" swAng=\"cd2\" />"
      "<a:quadBezTo><a:pt x=\"1\" y=\"2\" /><a:pt x=\"3\" y=\"4\" /></a:quadBezTo><a:close /></a:path>"
      "</a:pathLst></a:custGeom>";
  const IObjectProperties props = ReadShape("<xdr:spPr>" + custom + "</xdr:spPr>");
  EXPECT_EQ(WrittenXml([&](TXlsxDrawingWriter& w) { w.WriteGeom(Shape(props).Get_ShapeGeom()); }), custom);
}

TEST(ShapePropsXml, UnknownChildrenAndExtensionsAreKept) {
  const IObjectProperties props = ReadShape(
      "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm><a:future val=\"1\"><a:x/></a:future>"
      "<a:extLst><a:ext uri=\"{00000000-1111-2222-3333-444444444444}\"><x:thing xmlns:x=\"urn:x\" v=\"2\"/></a:ext>"
      "</a:extLst></xdr:spPr>");
  ASSERT_EQ(props->_XlsxSpPrKept.size(), 1u);
  ASSERT_EQ(props->_XlsxSpPrExtKept.size(), 1u);
  const std::string written = WriteBack(*props);
  EXPECT_NE(written.find("future"), std::string::npos) << written;
  EXPECT_NE(written.find("<a:extLst><a:ext"), std::string::npos) << written;
  EXPECT_NE(written.find("urn:x"), std::string::npos) << written;
  // And read again, the same again (kept XML may space its attributes).
  const IObjectProperties again = ReadShape(written);
  auto tight = [](std::string x) {
    for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
    return x;
  };
  EXPECT_EQ(tight(WriteBack(*again)), tight(written));
}

TEST(ShapePropsXml, ReadingErrorsRestoreTheNamespace) {
  SpPrSource s("<xdr:spPr><a:custGeom><a:gdLst><a:gd name=\"g\" fmla=\"+- nothing 0 0\"/></a:gdLst></a:custGeom>"
               "</xdr:spPr>");
  TXlsxDrawingLoader loader(*s.Reader);
  auto props = TObjectProperties_Create();
  EXPECT_ANY_THROW(loader.ReadSpPr(props, TSpPrType::All));
  EXPECT_EQ(s.Reader->DefaultNamespace, s.Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace);
}

std::string Tight(std::string x) {
  for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
  return x;
}

// The shape properties and style references of a drawing part, in order.
void ReadDrawingShapes(TStream& part, std::vector<IObjectProperties>& read) {
  TOpenXmlReader r(part, false);
  r.DefaultNamespace = r.OpenXmlNamespaces->SpreadsheetDrawingNamespace;
  TXlsxDrawingLoader loader(r);
  bool more = r.NextTag();
  while (more && !r.Eof()) {
    if (!r.AtEndElement() && r.RecordName() == u"spPr") {
      read.push_back(TObjectProperties_Create());
      loader.ReadSpPr(read.back(), TSpPrType::All);
      continue;
    }
    if (!r.AtEndElement() && r.RecordName() == u"style" && !read.empty()) {
      loader.ReadStyle(read.back());
      continue;
    }
    more = r.NextTag();
  }
}

// Every spPr and style of the drawing parts of the corpus files: what is
// written reads back into what writes the same again.
TEST(ShapePropsXml, CorpusDrawingsRoundTrip) {
  const std::filesystem::path root = std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus";
  int32_t parts = 0, shapes = 0, styles = 0;
  std::vector<std::string> refused;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".xlsx") continue;
    auto file = std::make_unique<TFileStream>(entry.path().string(), TFileMode::OpenRead);
    TZippyReader zip(false);
    if (!zip.TryOpen(*file)) continue;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
      const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
      if (info.FileName.rfind(u"xl/drawings/drawing", 0) != 0 || info.FileName.find(u".rels") != UString::npos)
        continue;
      ++parts;
      // Damaged files of the corpus (a wrong checksum, broken XML) are
      // refused with the library's errors; the others must round trip.
      std::vector<IObjectProperties> read;
      try {
        std::unique_ptr<TStream> part = zip.GetFile(info);
        ReadDrawingShapes(*part, read);
      } catch (const EDedoDivException& e) {
        refused.push_back(entry.path().filename().string());
        continue;
      }
      for (const IObjectProperties& props : read) {
        ++shapes;
        if (props->FShapeEffects) ++styles;
        const std::string once = WriteBack(*props, true);
        SpPrSource again(once);
        TXlsxDrawingLoader loader2(*again.Reader);
        auto copy = TObjectProperties_Create();
        loader2.ReadSpPr(copy, TSpPrType::All);
        if (again.Reader->RecordName() == u"style") loader2.ReadStyle(copy);
        EXPECT_EQ(Tight(WriteBack(*copy, true)), Tight(once)) << entry.path() << " " << once;
      }
    }
  }
  EXPECT_GT(parts, 0);
  EXPECT_GT(shapes, 10);
  EXPECT_GT(styles, 0);
  EXPECT_LE(refused.size(), 2u) << ::testing::PrintToString(refused);
}

} }  // namespace
}  // namespace dedodiv
