// An array result that spills from its cell: a cell in the way that holds
// something makes the formula #SPILL!, and the cell in the way keeps what it
// holds. Formulas entered in one cell through the API spill; so do the
// dynamic arrays of a file (array formulas with cell metadata, written by
// xlsxwriter in tests/fixtures/functions/make_spill_workbook.py); a legacy
// array formula is cut to its cells as before. A text or formula entered
// over a dynamic array's own cells, in the file or through the API, stays,
// and the array spills nowhere.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/messages.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// The result of a formula cell as text: an error text, a whole number,
// TRUE/FALSE, a text.
std::string Result(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue cell = xls.GetCellValue(sheet, row, col, xf);
  if (!cell.IsFormula()) return "(no formula)";
  const TSingleFormulaValue v = cell.AsFormula().FormulaResult();
  if (v.IsError()) return platform::Utf16ToUtf8(TFormulaMessages::ErrString(v.AsError()));
  if (v.IsBoolean()) return v.AsBoolean() ? "TRUE" : "FALSE";
  if (v.IsNumber()) return std::to_string(static_cast<long long>(v.AsNumber()));  // whole numbers here
  if (v.IsString()) return platform::Utf16ToUtf8(v.AsString());
  return "(other)";
}

// A cell as the tests below compare it: the result of a formula with its
// text ("=UPPER(F1:F3) -> A"), a text in quotes, "" for an empty cell.
std::string Shown(DAziZada& xls, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue cell = xls.GetCellValue(1, row, col, xf);
  if (cell.IsFormula()) return platform::Utf16ToUtf8(cell.AsFormula().Text()) + " -> " + Result(xls, 1, row, col);
  if (cell.IsEmpty()) return "";
  return "'" + platform::Utf16ToUtf8(cell.ToString().Value()) + "'";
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

TEST(Spill, WhatWasEnteredOverADynamicArrayStaysAndTheArraySpillsNowhere) {
  // The fixture's dynamic arrays, the cells entered over their stored ranges
  // and the texts one of them spilled, as the file and the copies show them.
  struct TCase {
    const char* Cell;
    int32_t Row, Col;
    const char* Expected;
  };
  const TCase cases[] = {
      {"A1", 1, 1, "{=SEQUENCE(3)} -> #SPILL!"},  {"A2", 2, 1, "'typed'"},    {"A3", 3, 1, ""},
      {"B1", 1, 2, "{=SEQUENCE(3)} -> #SPILL!"},  {"B2", 2, 2, ""},           {"B3", 3, 2, "=\"y\" -> y"},
      {"C1", 1, 3, "{=UPPER(F1:F3)} -> A"},       {"C2", 2, 3, "{=UPPER(F1:F3)} -> B"},
      {"C3", 3, 3, "{=UPPER(F1:F3)} -> C"},       {"D1", 1, 4, "{=SEQUENCE(2,2)} -> #SPILL!"},
      {"D2", 2, 4, "'inline'"},                   {"E1", 1, 5, ""},           {"E2", 2, 5, ""},
  };
  auto check = [&](DAziZada& xls, const char* where) {
    for (const TCase& c : cases) {
      std::string shown = Shown(xls, c.Row, c.Col);
      // An .xls file holds the newer functions under their prefixed names.
      if (const size_t at = shown.find("_xlfn."); at != std::string::npos) shown.erase(at, 6);
      EXPECT_EQ(shown, c.Expected) << c.Cell << ", " << where;
    }
  };
  DAziZada xls;
  xls.Open(U16(Fixture("functions/spill_over_entries_xlsxwriter.xlsx")));
  check(xls, "as read");
  xls.Recalc(true);
  check(xls, "recalculated");

  TTempFolder folder;
  xls.Save(folder.File("entries.xlsx"));
  xls.Save(folder.File("entries.xls"));
  // The .xlsx copy holds #SPILL! as #VALUE!, as the format has it, and
  // shows it again once calculated; the .xls copy holds the error itself.
  DAziZada xlsxCopy;
  xlsxCopy.Open(folder.File("entries.xlsx"));
  EXPECT_EQ(Shown(xlsxCopy, 1, 1), "{=SEQUENCE(3)} -> #VALUE!");
  xlsxCopy.Recalc(true);
  check(xlsxCopy, "the .xlsx copy");
  DAziZada xlsCopy;
  xlsCopy.Open(folder.File("entries.xls"));
  check(xlsCopy, "the .xls copy");
  const std::string sheet = ZipMember(folder.Path / "entries.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<f t=\"array\" ref=\"A1\">"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<f t=\"array\" ref=\"D1\">"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<f t=\"array\" ref=\"C1:C3\">"), std::string::npos) << sheet;

  // openpyxl reads in the copy what was entered, the arrays cut to their
  // anchors and the spilled texts as the anchor's results.
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_array_formulas",
                                               ReadBytes(folder.Path / "entries.xlsx"), out));
  const std::vector<std::string> lines = SplitLines(out);
  const std::set<std::string> got(lines.begin(), lines.end());
  for (const char* line : {"array|Spill!A1|A1|=_xlfn.SEQUENCE(3)", "array|Spill!B1|B1|=_xlfn.SEQUENCE(3)",
                           "array|Spill!C1|C1:C3|=UPPER(F1:F3)", "array|Spill!D1|D1|=_xlfn.SEQUENCE(2,2)",
                           "Spill!A2|\"typed\"", "Spill!B3|\"y\"", "Spill!C2|\"B\"", "Spill!D2|\"inline\""})
    EXPECT_EQ(got.count(line), 1u) << line << "\n" << out;
  for (const char* cell : {"A3", "B2", "E1", "E2"})
    for (const std::string& line : lines) EXPECT_NE(line.rfind(std::string("Spill!") + cell + "|", 0), 0u) << line;
}

TEST(Spill, AValueEnteredOverADynamicArrayStaysUntilItIsCleared) {
  DAziZada xls;
  xls.Open(U16(Fixture("functions/spill_over_entries_xlsxwriter.xlsx")));
  xls.SetCellValue(1, 2, 3, TCellValue(UString(u"mine")), -1);
  EXPECT_EQ(Shown(xls, 1, 3), "{=UPPER(F1:F3)} -> #SPILL!");
  EXPECT_EQ(Shown(xls, 2, 3), "'mine'");
  EXPECT_EQ(Shown(xls, 3, 3), "");
  xls.Recalc(true);
  EXPECT_EQ(Shown(xls, 1, 3), "{=UPPER(F1:F3)} -> #SPILL!");
  // With the cell cleared the formula shows its first value again.
  xls.SetCellValue(1, 2, 3, TCellValue(), -1);
  xls.Recalc(true);
  EXPECT_EQ(Shown(xls, 1, 3), "{=UPPER(F1:F3)} -> A");

  // A cell copied over the array's cells blocks it as well.
  DAziZada other;
  other.Open(U16(Fixture("functions/spill_over_entries_xlsxwriter.xlsx")));
  other.CopyCell(&xls, 1, 1, 2, 1, 3, 3, TRangeCopyMode::All);  // "typed" onto C3
  other.Recalc(true);
  EXPECT_EQ(Shown(other, 1, 3), "{=UPPER(F1:F3)} -> #SPILL!");
  EXPECT_EQ(Shown(other, 3, 3), "'typed'");
}

} }  // namespace
}  // namespace dedodiv
