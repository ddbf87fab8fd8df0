// Excel tables across the two formats: an .xlsx workbook's tables become
// the table records of its .xls copy, an .xls workbook's table records
// become tables of the model (and table parts of its .xlsx copy), and an
// .xls copy of an .xls file keeps the records as read while its tables do
// not change. What either side cannot hold is named in the trace.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/table_definition.h"
#include "spreadsheet/values/table_formula.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<uint8_t> SaveAs(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const std::vector<uint8_t>& bytes, TFileFormats format) {
  auto in = TMemoryStream_Create(bytes);
  xls.Open(*in, format);
}

// The table records of the workbook stream (FEATHEADR11 to FEATURE12, and
// the filters and sort data that go with them, with their continuations),
// id and body, in file order.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> TableRecords(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> stream(size_t(ole.Length()));
  if (!stream.empty()) ole.Read(stream.data(), int64_t(stream.size()));
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> out;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = uint16_t(stream[at] | stream[at + 1] << 8);
    const size_t size = size_t(stream[at + 2] | stream[at + 3] << 8);
    if (at + 4 + size > stream.size()) break;
    if ((id >= 0x0871 && id <= 0x0878) || id == 0x087E || id == 0x087F || id == 0x0895)
      out.emplace_back(id, std::vector<uint8_t>(stream.begin() + ptrdiff_t(at + 4),
                                                stream.begin() + ptrdiff_t(at + 4 + size)));
    at += 4 + size;
  }
  return out;
}

size_t CountWith(const std::vector<std::u16string>& messages, std::u16string_view part) {
  size_t n = 0;
  for (const auto& m : messages) n += m.find(part) != std::u16string::npos ? 1 : 0;
  return n;
}

// The road of an .xlsx fixture's tables through an .xls copy: the copy,
// the workbook read back from it and that workbook's .xlsx copy, with what
// the trace said at each step. The .xls copy of the workbook read back
// writes the table records the first copy holds.
struct TTableRoad {
  std::vector<uint8_t> Xls;
  DAziZada Back;
  std::vector<uint8_t> Xlsx;
  std::vector<std::u16string> SavedXls, OpenedXls, SavedXlsx;
};

void TakeTableRoad(const char* fixture, TTableRoad& road) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture(fixture)));
  road.SavedXls = ::testing_support::TracedMessages([&] { road.Xls = SaveAs(xlsx, TFileFormats::Xls); });
  road.OpenedXls = ::testing_support::TracedMessages([&] { OpenBytes(road.Back, road.Xls, TFileFormats::Xls); });
  EXPECT_EQ(TableRecords(SaveAs(road.Back, TFileFormats::Xls)), TableRecords(road.Xls));
  road.SavedXlsx = ::testing_support::TracedMessages([&] { road.Xlsx = SaveAs(road.Back, TFileFormats::Xlsx); });
}

bool PeersAvailable(const std::string& python) {
  return ::testing_support::PythonHasModule(python, "olefile") &&
         ::testing_support::PythonHasModule(python, "openpyxl");
}

// The tables of tables.xlsx, as their .xls copy's records hold them: ranges,
// names, header and totals rows, autofilters, columns with their totals
// functions and labels, styles and display names. A table without header
// row, or with a totals label, needs the larger record.
TEST(XlsTables, AnXlsxWorkbooksTablesBecomeTheTableRecordsOfItsXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xls_tables/tables.xlsx")));
  std::vector<uint8_t> copy;
  const auto traced = ::testing_support::TracedMessages([&] { copy = SaveAs(xlsx, TFileFormats::Xls); });
  // The calculated column goes with its table, and the tables themselves
  // are not said to be left out.
  EXPECT_EQ(CountWith(traced, u"formulas"), 0u);
  EXPECT_EQ(CountWith(traced, u"the formats"), 0u);
  EXPECT_EQ(CountWith(traced, u"The tables of sheet"), 0u);

  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xls);
  back.Set_ActiveSheet(1);
  ASSERT_EQ(back.Get_TableCountInSheet(), 2);
  const TTableDefinition marks = back.GetTable(1);
  EXPECT_EQ(marks.Get_Name(), u"Marks");
  EXPECT_EQ(marks.Get_Range(), TXlsCellRange::Create(1, 1, 6, 4));
  EXPECT_TRUE(marks.Get_HasHeaderRow());
  EXPECT_TRUE(marks.Get_HasTotalsRow());
  EXPECT_TRUE(marks.Get_HasAutofilter());
  EXPECT_EQ(marks.Get_Style().Name, u"TableStyleMedium2");
  EXPECT_EQ(marks.ColumnFromPos(0).TotalsRowLabel, u"Total");
  EXPECT_EQ(marks.ColumnFromPos(2).TotalsRowFunction, TTotalsRowFunction::Average);
  // A structured reference of a cell became the cells it covers, which
  // still add up.
  EXPECT_EQ(FormulaNumber(back, 1, 1, 6), 26);
  EXPECT_EQ(FormulaText(back, 1, 1, 6), u"=SUM($B$2:$B$5)");

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_xls_tables", copy, text));
  EXPECT_EQ(text,
            "0 header isf=5 next=4\n"
            "0 table FEAT12 id=1 ref=A1:D6 refs=A1:D6 name=Marks header=1 totals=1 autofilter=1 shown=1 "
            "insertrow=0 published=0 source=0 columns=4\n"
            "0 column id=1 name=Name caption=Name function=0 label=Total\n"
            "0 column id=2 name=Q1 caption=Q1 function=6 label=-\n"
            "0 column id=3 name=Q2 caption=Q2 function=1 label=-\n"
            "0 column id=4 name=Total caption=Total function=4 label=- formula=4401000180440100028003\n"
            "0 style id=1 name=TableStyleMedium2 flags=0,0,1,0\n"
            "0 display id=1 name=Marks comment=\n"
            "0 table FEAT12 id=2 ref=F3:G6 refs=F3:G6 name=Codes header=0 totals=0 autofilter=0 shown=0 "
            "insertrow=0 published=0 source=0 columns=2\n"
            "0 column id=1 name=Column1 caption=Column1 function=0 label=-\n"
            "0 column id=2 name=Column2 caption=Column2 function=0 label=-\n"
            "0 style id=2 name=TableStyleLight9 flags=1,0,0,0\n"
            "0 display id=2 name=Codes comment=\n"
            "1 header isf=5 next=4\n"
            "1 table FEAT11 id=3 ref=A1:B3 refs=A1:B3 name=Gr\xc3\xb6\xc3\x9f" "en header=1 totals=0 autofilter=1 "
            "shown=0 insertrow=0 published=0 source=0 columns=2\n"
            "1 column id=1 name=\xe5\x90\x8d\xe5\x89\x8d caption=\xe5\x90\x8d\xe5\x89\x8d function=0 label=-\n"
            "1 column id=2 name=Gr\xc3\xb6\xc3\x9f" "e caption=Gr\xc3\xb6\xc3\x9f" "e function=0 label=- "
            "formats=0,124\n"
            "1 style id=3 name=TableStyleMedium9 flags=0,0,1,0\n"
            "1 display id=3 name=Gr\xc3\xb6\xc3\x9f" "en comment=\n");

  // Back in a package, openpyxl finds the same tables.
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_tables", SaveAs(back, TFileFormats::Xlsx), text));
  EXPECT_EQ(text.substr(0, text.find("\nGr")),
            "Marks\tCodes\tCodes\tF3:G6\t0\t\t-\tTableStyleLight9\t1\t0\t0\t0\tColumn1||\tColumn2||\n"
            "Marks\tMarks\tMarks\tA1:D6\t1\t1\tA1:D5\tTableStyleMedium2\t0\t0\t1\t0\tName||Total\tQ1|sum|\t"
            "Q2|average|\tTotal|max|");
}

// The formats an .xlsx table (openpyxl's, make_xls_table_formats.py) sets
// on its parts go into its .xls copy, and nothing is traced of them: those
// of the header, the data, the totals row and the three borders in the
// LIST12 of the table's formats, a column's data and totals formats in its
// column item. The library reads them back into the workbook's formats,
// and its .xlsx copy of the .xls sets on every part the format the fixture
// sets, as openpyxl reads both.
TEST(XlsTables, TheFormatsOfTablePartsGoIntoAnXlsCopyAndBack) {
  TTableRoad road;
  TakeTableRoad("xls_tables/table_formats.xlsx", road);
  EXPECT_EQ(CountWith(road.SavedXls, u"Tables of sheet"), 0u);
  ASSERT_EQ(road.Back.Get_TableCountInSheet(), 1);
  EXPECT_EQ(CountWith(road.SavedXlsx, u"Tables of sheet"), 0u);

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_xls_tables", road.Xls, text));
  EXPECT_EQ(text,
            "0 header isf=5 next=2\n"
            "0 table FEAT12 id=1 ref=A1:C5 refs=A1:C5 name=Prices header=1 totals=1 autofilter=0 shown=1 "
            "insertrow=0 published=0 source=0 columns=3\n"
            "0 column id=1 name=Item caption=Item function=0 label=Total\n"
            "0 column id=2 name=Price caption=Price function=6 label=- formats=152,15\n"
            "0 column id=3 name=Stock caption=Stock function=6 label=- formats=8,0\n"
            "0 parts id=1 formats=124,124,58,102,42,42 styles=-1,-1,-1\n"
            "0 style id=1 name=TableStyleMedium4 flags=0,0,1,0\n"
            "0 display id=1 name=Prices comment=\n");
  std::string original;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_formats",
                                               ReadBytes(Fixture("xls_tables/table_formats.xlsx")), original));
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_formats", road.Xlsx, text));
  EXPECT_EQ(SplitLines(text), SplitLines(original)) << text;
  EXPECT_EQ(SplitLines(original).size(), 9u) << original;
}

// The column formulas of an .xlsx table (openpyxl's, make_xlsx_table_formulas.py:
// a calculated column over a plain reference, one over "this row" of a
// column and a cell of another sheet, a custom totals formula over a
// column) go into the column items of its .xls copy, table references as
// the cells they cover ("this row" as a reference down the column's rows),
// the custom totals formula in the larger record. Read back, they are the
// table's formulas again: its .xlsx copy writes them, and an .xls copy of
// the .xls keeps the records as read. Formulas the items cannot hold are
// named in the trace.
TEST(XlsTables, TheColumnFormulasOfATableGoIntoAnXlsCopyAndBack) {
  TTableRoad road;
  TakeTableRoad("xlsx_table_formulas/openpyxl.xlsx", road);
  EXPECT_EQ(CountWith(road.SavedXls, u"formulas"), 0u);
  EXPECT_EQ(CountWith(road.SavedXls, u"#REF!"), 0u);
  EXPECT_EQ(CountWith(road.OpenedXls, u"Tables of sheet"), 0u);
  EXPECT_EQ(CountWith(road.SavedXlsx, u"Tables of sheet"), 0u);
  ASSERT_EQ(road.Back.Get_TableCountInSheet(), 1);
  const TTableDefinition marks = road.Back.GetTable(1);
  ASSERT_TRUE(marks.ColumnFromPos(2).CalculatedColumnFormula.has_value());
  EXPECT_EQ(marks.ColumnFromPos(2).CalculatedColumnFormula->FFormula, u"C3*2");
  ASSERT_TRUE(marks.ColumnFromPos(3).CalculatedColumnFormula.has_value());
  EXPECT_EQ(marks.ColumnFromPos(3).CalculatedColumnFormula->FFormula, u"$C3*Rates!$A$1+$G$1");
  EXPECT_EQ(marks.ColumnFromPos(2).TotalsRowFunction, TTotalsRowFunction::Custom);
  ASSERT_TRUE(marks.ColumnFromPos(2).TotalsRowFormula.has_value());
  EXPECT_EQ(marks.ColumnFromPos(2).TotalsRowFormula->FFormula, u"SUM($D$3:$D$6)/$G$1");

  // An array formula and a formula with an array constant have no form in
  // the column items: they are named, once, and the rest of the table goes
  // in.
  DAziZada changed;
  changed.Open(U16(Fixture("xlsx_table_formulas/openpyxl.xlsx")));
  TTableDefinition definition = changed.GetTable(1);
  const TTableDefinition read = definition;
  definition.ClearColumns();
  for (int32_t i = 0; i < read.Get_ColumnCount(); ++i) {
    TTableColumnDefinition column = read.ColumnFromPos(i);
    if (i == 2) column.CalculatedColumnFormula = TTableFormula::Create(u"C3:C3*2", true);
    if (i == 3) column.CalculatedColumnFormula = TTableFormula::Create(u"SUM({1,2})+C3", false);
    definition.AddColumn(column);
  }
  changed.SetTable(definition);
  std::vector<uint8_t> partly;
  const auto traced = ::testing_support::TracedMessages([&] { partly = SaveAs(changed, TFileFormats::Xls); });
  EXPECT_EQ(CountWith(traced, u"Tables of sheet \"Marks\": the calculated column formulas the table records cannot hold"),
            1u);
  EXPECT_EQ(CountWith(traced, u"custom totals formulas"), 0u);
  DAziZada partlyBack;
  OpenBytes(partlyBack, partly, TFileFormats::Xls);
  const TTableDefinition marksPartly = partlyBack.GetTable(1);
  EXPECT_FALSE(marksPartly.ColumnFromPos(2).CalculatedColumnFormula.has_value());
  EXPECT_FALSE(marksPartly.ColumnFromPos(3).CalculatedColumnFormula.has_value());
  ASSERT_TRUE(marksPartly.ColumnFromPos(2).TotalsRowFormula.has_value());
  EXPECT_EQ(marksPartly.ColumnFromPos(2).TotalsRowFormula->FFormula, u"SUM($D$3:$D$6)/$G$1");

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_xls_tables", road.Xls, text));
  // Double: C3*2 (a reference, the number 2, a product); its total
  // SUM($D$3:$D$6)/$G$1. Weighted: $C3 (the row relative) times Rates!$A$1
  // plus $G$1.
  EXPECT_EQ(text,
            "0 header isf=5 next=2\n"
            "0 table FEAT12 id=1 ref=B2:E7 refs=B2:E7 name=Marks header=1 totals=1 autofilter=0 shown=1 "
            "insertrow=0 published=0 source=0 columns=4\n"
            "0 column id=2 name=Name caption=Name function=0 label=Total\n"
            "0 column id=3 name=Score caption=Score function=6 label=-\n"
            "0 column id=4 name=Double caption=Double function=9 label=- formula=44020002c01e020005 "
            "total=25020005000300030042010400440000060006\n"
            "0 column id=5 name=Weighted caption=Weighted function=0 label=- "
            "formula=44020002805a00000000000005440000060003\n"
            "0 style id=1 name=TableStyleMedium9 flags=0,0,1,0\n"
            "0 display id=1 name=Marks comment=\n");
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_formulas", road.Xlsx, text));
  EXPECT_EQ(text,
            "Marks|Marks|B2:E7\n"
            "  Name||0||\n"
            "  Score||0|sum|\n"
            "  Double|C3*2|0|custom|SUM($D$3:$D$6)/$G$1\n"
            "  Weighted|$C3*Rates!$A$1+$G$1|0||\n");
}

// The filter criteria and sort states of .xlsx tables (openpyxl's,
// make_xls_table_filters.py) go into their .xls copy where the records can
// hold them: in the column items a value filter of two values, two custom
// criteria joined by "and", a value filter with blanks, a custom criterion
// with a wildcard, a hidden filter button; a case-sensitive sort by two
// conditions, one descending, one in a custom list's order, in a SORTDATA
// record. Three values and a phonetic sort cannot go, and are named once
// per kind. Read back, the criteria and sorts are the tables' again: the
// .xlsx copy of the .xls filters and sorts as the fixture does, as openpyxl
// reads both, and an .xls copy of the .xls keeps the records as read.
TEST(XlsTables, TheFilterCriteriaAndSortStatesOfTablesGoIntoAnXlsCopyAndBack) {
  TTableRoad road;
  TakeTableRoad("xls_tables/table_filters.xlsx", road);
  const auto& traced = road.SavedXls;
  EXPECT_EQ(CountWith(traced, u"Tables of sheet \"Stock\": the filter criteria the table records cannot hold"), 1u);
  EXPECT_EQ(CountWith(traced, u"Tables of sheet \"Stock\": the sort states the table records cannot hold"), 1u);
  EXPECT_EQ(CountWith(traced, u"Tables of sheet"), 2u);
  EXPECT_EQ(CountWith(road.OpenedXls, u"Tables of sheet"), 0u);
  EXPECT_EQ(CountWith(road.SavedXlsx, u"Tables of sheet"), 0u);
  ASSERT_EQ(road.Back.Get_TableCountInSheet(), 2);

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_xls_tables", road.Xls, text));
  EXPECT_EQ(text,
            "0 header isf=5 next=3\n"
            "0 table FEAT11 id=1 ref=A1:D6 refs=A1:D6 name=Stock header=1 totals=0 autofilter=1 shown=1 "
            "insertrow=0 published=0 source=0 columns=4\n"
            "0 column id=1 name=Item caption=Item function=0 label=- filter=or:='Pen';='Ink'\n"
            "0 column id=2 name=Price caption=Price function=0 label=- filter=and:>2.0;<=5.0\n"
            "0 column id=3 name=Count caption=Count function=0 label=- filter=or:blank;='12'\n"
            "0 column id=4 name=Note caption=Note function=0 label=- filter=and:<>'*old*'\n"
            "0 style id=1 name=TableStyleMedium2 flags=0,0,1,0\n"
            "0 display id=1 name=Stock comment=\n"
            "0 table FEAT11 id=2 ref=F1:G5 refs=F1:G5 name=Shelf header=1 totals=0 autofilter=1 shown=1 "
            "insertrow=0 published=0 source=0 columns=2\n"
            "0 column id=1 name=Code caption=Code function=0 label=-\n"
            "0 column id=2 name=Place caption=Place function=0 label=- hidden-button\n"
            "0 style id=2 name=TableStyleLight9 flags=0,0,1,0\n"
            "0 display id=2 name=Shelf comment=\n"
            "0 sort id=2 kind=1 ref=F2:G5 case=1 columns=0 continued=2 by=G2:G5 desc by=F2:F5 list=D4,C3,B2,A1\n");
  std::string original;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_filters",
                                               ReadBytes(Fixture("xls_tables/table_filters.xlsx")), original));
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_filters", road.Xlsx, text));
  // All but the three codes of Shelf and the phonetic sort of Stock.
  EXPECT_EQ(text,
            "Shelf autofilter=F1:G5 sort=F2:G5 case=1 method=- by=G2:G5 desc by=F2:F5 list=D4,C3,B2,A1\n"
            "Shelf column=1 hidden=1\n"
            "Stock autofilter=A1:D6 sort=-\n" +
                original.substr(original.find("Stock column=0")));
  EXPECT_NE(original.find("Shelf column=0 hidden=0 values=A1,B2,C3"), std::string::npos) << original;
  EXPECT_NE(original.find("Stock autofilter=A1:D6 sort=A2:D6 case=0 method=pinYin by=A2:A6\n"), std::string::npos)
      << original;
}

// The tables the records of an .xls file hold are tables of the workbook:
// the API sees them, structured references find them, and an .xlsx copy
// writes them as table parts.
TEST(XlsTables, TheTableRecordsOfAnXlsFileBecomeTablesAndTablePartsOfItsXlsxCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_tables/tables_hand.xls")));
  ASSERT_EQ(xls.Get_TableCountInSheet(), 2);
  const TTableDefinition scores = xls.GetTable(1);
  EXPECT_EQ(scores.Get_Name(), u"Scores");
  EXPECT_EQ(scores.Get_Comment(), u"Term marks");
  EXPECT_EQ(scores.Get_Range(), TXlsCellRange::Create(1, 1, 5, 3));
  EXPECT_TRUE(scores.Get_HasAutofilter());
  EXPECT_EQ(scores.ColumnFromPos(1).TotalsRowFunction, TTotalsRowFunction::Sum);
  const TTableDefinition costs = xls.GetTable(2);
  EXPECT_EQ(costs.Get_Name(), u"Costs");
  EXPECT_FALSE(costs.Get_HasAutofilter());
  EXPECT_EQ(costs.ColumnFromPos(0).TotalsRowLabel, u"Sum");

  xls.SetCellValue(1, 9, 1, Formula(u"=SUM(Scores[Mark])+Costs[[#Totals],[Cost]]"), -1);
  xls.Recalc();
  EXPECT_EQ(FormulaNumber(xls, 1, 9, 1), 28);
  EXPECT_EQ(FormulaNumber(xls, 1, 1, 4), 20);

  std::vector<uint8_t> copy;
  const auto traced = ::testing_support::TracedMessages([&] { copy = SaveAs(xls, TFileFormats::Xlsx); });
  EXPECT_EQ(CountWith(traced, u"Tables of sheet"), 0u);
  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xlsx);
  EXPECT_EQ(FormulaText(back, 1, 9, 1), u"=SUM(Scores[Mark])+Costs[[#Totals],[Cost]]");
  EXPECT_EQ(FormulaNumber(back, 1, 9, 1), 28);

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_tables", copy, text));
  EXPECT_EQ(text,
            "Scores\tCosts\tCosts\tF1:G4\t1\t1\t-\t-\t\t\t\t\tItem||Sum\tCost|sum|\n"
            "Scores\tScores\tScores\tA1:C5\t1\t1\tA1:C4\tTableStyleMedium9\t0\t0\t1\t0\tName||Total\tMark|sum|\t"
            "Grade||\n");
}

// An .xls copy of an .xls file writes the table records as read while the
// tables are as read; once a table changes, the records are written anew
// from the tables (and the trace says what the records read held).
TEST(XlsTables, AnXlsFilesTableRecordsGoBackAsReadUntilTheTablesChange) {
  const std::vector<uint8_t> original = ReadBytes(Fixture("xls_tables/tables_hand.xls"));
  const auto read = TableRecords(original);
  ASSERT_EQ(read.size(), 6u);
  DAziZada xls;
  OpenBytes(xls, original, TFileFormats::Xls);
  std::vector<uint8_t> copy;
  auto traced = ::testing_support::TracedMessages([&] { copy = SaveAs(xls, TFileFormats::Xls); });
  EXPECT_EQ(TableRecords(copy), read);
  EXPECT_EQ(CountWith(traced, u"Tables of sheet"), 0u);
  EXPECT_EQ(CountWith(traced, u"changed after they were read"), 0u);

  xls.RenameTable(u"Scores", u"Marks");
  traced = ::testing_support::TracedMessages([&] { copy = SaveAs(xls, TFileFormats::Xls); });
  EXPECT_NE(TableRecords(copy), read);
  EXPECT_EQ(CountWith(traced, u"changed after they were read"), 1u);
  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xls);
  ASSERT_EQ(back.Get_TableCountInSheet(), 2);
  EXPECT_EQ(back.GetTable(1).Get_Name(), u"Marks");
  EXPECT_EQ(back.GetTable(1).Get_Comment(), u"Term marks");
  EXPECT_EQ(back.GetTable(2).ColumnFromPos(0).TotalsRowLabel, u"Sum");
  // The copy's own records now go back as they are.
  EXPECT_EQ(TableRecords(SaveAs(back, TFileFormats::Xls)), TableRecords(copy));

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_xls_tables", copy, text));
  // The label "Total" the totals row shows goes with the table now, so it
  // takes the larger record.
  EXPECT_NE(text.find("0 table FEAT12 id=1 ref=A1:C5 refs=A1:C5 name=Marks header=1 totals=1 autofilter=1 shown=1 "
                      "insertrow=0 published=0 source=0 columns=3\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("0 display id=1 name=Marks comment=Term marks\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("left="), std::string::npos) << text;
}

// Table records the reader cannot take (one cut short, one bound to an XML
// map; in table_parts_damaged.xls a filter whose text passes its block, a
// formula whose tokens pass the formula, a sort of more conditions than it
// holds) leave their tables (or sort) out of the workbook with a trace
// entry each; a filter, formula or sort the library has no form for (a top
// ten, an unknown token, a sort by colour) leaves only itself out of its
// table. The file opens with its cells, and its .xls copy keeps the records.
TEST(XlsTables, TableRecordsThatCannotBeReadStayCarriedWithATraceEntry) {
  struct TCase {
    const char* File;
    int32_t Tables;
    std::vector<std::pair<std::u16string, size_t>> Traced;
  };
  const TCase cases[] = {
      {"xls_tables/tables_damaged.xls", 0,
       {{u"ends before its data", 1}, {u"linked to a SharePoint list or an XML map", 1}}},
      {"xls_tables/table_parts_damaged.xls", 1, {{u"ends before its data", 3}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::vector<uint8_t> original = ReadBytes(Fixture(c.File));
    DAziZada xls;
    auto traced = ::testing_support::TracedMessages([&] { OpenBytes(xls, original, TFileFormats::Xls); });
    EXPECT_EQ(xls.Get_TableCountInSheet(), c.Tables);
    for (const auto& [part, count] : c.Traced) EXPECT_EQ(CountWith(traced, part), count) << platform::Utf16ToUtf8(part);
    EXPECT_EQ(FormulaNumber(xls, 1, 1, 4), 20);
    EXPECT_EQ(TableRecords(SaveAs(xls, TFileFormats::Xls)), TableRecords(original));
    if (c.Tables == 0) continue;
    // The table read has neither the filter nor the formula it could not
    // read, in the workbook or in its .xlsx copy (whose trace names them).
    const TTableDefinition scores = xls.GetTable(1);
    EXPECT_FALSE(scores.ColumnFromPos(2).CalculatedColumnFormula.has_value());
    traced = ::testing_support::TracedMessages([&] { SaveAs(xls, TFileFormats::Xlsx); });
    EXPECT_EQ(CountWith(traced, u"Tables of sheet \"Scores\": the filter criteria the library cannot read"), 1u);
    EXPECT_EQ(CountWith(traced, u"Tables of sheet \"Scores\": the calculated column formulas the library cannot read"),
              1u);
    EXPECT_EQ(CountWith(traced, u"Tables of sheet \"Scores\": the sort states the library cannot read"), 1u);
  }
}

// The sort states of tables in both layouts of SORTDATA records: the
// spreadsheet program's, whose conditions follow in a CONTINUEFRT12 record
// each (xls_tables/table_sorts_continued.xls), and the one whose record
// holds its conditions (xls_tables/table_sorts.xls), each condition with
// its data (zero for a sort by value) before its custom list. Both tables'
// sorts, one of two conditions, are read without a trace entry and reach
// the .xlsx copy, as openpyxl reads it; the .xls copy keeps the records as
// read. Once a table changes, the .xls copy writes the sorts in the
// program's layout, and they come back from it. The program names every
// field "0" and gives each column's name as its caption
// (xls_tables/table_field_names.xls): the columns are named as their
// header cells, also where a caption says otherwise, and the tables reach
// the .xlsx copy with their sorts as before.
TEST(XlsTables, TheSortStatesOfTheSpreadsheetProgramsTablesReachTheXlsxCopy) {
  const std::string python = "/usr/bin/python3";
  const bool peers = PeersAvailable(python);
  for (const char* file : {"xls_tables/table_sorts_continued.xls", "xls_tables/table_sorts.xls",
                           "xls_tables/table_field_names.xls"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> original = ReadBytes(Fixture(file));
    DAziZada xls;
    const auto opened = ::testing_support::TracedMessages([&] { OpenBytes(xls, original, TFileFormats::Xls); });
    EXPECT_TRUE(opened.empty()) << platform::Utf16ToUtf8(opened.empty() ? u"" : opened[0]);
    ASSERT_EQ(xls.Get_TableCountInSheet(), 2);
    std::u16string names;
    for (int32_t t = 1; t <= 2; ++t) {
      const TTableDefinition table = xls.GetTable(t);
      for (int32_t c = 0; c < table.Get_ColumnCount(); ++c) names += table.ColumnFromPos(c).Name + u",";
    }
    EXPECT_EQ(names, u"Name,Mark,Grade,Item,Cost,");
    EXPECT_EQ(TableRecords(SaveAs(xls, TFileFormats::Xls)), TableRecords(original));
    std::vector<uint8_t> xlsx;
    auto saved = ::testing_support::TracedMessages([&] { xlsx = SaveAs(xls, TFileFormats::Xlsx); });
    EXPECT_EQ(CountWith(saved, u"sort"), 0u);

    xls.RenameTable(u"Costs", u"Prices");
    std::vector<uint8_t> copy;
    saved = ::testing_support::TracedMessages([&] { copy = SaveAs(xls, TFileFormats::Xls); });
    EXPECT_EQ(CountWith(saved, u"the sort states the table records cannot hold"), 0u);
    DAziZada back;
    const auto reopened = ::testing_support::TracedMessages([&] { OpenBytes(back, copy, TFileFormats::Xls); });
    EXPECT_TRUE(reopened.empty()) << platform::Utf16ToUtf8(reopened.empty() ? u"" : reopened[0]);
    std::vector<uint8_t> backXlsx;
    saved = ::testing_support::TracedMessages([&] { backXlsx = SaveAs(back, TFileFormats::Xlsx); });
    EXPECT_EQ(CountWith(saved, u"sort"), 0u);

    if (!peers) continue;
    std::string text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_tables", xlsx, text));
    EXPECT_NE(text.find("\tName||Total\tMark|sum|\tGrade||\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tItem||Sum\tCost|sum|\n"), std::string::npos) << text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_filters", xlsx, text));
    const std::string scores =
        "Scores autofilter=A1:C4 sort=A2:C4 case=0 method=- by=B2:B4 desc by=C2:C4 list=C,B,A\n";
    EXPECT_NE(text.find("Costs autofilter=- sort=F2:G3 case=1 method=- by=G2:G3\n"), std::string::npos) << text;
    EXPECT_NE(text.find(scores), std::string::npos) << text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_filters", backXlsx, text));
    EXPECT_NE(text.find("Prices autofilter=- sort=F2:G3 case=1 method=- by=G2:G3\n"), std::string::npos) << text;
    EXPECT_NE(text.find(scores), std::string::npos) << text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_xls_tables", copy, text));
    EXPECT_NE(text.find("0 sort id=1 kind=1 ref=A2:C4 case=0 columns=0 continued=2 by=B2:B4 desc by=C2:C4 "
                        "list=C,B,A\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("0 sort id=2 kind=1 ref=F2:G3 case=1 columns=0 continued=1 by=G2:G3\n"), std::string::npos)
        << text;
  }
  if (!peers) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
}

// Sorts whose CONTINUEFRT12 records end early (xls_tables/table_sorts_cut.xls:
// one inside a custom list, one inside its header) are named, each once, as
// sort states that end before their data; their tables are read whole, the
// .xlsx copy holds no sort of theirs, and the .xls copy keeps the records.
TEST(XlsTables, ASortStateCutShortLeavesOnlyItselfOut) {
  const std::vector<uint8_t> original = ReadBytes(Fixture("xls_tables/table_sorts_cut.xls"));
  DAziZada xls;
  const auto opened = ::testing_support::TracedMessages([&] { OpenBytes(xls, original, TFileFormats::Xls); });
  EXPECT_EQ(CountWith(opened, u"The sort state of a table of sheet \"Scores\" ends before its data"), 2u);
  EXPECT_EQ(opened.size(), 2u);
  ASSERT_EQ(xls.Get_TableCountInSheet(), 2);
  EXPECT_EQ(xls.GetTable(2).ColumnFromPos(0).TotalsRowLabel, u"Sum");
  EXPECT_EQ(TableRecords(SaveAs(xls, TFileFormats::Xls)), TableRecords(original));

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(
      ::testing_support::RunPeerScript(python, "openpyxl_table_filters", SaveAs(xls, TFileFormats::Xlsx), text));
  EXPECT_EQ(text, "Costs autofilter=- sort=-\nScores autofilter=A1:C4 sort=-\n");
}

// The spreadsheet program writes an empty filter block for every column
// that shows a filter button (table_empty_filters.xls): such a column has
// no criteria, and the table is read with the filter of its other column
// and the hidden button of a third, without a trace entry; its .xlsx copy
// holds those two filter columns only, and its .xls copy keeps the records.
TEST(XlsTables, AnEmptyFilterBlockIsAColumnWithoutCriteria) {
  const std::vector<uint8_t> original = ReadBytes(Fixture("xls_tables/table_empty_filters.xls"));
  DAziZada xls;
  const auto traced = ::testing_support::TracedMessages([&] { OpenBytes(xls, original, TFileFormats::Xls); });
  EXPECT_EQ(CountWith(traced, u"table"), 0u);
  ASSERT_EQ(xls.Get_TableCountInSheet(), 1);
  EXPECT_EQ(xls.GetTable(1).Get_Name(), u"Scores");
  EXPECT_EQ(TableRecords(SaveAs(xls, TFileFormats::Xls)), TableRecords(original));
  std::vector<uint8_t> xlsx;
  const auto savedXlsx = ::testing_support::TracedMessages([&] { xlsx = SaveAs(xls, TFileFormats::Xlsx); });
  EXPECT_EQ(CountWith(savedXlsx, u"Tables of sheet"), 0u);

  const std::string python = "/usr/bin/python3";
  if (!PeersAvailable(python)) GTEST_SKIP() << "python3-olefile or python3-openpyxl not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_table_filters", xlsx, text));
  EXPECT_EQ(text,
            "Scores autofilter=A1:C4 sort=-\n"
            "Scores column=1 hidden=1\n"
            "Scores column=2 hidden=0 values=B blank=0\n");
}

} }  // namespace
}  // namespace dedodiv
