// A class's statistics and engineering sheet written by LibreOffice
// (NORMDIST, NORMINV, BINOMDIST, POISSON, CONFIDENCE, SLOPE, RSQ, CONVERT,
// DEC2BIN, HEX2DEC, GCD, MROUND; tests/fixtures/functions/
// make_statistics_sheet.py): a corrected score moves the curve, the fit and
// the interval, a reply is written beside every student, and the copy asks
// for no recalculation because the library calculated every formula;
// LibreOffice recalculating the copy finds the results the library stored.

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

TEST(StatisticsSheetWorkbook, DistributionsFitsAndConversionsAreCalculatedBeforeTheCopyIsSaved) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("functions/statistics_libreoffice.xlsx")));
  EXPECT_EQ(xls.RecalcAndVerify()->Count(), 0);
  xls.SetCellValue(3, 2, 88.0, -1);  // Ben: 85 -> 88
  for (int32_t row = 2; row <= 7; ++row)
    xls.SetCellValue(row, 12, TCellValue(u"Reply " + U16(std::to_string(row))), -1);
  xls.Save(folder.File("statistics2.xlsx"));
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  int32_t xf = -1;
  const auto text = [&](int32_t row, int32_t col) {
    return xls.GetCellValue(1, row, col, xf).AsFormula().FormulaResult().AsString();
  };
  EXPECT_EQ(FormulaNumber(xls, 1, 2, 8), 0.24609375);  // BINOMDIST(5,10,0.5,FALSE)
  EXPECT_EQ(FormulaNumber(xls, 1, 2, 10), 20);         // 68 F in C
  EXPECT_EQ(text(2, 11), u"0000100011");
  EXPECT_EQ(FormulaNumber(xls, 1, 6, 13), -1);
  EXPECT_EQ(FormulaNumber(xls, 1, 3, 14), 90);  // MROUND(88,5)
  EXPECT_EQ(FormulaNumber(xls, 1, 14, 2), 1422);
  EXPECT_NEAR(FormulaNumber(xls, 1, 12, 2), 53.108352, 1e-12);
  const double slope = FormulaNumber(xls, 1, 9, 2);
  EXPECT_GT(slope, 4.54666666666667);  // Ben's higher score steepens the fit

  const std::string workbookPart = ZipMember(folder.Path / "statistics2.xlsx", "xl/workbook.xml");
  ASSERT_NE(workbookPart.find("<calcPr"), std::string::npos) << workbookPart;
  EXPECT_EQ(workbookPart.find("fullCalcOnLoad"), std::string::npos) << workbookPart;

  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "statistics2.xlsx");
  std::string out;
  if (!::testing_support::PythonHasModule(kPython, "uno") ||
      !::testing_support::PythonHasModule(kPython, "openpyxl") || access("/usr/bin/soffice", X_OK) != 0)
    GTEST_SKIP() << "LibreOffice with python3-uno missing";
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_recalc", bytes, out));
  EXPECT_NE(out.find("checked 54"), std::string::npos) << out;
  EXPECT_EQ(out.find("mismatch"), std::string::npos) << out;
}

} }  // namespace
}  // namespace dedodiv::api_test
