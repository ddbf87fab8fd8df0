// Header cells of an Excel table written through the workbook object: text
// typed into one renames the column and every formula naming it, and a text
// another column has is refused; the save reads the column names again from
// the header cells (a copy may have changed them) and refuses two equal ones
// (ignoring case) without leaving a file behind; once the header is unique
// again the save goes through and a column takes its cell's new text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/values/table_definition.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(ExcelFileTableHeaders, EqualHeaderTextsStopTheSaveUntilTheyDifferAgain) {
  TTempFolder folder;
  DAziZada xls;
  // Scores over B2:E7 with the columns Name, Q1, Q2 and Sum.
  xls.Open(U16(Fixture("xlsx_tables/xlsxwriter.xlsx")));
  // C2 (Q1) copied over D2.
  xls.InsertAndCopyRange(TXlsCellRange::Create(2, 3, 2, 3), 2, 4, 1, TZozInsertMode::NoneDown, TRangeCopyMode::All);
  EXPECT_EQ(MessageOf([&] { xls.Save(folder.File("same.xlsx")); }),
            "Cells used for table headers must be unique ignoring the case. The cells C2 and D2 have the same value.");
  EXPECT_FALSE(std::filesystem::exists(folder.Path / "same.xlsx"));
  // The cell keeps what was copied.
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 2, 4, xf).AsString().Value(), u"Q1");

  xls.SetCellValue(2, 4, TCellValue(UString(u"Q2")), -1);
  xls.SetCellValue(2, 2, TCellValue(UString(u"Pupil")), -1);
  xls.Save(folder.File("unique.xlsx"));
  DAziZada copy;
  copy.Open(folder.File("unique.xlsx"));
  const ITableDefinition* table = copy.GetTable(u"Scores", false);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->ColumnFromPos(0).Name, u"Pupil");
  EXPECT_EQ(table->ColumnFromPos(2).Name, u"Q2");
}

// Tabelle1 over B3:F7 of the program's file: E4:E6 and F4:F6 calculated
// columns, F reading [@Total] and [[#Totals],[Total]], the totals row
// SUBTOTAL over each column.
TEST(ExcelFileTableHeaders, TextTypedIntoAHeaderRenamesTheColumnAndTheFormulasNamingIt) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("real_books/bug66215.xlsx")));
  xls.SetNamedRange(TXlsNamedRange::Create(u"AllTotals", 0, 0, u"=SUM(Tabelle1[Total])"));
  xls.InsertAndCopySheets(0, 2, 1);
  xls.SetCellValue(2, 1, 1, Formula(u"=Tabelle1[[#Totals],[Total]]*2"), -1);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(3, 5, UString(u"Sum"), -1);

  const std::pair<int32_t, const char16_t*> renamed[] = {
      {4, u"=Tabelle1[@[Sum]]/Tabelle1[[#Totals],[Sum]]"}, {6, u"=Tabelle1[@[Sum]]/Tabelle1[[#Totals],[Sum]]"}};
  const auto check = [&](DAziZada& book, const char* what) {
    for (const auto& [row, text] : renamed) EXPECT_EQ(FormulaText(book, 1, row, 6), text) << what;
    EXPECT_EQ(FormulaText(book, 1, 7, 5), u"=SUBTOTAL(109,Tabelle1[Sum])") << what;
    EXPECT_EQ(FormulaText(book, 1, 4, 5), u"=Tabelle1[@[Quantity]]*Tabelle1[@[Amount]]") << what;
    EXPECT_EQ(FormulaText(book, 2, 1, 1), u"=Tabelle1[[#Totals],[Sum]]*2") << what;
    EXPECT_EQ(book.GetNamedRange(u"AllTotals", 0).RangeFormula, u"SUM(Tabelle1[Sum])") << what;
    const ITableDefinition* table = book.GetTable(u"Tabelle1", true);
    ASSERT_NE(table, nullptr) << what;
    EXPECT_EQ(table->ColumnFromPos(3).Name, u"Sum") << what;
    book.Recalc();
    EXPECT_EQ(FormulaNumber(book, 2, 1, 1), 2 * 2994) << what;
    EXPECT_DOUBLE_EQ(FormulaNumber(book, 1, 4, 6), 246.0 / 2994) << what;
  };
  check(xls, "the model");
  xls.Save(folder.File("renamed.xlsx"));
  DAziZada copy;
  copy.Open(folder.File("renamed.xlsx"));
  check(copy, "the copy");
  // Another reader finds the column's new name in the table and in the
  // formulas, the calculated column's among them.
  if (::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) {
    const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "renamed.xlsx");
    std::string tables, cells;
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_table_formulas", bytes, tables));
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells", bytes, cells));
    EXPECT_NE(tables.find("  Sum|Tabelle1[[#This Row],[Quantity]]*Tabelle1[[#This Row],[Amount]]|0|sum|"),
              std::string::npos)
        << tables;
    EXPECT_NE(tables.find("  Percentage|Tabelle1[[#This Row],[Sum]]/Tabelle1[[#Totals],[Sum]]|0|sum|"),
              std::string::npos)
        << tables;
    EXPECT_NE(cells.find("F5|f|=Tabelle1[[#This Row],[Sum]]/Tabelle1[[#Totals],[Sum]]"), std::string::npos) << cells;
    EXPECT_EQ(cells.find("Total]"), std::string::npos) << cells;
  }
}

TEST(ExcelFileTableHeaders, AHeaderTextAnotherColumnHasIsRefusedAndChangesNothing) {
  DAziZada xls;
  xls.Open(U16(Fixture("real_books/bug66215.xlsx")));
  EXPECT_EQ(MessageOf([&] { xls.SetCellValue(3, 5, UString(u"quantity"), -1); }),
            "Cells used for table headers must be unique ignoring the case. The cells C3 and E3 have the same value.");
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 3, 5, xf).ToSimpleString(), u"Total");
  EXPECT_EQ(FormulaText(xls, 1, 7, 5), u"=SUBTOTAL(109,Tabelle1[Total])");
  // The same text in another case is the same column's name: it takes the case.
  xls.SetCellValue(3, 5, UString(u"TOTAL"), -1);
  EXPECT_EQ(FormulaText(xls, 1, 7, 5), u"=SUBTOTAL(109,Tabelle1[TOTAL])");
}

} }  // namespace
}  // namespace dedodiv
