// Drawing text to and from cell rich strings: fonts resolved from run,
// paragraph and shape properties against the workbook's default font and
// theme; lines turned into paragraphs whose runs and end marks take the
// fonts that fall in them; and a round trip that keeps text and fonts.

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/workbook_text_services.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using S = TZozFontStyles;

TDrawingTextProperties Props(void (*set)(TDrawingTextProperties&)) {
  TDrawingTextProperties p;
  set(p);
  return p;
}

TDrawingTextProperties BoldProps() {
  return Props([](TDrawingTextProperties& p) { p.Attributes.Bold = true; });
}

TDrawingTextParagraph Para(std::vector<TDrawingTextRun> runs,
                           const TDrawingTextProperties& defaults = TDrawingTextProperties(),
                           const TDrawingTextProperties& end = TDrawingTextProperties()) {
  TDrawingParagraphProperties pp = TDrawingParagraphProperties::GetEmpty();
  if (!defaults.Get_IsEmpty()) pp = pp.WithDefaultTextRunProperties(defaults);
  return TDrawingTextParagraph::Create(runs, pp, end);
}

TDrawingRichString Text(std::vector<TDrawingTextParagraph> paragraphs) {
  return TDrawingRichString::Create(paragraphs);
}

TZozFont Font(const UString& name, int32_t size20, uint8_t r, uint8_t g, uint8_t b, TZozFontStyleSet style = {},
              TZozUnderline underline = TZozUnderline::None, uint8_t family = 0, uint8_t charSet = 0,
              TFontScheme scheme = TFontScheme::None) {
  return TZozFont::Create(name, size20, TExcelColor::FromArgb(r, g, b, 0.0), style, underline, family, charSet, scheme);
}

class DrawingTextToCell : public ::testing::Test {
 protected:
  void SetUp() override {
    xls.NewFile(1);
    base = xls.GetFont(0);
  }
  // The default font with the changes made by set.
  TZozFont Base(void (*set)(TZozFont&)) const {
    TZozFont f = base;
    set(f);
    return f;
  }
  DAziZada xls;
  TZozFont base;
};

TEST_F(DrawingTextToCell, ParagraphsJoinAndRunsFollowFontChanges) {
  const TDrawingRichString text = Text({Para({TDrawingTextRun::Create(u"ab", {})}),
                                        Para({TDrawingTextRun::Create(u"c", BoldProps()),
                                              TDrawingTextRun::Create(u"d", BoldProps())})});
  const TRichString r = text.ToRichString(&xls, nullptr);
  EXPECT_EQ(r.Get_Value(), u"ab\ncd");
  ASSERT_EQ(r.Get_RTFRunCount(), 1);  // one run for both bold pieces
  EXPECT_EQ(r.RTFRun(0).FirstChar, 3);
  EXPECT_EQ(r.RTFRun(0).Font, Base([](TZozFont& f) { f.FStyle.Include(S::Bold); }));

  // An empty paragraph with end properties puts them where it stands.
  const TDrawingRichString withEnd = Text({Para({TDrawingTextRun::Create(u"a", {})}), Para({}, {}, BoldProps())});
  const TRichString e = withEnd.ToRichString(&xls, nullptr);
  EXPECT_EQ(e.Get_Value(), u"a\n");
  ASSERT_EQ(e.Get_RTFRunCount(), 1);
  EXPECT_EQ(e.RTFRun(0).FirstChar, 2);
  EXPECT_TRUE(e.RTFRun(0).Font.FStyle.Contains(S::Bold));

  // Without a workbook every run is 8-point black Tahoma.
  const TRichString plain = withEnd.ToRichString(nullptr, nullptr);
  ASSERT_EQ(plain.Get_RTFRunCount(), 1);
  EXPECT_EQ(plain.RTFRun(0).Font, Font(u"Tahoma", 160, 0, 0, 0));
}

TEST_F(DrawingTextToCell, RunPropertiesChangeTheFont) {
  struct Case {
    const char* what;
    TDrawingTextProperties defaults, run;
    TZozFont expected;
  };
  const Case cases[] = {
      {"size in hundredths of a point", {}, Props([](TDrawingTextProperties& p) { p.Attributes.Size = 1100; }),
       Base([](TZozFont& f) { f.FSize20 = 220; })},
      {"size 0 leaves the size", {}, Props([](TDrawingTextProperties& p) { p.Attributes.Size = 0; }), base},
      {"italic, strike, double underline", {},
       Props([](TDrawingTextProperties& p) {
         p.Attributes.Italic = true;
         p.Attributes.Strike = TDrawingTextStrike::Double;
         p.Attributes.Underline = TDrawingUnderlineStyle::Double;
       }),
       Base([](TZozFont& f) {
         f.FStyle.Include(S::Italic).Include(S::StrikeOut);
         f.FUnderline = TZozUnderline::Double;
       })},
      {"wavy underline is single", {},
       Props([](TDrawingTextProperties& p) { p.Attributes.Underline = TDrawingUnderlineStyle::Wavy; }),
       Base([](TZozFont& f) { f.FUnderline = TZozUnderline::Single; })},
      {"run clears the paragraph's bold", BoldProps(),
       Props([](TDrawingTextProperties& p) { p.Attributes.Bold = false; }), base},
      {"baseline 0.04 clears super and sub", Props([](TDrawingTextProperties& p) { p.Attributes.Baseline = 0.3; }),
       Props([](TDrawingTextProperties& p) { p.Attributes.Baseline = 0.04; }), base},
      {"subscript run in a superscript paragraph",
       Props([](TDrawingTextProperties& p) { p.Attributes.Baseline = 0.3; }),
       Props([](TDrawingTextProperties& p) { p.Attributes.Baseline = -0.25; }),
       Base([](TZozFont& f) { f.FStyle.Include(S::Subscript); })},
      {"solid fill colours the text", {},
       Props([](TDrawingTextProperties& p) { p.Fill = TSolidFill_Create(TDrawingColor::FromRgb(0x12, 0x34, 0x56)); }),
       Base([](TZozFont& f) { f.FColor = TExcelColor::FromArgb(0x12, 0x34, 0x56, 0.0); })},
      {"latin face with family and character set", {},
       Props([](TDrawingTextProperties& p) {
         p.Latin = TThemeTextFont::Create(u"Arial", u"", TPitchFamily::VARIABLE_PITCH__SWISS_FONT_FAMILY,
                                          TFontCharSet::Greek);
       }),
       Base([](TZozFont& f) {
         f.FName = u"Arial";
         f.FFamily = 2;
         f.FCharSet = 161;
         f.FScheme = TFontScheme::None;
       })},
      {"latin wins over symbol", {},
       Props([](TDrawingTextProperties& p) {
         p.Symbol = TThemeTextFont::Create(u"Wingdings", u"", TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY,
                                           TFontCharSet::Symbol);
         p.Latin = TThemeTextFont::Create(u"Courier New", u"", TPitchFamily::FIXED_PITCH__MODERN_FONT_FAMILY,
                                          TFontCharSet::Ansi);
       }),
       Base([](TZozFont& f) {
         f.FName = u"Courier New";
         f.FFamily = 3;
         f.FCharSet = 0;
         f.FScheme = TFontScheme::None;
       })},
      {"theme reference resolved through the workbook", {},
       Props([](TDrawingTextProperties& p) {
         p.Latin = TThemeTextFont::Create(u"+mj-lt", u"", TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY,
                                          TFontCharSet::Default);
       }),
       Base([](TZozFont& f) {
         f.FName = u"Cambria";
         f.FFamily = 0;
         f.FCharSet = 1;
         f.FScheme = TFontScheme::Major;
       })},
      // The default theme's East Asian face is blank: the font keeps its name.
      {"blank East Asian reference", {},
       Props([](TDrawingTextProperties& p) {
         p.EastAsian = TThemeTextFont::Create(u"+mn-ea", u"", TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY,
                                              TFontCharSet::Default);
       }),
       base},
  };
  for (const Case& c : cases) {
    const TDrawingRichString text = Text({Para({TDrawingTextRun::Create(u"x", c.run)}, c.defaults)});
    const TRichString r = text.ToRichString(&xls, nullptr);
    ASSERT_EQ(r.Get_RTFRunCount(), c.run.Get_IsEmpty() ? 0 : 1) << c.what;
    if (r.Get_RTFRunCount() == 1) {
      EXPECT_EQ(r.RTFRun(0).Font, c.expected) << c.what;
      // Without a workbook nothing of it matters.
      EXPECT_EQ(text.ToRichString(nullptr, nullptr).RTFRun(0).Font, Font(u"Tahoma", 160, 0, 0, 0)) << c.what;
    }
  }
}

TEST_F(DrawingTextToCell, CapitalsFollowTheRunThenTheParagraph) {
  TDedoDivFormatSettings::SetThreadFormat(TDedoDivFormatSettings::CreateForLocale(u"en-US"));
  const auto caps = [](TDrawingTextCapitalization c) {
    TDrawingTextProperties p;
    p.Attributes.Capitalization = c;
    return p;
  };
  struct Case {
    TDrawingTextProperties defaults, run;
    const char16_t* text;
  } cases[] = {
      {{}, caps(TDrawingTextCapitalization::All), u"ABC"},
      {{}, caps(TDrawingTextCapitalization::Small), u"abc"},
      {caps(TDrawingTextCapitalization::All), {}, u"ABC"},
      {caps(TDrawingTextCapitalization::All), caps(TDrawingTextCapitalization::None), u"abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        Text({Para({TDrawingTextRun::Create(u"abc", c.run)}, c.defaults)}).ToRichString(&xls, nullptr).Get_Value(),
        c.text);

  // Field runs read their text from the function, in capitals as the run says.
  const TDrawingRichString fields = Text({Para({TDrawingTextRun::CreateField(u"page", u"{1}", u"1", {}),
                                                TDrawingTextRun::Create(u"/", {}),
                                                TDrawingTextRun::CreateField(u"title", u"{2}", u"old",
                                                                             caps(TDrawingTextCapitalization::All))})});
  const TDrawingFieldText fieldText = [](const UString& name) {
    return TRichString(name == u"page" ? UString(u"7") : UString(u"report"));
  };
  EXPECT_EQ(fields.ToRichString(&xls, nullptr, TZozFont::Null(), fieldText).Get_Value(), u"7/REPORT");
  EXPECT_EQ(fields.ToRichString(&xls, nullptr).Get_Value(), u"1/OLD");
  TDedoDivFormatSettings::SetThreadFormat(nullptr);
}

TEST_F(DrawingTextToCell, ShapeFontAndDefaultFont) {
  const std::shared_ptr<TShapeFont> major = TShapeFont::Create(TFontScheme::Major, TDrawingColor::FromRgb(10, 20, 30));
  const TDrawingRichString text = Text({Para({TDrawingTextRun::Create(u"a", {})})});
  // A shape font makes every run count, with the theme's face and colour.
  const TRichString r = text.ToRichString(&xls, major.get());
  ASSERT_EQ(r.Get_RTFRunCount(), 1);
  EXPECT_EQ(r.RTFRun(0).Font, Base([](TZozFont& f) {
              f.FName = u"Cambria";
              f.FColor = TExcelColor::FromArgb(10, 20, 30, 0.0);
            }));
  // A scheme the theme has no font for changes nothing.
  const std::shared_ptr<TShapeFont> none = TShapeFont::Create(TFontScheme::None, TDrawingColor::FromRgb(10, 20, 30));
  EXPECT_EQ(text.ToRichString(&xls, none.get()).RTFRun(0).Font, base);
  // A default font replaces the workbook's.
  const TZozFont chart = Font(u"Verdana", 180, 1, 2, 3);
  EXPECT_EQ(text.ToRichString(&xls, none.get(), chart).RTFRun(0).Font, chart);

  // The first run: nothing to say about fonts without properties.
  EXPECT_EQ(TDrawingRichString::Null().FirstRun(&xls, nullptr, chart).FirstChar, -1);
  EXPECT_EQ(text.FirstRun(&xls, nullptr, chart).FirstChar, -1);
  EXPECT_FALSE(text.FirstRun(&xls, nullptr, chart).Font.HasValue());
  const TRTFRun first = Text({Para({TDrawingTextRun::Create(u"a", BoldProps())})}).FirstRun(&xls, nullptr, chart);
  EXPECT_EQ(first.FirstChar, 0);
  EXPECT_EQ(first.Font, TZozFont::Create(u"Verdana", 180, chart.FColor, {S::Bold}, TZozUnderline::None, 0, 0,
                                         TFontScheme::None));
  // Paragraph defaults alone are enough.
  const TRTFRun fromDefaults =
      Text({Para({TDrawingTextRun::Create(u"a", {})}, BoldProps())}).FirstRun(&xls, nullptr, TZozFont::Null());
  EXPECT_EQ(fromDefaults.Font, Base([](TZozFont& f) { f.FStyle.Include(S::Bold); }));
}

TEST(ThemeTextFont, ReferencesResolveThroughTheWorkbookTheme) {
  DAziZada xls;
  xls.NewFile(1);
  const struct {
    const char16_t* face;
    const char16_t* name;
  } cases[] = {
      {u"+mj-lt", u"Cambria"}, {u"+mn-lt", u"Calibri"}, {u"+mn-ea", u""},      {u"+mj-", u"+mj-"},
      {u"+mj-xx", u"+mj-xx"},  {u"+MJ-lt", u"+MJ-lt"},  {u"Arial", u"Arial"}, {u"", u""},
  };
  for (const auto& c : cases) {
    const TThemeTextFont f =
        TThemeTextFont::Create(c.face, u"", TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY, TFontCharSet::Default);
    EXPECT_EQ(f.TypefaceName(&xls), c.name);
    EXPECT_EQ(f.TypefaceName(nullptr), c.face);  // no workbook: unchanged
  }
  EXPECT_EQ(TThemeTextFont::Create(u"+mn-cs", u"", {}, {}).Get_Scheme(), TFontScheme::Minor);
  EXPECT_EQ(TThemeTextFont::Create(u"+mj-cs", u"", {}, {}).Get_Scheme(), TFontScheme::Major);
  EXPECT_EQ(TThemeTextFont::Create(u"+Mn-cs", u"", {}, {}).Get_Scheme(), TFontScheme::None);
}

// --- From cell rich strings ---

class DrawingTextFromCell : public DrawingTextToCell {};

TEST_F(DrawingTextFromCell, LinesBecomeParagraphsWithTheirFonts) {
  const TZozFont a = Font(u"Arial", 200, 255, 0, 0, {S::Bold});
  const TZozFont b = Font(u"Verdana", 240, 0, 0, 255, {S::Italic});
  const TRTFRun runs[] = {TRTFRun::Create(0, a), TRTFRun::Create(2, b)};
  const TDrawingRichString d = TDrawingRichString::FromRichString(TRichString(u"ab\ncd", runs), &xls,
                                                                  TDrawingAlignment::Left);
  ASSERT_EQ(d.Get_ParagraphCount(), 2);
  const TDrawingTextParagraph& p0 = d.Paragraph(0);
  const TDrawingTextParagraph& p1 = d.Paragraph(1);
  ASSERT_EQ(p0.Get_TextRunCount(), 1);
  EXPECT_EQ(p0.TextRun(0).Text, u"ab");
  EXPECT_EQ(p0.TextRun(0).TextProperties.Latin.Value().FTypeface, u"Arial");
  EXPECT_EQ(p0.TextRun(0).TextProperties.Attributes.Bold.Value(), true);
  // The font that starts at the line feed marks the paragraph's end.
  EXPECT_EQ(p0.Get_EndParagraphProperties().Latin.Value().FTypeface, u"Verdana");
  ASSERT_EQ(p1.Get_TextRunCount(), 1);
  EXPECT_EQ(p1.TextRun(0).Text, u"cd");
  EXPECT_EQ(p1.TextRun(0).TextProperties.Attributes.Size.Value(), 1200);
  EXPECT_TRUE(p1.Get_EndParagraphProperties().Get_IsEmpty());
  EXPECT_EQ(p0.Get_Properties().Algn.Value(), TDrawingAlignment::Left);

  // Without splitting, one paragraph keeps the line feed.
  const TDrawingRichString one = TDrawingRichString::FromRichString(TRichString(u"ab\ncd", runs), &xls,
                                                                    TDrawingRichString::Null(),
                                                                    TDrawingAlignment::Left, false);
  ASSERT_EQ(one.Get_ParagraphCount(), 1);
  EXPECT_EQ(one.Get_Value(), u"ab\ncd");
  ASSERT_EQ(one.Paragraph(0).Get_TextRunCount(), 2);
  EXPECT_EQ(one.Paragraph(0).TextRun(1).Text, u"\ncd");
}

TEST_F(DrawingTextFromCell, EmptyLinesAndUnorderedRuns) {
  // A text that ends with a line feed gets a last paragraph of one empty run.
  const TDrawingRichString d = TDrawingRichString::FromRichString(TRichString(u"ab\n"), &xls, TDrawingAlignment::Right);
  ASSERT_EQ(d.Get_ParagraphCount(), 2);
  ASSERT_EQ(d.Paragraph(1).Get_TextRunCount(), 1);
  EXPECT_EQ(d.Paragraph(1).TextRun(0).Text, u"");
  EXPECT_TRUE(d.Paragraph(1).TextRun(0).TextProperties.Get_IsEmpty());
  // Alignment from the argument, every other paragraph property empty.
  EXPECT_EQ(d.Paragraph(0).Get_Properties(), TDrawingParagraphProperties::FromAlign(TDrawingAlignment::Right));
  EXPECT_EQ(d.Get_Value(), u"ab\n");

  const TDrawingRichString empty = TDrawingRichString::FromRichString(TRichString(u""), &xls, TDrawingAlignment::Left);
  ASSERT_EQ(empty.Get_ParagraphCount(), 1);
  EXPECT_EQ(empty.Paragraph(0).Get_TextRunCount(), 1);

  // Runs out of order, before the text or past its end: every character
  // once, in the font that is in force for it.
  const TZozFont a = Font(u"A", 200, 1, 0, 0), b = Font(u"B", 200, 2, 0, 0), c = Font(u"C", 200, 3, 0, 0);
  const auto pieces = [&](const TDrawingRichString& d) {
    std::vector<std::pair<UString, UString>> result;
    for (const TDrawingTextParagraph& p : d.Get_Paragraphs())
      for (const TDrawingTextRun& r : p.Get_Runs())
        result.emplace_back(r.Text,
                            r.TextProperties.Latin.HasValue() ? r.TextProperties.Latin.Value().FTypeface : u"");
    return result;
  };
  using Pieces = std::vector<std::pair<UString, UString>>;
  const TRTFRun unordered[] = {TRTFRun::Create(0, a), TRTFRun::Create(4, b), TRTFRun::Create(2, c),
                               TRTFRun::Create(40, b)};
  const TDrawingRichString u =
      TDrawingRichString::FromRichString(TRichString(u"abcdef", unordered), &xls, TDrawingAlignment::Left);
  EXPECT_EQ(u.Get_Value(), u"abcdef");
  EXPECT_EQ(pieces(u), (Pieces{{u"ab", u"A"}, {u"cd", u"C"}, {u"ef", u"B"}}));
  const TRTFRun before[] = {TRTFRun::Create(-3, c)};
  EXPECT_EQ(pieces(TDrawingRichString::FromRichString(TRichString(u"ab", before), &xls, TDrawingAlignment::Left)),
            (Pieces{{u"ab", u"C"}}));

  // A font that starts inside one line and goes on into the next gives the
  // next line its first piece.
  const TRTFRun crossing[] = {TRTFRun::Create(0, a), TRTFRun::Create(1, b), TRTFRun::Create(5, c)};
  const TDrawingRichString x =
      TDrawingRichString::FromRichString(TRichString(u"abc\ndef", crossing), &xls, TDrawingAlignment::Left);
  EXPECT_EQ(x.Get_Value(), u"abc\ndef");
  EXPECT_EQ(pieces(x), (Pieces{{u"a", u"A"}, {u"bc", u"B"}, {u"d", u"B"}, {u"ef", u"C"}}));
}

TEST_F(DrawingTextFromCell, NewTextTakesTheFormattingOfTheOld) {
  TDrawingTextProperties styled;
  styled.Attributes.Lang = u"de-DE";
  styled.Attributes.Kern = 1200;
  styled.HyperlinkClick = TDrawingHyperlink::Create(u"#Sheet1!A1", u"", u"", u"", u"", false, true, false);
  styled.Highlight = TDrawingColor::FromRgb(255, 255, 0);
  TDrawingParagraphProperties centred = TDrawingParagraphProperties::FromAlign(TDrawingAlignment::Center);
  centred.Lvl = 2;
  const TDrawingTextRun field = TDrawingTextRun::CreateField(u"slidenum", u"{A}", u"old", styled);
  const TDrawingRichString old = TDrawingRichString::Create(
      std::vector<TDrawingTextParagraph>{TDrawingTextParagraph::Create(std::vector<TDrawingTextRun>{field}, centred,
                                                                       BoldProps())});

  const TZozFont red = Font(u"Arial", 220, 255, 0, 0);
  const TRTFRun runs[] = {TRTFRun::Create(1, red)};
  const TDrawingRichString d = old.ReplaceText(TRichString(u"one\ntwo", runs), &xls);
  ASSERT_EQ(d.Get_ParagraphCount(), 2);
  for (const TDrawingTextParagraph& p : d.Get_Paragraphs()) {
    EXPECT_EQ(p.Get_Properties(), centred);
    EXPECT_EQ(p.Get_EndParagraphProperties(), BoldProps());
    // The first run of every line is the old field.
    EXPECT_EQ(p.TextRun(0).FieldName, u"slidenum");
    EXPECT_EQ(p.TextRun(0).FieldId, u"{A}");
  }
  const TDrawingTextParagraph& p0 = d.Paragraph(0);
  ASSERT_EQ(p0.Get_TextRunCount(), 2);
  EXPECT_EQ(p0.TextRun(0).Text, u"o");
  EXPECT_EQ(p0.TextRun(0).TextProperties, styled);  // no font: the old properties whole
  EXPECT_EQ(p0.TextRun(1).Text, u"ne");
  EXPECT_FALSE(p0.TextRun(1).Get_IsFieldName());
  const TDrawingTextProperties& fromFont = p0.TextRun(1).TextProperties;
  // From a font: what the cell font says, and of the rest only what a font
  // cannot say (hyperlinks, highlight ...); language and kerning go.
  EXPECT_EQ(fromFont.HyperlinkClick, styled.HyperlinkClick);
  EXPECT_EQ(fromFont.Highlight, styled.Highlight);
  EXPECT_EQ(fromFont.Attributes.Lang, u"");
  EXPECT_TRUE(fromFont.Attributes.Kern.IsNull());
  EXPECT_EQ(fromFont.Attributes.Size.Value(), 1100);
  EXPECT_EQ(d.Paragraph(1).Get_Text(), u"two");
}

// A cell rich string through drawing text and back keeps its text and fonts.
TEST_F(DrawingTextFromCell, RoundTripKeepsTextAndFonts) {
  const TZozFont fonts[] = {
      Font(u"Arial", 200, 0, 0, 0),
      Font(u"Arial", 200, 0xC0, 0x10, 0x20, {S::Bold, S::Italic}),
      Font(u"Times New Roman", 280, 0, 0x80, 0, {S::StrikeOut}, TZozUnderline::Double, 1, 0),
      Font(u"Courier New", 180, 0, 0, 0xFF, {S::Superscript}, TZozUnderline::Single, 3, 0),
      Font(u"Arial", 160, 0x33, 0x33, 0x33, {S::Subscript}, TZozUnderline::None, 2, 204),
      Font(u"Calibri", 220, 0x10, 0x20, 0x30, {}, TZozUnderline::None, 2, 0, TFontScheme::Minor),
      Font(u"Cambria", 300, 0x10, 0x20, 0x30, {S::Bold}, TZozUnderline::None, 1, 0, TFontScheme::Major),
  };
  const UString text = u"Score: 7/10\nWell argued, but see\n\nthe second point.";
  const TRTFRun runs[] = {TRTFRun::Create(0, fonts[0]),  TRTFRun::Create(7, fonts[1]),  TRTFRun::Create(13, fonts[2]),
                          TRTFRun::Create(17, fonts[3]), TRTFRun::Create(25, fonts[4]), TRTFRun::Create(34, fonts[5]),
                          TRTFRun::Create(41, fonts[6])};
  const TRichString source(text, runs);
  const TDrawingRichString drawing = TDrawingRichString::FromRichString(source, &xls, TDrawingAlignment::Left);
  EXPECT_EQ(drawing.Get_ParagraphCount(), 4);
  const TRichString back = drawing.ToRichString(&xls, nullptr);
  EXPECT_EQ(back.Get_Value(), text);
  ASSERT_EQ(back.Get_RTFRunCount(), source.Get_RTFRunCount());
  for (int32_t i = 0; i < back.Get_RTFRunCount(); ++i) {
    EXPECT_EQ(back.RTFRun(i).FirstChar, source.RTFRun(i).FirstChar) << i;
    EXPECT_EQ(back.RTFRun(i).Font, source.RTFRun(i).Font) << i;
  }
  // Back again gives the same drawing text.
  EXPECT_EQ(TDrawingRichString::FromRichString(back, &xls, TDrawingAlignment::Left), drawing);

  // Superscript and subscript travel as baselines.
  const TDrawingTextParagraph& p1 = drawing.Paragraph(1);
  double super = 0, sub = 0;
  for (const TDrawingTextRun& r : p1.Get_Runs()) {
    if (r.Text.starts_with(u"argued")) super = r.TextProperties.Attributes.Baseline.Value();
    if (r.Text.starts_with(u"but see")) sub = r.TextProperties.Attributes.Baseline.Value();
  }
  EXPECT_EQ(super, 0.3);
  EXPECT_EQ(sub, -0.25);
}

} }  // namespace
}  // namespace dedodiv
