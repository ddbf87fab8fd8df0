#include "spreadsheet/core/xml_encoding.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

namespace dedodiv {

namespace cp = xml_code_pages;

namespace {

// The encoding of one of the Unicode code pages that marks and byte patterns tell apart.
TEncodingPtr UnicodeEncoding(int32_t codePage) {
  switch (codePage) {
    case cp::Utf16LE: return TEncoding::Shared(TEncoding::Unicode());
    case cp::Utf16BE: return TEncoding::Shared(TEncoding::BigEndianUnicode());
    case cp::Utf32LE: return TEncoding::GetEncoding(u"utf-32");
    case cp::Utf32BE: return TEncoding::GetEncoding(u"utf-32BE");
    default: return TEncoding::Shared(TEncoding::UTF8());
  }
}

void RequireEncoding(const TEncodingPtr& encoding) {
  if (!encoding) throw Exception(u"An encoding is required to read XML text");
}

}  // namespace

bool XmlDeclUtil::CheckHeader(const TBytes& data, std::initializer_list<uint8_t> header) {
  return data.size() >= header.size() && std::equal(header.begin(), header.end(), data.begin());
}

bool XmlDeclUtil::CheckHeaderNot0(const TBytes& data, std::initializer_list<uint8_t> header) {
  return data.size() > header.size() && CheckHeader(data, header) && data[header.size()] != 0;
}

bool XmlDeclUtil::CheckHeaderNot0Start(const TBytes& data, std::initializer_list<uint8_t> header) {
  return data.size() > header.size() && data[0] != 0 &&
         std::equal(header.begin(), header.end(), data.begin() + 1);
}

int32_t XmlDeclUtil::GetCodePageToTry(const TBytes& data, int32_t defaultCodePage, int32_t& extraBytes,
                                      int32_t& bomLength) {
  extraBytes = 0;
  bomLength = 0;
  if (data.size() <= 4) return defaultCodePage;

  if (CheckHeader(data, {0x00, 0x00, 0xFE, 0xFF})) {
    bomLength = 4;
    return cp::Utf32BE;
  }
  if (CheckHeader(data, {0xFF, 0xFE, 0x00, 0x00})) {
    extraBytes = 3;
    bomLength = 4;
    return cp::Utf32LE;
  }
  if (CheckHeader(data, {0xFE, 0xFF})) {
    bomLength = 2;
    return cp::Utf16BE;
  }
  if (CheckHeaderNot0(data, {0xFF, 0xFE})) {
    extraBytes = 1;
    bomLength = 2;
    return cp::Utf16LE;
  }
  if (CheckHeader(data, {0xEF, 0xBB, 0xBF})) {
    bomLength = 3;
    return cp::Utf8;
  }

  // No mark: the first bytes are read as the start of "<?".
  if (CheckHeaderNot0(data, {0x00, 0x00, 0x00})) return cp::Utf32BE;
  if (CheckHeaderNot0Start(data, {0x00, 0x00, 0x00})) {
    extraBytes = 3;
    return cp::Utf32LE;
  }
  if (CheckHeaderNot0(data, {0x00})) return cp::Utf16BE;
  if (CheckHeaderNot0Start(data, {0x00})) {
    extraBytes = 1;
    return cp::Utf16LE;
  }
  return cp::Utf8;
}

TEncodingPtr XmlDeclUtil::GetEncodingToTry(const TBytes& data, const TEncodingPtr& defaultEncoding,
                                           int32_t& extraBytes, int32_t& bomLength) {
  RequireEncoding(defaultEncoding);
  // No pattern gives code page 0: it stands for the default here.
  const int32_t codePage = GetCodePageToTry(data, 0, extraBytes, bomLength);
  return codePage == 0 ? defaultEncoding : UnicodeEncoding(codePage);
}

int32_t XmlDeclUtil::GetDeclByteCount(const TBytes& data, int32_t extraBytes) {
  const auto limit = static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1 - std::max(extraBytes, 0));
  for (size_t k = 1; k < data.size() && k < limit; ++k) {
    if (data[k] == 0x3E) return static_cast<int32_t>(k) + 1 + extraBytes;
  }
  return -1;
}

TEncodingPtr XmlDeclUtil::GetEncodingFromBytes(const TBytes& data, const TEncodingPtr& defaultEncoding,
                                               int32_t& byteIndex) {
  int32_t extraBytes = 0;
  TEncodingPtr encoding = GetEncodingToTry(data, defaultEncoding, extraBytes, byteIndex);
  const int32_t n = GetDeclByteCount(data, extraBytes);
  if (n <= 0) return encoding;
  // Data cut short inside the character that holds ">" ends where it ends.
  const size_t end = std::min(static_cast<size_t>(n), data.size());
  const auto start = static_cast<size_t>(byteIndex);
  if (end <= start) return encoding;
  const std::span<const uint8_t> declBytes(data.data() + start, end - start);
  const UString declText = encoding->GetString(declBytes);
  UString text = declText;
  TEncodingPtr declared = GetEncodingFromXmlDeclaration(text, encoding);
  if (declared == encoding) return encoding;
  // A declaration can only choose among encodings that read its own bytes
  // alike: UTF-16 marked big-endian and declared "UTF-16", or UTF-8 bytes
  // declared "utf-16", keep the encoding the bytes show.
  if (declared->GetString(declBytes) != declText) return encoding;
  return declared;
}

int32_t XmlDeclUtil::CheckBOM(UString& text) {
  if (text.size() <= 4) return 0;
  if (text[0] == 0x0000 && text[1] == 0xFFFE) {
    text.erase(0, 2);
    return cp::Utf32BE;
  }
  if (text[0] == 0xFEFF && text[1] == 0x0000) {
    text.erase(0, 2);
    return cp::Utf32LE;
  }
  if (text[0] == 0xFFFE) {
    text.erase(0, 1);
    return cp::Utf16BE;
  }
  if (text[0] == 0xFEFF) {
    text.erase(0, 1);
    return cp::Utf16LE;
  }
  return 0;
}

void XmlDeclUtil::CheckBOM(UString& text, TEncodingPtr& encoding) {
  const int32_t codePage = CheckBOM(text);
  if (codePage != 0) encoding = UnicodeEncoding(codePage);
}

TEncodingPtr XmlDeclUtil::GetEncodingFromXmlDeclaration(UString& text, TEncodingPtr encoding) {
  RequireEncoding(encoding);
  if (text.empty()) return encoding;
  CheckBOM(text, encoding);
  size_t valueStart = 0, valueEnd = 0;
  if (!FindDeclaredEncoding(text, valueStart, valueEnd)) return encoding;
  if (TEncodingPtr named = TEncoding::TryGetEncoding(std::u16string_view(text).substr(valueStart, valueEnd - valueStart)))
    return named;
  // A name not known here: the declaration names the encoding used instead.
  text = text.substr(0, valueStart) + TZozEncoding::WebName(*encoding) + text.substr(valueEnd);
  return encoding;
}

void XmlDeclUtil::SkipWhitespace(const UString& text, int32_t& i) {
  if (i < 0) i = 0;
  while (static_cast<size_t>(i) < text.size() && IsWhiteSpace(text[static_cast<size_t>(i)])) ++i;
}

void XmlDeclUtil::SkipNotWhitespace(const UString& text, int32_t& i) {
  if (i < 0) i = 0;
  while (static_cast<size_t>(i) < text.size() && !IsWhiteSpace(text[static_cast<size_t>(i)])) ++i;
}

UString XmlDeclUtil::GetEncodingFromValue(const UString& text, int32_t i, int32_t& closePos) {
  if (i < 0 || static_cast<size_t>(i) >= text.size()) return UString();
  const char16_t quote = text[static_cast<size_t>(i)];
  if (quote != u'"' && quote != u'\'') return UString();
  const size_t close = text.find(quote, static_cast<size_t>(i) + 1);
  if (close == UString::npos) return UString();
  closePos = static_cast<int32_t>(close);
  return text.substr(static_cast<size_t>(i) + 1, close - static_cast<size_t>(i) - 1);
}

bool XmlDeclUtil::FindDeclaredEncoding(const UString& text, size_t& valueStart, size_t& valueEnd) {
  if (text.compare(0, 5, u"<?xml") != 0) return false;
  const size_t declEnd = std::min(text.find(u"?>", 5), text.size());
  const std::u16string_view keyword = u"encoding";
  const auto size = static_cast<int32_t>(declEnd);
  int32_t i = 5;
  while (true) {
    SkipWhitespace(text, i);
    if (i >= size) return false;
    // The eight letters of "encoding", white space between them skipped.
    int32_t k = i;
    size_t matched = 0;
    while (matched < keyword.size() && k < size) {
      const char16_t c = text[static_cast<size_t>(k)];
      if (matched > 0 && IsWhiteSpace(c)) {
        ++k;
        continue;
      }
      if (c != keyword[matched]) break;
      ++matched;
      ++k;
    }
    if (matched == keyword.size()) {
      i = k;
      break;
    }
    // A token that starts otherwise is passed over whole.
    SkipNotWhitespace(text, i);
    if (i > size) return false;
  }
  SkipWhitespace(text, i);
  if (i >= size || text[static_cast<size_t>(i)] != u'=') return false;
  ++i;
  SkipWhitespace(text, i);
  int32_t closePos = -1;
  const UString value = GetEncodingFromValue(text, i, closePos);
  if (value.empty()) return false;
  valueStart = static_cast<size_t>(i) + 1;
  valueEnd = static_cast<size_t>(closePos);
  return true;
}

}  // namespace dedodiv
