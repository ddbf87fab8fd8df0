#include "spreadsheet/render/qt_brushes.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/render/qt_graphics_factory.h"
#include "spreadsheet/render/qt_runtime.h"

namespace dedodiv {
namespace {

const TUIColor kRed = TUIColor::FromArgb(255, 0, 0);
const TUIColor kBlue = TUIColor::FromArgb(0, 0, 255);

TEST(QtPens, DefaultsAndWhatReachesQt) {
  TGdipUIPen pen(kRed, 2.5);
  EXPECT_EQ(pen.Get_DashStyle(), TUIDashStyle::Solid);
  EXPECT_EQ(pen.Get_LineCap(), TLineCap::Flat);
  EXPECT_EQ(pen.Get_LineJoin(), TLineJoin::Miter);
  EXPECT_EQ(pen.Get_MiterLimit(), -1.0);
  EXPECT_EQ(pen.Get_HeadArrow().FStyle, TArrowStyle::None);
  const QPen& qt = pen.Handle();
  EXPECT_EQ(qt.capStyle(), Qt::FlatCap);
  EXPECT_EQ(qt.joinStyle(), Qt::MiterJoin);
  EXPECT_EQ(qt.miterLimit(), -1.0);
  EXPECT_EQ(qt.widthF(), 2.5);
  EXPECT_EQ(qt.color(), QColor(255, 0, 0));
  EXPECT_EQ(qt.style(), Qt::SolidLine);

  pen.Set_LineJoin(TLineJoin::Bevel);
  pen.Set_LineCap(TLineCap::Round);
  pen.Set_DashStyle(TUIDashStyle::Dot);
  EXPECT_EQ(pen.Handle().joinStyle(), Qt::BevelJoin);
  EXPECT_EQ(pen.Handle().capStyle(), Qt::RoundCap);
  EXPECT_EQ(pen.Handle().dashPattern(), QList<qreal>({1, 1}));  // in pen widths, whatever the width
  pen.Set_DashStyle(TUIDashStyle::LongDashDot);
  EXPECT_EQ(pen.Handle().dashPattern(), QList<qreal>({8, 3, 1, 3}));
}

TEST(QtPens, ChangesMakeANewQtPen) {
  TGdipUIPen pen(kBlue, 1);
  pen.Handle();
  pen.Handle();
  EXPECT_EQ(pen.PensMade(), 1);
  pen.Set_HeadArrow(TLineArrow::Create(TArrowStyle::Oval, TArrowLen::Large, TArrowWidth::Small));
  pen.Handle();
  EXPECT_EQ(pen.PensMade(), 1);
  pen.Set_Width(3);
  EXPECT_EQ(pen.Handle().widthF(), 3);
  EXPECT_EQ(pen.PensMade(), 2);
  pen.Set_Color(TUIColor::Empty());
  EXPECT_THROW(pen.Handle(), ERangeError);
}

TEST(QtBrushes, SolidAndHatch) {
  TGdipUISolidBrush solid(kRed);
  EXPECT_EQ(solid.Get_Color(), kRed);
  EXPECT_EQ(solid.Handle().color(), QColor(255, 0, 0));
  TGdipUISolidBrush empty(TUIColor::Empty());
  EXPECT_THROW(empty.Handle(), ERangeError);

  TGdipUIHatchBrush hatch(TUIHatchStyle::SolidDiamond, kRed, kBlue);
  EXPECT_EQ(hatch.Get_HatchStyle(), TUIHatchStyle::SolidDiamond);
  EXPECT_EQ(int(hatch.Get_HatchStyle()), 52);
  EXPECT_EQ(hatch.Get_ForegroundColor(), kRed);
  EXPECT_EQ(hatch.Get_BackgroundColor(), kBlue);
  const QImage tile = hatch.Handle().textureImage();
  ASSERT_EQ(tile.width(), 8);
  EXPECT_EQ(tile.pixel(3, 3), qRgb(255, 0, 0));  // the middle of the diamond
  EXPECT_EQ(tile.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_THROW(TGdipUIHatchBrush(TUIHatchStyle::Cross, TUIColor::Empty(), kBlue), ERangeError);
}

TEST(QtBrushes, TextureTakesItsTransform) {
  TGdipUIImage image(QImage(4, 4, QImage::Format_ARGB32), PixelFormat::ARGB32);
  TGdipUITextureBrush brush(image, {2, 0, 0, 3, 10, 20});
  EXPECT_EQ(brush.Get_TransformElements(), std::vector<float>({2, 0, 0, 3, 10, 20}));
  ASSERT_NE(brush.Get_Image(), nullptr);
  EXPECT_NE(brush.Get_Image(), &image);
  EXPECT_EQ(brush.Get_Image()->Get_Width(), 4);
  EXPECT_THROW(TGdipUITextureBrush(image, {1, 0, 0, 1, 0}), ERangeError);
  class TForeignImage : public TUIImage {
   public:
    double Get_Width() const override { return 1; }
    double Get_Height() const override { return 1; }
    double Get_WidthInPoints() const override { return 1; }
    double Get_HeightInPoints() const override { return 1; }
    TXlsImgType Get_RawFormat() const override { return TXlsImgType::Png; }
    bool Get_IsMetafile() const override { return false; }
    bool Get_Is8bitGrayscale() const override { return false; }
    TXlsImgType Save(TStream&, TXlsImgType t) override { return t; }
    TXlsImgType Save(const UString&, TXlsImgType t) override { return t; }
    std::unique_ptr<TUIImage> GetImageWithAtts(const TUIRectangle&, int64_t, int32_t, int32_t, int32_t, TUIColor,
                                               bool) override {
      return nullptr;
    }
    std::unique_ptr<TUIImage> GetTextureBitmap(TUIImageAttributes*) override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertToBWDither() override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertToBiLevel() override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertToGrayscale() override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertTo256Colors() override { return nullptr; }
    void ToNativeImage(double, double, intptr_t, double) override {}
    std::unique_ptr<TUIImage> RasterMetafile(const TUIRectangle&) override { return nullptr; }
    std::unique_ptr<TUIMultiPageSaver> SaveStart(TStream&, TImageExportType, int32_t) override { return nullptr; }
  } foreign;
  try {
    TGdipUITextureBrush wrong(foreign, {1, 0, 0, 1, 0, 0});
    ADD_FAILURE();
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Invalid class typecast");
  }
}

std::vector<std::pair<double, int64_t>> Stops(const TUIColorBlend& blend) {
  std::vector<std::pair<double, int64_t>> stops;
  for (const TUIGradientStop& s : blend.Stops) stops.emplace_back(s.FPosition, s.FColor.Value);
  return stops;
}

TEST(QtBrushes, LinearGradientBlends) {
  TGdipUILinearGradientBrush brush(TUIRectangle::Create(0, 0, 100, 50), kRed, kBlue, 0, false);
  using Expected = std::vector<std::pair<double, int64_t>>;
  EXPECT_EQ(Stops(*brush.Get_InterpolationColors()), Expected({{0, kRed.Value}, {1, kBlue.Value}}));
  brush.InvertBlend();
  EXPECT_EQ(Stops(*brush.Get_InterpolationColors()), Expected({{0, kBlue.Value}, {1, kRed.Value}}));
  const QGradient* gradient = brush.Handle().gradient();
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->stops().first().second, QColor(0, 0, 255));
  EXPECT_EQ(gradient->spread(), QGradient::ReflectSpread);
  const auto* linear = static_cast<const QLinearGradient*>(gradient);
  EXPECT_EQ(linear->start(), QPointF(0, 25));
  EXPECT_EQ(linear->finalStop(), QPointF(100, 25));
  EXPECT_EQ(brush.Get_Rectangle().FWidth, 100);
  // The brush keeps a copy: the caller's blend stays the caller's to change or free.
  auto blend = std::make_unique<TUIColorBlend>(3);
  blend->Stops = {TUIGradientStop::Create(0, kRed), TUIGradientStop::Create(0.5, kBlue),
                  TUIGradientStop::Create(1, kRed)};
  brush.Set_InterpolationColors(*blend);
  blend.reset();
  EXPECT_EQ(brush.Get_InterpolationColors()->Get_Count(), 3);
  EXPECT_EQ(brush.Handle().gradient()->stops().size(), 3);
  TUIColorBlend withEmpty(1);
  withEmpty.Stops[0] = TUIGradientStop::Create(0, TUIColor::Empty());
  EXPECT_THROW(brush.Set_InterpolationColors(withEmpty), ERangeError);
}

TEST(QtBrushes, PathGradient) {
  TGdipUIPathGradientBrush centred(false, TUIRectangle::Create(0, 0, 100, 50), TUIPointF::Create(50, 25));
  EXPECT_NEAR(centred.Get_Radius(), std::sqrt(50.0 * 50 + 25 * 25), 1e-9);
  TGdipUIPathGradientBrush corner(false, TUIRectangle::Create(0, 0, 100, 50), TUIPointF::Create(0, 0));
  EXPECT_NEAR(corner.Get_Radius(), std::sqrt(100.0 * 100 + 50 * 50), 1e-9);
  EXPECT_FALSE(corner.Get_IsRectangular());
  // Without preset colours: from the surround colour to the centre colour.
  centred.Set_CenterColor(kRed);
  centred.Set_SurroundColor({kBlue});
  using Expected = std::vector<std::pair<double, int64_t>>;
  EXPECT_EQ(Stops(*centred.Get_InterpolationColors()), Expected({{0, kBlue.Value}, {1, kRed.Value}}));
  // Inverted, the blend becomes the brush's preset colours, and the centre
  // and surround take its first and last colours.
  centred.InvertBlend();
  EXPECT_EQ(Stops(*centred.Get_InterpolationColors()), Expected({{0, kRed.Value}, {1, kBlue.Value}}));
  EXPECT_EQ(centred.Get_CenterColor(), kRed);
  EXPECT_EQ(centred.Get_SurroundColor().at(0), kBlue);
  const QGradient* radial = centred.Handle().gradient();
  ASSERT_NE(radial, nullptr);
  EXPECT_EQ(radial->type(), QGradient::RadialGradient);
  // The empty colour becomes transparent white.
  centred.Set_CenterColor(TUIColor::Empty());
  EXPECT_EQ(centred.Get_CenterColor(), TUIColor::FromArgb(0, 255, 255, 255));
}

TEST(QtBrushes, GradientsReadBack) {
  EXPECT_EQ(TGdipGrad::InterpolateColorRGB(TUIColor::FromArgb(255, 0, 0, 0), TUIColor::FromArgb(255, 255, 255, 255),
                                           0.5),
            TUIColor::FromArgb(255, 127, 127, 127));
  auto two = TGdipGrad::GetColorBlendWithoutInterpolationColors({0.5f}, {0.5f}, 1, kRed, kBlue);
  using Expected = std::vector<std::pair<double, int64_t>>;
  EXPECT_EQ(Stops(*two), Expected({{0, kRed.Value}, {1, kBlue.Value}}));
  auto three = TGdipGrad::GetColorBlendWithoutInterpolationColors({0, 0.25f, 1}, {0, 1, 0}, 3, kRed, kBlue);
  EXPECT_EQ(Stops(*three), Expected({{0, kRed.Value}, {0.25, kBlue.Value}, {1, kRed.Value}}));
}

TEST(QtFactory, InstalledAtStartAndReplaceable) {
  auto* factory = dynamic_cast<TGDIPlusGraphicsFactory*>(&GraphicsFactory());
  ASSERT_NE(factory, nullptr);
  const uint64_t token = factory->Get_GdipToken();
  EXPECT_NE(token, 0u);
  factory->DllInit();
  EXPECT_EQ(factory->Get_GdipToken(), token);
  factory->DllShutdown();
  EXPECT_EQ(factory->Get_GdipToken(), 0u);
  factory->DllInit();
  EXPECT_NE(factory->Get_GdipToken(), 0u);
  const int32_t started = StartedTokens();
  // A second factory replaces the first; fonts and pictures still work.
  InitDedoDivGraphics();
  EXPECT_NE(&GraphicsFactory(), factory);
  EXPECT_EQ(StartedTokens(), started);
  std::unique_ptr<TUIPen> pen = TUIPen::CreateNew(kRed, 1);
  ASSERT_TRUE(dynamic_cast<TGdipUIPen*>(pen.get()));
  EXPECT_EQ(TUIPen::CreateNew(TUIColor::Empty(), 1), nullptr);
  EXPECT_TRUE(dynamic_cast<TGdipUISolidBrush*>(TUISolidBrush::CreateNew(kBlue).get()));
  EXPECT_TRUE(dynamic_cast<TGdipUIImageAttributes*>(TUIImageAttributes::CreateNew().get()));
  EXPECT_GT(TUIFont::CreateNew(u"Carlito", 11, {})->GetWidth(u"0", 96, 1), 7);
  ShutdownDedoDivGraphics();
  ShutdownDedoDivGraphics();
  EXPECT_EQ(TGraphicsFactory::Installed(), nullptr);
  EXPECT_EQ(StartedTokens(), started - 1);
  InitDedoDivGraphics();
  EXPECT_NE(TGraphicsFactory::Installed(), nullptr);
}

TEST(QtFactory, NullSurfaceHandleAndOtherBrushes) {
  TGraphicsFactory& factory = GraphicsFactory();
  auto message = [](const std::function<void()>& f) -> UString {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return u"";
  };
  EXPECT_NE(factory.CreatePrinter(-1), nullptr);
  EXPECT_EQ(message([&] { factory.CreateNativeGraphics(0, 1); }), u"Error in GDI+: 2 (Invalid Parameter)");
  auto hatch = factory.CreateHatchBrush(TUIHatchStyle::Percent50, kRed, kBlue);
  EXPECT_EQ(hatch->Get_HatchStyle(), TUIHatchStyle::Percent50);
  auto linear = factory.CreateLinearGradientBrush(TUIRectangle::Create(0, 0, 10, 10), kRed, kBlue, 90, true);
  EXPECT_EQ(linear->Get_InterpolationColors()->Get_Count(), 2);
}

}  // namespace
}  // namespace dedodiv
