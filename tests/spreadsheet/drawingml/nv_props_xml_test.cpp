// Non-visual properties of drawing objects (identity, names, visibility,
// hyperlinks, connector ends, locks, legacy ids) read from DrawingML and
// written back, hyperlinks through the relationships of a real package.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/package_reader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const UString kDrawingUri = u"/xl/drawings/drawing1.xml";
const UString kDrawingType = u"application/vnd.openxmlformats-officedocument.drawing+xml";

// A package whose one drawing part holds what `write` writes inside "wsDr".
std::vector<uint8_t> DrawingPackage(const std::function<void(TXlsxDrawingWriter&)>& write, bool strict = false) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(strict));
  w.CreatePart(kDrawingUri, kDrawingType);
  w.WriteStartDocument(u"wsDr", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.WriteAtt(u"xmlns:r", w.OpenXmlNamespaces->RelationshipNamespace);
  w.DefaultNamespacePrefix = u"xdr";
  TXlsxDrawingWriter writer(w);
  write(writer);
  w.WriteEndDocument();
  w.Finish();
  return out.Data();
}

// A reader on the first element inside "wsDr" of the package's drawing part.
struct NvPackage {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit NvPackage(const std::vector<uint8_t>& bytes) {
    StreamWriteAll(Stream, bytes.data(), int64_t(bytes.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(Stream, false, u"d.xlsx", TExcelFileErrorActionsSet{}, false, false,
                                              strict);
    Reader->SelectMasterPartFromUri(kDrawingUri, Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace);
    EXPECT_TRUE(Reader->NextTag());  // wsDr
    EXPECT_TRUE(Reader->NextTag());
  }
  // The part's text, kept XML with its attributes spaced as the rest.
  std::string PartText() {
    UString ct;
    const std::vector<uint8_t> data = Reader->GetPart(kDrawingUri, ct);
    std::string x(data.begin(), data.end());
    for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
    return x;
  }
};

// A package holding the given XML as the content of "wsDr".
std::vector<uint8_t> RawPackage(const std::string& inner) {
  return DrawingPackage([&](TXlsxDrawingWriter& w) {
    const std::string x = inner;
    w.DataStream.WriteRaw(UString(x.begin(), x.end()));
  });
}

std::string Utf8(const UString& s) { return std::string(s.begin(), s.end()); }

TEST(NvPropsXml, IdentityNamesAndKeptExtensions) {
  NvPackage p(RawPackage(
      "<xdr:nvSpPr><xdr:cNvPr id=\"7\" name=\"Box 1\" descr=\"alt\" title=\"T\" hidden=\"1\">"
      "<a:extLst><a:ext uri=\"{AAAAAAAA-0000-0000-0000-000000000001}\"><x:one xmlns:x=\"urn:x\"/></a:ext>"
      "<a:ext uri=\"{63B3BB69-23CF-44E3-9099-C40C66FF867C}\">"
      "<a14:compatExt xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" spid=\"_x0000_s1025\"/>"
      "</a:ext><a:ext uri=\"{AAAAAAAA-0000-0000-0000-000000000002}\"><x:two xmlns:x=\"urn:x\"/></a:ext></a:extLst>"
      "</xdr:cNvPr><xdr:cNvSpPr txBox=\"1\"><a:spLocks noGrp=\"1\"/></xdr:cNvSpPr><xdr:nvPr userDrawn=\"1\"/>"
      "</xdr:nvSpPr>"));
  auto props = TObjectProperties_Create();
  TXlsxDrawingLoader loader(*p.Reader);
  loader.ReadNvSpPr(props);
  EXPECT_EQ(props->XlsxId, 7);
  EXPECT_EQ(props->FShapeName, u"Box 1");
  EXPECT_EQ(props->FAltText, u"alt");
  EXPECT_EQ(props->FTitle, u"T");
  EXPECT_TRUE(props->FHidden);
  EXPECT_EQ(props->LegacyId, UString(1, u'\0') + u"s1025");
  // Both unknown extensions, in order.
  EXPECT_NE(props->_XlsxNvPrExt.find(u"x:one"), UString::npos);
  EXPECT_NE(props->_XlsxNvPrExt.find(u"x:two"), UString::npos);

  const std::vector<uint8_t> again =
      DrawingPackage([&](TXlsxDrawingWriter& w) { w.WriteNvSpPr(*props, 7, props->FShapeName, false); });
  NvPackage q(again);
  const std::string text = q.PartText();
  EXPECT_NE(text.find("<xdr:cNvPr id=\"7\" name=\"Box 1\" descr=\"alt\" title=\"T\" hidden=\"1\"><a:extLst>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("<a:extLst>"), text.rfind("<a:extLst>")) << "one extension list: " << text;
  EXPECT_NE(text.find("txBox=\"1\""), std::string::npos) << text;
  EXPECT_NE(text.find("userDrawn=\"1\""), std::string::npos) << text;
  auto back = TObjectProperties_Create();
  TXlsxDrawingLoader(*q.Reader).ReadNvSpPr(back);
  EXPECT_EQ(back->FShapeName, u"Box 1");
  EXPECT_NE(back->_XlsxNvPrExt.find(u"x:two"), UString::npos);
}

TEST(NvPropsXml, ObjectsReadWithoutIdentityWriteAValidId) {
  const std::string text = NvPackage(DrawingPackage([&](TXlsxDrawingWriter& w) {
                             w.WriteNvGrpSpPr(*TObjectProperties_Create(), -1, u"");
                           })).PartText();
  EXPECT_NE(text.find("<xdr:cNvPr id=\"0\" name=\"\" />"), std::string::npos) << text;
}

TEST(NvPropsXml, InvalidIdsAreRefused) {
  for (const char* id : {"", " id=\"-1\"", " id=\"x\""}) {
    NvPackage p(RawPackage(std::string("<xdr:nvSpPr><xdr:cNvPr") + id + " name=\"a\"/></xdr:nvSpPr>"));
    auto props = TObjectProperties_Create();
    TXlsxDrawingLoader loader(*p.Reader);
    EXPECT_THROW(loader.ReadNvSpPr(props), EDedoDivException) << id;
  }
}

TEST(NvPropsXml, HyperlinksThroughRelationships) {
  auto props = TObjectProperties_Create();
  props->HLinkClick = TDrawingHyperlink::Create(u"https://example.com/a", u"", u"_blank", u"tip", u"", true, false, true);
  props->HLinkHover = TDrawingHyperlink::Create(u"#Sheet2!A1", u"", u"", u"", u"", false, true, false);
  auto second = TObjectProperties_Create();
  second->HLinkClick = props->HLinkClick;
  const std::vector<uint8_t> bytes = DrawingPackage([&](TXlsxDrawingWriter& w) {
    w.WriteNvSpPr(*props, 2, u"Arrow 1", false);
    w.WriteNvSpPr(*second, 3, u"Arrow 2", false);
  });
  NvPackage p(bytes);
  TXlsxDrawingLoader loader(*p.Reader);
  loader.HyperlinkBase = u"https://base/";
  auto read = TObjectProperties_Create();
  loader.ReadNvSpPr(read);
  EXPECT_EQ(read->HLinkClick.Url, u"https://example.com/a");
  EXPECT_EQ(read->HLinkClick.BaseUrl, u"https://base/");
  EXPECT_EQ(read->HLinkClick.TargetFrame, u"_blank");
  EXPECT_EQ(read->HLinkClick.Hint, u"tip");
  EXPECT_TRUE(read->HLinkClick.HighlightClick);
  EXPECT_FALSE(read->HLinkClick.AddToHistory);
  EXPECT_TRUE(read->HLinkClick.EndsSounds);
  EXPECT_EQ(read->HLinkHover.Url, u"#Sheet2!A1");
  EXPECT_TRUE(read->HLinkHover.AddToHistory);
  auto read2 = TObjectProperties_Create();
  loader.ReadNvSpPr(read2);
  EXPECT_EQ(read2->HLinkClick.Url, u"https://example.com/a");
  // One relationship per address; the place in the workbook is internal.
  const TPackagePartReader* part = p.Reader->CurrentPart();
  int32_t count = 0;
  for (const TRelationship& rel : part->GetAllRelations()) {
    ++count;
    EXPECT_EQ(rel.TargetMode, rel.Target[0] == u'#' ? TTargetMode::Internal : TTargetMode::External) << Utf8(rel.Target);
  }
  EXPECT_EQ(count, 2);
}

TEST(NvPropsXml, HyperlinkWithoutRelationship) {
  const std::string xml = "<xdr:nvSpPr><xdr:cNvPr id=\"1\" name=\"a\"><a:hlinkClick tooltip=\"t\"/></xdr:cNvPr>"
                          "</xdr:nvSpPr>";
  {
    NvPackage p(RawPackage(xml));
    TXlsxDrawingLoader loader(*p.Reader);
    auto props = TObjectProperties_Create();
    loader.ReadNvSpPr(props);
    EXPECT_TRUE(props->HLinkClick.Url.empty());
    EXPECT_EQ(props->HLinkClick.Hint, u"t");
    const std::vector<uint8_t> again =
        DrawingPackage([&](TXlsxDrawingWriter& w) { w.WriteNvSpPr(*props, 1, u"a", false); });
    EXPECT_EQ(NvPackage(again).PartText().find("hlinkClick"), std::string::npos);
  }
  for (bool recovery : {false, true}) {
    NvPackage p(RawPackage(xml));
    TXlsxDrawingLoader loader(*p.Reader);
    loader.ErrorOnInvalidHyperlink = true;
    loader.RecoveryMode = recovery;
    auto props = TObjectProperties_Create();
    if (recovery) EXPECT_NO_THROW(loader.ReadNvSpPr(props));
    else EXPECT_THROW(loader.ReadNvSpPr(props), EDedoDivException);
  }
}

TEST(NvPropsXml, ConnectorEndsPictureAndFrameLocks) {
  NvPackage p(RawPackage(
      "<xdr:nvCxnSpPr><xdr:cNvPr id=\"4\" name=\"c\"/><xdr:cNvCxnSpPr><a:cxnSpLocks/><a:stCxn id=\"2\" idx=\"3\"/>"
      "<a:endCxn id=\"3\"/></xdr:cNvCxnSpPr></xdr:nvCxnSpPr>"
      "<xdr:nvPicPr><xdr:cNvPr id=\"5\" name=\"p\"/><xdr:cNvPicPr preferRelativeResize=\"0\">"
      "<a:picLocks noChangeAspect=\"1\" noRot=\"1\"/><a:extLst><a:ext uri=\"{84589F7E-364E-4C9E-8A38-B11213B215E9}\">"
      "<a14:cameraTool xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" cellRange=\"$A$1:$B$2\" "
      "spid=\"_x0000_s3\"/></a:ext></a:extLst></xdr:cNvPicPr><xdr:nvPr/></xdr:nvPicPr>"
      "<xdr:nvGraphicFramePr><xdr:cNvPr id=\"6\" name=\"g\"/><xdr:cNvGraphicFramePr><a:graphicFrameLocks "
      "noGrp=\"1\" noChangeAspect=\"1\"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr>"
      "<xdr:nvGrpSpPr><xdr:cNvPr id=\"8\" name=\"grp\"/><xdr:cNvGrpSpPr><a:grpSpLocks noUngrp=\"1\"/>"
      "</xdr:cNvGrpSpPr></xdr:nvGrpSpPr>"));
  TXlsxDrawingLoader loader(*p.Reader);
  auto cxn = TObjectProperties_Create(), pic = TObjectProperties_Create(), frame = TObjectProperties_Create(),
       group = TObjectProperties_Create();
  loader.ReadNvCxnSpPr(cxn);
  loader.ReadNvPicPr(pic);
  loader.ReadNvGraphicFramePr(frame);
  loader.ReadNvGrpSpPr(group);
  const TShapeProperties& shape = TXlsxDrawingLoader::EnsureShapeOptions(*cxn);
  EXPECT_EQ(shape.Get_StartShapeConnection().Get_ShapeId(), 2);
  EXPECT_EQ(shape.Get_StartShapeConnection().Get_AnchorPoint(), 3);
  EXPECT_EQ(shape.Get_EndShapeConnection().Get_ShapeId(), 3);
  EXPECT_EQ(shape.Get_EndShapeConnection().Get_AnchorPoint(), -1);
  EXPECT_FALSE(pic->FPreferRelativeSize);
  EXPECT_TRUE(pic->FLockAspectRatio);
  EXPECT_TRUE(pic->FIsCameraObject);
  EXPECT_EQ(pic->FLinkedFmla, u"$A$1:$B$2");
  EXPECT_TRUE(frame->FLockAspectRatio);
  EXPECT_EQ(frame->XlsxId, 6);
  EXPECT_EQ(group->FShapeName, u"grp");

  const std::string text = NvPackage(DrawingPackage([&](TXlsxDrawingWriter& w) {
                             w.WriteNvCxnSpPr(*cxn, 4, u"c");
                             w.WriteNvPicPr(*pic, 5, u"p");
                             w.WriteNvGraphicFramePr(*frame, 6, u"g");
                             w.WriteNvGrpSpPr(*group, 8, u"grp");
                           })).PartText();
  for (const char* piece : {"<a:stCxn id=\"2\" idx=\"3\" />", "<a:endCxn id=\"3\" idx=\"0\" />",
                            // The camera picture's tool after its locks, with
                            // its range and its legacy shape.
                            "noChangeAspect=\"1\" noRot=\"1\" /><a:extLst><a:ext "
                            "uri=\"{84589F7E-364E-4C9E-8A38-B11213B215E9}\"><a14:cameraTool "
                            "cellRange=\"$A$1:$B$2\" spid=\"_x0000_s3\"",
                            "</a:ext></a:extLst></xdr:cNvPicPr>",
                            "noGrp=\"1\" noChangeAspect=\"1\" /></xdr:cNvGraphicFramePr>", "noUngrp=\"1\""})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
  // A frame or a picture whose aspect is no longer locked keeps its other
  // locks as read; a frame read without locks has an empty
  // cNvGraphicFramePr.
  frame->FLockAspectRatio = false;
  pic->FLockAspectRatio = false;
  const std::string plain = NvPackage(DrawingPackage([&](TXlsxDrawingWriter& w) {
                              w.WriteNvGraphicFramePr(*frame, 6, u"g");
                              w.WriteNvPicPr(*pic, 5, u"p");
                            })).PartText();
  EXPECT_EQ(plain.find("noChangeAspect=\"1\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("noRot=\"1\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("noGrp=\"1\" /></xdr:cNvGraphicFramePr>"), std::string::npos) << plain;
  const std::string unread = NvPackage(DrawingPackage([&](TXlsxDrawingWriter& w) {
                               w.WriteNvGraphicFramePr(*TObjectProperties_Create(), 6, u"g");
                             })).PartText();
  EXPECT_NE(unread.find("<xdr:cNvGraphicFramePr />"), std::string::npos) << unread;
}

TEST(NvPropsXml, NamesOfUnnamedObjectsAndControls) {
  EXPECT_EQ(TXlsxDrawingWriter::GetObjName(TObjectType::Picture, TShapeType::PictureFrame, false), u"Picture");
  EXPECT_EQ(TXlsxDrawingWriter::GetObjName(TObjectType::Picture, TShapeType::PictureFrame, true), u"Object");
  EXPECT_EQ(TXlsxDrawingWriter::GetObjName(TObjectType::MicrosoftOfficeDrawing, TShapeType::Rectangle, false),
            u"Rectangle");
  EXPECT_EQ(TXlsxDrawingWriter::GetObjName(TObjectType::LabelObj, TShapeType::NotPrimitive, true), u"Label");
  for (bool strict : {false, true}) {
    const std::vector<uint8_t> bytes = DrawingPackage(
        [&](TXlsxDrawingWriter& w) {
          w.WriteCNvPr(5, u"Check Box 1", u"", true, u"", TDrawingHyperlink::Create(), TDrawingHyperlink::Create(),
                       u"", true);
        },
        strict);
    const std::string text = NvPackage(bytes).PartText();
    EXPECT_EQ(text.find("spid=\"_x0000_s5\"") != std::string::npos, !strict) << text;
  }
  // A comment's shape is a text box.
  const std::string comment = NvPackage(DrawingPackage([&](TXlsxDrawingWriter& w) {
                                w.WriteNvSpPr(*TObjectProperties_Create(), 9, u"Comment 9", true);
                              })).PartText();
  EXPECT_NE(comment.find("<xdr:cNvSpPr txBox=\"1\"><a:spLocks noChangeArrowheads=\"1\" /></xdr:cNvSpPr>"),
            std::string::npos)
      << comment;
}

} }  // namespace
}  // namespace dedodiv
