#include "spreadsheet/core/xml_encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace cp = xml_code_pages;

TBytes Ascii(const std::string& s) { return TBytes(s.begin(), s.end()); }

TBytes Utf16(const std::u16string& s, bool bigEndian) {
  TBytes out;
  for (char16_t c : s) {
    const auto lo = static_cast<uint8_t>(c & 0xFF), hi = static_cast<uint8_t>(c >> 8);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

TBytes Utf32(const std::u16string& s, bool bigEndian) {
  TBytes out;
  for (char16_t c : s) {
    const TBytes le = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8), 0, 0};
    if (bigEndian) {
      out.insert(out.end(), le.rbegin(), le.rend());
    } else {
      out.insert(out.end(), le.begin(), le.end());
    }
  }
  return out;
}

TBytes Concat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(XmlDeclUtil, FirstGuessFromMarkOrPattern) {
  const std::u16string decl = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
  struct Case {
    const char* what;
    TBytes data;
    int32_t codePage, extra, bom;
  };
  const Case cases[] = {
      {"UTF-8 mark", Concat({0xEF, 0xBB, 0xBF}, Ascii("<?xml version=\"1.0\"?><a/>")), cp::Utf8, 0, 3},
      {"UTF-16LE, no mark", Utf16(decl, false), cp::Utf16LE, 1, 0},
      {"UTF-16LE mark", Concat({0xFF, 0xFE}, Utf16(decl, false)), cp::Utf16LE, 1, 2},
      {"UTF-16BE mark", Concat({0xFE, 0xFF}, Utf16(decl, true)), cp::Utf16BE, 0, 2},
      {"UTF-16BE, no mark", Utf16(decl, true), cp::Utf16BE, 0, 0},
      {"UTF-32BE mark", Concat({0x00, 0x00, 0xFE, 0xFF}, Utf32(decl, true)), cp::Utf32BE, 0, 4},
      {"UTF-32LE mark", Concat({0xFF, 0xFE, 0x00, 0x00}, Utf32(decl, false)), cp::Utf32LE, 3, 4},
      {"UTF-32BE, no mark", Utf32(decl, true), cp::Utf32BE, 0, 0},
      {"UTF-32LE, no mark", Utf32(decl, false), cp::Utf32LE, 3, 0},
      {"plain bytes", Ascii("<?xml version=\"1.0\"?>"), cp::Utf8, 0, 0},
      {"four bytes", Ascii("<?xm"), 1252, 0, 0},
      {"nothing", TBytes(), 1252, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t extra = -1, bom = -1;
    EXPECT_EQ(XmlDeclUtil::GetCodePageToTry(c.data, 1252, extra, bom), c.codePage) << c.what;
    EXPECT_EQ(extra, c.extra) << c.what;
    EXPECT_EQ(bom, c.bom) << c.what;
  }
}

TEST(XmlDeclUtil, DeclByteCountCoversTheLastCharacter) {
  EXPECT_EQ(XmlDeclUtil::GetDeclByteCount(Ascii("<?xml?><a/>"), 0), 7);
  EXPECT_EQ(XmlDeclUtil::GetDeclByteCount(Utf16(u"<?x?>", false), 1), 10);  // 3E at 8, plus its 00
  EXPECT_EQ(XmlDeclUtil::GetDeclByteCount(Ascii(">abc"), 0), -1);          // index 0 is not searched
  EXPECT_EQ(XmlDeclUtil::GetDeclByteCount(TBytes(), 0), -1);
}

TEST(XmlDeclUtil, CheckBOMStripsMarksLeftInText) {
  struct Case {
    std::u16string in, out;
    int32_t codePage;
  };
  const Case cases[] = {
      {std::u16string(u"\u0000\uFFFE<?xml", 7), u"<?xml", cp::Utf32BE},
      {std::u16string(u"\uFEFF\u0000<?xml", 7), u"<?xml", cp::Utf32LE},
      {u"\uFFFE<?xml", u"<?xml", cp::Utf16BE},
      {u"\uFEFF<?xml", u"<?xml", cp::Utf16LE},
      {u"<?xml", u"<?xml", 0},
      {u"\uFEFF<?x", u"\uFEFF<?x", 0},  // 4 characters: left alone
  };
  for (Case c : cases) {
    EXPECT_EQ(XmlDeclUtil::CheckBOM(c.in), c.codePage);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(XmlDeclUtil, FindsTheEncodingPseudoAttribute) {
  struct Case {
    const char16_t* text;
    const char16_t* value;  // null: none
  };
  const Case cases[] = {
      {u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", u"UTF-16"},
      {u"<?xml version=\"1.0\" encoding = \"windows-1252\"?>", u"windows-1252"},
      {u"<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?><a/>", u"iso-8859-1"},
      {u"<?xml version=\"1.0\"\r\n\tencoding=\"utf-8\"?>", u"utf-8"},
      {u"<?xml version=\"1.0\"?><a encoding=\"utf-16\"/>", nullptr},  // the scan ends at "?>"
      {u"<?xml version=\"1.0\" encoding=\"\"?>", nullptr},
      {u"<?xml version=\"1.0\" encoding:\"utf-8\"?>", nullptr},
      {u"<?xml version=\"1.0\" encoding=\"utf-8?>", nullptr},  // no closing quote
      {u"<a/>", nullptr},
      {u"", nullptr},
      {u"<?xml", nullptr},
  };
  for (const Case& c : cases) {
    const UString text = c.text;
    size_t start = 0, end = 0;
    const bool found = XmlDeclUtil::FindDeclaredEncoding(text, start, end);
    EXPECT_EQ(found, c.value != nullptr);
    if (found && c.value) {
      EXPECT_EQ(text.substr(start, end - start), c.value);
    }
  }
}

TEST(XmlDeclUtil, ValueAndWhitespaceHelpers) {
  int32_t close = -1;
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromValue(u"x='abc' y", 2, close), u"abc");
  EXPECT_EQ(close, 6);
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromValue(u"x=abc", 2, close), u"");
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromValue(u"x='abc", 2, close), u"");
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromValue(u"x", 5, close), u"");

  int32_t i = 0;
  XmlDeclUtil::SkipWhitespace(u" \t\r\nab cd", i);
  EXPECT_EQ(i, 4);
  XmlDeclUtil::SkipNotWhitespace(u" \t\r\nab cd", i);
  EXPECT_EQ(i, 6);
  i = 7;
  XmlDeclUtil::SkipNotWhitespace(u" \t\r\nab cd", i);
  EXPECT_EQ(i, 9);  // stops at the end
  EXPECT_FALSE(XmlDeclUtil::IsWhiteSpace(u'\u00A0'));

  EXPECT_TRUE(XmlDeclUtil::CheckHeader({1, 2, 3}, {1, 2}));
  EXPECT_FALSE(XmlDeclUtil::CheckHeader({1}, {1, 2}));
  EXPECT_TRUE(XmlDeclUtil::CheckHeaderNot0({0, 5}, {0}));
  EXPECT_FALSE(XmlDeclUtil::CheckHeaderNot0({0, 0}, {0}));
  EXPECT_FALSE(XmlDeclUtil::CheckHeaderNot0({0}, {0}));
  EXPECT_TRUE(XmlDeclUtil::CheckHeaderNot0Start({7, 0, 0}, {0, 0}));
  EXPECT_FALSE(XmlDeclUtil::CheckHeaderNot0Start({0, 0, 0}, {0, 0}));
  EXPECT_FALSE(XmlDeclUtil::CheckHeaderNot0Start({7, 0}, {0, 0}));

  // The configuration reads the current setting, not a copy taken earlier.
  const double saved = TZozConsts::Get_DpiForReadingImages();
  TZozConsts::Set_DpiForReadingImages(144.0);
  EXPECT_EQ(TDedoDivConfig::DpiForReadingImages(), 144.0);
  TZozConsts::Set_DpiForReadingImages(saved);
}

TEncodingPtr NoBom() { return TEncoding::Shared(TUTF8EncodingNoBom::Instance()); }

TEST(XmlDeclUtil, EncodingFromBytes) {
  const std::u16string utf16Decl = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>";
  const std::u16string plainDecl = u"<?xml version=\"1.0\"?><a/>";
  struct Case {
    const char* what;
    TBytes data;
    int32_t codePage, byteIndex;
  };
  const Case cases[] = {
      {"UTF-8 mark", Concat({0xEF, 0xBB, 0xBF}, Ascii("<?xml version=\"1.0\"?><a/>")), cp::Utf8, 3},
      {"UTF-16LE, no mark", Utf16(utf16Decl, false), cp::Utf16LE, 0},
      {"UTF-16LE mark", Concat({0xFF, 0xFE}, Utf16(utf16Decl, false)), cp::Utf16LE, 2},
      {"UTF-16BE mark, no name", Concat({0xFE, 0xFF}, Utf16(plainDecl, true)), cp::Utf16BE, 2},
      // "UTF-16" names the little-endian encoding, which would read these bytes swapped.
      {"UTF-16BE mark, named UTF-16", Concat({0xFE, 0xFF}, Utf16(utf16Decl, true)), cp::Utf16BE, 2},
      {"UTF-16BE, no mark, named UTF-16", Utf16(utf16Decl, true), cp::Utf16BE, 0},
      // Bytes of one byte per character that call themselves UTF-16.
      {"UTF-8 named UTF-16", Ascii("<?xml version=\"1.0\" encoding=\"utf-16\"?><a/>"), cp::Utf8, 0},
      {"UTF-32BE mark", Concat({0x00, 0x00, 0xFE, 0xFF}, Utf32(plainDecl, true)), cp::Utf32BE, 4},
      {"UTF-32LE, named utf-32", Utf32(u"<?xml version=\"1.0\" encoding=\"utf-32\"?>", false), cp::Utf32LE, 0},
      {"windows-1252", Ascii("<?xml version=\"1.0\" encoding = \"windows-1252\"?><a>\x80</a>"), 1252, 0},
      {"shift_jis", Ascii("<?xml version='1.0' encoding='Shift_JIS'?><a>\x82\xA0</a>"), 932, 0},
      {"iso-8859-1", Ascii("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), 28591, 0},
      {"unknown name", Ascii("<?xml version=\"1.0\" encoding=\"x-klingon\"?><a/>"), cp::Utf8, 0},
      {"no declaration", Ascii("<a encoding=\"utf-16\"/>"), cp::Utf8, 0},
      {"encoding after the declaration", Ascii("<?xml version=\"1.0\"?><a encoding=\"utf-16\"/>"), cp::Utf8, 0},
      {"value without quotes", Ascii("<?xml version=\"1.0\" encoding=utf-16?>"), cp::Utf8, 0},
      {"no >", Ascii("<?xml version=\"1.0\" encoding=\"utf-16\""), cp::Utf8, 0},
      {"not XML", TBytes{0x00, 0x01, 0xFF, 0x3E, 0x80, 0xC3}, cp::Utf16BE, 0},
  };
  for (const Case& c : cases) {
    int32_t byteIndex = -1;
    const TEncodingPtr e = XmlDeclUtil::GetEncodingFromBytes(c.data, NoBom(), byteIndex);
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_EQ(e->CodePage(), c.codePage) << c.what;
    EXPECT_EQ(byteIndex, c.byteIndex) << c.what;
  }
}

TEST(XmlDeclUtil, EncodingFromBytesDecodesTheDocument) {
  int32_t byteIndex = -1;
  const TBytes sjis = Ascii("<?xml version='1.0' encoding='shift_jis'?><a>\x93\xFA\x96\x7B</a>");
  const TEncodingPtr e = XmlDeclUtil::GetEncodingFromBytes(sjis, NoBom(), byteIndex);
  EXPECT_FALSE(XmlDeclUtil::EncodingIsStatic(e));
  EXPECT_EQ(e->GetString(std::span(sjis).subspan(static_cast<size_t>(byteIndex))),
            u"<?xml version='1.0' encoding='shift_jis'?><a>\u65E5\u672C</a>");

  const std::u16string text = u"<?xml version=\"1.0\" encoding=\"utf-16\"?><a>\u65E5</a>";
  const TBytes be = Concat({0xFE, 0xFF}, Utf16(text, true));
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromBytes(be, NoBom(), byteIndex)->GetString(std::span(be).subspan(2)), text);
}

TEST(XmlDeclUtil, ShortAndTruncatedBytesGiveTheFirstGuess) {
  // The character holding ">" is cut short: the bytes there are all that is read.
  const TBytes utf16 = Utf16(u"<?x>", false);
  const TBytes utf32 = Utf32(u"<?x>", false);
  const TBytes utf16Marked = Concat({0xFF, 0xFE}, Utf16(u"<?x>", false));
  const struct {
    TBytes data;
    int32_t codePage, byteIndex;
  } cases[] = {
      {TBytes(utf16.begin(), utf16.end() - 1), cp::Utf16LE, 0},
      {TBytes(utf32.begin(), utf32.end() - 3), cp::Utf32LE, 0},
      {TBytes(utf16Marked.begin(), utf16Marked.end() - 1), cp::Utf16LE, 2},
      {TBytes{0xFF, 0xFE, 0x3C, 0x3E, 0x00}, cp::Utf16LE, 2},
      {TBytes{0xEF, 0xBB, 0xBF, 0x3C, 0x3E}, cp::Utf8, 3},
      {Ascii("<?x>"), 1252, 0},  // 4 bytes: the default
      {TBytes{0xFF, 0xFE}, 1252, 0},
      {TBytes(), 1252, 0},
  };
  const TEncodingPtr ansi = TEncoding::GetEncoding(u"windows-1252");
  for (const auto& c : cases) {
    int32_t byteIndex = -1;
    const TEncodingPtr e = XmlDeclUtil::GetEncodingFromBytes(c.data, ansi, byteIndex);
    EXPECT_EQ(e->CodePage(), c.codePage) << c.data.size();
    EXPECT_EQ(byteIndex, c.byteIndex) << c.data.size();
  }
  int32_t byteIndex = -1;
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromBytes(Ascii("<?x>"), ansi, byteIndex), ansi);
}

TEST(XmlDeclUtil, EncodingFromDeclarationText) {
  const TEncodingPtr ansi = TEncoding::GetEncoding(u"windows-1252");
  struct Case {
    const char* what;
    std::u16string text;
    TEncodingPtr given;
    int32_t codePage;
    std::u16string after;
  };
  const Case cases[] = {
      {"utf-8", u"<?xml version=\"1.0\" encoding=\"utf-8\"?>", ansi, cp::Utf8,
       u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
      {"blanks around =", u"<?xml version=\"1.0\" encoding = \"windows-1252\"?>", NoBom(), 1252,
       u"<?xml version=\"1.0\" encoding = \"windows-1252\"?>"},
      {"Shift_JIS", u"<?xml version='1.0' encoding='Shift_JIS'?><a/>", NoBom(), 932,
       u"<?xml version='1.0' encoding='Shift_JIS'?><a/>"},
      {"unknown, UTF-8 given", u"<?xml version=\"1.0\" encoding=\"x-klingon\"?><a/>", NoBom(), cp::Utf8,
       u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
      {"unknown, 1252 given", u"<?xml version='1.0' encoding='x-klingon' standalone='yes'?>", ansi, 1252,
       u"<?xml version='1.0' encoding='Windows-1252' standalone='yes'?>"},
      {"no converter here", u"<?xml version=\"1.0\" encoding=\"Johab\"?>", NoBom(), cp::Utf8,
       u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
      {"after the declaration", u"<?xml version=\"1.0\"?><a encoding=\"utf-16\"/>", NoBom(), cp::Utf8,
       u"<?xml version=\"1.0\"?><a encoding=\"utf-16\"/>"},
      {"no declaration", u"<a/>", ansi, 1252, u"<a/>"},
      {"capital XML", u"<?XML version=\"1.0\" encoding=\"utf-16\"?>", ansi, 1252,
       u"<?XML version=\"1.0\" encoding=\"utf-16\"?>"},
      {"empty value", u"<?xml version=\"1.0\" encoding=\"\"?>", ansi, 1252, u"<?xml version=\"1.0\" encoding=\"\"?>"},
      {"empty text", u"", ansi, 1252, u""},
      {"mark left in text", u"\uFEFF<?xml version=\"1.0\"?>", ansi, cp::Utf16LE, u"<?xml version=\"1.0\"?>"},
      {"swapped mark", u"\uFFFE<?xml version=\"1.0\"?>", ansi, cp::Utf16BE, u"<?xml version=\"1.0\"?>"},
      {"mark, then a name", u"\uFEFF<?xml version=\"1.0\" encoding=\"utf-8\"?>", ansi, cp::Utf8,
       u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    const TEncodingPtr e = XmlDeclUtil::GetEncodingFromXmlDeclaration(text, c.given);
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_EQ(e->CodePage(), c.codePage) << c.what;
    EXPECT_EQ(text, c.after) << c.what;
  }
  // The default is handed back itself, and a rewritten declaration reads back as what it now names.
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"x-klingon\"?>";
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromXmlDeclaration(text, NoBom()).get(), &TUTF8EncodingNoBom::Instance());
  EXPECT_EQ(XmlDeclUtil::GetEncodingFromXmlDeclaration(text, ansi).get(), &TEncoding::UTF8());
  EXPECT_THROW(XmlDeclUtil::GetEncodingFromXmlDeclaration(text, nullptr), Exception);
}

TEST(XmlDeclUtil, EncodingObjectsAndWhichAreStatic) {
  const std::u16string decl = u"<?xml version=\"1.0\"?>";
  const struct {
    TBytes data;
    const TEncoding* shared;  // null: a new encoding
    int32_t codePage;
  } cases[] = {
      {Ascii("<?xml version=\"1.0\"?>"), &TEncoding::UTF8(), cp::Utf8},
      {Utf16(decl, false), &TEncoding::Unicode(), cp::Utf16LE},
      {Utf16(decl, true), &TEncoding::BigEndianUnicode(), cp::Utf16BE},
      {Utf32(decl, false), nullptr, cp::Utf32LE},
      {Concat({0x00, 0x00, 0xFE, 0xFF}, Utf32(decl, true)), nullptr, cp::Utf32BE},
  };
  for (const auto& c : cases) {
    int32_t extra = -1, bom = -1;
    const TEncodingPtr e = XmlDeclUtil::GetEncodingToTry(c.data, NoBom(), extra, bom);
    EXPECT_EQ(e->CodePage(), c.codePage);
    EXPECT_EQ(XmlDeclUtil::EncodingIsStatic(e), c.shared != nullptr) << c.codePage;
    if (c.shared) {
      EXPECT_EQ(e.get(), c.shared);
    }
  }
  EXPECT_TRUE(XmlDeclUtil::EncodingIsStatic(NoBom()));
  EXPECT_FALSE(XmlDeclUtil::EncodingIsStatic(TEncoding::GetEncoding(u"iso-8859-1")));
  EXPECT_FALSE(XmlDeclUtil::EncodingIsStatic(nullptr));
  EXPECT_FALSE(XmlDeclUtil::EncodingIsStatic(std::make_shared<TUTF8EncodingNoBom>()));
}

// Text turned into bytes with the encoding its declaration names, and read
// back from those bytes.
TEST(XmlDeclUtil, TextRoundTripsThroughTheDeclaredEncoding) {
  const std::u16string body = u"<a>x \u65E5\u672C\u3042</a>";
  for (const char16_t* name : {u"utf-8", u"UTF-16", u"shift_jis", u"euc-jp", u"utf-32"}) {
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"" + std::u16string(name) + u"\"?>" + body;
    const std::u16string original = text;
    const TEncodingPtr out = XmlDeclUtil::GetEncodingFromXmlDeclaration(text, NoBom());
    EXPECT_EQ(text, original);
    const TBytes bytes = out->GetBytes(text);
    int32_t byteIndex = -1;
    const TEncodingPtr in = XmlDeclUtil::GetEncodingFromBytes(bytes, NoBom(), byteIndex);
    EXPECT_EQ(in->CodePage(), out->CodePage());
    EXPECT_EQ(in->GetString(std::span(bytes).subspan(static_cast<size_t>(byteIndex))), original);
  }
}

} }  // namespace
}  // namespace dedodiv
