#pragma once
// The writer tests' workbook and package: a workbook of test worksheets, and
// a package written from it with the workbook part, the shared strings, the
// styles, one worksheet part per sheet (its body, then the "tableParts"
// element, standing in for the sheet-part frame) and the table parts of
// every sheet.

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/relationship.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_table.h"

namespace dedodiv::xlsx_test {

struct TWriterBook {
  TWorkbook W{nullptr};
  TWorkbookGlobals& G() { return W.Globals(); }
  explicit TWriterBook(int32_t sheets = 1) {
    G().EnsureRequiredRecords(true);
    G().InsertSheets(0, 0, u"Sheet", sheets);
    for (int32_t i = 0; i < sheets; ++i) W.Sheets().Add(std::make_unique<testing_support::TCellsOnlySheet>(&G()));
  }
  TSheet& Sheet(int32_t i = 0) { return W.Sheets().Item(i); }
};

// The package's bytes; `parts` (when given) gets every part's text, checked
// by zipfile and xmllint, empty elements as "<x/>".
inline std::vector<uint8_t> SaveWriterPackage(TWorkbook& book, std::map<std::string, std::string>* parts = nullptr) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, book, nullptr, false);
    writer.WriteWorkbook(false, false);
    writer.WriteSST();
    const UString workbook = TOpenXmlNamespaces::WorkbookURI().ToString();
    int32_t tables = 0, queries = 0;
    for (int32_t i = 0; i < book.Sheets().Count(); ++i) {
      TSheet& sheet = book.Sheets().Item(i);
      const UString uri = u"/xl/worksheets/sheet" + UString(1, char16_t(u'1' + i)) + u".xml";
      w.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
      w.CreateRelationshipToUriWithUriId(workbook, uri, TTargetMode::Internal,
                                         w.OpenXmlNamespaces->WorksheetRelationshipType,
                                         TXlsxRecordWriter::SheetRelationshipKey(i + 1));
      w.WriteStartDocument(u"worksheet", true);
      writer.WriteActualSheet(sheet, i + 1, {});
      const int32_t count = sheet.XlsxTables ? sheet.XlsxTables->Count() : 0;
      if (count > 0) {
        w.WriteStartElement(u"tableParts", false);
        w.WriteAtt(u"count", count);
        for (int32_t k = 1; k <= count; ++k) {
          w.WriteStartElement(u"tablePart", false);
          w.WriteRelationship(u"id", uri, TXlsxRecordWriter::GetTableUri(tables + k));
          w.WriteEndElement();
        }
        w.WriteEndElement();
      }
      w.WriteEndDocument();
      if (count > 0) writer.WriteTablePartDefs(sheet, *sheet.XlsxTables, uri, tables, queries);
    }
    writer.WriteStyles();
    w.Finish();
  }
  if (parts) {
    *parts = ziptest::CheckPackage(out.Data());
    for (auto& [name, text] : *parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  }
  return out.Data();
}

}  // namespace dedodiv::xlsx_test
