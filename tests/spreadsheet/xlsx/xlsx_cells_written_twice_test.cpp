// A sheet part that writes a row, or a cell within its row, a second time:
// the later one wins. Structured references of the cell it replaces are
// completed only while their formula lives, so a table's references read
// before the table (a reference without table name stands for the table of
// its cell) never reach a formula the replacement freed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string MainNs = xlsx_test::MainNsText;
const std::string RelNs = xlsx_test::RelNsText;
const std::string SheetTypes = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// One sheet with the rows given and table T1 over A1:B4 (columns a and b).
std::vector<uint8_t> BookWithTable(const std::string& rows) {
  xlsx_test::TMiniPackage p;
  p.WorkbookXml = xlsx_test::TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      SheetTypes + "worksheet+xml",
      "<worksheet xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>" +
          rows + "</sheetData><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"" + RelNs + "/table\" Target=\"../tables/table1.xml\"/></Relationships>";
  p.Parts["xl/tables/table1.xml"] = {
      SheetTypes + "table+xml",
      "<table xmlns=\"" + MainNs + "\" id=\"1\" name=\"T1\" displayName=\"T1\" ref=\"A1:B4\" headerRowCount=\"1\">"
      "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"a\"/><tableColumn id=\"2\" name=\"b\"/></tableColumns>"
      "</table>"};
  return p.Bytes();
}

TEST(XlsxCellsWrittenTwice, TheLaterCellWinsOverAStructuredReferenceItReplaces) {
  const std::string first = "<c r=\"A2\"><v>3</v></c><c r=\"B2\"><f>[@a]</f><v>3</v></c>";
  struct TCase {
    const char* name;
    std::string rows;
    std::u16string formula;  // of B2 after the open; "(no formula)" for a value
    double value;            // B2's number once recalculated
  } cases[] = {
      {"row written twice, the later with a reference of its own",
       "<row r=\"2\">" + first + "</row><row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"B2\"><f>[@a]*10</f></c></row>",
       u"=T1[@[a]]*10", 50},
      {"row written twice, the later with a value",
       "<row r=\"2\">" + first + "</row><row r=\"2\"><c r=\"B2\"><v>8</v></c></row>", u"(no formula)", 8},
      {"cell written twice in its row, the later a value",
       "<row r=\"2\">" + first + "<c r=\"B2\"><v>7</v></c></row>", u"(no formula)", 7},
      {"cell written twice in its row, the later a reference too",
       "<row r=\"2\">" + first + "<c r=\"B2\"><f>[@a]+[@a]</f></c></row>", u"=T1[@[a]]+T1[@[a]]",
       6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = TMemoryStream_Create(BookWithTable(c.rows + "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"));
    DAziZada xls;
    ASSERT_NO_THROW(xls.Open(*stream, TFileFormats::Xlsx));
    xls.Recalc();
    EXPECT_EQ(api_test::FormulaText(xls, 1, 2, 2), c.formula);
    int32_t xf = -1;
    const TCellValue b2 = xls.GetCellValue(1, 2, 2, xf);
    EXPECT_EQ(b2.IsFormula() ? b2.AsFormula().FormulaResult().AsNumber() : b2.AsNumber(), c.value);
  }
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
