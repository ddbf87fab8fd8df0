// Query tables and pivot slicers of xlsx workbooks through open and save.
// tests/fixtures/query_tables/query_tables.xlsx (made by
// tests/fixtures/make_query_tables.py) has a text import filling a range of
// one sheet, and on a second sheet a query-fed table beside a web query of
// the sheet itself; tests/fixtures/slicers/pivot_slicer.xlsx (made by
// tests/fixtures/make_pivot_slicer.py) a slicer on a pivot table. A script
// that follows the relationships (tests/peers/xlsx_query_slicer_parts.py)
// reads the query tables, slicers, connections and names of the original and
// of the copies alike; openpyxl opens the copies and xmllint reads all of
// their parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/query_tables.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* Python = "/usr/bin/python3";
const char* const QueryFixture = "query_tables/query_tables.xlsx";

std::vector<uint8_t> SavedXlsx(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

std::vector<uint8_t> Resaved(const std::vector<uint8_t>& bytes) {
  DAziZada again;
  again.Open(*TMemoryStream_Create(bytes), TFileFormats::Xlsx);
  return SavedXlsx(again);
}

std::string Peer(const char* script, const std::vector<uint8_t>& file) {
  std::string text;
  EXPECT_TRUE(::testing_support::RunPeerScript(Python, script, file, text));
  return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// openpyxl opens the copy and xmllint finds every XML part well formed.
void ExpectPeersRead(const std::vector<uint8_t>& copy, int sheets) {
  const std::string checked = Peer("openpyxl_xmllint_parts", copy);
  EXPECT_TRUE(Has(checked, "sheets=" + std::to_string(sheets))) << checked;
  EXPECT_FALSE(Has(checked, ".xml 1")) << checked;
  EXPECT_FALSE(Has(checked, ".rels 1")) << checked;
}

// The line of the peer's output that starts with prefix, else empty.
std::string LineOf(const std::string& text, const std::string& prefix) {
  for (const std::string& line : api_test::SplitLines(text))
    if (line.rfind(prefix, 0) == 0) return line;
  return std::string();
}

TEST(XlsxQueryTables, SheetAndTableQueryTablesStayWithTheirOwners) {
  const std::string path = api_test::Fixture(QueryFixture);
  const std::vector<uint8_t> original = api_test::ReadBytes(path);
  ASSERT_FALSE(original.empty());
  DAziZada xls;
  xls.Open(api_test::U16(path));
  EXPECT_EQ(xls.Workbook().Sheets().Item(0).XlsxQueryTable.Get_Count(), 1);
  EXPECT_EQ(xls.Workbook().Sheets().Item(1).XlsxQueryTable.Get_Count(), 1) << "the table's query table is the table's";
  const std::vector<uint8_t> copy = SavedXlsx(xls);
  // Numbered afresh by one counter in the order written: the first sheet's,
  // then the second sheet's table's, then that sheet's own.
  const std::string names(copy.begin(), copy.end());
  for (const char* part : {"xl/queryTables/queryTable1.xml", "xl/queryTables/queryTable2.xml",
                           "xl/queryTables/queryTable3.xml"})
    EXPECT_TRUE(Has(names, part)) << part;
  const std::vector<uint8_t> second = Resaved(copy);

  if (!::testing_support::PythonHasModule(Python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  const std::string read = Peer("xlsx_query_slicer_parts", original);
  for (const char* line : {"sheet Scores queryTable application/vnd.openxmlformats-officedocument.spreadsheetml."
                           "queryTable+xml",
                           "sheet Fed table Feed queryTable ", "sheet Fed queryTable ", "connection 1 scores 6",
                           "connection 3 prices 4", "name ExternalData_1 0 Scores!$A$1:$C$4", "queryTable parts 3"})
    EXPECT_TRUE(Has(read, line)) << line << "\n" << read;
  EXPECT_EQ(Peer("xlsx_query_slicer_parts", copy), read);
  EXPECT_EQ(Peer("xlsx_query_slicer_parts", second), read);
  ExpectPeersRead(copy, 2);
}

// A copied sheet takes a query table of its own, in a part of its own, and
// its own copy of the sheet's name; the query itself is the same.
TEST(XlsxQueryTables, ACopiedSheetKeepsItsOwnQueryTable) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture(QueryFixture)));
  xls.InsertAndCopySheets(1, 3, 1);
  ASSERT_EQ(xls.Get_SheetCount(), 3);
  EXPECT_EQ(xls.Workbook().Sheets().Item(2).XlsxQueryTable.Get_Count(), 1);
  const std::vector<uint8_t> copy = SavedXlsx(xls);
  const std::string names(copy.begin(), copy.end());
  EXPECT_TRUE(Has(names, "xl/queryTables/queryTable4.xml"));

  if (!::testing_support::PythonHasModule(Python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  const std::string read = Peer("xlsx_query_slicer_parts", copy);
  const std::string source = LineOf(read, "sheet Scores queryTable ");
  ASSERT_FALSE(source.empty()) << read;
  const std::string query = source.substr(std::string("sheet Scores queryTable ").size());
  int sheetsWithIt = 0;
  for (const std::string& line : api_test::SplitLines(read))
    if (line.rfind("sheet ", 0) == 0 && line.size() > query.size() &&
        line.compare(line.size() - query.size(), query.size(), query) == 0)
      ++sheetsWithIt;
  EXPECT_EQ(sheetsWithIt, 2) << read;
  EXPECT_TRUE(Has(read, "queryTable parts 4")) << read;
  EXPECT_TRUE(Has(read, "name ExternalData_1 2 ")) << "the copy has the name of its own range\n" << read;
  ExpectPeersRead(copy, 3);
}

// Inserted rows and columns move the name that gives a query table its
// range; the query table itself, which holds no cell, is written as read.
TEST(XlsxQueryTables, InsertedCellsMoveTheRangeNameAndKeepTheQuery) {
  struct Case {
    const char* what;
    TXlsCellRange range;
    TZozInsertMode mode;
    const char* name;
  };
  const Case cases[] = {
      {"a column before A", TXlsCellRange::Create(1, 1, 1, 1), TZozInsertMode::ShiftColRight,
       "name ExternalData_1 0 Scores!$B$1:$D$4"},
      {"a row before 1", TXlsCellRange::Create(1, 1, 1, 1), TZozInsertMode::ShiftRowDown,
       "name ExternalData_1 0 Scores!$A$2:$C$5"},
      {"a column inside the range", TXlsCellRange::Create(1, 2, 1, 2), TZozInsertMode::ShiftColRight,
       "name ExternalData_1 0 Scores!$A$1:$D$4"},
  };
  const std::vector<uint8_t> original = api_test::ReadBytes(api_test::Fixture(QueryFixture));
  const bool peers = ::testing_support::PythonHasModule(Python, "openpyxl");
  const std::string before = peers ? Peer("xlsx_query_slicer_parts", original) : std::string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DAziZada xls;
    xls.Open(*TMemoryStream_Create(original), TFileFormats::Xlsx);
    xls.InsertAndCopyRange(c.range, c.range.Top, c.range.Left, 1, c.mode, TRangeCopyMode::None);
    const std::vector<uint8_t> copy = SavedXlsx(xls);
    if (!peers) continue;
    const std::string read = Peer("xlsx_query_slicer_parts", copy);
    EXPECT_TRUE(Has(read, c.name)) << read;
    EXPECT_EQ(LineOf(read, "sheet Scores queryTable "), LineOf(before, "sheet Scores queryTable "));
    EXPECT_EQ(LineOf(read, "sheet Fed queryTable "), LineOf(before, "sheet Fed queryTable "));
  }
  if (!peers) GTEST_SKIP() << "python3 with openpyxl not available";
}

// An .xls copy has no place for them: the save says so, sheet by sheet.
TEST(XlsxQueryTables, AnXlsCopyNamesTheQueryTablesItLeavesOut) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture(QueryFixture)));
  std::vector<std::u16string> traced = ::testing_support::TracedMessages([&] {
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
  });
  const std::u16string first = u"The query table of sheet 1 read from an .xlsx file is left out of the .xls file.";
  const std::u16string second = u"The query table of sheet 2 read from an .xlsx file is left out of the .xls file.";
  EXPECT_EQ(std::count(traced.begin(), traced.end(), first), 1);
  EXPECT_EQ(std::count(traced.begin(), traced.end(), second), 1);
}

// Sheets copied into another workbook: their queries draw on connections
// and names of the workbook they came from, so the copies keep the cells
// the queries filled and leave the queries out (the table a query fed
// stays as a plain table), each sheet's with a trace entry; no part of the
// copy names a connection the workbook does not have.
TEST(XlsxQueryTables, SheetsCopiedIntoAnotherWorkbookLeaveTheirQueriesBehindAndSaySo) {
  DAziZada source;
  source.Open(api_test::U16(api_test::Fixture(QueryFixture)));
  DAziZada xls;
  xls.NewFile(1);
  const std::vector<std::u16string> traced =
      ::testing_support::TracedMessages([&] { xls.InsertAndCopySheets({1, 2}, 2, &source); });
  EXPECT_EQ(traced, (std::vector<std::u16string>{
                        u"The query of the copy of sheet \"Scores\" stays in the workbook it came from, with its "
                        u"connections and names: the copy keeps the cells it filled.",
                        u"The queries of the copy of sheet \"Fed\" stay in the workbook it came from, with their "
                        u"connections and names: the copy keeps the cells they filled."}));
  // The source keeps its queries.
  EXPECT_EQ(source.Workbook().Sheets().Item(0).XlsxQueryTable.Get_Count(), 1);
  const std::vector<uint8_t> copy = SavedXlsx(xls);
  const std::string bytes(copy.begin(), copy.end());
  EXPECT_FALSE(Has(bytes, "xl/queryTables/")) << "no query-table part";
  DAziZada back;
  back.Open(*TMemoryStream_Create(copy), TFileFormats::Xlsx);
  ASSERT_EQ(back.Get_SheetCount(), 3);
  int32_t xf = -1;
  EXPECT_EQ(back.GetCellValue(2, 3, 2, xf).AsNumber(), 91);  // Scores!B3
  back.Set_ActiveSheet(3);
  EXPECT_EQ(back.Get_TableCountInSheet(), 1) << "the table the query fed stays";

  if (!::testing_support::PythonHasModule(Python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  const std::string read = Peer("xlsx_query_slicer_parts", copy);
  EXPECT_FALSE(Has(read, " queryTable ")) << read;
  EXPECT_TRUE(Has(read, "queryTable parts 0")) << read;
  EXPECT_FALSE(Has(read, "connection ")) << read;
  ExpectPeersRead(copy, 3);
}

// Slicers come back through the extensions kept as read: the slicer part the
// sheet's extension refers to, the slicer cache the workbook's extension
// refers to, their relationships and the drawing's slicer frame.
TEST(XlsxPivotSlicers, SlicerAndSlicerCacheComeBackWhole) {
  const std::string path = api_test::Fixture("slicers/pivot_slicer.xlsx");
  const std::vector<uint8_t> original = api_test::ReadBytes(path);
  ASSERT_FALSE(original.empty());
  DAziZada xls;
  xls.Open(api_test::U16(path));
  const std::vector<uint8_t> copy = SavedXlsx(xls);
  const std::string names(copy.begin(), copy.end());
  for (const char* part : {"xl/slicers/slicer1.xml", "xl/slicerCaches/slicerCache1.xml"})
    EXPECT_TRUE(Has(names, part)) << part;
  const std::vector<uint8_t> second = Resaved(copy);

  if (!::testing_support::PythonHasModule(Python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  const std::string read = Peer("xlsx_query_slicer_parts", original);
  for (const char* line : {"sheet Summary slicer application/vnd.ms-excel.slicer+xml",
                           "slicerCache application/vnd.ms-excel.slicerCache+xml", "sheet Summary slicerframe Grade",
                           "name Slicer_Grade - #N/A"})
    EXPECT_TRUE(Has(read, line)) << line << "\n" << read;
  EXPECT_EQ(Peer("xlsx_query_slicer_parts", copy), read);
  EXPECT_EQ(Peer("xlsx_query_slicer_parts", second), read);
  ExpectPeersRead(copy, 2);
}

} }  // namespace
}  // namespace dedodiv
