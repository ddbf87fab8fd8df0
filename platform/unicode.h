#pragma once
// Unicode services over ICU: character categories, simple (one code point to
// one code point) case mappings, locale-aware case mapping and collation.
// Locales are named by BCP 47 tags ("en-US", "de-DE"); the empty name is the
// invariant (root) locale.

#include <string>
#include <string_view>

namespace platform {

bool IsLetter(char32_t c);           // general category L*
bool IsDigit(char32_t c);            // general category Nd
bool IsLetterOrDigit(char32_t c);
bool IsWhiteSpace(char32_t c);       // the Unicode White_Space property

char32_t SimpleToLower(char32_t c);
char32_t SimpleToUpper(char32_t c);
char32_t SimpleFoldCase(char32_t c);

// Whole-string simple mappings, applied per code point. They never change
// the length in code units, so positions in the result are positions in the
// source; a code point whose mapping would change its length stays as it is.
std::u16string SimpleToLower(std::u16string_view s);
std::u16string SimpleToUpper(std::u16string_view s);
std::u16string SimpleFoldCase(std::u16string_view s);

// Full case mapping under a locale (may change the length: "ß" -> "SS").
std::u16string LocaleToLower(std::u16string_view s, std::string_view localeTag);
std::u16string LocaleToUpper(std::u16string_view s, std::string_view localeTag);

// Collation under a locale: -1, 0 or 1. Without case, case differences are
// ignored but accents are not.
int LocaleCompare(std::u16string_view a, std::u16string_view b, std::string_view localeTag,
                  bool ignoreCase);
// LocaleCompare with the locale's collator looked up once, for many
// comparisons on the thread that made it (the collators are kept per thread).
class LocaleComparer {
 public:
  LocaleComparer(std::string_view localeTag, bool ignoreCase);
  int Compare(std::u16string_view a, std::u16string_view b) const;
  // Whether two texts of printable ASCII compare 0 exactly when they are
  // equal with A to Z folded: the locale's collation is the root one (no
  // tailoring, which may join letters: "ccs" and "cscs" in Hungarian),
  // without case, punctuation and spaces counted.
  bool AsciiEqualityIsFolding() const { return FAsciiFolding; }

 private:
  const void* FCollator;
  bool FAsciiFolding = false;
};
// The bytes that LocaleCompare orders by: two strings compare 0 under the
// same locale and case rule exactly when their keys are equal.
std::string LocaleSortKey(std::u16string_view s, std::string_view localeTag, bool ignoreCase);

}  // namespace platform
