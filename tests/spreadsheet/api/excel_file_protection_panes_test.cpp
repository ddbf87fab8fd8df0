// Protection and the active window through the workbook object: the
// password to modify set and removed, workbook and shared-workbook
// protection replaced in place, sheet protection, allow-edit ranges handed
// in and out 1-based; selection, scrolling, frozen and split panes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(ExcelFileProtection, PasswordsAndOptions) {
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.SetModifyPassword(u"x", false, u""); }), "There is no open file.");
  xls.NewFile(1);
  xls.SetModifyPassword(u"secret", true, u"Teacher");
  EXPECT_TRUE(xls.Get_HasModifyPassword());
  EXPECT_TRUE(xls.Get_RecommendReadOnly());
  xls.SetModifyPassword(u"", true, u"Teacher");
  EXPECT_FALSE(xls.Get_HasModifyPassword());
  EXPECT_FALSE(xls.Get_RecommendReadOnly());

  xls.SetWorkbookProtection(u"one", TWorkbookProtectionOptions{false, true});
  const TPasswordRecord* first = xls.Workbook().Globals().WorkbookProtection->Password.get();
  const uint16_t firstHash = first->GetHash();
  xls.SetWorkbookProtection(u"two", TWorkbookProtectionOptions{true, false});
  EXPECT_EQ(xls.Workbook().Globals().WorkbookProtection->Password.get(), first);  // the one record, replaced
  EXPECT_NE(first->GetHash(), firstHash);
  EXPECT_TRUE(xls.Get_HasWorkbookPassword());
  EXPECT_TRUE(xls.Get_WorkbookProtectionOptions().Window);
  EXPECT_FALSE(xls.Get_WorkbookProtectionOptions().Structure);

  xls.SetSharedWorkbookProtection(u"share", TSharedWorkbookProtectionOptions{true});
  EXPECT_TRUE(xls.Get_HasSharedWorkbookPassword());
  TSheetProtectionOptions sheet;
  sheet.Contents = sheet.Objects = sheet.SelectUnlockedCells = true;
  xls.SetSheetProtection(u"sheet", sheet);
  EXPECT_TRUE(xls.Get_HasSheetPassword());
  EXPECT_EQ(xls.Get_SheetProtectionOptions(), sheet);
}

TEST(ExcelFileProtection, ProtectedRangesAreOneBasedOutside) {
  DAziZada xls;
  xls.NewFile(1);
  TProtectedRange range;
  range.Name = u"Answers";
  range.Ranges = {TXlsCellRange::Create(2, 2, 3, 3)};
  xls.AddProtectedRange(range);
  EXPECT_EQ(range.Ranges[0].CellRef(), u"B2:C3");  // the caller's copy is left alone
  const TProtectedRange stored = xls.Workbook().Sheets().Item(0).SheetProtection->ProtectedRanges->Item(0);
  EXPECT_EQ(stored.Ranges[0], TXlsCellRange::Create(1, 1, 2, 2));
  EXPECT_EQ(xls.GetProtectedRange(1).Ranges[0].CellRef(), u"B2:C3");
  EXPECT_EQ(xls.GetProtectedRange(1).Ranges[0].CellRef(), u"B2:C3");  // twice, the same
  EXPECT_EQ(xls.GetProtectedRangeCount(), 1);
  EXPECT_EQ(MessageOf([&] { xls.GetProtectedRange(2); }),
            "Invalid value for parameter \"Index\": 2 is not on the range 1 - 1");
  xls.DeleteProtectedRange(1);
  EXPECT_EQ(MessageOf([&] { xls.DeleteProtectedRange(1); }),
            "Invalid value for parameter \"Index\": 1 There are no elements in the list.");
  xls.AddProtectedRange(range);
  xls.ClearProtectedRanges();
  EXPECT_EQ(xls.GetProtectedRangeCount(), 0);
}

TEST(ExcelFilePanes, SelectionScrollFreezeAndSplit) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.GetSelectedCells(), std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 1, 1, 1)});
  const std::vector<TXlsCellRange> picked = {TXlsCellRange::Create(2, 2, 3, 3), TXlsCellRange::Create(5, 1, 5, 4)};
  xls.SelectCells(picked);
  EXPECT_EQ(xls.GetSelectedCells(), picked);
  xls.SelectCells({});
  EXPECT_EQ(xls.GetSelectedCells(), std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 1, 1, 1)});

  xls.FreezePanes(TCellAddress::Create(3, 2));
  EXPECT_EQ(xls.GetFrozenPanes().Get_CellRef(), u"B3");
  xls.SelectCells(picked);  // the selection goes to the pane that scrolls
  EXPECT_EQ(xls.GetSelectedCells(), picked);
  xls.ScrollWindow(TPanePosition::LowerRight, 10, 4);
  EXPECT_EQ(xls.GetWindowScroll(TPanePosition::LowerRight).Get_CellRef(), u"D10");
  xls.FreezePanes(TCellAddress());
  EXPECT_EQ(xls.GetFrozenPanes().Get_CellRef(), u"A1");

  xls.SplitWindow(1200, 900);
  EXPECT_EQ(xls.GetSplitWindow(), (TPoint{1200, 900}));

  const struct {
    std::function<void()> Call;
    std::string Message;
  } cases[] = {
      {[&] { xls.ScrollWindow(TPanePosition::UpperLeft, 0, 5); }, "Invalid row index: \"0\""},
      {[&] { xls.SelectCells(std::vector<TXlsCellRange>{TXlsCellRange::Null()}); },
       "Invalid range: \"\". A valid range is for example A1:A2"},
      {[&] { xls.SelectCells(std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 0, 1, 1)}); },
       "Invalid column index: \"0\""},
      {[&] { xls.FreezePanes(TCellAddress::Create(1048577, 1)); }, "Invalid row index: \"1048577\""},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.Call), c.Message);
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.GetSelectedCells(); }), "There is no open file.");
}

} }  // namespace
}  // namespace dedodiv
