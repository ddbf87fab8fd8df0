// Cell formats, fonts and named styles through the workbook object: equal
// formats sharing one entry, automatic colours fixed on a copy, formats
// and styles replaced in place, masked formatting of blocks, the format a
// cell shows inside a banded table, and formats as openpyxl reads them from
// the saved file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/values/gradient.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/excel_table.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

TZozFormat WithFontColor(const TZozFormat& base, const TExcelColor& color) {
  TZozFormat f = base;
  f.Font.FColor = color;
  return f;
}

TEST(ExcelFileFormats, AddFormatSharesEqualEntriesAndFixesColoursOnACopy) {
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.AddFormat(TZozFormat::Create()); }), "There is no open file.");
  xls.NewFile(1);
  const int32_t count = xls.Get_FormatCount();

  TZozFormat f = xls.GetFormat(0);
  f.Format = u"0.000";
  f.Font.FColor = TExcelColor::FromAutomatic(TAutomaticColor::DefaultForeground);
  f.FillPattern.Pattern = TZozPatternStyle::Solid;
  f.FillPattern.FgColor = TExcelColor::FromAutomatic(TAutomaticColor::DefaultForeground);
  f.Borders.Top = TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromAutomatic(TAutomaticColor::Font));
  const int32_t xf = xls.AddFormat(f);
  EXPECT_EQ(xls.AddFormat(f), xf);
  EXPECT_EQ(xls.Get_FormatCount(), count + 1) << "the list grows only the first time";
  EXPECT_EQ(f.Font.FColor.Get_AutomaticFillType(), TAutomaticColor::DefaultForeground) << "the caller's copy";

  const TZozFormat stored = xls.GetFormat(xf);
  EXPECT_EQ(stored.Format, u"0.000");
  EXPECT_EQ(stored.Font.FColor.Get_AutomaticFillType(), TAutomaticColor::Font);
  EXPECT_EQ(stored.FillPattern.FgColor.Get_AutomaticFillType(), TAutomaticColor::DefaultBackground);
  EXPECT_EQ(stored.Borders.Top.FColor.Get_AutomaticFillType(), TAutomaticColor::DefaultForeground);
  EXPECT_EQ(xls.AddFormat(stored), xf) << "what GetFormat gives finds its own entry";

  // A gradient: its stops are fixed on the copy only, the first stop
  // becomes the foreground.
  TZozFormat g = xls.GetFormat(0);
  auto gradient = std::make_shared<TExcelLinearGradient>(
      TGradientStops{TGradientStop::Create(0, TExcelColor::FromAutomatic(TAutomaticColor::Font)),
                     TGradientStop::Create(1, TExcelColor::FromTheme(TThemeColor::Foreground1, 0.5))},
      90);
  g.FillPattern.Set_Gradient(gradient);
  const TZozFormat gStored = xls.GetFormat(xls.AddFormat(g));
  ASSERT_TRUE(gStored.FillPattern.Get_Gradient());
  const TGradientStops& stops = gStored.FillPattern.Get_Gradient()->Get_Stops();
  EXPECT_EQ(stops[0].Get_Color().Get_AutomaticFillType(), TAutomaticColor::DefaultBackground);
  EXPECT_EQ(stops[1].Get_Color().Get_Theme(), TThemeColor::Dark1) << "the text alias folded";
  EXPECT_EQ(stops[1].Get_Color().Get_Tint(), 0.5);
  EXPECT_EQ(gStored.FillPattern.FgColor.Get_AutomaticFillType(), TAutomaticColor::DefaultBackground);
  EXPECT_EQ(g.FillPattern.Get_Gradient()->Get_Stops()[0].Get_Color().Get_AutomaticFillType(), TAutomaticColor::Font);

  TZozFormat style = f;
  style.IsStyle = true;
  EXPECT_EQ(MessageOf([&] { xls.AddFormat(style); }).substr(0, 50),
            "Style formats cannot be added with AddFormat. If y");
}

TEST(ExcelFileFormats, AParentStyleIsFoundAddedWhenBuiltInOrElseNormal) {
  DAziZada xls;
  xls.NewFile(1);
  ASSERT_FALSE(xls.GetStyle(u"Heading 1").IsNull()) << "a built-in name answers its default format";
  EXPECT_TRUE(xls.GetStyle(u"No such style").IsNull());
  const int32_t styles = xls.Get_StyleCount();

  TZozFormat f = xls.GetStyle(u"Heading 1", true);
  EXPECT_FALSE(f.IsStyle);
  const int32_t xf = xls.AddFormat(f);
  EXPECT_EQ(xls.Get_StyleCount(), styles + 1);
  EXPECT_EQ(xls.GetFormat(xf).ParentStyle, u"Heading 1");
  EXPECT_TRUE(xls.GetFormat(xf).Font.FStyle.Contains(TZozFontStyles::Bold));

  f.ParentStyle = u"Made up";
  EXPECT_EQ(xls.GetFormat(xls.AddFormat(f)).ParentStyle, u"Normal");
  EXPECT_EQ(xls.Get_StyleCount(), styles + 1);
}

TEST(ExcelFileFormats, SetFormatReplacesInPlaceAndTheNormalStyleCarriesFontZero) {
  DAziZada xls;
  xls.NewFile(1);
  TZozFormat red = WithFontColor(xls.GetFormat(0), TExcelColor::FromArgb(0xFFFF0000));
  const int32_t xf = xls.AddFormat(red);
  xls.SetCellValue(1, 1, 1.0, xf);
  TZozFormat blue = WithFontColor(red, TExcelColor::FromArgb(0xFF0000FF));
  xls.SetFormat(xf, blue);
  EXPECT_EQ(xls.GetCellFormat(1, 1), xf);
  EXPECT_EQ(xls.GetCellVisibleFormatDef(1, 1).Font.FColor, TExcelColor::FromArgb(0xFF0000FF));

  // The Normal style: its font becomes font 0, and a cell format that takes
  // its font from the style follows.
  xls.SetCellValue(2, 1, 2.0, 0);
  TZozFormat normal = xls.GetStyle(1);
  ASSERT_TRUE(normal.IsStyle);
  normal.Font.FName = u"Courier New";
  normal.Font.FSize20 = 280;
  xls.SetFormat(0, normal);
  EXPECT_EQ(xls.GetFont(0).FName, u"Courier New");
  EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(2, 1)).Font.FName, u"Courier New");
  EXPECT_EQ(xls.GetStyle(u"Normal").Font.FSize20, 280);

  EXPECT_EQ(MessageOf([&] { xls.SetFormat(-1, blue); }),
            "Invalid value for parameter \"FormatIndex\": -1 is not on the range 0 - " +
                std::to_string(xls.Get_FormatCount()));
  EXPECT_ANY_THROW(xls.SetFormat(xls.Get_FormatCount(), blue));
}

TEST(ExcelFileFormats, FontIndexesSkipFour) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t i = 0; i < 8 && xls.Get_FontCount() < 4; ++i) {
    TZozFont f = xls.GetFont(0);
    f.FName = u"Font" + UString(1, char16_t(u'A' + i));
    xls.AddFont(f);
  }
  ASSERT_EQ(xls.Get_FontCount(), 4);
  EXPECT_EQ(xls.GetFont(4), xls.GetFont(0));
  TZozFont big = xls.GetFont(0);
  big.FSize20 = 720;
  xls.SetFont(4, big);
  EXPECT_EQ(xls.GetFont(0).FSize20, xls.GetFont(4).FSize20);
  EXPECT_NE(xls.GetFont(0).FSize20, 720) << "index 4 changes nothing";
  EXPECT_EQ(xls.AddFont(big), 5);
  EXPECT_EQ(xls.GetFont(5), big);
  EXPECT_EQ(xls.AddFont(big), 5);
  big.FSize20 = 740;
  xls.SetFont(5, big);
  EXPECT_EQ(xls.GetFont(5).FSize20, 740);
  EXPECT_EQ(xls.GetFont(99), xls.GetFont(0));
}

TEST(ExcelFileFormats, CellAndBlockIndexes) {
  DAziZada xls;
  xls.NewFile(2);
  xls.SetCellFormat(3, 3, -1);
  EXPECT_EQ(xls.GetCellFormat(3, 3), -1) << "nothing is created";
  const int32_t xf = xls.AddFormat(WithFontColor(xls.GetFormat(0), TExcelColor::FromArgb(0xFF00FF00)));
  xls.SetCellFormat(3, 3, xf);
  EXPECT_EQ(xls.GetCellFormat(3, 3), xf) << "an empty cell with the format";
  xls.SetCellFormat(3, 3, -1);
  EXPECT_EQ(xls.GetCellFormat(3, 3), 0) << "an existing cell stores 0";

  xls.SetCellFormat(5, 2, 6, 3, xf);
  for (auto [r, c] : std::vector<std::pair<int, int>>{{5, 2}, {5, 3}, {6, 2}, {6, 3}})
    EXPECT_EQ(xls.GetCellFormat(r, c), xf) << r << "," << c;
  EXPECT_EQ(xls.GetCellFormat(2, 5, 2), -1) << "on the other sheet";
  xls.SetCellFormat(9, 1, 8, 1, xf);
  EXPECT_EQ(xls.GetCellFormat(8, 1), -1) << "row2 < row1 does nothing";
  EXPECT_EQ(MessageOf([&] { xls.SetCellFormat(10, 1, 10, 16385, xf); }), "Invalid column index: \"16385\"");
  EXPECT_EQ(xls.GetCellFormat(10, 1), -1) << "a bad corner changes nothing";
  EXPECT_EQ(MessageOf([&] { xls.GetCellFormat(3, 1, 1); }), "Sheet number \"3\" is invalid. Must be between 1 and 2");

  // What the text export asks: only the cell's own format counts.
  TZozFormat centred = xls.GetFormat(0);
  centred.Format = u"0.0";
  centred.HAlignment = THZozAlignment::center;
  const int32_t centredXf = xls.AddFormat(centred);
  xls.SetCellValue(12, 1, 1.0, centredXf);
  xls.SetRowFormat(13, centredXf, false);
  EXPECT_EQ(xls.GetFormatString(centredXf), u"0.0");
  EXPECT_EQ(xls.GetFormatHorizontalAlign(12, 1), THZozAlignment::center);
  EXPECT_EQ(xls.GetFormatHorizontalAlign(13, 1), THZozAlignment::general) << "the row's format is not read";
  EXPECT_TRUE(xls.GetFormatWraps(12, 1, THZozAlignment::center));
  EXPECT_FALSE(xls.GetFormatWraps(12, 1, THZozAlignment::left));
  EXPECT_FALSE(xls.GetFormatWraps(13, 1, THZozAlignment::general));

  // The visible index: own, row, column, 0.
  xls.SetColFormat(7, xf, false);
  EXPECT_EQ(xls.GetCellFormat(1, 7), -1);
  EXPECT_EQ(xls.GetCellVisibleFormat(1, 7), xf);
  EXPECT_EQ(xls.GetCellVisibleFormat(1, 8), 0);
  EXPECT_EQ(xls.GetCellVisibleFormatDef(1, 8, 7), xls.GetFormat(xf).Format);
}

TEST(ExcelFileFormats, MaskedFormattingKeepsWhatTheMaskDoesNotName) {
  DAziZada xls;
  xls.NewFile(1);
  TZozFormat base = xls.GetFormat(0);
  base.Format = u"0.00%";
  base.FillPattern.Pattern = TZozPatternStyle::Solid;
  base.FillPattern.FgColor = TExcelColor::FromArgb(0xFFFFFF00);
  const int32_t yellowPercent = xls.AddFormat(base);
  const int32_t alreadyRed = xls.AddFormat(WithFontColor(xls.GetFormat(0), TExcelColor::FromArgb(0xFFFF0000)));
  xls.SetCellValue(1, 1, 1.0, yellowPercent);
  xls.SetCellValue(1, 2, 2.0, alreadyRed);
  const int32_t rowXf = xls.AddFormat(WithFontColor(xls.GetFormat(0), TExcelColor::FromArgb(0xFF0000FF)));
  xls.SetRowFormat(2, rowXf, false);
  xls.SetRowFormat(3, alreadyRed, false);
  EXPECT_EQ(xls.GetCellFormat(2, 1), -1) << "a formatted row has no cells of its own";

  TZozApplyFormat mask;
  mask.Font.FHasValue = true;
  mask.Font.Color = true;
  xls.SetCellFormat(1, 1, 3, 2, WithFontColor(xls.GetFormat(0), TExcelColor::FromArgb(0xFFFF0000)), mask, false);

  const TZozFormat a1 = xls.GetFormat(xls.GetCellFormat(1, 1));
  EXPECT_EQ(a1.Font.FColor, TExcelColor::FromArgb(0xFFFF0000));
  EXPECT_EQ(a1.Format, u"0.00%") << "unmasked members stay";
  EXPECT_EQ(a1.FillPattern.FgColor, TExcelColor::FromArgb(0xFFFFFF00));
  EXPECT_EQ(xls.GetCellFormat(1, 2), alreadyRed) << "a cell that already had the colour keeps its index";
  EXPECT_EQ(xls.GetCellFormat(2, 1), alreadyRed) << "made from the row's blue format";
  EXPECT_EQ(xls.GetCellFormat(3, 1), -1) << "the red row's positions needed no cell";

  // With exterior borders and a mask that names only the fill, the outer
  // edges still get their borders; inner cells get the fill alone.
  TZozFormat boxed = xls.GetFormat(0);
  boxed.Borders.SetAllBorders(TZozBorderStyle::Medium, TExcelColor::FromArgb(0xFF000000));
  boxed.FillPattern.Pattern = TZozPatternStyle::Solid;
  boxed.FillPattern.FgColor = TExcelColor::FromArgb(0xFFC0C0C0);
  TZozApplyFormat fill;
  fill.FillPattern.Set_Pattern(true);
  fill.FillPattern.Set_FgColor(true);
  xls.SetCellFormat(5, 1, 7, 3, boxed, fill, true);
  const TZozFormat corner = xls.GetFormat(xls.GetCellFormat(5, 1));
  EXPECT_EQ(corner.Borders.Top.FStyle, TZozBorderStyle::Medium);
  EXPECT_EQ(corner.Borders.Left.FStyle, TZozBorderStyle::Medium);
  EXPECT_EQ(corner.Borders.Right.FStyle, TZozBorderStyle::None);
  const TZozFormat middle = xls.GetFormat(xls.GetCellFormat(6, 2));
  EXPECT_EQ(middle.FillPattern.FgColor, TExcelColor::FromArgb(0xFFC0C0C0));
  EXPECT_EQ(middle.Borders.Top.FStyle, TZozBorderStyle::None);
  EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(7, 3)).Borders.Bottom.FStyle, TZozBorderStyle::Medium);

  // A single cell with a borders-only mask: each pass reads what the one
  // before left, so all four sides stay.
  TZozApplyFormat borders;
  borders.Borders = TZozApplyBorders::Create(true);
  xls.SetCellFormat(10, 4, 10, 4, boxed, borders, true);
  const TZozFormat single = xls.GetFormat(xls.GetCellFormat(10, 4));
  for (const TZozOneBorder* side : {&single.Borders.Top, &single.Borders.Bottom, &single.Borders.Left,
                                    &single.Borders.Right})
    EXPECT_EQ(side->FStyle, TZozBorderStyle::Medium);
  EXPECT_EQ(single.FillPattern.Pattern, xls.GetFormat(0).FillPattern.Pattern) << "the fill was not asked for";
  // Only the edge cells are visited: the inside of a block stays empty.
  xls.SetCellFormat(12, 1, 14, 3, boxed, borders, true);
  EXPECT_EQ(xls.GetCellFormat(13, 2), -1);
  EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(13, 3)).Borders.Right.FStyle, TZozBorderStyle::Medium);
}

TEST(ExcelFileFormats, NamedStyles) {
  DAziZada xls;
  xls.NewFile(1);
  const int32_t styleEntries = xls.Get_FormatCount();
  const int32_t styles = xls.Get_StyleCount();
  const TXFRecordList& styleXF = *xls.Workbook().Globals().StyleXF;
  const int32_t styleFormats = styleXF.Count();
  TZozFormat look = xls.GetStyle(u"Normal");
  look.Font.FColor = TExcelColor::FromArgb(0xFF008000);

  // A bad name is refused before anything is stored.
  EXPECT_EQ(MessageOf([&] { xls.SetStyle(u"", look); }), "The name cannot be empty.");
  EXPECT_EQ(MessageOf([&] { xls.SetStyle(UString(256, u'x'), look); }),
            "The name cannot have more than 255 characters.");
  EXPECT_EQ(styleXF.Count(), styleFormats) << "no style format left behind";
  EXPECT_EQ(xls.Get_StyleCount(), styles);
  xls.SetStyle(u"Mine", look);
  EXPECT_EQ(styleXF.Count(), styleFormats + 1);
  EXPECT_EQ(xls.Get_StyleCount(), styles + 1);
  EXPECT_EQ(xls.GetStyleName(xls.Get_StyleCount()).empty(), false);
  TZozFormat mine = xls.GetStyle(u"mine", true);
  EXPECT_EQ(mine.ParentStyle, u"mine");
  const int32_t xf = xls.AddFormat(mine);
  EXPECT_EQ(xls.GetFormat(xf).ParentStyle, u"Mine");
  xls.SetCellValue(1, 1, 1.0, xf);
  EXPECT_EQ(xls.Get_FormatCount(), styleEntries + 1) << "the style entries are not cell formats";

  // Setting it again replaces its entry; the cells follow.
  const TZozFormat before = xls.GetStyle(u"Mine");
  look.Font.FColor = TExcelColor::FromArgb(0xFF800080);
  xls.SetStyle(u"MINE", look);
  EXPECT_EQ(xls.Get_StyleCount(), styles + 1);
  EXPECT_EQ(styleXF.Count(), styleFormats + 1) << "replaced in place";
  EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(1, 1)).Font.FColor, TExcelColor::FromArgb(0xFF800080));
  EXPECT_NE(before.Font.FColor, xls.GetStyle(u"Mine").Font.FColor);

  EXPECT_EQ(MessageOf([&] { xls.RenameStyle(u"Mine", u"Good"); }),
            "Style \"Good\" is a built-in style and can't be renamed.");
  EXPECT_EQ(MessageOf([&] { xls.RenameStyle(u"Mine", u"Normal"); }), "Named style \"Normal\" already exists.");
  EXPECT_EQ(MessageOf([&] { xls.RenameStyle(u"Gone", u"Other"); }), "Style \"Gone\" doesn't exist.");
  EXPECT_EQ(MessageOf([&] { xls.DeleteStyle(u"Normal"); }), "Style \"Normal\" is a built-in style and can't be deleted.");
  xls.RenameStyle(u"Mine", u"Ours");
  EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(1, 1)).ParentStyle, u"Ours");
  xls.DeleteStyle(u"ours");
  EXPECT_EQ(xls.Get_StyleCount(), styles);
  EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(1, 1)).ParentStyle, u"Normal");
  EXPECT_TRUE(xls.GetStyle(u"Ours").IsNull());
  EXPECT_EQ(MessageOf([&] { xls.GetStyleName(0); }), "Style \"-1\" doesn't exist.");
}

// Among the 47 styles of a 2007 workbook each is found by its name, setting
// it again replaces it instead of adding a second entry of that name, and a
// renamed style is found by its new name (the list is searched by halves in
// name order).
TEST(ExcelFileFormats, StylesAreFoundByNameAlsoAfterARename) {
  DAziZada xls;
  xls.NewFile(1, TExcelFileFormat::v2007);
  const int32_t styles = xls.Get_StyleCount();
  ASSERT_GE(styles, 47);
  for (int32_t i = 1; i <= styles; ++i) {
    const UString name = xls.GetStyleName(i);
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    xls.SetStyle(name, xls.GetStyle(name));
    EXPECT_EQ(xls.Get_StyleCount(), styles);
  }
  xls.SetStyle(u"Zebra", xls.GetStyle(u"Good"));
  xls.SetStyle(u"Aardvark", xls.GetStyle(u"Bad"));
  xls.RenameStyle(u"Zebra", u"Middle");
  xls.DeleteStyle(u"middle");
  xls.DeleteStyle(u"AARDVARK");
  EXPECT_EQ(xls.Get_StyleCount(), styles);
}

TEST(ExcelFileFormats, BuiltInStyleNames) {
  EXPECT_EQ(DAziZada::GetBuiltInStyleName(TBuiltInStyle::ColLevel, 2), u"ColLevel_2");
  EXPECT_EQ(DAziZada::GetBuiltInStyleName(TBuiltInStyle::Good, 7), u"Good");
  EXPECT_EQ(DAziZada::GetBuiltInStyleName(TBuiltInStyle(54), 0), u"INTERNAL__54");
  for (const auto& [name, found, style, level] : std::vector<std::tuple<UString, bool, TBuiltInStyle, int32_t>>{
           {u"rowlevel_3", true, TBuiltInStyle::RowLevel, 3},
           {u"RowLevel_0", false, TBuiltInStyle::Normal, 0},
           {u"RowLevel_10", false, TBuiltInStyle::Normal, 0},
           {u" Normal ", true, TBuiltInStyle::Normal, 0},
           {u"", true, TBuiltInStyle::Normal, 0},
           {u"explanatory text", true, TBuiltInStyle::Explanatory_Text, 0},
           {u"Mine", false, TBuiltInStyle::Normal, 0}}) {
    TBuiltInStyle s = TBuiltInStyle::Title;
    int32_t l = -5;
    EXPECT_EQ(DAziZada::TryGetBuiltInStyleType(name, s, l), found) << std::string(name.begin(), name.end());
    EXPECT_EQ(s, style);
    EXPECT_EQ(l, level);
  }
}

TEST(ExcelFileFormats, TheVisibleFormatOfACellInABandedTable) {
  DAziZada xls;
  xls.NewFile(1);
  const TZozFormat plain = xls.GetFormat(0);
  EXPECT_TRUE(xls.ConditionallyModifyFormat(plain, 3, 3, false).IsNull()) << "no conditional format covers it";
  EXPECT_TRUE(xls.ConditionallyModifyFormat(plain, 3, 3, true).IsNull()) << "no tables on the sheet";

  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  if (!sheet.XlsxTables) sheet.XlsxTables = std::make_unique<TXlsxTableList>();
  auto table = std::make_unique<TXlsxTable>();
  table->SetRef(TXlsCellRange::Create(1, 1, 6, 4));  // B2:E7, a header row
  table->StyleInfo = std::make_unique<TTableStyleInfo>();
  table->StyleInfo->Name = u"TableStyleMedium2";
  table->StyleInfo->ShowRowStripes = true;
  sheet.XlsxTables->AddTable(std::move(table));

  const TZozFormat header = xls.ConditionallyModifyFormat(plain, 2, 3, true);
  EXPECT_TRUE(header.Font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_EQ(header.FillPattern.FgColor.Get_Theme(), TThemeColor::Accent1);
  const TZozFormat firstBand = xls.ConditionallyModifyFormat(plain, 3, 3, true);
  const TZozFormat secondBand = xls.ConditionallyModifyFormat(plain, 4, 3, true);
  EXPECT_EQ(firstBand.FillPattern.Pattern, TZozPatternStyle::Solid);
  EXPECT_EQ(firstBand.FillPattern.FgColor.Get_Theme(), TThemeColor::Accent1);
  EXPECT_EQ(secondBand.FillPattern.Pattern, plain.FillPattern.Pattern);
  EXPECT_EQ(xls.ConditionallyModifyFormat(plain, 5, 3, true).FillPattern.Pattern, TZozPatternStyle::Solid);
  EXPECT_EQ(xls.ConditionallyModifyFormat(plain, 9, 9, true), plain) << "outside the table: the given format";
  EXPECT_TRUE(xls.ConditionallyModifyFormat(plain, 3, 3, false).IsNull()) << "tables not asked for";
  EXPECT_EQ(MessageOf([&] { xls.ConditionallyModifyFormat(plain, 0, 3, true); }), "Invalid row index: \"0\"");
}

TEST(ExcelFileFormats, FormatsSetThroughTheWorkbookAsOpenpyxlReadsThem) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  TZozFormat f = xls.GetFormat(0);
  f.Format = u"#,##0.000";
  f.Font = TZozFont::Create(u"Courier New", 280, TExcelColor::FromArgb(0xFFFF0000), TZozFontStyleSet(),
                            TZozUnderline::Single, 0, 0, TFontScheme::None);
  f.Font.FStyle.Include(TZozFontStyles::Bold);
  f.Font.FStyle.Include(TZozFontStyles::Italic);
  f.FillPattern.Pattern = TZozPatternStyle::Solid;
  f.FillPattern.FgColor = TExcelColor::FromArgb(0xFFFFFF00);
  f.Borders.Top = TZozOneBorder::Create(TZozBorderStyle::Thick, TExcelColor::FromArgb(0xFF0000FF));
  f.Borders.Bottom = TZozOneBorder::Create(TZozBorderStyle::Dashed, TExcelColor::FromArgb(0xFF0000FF));
  f.HAlignment = THZozAlignment::center;
  f.VAlignment = TVZozAlignment::center;
  f.WrapText = true;
  f.Rotation = 45;
  xls.SetCellValue(1, 1, 1234.5, xls.AddFormat(f));

  TZozFormat indented = xls.GetFormat(0);
  indented.HAlignment = THZozAlignment::left;
  indented.Indent = 2;
  xls.SetCellValue(2, 1, UString(u"text"), xls.AddFormat(indented));

  TZozFormat look = xls.GetStyle(u"Normal");
  look.Font.FStyle.Include(TZozFontStyles::Italic);
  xls.SetStyle(u"Remark", look);
  xls.SetCellValue(3, 1, UString(u"styled"), xls.AddFormat(xls.GetStyle(u"Remark", true)));

  // Masked: the number format and the fill come on top of A1's.
  TZozApplyFormat mask;
  mask.FFormat = true;
  TZozFormat percent = xls.GetFormat(0);
  percent.Format = u"0%";
  xls.SetCellValue(4, 1, 0.25, xls.GetCellFormat(1, 1));
  xls.SetCellFormat(4, 1, 4, 1, percent, mask, false);
  xls.Save(folder.File("formats.xlsx"));

  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_cell_formats",
                                               ReadBytes(folder.Path / "formats.xlsx"), out));
  const std::vector<std::string> lines = SplitLines(out);
  ASSERT_GE(lines.size(), 4u) << out;
  EXPECT_EQ(lines[0],
            "A1|#,##0.000|Courier New|14.0|True|True|single|FFFF0000|solid|FFFFFF00|thick|dashed|||FF0000FF|"
            "center|center|True|45|0|Normal");
  EXPECT_EQ(lines[1].substr(0, 7), "A2|Gene");
  EXPECT_NE(lines[1].find("|left|"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("|2|Normal"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].substr(lines[2].rfind('|')), "|Remark");
  EXPECT_EQ(lines[3],
            "A4|0%|Courier New|14.0|True|True|single|FFFF0000|solid|FFFFFF00|thick|dashed|||FF0000FF|"
            "center|center|True|45|0|Normal");
  bool remark = false;
  for (const std::string& l : lines) remark |= l == "style|Remark";
  EXPECT_TRUE(remark) << out;
}

// A new workbook (made from an .xls) with A1 filled red, saved as .xlsx:
// the package's first fills are no fill and the grey pattern, which
// readers take those places for, and A1's is after them, so the library
// reads A1 red back, and so does its .xls copy of the package.
TEST(ExcelFileFormats, ARedCellOfANewWorkbookStaysRedThroughItsXlsxCopies) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  TZozFormat red = xls.GetFormat(0);
  red.FillPattern.Pattern = TZozPatternStyle::Solid;
  red.FillPattern.FgColor = TExcelColor::FromArgb(0xFFFF0000);
  xls.SetCellValue(1, 1, 1.0, xls.AddFormat(red));
  xls.Save(folder.File("red.xlsx"));
  const std::string styles = ZipMember(folder.Path / "red.xlsx", "xl/styles.xml");
  const size_t first = styles.find("<fill>"), second = styles.find("<fill>", first + 1);
  ASSERT_NE(second, std::string::npos) << styles;
  const std::string none = styles.substr(first, styles.find("</fill>", first) - first);
  const std::string grey = styles.substr(second, styles.find("</fill>", second) - second);
  EXPECT_NE(none.find("patternType=\"none\""), std::string::npos) << none;
  EXPECT_NE(grey.find("patternType=\"gray125\""), std::string::npos) << grey;

  const auto filled = [](DAziZada& book) {
    const TZozFillPattern fill = book.GetFormat(book.GetCellFormat(1, 1)).FillPattern;
    return std::to_string(int(fill.Pattern)) + " " + std::to_string(fill.FgColor.ToColor(&book).ToArgb() & 0xFFFFFF);
  };
  const std::string solidRed = std::to_string(int(TZozPatternStyle::Solid)) + " " + std::to_string(0xFF0000);
  DAziZada package;
  package.Open(folder.File("red.xlsx"));
  EXPECT_EQ(filled(package), solidRed);
  package.Save(folder.File("red.xls"));
  DAziZada copy;
  copy.Open(folder.File("red.xls"));
  EXPECT_EQ(filled(copy), solidRed);
}

} }  // namespace
}  // namespace dedodiv
