// The writer object of an xlsx save, the order in which a save writes the
// parts, and the shared strings part. Positions of the strings are given
// while the part is prepared (the sheets refer to them by position), so this
// part is written before any sheet.

#include "spreadsheet/xlsx/xlsx_record_writer.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingml/theme_part.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_cell_writer.h"

namespace dedodiv {

namespace {
const char16_t SharedStringsContentType[] =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
// The longest text a cell may hold.
constexpr int32_t MaxStringLength = 32767;
}  // namespace

TXlsxRecordWriter::TXlsxRecordWriter(TOpenXmlWriter& aDataStream, const TDrawingWorkbook* aXls, TWorkbook& aWorkbook,
                                     TFileProps* aFileProps, bool aConvertIndexedColorsToRGB)
    : DataStream(aDataStream),
      OpenXmlNamespaces(*aDataStream.OpenXmlNamespaces),
      xls(aXls),
      Workbook(aWorkbook),
      FileProps(aFileProps),
      ConvertIndexedColorsToRGB(aConvertIndexedColorsToRGB) {}

TXlsxRecordWriter::~TXlsxRecordWriter() = default;

TWorkbookGlobals& TXlsxRecordWriter::Get_Globals() const { return Workbook.Globals(); }

void TXlsxRecordWriter::Save(bool macroEnabled, bool isTemplate) {
  // The workbook part names one sheet per entry and the sheet parts come
  // from the sheet list: out of step, the package would name parts it does
  // not hold.
  if (Get_Globals().Get_SheetCount() != Workbook.Sheets().Count())
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  Workbook.PrepareToSave();
  Get_Globals().SST->FixRefs();
  // A table's columns take their names from its header cells before any
  // formula naming them is written: a header may have changed with cells
  // copied, moved or sorted over it.
  TSheetList& sheets = Workbook.Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    if (TSheet& sheet = sheets.Item(i); sheet.XlsxTables && sheet.SheetType() != TSheetType::Other)
      for (int32_t k = 0; k < sheet.XlsxTables->Count(); ++k) {
        TXlsxTable& table = *sheet.XlsxTables->Item(k);
        table.Columns.UpdateColumns(table, sheet.Cells.get());
      }
  // The workbook part goes first: it names the sheets, external links and
  // caches before their parts exist, and the writers of those parts find
  // the ids it reserved under the same keys.
  WriteWorkbook(macroEnabled, isTemplate);
  WriteSST();
  WriteSheets();
  WriteStyles();
  if (const TThemeRecord* theme = Get_Globals().ThemeRecord.get()) {
    TXlsxThemeWriter::WriteTheme(DataStream, *theme, false);
  } else {
    const TThemeRecord standard;
    TXlsxThemeWriter::WriteTheme(DataStream, standard, false);
  }
  WriteExternalLinks();
  WriteMacros(macroEnabled);
  WriteCustomXML();
  WriteCustomData();
  WritePivotCacheParts();
  WriteMedia();
  WriteCharts();
  WriteConnections();
  WriteXmlMap();
  WriteCoreFileProperties();
  WriteExtendedFileProperties();
  WriteCustomFileProperties();
  WriteSlicerCacheParts(false);
  WriteSlicerCacheParts(true);
  WriteTimelineCacheParts();
  WriteUserCustomizations();
  WriteWebExtensions();
  WriteWebAddinTaskPanes();
  WriteDataModels();
  WriteWorkbookParts();
  WriteUnknownParts();
}

void TXlsxRecordWriter::WriteSST() {
  TSST& sst = *Get_Globals().SST;
  if (sst.Count() == 0) return;
  DataStream.CreatePart(TOpenXmlNamespaces::SSTURI().ToString(), SharedStringsContentType);
  DataStream.CreateRelationshipFromUri(TOpenXmlNamespaces::WorkbookURI().ToString(),
                                       OpenXmlNamespaces.sharedStringsRelationshipType);
  int64_t totalRefs = 0;
  const std::vector<TSSTEntry*> entries = sst.PrepareToSave(false, totalRefs);
  DataStream.WriteStartDocument(u"sst", false);
  // The count is an unsigned 32-bit attribute.
  DataStream.WriteAtt(u"count", uint32_t(std::clamp<int64_t>(totalRefs, 0, UINT32_MAX)));
  DataStream.WriteAtt(u"uniqueCount", int32_t(entries.size()));
  WriteActualSST(entries);
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualSST(const std::vector<TSSTEntry*>& entries) {
  for (const TSSTEntry* entry : entries) WriteSi(*entry);
  WriteSST_ExtLst();
}

void TXlsxRecordWriter::WriteSi(const TSSTEntry& entry) {
  const TExcelString& s = entry.StringData();
  const std::u16string_view text = entry.Text();
  if (int64_t(text.size()) > MaxStringLength)
    XlsMessages::ThrowException(TXlsErr::ErrStringTooLong, {UString(text), MaxStringLength});
  DataStream.WriteStartElement(u"si", false);
  // An entry with runs holds its characters with them.
  if (s.HasRichText())
    TXlsxRichStringWriter::WriteRichOrPlainText(xls, DataStream, xls, s, ConvertIndexedColorsToRGB);
  else
    TXlsxRichStringWriter::WriteT(DataStream, text);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSST_ExtLst() { DataStream.WriteFutureStorage(Get_Globals().SST->FutureStorage.get()); }

}  // namespace dedodiv
