// Sheet settings that follow relationships, read from a package made in
// memory: a table part with its query table, a table part that is missing,
// and the printer settings part of a page setup, through the sheet part
// reader's setting reader.

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_sheet_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using testing_support::TCellsOnlySheet;

const std::string MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string RelsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

std::string Rel(const std::string& id, const std::string& target, const std::string& type) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + RelNs + "/" + type + "\" Target=\"" + target + "\"/>";
}

// A package whose one sheet holds the children given, with a table part,
// its query table and a printer settings part.
std::vector<uint8_t> Book(const std::string& sheetChildren, const std::string& printer, int queryTables) {
  std::vector<ziptest::RawEntry> raw;
  auto add = [&](const std::string& name, const std::string& text) { raw.emplace_back(name, text, 8); };
  add("[Content_Types].xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
      "printerSettings\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
  add("_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", "officeDocument") + "</Relationships>");
  add("xl/workbook.xml", "<workbook xmlns=\"" + MainNs + "\"/>");
  add("xl/_rels/workbook.xml.rels", RelsHead + Rel("rId1", "worksheets/sheet1.xml", "worksheet") + "</Relationships>");
  add("xl/worksheets/sheet1.xml",
      "<worksheet xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\">" + sheetChildren + "</worksheet>");
  add("xl/worksheets/_rels/sheet1.xml.rels", RelsHead + Rel("rId1", "../tables/table1.xml", "table") +
                                                 Rel("rId2", "../printerSettings/printerSettings1.bin", "printerSettings") +
                                                 Rel("rId3", "../tables/missing.xml", "table") + "</Relationships>");
  add("xl/tables/table1.xml", "<table xmlns=\"" + MainNs +
                                  "\" id=\"4\" name=\"Q\" displayName=\"Q\" ref=\"A1:B3\" tableType=\"queryTable\">"
                                  "<tableColumns><tableColumn id=\"1\" name=\"a\"/><tableColumn id=\"2\" name=\"b\"/>"
                                  "</tableColumns></table>");
  std::string tableRels = RelsHead;
  for (int i = 1; i <= queryTables; ++i)
    tableRels += Rel("rId" + std::to_string(i), "../queryTables/queryTable" + std::to_string(i) + ".xml", "queryTable");
  add("xl/tables/_rels/table1.xml.rels", tableRels + "</Relationships>");
  add("xl/queryTables/queryTable1.xml", "<queryTable xmlns=\"" + MainNs + "\" name=\"Q1\" connectionId=\"1\"/>");
  add("xl/queryTables/queryTable2.xml", "<queryTable xmlns=\"" + MainNs + "\" name=\"Q2\" connectionId=\"2\"/>");
  add("xl/printerSettings/printerSettings1.bin", printer);
  return ziptest::BuildRawZip(raw);
}

struct TOpened {
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  TWorkbookGlobals Globals{nullptr};
  TCellsOnlySheet Sheet{&Globals};
  TXlsxTableCache Cache;

  // Reads the sheet's children through the setting reader.
  explicit TOpened(const std::vector<uint8_t>& bytes) {
    Stream = ziptest::MemoryOf(bytes);
    bool strict = false, macro = false, tmpl = false;
    Reader = std::make_unique<TOpenXmlReader>(*Stream, false, u"book.xlsx", TExcelFileErrorActionsSet{}, false, true,
                                              strict);
    Reader->SelectWorkbook(macro, tmpl);
    Reader->SelectSheet(u"rId1");
    Reader->NextTag();
    TXlsxSheetSettingsContext context;
    context.TableCache = &Cache;
    const TXlsxSettingReader read = TXlsxSheetReader::SettingsReader(*Reader, context);
    TOpenXmlReader& r = *Reader;
    ReadXlsxChildren(r, [&] {
      const UString name = r.RecordLocalName();
      if (name == u"pageSetup") read(TXlsxSheetSetting::PageSetup, Sheet, 1);
      else if (name == u"tableParts") read(TXlsxSheetSetting::TableParts, Sheet, 1);
      else r.FinishTagAndIgnoreChildren();
    });
  }
};

TEST(XlsxSheetSettingsPackage, TablesComeFromTheirPartsWithTheirQueryTable) {
  for (int queryTables : {0, 1, 2}) {
    SCOPED_TRACE(queryTables);
    TOpened o(Book("<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>", "", queryTables));
    ASSERT_TRUE(o.Sheet.XlsxTables);
    ASSERT_EQ(o.Sheet.XlsxTables->Count(), 1);
    const TXlsxTable& t = *o.Sheet.XlsxTables->Item(0);
    EXPECT_EQ(t.TableType, TTableType::Query);
    EXPECT_EQ(t.Columns.size(), 2u);
    EXPECT_EQ(o.Cache.Find(u"q"), &t);
    // Only one query-table relationship names the table's query table.
    ASSERT_EQ(bool(t.QueryTable), queryTables == 1);
    if (t.QueryTable) {
      EXPECT_NE(Utf8(t.QueryTable->Xml).find("name=\"Q1\""), std::string::npos);
    }
  }
  EXPECT_THROW(TOpened(Book("<tableParts><tablePart r:id=\"rId3\"/></tableParts>", "", 0)), EDedoDivException)
      << "a table part the package lacks";
  EXPECT_THROW(TOpened(Book("<tableParts><tablePart r:id=\"rId9\"/></tableParts>", "", 0)), EDedoDivException)
      << "a relationship the sheet lacks";
}

TEST(XlsxSheetSettingsPackage, APageSetupTakesItsPrinterSettingsPart) {
  const std::string driver = "DRIVER-DATA";
  TOpened o(Book("<pageSetup paperSize=\"9\" r:id=\"rId2\"/>", driver, 0));
  ASSERT_TRUE(o.Sheet.PageSetup->Pls);
  const TBytes& data = o.Sheet.PageSetup->Pls->Data;
  ASSERT_EQ(data.size(), driver.size() + 2);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[1], 0);
  EXPECT_EQ(std::string(data.begin() + 2, data.end()), driver) << "two zero bytes in front of the part's bytes";
  TOpened none(Book("<pageSetup paperSize=\"9\"/>", driver, 0));
  EXPECT_FALSE(none.Sheet.PageSetup->Pls);
}

} }  // namespace
}  // namespace dedodiv
