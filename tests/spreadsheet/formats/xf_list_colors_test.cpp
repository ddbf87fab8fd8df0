// The palette colours the XF lists report and rewrite, the workbook's palette
// through its globals, and the merge of a Pocket Excel workbook's XFs.

#include <gtest/gtest.h>

#include <set>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/values/gradient.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/formats/xf_record_list.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The workbook as colours see it, answering from the palette its globals hold.
class GlobalsWorkbook : public TDrawingWorkbook {
 public:
  const TWorkbookGlobals* Globals = nullptr;

  TUIColor GetColorPalette(int32_t index) const override { return Globals->GetRgbColorPalette(index - 1); }
  int32_t NearestColorIndex(TUIColor color) const override {
    const TLabColor lab = TLabColor::Create(color);
    int32_t best = 1;
    double bestDistance = -1;
    for (int32_t i = 0; i < TPaletteRecord::Count; ++i) {
      const double d = lab.DistanceSquared(Globals->GetLabColorPalette(i));
      if (d == 0) return i + 1;
      if (bestDistance < 0 || d < bestDistance) {
        best = i + 1;
        bestDistance = d;
      }
    }
    return best;
  }
  int32_t GetColorPaletteVersion() const override { return Globals->Palette ? Globals->Palette->Version() : 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor::FromRgb(0x44, 0x72, 0xC4); }
};

struct Book {
  GlobalsWorkbook Colors;
  TWorkbookGlobals Globals{&Colors};
  Book() { Colors.Globals = &Globals; }

  // Font 0 takes the given colour, so that tests control every colour in play.
  void AddFont(const UString& name, const TExcelColor& color) {
    TZozFont font = TZozFont::Create();
    font.FName = name;
    font.FColor = color;
    Globals.Fonts->AddFont(font);
  }

  int32_t AddXF(const TZozBorders& borders, const TZozFillPattern& fill, bool isStyle = false,
                int32_t font = 0, int32_t numberFormat = 0) {
    auto xf = std::make_unique<TXFRecord>(font, numberFormat, Globals.Patterns->Add(fill), Globals.Borders->Add(borders),
                                          isStyle, 0, THZozAlignment::general, TVZozAlignment::bottom, true, false,
                                          false, false, false, uint8_t(0), uint8_t(0), uint8_t(0), false,
                                          TLinkedStyle::Create());
    return (isStyle ? Globals.StyleXF : Globals.CellXF)->Add(std::move(xf));
  }

  std::set<int32_t> UsedEntries(int32_t count) const {
    std::vector<bool> used = Globals.CellXF->GetUsedColors(count, *Globals.Fonts, *Globals.Borders, *Globals.Patterns);
    EXPECT_EQ(used.size(), size_t(count));
    std::set<int32_t> entries;
    for (size_t i = 0; i < used.size(); ++i)
      if (used[i]) entries.insert(int32_t(i));
    return entries;
  }
};

TZozFillPattern Fill(TZozPatternStyle pattern, const TExcelColor& fg, const TExcelColor& bg = TExcelColor()) {
  TZozFillPattern f = TZozFillPattern::Create();
  f.Pattern = pattern;
  f.FgColor = fg;
  f.BgColor = bg;
  return f;
}

TZozFillPattern NoFill() { return Fill(TZozPatternStyle::None, TExcelColor()); }

TZozBorders Borders(const TZozOneBorder& left, const TZozOneBorder& right = {}, const TZozOneBorder& top = {},
                    const TZozOneBorder& bottom = {}, const TZozOneBorder& diagonal = {}) {
  TZozBorders b = TZozBorders::Create();
  b.Left = left;
  b.Right = right;
  b.Top = top;
  b.Bottom = bottom;
  b.Diagonal = diagonal;
  return b;
}

TZozOneBorder Thin(const TExcelColor& color) { return TZozOneBorder::Create(TZozBorderStyle::Thin, color); }
TZozOneBorder Unset(const TExcelColor& color) { return TZozOneBorder::Create(TZozBorderStyle::None, color); }
TExcelColor Ix(int32_t entry) { return TExcelColor::FromIndex(entry); }
TExcelColor Rgb(uint32_t rgb) { return TExcelColor::FromArgb(int32_t(0xFF000000u | rgb)); }

uint32_t PaletteArgb(const Book& b, int32_t entry) { return uint32_t(b.Globals.GetRgbColorPalette(entry - 1).ToArgb()); }

TEST(XFListColors, UsedEntriesComeFromBordersFillsAndFonts) {
  Book b;
  b.AddFont(u"Arial", Ix(30));
  // Left, bottom and diagonal borders count; right has no style; top is RGB.
  b.AddXF(Borders(Thin(Ix(10)), Unset(Ix(11)), Thin(Rgb(0x102030)), Thin(Ix(12)), Thin(Ix(13))),
          Fill(TZozPatternStyle::Gray50, Ix(20), Ix(21)));
  // A solid fill shows no background colour; a None fill shows neither.
  b.AddXF(TZozBorders::Create(), Fill(TZozPatternStyle::Solid, Ix(22), Ix(23)));
  b.AddXF(TZozBorders::Create(), Fill(TZozPatternStyle::None, Ix(24), Ix(27)));
  // Every stop of a gradient names a colour in use.
  TZozFillPattern gradient = TZozFillPattern::Create();
  gradient.Set_Gradient(std::make_shared<TExcelLinearGradient>(
      TGradientStops{TGradientStop::Create(0, Ix(25)), TGradientStop::Create(1, Ix(26))}, 90.0));
  gradient.FgColor = Ix(28);
  b.AddXF(TZozBorders::Create(), gradient);

  EXPECT_EQ(b.UsedEntries(57), (std::set<int32_t>{10, 12, 13, 20, 21, 22, 25, 26, 30}));
  // Entries past the end of the array are not marked.
  EXPECT_EQ(b.UsedEntries(21), (std::set<int32_t>{10, 12, 13, 20}));
  EXPECT_TRUE(b.UsedEntries(0).empty());
}

TEST(XFListColors, AnXFWithoutFontsOrWithStaleIndexesReportsWhatItHas) {
  Book b;
  b.AddXF(Borders(Thin(Ix(7))), NoFill());
  b.Globals.CellXF->InvalidateCache(0, [](TXFRecord& xf) { xf.FFillPattern = 99; });
  EXPECT_EQ(b.UsedEntries(57), (std::set<int32_t>{7}));
  b.Globals.CellXF->InvalidateCache(0, [](TXFRecord& xf) { xf.FBorders = -1; });
  EXPECT_TRUE(b.UsedEntries(57).empty());
}

TEST(XFListColors, ExtensionColoursReplaceTheRecordsPaletteColours) {
  Book b;
  b.AddFont(u"Arial", Ix(1));
  const int32_t xf = b.AddXF(Borders(Thin(Ix(3))), Fill(TZozPatternStyle::Solid, Ix(5)));
  EXPECT_EQ(b.UsedEntries(57), (std::set<int32_t>{1, 3, 5}));
  // An XFEXT record gives the left border a true colour.
  TBytes ext = {0x7D, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 1, 0,
                9,    0,    20, 0, 2, 0, 0, 0, 0x12, 0x34, 0x56, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  b.Globals.CellXF->AddExt(TXFExtRecord(TXFExtRecord::RecordId, ext), xf, b.Globals);
  EXPECT_EQ(b.UsedEntries(57), (std::set<int32_t>{1, 5}));
  b.Globals.CellXF->OptimizeColorPalette(56, b.Globals, &b.Colors);
  EXPECT_EQ(PaletteArgb(b, 3), 0xFF123456u) << "the first entry no XF names";
}

TEST(UsedColorDictionary, KeepsFirstUseOrderAndAnIndexedUseWins) {
  TUsedColorDictionary colors;
  colors.AddColor(0x111111, false);
  colors.AddColor(0x222222, true);
  colors.AddColor(0x111111, true);
  colors.AddColor(0x222222, false);
  colors.AddColor(0x333333, false);
  std::vector<int32_t> keys;
  for (int32_t k : colors.GetEnumerator()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<int32_t>{0x111111, 0x222222, 0x333333}));
  EXPECT_TRUE(colors.Dict.GetItem(0x111111));
  EXPECT_TRUE(colors.Dict.GetItem(0x222222));
  EXPECT_FALSE(colors.Dict.GetItem(0x333333));
}

TEST(XFListColors, OptimizeGivesFreeEntriesToColoursInOrderOfFirstUse) {
  // X, Y and Z are used only as RGB colours; entries 3 and 5 are named by
  // index. With a style naming entry 4, that entry is kept as well.
  const uint32_t x = 0x0A0B0C, y = 0x1A1B1C, z = 0x2A2B2C;
  struct Case {
    bool StyleUsesEntry4;
    std::vector<int32_t> Written;  // where x, y and z go
  };
  for (const Case& c : {Case{false, {4, 6, 7}}, Case{true, {6, 7, 8}}}) {
    Book b;
    b.AddFont(u"Arial", Ix(3));
    b.AddXF(TZozBorders::Create(), Fill(TZozPatternStyle::Solid, Rgb(x)));
    b.AddXF(Borders(Thin(Ix(5)), Thin(Rgb(y))), NoFill());
    // Entry 3's own colour used as RGB needs no second entry.
    b.AddXF(TZozBorders::Create(), Fill(TZozPatternStyle::Gray50, Rgb(z), Rgb(0xFF0000)));
    b.AddXF(TZozBorders::Create(), Fill(TZozPatternStyle::Solid, Rgb(x)));
    if (c.StyleUsesEntry4) b.AddXF(Borders(Thin(Ix(4))), NoFill(), true);
    std::vector<uint32_t> before;
    for (int32_t entry = 1; entry <= 56; ++entry) before.push_back(PaletteArgb(b, entry));
    ASSERT_EQ(before[2], 0xFFFF0000u) << "entry 3 of the standard palette";

    // The XF's fill colour is written as the nearest palette entry, before and after.
    TSaveData save;
    save.Palette = &b.Colors;
    save.Globals = &b.Globals;
    save.Styles = &b.Globals;
    save.BorderList = b.Globals.Borders.get();
    const int32_t nearestBefore = b.Colors.NearestColorIndex(TUIColor::FromArgb(int32_t(0xFF000000u | x)));
    EXPECT_EQ(b.Globals.CellXF->Item(0)->SaveToBiff8(save, nullptr)[18] & 0x7F, nearestBefore + 7);

    b.Globals.CellXF->OptimizeColorPalette(56, b.Globals, &b.Colors);
    std::vector<uint32_t> expected = before;
    const uint32_t colours[3] = {x, y, z};
    for (size_t k = 0; k < 3; ++k) expected[size_t(c.Written[k] - 1)] = 0xFF000000u | colours[k];
    for (int32_t entry = 1; entry <= 56; ++entry)
      EXPECT_EQ(PaletteArgb(b, entry), expected[size_t(entry - 1)]) << "entry " << entry;
    EXPECT_EQ(b.Globals.CellXF->Item(0)->SaveToBiff8(save, nullptr)[18] & 0x7F, c.Written[0] + 7);
  }
}

TEST(XFListColors, OptimizeWithMoreColoursThanEntriesFillsUpTo55) {
  Book b;
  b.AddFont(u"Arial", Ix(1));
  for (uint32_t i = 0; i < 60; ++i) b.AddXF(TZozBorders::Create(), Fill(TZozPatternStyle::Solid, Rgb(0x010000 * i + 7)));
  const uint32_t last = PaletteArgb(b, 56);
  b.Globals.CellXF->OptimizeColorPalette(56, b.Globals, &b.Colors);
  EXPECT_EQ(PaletteArgb(b, 1), 0xFF000000u);
  EXPECT_EQ(PaletteArgb(b, 2), 0xFFFFFFFFu);
  for (int32_t entry = 3; entry <= 55; ++entry)
    EXPECT_EQ(PaletteArgb(b, entry), 0xFF000000u | (0x010000u * uint32_t(entry - 3) + 7)) << entry;
  EXPECT_EQ(PaletteArgb(b, 56), last);
}

TEST(WorkbookPalette, SetColorPaletteMakesTheWorkbooksOwnPaletteAndChecksThePosition) {
  Book b;
  const uint32_t standard = PaletteArgb(b, 10);
  for (int32_t position : {-1, 56}) {
    try {
      b.Globals.SetColorPalette(position, TUIColor::FromArgb(1, 2, 3));
      ADD_FAILURE() << position;
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrTooManyEntries);
      EXPECT_NE(e.Message().find(u"(" + UString(position < 0 ? u"-1" : u"56") + u" out of a maximum of 55)"),
                UString::npos);
    }
  }
  EXPECT_EQ(b.Globals.Palette, nullptr) << "a refused position leaves the standard palette";
  EXPECT_FALSE(b.Globals.PaletteContainsColor(TUIColor::FromArgb(1, 2, 3)));
  b.Globals.SetColorPalette(55, TUIColor::FromArgb(1, 2, 3));
  ASSERT_NE(b.Globals.Palette, nullptr);
  EXPECT_EQ(PaletteArgb(b, 56), 0xFF010203u);
  EXPECT_EQ(PaletteArgb(b, 10), standard);
  EXPECT_TRUE(b.Globals.PaletteContainsColor(TUIColor::FromArgb(1, 2, 3)));
  EXPECT_EQ(TPaletteRecord::StandardPalette().GetColor(55), TPaletteRecord::StandardPaletteData()[55]);
}

TEST(PxlMerge, XFsTakeTheirFontsFormatsBordersAndFillsAlong) {
  // The target holds n fonts; the Pocket Excel workbook fonts P0, P1, P2.
  struct Case {
    int32_t TargetFonts;
    int32_t FontIndex1, FontIndex2;  // where the XFs on P1 and P2 end up
  };
  for (const Case& c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{3, 3, 5}, Case{5, 6, 7}}) {
    SCOPED_TRACE(c.TargetFonts);
    Book target;
    for (int32_t i = 0; i < c.TargetFonts; ++i) target.AddFont(u"T" + UString(1, char16_t(u'0' + i)), Ix(1));
    target.Globals.Formats->AddFormat(u"#,##0.0");  // takes 164 here
    target.AddXF(TZozBorders::Create(), NoFill());

    Book pxl;
    for (const char16_t* name : {u"P0", u"P1", u"P2"}) pxl.AddFont(name, Ix(1));
    const int32_t custom = pxl.Globals.Formats->AddFormat(u"0.000");
    const TZozBorders red = Borders(Thin(Rgb(0xFF0000)));
    const TZozFillPattern solid = Fill(TZozPatternStyle::Solid, Ix(12));
    pxl.AddXF(TZozBorders::Create(), NoFill(), false, 0, 0);
    pxl.AddXF(red, NoFill(), false, 1, custom);
    pxl.AddXF(TZozBorders::Create(), solid, false, 2, 2);
    auto probe = pxl.Globals.CellXF->Item(1)->Clone();

    target.Globals.MergeFromPxlGlobals(pxl.Globals);

    EXPECT_EQ(pxl.Globals.CellXF->Count(), 0);
    EXPECT_EQ(pxl.Globals.Fonts->Count(), 0);
    const TXFRecordList& cells = *target.Globals.CellXF;
    ASSERT_EQ(cells.Count(), 4);
    const int32_t indexes[3] = {0, c.FontIndex1, c.FontIndex2};
    const char16_t* names[3] = {u"P0", u"P1", u"P2"};
    for (int32_t i = 0; i < 3; ++i) {
      const TXFRecord& xf = *cells.Item(i + 1);
      EXPECT_EQ(xf.FFontIndex, indexes[i]);
      EXPECT_EQ(target.Globals.Fonts->GetFontRecord(xf.FFontIndex)->Name(), names[i]);
    }
    EXPECT_EQ(target.Globals.Formats->Format(cells.Item(2)->NumberFormat), u"0.000");
    EXPECT_EQ(cells.Item(2)->NumberFormat, 165);
    // Format numbers of the source are those of a Pocket Excel file: its
    // format 2 is "0.00_);(0.00)".
    EXPECT_EQ(target.Globals.Formats->Format(cells.Item(3)->NumberFormat), u"0.00_);(0.00)");
    EXPECT_TRUE(target.Globals.Borders->ItemRef(cells.Item(2)->FBorders) == red);
    EXPECT_TRUE(target.Globals.Patterns->ItemRef(cells.Item(3)->FFillPattern) == solid);

    // The moved XF is found by its new value, and no longer by its old one.
    auto moved = cells.Item(2)->Clone();
    int32_t pos = -2;
    EXPECT_TRUE(cells.FindFormat(*moved, pos));
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(cells.FindFormat(*probe, pos));
  }
}

TEST(PxlMerge, AListCannotMergeIntoItself) {
  Book b;
  b.AddXF(TZozBorders::Create(), NoFill());
  TXFRecordList& cells = *b.Globals.CellXF;
  EXPECT_THROW(cells.MergeFromPxlXF(cells, 0, b.Globals, b.Globals), EDedoDivZizAduzuviException);
  EXPECT_EQ(cells.Count(), 1);
}

} }  // namespace
}  // namespace dedodiv
