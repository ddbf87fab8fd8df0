// Rows and columns through the workbook object: what untouched rows and
// columns answer, the limits of heights, formats and positions in a row, the
// autofit entries without a render engine, and rows and columns hidden,
// sized and grouped as openpyxl reads them from the saved file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/values/formula_contents.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

TEST(ExcelFileRowCol, UntouchedRowsAndColumnsAnswerTheDefaultsAndStayAbsent) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.GetRowHeight(7), xls.DefaultRowHeightVisual(false));
  EXPECT_EQ(xls.GetRowFormat(7), -1);
  EXPECT_FALSE(xls.GetRowHidden(7));
  EXPECT_TRUE(xls.GetAutoRowHeight(7));
  EXPECT_EQ(xls.GetRowOptions(7), 0);
  EXPECT_EQ(xls.GetColFormat(3), -1);
  EXPECT_EQ(xls.GetColWidth(3), xls.Get_DefaultColWidth());
  // Reading and asking for an automatic height create nothing.
  xls.SetAutoRowHeight(7, true);
  EXPECT_TRUE(xls.IsEmptyRow(7));
  EXPECT_TRUE(xls.GetAutoRowHeight(7));
  xls.SetColFormat(3, -1, false);
  EXPECT_TRUE(xls.IsNotFormattedCol(3));

  xls.SetAutoRowHeight(7, false);
  EXPECT_FALSE(xls.IsEmptyRow(7));
  EXPECT_FALSE(xls.GetAutoRowHeight(7));
  EXPECT_EQ(xls.GetRowOptions(7) & 0x100, 0x100);
}

TEST(ExcelFileRowCol, HeightsWidthsAndFormatsKeepTheirLimits) {
  DAziZada xls;
  xls.NewFile(1);
  struct {
    int32_t Set, Read;
  } heights[] = {{300, 300}, {8190, 8190}, {9000, 8190}, {-1, 8190}, {0, 0}};
  for (const auto& h : heights) {
    xls.SetRowHeight(2, h.Set);
    EXPECT_EQ(xls.GetRowHeight(2), h.Read) << h.Set;
  }
  // A width on a column without information: format 0, no options; on a
  // formatted column the format stays.
  xls.SetColWidth(4, 5000);
  EXPECT_EQ(xls.GetColWidth(4), 5000);
  EXPECT_EQ(xls.GetColFormat(4), 0);
  xls.SetColFormat(5, 1, false);
  xls.SetColWidth(5, 3000);
  EXPECT_EQ(xls.GetColFormat(5), 1);
  EXPECT_EQ(xls.GetColWidth(5), 3000);
  xls.SetColFormat(5, -1, false);
  EXPECT_EQ(xls.GetColFormat(5), 0);
  // Hidden columns read 0 only when asked; the width survives hiding.
  xls.SetColHidden(5, true);
  EXPECT_TRUE(xls.GetColHidden(5));
  EXPECT_EQ(xls.GetColWidth(5, true), 0);
  xls.SetColHidden(5, false);
  EXPECT_EQ(xls.GetColWidth(5), 3000);

  // Every entry checks before it changes anything.
  EXPECT_EQ(MessageOf([&] { xls.SetRowHeight(0, 100); }), MessageOf([] { TExcelFile::CheckRow(0); }));
  EXPECT_NE(MessageOf([&] { xls.SetColWidth(1, 16385, 100); }), "");
  EXPECT_EQ(xls.GetColWidth(1), xls.Get_DefaultColWidth());
  EXPECT_NE(MessageOf([&] { xls.GetRowHeight(2, 1, false); }), "");
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.SetRowHidden(1, true); }), "There is no open file.");
}

TEST(ExcelFileRowCol, CellsOfARowByPosition) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t col : {2, 7, 9}) xls.SetCellValue(3, col, double(col), -1);
  EXPECT_EQ(xls.ColCountInRow(3), 3);
  EXPECT_EQ(xls.ColToIndex(3, 5), 2);
  EXPECT_EQ(xls.ColToIndex(3, 7), 2);
  EXPECT_EQ(xls.ColToIndex(3, 10), 4);
  EXPECT_EQ(xls.ColFromIndex(3, 2), 7);
  EXPECT_EQ(xls.ColFromIndex(3, 4), 0);
  EXPECT_EQ(xls.ColFromIndex(3, 0), 0);
  EXPECT_EQ(xls.ColCountInRow(40), 0);
  EXPECT_EQ(xls.ColToIndex(40, 1), 0);
}

TEST(ExcelFileRowCol, AutofitRecalculatesThenNeedsTheRenderEngine) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 2.0, -1);
  xls.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=A1*3")), -1);
  ASSERT_TRUE(xls.Get_NeedsRecalc());
  EXPECT_NE(EngineMessageOf([&] { xls.AutofitRow(1, 2, true, false, 1.0); }).find("has not been initialized"),
            std::string::npos);
  EXPECT_FALSE(xls.Get_NeedsRecalc());
  EXPECT_EQ(xls.GetCellValue(1, 2).AsFormula().FormulaResult().AsNumber(), 6);
  // The checks come first.
  EXPECT_EQ(MessageOf([&] { xls.AutofitCol(0, 1, false, 1.0); }), MessageOf([] { TExcelFile::CheckCol(0); }));
  // Marks are kept without the engine; a row without record takes none.
  xls.MarkRowForAutofit(9, true, 1.0, 0, 0, 0, false);
  EXPECT_FALSE(xls.IsRowMarkedForAutofit(9));
  EXPECT_TRUE(xls.IsEmptyRow(9));
  xls.MarkRowForAutofit(1, true, 1.0, 0, 0, 0, false);
  EXPECT_TRUE(xls.IsRowMarkedForAutofit(1));
  EXPECT_NE(EngineMessageOf([&] { xls.AutofitMarkedRowsAndCols(false, false, 1.0); }).find("has not been"),
            std::string::npos);
  EXPECT_TRUE(xls.IsRowMarkedForAutofit(1));
  xls.MarkColForAutofit(3, true, 1.0, 0, 0, 0, false);
  EXPECT_TRUE(xls.IsColMarkedForAutofit(3));
  EXPECT_FALSE(xls.IsColMarkedForAutofit(4));
}

TEST(ExcelFileRowCol, HiddenSizedAndGroupedRowsAndColumnsAsOpenpyxlReadsThem) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, UString(u"total"), -1);
  for (int32_t r = 2; r <= 6; ++r) xls.SetCellValue(r, 1, double(r), -1);
  xls.SetRowHeight(2, 600);       // 30 points
  xls.SetRowHidden(3, true);
  xls.SetRowOutlineLevel(4, 5, 1);
  xls.SetRowOutlineLevel(5, 5, 2);
  xls.SetColWidth(2, 20 * 256);
  xls.SetColHidden(3, true);
  xls.SetColOutlineLevel(5, 6, 1);
  xls.SetColWidth(8, 9, 12 * 256);
  xls.Save(folder.File("rowcol.xlsx"));

  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_row_col", ReadBytes(folder.Path / "rowcol.xlsx"),
                                               out));
  // Hiding or grouping a column without its own width writes the default
  // width with it (a new workbook's: 10 characters of Arial 10).
  const std::vector<std::string> expected = {
      "sheet=Sheet1",       "row=2|30.0|False|0",  "row=3|None|True|0",   "row=4|None|False|1",
      "row=5|None|False|2", "col=2-2|20.0|False|0", "col=3-3|11.43|True|0", "col=5-6|11.43|False|1",
      "col=8-9|12.0|False|0"};
  EXPECT_EQ(SplitLines(out), expected) << out;

  // Our own reader finds the same.
  DAziZada copy;
  copy.Open(folder.File("rowcol.xlsx"));
  EXPECT_EQ(copy.GetRowHeight(2), 600);
  EXPECT_TRUE(copy.GetRowHidden(3));
  EXPECT_EQ(copy.GetRowOutlineLevel(5), 2);
  EXPECT_EQ(copy.GetColWidth(2), 20 * 256);
  EXPECT_TRUE(copy.GetColHidden(3));
  EXPECT_EQ(copy.GetColOutlineLevel(6), 1);
  EXPECT_EQ(copy.GetColWidth(9), 12 * 256);
}

} }  // namespace
}  // namespace dedodiv
