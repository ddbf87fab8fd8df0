// A school budget and timetable written by LibreOffice (PMT, NPV, IRR, XIRR,
// SLN, EDATE, EOMONTH, YEARFRAC, NETWORKDAYS, WORKDAY.INTL; tests/fixtures/
// functions/make_budget_libreoffice.py): a new rate moves the budget, a
// reply is written beside every lesson block, the copy asks for no
// recalculation, and LibreOffice recalculating the copy finds the results
// the library stored.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "support/peer_script.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv::api_test {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* kPython = "/usr/bin/python3";

TEST(BudgetTimetableWorkbook, LoanCashFlowAndWorkingDayFunctionsAreCalculatedBeforeTheCopyIsSaved) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("functions/budget_libreoffice.xlsx")));
  EXPECT_EQ(xls.RecalcAndVerify()->Count(), 0);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 2, 0.05, -1);  // the rate: 6% -> 5%
  xls.Set_ActiveSheet(2);
  for (int32_t row = 2; row <= 6; ++row) xls.SetCellValue(row, 8, TCellValue(u"Reply " + U16(std::to_string(row))), -1);
  xls.Save(folder.File("budget2.xlsx"));
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  EXPECT_NEAR(FormulaNumber(xls, 1, 7, 2), -359.6507652559868, 1e-9);  // PMT at 5%
  EXPECT_NEAR(FormulaNumber(xls, 1, 10, 2), 0.239762282228675, 1e-9);  // XIRR keeps its dates
  EXPECT_EQ(FormulaNumber(xls, 2, 2, 4), 45337);                     // EDATE(2024-01-15, 1)
  EXPECT_EQ(FormulaNumber(xls, 2, 2, 7), 40);                        // NETWORKDAYS
  EXPECT_EQ(FormulaNumber(xls, 2, 2, 9), 45372);                     // WORKDAY.INTL: 2024-03-21

  const std::string workbookPart = ZipMember(folder.Path / "budget2.xlsx", "xl/workbook.xml");
  ASSERT_NE(workbookPart.find("<calcPr"), std::string::npos) << workbookPart;
  EXPECT_EQ(workbookPart.find("fullCalcOnLoad"), std::string::npos) << workbookPart;

  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "budget2.xlsx");
  std::string out;
  if (!::testing_support::PythonHasModule(kPython, "uno") ||
      !::testing_support::PythonHasModule(kPython, "openpyxl") || access("/usr/bin/soffice", X_OK) != 0)
    GTEST_SKIP() << "LibreOffice with python3-uno missing";
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_recalc", bytes, out));
  EXPECT_NE(out.find("checked 30"), std::string::npos) << out;
  // Two differences are LibreOffice's: its solver runs IRR and XIRR to full
  // precision where ours stops at the usual tolerance (the results agree to
  // 1e-9), and it does not read the prefixed name "_xlfn.WORKDAY.INTL" that
  // the format asks for (it writes the name bare).
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("mismatch", 0) != 0) continue;
    if (line.rfind("mismatch Timetable!I", 0) == 0) {
      EXPECT_NE(line.find("libreoffice='#error'"), std::string::npos) << line;
      continue;
    }
    const bool rate = line.rfind("mismatch Budget!B9 ", 0) == 0 || line.rfind("mismatch Budget!B10 ", 0) == 0;
    ASSERT_TRUE(rate) << line;
    const double cached = std::stod(line.substr(line.find("cached=") + 7));
    const double theirs = std::stod(line.substr(line.find("libreoffice=") + 12));
    EXPECT_NEAR(cached, theirs, 1e-9 * std::fabs(theirs)) << line;
  }
}

} }  // namespace
}  // namespace dedodiv::api_test
