// Reading picture fills: the picture with the bytes of the part it embeds,
// its colour changes and opacity, the other image effects kept as XML in
// their place, the photo layer and SVG version of its extensions, the crop
// rectangle and the stretch or tile mode.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_media.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/parts_left_in_package.h"

namespace dedodiv {

namespace {

// The bytes, content type and name of the part named by the "embed"
// relationship of the current element; all empty without one. With `left`,
// a large part of a package opened from a file stays there: `left` names
// it and no bytes are read.
TBytes ReadEmbeddedPicture(TOpenXmlReader& r, UString& contentType, UString& fileName,
                           TPictureSource* left = nullptr) {
  contentType.clear();
  fileName.clear();
  if (r.GetRelationship(u"embed").empty()) return {};
  if (left) {
    *left = r.LeaveRelationshipPart(u"embed", TLeaveLargeParts::MinSize, contentType, fileName);
    if (*left) return {};
  }
  return r.GetRelationshipData(u"embed", 0, 0, contentType, fileName);
}

// The address the "link" relationship of the current element names (a
// linked picture); empty without one, or for an id the part does not have.
UString ReadPictureLink(TOpenXmlReader& r) {
  const UString id = r.GetRelationship(u"link");
  const TPackagePartReader* part = r.CurrentPart();
  TRelationship rel;
  if (id.empty() || !part || !part->TryGetRelationship(id, rel)) return {};
  return rel.Target;
}

}  // namespace

std::shared_ptr<TBlipFill> TXlsxDrawingLoader::ReadBlipFill() {
  TFillStyleList list;
  ReadBlipFill(list);
  if (list.Count() != 1) return nullptr;
  return std::dynamic_pointer_cast<TBlipFill>(list.Item(0));
}

void TXlsxDrawingLoader::ReadBlipFill(TFillStyleList& list) {
  TOpenXmlReader& r = DataStream;
  drawingml_xml::TDrawingMLNamespaceScope scope(r);
  const int32_t dpi = r.GetAttributeAsInt(u"dpi", 0);
  const bool rotateWithShape = r.GetAttributeAsBool(u"rotWithShape", true);
  IBlipPtr blip;
  NullableTDrawingRelativeRect sourceRect;
  std::unique_ptr<TBlipFillMode> fillMode;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"blip") {
      blip = ReadBlip();
    } else if (name == u"srcRect") {
      sourceRect = ReadDrawingRelativeRect();
    } else if (name == u"stretch") {
      fillMode = ReadStretch();
    } else if (name == u"tile") {
      fillMode = ReadTile();
    } else {
      r.FinishTagAndIgnoreChildren();
    }
  });
  list.Add(TBlipFill_Create(dpi, rotateWithShape, blip.get(), sourceRect, std::move(fillMode)));
}

TBlipCompression TXlsxDrawingLoader::GetBlipCompression(std::u16string_view text) {
  for (int32_t i = 1; i < int32_t(std::size(xlsx_media::kCompressionStates)); ++i)
    if (text == xlsx_media::kCompressionStates[i]) return TBlipCompression(i);
  return TBlipCompression::None;
}

IBlipPtr TXlsxDrawingLoader::ReadBlip() {
  TOpenXmlReader& r = DataStream;
  const TBlipCompression compression = GetBlipCompression(r.GetAttribute(u"cstate"));
  UString contentType, fileName;
  TPictureSource left;
  const TBytes data = ReadEmbeddedPicture(r, contentType, fileName, &left);
  // A picture named by a relationship that leads to no bytes (no such
  // relationship, no such part, an empty one) is noted by its picture.
  if (data.empty() && !left) {
    const UString embed = r.GetRelationship(u"embed");
    if (!embed.empty()) FPictureWithoutBytes = embed;
  }
  const UString link = ReadPictureLink(r);
  if (r.IsSimpleTag()) {
    r.NextTag();
    return TBlip_Create(compression, data, fileName, contentType, nullptr, -1, nullptr, {}, TSVGBlip::Get_Empty(),
                        link, std::move(left));
  }
  TBlipExtensions extra;
  const std::unique_ptr<TBlipTransformList> transforms = ReadBlipTransforms(&extra);
  return TBlip_Create(compression, data, fileName, contentType, transforms.get(), -1, extra.PhotoLayer.get(),
                      extra.FutureStorage, extra.SVGBlip, link, std::move(left));
}

std::unique_ptr<TBlipTransformList> TXlsxDrawingLoader::ReadBlipTransforms(TBlipExtensions* extra) {
  TOpenXmlReader& r = DataStream;
  std::vector<std::unique_ptr<TBlipTransform>> transforms;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"alphaModFix") {
      transforms.push_back(TAlphaModFixBlipTransform::Create(r.GetAttributeAsPercent(u"amt", 1.0)));
      r.FinishTagAndIgnoreChildren();
    } else if (name == u"clrChange") {
      ReadClrChange(transforms);
    } else if (name == u"extLst" && extra) {
      ReadBlip_ExtLst(*extra);
    } else {
      UString local = r.RecordLocalName();
      transforms.push_back(TUnknownBlipTransform::Create(std::move(local), r.GetXml()));
    }
  });
  if (transforms.empty()) return nullptr;
  return TBlipTransformList::Create(std::move(transforms));
}

void TXlsxDrawingLoader::ReadClrChange(std::vector<std::unique_ptr<TBlipTransform>>& transforms) {
  TOpenXmlReader& r = DataStream;
  const bool useAlpha = r.GetAttributeAsBool(u"useA", true);
  TDrawingColor from = TDrawingColor::Transparent(), to = TDrawingColor::Transparent();
  bool hasFrom = false, hasTo = false;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"clrFrom") from = GetDrawingColor(hasFrom);
    else if (name == u"clrTo") to = GetDrawingColor(hasTo);
    else r.FinishTagAndIgnoreChildren();
  });
  if (hasFrom && hasTo) transforms.push_back(TColorChangeBlipTransform::Create(from, to, useAlpha));
}

void TXlsxDrawingLoader::ReadBlip_ExtLst(TBlipExtensions& extra) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() != u"ext") {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    const UString uri = r.GetAttribute(u"uri");
    if (uri == xlsx_media::kImgPropsUri) {
      ReadXlsxChildren(r, [&] {
        if (drawingml_xml::IsA14Element(r, u"imgProps")) ReadImgProps(extra);
        else r.FinishTagAndIgnoreChildren();
      });
    } else if (uri == xlsx_media::kSvgBlipUri) {
      ReadXlsxChildren(r, [&] {
        if (r.RecordNamespace() == xlsx_media::kSvgNamespace && r.RecordLocalName() == u"svgBlip") ReadSvgBlip(extra);
        else r.FinishTagAndIgnoreChildren();
      });
    } else {
      extra.FutureStorage.push_back(r.GetXml());
    }
  });
}

void TXlsxDrawingLoader::ReadImgProps(TBlipExtensions& extra) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (!drawingml_xml::IsA14Element(r, u"imgLayer")) {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    UString contentType, fileName;
    TBytes data = ReadEmbeddedPicture(r, contentType, fileName);
    std::unique_ptr<TBlipTransformList> transforms = ReadBlipTransforms(nullptr);
    extra.PhotoLayer = std::make_unique<TBlipPhotoLayer>(std::move(data), std::move(fileName), std::move(contentType),
                                                         std::move(transforms));
  });
}

void TXlsxDrawingLoader::ReadSvgBlip(TBlipExtensions& extra) {
  TOpenXmlReader& r = DataStream;
  UString contentType, fileName;
  TBytes data = ReadEmbeddedPicture(r, contentType, fileName);
  extra.SVGBlip = TSVGBlip::Create(std::move(data), std::move(fileName), std::move(contentType));
  r.FinishTagAndIgnoreChildren();
}

std::unique_ptr<TBlipFillTile> TXlsxDrawingLoader::ReadTile() {
  TOpenXmlReader& r = DataStream;
  const TDrawingRectAlign align = GetRectAlign(r.GetAttribute(u"algn"), TDrawingRectAlign::TopLeft);
  const TFlipMode flip = GetFlip(r.GetAttribute(u"flip"));
  const TDrawingCoordinate tx = r.GetAttributeAsDrawingCoord(u"tx", TDrawingCoordinate());
  const TDrawingCoordinate ty = r.GetAttributeAsDrawingCoord(u"ty", TDrawingCoordinate());
  const double sx = r.GetAttributeAsPercent(u"sx", 1.0);
  const double sy = r.GetAttributeAsPercent(u"sy", 1.0);
  r.FinishTagAndIgnoreChildren();
  return TBlipFillTile::Create(align, flip, tx, ty, sx, sy);
}

std::unique_ptr<TBlipFillStretch> TXlsxDrawingLoader::ReadStretch() {
  TOpenXmlReader& r = DataStream;
  std::unique_ptr<TBlipFillStretch> result;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"fillRect") result = TBlipFillStretch::Create(ReadDrawingRelativeRect());
    else r.FinishTagAndIgnoreChildren();
  });
  return result;
}

}  // namespace dedodiv
