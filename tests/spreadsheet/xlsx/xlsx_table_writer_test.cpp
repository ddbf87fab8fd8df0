// The table parts as written: attributes in their order and left out at
// their defaults, kept filter criteria and sort states written back in
// schema order, part numbers across sheets, and the errors that stop a save.
// Tables written by python3-xlsxwriter and by LibreOffice are read, a column
// is inserted inside one, and the package written again (with a small
// stand-in of the sheet-part frame) is read by openpyxl; its answers are
// compared with what openpyxl said of the original files
// (tests/fixtures/make_xlsx_tables_peers.py). A copy of that package was
// opened and saved again by LibreOffice when the fixtures were made; the
// package written now must still have the same parts for that to hold.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/relationship.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/xlsx/xlsx_formula_double.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_table_reader.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using testing_support::TCellsOnlySheet;

std::vector<uint8_t> SavePackage(TWorkbook& book, std::map<std::string, std::string>* parts = nullptr) {
  return SaveWriterPackage(book, parts);
}

// The writer tests' workbook with tables.
struct Book : TWriterBook {
  using TWriterBook::TWriterBook;
  // A table over the range whose header cells hold the names given.
  TXlsxTable& AddTable(int32_t sheet, const UString& name, const TXlsCellRange& range,
                       const std::vector<UString>& headers) {
    TSheet& s = Sheet(sheet);
    if (!s.XlsxTables) s.XlsxTables = std::make_unique<TXlsxTableList>();
    auto t = std::make_unique<TXlsxTable>();
    t->DisplayName = name;
    t->Id = G().TableCache->MaxId + 1;
    t->SetRef(range);
    for (size_t k = 0; k < headers.size(); ++k) {
      auto c = std::make_unique<TXlsxTableColumn>();
      c->Id = int32_t(k) + 1;
      c->Name = headers[k];
      s.Cells->SetValue(range.Top, range.Left + int32_t(k), headers[k], -1);
      t->AddColumn(std::move(c));
    }
    TXlsxTable& added = *t;
    s.XlsxTables->AddTable(std::move(t));
    G().TableCache->Add(&added);
    return added;
  }
};

std::string SaveError(TWorkbook& book) {
  try {
    SavePackage(book);
  } catch (const EDedoDivException& e) {
    return e.what();
  }
  return "(saved)";
}

// The table element without its namespace declaration.
std::string TablePart(const std::string& xml) {
  return std::regex_replace(xml.substr(xml.find("<table ")), std::regex(" xmlns=\"[^\"]*\""), "");
}

TEST(XlsxTableWriter, AttributesInOrderAndDefaultsLeftOut) {
  Book b;
  TXlsxTable& t = b.AddTable(0, u"Scores", TXlsCellRange::Create(1, 1, 4, 3), {u"Name", u"Q1", u"Q2"});
  std::map<std::string, std::string> parts;
  SavePackage(b.W, &parts);
  EXPECT_EQ(TablePart(parts["xl/tables/table1.xml"]),
            "<table id=\"1\" name=\"Scores\" displayName=\"Scores\" ref=\"B2:D5\">"
            "<tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Name\"/><tableColumn id=\"2\" name=\"Q1\"/>"
            "<tableColumn id=\"3\" name=\"Q2\"/></tableColumns></table>");
  EXPECT_NE(parts["xl/worksheets/_rels/sheet1.xml.rels"].find("relationships/table\" Target=\"../tables/table1.xml\""),
            std::string::npos);

  t.Comment = u"c";
  t.TableType = TTableType::Xml;
  t.HeaderRowCount = 0;
  t.InsertRow = t.InsertRowShift = t.IsPublished = true;
  t.TotalsRowCount = 1;
  t.TotalsRowShown = false;
  t.HeaderRowDxfId = 0;
  t.DataDxfId = 1;
  t.TotalsRowDxfId = 2;
  t.HeaderRowBorderDxfId = 3;
  t.TableBorderDxfId = 4;
  t.TotalsRowBorderDxfId = 5;
  t.HeaderRowCellStyle = u"H";
  t.DataCellStyle = u"D";
  t.TotalsRowCellStyle = u"T";
  t.ConnectionId = 6;
  t.StyleInfo = std::make_unique<TTableStyleInfo>();
  t.AutoFilter = std::make_unique<TXlsxAutoFilter>();
  t.AutoFilter->Ref = TXlsCellRange::Create(1, 1, 3, 3);
  TXlsxTableColumn& c = *t.Columns.Item(1);
  c.UniqueName = u"u";
  c.TotalsRowFunction = TTableTotalsRowFunction::Variance;
  c.TotalsRowLabel = u"L";
  c.QueryTableFieldId = 7;
  c.HeaderRowDxfId = 8;
  c.DataDxfId = 9;
  c.TotalsRowDxfId = 10;
  c.HeaderRowCellStyle = u"h";
  c.DataCellStyle = u"d";
  c.TotalsRowCellStyle = u"t";
  c.CalculatedColumnFormulaTmp = TTableFormula::Create(u"[@Name]&\"<\"", true);
  c.TotalsRowFormula = std::make_unique<TTableTotalFormula>();
  c.XmlProps = std::make_unique<TTableColumnXmlProp>();
  c.XmlProps->MapId = 1;
  c.XmlProps->XPath = u"/a/b";
  c.XmlProps->Denormalized = true;
  c.XmlProps->XmlDataType = u"string";
  SavePackage(b.W, &parts);
  EXPECT_EQ(TablePart(parts["xl/tables/table1.xml"]),
            "<table id=\"1\" name=\"Scores\" displayName=\"Scores\" comment=\"c\" ref=\"B2:D5\" tableType=\"xml\" "
            "headerRowCount=\"0\" insertRow=\"1\" insertRowShift=\"1\" totalsRowCount=\"1\" totalsRowShown=\"0\" "
            "published=\"1\" headerRowDxfId=\"0\" dataDxfId=\"1\" totalsRowDxfId=\"2\" headerRowBorderDxfId=\"3\" "
            "tableBorderDxfId=\"4\" totalsRowBorderDxfId=\"5\" headerRowCellStyle=\"H\" dataCellStyle=\"D\" "
            "totalsRowCellStyle=\"T\" connectionId=\"6\"><autoFilter ref=\"B2:D4\"/>"
            "<tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Name\"/>"
            "<tableColumn id=\"2\" uniqueName=\"u\" name=\"Q1\" totalsRowFunction=\"var\" totalsRowLabel=\"L\" "
            "queryTableFieldId=\"7\" headerRowDxfId=\"8\" dataDxfId=\"9\" totalsRowDxfId=\"10\" "
            "headerRowCellStyle=\"h\" dataCellStyle=\"d\" totalsRowCellStyle=\"t\">"
            "<calculatedColumnFormula array=\"1\">[@Name]&amp;&quot;&lt;&quot;</calculatedColumnFormula>"
            "<xmlColumnPr mapId=\"1\" xpath=\"/a/b\" denormalized=\"1\" xmlDataType=\"string\"/></tableColumn>"
            "<tableColumn id=\"3\" name=\"Q2\"/></tableColumns>"
            "<tableStyleInfo showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"0\" "
            "showColumnStripes=\"0\"/></table>");
}

TEST(XlsxTableWriter, KeptFilterCriteriaAndSortStatesGoBackInSchemaOrder) {
  const std::string ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  Doc d("<table" + ns +
        " id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:B4\">"
        "<autoFilter ref=\"A1:B4\"><filterColumn colId=\"1\"><filters><filter val=\"3\"/></filters></filterColumn>"
        "<sortState ref=\"A2:B4\"><sortCondition descending=\"1\" ref=\"B2:B4\"/></sortState></autoFilter>"
        "<sortState ref=\"A2:B4\"><sortCondition ref=\"A2:A4\"/></sortState>"
        "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"a\"/><tableColumn id=\"2\" name=\"b\"/></tableColumns>"
        "<tableStyleInfo name=\"TableStyleLight1\" showRowStripes=\"1\"/>"
        "<extLst><ext uri=\"{504A1905-F514-4f6f-8877-14C23A59335A}\"/></extLst></table>");
  d.R().DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  Book b;
  b.Sheet(0).XlsxTables = std::make_unique<TXlsxTableList>();
  TXlsxTableReader::ReadOneTable(d.R(), *b.Sheet(0).XlsxTables, *b.G().TableCache, 1, TGUID{});
  b.Sheet(0).Cells->SetValue(0, 0, UString(u"a"), -1);
  b.Sheet(0).Cells->SetValue(0, 1, UString(u"b"), -1);
  std::map<std::string, std::string> parts;
  SavePackage(b.W, &parts);
  const std::string xml = TablePart(parts["xl/tables/table1.xml"]);
  const std::regex order(
      "<autoFilter ref=\"A1:B4\"><filterColumn colId=\"1\"><filters><filter val=\"3\"/></filters></filterColumn>"
      "<sortState ref=\"A2:B4\"><sortCondition descending=\"1\" ref=\"B2:B4\"/></sortState></autoFilter>"
      "<sortState ref=\"A2:B4\"><sortCondition ref=\"A2:A4\"/></sortState><tableColumns .*</tableColumns>"
      "<tableStyleInfo name=\"TableStyleLight1\" [^>]*/><extLst><ext uri=\"[^\"]*\"/></extLst></table>");
  EXPECT_TRUE(std::regex_search(xml, order)) << xml;

  // An autofilter without a range goes back in its place too.
  Doc rangeless("<table" + ns +
                " id=\"2\" name=\"U\" displayName=\"U\" ref=\"D1:D3\"><autoFilter><filterColumn colId=\"0\"/>"
                "</autoFilter><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"d\"/></tableColumns>"
                "<tableStyleInfo name=\"TableStyleLight1\"/></table>");
  rangeless.R().DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  TXlsxTableReader::ReadOneTable(rangeless.R(), *b.Sheet(0).XlsxTables, *b.G().TableCache, 1, TGUID{});
  b.Sheet(0).Cells->SetValue(0, 3, UString(u"d"), -1);
  SavePackage(b.W, &parts);
  EXPECT_TRUE(std::regex_search(TablePart(parts["xl/tables/table2.xml"]),
                                std::regex("<autoFilter><filterColumn colId=\"0\"/></autoFilter><tableColumns")))
      << parts["xl/tables/table2.xml"];
}

TEST(XlsxTableWriter, PartsAreNumberedAcrossSheets) {
  Book b(2);
  b.AddTable(0, u"First", TXlsCellRange::Create(0, 0, 1, 0), {u"a"});
  b.AddTable(1, u"Second", TXlsCellRange::Create(0, 0, 1, 0), {u"a"});
  b.AddTable(1, u"Third", TXlsCellRange::Create(0, 2, 1, 2), {u"a"});
  std::map<std::string, std::string> parts;
  SavePackage(b.W, &parts);
  EXPECT_NE(parts["xl/tables/table2.xml"].find("name=\"Second\""), std::string::npos);
  EXPECT_NE(parts["xl/tables/table3.xml"].find("name=\"Third\""), std::string::npos);
  const std::string rels = parts["xl/worksheets/_rels/sheet2.xml.rels"];
  EXPECT_NE(rels.find("../tables/table2.xml"), std::string::npos);
  EXPECT_NE(rels.find("../tables/table3.xml"), std::string::npos);
  EXPECT_EQ(rels.find("../tables/table1.xml"), std::string::npos);
}

TEST(XlsxTableWriter, AQueryTableGoesWithItsTable) {
  Book b(2);
  b.AddTable(0, u"Plain", TXlsCellRange::Create(0, 0, 1, 0), {u"a"});
  TXlsxTable& fed = b.AddTable(1, u"Fed", TXlsCellRange::Create(0, 0, 1, 0), {u"a"});
  fed.TableType = TTableType::Query;
  fed.ConnectionId = 1;
  fed.QueryTable = std::make_unique<TXlsxQueryTable>();
  fed.QueryTable->Xml =
      u"<queryTable xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" name=\"Q\" "
      u"connectionId=\"1\"/>";
  std::map<std::string, std::string> parts;
  SavePackage(b.W, &parts);
  EXPECT_NE(parts["xl/tables/table2.xml"].find("tableType=\"queryTable\""), std::string::npos);
  EXPECT_NE(parts["xl/queryTables/queryTable1.xml"].find("name=\"Q\" connectionId=\"1\""), std::string::npos);
  EXPECT_NE(parts["xl/tables/_rels/table2.xml.rels"].find("relationships/queryTable\" "
                                                          "Target=\"../queryTables/queryTable1.xml\""),
            std::string::npos)
      << parts["xl/tables/_rels/table2.xml.rels"];
  EXPECT_NE(parts["[Content_Types].xml"].find("spreadsheetml.queryTable+xml"), std::string::npos);
}

TEST(XlsxTableWriter, ErrorsThatStopTheSave) {
  {
    Book b;
    TXlsxTable& t = b.AddTable(0, u"Empty", TXlsCellRange::Create(0, 0, 1, 1), {u"a", u"b"});
    EXPECT_EQ(SaveError(b.W), "(saved)");
    t.R2 = 0;  // its data row deleted
    EXPECT_EQ(SaveError(b.W), "Table \"Empty\" has 0 rows of data and tables are required to have at least one.");
    t.R2 = 1;
    t.TotalsRowCount = 1;
    EXPECT_NE(SaveError(b.W), "(saved)") << "the totals row is no data row";
    t.TotalsRowShown = false;
    EXPECT_EQ(SaveError(b.W), "(saved)") << "a totals row that is not shown does not count";
  }
  {
    Book b;
    b.AddTable(0, u"Numbers", TXlsCellRange::Create(0, 0, 1, 1), {u"a", u"b"});
    b.Sheet(0).Cells->SetValue(0, 1, 2024.0, -1);
    EXPECT_EQ(SaveError(b.W),
              "The value at cell \"B1\" must be a string. Table headers can't have formulas or numbers or be empty.");
  }
}

// --- Peer-made tables -------------------------------------------------------

std::vector<std::string> Recorded(const std::string& name) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_tables/" + name + ".txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::stringstream ss(line);
  for (std::string field; std::getline(ss, field, sep);) fields.push_back(field);
  return fields;
}

// The same line the fixture script and the peer script print for a table.
std::string Describe(const TWorkbookGlobals& g, int32_t sheet, const TXlsxTable& t) {
  auto yes = [](bool v) { return std::string(v ? "1" : "0"); };
  const char* functions[] = {"", "sum", "min", "max", "average", "count", "countNums", "stdDev", "var", "custom"};
  std::string s = Utf8(g.GetSheetName(sheet)) + "\t" + Utf8(t.Name) + "\t" + Utf8(t.DisplayName) + "\t" +
                  Utf8(t.GetRange().Inc().CellRef()) + "\t" + std::to_string(t.HeaderRowCount) + "\t" +
                  std::to_string(t.TotalsRowCount) + "\t" +
                  (t.AutoFilter ? Utf8(t.AutoFilter->Ref.Inc().CellRef()) : std::string("-")) + "\t";
  if (t.StyleInfo)
    s += Utf8(t.StyleInfo->Name) + "\t" + yes(t.StyleInfo->ShowFirstColumn) + "\t" + yes(t.StyleInfo->ShowLastColumn) +
         "\t" + yes(t.StyleInfo->ShowRowStripes) + "\t" + yes(t.StyleInfo->ShowColumnStripes);
  else
    s += "-\t\t\t\t";
  for (const auto& c : t.Columns)
    s += "\t" + Utf8(c->Name) + "|" + functions[int32_t(c->TotalsRowFunction)] + "|" + Utf8(c->TotalsRowLabel);
  return s;
}

// openpyxl gives the totals row count as empty when the file leaves it out.
std::string WithoutDefaultTotals(std::string line) {
  std::vector<std::string> f = Split(line, '\t');
  if (f.size() > 5 && f[5].empty()) f[5] = "0";
  std::string joined;
  for (size_t i = 0; i < f.size(); ++i) joined += (i ? "\t" : "") + f[i];
  return joined;
}

struct TLoadedTables {
  TTextFormulaBuilder Builder;
  TWorkbook W{nullptr};
  explicit TLoadedTables(const std::string& name) {
    TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
    entries.CreateSheet = [](TSheetType, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
      return std::make_unique<TCellsOnlySheet>(&globals);
    };
    entries.Formulas = &Builder;
    LoadBytes(ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_tables/" + name + ".xlsx"), W, &entries);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < W.Sheets().Count(); ++i) {
      const TSheet& s = W.Sheets().Item(i);
      if (!s.XlsxTables) continue;
      for (int32_t k = 0; k < s.XlsxTables->Count(); ++k) lines.push_back(Describe(W.Globals(), i, *s.XlsxTables->Item(k)));
    }
    return lines;
  }
  // One whole column inserted before D on the first sheet, as LibreOffice did.
  void InsertColumnD() {
    TSheetInfo info;
    info.InsSheet = info.SourceFormulaSheet = info.DestFormulaSheet = 0;
    info.SourceGlobals = info.DestGlobals = &W.Globals();
    info.SourceSheet = info.DestSheet = &W.Sheets().Item(0);
    W.Sheets().Item(0).InsertAndCopyRange(TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 3, 0, 1,
                                          TRangeCopyMode::None, TZozInsertMode::ShiftColRight, &info);
  }
};

std::vector<std::string> Normalized(std::vector<std::string> lines) {
  for (auto& l : lines) l = WithoutDefaultTotals(l);
  return lines;
}

TEST(XlsxTablePeers, TablesOfXlsxwriterAndLibreOfficeReadAsOpenpyxlReadsThem) {
  for (const std::string name : {"xlsxwriter", "libreoffice"}) {
    SCOPED_TRACE(name);
    TLoadedTables book(name);
    EXPECT_EQ(book.Lines(), Normalized(Recorded(name)));
  }
}

TEST(XlsxTablePeers, AColumnInsertedInsideATableKeepsItValidForOpenpyxl) {
  if (!::testing_support::PythonHasModule(ziptest::Python(), "openpyxl")) GTEST_SKIP() << "no openpyxl";
  for (const std::string name : {"xlsxwriter", "libreoffice"}) {
    SCOPED_TRACE(name);
    TLoadedTables book(name);
    book.InsertColumnD();
    const TXlsxTable& scores = *book.W.Sheets().Item(0).XlsxTables->Item(0);
    // LibreOffice widened the table the same way (it names the new column
    // by its own rule).
    const std::vector<std::string> lo = Split(Recorded("libreoffice_inserted")[0], '\t');
    EXPECT_EQ(Utf8(scores.GetRange().Inc().CellRef()), lo[3]);
    EXPECT_EQ(scores.Columns.size(), lo.size() - 12);

    std::map<std::string, std::string> parts;
    const std::vector<uint8_t> bytes = SavePackage(book.W, &parts);
    // LibreOffice's view of this package was recorded from a copy of it
    // (make_xlsx_tables_peers.py); it holds while the parts are the same.
    const std::string ours = std::string(MARKVANE_FIXTURES) + "/xlsx_tables/ours_" + name;
    if (const char* out = std::getenv("MARKVANE_TABLES_OUT")) {
      std::ofstream(std::string(out) + "/ours_" + name + ".xlsx", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::map<std::string, std::string> recorded;
    recorded = ziptest::CheckPackage(ReadFileBytes(ours + ".xlsx"));
    for (auto& [part, text] : recorded) text = std::regex_replace(text, std::regex(" />"), "/>");
    for (const char* part : {"xl/tables/table1.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"})
      EXPECT_EQ(parts[part], recorded[part]) << part;
    const std::vector<std::string> reopened = Recorded("ours_" + name + "_libreoffice");
    ASSERT_FALSE(reopened.empty());
    EXPECT_EQ(reopened[0], "Sheet1\tScores\tScores\tB2:F7\t1\t1\tB2:F7\t-\t\t\t\t\tName||\tQ1||\tColumn5||\tQ2||\tSum||")
        << "LibreOffice opened the package, kept the table one column wider and saved it again";

    std::string output;
    ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_tables", bytes, output));
    std::vector<std::string> expected = Normalized(Recorded(name));
    // The original answers with the table one column wider. The gained
    // column (Column5, after the four ids) stands before Q2 with the totals
    // settings of Q1, the column left of it, as the model had them. At save
    // the totals labels and functions come from the totals cells (LibreOffice
    // wrote them only there).
    std::vector<std::string> f = Split(expected[0], '\t');
    f[3] = "B2:F7";
    if (f[6] != "-") f[6] = f[6] == "B2:E6" ? "B2:F6" : "B2:F7";
    const std::string gained = name == "xlsxwriter" ? "Column5|sum|" : "Column5||";
    f.resize(12);
    for (const char* column : {"Name||Total", "Q1|sum|", "", "Q2|var|", "Sum|max|"})
      f.push_back(*column ? column : gained);
    std::string joined;
    for (size_t i = 0; i < f.size(); ++i) joined += (i ? "\t" : "") + f[i];
    expected[0] = joined;
    std::string want;
    for (const auto& l : expected) want += l + "\n";
    EXPECT_EQ(Normalized(Split(output, '\n')), Normalized(Split(want, '\n'))) << output;
  }
}

} }  // namespace
}  // namespace dedodiv
