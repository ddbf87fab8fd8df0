#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_set>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/values/ui_color.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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
      // Alpha stays within a byte instead of wrapping to its low 8 bits.
      {half336699, {{T::AlphaOff, -1}}, 0x00336699},
      {c336699, {{T::Alpha, 1.5}}, 0xFF336699},
      {c336699, {{T::AlphaMod, -1}}, 0x00336699},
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

// Every kind as a base and every transform not covered above, on 0xFF336699
// (hue 210, saturation 0.5, luminance 0.4).
TEST(DrawingColor, EveryKindAndTransformResolves) {
  using T = TColorTransformType;
  struct Case {
    TDrawingColor color;
    uint32_t expected;
  };
  auto rgb = [](std::vector<TColorTransform> t) { return TDrawingColor::FromRgb(0x33, 0x66, 0x99, std::move(t)); };
  const Case cases[] = {
      {rgb({{T::HueMod, 0.5}}), 0xFF4C9933},
      {rgb({{T::Sat, 0.25}}), 0xFF4D6680},
      {rgb({{T::SatOff, -0.2}}), 0xFF476685},
      {rgb({{T::SatMod, 1.5}}), 0xFF1966B3},
      {rgb({{T::Lum, 0.8}}), 0xFFB2CCE6},
      {rgb({{T::LumOff, 0.1}}), 0xFF407FBF},
      {rgb({{T::Red, 0.5}}), 0xFFBC6699},
      {rgb({{T::RedOff, 0.25}}), 0xFF916699},
      {rgb({{T::RedMod, 2}}), 0xFF496699},
      {rgb({{T::Green, 0}}), 0xFF330099},
      {rgb({{T::GreenOff, -0.05}}), 0xFF335199},
      {rgb({{T::GreenMod, 0.5}}), 0xFF334999},
      {rgb({{T::Blue, 1}}), 0xFF3366FF},
      {rgb({{T::BlueOff, 0.1}}), 0xFF3366AD},
      {rgb({{T::BlueMod, 0.25}}), 0xFF336650},
      {rgb({{T::HueOff, -400}}), 0xFF993333},
      {rgb({{T::Tint, 0.25}}), 0xFFE2E5EB},
      {rgb({{T::Shade, 0.25}}), 0xFF163350},
      {rgb({{T::Hue, 90}}), 0xFF669933},
      {TDrawingColor::FromPreset(TPresetColor::LtCoral, {{T::LumMod, 0.75}, {T::LumOff, 0.1}}), 0xFFEB5C5C},
      {TDrawingColor::FromHSL(THSLColor::Create(200, 0.5, 0.4)), 0xFF337799},
      {TDrawingColor::FromHSL(THSLColor::Create(200, 0.5, 0.4), {{T::SatMod, 0.5}}), 0xFF4D6E80},
      {TDrawingColor::FromSystem(TSystemColor::Highlight, {{T::Shade, 0.5}}), 0xFF00569E},
      {TDrawingColor::FromScRgb(TScRGBColor::Create(0.5, 0.25, 1)), 0xFFBC89FF},
      {TDrawingColor::FromScRgb(TScRGBColor::Create(0.5, 0.25, 1), {{T::Inverse, 0}}), 0xFFBBE100},
      {TDrawingColor::Transparent(), 0x00000000},
  };
  for (const Case& c : cases) EXPECT_EQ(Argb(c.color.ToColor(nullptr)), c.expected) << std::hex << c.expected;
}

TEST(DrawingColor, ThemeColoursResolveThroughTheWorkbook) {
  DAziZada xls;
  xls.NewFile(1);
  using T = TColorTransformType;
  const uint32_t accent1 = Argb(xls.GetColorTheme(TThemeColor::Accent1).ToColor(&xls));
  const uint32_t dark2 = Argb(xls.GetColorTheme(TThemeColor::Dark2).ToColor(&xls));
  ASSERT_EQ(accent1, 0xFF4F81BDu);
  ASSERT_EQ(dark2, 0xFF1F497Du);
  EXPECT_EQ(Argb(TDrawingColor::FromTheme(TThemeColor::Accent1, {{T::LumMod, 0.75}}).ToColor(&xls)), 0xFF376092u);
  EXPECT_EQ(Argb(TDrawingColor::FromTheme(TThemeColor::Foreground2, {{T::Shade, 0.5}, {T::Alpha, 0.5}}).ToColor(&xls)),
            0x8014335Au);
  uint8_t r = 0, g = 0, b = 0;
  TDrawingColor::FromTheme(TThemeColor::Dark2).GetComponents(&xls, r, g, b);
  EXPECT_EQ((uint32_t(r) << 16) | (uint32_t(g) << 8) | b, 0x1F497Du);
  EXPECT_THROW(TDrawingColor::FromTheme(TThemeColor::None).ToColor(&xls), EDedoDivException);
  EXPECT_THROW(TDrawingColor::FromTheme(TThemeColor(12)).ToColor(&xls), EDedoDivException);
}

// Shapes filled with theme colours and transforms, as LibreOffice resolved
// them (tests/fixtures/make_theme_shape_colors_libreoffice.py). LibreOffice
// rounds its intermediate steps differently, by up to 2 per channel; its
// "gray" weighs the channels by luminance where ours drops the HSL
// saturation, so that case is only read.
TEST(DrawingColor, ThemeShapeColoursAgreeWithLibreOffice) {
  DAziZada xls;
  xls.NewFile(1);
  ASSERT_EQ(Argb(xls.GetColorTheme(TThemeColor::Accent1).ToColor(&xls)), 0xFF4F81BDu);
  const std::map<std::string, TThemeColor> schemes = {
      {"accent1", TThemeColor::Accent1}, {"accent2", TThemeColor::Accent2}, {"accent3", TThemeColor::Accent3},
      {"accent4", TThemeColor::Accent4}, {"accent5", TThemeColor::Accent5}, {"accent6", TThemeColor::Accent6},
      {"tx1", TThemeColor::Foreground1}, {"tx2", TThemeColor::Foreground2}, {"bg1", TThemeColor::Background1},
      {"bg2", TThemeColor::Background2}};
  const std::map<std::string, TColorTransformType> kinds = {
      {"lumMod", TColorTransformType::LumMod}, {"lumOff", TColorTransformType::LumOff},
      {"tint", TColorTransformType::Tint},     {"shade", TColorTransformType::Shade},
      {"satMod", TColorTransformType::SatMod}, {"inv", TColorTransformType::Inverse},
      {"gray", TColorTransformType::Gray},     {"comp", TColorTransformType::Complement}};
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/theme_shape_colors_libreoffice.txt");
  std::string line;
  int32_t checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name, scheme, transforms, observed;
    row >> name >> scheme >> transforms >> observed;
    std::vector<TColorTransform> list;
    bool gray = false;
    std::istringstream parts(transforms);
    for (std::string part; std::getline(parts, part, ',');) {
      const size_t eq = part.find('=');
      const std::string kind = part.substr(0, eq);
      gray = gray || kind == "gray";
      const double value = eq == std::string::npos ? 0 : std::stod(part.substr(eq + 1)) / 100000;
      ASSERT_TRUE(kinds.count(kind)) << kind;
      list.push_back(TColorTransform::Create(kinds.at(kind), value));
    }
    ASSERT_TRUE(schemes.count(scheme)) << scheme;
    const uint32_t ours = Argb(TDrawingColor::FromTheme(schemes.at(scheme), list).ToColor(&xls));
    const uint32_t theirs = uint32_t(std::stoul(observed, nullptr, 16));
    if (gray) continue;
    for (int shift : {0, 8, 16})
      EXPECT_LE(std::abs(int32_t((ours >> shift) & 0xFF) - int32_t((theirs >> shift) & 0xFF)), 2)
          << name << " " << std::hex << ours << " " << theirs;
    ++checked;
  }
  EXPECT_EQ(checked, 15);
}

std::map<std::string, uint32_t> ReadCssTable() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/css_colors_webcolors.txt");
  std::map<std::string, uint32_t> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name, hex;
    row >> name >> hex;
    table[name] = uint32_t(std::stoul(hex, nullptr, 16));
  }
  return table;
}

TEST(Colors, NamedColoursMatchTheCssTable) {
  const std::map<std::string, uint32_t> css = ReadCssTable();
  ASSERT_EQ(css.size(), 140u);
  std::unordered_set<std::string> seen;
  for (const TNamedUIColor& named : kNamedColors) {
    std::string lower = named.Name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    EXPECT_TRUE(seen.insert(lower).second) << lower;
    const auto it = css.find(lower);
    ASSERT_NE(it, css.end()) << named.Name;
    EXPECT_EQ(Argb(named.Color), 0xFF000000u | it->second) << named.Name;
  }
  EXPECT_EQ(Argb(Colors::Gray), 0xFF808080u);
  EXPECT_EQ(Argb(Colors::DarkGray), 0xFFA9A9A9u);
}

TEST(Colors, PresetsStandForTheNamedColours) {
  const std::map<std::string, uint32_t> css = ReadCssTable();
  EXPECT_EQ(Argb(TDrawingColor::GetPresetColor(TPresetColor::DkBlue)), 0xFF00008Bu);
  EXPECT_EQ(Argb(TDrawingColor::GetPresetColor(TPresetColor::LtGray)), 0xFFD3D3D3u);
  EXPECT_EQ(Argb(TDrawingColor::GetPresetColor(TPresetColor::MedBlue)), 0xFF0000CDu);
  EXPECT_EQ(Argb(TDrawingColor::GetPresetColor(TPresetColor::YellowGreen)), 0xFF9ACD32u);
  EXPECT_TRUE(TDrawingColor::GetPresetColor(TPresetColor::None).IsEmpty());
  EXPECT_TRUE(TDrawingColor::GetPresetColor(TPresetColor(141)).IsEmpty());
  // Every preset is one of the CSS colours, and each colour maps back to a
  // preset of that colour; a later preset wins a shared colour.
  for (int32_t i = 1; i <= 140; ++i) {
    const TUIColor c = TDrawingColor::GetPresetColor(TPresetColor(i));
    bool found = false;
    for (const auto& [name, value] : css) found = found || (0xFF000000u | value) == Argb(c);
    EXPECT_TRUE(found) << i;
    EXPECT_EQ(TDrawingColor::GetPresetColor(TDrawingColor::GetPresetColor(c)), c);
  }
  EXPECT_EQ(TDrawingColor::GetPresetColor(Colors::Aqua), TPresetColor::Cyan);
  EXPECT_EQ(TDrawingColor::GetPresetColor(Colors::Fuchsia), TPresetColor::Magenta);
  EXPECT_EQ(TDrawingColor::GetPresetColor(TUIColor::Empty()), TPresetColor::None);
  EXPECT_EQ(TDrawingColor::GetPresetColor(TUIColor::FromArgb(1, 2, 3)), TPresetColor::None);

  EXPECT_THROW(TDrawingColor::FromPreset(TPresetColor::None), EDedoDivException);
  EXPECT_THROW(TDrawingColor::FromPreset(TPresetColor(141)), EDedoDivException);
  EXPECT_THROW(TDrawingColor::Create(TDrawingColorType::Preset, {}, 0, {}, TPresetColor::None, TSystemColor::None,
                                     TThemeColor::None, {}),
               EDedoDivException);
  EXPECT_EQ(TDrawingColor::FromPreset(TPresetColor::Red), TDrawingColor::FromPreset(TPresetColor::Red));
  EXPECT_FALSE(TDrawingColor::FromPreset(TPresetColor::Red) == TDrawingColor::FromPreset(TPresetColor::Blue));
  EXPECT_FALSE(TDrawingColor::FromPreset(TPresetColor::Red) == TDrawingColor::FromRgb(255, 0, 0));
  EXPECT_EQ(TDrawingColor::FromPreset(TPresetColor::Red).Get_Preset(), TPresetColor::Red);
  EXPECT_THROW(TDrawingColor::FromRgb(1, 2, 3).Get_Preset(), EDedoDivException);
}

TEST(Colors, SystemColoursAndComparer) {
  EXPECT_EQ(Argb(TUISystemColors::ControlDarkDark()), 0xFFA0A0A0u);
  EXPECT_EQ(Argb(TUISystemColors::Highlight()), 0xFF0078D7u);
  EXPECT_EQ(Argb(TUISystemColors::Info()), 0xFFFFFFE1u);
  EXPECT_EQ(Argb(TUISystemColors::MenuBar()), 0xFFF0F0F0u);
  EXPECT_EQ(Argb(TUISystemColors::ScrollBar()), 0xFFC8C8C8u);
  // Each system colour resolves through its desktop colour.
  EXPECT_EQ(TDrawingColor::GetSystemColor(TSystemColor::DkShadow3d), TUISystemColors::ControlDarkDark());
  EXPECT_EQ(TDrawingColor::GetSystemColor(TSystemColor::InactiveCaptionText), TUISystemColors::InactiveCaptionText());
  EXPECT_EQ(TDrawingColor::GetSystemColor(TSystemColor::HotLight), TUISystemColors::ControlLightLight());

  EXPECT_EQ(TDrawingColor::GetSystemColorName(TSystemColor::InfoBk), u"infoBackground");
  EXPECT_EQ(TDrawingColor::GetSystemColorName(TSystemColor::MenuHighlight), u"");
  EXPECT_EQ(TDrawingColor::GetSystemColorName(TSystemColor::None), u"");
  EXPECT_EQ(TDrawingColor::SysColorToBiff8(TSystemColor::MenuBar), -1);
  EXPECT_EQ(TDrawingColor::SysColorToBiff8(TSystemColor::WindowText), 0x40);
  EXPECT_EQ(TDrawingColor::SysColorToBiff8(TSystemColor::InfoBk), 0x50);
  // Every index that names a system colour comes back to the index it is written as.
  for (int32_t index : {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x49, 0x50})
    EXPECT_EQ(TDrawingColor::SysColorToBiff8(TDrawingColor::SysColorFromBiff8(index).Get_System()), index);
  EXPECT_EQ(TDrawingColor::SysColorFromBiff8(0x4D).Get_System(), TSystemColor::WindowText);
  EXPECT_EQ(TDrawingColor::SysColorFromBiff8(0x4C).Get_System(), TSystemColor::WindowFrame);
  EXPECT_EQ(TDrawingColor::SysColorFromBiff8(0x51), TDrawingColor::FromRgb(0, 0, 0));
  for (int32_t index : {0x4A, 0x4F, 0x7FFF, -1}) EXPECT_EQ(TDrawingColor::SysColorFromBiff8(index), TDrawingColor::Transparent());

  EXPECT_EQ(TDrawingColor::IndexedSolidPalette(6).Get_Preset(), TPresetColor::Fuchsia);
  EXPECT_EQ(TDrawingColor::IndexedSolidPalette(8), TDrawingColor::Transparent());

  const TUIColorComparer comparer;
  EXPECT_TRUE(comparer.Equals(Colors::Aqua, Colors::Cyan));
  EXPECT_FALSE(comparer.Equals(TUIColor::Empty(), Colors::White));
  EXPECT_EQ(comparer.GetHashCode(Colors::Aqua), comparer.GetHashCode(Colors::Cyan));
}

TEST(DrawingColor, AddTransformAndPlaceholder) {
  using T = TColorTransformType;
  const TDrawingColor tinted = TDrawingColor::FromTheme(TThemeColor::Accent1, {{T::Tint, 0.5}});
  EXPECT_EQ(TDrawingColor::AddTransform(tinted, {}), TDrawingColor::FromTheme(TThemeColor::Accent1));
  EXPECT_EQ(TDrawingColor::AddTransform(tinted, {{T::Shade, 0.2}}),
            TDrawingColor::FromTheme(TThemeColor::Accent1, {{T::Shade, 0.2}}));
  EXPECT_EQ(TDrawingColor::AddTransform(TDrawingColor::FromPreset(TPresetColor::Red), {{T::Alpha, 0.5}}),
            TDrawingColor::FromPreset(TPresetColor::Red, {{T::Alpha, 0.5}}));
  // The copy of the transforms is the colour's own.
  std::vector<TColorTransform> list = {{T::Alpha, 0.5}};
  const TDrawingColor withList = TDrawingColor::AddTransform(TDrawingColor::FromRgb(1, 2, 3), list);
  list[0].FValue = 1;
  EXPECT_EQ(withList.GetColorTransform()[0].FValue, 0.5);

  const TDrawingColor placeholder = TDrawingColor::FromTheme(TThemeColor::None, {{T::Shade, 0.5}});
  const TDrawingColor accent = TDrawingColor::FromTheme(TThemeColor::Accent1, {{T::Tint, 0.2}});
  EXPECT_EQ(placeholder.ReplacePhClr(accent),
            TDrawingColor::FromTheme(TThemeColor::Accent1, {{T::Tint, 0.2}, {T::Shade, 0.5}}));
  EXPECT_EQ(TDrawingColor::FromTheme(TThemeColor::None).ReplacePhClr(accent), accent);
  EXPECT_EQ(accent.ReplacePhClr(TDrawingColor::FromRgb(1, 2, 3)), accent);
  EXPECT_EQ(TDrawingColor::FromRgb(1, 2, 3, {{T::Shade, 0.5}}).ReplacePhClr(accent),
            TDrawingColor::FromRgb(1, 2, 3, {{T::Shade, 0.5}}));
}

// Over colours of every kind with and without transforms: the order is a
// strict weak order and equal colours hash alike.
TEST(DrawingColor, OrderIsConsistentWithEqualityAndHash) {
  using T = TColorTransformType;
  std::vector<TDrawingColor> colors;
  for (std::vector<TColorTransform> t : std::vector<std::vector<TColorTransform>>{
           {}, {{T::Tint, 0.5}}, {{T::Tint, 0.25}}, {{T::Alpha, 0.5}, {T::Tint, 0.5}}}) {
    colors.push_back(TDrawingColor::FromRgb(1, 2, 3, t));
    colors.push_back(TDrawingColor::FromRgb(3, 2, 1, t));
    colors.push_back(TDrawingColor::FromPreset(TPresetColor::Red, t));
    colors.push_back(TDrawingColor::FromPreset(TPresetColor::Blue, t));
    colors.push_back(TDrawingColor::FromSystem(TSystemColor::Window, t));
    colors.push_back(TDrawingColor::FromTheme(TThemeColor::Accent2, t));
    colors.push_back(TDrawingColor::FromTheme(TThemeColor::None, t));
    colors.push_back(TDrawingColor::FromHSL(THSLColor::Create(10, 0.5, 0.5), t));
    colors.push_back(TDrawingColor::FromScRgb(TScRGBColor::Create(0.1, 0.2, 0.3), t));
  }
  for (const TDrawingColor& a : colors) {
    EXPECT_EQ(a.CompareTo(a), 0);
    for (const TDrawingColor& b : colors) {
      EXPECT_EQ(a.CompareTo(b), -b.CompareTo(a));
      if (a == b) {
        EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
      }
      for (const TDrawingColor& c : colors)
        if (a.CompareTo(b) < 0 && b.CompareTo(c) < 0) {
          EXPECT_LT(a.CompareTo(c), 0);
        }
    }
  }
}

} }  // namespace
}  // namespace dedodiv
