#include "spreadsheet/core/xml_encoding.h"

#include <algorithm>
#include <string_view>

namespace dedodiv {

namespace cp = xml_code_pages;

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

int32_t XmlDeclUtil::GetDeclByteCount(const TBytes& data, int32_t extraBytes) {
  for (size_t k = 1; k < data.size(); ++k) {
    if (data[k] == 0x3E) return static_cast<int32_t>(k) + 1 + extraBytes;
  }
  return -1;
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
