#pragma once
// Conversions between the UTF-8 of files and the wire and the UTF-16 of the
// library's strings. Ill-formed input never throws: each bad sequence becomes
// U+FFFD, so text from outside can always be shown.

#include <string>
#include <string_view>

namespace platform {

using UString = std::u16string;

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Appends a code point (at most U+10FFFF) as one UTF-16 code unit or a
// surrogate pair.
inline void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// True when every byte sequence of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace platform
