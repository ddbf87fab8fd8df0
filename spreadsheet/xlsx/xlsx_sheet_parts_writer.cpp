// The sheet parts of a package: one part per sheet, named per kind
// ("/xl/worksheets/sheet1.xml", "/xl/chartsheets/sheet1.xml" ...), related
// from the workbook part under the key the workbook part reserved for the
// sheet's position, and right after each sheet part the parts that hang off
// it. Sheets of kind Other are written only when kept whole as read.
//
// The body refers to the related parts before they are written, so both
// sides count from the same workbook-wide counters (TPartNameCount and the
// two VML counters) in the same order.

#include <memory>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {

constexpr char16_t PrinterSettingsContentType[] =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings";

// The namespace of the root element of macro sheets.
constexpr char16_t MacroSheetNamespace[] = u"http://schemas.microsoft.com/office/excel/2006/main";

}  // namespace

std::vector<bool> TXlsxRecordWriter::PreLoadFormatHasDate() const {
  std::vector<bool> hasDate;
  if (!WorkbookSettings.StrictOpenXml) return hasDate;
  const TWorkbookGlobals& g = Get_Globals();
  const TXFRecordList& xfs = *g.CellXF;
  hasDate.reserve(size_t(xfs.Count()));
  for (int32_t i = 0; i < xfs.Count(); ++i)
    hasDate.push_back(TZozNumberFormat::HasDateOrTime(g.Formats->Format(xfs[i]->NumberFormat)));
  return hasDate;
}

void TXlsxRecordWriter::WriteSheets() {
  const std::vector<bool> dates = PreLoadFormatHasDate();
  // std::vector<bool> has no contiguous storage to span over.
  const auto flags = std::make_unique<bool[]>(dates.size() + 1);
  for (size_t i = 0; i < dates.size(); ++i) flags[i] = dates[i];
  const std::span<const bool> formatHasDate(flags.get(), dates.size());
  int32_t vmlParts = 1, vmlRefs = 1;
  TPartNameCount partCount = TPartNameCount::Create();
  TSheetList& sheets = Workbook.Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    WriteSheet(sheets.Item(i), i + 1, vmlParts, vmlRefs, partCount, formatHasDate);
}

void TXlsxRecordWriter::WriteSheet(TSheet& sheet, int32_t sheetPosition, int32_t& vmlParts, int32_t& vmlRefs,
                                   TPartNameCount& partCount, std::span<const bool> formatHasDate) {
  const TSheetType kind = sheet.SheetType();
  if (kind == TSheetType::Other) {
    WriteKeptSheet(sheet, sheetPosition);
    return;
  }
  // Raises the internal error for a kind the package has no part for.
  const TSheetRelationship rel = DataStream.GetSheetRelationship(kind, sheet.Get_International());
  DataStream.CreatePart(rel.Uri, rel.ContentType);
  DataStream.CreateRelationshipToUriWithUriId(TOpenXmlNamespaces::WorkbookURI().ToString(), rel.Uri,
                                              TTargetMode::Internal, rel.RelationshipType,
                                              SheetRelationshipKey(sheetPosition));
  const std::unique_ptr<TNoteAuthorList> authors = sheet.Notes->GetAuthors();
  std::vector<TControlSaveInfo> controls;
  if (kind == TSheetType::Macro) {
    DataStream.WriteStartDocument(rel.StartElement, u"xm", MacroSheetNamespace);
    DataStream.WriteAttRaw({}, {}, u"xmlns", OpenXmlNamespaces.MainNamespace);
    DataStream.WriteAttRaw(u"xmlns", {}, u"r", OpenXmlNamespaces.RelationshipNamespace);
  } else {
    DataStream.WriteStartDocument(rel.StartElement, true);
  }
  WriteActualSheet(sheet, sheetPosition, authors.get(), controls, formatHasDate, vmlRefs, partCount);
  DataStream.WriteEndDocument();
  WriteRelatedParts(sheet, sheetPosition, vmlParts, rel, authors.get(), partCount, controls);
}

void TXlsxRecordWriter::WriteRelatedParts(TSheet& sheet, int32_t sheetPosition, int32_t& vmlParts,
                                          const TSheetRelationship& sheetRel, const TNoteAuthorList* authors,
                                          TPartNameCount& partCount, const std::vector<TControlSaveInfo>& controls) {
  const bool hasComments = authors != nullptr && sheet.Notes->HasAnyNote();
  if (const TPlsRecord* pls = sheet.PageSetup->Pls.get()) {
    const UString uri = GetPrinterSettingsURI(sheetPosition);
    DataStream.WritePart(uri, PrinterSettingsContentType, GetPrinterSettings(*pls));
    DataStream.CreateRelationshipToUri(sheetRel.Uri, uri, TTargetMode::Internal,
                                       OpenXmlNamespaces.PrinterSettingsRelationshipType);
  }
  if (HasDrawings(sheet.SheetType(), sheet, hasComments)) WriteDrawingPart(sheet, sheetPosition, sheetRel.Uri);
  // Strict packages hold no VML; the notes' shapes are in the drawing part.
  // The parts come in the order the sheet body referred to them.
  if (!WorkbookSettings.StrictOpenXml) {
    if (NeedsLegacyDrawing(sheet)) WriteLegacyDrawingPart(false, sheet, vmlParts, sheetRel);
    if (HasHeaderPictures(sheet)) WriteLegacyDrawingPart(true, sheet, vmlParts, sheetRel);
  }
  if (!controls.empty()) WriteControlParts(sheet, sheetRel.Uri, controls, partCount.Controls);
  if (sheet.XlsxTables != nullptr && sheet.XlsxTables->Count() > 0)
    WriteTablePartDefs(sheet, *sheet.XlsxTables, sheetRel.Uri, partCount.Table, partCount.Query);
  WriteTimelineParts(sheet, sheetRel, partCount.Timeline);
  WritePivotTableParts(sheet, sheetRel.Uri, partCount.Pivot);
  WriteQueryTableParts(sheet, sheetPosition, sheetRel, partCount.Query);
  if (hasComments) WriteCommentPart(sheet, sheetPosition, sheetRel, *authors);
  WriteThreadedCommentParts(sheet, sheetRel);
  WriteTableSingleCellsParts(sheet, sheetRel, partCount.TableSingleCell);
}

bool TXlsxRecordWriter::HasDrawings(TSheetType kind, const TSheet& sheet, bool hasComments) const {
  // The drawings kept as read, the objects of the sheet's drawing, the part
  // every chart sheet has, and the shapes of notes in a strict package.
  return HasKeptDrawing(sheet) || kind == TSheetType::Chart || (hasComments && WorkbookSettings.StrictOpenXml) ||
         HasModelDrawing(sheet);
}

UString TXlsxRecordWriter::GetCtrlPropUri(int32_t n) { return u"/xl/ctrlProps/ctrlProp" + IntToString(n) + u".xml"; }

UString TXlsxRecordWriter::CtrlPropRelationshipKey(const UString& partUri) {
  return UString(1, u'\0') + UString(1, u'\u0003') + partUri;
}

void TXlsxRecordWriter::WriteControlParts(TSheet& sheet, const UString& sheetUri,
                                          const std::vector<TControlSaveInfo>& controls, int32_t& controlsCounter) {
  // The parts named anew first: the entries already name them. The parts
  // read with an entry follow under the first free names, which their
  // relationships take.
  for (const TControlSaveInfo& control : controls)
    if (control.Parts == nullptr && control.Opt != nullptr)
      WriteFormControlPart(sheet, sheetUri, control, controlsCounter);
  for (const TControlSaveInfo& control : controls)
    if (control.Parts != nullptr) DataStream.WriteAllParts(sheetUri, *control.Parts, true);
}

}  // namespace dedodiv
