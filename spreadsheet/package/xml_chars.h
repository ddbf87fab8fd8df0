#pragma once
// The characters that delimit XML markup, for the scanners that walk XML text
// themselves (the pull reader, the kept-XML scanner, the readers of word lists
// inside attribute values).

#include <cstring>
#include <string_view>

namespace dedodiv {

// XML white space: space, tab, carriage return and line feed.
inline bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A tag or attribute name ends at white space, "/", "=" or ">"; a quotation
// mark or "<", which no name may hold, ends it too, so that what follows the
// name refuses it instead of a copy carrying it into markup no reader takes.
inline bool IsXmlNameEnd(char16_t c) {
  return c <= u'>' &&
         (IsXmlSpace(c) || c == u'/' || c == u'=' || c == u'>' || c == u'"' || c == u'\'' || c == u'<');
}

// Equal texts, compared as bytes: namespace names are long, and the
// character-wise comparison of UTF-16 text costs several times as much.
inline bool SameXmlText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

}  // namespace dedodiv
