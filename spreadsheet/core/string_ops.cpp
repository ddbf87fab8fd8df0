#include "spreadsheet/core/string_ops.h"

#include <algorithm>
#include <bitset>

#include "platform/platform_error.h"
#include "platform/unicode.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"

namespace dedodiv {

namespace {

int32_t Len(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IgnoresCase(StringComparison cmp) {
  return cmp == StringComparison::InvariantCultureIgnoreCase || cmp == StringComparison::CurrentCultureIgnoreCase ||
         cmp == StringComparison::OrdinalIgnoreCase;
}

int32_t Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int32_t OrdinalCompare(std::u16string_view a, std::u16string_view b) { return Sign(a.compare(b)); }

// Exact search of value in s for a match starting in [start, lastStart].
int32_t Find(std::u16string_view s, std::u16string_view value, int64_t start, int64_t lastStart) {
  const int64_t maxStart = static_cast<int64_t>(s.size()) - static_cast<int64_t>(value.size());
  lastStart = std::min(lastStart, maxStart);
  if (start < 0 || start > lastStart) return -1;
  const size_t pos = s.find(value, static_cast<size_t>(start));
  if (pos == std::u16string_view::npos || static_cast<int64_t>(pos) > lastStart) return -1;
  return static_cast<int32_t>(pos);
}

// s upper-cased under the current culture's locale (Turkish "i" becomes
// "İ"), one code unit for one: a character whose locale mapping would change
// the length ("ß" to "SS") keeps its simple mapping, so every position of the
// copy is a position of the source.
UString CultureUpper(std::u16string_view s) {
  const std::string tag = TDedoDivFormatSettings::Current().LocaleTag();
  UString whole;
  try {
    whole = platform::LocaleToUpper(s, tag);
  } catch (const platform::PlatformError& e) {
    RaisePlatformError(e);
  }
  if (whole.size() == s.size()) return whole;
  UString out(s);
  for (size_t i = 0; i < s.size();) {
    const size_t n = IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1]) ? 2 : 1;
    const UString one = platform::LocaleToUpper(s.substr(i, n), tag);
    const UString mapped = one.size() == n ? one : platform::SimpleToUpper(s.substr(i, n));
    out.replace(i, n, mapped);
    i += n;
  }
  return out;
}

// The upper-cased copy a case-insensitive rule compares: the current
// culture's mapping for CurrentCultureIgnoreCase, else the invariant simple
// mapping (identifiers never follow a culture).
UString UpperFor(std::u16string_view s, StringComparison cmp) {
  return cmp == StringComparison::CurrentCultureIgnoreCase ? CultureUpper(s) : platform::SimpleToUpper(s);
}

// Searches on upper-cased copies for the case-insensitive rules.
template <class Search>
int32_t WithCase(std::u16string_view s, std::u16string_view value, StringComparison cmp, Search search) {
  if (IgnoresCase(cmp)) {
    const UString us = UpperFor(s, cmp);
    const UString uv = UpperFor(value, cmp);
    return search(std::u16string_view(us), std::u16string_view(uv));
  }
  return search(s, value);
}

int32_t Collate(std::u16string_view a, std::u16string_view b, const std::string& tag, bool ignoreCase) {
  try {
    return platform::LocaleCompare(a, b, tag, ignoreCase);
  } catch (const platform::PlatformError& e) {
    RaisePlatformError(e);
  }
}

// Equality of the invariant ignore-case rules: simple case folding.
bool FoldedEqual(std::u16string_view a, std::u16string_view b) {
  // Folding keeps the length of a text; two ASCII texts are compared in
  // place, A to Z folded, without building their folded copies.
  if (a.size() != b.size()) return false;
  bool ascii = true;
  for (size_t i = 0; i < a.size() && ascii; ++i) ascii = (a[i] | b[i]) < 0x80;
  if (!ascii) return platform::SimpleFoldCase(a) == platform::SimpleFoldCase(b);
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

// --- Characters --------------------------------------------------------------

bool Char_IsLetterOrDigit(char16_t c) { return platform::IsLetterOrDigit(c); }
bool Char_IsDigit(char16_t c) { return platform::IsDigit(c); }
bool Char_IsLetter(char16_t c) { return platform::IsLetter(c); }
bool Char_IsWhitespace(char16_t c) { return platform::IsWhiteSpace(c); }

bool Char_IsSurrogatePair0(std::u16string_view s, int32_t i) {
  if (i < 0 || i >= Len(s)) throw ERangeError(u"Range check error");
  return i + 1 < Len(s) && IsHigh(s[i]) && IsLow(s[i + 1]);
}

int32_t Char_ConvertToUtf32(std::u16string_view s, int32_t i) {
  if (i < 0 || i >= Len(s)) throw ERangeError(u"Range check error");
  const char16_t c = s[i];
  if (IsLow(c)) throw ERangeError(u"Invalid low surrogate");
  if (!IsHigh(c)) return c;
  if (i + 1 >= Len(s) || !IsLow(s[i + 1])) throw ERangeError(u"Invalid high surrogate");
  return 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
}

UString Char_ConvertFromUtf32(int32_t cp) {
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    throw EArgumentOutOfRangeException(u"Invalid code point");
  return CharUtils::ConvertFromUtf32(cp);
}

char16_t Char_ToLowerInvariant(char16_t c) {
  const char32_t r = platform::SimpleToLower(c);
  return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

char16_t Char_ToUpperInvariant(char16_t c) {
  const char32_t r = platform::SimpleToUpper(c);
  return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

char16_t Char_ToLower(char16_t c, CultureInfo) { return Char_ToLowerInvariant(c); }
char16_t Char_ToUpper(char16_t c, CultureInfo) { return Char_ToUpperInvariant(c); }

namespace CharUtils {

const std::array<char16_t, 32> W1252ToUni = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

bool IsSurrogatePair(std::u16string_view s, int32_t i) {
  if (i < 0 || i >= Len(s)) return false;
  return Char_IsSurrogatePair0(s, i);
}

bool PreviousIsSurrogatePair(std::u16string_view s, int32_t i, int32_t start) {
  if (s.empty() || static_cast<int64_t>(i) < static_cast<int64_t>(start) + 1 || i >= Len(s) || i < 1) return false;
  return IsHigh(s[i - 1]) && IsLow(s[i]);
}

UString ConvertFromUtf32(int32_t cp) {
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return u"?";
  if (cp <= 0xFFFF) return UString(1, static_cast<char16_t>(cp));
  const int32_t v = cp - 0x10000;
  return UString{static_cast<char16_t>((v >> 10) + 0xD800), static_cast<char16_t>((v & 0x3FF) + 0xDC00)};
}

char16_t GetUniFromWin1252(uint8_t b) { return (b >= 0x80 && b <= 0x9F) ? W1252ToUni[b - 0x80] : b; }

void SameOrLess(std::u16string_view s, int32_t start, int32_t& len) {
  const int64_t last = static_cast<int64_t>(start) + len - 1;
  if (len > 0 && last >= 0 && last + 1 < Len(s) && IsHigh(s[last]) && IsLow(s[last + 1])) --len;
}

int32_t CutStringAtMaxLen(std::u16string_view s, int32_t start, int32_t end, int32_t maxLen) {
  // A piece shorter than two could stop the caller's loop from advancing.
  if (maxLen < 2) throw EArgumentOutOfRangeException(u"maxLen must be at least 2");
  end = std::clamp(end, 0, Len(s));
  start = std::clamp(start, 0, end);
  if (end - start <= maxLen) return end - start;
  const int32_t lowest = start + std::max(0, maxLen - 500);
  for (int32_t p = start + maxLen - 1; p >= lowest; --p)
    if (platform::IsWhiteSpace(s[p])) return p - start + 1;
  int32_t len = maxLen;
  SameOrLess(s, start, len);
  return len;
}

}  // namespace CharUtils

// --- Case --------------------------------------------------------------------

UString String_ToLowerInvariant(std::u16string_view s) { return platform::SimpleToLower(s); }
UString String_ToUpperInvariant(std::u16string_view s) { return platform::SimpleToUpper(s); }

UString String_ToLower(std::u16string_view s, CultureInfo culture) {
  if (culture == CultureInfo::CurrentCulture)
    return platform::LocaleToLower(s, TDedoDivFormatSettings::Current().LocaleTag());
  return String_ToLowerInvariant(s);
}

UString String_ToUpper(std::u16string_view s, CultureInfo culture) {
  if (culture == CultureInfo::CurrentCulture)
    return platform::LocaleToUpper(s, TDedoDivFormatSettings::Current().LocaleTag());
  return String_ToUpperInvariant(s);
}

UString ToUpper(std::u16string_view s, CultureInfo culture) { return String_ToUpper(s, culture); }

// --- Building and cutting ------------------------------------------------------

UString Substring0(std::u16string_view s, int32_t start, int32_t count) {
  if (start < 0) start = 0;
  if (start >= Len(s) || count <= 0) return UString();
  return UString(s.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

UString Substring0(std::u16string_view s, int32_t start) {
  if (start < 0) start = 0;
  if (start >= Len(s)) return UString();
  return UString(s.substr(static_cast<size_t>(start)));
}

void String_Remove(UString& s, int32_t start, int32_t count) {
  if (start < 0 || start >= Len(s) || count <= 0) return;
  s.erase(static_cast<size_t>(start), static_cast<size_t>(count));
}

void String_Insert(UString& s, int32_t index, std::u16string_view value) {
  index = std::clamp(index, 0, Len(s));
  s.insert(static_cast<size_t>(index), value);
}

UString String_Replace(std::u16string_view s, std::u16string_view oldValue, std::u16string_view newValue) {
  if (oldValue.empty()) throw EArgumentOutOfRangeException(u"String_Replace: empty old value");
  UString out;
  size_t from = 0;
  for (;;) {
    const size_t pos = s.find(oldValue, from);
    if (pos == std::u16string_view::npos) break;
    out.append(s.substr(from, pos - from));
    out.append(newValue);
    from = pos + oldValue.size();
  }
  out.append(s.substr(from));
  return out;
}

UString PadLeft(std::u16string_view s, int32_t totalWidth, char16_t c) {
  if (totalWidth <= Len(s)) return UString(s);
  UString out(static_cast<size_t>(totalWidth - Len(s)), c);
  out.append(s);
  return out;
}

UString IntToString(int32_t i) {
  const std::string digits = std::to_string(i);
  return UString(digits.begin(), digits.end());
}

bool String_IsNullOrEmpty(std::u16string_view s) { return s.empty(); }

// --- Searching ---------------------------------------------------------------

int32_t IndexOf0(std::u16string_view s, std::u16string_view value, StringComparison cmp) {
  if (value.empty()) return 0;
  return WithCase(s, value, cmp, [](auto a, auto b) { return Find(a, b, 0, INT64_MAX); });
}

int32_t IndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, StringComparison cmp) {
  if (value.empty()) return start;
  return WithCase(s, value, cmp, [start](auto a, auto b) { return Find(a, b, start, INT64_MAX); });
}

int32_t IndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, int32_t count,
                 StringComparison cmp) {
  if (value.empty()) return start;
  const int64_t lastStart = static_cast<int64_t>(start) + count - 1;  // a match must begin in the window
  return WithCase(s, value, cmp, [=](auto a, auto b) { return Find(a, b, start, lastStart); });
}

int32_t IndexOf0Invariant(std::u16string_view s, std::u16string_view value) {
  return IndexOf0(s, value, StringComparison::Ordinal);
}

int32_t LastIndexOf0(std::u16string_view s, std::u16string_view value, StringComparison cmp) {
  return LastIndexOf0(s, value, Len(s) - 1, cmp);
}

int32_t LastIndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, StringComparison cmp) {
  return LastIndexOf0(s, value, start, Len(s), cmp);
}

int32_t LastIndexOf0(std::u16string_view s, std::u16string_view value, int32_t start, int32_t count,
                     StringComparison cmp) {
  if (value.empty()) return start;
  return WithCase(s, value, cmp, [=](std::u16string_view a, std::u16string_view b) -> int32_t {
    const int64_t la = static_cast<int64_t>(a.size());
    const int64_t lb = static_cast<int64_t>(b.size());
    const int64_t last = start < la ? static_cast<int64_t>(start) - lb + 1 : la - lb;
    const int64_t first = static_cast<int64_t>(start) - count < 0 ? 0 : static_cast<int64_t>(start) - count + 1;
    for (int64_t p = std::min(last, la - lb); p >= first; --p)
      if (a.compare(static_cast<size_t>(p), b.size(), b) == 0) return static_cast<int32_t>(p);
    return -1;
  });
}

namespace {

class CharSet {
 public:
  explicit CharSet(std::u16string_view chars) : FChars(chars) {
    for (char16_t c : chars) FLowBytes.set(c & 0xFF);
  }
  bool Contains(char16_t c) const {
    return FLowBytes.test(c & 0xFF) && FChars.find(c) != std::u16string_view::npos;
  }

 private:
  std::u16string_view FChars;
  std::bitset<256> FLowBytes;
};

}  // namespace

int32_t IndexOfAny0(std::u16string_view s, std::u16string_view chars) { return IndexOfAny0(s, chars, 0); }

int32_t IndexOfAny0(std::u16string_view s, std::u16string_view chars, int32_t start) {
  if (start < 0) throw EArgumentOutOfRangeException(u"Index out of bounds");
  const CharSet set(chars);
  for (int32_t i = start; i < Len(s); ++i)
    if (set.Contains(s[i])) return i;
  return -1;
}

int32_t LastIndexOfAny0(std::u16string_view s, std::u16string_view chars, int32_t start, int32_t count) {
  if (start < 0) start = Len(s) - 1;
  if (count < 0) count = Len(s);
  const int64_t lowest = static_cast<int64_t>(start) - count + 1;
  if (lowest < 0) return -1;
  const CharSet set(chars);
  // Positions past the end hold no character.
  for (int64_t i = std::min<int64_t>(start, Len(s) - 1); i >= lowest; --i)
    if (set.Contains(s[static_cast<size_t>(i)])) return static_cast<int32_t>(i);
  return -1;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

namespace {

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b, StringComparison cmp) {
  if (cmp == StringComparison::CurrentCultureIgnoreCase) return CultureUpper(a) == CultureUpper(b);
  return FoldedEqual(a, b);
}

}  // namespace

bool StartsWith(std::u16string_view s, std::u16string_view prefix, StringComparison cmp) {
  if (!IgnoresCase(cmp)) return StartsWith(s, prefix);
  if (s.size() < prefix.size()) return false;
  return SameIgnoringCase(s.substr(0, prefix.size()), prefix, cmp);
}

bool EndsWith(std::u16string_view s, std::u16string_view suffix, StringComparison cmp) {
  if (!IgnoresCase(cmp)) return EndsWith(s, suffix);
  if (s.size() < suffix.size()) return false;
  return SameIgnoringCase(s.substr(s.size() - suffix.size()), suffix, cmp);
}

// --- Comparing ---------------------------------------------------------------

int32_t String_Compare(std::u16string_view a, std::u16string_view b, StringComparison cmp) {
  switch (cmp) {
    case StringComparison::InvariantCulture:
    case StringComparison::Ordinal:
      return OrdinalCompare(a, b);
    case StringComparison::InvariantCultureIgnoreCase:
    case StringComparison::OrdinalIgnoreCase: {
      // Ordered by the invariant locale's collation ("Énfasis" between
      // "apple" and "Fecha"); strings it cannot tell apart are ordered by
      // their simple case folding, so 0 means equal under that folding.
      const UString fa = platform::SimpleFoldCase(a), fb = platform::SimpleFoldCase(b);
      if (fa == fb) return 0;
      const int32_t r = Collate(a, b, TDedoDivFormatSettings::Invariant().LocaleTag(), true);
      return r != 0 ? r : OrdinalCompare(fa, fb);
    }
    case StringComparison::CurrentCulture:
    case StringComparison::CurrentCultureIgnoreCase:
      return Collate(a, b, TDedoDivFormatSettings::Current().LocaleTag(),
                     cmp == StringComparison::CurrentCultureIgnoreCase);
  }
  return 0;
}

int32_t String_Compare(std::u16string_view a, int32_t ia, std::u16string_view b, int32_t ib, int32_t length,
                       StringComparison cmp) {
  return String_Compare(Substring0(a, ia, length), Substring0(b, ib, length), cmp);
}

bool String_Equals(std::u16string_view a, std::u16string_view b, StringComparison cmp) {
  if (static_cast<uint8_t>(cmp) > static_cast<uint8_t>(StringComparison::OrdinalIgnoreCase)) return false;
  // The invariant ignore-case rules compare 0 exactly when the folded
  // strings are equal: no collation needed.
  if (cmp == StringComparison::InvariantCultureIgnoreCase || cmp == StringComparison::OrdinalIgnoreCase)
    return FoldedEqual(a, b);
  return String_Compare(a, b, cmp) == 0;
}

int32_t TZozOrdinalStringComparer::Compare(const UString& l, const UString& r) const {
  const UString fl = CaseSensitive ? UString() : platform::SimpleFoldCase(l);
  const UString fr = CaseSensitive ? UString() : platform::SimpleFoldCase(r);
  const UString& a = CaseSensitive ? l : fl;
  const UString& b = CaseSensitive ? r : fr;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const int lo = (a[i] & 0xFF) - (b[i] & 0xFF);
    if (lo != 0) return lo;
    return (a[i] >> 8) - (b[i] >> 8);
  }
  return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

bool TZozOrdinalStringComparer::Equals(const UString& l, const UString& r) const {
  if (CaseSensitive) return l == r;
  return l.size() == r.size() && platform::SimpleFoldCase(l) == platform::SimpleFoldCase(r);
}

int32_t TZozOrdinalStringComparer::GetHashCode(const UString& s) const {
  return static_cast<int32_t>(CaseSensitive ? DedoDivHash(s) : DedoDivHash(platform::SimpleFoldCase(s)));
}

namespace TZozStringComparer {
std::shared_ptr<const TZozOrdinalStringComparer> Ordinal() {
  static const auto instance = std::make_shared<const TZozOrdinalStringComparer>(true);
  return instance;
}
}  // namespace TZozStringComparer

namespace TZozIStringComparer {
std::shared_ptr<const TZozOrdinalStringComparer> Ordinal() {
  static const auto instance = std::make_shared<const TZozOrdinalStringComparer>(false);
  return instance;
}
}  // namespace TZozIStringComparer

namespace StringComparer {
std::shared_ptr<const TZozOrdinalStringComparer> InvariantCulture() { return TZozStringComparer::Ordinal(); }
std::shared_ptr<const TZozOrdinalStringComparer> InvariantCultureIgnoreCase() {
  return TZozIStringComparer::Ordinal();
}
std::shared_ptr<const TZozOrdinalStringComparer> OrdinalIgnoreCase() { return TZozIStringComparer::Ordinal(); }
}  // namespace StringComparer

// --- Splitting and switch keys ---------------------------------------------------

std::vector<UString> StrSplit(std::u16string_view s, std::u16string_view delimiters, bool removeEmpty) {
  if (s.empty()) return {UString()};
  auto isSeparator = [&](char16_t c) {
    return delimiters.empty() ? platform::IsWhiteSpace(c) : delimiters.find(c) != std::u16string_view::npos;
  };
  size_t separators = 0;
  for (char16_t c : s)
    if (isSeparator(c)) ++separators;
  std::vector<UString> items;
  items.reserve(separators + 1);
  size_t begin = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && !isSeparator(s[i])) continue;
    if (!removeEmpty || i > begin) items.emplace_back(s.substr(begin, i - begin));
    begin = i + 1;
  }
  if (items.empty()) items.emplace_back();
  return items;
}

int32_t SwitchChar(std::u16string_view s) { return s.size() == 1 ? s[0] : -1; }

uint32_t SwitchString(std::u16string_view s) {
  const int n = static_cast<int>(std::min<size_t>(s.size(), 8));
  uint32_t key = 0;
  for (int i = 1; i <= n; ++i) key += static_cast<uint32_t>(s[i - 1] & 0xFF) << ((8 * (n - i)) % 32);
  return key;
}

}  // namespace dedodiv
