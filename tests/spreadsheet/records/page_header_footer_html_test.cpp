// Header and footer sections as HTML: codes, spans, escaping.

#include <gtest/gtest.h>

#include "spreadsheet/values/html_tag_creator.h"
#include "spreadsheet/records/page_setup_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

UString Html(const UString& section, THtmlVersion version = THtmlVersion::Html_401, const UString& picture = u"",
             IHtmlFontEvent* ev = nullptr) {
  return TPageHeaderFooterRecord::AsHtml(nullptr, section, picture, 2, 5, version, 0, ev, 45000.5);
}

TEST(PageHeaderFooterHtml, Codes) {
  struct Case {
    const char16_t* section;
    const char16_t* html;
  } cases[] = {
      // Each piece of text between codes is escaped on its own: its end blanks are kept as &nbsp;.
      {u"Page &P of &N", u"Page&nbsp;2&nbsp;of&nbsp;5"},
      {u"&Bbold&B rest", u"<span style = 'font-weight:bold;'>bold</span>&nbsp;rest"},
      {u"a&&b", u"a&amp;b"},
      {u"a&", u"a"},
      {u"&U&Sx", u"<span style = 'text-decoration:underline line-through;'>x</span>"},
      {u"&Ex",
       u"<span style = 'text-decoration:underline;text-decoration-line:underline;text-decoration-style:double;'>x</span>"},
      {u"&14x", u"<span style = 'font-size:14pt;'>x</span>"},
      {u"&10x", u"x"},
      {u"&\"Times New Roman,Bold Italic\"x&\"-,Italic\"y",
       u"<span style = 'font-weight:bold;font-style:italic;font-family:\"Times New Roman\";'>x</span>"
       u"<span style = 'font-style:italic;font-family:\"Times New Roman\";'>y</span>"},
      {u"&\"Arial\"x", u"<span style = 'font-family:Arial;'>x</span>"},
      {u"&\"Arialx", u"Arialx"},
      {u"a\nb", u"a<br>b"},
      {u"&Ba\nb", u"<span style = 'font-weight:bold;'>a<br>b</span>"},
      {u"&G&L&C&Rx", u"x"},
      {u"&Ba&Bb", u"<span style = 'font-weight:bold;'>a</span>b"},
      {u"&KFF0000red", u"<span style = 'color:#FF0000;'>red</span>"},
      {u"&XH&Y2O", u"<span style = 'vertical-align:super;'>H</span><span style = 'vertical-align:sub;'>2O</span>"},
      // A malformed colour code gives the automatic colour; the rest converts.
      {u"&KZZ0000x&By", u"x<span style = 'font-weight:bold;'>y</span>"},
      {u"x&K12", u"x"},
      // A font name from the file cannot end the attribute or open a tag.
      {u"&\"a'><script>\"x", u"<span style = 'font-family:a&#39;&gt;&lt;script&gt;;'>x</span>"},
      {u"&99999999999999x", u"<span style = 'font-size:999999pt;'>x</span>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Html(c.section), c.html);
  EXPECT_EQ(Html(u"a\nb", THtmlVersion::XHTML_10), u"a<br />b");
  EXPECT_EQ(Html(u"&Gx", THtmlVersion::Html_401, u"<img src='p.png'>"), u"<img src='p.png'>x");
}

TEST(PageHeaderFooterHtml, FontEventReplacesFamily) {
  struct Serif : IHtmlFontEvent {
    void DoHtmlFont(THtmlFontEventArgs& e) override { e.Set_FontFamily(e.FontFamily() + u",serif"); }
  } serif;
  EXPECT_EQ(Html(u"&\"Arial,Regular\"x", THtmlVersion::Html_401, u"", &serif),
            u"<span style = 'font-family:Arial,serif;'>x</span>");
}

} }  // namespace
}  // namespace dedodiv
