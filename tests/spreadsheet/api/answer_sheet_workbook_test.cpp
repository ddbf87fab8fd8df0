// A teacher's answer sheet written by LibreOffice (LEFT, FIND, SUBSTITUTE,
// LOWER, TRIM, ISBLANK, LEN, MID, ROW, DATE, YEAR, MONTH, DATEDIF;
// tests/fixtures/functions/make_answer_sheet.py) goes through the
// workbench's job: an answer is replaced, a reply is written beside every
// answer and the copy is saved. Every formula is calculated by the library,
// so the copy does not ask the reading program to recalculate, and
// LibreOffice recalculating the copy finds the results the library stored.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "support/peer_script.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv::api_test {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* kPython = "/usr/bin/python3";

TEST(AnswerSheetWorkbook, TextAndDateFormulasAreCalculatedBeforeTheCopyIsSaved) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("functions/answer_sheet_libreoffice.xlsx")));
  // Ben's answer is replaced: his first word, normalised answer, length and
  // middle change.
  xls.SetCellValue(3, 2, TCellValue(UString(u"Respiration releases energy")), -1);
  for (int32_t row = 2; row <= 6; ++row) xls.SetCellValue(row, 10, TCellValue(u"Reply " + U16(std::to_string(row))), -1);
  xls.Save(folder.File("answers2.xlsx"));
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  int32_t xf = -1;
  const auto text = [&](int32_t row, int32_t col) {
    return xls.GetCellValue(1, row, col, xf).AsFormula().FormulaResult().AsString();
  };
  EXPECT_EQ(text(3, 4), u"Respiration");
  EXPECT_EQ(text(3, 5), u"respiration releases energy");
  EXPECT_EQ(FormulaNumber(xls, 1, 3, 6), 27);
  EXPECT_EQ(text(3, 9), u"esp3");
  EXPECT_EQ(text(4, 6), u"missing");
  EXPECT_EQ(FormulaNumber(xls, 1, 2, 7), 3);
  EXPECT_EQ(FormulaNumber(xls, 1, 2, 8), 45383);
  // INDEX, OFFSET and INDIRECT reach the other rows.
  EXPECT_EQ(text(2, 11), u"Emi");
  EXPECT_EQ(FormulaNumber(xls, 1, 6, 12), 86);
  EXPECT_EQ(text(3, 13), u"Ben:27");
  EXPECT_EQ(text(3, 14), u"2024-03-09 3.86");

  const std::string workbookPart = ZipMember(folder.Path / "answers2.xlsx", "xl/workbook.xml");
  ASSERT_NE(workbookPart.find("<calcPr"), std::string::npos) << workbookPart;
  EXPECT_EQ(workbookPart.find("fullCalcOnLoad"), std::string::npos) << workbookPart;

  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "answers2.xlsx");
  std::string out;
  if (!::testing_support::PythonHasModule(kPython, "uno") ||
      !::testing_support::PythonHasModule(kPython, "openpyxl") || access("/usr/bin/soffice", X_OK) != 0)
    GTEST_SKIP() << "LibreOffice with python3-uno missing";
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_recalc", bytes, out));
  EXPECT_NE(out.find("checked 50"), std::string::npos) << out;
  EXPECT_EQ(out.find("mismatch"), std::string::npos) << out;
}

} }  // namespace
}  // namespace dedodiv::api_test
