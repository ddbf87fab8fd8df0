// What-if tables through the workbook object: each result cell is the
// table's formula calculated with its row's and column's values in the
// input cells, as LibreOffice calculates the same tables read from our
// package (recorded by tests/fixtures/make_what_if_libreoffice.py); the
// package is read back by openpyxl and by our reader; bad arguments and
// overlaps are refused before anything changes.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/what_if_book.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/workbook.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

struct TRecordedCell {
  std::string Ref;
  std::string First;
  std::string Changed;
};

// LibreOffice's results, before and after B3 and G10 change.
std::vector<TRecordedCell> Recorded() {
  std::ifstream in(Fixture("what_if_libreoffice.txt"));
  std::vector<TRecordedCell> cells;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
      parts.push_back(line.substr(start, bar - start));
    parts.push_back(line.substr(start));
    if (parts.size() == 5 && parts[0] == "cell") cells.push_back({parts[1], parts[3], parts[4]});
  }
  return cells;
}

std::string NumberAt(DAziZada& xls, const std::string& ref) {
  const TCellAddress a = TCellAddress::Create(U16(ref));
  const TCellValue v = xls.GetCellValue(a.Row(), a.Col());
  if (!v.IsFormula() || !v.AsFormula().FormulaResult().IsNumber()) return "(no number)";
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v.AsFormula().FormulaResult().AsNumber());
  return text;
}

TEST(ExcelFileWhatIf, TablesCalculateAsLibreOfficeCalculatesThem) {
  const std::vector<TRecordedCell> recorded = Recorded();
  ASSERT_EQ(recorded.size(), 12u);
  DAziZada xls;
  what_if_test::BuildWhatIfBook(xls);
  xls.Recalc();
  for (const TRecordedCell& c : recorded) EXPECT_EQ(NumberAt(xls, c.Ref), c.First) << c.Ref;
  xls.SetCellValue(3, 2, 4.0, -1);
  xls.SetCellValue(10, 7, 7.0, -1);
  xls.Recalc(false);
  for (const TRecordedCell& c : recorded) EXPECT_EQ(NumberAt(xls, c.Ref), c.Changed) << c.Ref;

  std::vector<std::u16string> anchors;
  for (const TCellAddress& a : xls.GetWhatIfTableList()) anchors.push_back(a.CellRef());
  EXPECT_EQ(anchors, (std::vector<std::u16string>{u"C3", u"C8", u"F11"}));
  TCellAddress rowInput, colInput;
  EXPECT_EQ(xls.GetWhatIfTable(1, 12, 7, rowInput, colInput).CellRef(), u"F11:H12");
  EXPECT_EQ(rowInput.CellRef(), u"A1");
  EXPECT_EQ(colInput.CellRef(), u"A2");
  EXPECT_EQ(xls.GetWhatIfTable(1, 4, 3, rowInput, colInput).CellRef(), u"C3:C5");
  EXPECT_FALSE(rowInput.HasValue());
  EXPECT_EQ(colInput.CellRef(), u"A1");
}

// The package keeps the tables: openpyxl reads the results written, our
// reader the same tables, which calculate the same again.
TEST(ExcelFileWhatIf, ASavedTableIsReadBack) {
  TTempFolder folder;
  DAziZada xls;
  what_if_test::BuildWhatIfBook(xls);
  xls.Save(folder.File("tables.xlsx"));
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells",
                                               ReadBytes(folder.Path / "tables.xlsx"), out));
  for (const char* cell : {"C4|n|20", "C5|n|30", "D8|n|103", "H12|n|60", "C2|f|=A1*10"})
    EXPECT_NE(out.find(cell), std::string::npos) << cell << "\n" << out;

  DAziZada again;
  again.Open(folder.File("tables.xlsx"));
  EXPECT_EQ(again.GetWhatIfTableList().size(), 3u);
  TCellAddress rowInput, colInput;
  EXPECT_EQ(again.GetWhatIfTable(1, 8, 4, rowInput, colInput).CellRef(), u"C8:E8");
  EXPECT_EQ(rowInput.CellRef(), u"A1");
  EXPECT_FALSE(colInput.HasValue());
  again.SetCellValue(10, 7, 7.0, -1);
  again.Recalc();
  EXPECT_EQ(NumberAt(again, "G12"), "140");
  EXPECT_EQ(NumberAt(again, "C5"), "30");
}

TEST(ExcelFileWhatIf, BadArgumentsAndPartialOverlapsChangeNothing) {
  DAziZada fresh;
  EXPECT_EQ(MessageOf([&] { fresh.GetWhatIfTableList(); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] {
              fresh.SetWhatIfTable(TXlsCellRange::Create(2, 2, 3, 3), TCellAddress::Create(1, 1), TCellAddress());
            }),
            "There is no open file.");

  DAziZada xls;
  what_if_test::BuildWhatIfBook(xls);
  // An array formula over J2:K3.
  const TFormulaSpan twoByTwo = TFormulaSpan::Create(2, 2, true);
  xls.SetCellValue(2, 10, TCellValue(TFormula::Create(u"{=A1:B2*2}", TSingleFormulaValue(), twoByTwo)), -1);
  xls.Recalc();
  const TCellAddress a1 = TCellAddress::Create(1, 1);
  const TCellAddress none;
  const struct {
    TXlsCellRange Range;
    TCellAddress RowInput, ColInput;
    const char* Message;
  } cases[] = {
      {TXlsCellRange::Null(), a1, none, "Invalid range: \"nil\". A valid range is for example A1:A2"},
      {TXlsCellRange::Create(0, 2, 3, 3), a1, none, "Invalid row index: \"0\""},
      {TXlsCellRange::Create(2, 2, 3, 16385), a1, none, "Invalid column index: \"16385\""},
      {TXlsCellRange::Create(5, 5, 4, 5), a1, none, "Invalid range: \"E5:E4\". A valid range is for example A1:A2"},
      {TXlsCellRange::Create(1, 20, 3, 21), a1, none, "Invalid range: \"T1:U3\". A valid range is for example A1:A2"},
      {TXlsCellRange::Create(20, 1, 22, 2), a1, none, "Invalid range: \"A20:B22\". A valid range is for example A1:A2"},
      {TXlsCellRange::Create(20, 20, 22, 22), none, none, "Invalid Cell: \"nil\""},
      {TXlsCellRange::Create(20, 20, 22, 22), a1, TCellAddress::Create(21, 21), "Invalid Cell: \"U21\""},
      {TXlsCellRange::Create(20, 20, 22, 22), TCellAddress::Create(1, 16385), none, "Invalid column index: \"16385\""},
      {TXlsCellRange::Create(4, 3, 6, 3), a1, none, "Cannot change part of a table.\" "},
      {TXlsCellRange::Create(12, 8, 13, 9), a1, none, "Cannot change part of a table.\" "},
      {TXlsCellRange::Create(3, 11, 4, 11), a1, none, "Cannot change part of an Array Formula.\" "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] { xls.SetWhatIfTable(c.Range, c.RowInput, c.ColInput); }), c.Message)
        << (c.Range.HasValue ? std::string(c.Range.CellRef().begin(), c.Range.CellRef().end()) : "nil");
    EXPECT_EQ(xls.GetWhatIfTableList().size(), 3u);
  }
  EXPECT_FALSE(xls.Get_NeedsRecalc());
  EXPECT_EQ(NumberAt(xls, "C4"), "20");
  EXPECT_EQ(FormulaText(xls, 1, 2, 10), u"{=A1:B2*2}");
}

// A table the new one covers wholly goes; its cells belong to the new one.
TEST(ExcelFileWhatIf, ATableCoveredWhollyIsReplaced) {
  DAziZada xls;
  what_if_test::BuildWhatIfBook(xls);
  xls.SetCellValue(6, 2, 4.0, -1);
  xls.SetWhatIfTable(TXlsCellRange::Create(3, 3, 6, 3), TCellAddress(), TCellAddress::Create(1, 1));
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  xls.Recalc(false);
  EXPECT_EQ(xls.GetWhatIfTableList().size(), 3u);
  for (const auto& [ref, value] : {std::pair{"C3", "10"}, {"C5", "30"}, {"C6", "40"}})
    EXPECT_EQ(NumberAt(xls, ref), value) << ref;
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// A table read from a file may lie on the first row or column, where no
// formula or values can stand: its cells are #REF!, and the workbook still
// recalculates and saves.
TEST(ExcelFileWhatIf, ATableWithoutRoomForItsFormulaIsARefError) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(3, 3, Formula(u"=E5+1"), -1);
  TCellList& cells = *xls.Workbook().Sheets().Item(0).Cells;
  cells.AddWhatIfTable(TXlsCellRange::Create(0, 1, 1, 1), TCellAddress(), TCellAddress::Create(5, 5), -1);
  cells.AddWhatIfTable(TXlsCellRange::Create(1, 0, 1, 1), TCellAddress::Create(5, 5), TCellAddress(), -1);
  xls.Recalc();
  for (const auto& [row, col] : {std::pair{1, 2}, {2, 2}, {2, 1}}) {
    const TCellValue v = xls.GetCellValue(row, col);
    ASSERT_TRUE(v.IsFormula()) << row << "," << col;
    EXPECT_TRUE(v.AsFormula().FormulaResult().IsError()) << row << "," << col;
  }
  xls.Save(folder.File("edge.xlsx"));
}

} }  // namespace
}  // namespace dedodiv
