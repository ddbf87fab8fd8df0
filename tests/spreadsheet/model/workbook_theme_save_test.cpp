// A theme whose record bytes are not known yet (a theme read from an xlsx
// file, or one changed since) is turned into record bytes when the workbook
// prepares to save, so a binary save writes it (the theme record writes
// nothing without them).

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

} }  // namespace
}  // namespace dedodiv
