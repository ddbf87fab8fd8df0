// Writing picture fills: the picture's relationship with its transforms in
// their order, the photo layer, SVG version and kept extensions, the crop
// rectangle and the stretch or tile mode.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_media.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

std::u16string_view TXlsxDrawingWriter::GetCompressionState(TBlipCompression value) {
  const int32_t i = int32_t(value);
  if (i < 0 || i >= int32_t(std::size(xlsx_media::kCompressionStates))) return {};
  return xlsx_media::kCompressionStates[i];
}

void TXlsxDrawingWriter::WriteDrawingBlipFill(const TBlipFill& fill) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"blipFill", false);
  {
    drawingml_xml::TDrawingMLPrefixScope scope(w, u"a");
    WriteBlipFill(fill);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteBlipFill(const TBlipFill& fill) {
  TOpenXmlWriter& w = DataStream;
  if (fill.Get_Dpi() != 0) w.WriteAtt(u"dpi", fill.Get_Dpi());
  w.WriteAtt(u"rotWithShape", fill.Get_RotateWithShape());
  if (const IBlipPtr blip = fill.Get_Blip()) WriteBlip(*blip);
  const NullableTDrawingRelativeRect source = fill.Get_SourceRect();
  if (source.HasValue()) WriteRelativeRect(u"srcRect", source.Value());
  if (const TBlipFillMode* mode = fill.Get_FillMode()) {
    if (auto* tile = dynamic_cast<const TBlipFillTile*>(mode)) WriteTile(*tile);
    else if (auto* stretch = dynamic_cast<const TBlipFillStretch*>(mode)) WriteStretch(*stretch);
  }
}

void TXlsxDrawingWriter::WriteBlip(const IBlip& blip) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"blip", true);
  w.WriteAtt(u"cstate", GetCompressionState(blip.Get_CompressionState()), true);
  // A picture that names no bytes, no type and no stored picture (a linked
  // one, or an empty "blip") has nothing to point at.
  // A stored picture of a known type is named by its number alone: its
  // bytes (perhaps left in the package) are not read here.
  if (blip.HasPictureData() || !blip.Get_ContentType().empty() || blip.Get_BStorePos() >= 1) {
    const bool byNumber = blip.Get_BStorePos() >= 1 && !blip.Get_ContentType().empty();
    WriteBlipData(blip.Get_ContentType(), blip.Get_BStorePos(), byNumber ? TBytes() : blip.Get_PictureData(), true);
  }
  // A linked picture names its address through an external relationship,
  // under a key of its own: a hyperlink to the same address is another
  // relationship.
  if (const UString& link = blip.Get_Link(); !link.empty()) {
    const UString& source = w.CurrentUri();
    const UString key = UString(1, u'\0') + u"picture link " + link;
    w.CreateRelationshipToUriWithUriId(source, link, TTargetMode::External,
                                       w.OpenXmlNamespaces->imageRelationshipType, key);
    w.WriteRelationship(u"link", source, key);
  }
  WriteBlipTransforms(blip.Get_BlipTransforms());

  const TBlipPhotoLayer* layer = blip.Get_PhotoLayer();
  const TSVGBlip& svg = blip.Get_SVGBlip();
  const std::vector<UString>& kept = blip.Get_FutureStorage();
  if (layer || !svg.Get_IsEmpty() || !kept.empty()) {
    const UString& a = w.OpenXmlNamespaces->DrawingNamespace;
    w.WriteStartElement(u"extLst", false);
    if (layer) {
      w.WriteStartElement(u"ext", u"a", false, a);
      w.WriteAtt(u"uri", xlsx_media::kImgPropsUri);
      w.WriteStartElement(u"imgProps", u"a14", false, drawingml_xml::kA14Namespace);
      w.WriteStartElement(u"imgLayer", u"a14", false, drawingml_xml::kA14Namespace);
      if (!layer->PictureData.empty() || !layer->ContentType.empty())
        WriteBlipData(layer->ContentType, -1, layer->PictureData, true);
      WriteBlipTransforms(layer->BlipTransforms.get());
      w.WriteEndElement();
      w.WriteEndElement();
      w.WriteEndElement();
    }
    if (!svg.Get_IsEmpty()) {
      w.WriteStartElement(u"ext", u"a", false, a);
      w.WriteAtt(u"uri", xlsx_media::kSvgBlipUri);
      w.WriteStartElement(u"svgBlip", u"asvg", false, xlsx_media::kSvgNamespace);
      WriteBlipData(svg.FContentType, -1, svg.FPictureData, true);
      w.WriteEndElement();
      w.WriteEndElement();
    }
    for (const UString& xml : kept) w.WriteRaw(xml);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteBlipTransforms(const TBlipTransformList* list) {
  if (!list) return;
  TOpenXmlWriter& w = DataStream;
  for (int32_t i = 0; i < list->Length(); ++i) {
    const TBlipTransform* transform = list->Item(i);
    if (!transform) continue;
    switch (transform->FTransformType) {
      case TBlipTransformType::Unknown:
        w.WriteRaw(static_cast<const TUnknownBlipTransform*>(transform)->FTransformDef);
        break;
      case TBlipTransformType::ColorChange: {
        auto* change = static_cast<const TColorChangeBlipTransform*>(transform);
        w.WriteStartElement(u"clrChange", false);
        if (!change->FUseAlpha) w.WriteAtt(u"useA", false);
        w.WriteStartElement(u"clrFrom", false);
        WriteColorDef(change->FColorFrom);
        w.WriteEndElement();
        w.WriteStartElement(u"clrTo", false);
        WriteColorDef(change->FColorTo);
        w.WriteEndElement();
        w.WriteEndElement();
        break;
      }
      case TBlipTransformType::AlphaModFix:
        w.WriteStartElement(u"alphaModFix", false);
        w.WriteAttPercent(u"amt", static_cast<const TAlphaModFixBlipTransform*>(transform)->FAlpha);
        w.WriteEndElement();
        break;
      default:
        XlsMessages::ThrowException(TXlsErr::ErrInternal);
    }
  }
}

void TXlsxDrawingWriter::WriteTile(const TBlipFillTile& tile) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"tile", false);
  w.WriteAtt(u"tx", tile.FTx.FEmu);
  w.WriteAtt(u"ty", tile.FTy.FEmu);
  w.WriteAttPercent(u"sx", tile.FScaleX);
  w.WriteAttPercent(u"sy", tile.FScaleY);
  w.WriteAtt(u"flip", GetFlip(tile.FFlip));
  const int32_t align = int32_t(tile.FAlign);
  const bool known = align >= 0 && align <= int32_t(TDrawingRectAlign::BottomRight);
  w.WriteAtt(u"algn", known ? GetRectAlign(tile.FAlign) : u"tl");
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteStretch(const TBlipFillStretch& stretch) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"stretch", false);
  WriteRelativeRect(u"fillRect", stretch.FFillRect);
  w.WriteEndElement();
}

}  // namespace dedodiv
