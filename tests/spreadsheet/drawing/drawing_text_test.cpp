// Drawing text as values: hyperlinks to and from the workbook's hyperlinks
// (the kind told from the address, text and mark split at the first "#",
// the fields that do not cross over); runs, paragraphs and rich strings with
// their texts, replacements, field ids and order; drawing values.

#include "spreadsheet/drawing/drawing_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/drawing/drawing_text_value.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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


TDrawingTextProperties Bold(bool on) {
  TDrawingTextProperties p;
  p.Attributes.Bold = on;
  return p;
}

TDrawingTextParagraph Para(std::initializer_list<TDrawingTextRun> runs, const UString& xml = UString()) {
  return TDrawingTextParagraph::Create(std::vector<TDrawingTextRun>(runs), TDrawingParagraphProperties::GetEmpty(),
                                       TDrawingTextProperties::GetEmpty(), xml);
}

TEST(DrawingRichString, TextsOfParagraphsAndStrings) {
  // A line feed in the text of Create stays inside the one run.
  const TDrawingRichString one = TDrawingRichString::Create(u"a\nb");
  ASSERT_EQ(one.Get_ParagraphCount(), 1);
  ASSERT_EQ(one.Paragraph(0).Get_TextRunCount(), 1);
  EXPECT_EQ(one.Paragraph(0).TextRun(0).Text, u"a\nb");
  EXPECT_TRUE(one.Paragraph(0).TextRun(0).TextProperties.Get_IsEmpty());
  EXPECT_TRUE(TDrawingTextRun::Create(u"\n", {}).Get_IsBreak());

  const TDrawingTextParagraph paragraphs[] = {Para({TDrawingTextRun::Create(u"a", {})}),
                                              Para({TDrawingTextRun::Create(u"b", Bold(true)),
                                                    TDrawingTextRun::Create(u"c", {})})};
  const TDrawingRichString two = TDrawingRichString::Create(paragraphs);
  EXPECT_EQ(two.Get_Value(), u"a\nbc");
  EXPECT_EQ(two.Get_Length(), 4);
  EXPECT_EQ(two.Paragraph(1).Get_Text(), u"bc");
  EXPECT_FALSE(two.IsNull());
  // A text built from a string is the same value as one from Create.
  const TDrawingRichString implicitText = UString(u"x");
  EXPECT_EQ(implicitText, TDrawingRichString::Create(u"x"));

  for (const TDrawingRichString& none : {TDrawingRichString::Null(), TDrawingRichString::Create(
                                                                         std::span<const TDrawingTextParagraph>())}) {
    EXPECT_TRUE(none.IsNull());
    EXPECT_TRUE(none.Get_IsEmpty());
    EXPECT_EQ(none.Get_Value(), u"");
  }
  // An empty text is still one paragraph.
  EXPECT_FALSE(TDrawingRichString::Create(u"").IsNull());
  EXPECT_TRUE(TDrawingRichString::Create(u"").Get_IsEmpty());

  EXPECT_THROW(two.Paragraph(2), ERangeError);
  EXPECT_THROW(two.Paragraph(-1), ERangeError);
  EXPECT_THROW(two.Paragraph(0).TextRun(1), ERangeError);
}

TEST(DrawingRichString, ReplacementsOutsideTheRangeChangeNothing) {
  const TDrawingTextParagraph p = Para({TDrawingTextRun::Create(u"a", {}), TDrawingTextRun::Create(u"b", {})});
  const TDrawingTextRun x = TDrawingTextRun::Create(u"xyz", Bold(true));
  for (int32_t index : {-1, 2}) {
    EXPECT_EQ(p.ReplaceRun(index, x), p) << index;
    EXPECT_EQ(p.ReplaceOneRun(index, x), p.Get_Runs()) << index;
  }
  const TDrawingTextParagraph replaced = p.ReplaceRun(1, x);
  EXPECT_EQ(replaced.Get_Text(), u"axyz");  // the text follows the runs
  EXPECT_EQ(p.Get_Text(), u"ab");           // the source is untouched

  const TDrawingTextParagraph paragraphs[] = {p, p};
  const TDrawingRichString s = TDrawingRichString::Create(paragraphs);
  EXPECT_EQ(s.ReplaceParagraph(2, replaced), s);
  EXPECT_EQ(s.ReplaceParagraph(-1, replaced), s);
  const TDrawingRichString r = s.ReplaceParagraph(0, replaced);
  EXPECT_EQ(r.Get_Value(), u"axyz\nab");
  EXPECT_EQ(s.Get_Value(), u"ab\nab");
}

TEST(DrawingRichString, CopiedFieldsGetNewIds) {
  const UString id = u"{00000000-0000-0000-0000-000000000001}";
  const TDrawingTextParagraph p = Para({TDrawingTextRun::CreateField(u"slidenum", id, u"1", Bold(true)),
                                        TDrawingTextRun::Create(u" of ", {})},
                                       UString());
  const TDrawingTextParagraph paragraphs[] = {p, p};
  const TDrawingRichString s = TDrawingRichString::Create(paragraphs).WithNewFieldIds();
  std::set<UString> ids;
  for (const TDrawingTextParagraph& q : s.Get_Paragraphs()) {
    const TDrawingTextRun& field = q.TextRun(0);
    EXPECT_EQ(field.FieldName, u"slidenum");
    EXPECT_EQ(field.Text, u"1");
    EXPECT_EQ(field.TextProperties, Bold(true));
    ASSERT_EQ(field.FieldId.size(), 38u);
    EXPECT_EQ(field.FieldId.front(), u'{');
    EXPECT_EQ(field.FieldId.back(), u'}');
    EXPECT_NE(field.FieldId, id);
    ids.insert(field.FieldId);
    EXPECT_EQ(q.TextRun(1), p.TextRun(1));  // no field, no id
  }
  EXPECT_EQ(ids.size(), 2u);
  // A field name without an id keeps its empty id.
  const TDrawingTextRun bare = TDrawingTextRun::CreateField(u"page", u"", u"2", {});
  EXPECT_EQ(bare.WithNewFieldId(), bare);
}

// Runs that differ only in their properties are different runs, and the
// order is one that sorting can rely on.
TEST(DrawingRichString, OrderComparesPropertiesAndKeptXml) {
  TDrawingTextProperties size10, size12, latin, fill, caps;
  size10.Attributes.Size = 1000;
  size12.Attributes.Size = 1200;
  latin.Latin = TThemeTextFont::Create(u"Arial", u"", TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY,
                                       TFontCharSet::Default);
  fill.Fill = TSolidFill_Create(TDrawingColor::FromRgb(255, 0, 0));
  caps.Attributes.Capitalization = TDrawingTextCapitalization::All;
  TDrawingTextProperties under;
  under.Underline = TDrawingUnderline::Create(u"<a:uLn/>", u"");
  const std::vector<TDrawingTextProperties> props = {{}, Bold(true), Bold(false), size10, size12, latin, fill, caps,
                                                     under};
  for (size_t i = 0; i < props.size(); ++i)
    for (size_t j = 0; j < props.size(); ++j) {
      const TDrawingTextRun a = TDrawingTextRun::Create(u"t", props[i]);
      const TDrawingTextRun b = TDrawingTextRun::Create(u"t", props[j]);
      EXPECT_EQ(a.CompareTo(b) == 0, i == j) << i << " " << j;
      EXPECT_EQ(a.CompareTo(b), -b.CompareTo(a)) << i << " " << j;
    }
  // A value sorts before no value.
  EXPECT_LT(size10.CompareTo(TDrawingTextProperties()), 0);
  EXPECT_LT(fill.CompareTo(TDrawingTextProperties()), 0);
  EXPECT_LT(size10.CompareTo(size12), 0);

  // Paragraphs: end properties and default run properties count too.
  const TDrawingTextParagraph plain = Para({TDrawingTextRun::Create(u"t", {})});
  const TDrawingTextParagraph boldEnd = TDrawingTextParagraph::Create(
      plain.Get_Runs(), TDrawingParagraphProperties::GetEmpty(), Bold(true));
  const TDrawingTextParagraph boldDefaults = TDrawingTextParagraph::Create(
      plain.Get_Runs(), TDrawingParagraphProperties::GetEmpty().WithDefaultTextRunProperties(Bold(true)), {});
  EXPECT_NE(plain, boldEnd);
  EXPECT_NE(plain, boldDefaults);
  EXPECT_NE(boldEnd, boldDefaults);

  // Kept XML decides alone, ordinally ("B" before "a"), and comes last.
  const TDrawingTextParagraph xmlB = Para({TDrawingTextRun::Create(u"1", {})}, u"<B/>");
  const TDrawingTextParagraph xmlA = Para({TDrawingTextRun::Create(u"2", {})}, u"<a/>");
  const TDrawingTextParagraph xmlA2 = Para({TDrawingTextRun::Create(u"3", {})}, u"<a/>");
  EXPECT_LT(xmlB.CompareTo(xmlA), 0);
  EXPECT_EQ(xmlA.CompareTo(xmlA2), 0);
  EXPECT_LT(plain.CompareTo(xmlB), 0);
  EXPECT_GT(xmlB.CompareTo(plain), 0);
  EXPECT_TRUE(TDrawingRichString::Create(std::vector<TDrawingTextParagraph>{plain, xmlA}).HasUnknownXml());
  EXPECT_FALSE(TDrawingRichString::Create(u"x").HasUnknownXml());

  // Rich strings: the paragraph count first.
  const TDrawingRichString one = TDrawingRichString::Create(std::vector<TDrawingTextParagraph>{xmlA});
  const TDrawingRichString two = TDrawingRichString::Create(std::vector<TDrawingTextParagraph>{plain, plain});
  EXPECT_LT(one.CompareTo(two), 0);
  EXPECT_GT(two.CompareTo(one), 0);
}

TEST(DrawingParagraphProperties, EmptyAndAligned) {
  const TDrawingParagraphProperties e = TDrawingParagraphProperties::GetEmpty();
  EXPECT_EQ(e.MarL, 347663);
  EXPECT_EQ(e.MarR, 0);
  EXPECT_EQ(e.Indent.Get_Emu(), -342900);
  EXPECT_TRUE(e.Algn.IsNull());
  EXPECT_TRUE(e.Rtl.IsNull());
  EXPECT_TRUE(e.EaLnBrk);
  EXPECT_TRUE(e.LatinLnBrk);
  EXPECT_FALSE(e.HangingPunct);
  EXPECT_EQ(e.FontAlgn, TDrawingFontAlign::BaseLine);
  EXPECT_FALSE(e.HasDefaultTextRunProperties);

  TDrawingParagraphProperties right = TDrawingParagraphProperties::FromAlign(TDrawingAlignment::Right);
  EXPECT_EQ(right.Algn.Value(), TDrawingAlignment::Right);
  right.Algn = NullableTDrawingAlignment::Null();
  EXPECT_EQ(right, e);
  // An alignment sorts before none.
  EXPECT_LT(TDrawingParagraphProperties::FromAlign(TDrawingAlignment::Right).CompareTo(e), 0);
  const TDrawingParagraphProperties withDefaults = e.WithDefaultTextRunProperties(Bold(true));
  EXPECT_TRUE(withDefaults.HasDefaultTextRunProperties);
  EXPECT_EQ(withDefaults.DefaultTextRunProperties, Bold(true));

  const struct {
    THZozAlignment cell;
    TDrawingAlignment drawing;
  } aligns[] = {
      {THZozAlignment::general, TDrawingAlignment::Left},
      {THZozAlignment::left, TDrawingAlignment::Left},
      {THZozAlignment::center, TDrawingAlignment::Center},
      {THZozAlignment::center_across_selection, TDrawingAlignment::Center},
      {THZozAlignment::right, TDrawingAlignment::Right},
      {THZozAlignment::fill, TDrawingAlignment::Distributed},
      {THZozAlignment::distributed, TDrawingAlignment::Distributed},
      {THZozAlignment::justify, TDrawingAlignment::Justified},
  };
  for (const auto& a : aligns)
    EXPECT_EQ(TDrawingRichString::DrawingHAlignFromAlign(a.cell), a.drawing) << int(a.cell);
}

TEST(DrawingTextProperties, EmptyMeansNothingSet) {
  EXPECT_TRUE(TDrawingTextProperties::GetEmpty().Get_IsEmpty());
  EXPECT_TRUE(TMutableDrawingTextProperties::Create().GetProps().Get_IsEmpty());
  TMutableDrawingTextProperties m = TMutableDrawingTextProperties::Get_Empty();
  m.RightToLeft = true;
  EXPECT_FALSE(m.GetProps().Get_IsEmpty());
  TDrawingTextProperties p;
  p.HyperlinkMouseOver = TDrawingHyperlink::Create(u"#A1", u"", u"", u"", u"", false, false, false);
  EXPECT_FALSE(p.Get_IsEmpty());
  p = {};
  p.Attributes.SmartTagId = 1;
  EXPECT_FALSE(p.Get_IsEmpty());
  p = {};
  p.Highlight = TDrawingColor::FromRgb(1, 2, 3);
  EXPECT_FALSE(p.Get_IsEmpty());
}

TEST(DrawingValue, HoldsOneKindAndRefusesTheOther) {
  const TDrawingValue fromRich = TDrawingValue::Create(TRichString(u"abc"));
  EXPECT_TRUE(fromRich.GetIsCellValue());
  EXPECT_EQ(fromRich.GetCellValue().AsString().Get_Value(), u"abc");
  try {
    fromRich.GetDrawingRichString();
    FAIL() << "no exception";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.Message(),
              u"The TCellValue contains a CellValue and it can't be automatically converted to DrawingRichString");
  }
  const TDrawingValue drawing = TDrawingValue::Create(TDrawingRichString::Create(u"x"));
  EXPECT_TRUE(drawing.GetIsDrawingRichString());
  EXPECT_EQ(drawing.GetDrawingRichString().Get_Value(), u"x");
  EXPECT_THROW(drawing.GetCellValue(), EDedoDivCoreException);
  try {
    TDrawingValue().GetCellValue();
    FAIL() << "no exception";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.Message(), u"The TCellValue contains a Empty and it can't be automatically converted to CellValue");
  }
  const TCellValue cells[] = {TCellValue(1.5), TCellValue(u"t")};
  const std::vector<TDrawingValue> values = TDrawingValue::CellValueArrayToDrawingValueArray(cells);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1].GetCellValue().AsString().Get_Value(), u"t");
  EXPECT_EQ(values[0].Get_DrawingValueType(), TDrawingValueType::CellValue);
}

} }  // namespace
}  // namespace dedodiv
