// The palette and theme through the workbook object: palette entries from 1,
// the nearest entry with and without a list of taken entries, the palette
// version, theme colours with their aliases, the nearest theme colour with
// its tint, and theme fonts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TUIColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return TUIColor::FromArgb(r, g, b); }

TEST(ExcelFilePalette, EntriesVersionAndChecks) {
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.SetColorPalette(1, Rgb(1, 2, 3)); }), "There is no open file.");
  xls.NewFile(1);
  EXPECT_EQ(xls.GetColorPaletteVersion(), 0);
  xls.SetColorPalette(10, Rgb(1, 2, 3));
  xls.SetColorPalette(10, Rgb(4, 5, 6));
  EXPECT_EQ(xls.GetColorPaletteVersion(), 2);
  EXPECT_EQ(xls.GetColorPalette(10), Rgb(4, 5, 6));
  EXPECT_TRUE(xls.PaletteContainsColor(TExcelColor::FromArgb(0x040506)));
  EXPECT_FALSE(xls.PaletteContainsColor(TExcelColor::FromArgb(0x010203)));
  EXPECT_EQ(MessageOf([&] { xls.SetColorPalette(57, Rgb(0, 0, 0)); }),
            "Too many entries for this kind of record (56 out of a maximum of 55)");
  EXPECT_EQ(MessageOf([&] { xls.GetColorPalette(0); }),
            "The index \"-1\" of the property \"Palette Color Index\" is not in the range 0-55");
  EXPECT_EQ(xls.GetColorPaletteVersion(), 2);
}

TEST(ExcelFilePalette, NearestIndexWithTakenEntries) {
  DAziZada xls;
  xls.NewFile(1);
  const TUIColor fifth = xls.GetColorPalette(5);
  // An exact colour is found at once, and marked.
  std::vector<bool> used(57, false);
  EXPECT_EQ(xls.NearestColorIndex(fifth, used), 5);
  EXPECT_TRUE(used[5]);
  EXPECT_EQ(xls.NearestColorIndex(fifth), 5);
  // Everything taken: the nearest entry, the palette unchanged.
  const TUIColor odd = Rgb(250, 10, 20);
  const int32_t nearest = xls.NearestColorIndex(odd);
  std::vector<bool> all(57, true);
  EXPECT_EQ(xls.NearestColorIndex(odd, all), nearest);
  EXPECT_EQ(xls.GetColorPaletteVersion(), 0);
  // Free entries: the nearest free one takes the colour, and is then found.
  std::vector<bool> some(57, false);
  some[size_t(nearest)] = true;
  const int32_t given = xls.NearestColorIndex(odd, some);
  EXPECT_NE(given, nearest);
  EXPECT_GE(given, 3);
  EXPECT_EQ(xls.GetColorPalette(given), odd);
  EXPECT_TRUE(some[size_t(given)]);
  EXPECT_TRUE(some[0] && some[1] && some[2]);
  EXPECT_EQ(xls.NearestColorIndex(odd), given);
  // A list too short to mark the first entries is no fault: past its end
  // every entry counts as taken.
  std::vector<bool> tiny(1, false);
  EXPECT_EQ(xls.NearestColorIndex(Rgb(1, 200, 3), tiny), xls.NearestColorIndex(Rgb(1, 200, 3)));
}

TEST(ExcelFilePalette, RedIsNeverMatchedToGreen) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t i = 1; i <= 56; ++i) xls.SetColorPalette(i, Rgb(0, 160, 0));  // greens everywhere
  xls.SetColorPalette(40, Rgb(60, 60, 255));                                  // a blue far from red in L*
  xls.SetColorPalette(41, Rgb(255, 0, 0));
  // A dark red is nearer to the green in lightness, but on the other side of a*.
  EXPECT_EQ(xls.NearestColorIndex(Rgb(120, 30, 30)), 41);
}

TEST(ExcelFilePalette, ThemeColoursAndAliases) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.GetColorTheme(TThemeColor::Background1), xls.GetColorTheme(TThemeColor::Light1));
  EXPECT_EQ(xls.GetColorTheme(TThemeColor::Foreground1), xls.GetColorTheme(TPrimaryThemeColor::Dark1));
  const TDrawingColor c = TDrawingColor::FromRgb(0x12, 0x34, 0x56);
  xls.SetColorTheme(TThemeColor::Foreground2, c);
  EXPECT_EQ(xls.GetColorTheme(TPrimaryThemeColor::Dark2), c);
  xls.SetColorTheme(TPrimaryThemeColor::Accent3, c);
  EXPECT_EQ(xls.GetColorTheme(TThemeColor::Accent3), c);
  EXPECT_EQ(xls.GetTheme()->Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor::Accent3), c);
  // A copy is a copy; the theme itself is shared.
  xls.GetTheme()->Get_Elements()->Get_ColorScheme()->Set_Item(TPrimaryThemeColor::Accent3,
                                                               TDrawingColor::FromRgb(1, 1, 1));
  EXPECT_EQ(xls.GetColorTheme(TThemeColor::Accent3), c);
  EXPECT_EQ(xls.GetThemeNoClone(), xls.GetThemeNoClone());
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.SetColorTheme(TThemeColor::Accent1, c); }), "There is no open file.");
  double tint = 7;
  EXPECT_EQ(MessageOf([&] { closed.NearestColorTheme(Rgb(1, 2, 3), tint); }), "There is no open file.");
  EXPECT_EQ(tint, 0);
}

TEST(ExcelFilePalette, NearestThemeColourAndTint) {
  DAziZada xls;
  xls.NewFile(1);
  const TUIColor accent2 = xls.GetColorTheme(TThemeColor::Accent2).ToColor(&xls);
  const THSLColor hsl = THSLColor::Create(accent2);
  struct TCase {
    const char* What;
    TUIColor Value;
    TThemeColor Want;
  } cases[] = {
      {"the accent itself", accent2, TThemeColor::Accent2},
      {"a lighter shade", THSLColor::Create(hsl.FHue, hsl.FSat, 0.85).ToColor(), TThemeColor::Accent2},
      {"a darker shade", THSLColor::Create(hsl.FHue, hsl.FSat, 0.2).ToColor(), TThemeColor::Accent2},
      {"pure black: an alias, never Dark1", Rgb(0, 0, 0), TThemeColor::Foreground1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    double tint = 0;
    const TThemeColor got = xls.NearestColorTheme(c.Value, tint);
    EXPECT_EQ(got, c.Want);
    // The tint turns the theme colour into the colour's lightness.
    const double themeLum = THSLColor::Create(xls.GetColorTheme(got).ToColor(&xls)).FLum;
    EXPECT_NEAR(THSLColor::ApplyTint(themeLum, tint), THSLColor::Create(c.Value).FLum, 1e-9);
  }
  for (int32_t grey = 0; grey <= 255; grey += 15) {
    double tint = 0;
    const int32_t got = int32_t(xls.NearestColorTheme(Rgb(uint8_t(grey), uint8_t(grey), uint8_t(grey)), tint));
    EXPECT_TRUE(got >= int32_t(TThemeColor::Accent1)) << grey;
  }
}

TEST(ExcelFilePalette, ThemeFontsAndKeptThemeData) {
  DAziZada xls;
  xls.Open(U16(Fixture("theme_custom.xlsx")));
  const TThemeRecord& record = *xls.Workbook().Globals().ThemeRecord;
  // A theme taken as read keeps its version; a changed one is written anew.
  record.Theme->Set_ThemeVersion(TTheme::Version2007);
  const int32_t version = record.Theme->Get_ThemeVersion();
  EXPECT_EQ(xls.GetThemeFont(TFontScheme::Major)->Latin.FTypeface, u"Georgia");
  EXPECT_TRUE(xls.GetThemeFont(TFontScheme::None) == nullptr);
  TThemeFont font;
  font.Latin.FTypeface = u"Arial";
  xls.SetThemeFont(TFontScheme::None, font);
  EXPECT_EQ(record.Theme->Get_ThemeVersion(), version);
  xls.SetThemeFont(TFontScheme::Minor, font);
  EXPECT_EQ(xls.GetThemeFont(TFontScheme::Minor)->Latin.FTypeface, u"Arial");
  EXPECT_EQ(xls.GetThemeFont(TFontScheme::Major)->Latin.FTypeface, u"Georgia");
  EXPECT_EQ(record.Theme->Get_ThemeVersion(), 0);
}

} }  // namespace
}  // namespace dedodiv
