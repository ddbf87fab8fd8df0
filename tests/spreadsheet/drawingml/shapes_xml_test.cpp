// Shapes, connectors and groups of drawing parts read into object
// properties and written back: hand-written parts and the corpus files.

#include <gtest/gtest.h>

#include <regex>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

const std::string kWsDrNs =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The objects of a drawing part, wherever they stand (anchors, or any
// wrapper a part puts around them); a part that is not XML is refused.
std::vector<IObjectProperties> ReadObjects(TStream& stream) {
  TOpenXmlReader r(stream, false);
  r.DefaultNamespace = r.OpenXmlNamespaces->SpreadsheetDrawingNamespace;
  TXlsxDrawingLoader loader(r);
  std::vector<IObjectProperties> objects;
  bool more = r.NextTag();
  while (more && !r.Eof()) {
    if (!r.AtEndElement()) {
      auto props = TObjectProperties_Create();
      if (loader.ReadEG_ObjectChoices(props)) {
        objects.push_back(props);
        continue;
      }
    }
    more = r.NextTag();
  }
  return objects;
}

std::vector<IObjectProperties> ReadObjects(const std::string& inner) {
  const std::string xml = "<?xml version=\"1.0\"?><xdr:wsDr " + kWsDrNs + ">" + inner + "</xdr:wsDr>";
  TMemoryStream stream;
  StreamWriteAll(stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  return ReadObjects(stream);
}

// A whole drawing part holding the objects, each in an absolute anchor.
std::string WriteObjects(const std::vector<IObjectProperties>& objects) {
  TMemoryStream stream;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(stream, false);
  w.WriteStartDocument(u"wsDr", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.DefaultNamespacePrefix = u"xdr";
  TXlsxDrawingWriter writer(w);
  for (const IObjectProperties& o : objects) {
    w.WriteStartElement(u"absoluteAnchor", false);
    w.WriteStartElement(u"pos", false);
    w.WriteAtt(u"x", int32_t(0));
    w.WriteAtt(u"y", int32_t(0));
    w.WriteEndElement();
    w.WriteStartElement(u"ext", false);
    w.WriteAtt(u"cx", int32_t(1));
    w.WriteAtt(u"cy", int32_t(1));
    w.WriteEndElement();
    EXPECT_TRUE(writer.WriteEG_ObjectChoice(*o, true));
    w.WriteStartElement(u"clientData", false);
    w.WriteEndElement();
    w.WriteEndElement();
  }
  w.WriteEndDocument();
  w.Flush();
  std::string x(stream.Data().begin(), stream.Data().end());
  for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
  return x;
}

std::string Inner(const std::string& part) {
  const size_t open = part.find('>', part.find("<xdr:wsDr")) + 1;
  return part.substr(open, part.rfind("</xdr:wsDr>") - open);
}

TShapeProperties& Options(const IObjectProperties& p) { return TXlsxDrawingLoader::EnsureShapeOptions(*p); }

const std::string kShapes =
    "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
    "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row>"
    "<xdr:rowOff>0</xdr:rowOff></xdr:to>"
    "<xdr:sp macro=\"\" textlink=\"$A$1\" fLocksText=\"0\" fPublished=\"1\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Box\">"
    "<a:hlinkClick xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"\"/>"
    "</xdr:cNvPr><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr>"
    "<xdr:spPr><a:xfrm><a:off x=\"10\" y=\"20\"/><a:ext cx=\"30\" cy=\"40\"/></a:xfrm><a:prstGeom prst=\"rect\">"
    "<a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></xdr:spPr>"
    "<xdr:txBody><a:bodyPr vert=\"vert270\" anchor=\"ctr\" anchorCtr=\"0\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/>"
    "<a:r><a:rPr lang=\"ja-JP\" altLang=\"en-US\" sz=\"1100\"/><a:t>Answer</a:t></a:r></a:p></xdr:txBody>"
    "<xdr:unknownChild/></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>"
    "<xdr:oneCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
    "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"5\" cy=\"5\"/>"
    "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"5\" name=\"Group 4\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
    "<xdr:grpSpPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/><a:chOff x=\"1\" y=\"2\"/>"
    "<a:chExt cx=\"3\" cy=\"4\"/></a:xfrm><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></xdr:grpSpPr>"
    "<xdr:cxnSp macro=\"[0]!Run\"><xdr:nvCxnSpPr><xdr:cNvPr id=\"3\" name=\"Arrow 2\"/><xdr:cNvCxnSpPr>"
    "<a:stCxn id=\"2\" idx=\"3\"/></xdr:cNvCxnSpPr></xdr:nvCxnSpPr><xdr:spPr><a:xfrm flipV=\"1\"><a:off x=\"1\" y=\"2\"/>"
    "<a:ext cx=\"1\" cy=\"1\"/></a:xfrm><a:prstGeom prst=\"straightConnector1\"><a:avLst/></a:prstGeom>"
    "<a:ln><a:tailEnd type=\"triangle\"/></a:ln></xdr:spPr><xdr:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/>"
    "</a:lnRef><a:fillRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\">"
    "<a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef>"
    "</xdr:style></xdr:cxnSp>"
    "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"6\" name=\"Inner\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>"
    "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"7\" name=\"Oval\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
    "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp></xdr:grpSp>"
    "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"8\" name=\"P\"/></xdr:nvPicPr></xdr:pic>"
    "</xdr:grpSp><xdr:clientData/></xdr:oneCellAnchor>";

TEST(ShapesXml, ShapesConnectorsAndGroupsRead) {
  const std::vector<IObjectProperties> objects = ReadObjects(kShapes);
  ASSERT_EQ(objects.size(), 2u);
  const IObjectProperties& box = objects[0];
  EXPECT_EQ(box->FShapeName, u"Box");
  EXPECT_EQ(box->FLinkedFmla, u"$A$1");
  EXPECT_TRUE(box->FPublished);
  EXPECT_FALSE(box->FTextProperties->FLockText);
  EXPECT_EQ(box->FText.TextExt.Paragraph(0).TextRun(0).Text, u"Answer");
  // Text turned 90 degrees: the alignments trade places.
  EXPECT_EQ(box->FTextProperties->FTextRotation, TTextRotation::Rotated90Degrees);
  EXPECT_EQ(box->FTextProperties->FHAlignment, THZozAlignment::center);
  EXPECT_EQ(box->FTextProperties->FVAlignment, TVZozAlignment::center);
  // No style: the minor theme font in the window text colour.
  ASSERT_TRUE(Options(box).Get_ShapeThemeFont());
  EXPECT_EQ(Options(box).Get_ShapeThemeFont()->Get_ThemeScheme(), TFontScheme::Minor);

  const IObjectProperties& group = objects[1];
  EXPECT_EQ(Options(group).Get_ObjectType(), TObjectType::Group);
  ASSERT_EQ(group->FGroupedShapes.size(), 3u);  // a connector, a group and a picture
  const IObjectProperties& arrow = group->FGroupedShapes[0];
  EXPECT_TRUE(Options(arrow).Get_IsConnector());
  EXPECT_EQ(arrow->FMacro, u"[0]!Run");
  EXPECT_TRUE(arrow->FPublished);
  EXPECT_EQ(Options(arrow).Get_StartShapeConnection().Get_ShapeId(), 2);
  EXPECT_EQ(Options(group->FGroupedShapes[1]).Get_ObjectType(), TObjectType::Group);
  EXPECT_EQ(group->FGroupedShapes[1]->FGroupedShapes.size(), 1u);
  EXPECT_EQ(Options(group->FGroupedShapes[2]).Get_ObjectType(), TObjectType::Picture);
  EXPECT_EQ(group->FGroupedShapes[2]->FShapeName, u"P");
  ASSERT_TRUE(group->ChExt);
  EXPECT_EQ(group->_XlsxSpPrKept.size(), 1u);  // the group's fill
}

TEST(ShapesXml, WrittenPartReadsBackTheSame) {
  const std::vector<IObjectProperties> objects = ReadObjects(kShapes);
  const std::string once = WriteObjects(objects);
  for (const char* piece :
       {"<xdr:sp macro=\"\" fPublished=\"1\" textlink=\"$A$1\" fLocksText=\"0\">", "<xdr:cxnSp macro=\"[0]!Run\">",
        "<a:chOff x=\"1\" y=\"2\" /><a:chExt cx=\"3\" cy=\"4\" /></a:xfrm><a:solidFill", "<a:t>Answer</a:t>",
        "<xdr:cNvPr id=\"7\" name=\"Oval\" />", "<a:stCxn id=\"2\" idx=\"3\" />"})
    EXPECT_NE(once.find(piece), std::string::npos) << piece << "\n" << once;
  EXPECT_EQ(once.find("unknownChild"), std::string::npos);
  const std::string twice = WriteObjects(ReadObjects(Inner(once)));
  EXPECT_EQ(twice, once);
}

TEST(ShapesXml, NestedGroupsHaveALimit) {
  auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<xdr:grpSp><xdr:grpSpPr/>";
    xml += "<xdr:sp><xdr:spPr/></xdr:sp>";
    for (int i = 0; i < depth; ++i) xml += "</xdr:grpSp>";
    return xml;
  };
  EXPECT_EQ(ReadObjects(nested(TXlsxDrawingLoader::MaxGroupDepth)).size(), 1u);
  EXPECT_THROW(ReadObjects(nested(TXlsxDrawingLoader::MaxGroupDepth + 1)), EDedoDivException);
}

// The shapes, connectors and groups of the corpus drawing parts: written,
// read and written again to the same text.
TEST(ShapesXml, CorpusDrawingsRoundTrip) {
  const std::filesystem::path fixtures = std::filesystem::path(MARKVANE_FIXTURES);
  int32_t objects = 0;
  std::vector<std::string> refused;
  std::vector<std::filesystem::path> files;
  for (const auto& root : {fixtures / ".." / "corpus", fixtures})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) files.push_back(entry.path());
  bool textLinkSeen = false;
  for (const std::filesystem::path& path : files) {
    const std::filesystem::directory_entry entry(path);
    if (entry.path().extension() != ".xlsx") continue;
    TFileStream file(entry.path().string(), TFileMode::OpenRead);
    TZippyReader zip(false);
    if (!zip.TryOpen(file)) continue;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
      const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
      if (info.FileName.rfind(u"xl/drawings/drawing", 0) != 0 || info.FileName.find(u".rels") != UString::npos)
        continue;
      std::vector<IObjectProperties> read;
      try {
        std::unique_ptr<TStream> part = zip.GetFile(info);
        // Pictures and frames read their parts through the package, which
        // a part read on its own lacks: they are taken out here (the picture
        // and drawing-part tests cover them).
        std::string text(size_t(part->Size()), '\0');
        part->Seek(0, TSeekOrigin::soBeginning);
        if (!text.empty()) part->ReadAll(reinterpret_cast<uint8_t*>(text.data()), int64_t(text.size()));
        static const std::regex kPrefixed(R"(<([A-Za-z0-9]+):(pic|graphicFrame)[ >][\s\S]*?</\1:\2>)");
        static const std::regex kBare(R"(<(pic|graphicFrame)[ >][\s\S]*?</\1>)");
        text = std::regex_replace(std::regex_replace(text, kPrefixed, ""), kBare, "");
        TMemoryStream shapes;
        StreamWriteAll(shapes, reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()));
        shapes.Seek(0, TSeekOrigin::soBeginning);
        read = ReadObjects(shapes);
      } catch (const EDedoDivException&) {
        refused.push_back(entry.path().filename().string());
        continue;
      }
      if (read.empty()) continue;
      objects += int32_t(read.size());
      const std::string once = WriteObjects(read);
      // The text box python3-xlsxwriter made shows the text of a cell.
      if (entry.path().filename() == "drawings_xlsxwriter.xlsx") {
        EXPECT_NE(once.find("textlink=\"$E$1\""), std::string::npos) << once;
        textLinkSeen = true;
      }
      EXPECT_EQ(WriteObjects(ReadObjects(Inner(once))), once) << entry.path();
    }
  }
  EXPECT_GT(objects, 5);
  EXPECT_TRUE(textLinkSeen);
  EXPECT_LE(refused.size(), 1u) << ::testing::PrintToString(refused);
}

} }  // namespace
}  // namespace dedodiv
