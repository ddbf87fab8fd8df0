#include "spreadsheet/render/qt_surfaces.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/render/qt_graphics_factory.h"
#include "spreadsheet/render/qt_images.h"

namespace dedodiv {
namespace {

UString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

const QImage& PixelsOf(const TUIImage& image) { return dynamic_cast<const TGdipUIImage&>(image).Handle(); }

TEST(QtSurfaces, ModesAndPageUnits) {
  QImage image(10, 10, QImage::Format_ARGB32);
  image.fill(0);
  TGdipUIGraphics surface(image, 1);
  TNativeGraphics& native = *surface.Handle();
  surface.SetMode(TInterpolationMode::NearestNeighbor, TSmoothingMode::None);
  EXPECT_EQ(native.Get_TextRenderingHint(), TTextRenderingHint::SystemDefault) << "None leaves the text hint";
  EXPECT_EQ(native.Get_InterpolationMode(), TInterpolationMode::NearestNeighbor);
  surface.SetMode(TInterpolationMode::Bilinear, TSmoothingMode::AntiAlias);
  EXPECT_EQ(native.Get_TextRenderingHint(), TTextRenderingHint::AntiAliasGridFit);
  EXPECT_EQ(native.Get_SmoothingMode(), TSmoothingMode::AntiAlias);

  EXPECT_EQ(native.Get_PageUnit(), TGdipUnit::Display);
  surface.PushPageUnitAndSetPoints();
  surface.PushPageUnitAndSetPoints();
  surface.RestorePageUnit();
  EXPECT_EQ(native.Get_PageUnit(), TGdipUnit::Point) << "one saved unit, not a stack";
}

TEST(QtSurfaces, ScaledSurfaceOnAToolkitBitmap) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(0);
  {
    std::unique_ptr<TUIGraphics> surface =
        GraphicsFactory().CreateNativeGraphics(reinterpret_cast<intptr_t>(&image), 2);
    auto& factory = dynamic_cast<TGDIPlusGraphicsFactory&>(GraphicsFactory());
    std::shared_ptr<IZozGraphics> canvas = factory.CreateGraphicsCreator(*surface);
    std::unique_ptr<TUISolidBrush> red = TUISolidBrush::CreateNew(TUIColor::FromArgb(255, 0, 0));
    canvas->FillRectangle(red.get(), 0, 0, 5, 5);
    canvas->ReleaseGraphics();  // the canvas borrowed the surface's graphics: the surface goes on
    surface->Clear(TUIColor::FromArgb(0, 0, 255));
    canvas = factory.CreateGraphicsCreator(*surface);
    canvas->FillRectangle(red.get(), 0, 0, 5, 5);
  }
  EXPECT_EQ(image.pixel(9, 9), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 255));
}

TEST(QtSurfaces, SurfaceOnAPicture) {
  auto picture = std::make_unique<TGdipUIImage>(QImage(8, 8, QImage::Format_ARGB32), PixelFormat::ARGB32);
  {
    std::unique_ptr<TUIGraphics> surface = GraphicsFactory().CreateGraphics(*picture);
    surface->Clear(TUIColor::FromArgb(0, 128, 0));
  }
  EXPECT_EQ(picture->Handle().pixel(7, 7), qRgb(0, 128, 0));
  auto indexed = std::make_unique<TGdipUIImage>(QImage(8, 8, QImage::Format_Indexed8), PixelFormat::Indexed8);
  EXPECT_EQ(MessageOf([&] { GraphicsFactory().CreateGraphics(*indexed); }), u"Error in GDI+: 2 (Invalid Parameter)");
}

TEST(QtSurfaces, CreatorBackgroundsAndUnlocking) {
  struct Case {
    TUIColor background;
    QRgb expected;
  };
  for (const Case& c : {Case{TUIColor::Empty(), 0}, Case{TUIColor::FromArgb(255, 255, 255), qRgb(255, 255, 255)}}) {
    std::unique_ptr<TUIGraphicsCreator> creator = GraphicsFactory().CreateGraphicsCreator(
        96, TSmoothingMode::AntiAlias, true, TInterpolationMode::Bilinear, c.background, 7, 5);
    EXPECT_EQ(creator->Get_SmoothingMode(), TSmoothingMode::AntiAlias);
    creator->Set_SmoothingMode(TSmoothingMode::None);
    EXPECT_EQ(creator->Get_SmoothingMode(), TSmoothingMode::None);
    std::unique_ptr<TUIImage> image = creator->UnlockImage();
    const QImage& pixels = PixelsOf(*image);
    ASSERT_EQ(pixels.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(pixels.pixel(x, y), c.expected) << x << "," << y;
    EXPECT_EQ(MessageOf([&] { creator->UnlockImage(); }), u"Error in GDI+: 8 (Wrong State)");
  }
}

TEST(QtSurfaces, CreatorDrawsInPointsAtItsResolution) {
  std::unique_ptr<TUIGraphicsCreator> creator = GraphicsFactory().CreateGraphicsCreator(
      144, TSmoothingMode::None, false, TInterpolationMode::NearestNeighbor, TUIColor::Empty(), 40, 40);
  std::shared_ptr<IZozGraphics> canvas = dynamic_cast<TGdipUIGraphicsCreator&>(*creator).GetCanvas();
  std::unique_ptr<TUISolidBrush> red = TUISolidBrush::CreateNew(TUIColor::FromArgb(255, 0, 0));
  canvas->FillRectangle(red.get(), 5, 5, 10, 10);  // points: 10 to 30 pixels at 144 dpi
  std::unique_ptr<TUIImage> image = creator->UnlockImage();
  canvas->FillRectangle(red.get(), 0, 0, 40, 40);  // painting has ended: nothing happens
  const QImage& pixels = PixelsOf(*image);
  EXPECT_EQ(pixels.pixel(9, 9), 0u);
  EXPECT_EQ(pixels.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(pixels.pixel(29, 29), qRgb(255, 0, 0));
  EXPECT_EQ(pixels.pixel(30, 30), 0u);
  EXPECT_EQ(image->Get_Width(), 40);
}

TEST(QtSurfaces, PictureOnAToolkitCanvas) {
  QImage picture(3, 2, QImage::Format_ARGB32);
  picture.fill(qRgb(0, 0, 255));
  TGdipUIImage image(picture, PixelFormat::ARGB32);
  QImage target(10, 10, QImage::Format_ARGB32);
  target.fill(0);
  {
    QPainter painter(&target);
    image.ToNativeImage(0, 0, reinterpret_cast<intptr_t>(&painter), 2);
  }
  EXPECT_EQ(target.pixel(5, 3), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(6, 3), 0u) << "3 x 2 pixels drawn twice as large";
  EXPECT_EQ(target.pixel(5, 4), 0u);
  EXPECT_EQ(MessageOf([&] { image.ToNativeImage(0, 0, 0, 1); }), u"Error in GDI+: 2 (Invalid Parameter)");
}

TEST(QtSurfaces, MultiPageSavingStates) {
  auto page = std::make_unique<TGdipUIImage>(QImage(4, 4, QImage::Format_ARGB32), PixelFormat::ARGB32);
  TMemoryStream stream;
  std::unique_ptr<TUIMultiPageSaver> saver = page->SaveStart(stream, TImageExportType::Fax4, 0);
  EXPECT_EQ(dynamic_cast<TGdipUIMultiPageParameters&>(*saver).Get_Compression(), 4);
  TDedoDivObject notAPicture;
  EXPECT_EQ(MessageOf([&] { saver->SaveAdd(notAPicture); }), u"Invalid class typecast");
  EXPECT_EQ(stream.Size(), 0) << "the file is complete only after SaveEnd";
  saver->SaveEnd();
  EXPECT_GT(stream.Size(), 8);
  EXPECT_EQ(MessageOf([&] { saver->SaveEnd(); }), u"Error in GDI+: 8 (Wrong State)");
  EXPECT_EQ(MessageOf([&] { saver->SaveAdd(*page); }), u"Error in GDI+: 8 (Wrong State)");
  std::unique_ptr<TUIMultiPageSaver> plain = page->SaveStart(stream, TImageExportType::Png, 0);
  EXPECT_EQ(dynamic_cast<TGdipUIMultiPageParameters&>(*plain).Get_Compression(), 0);
}

}  // namespace
}  // namespace dedodiv
