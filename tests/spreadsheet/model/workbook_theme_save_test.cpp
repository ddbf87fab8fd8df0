// A theme whose record bytes are not known yet (a theme read from an xlsx
// file, or one changed since) is turned into record bytes when the workbook
// prepares to save, so a binary save writes it (the theme record writes
// nothing without them). Globals built without a workbook object hold the
// default theme a workbook holds.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(WorkbookThemeSave, PreparingToSaveComputesTheThemeBytes) {
  DAziZada xls;
  xls.NewFile(1);
  TWorkbookGlobals& g = xls.Workbook().Globals();
  ASSERT_TRUE(g.ThemeRecord);
  g.ThemeRecord->InvalidateData();
  ASSERT_FALSE(g.ThemeRecord->Data.has_value());
  xls.Workbook().PrepareToSave();
  ASSERT_TRUE(g.ThemeRecord->Data.has_value());
  EXPECT_GE(g.ThemeRecord->Data->size(), size_t(TThemeRecord::HeaderSize));
}

TEST(WorkbookThemeSave, GlobalsWithoutAWorkbookHoldTheWorkbooksDefaultTheme) {
  TWorkbookGlobals alone(nullptr);
  alone.EnsureRequiredRecords(false);
  DAziZada xls;
  xls.NewFile(1);
  const TWorkbookGlobals& g = xls.Workbook().Globals();
  ASSERT_TRUE(alone.ThemeRecord && g.ThemeRecord);
  const ITheme& own = *alone.ThemeRecord->Theme;
  const ITheme& book = *g.ThemeRecord->Theme;
  // The version the globals ask for is one of the built-in themes, not the
  // blank theme a record without one gets.
  EXPECT_EQ(own.Get_ThemeVersion(), 124226);
  EXPECT_EQ(own.Get_ThemeVersion(), book.Get_ThemeVersion());
  EXPECT_EQ(own.Get_Name(), book.Get_Name());
  const auto ownColors = own.Get_Elements()->Get_ColorScheme();
  const auto bookColors = book.Get_Elements()->Get_ColorScheme();
  for (int32_t slot = 0; slot < TThemeColorScheme::ColorCount; ++slot)
    EXPECT_EQ(ownColors->Get_Item(TPrimaryThemeColor(slot)), bookColors->Get_Item(TPrimaryThemeColor(slot)))
        << "colour " << slot;
  const auto ownFonts = own.Get_Elements()->Get_FontScheme();
  const auto bookFonts = book.Get_Elements()->Get_FontScheme();
  EXPECT_EQ(ownFonts->Get_MajorFont()->Latin.FTypeface, bookFonts->Get_MajorFont()->Latin.FTypeface);
  EXPECT_EQ(ownFonts->Get_MinorFont()->Latin.FTypeface, bookFonts->Get_MinorFont()->Latin.FTypeface);
}

} }  // namespace
}  // namespace dedodiv
