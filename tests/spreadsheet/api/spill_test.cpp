// An array result that spills from its cell: a cell in the way that holds
// something makes the formula #SPILL!, and the cell in the way keeps what it
// holds. Formulas entered in one cell through the API spill; so do the
// dynamic arrays of a file (array formulas with cell metadata, written by
// xlsxwriter in tests/fixtures/functions/make_spill_workbook.py); a legacy
// array formula is cut to its cells as before.

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// The result of a formula cell as text: an error text, a whole number,
// TRUE/FALSE.
std::string Result(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue cell = xls.GetCellValue(sheet, row, col, xf);
  if (!cell.IsFormula()) return "(no formula)";
  const TSingleFormulaValue v = cell.AsFormula().FormulaResult();
  if (v.IsError()) return platform::Utf16ToUtf8(TFormulaMessages::ErrString(v.AsError()));
  if (v.IsBoolean()) return v.AsBoolean() ? "TRUE" : "FALSE";
  if (v.IsNumber()) return std::to_string(static_cast<long long>(v.AsNumber()));  // whole numbers here
  return "(other)";
}

TEST(Spill, AFormulaEnteredInOneCellSpillsOnlyOverCellsThatHoldNothing) {
  struct TCase {
    const char16_t* Formula;
    int32_t InTheWayRow, InTheWayCol;  // 1-based; 0 for none
    TCellValue InTheWay;
    const char* Expected;
  };
  // The formula stands in B2.
  const TCase cases[] = {
      {u"=SEQUENCE(3)", 0, 0, TCellValue(), "1"},
      {u"=SEQUENCE(3)", 4, 2, TCellValue(7.0), "#SPILL!"},
      {u"=SEQUENCE(1,3)", 2, 4, TCellValue(UString(u"x")), "#SPILL!"},
      {u"=SEQUENCE(2,2)", 3, 3, TCellValue(true), "#SPILL!"},
      {u"=SEQUENCE(3)", 3, 2, Formula(u"=\"\""), "#SPILL!"},
      {u"=SEQUENCE(3)", 3, 2, TCellValue(TZozFormulaErrorValue::ErrNA), "#SPILL!"},
      // Next to the result, not in its way.
      {u"=SEQUENCE(3)", 5, 2, TCellValue(7.0), "1"},
      {u"=SEQUENCE(3)", 2, 3, TCellValue(7.0), "1"},
      // A result of one cell spills nowhere; neither does a value.
      {u"=SUM(SEQUENCE(3))", 3, 2, TCellValue(7.0), "6"},
      {u"=SEQUENCE(1)", 3, 2, TCellValue(7.0), "1"},
      {u"=B3*2", 3, 2, TCellValue(7.0), "14"},
      {u"={1,2}", 2, 3, TCellValue(7.0), "#SPILL!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.Formula) + " in the way at R" + std::to_string(c.InTheWayRow) + "C" +
                 std::to_string(c.InTheWayCol));
    DAziZada xls;
    xls.NewFile(1);
    if (c.InTheWayRow > 0) xls.SetCellValue(1, c.InTheWayRow, c.InTheWayCol, c.InTheWay, -1);
    xls.SetCellValue(1, 2, 2, Formula(c.Formula), -1);
    xls.Recalc(true);
    EXPECT_EQ(Result(xls, 1, 2, 2), c.Expected);
    if (c.InTheWayRow > 0) {
      int32_t xf = -1;
      EXPECT_EQ(xls.GetCellValue(1, c.InTheWayRow, c.InTheWayCol, xf), c.InTheWay) << "the cell in the way changed";
    }
  }
}

TEST(Spill, AFormatAloneIsNotInTheWayAndClearingTheCellLetsTheResultThrough) {
  DAziZada xls;
  xls.NewFile(1);
  TZozFormat percent = xls.GetFormat(0);
  percent.Format = u"0%";
  xls.SetCellFormat(3, 1, xls.AddFormat(percent));
  xls.SetCellValue(1, 1, 1, Formula(u"=SEQUENCE(3)"), -1);
  xls.Recalc(true);
  EXPECT_EQ(Result(xls, 1, 1, 1), "1");
  xls.SetCellValue(1, 2, 1, TCellValue(5.0), -1);
  xls.SetCellValue(1, 1, 3, Formula(u"=ERROR.TYPE(A1)"), -1);
  xls.Recalc(true);
  EXPECT_EQ(Result(xls, 1, 1, 1), "#SPILL!");
  EXPECT_EQ(Result(xls, 1, 1, 3), "10");  // formulas reading the cell see the error
  xls.SetCellValue(1, 2, 1, TCellValue(), -1);
  xls.Recalc(true);
  EXPECT_EQ(Result(xls, 1, 1, 1), "1");
}

TEST(Spill, DynamicArraysOfAFileSpillAndLegacyArrayFormulasAreCut) {
  DAziZada xls;
  xls.Open(U16(Fixture("functions/spill_xlsxwriter.xlsx")));
  xls.Recalc(true);
  struct TCase {
    int32_t Row, Col;
    const char* Expected;
  };
  const TCase cases[] = {
      {1, 1, "#SPILL!"}, {2, 1, "(no formula)"},                     // A1:A1 blocked by A2
      {1, 2, "#SPILL!"},                                             // B1:B2 blocked by B3
      {1, 3, "1"},       {2, 3, "2"},           {3, 3, "3"},         // C1:C3 fits
      {1, 4, "1"},                                                   // D1 with nothing in the way
      {1, 5, "1"},                                                   // a legacy array formula
  };
  for (const TCase& c : cases) EXPECT_EQ(Result(xls, 1, c.Row, c.Col), c.Expected) << c.Row << "," << c.Col;
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 2, 1, xf), TCellValue(5.0));
  EXPECT_EQ(xls.GetCellValue(1, 3, 2, xf).ToString(), u"x");
  // The copy keeps the formulas as dynamic arrays, the error written as the
  // format's #VALUE!.
  TTempFolder folder;
  xls.Save(folder.File("spill.xlsx"));
  const std::string sheet = ZipMember(folder.Path / "spill.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<c r=\"A1\" cm=\"1\" t=\"e\"><f t=\"array\" ref=\"A1\">_xlfn.SEQUENCE(3)</f><v>#VALUE!</v>"),
            std::string::npos)
      << sheet;
}

} }  // namespace
}  // namespace dedodiv
