// Colour values of the shape property record read as DrawingML colours and
// written back, and gradients stored in the table and rebuilt from it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::FakeColorWorkbook;

std::unique_ptr<TEscherOPTRecord> NewOpt() {
  return std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes{}, nullptr, nullptr,
                                            nullptr);
}

TDrawingColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return TDrawingColor::FromRgb(r, g, b); }
TDrawingColor WithAlpha(const TDrawingColor& c, double alpha) {
  return TDrawingColor::AddTransform(c, {TColorTransform::Create(TColorTransformType::Alpha, alpha)});
}

struct ColorCase {
  const char* what;
  std::vector<std::pair<int32_t, uint32_t>> props;
  uint32_t value;
  double opacity;
  bool whiteDefault;
  TDrawingColor expected;
};

TEST(OptColors, ValuesResolve) {
  FakeColorWorkbook book;
  book.Palette[1] = TUIColor::FromArgb(int32_t(0xFF123456u));
  const std::vector<ColorCase> cases = {
      {"workbook palette colour 2", {}, 0x08000009, 1, false, Rgb(0x12, 0x34, 0x56)},
      {"fixed palette colour 3", {}, 0x08000003, 1, false, TDrawingColor::FromPreset(TPresetColor::Lime)},
      {"system colour 80 past the palette", {}, 0x08000050, 1, false,
       TDrawingColor::FromSystem(TSystemColor::InfoBk)},
      {"past 80 with a white default", {}, 0x08000051, 1, true, Rgb(255, 255, 255)},
      {"past 80 without", {}, 0x08000051, 1, false, Rgb(0, 0, 0)},
      {"high byte 0xFF is explicit", {}, 0xFF0000FF, 1, false, Rgb(255, 0, 0)},
      {"explicit flag", {}, 0x01336699, 1, false, Rgb(0x99, 0x66, 0x33)},
      {"explicit with an opacity", {}, 0x00FF0000, 0.25, false, WithAlpha(Rgb(0, 0, 255), 0.25)},
      {"fill colour with its opacity", {{385, 0x000000FF}, {386, 0x8000}}, 0x100000F0, 1, false,
       WithAlpha(Rgb(255, 0, 0), 0.5)},
      {"shadow colour that refers to itself", {{513, 0x100000F3}}, 0x100000F3, 1, false,
       TDrawingColor::Transparent()},
      {"darken by 255 drops the opacity", {{385, 0x00336699}, {386, 0x8000}}, 0x10FF01F0, 1, false,
       Rgb(0x99, 0x66, 0x33)},
      {"darken by 128", {{385, 0x00336699}}, 0x108001F0, 1, false, Rgb(76, 51, 25)},
      {"lighten by 128", {{385, 0x00336699}}, 0x108002F0, 1, false, Rgb(204, 179, 153)},
      {"add 0x20", {{385, 0x00F0F010}}, 0x102003F0, 1, false, Rgb(0x30, 0xFF, 0xFF)},
      {"subtract 0x20", {{385, 0x00F0F010}}, 0x102004F0, 1, false, Rgb(0x00, 0xD0, 0xD0)},
      {"grey plus the components", {{385, 0x00000010}}, 0x102005F0, 1, false, Rgb(0x30, 0x20, 0x20)},
      {"threshold", {{385, 0x00807F10}}, 0x108006F0, 1, false, Rgb(0, 0, 255)},
      {"xor 0x80", {{385, 0x00008010}}, 0x100040F0, 1, false, Rgb(0x90, 0x00, 0x80)},
      {"inverted", {{385, 0x00008010}}, 0x100020F0, 1, false, Rgb(0xEF, 0x7F, 0xFF)},
      {"grey bit", {}, 0x10008001, 1, false, Rgb(128, 128, 128)},
      {"system colour 1", {}, 0x10000001, 1, false, TDrawingColor::FromSystem(TSystemColor::WindowText)},
      {"system colour 20", {}, 0x10000014, 1, false, TDrawingColor::Transparent()},
      {"unknown low byte", {}, 0x1000002A, 1, false, TDrawingColor::Transparent()},
      {"line colour when there is a line", {{448, 0x0000FF00}, {511, 0x80008}}, 0x100000F1, 1, false,
       Rgb(0, 255, 0)},
      {"fill colour when there is none", {{385, 0x0000FF00}, {448, 0x00FF0000}}, 0x100000F1, 1, false,
       Rgb(0, 255, 0)},
      {"line back colour", {{450, 0x00010203}}, 0x100000F6, 1, false, Rgb(3, 2, 1)},
      {"fill back colour with opacity", {{387, 0x00010203}, {388, 0x4000}}, 0x100000F5, 1, false,
       WithAlpha(Rgb(3, 2, 1), 0.25)},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto opt = NewOpt();
    for (const auto& [id, v] : c.props) opt->SetUIntProperty(id, v, std::nullopt);
    EXPECT_EQ(opt->ColorFromLong(c.value, c.opacity, &book, c.whiteDefault, 0), c.expected);
  }
}

TEST(OptColors, ColoursToValues) {
  FakeColorWorkbook book;
  EXPECT_EQ(TEscherOPTRecord::GetBiff8Fill(&book, TSystemColor::Window, TDrawingColor::FromTheme(TThemeColor::Accent1)),
            0xD59B5Bu);
  EXPECT_EQ(TEscherOPTRecord::GetBiff8Fill(&book, TSystemColor::Window,
                                           TDrawingColor::FromSystem(TSystemColor::WindowText)),
            0x08000040u);
  // A system colour without an index takes the default's.
  EXPECT_EQ(TEscherOPTRecord::GetBiff8Fill(&book, TSystemColor::Window,
                                           TDrawingColor::FromSystem(TSystemColor::MenuBar)),
            0x08000041u);
  // Transforms are applied, transparency goes apart.
  auto opt = NewOpt();
  const TDrawingColor halfRed = WithAlpha(Rgb(255, 0, 0), 0.5);
  opt->SetBiff8Fill(&book, 385, TSystemColor::Window, halfRed);
  opt->SetBiff8Transform(halfRed.InternalColorTransform(), false);
  EXPECT_EQ(opt->GetUInt(385, 0), 0xFFu);
  EXPECT_EQ(opt->GetUInt(386, 0), 0x8000u);
  EXPECT_EQ(opt->ColorFromLong(385, 0, opt->Get1616(386, 1), &book, false, 0), halfRed);
  // An opaque colour stores no opacity; white is stored, not removed.
  opt->SetBiff8Transform({TColorTransform::Create(TColorTransformType::Alpha, 1)}, false);
  opt->SetBiff8Fill(&book, 385, TSystemColor::Window, Rgb(255, 255, 255));
  EXPECT_FALSE(opt->HasProperty(386));
  EXPECT_EQ(opt->GetUInt(385, 0), 0xFFFFFFu);
}

// --- Gradients ---

TDrawingGradientStop Stop(double pos, const TDrawingColor& c) { return TDrawingGradientStop::Create(pos, c); }

std::shared_ptr<TGradientFill> Gradient(std::vector<TDrawingGradientStop> stops,
                                        std::unique_ptr<TDrawingGradientDef> def) {
  return std::static_pointer_cast<TGradientFill>(
      TGradientFill_Create(NullableTDrawingRelativeRect(), true, TFlipMode::None, std::move(stops), std::move(def)));
}

// The gradient of a rebuilt fill, kept alive with it.
std::shared_ptr<const TGradientFill> Rebuilt(const IShapeFill& fill) {
  auto g = std::dynamic_pointer_cast<const TGradientFill>(fill->Get_FillStyle());
  EXPECT_NE(g, nullptr);
  return g;
}

TEST(OptGradients, TwoStopLinearStoredAndRebuilt) {
  FakeColorWorkbook book;
  auto opt = NewOpt();
  const TDrawingColor red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
  opt->SetGradient(*Gradient({Stop(0, red), Stop(1, blue)}, TDrawingLinearGradient::Create(0, false)), &book,
                   TSystemColor::Window);
  EXPECT_EQ(opt->GetInt(384, -1), 4);
  EXPECT_EQ(opt->GetUInt(385, 0), 0xFFu);
  EXPECT_EQ(opt->GetUInt(387, 0), 0xFF0000u);
  EXPECT_EQ(opt->Get1616(395, 0), 90);
  EXPECT_EQ(opt->GetInt(396, 0), 100);
  EXPECT_FALSE(opt->HasProperty(407));
  EXPECT_TRUE(opt->GradientBlendAlpha.empty());

  const IShapeFill fill = opt->GetGradientBrush(&book, TFillType::Shade, true);
  EXPECT_TRUE(fill->Get_HasFill());
  const auto g = Rebuilt(fill);
  EXPECT_EQ(g->Get_Flip(), TFlipMode::XY);
  EXPECT_TRUE(g->Get_RotateWithShape());
  const auto* linear = dynamic_cast<const TDrawingLinearGradient*>(g->Get_GradientDef());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->Get_Angle(), -180);
  EXPECT_FALSE(linear->Get_Scaled());
  EXPECT_EQ(g->Get_GradientStops(), (std::vector<TDrawingGradientStop>{Stop(0, blue), Stop(1, red)}));
}

TEST(OptGradients, ThreeStopsKeepTheirTransparency) {
  FakeColorWorkbook book;
  auto opt = NewOpt();
  const TDrawingColor red = Rgb(255, 0, 0), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255);
  opt->SetGradient(*Gradient({Stop(0, red), Stop(0.5, WithAlpha(green, 0.5)), Stop(1, WithAlpha(blue, 0.25))},
                             TDrawingLinearGradient::Create(90, true)),
                   &book, TSystemColor::Window);
  EXPECT_EQ(opt->GetInt(384, -1), 7);
  EXPECT_FALSE(opt->HasProperty(395));  // 90 degrees is stored as 0
  EXPECT_EQ(opt->GetUInt(388, 0), 0x4000u);
  const TBytes array = opt->GetByteArrayProp(407);
  EXPECT_EQ(array, (TBytes{3, 0, 3, 0, 8, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0x80, 0, 0,
                           0, 0, 0xFF, 0, 0, 0, 1, 0}));
  EXPECT_EQ(opt->GradientBlendAlpha, (TBytes{255, 128, 64}));

  const auto g = Rebuilt(opt->GetGradientBrush(&book, TFillType::ShadeScale, true));
  const auto* linear = dynamic_cast<const TDrawingLinearGradient*>(g->Get_GradientDef());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->Get_Angle(), -90);
  EXPECT_TRUE(linear->Get_Scaled());
  // Mirrored back to front, the same picture.
  EXPECT_EQ(g->Get_GradientStops(),
            (std::vector<TDrawingGradientStop>{Stop(0, WithAlpha(blue, 64 / 255.0)),
                                               Stop(0.5, WithAlpha(green, 128 / 255.0)), Stop(1, red)}));

  // A two-stop gradient stored over it leaves none of its middle colours.
  opt->SetGradient(*Gradient({Stop(0, red), Stop(1, blue)}, TDrawingLinearGradient::Create(90, true)), &book,
                   TSystemColor::Window);
  EXPECT_FALSE(opt->HasProperty(407));
  EXPECT_TRUE(opt->GradientBlendAlpha.empty());
  EXPECT_EQ(Rebuilt(opt->GetGradientBrush(&book, TFillType::ShadeScale, true))->Get_GradientStops().size(), 2u);
}

TEST(OptGradients, PathFillToRectangle) {
  FakeColorWorkbook book;
  auto opt = NewOpt();
  opt->SetGradient(*Gradient({Stop(0, Rgb(255, 0, 0)), Stop(1, Rgb(0, 0, 255))},
                             TDrawingPathGradient::Create(TDrawingRelativeRect::Create(0.5, 0.5, 0.5, 0.5),
                                                          TPathShadeType::Circle)),
                   &book, TSystemColor::Window);
  EXPECT_EQ(opt->GetInt(384, -1), 5);
  for (int32_t id : {397, 398, 399, 400}) EXPECT_EQ(opt->GetUInt(id, 0), 0x8000u) << id;
  const auto g = Rebuilt(opt->GetGradientBrush(&book, TFillType::ShadeCenter, true));
  const auto* path = dynamic_cast<const TDrawingPathGradient*>(g->Get_GradientDef());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->Get_Path(), TPathShadeType::Rect);
  EXPECT_EQ(path->Get_FillToRect().Value(), TDrawingRelativeRect::Create(0.5, 0.5, 0.5, 0.5));
  // A path does not swap: the first colour stays first.
  EXPECT_EQ(g->Get_GradientStops().front().Get_Color(), Rgb(255, 0, 0));
}

TBytes ThreeStopArray() {
  return {3, 0, 3, 0, 8, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0, 0xFF, 0, 0, 0, 1, 0};
}

struct FocusCase {
  const char* what;
  int32_t focus;
  double angle;
  std::vector<double> positions;
  std::vector<uint32_t> colours;  // 0xRRGGBB of each stop, in order
  double rebuiltAngle;
};

TEST(OptGradients, FocusAndAngleTable) {
  FakeColorWorkbook book;
  const std::vector<FocusCase> cases = {
      {"focus 50 mirrors three stops into five", 50, 0, {0, 0.25, 0.5, 0.75, 1},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00, 0xFF0000}, -90},
      {"focus 100 turns the stops round", 100, 0, {0, 0.5, 1}, {0x0000FF, 0x00FF00, 0xFF0000}, -90},
      {"focus 0 keeps them", 0, 0, {0, 0.5, 1}, {0xFF0000, 0x00FF00, 0x0000FF}, -90},
      {"focus -100 turns them", -100, 0, {0, 0.5, 1}, {0x0000FF, 0x00FF00, 0xFF0000}, -90},
      {"angle 450 is 90", 100, 450, {0, 0.5, 1}, {0x0000FF, 0x00FF00, 0xFF0000}, -180},
      {"angle -400 is -40 and swaps once more", 100, -400, {0, 0.5, 1}, {0xFF0000, 0x00FF00, 0x0000FF}, -50},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto opt = NewOpt();
    opt->SetByteArrayProperty(407, ThreeStopArray());
    opt->SetIntProperty(396, c.focus, std::nullopt);
    opt->SetInt1616Property(395, c.angle, 0.0);
    opt->SetUIntProperty(385, 0xFF, std::nullopt);
    opt->SetUIntProperty(387, 0xFF0000, std::nullopt);
    const auto g = Rebuilt(opt->GetGradientBrush(&book, TFillType::Shade, true));
    ASSERT_EQ(g->Get_GradientStops().size(), c.positions.size());
    for (size_t i = 0; i < c.positions.size(); ++i) {
      const TDrawingGradientStop& s = g->Get_GradientStops()[i];
      EXPECT_DOUBLE_EQ(s.Get_Position(), c.positions[i]) << i;
      EXPECT_EQ(s.Get_Color(), Rgb(uint8_t(c.colours[i] >> 16), uint8_t(c.colours[i] >> 8), uint8_t(c.colours[i])))
          << i;
    }
    EXPECT_EQ(dynamic_cast<const TDrawingLinearGradient*>(g->Get_GradientDef())->Get_Angle(), c.rebuiltAngle);
  }
}

TEST(OptGradients, DamagedArraysAndPlainTables) {
  FakeColorWorkbook book;
  // No colours at all: white to white; a short or ragged array adds nothing.
  for (const TBytes& array : {TBytes{}, TBytes{1, 0, 1}, TBytes{1, 0, 1, 0, 8, 0, 0xFF, 0, 0}}) {
    auto opt = NewOpt();
    if (!array.empty()) opt->SetByteArrayProperty(407, array);
    const auto g = Rebuilt(opt->GetGradientBrush(&book, TFillType::Shade, false));
    ASSERT_EQ(g->Get_GradientStops().size(), 2u);
    EXPECT_EQ(g->Get_GradientStops()[0].Get_Color(), Rgb(255, 255, 255));
  }
  // A position past 1 is read as 1, never refused.
  auto opt = NewOpt();
  opt->SetByteArrayProperty(407, TBytes{1, 0, 1, 0, 8, 0, 0xFF, 0, 0, 0, 0, 0, 0x30, 0});
  EXPECT_NO_THROW(opt->GetGradientBrush(&book, TFillType::Shade, false));
}

} }  // namespace
}  // namespace dedodiv
