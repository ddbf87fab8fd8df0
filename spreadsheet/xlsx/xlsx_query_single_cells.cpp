// Query-table parts and single-cell table parts of a sheet, read from the
// sheet part being read and written after the sheet part. Query tables are
// kept as the text of their parts; single cells as their elements with a
// live address and id.

#include <string>

#include "spreadsheet/model/sheet.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/model/table_single_cells.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {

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

void TXlsxRecordLoader::ReadQueryTables(std::vector<std::unique_ptr<TXlsxQueryTable>>& list) {
  const std::vector<UString> targets =
      DataStream.GetUrisForCurrentPartRelationship(OpenXmlNamespaces->QueryTableRelationshipType);
  for (const UString& uri : targets) {
    DataStream.PushPart();
    DataStream.SelectMasterPartFromUri(uri, OpenXmlNamespaces->MainNamespace);
    UString text;
    if (DataStream.CurrentPart() != nullptr && (!DataStream.RecordLocalName().empty() || DataStream.NextTag()))
      text = DataStream.GetXml();
    DataStream.PopPart();
    if (!text.empty()) list.push_back(std::make_unique<TXlsxQueryTable>(TXlsxQueryTable{text}));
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

void TXlsxRecordWriter::WriteQueryTablePart(const TXlsxQueryTable& queryTable) { DataStream.WriteRaw(queryTable.Xml); }

void TXlsxRecordWriter::WriteQueryTableParts(const std::vector<std::unique_ptr<TXlsxQueryTable>>& list,
                                             const UString& sheetUri, int32_t& queryTableCount) {
  for (const auto& queryTable : list) {
    const UString uri = TOpenXmlNamespaces::QueryTableBaseURI().ToString() + QueryDecimal(++queryTableCount) + u".xml";
    DataStream.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.spreadsheetml.queryTable+xml");
    DataStream.CreateRelationshipToUri(sheetUri, uri, TTargetMode::Internal,
                                       OpenXmlNamespaces.QueryTableRelationshipType);
    WriteQueryTablePart(*queryTable);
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
