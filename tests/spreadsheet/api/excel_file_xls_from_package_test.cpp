// A workbook read from a package saved as .xls: the sections a BIFF8 save
// writes are made for it, and the copy holds the cells, also as xlrd reads
// it, with property sets that hold the package's dates.

#include <gtest/gtest.h>


#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(ExcelFileXlsFromPackage, AnXlsxWorkbookSavesAsXlsWithItsCells) {
  for (const char* fixture : {"workbook_api_xlsxwriter.xlsx", "workbook_api_libreoffice.xlsx"}) {
    SCOPED_TRACE(fixture);
    DAziZada xls;
    xls.Open(U16(Fixture(fixture)));
    xls.Set_ActiveSheet(1);
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 65536, 1), 1, 1, 1, TZozInsertMode::ShiftRangeRight,
                           TRangeCopyMode::None);
    xls.SetCellValue(1, 1, u"score", -1);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);

    DAziZada again;
    auto in = TMemoryStream_Create(out.Data());
    again.Open(*in, TFileFormats::Xls);
    ASSERT_EQ(again.Get_SheetCount(), xls.Get_SheetCount());
    for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
      xls.Set_ActiveSheet(sheet);
      again.Set_ActiveSheet(sheet);
      EXPECT_EQ(again.Get_SheetName(), xls.Get_SheetName());
      for (int32_t r = 1; r <= xls.RowCount(); ++r)
        for (int32_t c = 1; c <= xls.ColCount(); ++c)
          EXPECT_EQ(again.GetCellValue(r, c).ToSimpleString(), xls.GetCellValue(r, c).ToSimpleString())
              << sheet << " " << r << " " << c;
    }

    // The copy carries the empty workbook's property sets, holding the
    // package's own creation and modification dates.
    for (TPropertyId id : {TPropertyId::CreateTimeDate, TPropertyId::LastSavedTimeDate}) {
      EXPECT_FALSE(xls.GetStandardProperty(id).empty());
      EXPECT_EQ(again.GetStandardProperty(id), xls.GetStandardProperty(id));
    }

    const std::string python = "/usr/bin/python3";
    if (!::testing_support::PythonHasModule(python, "xlrd")) continue;
    std::string text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", out.Data(), text));
    EXPECT_NE(text.find("cell 0 0 1 " + ::testing_support::Utf16Hex(u"score")), std::string::npos) << text;
  }
}

} }  // namespace
}  // namespace dedodiv
