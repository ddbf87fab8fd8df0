// A teacher's marking workbook written by LibreOffice (SUM, AVERAGE, ROUND,
// IF, AND, OR, NOT, TRUE(), MAX, MIN; tests/fixtures/functions/
// make_marking_workbook.py) goes through the workbench's job: a mark is
// corrected, a reply is written beside every answer and the copy is saved.
// Every formula is calculated by the library, so the copy does not ask the
// reading program to recalculate, and LibreOffice recalculating the copy
// finds the results the library stored.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "support/peer_script.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv::api_test {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* kPython = "/usr/bin/python3";

TEST(MarkingWorkbook, EveryFormulaIsCalculatedBeforeTheCopyIsSaved) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("functions/marking_libreoffice.xlsx")));
  // Ben's second mark is corrected from 5 to 9: his total, mean, rounded
  // mean and verdict change, and so do the class figures.
  xls.SetCellValue(3, 3, 9.0, -1);
  for (int32_t row = 2; row <= 6; ++row) xls.SetCellValue(row, 10, TCellValue(u"Reply " + U16(std::to_string(row))), -1);
  xls.Save(folder.File("marking2.xlsx"));
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  EXPECT_EQ(FormulaNumber(xls, 1, 3, 5), 16.5);
  EXPECT_EQ(FormulaNumber(xls, 1, 3, 6), 5.5);
  EXPECT_EQ(FormulaNumber(xls, 1, 3, 7), 5.5);
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 2, 8, xf).AsFormula().FormulaResult().AsString(), u"pass");
  EXPECT_EQ(xls.GetCellValue(1, 3, 8, xf).AsFormula().FormulaResult().AsString(), u"retry");
  EXPECT_EQ(FormulaNumber(xls, 1, 8, 5), 24.5 + 16.5 + 28.5 + 18 + 14.5);

  // The workbook part asks for no recalculation on load.
  const std::string workbookPart = ZipMember(folder.Path / "marking2.xlsx", "xl/workbook.xml");
  ASSERT_NE(workbookPart.find("<calcPr"), std::string::npos) << workbookPart;
  EXPECT_EQ(workbookPart.find("fullCalcOnLoad"), std::string::npos) << workbookPart;

  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "marking2.xlsx");
  std::string out;
  if (!::testing_support::PythonHasModule(kPython, "uno") ||
      !::testing_support::PythonHasModule(kPython, "openpyxl") || access("/usr/bin/soffice", X_OK) != 0)
    GTEST_SKIP() << "LibreOffice with python3-uno missing";
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_recalc", bytes, out));
  EXPECT_NE(out.find("checked 24"), std::string::npos) << out;
  EXPECT_EQ(out.find("mismatch"), std::string::npos) << out;
}

// A grading sheet written by LibreOffice (VLOOKUP of marks into a grade
// table, MATCH, COUNTIF, AVERAGEIF and SUMIF of passes;
// make_grading_workbook.py): a corrected mark moves its grade, its verdict
// and the class figures, the copy asks for no recalculation, and LibreOffice
// recalculating it finds the results the library stored.
TEST(MarkingWorkbook, AGradingSheetLooksMarksUpAndCountsPasses) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("functions/grading_libreoffice.xlsx")));
  // Every function of the sheet is calculated, none is owed.
  EXPECT_EQ(xls.RecalcAndVerify()->Count(), 0);
  xls.SetCellValue(3, 2, 65.0, -1);  // Ben: 45 -> 65
  xls.Save(folder.File("grading2.xlsx"));
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  int32_t xf = -1;
  const auto text = [&](int32_t row, int32_t col) {
    return xls.GetCellValue(1, row, col, xf).AsFormula().FormulaResult().AsString();
  };
  EXPECT_EQ(text(3, 3), u"C");
  EXPECT_EQ(FormulaNumber(xls, 1, 3, 4), 3);
  EXPECT_EQ(text(3, 5), u"pass");
  EXPECT_EQ(FormulaNumber(xls, 1, 3, 6), 2);
  EXPECT_EQ(text(6, 3), u"F");
  EXPECT_EQ(FormulaNumber(xls, 1, 10, 2), 6);
  EXPECT_EQ(FormulaNumber(xls, 1, 10, 3), (82 + 95 + 61 + 70 + 50 + 65) / 6.0);
  EXPECT_EQ(FormulaNumber(xls, 1, 10, 4), 6);
  EXPECT_EQ(FormulaNumber(xls, 1, 10, 5), 82 + 95);
  EXPECT_EQ(FormulaNumber(xls, 1, 10, 6), 2);

  const std::string workbookPart = ZipMember(folder.Path / "grading2.xlsx", "xl/workbook.xml");
  EXPECT_EQ(workbookPart.find("fullCalcOnLoad"), std::string::npos) << workbookPart;

  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "grading2.xlsx");
  std::string out;
  if (!::testing_support::PythonHasModule(kPython, "uno") ||
      !::testing_support::PythonHasModule(kPython, "openpyxl") || access("/usr/bin/soffice", X_OK) != 0)
    GTEST_SKIP() << "LibreOffice with python3-uno missing";
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_recalc", bytes, out));
  EXPECT_NE(out.find("checked 33"), std::string::npos) << out;
  EXPECT_EQ(out.find("mismatch"), std::string::npos) << out;
}

} }  // namespace
}  // namespace dedodiv::api_test
