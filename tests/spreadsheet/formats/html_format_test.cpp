// HTML colours, header colour codes and the font-difference tags.

#include <gtest/gtest.h>

#include "spreadsheet/values/html_colors.h"
#include "spreadsheet/values/html_tag_creator.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(HtmlColors, ReadColorText) {
  struct Case {
    const char16_t* text;
    TUIColor color;
  } cases[] = {
      {u"Red", Colors::Red},
      {u"RED", Colors::Red},
      {u"red", Colors::Red},
      {u"#F00", Colors::Red},
      {u"#ff000080", Colors::Red},
      {u"#abcd", TUIColor::FromArgb(0xAB, 0xCD, 0)},
      {u"#12", TUIColor::FromArgb(0x12, 0, 0)},
      {u"#", Colors::Black},
      {u"#g00", TUIColor::Empty()},
      {u"#\u0661\u0662\u0663", TUIColor::Empty()},
      {u"crimson", TUIColor::Empty()},
      {u" red", TUIColor::Empty()},
      {u"", TUIColor::Empty()},
  };
  for (const Case& c : cases) EXPECT_EQ(THtmlColors::GetColor(c.text).Value, c.color.Value) << c.color.Value;
}

TEST(HtmlColors, WriteColorText) {
  EXPECT_EQ(THtmlColors::GetColor(Colors::Red), u"red");
  EXPECT_EQ(THtmlColors::GetColor(TUIColor::FromArgb(0x80, 255, 0, 0)), u"#ff0000");
  EXPECT_EQ(THtmlColors::GetColor(TUIColor::Empty()), u"#ffffff");
  EXPECT_EQ(THtmlColors::GetColor(TUIColor::FromArgb(0x1A, 0x2B, 0x3C)), u"#1a2b3c");
  EXPECT_EQ(THtmlColors::WriteHeaderColor(nullptr, TExcelColor::FromArgb(0x1A, 0x2B, 0x3C, 0)), u"#1A2B3C");
}

TEST(HtmlColors, ReadHeaderColor) {
  struct Case {
    const char16_t* text;
    TExcelColor color;
    int32_t endPos;
  } cases[] = {
      {u"&KFF0000x", TExcelColor::FromArgb(0xFF, 0, 0, 0), 8},
      {u"&K01+025x", TExcelColor::FromTheme(TThemeColor::Dark1, 0.25), 8},
      {u"&K05-050x", TExcelColor::FromTheme(TThemeColor::Accent2, -0.5), 8},
      {u"&K112233", TExcelColor::Automatic(), 8},
      {u"&K12", TExcelColor::Automatic(), 4},
      // Malformed codes: the automatic colour, and reading goes on after them.
      {u"&KZZ0000x", TExcelColor::Automatic(), 8},
      {u"&K0a+100x", TExcelColor::Automatic(), 8},
      {u"&K99+100x", TExcelColor::Automatic(), 8},
  };
  for (const Case& c : cases) {
    int32_t pos = 1;
    EXPECT_EQ(THtmlColors::ReadHeaderColor(c.text, pos), c.color) << pos;
    EXPECT_EQ(pos, c.endPos);
  }
}

TZozFont Font(const char16_t* name, int32_t size20, std::initializer_list<TZozFontStyles> styles = {},
              TZozUnderline underline = TZozUnderline::None, TExcelColor color = TExcelColor::Automatic()) {
  TZozFont f = TZozFont::Create();
  f.FName = name;
  f.FSize20 = size20;
  for (TZozFontStyles s : styles) f.FStyle.Include(s);
  f.FUnderline = underline;
  f.FColor = color;
  return f;
}

UString Diff(const TZozFont& base, const TZozFont& next, THtmlStyle style, UString& close, bool msFormat = false,
             IHtmlFontEvent* ev = nullptr) {
  return THtmlTagCreator::DiffFont(nullptr, base, next, THtmlVersion::Html_401, style, close, ev, msFormat, false, 1,
                                   1);
}

TEST(HtmlTagCreator, SimpleStyle) {
  using S = TZozFontStyles;
  const TZozFont base = Font(u"Calibri", 220);
  UString close;
  EXPECT_EQ(Diff(base, base, THtmlStyle::Simple, close), u"");
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {S::Bold}), THtmlStyle::Simple, close), u"<b>");
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {S::Italic}), THtmlStyle::Simple, close), u"</b><i>");
  EXPECT_EQ(THtmlTagCreator::CloseDiffFont(close), u"</i>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {S::Bold, S::Italic}, TZozUnderline::Single), THtmlStyle::Simple, close),
            u"<b><i><u>");
  EXPECT_EQ(close, u"</u></i></b>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 200), THtmlStyle::Simple, close), u"<font size = '2'>");
  close.clear();
  EXPECT_EQ(Diff(Font(u"Calibri", 200), base, THtmlStyle::Simple, close), u"<font size = '3'>");
  close.clear();
  EXPECT_EQ(Diff(Font(u"Calibri", 200), base, THtmlStyle::Simple, close, true), u"<font size = '220'>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {}, TZozUnderline::None, TExcelColor::FromArgb(255, 0, 0, 0)),
                 THtmlStyle::Simple, close),
            u"<font color = 'red'>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {}, TZozUnderline::None, TExcelColor::FromArgb(0x12, 0x34, 0x56, 0)),
                 THtmlStyle::Simple, close),
            u"<font color = '#123456'>");
  close.clear();
  EXPECT_EQ(Diff(Font(u"Calibri", 220, {S::Bold}), base, THtmlStyle::Simple, close), u"");
  // A font name from a file cannot end the attribute.
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"x' onmouseover='y", 220), THtmlStyle::Simple, close),
            u"<font face = 'x&#39; onmouseover=&#39;y'>");
}

TEST(HtmlTagCreator, CssStyle) {
  using S = TZozFontStyles;
  const TZozFont base = Font(u"Calibri", 220);
  UString close;
  EXPECT_EQ(Diff(base, Font(u"Arial Narrow", 240, {S::Bold}, TZozUnderline::None, TExcelColor::FromArgb(255, 0, 0, 0)),
                 THtmlStyle::Css, close),
            u"<span style ='font-weight:bold;font-size:12pt;font-family:\"Arial Narrow\";color:red;'>");
  EXPECT_EQ(close, u"</span>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 210), THtmlStyle::Css, close), u"<span style ='font-size:10.5pt;'>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {S::Subscript}), THtmlStyle::Css, close), u"<sub>");
  EXPECT_EQ(close, u"</sub>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {}, TZozUnderline::Double), THtmlStyle::Css, close),
            u"<span style ='text-decoration: underline;text-decoration-line: underline;text-decoration-style: "
            u"double;'>");
  close.clear();
  EXPECT_EQ(Diff(Font(u"Calibri", 220, {S::Bold}), base, THtmlStyle::Css, close),
            u"<span style ='font-weight:normal;'>");
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Calibri", 220, {S::StrikeOut, S::Superscript}, TZozUnderline::Single), THtmlStyle::Css,
                 close),
            u"<span style ='text-decoration:line-through underline;'><sup>");
  EXPECT_EQ(close, u"</sup></span>");

  struct Rename : IHtmlFontEvent {
    void DoHtmlFont(THtmlFontEventArgs& e) override { e.Set_FontFamily(e.FontFamily() + u", serif"); }
  } rename;
  close.clear();
  EXPECT_EQ(Diff(base, Font(u"Times", 220), THtmlStyle::Css, close, false, &rename),
            u"<span style ='font-family:Times, serif;'>");
}

TEST(HtmlTagCreator, FontColorAndSizes) {
  EXPECT_EQ(THtmlTagCreator::StartFontColor(Colors::Red, THtmlStyle::Css), u"<span style = 'color:red;'>");
  EXPECT_EQ(THtmlTagCreator::StartFontColor(Colors::Red, THtmlStyle::Simple), u"<font color = 'red'>");
  EXPECT_EQ(THtmlTagCreator::EndFontColor(THtmlStyle::Css), u"</span>");
  EXPECT_EQ(THtmlTagCreator::EndFontColor(THtmlStyle::Simple), u"</font>");
  const std::pair<double, int32_t> sizes[] = {{8.4, 1}, {8.5, 2}, {10.4, 2}, {10.5, 3}, {12.9, 3}, {13, 4},
                                              {16, 5},  {21, 6},  {28.9, 6}, {29, 7},   {500, 7}};
  for (auto [p, s] : sizes) EXPECT_EQ(THtmlTagCreator::HtmlFontSize(p), s) << p;
}

} }  // namespace
}  // namespace dedodiv
