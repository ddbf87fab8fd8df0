// The pull reader: tag walking, values with references and escapes, element
// text, namespaces, raw copies, and refusal of malformed or hostile input.

#include "spreadsheet/package/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/spreadsheet/package/xml_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using xml_test::OwnedReader;
using xml_test::U16;

// Reads to the first start tag named `name`.
void MoveTo(TXmlReader& r, std::u16string_view name) {
  while (r.Read())
    if (!r.AtEndElement() && r.Name() == name) return;
  FAIL() << "no element " << platform::Utf16ToUtf8(name);
}

std::string Message(const std::u16string& doc, void (*action)(TXmlReader&)) {
  try {
    OwnedReader o(doc);
    action(o.Reader);
  } catch (const EXmlException& e) {
    return e.what();
  }
  return "(no error)";
}

void ReadAll(TXmlReader& r) {
  while (r.Read()) {
  }
}

TEST(TXmlReaderTest, WalksTagsAndPassesOverEverythingBetweenThem) {
  OwnedReader o(
      u"<?xml version=\"1.0\"?>\r\n<!-- c --><root a=\"1\">text<?pi x?><x:child/><![CDATA[<no>]]>tail</root>");
  TXmlReader& r = o.Reader;
  struct Step {
    std::u16string name;
    bool end, empty;
  };
  const std::vector<Step> expected = {{u"root", false, false}, {u"x:child", false, true}, {u"root", true, false}};
  for (const Step& s : expected) {
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.Name(), s.name);
    EXPECT_EQ(r.AtEndElement(), s.end);
    EXPECT_EQ(r.IsEmptyElement(), s.empty);
  }
  EXPECT_FALSE(r.Read());
  EXPECT_FALSE(r.Read());
}

TEST(TXmlReaderTest, NamesSplitAtTheLastColonAndOneLetterNamesDispatch) {
  OwnedReader o(u"<a:b:c/><v/><row/>");
  TXmlReader& r = o.Reader;
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.Prefix(), u"a:b");
  EXPECT_EQ(r.LocalName(), u"c");
  EXPECT_EQ(r.LocalNameChar(), u'c');
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.LocalNameChar(), u'v');
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.LocalNameChar(), 0);
}

TEST(TXmlReaderTest, DecodesReferencesAndEscapesInValuesAndText) {
  struct Case {
    std::u16string raw, decoded;
  };
  const std::vector<Case> cases = {
      {u"&amp;_x0041_&#x42;", u"&AB"},
      {u"&lt;&gt;&quot;&apos;&#65;&#x10348;", u"<>\"'A\U00010348"},
      {u"_x41_z", u"_x41_z"},           // three digits, then another character
      {u"_x0041z", u"_x0041z"},         // four digits, no closing underscore
      {u"_x_x0041_", u"_xA"},           // the escape starts again after a broken one
      {u"_x005F_x0041_", u"_x0041_"},   // an escaped underscore keeps the text literal
      {u"a_b_", u"a_b_"},
      {u"_xd83D_", std::u16string(1, char16_t(0xD83D))},
  };
  for (const Case& c : cases) {
    OwnedReader o(u"<a v=\"" + c.raw + u"\">" + c.raw + u"</a>");
    TXmlReader& r = o.Reader;
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.GetAttribute(u"v"), c.decoded) << platform::Utf16ToUtf8(c.raw);
    EXPECT_EQ(r.ReadElementContentAsString(), c.decoded) << platform::Utf16ToUtf8(c.raw);
  }
}

TEST(TXmlReaderTest, RefusesBadReferences) {
  for (const std::u16string ref : {u"&#x110000;", u"&#1114112;", u"&#99999999999;", u"&#x;", u"&#12a;",
                                   u"&nbsp;", u"&;", u"&#;", u"&#-5;"}) {
    OwnedReader o(u"<a v=\"" + ref + u"\"/>");
    EXPECT_THROW(o.Reader.Read(), EXmlException) << platform::Utf16ToUtf8(ref);
  }
  // The largest code point is still a character.
  OwnedReader o(u"<a v=\"&#x10FFFF;\"/>");
  ASSERT_TRUE(o.Reader.Read());
  EXPECT_EQ(o.Reader.GetAttribute(u"v"), u"\U0010FFFF");
}

TEST(TXmlReaderTest, ElementTextNormalisesLineBreaksAndKeepsCdataVerbatim) {
  OwnedReader o(
      u"<r><t>a\r\nb\rc\nd</t><t>be<!-- gone -->fore<?pi?>|</t><t><![CDATA[&amp; _x0041_ <b>\r\n]]]></t>"
      u"<t/><t> 42 </t><n/></r>");
  TXmlReader& r = o.Reader;
  MoveTo(r, u"t");
  EXPECT_EQ(r.ReadElementContentAsString(), u"a\nb\nc\nd");
  // The reader stands on the node after the end tag.
  EXPECT_EQ(r.Name(), u"t");
  EXPECT_FALSE(r.AtEndElement());
  EXPECT_EQ(r.ReadElementContentAsString(), u"before|");
  EXPECT_EQ(r.ReadElementContentAsString(), u"&amp; _x0041_ <b>\r\n]");
  EXPECT_EQ(r.ReadElementContentAsString(), u"");
  EXPECT_EQ(r.ReadElementContentAsInt(), 42);
  EXPECT_EQ(r.Name(), u"n");
}

// The text handed out in the reader's own buffer decodes as the copied text
// does, and each read replaces the one before: a long text followed by a
// short or an empty one leaves nothing of it behind.
TEST(TXmlReaderTest, ElementTextInTheReadersBufferIsReplacedByTheNext) {
  OwnedReader o(
      u"<r><t>a text past the short-string room &amp; _x0041_\r\n</t><t>ab</t><t/><t></t>"
      u"<t><![CDATA[x]]>y<!-- z --></t><i> 7 </i><t>last</t></r>");
  TXmlReader& r = o.Reader;
  MoveTo(r, u"t");
  EXPECT_EQ(r.ReadElementContent(), u"a text past the short-string room & A\n");
  EXPECT_EQ(r.ReadElementContent(), u"ab");
  EXPECT_EQ(r.ReadElementContent(), u"") << "an empty element";
  EXPECT_EQ(r.ReadElementContent(), u"") << "an element with no text";
  EXPECT_EQ(r.ReadElementContent(), u"xy");
  EXPECT_EQ(r.ReadElementContentAsInt(), 7);
  const UString& last = r.ReadElementContent();
  EXPECT_EQ(last, u"last");
  EXPECT_FALSE(r.Read()) << "the end of the document";
  EXPECT_EQ(last, u"last") << "the text outlives the reader's moves";
}

TEST(TXmlReaderTest, ElementContentAsIntTrimsAndRefusesText) {
  OwnedReader o(u"<r><i>\t-17\r\n</i><i>12x</i></r>");
  TXmlReader& r = o.Reader;
  MoveTo(r, u"i");
  EXPECT_EQ(r.ReadElementContentAsInt(), -17);
  EXPECT_THROW(r.ReadElementContentAsInt(), EConvertError);
}

TEST(TXmlReaderTest, ElementTextWithAChildElementIsRefused) {
  EXPECT_EQ(Message(u"<a>x<b/></a>",
                    [](TXmlReader& r) {
                      r.Read();
                      r.ReadElementContentAsString();
                    }),
            "Invalid XML file.");
}

// Names are kept from tag to tag: each tag's own prefix, local name and
// attribute names stand, whether they repeat the tag before's, differ from
// it, are longer or shorter, or have no prefix where the one before had.
TEST(TXmlReaderTest, EachTagHasItsOwnNamesWhereTheTagBeforeHadOthers) {
  OwnedReader o(
      u"<c:pt idx=\"1\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"/><pt c:idx=\"3\" b=\"x\"/>"
      u"<long:ptx a:b=\"4\"/><l:p idx=\"5\" c:idx=\"6\"/><c:p></c:p>");
  TXmlReader& r = o.Reader;
  const struct {
    std::u16string_view Name, Prefix, Local;
    bool End;
    std::vector<std::pair<std::u16string, std::u16string>> Atts;  // prefix, name
  } steps[] = {
      {u"c:pt", u"c", u"pt", false, {{u"", u"idx"}}},
      {u"c:v", u"c", u"v", false, {}},
      {u"c:v", u"c", u"v", true, {}},
      {u"c:pt", u"c", u"pt", true, {}},
      {u"c:pt", u"c", u"pt", false, {{u"", u"idx"}}},
      {u"pt", u"", u"pt", false, {{u"c", u"idx"}, {u"", u"b"}}},
      {u"long:ptx", u"long", u"ptx", false, {{u"a", u"b"}}},
      {u"l:p", u"l", u"p", false, {{u"", u"idx"}, {u"c", u"idx"}}},
      {u"c:p", u"c", u"p", false, {}},
      {u"c:p", u"c", u"p", true, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(platform::Utf16ToUtf8(step.Name));
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.Name(), step.Name);
    EXPECT_EQ(r.Prefix(), step.Prefix);
    EXPECT_EQ(r.LocalName(), step.Local);
    EXPECT_EQ(r.AtEndElement(), step.End);
    const std::vector<TXmlAtt> atts = r.GetAttributes();
    ASSERT_EQ(atts.size(), step.Atts.size());
    for (size_t i = 0; i < atts.size(); ++i) {
      EXPECT_EQ(atts[i].Prefix, step.Atts[i].first);
      EXPECT_EQ(atts[i].Name, step.Atts[i].second);
    }
  }
  EXPECT_FALSE(r.Read());
}

TEST(TXmlReaderTest, TwelveAttributesKeepTheirOrderAndAreFound) {
  std::u16string doc = u"<a xmlns:p=\"urn:p\"";
  for (int i = 1; i <= 11; ++i) doc += u" a" + U16(std::to_string(i)) + u"=\"" + U16(std::to_string(i)) + u"\"";
  doc += u" p:x=\"px\" last='12' x=\"plain\"/>";
  OwnedReader o(doc);
  TXmlReader& r = o.Reader;
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.AttributeCount(), 14);
  const std::vector<TXmlAtt> atts = r.GetAttributes();
  ASSERT_EQ(atts.size(), 14u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(atts[static_cast<size_t>(i)].Name, u"a" + U16(std::to_string(i + 1)));
  EXPECT_EQ(atts[11].Prefix, u"p");
  EXPECT_EQ(atts[12].Name, u"last");
  EXPECT_EQ(r.GetAttribute(u"last"), u"12");
  EXPECT_EQ(r.GetAttribute(u"a11"), u"11");
  // Past the eleventh, a request without namespace finds only unprefixed ones.
  EXPECT_EQ(r.GetAttribute(u"x"), u"plain");
  EXPECT_EQ(r.GetAttribute(u"x", u"urn:p"), u"px");
  EXPECT_EQ(r.GetAttribute(u"missing"), u"");
}

TEST(TXmlReaderTest, FirstElevenAttributesMatchByNamespaceOnlyWhenAsked) {
  OwnedReader o(u"<a xmlns:r=\"urn:r\" xmlns=\"urn:main\" r:id=\"rId1\" id=\"plain\"/>");
  TXmlReader& r = o.Reader;
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.AttributeCount(), 2);  // declarations are no attributes
  EXPECT_EQ(r.GetAttribute(u"id"), u"rId1");  // the first of that local name, whatever its prefix
  EXPECT_EQ(r.GetAttribute(u"id", u"urn:r"), u"rId1");
  EXPECT_EQ(r.GetAttribute(u"id", u"urn:other"), u"");
  EXPECT_EQ(r.NamespaceURI(), u"urn:main");
}

TEST(TXmlReaderTest, QuotesAndWhitespaceInValuesStayAsWritten) {
  OwnedReader o(u"<a x='say \"hi\"' y=\"it's\"z = \"a\nb  <c>\"/>");
  TXmlReader& r = o.Reader;
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.GetAttribute(u"x"), u"say \"hi\"");
  EXPECT_EQ(r.GetAttribute(u"y"), u"it's");
  EXPECT_EQ(r.GetAttribute(u"z"), u"a\nb  <c>");
}

TEST(TXmlReaderTest, PrefixScopeEndsAfterTheEndTag) {
  OwnedReader o(u"<r><a xmlns:p=\"urn:1\"><p:b/></a><p:c/></r>");
  TXmlReader& r = o.Reader;
  MoveTo(r, u"a");
  EXPECT_EQ(r.FindNamespace(u"p"), u"urn:1");
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.NamespaceURI(), u"urn:1");
  ASSERT_TRUE(r.Read());  // </a>
  EXPECT_TRUE(r.AtEndElement());
  EXPECT_EQ(r.FindNamespace(u"p"), u"urn:1");
  ASSERT_TRUE(r.Read());  // <p:c/>: read normally, but its namespace is unknown
  EXPECT_EQ(r.LocalName(), u"c");
  EXPECT_THROW(r.NamespaceURI(), EXmlException);
  EXPECT_EQ(r.FindNamespace(u""), u"");
  EXPECT_EQ(r.FindAttNamespace(u""), u"");
  EXPECT_EQ(r.FindNamespace(u"xml"), u"xml");
}

TEST(TXmlReaderTest, SkipCountsOnlyOpenTagsOfTheSameName) {
  OwnedReader o(
      u"<r><a><a x=\"1\"/><a/><b><a>in</a></b><!-- </a> --><![CDATA[</a>]]><c v=\"</a>\"/></a><after/></r>");
  TXmlReader& r = o.Reader;
  MoveTo(r, u"a");
  r.Skip();
  EXPECT_EQ(r.Name(), u"after");
  // On an end tag there is no subtree to pass: Skip only moves on.
  ASSERT_TRUE(r.Read());
  ASSERT_TRUE(r.AtEndElement());
  r.Skip();
  EXPECT_FALSE(r.Read());
}

TEST(TXmlReaderTest, InnerXmlIsRawAndEndsOnTheEndTag) {
  OwnedReader o(u"<r xmlns:q=\"urn:q\"><a k=\"v\">x &amp; _x0041_<q:b/><!--c--><a>n</a></a ><z/></r>");
  TXmlReader& r = o.Reader;
  MoveTo(r, u"a");
  EXPECT_EQ(r.ReadUntilCloseTag(), u"x &amp; _x0041_<q:b/><!--c--><a>n</a>");
  EXPECT_TRUE(r.AtEndElement());
  EXPECT_EQ(r.Name(), u"a");
  EXPECT_EQ(r.AttributeCount(), 0);
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(r.Name(), u"z");
}

TEST(TXmlReaderTest, OuterXmlStandsOnItsOwn) {
  OwnedReader o(
      u"<r xmlns:q=\"urn:q\" xmlns:s=\"urn:s\" xmlns:u=\"urn:u\">"
      u"<q:a xmlns:t=\"urn:t\" s:k=\"a&amp;b&#10;\"><u:c/>text</q:a><q:e s:k=\"1\"/><next/></r>");
  TXmlReader& r = o.Reader;
  MoveTo(r, u"q:a");
  EXPECT_EQ(r.ReadOuterXml(),
            u"<q:a xmlns:t=\"urn:t\" xmlns:s=\"urn:s\" xmlns:q=\"urn:q\" xmlns:u=\"urn:u\" s:k = \"a&amp;b&#xA;\">"
            u"<u:c/>text</q:a>");
  EXPECT_EQ(r.Name(), u"q:e");
  EXPECT_EQ(r.ReadOuterXml(), u"<q:e xmlns:s=\"urn:s\" xmlns:q=\"urn:q\" s:k = \"1\" />");
  EXPECT_EQ(r.Name(), u"next");
  // A default namespace declared on an ancestor goes with the copy too.
  OwnedReader d(u"<r xmlns=\"urn:d\"><a/></r>");
  MoveTo(d.Reader, u"a");
  EXPECT_EQ(d.Reader.ReadOuterXml(), u"<a xmlns=\"urn:d\" />");
  // A namespace name with markup characters is declared escaped, on the
  // element itself and from an ancestor, and the copy reads back with it.
  OwnedReader amp(u"<r xmlns:p=\"urn:a&amp;b\"><a xmlns=\"urn:&lt;d&gt;\"><p:b/></a></r>");
  MoveTo(amp.Reader, u"a");
  const UString copy = amp.Reader.ReadOuterXml();
  EXPECT_EQ(copy, u"<a xmlns=\"urn:&lt;d&gt;\" xmlns:p=\"urn:a&amp;b\"><p:b/></a>");
  OwnedReader back(copy);
  MoveTo(back.Reader, u"p:b");
  EXPECT_EQ(back.Reader.NamespaceURI(), u"urn:a&b");
}

// A copy is written back as it stands: markup whose tags do not nest, or an
// end tag with more than its name, is refused instead of being carried into
// a part no reader could open. Passing over the same markup unread stays
// lenient, and legacy drawing markup, HTML-like with its unclosed line
// breaks, is kept as it stands.
TEST(TXmlReaderTest, ACopyWhoseTagsDoNotNestIsRefused) {
  for (const char16_t* doc :
       {u"<r xmlns='urn:t'><k><a></b></k><after/></r>", u"<r xmlns='urn:t'><k><a></k></a></k><after/></r>",
        u"<r xmlns='urn:t'><k><a>x</a amount=\"1\"/></k><after/></r>", u"<r xmlns='urn:t'><k></b></k><after/></r>",
        u"<r xmlns='urn:t'><k><k></k></r>"}) {
    OwnedReader o(doc);
    MoveTo(o.Reader, u"k");
    EXPECT_THROW(o.Reader.ReadOuterXml(), EXmlException) << platform::Utf16ToUtf8(doc);
  }
  for (const char16_t* doc :
       {u"<r xmlns='urn:t'><k><a></b></k><after/></r>", u"<r xmlns='urn:t'><k><a>x</a amount=\"1\"/></k><after/></r>"}) {
    OwnedReader o(doc);
    MoveTo(o.Reader, u"k");
    o.Reader.Skip();
    EXPECT_EQ(o.Reader.Name(), u"after");
  }
  OwnedReader o(u"<r xmlns='urn:t'><k><a><k/><k>t</k></a ><b/></k><after/></r>");
  MoveTo(o.Reader, u"k");
  EXPECT_EQ(o.Reader.ReadOuterXml(), u"<k xmlns=\"urn:t\"><a><k/><k>t</k></a ><b/></k>");
  EXPECT_EQ(o.Reader.Name(), u"after");

  OwnedReader vml(u"<r xmlns:v='urn:schemas-microsoft-com:vml'><v:textbox><div>a<br>b</div></v:textbox><after/></r>");
  MoveTo(vml.Reader, u"v:textbox");
  EXPECT_EQ(vml.Reader.ReadOuterXml(),
            u"<v:textbox xmlns:v=\"urn:schemas-microsoft-com:vml\"><div>a<br>b</div></v:textbox>");
  EXPECT_EQ(vml.Reader.Name(), u"after");
}

TEST(TXmlReaderTest, CopyWithRelatedPartsReplacesRelationshipIds) {
  OwnedReader o(
      u"<x:ext xmlns:x=\"urn:x\" xmlns:r=\"urn:rel\"><x:a r:id='rId5' other=\"1\"/>"
      u"<x:b r:id=\"rId7\" id=\"keep\"><c/><!-- <d> --></x:b><x:c t='say \"hi\"'/></x:ext><after/>");
  std::vector<UString> related;
  const UString copy = o.Reader.ReadUntilCloseTagWithRelatedParts(true, related, u"urn:rel", u"id", u"@@");
  EXPECT_EQ(copy,
            u"<x:ext xmlns:x=\"urn:x\" xmlns:r=\"urn:rel\"><x:a r:id=\"@@1\" other=\"1\"/>"
            u"<x:b r:id=\"@@2\" id=\"keep\"><c/><!-- <d> --></x:b><x:c t='say \"hi\"'/></x:ext>");
  EXPECT_EQ(related, (std::vector<UString>{u"rId5", u"rId7"}));
  EXPECT_TRUE(o.Reader.AtEndElement());
}

TEST(TXmlReaderTest, ReadStartElementChecksTheQualifiedName) {
  OwnedReader o(u"<x:a><b/></x:a>");
  TXmlReader& r = o.Reader;
  ASSERT_TRUE(r.Read());
  EXPECT_THROW(r.ReadStartElement(u"a"), EXmlException);
  r.ReadStartElement(u"x:a");
  EXPECT_EQ(r.Name(), u"b");
}

TEST(TXmlReaderTest, MalformedInputFailsWithTheFixedMessages) {
  struct Case {
    std::u16string doc;
    const char* message;
  };
  const std::vector<Case> cases = {
      {u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "Invalid XML file."},
      {u"<a><!DOCTYPE a></a>", "Invalid XML file."},
      {u"<a/ >", "Invalid XML file."},
      {u"<a b>", "Invalid XML file."},
      {u"<a b=c>", "Invalid XML file."},
      {u"<!- x -->", "Invalid XML file."},
      {u"<!-- a -- b --><a/>", "Invalid XML file."},
      {u"<![CDAT[x]]>", "Invalid XML file."},
      {u"<a", "Invalid XML file."},
      {u"<a b=\"1", "Invalid XML file."},
      {u"<", "Invalid XML file."},  // a one-byte document
      {u"<a><", "Reached the end of the xml file."},
      {u"<!-- open", "Reached the end of the xml file."},
      {u"<![CDATA[ open", "Reached the end of the xml file."},
      {u"<?pi open", "Reached the end of the xml file."},
      {u"<a b=\"&am", "Reached the end of the xml file."},
      {u"<a b=\"_x00", "Reached the end of the xml file."},
      {u"<a/", "Reached the end of the xml file."},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.doc, ReadAll), c.message) << platform::Utf16ToUtf8(c.doc);
}

TEST(TXmlReaderTest, ControlCharactersAndQuotesInNamesAreRefused) {
  // A control character anywhere (in a name, a value, text, a copied
  // subtree; in a run of eight plain bytes or alone), and a name holding a
  // quotation mark or "<", would reach a copy no other reader takes.
  const std::string control = "The file holds a control character, which XML does not allow.";
  struct Case {
    std::u16string doc;
    std::string message;
  };
  const std::vector<Case> cases = {
      {std::u16string(u"<a b=\"x\x01y\"/>"), control},
      {std::u16string(u"<a>text\x10 goes on for a while</a>"), control},
      {std::u16string(u"<a>\xe9\x1f</a>"), control},
      {std::u16string(u"<a x\x01y=\"1\"/>"), control},
      {std::u16string(u"<a><k>\x0b</k></a>"), control},
      {std::u16string(u"<a\0/>", 5), control},
      {u"<a u'x=\"1\"/>", "Invalid XML file."},
      {u"<a u\"x=\"1\"/>", "Invalid XML file."},
      {u"<a u<x=\"1\"/>", "Invalid XML file."},
      {u"<a>\ttab,\r\nline ends and  spaces\n</a>", "(no error)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.doc, ReadAll), c.message) << platform::Utf16ToUtf8(c.doc);
  // The same in UTF-16, both byte orders.
  for (const bool big : {false, true}) {
    OwnedReader o(xml_test::Utf16Bytes(u"\xfeff<a>x\x02</a>", big));
    try {
      ReadAll(o.Reader);
      ADD_FAILURE() << "accepted, big endian " << big;
    } catch (const EXmlException& e) {
      EXPECT_EQ(e.what(), control);
    }
  }
}

TEST(TXmlReaderTest, TruncatedInputNeverHangs) {
  // Every prefix of a document that uses each construct ends in a result or
  // a failure of the XML layer.
  const std::u16string doc =
      u"<?xml version=\"1.0\"?><r xmlns:p=\"urn:p\"><p:a x=\"1&amp;_x0041_\">t&#65;<![CDATA[c]]><!--k--></p:a>"
      u"<b><b/></b><c v='2'>x</c></r>";
  for (size_t n = 0; n <= doc.size(); ++n) {
    const std::u16string cut = doc.substr(0, n);
    for (int mode = 0; mode < 4; ++mode) {
      try {
        OwnedReader o(cut);
        TXmlReader& r = o.Reader;
        while (r.Read()) {
          if (r.AtEndElement() || r.IsEmptyElement()) continue;
          if (mode == 1 && r.Name() == u"p:a") r.ReadElementContentAsString();
          if (mode == 2 && r.Name() == u"b") r.Skip();
          if (mode == 3 && r.Name() != u"r") r.ReadOuterXml();
        }
      } catch (const EXmlException&) {
      }
    }
  }
}

TEST(TXmlReaderTest, NestingIsCapped) {
  std::u16string deep;
  for (int i = 0; i < TXmlReader::MaxDepth + 1; ++i) deep += u"<a>";
  EXPECT_EQ(Message(deep, ReadAll), "Invalid XML file.");
  std::u16string ok;
  for (int i = 0; i < 100000; ++i) ok += u"<a/>";
  EXPECT_EQ(Message(ok, ReadAll), "(no error)");
}

TEST(TXmlReaderTest, HostileShapesStayLinearOrAreRefused) {
  // A copy full of colons: one pass finds the prefixes to declare.
  std::u16string colons = u"<r xmlns:a=\"urn:a\"><e>";
  for (int i = 0; i < 200000; ++i) colons += u"a:";
  colons += u"</e></r>";
  OwnedReader o(colons);
  MoveTo(o.Reader, u"e");
  const UString outer = o.Reader.ReadOuterXml();
  EXPECT_EQ(outer.substr(0, 29), u"<e xmlns:a=\"urn:a\">a:a:a:a:a:");
  // Namespace declarations in scope are bounded.
  std::u16string decls = u"<r";
  for (size_t i = 0; i <= TXmlReader::MaxBindings; ++i) decls += u" xmlns:p" + U16(std::to_string(i)) + u"=\"u\"";
  decls += u"/>";
  EXPECT_EQ(Message(decls, ReadAll), "Invalid XML file.");
}

TEST(TXmlReaderTest, RunsCutByTheChunkEndAreReadWhole) {
  // Names, values and text that straddle the 33,536-byte decoding chunk.
  for (size_t pad = 33500; pad < 33560; pad += 3) {
    const std::u16string doc = u"<r>" + std::u16string(pad, u' ') + u"<elementname attribute=\"a&amp;b_x0043_\">"
                               u"text\r\nmore_x0044_</elementname></r>";
    OwnedReader o(doc);
    TXmlReader& r = o.Reader;
    MoveTo(r, u"elementname");
    ASSERT_EQ(r.GetAttribute(u"attribute"), u"a&bC") << pad;
    ASSERT_EQ(r.ReadElementContentAsString(), u"text\nmoreD") << pad;
  }
}

} }  // namespace
}  // namespace dedodiv
