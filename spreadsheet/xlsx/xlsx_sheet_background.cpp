// The sheet's background picture in a package: a picture part the sheet
// part relates to, named by the sheet's "picture" element.

#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/bg_pic_record.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

void TXlsxRecordWriter::WritePicture(const TSheet& sheet) {
  const auto* picture = dynamic_cast<const TBgPicRecord*>(sheet.BgPic.get());
  if (!picture) return;
  TXlsImgType type = TXlsImgType::Unknown;
  const std::vector<uint8_t> data = picture->GetXlsxData(type);
  UString contentType = TDrawing::ContentTypeOf(type);
  if (contentType.empty() && !picture->HasHeaders) contentType = picture->ContentType;
  if (data.empty() || contentType.empty()) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
          u"The sheet background picture cannot be converted for the package and is left out.", UString(),
          UString()));
    return;
  }
  const UString sheetUri = DataStream.CurrentUri();
  const UString media = DataStream.CreateUniqueUri(u"/xl/media/image1." + TDrawing::ExtensionOf(type));
  DataStream.PushWritePart(media, contentType, data);
  DataStream.CreateRelationshipToUri(sheetUri, media, TTargetMode::Internal, OpenXmlNamespaces.imageRelationshipType);
  DataStream.WriteStartElement(u"picture", false);
  DataStream.WriteRelationship(u"id", sheetUri, media);
  DataStream.WriteEndElement();
}

}  // namespace dedodiv
