// The drawing objects of the active sheet as IEmbeddedObjects: indexes count
// from 1 here and from 0 in the sheet drawing.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

namespace {

[[noreturn]] void EmbeddedNotImplemented(const char16_t* what) {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(what)});
}

int32_t DrawingObjectCount(const TDrawing* drawing) { return drawing ? drawing->Get_ObjectCount() : 0; }

int32_t DrawingImageCount(const TDrawing* drawing) {
  const TEscherDwgCache* cache = drawing ? drawing->DwgCache() : nullptr;
  return cache && cache->Blip ? cache->Blip->ImageCount() : 0;
}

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
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRange(objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  drawing->DeleteObject(objectIndex - 1);
}

void TWorkbookEmbeddedObjects::DeleteObject(int32_t objectIndex, const std::u16string& objectPath) {
  TDrawing* drawing = ActiveDrawing();
  DAziZada::CheckRangeObjPath(objectPath, objectIndex, 1, DrawingObjectCount(drawing), TZozParam::ObjectIndex);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  drawing->DeleteObject(objectIndex - 1, objectPath);
}

void TWorkbookEmbeddedObjects::GetImage(int32_t, const std::u16string&, TXlsImgType&, TStream&, bool) {
  EmbeddedNotImplemented(u"GetImage");
}
bool TWorkbookEmbeddedObjects::HasImageAlternate(int32_t, const std::u16string&, bool) {
  EmbeddedNotImplemented(u"HasImageAlternate");
}
void TWorkbookEmbeddedObjects::GetImageAlternate(int32_t, const std::u16string&, TXlsImgType&, TStream&, bool) {
  EmbeddedNotImplemented(u"GetImageAlternate");
}
void TWorkbookEmbeddedObjects::AddImageAlternate(const std::vector<uint8_t>&, const std::shared_ptr<TImageProperties>&,
                                                 const std::vector<uint8_t>&) {
  EmbeddedNotImplemented(u"AddImageAlternate");
}
std::shared_ptr<TImageProperties> TWorkbookEmbeddedObjects::GetImageProperties(int32_t) {
  EmbeddedNotImplemented(u"GetImageProperties");
}
void TWorkbookEmbeddedObjects::DeleteImage(int32_t) { EmbeddedNotImplemented(u"DeleteImage"); }
std::u16string TWorkbookEmbeddedObjects::GetShapeLinkedCell(int32_t, const std::u16string&) {
  EmbeddedNotImplemented(u"GetShapeLinkedCell");
}
void TWorkbookEmbeddedObjects::SetShapeLinkedCell(int32_t, const std::u16string&, const TCellAddress&) {
  EmbeddedNotImplemented(u"SetShapeLinkedCell");
}
std::u16string TWorkbookEmbeddedObjects::ImageIndexToObjectPath(int32_t) {
  EmbeddedNotImplemented(u"ImageIndexToObjectPath");
}

int32_t TWorkbookEmbeddedObjects::Get_ObjectCount() { return DrawingObjectCount(ActiveDrawing()); }
int32_t TWorkbookEmbeddedObjects::Get_ImageCount() { return DrawingImageCount(ActiveDrawing()); }

void TWorkbookEmbeddedObjects::CheckRangeObjPathOrImageIndex(int32_t index, bool usesObjectIndex,
                                                             const std::u16string& objectPath) {
  const TDrawing* drawing = ActiveDrawing();
  if (usesObjectIndex)
    DAziZada::CheckRangeObjPath(objectPath, index, 1, DrawingObjectCount(drawing), TZozParam::ImageIndex);
  else
    DAziZada::CheckRange(index, 1, DrawingImageCount(drawing), TZozParam::ImageIndex);
}

}  // namespace dedodiv
