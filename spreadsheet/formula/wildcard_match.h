#pragma once
// Matching of texts against worksheet wildcard patterns: "*" any run of
// characters, "?" exactly one, "~" escaping the character after it. The
// pattern is cut at its stars and the pieces are matched in order, each at
// the earliest place it fits; there is no backtracking. Positions are 0-based
// UTF-16 code units; literal text is compared under the caller's option.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

class TWildcardMatch {
 public:
  TWildcardMatch() = delete;

  // The whole text matches the whole pattern. Without tildeEscapes only a
  // tilde right before "*" or "?" escapes; any other tilde is literal.
  static bool Matches(const std::u16string& pattern, const std::u16string& text, StringComparison comparison,
                      bool tildeEscapes);
  // Where the pattern first matches at or after start, -1 when nowhere; a
  // pattern starting with "*" matches from 0. Tildes always escape.
  static int32_t IndexOf(const std::u16string& pattern, const std::u16string& text, int32_t start,
                         StringComparison comparison);
};

// A pattern parsed once for many texts: IndexOf gives what
// TWildcardMatch::IndexOf gives for the pattern (tildes always escape), and
// Matches what TWildcardMatch::Matches gives with the tildeEscapes the
// pattern was parsed with.
class TParsedWildcard {
 public:
  explicit TParsedWildcard(const std::u16string& pattern, bool tildeEscapes = true);
  ~TParsedWildcard();
  TParsedWildcard(TParsedWildcard&&) noexcept;
  TParsedWildcard& operator=(TParsedWildcard&&) noexcept;

  int32_t IndexOf(const std::u16string& text, int32_t start, StringComparison comparison) const;
  bool Matches(const std::u16string& text, StringComparison comparison) const;

 private:
  struct TParsed;
  std::unique_ptr<TParsed> FParsed;
};

}  // namespace dedodiv
