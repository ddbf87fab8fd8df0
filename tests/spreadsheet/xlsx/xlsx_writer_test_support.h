#pragma once
// Helpers of the writer tests: a workbook of empty worksheets made in
// memory, and a package written from a workbook with a few part writers
// (workbook, shared strings, one worksheet part per sheet with its printer
// settings, styles) and whatever further parts the test writes itself,
// checked by zipfile and xmllint.

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv::xlsx_test {

// A workbook of `sheets` empty worksheets named Sheet1, Sheet2...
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

// The body of the sheet's part, as the sheet-part writer writes it for a
// sheet without notes.
inline void WriteSheetBody(TXlsxRecordWriter& writer, TSheet& sheet, int32_t position) {
  std::vector<TControlSaveInfo> controls;
  int32_t vmlRefs = 1;
  TPartNameCount counts;
  writer.WriteActualSheet(sheet, position, nullptr, controls, {}, vmlRefs, counts);
}

struct TSaveOptions {
  const TDrawingWorkbook* Xls = nullptr;
  TFileProps* FileProps = nullptr;
  bool MacroEnabled = false;
  // Sets up the writer before the workbook part (before true) and writes
  // further parts after the styles (before false).
  std::function<void(TXlsxRecordWriter&, bool before)> More;
};

// The package of the workbook; fills `parts` with the text of every part
// (empty elements written "<a/>").
inline std::vector<uint8_t> SavePackage(TWorkbook& book, std::map<std::string, std::string>& parts,
                                        const TSaveOptions& options = {}) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, options.Xls, book, options.FileProps, false);
    if (options.More) options.More(writer, true);
    writer.WriteWorkbook(options.MacroEnabled, false);
    writer.WriteSST();
    const UString workbook = TOpenXmlNamespaces::WorkbookURI().ToString();
    for (int32_t i = 0; i < book.Sheets().Count(); ++i) {
      const std::string number = std::to_string(i + 1);
      const UString uri = u"/xl/worksheets/sheet" + UString(number.begin(), number.end()) + u".xml";
      w.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
      w.CreateRelationshipToUriWithUriId(workbook, uri, TTargetMode::Internal,
                                         w.OpenXmlNamespaces->WorksheetRelationshipType,
                                         TXlsxRecordWriter::SheetRelationshipKey(i + 1));
      w.WriteStartDocument(u"worksheet", true);
      TSheet& sheet = book.Sheets().Item(i);
      WriteSheetBody(writer, sheet, i + 1);
      w.WriteEndDocument();
      if (sheet.PageSetup && sheet.PageSetup->Pls) {
        const UString printer = TXlsxRecordWriter::GetPrinterSettingsURI(i + 1);
        w.WritePart(printer, u"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings",
                    TXlsxRecordWriter::GetPrinterSettings(*sheet.PageSetup->Pls));
        w.CreateRelationshipToUri(uri, printer, TTargetMode::Internal, w.OpenXmlNamespaces->PrinterSettingsRelationshipType);
      }
    }
    writer.WriteStyles();
    if (options.More) options.More(writer, false);
    w.Finish();
  }
  parts = ziptest::CheckPackage(out.Data());
  for (auto& [name, text] : parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  return out.Data();
}

// The package the whole save writes, with the table parts of every sheet;
// `parts` (when given) gets every part's text as SavePackage gives it.
inline std::vector<uint8_t> SaveWriterPackage(TWorkbook& book, std::map<std::string, std::string>* parts = nullptr) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, book, nullptr, false);
    writer.Save(false, false);
    w.Finish();
  }
  if (parts) {
    *parts = ziptest::CheckPackage(out.Data());
    for (auto& [name, text] : *parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  }
  return out.Data();
}

// XML taken whole by the reader has the attributes of its outer element
// written with blanks around the equals sign.
inline std::string Squeeze(const std::string& xml) { return std::regex_replace(xml, std::regex(" = "), "="); }

// The text of a sheet part from its first child on.
inline std::string SheetBody(std::map<std::string, std::string>& parts, int32_t sheet = 1) {
  const std::string& xml = parts["xl/worksheets/sheet" + std::to_string(sheet) + ".xml"];
  return xml.substr(xml.find('>', xml.find("<worksheet")) + 1);
}

}  // namespace dedodiv::xlsx_test
