#pragma once
// Helper of the writer tests: the sheet parts of a package, each related
// from the workbook part under the key the workbook part refers to it by.

#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv::xlsx_test {

// Every sheet as "/xl/worksheets/sheetN.xml"; `afterSheet` (0-based sheet,
// part name) runs after each part, for the parts that hang on it.
inline void WriteSheetParts(TOpenXmlWriter& x, TXlsxRecordWriter& writer, TWorkbook& w,
                            const std::function<void(int32_t, const UString&)>& afterSheet = {}) {
  const UString workbook = TOpenXmlNamespaces::WorkbookURI().ToString();
  for (int32_t i = 0; i < w.Sheets().Count(); ++i) {
    const std::string n = std::to_string(i + 1);
    const UString uri = u"/xl/worksheets/sheet" + UString(n.begin(), n.end()) + u".xml";
    x.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    x.CreateRelationshipToUriWithUriId(workbook, uri, TTargetMode::Internal,
                                       x.OpenXmlNamespaces->WorksheetRelationshipType,
                                       TXlsxRecordWriter::SheetRelationshipKey(i + 1));
    x.WriteStartDocument(u"worksheet", true);
    std::vector<TControlSaveInfo> controls;
    int32_t vmlRefs = 1;
    TPartNameCount counts;
    writer.WriteActualSheet(w.Sheets().Item(i), i + 1, nullptr, controls, {}, vmlRefs, counts);
    x.WriteEndDocument();
    if (afterSheet) afterSheet(i, uri);
  }
}

}  // namespace dedodiv::xlsx_test
