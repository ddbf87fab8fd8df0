// Rich text from HTML (tags to font runs) and back to HTML.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/values/html_tag_creator.h"
#include "spreadsheet/values/fake_font_workbook.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A text for failure messages.
std::string Printable(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) out += *p < 0x80 ? char(*p) : '?';
  return out;
}

TZozFormat Cell(int32_t size20 = 220) {
  TZozFormat f;
  f.Font = TZozFont::Create();
  f.Font.FName = u"Calibri";
  f.Font.FSize20 = size20;
  return f;
}

TRichString Read(const char16_t* html, int32_t size20 = 220, bool isVml = false) {
  TRichString r;
  r.SetFromHtml(html, Cell(size20), nullptr, isVml);
  return r;
}

TEST(RichStringFromHtml, RunsMarkChanges) {
  const TRichString r = Read(u"Hello <b>World</b>");
  EXPECT_EQ(r.Value(), u"Hello World");
  ASSERT_EQ(r.RTFRunCount(), 1);
  EXPECT_EQ(r.RTFRun(0).FirstChar, 6);
  EXPECT_TRUE(r.RTFRun(0).Font.FStyle.Contains(TZozFontStyles::Bold));

  const TRichString s = Read(u"<i>a</i><u>b</u><s>c</s><sub>d</sub><sup>e</sup><strong>f</strong>");
  ASSERT_EQ(s.RTFRunCount(), 6);
  EXPECT_TRUE(s.RTFRun(0).Font.FStyle.Contains(TZozFontStyles::Italic));
  EXPECT_EQ(s.RTFRun(1).Font.FUnderline, TZozUnderline::Single);
  EXPECT_FALSE(s.RTFRun(1).Font.FStyle.Contains(TZozFontStyles::Italic));
  EXPECT_TRUE(s.RTFRun(2).Font.FStyle.Contains(TZozFontStyles::StrikeOut));
  EXPECT_TRUE(s.RTFRun(3).Font.FStyle.Contains(TZozFontStyles::Subscript));
  EXPECT_TRUE(s.RTFRun(4).Font.FStyle.Contains(TZozFontStyles::Superscript));
  EXPECT_TRUE(s.RTFRun(5).Font.FStyle.Contains(TZozFontStyles::Bold));

  EXPECT_EQ(Read(u"x</font></b>y").RTFRunCount(), 0);
}

TEST(RichStringFromHtml, FontSizes) {
  struct Case {
    const char16_t* html;
    int32_t cellSize20;
    bool isVml;
    int32_t size20;
  } cases[] = {
      {u"<font size=5>x</font>y", 220, false, 360},
      {u"<font size=\"+1\">x</font>y", 220, false, 280},
      {u"<font size='0'>x</font>y", 220, false, 160},
      {u"<font size=9>x</font>y", 220, false, 680},
      {u"<font point-size=13.5>x</font>y", 220, false, 270},
      {u"<font size=160>x</font>y", 220, true, 160},
      {u"<big>x</big>y", 220, false, 280},
      {u"<small>x</small>y", 220, false, 180},
      {u"<h1>x</h1>y", 220, false, 480},
      {u"<h6>x</h6>y", 220, false, 150},
      {u"<font style='font-size:150%'>x</font>y", 200, false, 300},
      {u"<font style='font-size:16px'>x</font>y", 220, false, 240},
      {u"<font style='font-size:2em'>x</font>y", 200, false, 400},
      {u"<font style='font-size:1in'>x</font>y", 220, false, 1440},
      {u"<font style='font-size:x-large'>x</font>y", 220, false, 360},
      {u"<font style='font-size:larger'>x</font>y", 200, false, 240},
      // Sizes stay within what a workbook can store.
      {u"<font style='font-size:99999pt'>x</font>y", 220, false, 8180},
      {u"<font style='font-size:-5pt'>x</font>y", 220, false, 20},
      {u"<font point-size=1e300>x</font>y", 220, false, 8180},
  };
  for (const Case& c : cases) {
    const TRichString r = Read(c.html, c.cellSize20, c.isVml);
    ASSERT_EQ(r.RTFRunCount(), 2) << r.Value().size();
    EXPECT_EQ(r.RTFRun(0).Font.FSize20, c.size20);
    EXPECT_EQ(r.RTFRun(1).Font.FSize20, c.cellSize20);  // the closing tag restores the cell's size
  }
}

TEST(RichStringFromHtml, FaceColourAndStyle) {
  const TRichString tt = Read(u"<tt>x</tt>");
  ASSERT_EQ(tt.RTFRunCount(), 1);
  EXPECT_EQ(tt.RTFRun(0).Font.FName, u"Courier New");

  // The name keeps its case: a workbook tells fonts apart by it.
  const TRichString face = Read(u"<font face=\"Times New Roman, serif\">x</font>");
  EXPECT_EQ(face.RTFRun(0).Font.FName, u"Times New Roman");

  const TRichString css = Read(u"<font style=\"font-size:12pt; font-weight:700; color:#ff0000\">x</font>");
  ASSERT_EQ(css.RTFRunCount(), 1);
  EXPECT_EQ(css.RTFRun(0).Font.FSize20, 240);
  EXPECT_TRUE(css.RTFRun(0).Font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_EQ(css.RTFRun(0).Font.FColor, TExcelColor::FromArgb(255, 0, 0, 0));

  const TRichString named = Read(u"<font color=red style='font-style:oblique 10deg'>x</font>");
  EXPECT_EQ(named.RTFRun(0).Font.FColor, TExcelColor::FromArgb(255, 0, 0, 0));
  EXPECT_TRUE(named.RTFRun(0).Font.FStyle.Contains(TZozFontStyles::Italic));

  // An empty size ends the reading of the tag: the colour after it is not applied.
  const TRichString stop = Read(u"<font size='' color='red'>x</font>");
  EXPECT_EQ(stop.RTFRunCount(), 0);
  // A palette index without a workbook, or outside the palette, changes nothing.
  EXPECT_EQ(Read(u"<font color=0>x</font>").RTFRunCount(), 0);
  EXPECT_EQ(Read(u"<font color='-3'>x</font>").RTFRunCount(), 0);
}

// The CSS of style attributes on span and div, as other programs write
// it: each property read over the cell's font, which the closing tag
// brings back.
TEST(RichStringFromHtml, StyleAttributesOfSpansSetTheFont) {
  const TZozFont cell = Cell().Font;
  auto with = [&](auto change) {
    TZozFont f = cell;
    change(f);
    return f;
  };
  auto style = [&](TZozFontStyles s) { return with([s](TZozFont& f) { f.FStyle.Include(s); }); };
  struct Case {
    const char16_t* Html;
    TZozFont Font;
  } cases[] = {
      {u"<span style='font-weight:bold'>x</span>y", style(TZozFontStyles::Bold)},
      {u"<SPAN STYLE=\"font-weight: 700\">x</SPAN>y", style(TZozFontStyles::Bold)},
      {u"<div style='font-style:italic'>x</div>y", style(TZozFontStyles::Italic)},
      {u"<span style='color:rgb(255, 0, 0)'>x</span>y", with([](TZozFont& f) { f.FColor = TExcelColor::FromArgb(255, 0, 0, 0); })},
      {u"<span style='color:#00F'>x</span>y", with([](TZozFont& f) { f.FColor = TExcelColor::FromArgb(0, 0, 255, 0); })},
      {u"<span style='font-size:14.5pt'>x</span>y", with([](TZozFont& f) { f.FSize20 = 290; })},
      {u"<span style=\"font-family:'Times New Roman', serif\">x</span>y", with([](TZozFont& f) {
         f.FName = u"Times New Roman";
         f.FScheme = TFontScheme::None;
       })},
      {u"<span style='text-decoration:underline'>x</span>y",
       with([](TZozFont& f) { f.FUnderline = TZozUnderline::Single; })},
      {u"<span style='text-decoration:underline line-through;text-decoration-style:double'>x</span>y", with([](TZozFont& f) {
         f.FUnderline = TZozUnderline::Double;
         f.FStyle.Include(TZozFontStyles::StrikeOut);
       })},
      {u"<span style='vertical-align:super'>x</span>y", style(TZozFontStyles::Superscript)},
      {u"<span style='vertical-align:sub'>x</span>y", style(TZozFontStyles::Subscript)},
      // Nested spans restore the font of the one around them.
      {u"<span style='font-weight:bold'>x<span style='font-style:italic'></span></span>y",
       style(TZozFontStyles::Bold)},
  };
  for (const Case& c : cases) {
    const TRichString r = Read(c.Html);
    ASSERT_EQ(r.RTFRunCount(), 2) << Printable(c.Html);
    EXPECT_EQ(r.RTFRun(0).Font, c.Font) << Printable(c.Html);
    EXPECT_EQ(r.RTFRun(1).Font, cell);
  }
  // Declarations that are no font, or values not understood, change nothing.
  EXPECT_EQ(Read(u"<span style='margin:0;color:nocolor;text-decoration:blink;vertical-align:top'>x</span>y").RTFRunCount(), 0);
  // "none" takes the decorations of the cell's font away.
  TZozFormat underlined = Cell();
  underlined.Font.FUnderline = TZozUnderline::Single;
  TRichString plain;
  plain.SetFromHtml(u"<span style='text-decoration:none'>x</span>y", underlined, nullptr);
  ASSERT_EQ(plain.RTFRunCount(), 2);
  EXPECT_EQ(plain.RTFRun(0).Font.FUnderline, TZozUnderline::None);
}

// What the writer writes in either style reads back as the same runs.
// The rules of a style sheet in the fragment: its text shows nowhere, and
// the rules whose selector is an element, a class or both set the font of
// the tags that restore it when they close, in the order element, class,
// both, under the tag's own style attribute.
TEST(RichStringFromHtml, StyleSheetRulesSetTheFontOfTheTagsTheyMatch) {
  const TZozFont cell = Cell().Font;
  auto with = [&](auto change) {
    TZozFont f = cell;
    change(f);
    return f;
  };
  const TZozFont bold = with([](TZozFont& f) { f.FStyle.Include(TZozFontStyles::Bold); });
  const TZozFont red = with([](TZozFont& f) { f.FColor = TExcelColor::FromArgb(255, 0, 0, 0); });
  const TZozFont boldRed = with([](TZozFont& f) {
    f.FStyle.Include(TZozFontStyles::Bold);
    f.FColor = TExcelColor::FromArgb(255, 0, 0, 0);
  });
  const TZozFont blue = with([](TZozFont& f) { f.FColor = TExcelColor::FromArgb(0, 0, 255, 0); });
  struct Case {
    const char16_t* Html;
    std::vector<TZozFont> Fonts;  // of "x", then of "y"
  } cases[] = {
      {u"<style>.w{color:#f00;font-weight:bold}</style><span class=w>x</span>y", {boldRed, cell}},
      {u"<STYLE type='text/css'>\n span { font-weight: bold }\n</STYLE><span>x</span>y", {bold, cell}},
      {u"<style>span.w{color:red} div.w{color:blue}</style><span class='a w'>x</span>y", {red, cell}},
      // A selector list; a comment; an at-rule with its block, and selectors
      // that are not a plain element or class, change nothing.
      {u"<style>/* .w{color:blue} */ p, .w {color:red} @media print{.w{color:blue}} span .w, .w:hover, #w "
       u"{color:blue}</style><span class=w>x</span>y",
       {red, cell}},
      // Element, then class, then both, whatever their order; the style attribute last.
      {u"<style>span.w{color:blue}.w{color:red}span{color:#0f0}</style><span class=w>x</span>y", {blue, cell}},
      {u"<style>.w{color:red}</style><span class=w style='color:blue'>x</span>y", {blue, cell}},
      // Rules over what a tag means by itself; the closing tag restores the font.
      {u"<style>big{font-size:11pt}</style><big>x</big>y", {cell, cell}},
      // Classes are told apart by case; tags without a class or rule keep the font.
      {u"<style>.W{color:red}</style><span class=w>x</span><span>y</span>", {cell, cell}},
      // A style element left open holds the rest; an empty one holds nothing.
      {u"<style/><b>x</b>y<style>.w{color:red}", {bold, cell}},
  };
  for (const Case& c : cases) {
    const TRichString r = Read(c.Html);
    const size_t x = r.Value().find(u'x');
    ASSERT_EQ(r.Value().substr(x), u"xy") << Printable(c.Html);
    EXPECT_EQ(r.Value().find_first_of(u"{}"), std::u16string::npos) << Printable(c.Html);
    const auto fontAt = [&](size_t at) {
      TZozFont f = cell;
      for (int32_t i = 0; i < r.RTFRunCount(); ++i)
        if (size_t(r.RTFRun(i).FirstChar) <= at) f = r.RTFRun(i).Font;
      return f;
    };
    EXPECT_EQ(fontAt(x), c.Fonts[0]) << Printable(c.Html);
    EXPECT_EQ(fontAt(x + 1), c.Fonts[1]) << Printable(c.Html);
  }
}

TEST(RichStringToHtml, BothStylesReadBackAsTheSameRuns) {
  const TZozFormat cell = Cell();
  std::vector<TZozFont> fonts;
  auto add = [&](auto change) {
    TZozFont f = cell.Font;
    change(f);
    fonts.push_back(f);
  };
  add([](TZozFont& f) { f.FStyle.Include(TZozFontStyles::Bold); });
  add([](TZozFont& f) { f.FStyle.Include(TZozFontStyles::Italic); });
  add([](TZozFont& f) { f.FStyle.Include(TZozFontStyles::StrikeOut); });
  add([](TZozFont& f) { f.FUnderline = TZozUnderline::Single; });
  add([](TZozFont& f) { f.FStyle.Include(TZozFontStyles::Subscript); });
  add([](TZozFont& f) { f.FStyle.Include(TZozFontStyles::Superscript); });
  add([](TZozFont& f) { f.FColor = TExcelColor::FromArgb(0x12, 0x80, 0xFE, 0); });
  add([](TZozFont& f) { f.FSize20 = 280; });  // a size the simple style has
  add([](TZozFont& f) {
    f.FName = u"Times New Roman";
    f.FScheme = TFontScheme::None;
  });
  std::vector<TZozFont> cssOnly;
  cssOnly.push_back(fonts[0]);
  cssOnly.back().FSize20 = 290;  // 14.5 points
  cssOnly.push_back(cell.Font);
  cssOnly.back().FUnderline = TZozUnderline::Double;
  cssOnly.push_back(fonts[0]);
  cssOnly.back().FStyle.Include(TZozFontStyles::Italic);
  cssOnly.back().FColor = TExcelColor::FromArgb(0, 0x64, 0, 0);

  for (THtmlStyle htmlStyle : {THtmlStyle::Simple, THtmlStyle::Css}) {
    std::vector<TZozFont> all = fonts;
    if (htmlStyle == THtmlStyle::Css) all.insert(all.end(), cssOnly.begin(), cssOnly.end());
    for (const TZozFont& font : all) {
      const TRTFRun runs[] = {TRTFRun::Create(1, font), TRTFRun::Create(3, cell.Font)};
      const TRichString r(u"abcd", runs);
      const UString html = r.ToHtml(nullptr, cell, THtmlVersion::Html_401, htmlStyle, 0);
      TRichString back;
      back.SetFromHtml(html, cell, nullptr);
      EXPECT_EQ(back, r) << Printable(html.c_str());
    }
  }
}

TEST(RichStringToHtml, RunsAgainstDefaultFont) {
  const TZozFormat cell = Cell();
  TZozFont bold = cell.Font;
  bold.FStyle.Include(TZozFontStyles::Bold);
  TZozFont boldItalic = bold;
  boldItalic.FStyle.Include(TZozFontStyles::Italic);

  EXPECT_EQ(TRichString(u"a<b").ToHtml(nullptr, cell, THtmlVersion::Html_401, THtmlStyle::Simple, 0), u"a&lt;b");
  EXPECT_EQ(TRichString().ToHtml(nullptr, cell, THtmlVersion::Html_401, THtmlStyle::Simple, 0), u"");

  const TRTFRun runs[] = {TRTFRun::Create(2, bold), TRTFRun::Create(4, boldItalic), TRTFRun::Create(6, cell.Font)};
  const TRichString r(u"aabbccdd", runs);
  // The third run keeps the bold of the second: every run is written against
  // the default font after the tags of the run before are closed.
  EXPECT_EQ(r.ToHtml(nullptr, cell, THtmlVersion::Html_401, THtmlStyle::Simple, 0),
            u"aa<b>bb</b><b><i>cc</i></b>dd");
  EXPECT_EQ(r.ToHtml(nullptr, cell, THtmlVersion::Html_401, THtmlStyle::Css, 0),
            u"aa<span style ='font-weight:bold;'>bb</span><span style ='font-weight:bold;font-style:italic;'>cc</span>dd");

  // Read back, the same text and fonts.
  TRichString back;
  back.SetFromHtml(r.ToHtml(nullptr, cell, THtmlVersion::Html_401, THtmlStyle::Simple, 0), cell, nullptr);
  EXPECT_EQ(back, r);
}

TEST(RichStringToHtml, LeadingDefaultDecorations) {
  TZozFormat cell = Cell();
  cell.Font.FUnderline = TZozUnderline::Double;
  TZozFont plain = Cell().Font;
  const TRTFRun runs[] = {TRTFRun::Create(1, plain)};
  const UString html = TRichString(u"ab", runs).ToHtml(nullptr, cell, THtmlVersion::Html_401, THtmlStyle::Css, 0);
  EXPECT_EQ(html,
            u"<span style = 'text-decoration: underline;text-decoration-line: underline;text-decoration-style: "
            u"double;'>a</span>b");
}

} }  // namespace
}  // namespace dedodiv
