#include "spreadsheet/values/excel_color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/values/gradient.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::FakeColorWorkbook;

uint32_t Argb(TUIColor c) { return uint32_t(c.ToArgb()); }

template <typename F>
std::u16string MessageOf(F&& f) {
  try {
    f();
  } catch (const EDedoDivException& e) {
    return e.Message();
  }
  return u"(no exception)";
}

TEST(ExcelColor, ZeroRecordIsTheAutomaticColour) {
  const TExcelColor zero;
  EXPECT_TRUE(zero.IsAutomatic());
  EXPECT_TRUE(zero == TExcelColor::Automatic());
  EXPECT_EQ(zero.GetHashCode(), TExcelColor::Automatic().GetHashCode());
}

TEST(ExcelColor, OutOfRangePaletteIndexesBecomeAutomatic) {
  struct Case {
    int32_t index;
    TColorType type;
    TAutomaticColor kind;
  };
  const Case cases[] = {
      {0, TColorType::Automatic, TAutomaticColor::None},
      {100, TColorType::Automatic, TAutomaticColor::None},
      {57, TColorType::Automatic, TAutomaticColor::DefaultForeground},  // 57 + 7 = 0x40
      {58, TColorType::Automatic, TAutomaticColor::DefaultBackground},
      {-2000000000, TColorType::Automatic, TAutomaticColor::None},
      {2147483647, TColorType::Automatic, TAutomaticColor::None},
      {56, TColorType::Indexed, TAutomaticColor::None},
      {1, TColorType::Indexed, TAutomaticColor::None},
  };
  for (const Case& c : cases) {
    const TExcelColor color = TExcelColor::FromIndex(c.index);
    EXPECT_EQ(color.Get_ColorType(), c.type) << c.index;
    EXPECT_EQ(color.FAutomaticType, c.kind) << c.index;
    EXPECT_EQ(color.Get_InternalIndex(), c.index);
  }
}

TEST(ExcelColor, Biff8IndexesReadAndWriteBack) {
  const TExcelColor three = TExcelColor::FromBiff8ColorIndex(3);
  EXPECT_EQ(three.Get_ColorType(), TColorType::Indexed);
  EXPECT_EQ(three.Get_Index(), 4);
  EXPECT_EQ(three.GetBiff8ColorIndex(nullptr, TAutomaticColor::None), 3);

  const TExcelColor font = TExcelColor::FromBiff8ColorIndex(0x7FFF);
  EXPECT_EQ(font.Get_AutomaticFillType(), TAutomaticColor::Font);
  EXPECT_EQ(font.GetBiff8ColorIndex(nullptr, TAutomaticColor::None), 0x7FFF);

  const TExcelColor top = TExcelColor::FromBiff8ColorIndex(0x8008);
  EXPECT_EQ(top.Get_Index(), 1);

  // An automatic colour of kind None writes the default kind's index.
  EXPECT_EQ(TExcelColor::Automatic().GetBiff8ColorIndex(nullptr, TAutomaticColor::DefaultBackground), 0x41);
  EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(0x51).Get_AutomaticFillType(), TAutomaticColor::TooltipTextColor);
  EXPECT_TRUE(TExcelColor::FromBiff8ColorIndex(0x60) == TExcelColor::Automatic());

  // Index 1 read from a file and palette index 2 show the same entry but differ.
  EXPECT_FALSE(TExcelColor::FromBiff8ColorIndex(1) == TExcelColor::FromIndex(2));
}

TEST(ExcelColor, RgbFromIntegerAndFromBytesShowAlikeButDiffer) {
  const TExcelColor fromInt = TExcelColor::FromArgb(0x102030);
  const TExcelColor fromBytes = TExcelColor::FromArgb(0x10, 0x20, 0x30, 0);
  EXPECT_EQ(Argb(fromInt.ToColor(nullptr)), 0xFF102030u);
  EXPECT_EQ(Argb(fromBytes.ToColor(nullptr)), 0xFF102030u);
  EXPECT_FALSE(fromInt == fromBytes);
  EXPECT_LT(fromBytes.Get_RGB(), 0);
}

TEST(ExcelColor, TintIsClampedAndExtremeTintsGiveWhiteAndBlack) {
  EXPECT_EQ(TExcelColor::FromArgb(0x123456, 1.5).Get_Tint(), 1.0);
  EXPECT_EQ(TExcelColor::FromArgb(0x123456, -7).Get_Tint(), -1.0);
  for (int32_t rgb : {0x123456, 0xFF0000, 0x000000, 0x808080}) {
    EXPECT_EQ(Argb(TExcelColor::FromArgb(rgb, 1).ToColor(nullptr)), 0xFFFFFFFFu);
    EXPECT_EQ(Argb(TExcelColor::FromArgb(rgb, -1).ToColor(nullptr)), 0xFF000000u);
  }
}

TEST(ExcelColor, TintsThatRoundAlikeAreEqualAndHashAlike) {
  const TExcelColor a = TExcelColor::FromTheme(TThemeColor::Accent1, 0.4);
  const TExcelColor b = TExcelColor::FromTheme(TThemeColor::Accent1, 0.4 + 1e-11);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a == TExcelColor::FromTheme(TThemeColor::Accent1, 0.41));
}

TEST(ExcelColor, AutomaticKindsDifferUnderEqualsButNotUnderAutomaticIsSame) {
  const TExcelColor font = TExcelColor::FromAutomatic(TAutomaticColor::Font);
  const TExcelColor text = TExcelColor::FromAutomatic(TAutomaticColor::WindowText);
  EXPECT_FALSE(font == text);
  EXPECT_TRUE(font.EqualsAutomaticIsSame(text));
  EXPECT_EQ(font.GetHashCodeAutomaticIsSame(), 6473);
  EXPECT_EQ(text.GetHashCodeAutomaticIsSame(), 6473);
  EXPECT_FALSE(font.EqualsAutomaticIsSame(TExcelColor::FromArgb(0)));
  EXPECT_FALSE(TExcelColor::FromArgb(0).EqualsAutomaticIsSame(font));
}

TEST(ExcelColor, ReadingAPropertyOfAnotherTypeRaises) {
  EXPECT_EQ(MessageOf([] { TExcelColor::Automatic().Get_RGB(); }),
            u"Cannot read property \"TExcelColor.RGB\". The class contains a color of type \"Automatic\" and the "
            u"property \"TExcelColor.RGB\" is only valid when ColorType is of kind \"RGB\".");
  EXPECT_EQ(MessageOf([] { TExcelColor::FromIndex(3).Get_AutomaticFillType(); }),
            u"Cannot read property \"TExcelColor.Automatic\". The class contains a color of type \"Indexed\" and "
            u"the property \"TExcelColor.Automatic\" is only valid when ColorType is of kind \"Automatic\".");
  EXPECT_THROW(TExcelColor::FromArgb(1).Get_Index(), EDedoDivException);
  EXPECT_THROW(TExcelColor::FromArgb(1).Get_Theme(), EDedoDivException);
}

TEST(ExcelColor, InvalidThemeColoursRaise) {
  const std::u16string message =
      u"The value is invalid for TExcelColor.Theme. It must be a member of the enumeration, and not be \"None\".";
  EXPECT_EQ(MessageOf([] { TExcelColor::FromTheme(TThemeColor::None); }), message);
  EXPECT_EQ(MessageOf([] { TExcelColor::FromTheme(TThemeColor(12)); }), message);
  EXPECT_EQ(MessageOf([] { TExcelColor::FromTheme(TThemeColor(260)); }), message);
  EXPECT_NO_THROW(TExcelColor::FromTheme(TThemeColor::Foreground2));
}

TEST(ExcelColor, ThemeAsByte) {
  EXPECT_EQ(TExcelColor::FromTheme(TThemeColor::Background1).ThemeAsByte(), 0);
  EXPECT_EQ(TExcelColor::FromTheme(TThemeColor::Foreground2).ThemeAsByte(), 3);
  EXPECT_EQ(TExcelColor::FromTheme(TThemeColor::FollowedHyperLink).ThemeAsByte(), 11);
  EXPECT_EQ(TExcelColor::FromArgb(5).ThemeAsByte(), 0);  // theme None
}

TEST(ExcelColor, ExtendedColourBytes) {
  {  // type 4 is "not set"
    const std::vector<uint8_t> d = {4, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_TRUE(TExcelColor::FromBiff8(d) == TExcelColor::Automatic());
  }
  {  // RGB: red in the lowest byte; tint -32768 becomes -1
    const std::vector<uint8_t> d = {2, 0, 0x00, 0x80, 0x11, 0x22, 0x33, 0};
    const TExcelColor c = TExcelColor::FromBiff8(d);
    EXPECT_TRUE(c == TExcelColor::FromArgb(0x11, 0x22, 0x33, -1));
  }
  {  // theme with tint 0x4000 / 32767
    const std::vector<uint8_t> d = {3, 0, 0x00, 0x40, 5, 0, 0, 0};
    const TExcelColor c = TExcelColor::FromBiff8(d);
    EXPECT_EQ(c.Get_Theme(), TThemeColor::Accent2);
    EXPECT_DOUBLE_EQ(c.Get_Tint(), 16384 / 32767.0);
  }
  {  // palette index: tint ignored
    const std::vector<uint8_t> d = {1, 0, 0x00, 0x40, 10, 0, 0, 0};
    EXPECT_TRUE(TExcelColor::FromBiff8(d) == TExcelColor::FromIndex(3));
  }
  {  // a theme byte that no theme colour has
    const std::vector<uint8_t> d = {3, 0, 0, 0, 40, 0, 0, 0};
    EXPECT_THROW(TExcelColor::FromBiff8(d), EDedoDivException);
  }
  {  // truncated fields are refused, never read past the end
    const std::vector<uint8_t> d = {2, 0, 0, 0, 0x11, 0x22};
    EXPECT_THROW(TExcelColor::FromBiff8(d), EDedoDivException);
    EXPECT_THROW(TExcelColor::FromBiff8(std::span<const uint8_t>()), EDedoDivException);
    EXPECT_THROW(TExcelColor::FromBiff8(d, 0, 2, 4, 4, false, 2), EDedoDivException);
  }
  {  // the double-tint layout
    std::vector<uint8_t> d(16, 0);
    const double tint = -0.25;
    std::memcpy(&d[4], &tint, 8);
    d[12] = 0xAA;
    const TExcelColor c = TExcelColor::FromBiff8(d, 0, 4, 12, 12, false, 2);
    EXPECT_TRUE(c == TExcelColor::FromArgb(0xAA, 0, 0, -0.25));
  }
}

TEST(ExcelColor, WithoutAWorkbook) {
  EXPECT_TRUE(TExcelColor::FromTheme(TThemeColor::Accent1, 0.5).ToColor(nullptr).IsEmpty());
  EXPECT_TRUE(TExcelColor::FromIndex(3).ToColor(nullptr).IsEmpty());
  EXPECT_EQ(TExcelColor::FromArgb(0x10).GetBiff8ColorIndex(nullptr, TAutomaticColor::None), 0xFFFFFF);
  EXPECT_EQ(TExcelColor::FromTheme(TThemeColor::Dark1).GetBiff8ColorIndex(nullptr, TAutomaticColor::None),
            0xFFFFFF);
  EXPECT_EQ(TExcelColor::FromArgb(0x10).GetPxlColorIndex(nullptr, TAutomaticColor::None), 0);
  EXPECT_EQ(TExcelColor::Automatic().GetPxlColorIndex(nullptr, TAutomaticColor::None), 255);
  // An automatic colour shows the given automatic colour, tinted.
  EXPECT_EQ(Argb(TExcelColor::Automatic().ToColor(nullptr, TUIColor::FromArgb(int32_t(0xFF0000FF)))), 0xFF0000FFu);
  EXPECT_EQ(Argb(TExcelColor::FromAutomatic(TAutomaticColor::DefaultBackground).ToColor(nullptr)), 0xFFFFFFFFu);
  EXPECT_EQ(Argb(TExcelColor::FromAutomatic(TAutomaticColor::ChartNeutralColor).ToColor(nullptr)), 0xFF000000u);
  EXPECT_TRUE(TExcelColor::FromUIColor(TUIColor::Empty()) == TExcelColor::FromArgb(0xFFFFFF));
}

// The expected RGB of every theme colour of the default theme under a set of
// tints, computed independently by tests/fixtures/make_theme_tints.py from
// the ECMA-376 tint rule with Python's own HLS conversion.
TEST(ExcelColor, ThemeTintsResolveAsTheIndependentTableSays) {
  FakeColorWorkbook wb;
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/theme_tints.txt");
  ASSERT_TRUE(in);
  std::string line;
  int rows = 0, exact = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int theme;
    std::string base, expected;
    double tint;
    f >> theme >> base >> tint >> expected;
    const uint32_t want = 0xFF000000u | uint32_t(std::stoul(expected, nullptr, 16));
    const uint32_t got = Argb(TExcelColor::FromTheme(TThemeColor(theme), tint).ToColor(&wb));
    // Two HSL round trips may land on either side of a half: allow one step.
    for (int shift : {0, 8, 16, 24}) {
      EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1) << line;
    }
    exact += got == want;
    // The alias of the first four resolves alike.
    if (theme < 4) {
      EXPECT_EQ(Argb(TExcelColor::FromTheme(TThemeColor(theme + 256), tint).ToColor(&wb)), got) << line;
    }
    ++rows;
  }
  EXPECT_GT(rows, 100);
  EXPECT_GE(exact, rows - 3);
}

TEST(ExcelColor, PaletteColoursFindTheirFirstEntry) {
  FakeColorWorkbook wb;
  for (int32_t i = 0; i < 56; ++i) {
    int32_t first = i;
    for (int32_t j = 0; j < i; ++j) {
      if (wb.Palette[size_t(j)] == wb.Palette[size_t(i)]) {
        first = j;
        break;
      }
    }
    const TExcelColor c = TExcelColor::FromUIColor(wb.Palette[size_t(i)]);
    EXPECT_EQ(c.GetBiff8ColorIndex(&wb, TAutomaticColor::None), first + 8) << i;
    EXPECT_EQ(c.GetPxlColorIndex(&wb, TAutomaticColor::None), first) << i;
  }
  // Near colours land on the obvious entries.
  EXPECT_EQ(TExcelColor::FromArgb(0xFE0101).GetBiff8ColorIndex(&wb, TAutomaticColor::None), 10);
  EXPECT_EQ(TExcelColor::FromArgb(0x010101).GetBiff8ColorIndex(&wb, TAutomaticColor::None), 8);
  // The tint is baked into the match: black tinted by 0.5 is grey 808080.
  EXPECT_EQ(TExcelColor::FromArgb(0, 0.5).GetBiff8ColorIndex(&wb, TAutomaticColor::None), 23);
  // A theme colour is resolved before the search.
  const TExcelColor dark1 = TExcelColor::FromTheme(TThemeColor::Foreground1);
  EXPECT_EQ(dark1.GetBiff8ColorIndex(&wb, TAutomaticColor::None), 8);
  EXPECT_EQ(TExcelColor::FromIndex(5).GetBiff8ColorIndex(&wb, TAutomaticColor::None), 12);
  EXPECT_EQ(TExcelColor::FromIndex(5).GetPxlColorIndex(&wb, TAutomaticColor::None), 4);
}

TEST(ExcelColor, IndexCacheHitsOnlyWhileItStillHolds) {
  FakeColorWorkbook wb;
  TColorIndexCache cache;
  const TExcelColor red = TExcelColor::FromArgb(0xFF0000);
  EXPECT_EQ(red.GetBiff8ColorIndex(&wb, TAutomaticColor::None, cache), 10);
  EXPECT_EQ(wb.NearestCalls, 1);
  EXPECT_EQ(red.GetBiff8ColorIndex(&wb, TAutomaticColor::None, cache), 10);
  EXPECT_EQ(wb.NearestCalls, 1);

  // Another colour, a new palette version, or a changed entry miss.
  const TExcelColor blue = TExcelColor::FromArgb(0x0000FF);
  EXPECT_EQ(blue.GetBiff8ColorIndex(&wb, TAutomaticColor::None, cache), 12);
  EXPECT_EQ(wb.NearestCalls, 2);
  wb.Version = 2;
  EXPECT_EQ(blue.GetBiff8ColorIndex(&wb, TAutomaticColor::None, cache), 12);
  EXPECT_EQ(wb.NearestCalls, 3);
  wb.Palette[4] = TUIColor::FromArgb(1, 2, 3);
  EXPECT_NE(blue.GetBiff8ColorIndex(&wb, TAutomaticColor::None, cache), 12);
  EXPECT_EQ(wb.NearestCalls, 4);

  // A colour with no exact entry never hits.
  const TExcelColor near = TExcelColor::FromArgb(0xFE0101);
  near.GetBiff8ColorIndex(&wb, TAutomaticColor::None, cache);
  near.GetBiff8ColorIndex(&wb, TAutomaticColor::None, cache);
  EXPECT_EQ(wb.NearestCalls, 6);

  // A theme colour misses when the theme changes it.
  TColorIndexCache themeCache;
  const TExcelColor accent = TExcelColor::FromTheme(TThemeColor::Dark1);
  EXPECT_EQ(accent.GetBiff8ColorIndex(&wb, TAutomaticColor::None, themeCache), 8);
  EXPECT_EQ(accent.GetBiff8ColorIndex(&wb, TAutomaticColor::None, themeCache), 8);
  EXPECT_EQ(wb.NearestCalls, 7);
  wb.Scheme[1] = TDrawingColor::FromRgb(0xFF, 0, 0);
  EXPECT_EQ(accent.GetBiff8ColorIndex(&wb, TAutomaticColor::None, themeCache), 10);
}

TEST(ExcelColor, CopyBetweenWorkbooksKeepsWhatIsShown) {
  FakeColorWorkbook source, dest;
  dest.Palette[2] = TUIColor::FromArgb(1, 2, 3);
  const TExcelColor changed = TExcelColor::Copy(TExcelColor::FromIndex(3), &source, &dest);
  EXPECT_EQ(changed.Get_ColorType(), TColorType::RGB);
  EXPECT_EQ(Argb(changed.ToColor(&dest)), Argb(source.GetColorPalette(3)));
  EXPECT_TRUE(TExcelColor::Copy(TExcelColor::FromIndex(4), &source, &dest) == TExcelColor::FromIndex(4));
  const TExcelColor theme = TExcelColor::FromTheme(TThemeColor::Accent3, 0.2);
  EXPECT_TRUE(TExcelColor::Copy(theme, &source, &dest) == theme);
}

TEST(ExcelColor, DrawingColourConversions) {
  FakeColorWorkbook wb;
  using TDrawingColorHelper::FromExcelColor;
  using TDrawingColorHelper::ToExcelColor;
  EXPECT_TRUE(ToExcelColor(TDrawingColor::FromTheme(TThemeColor::Accent1), &wb) ==
              TExcelColor::FromTheme(TThemeColor::Accent1));
  const TDrawingColor shaded =
      TDrawingColor::FromTheme(TThemeColor::Light1, {TColorTransform::Create(TColorTransformType::LumMod, 0.75)});
  EXPECT_TRUE(ToExcelColor(shaded, &wb) == TExcelColor::FromArgb(int32_t(0xFFBFBFBF)));

  EXPECT_TRUE(FromExcelColor(TExcelColor::FromAutomatic(TAutomaticColor::Font), &wb) ==
              TDrawingColor::FromSystem(TSystemColor::WindowText));
  EXPECT_TRUE(FromExcelColor(TExcelColor::Automatic(), &wb) == TDrawingColor::FromRgb(0, 0, 0));
  EXPECT_TRUE(FromExcelColor(TExcelColor::FromArgb(0x123456), &wb) == TDrawingColor::FromRgb(0x12, 0x34, 0x56));
  EXPECT_TRUE(FromExcelColor(TExcelColor::FromTheme(TThemeColor::Accent2), &wb) == wb.Scheme[5]);
  EXPECT_TRUE(FromExcelColor(TExcelColor::FromIndex(3), &wb) == TDrawingColor::FromRgb(0xFF, 0, 0));
  EXPECT_TRUE(FromExcelColor(TExcelColor::FromArgb(0, -1), &wb) == TDrawingColor::FromRgb(0, 0, 0));
  EXPECT_TRUE(FromExcelColor(TExcelColor::FromArgb(0, 1), &wb) == TDrawingColor::FromRgb(0xFF, 0xFF, 0xFF));
}

TEST(ExcelColor, ColourAndGradientErrorsCarryTheirCodes) {
  struct Case {
    std::function<void()> f;
    TZozErr code;
  };
  const Case cases[] = {
      {[] { TExcelColor::Automatic().Get_RGB(); }, TZozErr::ErrInvalidColorType},
      {[] { TExcelColor::FromArgb(1).Get_Theme(); }, TZozErr::ErrInvalidColorType},
      {[] { TExcelColor::FromTheme(TThemeColor::None); }, TZozErr::ErrInvalidColorEnum},
      {[] { TGradientStop::Create(1.5, TExcelColor()); }, TZozErr::ErrInvalidValue},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    try {
      cases[i].f();
      ADD_FAILURE() << "case " << i << " raised nothing";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), cases[i].code) << "case " << i;
    }
  }
}

} }  // namespace
}  // namespace dedodiv
