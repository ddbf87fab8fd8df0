#include "spreadsheet/core/zoz_consts.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "spreadsheet/core/excel_version_guard.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testsupport::ExcelVersionGuard;

TEST(ZozConsts, GridLimitsFollowTheFileFormatSwitch) {
  ExcelVersionGuard guard(TExcelVersion::v2007);
  EXPECT_EQ(TZozConsts::Max_Rows(), 1048575);
  EXPECT_EQ(TZozConsts::MaxRowCount(), 1048576);
  EXPECT_EQ(TZozConsts::Max_Columns(), 16383);
  EXPECT_EQ(TZozConsts::MaxColCount(), 16384);
  EXPECT_EQ(TZozConsts::Max_LettersInColumnName(), 3);
  EXPECT_EQ(TZozConsts::Max_FormulaLen(), 8192);
  {
    ExcelVersionGuard inner(TExcelVersion::v97_2003);
    EXPECT_EQ(TZozConsts::Max_Rows(), 65535);
    EXPECT_EQ(TZozConsts::MaxRowCount(), 65536);
    EXPECT_EQ(TZozConsts::Max_Columns(), 255);
    EXPECT_EQ(TZozConsts::MaxColCount(), 256);
    EXPECT_EQ(TZozConsts::Max_LettersInColumnName(), 2);
    EXPECT_EQ(TZozConsts::Max_FormulaLen(), 1024);
    EXPECT_EQ(TZozConsts::Max_FormulaLen97_2003(), 1024);
    EXPECT_EQ(TZozConsts::Max_FormulaLen2007(), 8192);
  }
  // The guard put the default mode back.
  EXPECT_EQ(TZozConsts::Get_ExcelVersion(), TExcelVersion::v2007);
  EXPECT_EQ(TZozConsts::Max_Rows(), 1048575);
  EXPECT_EQ(TZozConsts::Max_FormulaLen97_2003(), 1024);
  EXPECT_EQ(TZozConsts::Max_FormulaLen2007(), 8192);
}

TEST(ZozConsts, FixedLimitsAndStartValues) {
  EXPECT_EQ(TZozConsts::Max_DvErrorTextLen(), 225);
  EXPECT_EQ(TZozConsts::Max_DvInputTextLen(), 255);
  EXPECT_EQ(TZozConsts::Max_DvErrorTitleLen(), 32);
  EXPECT_EQ(TZozConsts::Max_CommentAuthor(), 54);
  EXPECT_EQ(TZozConsts::MaxRowHeight(), 8190);
  EXPECT_EQ(TZozConsts::Max_FontSize(), 409.0);
  EXPECT_EQ(TZozConsts::Get_DpiForImages(), 96.0);
  EXPECT_EQ(TZozConsts::Get_DpiForReadingImages(), 0.0);
  EXPECT_EQ(TZozConsts::Get_MaxNestedCameraObjects(), 16);
  EXPECT_FALSE(TZozConsts::Get_KeepMaxRowsAndColumnsWhenUpdating());
}

TEST(ZozConsts, CompressionLevelsMapToZlibLevels) {
  EXPECT_EQ(TZozConsts::Get_XlsxCompressionLevel(), TCompressionLevel::Optimal);
  EXPECT_EQ(TZozConsts::XlsxCompressionLevelZLib(), Z_DEFAULT_COMPRESSION);
  EXPECT_EQ(TZozConsts::ConvertZLibCompressionLevel(TCompressionLevel::NoCompression), Z_NO_COMPRESSION);
  EXPECT_EQ(TZozConsts::ConvertZLibCompressionLevel(TCompressionLevel::Fastest), Z_BEST_SPEED);
  EXPECT_EQ(TZozConsts::ConvertZLibCompressionLevel(TCompressionLevel::Maximum), Z_BEST_COMPRESSION);
  EXPECT_EQ(TZozConsts::ConvertZLibCompressionLevel(static_cast<TCompressionLevel>(9)), Z_DEFAULT_COMPRESSION);

  TZozConsts::Set_PdfPngCompressionLevel(TCompressionLevel::NoCompression);
  EXPECT_EQ(TZozConsts::PdfPngCompressionLevelZLib(), Z_NO_COMPRESSION);
  TZozConsts::Set_PdfPngCompressionLevel(TCompressionLevel::Optimal);
}

TEST(CoreEnums, ParamNamesAndNameCodes) {
  EXPECT_EQ(ZozParamName(TZozParam::ActiveSheet), u"ActiveSheet");
  EXPECT_EQ(ZozParamName(22), u"NumberOfThreads");
  EXPECT_EQ(ZozParamName(30), u"SheetIndex");
  EXPECT_EQ(ZozParamName(31), u"");
  EXPECT_EQ(ZozParamName(-1), u"");

  EXPECT_TRUE(IsValidInternalNameRange(0));
  EXPECT_TRUE(IsValidInternalNameRange(13));
  EXPECT_FALSE(IsValidInternalNameRange(14));
  EXPECT_FALSE(IsValidInternalNameRange(-1));
}

} }  // namespace
}  // namespace dedodiv
