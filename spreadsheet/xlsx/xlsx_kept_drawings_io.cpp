// The drawings a sheet carries as read, in and out of a package. On
// reading, each drawing part with the parts it reaches becomes one kept
// tree; the own part of a chart sheet carried whole is kept beside it. On writing, the
// formulas are printed into the trees where they changed, and the trees go
// back under fresh names, the drawing related from the sheet part under the
// key the sheet body named it with.

#include "spreadsheet/xlsx/xlsx_kept_drawings_io.h"

#include <algorithm>
#include <memory>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

// The key under which a sheet body names a kept part before it is written;
// the part writer relates the part under the same key.
UString KeptPartKey(const UString& target) { return UString(1, u'\0') + UString(1, u'\u0003') + target; }

// Enough of a picture's first bytes for its type and a bitmap's depth.
constexpr int64_t PictureHeadSize = 64;

// A picture a reading program may not show (a type not told from its first
// bytes, a bitmap of more than 24 bits a pixel) becomes PNG when a graphics
// back-end is installed. One the back-end cannot decode is kept as read, with
// a trace entry: a picture is no reason to refuse the workbook. Vector
// pictures are never rasterised.
void CheckPictures(TPartsAndRelationships& part) {
  if (EndsWith(part.ParentRelation.RelType, u"/image") && KeptPartHasBytes(part) &&
      part.ContentType != u"image/svg+xml") {
    // The first bytes tell the type, and the depth of a bitmap: a picture
    // left in its package is read whole only when it is converted.
    const TBytes head = KeptPartHead(part, PictureHeadSize);
    TXlsImgType type = TImageUtils::GetImageType(head);
    const bool convert =
        type == TXlsImgType::Unknown || (type == TXlsImgType::Bmp && TImageUtils::Is32BitBitmap(head, 0));
    if (convert) {
      try {
        TBytes data = KeptPartBytes(part);
        TImageUtils::CheckImgValid(data, type, true);
        SetKeptPartBytes(part, std::move(data));
        part.ContentType = u"image/png";
      } catch (const Exception& e) {
        if (TDedoDivTrace::Get_HasListeners())
          TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
              TDedoDivError::RenderCorruptImage,
              u"The picture \"" + part.ParentRelation.Target + u"\" is kept as read: " + e.Message()));
      }
    }
  }
  for (const std::unique_ptr<TPartsAndRelationships>& child : part.RelatedParts) CheckPictures(*child);
}

void TraceLeftOut(const UString& message, const UString& fileName, const UString& partName) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(message, fileName, partName));
}

}  // namespace

// --- Reading ---

void XlsxKeptDrawings::Read(TOpenXmlReader& reader, TSheet& sheet, const std::vector<UString>& relIds,
                            const TKeptDrawings::TFormulaParser& parse, IFormulaPrintGlobals* print) {
  const TPackagePartReader* sheetPart = reader.CurrentPart();
  if (!sheetPart) return;
  for (const UString& id : relIds) {
    // An id the sheet part has no relationship for names nothing to keep.
    TRelationship rel;
    if (!sheetPart->TryGetRelationship(id, rel)) continue;
    // The tree's pictures and chart parts stay in the file the workbook was
    // opened from, when it was opened from one, until a save writes them.
    std::unique_ptr<TPartsAndRelationships> parts;
    {
      TLeaveLargeParts leave;
      parts = reader.ReadAllParts(id);
    }
    // A missing part was reported by the reader; there is nothing to keep.
    if (!parts || parts->ParentRelation.Target.empty() || parts->ContentType.empty()) continue;
    if (TGraphicsFactory::Installed() != nullptr) CheckPictures(*parts);
    if (!sheet.KeptDrawings) sheet.KeptDrawings = std::make_unique<TKeptDrawingList>();
    sheet.KeptDrawings->Items.push_back(TKeptDrawings::Keep(std::move(parts), parse, print));
  }
}

bool XlsxKeptDrawings::IsChartSheetPart(const TOpenXmlReader& reader) {
  return EndsWith(reader.CurrentPartContentType(), u"chartsheet+xml");
}

void XlsxKeptDrawings::KeepSheetPart(TOpenXmlReader& reader, TSheet& sheet,
                                     const std::vector<UString>& drawingRelIds) {
  const TPackagePartReader* current = reader.CurrentPart();
  if (!current) return;
  auto root = std::make_unique<TPartsAndRelationships>();
  const UString uri = current->Uri();
  const std::vector<TRelationship> relations = current->GetAllRelations();
  root->Data = reader.GetPart(uri, root->ContentType);
  root->ParentRelation.Target = uri;
  for (const TRelationship& rel : relations) {
    if (std::find(drawingRelIds.begin(), drawingRelIds.end(), rel.Id) != drawingRelIds.end()) continue;
    root->Add(reader.ReadAllParts(rel.Id));
  }
  sheet.KeptSheetPart = std::move(root);
}

// --- Writing ---

bool TXlsxRecordWriter::IsWrittenSheet(int32_t position) const {
  if (position < 0 || position >= Workbook.Sheets().Count()) return true;
  const TSheet& sheet = Workbook.Sheets().Item(position);
  return sheet.SheetType() != TSheetType::Other || sheet.KeptSheetPart != nullptr;
}

namespace {

bool HoldsKeptTree(const TSheet& sheet) {
  return sheet.KeptDrawings && !sheet.KeptDrawings->Items.empty() && sheet.KeptDrawings->Items.front()->Parts;
}

// What the drawing objects do not hold of a drawing kept as read, as the
// trace names it: parts other than pictures, charts and their user shapes,
// and web add-ins.
void CollectLeftOut(const TPartsAndRelationships& part, bool root, std::vector<UString>& leftOut) {
  const UString& type = part.ParentRelation.RelType;
  const bool keptWhole = EndsWith(type, u"/chart") || EndsWith(type, u"/webextension");
  if (!root && !keptWhole && !EndsWith(type, u"/image") && !EndsWith(type, u"/chartUserShapes") &&
      !EndsWith(type, u"/hdphoto") && !part.ParentRelation.Target.empty())
    leftOut.push_back(u"the part \"" + part.ParentRelation.Target + u"\"");
  // A chart or add-in read into the objects keeps the parts its part
  // relates.
  if (!root && keptWhole) return;
  for (const auto& child : part.RelatedParts)
    if (child) CollectLeftOut(*child, false, leftOut);
}

std::vector<UString> LeftOutByObjects(const TKeptDrawing& kept) {
  std::vector<UString> leftOut;
  if (!kept.Parts) return leftOut;
  CollectLeftOut(*kept.Parts, true, leftOut);
  return leftOut;
}

}  // namespace

bool TXlsxRecordWriter::HasKeptDrawing(const TSheet& sheet) const {
  if (!HoldsKeptTree(sheet)) return false;
  return !WritesChangedObjects(sheet);
}

bool TXlsxRecordWriter::WritesChangedObjects(const TSheet& sheet) const {
  if (!HoldsKeptTree(sheet) || !ChangedObjectsKeptBecause(sheet).empty()) return false;
  if (sheet.KeptDrawings->ObjectsChanged) return true;
  // An unchanged drawing goes out from the objects too, unless they lack a
  // part of it (a diagram's data, an ink part) or something the load could
  // not make an object of: then it stays as read.
  if (sheet.KeptDrawings->HasLeftOutByLoad()) return false;
  for (const auto& kept : sheet.KeptDrawings->Items)
    if (kept && !LeftOutByObjects(*kept).empty()) return false;
  return true;
}

UString TXlsxRecordWriter::ChangedObjectsKeptBecause(const TSheet& sheet) const {
  if (sheet.KeptDrawings->ObjectsIncomplete)
    return u"the workbook's objects do not hold all of its drawing, which is saved as read.";
  // Controls and embedded objects carry their entries of the sheet part
  // into the objects, which write them again under the ids they number
  // anew (a sheet whose entries did not all become objects is incomplete).
  // Camera pictures write their legacy shapes from the objects as well.
  return {};
}

void TXlsxRecordWriter::WriteKeptDrawingRef(const TSheet& sheet) {
  DataStream.WriteStartElement(u"drawing", false);
  DataStream.WriteRelationship(u"id", DataStream.CurrentUri(),
                               KeptPartKey(sheet.KeptDrawings->Items.front()->Parts->ParentRelation.Target));
  DataStream.WriteEndElement();
}

TXlsxDrawingWriter& TXlsxRecordWriter::DrawingWriter() {
  if (!FDrawingWriter) {
    FDrawingPrint = std::make_unique<TWorkbookPrintGlobals>(Get_Globals());
    FDrawingWriter = std::make_unique<TXlsxDrawingWriter>(DataStream);
    FDrawingWriter->xls = xls;
    FDrawingWriter->Workbook = &Workbook;
    FDrawingWriter->Print = FDrawingPrint.get();
    FDrawingWriter->WritesStoreMedia = true;
  }
  return *FDrawingWriter;
}

bool TXlsxRecordWriter::HasModelDrawing(const TSheet& sheet) const {
  if (HasKeptDrawing(sheet)) return false;
  const TSheetType kind = sheet.SheetType();
  if (kind == TSheetType::Chart) {
    const auto* chartSheet = dynamic_cast<const TZozChart*>(&sheet);
    return chartSheet && chartSheet->Chart && chartSheet->Chart->GetXlsxChart();
  }
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  if (!drawing || !drawing->HasTree()) return false;
  for (int32_t i = 0; i < drawing->Get_ObjectCount(); ++i) {
    TEscherOPTRecord* opt = drawing->GetOPT(i);
    if (opt && TXlsxDrawingWriter::DrawingMustBeSaved(kind, opt->GetObj(), opt, WorkbookSettings.StrictOpenXml))
      return true;
  }
  return false;
}

UString TXlsxRecordWriter::ModelDrawingUri(int32_t sheetPosition) {
  // The parts the sheet's kept elements relate (the drawing of drawingHF)
  // are named after the body has named this one, as they were read where
  // that name is free: the drawing written from the objects leaves them
  // those names.
  std::vector<UString> kept;
  if (sheetPosition >= 1 && sheetPosition <= Workbook.Sheets().Count())
    if (const TFutureStorage* storage = Workbook.Sheets().Item(sheetPosition - 1).FutureStorage.get())
      for (const TFutureStorageRecord& record : storage->Records)
        if (record.RelatedParts)
          for (const TFutureRelatedParts& part : *record.RelatedParts) kept.push_back(part.Relationship.Target);
  int32_t number = std::max(1, sheetPosition);
  while (DataStream.CreateUniqueUri(TXlsxDrawingWriter::GetDrawingUri(number)) !=
             TXlsxDrawingWriter::GetDrawingUri(number) ||
         std::find(kept.begin(), kept.end(), TXlsxDrawingWriter::GetDrawingUri(number)) != kept.end()) {
    if (number == INT32_MAX) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    ++number;
  }
  FModelDrawingNumber = number;
  return TXlsxDrawingWriter::GetDrawingUri(number);
}

void TXlsxRecordWriter::WriteDrawingPart(TSheet& sheet, int32_t sheetPosition, const UString& sheetUri) {
  const UString sheetName = Get_Globals().GetSheetName(SheetIndexOf(sheet));
  if (!HasKeptDrawing(sheet)) {
    // What the objects cannot carry of the drawing as read goes with the
    // trace.
    if (HoldsKeptTree(sheet))
      for (const auto& kept : sheet.KeptDrawings->Items)
        for (const UString& what : LeftOutByObjects(*kept))
          TraceLeftOut(u"The objects of the sheet \"" + sheetName +
                           u"\" changed and are saved from the workbook's objects, which do not hold " + what +
                           u" of the drawing as read: it was left out of the copy.",
                       ActiveFileName, kept->Parts->ParentRelation.Target);
    if (HoldsKeptTree(sheet)) {
      const TKeptDrawingList& list = *sheet.KeptDrawings;
      const UString changed = u"The objects of the sheet \"" + sheetName +
                              u"\" changed and are saved from the workbook's objects, which do not hold ";
      for (const UString& what : list.LeftOutByLoad)
        TraceLeftOut(changed + what + u": it was left out of the copy.", ActiveFileName, UString());
      if (list.LeftOutByLoadUnnamed > 0)
        TraceLeftOut(changed + IntToString(list.LeftOutByLoadUnnamed) +
                         u" more element(s) of the drawing as read: they were left out of the copy.",
                     ActiveFileName, UString());
    }
    // A chart sheet's drawing shows its chart; the other objects of the
    // sheet reach the copy only as the chart's own shapes.
    if (const auto* chartSheet = dynamic_cast<const TZozChart*>(&sheet)) {
      const TXlsxChartSpace* chart = chartSheet->Chart ? chartSheet->Chart->GetXlsxChart() : nullptr;
      const TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
      const int32_t objects = drawing && drawing->HasTree() ? drawing->Get_ObjectCount() : 0;
      const int32_t shapes = chart && chart->UserShapes ? chart->UserShapes->Count() : 0;
      if (objects > shapes)
        TraceLeftOut(u"The chart sheet \"" + sheetName + u"\" holds " + IntToString(objects - shapes) +
                         u" object(s) that are not shapes of its chart: they were left out of the copy.",
                     ActiveFileName, UString());
    }
    // The body named the part already; a drawing of nothing the part takes
    // is still written, so that the name leads somewhere.
    TXlsxDrawingWriter& writer = DrawingWriter();
    writer.InitImages();
    writer.WriteDrawing(sheet, FModelDrawingNumber > 0 ? FModelDrawingNumber : sheetPosition, sheetUri);
    FModelDrawingNumber = 0;
    return;
  }
  if (sheet.KeptDrawings->ObjectsChanged)
    TraceLeftOut(u"The changes to the objects of the sheet \"" + sheetName + u"\" were left out of the copy: " +
                     ChangedObjectsKeptBecause(sheet),
                 ActiveFileName, sheet.KeptDrawings->Items.front()->Parts->ParentRelation.Target);
  TWorkbookPrintGlobals print(Get_Globals());
  TKeptDrawings::UpdateTexts(*sheet.KeptDrawings, print);
  const auto& items = sheet.KeptDrawings->Items;
  DataStream.WriteAllParts(sheetUri, *items.front()->Parts, true);
  // A sheet part names one drawing.
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i]->Parts)
      TraceLeftOut(u"A second drawing of the sheet \"" + sheetName +
                       u"\" was left out of the copy: a sheet holds one drawing.",
                   ActiveFileName, items[i]->Parts->ParentRelation.Target);
}

int32_t TXlsxRecordWriter::SheetIndexOf(const TSheet& sheet) const {
  for (int32_t i = 0; i < Workbook.Sheets().Count(); ++i)
    if (&Workbook.Sheets().Item(i) == &sheet) return i;
  return -1;
}

void TXlsxRecordWriter::WriteKeptSheet(TSheet& sheet, int32_t sheetPosition) {
  if (!sheet.KeptSheetPart) {
    TraceLeftOut(u"The sheet \"" + Get_Globals().GetSheetName(sheetPosition - 1) +
                     u"\" was left out of the copy: a sheet of its kind cannot be saved.",
                 ActiveFileName, UString());
    return;
  }
  const TPartsAndRelationships& kept = *sheet.KeptSheetPart;
  const TSheetRelationship rel = DataStream.GetSheetRelationship(TSheetType::Chart, false);
  TStream& part = DataStream.CreateBinPart(rel.Uri, kept.ContentType.empty() ? rel.ContentType : kept.ContentType);
  WriteKeptPartBytes(kept, part);
  DataStream.CreateRelationshipToUriWithUriId(TOpenXmlNamespaces::WorkbookURI().ToString(), rel.Uri,
                                              TTargetMode::Internal, rel.RelationshipType,
                                              SheetRelationshipKey(sheetPosition));
  // The part is written as read, so its related parts keep their ids.
  for (const auto& child : kept.RelatedParts) DataStream.WriteAllParts(rel.Uri, *child, false);
  if (!sheet.KeptDrawings) return;
  TWorkbookPrintGlobals print(Get_Globals());
  TKeptDrawings::UpdateTexts(*sheet.KeptDrawings, print);
  for (const auto& drawing : sheet.KeptDrawings->Items)
    if (drawing->Parts) DataStream.WriteAllParts(rel.Uri, *drawing->Parts, false);
}

}  // namespace dedodiv
