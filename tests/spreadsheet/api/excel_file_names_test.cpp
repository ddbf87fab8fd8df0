// Defined names through the workbook object: added, redefined, read by
// position, text and sheet, checked, evaluated by the formulas that use them,
// deleted (a name in use only loses its definition), and saved so that
// another program reads the same names.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/formula/named_range.h"
#include "support/peer_script.h"
#include "spreadsheet/api/edit_differential.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::u16string FormulaText(DAziZada& xls, int32_t row, int32_t col) {
  return api_test::FormulaText(xls, xls.Get_ActiveSheet(), row, col);
}

TSingleFormulaValue FormulaResult(DAziZada& xls, int32_t row, int32_t col) {
  int32_t xf = -1;
  return xls.GetCellValue(row, col, xf).AsFormula().FormulaResult();
}

// A name of the workbook (nameSheet 0) or of a sheet, for a range of one sheet.
TXlsNamedRange Range(const std::u16string& name, int32_t nameSheet, int32_t sheet, int32_t top, int32_t left,
                     int32_t bottom, int32_t right) {
  return TXlsNamedRange::Create(name, nameSheet, sheet, top, left, bottom, right, 0, u"");
}

TXlsNamedRange WithFormula(const std::u16string& name, int32_t nameSheet, const std::u16string& formula) {
  return TXlsNamedRange::Create(name, nameSheet, 0, formula);
}

TEST(ExcelFileNames, NamesAreAddedRedefinedAndFoundByTextAndSheet) {
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.Get_NamedRangeCount(); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { xls.SetNamedRange(Range(u"Total", 0, 1, 1, 1, 2, 2)); }), "There is no open file.");
  xls.NewFile(2);
  xls.Recalc(true);
  EXPECT_EQ(xls.SetNamedRange(Range(u"Total", 0, 1, 1, 1, 2, 2)), 1);
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  const TXlsNamedRange total = xls.GetNamedRange(1);
  EXPECT_EQ(total.Name, u"Total");
  EXPECT_EQ(total.NameSheetIndex, 0);
  EXPECT_EQ(total.SheetIndex, 1);
  EXPECT_EQ(std::vector<int32_t>({total.Top, total.Left, total.Bottom, total.Right}),
            std::vector<int32_t>({1, 1, 2, 2}));
  EXPECT_EQ(total.RangeFormula, u"Sheet1!$A$1:$B$2");

  // The same text and local sheet again: the same place, a new definition
  // (a range formula wins over the bounds given beside it).
  TXlsNamedRange again = Range(u"TOTAL", 0, 1, 5, 5, 5, 5);
  again.RangeFormula = u"Sheet2!$C$3";
  EXPECT_EQ(xls.SetNamedRange(again), 1);
  EXPECT_EQ(xls.Get_NamedRangeCount(), 1);
  EXPECT_EQ(xls.GetNamedRange(1).RangeFormula, u"Sheet2!$C$3");
  EXPECT_EQ(xls.GetNamedRange(1).SheetIndex, 2);
  EXPECT_EQ(xls.GetNamedRange(1).Top, 3);

  // A name of the same text local to sheet 2, on sheet 1.
  EXPECT_EQ(xls.SetNamedRange(Range(u"Total", 2, 1, 4, 1, 4, 1)), 2);
  EXPECT_EQ(xls.FindNamedRange(u"total", 0), 1);
  EXPECT_EQ(xls.FindNamedRange(u"Total", 2), 2);
  EXPECT_EQ(xls.GetNamedRange(u"Total", 0).RangeFormula, u"Sheet2!$C$3");
  EXPECT_EQ(xls.GetNamedRange(u"Total", 1).RangeFormula, u"Sheet1!$A$4");
  EXPECT_EQ(xls.GetNamedRange(u"Total", 1).NameSheetIndex, 2);
  EXPECT_EQ(xls.GetNamedRange(u"Total", 0, 2).RangeFormula, u"Sheet1!$A$4");
  EXPECT_TRUE(xls.GetNamedRange(u"Total", 2, 2).IsNull());
  EXPECT_TRUE(xls.GetNamedRange(u"Missing", 0).IsNull());
  EXPECT_EQ(xls.FindNamedRange(u"Missing", 0), -1);

  // Without a workbook-wide name, the one local to the lowest sheet.
  xls.SetNamedRange(Range(u"Local", 2, 2, 1, 1, 1, 1));
  xls.SetNamedRange(Range(u"Local", 1, 1, 9, 9, 9, 9));
  EXPECT_EQ(xls.GetNamedRange(u"Local", 0).NameSheetIndex, 1);
  EXPECT_EQ(xls.FindNamedRange(u"Local", 0), -1);

  // Redefining by position; the text of another name at another place is refused.
  xls.SetNamedRange(2, WithFormula(u"Total", 2, u"Sheet1!$B$1:$B$9"));
  EXPECT_EQ(xls.GetNamedRange(2).RangeFormula, u"Sheet1!$B$1:$B$9");
  EXPECT_EQ(MessageOf([&] { xls.SetNamedRange(2, WithFormula(u"Local", 2, u"1")); }),
            "The name \"Local\" already exists in the file at index \"3\" and you are trying to define it again at "
            "index \"2\".");
  EXPECT_EQ(MessageOf([&] { xls.SetNamedRange(9, WithFormula(u"Other", 0, u"1")); }),
            "The index \"8\" of the property \"Index\" is not in the range 0-3");
  EXPECT_EQ(MessageOf([&] { xls.GetNamedRange(5); }),
            "Invalid value for parameter \"NamedRangeIndex\": 5 is not on the range 1 - 4");
  EXPECT_EQ(xls.Get_NamedRangeCount(), 4);
}

TEST(ExcelFileNames, InvalidNamesAndPlacesAreRefusedBeforeAnythingChanges) {
  DAziZada xls;
  xls.NewFile(1);
  // The name list's own rule: at most 254 characters.
  const std::u16string longest(254, u'n');
  struct TCase {
    std::u16string Name;
    bool Valid;
  };
  const std::vector<TCase> cases = {
      {longest, true},      {longest + u"n", false}, {u"A1", false},        {u"R1C1", false},
      {u"r", false},        {u"True", false},        {u"1abc", false},      {u"my name", false},
      {u"", false},         {u"_data", true},        {u"Total.2024", true}, {u"Sales?", true},
      {u"\\back", true},    {u"a-b", false},         {u"XFD1048576", false}, {u"XFE1", true},
  };
  for (const TCase& c : cases) {
    const std::string message = MessageOf([&] { xls.SetNamedRange(WithFormula(c.Name, 0, u"Sheet1!$A$1")); });
    if (c.Valid) {
      EXPECT_EQ(message, "") << std::string(c.Name.begin(), c.Name.end());
    } else {
      EXPECT_EQ(message, "The name \"" + std::string(c.Name.begin(), c.Name.end()) +
                             "\" is not valid for a named range. It should have no more than 255 characters, must no "
                             "start with a number, and must not contain special characters.");
    }
  }
  const int32_t count = xls.Get_NamedRangeCount();
  EXPECT_EQ(count, 6);
  // A sheet the workbook does not have, and bounds outside the sheet.
  EXPECT_NE(MessageOf([&] { xls.SetNamedRange(Range(u"Away", 2, 1, 1, 1, 1, 1)); }).find("SheetIndex"),
            std::string::npos);
  EXPECT_NE(MessageOf([&] { xls.SetNamedRange(Range(u"Away", 0, 3, 1, 1, 1, 1)); }).find("SheetIndex"),
            std::string::npos);
  EXPECT_EQ(MessageOf([&] { xls.SetNamedRange(Range(u"Away", 0, 1, 1, 1, 1048577, 1)); }),
            "Invalid row index: \"1048577\"");
  EXPECT_EQ(xls.Get_NamedRangeCount(), count);
  // A blank range formula is an empty definition.
  TXlsNamedRange blank = Range(u"Empty", 0, 0, 0, 0, 0, 0);
  blank.RangeFormula = u" ";
  const int32_t at = xls.SetNamedRange(blank);
  EXPECT_EQ(xls.GetNamedRange(at).RangeFormula, u"");
  EXPECT_EQ(xls.GetNamedRange(at).SheetIndex, 0);
}

TEST(ExcelFileNames, FormulasEvaluateNamesAndKeepThemWhenTheyAreDeleted) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, 20.0, -1);
  xls.SetCellValue(2, 1, 22.0, -1);
  xls.SetNamedRange(Range(u"First", 0, 1, 1, 1, 1, 1));
  xls.SetNamedRange(Range(u"Unused", 0, 1, 5, 5, 5, 5));
  xls.SetNamedRange(Range(u"Second", 0, 1, 2, 1, 2, 1));
  xls.SetCellValue(1, 3, Formula(u"=First+Second"), -1);
  xls.Recalc(false);
  EXPECT_EQ(FormulaResult(xls, 1, 3).AsNumber(), 42);
  EXPECT_EQ(xls.GetUsedNamedRanges(), (std::vector<bool>{true, false, true}));

  // A changed definition is what the next calculation reads.
  xls.SetNamedRange(WithFormula(u"Second", 0, u"Sheet1!$A$1*2"));
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  xls.Recalc(false);
  EXPECT_EQ(FormulaResult(xls, 1, 3).AsNumber(), 60);

  // An unused name goes, and the formula still reads the names after it.
  xls.DeleteNamedRange(2);
  EXPECT_EQ(xls.Get_NamedRangeCount(), 2);
  EXPECT_EQ(xls.GetNamedRange(2).Name, u"Second");
  EXPECT_EQ(FormulaText(xls, 1, 3), u"=First+Second");
  xls.Recalc(true);
  EXPECT_EQ(FormulaResult(xls, 1, 3).AsNumber(), 60);

  // A name in use stays in its place without definition.
  xls.DeleteNamedRange(1);
  EXPECT_EQ(xls.Get_NamedRangeCount(), 2);
  EXPECT_EQ(xls.GetNamedRange(1).Name, u"First");
  EXPECT_EQ(xls.GetNamedRange(1).RangeFormula, u"");
  EXPECT_EQ(xls.GetNamedRange(1).SheetIndex, 0);
  EXPECT_EQ(FormulaText(xls, 1, 3), u"=First+Second");
  EXPECT_EQ(MessageOf([&] { xls.DeleteNamedRange(3); }),
            "The index \"2\" of the property \"Index\" is not in the range 0-1");

  // What the formula engine asks: a position outside the list is an error.
  std::u16string text;
  bool isAddin = true, error = false;
  EXPECT_EQ(xls.GetNamedRangeData(3, text, isAddin, error), nullptr);
  EXPECT_TRUE(error);
  EXPECT_NE(xls.GetNamedRangeData(2, text, isAddin, error), nullptr);
  EXPECT_FALSE(error);
  EXPECT_FALSE(isAddin);
  EXPECT_EQ(text, u"");
  TCalcState state;
  const TFormulaValue second = xls.EvaluateNamedRange(2, 1, TErr2Aggregate::Instance(), state, TCalcStack());
  ASSERT_TRUE(second.IsNumber());
  EXPECT_EQ(second.AsNumber(), 40);
  for (int32_t index : {0, 1, 3}) {
    const TFormulaValue none = xls.EvaluateNamedRange(index, 1, TErr2Aggregate::Instance(), state, TCalcStack());
    ASSERT_TRUE(none.IsError()) << index;
    EXPECT_EQ(none.AsError(), TZozFormulaErrorValue::ErrNA) << index;
  }
}

TEST(ExcelFileNames, SavedNamesAreWhatAnotherProgramReads) {
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no openpyxl";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(2);
  xls.SetNamedRange(Range(u"Scores", 0, 2, 1, 1, 10, 3));
  xls.SetNamedRange(WithFormula(u"Rate", 1, u"0.25"));
  xls.SetNamedRange(Range(u"Gone", 0, 1, 1, 1, 1, 1));
  TXlsNamedRange hidden = Range(u"Secret", 2, 2, 7, 2, 7, 2);
  hidden.SetHidden(true);
  xls.SetNamedRange(hidden);
  xls.DeleteNamedRange(3);
  // The print area is a built-in name.
  xls.SetNamedRange(Range(std::u16string(1, char16_t(6)), 1, 1, 1, 1, 20, 4));
  xls.Save(folder.File("names.xlsx"));
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_defined_names",
                                               ReadBytes(folder.Path / "names.xlsx"), out));
  const std::vector<std::string> lines = SplitLines(out);
  for (const char* line : {"Scores|-1|False|0|Sheet2!$A$1:$C$10", "Rate|0|False|0|0.25",
                           "Secret|1|True|0|Sheet2!$B$7", "Sheet1|area=['$A$1:$D$20']|rows=None"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << out;
  EXPECT_EQ(out.find("Gone"), std::string::npos) << out;

  // Read back, the names are the same.
  DAziZada copy;
  copy.Open(folder.File("names.xlsx"));
  EXPECT_EQ(copy.GetNamedRange(u"Scores", 0).RangeFormula, u"Sheet2!$A$1:$C$10");
  EXPECT_EQ(copy.GetNamedRange(u"Rate", 0, 1).RangeFormula, u"0.25");
  EXPECT_TRUE(copy.GetNamedRange(u"Secret", 0, 2).Hidden());
}

// The corpus book of a sheet Uses whose formulas read names local to the
// sheet Defines (NR_To_A1, "Test A1") and a workbook name. A name local to
// another sheet is written with that sheet, as the program shows it: bare,
// a copy read it as the formula sheet's or the workbook's name (#NAME?, and
// a name of no definition more). A formula written into a sheet other than
// the active one is read on its own sheet.
TEST(ExcelFileNames, ANameLocalToAnotherSheetIsWrittenWithItsSheet) {
  DAziZada xls;
  xls.Open(U16(Fixture("../corpus/poi/56737.xls")));
  ASSERT_EQ(xls.GetSheetName(2), u"Defines");
  EXPECT_EQ(api_test::FormulaText(xls, 1, 2, 4), u"=Defines!NR_To_A1");
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 8, 1, Formula(u"=Defines!NR_To_A1&\"?\""), -1);
  xls.SetCellValue(2, 9, 1, Formula(u"=NR_To_A1&\"!\""), -1);
  EXPECT_EQ(api_test::FormulaText(xls, 1, 8, 1), u"=Defines!NR_To_A1&\"?\"");
  EXPECT_EQ(api_test::FormulaText(xls, 2, 9, 1), u"=NR_To_A1&\"!\"");
  xls.Recalc();
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(2, 9, 1, xf).AsFormula().FormulaResult().ToString(), u"Test A1!");
  const auto names = [](DAziZada& book) {
    std::vector<std::u16string> texts;
    for (int32_t i = 1; i <= book.NamedRangeCount(); ++i) {
      const TXlsNamedRange n = book.GetNamedRange(i);
      texts.push_back(n.Name + u"@" + std::u16string(1, char16_t(u'0' + n.NameSheetIndex)) + u"=" + n.RangeFormula);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  TTempFolder folder;
  for (const char* file : {"names.xlsx", "names.xls"}) {
    xls.Save(folder.File(file));
    DAziZada copy;
    copy.Open(folder.File(file));
    copy.Recalc();
    EXPECT_EQ(edit_test::FirstDifference(edit_test::Cells(xls, true), edit_test::Cells(copy, true)), "") << file;
    EXPECT_EQ(names(copy), names(xls)) << file;
  }
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) return;
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells",
                                               ReadBytes(folder.Path / "names.xlsx"), out));
  const std::vector<std::string> lines = SplitLines(out);
  for (const char* line : {"D2|f|=Defines!NR_To_A1", "A8|f|=Defines!NR_To_A1&\"?\"", "A9|f|=NR_To_A1&\"!\""})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << out;
}

} }  // namespace
}  // namespace dedodiv
