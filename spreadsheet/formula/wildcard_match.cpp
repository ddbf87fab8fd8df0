// Wildcard matching. The pattern is parsed once into segments (the pieces
// between unescaped stars), each a row of items that are either one literal
// character or "?"; escapes are resolved while parsing, so every item stands
// for exactly one character of the text. A segment placed at a position is
// compared run by run (the literal stretches between its "?" items).

#include "spreadsheet/formula/wildcard_match.h"

#include <vector>

namespace dedodiv {

namespace {

struct TItem {
  char16_t Ch = 0;
  bool AnyChar = false;
};

using TSegment = std::vector<TItem>;

struct TPattern {
  std::vector<TSegment> Segments;  // one more than the number of stars
};

TPattern Parse(const std::u16string& pattern, bool tildeEscapes) {
  TPattern result;
  result.Segments.emplace_back();
  const size_t n = pattern.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = pattern[i];
    if (c == u'~') {
      if (tildeEscapes) {
        if (i + 1 < n) result.Segments.back().push_back(TItem{pattern[++i], false});
        continue;  // a trailing tilde is dropped
      }
      if (i + 1 < n && (pattern[i + 1] == u'*' || pattern[i + 1] == u'?')) {
        result.Segments.back().push_back(TItem{pattern[++i], false});
        continue;
      }
      result.Segments.back().push_back(TItem{c, false});
    } else if (c == u'*') {
      result.Segments.emplace_back();
    } else if (c == u'?') {
      result.Segments.back().push_back(TItem{0, true});
    } else {
      result.Segments.back().push_back(TItem{c, false});
    }
  }
  return result;
}

int32_t Len(const TSegment& s) { return static_cast<int32_t>(s.size()); }
int32_t Len(const std::u16string& s) { return static_cast<int32_t>(s.size()); }

// The segment placed at p: the text holds a character for every item and
// every literal run equals the text at its offset.
bool QStartsWith(const std::u16string& text, int32_t p, const TSegment& s, StringComparison cmp) {
  if (p < 0 || Len(s) > Len(text) - p) return false;
  std::u16string run;
  int32_t runStart = 0;
  auto runMatches = [&]() {
    if (run.empty()) return true;
    return String_Compare(run, 0, text, p + runStart, Len(run), cmp) == 0;
  };
  for (int32_t k = 0; k < Len(s); ++k) {
    if (s[static_cast<size_t>(k)].AnyChar) {
      if (!runMatches()) return false;
      run.clear();
      runStart = k + 1;
    } else {
      run.push_back(s[static_cast<size_t>(k)].Ch);
    }
  }
  return runMatches();
}

bool QEquals(const std::u16string& text, int32_t p, const TSegment& s, StringComparison cmp) {
  return Len(text) - p == Len(s) && QStartsWith(text, p, s, cmp);
}

// The first position at or after `from` where the segment fits, or -1. A
// segment that begins with literal text jumps between the places where that
// text occurs.
int32_t QIndexOf(const std::u16string& text, const TSegment& s, int32_t from, StringComparison cmp) {
  if (from < 0) from = 0;
  if (from >= Len(text)) return -1;
  std::u16string lead;
  for (const TItem& item : s) {
    if (item.AnyChar) break;
    lead.push_back(item.Ch);
  }
  for (int32_t q = from; q <= Len(text) - Len(s);) {
    if (!lead.empty()) {
      q = IndexOf0(text, lead, q, cmp);
      if (q < 0 || q > Len(text) - Len(s)) return -1;
    }
    if (QStartsWith(text, q, s, cmp)) return q;
    ++q;
  }
  return -1;
}

// The text ends with the segment, placed at or after p.
bool QEndsWith(const std::u16string& text, int32_t p, const TSegment& s, StringComparison cmp) {
  int32_t at = Len(text) - Len(s);
  return at >= p && QStartsWith(text, at, s, cmp);
}

bool PatternMatch(const TPattern& pattern, const std::u16string& text, int32_t start, bool anchoredStart,
                  bool anchoredEnd, StringComparison cmp, int32_t& matchStart) {
  int32_t p = start;
  bool anchored = anchoredStart;
  bool starSeen = false;
  matchStart = -1;
  auto noteStart = [&](int32_t at) {
    if (matchStart < 0) matchStart = starSeen ? 0 : at;
  };
  const size_t last = pattern.Segments.size() - 1;
  for (size_t k = 0; k < last; ++k) {
    const TSegment& s = pattern.Segments[k];
    if (!s.empty()) {
      int32_t at = p;
      if (anchored) {
        if (!QStartsWith(text, p, s, cmp)) return false;
      } else {
        at = QIndexOf(text, s, p, cmp);
        if (at < 0) return false;
      }
      noteStart(at);
      p = at + Len(s);
    }
    anchored = false;
    starSeen = true;
  }
  const TSegment& rest = pattern.Segments[last];
  if (!rest.empty()) {
    int32_t at = p;
    if (anchoredEnd) {
      if (anchored) {
        if (!QEquals(text, p, rest, cmp)) return false;
      } else {
        at = Len(text) - Len(rest);
        if (!QEndsWith(text, p, rest, cmp)) return false;
      }
    } else if (anchored) {
      if (!QStartsWith(text, p, rest, cmp)) return false;
    } else {
      at = QIndexOf(text, rest, p, cmp);
      if (at < 0) return false;
    }
    noteStart(at);
    return true;
  }
  bool emptyPattern = last == 0;
  if (matchStart < 0 && (starSeen || emptyPattern)) matchStart = 0;
  return !(anchoredStart && anchoredEnd && !starSeen && p < Len(text));
}

}  // namespace

bool TWildcardMatch::Matches(const std::u16string& pattern, const std::u16string& text, StringComparison comparison,
                             bool tildeEscapes) {
  int32_t matchStart = -1;
  return PatternMatch(Parse(pattern, tildeEscapes), text, 0, true, true, comparison, matchStart);
}

int32_t TWildcardMatch::IndexOf(const std::u16string& pattern, const std::u16string& text, int32_t start,
                                StringComparison comparison) {
  int32_t matchStart = -1;
  if (start < 0) start = 0;
  if (!PatternMatch(Parse(pattern, true), text, start, false, false, comparison, matchStart)) return -1;
  return matchStart;
}

struct TParsedWildcard::TParsed {
  TPattern Pattern;
};

TParsedWildcard::TParsedWildcard(const std::u16string& pattern, bool tildeEscapes)
    : FParsed(std::make_unique<TParsed>(TParsed{Parse(pattern, tildeEscapes)})) {}
TParsedWildcard::~TParsedWildcard() = default;
TParsedWildcard::TParsedWildcard(TParsedWildcard&&) noexcept = default;
TParsedWildcard& TParsedWildcard::operator=(TParsedWildcard&&) noexcept = default;

int32_t TParsedWildcard::IndexOf(const std::u16string& text, int32_t start, StringComparison comparison) const {
  int32_t matchStart = -1;
  if (start < 0) start = 0;
  if (!PatternMatch(FParsed->Pattern, text, start, false, false, comparison, matchStart)) return -1;
  return matchStart;
}

bool TParsedWildcard::Matches(const std::u16string& text, StringComparison comparison) const {
  int32_t matchStart = -1;
  return PatternMatch(FParsed->Pattern, text, 0, true, true, comparison, matchStart);
}

}  // namespace dedodiv
