// Header cells of an Excel table written through the workbook object: the
// save reads the column names again from them and refuses two equal ones
// (ignoring case) without leaving a file behind; once the header is unique
// again the save goes through and a column takes its cell's new text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(ExcelFileTableHeaders, EqualHeaderTextsStopTheSaveUntilTheyDifferAgain) {
  TTempFolder folder;
  DAziZada xls;
  // Scores over B2:E7 with the columns Name, Q1, Q2 and Sum.
  xls.Open(U16(Fixture("xlsx_tables/xlsxwriter.xlsx")));
  xls.SetCellValue(2, 4, TCellValue(UString(u"q1")), -1);
  EXPECT_EQ(MessageOf([&] { xls.Save(folder.File("same.xlsx")); }),
            "Cells used for table headers must be unique ignoring the case. The cells C2 and D2 have the same value.");
  EXPECT_FALSE(std::filesystem::exists(folder.Path / "same.xlsx"));
  // The cell keeps what was written.
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 2, 4, xf).AsString().Value(), u"q1");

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

} }  // namespace
}  // namespace dedodiv
