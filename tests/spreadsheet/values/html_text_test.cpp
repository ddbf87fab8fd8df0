// The HTML text services under rich text: entity names and escaping, and the
// fragment reader's plain text, tag positions, blocks and lists.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/functions/math_functions.h"
#include "spreadsheet/values/html_entities.h"
#include "spreadsheet/values/html_parsed_string.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(HtmlEntities, NamesAndNumericReferences) {
  struct Case {
    const char16_t* name;
    bool ok;
    int32_t code;
  } cases[] = {
      {u"nbsp", true, 160},    {u"#160", true, 160},      {u"#xA0", true, 160},       {u"#XA0", true, 160},
      {u"NBSP", false, 0},     {u"#x110000", false, 0},   {u"#1114112", false, 0},    {u"#x", false, 0},
      {u"#12345678", false, 0}, {u"apos", false, 0},      {u"Aring", true, 197},      {u"aring", true, 229},
      {u"euro", true, 8364},   {u"diams", true, 9830},    {u"#x10FFFF", true, 0x10FFFF}, {u"#", false, 0},
      {u"#x1g", false, 0},     {u"#1a", false, 0},        {u"", false, 0},
      // NUL must not reach a cell's text.
      {u"#0", true, 0xFFFD},   {u"#x0", true, 0xFFFD},
  };
  for (const Case& c : cases) {
    int32_t code = -1;
    EXPECT_EQ(THtmlEntities::TryNameToCode(c.name, code), c.ok) << std::u16string(c.name).size();
    if (c.ok) {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST(HtmlEntities, EncodeAsHtml) {
  using V = THtmlVersion;
  using E = TEnterStyle;
  struct Case {
    std::u16string text;
    V version;
    E enter;
    std::u16string expected;
  } cases[] = {
      {u"a<b & c", V::Html_401, E::Br, u"a&lt;b &amp; c"},
      {u"\u00e9", V::Html_401, E::Br, u"&eacute;"},
      {u"\u00e9", V::Html_401, E::Legacy2003Xml, u"\u00e9"},
      {u"'", V::Html_401, E::Br, u"'"},
      {u"'", V::Html_401, E::Legacy2003Xml, u"&apos;"},
      {u"a\r\nb", V::Html_401, E::Br, u"a<br>b"},
      {u"a\r\nb", V::XHTML_10, E::Br, u"a<br />b"},
      {u"a\nb", V::Html_401, E::Char10, u"a&#x0A;b"},
      {u"a\nb", V::Html_401, E::Ignore, u"a b"},
      {u"a\nb", V::Html_401, E::Legacy2003Xml, u"a<br />b"},
      {u" a  b ", V::Html_401, E::Br, u"&nbsp;a &nbsp;b&nbsp;"},
      {u"a   b", V::Html_401, E::Legacy2003Xml, u"a <span style='mso-spacerun:yes'>\u00a0\u00a0</span>b"},
      {u"", V::Html_401, E::Br, u""},
      // Characters XML cannot hold are dropped; others without a name stay.
      {std::u16string(u"a\0b\x01\uffff" u"c\U0001F600", 8), V::XHTML_10, E::Br, u"abc\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(THtmlEntities::EncodeAsHtml(c.text, c.version, 0, c.enter), c.expected);
}

class HtmlParsedStringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    THtmlParsedString::RegisterRomanNumerals([](int32_t n) { return TRomanToken::NumberToRoman(0, n); });
  }
};

TEST_F(HtmlParsedStringTest, PlainText) {
  struct Case {
    std::u16string html;
    std::u16string text;
  } cases[] = {
      {u"a  b\n c", u"a b c"},
      {u"  lead", u"lead"},
      {u"&nbsp;&nbsp;x", u"  x"},
      {u"&lt;b&gt;", u"<b>"},
      {u"&#65;&#x42;", u"AB"},
      {u"&#xD800;", u"?"},
      {u"&#x1F600;", u"\U0001F600"},
      {u"AT&T &foo; &", u"AT&T &foo; &"},
      {u"&abcdefghijk;", u"&abcdefghijk;"},
      {u"a<br>b", u"a\nb"},
      {u"a<BR/>b", u"a\nb"},
      {u"<p>x</p><p>y</p>", u"\nx\n\ny\n"},
      {u"x<div>y</div>z", u"x\ny\nz"},
      {u"<pre>a  b\r\nc</pre>", u"a  b\nc"},
      {u"a < b", u"a < b"},
      {u"a<", u"a<"},
      {u"a<>b", u"a<>b"},
      {u"<b>&#0;</b>", u"\ufffd"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(THtmlParsedString(c.html).Text(), c.text);
}

TEST_F(HtmlParsedStringTest, TagPositions) {
  THtmlParsedString p(u"<b>bold</b> text");
  EXPECT_EQ(p.Text(), u"bold text");
  ASSERT_EQ(p.Tags().size(), 2u);
  EXPECT_EQ(p.Tags()[0].Text, u"b");
  EXPECT_EQ(p.Tags()[0].Position, 0);
  EXPECT_EQ(p.Tags()[1].Text, u"/b");
  EXPECT_EQ(p.Tags()[1].Position, 4);

  // The owed blank is written before the tag is recorded.
  THtmlParsedString q(u"a <b>b</b>");
  EXPECT_EQ(q.Text(), u"a b");
  EXPECT_EQ(q.Tags()[0].Position, 2);

  THtmlParsedString d(u"x<div>y</div>z");
  ASSERT_EQ(d.Tags().size(), 2u);
  EXPECT_EQ(d.Tags()[0].Position, 1);
  EXPECT_EQ(d.Tags()[1].Position, 3);

  // A quoted ">" ends the tag: quotes are not considered.
  THtmlParsedString t(u"<font face='a>b'>x");
  EXPECT_EQ(t.Text(), u"b'>x");
  EXPECT_EQ(t.Tags()[0].Text, u"font face='a");
  EXPECT_TRUE(THtmlParsedString(u"a<br>b").Tags().empty());
}

TEST_F(HtmlParsedStringTest, Lists) {
  struct Case {
    std::u16string html;
    std::u16string text;
  } cases[] = {
      {u"<ul><li>one</li><li>two</li></ul>", u"    \u2022 one\n    \u2022 two"},
      {u"<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul>",
       u"    \u2022 a\n        \u25e6 b\n            \u25aa c"},
      {u"<ol start=\"3\" type=\"I\"><li>x</li><li>y</li></ol>", u"    III. x\n    IV. y"},
      {u"<ol type=\"i\" start=\"4\"><li>x</li></ol>", u"    iv. x"},
      {u"<ol type=\"a\" start=\"27\"><li>x</li></ol>", u"    aa. x"},
      {u"<ol type=\"A\" start=\"0\"><li>x</li></ol>", u"    0. x"},
      {u"<ol type=\"I\" start=\"4000\"><li>x</li></ol>", u"    4000. x"},
      {u"<ol start=3><li>x</li></ol>", u"    1. x"},
      {u"<ol START=\"3\"><li>x</li></ol>", u"    1. x"},
      {u"<ol start=\"2147483647\"><li>x</li><li>y</li></ol>", u"    2147483647. x\n    2147483647. y"},
      // Later lines of an item are indented past its marker.
      {u"<ol><li>a<br>b</li></ol>", u"    1. a\n       b"},
      {u"<li>x", u"\u2022 x"},
  };
  for (const Case& c : cases) EXPECT_EQ(THtmlParsedString(c.html).Text(), c.text);
}

TEST_F(HtmlParsedStringTest, HostileInputStaysLinear) {
  // Many "<" without ">", deep lists and unterminated references parse in
  // one pass with bounded indentation.
  std::u16string lts(200000, u'<');
  EXPECT_EQ(THtmlParsedString(lts).Text(), lts);
  std::u16string deep;
  for (int i = 0; i < 5000; ++i) deep += u"<ul>";
  deep += u"<li>x<br>y";
  const UString text = THtmlParsedString(deep).Text();
  EXPECT_LT(text.size(), 400u);
  std::u16string amps(100000, u'&');
  EXPECT_EQ(THtmlParsedString(amps).Text(), amps);
}

} }  // namespace
}  // namespace dedodiv
