// The table parts of a sheet: one "/xl/tables/tableN.xml" per table, N
// counted across the workbook, and the query-table part of a table fed by
// a query. Elements follow the schema order (autoFilter, sortState,
// tableColumns, tableStyleInfo, then the kept extensions); attributes equal
// to their defaults are left out.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/relationship.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {
const char16_t TableContentType[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";

void WriteIdUnlessNone(TOpenXmlWriter& w, std::u16string_view name, int32_t id) {
  if (id != -1) w.WriteAtt(name, id);
}
}  // namespace

UString TXlsxRecordWriter::GetTableUri(int32_t n) {
  std::string digits = std::to_string(n);
  return u"/xl/tables/table" + UString(digits.begin(), digits.end()) + u".xml";
}

void TXlsxRecordWriter::WriteTablePartDefs(TSheet& sheet, const TXlsxTableList& tables, const UString& sheetPartName,
                                           int32_t& tableCounter, int32_t& queryCounter) {
  // What the tables' records of an .xls file held that no table part takes.
  if (TDedoDivTrace::Get_HasListeners())
    for (const UString& what : sheet.TablesLeftOutOfXlsx)
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::XlsxPartNotSaved, what));
  for (int32_t i = 0; i < tables.Count(); ++i) {
    TXlsxTable& table = *tables.Item(i);
    ++tableCounter;
    const UString uri = GetTableUri(tableCounter);
    DataStream.CreatePart(uri, TableContentType);
    DataStream.CreateRelationshipFromUri(sheetPartName, OpenXmlNamespaces.TableRelationshipType);
    WriteTablePartDef(sheet, table);
    if (table.QueryTable) WriteQueryTablePartsForTable(uri, *table.QueryTable, queryCounter);
  }
}

void TXlsxRecordWriter::WriteTablePartDef(TSheet& sheet, TXlsxTable& table) {
  table.Columns.UpdateColumns(table, sheet.Cells.get());
  DataStream.WriteStartDocument(u"table", false);
  WriteIdUnlessNone(DataStream, u"id", table.Id);
  DataStream.WriteAtt(u"name", table.Name, true);
  DataStream.WriteAtt(u"displayName", table.DisplayName, true);
  DataStream.WriteAtt(u"comment", table.Comment, true);
  if (table.R2 < table.R1 + table.HeaderRowCount + table.Get_TotalsRowRealCount())
    XlsMessages::ThrowException(TXlsErr::TablesMustHaveAtLeastOneRow, {table.Name});
  DataStream.WriteAttAsRange(u"ref", table.GetRange(), false);
  DataStream.WriteAtt(u"tableType", GetTableType(table.TableType), true);
  DataStream.WriteAtt(u"headerRowCount", table.HeaderRowCount, 1);
  DataStream.WriteAtt(u"insertRow", table.InsertRow, false);
  DataStream.WriteAtt(u"insertRowShift", table.InsertRowShift, false);
  DataStream.WriteAtt(u"totalsRowCount", table.TotalsRowCount, 0);
  DataStream.WriteAtt(u"totalsRowShown", table.TotalsRowShown, true);
  DataStream.WriteAtt(u"published", table.IsPublished, false);
  WriteIdUnlessNone(DataStream, u"headerRowDxfId", table.HeaderRowDxfId);
  WriteIdUnlessNone(DataStream, u"dataDxfId", table.DataDxfId);
  WriteIdUnlessNone(DataStream, u"totalsRowDxfId", table.TotalsRowDxfId);
  WriteIdUnlessNone(DataStream, u"headerRowBorderDxfId", table.HeaderRowBorderDxfId);
  WriteIdUnlessNone(DataStream, u"tableBorderDxfId", table.TableBorderDxfId);
  WriteIdUnlessNone(DataStream, u"totalsRowBorderDxfId", table.TotalsRowBorderDxfId);
  DataStream.WriteAtt(u"headerRowCellStyle", table.HeaderRowCellStyle, true);
  DataStream.WriteAtt(u"dataCellStyle", table.DataCellStyle, true);
  DataStream.WriteAtt(u"totalsRowCellStyle", table.TotalsRowCellStyle, true);
  WriteIdUnlessNone(DataStream, u"connectionId", table.ConnectionId);
  if (table.AutoFilter)
    WriteAutoFilter(*table.AutoFilter);
  else
    DataStream.WriteFutureStorage(table.KeptAutoFilter.get());
  WriteSortState(table.SortState.get());
  WriteTableColumns(table, sheet);
  if (table.StyleInfo) WriteTableStyleInfo(*table.StyleInfo);
  DataStream.WriteFutureStorage(table.FutureStorage.get());
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteQueryTablePartsForTable(const UString& tablePartName, const TXlsxQueryTable& queryTable,
                                                     int32_t& queryCounter) {
  ++queryCounter;
  const UString uri = TOpenXmlWriter::GetFileUri(TOpenXmlNamespaces::QueryTableBaseURI().ToString(), queryCounter);
  DataStream.CreateRelationshipToUri(tablePartName, uri, TTargetMode::Internal,
                                     OpenXmlNamespaces.QueryTableRelationshipType);
  WriteQueryTablePart(uri, queryTable);
}

void TXlsxRecordWriter::WriteAutoFilter(const TXlsxAutoFilter& autoFilter) {
  DataStream.WriteStartElement(u"autoFilter");
  DataStream.WriteAttAsRange(u"ref", autoFilter.Ref, false);
  DataStream.WriteFutureStorage(autoFilter.FutureStorage.get());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSortState(const TFutureStorage* sortState) { DataStream.WriteFutureStorage(sortState); }

void TXlsxRecordWriter::WriteTableColumns(const TXlsxTable& table, const TSheet& sheet) {
  DataStream.WriteStartElement(u"tableColumns", false);
  DataStream.WriteAtt(u"count", table.Columns.Count());
  for (const auto& column : table.Columns) WriteTableColumn(*column, sheet);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTableColumn(const TXlsxTableColumn& c, const TSheet& sheet) {
  DataStream.WriteStartElement(u"tableColumn", false);
  DataStream.WriteAtt(u"id", c.Id, 0);
  DataStream.WriteAtt(u"uniqueName", c.UniqueName, true);
  DataStream.WriteAtt(u"name", c.Name, true);
  DataStream.WriteAtt(u"totalsRowFunction", GetTotalsRowFunction(c.TotalsRowFunction), true);
  DataStream.WriteAtt(u"totalsRowLabel", c.TotalsRowLabel, true);
  WriteIdUnlessNone(DataStream, u"queryTableFieldId", c.QueryTableFieldId);
  WriteIdUnlessNone(DataStream, u"headerRowDxfId", c.HeaderRowDxfId);
  WriteIdUnlessNone(DataStream, u"dataDxfId", c.DataDxfId);
  WriteIdUnlessNone(DataStream, u"totalsRowDxfId", c.TotalsRowDxfId);
  DataStream.WriteAtt(u"headerRowCellStyle", c.HeaderRowCellStyle, true);
  DataStream.WriteAtt(u"dataCellStyle", c.DataCellStyle, true);
  DataStream.WriteAtt(u"totalsRowCellStyle", c.TotalsRowCellStyle, true);
  WriteTableFormula(u"calculatedColumnFormula", c.CalculatedColumnFormula.get(), c.CalculatedColumnFormulaTmp, sheet);
  WriteTableFormula(u"totalsRowFormula", c.TotalsRowFormula.get(), c.TotalsRowFormulaTmp, sheet);
  if (c.XmlProps) WriteTableColumnXmlProp(*c.XmlProps);
  DataStream.WriteFutureStorage(c.FutureStorage.get());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTableFormula(std::u16string_view elementName, const TTableTotalFormula* formula,
                                          const std::optional<TTableFormula>& heldText, const TSheet& sheet) {
  const UString text = TableFormulaText(formula, heldText, sheet.Cells.get(), true);
  if (text.empty()) return;
  DataStream.WriteStartElement(elementName, false);
  DataStream.WriteAtt(u"array", formula ? formula->IsArray : heldText->FIsArray, false);
  DataStream.WriteString(text);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTableColumnXmlProp(const TTableColumnXmlProp& p) {
  DataStream.WriteStartElement(u"xmlColumnPr");
  DataStream.WriteAtt(u"mapId", p.MapId, 0);
  DataStream.WriteAtt(u"xpath", p.XPath, true);
  DataStream.WriteAtt(u"denormalized", p.Denormalized, false);
  DataStream.WriteAtt(u"xmlDataType", p.XmlDataType, true);
  DataStream.WriteFutureStorage(p.FutureStorage.get());
  DataStream.WriteEndElement();
}

UString TXlsxRecordWriter::GetTotalsRowFunction(TTableTotalsRowFunction function) {
  return TotalsRowFunctionWord(function);
}

void TXlsxRecordWriter::WriteTableStyleInfo(const TTableStyleInfo& s) {
  DataStream.WriteStartElement(u"tableStyleInfo");
  DataStream.WriteAtt(u"name", s.Name, true);
  DataStream.WriteAtt(u"showFirstColumn", s.ShowFirstColumn);
  DataStream.WriteAtt(u"showLastColumn", s.ShowLastColumn);
  DataStream.WriteAtt(u"showRowStripes", s.ShowRowStripes);
  DataStream.WriteAtt(u"showColumnStripes", s.ShowColumnStripes);
  DataStream.WriteEndElement();
}

UString TXlsxRecordWriter::GetTableType(TTableType type) {
  switch (type) {
    case TTableType::Xml: return u"xml";
    case TTableType::Query: return u"queryTable";
    default: return {};
  }
}

}  // namespace dedodiv
