// The kept-XML scanner: tags, attribute spans, edits and the escaping of
// values (see kept_xml_text.h).

#include "spreadsheet/package/kept_xml_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/utf.h"
#include "spreadsheet/package/xml_chars.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

namespace {

template <class C>
std::basic_string_view<C> LocalOf(std::basic_string_view<C> name) {
  const size_t colon = name.rfind(C(':'));
  return colon == std::basic_string_view<C>::npos ? name : name.substr(colon + 1);
}

// What is no tag: comments, CDATA, processing instructions, declarations
// (in this order: "<!" opens the last only when no other matched).
template <class C>
struct TNoTag {
  std::basic_string_view<C> Open, Close;
};
template <class C>
struct TNoTags;
template <>
struct TNoTags<char16_t> {
  static constexpr TNoTag<char16_t> kList[] = {
      {u"<!--", u"-->"}, {u"<![CDATA[", u"]]>"}, {u"<?", u"?>"}, {u"<!", u">"}};
};
template <>
struct TNoTags<char> {
  static constexpr TNoTag<char> kList[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
};

// i moves past the first `close` at or after it; false when there is none.
template <class C>
bool SkipPast(std::basic_string_view<C> s, size_t& i, std::basic_string_view<C> close) {
  const size_t at = s.find(close, i);
  if (at == std::basic_string_view<C>::npos) return false;
  i = at + close.size();
  return true;
}

// A code unit as the markup tests see it: a UTF-8 byte of a character
// beyond ASCII is never markup, as the character is not.
inline char16_t Unit(char16_t c) { return c; }
inline char16_t Unit(char c) { return static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : char16_t(0x80); }

}  // namespace

namespace KeptXml {

namespace {

// The scan of ScanTags; `keep` says of each tag (by its local name) whether
// it goes into the list. Every tag is followed all the same, so the text is
// refused where the full scan refuses it. With `withNext`, the tag after a
// kept one goes into the list too.
template <class C, class F>
bool ScanTagsWhere(std::basic_string_view<C> all, std::vector<TBasicKeptTag<C>>& tags, F&& keep, bool withNext) {
  using View = std::basic_string_view<C>;
  const size_t n = all.size();
  const auto s = [all](size_t at) { return Unit(all[at]); };
  // The names of the elements open at i, innermost last: an end tag closes
  // the innermost by its full name, and the text closes every one it opens.
  std::vector<View> open;
  bool keepNext = false;
  size_t i = 0;
  while (i < n) {
    const size_t lt = all.find(C('<'), i);
    if (lt == View::npos) break;
    i = lt;
    // Only "<!" and "<?" open what is no tag.
    if (i + 1 < n && (s(i + 1) == u'!' || s(i + 1) == u'?')) {
      const View rest = all.substr(i);
      const auto& noTags = TNoTags<C>::kList;
      const auto skipped = std::find_if(std::begin(noTags), std::end(noTags),
                                        [&rest](const TNoTag<C>& t) { return rest.starts_with(t.Open); });
      if (skipped != std::end(noTags)) {
        if (!SkipPast(all, i, skipped->Close)) return false;
        continue;
      }
    }
    TBasicKeptTag<C> tag;
    tag.Begin = i++;
    if (i < n && s(i) == u'/') {
      tag.Closing = true;
      ++i;
    }
    const size_t nameStart = i;
    while (i < n && !IsXmlNameEnd(s(i))) ++i;
    if (i == nameStart) return false;
    const View name = all.substr(nameStart, i - nameStart);
    tag.LocalName = LocalOf(name);
    const bool named = keep(tag.LocalName);
    const bool kept = keepNext || named;
    keepNext = withNext && named;
    for (;;) {
      while (i < n && IsXmlSpace(s(i))) ++i;
      if (i >= n) return false;
      if (s(i) == u'>') {
        ++i;
        break;
      }
      if (s(i) == u'/') {
        if (tag.Closing || i + 1 >= n || s(i + 1) != u'>') return false;
        tag.SelfClosing = true;
        i += 2;
        break;
      }
      if (tag.Closing) return false;
      const size_t attStart = i;
      while (i < n && !IsXmlNameEnd(s(i))) ++i;
      if (i == attStart) return false;
      TBasicKeptAtt<C> att;
      att.Name = all.substr(attStart, i - attStart);
      while (i < n && IsXmlSpace(s(i))) ++i;
      if (i >= n || s(i) != u'=') return false;
      ++i;
      while (i < n && IsXmlSpace(s(i))) ++i;
      if (i >= n || (s(i) != u'"' && s(i) != u'\'')) return false;
      const C quote = all[i++];
      const size_t close = all.find(quote, i);
      if (close == View::npos) return false;
      att.ValueBegin = i;
      att.ValueEnd = close;
      i = close + 1;
      if (kept) tag.Atts.push_back(att);
    }
    tag.End = i;
    if (tag.Closing) {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    } else if (!tag.SelfClosing) {
      open.push_back(name);
    }
    if (kept) tags.push_back(std::move(tag));
  }
  return open.empty();
}

}  // namespace

// The tags of the text in order (comments, CDATA, processing instructions
// and declarations passed over); false for text that is not well formed
// enough to follow, or whose elements do not nest. The views point into s.
bool ScanTags(const UString& s, std::vector<TKeptTag>& tags) {
  return ScanTagsWhere(std::u16string_view(s), tags, [](std::u16string_view) { return true; }, false);
}

bool ScanTagsNamed(const UString& s, std::u16string_view local, std::vector<TKeptTag>& tags) {
  return ScanTagsWhere(std::u16string_view(s), tags, [local](std::u16string_view name) { return name == local; },
                       true);
}

bool ScanTagsNamed(std::string_view s, std::string_view local, std::vector<TKeptTag8>& tags) {
  return ScanTagsWhere(s, tags, [local](std::string_view name) { return name == local; }, true);
}

// The text with every edit made, in the order of their spans (insertions
// at one place in the order given, before a span that begins there); none
// where a span is not inside the text or two spans overlap.
std::optional<UString> ApplyEdits(const UString& s, std::vector<TKeptEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const TKeptEdit& a, const TKeptEdit& b) {
    return a.Begin != b.Begin ? a.Begin < b.Begin : a.End < b.End;
  });
  size_t at = 0, length = s.size();
  for (const TKeptEdit& e : edits) {
    if (e.Begin < at || e.End < e.Begin || e.End > s.size()) return std::nullopt;
    length += e.Text.size() - (e.End - e.Begin);
    at = e.End;
  }
  UString out;
  out.reserve(length);
  at = 0;
  for (const TKeptEdit& e : edits) {
    out.append(s, at, e.Begin - at);
    out += e.Text;
    at = e.End;
  }
  out.append(s, at, UString::npos);
  return out;
}


// The text an escaped value stands for; none where it holds an entity
// other than the predefined ones and character references.
std::optional<UString> Unescaped(std::u16string_view s, bool openXmlEscapes) {
  const auto hex = [](char16_t d) -> int32_t {
    if (d >= u'0' && d <= u'9') return d - u'0';
    if (d >= u'a' && d <= u'f') return d - u'a' + 10;
    if (d >= u'A' && d <= u'F') return d - u'A' + 10;
    return -1;
  };
  UString out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (openXmlEscapes && s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_' &&
        hex(s[i + 2]) >= 0 && hex(s[i + 3]) >= 0 && hex(s[i + 4]) >= 0 && hex(s[i + 5]) >= 0) {
      out += char16_t(hex(s[i + 2]) << 12 | hex(s[i + 3]) << 8 | hex(s[i + 4]) << 4 | hex(s[i + 5]));
      i += 6;
      continue;
    }
    if (s[i] != u'&') {
      out += s[i];
      continue;
    }
    const size_t semi = s.find(u';', i);
    if (semi == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view name = s.substr(i + 1, semi - i - 1);
    i = semi;
    static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    const auto named =
        std::find_if(std::begin(kNamed), std::end(kNamed), [name](const auto& e) { return e.first == name; });
    if (named != std::end(kNamed)) {
      out += named->second;
      continue;
    }
    if (name.size() < 2 || name[0] != u'#') return std::nullopt;
    const bool hex = name[1] == u'x' || name[1] == u'X';
    const std::u16string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    uint32_t c = 0;
    for (char16_t d : digits) {
      int32_t v = -1;
      if (d >= u'0' && d <= u'9') v = d - u'0';
      else if (hex && d >= u'a' && d <= u'f') v = d - u'a' + 10;
      else if (hex && d >= u'A' && d <= u'F') v = d - u'A' + 10;
      if (v < 0) return std::nullopt;
      c = c * (hex ? 16 : 10) + uint32_t(v);
    }
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    platform::AppendUtf16(out, c);
  }
  return out;
}

UString Escaped(const UString& s, bool attribute) {
  UString out;
  out.reserve(s.size());
  for (char16_t c : s) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += attribute ? u"&quot;" : u"\""; break;
      case u'\'': out += attribute ? u"&apos;" : u"'"; break;
      default: out += c;
    }
  }
  return out;
}

UString RangeText(const TXlsCellRange& r, bool RIsOneBased) {
  const int32_t add = RIsOneBased ? 0 : 1;
  const UString a = TCellAddress::Create(r.Top + add, r.Left + add).CellRef();
  const UString b = TCellAddress::Create(r.Bottom + add, r.Right + add).CellRef();
  return a == b ? a : a + u":" + b;
}

UString RangeListText(const std::vector<TXlsCellRange>& ranges, bool RIsOneBased) {
  UString s;
  for (const TXlsCellRange& r : ranges) {
    if (r.IsNull()) continue;
    if (!s.empty()) s += u' ';
    s += RangeText(r, RIsOneBased);
  }
  return s;
}

}  // namespace KeptXml

}  // namespace dedodiv
