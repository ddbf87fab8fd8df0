// Sheets through the workbook object: copies and empty sheets inserted,
// sheets renamed, cleared and deleted with formulas that keep pointing at the
// right sheet, copies from another workbook that keep the references between
// the copied sheets (and leave nothing behind when they fail), page breaks
// and keep-together levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/rich_string.h"
#include "support/peer_script.h"
#include "spreadsheet/api/edit_differential.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<std::u16string> SheetNames(DAziZada& xls) {
  std::vector<std::u16string> names;
  for (int32_t i = 1; i <= xls.Get_SheetCount(); ++i) names.push_back(xls.GetSheetName(i));
  return names;
}

// Sheet1!B1 reads Sheet2!A1 (5); Sheet2!B1 reads its own A1.
void TwoLinkedSheets(DAziZada& xls) {
  xls.NewFile(2);
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, 5.0, -1);
  xls.SetCellValue(1, 2, Formula(u"=A1+1"), -1);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 2, Formula(u"=Sheet2!A1*2"), -1);
}

TEST(ExcelFileSheets, InsertedCopiedRenamedAndDeletedSheetsKeepFormulasPointingRight) {
  DAziZada xls;
  TwoLinkedSheets(xls);
  // Two empty sheets after the first.
  xls.InsertAndCopySheets(0, 2, 2);
  EXPECT_EQ(xls.Get_SheetCount(), 4);
  EXPECT_EQ(xls.GetSheetName(4), u"Sheet2");
  EXPECT_EQ(FormulaText(xls, 1, 1, 2), u"=Sheet2!A1*2");
  xls.Recalc(true);
  EXPECT_EQ(FormulaNumber(xls, 1, 1, 2), 10);

  // A copy of sheet 1 before it: the active index stays, so the copy is active.
  xls.InsertAndCopySheets(1, 1, 1);
  EXPECT_EQ(xls.Get_SheetCount(), 5);
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(xls.GetSheetName(2), u"Sheet1");
  EXPECT_EQ(FormulaText(xls, 1, 1, 2), u"=Sheet2!A1*2");
  EXPECT_TRUE(xls.Get_NeedsRecalc());

  // Renaming the sheet a formula reads renames it in the formula.
  xls.Set_ActiveSheet(5);
  xls.Set_SheetName(u"Scores");
  xls.SetCellValue(1, 1, 7.0, -1);
  xls.Recalc(false);
  EXPECT_EQ(FormulaText(xls, 1, 1, 2), u"=Scores!A1*2");
  EXPECT_EQ(FormulaText(xls, 2, 1, 2), u"=Scores!A1*2");
  EXPECT_EQ(FormulaNumber(xls, 1, 1, 2), 14);
  EXPECT_EQ(FormulaNumber(xls, 2, 1, 2), 14);
  EXPECT_EQ(FormulaNumber(xls, 5, 1, 2), 8);

  // Deleting sheets before the active one keeps the same sheet active.
  xls.DeleteSheet(3, 2);
  EXPECT_EQ(xls.Get_SheetCount(), 3);
  EXPECT_EQ(xls.Get_ActiveSheet(), 3);
  EXPECT_EQ(xls.Get_SheetName(), u"Scores");
  EXPECT_EQ(FormulaText(xls, 1, 1, 2), u"=Scores!A1*2");
  // Another program reads the same sheets and formulas from the saved file.
  if (::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) {
    TTempFolder folder;
    xls.Save(folder.File("sheets.xlsx"));
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells",
                                                 ReadBytes(folder.Path / "sheets.xlsx"), out));
    const std::vector<std::string> lines = SplitLines(out);
    for (const char* line : {"sheet=Sheet1|B1:B1", "sheet=Scores|A1:B1", "B1|f|=Scores!A1*2", "B1|f|=A1+1"})
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << out;
  }

  // Deleting the sheet a formula reads leaves #REF! behind.
  xls.DeleteSheet(3, 1);
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  xls.Recalc(true);
  EXPECT_EQ(FormulaText(xls, 1, 1, 2), u"=#REF!A1*2");
  int32_t xf = -1;
  const TSingleFormulaValue lost = xls.GetCellValue(1, 1, 2, xf).AsFormula().FormulaResult();
  ASSERT_TRUE(lost.IsError());
  EXPECT_EQ(lost.AsError(), TZozFormulaErrorValue::ErrRef);
}

// Formulas of one sheet that read another record which sheets they reach
// at the first change; sheets inserted or deleted since then move that
// sheet, and a column inserted there must still reach them, as it does in a
// copy of the book read from a file.
TEST(ExcelFileSheets, FormulasFollowAColumnInsertedOnTheSheetTheyReadAfterSheetsMoved) {
  struct TSheetSteps {
    const char* Name;
    std::function<void(DAziZada&)> Apply;
  };
  // Front, Data, Calc, Notes.
  const TSheetSteps steps[] = {
      {"Calc copied before Data, then the first Calc before Front",
       [](DAziZada& xls) {
         xls.InsertAndCopySheets(3, 2, 1);
         xls.InsertAndCopySheets(4, 1, 1);
       }},
      {"an empty sheet inserted before Data", [](DAziZada& xls) { xls.InsertAndCopySheets(0, 2, 1); }},
      {"Front deleted", [](DAziZada& xls) { xls.DeleteSheet(1, 1); }},
  };
  const auto insertColumnB = [](DAziZada& xls, int32_t dataSheet) {
    xls.Set_ActiveSheet(dataSheet);
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, TZozInsertMode::ShiftColRight,
                           TRangeCopyMode::None);
  };
  for (const TSheetSteps& step : steps) {
    DAziZada xls;
    xls.NewFile(4);
    const char16_t* names[] = {u"Front", u"Data", u"Calc", u"Notes"};
    for (int32_t sheet = 1; sheet <= 4; ++sheet) {
      xls.Set_ActiveSheet(sheet);
      xls.Set_SheetName(names[sheet - 1]);
    }
    for (int32_t row = 1; row <= 3; ++row)
      for (int32_t col = 1; col <= 3; ++col) xls.SetCellValue(2, row, col, double(10 * row + col), -1);
    xls.SetCellValue(3, 1, 1, Formula(u"=Data!B2"), -1);
    xls.SetCellValue(3, 2, 1, Formula(u"=SUM(Data!A1:C3)"), -1);
    xls.SetCellValue(3, 3, 1, Formula(u"=Data!$C$1+Notes!A1"), -1);
    // A first change of another sheet makes every formula record what it reaches.
    insertColumnB(xls, 4);
    step.Apply(xls);
    int32_t data = 1;
    while (xls.GetSheetName(data) != u"Data") ++data;
    TMemoryStream saved;
    xls.Save(saved, TFileFormats::Xlsx);
    saved.SetPosition(0);
    DAziZada copy;
    copy.Open(saved, TFileFormats::Xlsx);
    insertColumnB(xls, data);
    insertColumnB(copy, data);
    int32_t calcs = 0;
    for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
      if (FormulaText(xls, sheet, 2, 1) == u"(no formula)") continue;
      ++calcs;
      EXPECT_EQ(FormulaText(xls, sheet, 1, 1), u"=Data!C2") << step.Name << ", sheet " << sheet;
      EXPECT_EQ(FormulaText(xls, sheet, 2, 1), u"=SUM(Data!A1:D3)") << step.Name << ", sheet " << sheet;
      EXPECT_EQ(FormulaText(xls, sheet, 3, 1), u"=Data!$D$1+Notes!A1") << step.Name << ", sheet " << sheet;
    }
    EXPECT_GE(calcs, 1) << step.Name;
    EXPECT_EQ(edit_test::FirstDifference(edit_test::Cells(xls, false), edit_test::Cells(copy, false)), "")
        << step.Name;
  }
}

TEST(ExcelFileSheets, SheetCountsAreCheckedBeforeAnythingChanges) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_NE(MessageOf([&] { xls.InsertAndCopySheets(1, 1, 65531); }).find("SheetCount"), std::string::npos);
  EXPECT_NE(MessageOf([&] { xls.InsertAndCopySheets(2, 1, 1); }).find("SheetFrom"), std::string::npos);
  EXPECT_NE(MessageOf([&] { xls.InsertAndCopySheets(1, 3, 1); }).find("SheetDest"), std::string::npos);
  EXPECT_EQ(xls.Get_SheetCount(), 1);
  xls.InsertAndCopySheets(0, 2, 2);
  EXPECT_EQ(MessageOf([&] { xls.DeleteSheet(2, 5); }),
            "Trying to delete too many sheets. The file has 3 sheets, and you are trying to delete sheets from 2 to 6.");
  EXPECT_EQ(MessageOf([&] { xls.DeleteSheet(1, 3); }), "There are not visible sheets on the file");
  EXPECT_EQ(xls.Get_SheetCount(), 3);
  EXPECT_EQ(xls.GetSheetIndex(u"Missing", false), -1);
  EXPECT_EQ(MessageOf([&] { xls.GetSheetIndex(u"Missing", true); }), "Sheet does not exist: \"Missing\"");
}

TEST(ExcelFileSheets, SheetsCopiedFromAnotherWorkbookKeepTheirNamesAndLinks) {
  DAziZada source;
  TwoLinkedSheets(source);
  source.Set_ActiveSheet(2);
  DAziZada xls;
  xls.NewFile(1);
  xls.Set_SheetName(u"Main");
  xls.SetCellValue(1, 1, UString(u"mine"), -1);
  xls.InsertAndCopySheets({1, 2}, 2, &source);
  EXPECT_EQ(SheetNames(xls), (std::vector<std::u16string>{u"Main", u"Sheet1", u"Sheet2"}));
  EXPECT_EQ(source.Get_ActiveSheet(), 2);
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(FormulaText(xls, 2, 1, 2), u"=Sheet2!A1*2");
  // The copy reads the copied sheet, not the source's.
  xls.Set_ActiveSheet(3);
  xls.SetCellValue(1, 1, 50.0, -1);
  xls.Recalc(true);
  EXPECT_EQ(FormulaNumber(xls, 2, 1, 2), 100);
  EXPECT_EQ(FormulaNumber(xls, 3, 1, 2), 51);
  int32_t xf = -1;
  EXPECT_EQ(source.GetCellValue(2, 1, 1, xf).AsNumber(), 5);
}

TEST(ExcelFileSheets, CopiesOfOneSheetOfAnotherWorkbookTakeNewNames) {
  DAziZada source;
  TwoLinkedSheets(source);
  DAziZada xls;
  xls.NewFile(2);
  xls.InsertAndCopySheets(2, 1, 2, &source);
  EXPECT_EQ(xls.Get_SheetCount(), 4);
  EXPECT_EQ(SheetNames(xls)[2], u"Sheet1");
  EXPECT_EQ(SheetNames(xls)[3], u"Sheet2");
  EXPECT_EQ(FormulaText(xls, 1, 1, 2), u"=A1+1");
  EXPECT_EQ(FormulaText(xls, 2, 1, 2), u"=A1+1");
  xls.Recalc(true);
  EXPECT_EQ(FormulaNumber(xls, 2, 1, 2), 6);
}

// Format indexes of the other workbook name other formats here: a copied
// sheet's cells, rows and columns take equal formats of this workbook.
TEST(ExcelFileSheets, FormatsTravelWithASheetCopiedFromAnotherWorkbook) {
  TTempFolder folder;
  DAziZada source;
  source.NewFile(1);
  source.SetCellFromString(1, 1, TRichString(u"12%"));
  source.SetCellFromString(2, 1, TRichString(u"1E3"));
  int32_t percentXf = -1;
  source.GetCellValue(1, 1, 1, percentXf);
  source.SetColFormat(3, percentXf, false);
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellFromString(1, 1, TRichString(u"1E3"));  // this workbook's own formats come first
  xls.InsertAndCopySheets(1, 2, 1, &source);
  xls.Set_ActiveSheet(2);
  EXPECT_EQ(xls.GetStringFromCell(1, 1).Value(), u"12%");
  EXPECT_EQ(xls.GetStringFromCell(2, 1).Value(), u"1.00E+03");
  int32_t xf = -1;
  xls.GetCellValue(1, 1, xf);
  EXPECT_EQ(xls.GetColFormat(3), xf);
  xls.Save(folder.File("copied.xlsx"));
  DAziZada copy;
  copy.Open(folder.File("copied.xlsx"));
  copy.Set_ActiveSheet(2);
  EXPECT_EQ(copy.GetStringFromCell(1, 1).Value(), u"12%");
  EXPECT_EQ(copy.GetStringFromCell(2, 1).Value(), u"1.00E+03");
}

TEST(ExcelFileSheets, AFailedCopyFromAnotherWorkbookLeavesNoSheetBehind) {
  DAziZada source;
  TwoLinkedSheets(source);
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(2);
  xls.Set_SheetName(u"Data");
  xls.Set_ActiveSheet(1);
  // The second copied sheet cannot take its name here: both inserted
  // sheets go again, provisional names and all.
  xls.Set_SheetName(u"Sheet2");
  EXPECT_EQ(MessageOf([&] { xls.InsertAndCopySheets({1, 2}, 2, &source); }),
            "Sheet name already exists: \"Sheet2\"");
  EXPECT_EQ(SheetNames(xls), (std::vector<std::u16string>{u"Sheet2", u"Data"}));
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(MessageOf([&] { xls.InsertAndCopySheets({1}, 1, nullptr); }),
            "\"Workbook\" parameter cannot be null for this method.");
  EXPECT_EQ(MessageOf([&] { xls.InsertAndCopySheets({3}, 1, &source); }).find("SheetFrom") == std::string::npos,
            false);
}

TEST(ExcelFileSheets, ClearingASheetKeepsItsPlaceAndSettings) {
  DAziZada xls;
  TwoLinkedSheets(xls);
  xls.Set_ActiveSheet(2);
  xls.InsertHPageBreak(4, true);
  xls.ClearSheet();
  EXPECT_EQ(xls.Get_SheetCount(), 2);
  EXPECT_EQ(xls.Get_SheetName(), u"Sheet2");
  EXPECT_EQ(xls.RowCount(), 0);
  EXPECT_TRUE(xls.HasHPageBreak(4));
  xls.Recalc(true);
  EXPECT_EQ(FormulaNumber(xls, 1, 1, 2), 0);
}

TEST(ExcelFileSheets, PageBreaksAndKeepTogetherLevels) {
  DAziZada xls;
  xls.NewFile(1);
  xls.InsertHPageBreak(10, true);
  xls.InsertHPageBreak(10, true);
  xls.InsertVPageBreak(3, false);
  EXPECT_EQ(xls.Get_HPageBreakCount(), 1);
  EXPECT_TRUE(xls.HasHPageBreak(10));
  EXPECT_FALSE(xls.HasHPageBreak(11));
  EXPECT_TRUE(xls.HasVPageBreak(3));
  xls.DeleteHPageBreak(10);
  EXPECT_FALSE(xls.HasHPageBreak(10));
  xls.ClearPageBreaks();
  EXPECT_EQ(xls.Get_VPageBreakCount(), 0);

  EXPECT_NE(MessageOf([&] { xls.KeepRowsTogether(1, 5, -1, true); }).find("Level"), std::string::npos);
  EXPECT_FALSE(xls.HasKeepRowsTogether());
  xls.KeepRowsTogether(2, 4, 3, true);
  xls.KeepColsTogether(2, 2, 1, true);
  EXPECT_EQ(xls.GetKeepRowsTogether(3), 3);
  EXPECT_EQ(xls.GetKeepRowsTogether(5), 0);
  EXPECT_EQ(xls.GetKeepColsTogether(2), 1);
  EXPECT_TRUE(xls.HasKeepColsTogether());
  xls.SetCellValue(5, 1, 1.0, -1);
  xls.DumpKeepRowsTogetherLevels(3, -1);
  EXPECT_EQ(xls.GetCellValue(3, 3).AsNumber(), 3);
  EXPECT_EQ(xls.GetCellValue(5, 3).AsNumber(), 0);

  EXPECT_NE(MessageOf([&] { xls.AutoPageBreaks(50, 40); }).find("PageScale"), std::string::npos);
  EXPECT_NE(EngineMessageOf([&] { xls.AutoPageBreaks(50, 100); }).find("has not been initialized"),
            std::string::npos);
}

} }  // namespace
}  // namespace dedodiv
