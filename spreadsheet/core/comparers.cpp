#include "spreadsheet/core/comparers.h"

#include <iterator>
#include <string_view>

#include "platform/unicode.h"
#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

int32_t TCaseInsensitiveStringComparer::Compare(const UString& a, const UString& b) const {
  auto fold = [](char16_t c) -> char16_t { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c; };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = fold(a[i]);
    const char16_t y = fold(b[i]);
    if (x != y) return static_cast<int32_t>(x) - static_cast<int32_t>(y);
  }
  return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

bool TCaseInsensitiveStringComparer::Equals(const UString& a, const UString& b) const {
  return String_Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

int32_t TCaseInsensitiveStringComparer::GetHashCode(const UString& s) const {
  // The folded form, so that every pair Equals accepts hashes alike. A short
  // ASCII text (names of functions and ranges) is folded in place: A to Z
  // is all simple case folding changes there.
  char16_t folded[64];
  if (s.size() <= std::size(folded)) {
    bool ascii = true;
    for (size_t i = 0; i < s.size() && ascii; ++i) {
      const char16_t c = s[i];
      ascii = c < 0x80;
      folded[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    }
    if (ascii) return HashCoder::Hash(std::u16string_view(folded, s.size()));
  }
  return HashCoder::Hash(platform::SimpleFoldCase(s));
}

std::shared_ptr<const TCaseInsensitiveStringComparer> TCaseInsensitiveStringComparer::Instance() {
  static const auto instance = std::make_shared<const TCaseInsensitiveStringComparer>();
  return instance;
}

int32_t ByteArrayComparer::Compare(const TBytes& a, const TBytes& b) const {
  return BitOps::CompareMemOrdinal(a, b);
}

bool ByteArrayComparer::Equals(const TBytes& a, const TBytes& b) const { return SameBytes(a, b); }

int32_t ByteArrayComparer::GetHashCode(const TBytes& a) const {
  uint32_t h = 0;
  for (uint8_t b : a) h = b ^ (h * 31u);
  return static_cast<int32_t>(h);
}

}  // namespace dedodiv
