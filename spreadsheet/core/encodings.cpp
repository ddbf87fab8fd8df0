#include "spreadsheet/core/encodings.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/code_pages.h"
#include "platform/unicode.h"
#include "platform/utf.h"

namespace dedodiv {

namespace {

struct WebNameEntry {
  int32_t CodePage;
  const char16_t* Name;
};

// Sorted by code page.
constexpr WebNameEntry WebNames[] = {
    {37, u"IBM037"}, {437, u"IBM437"}, {500, u"IBM500"},
    {708, u"ASMO-708"}, {720, u"DOS-720"}, {737, u"ibm737"},
    {775, u"ibm775"}, {850, u"ibm850"}, {852, u"ibm852"},
    {855, u"IBM855"}, {857, u"ibm857"}, {858, u"IBM00858"},
    {860, u"IBM860"}, {861, u"ibm861"}, {862, u"DOS-862"},
    {863, u"IBM863"}, {864, u"IBM864"}, {865, u"IBM865"},
    {866, u"cp866"}, {869, u"ibm869"}, {870, u"IBM870"},
    {874, u"windows-874"}, {875, u"cp875"}, {932, u"shift_jis"},
    {936, u"gb2312"}, {949, u"ks_c_5601-1987"}, {950, u"big5"},
    {1026, u"IBM1026"}, {1047, u"IBM01047"}, {1140, u"IBM01140"},
    {1141, u"IBM01141"}, {1142, u"IBM01142"}, {1143, u"IBM01143"},
    {1144, u"IBM01144"}, {1145, u"IBM01145"}, {1146, u"IBM01146"},
    {1147, u"IBM01147"}, {1148, u"IBM01148"}, {1149, u"IBM01149"},
    {1200, u"utf-16"}, {1201, u"utf-16BE"}, {1250, u"windows-1250"},
    {1251, u"windows-1251"}, {1252, u"Windows-1252"}, {1253, u"windows-1253"},
    {1254, u"windows-1254"}, {1255, u"windows-1255"}, {1256, u"windows-1256"},
    {1257, u"windows-1257"}, {1258, u"windows-1258"}, {1361, u"Johab"},
    {10000, u"macintosh"}, {10001, u"x-mac-japanese"}, {10002, u"x-mac-chinesetrad"},
    {10003, u"x-mac-korean"}, {10004, u"x-mac-arabic"}, {10005, u"x-mac-hebrew"},
    {10006, u"x-mac-greek"}, {10007, u"x-mac-cyrillic"}, {10008, u"x-mac-chinesesimp"},
    {10010, u"x-mac-romanian"}, {10017, u"x-mac-ukrainian"}, {10021, u"x-mac-thai"},
    {10029, u"x-mac-ce"}, {10079, u"x-mac-icelandic"}, {10081, u"x-mac-turkish"},
    {10082, u"x-mac-croatian"}, {12000, u"utf-32"}, {12001, u"utf-32BE"},
    {20000, u"x-Chinese-CNS"}, {20001, u"x-cp20001"}, {20002, u"x-Chinese-Eten"},
    {20003, u"x-cp20003"}, {20004, u"x-cp20004"}, {20005, u"x-cp20005"},
    {20105, u"x-IA5"}, {20106, u"x-IA5-German"}, {20107, u"x-IA5-Swedish"},
    {20108, u"x-IA5-Norwegian"}, {20127, u"us-ascii"}, {20261, u"x-cp20261"},
    {20269, u"x-cp20269"}, {20273, u"IBM273"}, {20277, u"IBM277"},
    {20278, u"IBM278"}, {20280, u"IBM280"}, {20284, u"IBM284"},
    {20285, u"IBM285"}, {20290, u"IBM290"}, {20297, u"IBM297"},
    {20420, u"IBM420"}, {20423, u"IBM423"}, {20424, u"IBM424"},
    {20833, u"x-EBCDIC-KoreanExtended"}, {20838, u"IBM-Thai"}, {20866, u"koi8-r"},
    {20871, u"IBM871"}, {20880, u"IBM880"}, {20905, u"IBM905"},
    {20924, u"IBM00924"}, {20932, u"EUC-JP"}, {20936, u"x-cp20936"},
    {20949, u"x-cp20949"}, {21025, u"cp1025"}, {21866, u"koi8-u"},
    {28591, u"iso-8859-1"}, {28592, u"iso-8859-2"}, {28593, u"iso-8859-3"},
    {28594, u"iso-8859-4"}, {28595, u"iso-8859-5"}, {28596, u"iso-8859-6"},
    {28597, u"iso-8859-7"}, {28598, u"iso-8859-8"}, {28599, u"iso-8859-9"},
    {28603, u"iso-8859-13"}, {28605, u"iso-8859-15"}, {29001, u"x-Europa"},
    {38598, u"iso-8859-8-i"}, {50220, u"iso-2022-jp"}, {50221, u"csISO2022JP"},
    {50222, u"iso-2022-jp"}, {50225, u"iso-2022-kr"}, {50227, u"x-cp50227"},
    {51932, u"euc-jp"}, {51936, u"EUC-CN"}, {51949, u"euc-kr"},
    {52936, u"hz-gb-2312"}, {54936, u"GB18030"}, {57002, u"x-iscii-de"},
    {57003, u"x-iscii-be"}, {57004, u"x-iscii-ta"}, {57005, u"x-iscii-te"},
    {57006, u"x-iscii-as"}, {57007, u"x-iscii-or"}, {57008, u"x-iscii-ka"},
    {57009, u"x-iscii-ma"}, {57010, u"x-iscii-gu"}, {57011, u"x-iscii-pa"},
    {65000, u"utf-7"}, {65001, u"utf-8"},
};

// Other names by which encodings are known: the aliases of the character
// set registry and a few spellings in common use. They take precedence over
// the web names, so "euc-jp" names 51932 rather than 20932.
constexpr WebNameEntry Aliases[] = {
    {65001, u"utf8"}, {65001, u"csUTF8"}, {65001, u"unicode-1-1-utf-8"},
    {1200, u"utf-16le"}, {1200, u"ucs-2"}, {1200, u"unicode"}, {1200, u"csUnicode"},
    {1201, u"unicodeFFFE"}, {12000, u"utf-32le"}, {65000, u"unicode-1-1-utf-7"},
    {65000, u"csUnicode11UTF7"},
    {20127, u"ascii"}, {20127, u"us"}, {20127, u"ANSI_X3.4-1968"}, {20127, u"ANSI_X3.4-1986"},
    {20127, u"iso-ir-6"}, {20127, u"ISO646-US"}, {20127, u"ISO_646.irv:1991"}, {20127, u"cp367"},
    {20127, u"IBM367"}, {20127, u"csASCII"},
    {28591, u"latin1"}, {28591, u"l1"}, {28591, u"ISO_8859-1"}, {28591, u"ISO_8859-1:1987"},
    {28591, u"iso-ir-100"}, {28591, u"IBM819"}, {28591, u"CP819"}, {28591, u"csISOLatin1"},
    {28591, u"iso8859-1"},
    {28592, u"latin2"}, {28592, u"l2"}, {28592, u"ISO_8859-2"}, {28592, u"ISO_8859-2:1987"},
    {28592, u"iso-ir-101"}, {28592, u"csISOLatin2"},
    {28593, u"latin3"}, {28593, u"l3"}, {28593, u"ISO_8859-3"}, {28593, u"iso-ir-109"},
    {28593, u"csISOLatin3"},
    {28594, u"latin4"}, {28594, u"l4"}, {28594, u"ISO_8859-4"}, {28594, u"iso-ir-110"},
    {28594, u"csISOLatin4"},
    {28595, u"cyrillic"}, {28595, u"ISO_8859-5"}, {28595, u"iso-ir-144"}, {28595, u"csISOLatinCyrillic"},
    {28596, u"arabic"}, {28596, u"ISO_8859-6"}, {28596, u"iso-ir-127"}, {28596, u"ECMA-114"},
    {28596, u"csISOLatinArabic"},
    {28597, u"greek"}, {28597, u"greek8"}, {28597, u"ISO_8859-7"}, {28597, u"iso-ir-126"},
    {28597, u"ELOT_928"}, {28597, u"ECMA-118"}, {28597, u"csISOLatinGreek"},
    {28598, u"hebrew"}, {28598, u"ISO_8859-8"}, {28598, u"iso-ir-138"}, {28598, u"csISOLatinHebrew"},
    {28599, u"latin5"}, {28599, u"l5"}, {28599, u"ISO_8859-9"}, {28599, u"iso-ir-148"},
    {28599, u"csISOLatin5"},
    {28605, u"latin-9"}, {28605, u"ISO_8859-15"}, {28605, u"csISO885915"},
    {1250, u"cp1250"}, {1251, u"cp1251"}, {1252, u"cp1252"}, {1253, u"cp1253"}, {1254, u"cp1254"},
    {1255, u"cp1255"}, {1256, u"cp1256"}, {1257, u"cp1257"}, {1258, u"cp1258"},
    {932, u"MS_Kanji"}, {932, u"csShiftJIS"}, {932, u"sjis"}, {932, u"x-sjis"}, {932, u"Windows-31J"},
    {932, u"csWindows31J"}, {932, u"cp932"},
    {936, u"GBK"}, {936, u"CP936"}, {936, u"MS936"}, {936, u"windows-936"}, {936, u"csGB2312"},
    {936, u"GB_2312-80"}, {936, u"iso-ir-58"}, {936, u"chinese"},
    {949, u"KS_C_5601-1989"}, {949, u"iso-ir-149"}, {949, u"korean"}, {949, u"csKSC56011987"},
    {950, u"csBig5"}, {950, u"cn-big5"}, {950, u"x-x-big5"},
    {51932, u"euc-jp"}, {51932, u"x-euc-jp"}, {51932, u"csEUCPkdFmtJapanese"},
    {51932, u"Extended_UNIX_Code_Packed_Format_for_Japanese"},
    {51949, u"csEUCKR"}, {50225, u"csISO2022KR"},
    {20866, u"csKOI8R"}, {20866, u"koi"},
    {10000, u"mac"}, {10000, u"csMacintosh"},
    {37, u"cp037"}, {37, u"ebcdic-cp-us"}, {37, u"csIBM037"},
    {437, u"cp437"}, {437, u"csPC8CodePage437"}, {850, u"cp850"}, {852, u"cp852"}, {866, u"IBM866"},
};

constexpr int32_t Utf8CodePage = 65001;
constexpr int32_t Utf16CodePage = 1200;
constexpr int32_t Utf16BECodePage = 1201;

// Encoding names folded to one case, with their code pages.
const std::unordered_map<UString, int32_t>& CodePagesByName() {
  static const std::unordered_map<UString, int32_t> names = [] {
    std::unordered_map<UString, int32_t> map;
    // emplace keeps the first entry of a name: aliases, then web names in
    // code page order (so "iso-2022-jp" names 50220).
    for (const auto& e : Aliases) map.emplace(platform::SimpleFoldCase(e.Name), e.CodePage);
    for (const auto& e : WebNames) map.emplace(platform::SimpleFoldCase(e.Name), e.CodePage);
    return map;
  }();
  return names;
}

}  // namespace

TEncoding::TEncoding(int32_t codePage, bool withPreamble) : FCodePage(codePage), FWithPreamble(withPreamble) {
  if (codePage == Utf8CodePage || codePage == Utf16CodePage) return;
  try {
    FConverter = std::make_unique<platform::CodePageConverter>(codePage);
  } catch (const platform::UnsupportedCodePage& e) {
    throw EGeneralException(platform::Utf8ToUtf16(e.what()));
  } catch (const platform::PlatformError& e) {
    RaisePlatformError(e);
  }
}

TEncoding::~TEncoding() = default;

std::vector<uint8_t> TEncoding::GetPreamble() const {
  if (!FWithPreamble) return {};
  switch (FCodePage) {
    case Utf8CodePage: return {0xEF, 0xBB, 0xBF};
    case Utf16CodePage: return {0xFF, 0xFE};
    case 1201: return {0xFE, 0xFF};
    case 12000: return {0xFF, 0xFE, 0x00, 0x00};
    case 12001: return {0x00, 0x00, 0xFE, 0xFF};
    default: return {};
  }
}

UString TEncoding::GetString(std::span<const uint8_t> bytes) const {
  if (bytes.empty()) return {};
  if (FCodePage == Utf8CodePage)
    return platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (FCodePage == Utf16CodePage) {
    UString out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (bytes.size() % 2) out += u'\uFFFD';  // a lone trailing byte
    return out;
  }
  std::lock_guard<std::mutex> guard(FLock);
  try {
    return FConverter->Decode(bytes.data(), bytes.size());
  } catch (const platform::PlatformError& e) {
    RaisePlatformError(e);
  }
}

std::vector<uint8_t> TEncoding::GetBytes(const UString& text, size_t* substituted) const {
  if (FCodePage == Utf8CodePage) {
    const std::string s = platform::Utf16ToUtf8(text);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  if (FCodePage == Utf16CodePage) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
      out.push_back(static_cast<uint8_t>(c & 0xFF));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
  }
  std::lock_guard<std::mutex> guard(FLock);
  try {
    return FConverter->Encode(text, substituted);
  } catch (const platform::PlatformError& e) {
    RaisePlatformError(e);
  }
}

const TEncoding& TEncoding::UTF8() {
  static const TEncoding instance(Utf8CodePage);
  return instance;
}

const TEncoding& TEncoding::Unicode() {
  static const TEncoding instance(Utf16CodePage);
  return instance;
}

const TEncoding& TEncoding::BigEndianUnicode() {
  static const TEncoding instance(Utf16BECodePage);
  return instance;
}

TEncodingPtr TEncoding::Shared(const TEncoding& encoding) {
  // Aliasing an empty owner: the handle points at the encoding and frees nothing.
  return TEncodingPtr(std::shared_ptr<void>(), &encoding);
}

bool TEncoding::IsShared(const TEncoding* encoding) noexcept {
  return encoding != nullptr && (encoding == &UTF8() || encoding == &Unicode() || encoding == &BigEndianUnicode() ||
                                 encoding == &TUTF8EncodingNoBom::Instance());
}

int32_t TEncoding::CodePageFromName(std::u16string_view name) {
  if (name.empty()) return 0;
  const auto& names = CodePagesByName();
  const auto it = names.find(platform::SimpleFoldCase(name));
  return it == names.end() ? 0 : it->second;
}

TEncodingPtr TEncoding::TryGetEncoding(std::u16string_view name) {
  const int32_t codePage = CodePageFromName(name);
  switch (codePage) {
    case 0: return nullptr;
    case Utf8CodePage: return Shared(UTF8());
    case Utf16CodePage: return Shared(Unicode());
    case Utf16BECodePage: return Shared(BigEndianUnicode());
    default:
      if (!platform::IsCodePageSupported(codePage)) return nullptr;
      return std::make_shared<const TEncoding>(codePage);
  }
}

TEncodingPtr TEncoding::GetEncoding(std::u16string_view name) {
  TEncodingPtr encoding = TryGetEncoding(name);
  if (!encoding) throw EGeneralException(u"'" + UString(name) + u"' is not a supported encoding name.");
  return encoding;
}

TUTF8EncodingNoBom& TUTF8EncodingNoBom::Instance() {
  static TUTF8EncodingNoBom instance;
  return instance;
}

UString TZozEncoding::WebName(int32_t codePage) {
  const auto* end = std::end(WebNames);
  const auto* it = std::lower_bound(std::begin(WebNames), end, codePage,
                                    [](const WebNameEntry& e, int32_t cp) { return e.CodePage < cp; });
  return it != end && it->CodePage == codePage ? UString(it->Name) : UString();
}

UString TZozEncoding::WebName(const TEncoding& encoding) { return WebName(encoding.CodePage()); }

size_t TZozEncoding::GetCharsX(const TEncoding& encoding, const uint8_t* bytes, size_t byteCount, char16_t* chars,
                               size_t charCount) {
  const UString text = encoding.GetString(std::span<const uint8_t>(bytes, byteCount));
  if (text.size() > charCount) throw ERangeError(u"The characters do not fit the buffer");
  std::copy(text.begin(), text.end(), chars);
  return text.size();
}

size_t TZozEncoding::GetByteCountX(const TEncoding& encoding, const char16_t* chars, size_t count) {
  return encoding.GetBytes(UString(chars, count)).size();
}

size_t TZozEncoding::GetCharCountX(const TEncoding& encoding, const uint8_t* bytes, size_t count) {
  return encoding.GetString(std::span<const uint8_t>(bytes, count)).size();
}

bool LazyEncoding::TryGetASCII(std::span<const uint8_t> bytes, UString& text) {
  for (uint8_t b : bytes)
    if (b >= 0x80) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

UString LazyEncoding::GetString(std::span<const uint8_t> bytes, size_t count) {
  if (count > bytes.size()) throw ERangeError(u"Range check error");
  if (count == 0) return {};
  const auto head = bytes.first(count);
  // UTF-16 text is never read byte by byte as ASCII.
  if (!FEncoding && !Is16Bit()) {
    UString text;
    if (TryGetASCII(head, text)) return text;
  }
  if (!FEncoding) FEncoding = std::make_unique<TEncoding>(FCodePage);
  return FEncoding->GetString(head);
}

}  // namespace dedodiv
