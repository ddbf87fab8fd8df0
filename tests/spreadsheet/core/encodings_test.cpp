#include "spreadsheet/core/encodings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/code_pages.h"
#include "platform/unicode.h"
#include "platform/utf.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

std::vector<uint8_t> B(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

TEST(EncodingsTest, LazyEncodingBuildsNoEncodingForAscii) {
  LazyEncoding lazy(1252);
  const auto abc = B({'a', 'b', 'c', 'd'});
  EXPECT_EQ(U8(lazy.GetString(abc, 3)), "abc");
  EXPECT_FALSE(lazy.HasEncoding());
  EXPECT_EQ(lazy.GetString(abc, 0), u"");
  EXPECT_THROW(lazy.GetString(abc, 5), ERangeError);
  EXPECT_EQ(lazy.GetString(B({0x80}), 1), u"\u20AC");
  EXPECT_TRUE(lazy.HasEncoding());
  EXPECT_EQ(U8(lazy.GetString(abc, 2)), "ab");

  LazyEncoding utf16(1200);
  EXPECT_TRUE(utf16.Is16Bit());
  EXPECT_EQ(utf16.GetString(B({'a', 0, 'b', 0}), 4), u"ab");  // never read as ASCII bytes

  LazyEncoding unsupported(99);
  EXPECT_EQ(U8(unsupported.GetString(B({'o', 'k'}), 2)), "ok");
  EXPECT_THROW(unsupported.GetString(B({0xC0}), 1), Exception);
}

TEST(EncodingsTest, WebNames) {
  EXPECT_EQ(U8(TZozEncoding::WebName(65001)), "utf-8");
  EXPECT_EQ(U8(TZozEncoding::WebName(1252)), "Windows-1252");
  EXPECT_EQ(U8(TZozEncoding::WebName(99)), "");
  EXPECT_EQ(U8(TZozEncoding::WebName(37)), "IBM037");
  EXPECT_EQ(U8(TZozEncoding::WebName(20932)), "EUC-JP");
  EXPECT_EQ(U8(TZozEncoding::WebName(51932)), "euc-jp");
  EXPECT_EQ(U8(TZozEncoding::WebName(50222)), "iso-2022-jp");
  EXPECT_EQ(U8(TZozEncoding::WebName(TUTF8EncodingNoBom::Instance())), "utf-8");
  // Every named code page converts, but those the converters lack.
  int named = 0;
  for (int32_t cp = 0; cp <= 65535; ++cp) {
    if (TZozEncoding::WebName(cp).empty()) continue;
    ++named;
    if (cp != 1361 && cp != 720 && cp != 10001 && cp != 10002 && cp != 10003 && cp != 10004 && cp != 10005 &&
        cp != 10008 && cp != 10010 && cp != 10017 && cp != 10021 && cp != 10079 && cp != 10082 && cp != 20000 &&
        cp != 20001 && cp != 20002 && cp != 20003 && cp != 20004 && cp != 20005 && cp != 20105 && cp != 20106 &&
        cp != 20107 && cp != 20108 && cp != 20261 && cp != 20269 && cp != 20936 && cp != 20949 && cp != 29001 && cp != 20423 && cp != 20833 &&
        cp != 20880 && cp != 20905 && cp != 20924) {
      EXPECT_TRUE(platform::IsCodePageSupported(cp)) << cp;
    }
  }
  EXPECT_EQ(named, 140);
}

TEST(EncodingsTest, PreamblesAndRoundTrips) {
  EXPECT_TRUE(TUTF8EncodingNoBom::Instance().GetPreamble().empty());
  EXPECT_TRUE(TUnicodeEncodingNoBom().GetPreamble().empty());
  EXPECT_EQ(TEncoding(65001).GetPreamble(), B({0xEF, 0xBB, 0xBF}));
  EXPECT_EQ(TEncoding(1200).GetPreamble(), B({0xFF, 0xFE}));
  const UString text = u"Abc \u65E5\u672C\u8A9E";
  for (int32_t cp : {65001, 1200, 932, 54936, 20932, 949, 950}) {
    TEncoding e(cp);
    EXPECT_EQ(e.GetString(e.GetBytes(text)), text) << cp;
  }
  EXPECT_EQ(TEncoding(932).GetBytes(u"\u65E5"), B({0x93, 0xFA}));
  EXPECT_EQ(TEncoding(1252).GetBytes(u"\u20AC\u00E9\u65E5"), B({0x80, 0xE9, '?'}));
  EXPECT_EQ(TEncoding(437).GetBytes(u"\u001A\u00B5"), B({0x1A, 0xE6}));
  EXPECT_EQ(TUnicodeEncodingNoBom().GetBytes(u"\u65E5"), B({0xE5, 0x65}));

  const auto sjis = B({0x82, 0xA0, 'x'});  // "あx"
  TEncoding e932(932);
  char16_t chars[8];
  EXPECT_EQ(TZozEncoding::GetCharsX(e932, sjis.data(), sjis.size(), chars, 8), 2u);
  EXPECT_EQ(chars[0], u'\u3042');
  EXPECT_THROW(TZozEncoding::GetCharsX(e932, sjis.data(), sjis.size(), chars, 1), ERangeError);
  EXPECT_EQ(TZozEncoding::GetCharCountX(e932, sjis.data(), sjis.size()), 2u);
  EXPECT_EQ(TZozEncoding::GetByteCountX(e932, chars, 2), 3u);
  // A truncated lead byte decodes to a substitute, never past the buffer.
  EXPECT_EQ(e932.GetString(B({'a', 0x82})).size(), 2u);
}

// Single-byte code pages decode every byte as Python's codecs do (bytes that
// Python leaves undefined are not compared).
TEST(EncodingsTest, SingleByteCodePagesAgreeWithPythonCodecs) {
  const struct { int32_t cp; const char* codec; } pages[] = {
      {1252, "cp1252"}, {1250, "cp1250"}, {1251, "cp1251"},   {1253, "cp1253"},  {1257, "cp1257"},
      {437, "cp437"},   {850, "cp850"},   {866, "cp866"},     {37, "cp037"},     {28592, "iso8859_2"},
      {28605, "iso8859_15"}, {20866, "koi8_r"}, {21866, "koi8_u"}, {10007, "mac_cyrillic"},
  };
  // One run of python3 prints a line of 256 code points per codec.
  std::string codecs;
  for (const auto& page : pages) codecs += std::string(codecs.empty() ? "" : ",") + "'" + page.codec + "'";
  const std::string script = "import sys\nfor c in [" + codecs +
                             "]: sys.stdout.write(' '.join('%04X' % ord(bytes([b]).decode(c, 'replace')) for b in "
                             "range(256)) + '\\n')";
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string cmd = python + " -c \"" + script + "\" 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) GTEST_SKIP() << "python3 not available";
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  const size_t lineLength = 256 * 5;
  if (out.size() < std::size(pages) * lineLength) GTEST_SKIP() << "python3 not available";
  for (size_t p = 0; p < std::size(pages); ++p) {
    const auto& page = pages[p];
    const std::string line = out.substr(p * lineLength, lineLength);
    TEncoding enc(page.cp);
    for (int b = 0; b < 256; ++b) {
      const unsigned expected = std::stoul(line.substr(static_cast<size_t>(b) * 5, 4), nullptr, 16);
      if (expected == 0xFFFD) continue;
      const uint8_t byte = static_cast<uint8_t>(b);
      const UString got = enc.GetString(std::span<const uint8_t>(&byte, 1));
      ASSERT_EQ(got.size(), 1u) << page.cp << " byte " << b;
      EXPECT_EQ(static_cast<unsigned>(got[0]), expected) << page.cp << " byte " << b;
    }
  }
  // The bytes that Windows-1252 leaves undefined map to themselves.
  EXPECT_EQ(TEncoding(1252).GetString(B({0x81, 0x8D, 0x8F, 0x90, 0x9D})), u"\u0081\u008D\u008F\u0090\u009D");
}

TEST(EncodingsTest, NamesFindTheirCodePagesWithoutCase) {
  // Every web name, in its own spelling and in capitals, leads back to a
  // code page of that name.
  for (int32_t cp = 0; cp <= 65535; ++cp) {
    const UString name = TZozEncoding::WebName(cp);
    if (name.empty()) continue;
    for (const UString& spelling : {name, platform::SimpleToUpper(name)}) {
      const int32_t found = TEncoding::CodePageFromName(spelling);
      EXPECT_EQ(platform::SimpleFoldCase(TZozEncoding::WebName(found)), platform::SimpleFoldCase(name)) << U8(spelling);
    }
  }
  const struct {
    std::u16string_view name;
    int32_t codePage;
  } cases[] = {
      {u"UTF-8", 65001},        {u"utf8", 65001},          {u"UTF-16", 1200},      {u"utf-16le", 1200},
      {u"UTF-16BE", 1201},      {u"utf-32", 12000},        {u"UTF-32BE", 12001},   {u"Shift_JIS", 932},
      {u"SJIS", 932},           {u"windows-31j", 932},     {u"windows-1252", 1252}, {u"CP1252", 1252},
      {u"ISO-8859-1", 28591},   {u"latin1", 28591},        {u"US-ASCII", 20127},   {u"ascii", 20127},
      {u"euc-jp", 51932},       {u"EUC-JP", 51932},        {u"iso-2022-jp", 50220}, {u"GBK", 936},
      {u"", 0},                 {u"utf-9", 0},             {u" utf-8", 0},         {u"utf-8 ", 0},
      {u"utf\u20108", 0},        {std::u16string_view(u"utf-8\0", 6), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TEncoding::CodePageFromName(c.name), c.codePage) << U8(UString(c.name));
}

TEST(EncodingsTest, EncodingsByName) {
  // UTF-8 and UTF-16 are the shared instances; the others are new each time.
  EXPECT_EQ(TEncoding::TryGetEncoding(u"utf-8").get(), &TEncoding::UTF8());
  EXPECT_EQ(TEncoding::TryGetEncoding(u"Utf-16").get(), &TEncoding::Unicode());
  EXPECT_EQ(TEncoding::TryGetEncoding(u"utf-16BE").get(), &TEncoding::BigEndianUnicode());
  EXPECT_TRUE(TEncoding::IsShared(&TUTF8EncodingNoBom::Instance()));
  EXPECT_FALSE(TEncoding::IsShared(nullptr));

  const TEncodingPtr ansi = TEncoding::TryGetEncoding(u"WINDOWS-1252");
  ASSERT_NE(ansi, nullptr);
  EXPECT_FALSE(TEncoding::IsShared(ansi.get()));
  EXPECT_NE(TEncoding::TryGetEncoding(u"windows-1252"), ansi);
  EXPECT_EQ(ansi->GetString(B({0x80})), u"\u20AC");
  EXPECT_EQ(TEncoding::GetEncoding(u"x-sjis")->GetString(B({0x82, 0xA0})), u"\u3042");
  EXPECT_EQ(TEncoding::GetEncoding(u"utf-32BE")->GetString(B({0, 0, 0x30, 0x42})), u"\u3042");

  // Unknown names, and a known name whose code page has no converter here.
  EXPECT_EQ(TEncoding::TryGetEncoding(u"x-unknown"), nullptr);
  EXPECT_EQ(TEncoding::TryGetEncoding(u"Johab"), nullptr);
  try {
    TEncoding::GetEncoding(u"x-unknown");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "'x-unknown' is not a supported encoding name.");
  }
}

} }  // namespace
}  // namespace dedodiv
