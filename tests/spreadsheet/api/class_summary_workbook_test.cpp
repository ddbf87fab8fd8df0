// A class summary written by LibreOffice (SUMIFS, COUNTIFS, AVERAGEIFS,
// STDEV, MEDIAN, RANK, SUBTOTAL over hidden rows, DSUM; tests/fixtures/
// functions/make_class_summary.py): a corrected score moves the summary, a
// reply is written beside every student, the copy asks for no
// recalculation, and LibreOffice recalculating the copy finds the results
// the library stored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "support/peer_script.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv::api_test {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* kPython = "/usr/bin/python3";

TEST(ClassSummaryWorkbook, CriteriaStatisticsAndHiddenRowTotalsAreCalculatedBeforeTheCopyIsSaved) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("functions/class_summary_libreoffice.xlsx")));
  EXPECT_EQ(xls.RecalcAndVerify()->Count(), 0);
  EXPECT_EQ(FormulaNumber(xls, 1, 16, 4), 463);  // SUBTOTAL(109) leaves the two hidden rows out
  xls.SetCellValue(6, 4, 61.0, -1);              // Emi: 58 -> 61
  for (int32_t row = 2; row <= 9; ++row) xls.SetCellValue(row, 6, TCellValue(u"Reply " + U16(std::to_string(row))), -1);
  xls.Save(folder.File("class2.xlsx"));
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  EXPECT_EQ(FormulaNumber(xls, 1, 11, 4), 133);  // SUMIFS 1A Math: 72 + 61
  EXPECT_EQ(FormulaNumber(xls, 1, 12, 4), 3);    // COUNTIFS 1B above 70
  EXPECT_EQ(FormulaNumber(xls, 1, 13, 4), 83.25);
  EXPECT_EQ(FormulaNumber(xls, 1, 15, 4), 74.5);  // MEDIAN
  EXPECT_EQ(FormulaNumber(xls, 1, 16, 4), 466);
  EXPECT_EQ(FormulaNumber(xls, 1, 17, 4), 607);
  EXPECT_EQ(FormulaNumber(xls, 1, 18, 4), 6);
  EXPECT_EQ(FormulaNumber(xls, 1, 19, 4), 256);  // DSUM 1B above 65
  EXPECT_EQ(FormulaNumber(xls, 1, 6, 5), 8);     // Emi stays last

  const std::string workbookPart = ZipMember(folder.Path / "class2.xlsx", "xl/workbook.xml");
  ASSERT_NE(workbookPart.find("<calcPr"), std::string::npos) << workbookPart;
  EXPECT_EQ(workbookPart.find("fullCalcOnLoad"), std::string::npos) << workbookPart;

  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "class2.xlsx");
  std::string out;
  if (!::testing_support::PythonHasModule(kPython, "uno") ||
      !::testing_support::PythonHasModule(kPython, "openpyxl") || access("/usr/bin/soffice", X_OK) != 0)
    GTEST_SKIP() << "LibreOffice with python3-uno missing";
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_recalc", bytes, out));
  EXPECT_NE(out.find("checked 17"), std::string::npos) << out;
  EXPECT_EQ(out.find("mismatch"), std::string::npos) << out;
}

} }  // namespace
}  // namespace dedodiv::api_test
