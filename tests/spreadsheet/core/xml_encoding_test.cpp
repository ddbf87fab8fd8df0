#include "spreadsheet/core/xml_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace dedodiv {
namespace {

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

  EXPECT_EQ(TDedoDivConfig::DpiForReadingImages(), TZozConsts::Get_DpiForReadingImages());
}

}  // namespace
}  // namespace dedodiv
