#include "platform/code_pages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <limits>
#include <unordered_map>

namespace platform {

namespace {

struct Named {
  int CodePage;
  const char* Name;
};

// Code pages whose ICU name is not "cpN", "ibm-N" or "windows-N".
constexpr Named Explicit[] = {
    {708, "ISO-8859-6"},        {936, "windows-936"},       {949, "windows-949"},
    {950, "windows-950"},       {1200, "UTF-16LE"},         {1201, "UTF-16BE"},
    {10000, "macintosh"},       {10006, "x-mac-greek"},     {10007, "x-mac-cyrillic"},
    {10029, "x-mac-ce"},        {10081, "x-mac-turkish"},   {12000, "UTF-32LE"},
    {12001, "UTF-32BE"},        {20127, "US-ASCII"},        {20866, "KOI8-R"},
    {20932, "EUC-JP"},          {21866, "KOI8-U"},          {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},      {28593, "ISO-8859-3"},      {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},      {28596, "ISO-8859-6"},      {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},      {28599, "ISO-8859-9"},      {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"},     {38598, "ISO-8859-8-I"},    {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},     {50222, "ISO-2022-JP"},     {50225, "ISO-2022-KR"},
    {50227, "ISO-2022-CN"},     {51932, "EUC-JP"},          {51936, "EUC-CN"},
    {51949, "EUC-KR"},          {52936, "HZ-GB-2312"},      {54936, "GB18030"},
    {57002, "ISCII,version=0"}, {57003, "ISCII,version=1"}, {57004, "ISCII,version=5"},
    {57005, "ISCII,version=6"}, {57006, "ISCII,version=1"}, {57007, "ISCII,version=4"},
    {57008, "ISCII,version=7"}, {57009, "ISCII,version=8"}, {57010, "ISCII,version=3"},
    {57011, "ISCII,version=2"}, {65000, "UTF-7"},           {65001, "UTF-8"},
};

UConverter* Open(const std::string& name) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name.c_str(), &err);
  if (U_FAILURE(err)) {
    if (c) ucnv_close(c);
    return nullptr;
  }
  return c;
}

}  // namespace

UnsupportedCodePage::UnsupportedCodePage(int codePage)
    : PlatformError("Code page " + std::to_string(codePage) + " is not supported"), FCodePage(codePage) {}

std::string CodePageConverterName(int codePage) {
  if (codePage <= 0) return {};
  for (const auto& n : Explicit)
    if (n.CodePage == codePage) return n.Name;
  const std::string number = std::to_string(codePage);
  std::vector<std::string> candidates = {"cp" + number, "ibm-" + number, "windows-" + number};
  if (codePage > 20000 && codePage < 30000) candidates.push_back("ibm-" + std::to_string(codePage - 20000));
  for (const auto& name : candidates) {
    if (UConverter* c = Open(name)) {
      ucnv_close(c);
      return name;
    }
  }
  return {};
}

bool IsCodePageSupported(int codePage) { return !CodePageConverterName(codePage).empty(); }

// The IBM tables of the PC code pages swap the control bytes 0x1A, 0x1C and
// 0x7F and read 0xE6 of code page 437 as the Greek mu; Windows maps these
// bytes to the same code points and 0xE6 to the micro sign.
constexpr int PcCodePages[] = {437, 737, 775, 850, 852, 855, 857, 858, 860, 861,
                               862, 863, 864, 865, 866, 869};

struct CodePageConverter::Impl {
  UConverter* Converter = nullptr;
  // Single-byte code pages convert through a table built once from ICU.
  bool SingleByte = false;
  std::array<char16_t, 256> ToUnicode{};
  std::unordered_map<char16_t, uint8_t> FromUnicode;

  void BuildTable(int codePage) {
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      UChar out[4];
      UErrorCode err = U_ZERO_ERROR;
      ucnv_reset(Converter);
      const int32_t n = ucnv_toUChars(Converter, out, 4, &byte, 1, &err);
      ToUnicode[b] = U_SUCCESS(err) && n == 1 ? out[0] : u'\uFFFD';
    }
    for (int pc : PcCodePages) {
      if (pc != codePage) continue;
      for (int b : {0x1A, 0x1C, 0x7F}) ToUnicode[b] = static_cast<char16_t>(b);
      if (codePage == 437) ToUnicode[0xE6] = u'\u00B5';
    }
    for (int b = 255; b >= 0; --b)
      if (ToUnicode[b] != u'\uFFFD') FromUnicode[ToUnicode[b]] = static_cast<uint8_t>(b);
    SingleByte = true;
  }
};

namespace {

// Substitutes as the usual substitute callback does, and counts the
// characters it stands in for.
void CountingSubstitute(const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                        UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason <= UCNV_IRREGULAR && context != nullptr) ++*static_cast<size_t*>(const_cast<void*>(context));
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, err);
}

}  // namespace

CodePageConverter::CodePageConverter(int codePage) : FCodePage(codePage), FImpl(std::make_unique<Impl>()) {
  const std::string name = CodePageConverterName(codePage);
  if (name.empty() || !(FImpl->Converter = Open(name))) throw UnsupportedCodePage(codePage);
  if (ucnv_getMaxCharSize(FImpl->Converter) == 1 && ucnv_getType(FImpl->Converter) == UCNV_SBCS) {
    FImpl->BuildTable(codePage);
    return;
  }
  // The tables of the multi-byte code pages substitute a double-byte
  // character (FC FC in Shift-JIS) that the code page's own programs do not
  // write: "?" in its place where the code page writes "?" as the byte 3F.
  char question[4];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(FImpl->Converter, question, sizeof question, u"?", 1, &err);
  ucnv_reset(FImpl->Converter);
  if (U_SUCCESS(err) && n == 1 && question[0] == '?') {
    err = U_ZERO_ERROR;
    ucnv_setSubstChars(FImpl->Converter, "?", 1, &err);
  }
}

CodePageConverter::~CodePageConverter() {
  if (FImpl && FImpl->Converter) ucnv_close(FImpl->Converter);
}

std::u16string CodePageConverter::Decode(const uint8_t* bytes, size_t count) {
  if (count == 0) return {};
  if (FImpl->SingleByte) {
    std::u16string out(count, u'\0');
    for (size_t i = 0; i < count; ++i) out[i] = FImpl->ToUnicode[bytes[i]];
    return out;
  }
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4)) throw PlatformError("Text too long");
  ucnv_reset(FImpl->Converter);
  // No code page makes more than two UTF-16 units of one byte.
  std::u16string out(count * 2 + 2, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(FImpl->Converter, out.data(), static_cast<int32_t>(out.size()),
                            reinterpret_cast<const char*>(bytes), static_cast<int32_t>(count), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n) + 1, u'\0');
    err = U_ZERO_ERROR;
    ucnv_reset(FImpl->Converter);
    n = ucnv_toUChars(FImpl->Converter, out.data(), static_cast<int32_t>(out.size()),
                      reinterpret_cast<const char*>(bytes), static_cast<int32_t>(count), &err);
  }
  if (U_FAILURE(err)) throw PlatformError(std::string("Cannot decode text: ") + u_errorName(err));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::vector<uint8_t> CodePageConverter::Encode(std::u16string_view text, size_t* substituted) {
  if (text.empty()) return {};
  if (FImpl->SingleByte) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      // A surrogate pair is one character: one substitute byte.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      const auto it = FImpl->FromUnicode.find(c);
      if (it != FImpl->FromUnicode.end()) {
        out.push_back(it->second);
        continue;
      }
      out.push_back(static_cast<uint8_t>('?'));
      if (substituted != nullptr) ++*substituted;
    }
    return out;
  }
  // Counted into a local first: the second pass after a short buffer must
  // not count twice.
  size_t count = 0;
  UErrorCode callbackErr = U_ZERO_ERROR;
  ucnv_setFromUCallBack(FImpl->Converter, CountingSubstitute, &count, nullptr, nullptr, &callbackErr);
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 8)) throw PlatformError("Text too long");
  ucnv_reset(FImpl->Converter);
  const int32_t capacity = static_cast<int32_t>(text.size()) * UCNV_GET_MAX_BYTES_FOR_STRING(1, ucnv_getMaxCharSize(FImpl->Converter)) + 16;
  std::vector<uint8_t> out(static_cast<size_t>(capacity));
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(FImpl->Converter, reinterpret_cast<char*>(out.data()), capacity, text.data(),
                              static_cast<int32_t>(text.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n) + 1, 0);
    err = U_ZERO_ERROR;
    count = 0;
    ucnv_reset(FImpl->Converter);
    n = ucnv_fromUChars(FImpl->Converter, reinterpret_cast<char*>(out.data()), static_cast<int32_t>(out.size()),
                        text.data(), static_cast<int32_t>(text.size()), &err);
  }
  callbackErr = U_ZERO_ERROR;
  ucnv_setFromUCallBack(FImpl->Converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &callbackErr);
  if (U_FAILURE(err)) throw PlatformError(std::string("Cannot encode text: ") + u_errorName(err));
  if (substituted != nullptr) *substituted += count;
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace platform
