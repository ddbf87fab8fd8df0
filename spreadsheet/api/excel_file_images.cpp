// The pictures and drawing objects of the active sheet: the public numbering
// (pictures and objects count from 1, anchors count rows and columns from 1)
// and the checks, over the operations of the sheet's drawing, which counts
// everything from 0.

#include <cmath>

#include "spreadsheet/api/active_sheet_drawing.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"

namespace dedodiv {

// Every sheet is made with its drawing; a sheet without one counts nothing.
TDrawing* SheetObjectsDrawing(const TSheet& sheet) { return sheet.Notes ? sheet.Notes->Drawing.get() : nullptr; }

TSheet& ImagesApiActiveSheet(const DAziZada& xls) {
  return xls.Workbook().Sheets().Item(xls.Get_ActiveSheet() - 1);
}

// The active sheet's objects changed: an xlsx save writes them in place of
// the drawing kept as read.
void MarkActiveSheetObjectsChanged(const DAziZada& xls) {
  TKeptDrawings::MarkObjectsChanged(ImagesApiActiveSheet(xls).KeptDrawings.get());
}

void MoveImagesApiAnchorsToOneBased(TShapeProperties& props) {
  if (props.Get_Anchor().HasValue()) props.Set_Anchor(props.Get_Anchor().Inc());
  for (int32_t i = 1; i <= props.ChildrenCount(); ++i)
    if (const std::shared_ptr<TShapeProperties> child = props.Children(i)) MoveImagesApiAnchorsToOneBased(*child);
}

int32_t PictureCountOf(const TDrawing* drawing) {
  const TEscherDwgCache* cache = drawing ? drawing->DwgCache() : nullptr;
  return cache && cache->Blip ? cache->Blip->ImageCount() : 0;
}

// --- Counts ---

int32_t DAziZada::Get_ImageCount() const {
  CheckConnected();
  return PictureCountOf(SheetObjectsDrawing(ActiveSheetObject()));
}

int32_t DAziZada::Get_ObjectCount() const {
  CheckConnected();
  const TDrawing* drawing = SheetObjectsDrawing(ActiveSheetObject());
  return drawing ? drawing->Get_ObjectCount() : 0;
}

TDrawing& CheckedPictureDrawing(DAziZada& xls, int32_t imageIndex, bool usesObjectIndex, const UString& objectPath) {
  TWorkbookEmbeddedObjects(xls).CheckRangeObjPathOrImageIndex(imageIndex, usesObjectIndex, objectPath);
  TDrawing* drawing = SheetObjectsDrawing(ImagesApiActiveSheet(xls));
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return *drawing;
}

TDrawing& CheckedObjectDrawing(DAziZada& xls, int32_t objectIndex, const UString& objectPath, bool skipPath) {
  xls.CheckConnected();
  TDrawing* drawing = SheetObjectsDrawing(ImagesApiActiveSheet(xls));
  const int32_t count = drawing ? drawing->Get_ObjectCount() : 0;
  if (skipPath)
    DAziZada::CheckRangeObjPath(objectPath, objectIndex, 1, count, TZozParam::ObjectIndex);
  else
    DAziZada::CheckRange(objectIndex, 1, count, TZozParam::ObjectIndex);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return *drawing;
}

// --- Pictures ---

void DAziZada::AddImage(const std::vector<uint8_t>& data, TXlsImgType imageType,
                        const IImageProperties& properties) {
  CheckConnected();
  const int32_t sheetIndex = FActiveSheet - 1;
  TSheet& sheet = ActiveSheetObject();
  TDrawing* drawing = SheetObjectsDrawing(sheet);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  // The drawing counts rows and columns from 0.
  const IImageProperties props = properties ? properties->Dec() : nullptr;
  const UString shapeName = props ? props->FShapeName : UString();
  drawing->AddImage(this, data, imageType, props.get(), false, shapeName, &sheet, sheetIndex, nullptr, false,
                    TImageUtils::GetJPEGOrientation(data), TSVGBlip::Get_Empty());
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SetImage(int32_t imageIndex, const std::vector<uint8_t>& data, TXlsImgType imageType,
                        bool usesObjectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedPictureDrawing(*this, imageIndex, usesObjectIndex, objectPath);
  if (data.empty()) {
    drawing.ClearImage(imageIndex - 1, usesObjectIndex, objectPath);
    MarkActiveSheetObjectsChanged(*this);
    return;
  }
  drawing.AssignDrawing(imageIndex - 1, data, imageType, usesObjectIndex, objectPath, TSVGBlip::Get_Empty());
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::GetImage(int32_t imageIndex, const UString& objectPath, TXlsImgType& imageType, TStream& outStream,
                        bool usesObjectIndex) {
  // The workbook's embedded objects read camera pictures from their cells.
  TWorkbookEmbeddedObjects(*this).GetImage(imageIndex, objectPath, imageType, outStream, usesObjectIndex);
}

std::vector<uint8_t> DAziZada::GetImage(int32_t imageIndex, TXlsImgType& imageType, bool usesObjectIndex,
                                        const UString& objectPath) {
  TMemoryStream stream;
  GetImage(imageIndex, objectPath, imageType, stream, usesObjectIndex);
  std::vector<uint8_t> bytes(size_t(stream.Size()));
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadAll(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

void DAziZada::DeleteImage(int32_t imageIndex, bool usesObjectIndex, const UString& objectPath) {
  CheckedPictureDrawing(*this, imageIndex, usesObjectIndex, objectPath)
      .DeleteImage(imageIndex - 1, usesObjectIndex, objectPath);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::ClearImage(int32_t imageIndex, bool usesObjectIndex, const UString& objectPath) {
  CheckedPictureDrawing(*this, imageIndex, usesObjectIndex, objectPath)
      .ClearImage(imageIndex - 1, usesObjectIndex, objectPath);
  MarkActiveSheetObjectsChanged(*this);
}

IImageProperties DAziZada::GetImageProperties(int32_t imageIndex, bool usesObjectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedPictureDrawing(*this, imageIndex, usesObjectIndex, objectPath);
  IImageProperties props = drawing.GetImageProperties(this, imageIndex - 1, usesObjectIndex, objectPath);
  if (props) props->IncNoCopy();
  return props;
}

void DAziZada::SetImageProperties(int32_t imageIndex, const IImageProperties& properties, bool usesObjectIndex,
                                  const UString& objectPath) {
  TDrawing& drawing = CheckedPictureDrawing(*this, imageIndex, usesObjectIndex, objectPath);
  if (!properties) return;
  const IImageProperties props = properties->Dec();
  drawing.SetImageProperties(imageIndex - 1, *props, &ActiveSheetObject(), objectPath, usesObjectIndex);
  MarkActiveSheetObjectsChanged(*this);
}

UString DAziZada::GetImageName(int32_t imageIndex, bool usesObjectIndex, const UString& objectPath) {
  return CheckedPictureDrawing(*this, imageIndex, usesObjectIndex, objectPath)
      .DrawingName(imageIndex - 1, usesObjectIndex, objectPath);
}

int32_t DAziZada::ImageIndexToObjectIndex(int32_t imageIndex) {
  return CheckedPictureDrawing(*this, imageIndex, false, UString()).ImageIndexToObjectIndex(imageIndex - 1) + 1;
}

int32_t DAziZada::ObjectIndexToImageIndex(int32_t objectIndex) {
  return CheckedObjectDrawing(*this, objectIndex, UString(), false).ObjectIndexToImageIndex(objectIndex - 1) + 1;
}

UString DAziZada::ImageIndexToObjectPath(int32_t imageIndex) {
  return CheckedPictureDrawing(*this, imageIndex, false, UString()).ImageIndexToObjectPath(imageIndex - 1);
}

int32_t DAziZada::ObjectPathToImageIndex(int32_t objectIndex, const UString& objectPath) {
  return CheckedObjectDrawing(*this, objectIndex, objectPath, true)
             .ObjectPathToImageIndex(objectIndex - 1, objectPath) +
         1;
}

// --- Drawing objects ---

UString DAziZada::GetObjectName(int32_t objectIndex) {
  return CheckedObjectDrawing(*this, objectIndex, UString(), false).ObjectName(objectIndex - 1);
}

int64_t DAziZada::GetObjectShapeId(int32_t objectIndex) {
  return CheckedObjectDrawing(*this, objectIndex, UString(), false).ShapeId(objectIndex - 1);
}

UString DAziZada::FindObjectPath(const UString& objectName) {
  CheckConnected();
  const TDrawing* drawing = SheetObjectsDrawing(ActiveSheetObject());
  return drawing ? drawing->FindPath(objectName) : UString();
}

int32_t DAziZada::FindObjectByShapeId(int64_t shapeId) {
  CheckConnected();
  const TDrawing* drawing = SheetObjectsDrawing(ActiveSheetObject());
  const int32_t index = drawing ? drawing->FindShapeIdIndex(shapeId) : -1;
  return index >= 0 ? index + 1 : 0;
}

TClientAnchor DAziZada::GetObjectAnchor(int32_t objectIndex, const UString& objectPath) {
  // The index is checked even when a path is given.
  const TClientAnchor anchor =
      CheckedObjectDrawing(*this, objectIndex, objectPath, false).GetObjectAnchor(objectIndex - 1, objectPath);
  return anchor.HasValue() ? anchor.Inc() : anchor;
}

void DAziZada::SetObjectAnchor(int32_t objectIndex, const UString& objectPath, const TClientAnchor& objectAnchor) {
  TDrawing& drawing = CheckedObjectDrawing(*this, objectIndex, objectPath, true);
  drawing.SetObjectAnchor(objectIndex - 1, objectPath, TDrawing::DecAnchor(objectAnchor), &ActiveSheetObject());
  MarkActiveSheetObjectsChanged(*this);
}

std::shared_ptr<TShapeProperties> DAziZada::GetObjectProperties(int32_t objectIndex, const UString& objectPath,
                                                                bool getShapeOptions) {
  TDrawing& drawing = CheckedObjectDrawing(*this, objectIndex, objectPath, true);
  std::shared_ptr<TShapeProperties> props =
      drawing.GetObjectProperties(this, nullptr, objectIndex - 1, objectPath, getShapeOptions);
  if (props) MoveImagesApiAnchorsToOneBased(*props);
  return props;
}

void DAziZada::SetObjectName(int32_t objectIndex, const UString& objectPath, const UString& name) {
  CheckedObjectDrawing(*this, objectIndex, objectPath, true).SetObjectName(objectIndex - 1, objectPath, name);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                                 const UString& text) {
  CheckedObjectDrawing(*this, objectIndex, objectPath, true)
      .SetObjectProperty(objectIndex - 1, objectPath, shapeOption, text);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                                 int64_t value) {
  CheckedObjectDrawing(*this, objectIndex, objectPath, true)
      .SetObjectProperty(objectIndex - 1, objectPath, shapeOption, value);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                                 double value) {
  TDrawing& drawing = CheckedObjectDrawing(*this, objectIndex, objectPath, true);
  // A 16.16 fixed-point number holds 16 bits before the point: a value
  // outside them would be stored as another number.
  const double fixed = std::round(value * 65536.0);
  if (!std::isfinite(value) || fixed < -2147483648.0 || fixed > 2147483647.0)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {UString(u"value"), value, -32768, 32767});
  // The 32 bits of the fixed-point number, as the option stores them.
  const int64_t stored = int64_t(uint32_t(int32_t(int64_t(fixed))));
  drawing.SetObjectProperty(objectIndex - 1, objectPath, shapeOption, stored);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SetObjectProperty(int32_t objectIndex, const UString& objectPath, int32_t shapeOption,
                                 int32_t positionInSet, bool value) {
  CheckedObjectDrawing(*this, objectIndex, objectPath, true)
      .SetObjectProperty(objectIndex - 1, objectPath, shapeOption, positionInSet, value);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::DeleteObject(int32_t objectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedObjectDrawing(*this, objectIndex, objectPath, true);
  if (objectPath.empty())
    drawing.DeleteObject(objectIndex - 1);
  else
    drawing.DeleteObject(objectIndex - 1, objectPath);
  MarkActiveSheetObjectsChanged(*this);
}

UString DAziZada::GetObjectMacro(int32_t objectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedObjectDrawing(*this, objectIndex, objectPath, true);
  TWorkbookPrintGlobals globals(Workbook().Globals());
  // The drawing gives the macro as formula text; callers get its name.
  UString macro = drawing.GetObjectMacro(objectIndex - 1, objectPath, &globals);
  const UString start = TFormulaMessages::TokenString(TFormulaToken::fmStartFormula);
  if (macro.compare(0, start.size(), start) == 0) macro.erase(0, start.size());
  return macro;
}

void DAziZada::SetObjectMacro(int32_t objectIndex, const UString& objectPath, const UString& macro) {
  // Checked like every other object operation: an index outside the
  // objects must not reach the drawing.
  TDrawing& drawing = CheckedObjectDrawing(*this, objectIndex, objectPath, true);
  std::unique_ptr<TParsedTokenList> tokens;
  if (!macro.empty()) {
    const UString formula = TFormulaMessages::TokenString(TFormulaToken::fmStartFormula) + macro;
    TFormulaConvertTextToInternal parser(this, FActiveSheet, true, formula, true, false, false, UString(),
                                         TFmReturnType::Ref, false);
    // Names the workbook does not define are macro names.
    parser.SetEnteringMacros();
    parser.Parse();
    tokens = parser.GetTokens();
  }
  drawing.SetButtonMacro(nullptr, objectIndex - 1, objectPath, std::move(tokens));
  MarkActiveSheetObjectsChanged(*this);
}

TCellAddress DAziZada::GetObjectLinkedCell(int32_t objectIndex, const UString& objectPath) {
  return CheckedObjectDrawing(*this, objectIndex, objectPath, true).GetObjectLink(objectIndex - 1, objectPath, this);
}

void DAziZada::SetObjectLinkedCell(int32_t objectIndex, const UString& objectPath, const TCellAddress& linkedCell) {
  CheckedObjectDrawing(*this, objectIndex, objectPath, true)
      .SetObjectLink(nullptr, objectIndex - 1, objectPath, linkedCell, nullptr, this);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SendToBack(int32_t objectIndex) {
  CheckedObjectDrawing(*this, objectIndex, UString(), false).SendToBack(objectIndex - 1);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::BringToFront(int32_t objectIndex) {
  CheckedObjectDrawing(*this, objectIndex, UString(), false).BringToFront(objectIndex - 1);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SendForward(int32_t objectIndex) {
  CheckedObjectDrawing(*this, objectIndex, UString(), false).SendForward(objectIndex - 1);
  MarkActiveSheetObjectsChanged(*this);
}

void DAziZada::SendBack(int32_t objectIndex) {
  CheckedObjectDrawing(*this, objectIndex, UString(), false).SendBack(objectIndex - 1);
  MarkActiveSheetObjectsChanged(*this);
}

}  // namespace dedodiv
