// Pictures of drawing parts and picture fills read from real packages (the
// picture bytes through their relationships) and written back, with the
// media parts they need: names, content types, sharing of equal pictures,
// numbering after the workbook's picture store.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/values/row_col_size_stub.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const UString kDrawing1 = u"/xl/drawings/drawing1.xml";
const UString kDrawing2 = u"/xl/drawings/drawing2.xml";
const UString kDrawingType = u"application/vnd.openxmlformats-officedocument.drawing+xml";

std::string Utf8(const UString& s) { return std::string(s.begin(), s.end()); }
UString Utf16(const std::string& s) { return UString(s.begin(), s.end()); }

TBytes Png(uint8_t tag) { return TBytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, tag, 1, 2, 3}; }
TBytes Jpeg(uint8_t tag) { return TBytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, tag}; }

struct TMediaPart {
  UString RelId;
  UString Uri;
  UString ContentType;
  TBytes Data;
};

// Starts the document of a drawing part that the writer is positioned in.
void StartWsDr(TOpenXmlWriter& w) {
  w.WriteStartDocument(u"wsDr", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.WriteAtt(u"xmlns:r", w.OpenXmlNamespaces->RelationshipNamespace);
  w.DefaultNamespacePrefix = u"xdr";
}

// A package whose drawing parts hold what `write` writes inside "wsDr",
// one part per call, all through one drawing writer (as a save does).
std::vector<uint8_t> WrittenPackage(const std::vector<std::function<void(TXlsxDrawingWriter&)>>& parts,
                                    TWorkbook* workbook = nullptr, int32_t firstExtraNumber = 0) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  TXlsxDrawingWriter writer(w);
  writer.Workbook = workbook;
  writer.ExtraImageFileId = firstExtraNumber;
  for (size_t i = 0; i < parts.size(); ++i) {
    w.CreatePart(i == 0 ? kDrawing1 : kDrawing2, kDrawingType);
    StartWsDr(w);
    writer.InitImages();
    parts[i](writer);
    w.WriteEndDocument();
  }
  w.Finish();
  return out.Data();
}

// A package with the XML as the content of drawing part 1's "wsDr" and the
// media parts related from it under the given ids.
std::vector<uint8_t> RawPackage(const std::string& inner, const std::vector<TMediaPart>& media = {}) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(kDrawing1, kDrawingType);
  StartWsDr(w);
  w.WriteRaw(Utf16(inner));
  w.WriteEndDocument();
  for (const TMediaPart& m : media) {
    w.PushWritePart(m.Uri, m.ContentType, m.Data);
    w.CreateRelationshipToUriWithUriDesiredRId(kDrawing1, m.Uri, TTargetMode::Internal,
                                               w.OpenXmlNamespaces->imageRelationshipType, m.Uri, m.RelId);
  }
  w.Finish();
  return out.Data();
}

// A package open for reading, standing on the first element inside "wsDr"
// of a drawing part.
struct TPackage {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit TPackage(const std::vector<uint8_t>& bytes) {
    StreamWriteAll(Stream, bytes.data(), int64_t(bytes.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(Stream, false, u"p.xlsx", TExcelFileErrorActionsSet{}, false, false,
                                              strict);
    Select(kDrawing1);
  }
  void Select(const UString& uri) {
    Reader->SelectMasterPartFromUri(uri, Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace);
    EXPECT_TRUE(Reader->NextTag());  // wsDr
    EXPECT_TRUE(Reader->NextTag());
  }
  std::string Text(const UString& uri) {
    UString ct;
    const std::vector<uint8_t> data = Reader->GetPart(uri, ct);
    std::string x(data.begin(), data.end());
    for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
    for (size_t i; (i = x.find(" />")) != std::string::npos;) x.replace(i, 3, "/>");
    return x;
  }
  TBytes Part(const UString& uri, UString& contentType) { return Reader->GetPart(uri, contentType); }
  // Every entry name of the zip file.
  std::vector<std::string> Names() {
    TMemoryStream copy;
    const std::vector<uint8_t>& d = Stream.Data();
    StreamWriteAll(copy, d.data(), int64_t(d.size()));
    copy.Seek(0, TSeekOrigin::soBeginning);
    TZippyReader zip(false);
    EXPECT_TRUE(zip.TryOpen(copy));
    std::vector<std::string> names;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) names.push_back(Utf8(zip.FileList().ItemsByIndex(i).FileName));
    return names;
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// --- picture fills ---------------------------------------------------------

const std::string kA14 = "http://schemas.microsoft.com/office/drawing/2010/main";
const std::string kFullFill =
    "<xdr:blipFill dpi=\"96\" rotWithShape=\"0\"><a:blip r:embed=\"rId5\" cstate=\"hqprint\">"
    "<a:grayscl/><a:alphaModFix amt=\"50000\"/>"
    "<a:clrChange useA=\"0\"><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\">"
    "<a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange><a:lum bright=\"20000\"/>"
    "<a:extLst><a:ext uri=\"{11111111-2222-3333-4444-555555555555}\"><x:keep xmlns:x=\"urn:x\" v=\"1\"/></a:ext>"
    "<a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\">"
    "<asvg:svgBlip xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"rId7\"/></a:ext>"
    "<a:ext uri=\"{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}\"><a14:imgProps xmlns:a14=\"" + kA14 + "\">"
    "<a14:imgLayer r:embed=\"rId6\"><a14:imgEffect><a14:sharpenSoften amount=\"25000\"/></a14:imgEffect>"
    "</a14:imgLayer></a14:imgProps></a:ext></a:extLst></a:blip>"
    "<a:srcRect l=\"25000\" b=\"10000\"/><a:tile tx=\"12700\" sy=\"50000\" flip=\"xy\" algn=\"ctr\"/></xdr:blipFill>";

std::vector<TMediaPart> FullFillMedia() {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  return {{u"rId5", u"/xl/media/image1.png", u"image/png", Png(1)},
          {u"rId6", u"/xl/media/hdphoto1.wdp", u"image/vnd.ms-photo", TBytes{'I', 'I', 0xBC, 1, 9}},
          {u"rId7", u"/xl/media/image2.svg", u"image/svg+xml", TBytes(svg.begin(), svg.end())}};
}

TEST(PictureFillXml, EveryPartOfAFillReadAndWrittenBack) {
  TPackage p(RawPackage(kFullFill, FullFillMedia()));
  const std::shared_ptr<TBlipFill> fill = TXlsxDrawingLoader(*p.Reader).ReadBlipFill();
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->Get_Dpi(), 96);
  EXPECT_FALSE(fill->Get_RotateWithShape());
  ASSERT_TRUE(fill->Get_SourceRect().HasValue());
  EXPECT_DOUBLE_EQ(fill->Get_SourceRect().Value().FLeft, 0.25);
  EXPECT_DOUBLE_EQ(fill->Get_SourceRect().Value().FBottom, 0.1);
  auto* tile = dynamic_cast<const TBlipFillTile*>(fill->Get_FillMode());
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->FTx.FEmu, 12700);
  EXPECT_DOUBLE_EQ(tile->FScaleX, 1.0);
  EXPECT_DOUBLE_EQ(tile->FScaleY, 0.5);
  EXPECT_EQ(tile->FFlip, TFlipMode::XY);
  EXPECT_EQ(tile->FAlign, TDrawingRectAlign::Center);

  const IBlipPtr blip = fill->Get_Blip();
  ASSERT_TRUE(blip);
  EXPECT_EQ(blip->Get_CompressionState(), TBlipCompression::HQPrint);
  EXPECT_EQ(blip->Get_PictureData(), Png(1));
  EXPECT_EQ(blip->Get_ContentType(), u"image/png");
  // Transforms in document order, the unknown ones as their XML.
  const TBlipTransformList* list = blip->Get_BlipTransforms();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Length(), 4);
  EXPECT_EQ(list->Item(0)->FTransformType, TBlipTransformType::Unknown);
  EXPECT_EQ(static_cast<const TUnknownBlipTransform*>(list->Item(0))->FTransformName, u"grayscl");
  EXPECT_DOUBLE_EQ(static_cast<const TAlphaModFixBlipTransform*>(list->Item(1))->FAlpha, 0.5);
  EXPECT_FALSE(static_cast<const TColorChangeBlipTransform*>(list->Item(2))->FUseAlpha);
  EXPECT_EQ(static_cast<const TUnknownBlipTransform*>(list->Item(3))->FTransformName, u"lum");
  ASSERT_TRUE(blip->Get_PhotoLayer());
  EXPECT_EQ(blip->Get_PhotoLayer()->ContentType, u"image/vnd.ms-photo");
  ASSERT_TRUE(blip->Get_PhotoLayer()->BlipTransforms);
  EXPECT_EQ(blip->Get_PhotoLayer()->BlipTransforms->Length(), 1);
  EXPECT_EQ(blip->Get_SVGBlip().FContentType, u"image/svg+xml");
  ASSERT_EQ(blip->Get_FutureStorage().size(), 1u);

  TPackage q(WrittenPackage({[&](TXlsxDrawingWriter& w) { w.WriteDrawingBlipFill(*fill); }}));
  const std::string text = q.Text(kDrawing1);
  const size_t gray = text.find("<a:grayscl"), alpha = text.find("<a:alphaModFix amt=\"50000\""),
               change = text.find("<a:clrChange useA=\"0\"><a:clrFrom>"), lum = text.find("<a:lum");
  EXPECT_TRUE(gray < alpha && alpha < change && change < lum && lum != std::string::npos) << text;
  // Photo layer, SVG, then the kept extension.
  const size_t layer = text.find("{BEBA8EAE"), svg = text.find("{96DAC541"), kept = text.find("{11111111");
  EXPECT_TRUE(layer < svg && svg < kept && kept != std::string::npos) << text;
  EXPECT_NE(text.find("<xdr:blipFill dpi=\"96\" rotWithShape=\"0\"><a:blip cstate=\"hqprint\" r:embed="),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<a:srcRect l=\"25000\" b=\"10000\"/>"), std::string::npos) << text;
  EXPECT_NE(text.find("<a:tile tx=\"12700\" ty=\"0\" sx=\"100000\" sy=\"50000\" flip=\"xy\" algn=\"ctr\"/>"),
            std::string::npos)
      << text;
  // The three pictures have their own media parts.
  UString ct;
  EXPECT_EQ(q.Part(u"/xl/media/image1.png", ct), Png(1));
  EXPECT_EQ(ct, u"image/png");
  EXPECT_EQ(q.Part(u"/xl/media/hdphoto2.wdp", ct), FullFillMedia()[1].Data);
  EXPECT_EQ(ct, u"image/vnd.ms-photo");
  EXPECT_EQ(q.Part(u"/xl/media/image3.svg", ct), FullFillMedia()[2].Data);

  // Read again: the same fill, with its layer, SVG and kept XML.
  const std::shared_ptr<TBlipFill> again = TXlsxDrawingLoader(*q.Reader).ReadBlipFill();
  ASSERT_TRUE(again);
  // The same fill; kept XML may be spaced otherwise, so transforms by kind and name.
  EXPECT_EQ(again->Get_Blip()->Get_PictureData(), Png(1));
  EXPECT_EQ(again->Get_Blip()->Get_CompressionState(), TBlipCompression::HQPrint);
  EXPECT_EQ(again->Get_SourceRect(), fill->Get_SourceRect());
  EXPECT_EQ(TBlipFillMode::Compare(again->Get_FillMode(), fill->Get_FillMode()), 0);
  const TBlipTransformList* againList = again->Get_Blip()->Get_BlipTransforms();
  ASSERT_TRUE(againList);
  ASSERT_EQ(againList->Length(), list->Length());
  for (int32_t i = 0; i < list->Length(); ++i) {
    EXPECT_EQ(againList->Item(i)->FTransformType, list->Item(i)->FTransformType);
    if (list->Item(i)->FTransformType != TBlipTransformType::Unknown)
      EXPECT_TRUE(againList->Item(i)->Equals(list->Item(i))) << i;
  }
  EXPECT_EQ(again->Get_Blip()->Get_PhotoLayer()->PictureData, FullFillMedia()[1].Data);
  EXPECT_EQ(again->Get_Blip()->Get_SVGBlip().FPictureData, FullFillMedia()[2].Data);
  EXPECT_EQ(again->Get_Blip()->Get_FutureStorage().size(), 1u);
}

TEST(PictureFillXml, EdgeCasesWrittenBack) {
  struct TCase {
    std::string Fill;
    std::string Expected;  // in the written part
    std::string Absent;    // never in it
  } cases[] = {
      {"<xdr:blipFill/>", "<xdr:blipFill rotWithShape=\"1\"", "<a:blip"},
      {"<xdr:blipFill><a:stretch/></xdr:blipFill>", "rotWithShape=\"1\"", "stretch"},
      {"<xdr:blipFill><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>", "<a:stretch><a:fillRect/></a:stretch>",
       "fillRect l="},
      {"<xdr:blipFill><a:blip cstate=\"none\"/></xdr:blipFill>", "rotWithShape", "cstate"},
      {"<xdr:blipFill><a:blip cstate=\"print\"><a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom>"
       "</a:clrChange></a:blip></xdr:blipFill>",
       "<a:blip cstate=\"print\"/>", "clrChange"},
      {"<xdr:blipFill><a:tile/></xdr:blipFill>",
       "<a:tile tx=\"0\" ty=\"0\" sx=\"100000\" sy=\"100000\" flip=\"none\" algn=\"tl\"/>", "<a:blip"},
      {"<xdr:blipFill><a:blip><a:clrChange><a:clrFrom><a:srgbClr val=\"000000\"/></a:clrFrom><a:clrTo>"
       "<a:srgbClr val=\"FFFFFF\"/></a:clrTo></a:clrChange></a:blip></xdr:blipFill>",
       "<a:clrChange><a:clrFrom><a:srgbClr val=\"000000\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\"/>", "useA"},
      // A picture or photo layer that names no part (a linked picture) gets
      // no relationship and no empty media part.
      {"<xdr:blipFill><a:blip r:link=\"rId9\"><a:grayscl/></a:blip></xdr:blipFill>", "<a:blip><a:grayscl",
       "r:embed"},
      {"<xdr:blipFill><a:blip><a:extLst><a:ext uri=\"{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}\"><a14:imgProps "
       "xmlns:a14=\"" + kA14 + "\"><a14:imgLayer/></a14:imgProps></a:ext></a:extLst></a:blip></xdr:blipFill>",
       "<a14:imgLayer/>", "r:embed"},
  };
  for (const TCase& c : cases) {
    TPackage p(RawPackage(c.Fill));
    const std::shared_ptr<TBlipFill> fill = TXlsxDrawingLoader(*p.Reader).ReadBlipFill();
    ASSERT_TRUE(fill) << c.Fill;
    TPackage q(WrittenPackage({[&](TXlsxDrawingWriter& w) { w.WriteDrawingBlipFill(*fill); }}));
    const std::string text = q.Text(kDrawing1);
    EXPECT_NE(text.find(c.Expected), std::string::npos) << c.Fill << "\n" << text;
    EXPECT_EQ(text.find(c.Absent), std::string::npos) << c.Fill << "\n" << text;
  }
}

TEST(PictureFillXml, ShapeFillAndStyleListFills) {
  // A shape's picture fill goes through the fill choice; a theme's style
  // list keeps its place as an absent entry.
  TPackage p(RawPackage("<a:blipFill><a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>",
                        {{u"rId1", u"/xl/media/image1.jpeg", u"image/jpeg", Jpeg(1)}}));
  TXlsxDrawingLoader loader(*p.Reader);
  IFillStylePtr fill;
  {
    const UString saved = p.Reader->DefaultNamespace;
    p.Reader->DefaultNamespace = p.Reader->OpenXmlNamespaces->DrawingNamespace;
    ASSERT_TRUE(loader.ReadEG_Fill(fill));
    p.Reader->DefaultNamespace = saved;
  }
  auto* picture = dynamic_cast<const TBlipFill*>(fill.get());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Get_Blip()->Get_PictureData(), Jpeg(1));
  TPackage q(WrittenPackage({[&](TXlsxDrawingWriter& w) {
    const UString saved = w.DataStream.DefaultNamespacePrefix;
    w.DataStream.DefaultNamespacePrefix = u"a";
    w.WriteFill(fill.get(), true);
    w.DataStream.DefaultNamespacePrefix = saved;
  }}));
  const std::string text = q.Text(kDrawing1);
  EXPECT_NE(text.find("<a:blipFill rotWithShape=\"1\"><a:blip r:embed="), std::string::npos) << text;
  UString ct;
  EXPECT_EQ(q.Part(u"/xl/media/image1.jpeg", ct), Jpeg(1));

  TPackage s(RawPackage("<a:fillStyleLst><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:blipFill/>"
                        "<a:noFill/></a:fillStyleLst>"));
  TFillStyleList list;
  {
    s.Reader->DefaultNamespace = s.Reader->OpenXmlNamespaces->DrawingNamespace;
    TXlsxDrawingLoader(*s.Reader).ReadFillStyleLst(list);
  }
  ASSERT_EQ(list.Count(), 3);
  EXPECT_FALSE(list.Item(1));
  EXPECT_TRUE(list.Item(2));
}

// --- media parts -----------------------------------------------------------

// A "blip" element holding the picture's relationship.
void Blip(TXlsxDrawingWriter& w, const UString& contentType, int32_t storePos, const TBytes& data) {
  w.DataStream.WriteStartElement(u"blip", u"a", false);
  w.WriteBlipData(contentType, storePos, data, true);
  w.DataStream.WriteEndElement();
}

std::string ZipText(const std::vector<uint8_t>& package, const std::string& name) {
  TMemoryStream copy;
  StreamWriteAll(copy, package.data(), int64_t(package.size()));
  copy.Seek(0, TSeekOrigin::soBeginning);
  TZippyReader zip(false);
  EXPECT_TRUE(zip.TryOpen(copy));
  std::unique_ptr<TStream> file = zip.GetFile(Utf16(name));
  if (!file) return {};
  std::string text(size_t(file->Size()), '\0');
  file->Seek(0, TSeekOrigin::soBeginning);
  StreamReadAll(*file, reinterpret_cast<uint8_t*>(text.data()), int64_t(text.size()));
  return text;
}

// The values of an attribute in the text, in order.
std::vector<std::string> Values(const std::string& text, const std::string& attribute) {
  std::vector<std::string> result;
  const std::string key = attribute + "=\"";
  for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + 1)) {
    const size_t start = p + key.size();
    result.push_back(text.substr(start, text.find('"', start) - start));
  }
  return result;
}

TEST(PictureMedia, EqualPicturesShareOneMediaPartWithOneRelationshipPerPart) {
  const TBytes hd{'I', 'I', 0xBC, 1, 7};
  const std::vector<uint8_t> package = WrittenPackage({
      [&](TXlsxDrawingWriter& w) {
        Blip(w, u"image/png", -1, Png(1));
        Blip(w, u"image/png", -1, Png(1));
        Blip(w, u"image/png", -1, TBytes());  // no bytes: a number each time
        Blip(w, u"image/png", -1, TBytes());
        Blip(w, u"image/vnd.ms-photo", -1, hd);
      },
      [&](TXlsxDrawingWriter& w) {
        Blip(w, u"image/png", -1, Png(1));
        Blip(w, u"image/jpeg", -1, Jpeg(2));
      },
  });
  TPackage p(package);
  const std::vector<std::string> names = p.Names();
  std::vector<std::string> media;
  for (const std::string& n : names)
    if (n.rfind("xl/media/", 0) == 0) media.push_back(n);
  std::sort(media.begin(), media.end());
  EXPECT_EQ(media, (std::vector<std::string>{"xl/media/hdphoto4.wdp", "xl/media/image1.png", "xl/media/image2.png",
                                             "xl/media/image3.png", "xl/media/image5.jpeg"}));
  const std::vector<std::string> ids = Values(p.Text(kDrawing1), "r:embed");
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_NE(ids[2], ids[3]);
  const std::string rels1 = ZipText(package, "xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_EQ(Count(rels1, "<Relationship "), 4u) << rels1;
  EXPECT_EQ(Count(rels1, "../media/image1.png"), 1u) << rels1;
  EXPECT_NE(rels1.find("http://schemas.microsoft.com/office/2007/relationships/hdphoto"), std::string::npos) << rels1;
  const std::string rels2 = ZipText(package, "xl/drawings/_rels/drawing2.xml.rels");
  EXPECT_EQ(Count(rels2, "../media/image1.png"), 1u) << rels2;
  EXPECT_EQ(Count(rels2, "<Relationship "), 2u) << rels2;
  UString ct;
  EXPECT_EQ(p.Part(u"/xl/media/hdphoto4.wdp", ct), hd);
  EXPECT_EQ(ct, u"image/vnd.ms-photo");
}

TEST(PictureMedia, NumberedAfterThePictureStoreWhosePicturesAreReused) {
  TWorkbook book(nullptr);
  TDrawingGroup& group = *book.Globals().DrawingGroup;
  group.EnsureDwgGroup();
  TEscherBStoreRecord* store = group.RecordCache().BStore;
  ASSERT_TRUE(store);
  for (uint8_t tag : {11, 12, 13})
    store->AddEntry(EscherGraphToBSE::Convert(Png(tag), TXlsImgType::Png, &group.RecordCache(), group.DwgCache()));
  // A store that holds one picture twice (the store itself never makes
  // one, but a file can): the first keeps its number, the save goes on.
  store->ContainedRecords().Add(
      EscherGraphToBSE::Convert(Png(11), TXlsImgType::Png, &group.RecordCache(), group.DwgCache()));
  store->FixBSEPositions();
  ASSERT_EQ(store->Get_Count(), 4);

  // Five pictures counted in the workbook's stores: the first picture of
  // its own becomes number 6.
  const std::vector<uint8_t> package = WrittenPackage({[&](TXlsxDrawingWriter& w) {
                                                        Blip(w, u"image/png", -1, Png(20));
                                                        Blip(w, u"image/png", -1, Png(12));
                                                        Blip(w, u"image/png", -1, Png(11));
                                                        Blip(w, u"image/png", 2, TBytes());
                                                      }},
                                                      &book, 5);
  const std::string rels = ZipText(package, "xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_EQ(Count(rels, "../media/image6.png"), 1u) << rels;
  EXPECT_EQ(Count(rels, "../media/image2.png"), 1u) << rels;
  EXPECT_EQ(Count(rels, "../media/image1.png"), 1u) << rels;
  EXPECT_EQ(Count(rels, "<Relationship "), 3u) << rels;
  // Only the picture outside the store gets its part here; the store's own
  // are the workbook writer's.
  TPackage p(package);
  std::vector<std::string> media;
  for (const std::string& n : p.Names())
    if (n.rfind("xl/media/", 0) == 0) media.push_back(n);
  EXPECT_EQ(media, std::vector<std::string>{"xl/media/image6.png"});
}

TEST(PictureMedia, NamesContentTypesAndCrops) {
  struct TCase {
    TXlsImgType Type;
    const char16_t* ContentType;
    const char16_t* FileName;  // number 3
  } cases[] = {
      {TXlsImgType::Emf, u"image/x-emf", u"image3.emf"},    {TXlsImgType::Wmf, u"image/x-wmf", u"image3.wmf"},
      {TXlsImgType::Jpeg, u"image/jpeg", u"image3.jpeg"},   {TXlsImgType::Png, u"image/png", u"image3.png"},
      {TXlsImgType::Bmp, u"image/bmp", u"image3.bmp"},      {TXlsImgType::Pict, u"image/pict", u"image3.pic"},
      {TXlsImgType::Tiff, u"image/tiff", u"image3.tiff"},   {TXlsImgType::Gif, u"image/gif", u"image3.gif"},
      {TXlsImgType::Svg, u"image/svg+xml", u"image3.svg"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TXlsxDrawingWriter::GetContentType(c.Type), c.ContentType);
    EXPECT_EQ(TXlsxDrawingWriter::GetMediaFileName(c.ContentType, 3), c.FileName);
  }
  EXPECT_THROW(TXlsxDrawingWriter::GetContentType(TXlsImgType::Unknown), EDedoDivException);
  EXPECT_EQ(TXlsxDrawingWriter::GetMediaFileName(u"image/vnd.ms-photo", 12), u"hdphoto12.wdp");
  EXPECT_EQ(TXlsxDrawingWriter::GetMediaFileName(u"image/x-other", 4), u"image4");
  EXPECT_EQ(TXlsxDrawingWriter::GetMediaUri(u"/xl/drawings/drawing1.xml", u"../elsewhere/image3.png", u"../"),
            u"/xl/media/image3.png");
  EXPECT_EQ(TXlsxDrawingWriter::GetCompressionState(TBlipCompression::None), u"");
  EXPECT_EQ(TXlsxDrawingWriter::GetCompressionState(TBlipCompression::Email), u"email");
  const NullableTDrawingRelativeRect crop = TXlsxDrawingWriter::GetSrcRect(TCropArea::Create(0, 65536, 16384, -6554));
  ASSERT_TRUE(crop.HasValue());
  EXPECT_DOUBLE_EQ(crop.Value().FLeft, 0.25);
  EXPECT_DOUBLE_EQ(crop.Value().FTop, 0);
  EXPECT_DOUBLE_EQ(crop.Value().FBottom, 1.0);
  EXPECT_NEAR(crop.Value().FRight, -0.1, 1e-4);
}

TEST(PictureMedia, PropertyTableFormNamesTheStorePicture) {
  TWorkbook book(nullptr);
  TDrawingGroup& group = *book.Globals().DrawingGroup;
  group.EnsureDwgGroup();
  {
    TEscherOPTRecord opt(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes(), &group.RecordCache(), group.DwgCache(),
                         nullptr);
    opt.AddImg(Png(30), TXlsImgType::Png);  // another picture in the store
    opt.SetPicture(260, opt.AddImg(Png(31), TXlsImgType::Png));
    opt.SetCropArea(TCropArea::Create(0, 0, 16384, 0));
    TEscherBStoreRecord* store = group.RecordCache().BStore;
    store->FixBSEPositions();
    int32_t position = 0;
    for (int32_t k = 0; k < store->Get_Count(); ++k)
      if (store->Entry(k) == opt.GetBlipImgNull(260)) position = k + 1;
    ASSERT_GT(position, 0);
    const std::string media = "../media/image" + std::to_string(position) + ".png";

    const std::shared_ptr<TBlipFill> fill = TXlsxDrawingWriter::GetBlipFill(opt);
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->Get_RotateWithShape());
    EXPECT_DOUBLE_EQ(fill->Get_SourceRect().Value().FLeft, 0.25);
    ASSERT_TRUE(dynamic_cast<const TBlipFillStretch*>(fill->Get_FillMode()));
    EXPECT_EQ(fill->Get_Blip()->Get_ContentType(), u"image/png");
    EXPECT_EQ(fill->Get_Blip()->Get_BStorePos(), position);
    EXPECT_TRUE(fill->Get_Blip()->Get_PictureData().empty());

    // The relationship names the store's media part; the part itself is the
    // workbook writer's.
    const std::vector<uint8_t> package =
        WrittenPackage({[&](TXlsxDrawingWriter& w) { w.WriteDrawingBlipFill(*fill); }}, &book);
    const std::string rels = ZipText(package, "xl/drawings/_rels/drawing1.xml.rels");
    EXPECT_EQ(Count(rels, media), 1u) << rels;
    EXPECT_EQ(Count(rels, "<Relationship "), 1u) << rels;
    TPackage p(package);
    for (const std::string& n : p.Names()) EXPECT_EQ(n.rfind("xl/media/", 0), std::string::npos) << n;
    EXPECT_NE(p.Text(kDrawing1).find("<a:srcRect l=\"25000\"/><a:stretch><a:fillRect/></a:stretch>"),
              std::string::npos);
  }
}

TEST(PictureMedia, PictureWithoutContentTypeIsNamedByItsBytes) {
  const std::vector<uint8_t> package =
      WrittenPackage({[&](TXlsxDrawingWriter& w) { Blip(w, u"", -1, Jpeg(4)); }});
  TPackage p(package);
  UString ct;
  EXPECT_EQ(p.Part(u"/xl/media/image1.jpeg", ct), Jpeg(4));
  EXPECT_EQ(ct, u"image/jpeg");
  // Bytes of no known kind and no content type: the save stops clearly.
  EXPECT_THROW(WrittenPackage({[&](TXlsxDrawingWriter& w) { Blip(w, u"", -1, TBytes{1, 2, 3, 4}); }}),
               EDedoDivException);
}

// --- pictures ----------------------------------------------------------------

// Every "pic" of the selected drawing part, wherever it stands.
std::vector<IObjectProperties> ReadPics(TOpenXmlReader& r) {
  TXlsxDrawingLoader loader(r);
  std::vector<IObjectProperties> pics;
  bool more = true;
  while (more && !r.Eof()) {
    if (!r.AtEndElement() && r.RecordName() == u"pic") {
      auto props = TObjectProperties_Create();
      loader.ReadPic(props);
      pics.push_back(props);
      continue;
    }
    more = r.NextTag();
  }
  return pics;
}

TEST(PicturesXml, PictureReadAndWrittenBack) {
  const std::string pic =
      "<xdr:pic macro=\"[0]!Go\" fPublished=\"1\"><xdr:nvPicPr><xdr:cNvPr id=\"3\" name=\"Logo\" descr=\"alt\"/>"
      "<xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
      "<xdr:blipFill><a:blip r:embed=\"rId1\"/><a:srcRect r=\"50000\"/><a:stretch><a:fillRect/></a:stretch>"
      "</xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:unknown/></xdr:pic>";
  TPackage p(RawPackage(pic, {{u"rId1", u"/xl/media/image9.gif", u"image/gif", TBytes{'G', 'I', 'F', '8', '9', 'a'}}}));
  const std::vector<IObjectProperties> pics = ReadPics(*p.Reader);
  ASSERT_EQ(pics.size(), 1u);
  const IObjectProperties& props = pics[0];
  EXPECT_EQ(TXlsxDrawingLoader::EnsureShapeOptions(*props).Get_ObjectType(), TObjectType::Picture);
  EXPECT_EQ(props->FMacro, u"[0]!Go");
  EXPECT_TRUE(props->FPublished);
  EXPECT_EQ(props->XlsxId, 3);
  EXPECT_EQ(props->FShapeName, u"Logo");
  EXPECT_TRUE(props->FLockAspectRatio);
  auto fill = std::dynamic_pointer_cast<TBlipFill>(props->BlipFill);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->Get_Blip()->Get_ContentType(), u"image/gif");
  EXPECT_DOUBLE_EQ(fill->Get_SourceRect().Value().FRight, 0.5);

  const std::vector<uint8_t> again = WrittenPackage({[&](TXlsxDrawingWriter& w) { w.WritePic(*props); }});
  TPackage q(again);
  const std::string text = q.Text(kDrawing1);
  EXPECT_NE(text.find("<xdr:pic macro=\"[0]!Go\" fPublished=\"1\"><xdr:nvPicPr><xdr:cNvPr id=\"3\" name=\"Logo\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("</xdr:nvPicPr><xdr:blipFill rotWithShape=\"1\"><a:blip r:embed="), std::string::npos) << text;
  EXPECT_NE(text.find("<a:srcRect r=\"50000\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>"),
            std::string::npos)
      << text;
  const std::vector<IObjectProperties> back = ReadPics(*q.Reader);
  ASSERT_EQ(back.size(), 1u);
  const auto backFill = std::dynamic_pointer_cast<TBlipFill>(back[0]->BlipFill);
  ASSERT_TRUE(backFill);
  EXPECT_EQ(backFill->Get_Blip()->Get_PictureData(), fill->Get_Blip()->Get_PictureData());
  EXPECT_EQ(backFill->Get_Blip()->Get_ContentType(), u"image/gif");
  EXPECT_EQ(backFill->Get_SourceRect(), fill->Get_SourceRect());
  UString ct;
  EXPECT_EQ(q.Part(u"/xl/media/image1.gif", ct), fill->Get_Blip()->Get_PictureData());
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pictures python3-xlsxwriter put on two sheets (one picture on both),
// as the zip file says: read with their bytes, written again with one
// media part per distinct picture.
TEST(PicturesXml, FixturePicturesKeepTheirBytesAndShareMedia) {
  const std::filesystem::path fixtures(MARKVANE_FIXTURES);
  std::ifstream answers(fixtures / "xlsx_pictures.txt");
  std::vector<std::vector<std::string>> expected;
  for (std::string line; std::getline(answers, line);) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
    if (fields.size() == 6) expected.push_back(fields);
  }
  ASSERT_EQ(expected.size(), 7u);

  TPackage p(FileBytes(fixtures / "xlsx_pictures.xlsx"));
  std::vector<std::vector<IObjectProperties>> parts;
  for (const UString& uri : {kDrawing1, kDrawing2}) {
    p.Select(uri);
    parts.push_back(ReadPics(*p.Reader));
  }
  ASSERT_EQ(parts[0].size() + parts[1].size(), expected.size());
  size_t k = 0;
  for (size_t part = 0; part < 2; ++part)
    for (const IObjectProperties& pic : parts[part]) {
      const std::vector<std::string>& e = expected[k++];
      EXPECT_EQ(Utf8(part == 0 ? kDrawing1 : kDrawing2), e[0]);
      EXPECT_EQ(Utf8(pic->FShapeName), e[1]);
      const IBlipPtr blip = std::dynamic_pointer_cast<TBlipFill>(pic->BlipFill)->Get_Blip();
      EXPECT_EQ(Utf8(blip->Get_ContentType()), e[3]) << e[1];
      EXPECT_EQ(std::to_string(blip->Get_PictureData().size()), e[4]) << e[1];
    }

  const std::vector<uint8_t> written = WrittenPackage({
      [&](TXlsxDrawingWriter& w) {
        for (const IObjectProperties& pic : parts[0]) w.WritePic(*pic);
      },
      [&](TXlsxDrawingWriter& w) {
        for (const IObjectProperties& pic : parts[1]) w.WritePic(*pic);
      },
  });
  TPackage q(written);
  size_t mediaParts = 0;
  for (const std::string& n : q.Names()) mediaParts += n.rfind("xl/media/", 0) == 0;
  EXPECT_EQ(mediaParts, 6u);
  const std::string rels1 = ZipText(written, "xl/drawings/_rels/drawing1.xml.rels");
  const std::string rels2 = ZipText(written, "xl/drawings/_rels/drawing2.xml.rels");
  EXPECT_NE(rels2.find("../media/image1.png"), std::string::npos) << rels2;
  EXPECT_NE(rels1.find("../media/image1.png"), std::string::npos) << rels1;
  // Read back: the same pictures, byte for byte.
  for (size_t part = 0; part < 2; ++part) {
    q.Select(part == 0 ? kDrawing1 : kDrawing2);
    const std::vector<IObjectProperties> back = ReadPics(*q.Reader);
    ASSERT_EQ(back.size(), parts[part].size());
    for (size_t i = 0; i < back.size(); ++i) {
      const IBlipPtr a = std::dynamic_pointer_cast<TBlipFill>(back[i]->BlipFill)->Get_Blip();
      const IBlipPtr b = std::dynamic_pointer_cast<TBlipFill>(parts[part][i]->BlipFill)->Get_Blip();
      EXPECT_EQ(a->Get_PictureData(), b->Get_PictureData()) << Utf8(back[i]->FShapeName);
      EXPECT_EQ(a->Get_ContentType(), b->Get_ContentType()) << Utf8(back[i]->FShapeName);
    }
  }

  // The picture LibreOffice wrote reads with its bytes too.
  TPackage l(FileBytes(fixtures / "drawings_libreoffice.xlsx"));
  const std::vector<IObjectProperties> office = ReadPics(*l.Reader);
  ASSERT_EQ(office.size(), 1u);
  const IBlipPtr blip = std::dynamic_pointer_cast<TBlipFill>(office[0]->BlipFill)->Get_Blip();
  EXPECT_EQ(blip->Get_ContentType(), u"image/png");
  EXPECT_EQ(blip->Get_PictureData().size(), 83u);
}

// --- fragments and control anchors ---------------------------------------

std::unique_ptr<TOpenXmlReader> XmlReader(TMemoryStream& stream, const std::string& xml) {
  StreamWriteAll(stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  auto r = std::make_unique<TOpenXmlReader>(stream, false);
  EXPECT_TRUE(r->NextTag());
  return r;
}

TEST(DownLevelXml, ControlAnchors) {
  const std::string markers =
      "<from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></from>"
      "<to><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></to>";
  const std::string xdr = " xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"";
  struct TCase {
    std::string Attributes;
    TZozAnchorType Type;
  } cases[] = {
      {"moveWithCells=\"1\"", TZozAnchorType::MoveAndDontResize},
      {"moveWithCells=\"1\" sizeWithCells=\"1\"", TZozAnchorType::MoveAndResize},
      {"", TZozAnchorType::DontMoveAndDontResize},
      {"sizeWithCells=\"1\"", TZozAnchorType::DontMoveAndDontResize},
  };
  testing_support::TRowColSizeStub sizes;
  for (const TCase& c : cases) {
    TMemoryStream stream;
    auto r = XmlReader(stream, "<anchor" + xdr + " " + c.Attributes + ">" + markers + "</anchor>");
    TControlProperties control;
    TXlsxDrawingLoader(*r).ReadObjectAnchor(&sizes, control);
    ASSERT_TRUE(control.Anchor.HasValue()) << c.Attributes;
    EXPECT_EQ(control.Anchor.FAnchorType, c.Type) << c.Attributes;
    EXPECT_EQ(control.Anchor.FCol1, 1);
    EXPECT_EQ(control.Anchor.FRow1, 1);
    EXPECT_EQ(control.Anchor.FCol2, 3);
    EXPECT_EQ(control.Anchor.FRow2, 2);
  }
  // No anchor without the sheet's sizes or without a row in a marker; a
  // column past the integers is refused.
  const std::string noRow = "<from><xdr:col>0</xdr:col></from><to><xdr:col>2</xdr:col><xdr:row>1</xdr:row></to>";
  for (const std::string& inner : {markers, noRow}) {
    TMemoryStream stream;
    auto r = XmlReader(stream, "<anchor" + xdr + " moveWithCells=\"1\">" + inner + "</anchor>");
    TControlProperties control;
    TXlsxDrawingLoader(*r).ReadObjectAnchor(inner == markers ? nullptr : &sizes, control);
    EXPECT_FALSE(control.Anchor.HasValue()) << inner;
  }
  TMemoryStream stream;
  auto r = XmlReader(stream, "<anchor" + xdr + "><from><xdr:col>2147483647</xdr:col></from></anchor>");
  TControlProperties control;
  EXPECT_THROW(TXlsxDrawingLoader(*r).ReadObjectAnchor(&sizes, control), ERangeError);
}

// A package whose shape fragment (related from the package) has the XML as
// the content of its root "anchor".
std::vector<uint8_t> FragmentPackage(const std::string& inner, bool chartForm) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(u"/drawing1.xml", kDrawingType);
  if (chartForm) {
    w.WriteStartDocument(u"anchor", u"cdr", w.OpenXmlNamespaces->ChartDrawingNamespace);
  } else {
    w.WriteStartDocument(u"anchor", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  }
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.WriteRaw(Utf16(inner));
  w.WriteEndDocument();
  w.CreateRelationshipFromUri(u"", u"http://schemas.microsoft.com/office/2006/relationships/shapeXml");
  w.PushWritePart(u"/media/image1.png", u"image/png", Png(40));
  w.CreateRelationshipToUriWithUriDesiredRId(u"/drawing1.xml", u"/media/image1.png", TTargetMode::Internal,
                                             w.OpenXmlNamespaces->imageRelationshipType, u"/media/image1.png",
                                             u"rId1");
  w.Finish();
  return out.Data();
}

TEST(DownLevelXml, FragmentFillsTheShapeAndLeavesItsPlace) {
  const std::string shape =
      "<xdr:twoCellAnchor xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\">"
      "<xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff>"
      "</xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>8</xdr:row><xdr:rowOff>0</xdr:rowOff>"
      "</xdr:to><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Star\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
      "<a:prstGeom prst=\"star5\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
      "</xdr:spPr></xdr:sp><xdr:clientData fPrintsWithSheet=\"0\"/></xdr:twoCellAnchor>";
  for (bool chartForm : {false, true}) {
    const std::vector<uint8_t> bytes = FragmentPackage(shape, chartForm);
    TMemoryStream stream;
    StreamWriteAll(stream, bytes.data(), int64_t(bytes.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    TOpenXmlReader r(stream, false, u"f.xlsx", TExcelFileErrorActionsSet{}, false, false, strict);
    auto props = TObjectProperties_Create();
    const TClientAnchor before = props->FAnchor;
    TXlsxDrawingLoader(r).ReadDownRevDrawing(props);
    EXPECT_EQ(props->FAnchor.HasValue(), before.HasValue());
    if (chartForm) {
      // The chart form is not read: the shape keeps what it had.
      EXPECT_EQ(props->FShapeName, u"") << "chart form";
      EXPECT_TRUE(props->FPrint);
      continue;
    }
    EXPECT_EQ(props->FShapeName, u"Star");
    EXPECT_FALSE(props->FPrint);
    ASSERT_TRUE(props->FShapeFill);
    auto* solid = dynamic_cast<const TSolidFill*>(props->FShapeFill->Get_FillStyle().get());
    EXPECT_TRUE(solid);
  }

  // A picture's fragment gives the picture with its bytes.
  const std::string picture =
      "<xdr:oneCellAnchor xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><xdr:from><xdr:col>0</xdr:col>"
      "<xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"5\" cy=\"5\"/>"
      "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"4\" name=\"Photo\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
      "<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr/></xdr:pic>"
      "<xdr:clientData/></xdr:oneCellAnchor>";
  const std::vector<uint8_t> bytes = FragmentPackage(picture, false);
  TMemoryStream stream;
  StreamWriteAll(stream, bytes.data(), int64_t(bytes.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader r(stream, false, u"f.xlsx", TExcelFileErrorActionsSet{}, false, false, strict);
  auto props = TObjectProperties_Create();
  TXlsxDrawingLoader(r).ReadDownRevDrawing(props);
  EXPECT_EQ(props->FShapeName, u"Photo");
  auto fill = std::dynamic_pointer_cast<TBlipFill>(props->BlipFill);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->Get_Blip()->Get_PictureData(), Png(40));
}

} }  // namespace
}  // namespace dedodiv
