// Drawing hyperlinks to and from the workbook's hyperlinks: the kind told
// from the address, text and mark split at the first "#", and the fields
// that do not cross over.

#include "spreadsheet/drawing/drawing_text.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace {

TEST(DrawingHyperlink, ToTheWorkbookForm) {
  struct Case {
    const char16_t* url;
    const char16_t* base;
    THyperLinkType kind;
    const char16_t* text;
    const char16_t* mark;
  } cases[] = {
      {u"#Sheet2!A1", u"", THyperLinkType::CurrentWorkbook, u"", u"Sheet2!A1"},
      {u"file:///\\\\server\\share\\a.xlsx", u"", THyperLinkType::UNC, u"file:///\\\\server\\share\\a.xlsx", u""},
      {u"file:///C:/docs/a.xlsx#top", u"", THyperLinkType::LocalFile, u"file:///C:/docs/a.xlsx", u"top"},
      {u"https://example.org/a#b#c", u"", THyperLinkType::URL, u"https://example.org/a", u"b#c"},
      // The kind comes from the full address; text and mark from the address alone.
      {u"b.xlsx", u"file:///C:/docs/", THyperLinkType::LocalFile, u"b.xlsx", u""},
  };
  for (const Case& c : cases) {
    TDrawingHyperlink link = TDrawingHyperlink::Create(c.url, c.base, u"_blank", u"tip", u"ppaction", true, false, true);
    const THyperLink h = link.ToHyperLink();
    EXPECT_EQ(h.FLinkType, c.kind) << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));
    EXPECT_EQ(h.FText, c.text);
    EXPECT_EQ(h.FTextMark, c.mark);
    EXPECT_EQ(h.FBaseUrl, c.base);
    EXPECT_EQ(h.FTargetFrame, u"_blank");
    EXPECT_EQ(h.FHint, u"tip");
    EXPECT_TRUE(h.FDescription.empty());
  }
  EXPECT_TRUE(TDrawingHyperlink::Null().ToHyperLink().IsNull());
}

TEST(DrawingHyperlink, FromTheWorkbookFormAndOrder) {
  const THyperLink h = THyperLink::Create(THyperLinkType::LocalFile, u"a.xlsx", u"described", u"", u"top", u"hint");
  const TDrawingHyperlink link = TDrawingHyperlink::FromHyperLink(h);
  EXPECT_EQ(link.Url, u"a.xlsx#top");
  EXPECT_TRUE(link.AddToHistory);
  EXPECT_FALSE(link.HighlightClick);
  EXPECT_FALSE(link.EndsSounds);
  EXPECT_EQ(link.Hint, u"hint");
  EXPECT_TRUE(link.Action.empty());
  EXPECT_EQ(TDrawingHyperlink::FromHyperLink(THyperLink::Create(THyperLinkType::CurrentWorkbook, u"", u"", u"",
                                                                u"Sheet1!B2"))
                .Url,
            u"#Sheet1!B2");
  EXPECT_TRUE(TDrawingHyperlink::FromHyperLink(THyperLink::Null()).IsNull());
  // Round trip through the workbook form keeps the address.
  EXPECT_EQ(TDrawingHyperlink::FromHyperLink(link.ToHyperLink()).Url, link.Url);

  TDrawingHyperlink a = TDrawingHyperlink::Create(u"x", u"", u"", u"", u"", false, false, false);
  TDrawingHyperlink b = a;
  EXPECT_EQ(a.CompareTo(b), 0);
  b.EndsSounds = true;
  EXPECT_LT(a.CompareTo(b), 0);
  b = a;
  b.Hint = u"h";
  EXPECT_LT(a.CompareTo(b), 0);
  EXPECT_GT(b.CompareTo(a), 0);
  EXPECT_TRUE(TDrawingHyperlink::CloneLink(TDrawingHyperlink::Null()).IsNull());
}

}  // namespace
}  // namespace dedodiv
