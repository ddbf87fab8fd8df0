#pragma once
// Conversions between the platform layer's types and ICU's, shared by the
// sources of platform/ that call ICU; not part of the layer's interface.
// A tag ICU cannot read names the root locale, as the empty tag does.

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace platform::icu_convert {

inline icu::Locale LocaleFromTag(std::string_view tag) {
  if (tag.empty()) return icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale loc =
      icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
  if (U_FAILURE(status) || loc.isBogus()) return icu::Locale::getRoot();
  return loc;
}

inline icu::UnicodeString ToIcu(std::u16string_view s) {
  return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size()));
}

inline std::u16string FromIcu(const icu::UnicodeString& s) {
  return std::u16string(s.getBuffer(), s.getBuffer() + s.length());
}

}  // namespace platform::icu_convert
