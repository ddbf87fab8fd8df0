// The kept-XML scanner's list of one element's tags (each with the tag
// after it) is the full scan's list with the other tags left out: the same
// tags, spans and attributes, and the same texts refused; over the text's
// UTF-8 bytes it finds the same tags at the bytes of the same spans. Text
// whose elements do not nest is refused; edits are made in the order of
// their spans, and overlapping ones refused.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/xml_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using KeptXml::TKeptTag;

std::string Describe(const UString& text, const TKeptTag& t) {
  std::string out = std::to_string(t.Begin) + "-" + std::to_string(t.End) + (t.Closing ? " /" : " ") +
                    std::string(t.LocalName.begin(), t.LocalName.end()) + (t.SelfClosing ? "/" : "");
  for (const KeptXml::TKeptAtt& a : t.Atts) {
    const std::u16string_view value = std::u16string_view(text).substr(a.ValueBegin, a.ValueEnd - a.ValueBegin);
    out += " " + std::string(a.Name.begin(), a.Name.end()) + "=" + std::string(value.begin(), value.end());
  }
  return out;
}

// A tag by its text, name and attributes (decoded from UTF-8 for TKeptTag8).
template <class C>
std::string Spelled(std::basic_string_view<C> text, const KeptXml::TBasicKeptTag<C>& t) {
  const auto utf8 = [](std::basic_string_view<C> s) {
    if constexpr (sizeof(C) == 1) return std::string(s);
    else return platform::Utf16ToUtf8(s);
  };
  std::string out = utf8(text.substr(t.Begin, t.End - t.Begin)) + (t.Closing ? " /" : " ") + utf8(t.LocalName) +
                    (t.SelfClosing ? "/" : "");
  for (const auto& a : t.Atts)
    out += " " + utf8(a.Name) + "=" + utf8(text.substr(a.ValueBegin, a.ValueEnd - a.ValueBegin));
  return out;
}

TEST(KeptXmlText, TheScanOfUtf8BytesFindsTheTagsOfTheirText) {
  const char16_t* texts[] = {
      u"<c:f>'Ärger ß'!$A$1</c:f><c:ñame é='ü>'>x</c:ñame><c:f>\U0001F600</c:f><c:v>\u00A0</c:v>",
      u"<!-- ü <c:f>no</c:f> --><r><![CDATA[<c:f>ß</c:f>]]><c:f a=\"\u2028\">€</c:f ></r>",
      u"<c:f>x</c:f><c:v a=\"ü", u"<c:fü>1</c:fü><c:f>2</c:f>",
  };
  for (const char16_t* t : texts) {
    const UString text(t);
    const std::string bytes = platform::Utf16ToUtf8(text);
    SCOPED_TRACE(bytes);
    std::vector<TKeptTag> wide;
    std::vector<KeptXml::TKeptTag8> narrow;
    const bool scanned = KeptXml::ScanTagsNamed(text, u"f", wide);
    EXPECT_EQ(KeptXml::ScanTagsNamed(std::string_view(bytes), "f", narrow), scanned);
    if (!scanned) continue;
    std::vector<std::string> expected, got;
    for (const TKeptTag& tag : wide) expected.push_back(Spelled(std::u16string_view(text), tag));
    for (const KeptXml::TKeptTag8& tag : narrow) got.push_back(Spelled(std::string_view(bytes), tag));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(got.empty());
  }
}

TEST(KeptXmlText, TagsOfOneNameAreTheFullScansWithTheRestLeftOut) {
  const char16_t* texts[] = {
      (u"<c:chart><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:pt idx=\"0\"><c:v>Score</c:v></c:pt>"
       u"</c:strCache></c:strRef></c:tx><c:val><c:numRef><c:f>'A b'!$B$2:$B$9</c:f></c:numRef></c:val></c:chart>"),
      // Not a formula of one text: an element inside, an empty one; one at
      // the end of the text is never closed, and the text is refused.
      u"<c:f><x a='1'/></c:f><c:f/><f>1</f>", u"<c:f><x a='1'/></c:f><c:f/><f>1</f><c:f>",
      // Names inside what is no tag are no tags.
      u"<?xml version=\"1.0\"?><!-- <c:f>no</c:f> --><r><![CDATA[<c:f>no</c:f>]]><!DOCTYPE r><c:f>A1</c:f></r>",
      // Attributes of every quote and spacing; prefixes of any length.
      u"<c:f  q = 'x>y' r=\"2\" >t</c:f ><ext:f/><c:fx>u</c:fx>",
      // Texts the scanner refuses, early and late.
      u"<c:f a=1>x</c:f>", u"<c:f>x</c:f><c:v a=\"open>", u"<c:f>x</c:f><!-- unended", u"< f>", u"<c:f/ >",
      u"</c:f a=\"1\">", u"", u"no tags at all",
  };
  for (const char16_t* t : texts) {
    const UString text(t);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    std::vector<TKeptTag> all, named;
    const bool scanned = KeptXml::ScanTags(text, all);
    EXPECT_EQ(KeptXml::ScanTagsNamed(text, u"f", named), scanned);
    if (!scanned) continue;
    std::vector<std::string> expected, got;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].LocalName == u"f" || (i > 0 && all[i - 1].LocalName == u"f"))
        expected.push_back(Describe(text, all[i]));
    for (const TKeptTag& tag : named) got.push_back(Describe(text, tag));
    EXPECT_EQ(got, expected);
  }
}

TEST(KeptXmlText, TextWhoseElementsDoNotNestIsRefused) {
  const struct {
    const char16_t* text;
    bool nests;
  } cases[] = {
      {u"<r><f>1</f><g/></r>", true},
      {u"<f a='1'/><f>2</f >", true},  // a fragment of several elements
      {u"<c:f><c:v>1</c:v></c:f>", true},
      {u"<r><!-- </r> <f> --><![CDATA[</f>]]><?p </r>?></r>", true},  // no tags inside those
      {u"<r><g a='</r>'/></r>", true},  // an end tag's text in a value is no tag
      {u"", true},
      {u"<r><f>1</r></f>", false},      // crossed
      {u"<r><f>1</f></g>", false},      // closed by another name
      {u"<c:f>1</x:f>", false},         // the same local name, another prefix
      {u"</f>", false},                 // closes nothing
      {u"<f>1</f></f>", false},         // closed twice
      {u"<r><f>1</f>", false},          // never closed
  };
  for (const auto& c : cases) {
    const UString text(c.text);
    const std::string bytes = platform::Utf16ToUtf8(text);
    SCOPED_TRACE(bytes);
    std::vector<TKeptTag> all, named;
    std::vector<KeptXml::TKeptTag8> narrow;
    EXPECT_EQ(KeptXml::ScanTags(text, all), c.nests);
    EXPECT_EQ(KeptXml::ScanTagsNamed(text, u"f", named), c.nests);
    EXPECT_EQ(KeptXml::ScanTagsNamed(std::string_view(bytes), "f", narrow), c.nests);
  }
}

TEST(KeptXmlText, EditsAreMadeInTheOrderOfTheirSpansAndOverlapsRefused) {
  const UString text = u"<a x='1'>bc</a>";
  const struct {
    const char* name;
    std::vector<KeptXml::TKeptEdit> edits;
    const char16_t* expected;  // null: refused
  } cases[] = {
      {"none", {}, u"<a x='1'>bc</a>"},
      {"given out of order", {{9, 11, u"d"}, {6, 7, u"22"}}, u"<a x='22'>d</a>"},
      {"adjacent", {{6, 7, u"3"}, {7, 8, u"\""}, {5, 6, u"\""}}, u"<a x=\"3\">bc</a>"},
      {"insertions at one place, in the order given, before a span there",
       {{9, 11, u"e"}, {9, 9, u"c"}, {9, 9, u"d"}},
       u"<a x='1'>cde</a>"},
      {"at the very end", {{15, 15, u"<b/>"}}, u"<a x='1'>bc</a><b/>"},
      {"overlapping", {{6, 10, u"2"}, {9, 11, u"d"}}, nullptr},
      {"the same span twice", {{6, 7, u"2"}, {6, 7, u"3"}}, nullptr},
      {"one inside another", {{0, 15, u""}, {9, 11, u"d"}}, nullptr},
      {"backwards", {{7, 6, u"2"}}, nullptr},
      {"past the end", {{9, 16, u"d"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<UString> edited = KeptXml::ApplyEdits(text, c.edits);
    ASSERT_EQ(edited.has_value(), c.expected != nullptr);
    if (edited) EXPECT_EQ(*edited, c.expected);
  }
}

// A value the XML writer escaped (a unit XML cannot hold as its "_x"
// escape, a text that looks like one with its underscore escaped) reads
// back as the text it was; without the Open XML escapes asked for, an "_x"
// escape stays as it stands.
TEST(KeptXmlText, ValuesInTheWritersFormReadBackWithTheirControlCharacters) {
  const UString texts[] = {UString(u"a\0b", 3), u"_x0041_", UString(u"\x01_x0000_\x1F", 9), u"tab\there\nand & < \" >",
                           u"_x12_", u"_x", u"__x0041__"};
  for (const UString& text : texts) {
    const UString escaped = TXmlWriter::DoEscape(text, 0, true, true);
    EXPECT_EQ(escaped.find(u'\0'), UString::npos);
    EXPECT_EQ(KeptXml::Unescaped(escaped, true), text) << platform::Utf16ToUtf8(escaped);
  }
  EXPECT_EQ(KeptXml::Unescaped(u"a_x0000_b&amp;_x0041_", true), UString(u"a\0b&A", 5));
  EXPECT_EQ(KeptXml::Unescaped(u"a_x0000_b", false), u"a_x0000_b");
  EXPECT_EQ(KeptXml::Unescaped(u"_x004G_ _x00410_", true), u"_x004G_ _x00410_");
}

} }  // namespace
}  // namespace dedodiv
