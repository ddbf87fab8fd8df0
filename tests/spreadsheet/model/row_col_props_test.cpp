// Sheet row, column and print properties over the cell list, the column
// runs, the sheet's own records and the page setup.

#include "spreadsheet/model/row_col_props.h"

#include <gtest/gtest.h>

#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::XlsErrorOf;

struct SheetRowColProps : ::testing::Test {
  testing_support::TSheetCells S;
  TPageSetup Setup;
  TSheetRowColProps Props{S.Cells, S.Columns, S.SheetGlobals, Setup, false};
};

TEST_F(SheetRowColProps, MarginsAndPrinterSettings) {
  const TXlsMargins m = Props.Get_Margins();
  EXPECT_DOUBLE_EQ(m.Left, 0.7480314960629921);
  EXPECT_DOUBLE_EQ(m.Top, 0.984251968503937);
  EXPECT_DOUBLE_EQ(m.Right, 0.7480314960629921);
  EXPECT_DOUBLE_EQ(m.Bottom, 0.984251968503937);
  TXlsMargins set = m;
  set.Left = 2;
  set.Header = 0.25;
  Props.Set_Margins(set);
  EXPECT_EQ(Props.Get_Margins().Left, 2);
  EXPECT_EQ(Props.Get_Margins().Header, 0.25);

  const int32_t options = Props.Get_PrintOptions();
  Props.Set_PrinterDriverSettings(TPrinterDriverSettings::Create({}));
  EXPECT_EQ(Setup.Pls, nullptr);
  EXPECT_EQ(Props.Get_PrintOptions(), options);
  Props.Set_PrinterDriverSettings(TPrinterDriverSettings::Create({1, 2, 3}));
  EXPECT_EQ(Props.Get_PrinterDriverSettings().GetData(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Setup.Setup()->GetWord(10) & 0x0004, 0);
  EXPECT_EQ(XlsErrorOf([&] { Props.Set_PrintOptions(70000); }), TXlsErr::ErrXlsIndexOutBounds);
  Props.Set_PrintLandscape(true);
  EXPECT_TRUE(Props.Get_PrintLandscape());
}

TEST_F(SheetRowColProps, ColumnsHiddenFormatAndWidth) {
  Props.SetColHidden(3, true);
  EXPECT_EQ(Props.GetColOptions(3), 3);
  EXPECT_TRUE(Props.GetColHidden(3));
  EXPECT_EQ(Props.GetColWidth(3, true), 0);
  Props.SetColHidden(3, false);
  EXPECT_FALSE(Props.GetColHidden(3));

  Props.SetColFormat(5, -1, false);
  EXPECT_FALSE(Props.HasCol(5));
  Props.SetColWidth(5, 3000);
  EXPECT_EQ(Props.GetColWidth(5, false), 3000);
  Props.SetColFormat(5, 7, false);
  EXPECT_EQ(Props.GetColFormat(5), 7);
  Props.SetColFormat(5, -1, false);
  EXPECT_EQ(Props.GetColFormat(5), 0);
  EXPECT_EQ(Props.GetColWidth(5, false), 3000);
  EXPECT_EQ(Props.GetColWidth(9, false), S.Columns.Get_DefColWidth());
}

TEST_F(SheetRowColProps, RowsHeightHiddenFormatAndOutline) {
  Props.SetRowHeight(5, 600);
  Props.SetRowHeight(6, 300);
  EXPECT_EQ(Props.CalcHeight(5, 5), 0);
  EXPECT_EQ(Props.CalcHeight(5, 7), int64_t(900) * 255);
  EXPECT_EQ(Props.CalcHeight(7, 5), -Props.CalcHeight(5, 7));
  Props.SetRowHidden(6, true);
  EXPECT_TRUE(Props.GetRowHidden(6));
  EXPECT_EQ(Props.CalcHeight(5, 7), int64_t(600) * 255);
  EXPECT_FALSE(Props.GetRowHidden(40));

  EXPECT_EQ(Props.GetRowFormat(8), -1);
  Props.SetRowFormat(8, -1, false);
  EXPECT_EQ(Props.GetRowFormat(8), -1);
  Props.SetRowFormat(8, 4, false);
  EXPECT_EQ(Props.GetRowFormat(8), 4);

  S.SheetGlobals.Guts.reset();
  Props.SetRowOutlineLevel(9, 0);
  EXPECT_EQ(S.SheetGlobals.Guts, nullptr);
  Props.SetRowOutlineLevel(9, 2);
  ASSERT_NE(S.SheetGlobals.Guts, nullptr);
  EXPECT_TRUE(S.SheetGlobals.Guts->RecalcNeeded);
  EXPECT_EQ(Props.GetRowOutlineLevel(9), 2);
  Props.SetColOutlineLevel(1, 2, 3);
  EXPECT_EQ(Props.GetColOutlineLevel(2), 3);
}

TEST_F(SheetRowColProps, CollapsingColumnsAndResettingRows) {
  Props.SetColOutlineLevel(1, 1, 2);
  Props.CollapseCols(1, 1, TCollapseChildrenMode::Collapsed, true);
  EXPECT_TRUE(Props.GetColHidden(1));
  EXPECT_NE(Props.GetColOptions(1) & 0x1000, 0);
  Props.CollapseCols(1, 3, TCollapseChildrenMode::DontModify, true);
  EXPECT_FALSE(Props.GetColHidden(1));
  EXPECT_NE(Props.GetColOptions(1) & 0x1000, 0);
  Props.CollapseCols(1, 5, TCollapseChildrenMode::DontModify, false);
  EXPECT_EQ(Props.GetColOptions(1) & 0x1001, 0);

  // A blank cell that only repeats its column's format goes; other cells take the format.
  Props.SetColFormat(2, 6, false);
  S.Cells.SetFormat(0, 2, 3);
  S.Cells.SetValue(0, 4, 1.0, 3);
  Props.DoResetRow(0, 6);
  EXPECT_FALSE(S.Cells.GetCell(0, 2).Get_HasValue());
  EXPECT_EQ(S.Cells.GetCell(0, 4).Get_XF(), 6);
}

} }  // namespace
}  // namespace dedodiv
