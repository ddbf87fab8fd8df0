// The drawing objects of the active sheet as IEmbeddedObjects: indexes count
// from 1 here and from 0 in the sheet drawing.

#include "spreadsheet/api/active_sheet_drawing.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

namespace {

int32_t DrawingObjectCount(const TDrawing* drawing) { return drawing ? drawing->Get_ObjectCount() : 0; }

}  // namespace

TDrawing* TWorkbookEmbeddedObjects::ActiveDrawing() {
  FWorkbook.CheckConnected();
  TSheet& sheet = FWorkbook.Workbook().Sheets().Item(FWorkbook.Get_ActiveSheet() - 1);
  return sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
}

std::shared_ptr<TShapeProperties> TWorkbookEmbeddedObjects::GetObjectProperties(int32_t objectIndex,
                                                                                bool getShapeOptions) {
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRange(objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  return drawing->GetObjectProperties(&FWorkbook, nullptr, objectIndex - 1, UString(), getShapeOptions);
}

void TWorkbookEmbeddedObjects::SetText(int32_t objectIndex, const UString& objectPath, const TRichString& richText,
                                       const TDrawingRichString& drawingText, int32_t kind) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRangeObjPath(objectPath, objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  drawing->SetObjectText(&FWorkbook, nullptr, objectIndex - 1, objectPath, richText, drawingText, kind, nullptr);
}

void TWorkbookEmbeddedObjects::SetObjectText(int32_t objectIndex, const std::u16string& objectPath,
                                             const std::u16string& text) {
  SetText(objectIndex, objectPath, TRichString(), TDrawingRichString::Create(text), TDrawing::PlainTextKind);
}

void TWorkbookEmbeddedObjects::SetObjectText(int32_t objectIndex, const std::u16string& objectPath,
                                             const TRichString& text) {
  SetText(objectIndex, objectPath, text, TDrawingRichString::Null(), TDrawing::RichTextKind);
}

void TWorkbookEmbeddedObjects::SetObjectText(int32_t objectIndex, const std::u16string& objectPath,
                                             const TDrawingRichString& text) {
  SetText(objectIndex, objectPath, TRichString(), text, TDrawing::DrawingTextKind);
}

void TWorkbookEmbeddedObjects::DeleteObject(int32_t objectIndex) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRange(objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  drawing->DeleteObject(objectIndex - 1);
}

void TWorkbookEmbeddedObjects::DeleteObject(int32_t objectIndex, const std::u16string& objectPath) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRangeObjPath(objectPath, objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  drawing->DeleteObject(objectIndex - 1, objectPath);
}

namespace {

// What a camera picture shows when cameras are nested too deep to draw:
// one fully transparent pixel.
const TBytes& EmptyCameraPng() {
  static const TBytes png = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
      0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
      0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  return png;
}

constexpr int32_t PictureOption = 260;
constexpr int32_t FillPictureOption = 390;

}  // namespace

TDrawing& TWorkbookEmbeddedObjects::PictureDrawing(int32_t imageIndex, bool usesObjectIndex,
                                                   const std::u16string& objectPath) {
  CheckRangeObjPathOrImageIndex(imageIndex, usesObjectIndex, objectPath);
  TDrawing* drawing = ActiveDrawing();
  // A path skips the index check, so the sheet may have no drawing.
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return *drawing;
}

bool TWorkbookEmbeddedObjects::ProcessCameraObject(TXlsImgType& imageType, TStream* stream,
                                                   const TCellAddressRange& linkedImage) {
  if (!linkedImage.HasValue() || !linkedImage.HasValidAddress()) return false;
  if (FNestedCameras <= TZozConsts::Get_MaxNestedCameraObjects()) {
    ++FNestedCameras;
    struct TLeave {
      int32_t& Count;
      ~TLeave() { --Count; }
    } leave{FNestedCameras};
    // Drawing cells needs a render engine that draws them, and this program
    // has none: the picture the file stored for the range stands for it,
    // as the package save writes it.
    return false;
  }
  if (stream) stream->WriteAll(EmptyCameraPng().data(), int64_t(EmptyCameraPng().size()));
  imageType = TXlsImgType::Png;
  return true;
}

void TWorkbookEmbeddedObjects::GetImageInternal(int32_t imageIndex, const std::u16string& objectPath,
                                                TXlsImgType& imageType, TStream* stream, bool usesObjectIndex,
                                                bool isFillImage, bool searchAllImages, bool alternateImage) {
  const int32_t option = isFillImage ? FillPictureOption : PictureOption;
  if (searchAllImages) {
    // Shape options name a picture by the place of its shape among the
    // shapes of the sheet that hold pictures; camera pictures are not drawn.
    TDrawing* drawing = ActiveDrawing();
    DAziZada::CheckRange(imageIndex, 1, drawing ? drawing->Get_BlipCount() : 0, TZozParam::ImageIndex);
    drawing->GetDrawingFromStream(imageIndex - 1, objectPath, stream, imageType, false, option, true,
                                  alternateImage);
    return;
  }
  TDrawing& drawing = PictureDrawing(imageIndex, usesObjectIndex, objectPath);
  const TCellAddressRange link = drawing.GetImageLink(imageIndex - 1, objectPath, usesObjectIndex, &FWorkbook);
  if (ProcessCameraObject(imageType, stream, link)) return;
  drawing.GetDrawingFromStream(imageIndex - 1, objectPath, stream, imageType, usesObjectIndex, option, false,
                               alternateImage);
}

UString TWorkbookEmbeddedObjects::LinksBase() const { return FWorkbook.GetStandardProperty(TPropertyId::LinksBase); }

TBytes TWorkbookEmbeddedObjects::PictureFromStore(int32_t index, const UString& objectPath, bool fillPicture,
                                                  bool alternate) {
  TMemoryStream stream;
  TXlsImgType type = TXlsImgType::Unknown;
  GetImageInternal(index, objectPath, type, &stream, false, fillPicture, true, alternate);
  return stream.Data();
}

void TWorkbookEmbeddedObjects::GetImage(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                                        TStream& stream, bool usesObjectIndex) {
  GetImageInternal(imageIndex, objectPath, imageType, &stream, usesObjectIndex, false, false, false);
}

bool TWorkbookEmbeddedObjects::HasImageAlternate(int32_t imageIndex, const std::u16string& objectPath,
                                                 bool usesObjectIndex) {
  return PictureDrawing(imageIndex, usesObjectIndex, objectPath)
      .HasImageAlternate(imageIndex - 1, objectPath, usesObjectIndex);
}

void TWorkbookEmbeddedObjects::GetImageAlternate(int32_t imageIndex, const std::u16string& objectPath,
                                                 TXlsImgType& imageType, TStream& stream, bool usesObjectIndex) {
  imageType = TXlsImgType::Unknown;
  GetImageInternal(imageIndex, objectPath, imageType, &stream, usesObjectIndex, false, false, true);
}

void TWorkbookEmbeddedObjects::AddImageAlternate(const std::vector<uint8_t>& data,
                                                 const std::shared_ptr<TImageProperties>& properties,
                                                 const std::vector<uint8_t>& svg) {
  const TObjectsChangeMark changeMark(FWorkbook);
  FWorkbook.CheckConnected();
  const int32_t sheetIndex = FWorkbook.Get_ActiveSheet() - 1;
  TSheet& sheet = FWorkbook.Workbook().Sheets().Item(sheetIndex);
  if (!sheet.Notes || !sheet.Notes->Drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  // The drawing counts rows and columns from 0.
  const IImageProperties props = properties ? properties->Dec() : nullptr;
  const UString shapeName = props ? props->FShapeName : UString();
  const TSVGBlip svgBlip = svg.empty() ? TSVGBlip::Get_Empty() : TSVGBlip::Create(svg, UString(), u"image/svg+xml");
  // The store entry takes the picture's own format: a JPEG or bitmap stored
  // as a PNG entry would be given back under the wrong type.
  sheet.Notes->Drawing->AddImage(&FWorkbook, data, TImageUtils::GetImageType(data), props.get(), false, shapeName, &sheet,
                                 sheetIndex, nullptr, false, TImageUtils::GetJPEGOrientation(data), svgBlip);
}

std::shared_ptr<TImageProperties> TWorkbookEmbeddedObjects::GetImageProperties(int32_t imageIndex) {
  TDrawing& drawing = PictureDrawing(imageIndex, false, UString());
  IImageProperties props = drawing.GetImageProperties(&FWorkbook, imageIndex - 1, false, UString());
  // Rows and columns count from 1 here.
  if (props) props->IncNoCopy();
  return props;
}

void TWorkbookEmbeddedObjects::DeleteImage(int32_t imageIndex) {
  const TObjectsChangeMark changeMark(FWorkbook);
  PictureDrawing(imageIndex, false, UString()).DeleteImage(imageIndex - 1, false, UString());
}

std::u16string TWorkbookEmbeddedObjects::GetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath) {
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRangeObjPath(objectPath, objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  TWorkbookPrintGlobals globals(FWorkbook.Workbook().Globals());
  return drawing->GetShapeLinkFormula(objectIndex - 1, objectPath, &globals);
}

void TWorkbookEmbeddedObjects::SetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath,
                                                  const TCellAddress& linkedCell) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRangeObjPath(objectPath, objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  // An address without value unlinks the text.
  const UString formula = linkedCell.HasValue() ? linkedCell.CellRef() : UString();
  drawing->SetShapeLinkAndGetNewFieldId(&FWorkbook, FWorkbook.Get_ActiveSheet() - 1, formula, objectIndex - 1,
                                        objectPath);
}

std::u16string TWorkbookEmbeddedObjects::ImageIndexToObjectPath(int32_t imageIndex) {
  return PictureDrawing(imageIndex, false, UString()).ImageIndexToObjectPath(imageIndex - 1);
}

int32_t TWorkbookEmbeddedObjects::Get_ObjectCount() { return DrawingObjectCount(ActiveDrawing()); }
int32_t TWorkbookEmbeddedObjects::Get_ImageCount() { return PictureCountOf(ActiveDrawing()); }

void TWorkbookEmbeddedObjects::CheckRangeObjPathOrImageIndex(int32_t index, bool usesObjectIndex,
                                                             const std::u16string& objectPath) {
  const TDrawing* drawing = ActiveDrawing();
  if (usesObjectIndex)
    DAziZada::CheckRangeObjPath(objectPath, index, 1, DrawingObjectCount(drawing), TZozParam::ImageIndex);
  else
    DAziZada::CheckRange(index, 1, PictureCountOf(drawing), TZozParam::ImageIndex);
}

}  // namespace dedodiv
