// Query-table parts and single-cell table parts of a sheet, read from the
// sheet part being read and written after the sheet part. Query tables are
// kept as the text of their parts and written back as read (as a table's
// query table is); single cells as their elements with a live address and
// id.

#include <string>

#include "spreadsheet/model/sheet.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/model/table_single_cells.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/xlsx/xlsx_table_reader.h"
#include "spreadsheet/model/query_tables.h"
#include "platform/utf.h"

namespace dedodiv {

namespace {

const char16_t QueryTableContentType[] =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.queryTable+xml";

UString QueryDecimal(int32_t v) {
  const std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

bool IsNamespaceDeclaration(const TXlsxAttribute& a) {
  return a.Prefix == u"xmlns" || (a.Prefix.empty() && a.Name == u"xmlns");
}

// Writes a kept attribute with its prefix and namespace.
void WriteKeptAttribute(TOpenXmlWriter& w, const TXlsxAttribute& a, const UString& value) {
  if (a.Prefix.empty())
    w.WriteAtt(a.Name, value);
  else
    w.WriteAtt(std::u16string_view(a.Prefix), std::u16string_view(a.Name), std::u16string_view(a.Namespace),
               std::u16string_view(value));
}

}  // namespace

// --- Reading ---

void TXlsxRecordLoader::ReadQueryTables(TXlsxQueryTableList& list) {
  const std::vector<UString> targets =
      DataStream.GetUrisForCurrentPartRelationship(OpenXmlNamespaces->QueryTableRelationshipType);
  for (const UString& uri : targets) {
    TXlsxQueryTable queryTable = TXlsxTableReader::ReadQueryTablePart(DataStream, uri);
    // A part the package lacks holds nothing to keep (and was traced).
    if (!queryTable.Xml.empty()) list.Add(std::move(queryTable));
  }
}

void TXlsxRecordLoader::ReadTableSingleCells(TTableSingleCellList& list, int32_t& MaxTableId) {
  const std::vector<UString> targets =
      DataStream.GetUrisForCurrentPartRelationship(OpenXmlNamespaces->TableSingleCellsRelationshipType);
  // One part or none: with two the sheet's mapping is unclear.
  if (targets.size() != 1) return;
  DataStream.PushPart();
  DataStream.SelectMasterPartFromUri(targets[0], OpenXmlNamespaces->MainNamespace);
  if (DataStream.CurrentPart() != nullptr) {
    ReadPartRoots(DataStream, u"singleXmlCells", [&] {
      list.Attributes = DataStream.GetAttributes();
      ReadXlsxChildren(DataStream, [&] {
        TTableSingleCell& cell = list.Add();
        cell.Name = DataStream.RecordLocalName();
        cell.Attributes = DataStream.GetAttributes();
        for (const TXlsxAttribute& a : cell.Attributes) {
          if (!a.Prefix.empty()) continue;
          if (a.Name == u"r") cell.Address = TCellAddress::Create(a.Value);
          if (a.Name == u"id") {
            cell.Id = DataStream.GetAttributeAsInt(u"id", -1);
            if (cell.Id > MaxTableId) MaxTableId = cell.Id;
          }
        }
        ReadXlsxChildren(DataStream, [&] { cell.AddTag(DataStream.GetXml()); });
      });
    });
  }
  DataStream.PopPart();
}

// --- Writing ---

void TXlsxRecordWriter::WriteQueryTablePart(const UString& uri, const TXlsxQueryTable& queryTable) {
  const std::string bytes = platform::Utf16ToUtf8(queryTable.Xml);
  DataStream.WritePart(uri, QueryTableContentType, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void TXlsxRecordWriter::WriteQueryTableParts(TSheet& sheet, int32_t, const TSheetRelationship& sheetRel,
                                             int32_t& queryCounter) {
  WriteQueryTableParts(sheet.XlsxQueryTable, sheetRel.Uri, queryCounter);
}

// Numbered by the counter the tables' query tables share: the sheet's come
// after its tables', so both keep their own parts.
void TXlsxRecordWriter::WriteQueryTableParts(const TXlsxQueryTableList& list, const UString& sheetUri,
                                             int32_t& queryTableCount) {
  for (const TXlsxQueryTable& queryTable : list) {
    const UString uri =
        TOpenXmlWriter::GetFileUri(TOpenXmlNamespaces::QueryTableBaseURI().ToString(), ++queryTableCount);
    DataStream.CreateRelationshipToUri(sheetUri, uri, TTargetMode::Internal,
                                       OpenXmlNamespaces.QueryTableRelationshipType);
    WriteQueryTablePart(uri, queryTable);
  }
}

void TXlsxRecordWriter::WriteTableSingleCellsParts(TSheet& sheet, const TSheetRelationship& sheetRel,
                                                   int32_t& singleCellCounter) {
  if (sheet.XlsxTableSingleCells) WriteTableSingleCellsParts(*sheet.XlsxTableSingleCells, sheetRel.Uri, singleCellCounter);
}

void TXlsxRecordWriter::WriteTableSingleCellsParts(const TTableSingleCellList& list, const UString& sheetUri,
                                                   int32_t& singleCellCount) {
  if (list.Get_Count() == 0) return;
  const UString uri = u"/xl/tables/tableSingleCells" + QueryDecimal(++singleCellCount) + u".xml";
  DataStream.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.spreadsheetml.tableSingleCells+xml");
  DataStream.CreateRelationshipToUri(sheetUri, uri, TTargetMode::Internal,
                                     OpenXmlNamespaces.TableSingleCellsRelationshipType);
  DataStream.WriteStartDocument(u"singleXmlCells", false);
  WriteActualTableSingleCellsData(list);
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualTableSingleCellsData(const TTableSingleCellList& list) {
  for (const TXlsxAttribute& a : list.Attributes)
    if (!IsNamespaceDeclaration(a)) WriteKeptAttribute(DataStream, a, a.Value);
  for (int32_t i = 0; i < list.Get_Count(); ++i) {
    const TTableSingleCell& cell = list.Item(i);
    DataStream.WriteStartElement(cell.Name, false);
    for (const TXlsxAttribute& a : cell.Attributes) {
      if (IsNamespaceDeclaration(a)) continue;
      if (a.Prefix.empty() && a.Name == u"r")
        DataStream.WriteAtt(u"r", cell.Address.CellRef());
      else if (a.Prefix.empty() && a.Name == u"id")
        DataStream.WriteAtt(u"id", cell.Id);
      else
        WriteKeptAttribute(DataStream, a, a.Value);
    }
    for (const UString& tag : cell.Tags) DataStream.WriteRaw(tag);
    DataStream.WriteEndElement();
  }
}

}  // namespace dedodiv
