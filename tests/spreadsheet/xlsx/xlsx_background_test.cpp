// The sheet background picture in a package: read from the sheet's
// "picture" element and written back with its bytes, and what an xls file
// keeps of it.

#include <gtest/gtest.h>

#include <filesystem>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/bg_pic_record.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::TTempFolder;

const TBgPicRecord* Background(DAziZada& xls, int32_t sheet) {
  return dynamic_cast<const TBgPicRecord*>(xls.Workbook().Sheets().Item(sheet).BgPic.get());
}

TEST(XlsxBackground, PictureBytesKeptThroughAPackage) {
  TTempFolder folder;
  const TBytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 5, 6, 7, 8};
  const TBytes other{1, 2, 3, 4};
  {
    DAziZada xls;
    xls.NewFile(2);
    xls.Workbook().Sheets().Item(0).BgPic = std::make_unique<TBgPicRecord>(TXlsImgType::Png, png);
    // A picture of a kind the library does not know keeps its content type.
    auto unknown = std::make_unique<TBgPicRecord>(TXlsImgType::Unknown, other);
    unknown->ContentType = u"image/x-other";
    xls.Workbook().Sheets().Item(1).BgPic = std::move(unknown);
    xls.Save(folder.File("background.xlsx"));
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    DAziZada xls;
    xls.Open(folder.File(pass == 0 ? "background.xlsx" : "again.xlsx"));
    const TBgPicRecord* first = Background(xls, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ImageType, TXlsImgType::Png);
    EXPECT_EQ(first->Data, png);
    EXPECT_FALSE(first->HasHeaders);
    const TBgPicRecord* second = Background(xls, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Data, other);
    EXPECT_EQ(second->ContentType, u"image/x-other");
    if (pass == 0) xls.Save(folder.File("again.xlsx"));
  }
}

TEST(XlsxBackground, BitmapsNeedTheGraphicsLayerForAPackage) {
  // A background read from an xls file is a bitmap: a package takes it as
  // PNG, which needs a picture encoder; without one the save leaves it out
  // and says so.
  TTempFolder folder;
  DAziZada xls;
  xls.Open(api_test::U16(
      (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / "51675.xls").string()));
  ASSERT_NE(Background(xls, 0), nullptr);
  int32_t traced = 0;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) {
    if (info.Get_Error() == TDedoDivError::XlsxPartNotSaved) ++traced;
  });
  xls.Save(folder.File("from_xls.xlsx"));
  TDedoDivTrace::Set_OnError({});
  EXPECT_EQ(traced, TGraphicsFactory::Installed() ? 0 : 1);
}

} }  // namespace
}  // namespace dedodiv
