// Workbook and sheet properties through the workbook object: the settings
// the object keeps with their limits, and the active sheet's name,
// visibility, defaults and print flags.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(ExcelFileProperties, ObjectSettingsKeepTheirLimits) {
  DAziZada xls;
  EXPECT_EQ(xls.Get_ScreenScaling(), 100);
  EXPECT_NE(MessageOf([&] { xls.Set_ScreenScaling(99); }).find("\"ScreenScaling\""), std::string::npos);
  xls.Set_ScreenScaling(500);
  EXPECT_EQ(xls.Get_ScreenScaling(), 500);
  // Corrections outside (0, 2) are ignored.
  xls.Set_HeightCorrection(1.5);
  xls.Set_HeightCorrection(2);
  xls.Set_HeightCorrection(0);
  EXPECT_EQ(xls.Get_HeightCorrection(), 1.5);
  xls.Set_WidthCorrection(-1);
  EXPECT_EQ(xls.Get_WidthCorrection(), 1.0);
  EXPECT_FALSE(xls.Get_AllowEnteringUnknownFunctionsAndNames());
  xls.Set_AllowEnteringUnknownFunctionsAndNames(true);
  EXPECT_TRUE(xls.Get_AllowEnteringUnknownFunctionsAndNames());
  EXPECT_EQ(MessageOf([&] { xls.Get_SheetName(); }), "There is no open file.");
}

TEST(ExcelFileProperties, TheActiveSheetsNameVisibilityAndDefaults) {
  DAziZada xls;
  xls.NewFile(3);
  xls.Set_ActiveSheet(2);
  xls.Set_SheetName(u"Answers");
  EXPECT_EQ(xls.GetSheetName(2), u"Answers");
  EXPECT_NE(MessageOf([&] { xls.Set_SheetName(u"sheet1"); }), "");
  EXPECT_EQ(xls.Get_SheetName(), u"Answers");
  xls.Set_ActiveSheetByName(u"Sheet3");
  EXPECT_EQ(xls.Get_ActiveSheet(), 3);
  xls.Set_SheetVisible(TXlsSheetVisible::Hidden);
  EXPECT_EQ(xls.Get_SheetCountVisible(), 2);
  EXPECT_EQ(xls.GetSheetVisible(3), TXlsSheetVisible::Hidden);
  EXPECT_EQ(xls.Get_SheetType(), TSheetType::Worksheet);
  // Sheets outside the list are refused by the model's lists.
  EXPECT_NE(MessageOf([&] { xls.GetSheetVisible(9); }), "");
  EXPECT_NE(MessageOf([&] { xls.GetSheetType(0); }), "");
  EXPECT_NE(MessageOf([&] { xls.Set_FirstSheetVisible(4); }).find("FirstSheetVisible"), std::string::npos);
  xls.Set_FirstSheetVisible(2);
  EXPECT_EQ(xls.Get_FirstSheetVisible(), 2);

  xls.Set_DefaultRowHeight(400);
  EXPECT_EQ(xls.Get_DefaultRowHeight(), 400);
  xls.Set_DefaultRowHeightAutomatic(false);
  EXPECT_FALSE(xls.Get_DefaultRowHeightAutomatic());
  EXPECT_EQ(xls.GetRowHeight(9), 400);
  xls.Set_DefaultRowHidden(true);
  EXPECT_TRUE(xls.Get_DefaultRowHidden());
  EXPECT_FALSE(xls.Get_DefaultRowHeightAutomatic());
  EXPECT_EQ(xls.GetRowHeight(9), 0);

  xls.Set_PrintGridLines(true);
  xls.Set_OutlineSummaryRowsBelowDetail(false);
  xls.Set_PrintToFit(true);
  EXPECT_TRUE(xls.Get_PrintGridLines());
  EXPECT_FALSE(xls.Get_OutlineSummaryRowsBelowDetail());
  EXPECT_TRUE(xls.Get_PrintToFit());
  xls.Set_OptionsR1C1(true);
  EXPECT_TRUE(xls.Get_OptionsR1C1());
}

TEST(ExcelFileProperties, TheActiveSheetsViewInTheActiveWindow) {
  DAziZada closed;
  EXPECT_FALSE(closed.Get_HideZeroValues());
  EXPECT_EQ(MessageOf([&] { closed.Get_ShowGridLines(); }), "There is no open file.");
  DAziZada xls;
  xls.NewFile(2);
  EXPECT_EQ(xls.Get_SheetZoom(), 100);
  xls.Set_SheetZoom(5);
  EXPECT_EQ(xls.Get_SheetZoom(), 10);
  xls.Set_SheetZoom(1000);
  EXPECT_EQ(xls.Get_SheetZoom(), 400);
  EXPECT_TRUE(xls.Get_ShowGridLines());
  xls.Set_ShowGridLines(false);
  xls.Set_HideZeroValues(true);
  xls.Set_ShowFormulaText(true);
  EXPECT_FALSE(xls.Get_ShowGridLines());
  EXPECT_TRUE(xls.Get_HideZeroValues());
  EXPECT_EQ(xls.Get_SheetOptions() & 1, 1);
  // The other sheet keeps its own view.
  xls.Set_ActiveSheet(2);
  EXPECT_TRUE(xls.Get_ShowGridLines());
  EXPECT_EQ(xls.Get_SheetZoom(), 100);
}

TEST(ExcelFileProperties, ThePageSetupOfTheActiveSheet) {
  DAziZada closed;
  EXPECT_EQ(closed.Get_PrintErrors(), TPrintErrors::AsDisplayed);
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.Get_PrintScale(), 100);
  EXPECT_NE(MessageOf([&] { xls.Set_PrintCopies(70000); }).find("\"PrintCopies\""), std::string::npos);
  xls.Set_PrintCopies(3);
  EXPECT_EQ(xls.Get_PrintCopies(), 3);
  EXPECT_EQ(xls.Get_PrintScale(), 100);
  xls.Set_PrintScale(85);
  EXPECT_EQ(xls.Get_PrintScale(), 85);
  xls.Set_PrintFirstPageNumber(NullableInt32(5));
  EXPECT_EQ(xls.Get_PrintFirstPageNumber().Value(), 5);
  xls.Set_PrintFirstPageNumber(NullableInt32::Null());
  EXPECT_TRUE(xls.Get_PrintFirstPageNumber().IsNull());
  xls.Set_PrintErrors(TPrintErrors::AsNA);
  EXPECT_EQ(xls.Get_PrintErrors(), TPrintErrors::AsNA);
}

} }  // namespace
}  // namespace dedodiv
