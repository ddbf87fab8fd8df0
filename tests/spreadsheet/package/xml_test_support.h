#pragma once
// Helpers of the XML layer tests: byte streams from text in a chosen
// encoding, and a reader that owns its stream.

#include <memory>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_reader.h"

namespace dedodiv::xml_test {

inline std::vector<uint8_t> Utf8Bytes(std::u16string_view text) {
  const std::string s = platform::Utf16ToUtf8(text);
  return std::vector<uint8_t>(s.begin(), s.end());
}

inline std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    const auto lo = static_cast<uint8_t>(c & 0xFF), hi = static_cast<uint8_t>(c >> 8);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::u16string U16(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }

// A reader over its own copy of the bytes.
struct OwnedReader {
  explicit OwnedReader(const std::vector<uint8_t>& bytes) : Stream(TMemoryStream_Create(bytes)), Reader(*Stream) {}
  explicit OwnedReader(std::u16string_view text) : OwnedReader(Utf8Bytes(text)) {}
  std::unique_ptr<TMemoryStream> Stream;
  TXmlReader Reader;
};

// The text a memory stream holds, read as UTF-8.
inline std::u16string StreamText(const TMemoryStream& ms) {
  const auto& d = ms.Data();
  return platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

}  // namespace dedodiv::xml_test
