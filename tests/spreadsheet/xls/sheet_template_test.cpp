// New worksheets read from the empty workbook of the workbook's Excel
// version: the version's defaults, selected in no window, and a workbook
// that holds them saves and reads back.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xls/sheet_template.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(SheetTemplate, InsertedSheetsTakeTheVersionsDefaults) {
  struct {
    TExcelFileFormat Format;
    int32_t RowHeight;
  } const cases[] = {{TExcelFileFormat::v2003, 255}, {TExcelFileFormat::v2007, 300}, {TExcelFileFormat::v2021, 285}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Format));
    DAziZada xls;
    xls.NewFile(3, c.Format);
    ASSERT_EQ(xls.Get_SheetCount(), 3);
    for (int32_t sheet = 2; sheet <= 3; ++sheet) {
      EXPECT_FALSE(xls.GetSheetSelected(sheet));
      xls.Set_ActiveSheet(sheet);
      EXPECT_EQ(xls.Get_DefaultRowHeight(), c.RowHeight);
      xls.SetCellValue(1, 1, TCellValue(double(sheet)), -1);
    }
    TMemoryStream saved;
    xls.Save(saved, TFileFormats::Xls);
    saved.SetPosition(0);
    DAziZada back;
    back.Open(saved, TFileFormats::Xls);
    ASSERT_EQ(back.Get_SheetCount(), 3);
    back.Set_ActiveSheet(3);
    EXPECT_EQ(back.GetCellValue(1, 1), TCellValue(3.0));
    EXPECT_EQ(back.Get_DefaultRowHeight(), c.RowHeight);
  }
}

// A sheet made straight from the template into a workbook read from a
// file of another program.
TEST(SheetTemplate, ASheetFromTheTemplateJoinsAReadWorkbook) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_props_gnumeric.xls")));
  std::unique_ptr<TWorkSheet> sheet =
      CreateWorkSheetFromTemplate(&xls.Workbook().Globals(), TExcelFileFormat::v2019);
  EXPECT_EQ(sheet->SheetType(), TSheetType::Worksheet);
  xls.Workbook().InsertSheets(-1, 1, 1, nullptr, std::move(sheet));
  ASSERT_EQ(xls.Get_SheetCount(), 2);
  xls.Set_ActiveSheet(2);
  EXPECT_EQ(xls.Get_DefaultRowHeight(), 285);
  xls.SetCellValue(2, 2, TCellValue(UString(u"answer")), -1);
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Xls);
  saved.SetPosition(0);
  DAziZada back;
  back.Open(saved, TFileFormats::Xls);
  back.Set_ActiveSheet(2);
  EXPECT_EQ(back.GetCellValue(2, 2), TCellValue(UString(u"answer")));
}

} }  // namespace
}  // namespace dedodiv
