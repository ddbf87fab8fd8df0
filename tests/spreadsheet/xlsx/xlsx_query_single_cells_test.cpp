// Query-table and single-cell table parts of a sheet: read from the sheet
// part of a package made in memory, the single cells moved by inserted and
// deleted rows, and written again with their live addresses and ids.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/model/table_single_cells.h"
#include "spreadsheet/model/query_tables.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Rels(const std::string& body) {
  return Head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
         "</Relationships>";
}
std::string Rel(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + RelNs + type + "\" Target=\"" + target + "\"/>";
}

const std::string SingleCells =
    Head + "<singleXmlCells xmlns=\"" + std::string(MainNsText) + "\" xmlns:x=\"urn:x\" x:mark=\"kept\">"
           "<singleXmlCell id=\"4\" r=\"B5\" connectionId=\"0\"><xmlCellPr id=\"1\" uniqueName=\"score\">"
           "<xmlPr mapId=\"1\" xpath=\"/root/score\" xmlDataType=\"integer\"/></xmlCellPr></singleXmlCell>"
           "<singleXmlCell id=\"9\" r=\"C3\" connectionId=\"0\"><xmlCellPr id=\"1\"/></singleXmlCell>"
           "<singleXmlCell id=\"2\" r=\"A1\" connectionId=\"0\"><xmlCellPr id=\"1\"/></singleXmlCell>"
           "</singleXmlCells>";
const std::string QueryTable = "<queryTable xmlns=\"" + std::string(MainNsText) +
                               "\" name=\"Scores\" connectionId=\"1\" autoFormatId=\"16\"/>";

// The sheet part's relationships name the parts given.
std::vector<uint8_t> Package(const std::string& sheetRels) {
  std::vector<ziptest::RawEntry> raw;
  auto add = [&](const std::string& name, const std::string& text) { raw.emplace_back(name, text, 8); };
  add("[Content_Types].xml",
      Head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>");
  add("_rels/.rels", Rels(Rel("rId1", "officeDocument", "xl/workbook.xml")));
  add("xl/workbook.xml", Head + "<workbook xmlns=\"" + MainNsText + "\" xmlns:r=\"" + RelNsText +
                             "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  add("xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml")));
  add("xl/worksheets/sheet1.xml", Head + "<worksheet xmlns=\"" + MainNsText + "\"/>");
  add("xl/worksheets/_rels/sheet1.xml.rels", Rels(sheetRels));
  add("xl/tables/tableSingleCells1.xml", SingleCells);
  add("xl/tables/tableSingleCells2.xml", SingleCells);
  add("xl/queryTables/queryTable7.xml", Head + QueryTable);
  return ziptest::BuildRawZip(raw);
}

struct TReadSheet {
  TTableSingleCellList Cells;
  TXlsxQueryTableList Queries;
  int32_t MaxTableId = 3;
  explicit TReadSheet(const std::vector<uint8_t>& bytes) {
    auto stream = TMemoryStream_Create(bytes);
    bool strict = false;
    TOpenXmlReader reader(*stream, false, u"test.xlsx", {}, false, true, strict);
    TXlsxRecordLoader loader(reader, TXlsxLoadSettings{}, nullptr);
    reader.SelectSheet(u"rId1");
    loader.ReadTableSingleCells(Cells, MaxTableId);
    loader.ReadQueryTables(Queries);
  }
};

TEST(XlsxSingleCells, ReadShiftedAndWrittenWithTheirLiveAddresses) {
  TReadSheet read(Package(Rel("rId1", "tableSingleCells", "../tables/tableSingleCells1.xml") +
                          Rel("rId2", "queryTable", "../queryTables/queryTable7.xml")));
  ASSERT_EQ(read.Cells.Get_Count(), 3);
  EXPECT_EQ(read.MaxTableId, 9) << "every id read raises the table ids";
  EXPECT_EQ(read.Cells.Item(0).Address.CellRef(), u"B5");
  EXPECT_EQ(read.Cells.Item(0).Tags.size(), 1u);
  ASSERT_EQ(read.Queries.Get_Count(), 1);

  // One row inserted above row 5 across the sheet: B5 goes to B6, C3 and A1 stay.
  read.Cells.ArrangeInsertRange(TXlsCellRange::Create(3, 0, 3, 16383), 1, 0);
  EXPECT_EQ(read.Cells.Item(0).Address.CellRef(), u"B6");
  EXPECT_EQ(read.Cells.Item(1).Address.CellRef(), u"C3");

  TWriterBook b;
  int32_t singleCells = 0, queries = 6;
  TSaveOptions options;
  options.More = [&](TXlsxRecordWriter& w, bool before) {
    if (before) return;
    w.WriteTableSingleCellsParts(read.Cells, u"/xl/worksheets/sheet1.xml", singleCells);
    w.WriteQueryTableParts(read.Queries, u"/xl/worksheets/sheet1.xml", queries);
  };
  std::map<std::string, std::string> parts;
  SavePackage(b.W, parts, options);
  EXPECT_EQ(singleCells, 1);
  EXPECT_EQ(queries, 7);
  const std::string& cells = parts["xl/tables/tableSingleCells1.xml"];
  EXPECT_NE(cells.find("x:mark=\"kept\""), std::string::npos) << cells;
  EXPECT_NE(cells.find("<singleXmlCell id=\"4\" r=\"B6\" connectionId=\"0\"><xmlCellPr"), std::string::npos) << cells;
  EXPECT_NE(cells.find("xpath=\"/root/score\""), std::string::npos) << cells;
  EXPECT_EQ(parts["xl/queryTables/queryTable7.xml"], Head + QueryTable) << "written back as read";
  const std::string& rels = parts["xl/worksheets/_rels/sheet1.xml.rels"];
  EXPECT_NE(rels.find("relationships/tableSingleCells\" Target=\"../tables/tableSingleCells1.xml\""),
            std::string::npos)
      << rels;
  EXPECT_NE(rels.find("relationships/queryTable\" Target=\"../queryTables/queryTable7.xml\""), std::string::npos);
}

TEST(XlsxSingleCells, DeletedRowsRemoveOrMoveCellsAndCopiesTakeNewIds) {
  TReadSheet read(Package(Rel("rId1", "tableSingleCells", "../tables/tableSingleCells1.xml")));
  TTableSingleCellList& cells = read.Cells;
  cells.Item(0).Address = TCellAddress::Create(10, 2);
  // Rows 3 and 4 deleted: C3 goes, B10 moves to B8, A1 stays.
  cells.ArrangeInsertRange(TXlsCellRange::Create(2, 0, 2, 16383), -2, 0);
  ASSERT_EQ(cells.Get_Count(), 2);
  EXPECT_EQ(cells.Item(0).Address.CellRef(), u"B8");
  EXPECT_EQ(cells.Item(1).Address.CellRef(), u"A1");
  TTableSingleCellList copy;
  int32_t maxId = 7;
  cells.CopyTo(copy, [&] { return ++maxId; });
  ASSERT_EQ(copy.Get_Count(), 2);
  EXPECT_EQ(copy.Item(0).Id, 8);
  EXPECT_EQ(copy.Item(1).Id, 9);
  EXPECT_EQ(copy.Attributes, cells.Attributes);
}

// A relationship to a query-table part the package lacks keeps nothing and
// stops nothing: the sheet's other query tables are read.
TEST(XlsxQueryTables, APartThePackageLacksIsPassedOver) {
  TReadSheet read(Package(Rel("rId1", "queryTable", "../queryTables/queryTable9.xml") +
                          Rel("rId2", "queryTable", "../queryTables/queryTable7.xml")));
  ASSERT_EQ(read.Queries.Get_Count(), 1);
  EXPECT_EQ(read.Queries.Get_Item(0).Xml, U16(Head + QueryTable));
}

TEST(XlsxSingleCells, TwoSingleCellPartsReadNeither) {
  TReadSheet read(Package(Rel("rId1", "tableSingleCells", "../tables/tableSingleCells1.xml") +
                          Rel("rId2", "tableSingleCells", "../tables/tableSingleCells2.xml")));
  EXPECT_EQ(read.Cells.Get_Count(), 0);
  EXPECT_EQ(read.MaxTableId, 3);
}

} }  // namespace
}  // namespace dedodiv
