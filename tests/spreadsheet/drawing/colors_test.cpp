#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/drawing/drawing_color.h"
#include "spreadsheet/drawing/ui_color.h"

namespace dedodiv {
namespace {

uint32_t Argb(TUIColor c) { return uint32_t(c.ToArgb()); }

TEST(UIColor, EmptyIsDistinctFromOpaqueWhite) {
  const TUIColor white = TUIColor::Create(0x1FFFFFFFFLL);
  EXPECT_FALSE(white.IsEmpty());
  EXPECT_EQ(Argb(white), 0xFFFFFFFFu);
  const TUIColor empty = TUIColor::Empty();
  EXPECT_EQ(empty.Get_A(), 0);
  EXPECT_EQ(empty.Get_R(), 255);
  EXPECT_EQ(Argb(empty), 0x00FFFFFFu);
  EXPECT_FALSE(empty == white);
  EXPECT_EQ(TUIColor::BgrToRgb(0xAA112233), 0x332211);
}

TEST(UIColor, PlatformColourValues) {
  EXPECT_EQ(Argb(TUIColor::FromPlatformColor(0x000000FF)), 0xFFFF0000u);
  EXPECT_TRUE(TUIColor::FromPlatformColor(0x1FFFFFFF).IsEmpty());
  EXPECT_EQ(Argb(TUIColor::FromPlatformColor(0xFF00001F)), 0xFFFFFFFFu);
  EXPECT_EQ(Argb(TUIColor::FromPlatformColor(0x80000005)), 0xFFFFFFFFu);
  EXPECT_EQ(Argb(TUIColor::FromPlatformColor(0xFF00000D)), 0xFF0078D7u);
}

TEST(HSLColor, ConversionsAndTints) {
  const THSLColor grey = THSLColor::Create(TUIColor::FromArgb(0x80, 0x80, 0x80));
  EXPECT_EQ(grey.FHue, 0);
  EXPECT_EQ(grey.FSat, 0);
  EXPECT_DOUBLE_EQ(grey.FLum, 128 / 255.0);
  const THSLColor red = THSLColor::Create(TUIColor::FromArgb(255, 0, 0));
  EXPECT_EQ(red.FHue, 0);
  EXPECT_EQ(red.FSat, 1);
  EXPECT_EQ(red.FLum, 0.5);

  EXPECT_DOUBLE_EQ(THSLColor::Create(-30, 1, 0.5).FHue, 330);
  const THSLColor clamped = THSLColor::Create(720, 2, -1);
  EXPECT_EQ(clamped.FHue, 0);
  EXPECT_EQ(clamped.FSat, 1);
  EXPECT_EQ(clamped.FLum, 0);
  EXPECT_EQ(Argb(clamped.ToColor()), 0xFF000000u);
  // 0.5 * 255 = 127.5 rounds to the even 128.
  EXPECT_EQ(THSLColor::ColorToByte(0.5), 128);

  EXPECT_EQ(THSLColor::ApplyTint(0.5, -0.5), 0.25);
  EXPECT_EQ(THSLColor::ApplyTint(0.5, 0.5), 0.75);
  EXPECT_EQ(THSLColor::ApplyTint(0.5, 3), 1);
  EXPECT_EQ(THSLColor::GetTint(0.5, 0.75), 0.5);
  EXPECT_EQ(THSLColor::GetTint(0, 0), 0);
  EXPECT_DOUBLE_EQ(THSLColor::GetTint(0, 0.3), 0.3);
  EXPECT_EQ(THSLColor::GetTint(0.4, 0), -1);
}

TEST(ScRGBAndLab, TransferCurveAndDistances) {
  const TScRGBColor lin = TScRGBColor::Create(TUIColor::FromArgb(128, 128, 128));
  EXPECT_NEAR(lin.FscR, 0.2158605, 1e-7);
  EXPECT_EQ(lin.Get_R(), 128);
  const TScRGBColor wide = TScRGBColor::Create(2, -1, 0.5);
  EXPECT_EQ(wide.Get_R(), 255);
  EXPECT_EQ(wide.Get_G(), 0);
  EXPECT_EQ(wide.Get_B(), 188);

  const TLabColor white = TLabColor::Create(TUIColor::FromArgb(255, 255, 255));
  const TLabColor black = TLabColor::Create(TUIColor::FromArgb(0, 0, 0));
  EXPECT_NEAR(white.DistanceSquared(black), 10028.6, 0.1);
  const TLabColor red = TLabColor::Create(TUIColor::FromArgb(255, 0, 0));
  EXPECT_NEAR(red.DistanceSquared(TLabColor::Create(TUIColor::FromArgb(250, 0, 0))), 3.489, 0.001);
}

TEST(DrawingColor, ConstructionAndKindChecks) {
  EXPECT_EQ(TDrawingColor::FromColor(TUIColor::FromArgb(int32_t(0x80FF0000))).Get_RGB(), 0xFFFF0000LL);
  EXPECT_EQ(Argb(TDrawingColor::FromColor(TUIColor::Empty()).ToColor(nullptr)), 0xFFFFFFFFu);
  EXPECT_THROW(TDrawingColor::FromSystem(TSystemColor::None), EDedoDivException);
  EXPECT_THROW(TDrawingColor::FromSystem(TSystemColor(31)), EDedoDivException);
  try {
    TDrawingColor::FromRgb(1, 2, 3).Get_Theme();
    FAIL();
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Cannot read property \"TDrawingColor.Theme\". The class contains a color of type "
                           u"\"RGB\" and the property \"TDrawingColor.Theme\" is only valid when ColorType is of "
                           u"kind \"Theme\".");
  }
  // The placeholder colour can be built but not resolved.
  const TDrawingColor placeholder = TDrawingColor::FromTheme(TThemeColor::None);
  EXPECT_THROW(placeholder.ToColor(nullptr), EDedoDivException);
  // Kinds differ even when they show the same colour.
  EXPECT_FALSE(TDrawingColor::FromRgb(0, 0, 0) == TDrawingColor::FromSystem(TSystemColor::WindowText));
  EXPECT_TRUE(TDrawingColor::FromRgb(1, 2, 3) == TDrawingColor::FromRgb(1, 2, 3));
  EXPECT_EQ(TDrawingColor::FromRgb(1, 2, 3).GetHashCode(), TDrawingColor::FromRgb(1, 2, 3).GetHashCode());
}

TEST(DrawingColor, KindAndMemberErrorsCarryTheirCodes) {
  try {
    TDrawingColor::FromSystem(TSystemColor(31));
    ADD_FAILURE() << "no exception";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidColorEnum);
  }
  try {
    TDrawingColor::FromRgb(1, 2, 3).Get_Theme();
    ADD_FAILURE() << "no exception";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidColorType);
  }
}

TEST(DrawingColor, TransformsApplyInOrder) {
  using T = TColorTransformType;
  struct Case {
    TUIColor base;
    std::vector<TColorTransform> transforms;
    uint32_t expected;
  };
  const TUIColor white = TUIColor::FromArgb(255, 255, 255);
  const TUIColor black = TUIColor::FromArgb(0, 0, 0);
  const TUIColor red = TUIColor::FromArgb(255, 0, 0);
  const TUIColor grey = TUIColor::FromArgb(0x80, 0x80, 0x80);
  const TUIColor c336699 = TUIColor::FromArgb(int32_t(0xFF336699));
  const TUIColor half336699 = TUIColor::FromArgb(int32_t(0x80336699));
  const Case cases[] = {
      {white, {{T::LumMod, 0.75}}, 0xFFBFBFBF},
      {black, {{T::Tint, 0.5}}, 0xFFBCBCBC},
      {white, {{T::Shade, 0.5}}, 0xFFBCBCBC},
      {c336699, {{T::Alpha, 0.5}}, 0x80336699},
      {half336699, {{T::AlphaMod, 2}}, 0xFF336699},
      {half336699, {{T::AlphaOff, -1}}, 0x81336699},
      {red, {{T::Hue, 400}}, 0xFFFFAA00},
      {red, {{T::Complement, 0}}, 0xFF00FFFF},
      {red, {{T::Inverse, 0}}, 0xFF00FFFF},
      {red, {{T::Gray, 0}}, 0xFF808080},
      {grey, {{T::Gamma, 0}}, 0xFFBCBCBC},
      {grey, {{T::InvGamma, 0}}, 0xFF373737},
      {TUIColor::Empty(), {{T::LumMod, 0.5}}, 0x00808080},
      {red, {{T::Alpha, 0}, {T::AlphaOff, 1}}, 0xFFFF0000},
      {red, {{T::AlphaOff, 1}, {T::Alpha, 0}}, 0x00FF0000},
  };
  for (const Case& c : cases) {
    TDrawingColor d = TDrawingColor::FromRgb(0, 0, 0, c.transforms);
    EXPECT_EQ(Argb(d.Transform(c.base)), c.expected) << std::hex << c.expected;
  }
  // HueOff past 360 ends on red.
  const TUIColor hue350 = THSLColor::Create(350, 1, 0.5).ToColor();
  EXPECT_EQ(Argb(TColorTransform::Create(T::HueOff, 30).Transform(hue350)), 0xFFFF0000u);
}

}  // namespace
}  // namespace dedodiv
