#pragma once
// The library's string and character helpers. Positions count from 0 in
// UTF-16 code units; substring and search operations clamp out-of-range
// arguments instead of raising, and report "not found" as -1. Every
// comparison that could depend on culture names its rule.
//
// Case-insensitive rules that compare identifiers (the invariant and ordinal
// ones) use invariant simple case folding, never the process locale; only the
// CurrentCulture rules consult the current format settings' locale.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/core/comparers.h"

namespace dedodiv {

using UString = std::u16string;

enum class StringComparison : uint8_t {
  InvariantCulture = 0,
  InvariantCultureIgnoreCase = 1,
  CurrentCulture = 2,
  CurrentCultureIgnoreCase = 3,
  Ordinal = 4,
  OrdinalIgnoreCase = 5,
};

enum class CultureInfo : uint8_t { InvariantCulture = 0, CurrentCulture = 1 };

// Character tests and conversions, on one code unit unless said.
bool Char_IsLetterOrDigit(char16_t c);
bool Char_IsDigit(char16_t c);  // any decimal digit, not only 0-9
bool Char_IsLetter(char16_t c);
bool Char_IsWhitespace(char16_t c);
// i must lie in the string (else ERangeError); the last position gives false.
bool Char_IsSurrogatePair0(std::u16string_view s, int32_t i);
// The code point at i; raises ERangeError outside the string or on
// a broken surrogate pair.
int32_t Char_ConvertToUtf32(std::u16string_view s, int32_t i);
// Raises EArgumentOutOfRangeException for a value that is no code point.
UString Char_ConvertFromUtf32(int32_t cp);
char16_t Char_ToLower(char16_t c, CultureInfo culture);
char16_t Char_ToLowerInvariant(char16_t c);
char16_t Char_ToUpper(char16_t c, CultureInfo culture);
char16_t Char_ToUpperInvariant(char16_t c);

namespace CharUtils {

// Windows-1252 bytes 0x80..0x9F; the five undefined bytes map to themselves.
extern const std::array<char16_t, 32> W1252ToUni;

bool IsSurrogatePair(std::u16string_view s, int32_t i);
bool PreviousIsSurrogatePair(std::u16string_view s, int32_t i, int32_t start);
// "?" for a value that is no scalar value.
UString ConvertFromUtf32(int32_t cp);
char16_t GetUniFromWin1252(uint8_t b);
// How many characters to take from start so that the piece has at most
// maxLen (at least 2) characters, ends after a blank when one lies in its
// last 500, and does not split a surrogate pair.
int32_t CutStringAtMaxLen(std::u16string_view s, int32_t start, int32_t end, int32_t maxLen);
// Lowers len by one when [start, start + len) would end inside a surrogate pair.
void SameOrLess(std::u16string_view s, int32_t start, int32_t& len);

}  // namespace CharUtils

// Whole-string case conversion. The invariant forms map each code point
// simply (the length never changes); the CurrentCulture forms use the
// locale of the current format settings.
UString String_ToLowerInvariant(std::u16string_view s);
UString String_ToUpperInvariant(std::u16string_view s);
UString String_ToLower(std::u16string_view s, CultureInfo culture);
UString String_ToUpper(std::u16string_view s, CultureInfo culture);
UString ToUpper(std::u16string_view s, CultureInfo culture);

// Building and cutting.
UString Substring0(std::u16string_view s, int32_t start, int32_t count);
UString Substring0(std::u16string_view s, int32_t start);
void String_Remove(UString& s, int32_t start, int32_t count);
void String_Insert(UString& s, int32_t index, std::u16string_view value);
// Raises EArgumentOutOfRangeException for an empty old value.
UString String_Replace(std::u16string_view s, std::u16string_view oldValue, std::u16string_view newValue);
UString PadLeft(std::u16string_view s, int32_t totalWidth, char16_t c);
UString IntToString(int32_t i);
bool String_IsNullOrEmpty(std::u16string_view s);

// Searching.
int32_t IndexOf0(std::u16string_view s, std::u16string_view value, StringComparison cmp);
int32_t IndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, StringComparison cmp);
int32_t IndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, int32_t count,
                 StringComparison cmp);
int32_t IndexOf0Invariant(std::u16string_view s, std::u16string_view value);
int32_t LastIndexOf0(std::u16string_view s, std::u16string_view value, StringComparison cmp);
int32_t LastIndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, StringComparison cmp);
int32_t LastIndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, int32_t count,
                     StringComparison cmp);
int32_t IndexOfAny0(std::u16string_view s, std::u16string_view chars);
// start must not be negative (else EArgumentOutOfRangeException).
int32_t IndexOfAny0(std::u16string_view s, std::u16string_view chars, int32_t start);
int32_t LastIndexOfAny0(std::u16string_view s, std::u16string_view chars, int32_t start, int32_t count);
bool StartsWith(std::u16string_view s, std::u16string_view prefix);
bool EndsWith(std::u16string_view s, std::u16string_view suffix);
bool StartsWith(std::u16string_view s, std::u16string_view prefix, StringComparison cmp);
bool EndsWith(std::u16string_view s, std::u16string_view suffix, StringComparison cmp);

// Comparing: negative, 0 or positive.
int32_t String_Compare(std::u16string_view a, std::u16string_view b, StringComparison cmp);
int32_t String_Compare(std::u16string_view a, int32_t ia, std::u16string_view b, int32_t ib, int32_t length,
                       StringComparison cmp);
bool String_Equals(std::u16string_view a, std::u16string_view b, StringComparison cmp);

// Ordinal comparer of strings, case-sensitive or not.
class TZozOrdinalStringComparer final : public IComparer<UString>, public IEqualityComparer<UString> {
 public:
  explicit TZozOrdinalStringComparer(bool caseSensitive) : CaseSensitive(caseSensitive) {}
  // Code units compared as bytes, low byte first; then the lengths.
  int32_t Compare(const UString& l, const UString& r) const override;
  bool Equals(const UString& l, const UString& r) const override;
  int32_t GetHashCode(const UString& s) const override;

  const bool CaseSensitive;
};

namespace TZozStringComparer {
std::shared_ptr<const TZozOrdinalStringComparer> Ordinal();  // case-sensitive
}
namespace TZozIStringComparer {
std::shared_ptr<const TZozOrdinalStringComparer> Ordinal();  // case-insensitive
}
namespace StringComparer {
std::shared_ptr<const TZozOrdinalStringComparer> InvariantCulture();
std::shared_ptr<const TZozOrdinalStringComparer> InvariantCultureIgnoreCase();
std::shared_ptr<const TZozOrdinalStringComparer> OrdinalIgnoreCase();
}  // namespace StringComparer

// Splitting and switch keys.
std::vector<UString> StrSplit(std::u16string_view s, std::u16string_view delimiters, bool removeEmpty = false);
int32_t SwitchChar(std::u16string_view s);
uint32_t SwitchString(std::u16string_view s);

}  // namespace dedodiv
