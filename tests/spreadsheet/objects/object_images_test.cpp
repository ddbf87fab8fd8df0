// Pictures of a sheet drawing: the placeholder picture, JPEG orientations,
// crops, the SVG picture kept beside a raster one, picture and object
// indexes and paths, deleting a picture inside a group, and the pictures of
// the page header and footer found by their section.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A PNG signature is all a picture needs to be taken as one here.
const TBytes PngBytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};
const TBytes OtherPngBytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 9, 9};

TClientAnchor CellsAt(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

struct TPictureSheet {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TDrawing* Header = nullptr;
  TPictureSheet() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
    Header = Sheet->Notes->HeaderImages.get();
  }
  TEscherSpContainerRecord* Add(const TBytes& data, const TImageProperties& props,
                                TJpegOrientation orientation = TJpegOrientation::Normal,
                                TEscherContainerRecord* parent = nullptr, const TSVGBlip& svg = TSVGBlip()) {
    return Dwg->AddImage(&Xls, data, TXlsImgType::Png, &props, false, props.FShapeName, Sheet, 0, parent, false,
                         orientation, svg);
  }
};

TBytes PictureOf(TDrawing& dwg, int32_t imageIndex, TXlsImgType& type, bool preferSvg = false) {
  TMemoryStream out;
  dwg.GetDrawingFromStream(imageIndex, u"", &out, type, false, 260, false, preferSvg);
  return out.Data();
}

TEST(SheetImages, EmptyDataStoresTheWhitePixel) {
  TPictureSheet p;
  TImageProperties props(CellsAt(2, 2, 7, 4), u"", u"Blank");
  p.Dwg->AddImage(&p.Xls, TBytes(), TXlsImgType::Png, &props, false, u"Blank", p.Sheet, 0, nullptr, false,
                  TJpegOrientation::Normal, TSVGBlip());
  ASSERT_EQ(p.Dwg->Get_DrawingCount(), 1);
  const TBytes& empty = TDrawing::EmptyBmp();
  ASSERT_EQ(empty.size(), 43u);
  EXPECT_EQ(empty[0], 40);
  EXPECT_EQ(empty[14], 24) << "24 bits per pixel";
  EXPECT_EQ(TBytes(empty.end() - 3, empty.end()), (TBytes{0xFF, 0xFF, 0xFF}));
  TXlsImgType type = TXlsImgType::Unknown;
  const TBytes stored = PictureOf(*p.Dwg, 0, type);
  EXPECT_EQ(type, TXlsImgType::Bmp);
  // Read back as a bitmap file: its file header, then the bitmap.
  ASSERT_GE(stored.size(), empty.size());
  EXPECT_EQ(TBytes(stored.end() - 43, stored.end()), empty);
  EXPECT_EQ(p.Dwg->GetImageProperties(&p.Xls, 0, false, u"")->FShapeName, u"Blank");
  // Clearing a picture puts the placeholder in its place; the object stays.
  p.Add(PngBytes, TImageProperties(CellsAt(10, 2, 12, 4), u"", u"Cleared"));
  p.Dwg->ClearImage(1, false, u"");
  EXPECT_EQ(p.Dwg->GetBlip(1)->ImageType(260), TXlsImgType::Bmp);
  EXPECT_EQ(p.Dwg->Get_ObjectCount(), 2);
  // Replacing with empty data clears too; with data it replaces.
  p.Dwg->AssignDrawing(1, OtherPngBytes, TXlsImgType::Png, false, u"", TSVGBlip());
  EXPECT_EQ(PictureOf(*p.Dwg, 1, type), OtherPngBytes);
  EXPECT_EQ(type, TXlsImgType::Png);
  p.Dwg->AssignDrawing(1, TBytes(), TXlsImgType::Png, false, u"", TSVGBlip());
  EXPECT_EQ(p.Dwg->GetBlip(1)->ImageType(260), TXlsImgType::Bmp);
}

TEST(SheetImages, JpegOrientationsTurnAndMirrorTheShape) {
  struct TCase {
    TJpegOrientation Orientation;
    double Angle;
    bool FlipH, FlipV;
  };
  const TCase cases[] = {
      {TJpegOrientation::Normal, 0, false, false},
      {TJpegOrientation::FlipHorizontal, 0, true, false},
      {TJpegOrientation::Rotate180, 180, false, false},
      {TJpegOrientation::FlipVertical, 0, false, true},
      {TJpegOrientation::FlipHorizontalAndRotate270CW, 270, false, true},
      {TJpegOrientation::Rotate90CW, 90, false, false},
      {TJpegOrientation::FlipHorizontalAndRotate90CW, 90, false, true},
      {TJpegOrientation::Rotate270CW, 270, false, false},
  };
  TPictureSheet p;
  for (const TCase& c : cases) {
    EXPECT_EQ(TDrawing::GetJpegAngle(c.Orientation), c.Angle) << int(c.Orientation);
    EXPECT_EQ(TDrawing::GetJpegFlipH(c.Orientation), c.FlipH) << int(c.Orientation);
    EXPECT_EQ(TDrawing::GetJpegFlipV(c.Orientation), c.FlipV) << int(c.Orientation);
    TEscherSpContainerRecord* shape = p.Add(PngBytes, TImageProperties(CellsAt(1, 1, 3, 3), u"", u""), c.Orientation);
    EXPECT_EQ(shape->Opt()->Rotation(), c.Angle) << int(c.Orientation);
    EXPECT_EQ((shape->SP()->Flags() & TShapeFlags::FlipH) != 0, c.FlipH) << int(c.Orientation);
    EXPECT_EQ((shape->SP()->Flags() & TShapeFlags::FlipV) != 0, c.FlipV) << int(c.Orientation);
  }
  // A vertical flip the description already has cancels the picture's.
  TImageProperties flipped(CellsAt(1, 1, 3, 3), u"", u"");
  auto options = std::make_shared<TShapeProperties>();
  options->Set_FlipV(true);
  flipped.FShapeOptions = options;
  TEscherSpContainerRecord* shape = p.Add(PngBytes, flipped, TJpegOrientation::FlipHorizontalAndRotate270CW);
  EXPECT_EQ(shape->Opt()->Rotation(), 270);
  EXPECT_EQ(shape->SP()->Flags() & (TShapeFlags::FlipH | TShapeFlags::FlipV), 0u);
}

TEST(SheetImages, CropsSettingsAndTheSvgPicture) {
  TDrawingRelativeRect rect = TDrawingRelativeRect::Create(0.5, 0.25, 0.1, 1.0 / 3);
  const TCropArea crop = TDrawing::GetCropArea(NullableTDrawingRelativeRect(rect));
  EXPECT_EQ(crop, TCropArea::Create(16384, 21845, 32768, 6554));
  EXPECT_EQ(TDrawing::GetCropArea(NullableTDrawingRelativeRect()), TCropArea::Create());

  TPictureSheet p;
  TImageProperties props(CellsAt(2, 2, 7, 4), u"pic.png", u"Cropped");
  props.SetCropArea(TCropArea::Create(100, 200, 300, 400));
  props.FLock = false;
  const TSVGBlip svg = TSVGBlip::Create(TBytes{'<', 's', 'v', 'g', '/', '>'}, u"pic.svg", u"image/svg+xml");
  p.Add(PngBytes, props, TJpegOrientation::Normal, nullptr, svg);
  IImageProperties read = p.Dwg->GetImageProperties(&p.Xls, 0, false, u"");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FCropArea, TCropArea::Create(100, 200, 300, 400)) << "the crop reaches the record";
  EXPECT_EQ(read->FFileName, u"pic.png");
  EXPECT_FALSE(read->FLock);
  EXPECT_EQ(read->FAnchor.FRow1, 2);

  // Only anchor, name and alternative text change.
  TImageProperties changed(CellsAt(4, 1, 9, 3), u"other.png", u"Renamed");
  changed.FAltText = u"a picture";
  changed.SetCropArea(TCropArea::Create(1, 1, 1, 1));
  changed.FLock = true;
  p.Dwg->SetImageProperties(0, changed, p.Sheet, u"", false);
  read = p.Dwg->GetImageProperties(&p.Xls, 0, false, u"");
  EXPECT_EQ(read->FShapeName, u"Renamed");
  EXPECT_EQ(read->FAltText, u"a picture");
  EXPECT_EQ(read->FAnchor.FRow1, 4);
  EXPECT_EQ(read->FCropArea, TCropArea::Create(100, 200, 300, 400));
  EXPECT_EQ(read->FFileName, u"pic.png");
  EXPECT_FALSE(read->FLock);

  // The SVG picture comes first when asked for, the raster one otherwise.
  EXPECT_TRUE(p.Dwg->HasImageAlternate(0, u"", false));
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_EQ(PictureOf(*p.Dwg, 0, type, true), svg.FPictureData);
  EXPECT_EQ(type, TXlsImgType::Svg);
  EXPECT_EQ(PictureOf(*p.Dwg, 0, type, false), PngBytes);
  EXPECT_EQ(type, TXlsImgType::Png);
  // Only the kind, without a stream.
  type = TXlsImgType::Unknown;
  p.Dwg->GetDrawingFromStream(0, u"", nullptr, type, false, 260, false, true);
  EXPECT_EQ(type, TXlsImgType::Svg);
  // Past the pictures: refused.
  EXPECT_THROW(p.Dwg->GetDrawingFromStream(1, u"", nullptr, type, false, 260, false, false),
               EDedoDivZizAduzuviException);
}

TEST(SheetImages, IndexesPathsAndDeletingAPictureOfAGroup) {
  TPictureSheet p;
  // Object 0: a picture; object 1: a group of a rectangle, a picture and an
  // ellipse; object 2: a picture.
  p.Add(PngBytes, TImageProperties(CellsAt(1, 1, 3, 3), u"", u"First"));
  auto groupProps = std::make_shared<TObjectProperties>(CellsAt(5, 1, 10, 4), u"Trio");
  groupProps->FShapeOptions = std::make_shared<TShapeProperties>();
  groupProps->ChExt = TUISize::Create(1000, 500);
  TEscherContainerRecord* group = p.Dwg->AddGroup(&p.Xls, p.Sheet, 0, *groupProps, nullptr, false);
  for (TShapeType type : {TShapeType::Rectangle, TShapeType::Ellipse}) {
    TObjectProperties member(TClientAnchor::Null(), u"");
    auto options = std::make_shared<TShapeProperties>();
    options->Set_ShapeType(type);
    member.FShapeOptions = options;
    member.Ext = TUISize::Create(100, 100);
    p.Dwg->AddShape(&p.Xls, p.Sheet, 0, member, group, false);
    if (type == TShapeType::Rectangle) {
      TObjectProperties picture(TClientAnchor::Null(), u"Inner");
      picture.Ext = TUISize::Create(100, 100);
      p.Dwg->AddImage(&p.Xls, OtherPngBytes, TXlsImgType::Png, &picture, false, u"Inner", p.Sheet, 0, group, false,
                      TJpegOrientation::Normal, TSVGBlip());
    }
  }
  p.Add(PngBytes, TImageProperties(CellsAt(12, 1, 14, 3), u"", u"Last"));
  ASSERT_EQ(p.Dwg->Get_ObjectCount(), 3);
  ASSERT_EQ(p.Dwg->Get_DrawingCount(), 3);

  struct TCase {
    int32_t Image, Object;
    const char16_t* Path;
  };
  // The group's own shape is member 0: the picture is member 2.
  const TCase cases[] = {{0, 0, u"\\1"}, {1, 1, u"\\2\\2"}, {2, 2, u"\\3"}};
  for (const TCase& c : cases) {
    EXPECT_EQ(p.Dwg->ImageIndexToObjectIndex(c.Image), c.Object) << c.Image;
    EXPECT_EQ(p.Dwg->ObjectIndexToImageIndex(c.Object), c.Image) << c.Image;
    EXPECT_EQ(p.Dwg->ImageIndexToObjectPath(c.Image), c.Path) << c.Image;
    EXPECT_EQ(p.Dwg->ObjectPathToImageIndex(-1, c.Path), c.Image) << c.Image;
  }
  EXPECT_EQ(p.Dwg->ObjectPathToImageIndex(-1, u"\\2\\1"), -1) << "the rectangle";
  EXPECT_EQ(p.Dwg->ObjectPathToImageIndex(-1, u"\\9"), -1) << "nothing there";
  EXPECT_EQ(p.Dwg->ImageIndexToObjectIndex(7), -1);
  EXPECT_EQ(p.Dwg->ObjectIndexToImageIndex(7), -1);

  // By path, the picture of the group.
  TXlsImgType type = TXlsImgType::Unknown;
  TMemoryStream out;
  p.Dwg->GetDrawingFromStream(-1, u"\\2\\2", &out, type, true, 260, false, false);
  EXPECT_EQ(out.Data(), OtherPngBytes);
  // A path that finds nothing writes nothing.
  TMemoryStream none;
  p.Dwg->GetDrawingFromStream(-1, u"@nothing", &none, type, true, 260, false, false);
  EXPECT_TRUE(none.Data().empty());

  // Deleting the group's picture deletes the group.
  p.Dwg->DeleteImage(1, false, u"");
  EXPECT_EQ(p.Dwg->Get_ObjectCount(), 2);
  EXPECT_EQ(p.Dwg->Get_DrawingCount(), 2);
  EXPECT_EQ(p.Dwg->GetImageProperties(&p.Xls, 1, false, u"")->FShapeName, u"Last");
}

TEST(HeaderImages, SectionNames) {
  struct TCase {
    THeaderAndFooterKind Kind;
    THeaderAndFooterPos Pos;
    const char16_t* Name;
  };
  const TCase cases[] = {
      {THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderLeft, u"LH"},
      {THeaderAndFooterKind::Default, THeaderAndFooterPos::FooterRight, u"RF"},
      {THeaderAndFooterKind::FirstPage, THeaderAndFooterPos::HeaderLeft, u"LHFIRST"},
      {THeaderAndFooterKind::FirstPage, THeaderAndFooterPos::FooterRight, u"RFFIRST"},
      {THeaderAndFooterKind::EvenPages, THeaderAndFooterPos::HeaderCenter, u"CHEVEN"},
      {THeaderAndFooterKind::EvenPages, THeaderAndFooterPos::FooterCenter, u"CFEVEN"},
      {THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderRight, u"RH"},
      {THeaderAndFooterKind::Default, THeaderAndFooterPos::FooterLeft, u"LF"},
  };
  for (const TCase& c : cases) EXPECT_EQ(TDrawing::GetSectionString(c.Kind, c.Pos), c.Name) << int(c.Pos);
  EXPECT_EQ(TDrawing::GetSString(THeaderAndFooterPos(17)), u"");
}

TEST(HeaderImages, SetReplacedFoundIgnoringCaseAndDeleted) {
  TPictureSheet p;
  ASSERT_NE(p.Header, nullptr);
  const auto kind = THeaderAndFooterKind::Default;
  const auto left = THeaderAndFooterPos::HeaderLeft;
  EXPECT_EQ(p.Header->GetHeaderOrFooterImageProperties(kind, left), nullptr);
  // Two pictures named lh and LH: the later one is the section's.
  THeaderOrFooterImageProperties small;
  small.FAnchor = THeaderOrFooterAnchor::Create(10, 20);
  p.Header->AddImage(nullptr, PngBytes, TXlsImgType::Png, &small, true, u"lh", nullptr, 0, nullptr, false,
                     TJpegOrientation::Normal, TSVGBlip());
  THeaderOrFooterImageProperties large;
  large.FAnchor = THeaderOrFooterAnchor::Create(30, 40);
  p.Header->AddImage(nullptr, OtherPngBytes, TXlsImgType::Png, &large, true, u"LH", nullptr, 0, nullptr, false,
                     TJpegOrientation::Normal, TSVGBlip());
  IHeaderOrFooterImageProperties found = p.Header->GetHeaderOrFooterImageProperties(kind, left);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->FAnchor.Width, 30);
  EXPECT_TRUE(found->FLock);
  EXPECT_TRUE(found->FAutoPic);
  TXlsImgType type = TXlsImgType::Unknown;
  TMemoryStream out;
  p.Header->GetDrawingFromStream(kind, left, &out, type);
  EXPECT_EQ(out.Data(), OtherPngBytes);
  // A header picture has no OBJ record and a header anchor.
  EXPECT_EQ(p.Header->GetBlip(1)->GetSP()->ClientData(), nullptr);

  // Setting the section again replaces the picture and the size in place.
  large.FAnchor = THeaderOrFooterAnchor::Create(50, 60);
  p.Header->AssignHeaderOrFooterImage(kind, left, PngBytes, TXlsImgType::Png, &large);
  EXPECT_EQ(p.Header->Get_DrawingCount(), 2);
  EXPECT_EQ(p.Header->GetHeaderOrFooterImageProperties(kind, left)->FAnchor.Height, 60);
  // A new section adds a picture named by it.
  p.Header->AssignHeaderOrFooterImage(THeaderAndFooterKind::EvenPages, THeaderAndFooterPos::FooterCenter, PngBytes,
                                      TXlsImgType::Png, &small);
  EXPECT_EQ(p.Header->Get_DrawingCount(), 3);
  EXPECT_EQ(p.Header->GetBlip(2)->ShapeName(), u"CFEVEN");
  // Deleting takes the last of the name; the earlier lh is found then.
  p.Header->DeleteHeaderOrFooterImage(kind, left);
  EXPECT_EQ(p.Header->GetHeaderOrFooterImageProperties(kind, left)->FAnchor.Width, 10);
  p.Header->DeleteHeaderOrFooterImage(kind, left);
  EXPECT_EQ(p.Header->GetHeaderOrFooterImageProperties(kind, left), nullptr);
  TMemoryStream nothing;
  type = TXlsImgType::Unknown;
  p.Header->GetDrawingFromStream(kind, left, &nothing, type);
  EXPECT_TRUE(nothing.Data().empty());
  EXPECT_EQ(type, TXlsImgType::Unknown);
}

} }  // namespace
}  // namespace dedodiv
