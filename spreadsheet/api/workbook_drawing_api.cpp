// Pictures, shapes and object options of the active sheet beyond those the
// workbook object answers itself: public numbering and checks over the
// operations of the sheet's drawing, which counts everything from 0.

#include "spreadsheet/api/workbook_drawing_api.h"

#include "spreadsheet/api/active_sheet_drawing.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/drawing_enums.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_auto_shapes.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/bg_pic_record.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/apivalues/legacy_info.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

// --- Alternate pictures and the sheet background ---

void TWorkbookDrawingApi::SetImageAlternate(int32_t imageIndex, const std::vector<uint8_t>& data, bool usesObjectIndex,
                                            const UString& objectPath, const TSVGBlip& svgBlip) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing& drawing = CheckedPictureDrawing(FWorkbook, imageIndex, usesObjectIndex, objectPath);
  if (data.empty()) return;
  drawing.AssignDrawing(imageIndex - 1, data, TXlsImgType::Png, usesObjectIndex, objectPath, svgBlip);
}

bool TWorkbookDrawingApi::HasImageAlternate(int32_t imageIndex, bool usesObjectIndex, const UString& objectPath) {
  return CheckedPictureDrawing(FWorkbook, imageIndex, usesObjectIndex, objectPath)
      .HasImageAlternate(imageIndex - 1, objectPath, usesObjectIndex);
}

void TWorkbookDrawingApi::AddImageAlternate(const std::vector<uint8_t>& pngData, const IImageProperties& properties,
                                            const TSVGBlip& svgBlip) {
  const TObjectsChangeMark changeMark(FWorkbook);
  FWorkbook.CheckConnected();
  const int32_t sheetIndex = FWorkbook.Get_ActiveSheet() - 1;
  TSheet& sheet = ImagesApiActiveSheet(FWorkbook);
  TDrawing* drawing = SheetObjectsDrawing(sheet);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  const IImageProperties props = properties ? properties->Dec() : nullptr;
  const UString shapeName = props ? props->FShapeName : UString();
  drawing->AddImage(&FWorkbook, pngData, TXlsImgType::Png, props.get(), false, shapeName, &sheet, sheetIndex, nullptr,
                    false, TImageUtils::GetJPEGOrientation(pngData), svgBlip);
}

void TWorkbookDrawingApi::SetSheetBackground(const std::vector<uint8_t>& data) {
  FWorkbook.CheckConnected();
  TSheet& sheet = ImagesApiActiveSheet(FWorkbook);
  if (data.empty()) {
    sheet.BgPic.reset();
    return;
  }
  // Bytes of no known picture kind could never be written back: they are
  // refused and the old background stays.
  const TXlsImgType type = TImageUtils::GetImageType(data);
  if (type == TXlsImgType::Unknown) TZozMessages::ThrowException(TZozErr::ErrInvalidImage);
  sheet.BgPic = std::make_unique<TBgPicRecord>(type, TBytes(data));
}

std::vector<uint8_t> TWorkbookDrawingApi::GetSheetBackground(TXlsImgType& imageType) {
  FWorkbook.CheckConnected();
  imageType = TXlsImgType::Unknown;
  // A background record the reader could not take apart is carried as read
  // and shows no picture.
  const auto* picture = dynamic_cast<const TBgPicRecord*>(ImagesApiActiveSheet(FWorkbook).BgPic.get());
  if (!picture) return {};
  TBytes bytes = picture->GetXlsxData(imageType);
  if (!bytes.empty()) return bytes;
  // A bitmap the graphics back end cannot turn into PNG is still a
  // background: it is given as the bitmap file it is, not as none.
  imageType = TXlsImgType::Unknown;
  if (picture->Data.empty() || (!picture->HasHeaders && picture->ImageType != TXlsImgType::Bmp)) return {};
  try {
    bytes = picture->HasHeaders ? TImageUtils::DibToBmp(picture->Data, 8) : picture->Data;
  } catch (const Exception&) {
    return {};
  }
  if (!bytes.empty()) imageType = TXlsImgType::Bmp;
  return bytes;
}

// --- Text, options and links of objects ---

std::shared_ptr<TShapeProperties> TWorkbookDrawingApi::GetObjectPropertiesByShapeId(int64_t shapeId,
                                                                                    bool getShapeOptions) {
  FWorkbook.CheckConnected();
  TDrawing* drawing = SheetObjectsDrawing(ImagesApiActiveSheet(FWorkbook));
  if (!drawing) return nullptr;
  std::shared_ptr<TShapeProperties> props = drawing->GetObjectPropertiesByShapeId(&FWorkbook, shapeId, getShapeOptions);
  if (props) MoveImagesApiAnchorsToOneBased(*props);
  return props;
}

void TWorkbookDrawingApi::SetObjectText(int32_t objectIndex, const UString& objectPath, const UString& text) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .SetObjectText(&FWorkbook, nullptr, objectIndex - 1, objectPath, TRichString(text),
                     TDrawingRichString::Create(text), TDrawing::PlainTextKind, nullptr);
}

void TWorkbookDrawingApi::SetObjectText(int32_t objectIndex, const UString& objectPath, const TRichString& text) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  drawing.SetObjectText(&FWorkbook, nullptr, objectIndex - 1, objectPath, text,
                        TDrawingRichString::FromRichString(text, &FWorkbook, TDrawingAlignment::Left),
                        TDrawing::RichTextKind, nullptr);
}

void TWorkbookDrawingApi::SetObjectText(int32_t objectIndex, const UString& objectPath,
                                        const TDrawingRichString& text) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .SetObjectText(&FWorkbook, nullptr, objectIndex - 1, objectPath, TRichString(), text, TDrawing::DrawingTextKind,
                     nullptr);
}

void TWorkbookDrawingApi::SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                                            bool value) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  // A flag is kept in its group's option, at its own bit.
  int32_t bit = 0;
  const int32_t group = TShapeOptionList::CalcBoolKey(shapeOption, bit);
  drawing.SetObjectProperty(objectIndex - 1, objectPath, group, bit, value);
}

void TWorkbookDrawingApi::SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                                            const TDrawingHyperlink& value) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  // In an xls file the option holds the body of a hyperlink record.
  TBytes body;
  if (value.HasValue())
    body = THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0), value.ToHyperLink())->GetHLinkStream();
  drawing.SetObjectProperty(objectIndex - 1, objectPath, shapeOption, value, body);
}

void TWorkbookDrawingApi::GetObjectsInRange(const TXlsCellRange& range, TExcelObjectList& objects) {
  FWorkbook.CheckConnected();
  const TDrawing* drawing = SheetObjectsDrawing(ImagesApiActiveSheet(FWorkbook));
  if (!drawing) return;
  // The drawing turns its whole list around: it gets a list of its own,
  // and the caller's entries stay as they were.
  TExcelObjectList found;
  drawing->GetObjectsInRange(false, range.Top - 1, range.Bottom - 1, range.Left - 1, range.Right - 1, &found, nullptr);
  for (int32_t i = 0; i < found.Count(); ++i) objects.Add(found.Item(i).Id, found.Item(i).ShapeId);
}

TCellAddressRange TWorkbookDrawingApi::GetObjectInputRange(int32_t objectIndex, const UString& objectPath) {
  return CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .GetObjectInputRange(objectIndex - 1, objectPath, &FWorkbook);
}

void TWorkbookDrawingApi::SetObjectInputRange(int32_t objectIndex, const UString& objectPath,
                                              const TCellAddressRange& inputRange) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .SetFormulaRange(nullptr, objectIndex - 1, objectPath, inputRange, nullptr, &FWorkbook);
}

UString TWorkbookDrawingApi::GetShapeLinkedCell(int32_t objectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  TWorkbookPrintGlobals globals(FWorkbook.Workbook().Globals());
  return drawing.GetShapeLinkFormula(objectIndex - 1, objectPath, &globals);
}

void TWorkbookDrawingApi::SetShapeLinkedCell(int32_t objectIndex, const UString& objectPath, const UString& formula) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .SetShapeLinkAndGetNewFieldId(&FWorkbook, FWorkbook.Get_ActiveSheet() - 1, formula, objectIndex - 1, objectPath);
}

// --- Shapes from a description ---

namespace {

bool TakesImagesApiShapes(const TSheet& sheet) {
  return sheet.SheetType() == TSheetType::Worksheet || sheet.SheetType() == TSheetType::Chart;
}

}  // namespace

void TWorkbookDrawingApi::SetObjectProperties(int32_t objectIndex, const UString& objectPath,
                                              const std::shared_ptr<IShapeProperties>& shapeProperties,
                                              bool applyAnchor) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  TSheet& sheet = ImagesApiActiveSheet(FWorkbook);
  if (!TakesImagesApiShapes(sheet)) return;
  TSheetAutoShapes::SetAutoShape(sheet, objectIndex - 1, objectPath, &FWorkbook, FWorkbook.Get_ActiveSheet() - 1,
                                 shapeProperties, applyAnchor);
}

int32_t TWorkbookDrawingApi::AddAutoShape(const std::shared_ptr<IShapeProperties>& shapeProperties) {
  const TObjectsChangeMark changeMark(FWorkbook);
  FWorkbook.CheckConnected();
  TSheet& sheet = ImagesApiActiveSheet(FWorkbook);
  if (!TakesImagesApiShapes(sheet)) return -1;
  TSheetAutoShapes::AddAutoShape(sheet, &FWorkbook, FWorkbook.Get_ActiveSheet() - 1, shapeProperties, nullptr);
  return FWorkbook.Get_ObjectCount();
}

}  // namespace dedodiv
