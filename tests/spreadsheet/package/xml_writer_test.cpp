// The XML writer: tag forms, namespace declarations, escaping, encodings,
// and that what it writes is well-formed (checked with xmllint) and reads
// back unchanged through the pull reader.

#include "spreadsheet/package/xml_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "spreadsheet/package/xml_exception.h"
#include "tests/spreadsheet/package/xml_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using xml_test::StreamText;

// Runs `write` on a fresh writer over a memory stream and returns the text.
template <class F>
std::u16string Written(F write) {
  TMemoryStream ms;
  {
    TXmlWriter w(ms);
    write(w);
    w.Flush();
  }
  return StreamText(ms);
}

// xmllint's verdict on bytes: empty when well-formed, else its complaint.
std::string XmlLint(const std::vector<uint8_t>& bytes) {
  char path[] = "/tmp/xml_writer_test_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "mkstemp failed";
  close(fd);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string errPath = std::string(path) + ".err";
  const std::string cmd = "xmllint --noout " + std::string(path) + " 2>" + errPath;
  const int rc = std::system(cmd.c_str());
  std::ifstream err(errPath);
  std::string complaint((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  std::remove(path);
  std::remove(errPath.c_str());
  return rc == 0 ? std::string() : "xmllint: " + complaint;
}

bool HaveXmlLint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

TEST(TXmlWriterTest, TagFormsAndDocumentDeclaration) {
  const std::u16string text = Written([](TXmlWriter& w) {
    w.WriteStartDocument(true);
    w.WriteStartElement(u"a");
    w.WriteAttributeString(u"k", u"v");
    w.WriteStartElement(u"b");
    w.WriteEndElement();
    w.WriteElementString({}, u"c", {}, u"x");
    w.WriteElementString({}, u"d", {}, u"");
    w.WriteEndElement();
    w.WriteEndDocument();
  });
  EXPECT_EQ(text,
            u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><a k=\"v\"><b /><c>x</c><d /></a>");
}

TEST(TXmlWriterTest, EndDocumentFailsWhileAnElementIsOpen) {
  TMemoryStream ms;
  TXmlWriter w(ms);
  w.WriteStartElement(u"a");
  EXPECT_THROW(w.WriteEndDocument(), EXmlException);
  w.WriteEndElement();
  w.WriteEndDocument();
  w.Flush();
  EXPECT_EQ(StreamText(ms), u"<a />");
  EXPECT_THROW(w.WriteEndElement(), EXmlException);
}

TEST(TXmlWriterTest, DeclaresNamespacesOnceAfterTheAttributes) {
  const std::u16string text = Written([](TXmlWriter& w) {
    w.WriteStartElement(u"worksheet", u"urn:main");
    w.WriteAttributeString(u"xmlns", u"r", {}, u"urn:rel");  // written at once
    w.WriteAttributeString(u"mc", u"Ignorable", u"urn:mc", u"x14ac");
    w.WriteStartElement(u"sheetData", u"urn:main");  // in scope: nothing declared
    w.WriteStartElement(u"x14", u"ext", u"urn:x14");
    w.WriteAttributeString(u"id", u"urn:rel", u"rId1");  // the bound prefix is found
    w.WriteEndElement();
    w.WriteStartElement(u"x14", u"ext", u"urn:x14");  // the sibling declares it again
    w.WriteEndElement();
    w.WriteEndElement();
    w.WriteEndElement();
  });
  EXPECT_EQ(text,
            u"<worksheet xmlns:r=\"urn:rel\" mc:Ignorable=\"x14ac\" xmlns:mc=\"urn:mc\" xmlns=\"urn:main\">"
            u"<sheetData><x14:ext r:id=\"rId1\" xmlns:x14=\"urn:x14\" /><x14:ext xmlns:x14=\"urn:x14\" />"
            u"</sheetData></worksheet>");
  EXPECT_EQ(Written([](TXmlWriter& w) {
              w.WriteStartElement(u"a");
              w.WriteAttributeString(u"xmlns", u"p", u"urn:p", u"urn:p");  // pending
              w.WriteStartElement(u"b", u"urn:p");                         // takes the bound prefix
              w.WriteEndElement();
              w.WriteEndElement();
            }),
            u"<a xmlns:p=\"urn:p\"><p:b /></a>");
  // A namespace bound only as the default cannot name an attribute: the
  // prefix that comes with it is declared.
  EXPECT_EQ(Written([](TXmlWriter& w) {
              w.WriteStartElement(u"a", u"urn:p");
              w.WriteAttributeString(u"p", u"k", u"urn:p", u"v");
              w.WriteEndElement();
            }),
            u"<a p:k=\"v\" xmlns:p=\"urn:p\" xmlns=\"urn:p\" />");
}

TEST(TXmlWriterTest, EscapesTextAndAttributes) {
  struct Case {
    std::u16string in, text, attribute, textUnencoded;
  };
  const std::u16string ffff(1, char16_t(0xFFFF));
  const std::u16string lone(1, char16_t(0xD800));
  const std::vector<Case> cases = {
      {u"a&b<c>d\"e'f", u"a&amp;b&lt;c&gt;d&quot;e'f", u"a&amp;b&lt;c&gt;d&quot;e'f", u"a&amp;b&lt;c&gt;d&quot;e'f"},
      {u"1\n2\t3", u"1\n2\t3", u"1&#xA;2&#x9;3", u"1\n2\t3"},
      {u"a\rb\x01" u"c" + ffff, u"a_x000D_b_x0001_c_xFFFF_", u"a_x000D_b_x0001_c_xFFFF_", u"abc"},
      {u"_x0041_ and _x41_ and _xZZZZ_", u"_x005F_x0041_ and _x41_ and _xZZZZ_",
       u"_x005F_x0041_ and _x41_ and _xZZZZ_", u"_x0041_ and _x41_ and _xZZZZ_"},
      {u"pair \U0001F600 lone " + lone + u"!" + std::u16string(1, char16_t(0xDC00)),
       u"pair \U0001F600 lone _xD800_!_xDC00_", u"pair \U0001F600 lone _xD800_!_xDC00_", u"pair \U0001F600 lone !"},
  };
  for (const Case& c : cases) {
    for (bool encode : {true, false}) {
      const std::u16string text = Written([&](TXmlWriter& w) {
        w.SetEncodeSpecialChars(encode);
        w.WriteStartElement(u"a");
        w.WriteAttributeString(u"v", c.in);
        w.WriteString(c.in);
        w.WriteEndElement();
      });
      const std::u16string expectedText = encode ? c.text : c.textUnencoded;
      std::u16string expectedAttribute = c.attribute;
      if (!encode) {
        expectedAttribute = c.textUnencoded;
        if (c.in.find(u'\n') != std::u16string::npos) expectedAttribute = u"1&#xA;2&#x9;3";
      }
      EXPECT_EQ(text, u"<a v=\"" + expectedAttribute + u"\">" + expectedText + u"</a>")
          << platform::Utf16ToUtf8(c.in) << " encode=" << encode;
    }
  }
}

TEST(TXmlWriterTest, PreservesWhitespaceOnlyWhenItWouldBeLost) {
  struct Case {
    std::u16string text;
    bool preserved;
  };
  for (const Case& c : std::vector<Case>{{u" lead", true},
                                         {u"trail\t", true},
                                         {u"two  blanks", true},
                                         {u"line\n", true},
                                         {u"one blank", false},
                                         {u"", false}}) {
    const std::u16string text = Written([&](TXmlWriter& w) {
      w.WriteStartElement(u"t");
      w.WriteString(c.text, true);
      w.WriteEndElement();
    });
    EXPECT_EQ(text.find(u"xml:space=\"preserve\"") != std::u16string::npos, c.preserved)
        << platform::Utf16ToUtf8(text);
  }
  EXPECT_EQ(Written([](TXmlWriter& w) {
              w.WriteStartElement(u"t");
              w.WriteString(u" x", false);
              w.WriteEndElement();
            }),
            u"<t> x</t>");
}

TEST(TXmlWriterTest, AttributeOutsideAnOpenStartTagIsRefused) {
  TMemoryStream ms;
  TXmlWriter w(ms);
  w.WriteStartElement(u"a");
  w.WriteString(u"x");
  EXPECT_THROW(w.WriteAttributeString(u"k", u"v"), EXmlException);
}

TEST(TXmlWriterTest, StreamWriterEncodingsAndPreamble) {
  const std::u16string long_text = std::u16string(70000, u'\u00E9') + u"\U0001F600";
  for (int codePage : {1201, 1200}) {
    TMemoryStream ms;
    {
      TXmlStreamWriter sw(ms, std::make_shared<const TEncoding>(codePage), 4096, true);
      sw.Write(long_text);
      sw.Flush();
    }
    const auto& d = ms.Data();
    ASSERT_EQ(d.size(), 2 + 2 * long_text.size());
    const bool big = codePage == 1201;
    EXPECT_EQ(d[0], big ? 0xFE : 0xFF);
    EXPECT_EQ(d[2], big ? 0x00 : 0xE9);
    EXPECT_EQ(d[3], big ? 0xE9 : 0x00);
  }
  // No mark over a stream that already holds bytes.
  TMemoryStream ms;
  ms.Write("x", 1);
  {
    TXmlStreamWriter sw(ms, std::make_shared<const TEncoding>(65001), 4096, true);
    sw.Write(u"y");
  }
  EXPECT_EQ(ms.Data(), (std::vector<uint8_t>{'x', 'y'}));
}

TEST(TXmlWriterTest, StreamWriterTextForms) {
  TMemoryStream ms;
  TXmlStreamWriter sw(ms, nullptr, 16, false);
  sw.Write(true);
  sw.Write(u',');
  sw.Write(false);
  sw.WriteLine(int32_t{-7});
  sw.Write(int64_t{1} << 40);
  sw.Write(uint32_t{4000000000u});
  sw.WriteLine();
  // A pair split over two writes is still one character.
  sw.Write(char16_t(0xD83D));
  sw.Write(char16_t(0xDE00));
  sw.Flush();
  EXPECT_EQ(StreamText(ms), u"-1,0-7\r\n10995116277764000000000\r\n\U0001F600");
}

// UTF-8 of ASCII runs of every length up to past two 8-unit steps, with a
// unit of each other form at every position (or none), against a plain
// unit-at-a-time encoder: the ASCII steps stop and resume at the right
// unit and never carry a wider unit through as one byte.
TEST(TXmlWriterTest, Utf8OfAsciiRunsWithOtherFormsAtEveryPlace) {
  const auto reference = [](std::u16string_view s) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < s.size(); ++i) {
      uint32_t c = s[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
      else if (c >= 0xD800 && c <= 0xDFFF)
        c = 0xFFFD;
      if (c < 0x80) {
        out.push_back(uint8_t(c));
      } else if (c < 0x800) {
        out.insert(out.end(), {uint8_t(0xC0 | c >> 6), uint8_t(0x80 | (c & 0x3F))});
      } else if (c < 0x10000) {
        out.insert(out.end(), {uint8_t(0xE0 | c >> 12), uint8_t(0x80 | (c >> 6 & 0x3F)), uint8_t(0x80 | (c & 0x3F))});
      } else {
        out.insert(out.end(), {uint8_t(0xF0 | c >> 18), uint8_t(0x80 | (c >> 12 & 0x3F)),
                               uint8_t(0x80 | (c >> 6 & 0x3F)), uint8_t(0x80 | (c & 0x3F))});
      }
    }
    return out;
  };
  const std::u16string others[] = {u"", u"\u0080", u"\u00FF", u"\u0100", u"\u07FF", u"\u0800", u"\uFFFF",
                                   u"\U0001F600", std::u16string(1, char16_t(0xDC00)),
                                   std::u16string(1, char16_t(0xD800)) + u"x"};
  for (size_t length = 0; length <= 20; ++length) {
    for (const std::u16string& other : others) {
      for (size_t at = 0; at <= length; ++at) {
        std::u16string text;
        for (size_t i = 0; i < length; ++i) text += char16_t(i % 3 == 0 ? u'\x7F' : u'a' + i);
        text.insert(at, other);
        TMemoryStream ms;
        {
          TXmlStreamWriter sw(ms, nullptr, 4096, false);
          sw.Write(text);
          sw.Flush();
        }
        EXPECT_EQ(ms.Data(), reference(text)) << length << " " << at << " " << other.size();
      }
    }
  }
}

TEST(TXmlWriterTest, CodePageOutputAndUnencodableText) {
  TMemoryStream ms;
  {
    TXmlWriter w(ms, true, std::make_shared<const TEncoding>(1252));
    w.WriteStartElement(u"a");
    w.WriteString(u"caf\u00E9 \u20AC");
    w.WriteEndElement();
    w.Flush();
  }
  EXPECT_EQ(ms.Data(), (std::vector<uint8_t>{'<', 'a', '>', 'c', 'a', 'f', 0xE9, ' ', 0x80, '<', '/', 'a', '>'}));
}

TEST(TXmlWriterTest, DestructorWritesNothingWhileUnwinding) {
  TMemoryStream ms;
  try {
    TXmlWriter w(ms);
    w.WriteStartElement(u"a");
    throw std::runtime_error("save failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ms.Size(), 0);
  {
    TXmlWriter w(ms);
    w.WriteStartElement(u"a");
    w.WriteEndElement();
  }
  EXPECT_EQ(StreamText(ms), u"<a />");
}

TEST(TXmlWriterTest, RandomTextOfTrickyUnitsReadsBackUnchanged) {
  // Pieces that interact: escape-looking runs next to units that are
  // themselves written as escapes, markup, line breaks, lone surrogates.
  std::vector<std::u16string> pieces = {u"_x0041", u"_xfFfF", u"_x", u"_x00", u"_", u"x", u"0A", u"_x005F_",
                                        u"\r",     u"\n",     u"\t", u" ",    u"&", u"<", u">",  u"\"",
                                        u"'",      u"\x01",   u"\u00E9", u"\uFFFE", u"\uFFFF", u"\U0001F600"};
  pieces.push_back(std::u16string(1, char16_t(0xD800)));
  pieces.push_back(std::u16string(1, char16_t(0xDC00)));
  std::mt19937 rng(24);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1), length(0, 8);
  for (int n = 0; n < 3000; ++n) {
    std::u16string text;
    for (size_t k = length(rng); k > 0; --k) text += pieces[pick(rng)];
    TMemoryStream ms;
    {
      TXmlWriter w(ms);
      w.WriteStartElement(u"a");
      w.WriteAttributeString(u"v", text);
      w.WriteString(text, true);
      w.WriteEndElement();
      w.Flush();
    }
    ms.SetPosition(0);
    TXmlReader r(ms);
    ASSERT_TRUE(r.Read());
    ASSERT_EQ(r.GetAttribute(u"v"), text) << platform::Utf16ToUtf8(StreamText(ms));
    ASSERT_EQ(r.ReadElementContentAsString(), text) << platform::Utf16ToUtf8(StreamText(ms));
  }
}

TEST(TXmlWriterTest, AnIndependentParserReadsTheValuesWritten) {
  if (std::system("python3 -c 'import xml.dom.minidom' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  // Text that XML can hold as it is: a conforming parser must see it intact,
  // tabs and line feeds in the attribute value included.
  const std::u16string value = u" a\tb\nc  &<>\"' \u00E9\u20AC\U0001F600 ]]> end\t";
  TMemoryStream ms;
  {
    TXmlWriter w(ms);
    w.WriteStartDocument(true);
    w.WriteStartElement(u"a");
    w.WriteAttributeString(u"v", value);
    w.WriteString(value, true);
    w.WriteEndElement();
    w.Flush();
  }
  char path[] = "/tmp/xml_writer_peer_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(ms.Data().data()), static_cast<std::streamsize>(ms.Data().size()));
  }
  std::string hex;
  for (unsigned char c : platform::Utf16ToUtf8(value)) {
    const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  const std::string script =
      "import sys, xml.dom.minidom as m\n"
      "d = m.parse(sys.argv[1]).documentElement\n"
      "want = bytes.fromhex(sys.argv[2]).decode('utf-8')\n"
      "text = ''.join(n.data for n in d.childNodes)\n"
      "sys.exit(0 if d.getAttribute('v') == want and text == want else 1)\n";
  const std::string cmd = "python3 -c \"" + script + "\" " + path + " " + hex;
  const int rc = std::system(cmd.c_str());
  std::remove(path);
  EXPECT_EQ(rc, 0);
}

TEST(TXmlWriterTest, EverythingWrittenIsWellFormedAndReadsBack) {
  if (!HaveXmlLint()) GTEST_SKIP() << "xmllint is not installed";
  // Every unit class the escaping knows, in text and in attributes.
  std::u16string hostile;
  for (char16_t c = 0; c < 0x80; ++c) hostile.push_back(c);
  hostile += u"_x0041_ _x005f_ \u00E9\u20AC\U0001F600";
  hostile.push_back(char16_t(0xD800));
  hostile.push_back(char16_t(0xDFFF));
  hostile.push_back(char16_t(0xFFFE));
  hostile.push_back(char16_t(0xFFFF));
  hostile += u"  \r\n end ";
  for (int codePage : {65001, 1200, 1201}) {
    TMemoryStream ms;
    {
      TXmlWriter w(ms, true, std::make_shared<const TEncoding>(codePage));
      w.WriteStartDocument(true, TZozEncoding::WebName(codePage));
      w.WriteStartElement(u"x", u"root", u"urn:root");
      w.WriteAttributeString(u"xmlns", u"r", {}, u"urn:rel");
      w.WriteAttributeString(u"r", u"id", u"urn:rel", hostile);
      w.WriteStartElement(u"t", u"urn:root");
      w.WriteString(hostile, true);
      w.WriteEndElement();
      w.WriteStartElement(u"q", u"e", u"urn:other");
      w.WriteEndElement();
      w.WriteEndElement();
      w.WriteEndDocument();
      w.Flush();
    }
    EXPECT_EQ(XmlLint(ms.Data()), "") << codePage;
    ms.SetPosition(0);
    TXmlReader r(ms);
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.NamespaceURI(), u"urn:root");
    EXPECT_EQ(r.GetAttribute(u"id", u"urn:rel"), hostile) << codePage;
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.GetAttribute(u"space", u"xml"), u"preserve");
    // Text reads back with CR turned into its escape and so kept.
    EXPECT_EQ(r.ReadElementContentAsString(), hostile) << codePage;
    EXPECT_EQ(r.NamespaceURI(), u"urn:other");
  }
}

} }  // namespace
}  // namespace dedodiv
