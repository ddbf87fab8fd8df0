// The styles part read into the format lists: indexes kept as in the file
// (fonts without a number 4), apply flags as linked-style flags, alignment
// and protection, named styles, differential formats inside extensions,
// the palette, kept children of the style sheet, the first border of the
// file, and number-format ids beyond any real one refused.

#include "spreadsheet/xlsx/xlsx_styles_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <map>
#include <utility>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const char16_t MainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct Lists {
  TFormatRecordList Formats;
  TFontRecordList Fonts;
  TPatternList Patterns;
  TBorderList Borders;
  TXFRecordList StyleXF, CellXF;
  TStyleRecordList Styles;
  TDXFRecordList DXF;
  TXlsxTableStyleRecordList TableStyles;
  std::map<int32_t, TUIColor> Palette;
  std::unique_ptr<TFutureStorage> Mru, Kept;
  TXlsxStyleLists Targets;
  Lists() {
    Targets.Formats = &Formats;
    Targets.Fonts = &Fonts;
    Targets.Patterns = &Patterns;
    Targets.Borders = &Borders;
    Targets.StyleXF = &StyleXF;
    Targets.CellXF = &CellXF;
    Targets.Styles = &Styles;
    Targets.DXF = &DXF;
    Targets.TableStyles = &TableStyles;
    Targets.SetColorPalette = [this](int32_t i, TUIColor c) { Palette[i] = c; };
    Targets.MruColors = &Mru;
    Targets.StylesFutureStorage = &Kept;
  }
  void Read(const std::string& xml) {
    Doc d(xml);
    d.R().DefaultNamespace = MainNs;
    TXlsxStylesReader::ReadStyleSheet(d.R(), Targets);
  }
};

const std::string Ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

TEST(XlsxStylesReader, ListsKeepTheIndexesOfTheFile) {
  const std::string xml =
      "<styleSheet" + Ns +
      "><numFmts><numFmt numFmtId=\"14\" formatCode=\"dd/mm/yyyy\"/><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/>"
      "<bogus/></numFmts>"
      "<fonts><font><sz val=\"11\"/><name val=\"F0\"/></font><font><name val=\"F1\"/></font><font><name val=\"F2\"/>"
      "</font><font><name val=\"F3\"/></font><font><b/><name val=\"F4\"/></font><other/></fonts>"
      "<fills><fill><patternFill/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
      "<borders><border/><border><left style=\"thin\"/></border></borders>"
      "<cellStyleXfs><xf fontId=\"4\" xfId=\"7\" applyFont=\"0\"/></cellStyleXfs>"
      "<cellXfs><xf/><xf fontId=\"3\" numFmtId=\"164\" fillId=\"3\" borderId=\"1\" xfId=\"0\" applyFill=\"1\" "
      "quotePrefix=\"1\" pivotButton=\"1\"><alignment horizontal=\"centerContinuous\" textRotation=\"255\" "
      "wrapText=\"1\" indent=\"300\"/><protection locked=\"0\" hidden=\"1\"/><extLst><ext uri=\"{x}\"/></extLst></xf>"
      "<xf fontId=\"4\"/></cellXfs>"
      "<cellStyles><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"><extLst/></cellStyle></cellStyles>"
      "<colors><indexedColors>" +
      [] {
        std::string s;
        for (int i = 0; i < 66; ++i) s += "<rgbColor rgb=\"" + std::string(i == 8 ? "00123456" : "FFABCDEF") + "\"/>";
        return s;
      }() +
      "</indexedColors><mruColors><color rgb=\"FF000000\"/></mruColors></colors>"
      "<extLst><ext uri=\"{kept}\"/></extLst></styleSheet>";
  Lists l;
  l.Read(xml);
  EXPECT_EQ(Utf8(l.Formats.Item(14)->FormatDef()), "dd/mm/yyyy");
  EXPECT_EQ(Utf8(l.Formats.Item(164)->FormatDef()), "0.0%");
  ASSERT_EQ(l.Fonts.Count(), 5);
  EXPECT_EQ(l.Fonts.Item(0)->FSize20, 220);
  EXPECT_EQ(Utf8(l.Fonts.Item(4)->FName), "F4");
  EXPECT_EQ(l.Patterns.Count(), 4) << "equal fills stay two entries";
  ASSERT_EQ(l.CellXF.Count(), 3);
  ASSERT_EQ(l.StyleXF.Count(), 1);

  const TXFRecord& style = *l.StyleXF.Item(0);
  EXPECT_EQ(style.FFontIndex, 5);
  EXPECT_EQ(style.FParent, 4095);
  EXPECT_FALSE(style.FLinkedStyle.FLinkedFont);
  EXPECT_TRUE(style.FLinkedStyle.FLinkedFill);

  const TXFRecord& plain = *l.CellXF.Item(0);
  EXPECT_TRUE(plain.FLinkedStyle.FLinkedFont && plain.FLinkedStyle.FLinkedFill && plain.FLinkedStyle.FLinkedBorder);
  EXPECT_EQ(plain.FAlignment.VAlignment, TVZozAlignment::bottom);
  EXPECT_TRUE(plain.FProtection.Locked);

  const TXFRecord& cell = *l.CellXF.Item(1);
  EXPECT_EQ(cell.FFontIndex, 3);
  EXPECT_EQ(cell.NumberFormat, 164);
  EXPECT_EQ(cell.FFillPattern, 3);
  EXPECT_EQ(cell.FBorders, 1);
  EXPECT_FALSE(cell.FLinkedStyle.FLinkedFill);
  EXPECT_TRUE(cell.FLinkedStyle.FLinkedFont);
  EXPECT_TRUE(cell.F123Prefix);
  EXPECT_TRUE(cell.FSxButton);
  EXPECT_EQ(cell.FAlignment.HAlignment, THZozAlignment::center_across_selection);
  EXPECT_EQ(cell.FAlignment.Rotation, 255);
  EXPECT_TRUE(cell.FAlignment.WrapText);
  EXPECT_EQ(cell.FAlignment.Indent, 300 % 256);
  EXPECT_FALSE(cell.FProtection.Locked);
  EXPECT_TRUE(cell.FProtection.Hidden);
  ASSERT_TRUE(cell.FutureStorage);
  EXPECT_EQ(cell.FutureStorage->Count(), 1);
  EXPECT_EQ(l.CellXF.Item(2)->FFontIndex, 5);

  ASSERT_EQ(l.Styles.Count(), 1);
  ASSERT_TRUE(l.Styles.Item(0)->FutureStorage);

  ASSERT_EQ(l.Palette.size(), 56u) << "entries 8 to 63 only";
  EXPECT_EQ(l.Palette[0].Value, 0xFF123456) << "made opaque";
  EXPECT_EQ(l.Palette[55].Value, 0xFFABCDEF);
  ASSERT_TRUE(l.Mru);
  EXPECT_EQ(l.Mru->Count(), 1);
  ASSERT_TRUE(l.Kept);
  ASSERT_EQ(l.Kept->Count(), 1);
  EXPECT_NE(Utf8(l.Kept->Item(0).Xml).find("{kept}"), std::string::npos);
}

TEST(XlsxStylesReader, TheFirstBorderOfTheFileIsKept) {
  Lists l;
  l.Read("<styleSheet" + Ns +
         "><borders><border><bottom style=\"thick\"/></border><border/></borders>"
         "<cellXfs><xf/><xf borderId=\"1\"/></cellXfs></styleSheet>");
  ASSERT_EQ(l.CellXF.Count(), 2);
  const int32_t moved = l.CellXF.Item(0)->FBorders;
  ASSERT_NE(moved, 0) << "entry 0 stays empty; the format names the file's first border where it now lives";
  EXPECT_EQ(l.Borders.Item(moved).Bottom.FStyle, TZozBorderStyle::Thick);
  EXPECT_EQ(l.Borders.Item(0).Bottom.FStyle, TZozBorderStyle::None);
  EXPECT_EQ(l.CellXF.Item(1)->FBorders, 1);
}

TEST(XlsxStylesReader, NumberFormatIdsFarPastAnyRealOneAreRefused) {
  for (const char* id : {"70000", "2000000000"}) {
    Lists l;
    try {
      l.Read("<styleSheet" + Ns + "><numFmts><numFmt numFmtId=\"" + id + "\" formatCode=\"0\"/></numFmts></styleSheet>");
      FAIL() << id;
    } catch (const EDedoDivException&) {
    }
    EXPECT_LT(l.Formats.Count(), 70000) << "the list did not grow";
  }
  Lists l;
  EXPECT_THROW(l.Read("<styleSheet" + Ns + "><numFmts><numFmt formatCode=\"0\"/></numFmts></styleSheet>"),
               EDedoDivException);
}

// A font id is an index of the part's fonts moved past the font index the
// binary format never uses; the largest id a file can give names no font
// either way and is read without overflow.
TEST(XlsxStylesReader, FontIdsMovePastTheUnusedFourthIndex) {
  for (const auto& [id, index] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{4, 5}, std::pair{2147483646, 2147483647},
                                  std::pair{2147483647, 2147483647}})
    EXPECT_EQ(TXlsxStylesReader::FixFont4(id), index) << id;
  Lists l;
  EXPECT_NO_THROW(l.Read("<styleSheet" + Ns + "><cellXfs><xf fontId=\"2147483647\"/></cellXfs></styleSheet>"));
}

TEST(XlsxStylesReader, DifferentialFormats) {
  Lists l;
  l.Read("<styleSheet" + Ns +
         " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><dxfs>"
         "<dxf><font><b/><color rgb=\"FF9C0006\"/></font><numFmt numFmtId=\"170\" formatCode=\"0.000\"/>"
         "<fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill>"
         "<alignment horizontal=\"left\" wrapText=\"1\"/><border><left style=\"thin\"/><vertical style=\"dotted\"/>"
         "</border><protection hidden=\"1\"/><unknown/></dxf><dxf/><other/></dxfs></styleSheet>");
  ASSERT_EQ(l.DXF.Count(), 2);
  const TDXFRecord& d = *l.DXF.Item(0);
  EXPECT_TRUE(d.Font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_TRUE(d.ApplyFont.StyleEx.Contains(TZozFontStyles::Bold));
  EXPECT_TRUE(d.ApplyFont.Color);
  EXPECT_FALSE(d.ApplyFont.Size20);
  EXPECT_EQ(d.Fill.Pattern, TZozPatternStyle::Solid);
  EXPECT_TRUE(d.ApplyFill.FBgColor);
  EXPECT_FALSE(d.ApplyFill.FPattern);
  EXPECT_EQ(d.Align.HAlignment, THZozAlignment::left);
  EXPECT_TRUE(d.ApplyAlign.HAlignment && d.ApplyAlign.WrapText);
  EXPECT_FALSE(d.ApplyAlign.VAlignment);
  EXPECT_EQ(d.Borders.Left.FStyle, TZozBorderStyle::Thin);
  EXPECT_TRUE(d.ApplyBorders.Left);
  ASSERT_TRUE(d.InsideBorders);
  EXPECT_TRUE(d.InsideBorders->HasVertical);
  EXPECT_TRUE(d.Protection.Hidden);
  EXPECT_TRUE(d.ApplyProtection.Hidden);
  EXPECT_FALSE(d.ApplyProtection.Locked);
  ASSERT_TRUE(d.FutureStorage);
  EXPECT_EQ(d.FutureStorage->Count(), 1);

  // A dxf inside an extension reads its children by local name.
  Doc x("<x14:dxf xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:font><x14:i/>"
        "</x14:font><x14:fill><x14:patternFill patternType=\"gray125\"/></x14:fill></x14:dxf>");
  x.R().DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  TDXFRecord ext;
  TXlsxStylesReader::ReadDxf(x.R(), ext, false, u"");
  EXPECT_TRUE(ext.Font.FStyle.Contains(TZozFontStyles::Italic));
  EXPECT_EQ(ext.Fill.Pattern, TZozPatternStyle::Gray16);
  EXPECT_EQ(Utf8(x.R().DefaultNamespace), "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
}

TEST(XlsxStylesReader, TableStyles) {
  Doc d("<tableStyles defaultTableStyle=\"TableStyleMedium2\" defaultPivotStyle=\"PivotStyleLight16\">"
        "<tableStyle name=\"Mine\" pivot=\"0\"><tableStyleElement type=\"headerRow\" dxfId=\"2\"/>"
        "<tableStyleElement type=\"firstRowStripe\" size=\"3\" dxfId=\"0\"/><tableStyleElement type=\"bogus\" "
        "dxfId=\"1\"/><tableStyleElement type=\"totalRow\"/><other/></tableStyle><other/></tableStyles>");
  TXlsxTableStyleRecordList list;
  TXlsxStylesReader::ReadTableStyles(d.R(), list, 10);
  EXPECT_EQ(Utf8(list.DefaultTableStyle), "TableStyleMedium2");
  EXPECT_EQ(Utf8(list.DefaultPivotStyle), "PivotStyleLight16");
  ASSERT_EQ(list.Count(), 1);
  const TXlsxTableStyleRecord& style = *list.Item(0);
  EXPECT_FALSE(style.CanBeUsedAsPivot);
  EXPECT_TRUE(style.CanBeUsedAsTable);
  EXPECT_EQ(style.ElementCount(), 2) << "an unknown type and an element without dxfId hold nothing";
  EXPECT_EQ(style.Element(TTableStyleType::HeaderRow)->DXF, 12);
  EXPECT_EQ(style.Element(TTableStyleType::FirstRowStripe)->Size, 3);
  EXPECT_EQ(style.Element(TTableStyleType::FirstRowStripe)->DXF, 10);
}

TEST(XlsxStylesReader, OpenpyxlStylesPart) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_styles_openpyxl.xml", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  Lists l;
  l.Read(s.str());
  EXPECT_EQ(l.Fonts.Count(), 6);
  EXPECT_EQ(l.Patterns.Count(), 7);
  EXPECT_EQ(l.Borders.Count(), 4);
  EXPECT_EQ(l.StyleXF.Count(), 1);
  EXPECT_GE(l.CellXF.Count(), 13);
  EXPECT_EQ(l.Styles.Count(), 1);
  EXPECT_EQ(Utf8(l.TableStyles.DefaultTableStyle), "TableStyleMedium9");
}

} }  // namespace
}  // namespace dedodiv
