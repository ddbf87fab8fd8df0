// Pictures on a chart sheet through the chart object: added in every form,
// read back by picture index or object path with their properties and SVG
// versions, cleared, deleted and linked to cells in the drawing of the
// chart's sheet; indexes outside the pictures are refused with nothing
// changed, and a chart whose sheet is gone answers as not connected.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/chart/xlsx_chart_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TClientAnchor Cells1(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

TBytes FixturePng() {
  std::ifstream in(api_test::Fixture("opt_picture_fills/fill.png"), std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A chart sheet of record-tree charts after two worksheets, with a shape
// "Box" on its drawing; the chart object over it.
class ChartSheetPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Png.empty());
    xls = xlsx_chart_test::NewBook();
    TWorkbook& book = xls->Workbook();
    book.InsertSheets(-1, 2, 1, nullptr,
                      std::make_unique<TZozChart>(&book.Globals(), false, std::make_unique<TChartDef>(&book.Globals())));
    sheet = dynamic_cast<TZozChart*>(&book.Sheets().Item(2));
    ASSERT_TRUE(sheet && sheet->Notes && sheet->Notes->Drawing);
    TObjectProperties props(Cells1(20, 1, 22, 3).Dec(), u"Box");
    auto options = std::make_shared<TShapeProperties>();
    options->Set_ShapeType(TShapeType::Rectangle);
    props.FShapeOptions = options;
    sheet->Notes->Drawing->AddShape(xls.get(), sheet, 2, props, nullptr, false);
    xls->Set_ActiveSheet(3);
    chart = xls->GetChart(1, UString());
    ASSERT_TRUE(chart);
  }
  // Two pictures: "Plain" from bytes of a known type, "WithSvg" with an SVG
  // version.
  void AddTwo() {
    chart->AddImage(Png, TXlsImgType::Png, std::make_shared<TImageProperties>(Cells1(2, 2, 4, 3), UString(), u"Plain"));
    chart->AddImageAlternate(Png, std::make_shared<TImageProperties>(Cells1(6, 2, 9, 4), UString(), u"WithSvg"), Svg);
  }
  TBytes Picture(int32_t index, TXlsImgType& type, bool alternate = false, const UString& path = UString()) {
    TMemoryStream stream;
    if (alternate)
      chart->GetImageAlternate(index, path, type, stream, !path.empty());
    else
      chart->GetImage(index, path, type, stream, !path.empty());
    return stream.Data();
  }

  const TBytes Png = FixturePng();
  const TBytes Svg = {'<', 's', 'v', 'g', '/', '>'};
  std::unique_ptr<DAziZada> xls;
  TZozChart* sheet = nullptr;
  std::shared_ptr<IExcelChart> chart;
};

TEST_F(ChartSheetPictures, AddedReadAndDescribed) {
  AddTwo();
  ASSERT_EQ(chart->Get_ImageCount(), 2);
  EXPECT_EQ(chart->Get_ObjectCount(), 3);
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_EQ(Picture(1, type), Png);
  EXPECT_EQ(type, TXlsImgType::Png);
  EXPECT_FALSE(chart->HasImageAlternate(1, u"", false));
  EXPECT_TRUE(chart->HasImageAlternate(2, u"", false));
  EXPECT_EQ(Picture(2, type, true), Svg);
  EXPECT_EQ(type, TXlsImgType::Svg);
  // Without an SVG version the alternate is the picture itself.
  EXPECT_EQ(Picture(1, type, true), Png);
  EXPECT_EQ(type, TXlsImgType::Png);
  // By object path: the shape is object 1, the pictures 2 and 3.
  EXPECT_EQ(chart->ImageIndexToObjectPath(2), u"\\3");
  EXPECT_EQ(Picture(3, type, false, u"\\3"), Png);
  EXPECT_TRUE(chart->HasImageAlternate(3, u"\\3", true));

  const std::shared_ptr<TImageProperties> props = chart->GetImageProperties(2);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->FAnchor, Cells1(6, 2, 9, 4));
  EXPECT_EQ(props->FShapeName, u"WithSvg");
  EXPECT_EQ(chart->GetImageProperties(2, true, u"\\2")->FShapeName, u"Plain");
  // The drawing holds them from 0.
  EXPECT_EQ(sheet->Notes->Drawing->GetObjectAnchor(2, u"").FRow1, 5);
}

TEST_F(ChartSheetPictures, EveryAddImageFormEndsInThePicture) {
  const std::string file = (std::filesystem::path(::testing::TempDir()) / "chart_sheet_picture.png").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(Png.data()), std::streamsize(Png.size()));
  struct Case {
    const char* Name;
    std::function<void(const std::shared_ptr<TImageProperties>&)> Add;
  };
  const Case cases[] = {
      {"bytes and type", [&](const auto& p) { chart->AddImage(Png, TXlsImgType::Png, p); }},
      // A memory stream gives its whole content wherever it stands.
      {"memory stream and type",
       [&](const auto& p) {
         TMemoryStream s;
         StreamWriteAll(s, Png.data(), int64_t(Png.size()));
         chart->AddImage(s, TXlsImgType::Png, p);
       }},
      {"file stream and type",
       [&](const auto& p) {
         TFileStream s(file, TFileMode::OpenRead);
         chart->AddImage(s, TXlsImgType::Png, p);
       }},
      {"bytes", [&](const auto& p) { chart->AddImage(Png, p); }},
      {"memory stream",
       [&](const auto& p) {
         TMemoryStream s;
         StreamWriteAll(s, Png.data(), int64_t(Png.size()));
         chart->AddImage(s, p);
       }},
      {"file stream",
       [&](const auto& p) {
         TFileStream s(file, TFileMode::OpenRead);
         chart->AddImage(s, p);
       }},
      {"file", [&](const auto& p) { chart->AddImage(api_test::U16(file), p); }},
  };
  int32_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Add(std::make_shared<TImageProperties>(Cells1(2 + 4 * count, 2, 4 + 4 * count, 3), UString(), u"P"));
    ++count;
    ASSERT_EQ(chart->Get_ImageCount(), count);
    TXlsImgType type = TXlsImgType::Unknown;
    EXPECT_EQ(Picture(count, type), Png);
    EXPECT_EQ(type, TXlsImgType::Png);
    EXPECT_EQ(chart->GetImageProperties(count)->FAnchor, Cells1(2 + 4 * (count - 1), 2, 4 + 4 * (count - 1), 3));
  }
  // Empty bytes give the blank picture, a 1 x 1 bitmap.
  chart->AddImage(TBytes(), std::make_shared<TImageProperties>(Cells1(30, 2, 31, 3), UString(), u"Blank"));
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_FALSE(Picture(count + 1, type).empty());
  EXPECT_EQ(type, TXlsImgType::Bmp);
  std::filesystem::remove(file);
}

TEST_F(ChartSheetPictures, ClearedKeepsThePictureDeletedRemovesIt) {
  AddTwo();
  // Object paths stay with their objects (a cleared picture takes the last
  // picture index).
  chart->ClearImage(2, true, u"\\2");
  EXPECT_EQ(chart->Get_ImageCount(), 2);
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_NE(Picture(2, type, false, u"\\2"), Png);
  EXPECT_EQ(type, TXlsImgType::Bmp);
  chart->DeleteImage(3, true, u"\\3");
  ASSERT_EQ(chart->Get_ImageCount(), 1);
  EXPECT_EQ(chart->GetImageProperties(1)->FShapeName, u"Plain");
  chart->DeleteImage(1);
  EXPECT_EQ(chart->Get_ImageCount(), 0);
  EXPECT_EQ(chart->Get_ObjectCount(), 1);
}

TEST_F(ChartSheetPictures, AShapeTextLinkedToACell) {
  EXPECT_EQ(chart->GetShapeLinkedCell(1, u""), u"");
  chart->SetShapeLinkedCell(1, u"", TCellAddress::Create(u"Data", 2, 2, false, false));
  EXPECT_EQ(chart->GetShapeLinkedCell(1, u""), u"=Data!B2");
  EXPECT_EQ(chart->GetShapeLinkedCell(1, u"@Box"), u"=Data!B2");
  chart->SetShapeLinkedCell(1, u"", TCellAddress());
  EXPECT_EQ(chart->GetShapeLinkedCell(1, u""), u"");
}

TEST_F(ChartSheetPictures, IndexesOutsideThePicturesAreRefused) {
  AddTwo();
  TMemoryStream stream;
  TXlsImgType type = TXlsImgType::Unknown;
  const std::function<void()> calls[] = {
      [&] { chart->GetImage(0, u"", type, stream, false); },
      [&] { chart->GetImage(3, u"", type, stream, false); },
      [&] { chart->GetImageAlternate(3, u"", type, stream, false); },
      [&] { chart->HasImageAlternate(-1, u"", false); },
      [&] { chart->GetImageProperties(3); },
      [&] { chart->GetImageProperties(4, true, u""); },
      [&] { chart->DeleteImage(3); },
      [&] { chart->ClearImage(0); },
      [&] { chart->ImageIndexToObjectPath(3); },
      [&] { chart->GetShapeLinkedCell(4, u""); },
      [&] { chart->SetShapeLinkedCell(0, u"", TCellAddress::Create(1, 1)); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    try {
      calls[i]();
      ADD_FAILURE() << "no error raised";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidValue);
    }
  }
  EXPECT_EQ(stream.Data().size(), 0u);
  EXPECT_EQ(chart->Get_ImageCount(), 2);
  EXPECT_EQ(Picture(1, type), Png);
}

TEST_F(ChartSheetPictures, AGoneChartHasNoPictures) {
  AddTwo();
  xls->DeleteSheet(1);
  TMemoryStream stream;
  TXlsImgType type = TXlsImgType::Unknown;
  const std::function<void()> calls[] = {
      [&] { chart->Get_ImageCount(); },
      [&] { chart->GetImage(1, u"", type, stream, false); },
      [&] { chart->AddImage(Png, TXlsImgType::Png, nullptr); },
      [&] { chart->DeleteImage(1); },
      [&] { chart->GetShapeLinkedCell(1, u""); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error raised";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrNotConnected);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
