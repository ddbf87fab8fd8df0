// The drawings a sheet carries as read, in and out of a package. On
// reading, each drawing part with the parts it reaches becomes one kept
// tree; a chart sheet's own part is kept whole beside it. On writing, the
// formulas are printed into the trees where they changed, and the trees go
// back under fresh names, the drawing related from the sheet part under the
// key the sheet body named it with.

#include "spreadsheet/xlsx/xlsx_kept_drawings_io.h"

#include <algorithm>
#include <memory>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/values/parts_and_relationships.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

// The key under which a sheet body names a kept part before it is written;
// the part writer relates the part under the same key.
UString KeptPartKey(const UString& target) { return UString(1, u'\0') + UString(1, u'\u0003') + target; }

// A picture a reading program may not show (a type not told from its first
// bytes, a bitmap of more than 24 bits a pixel) becomes PNG when a graphics
// back-end is installed. One the back-end cannot decode is kept as read, with
// a trace entry: a picture is no reason to refuse the workbook. Vector
// pictures are never rasterised.
void CheckPictures(TPartsAndRelationships& part) {
  if (EndsWith(part.ParentRelation.RelType, u"/image") && !part.Data.empty() &&
      part.ContentType != u"image/svg+xml") {
    TXlsImgType type = TImageUtils::GetImageType(part.Data);
    const bool convert =
        type == TXlsImgType::Unknown || (type == TXlsImgType::Bmp && TImageUtils::Is32BitBitmap(part.Data, 0));
    if (convert) {
      try {
        TBytes data = part.Data;
        TImageUtils::CheckImgValid(data, type, true);
        part.Data = std::move(data);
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
    std::unique_ptr<TPartsAndRelationships> parts = reader.ReadAllParts(id);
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

bool TXlsxRecordWriter::HasKeptDrawing(const TSheet& sheet) {
  return sheet.KeptDrawings && !sheet.KeptDrawings->Items.empty() && sheet.KeptDrawings->Items.front()->Parts;
}

void TXlsxRecordWriter::WriteKeptDrawingRef(const TSheet& sheet) {
  DataStream.WriteStartElement(u"drawing", false);
  DataStream.WriteRelationship(u"id", DataStream.CurrentUri(),
                               KeptPartKey(sheet.KeptDrawings->Items.front()->Parts->ParentRelation.Target));
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDrawingPart(TSheet& sheet, int32_t /*sheetPosition*/, const UString& sheetUri) {
  // Only the kept drawings are written: the model holds no drawing objects
  // of its own yet.
  if (!HasKeptDrawing(sheet)) return;
  TWorkbookPrintGlobals print(Get_Globals());
  TKeptDrawings::UpdateTexts(*sheet.KeptDrawings, print);
  const auto& items = sheet.KeptDrawings->Items;
  DataStream.WriteAllParts(sheetUri, *items.front()->Parts, true);
  // A sheet part names one drawing.
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i]->Parts)
      TraceLeftOut(u"A second drawing of the sheet \"" + Get_Globals().GetSheetName(SheetIndexOf(sheet)) +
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
  if (!kept.Data.empty()) StreamWriteAll(part, kept.Data.data(), int64_t(kept.Data.size()));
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
