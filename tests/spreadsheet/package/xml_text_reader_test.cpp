// The decoding character source: how the encoding of XML and of text is
// decided, characters cut by the chunk end, line reading and push-back.

#include "spreadsheet/package/xml_text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/spreadsheet/package/xml_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using xml_test::Concat;
using xml_test::Utf16Bytes;
using xml_test::Utf8Bytes;

std::u16string DecodeAll(TXmlStreamReader& r) {
  std::u16string s;
  while (!r.Eof()) s.push_back(r.NextCharNotEOF());
  return s;
}

std::vector<uint8_t> Utf32Bytes(std::u16string_view text, bool bigEndian) {
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    const uint8_t b[4] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8), 0, 0};
    for (int i = 0; i < 4; ++i) out.push_back(b[bigEndian ? 3 - i : i]);
  }
  return out;
}

TEST(TXmlStreamReaderTest, XmlDocumentsInEveryDetectedEncodingReadAlike) {
  const std::u16string body = u"<a v=\"\u00E9\u20AC\">\u00E9\u20AC</a>";
  auto decl = [](const char16_t* name) { return u"<?xml version=\"1.0\" encoding=\"" + std::u16string(name) + u"\"?>"; };
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    TXMLEncodingType type;
  };
  const std::vector<uint8_t> latin9 = {'<', 'a', ' ', 'v', '=', '"', 0xE9, 0xA4, '"', '>', 0xE9, 0xA4, '<', '/', 'a', '>'};
  const std::vector<uint8_t> cp1252 = {'<', 'a', ' ', 'v', '=', '"', 0xE9, 0x80, '"', '>', 0xE9, 0x80, '<', '/', 'a', '>'};
  auto ascii = [](const std::u16string& s) { return Utf8Bytes(s); };
  const std::vector<Case> cases = {
      {"utf-8, no mark", Utf8Bytes(decl(u"UTF-8") + body), TXMLEncodingType::UTF8},
      {"utf-8, no declaration", Utf8Bytes(body), TXMLEncodingType::UTF8},
      {"utf-8 mark beats a declared code page", Concat({0xEF, 0xBB, 0xBF}, Utf8Bytes(decl(u"windows-1252") + body)),
       TXMLEncodingType::UTF8},
      {"utf-16le mark", Concat({0xFF, 0xFE}, Utf16Bytes(decl(u"utf-16") + body, false)), TXMLEncodingType::UTF16},
      {"utf-16le, no mark", Utf16Bytes(decl(u"utf-16") + body, false), TXMLEncodingType::UTF16},
      {"utf-16be mark", Concat({0xFE, 0xFF}, Utf16Bytes(decl(u"utf-16") + body, true)),
       TXMLEncodingType::BigEndianUTF16},
      {"utf-16be, no mark", Utf16Bytes(decl(u"UTF-16BE") + body, true), TXMLEncodingType::BigEndianUTF16},
      {"utf-32le mark", Concat({0xFF, 0xFE, 0, 0}, Utf32Bytes(decl(u"utf-32") + body, false)),
       TXMLEncodingType::ExternalEncoding},
      {"utf-32be, no mark", Utf32Bytes(decl(u"utf-32BE") + body, true), TXMLEncodingType::ExternalEncoding},
      {"iso-8859-15", Concat(ascii(decl(u"ISO-8859-15")), latin9), TXMLEncodingType::ExternalEncoding},
      {"windows-1252", Concat(ascii(decl(u"windows-1252")), cp1252), TXMLEncodingType::ExternalEncoding},
      {"unknown name falls back to utf-8", Utf8Bytes(decl(u"x-no-such") + body), TXMLEncodingType::UTF8},
  };
  for (const Case& c : cases) {
    auto ms = TMemoryStream_Create(c.bytes);
    TXmlReader r(*ms);
    ASSERT_TRUE(r.Read()) << c.label;
    EXPECT_EQ(r.GetAttribute(u"v"), u"\u00E9\u20AC") << c.label;
    EXPECT_EQ(r.ReadElementContentAsString(), u"\u00E9\u20AC") << c.label;
    auto again = TMemoryStream_Create(c.bytes);
    EXPECT_EQ(TXmlStreamReader(*again).EncodingType, c.type) << c.label;
  }
}

TEST(TXmlStreamReaderTest, ShortXmlStreams) {
  auto empty = TMemoryStream_Create({});
  TXmlStreamReader r(*empty);
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.CharsInBuffer(), 0);
  EXPECT_THROW(r.NextChar(), EXmlException);
  EXPECT_THROW(r.PeekChar(), EXmlException);

  auto one = TMemoryStream_Create({'<'});
  EXPECT_THROW(TXmlStreamReader{*one}, EXmlException);

  // "<" and a zero byte: UTF-16 little endian; a zero first byte: big endian.
  auto le = TMemoryStream_Create({'<', 0});
  TXmlStreamReader rle(*le);
  EXPECT_EQ(DecodeAll(rle), u"<");
  auto be = TMemoryStream_Create({0, '<', 0, 'a'});
  TXmlStreamReader rbe(*be);
  EXPECT_EQ(DecodeAll(rbe), u"<a");
}

TEST(TXmlStreamReaderTest, CharactersCutByTheChunkEndDecodeWhole) {
  for (const std::u16string ch : {u"\u00E9", u"\u20AC", u"\U0001F600"}) {
    for (int shift = 0; shift < 4; ++shift) {
      const std::u16string text = std::u16string(TXmlStreamReader::StreamBuffSize - 2 - shift, u'a') + ch + ch + u"z";
      auto ms = TMemoryStream_Create(Utf8Bytes(text));
      TXmlStreamReader r(*ms);
      ASSERT_EQ(DecodeAll(r), text) << shift;
    }
  }
  // Shift_JIS through the code-page converter: a two-byte character at the cut.
  std::vector<uint8_t> sjis(TXmlStreamReader::StreamBuffSize - 1, ' ');
  sjis.insert(sjis.end(), {0x82, 0xA0, 'z'});  // HIRAGANA LETTER A
  auto ms = TMemoryStream_Create(sjis);
  TXmlStreamReader r(*ms, std::make_shared<const TEncoding>(932), false);
  const std::u16string decoded = DecodeAll(r);
  EXPECT_EQ(decoded.substr(decoded.size() - 2), u"\u3042z");
  EXPECT_EQ(decoded.size(), sjis.size() - 1);
}

TEST(TXmlStreamReaderTest, InvalidUtf8BecomesReplacementCharacters) {
  auto ms = TMemoryStream_Create({'a', 0xC3, 'b', 0xFF, 0xED, 0xA0, 0x80, 'c', 0xE2, 0x82});
  TXmlStreamReader r(*ms);
  const std::u16string s = DecodeAll(r);
  EXPECT_EQ(s.front(), u'a');
  EXPECT_NE(s.find(u'b'), std::u16string::npos);
  EXPECT_NE(s.find(u'c'), std::u16string::npos);
  EXPECT_EQ(s.back(), char16_t(0xFFFD));
  EXPECT_EQ(s.find_first_not_of(u"abc\uFFFD"), std::u16string::npos);
}

TEST(TXmlStreamReaderTest, CallersEncodingAndItsMark) {
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    int codePage;
    bool detect;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {"utf-8 skips its own mark", {0xEF, 0xBB, 0xBF, 'h', 'i'}, 65001, false, u"hi"},
      {"1252 keeps FF FE without detection", {0xFF, 0xFE, 'h', 'i'}, 1252, false, u"\u00FF\u00FEhi"},
      {"1252 with detection reads utf-16", {0xFF, 0xFE, 'h', 0, 'i', 0}, 1252, true, u"hi"},
      {"big-endian mark with detection", {0xFE, 0xFF, 0, 'h', 0, 'i'}, 1252, true, u"hi"},
      {"two bytes are never examined", {0xFF, 0xFE}, 1252, true, u"\u00FF\u00FE"},
      {"EF BB without BF stays", {0xEF, 0xBB, 'x', 'y'}, 1252, true, u"\u00EF\u00BBxy"},
  };
  for (const Case& c : cases) {
    auto ms = TMemoryStream_Create(c.bytes);
    TXmlStreamReader r(*ms, std::make_shared<const TEncoding>(c.codePage), c.detect);
    EXPECT_EQ(DecodeAll(r), c.expected) << c.label;
  }
}

TEST(TXmlStreamReaderTest, ReadLineEndsAtLfCrAndCrLf) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const std::vector<Case> cases = {
      {u"one\rtwo", {u"one", u"two"}},
      {u"one\rt", {u"one", u"t"}},
      {u"one\r\ntwo", {u"one", u"two"}},
      {u"one\n\ntwo", {u"one", u"", u"two"}},
      {u"one\r", {u"one"}},
  };
  for (const Case& c : cases) {
    auto ms = TMemoryStream_Create(Utf8Bytes(c.text));
    TDedoDivStreamReader r(*ms, TEncoding::Shared(TEncoding::UTF8()), true);
    std::vector<std::u16string> lines;
    while (!r.GetEndOfStream()) lines.push_back(r.ReadLine());
    EXPECT_EQ(lines, c.lines) << platform::Utf16ToUtf8(c.text);
  }
}

TEST(TXmlStreamReaderTest, TextReaderPeekReadAndClose) {
  auto ms = TMemoryStream_Create(Utf8Bytes(u"ab"));
  TDedoDivStreamReader r(*ms, TEncoding::Shared(TEncoding::UTF8()), false);
  EXPECT_EQ(r.Peek(), 'a');
  EXPECT_EQ(r.Read(), 'a');
  EXPECT_EQ(r.Read(), 'b');
  EXPECT_EQ(r.Peek(), -1);
  EXPECT_EQ(r.Read(), -1);
  r.Close();
  r.Close();
  EXPECT_TRUE(r.GetEndOfStream());
}

TEST(TXmlStreamReaderTest, BackupRightAfterARefillRestoresTheCharacter) {
  const std::u16string text = std::u16string(TXmlStreamReader::StreamBuffSize, u'a') + u"XY";
  auto ms = TMemoryStream_Create(Utf8Bytes(text));
  TXmlStreamReader r(*ms);
  for (size_t i = 0; i + 3 < text.size(); ++i) r.NextChar();
  const char16_t last = r.NextChar();  // the last unit of the first chunk
  EXPECT_EQ(last, u'a');
  EXPECT_EQ(r.NextChar(), u'X');  // first unit after the refill
  r.Backup(u'X');
  r.Backup(last);
  EXPECT_EQ(r.NextString(3), u"aXY");
  EXPECT_TRUE(r.Eof());
}

// Hands out at most Step bytes a read, as a stream that inflates or
// decrypts may.
class TDribbleStream : public TStream {
 public:
  TDribbleStream(std::vector<uint8_t> bytes, int64_t step) : FBytes(std::move(bytes)), FStep(step) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::min({count, FStep, int64_t(FBytes.size()) - FPos});
    if (n <= 0) return 0;
    std::copy_n(FBytes.begin() + FPos, n, static_cast<uint8_t*>(buffer));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return FPos; }

 private:
  std::vector<uint8_t> FBytes;
  int64_t FStep;
  int64_t FPos = 0;
};

// The buffers start small and grow while the first chunk is read: inputs
// whose ends fall before, on and after each size the buffers take (and
// after the first chunk) read whole, in each kind of decoding, whether the
// stream gives everything at once or a few bytes a read.
TEST(TXmlStreamReaderTest, InputsOfEverySizeAroundTheBufferSizesReadWhole) {
  const int32_t chunk = TXmlStreamReader::StreamBuffSize;
  const std::u16string pattern = u"a\u00E9<\u20AC\U0001F600b";
  const std::u16string latin = u"x\u00E9y\u00FC";
  for (const int32_t size : {1, 2, 255, 511, 512, 513, 1023, 1024, 1025, 4096, 16385, chunk - 1, chunk, chunk + 1,
                             2 * chunk + 3, 70000}) {
    std::u16string text, latinText;
    while (int32_t(text.size()) < size) text += pattern;
    text.resize(size_t(size));
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF) text.back() = u'c';  // no lone high surrogate
    while (int32_t(latinText.size()) < size) latinText += latin;
    latinText.resize(size_t(size));
    std::vector<uint8_t> latinBytes;
    for (char16_t c : latinText) latinBytes.push_back(uint8_t(c));
    for (const int64_t step : {int64_t(1) << 40, int64_t(7)}) {
      SCOPED_TRACE(::testing::Message() << "size " << size << ", step " << step);
      TDribbleStream utf8(Utf8Bytes(u"\uFEFF" + text), step);
      TXmlStreamReader r8(utf8);
      EXPECT_EQ(DecodeAll(r8), text);
      TDribbleStream utf16(Utf16Bytes(u"\uFEFF" + text, false), step);
      TXmlStreamReader r16(utf16);
      EXPECT_EQ(DecodeAll(r16), text);
      TDribbleStream ansi(latinBytes, step);
      TXmlStreamReader rAnsi(ansi, std::make_shared<const TEncoding>(1252), false);
      EXPECT_EQ(DecodeAll(rAnsi), latinText);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
