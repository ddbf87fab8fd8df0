// Colours, fonts, fills and borders read from their elements and written
// back: attribute order and forms, the masks of differential formats, the
// defaults that are left out, and what unknown or out-of-range words give.

#include "spreadsheet/xlsx/xlsx_style_records.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::string Describe(const TExcelColor& c) {
  char buf[64];
  switch (c.Get_ColorType()) {
    case TColorType::RGB:
      std::snprintf(buf, sizeof buf, "rgb:%08llX", static_cast<unsigned long long>(c.Get_RGB() & 0xFFFFFFFF));
      return buf;
    case TColorType::Theme:
      return "theme:" + std::to_string(int(c.Get_Theme())) + ":" + std::to_string(c.Get_Tint());
    case TColorType::Indexed:
      return "indexed:" + std::to_string(c.Get_Index() + 7);
    default:
      return "auto";
  }
}

TEST(XlsxColor, ReadAndWrittenBack) {
  struct Case {
    const char* attributes;
    const char* read;
    const char* written;
  };
  const Case cases[] = {
      {"theme=\"1\" tint=\"-0.25\"", "theme:1:-0.250000", "tint=\"-0.25\" theme=\"1\""},
      // Without alpha (or with alpha 00) a colour is opaque, as it is written.
      {"rgb=\"FF0000\"", "rgb:FFFF0000", "rgb=\"FFFF0000\""},
      {"rgb=\"00000000\"", "rgb:FF000000", "rgb=\"FF000000\""},
      {"rgb=\"80ff0000\"", "rgb:80FF0000", "rgb=\"80FF0000\""},
      {"indexed=\"64\"", "auto", "auto=\"1\""},
      {"indexed=\"10\" tint=\"0.5\"", "indexed:10", "indexed=\"10\""},
      {"theme=\"12\"", "auto", "auto=\"1\""},
      {"theme=\"12\" rgb=\"FF00FF00\"", "rgb:FF00FF00", "rgb=\"FF00FF00\""},
      {"auto=\"1\" theme=\"3\"", "auto", "auto=\"1\""},
      {"indexed=\"-2147483648\"", "auto", "auto=\"1\""},
      {"", "auto", "auto=\"1\""},
  };
  for (const Case& c : cases) {
    Doc d(std::string("<color ") + c.attributes + "/><after/>");
    const TExcelColor color = TXlsxColorReaderWriter::GetColor(d.R(), TAutomaticColor::Font);
    EXPECT_EQ(Describe(color), c.read) << c.attributes;
    EXPECT_EQ(Utf8(d.R().RecordLocalName()), "after") << "the reader moves past the colour";
    Fragment f;
    f.W().WriteStartElement(u"color");
    TXlsxColorReaderWriter::WriteColor(nullptr, f.W(), color, false);
    f.W().WriteEndElement();
    EXPECT_EQ(f.Inner(), std::string("<color ") + c.written + " />") << c.attributes;
  }
}

TEST(XlsxColor, IndexedColoursBecomeRgbWhenAsked) {
  Fragment f;
  f.W().WriteStartElement(u"color");
  // Palette entry 2 of the standard palette is white.
  TXlsxColorReaderWriter::WriteColor(nullptr, f.W(), TExcelColor::FromIndex(2), true);
  f.W().WriteEndElement();
  EXPECT_EQ(f.Inner(), "<color rgb=\"FFFFFFFF\" />");
}

TZozFont ReadFont(const std::string& xml, TZozApplyFont& apply, TZozFont start = TZozFont::Create()) {
  Doc d(xml);
  TXlsxFontReaderWriter::ReadFont(d.R(), start, apply);
  EXPECT_TRUE(d.R().Eof() || d.R().RecordLocalName() == u"after") << xml;
  return start;
}

std::string WriteFont(const TZozFont& font, bool inStyles, const TZozApplyFont& apply) {
  Fragment f;
  f.W().WriteStartElement(u"font", false);
  TXlsxFontReaderWriter::WriteFont(nullptr, f.W(), font, inStyles, apply, false);
  f.W().WriteEndElement();
  return f.Inner();
}

TEST(XlsxFont, ReadsEveryChildAndWritesItBack) {
  TZozApplyFont none;
  const TZozFont font = ReadFont(
      "<font><b/><i val=\"1\"/><strike val=\"true\"/><outline/><shadow val=\"0\"/><u val=\"doubleAccounting\"/>"
      "<vertAlign val=\"superscript\"/><sz val=\"10.5\"/><color theme=\"1\" tint=\"-0.25\"/><name val=\"Calibri\"/>"
      "<family val=\"2\"/><charset val=\"204\"/><scheme val=\"major\"/><unknown><b/></unknown></font><after/>",
      none);
  EXPECT_EQ(Utf8(font.FName), "Calibri");
  EXPECT_EQ(font.FSize20, 210);
  EXPECT_TRUE(font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_TRUE(font.FStyle.Contains(TZozFontStyles::Italic));
  EXPECT_TRUE(font.FStyle.Contains(TZozFontStyles::StrikeOut));
  EXPECT_TRUE(font.FStyle.Contains(TZozFontStyles::Outline));
  EXPECT_FALSE(font.FStyle.Contains(TZozFontStyles::Shadow));
  EXPECT_TRUE(font.FStyle.Contains(TZozFontStyles::Superscript));
  EXPECT_EQ(font.FUnderline, TZozUnderline::DoubleAccounting);
  EXPECT_EQ(Describe(font.FColor), "theme:1:-0.250000");
  EXPECT_EQ(font.FFamily, 2);
  EXPECT_EQ(font.FCharSet, 204);
  EXPECT_EQ(font.FScheme, TFontScheme::Major);
  EXPECT_TRUE(none.IsNull()) << "a null mask records nothing";

  EXPECT_EQ(WriteFont(font, true, TZozApplyFont::Null()),
            "<font><b /><i /><strike /><outline /><u val=\"doubleAccounting\" /><vertAlign val=\"superscript\" />"
            "<sz val=\"10.5\" /><color tint=\"-0.25\" theme=\"1\" /><name val=\"Calibri\" /><family val=\"2\" />"
            "<charset val=\"204\" /><scheme val=\"major\" /></font>");
  // In a run the name is rFont; read back it gives the same font.
  const std::string run = WriteFont(font, false, TZozApplyFont::Null());
  EXPECT_NE(run.find("<rFont val=\"Calibri\" />"), std::string::npos);
  EXPECT_TRUE(ReadFont(run, none) == font);
}

TEST(XlsxFont, SizesUnderlinesAndVerticalAlignment) {
  TZozApplyFont none;
  EXPECT_EQ(ReadFont("<font><sz val=\"10.525\"/></font>", none).FSize20, 210) << "half to even";
  EXPECT_EQ(ReadFont("<font><sz val=\"1e300\"/></font>", none).FSize20, 1000000000) << "kept inside int32";
  EXPECT_EQ(ReadFont("<font><sz/></font>", none).FSize20, 200);
  EXPECT_EQ(ReadFont("<font><u/></font>", none).FUnderline, TZozUnderline::Single);
  EXPECT_EQ(ReadFont("<font><u val=\"bogus\"/></font>", none).FUnderline, TZozUnderline::Single);
  EXPECT_EQ(ReadFont("<font><b val=\"0\"/></font>", none).FStyle.Contains(TZozFontStyles::Bold), false);
  TZozFont sub = TZozFont::Create();
  sub.FStyle.Include(TZozFontStyles::Subscript);
  EXPECT_FALSE(ReadFont("<font><vertAlign val=\"baseline\"/></font>", none, sub)
                   .FStyle.Contains(TZozFontStyles::Subscript));

  TZozFont big = TZozFont::Create();
  big.FSize20 = 10000;
  EXPECT_NE(WriteFont(big, true, TZozApplyFont::Null()).find("<sz val=\"409\" />"), std::string::npos);
  big.FSize20 = 0;
  EXPECT_NE(WriteFont(big, true, TZozApplyFont::Null()).find("<sz val=\"1\" />"), std::string::npos);
}

// A FONT record of an .xls may hold the family as the system's font
// structures do (family in the high four bits, pitch in the low ones); the
// font element takes 0 to 14 only.
TEST(XlsxFont, FamiliesOfOldFontRecordsAreWrittenInTheElementsRange) {
  const struct {
    uint8_t Family;
    const char* Written;
  } cases[] = {{0, nullptr}, {2, "2"}, {14, "14"}, {0x10, "1"}, {0x12, "1"}, {0x22, "2"}, {0x5F, "5"}, {0xEF, "14"},
               {0xF0, "0"}, {0xFF, "0"}};
  for (const auto& c : cases) {
    TZozFont font = TZozFont::Create();
    font.FFamily = c.Family;
    const std::string xml = WriteFont(font, true, TZozApplyFont::Null());
    if (c.Written == nullptr)
      EXPECT_EQ(xml.find("<family"), std::string::npos) << int(c.Family);
    else
      EXPECT_NE(xml.find("<family val=\"" + std::string(c.Written) + "\" />"), std::string::npos)
          << int(c.Family) << ": " << xml;
  }
}

TEST(XlsxFont, DifferentialFontsMarkAndWriteOnlyTheirMask) {
  TZozApplyFont mask = TZozApplyFont::Create();
  const TZozFont font =
      ReadFont("<font><b val=\"0\"/><vertAlign val=\"baseline\"/><color rgb=\"FF112233\"/><u val=\"none\"/></font>",
               mask);
  EXPECT_TRUE(mask.StyleEx.Contains(TZozFontStyles::Bold));
  EXPECT_TRUE(mask.StyleEx.Contains(TZozFontStyles::Subscript));
  EXPECT_TRUE(mask.StyleEx.Contains(TZozFontStyles::Superscript));
  EXPECT_FALSE(mask.StyleEx.Contains(TZozFontStyles::Italic));
  EXPECT_TRUE(mask.Color && mask.Underline);
  EXPECT_FALSE(mask.Size20 || mask.Name || mask.Family || mask.CharSet || mask.Scheme);
  EXPECT_EQ(WriteFont(font, true, mask),
            "<font><b val=\"0\" /><u val=\"none\" /><vertAlign val=\"baseline\" /><color rgb=\"FF112233\" /></font>");

  TZozApplyFont boldOnly = TZozApplyFont::Create();
  boldOnly.StyleEx.Include(TZozFontStyles::Bold);
  EXPECT_EQ(WriteFont(TZozFont::Create(), true, boldOnly), "<font><b val=\"0\" /></font>");
  TZozApplyFont forcedAll = TZozApplyFont::Create();
  forcedAll.Family = forcedAll.CharSet = forcedAll.Scheme = true;
  EXPECT_EQ(WriteFont(TZozFont::Create(), true, forcedAll),
            "<font><family val=\"0\" /><charset val=\"0\" /><scheme val=\"none\" /></font>");
}

TZozFillPattern ReadFill(const std::string& xml, bool dxf, TCondFmtApplyFill& apply) {
  Doc d(xml);
  return TXlsxFillReaderWriter::LoadFromXml(d.R(), dxf, apply);
}

std::string WriteFill(const TZozFillPattern& fill, bool dxf, const TCondFmtApplyFill& apply) {
  Fragment f;
  f.W().WriteStartElement(u"fill", false);
  TXlsxFillReaderWriter::SaveToXml(nullptr, f.W(), fill, dxf, apply, false);
  f.W().WriteEndElement();
  return f.Inner();
}

TEST(XlsxFill, PatternWordsBothWays) {
  for (int32_t p = int32_t(TZozPatternStyle::None); p <= int32_t(TZozPatternStyle::Gray8); ++p) {
    const auto style = TZozPatternStyle(p);
    EXPECT_EQ(TXlsxFillReaderWriter::GetPattern(TXlsxFillReaderWriter::GetStyleString(style)), style) << p;
  }
  EXPECT_EQ(TXlsxFillReaderWriter::GetPattern(u"Solid"), TZozPatternStyle::None);
  EXPECT_EQ(TXlsxFillReaderWriter::GetStyleString(TZozPatternStyle::Gradient), u"none");
}

TEST(XlsxFill, PatternFillsOfCellsAndOfDifferentialFormats) {
  TCondFmtApplyFill apply;
  TZozFillPattern fill = ReadFill(
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\"/><bgColor indexed=\"64\"/><x/>"
      "</patternFill></fill>",
      false, apply);
  EXPECT_EQ(fill.Pattern, TZozPatternStyle::Solid);
  EXPECT_EQ(Describe(fill.FgColor), "rgb:FF00FF00");
  EXPECT_EQ(fill.BgColor.Get_AutomaticFillType(), TAutomaticColor::DefaultForeground);
  EXPECT_EQ(apply, TCondFmtApplyFill::Create(true));
  EXPECT_EQ(WriteFill(fill, false, TCondFmtApplyFill::Create(true)),
            "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\" /><bgColor indexed=\"64\" />"
            "</patternFill></fill>");
  // A solid fill of the window's background, read as "auto" or by its index,
  // goes out by its index, as the spreadsheet program writes it: LibreOffice
  // draws an automatic pattern colour black.
  for (const char* fg : {"<fgColor auto=\"1\"/>", "<fgColor indexed=\"65\"/>"}) {
    fill = ReadFill(std::string("<fill><patternFill patternType=\"solid\">") + fg + "</patternFill></fill>", false,
                    apply);
    EXPECT_EQ(fill.FgColor.Get_AutomaticFillType(), TAutomaticColor::DefaultBackground) << fg;
    EXPECT_EQ(WriteFill(fill, false, TCondFmtApplyFill::Create(true)),
              "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"65\" /></patternFill></fill>")
        << fg;
  }

  // A differential fill without patternType is solid, and its pattern is not in the mask.
  fill = ReadFill("<fill><patternFill><bgColor rgb=\"FFFF0000\"/></patternFill></fill>", true, apply);
  EXPECT_EQ(fill.Pattern, TZozPatternStyle::Solid);
  EXPECT_EQ(apply, TCondFmtApplyFill::Create(false, false, true));
  EXPECT_EQ(WriteFill(fill, true, apply), "<fill><patternFill><bgColor rgb=\"FFFF0000\" /></patternFill></fill>");

  // A default cell fill with nothing to say writes no patternFill at all.
  EXPECT_EQ(WriteFill(TZozFillPattern::Create(), false, TCondFmtApplyFill{}), "<fill />");
}

TEST(XlsxFill, Gradients) {
  TCondFmtApplyFill apply;
  const std::string linear =
      "<fill><gradientFill degree=\"90\"><stop position=\"0\"><color theme=\"4\"/></stop>"
      "<stop position=\"1\"/><other/></gradientFill></fill>";
  TZozFillPattern fill = ReadFill(linear, false, apply);
  ASSERT_EQ(fill.Pattern, TZozPatternStyle::Gradient);
  EXPECT_TRUE(apply.FPattern);
  const auto& g = static_cast<const TExcelLinearGradient&>(*fill.Get_Gradient());
  EXPECT_EQ(g.Get_RotationAngle(), 90);
  ASSERT_EQ(g.Get_Stops().size(), 2u);
  EXPECT_EQ(Describe(g.Get_Stops()[0].Get_Color()), "theme:4:0.000000");
  EXPECT_EQ(Describe(g.Get_Stops()[1].Get_Color()), "rgb:00FFFFFF") << "a stop without colour";
  EXPECT_EQ(WriteFill(fill, false, apply),
            "<fill><gradientFill type=\"linear\" degree=\"90\"><stop position=\"0\"><color theme=\"4\" /></stop>"
            "<stop position=\"1\"><color rgb=\"FFFFFFFF\" /></stop></gradientFill></fill>")
      << "a colour without alpha is written opaque";
  EXPECT_EQ(WriteFill(fill, true, apply).find("type="), std::string::npos) << "dxf gradients have no type";

  fill = ReadFill(
      "<fill><gradientFill type=\"path\" left=\"0.25\" right=\"0.75\" top=\"0.5\" bottom=\"0.5\">"
      "<stop position=\"0.5\"><color rgb=\"FF000000\"/></stop></gradientFill></fill>",
      false, apply);
  ASSERT_EQ(fill.Pattern, TZozPatternStyle::Gradient);
  EXPECT_EQ(WriteFill(fill, false, apply),
            "<fill><gradientFill type=\"path\" top=\"0.5\" left=\"0.25\" bottom=\"0.5\" right=\"0.75\">"
            "<stop position=\"0.5\"><color rgb=\"FF000000\" /></stop></gradientFill></fill>");

  fill = ReadFill("<fill><gradientFill degree=\"90\"/></fill>", false, apply);
  EXPECT_EQ(fill.Pattern, TZozPatternStyle::None);
  EXPECT_TRUE(apply.FPattern);
  EXPECT_ANY_THROW(ReadFill("<fill><gradientFill><stop position=\"7\"/></gradientFill></fill>", false, apply))
      << "a stop outside 0..1 is refused";
}

TZozBorders ReadBorder(const std::string& xml, TZozApplyBorders& apply, TZozOutsideBorders* out = nullptr) {
  Doc d(xml);
  return TXlsxBorderReaderWriter::LoadFromXml(d.R(), apply, out);
}

std::string WriteBorder(const TZozBorders& b, const TZozApplyBorders& apply, const TZozOutsideBorders* out, bool dxf,
                        bool strict = false) {
  Fragment f;
  f.W().WriteStartElement(u"border", false);
  TXlsxBorderReaderWriter::SaveToXml(nullptr, f.W(), b, apply, out, dxf, false, strict);
  f.W().WriteEndElement();
  return f.Inner();
}

TEST(XlsxBorder, BorderWordsBothWays) {
  for (int32_t s = 0; s <= int32_t(TZozBorderStyle::Slanted_dash_dot); ++s) {
    const auto style = TZozBorderStyle(s);
    EXPECT_EQ(TXlsxBorderReaderWriter::GetBorderStyle(TXlsxBorderReaderWriter::GetBorderString(style)), style) << s;
  }
  EXPECT_EQ(TXlsxBorderReaderWriter::GetBorderStyle(u"wavy"), TZozBorderStyle::None);
}

TEST(XlsxBorder, CellBordersReadAndWritten) {
  TZozApplyBorders none;
  const TZozBorders b = ReadBorder(
      "<border diagonalUp=\"1\" diagonalDown=\"true\"><start style=\"thin\"><color rgb=\"FF123456\"/></start>"
      "<end style=\"mediumDashDot\"/><top style=\"bogus\"/><diagonal style=\"hair\"/><vertical style=\"thin\"/>"
      "<other/></border>",
      none);
  EXPECT_EQ(b.DiagonalStyle, TZozDiagonalBorder::Both);
  EXPECT_EQ(b.Left.FStyle, TZozBorderStyle::Thin);
  EXPECT_EQ(Describe(b.Left.FColor), "rgb:FF123456");
  EXPECT_EQ(b.Right.FStyle, TZozBorderStyle::Medium_dash_dot);
  EXPECT_TRUE(b.Right.FColor.IsAutomatic()) << "no color child";
  EXPECT_EQ(b.Top.FStyle, TZozBorderStyle::None);
  EXPECT_EQ(b.Diagonal.FStyle, TZozBorderStyle::Hair);
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(WriteBorder(b, none, nullptr, false),
            "<border diagonalDown=\"1\" diagonalUp=\"1\"><left style=\"thin\"><color rgb=\"FF123456\" /></left>"
            "<right style=\"mediumDashDot\" /><top /><bottom />"
            "<diagonal style=\"hair\" /></border>");
  // A side keeps the automatic colour it was read with, by its index as the
  // spreadsheet program writes it: the default foreground as 64.
  TZozBorders automatic = TZozBorders::Create();
  automatic.Left =
      TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromAutomatic(TAutomaticColor::DefaultForeground));
  automatic.Right =
      TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromAutomatic(TAutomaticColor::DefaultBackground));
  EXPECT_EQ(WriteBorder(automatic, none, nullptr, false),
            "<border><left style=\"thin\"><color indexed=\"64\" /></left><right style=\"thin\">"
            "<color indexed=\"65\" /></right><top /><bottom /><diagonal /></border>");
  const TZozBorders back = ReadBorder(WriteBorder(automatic, none, nullptr, false), none);
  EXPECT_EQ(back.Left.FColor.Get_AutomaticFillType(), TAutomaticColor::DefaultForeground);
  EXPECT_EQ(back.Right.FColor.Get_AutomaticFillType(), TAutomaticColor::DefaultBackground);
  EXPECT_EQ(WriteBorder(TZozBorders::Create(), none, nullptr, false),
            "<border><left /><right /><top /><bottom /><diagonal /></border>");
  EXPECT_EQ(WriteBorder(TZozBorders::Create(), none, nullptr, false, true),
            "<border><start /><end /><top /><bottom /><diagonal /></border>");
}

TEST(XlsxBorder, DifferentialBordersWithInsideLines) {
  TZozApplyBorders mask = TZozApplyBorders::Create();
  TZozOutsideBorders inside;
  const TZozBorders b = ReadBorder(
      "<border diagonalUp=\"0\"><left/><bottom style=\"double\"/><horizontal style=\"dashed\"/></border>", mask,
      &inside);
  EXPECT_TRUE(mask.Left && mask.Bottom && mask.DiagonalStyle);
  EXPECT_FALSE(mask.Right || mask.Top || mask.Diagonal);
  EXPECT_TRUE(inside.HasHorizontal);
  EXPECT_FALSE(inside.HasVertical);
  EXPECT_EQ(inside.Horizontal.FStyle, TZozBorderStyle::Dashed);
  EXPECT_EQ(WriteBorder(b, mask, &inside, true),
            "<border diagonalDown=\"0\" diagonalUp=\"0\"><left /><bottom style=\"double\" />"
            "<horizontal style=\"dashed\" /></border>");
}

TEST(XlsxBorder, OnlyABorderElementIsRead) {
  TZozApplyBorders none;
  EXPECT_ANY_THROW(ReadBorder("<fill/>", none));
}

} }  // namespace
}  // namespace dedodiv
