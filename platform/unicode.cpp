#include "platform/unicode.h"

#include "platform/icu_convert.h"
#include "platform/platform_error.h"

#include <unicode/coll.h>
#include <unicode/tblcoll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace platform {

using icu_convert::LocaleFromTag;
using icu_convert::ToIcu;
using icu_convert::FromIcu;

namespace {

template <class Map>
std::u16string MapPerCodePoint(std::u16string_view s, Map map) {
  std::u16string out(s);
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = s[i];
    size_t len = 1;
    if (U16_IS_LEAD(s[i]) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
      cp = U16_GET_SUPPLEMENTARY(s[i], s[i + 1]);
      len = 2;
    }
    const char32_t mapped = map(cp);
    if (mapped != cp && static_cast<size_t>(U16_LENGTH(mapped)) == len) {
      if (len == 1) {
        out[i] = static_cast<char16_t>(mapped);
      } else {
        out[i] = U16_LEAD(mapped);
        out[i + 1] = U16_TRAIL(mapped);
      }
    }
    i += len;
  }
  return out;
}

icu::Collator& CollatorFor(std::string_view tag, bool ignoreCase) {
  thread_local std::map<std::pair<std::string, bool>, std::unique_ptr<icu::Collator>> cache;
  auto key = std::make_pair(std::string(tag), ignoreCase);
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(LocaleFromTag(tag), status));
  if (U_FAILURE(status) || !coll) {
    status = U_ZERO_ERROR;
    coll.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !coll) throw PlatformError("ICU collator unavailable");
  }
  coll->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
  auto& slot = cache[key];
  slot = std::move(coll);
  return *slot;
}

}  // namespace

bool IsLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }
bool IsDigit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }
bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }
bool IsWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

char32_t SimpleToLower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }
char32_t SimpleToUpper(char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }
char32_t SimpleFoldCase(char32_t c) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::u16string SimpleToLower(std::u16string_view s) {
  return MapPerCodePoint(s, [](char32_t c) { return SimpleToLower(c); });
}
std::u16string SimpleToUpper(std::u16string_view s) {
  return MapPerCodePoint(s, [](char32_t c) { return SimpleToUpper(c); });
}
std::u16string SimpleFoldCase(std::u16string_view s) {
  // ASCII folds to itself but for A to Z: a text of it needs no lookup.
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= 0x80) return MapPerCodePoint(s, [](char32_t c) { return SimpleFoldCase(c); });
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
  return out;
}

std::u16string LocaleToLower(std::u16string_view s, std::string_view localeTag) {
  icu::UnicodeString u = ToIcu(s);
  u.toLower(LocaleFromTag(localeTag));
  return FromIcu(u);
}

std::u16string LocaleToUpper(std::u16string_view s, std::string_view localeTag) {
  icu::UnicodeString u = ToIcu(s);
  u.toUpper(LocaleFromTag(localeTag));
  return FromIcu(u);
}

namespace {

int CompareWith(const icu::Collator& collator, std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = collator.compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                              static_cast<int32_t>(b.size()), status);
  if (U_FAILURE(status)) throw PlatformError("ICU collation failed");
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace

int LocaleCompare(std::u16string_view a, std::u16string_view b, std::string_view localeTag,
                  bool ignoreCase) {
  return CompareWith(CollatorFor(localeTag, ignoreCase), a, b);
}

LocaleComparer::LocaleComparer(std::string_view localeTag, bool ignoreCase)
    : FCollator(&CollatorFor(localeTag, ignoreCase)) {
  const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(static_cast<const icu::Collator*>(FCollator));
  if (!ignoreCase || rules == nullptr || !rules->getRules().isEmpty()) return;
  UErrorCode status = U_ZERO_ERROR;
  const bool plain = rules->getAttribute(UCOL_STRENGTH, status) == UCOL_SECONDARY &&
                     rules->getAttribute(UCOL_ALTERNATE_HANDLING, status) == UCOL_NON_IGNORABLE &&
                     rules->getAttribute(UCOL_CASE_LEVEL, status) == UCOL_OFF &&
                     rules->getAttribute(UCOL_NUMERIC_COLLATION, status) == UCOL_OFF;
  FAsciiFolding = U_SUCCESS(status) && plain;
}

int LocaleComparer::Compare(std::u16string_view a, std::u16string_view b) const {
  return CompareWith(*static_cast<const icu::Collator*>(FCollator), a, b);
}

std::string LocaleSortKey(std::u16string_view s, std::string_view localeTag, bool ignoreCase) {
  icu::Collator& coll = CollatorFor(localeTag, ignoreCase);
  const auto length = static_cast<int32_t>(s.size());
  std::string key(std::max<size_t>(32, 2 * s.size() + 16), '\0');
  for (;;) {
    const int32_t need = coll.getSortKey(s.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                         static_cast<int32_t>(key.size()));
    if (need <= 0) throw PlatformError("ICU sort key failed");
    if (static_cast<size_t>(need) <= key.size()) {
      key.resize(static_cast<size_t>(need));  // the last byte is the key's terminating zero
      return key;
    }
    key.assign(static_cast<size_t>(need), '\0');
  }
}

}  // namespace platform
