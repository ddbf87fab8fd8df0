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

// True when every byte sequence of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace platform
