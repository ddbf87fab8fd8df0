// Tables of a worksheet from their table parts, and the sheet's autofilter.
// Children no field takes are kept whole with their table, column or
// autofilter; a table's autofilter without a range is kept whole with its
// table rather than opened, so its children cannot end up among the
// table's own.

#include "spreadsheet/xlsx/xlsx_table_reader.h"

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/xlsx/xlsx_cell_reader.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {

void DropTablePart(TOpenXmlReader& r) { r.FinishTagAndIgnoreChildren(); }
void Keep(TOpenXmlReader& r, std::unique_ptr<TFutureStorage>& storage) {
  TFutureStorage::Add(storage, TFutureStorageRecord::Create(r));
}

enum TableChild : int32_t { TcAutoFilter = 1, TcSortState, TcTableColumns, TcTableStyleInfo };
int32_t HashFillTable(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<4> Words(std::array<TSwitchWord, 4>{{
      {u"autoFilter", TcAutoFilter}, {u"sortState", TcSortState}, {u"tableColumns", TcTableColumns},
      {u"tableStyleInfo", TcTableStyleInfo},
  }});
  return Words.Find(name);
}

enum ColumnChild : int32_t { CcCalculated = 1, CcTotals, CcXml };
int32_t HashFillTableColumn(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<3> Words(std::array<TSwitchWord, 3>{{
      {u"calculatedColumnFormula", CcCalculated}, {u"totalsRowFormula", CcTotals}, {u"xmlColumnPr", CcXml},
  }});
  return Words.Find(name);
}

// What a table's columns are read with: the sheet and the cell relative
// references count from, and the parser.
struct TFormulaContext {
  TXlsxFormulaBuilder* Formulas;
  int32_t SheetNumber;
  int32_t FirstRow;
  int32_t FirstCol;
};

// The text of a calculated-column or totals-row formula element; none for
// an empty text.
std::optional<TTableFormula> ReadTableFormulaText(TOpenXmlReader& r) {
  const bool isArray = r.GetAttributeAsBool(u"array", false);
  UString text = r.ReadValueAsString();
  if (text.empty()) return std::nullopt;
  return TTableFormula::Create(std::move(text), isArray);
}

// The formula as tokens, or held as text when there is no parser or the
// parser refuses it: a table whose formula cannot be read keeps the
// workbook openable and is written back as it came.
void ReadTableFormula(const TFormulaContext& cx, const std::optional<TTableFormula>& read,
                      std::unique_ptr<TTableTotalFormula>& formula, std::optional<TTableFormula>& held) {
  formula.reset();
  held.reset();
  if (!read) return;
  if (cx.Formulas) {
    try {
      formula = std::make_unique<TTableTotalFormula>(
          cx.Formulas->Parse(cx.SheetNumber, cx.FirstRow, cx.FirstCol, read->FFormula, false), read->FIsArray);
      return;
    } catch (const EDedoDivException& e) {
      if (TDedoDivTrace::Get_Enabled())
        TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidFormulaTokens>(e.Message(), UString()));
    }
  }
  held = read;
}

std::unique_ptr<TTableColumnXmlProp> ReadTableColumnXmlProp(TOpenXmlReader& r) {
  auto p = std::make_unique<TTableColumnXmlProp>();
  p->MapId = r.GetAttributeAsInt(u"mapId", 0);
  p->XPath = r.GetAttribute(u"xpath");
  p->Denormalized = r.GetAttributeAsBool(u"denormalized", false);
  p->XmlDataType = r.GetAttribute(u"xmlDataType");
  ReadXlsxChildren(r, [&] { Keep(r, p->FutureStorage); });
  return p;
}

void FillTableColumn(TOpenXmlReader& r, TXlsxTableColumn& c, const TFormulaContext& cx) {
  c.Id = r.GetAttributeAsInt(u"id", 0);
  c.UniqueName = r.GetAttribute(u"uniqueName");
  c.Name = r.GetAttribute(u"name");
  c.TotalsRowFunction = TXlsxTableReader::GetTotalsRowFunction(r.GetAttribute(u"totalsRowFunction"));
  c.TotalsRowLabel = r.GetAttribute(u"totalsRowLabel");
  c.QueryTableFieldId = r.GetAttributeAsInt(u"queryTableFieldId", -1);
  c.HeaderRowDxfId = r.GetAttributeAsInt(u"headerRowDxfId", -1);
  c.DataDxfId = r.GetAttributeAsInt(u"dataDxfId", -1);
  c.TotalsRowDxfId = r.GetAttributeAsInt(u"totalsRowDxfId", -1);
  c.HeaderRowCellStyle = r.GetAttribute(u"headerRowCellStyle");
  c.DataCellStyle = r.GetAttribute(u"dataCellStyle");
  c.TotalsRowCellStyle = r.GetAttribute(u"totalsRowCellStyle");
  // A later element of a kind replaces an earlier one; the texts are parsed
  // once all are read.
  std::optional<TTableFormula> calculated, totals;
  ReadXlsxChildren(r, [&] {
    switch (HashFillTableColumn(r.RecordLocalName())) {
      case CcCalculated: calculated = ReadTableFormulaText(r); break;
      case CcTotals: totals = ReadTableFormulaText(r); break;
      case CcXml: c.XmlProps = ReadTableColumnXmlProp(r); break;
      default: Keep(r, c.FutureStorage);
    }
  });
  ReadTableFormula(cx, calculated, c.CalculatedColumnFormula, c.CalculatedColumnFormulaTmp);
  ReadTableFormula(cx, totals, c.TotalsRowFormula, c.TotalsRowFormulaTmp);
}

void ReadTableColumns(TOpenXmlReader& r, TXlsxTable& table, const TFormulaContext& cx) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() != u"tableColumn") {
      DropTablePart(r);
      return;
    }
    auto column = std::make_unique<TXlsxTableColumn>();
    FillTableColumn(r, *column, cx);
    table.AddColumn(std::move(column));
  });
}

void ReadTableStyleInfo(TOpenXmlReader& r, TXlsxTable& table) {
  auto s = std::make_unique<TTableStyleInfo>();
  s->Name = r.GetAttribute(u"name");
  s->ShowFirstColumn = r.GetAttributeAsBool(u"showFirstColumn", false);
  s->ShowLastColumn = r.GetAttributeAsBool(u"showLastColumn", false);
  s->ShowRowStripes = r.GetAttributeAsBool(u"showRowStripes", false);
  s->ShowColumnStripes = r.GetAttributeAsBool(u"showColumnStripes", false);
  table.StyleInfo = std::move(s);
  DropTablePart(r);
}

// The query table of the current table part: only when exactly one
// relationship names one.
void FillQueryTable(TOpenXmlReader& r, TXlsxTable& table) {
  if (!r.OpenXmlNamespaces || !r.CurrentPart()) return;
  const std::vector<UString> uris =
      r.GetUrisForCurrentPartRelationship(r.OpenXmlNamespaces->Get(TOfficeNamespace::QueryTableRelationshipType));
  if (uris.size() != 1) return;
  table.QueryTable = std::make_unique<TXlsxQueryTable>(TXlsxTableReader::ReadQueryTablePart(r, uris[0]));
}

std::unique_ptr<TXlsxTable> ReadTable(TOpenXmlReader& r, int32_t sheetNumber, const TGUID& sheetId,
                                      TXlsxFormulaBuilder* formulas) {
  auto table = std::make_unique<TXlsxTable>();
  TXlsxTableReader::FillTable(r, *table, sheetNumber, sheetId, formulas);
  FillQueryTable(r, *table);
  return table;
}

}  // namespace

TXlsxQueryTable TXlsxTableReader::ReadQueryTablePart(TOpenXmlReader& r, const UString& uri) {
  UString contentType;
  const std::vector<uint8_t> bytes = r.GetPart(uri, contentType);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return TXlsxQueryTable{platform::Utf8ToUtf16(text)};
}

TTableType TXlsxTableReader::GetTableType(std::u16string_view word) {
  if (word == u"xml") return TTableType::Xml;
  if (word == u"queryTable") return TTableType::Query;
  return TTableType::Worksheet;
}

TTableTotalsRowFunction TXlsxTableReader::GetTotalsRowFunction(std::u16string_view word) {
  if (word.empty()) return TTableTotalsRowFunction::None;
  for (int32_t f = 1; f <= int32_t(TTableTotalsRowFunction::Custom); ++f)
    if (TotalsRowFunctionWord(TTableTotalsRowFunction(f)) == word) return TTableTotalsRowFunction(f);
  return TTableTotalsRowFunction::None;
}

void TXlsxTableReader::ReadTableParts(TOpenXmlReader& r, TXlsxTableList& Tables, TXlsxTableCache& Cache,
                                      int32_t sheetNumber, const TGUID& sheetId, TXlsxFormulaBuilder* Formulas) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"tablePart" && r.OpenXmlNamespaces) {
      const UString relId = r.GetRelationship(u"id");
      r.SelectFromCurrentPartAndPush(relId, r.OpenXmlNamespaces->Get(TOfficeNamespace::TableNamespace));
      ReadOneTable(r, Tables, Cache, sheetNumber, sheetId, Formulas);
      r.PopPart();
    }
    DropTablePart(r);
  });
}

void TXlsxTableReader::ReadOneTable(TOpenXmlReader& r, TXlsxTableList& Tables, TXlsxTableCache& Cache,
                                    int32_t sheetNumber, const TGUID& sheetId, TXlsxFormulaBuilder* Formulas) {
  // A part just selected stands before its first tag.
  if (r.RecordLocalName().empty() && !r.NextTag()) return;
  while (!r.Eof()) {
    if (r.AtEndElement()) {
      if (!r.NextTag()) return;
      continue;
    }
    if (r.RecordLocalName() == u"table") {
      Tables.AddTable(ReadTable(r, sheetNumber, sheetId, Formulas));
      Cache.Add(Tables.Item(Tables.Count() - 1));
    } else {
      ReadXlsxChildren(r, [&] { DropTablePart(r); });
    }
  }
}

void TXlsxTableReader::FillTable(TOpenXmlReader& r, TXlsxTable& t, int32_t sheetNumber, const TGUID& sheetId,
                                 TXlsxFormulaBuilder* Formulas) {
  t.SheetID = sheetId;
  t.Id = r.GetAttributeAsInt(u"id", -1);
  t.Name = r.GetAttribute(u"name");
  t.DisplayName = r.GetAttribute(u"displayName");
  t.Comment = r.GetAttribute(u"comment");
  const TXlsCellRange ref = r.GetAttributeAsRange(u"ref", false);
  if (!ref.IsNull()) t.SetRef(ref);
  t.TableType = GetTableType(r.GetAttribute(u"tableType"));
  t.HeaderRowCount = r.GetAttributeAsInt(u"headerRowCount", 1);
  t.InsertRow = r.GetAttributeAsBool(u"insertRow", false);
  t.InsertRowShift = r.GetAttributeAsBool(u"insertRowShift", false);
  t.TotalsRowCount = r.GetAttributeAsInt(u"totalsRowCount", 0);
  t.TotalsRowShown = r.GetAttributeAsBool(u"totalsRowShown", true);
  t.IsPublished = r.GetAttributeAsBool(u"published", false);
  t.HeaderRowDxfId = r.GetAttributeAsInt(u"headerRowDxfId", -1);
  t.DataDxfId = r.GetAttributeAsInt(u"dataDxfId", -1);
  t.TotalsRowDxfId = r.GetAttributeAsInt(u"totalsRowDxfId", -1);
  t.HeaderRowBorderDxfId = r.GetAttributeAsInt(u"headerRowBorderDxfId", -1);
  t.TableBorderDxfId = r.GetAttributeAsInt(u"tableBorderDxfId", -1);
  t.TotalsRowBorderDxfId = r.GetAttributeAsInt(u"totalsRowBorderDxfId", -1);
  t.HeaderRowCellStyle = r.GetAttribute(u"headerRowCellStyle");
  t.DataCellStyle = r.GetAttribute(u"dataCellStyle");
  t.TotalsRowCellStyle = r.GetAttribute(u"totalsRowCellStyle");
  t.ConnectionId = r.GetAttributeAsInt(u"connectionId", -1);
  ReadXlsxChildren(r, [&] {
    switch (HashFillTable(r.RecordLocalName())) {
      case TcAutoFilter:
        if (r.HasAttribute(u"ref"))
          ReadAutoFilter(r, t.AutoFilter);
        else
          Keep(r, t.KeptAutoFilter);
        break;
      case TcSortState: Keep(r, t.SortState); break;
      case TcTableColumns: ReadTableColumns(r, t, TFormulaContext{Formulas, sheetNumber, t.R1, t.C1}); break;
      case TcTableStyleInfo: ReadTableStyleInfo(r, t); break;
      default: Keep(r, t.FutureStorage);
    }
  });
}

void TXlsxTableReader::ReadAutoFilter(TOpenXmlReader& r, std::unique_ptr<TXlsxAutoFilter>& AutoFilter) {
  const TXlsCellRange ref = r.GetAttributeAsRange(u"ref", false);
  if (ref.IsNull()) {
    DropTablePart(r);
    return;
  }
  AutoFilter = std::make_unique<TXlsxAutoFilter>();
  AutoFilter->Ref = ref;
  // The filter criteria and the sort state are kept with the other
  // children, so a save writes them back.
  ReadXlsxChildren(r, [&] { Keep(r, AutoFilter->FutureStorage); });
}

void TXlsxTableReader::ReadSheetAutoFilter(TOpenXmlReader& r, TXlsxSheetAutoFilter& AutoFilter) {
  const TXlsCellRange ref = r.GetAttributeAsRange(u"ref", false);
  if (!ref.IsNull()) AutoFilter.Range = ref;
  ReadXlsxChildren(r, [&] { Keep(r, AutoFilter.FutureStorage); });
}

}  // namespace dedodiv
