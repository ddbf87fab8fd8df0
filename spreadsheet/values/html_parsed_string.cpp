// The HTML fragment reader: one pass over the code units with a small state
// (owed blank, pending line breaks, open PRE count, open lists). Positions
// of recorded tags are indexes into the plain text, so U+00A0 is turned into
// a blank in place only at the end.

#include "spreadsheet/values/html_parsed_string.h"

#include <atomic>
#include <algorithm>
#include <climits>
#include <initializer_list>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/html_entities.h"

namespace dedodiv {

namespace {

std::atomic<THtmlParsedString::TRomanWriter> RomanWriter{nullptr};

bool IsHtmlSpace(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == 0x200B; }

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool IsAsciiBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

class TParser {
 public:
  explicit TParser(std::u16string_view html) : FHtml(html) {}

  void Run(UString& text, std::vector<THtmlTag>& tags, UString& styleSheet) {
    const size_t n = FHtml.size();
    for (size_t i = 0; i < n; ++i) {
      const char16_t c = FHtml[i];
      if (IsHtmlSpace(c)) {
        if (FInPre < 1) {
          if (!FOut.empty() && FOut.back() != u' ' && FOut.back() != u'\n') FPendingWhitespace = true;
        } else if (c != u'\r') {
          Append(c);
        }
      } else if (c == u'&') {
        i = AddEntity(i);
      } else if (c == u'<') {
        i = AddTag(i);
      } else {
        Append(c);
      }
    }
    if (FBlankBeforeTagEnd != 0 && FBlankBeforeTagEnd == FOut.size()) FOut.pop_back();
    for (char16_t& ch : FOut)
      if (ch == 0xA0) ch = u' ';
    text = std::move(FOut);
    tags = std::move(FTags);
    styleSheet = std::move(FStyleSheet);
  }

 private:
  std::u16string_view FHtml;
  UString FOut;
  std::vector<THtmlTag> FTags;
  UString FStyleSheet;
  std::vector<THtmlBulletInfo> FLists;  // innermost last
  int32_t FInPre = 0;
  bool FPendingWhitespace = false;
  // The length of the text just after a blank written for a tag: a blank
  // that no text follows to the end is dropped.
  size_t FBlankBeforeTagEnd = 0;
  bool FLastIsBlock = false;
  bool FLastIsParagraph = false;
  size_t FNextGt = std::u16string_view::npos;
  bool FNoMoreGt = false;

  int32_t Indent() const {
    if (FLists.empty()) return 0;
    const size_t depth = std::min<size_t>(FLists.size(), THtmlParsedString::MaxListDepth);
    return static_cast<int32_t>(4 * depth) + FLists.back().LocalIndent;
  }

  void PreAppend(bool extraEnter) {
    if (FPendingWhitespace) {
      FOut += u' ';
      FPendingWhitespace = false;
    }
    bool lineStarted = false;
    if (FLastIsBlock) {
      if (!FOut.empty() && FOut.back() != u'\n') FOut += u'\n';
      FLastIsBlock = false;
      lineStarted = true;
    }
    if (FLastIsParagraph) {
      if (FOut.size() > 1 && FOut[FOut.size() - 2] != u'\n') FOut += u'\n';
      FLastIsParagraph = false;
      lineStarted = true;
    }
    if (extraEnter) {
      FOut += u'\n';
      lineStarted = true;
    }
    if (lineStarted) FOut.append(static_cast<size_t>(Indent()), u' ');
  }

  void Append(char16_t c) {
    PreAppend(false);
    FOut += c;
  }
  void Append(std::u16string_view s) {
    PreAppend(false);
    FOut += s;
  }

  // At an "&": returns the index of the last code unit consumed.
  size_t AddEntity(size_t amp) {
    const size_t limit = std::min(FHtml.size(), amp + 2 + THtmlEntities::MaxNameLength);
    size_t semi = amp + 1;
    while (semi < limit && FHtml[semi] != u';') ++semi;
    int32_t code = 0;
    if (semi < limit && semi > amp + 1 && THtmlEntities::TryNameToCode(FHtml.substr(amp + 1, semi - amp - 1), code)) {
      if (code >= 0xD800 && code <= 0xDFFF) {
        Append(u'?');
      } else if (code > 0xFFFF) {
        const int32_t v = code - 0x10000;
        const char16_t pair[2] = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
        Append(std::u16string_view(pair, 2));
      } else {
        Append(static_cast<char16_t>(code));
      }
      return semi;
    }
    Append(u'&');
    return amp;
  }

  // Whether the tag that starts after "<" at `start` has the name `name`
  // (lower case), followed by neither a letter nor a digit.
  bool IsTag(size_t start, std::u16string_view name) const {
    if (start + name.size() > FHtml.size()) return false;
    for (size_t k = 0; k < name.size(); ++k)
      if (LowerAscii(FHtml[start + k]) != name[k]) return false;
    const size_t after = start + name.size();
    return after >= FHtml.size() || !Char_IsLetterOrDigit(FHtml[after]);
  }

  bool IsAnyTag(size_t start, std::initializer_list<std::u16string_view> names) const {
    for (std::u16string_view n : names)
      if (IsTag(start, n)) return true;
    return false;
  }

  void WriteListMarker() {
    if (!FLists.empty() && FLists.back().BulletType != THtmlBulletType::None) {
      THtmlBulletInfo& list = FLists.back();
      const int32_t n = list.Position;
      if (n < INT32_MAX) list.Position = n + 1;
      list.LocalIndent = 0;
      PreAppend(false);
      const UString number = THtmlParsedString::NumberText(n, list.BulletType);
      FOut += number;
      FOut += u". ";
      FLists.back().LocalIndent = static_cast<int32_t>(number.size()) + 2;
      return;
    }
    if (!FLists.empty()) FLists.back().LocalIndent = 0;
    PreAppend(false);
    FOut += FLists.size() <= 1 ? u"\u2022" : FLists.size() == 2 ? u"\u25E6" : u"\u25AA";
    FOut += u' ';
    if (!FLists.empty()) FLists.back().LocalIndent = 2;
  }

  // After the ">" of a STYLE tag: its text joins the style sheet, up to the
  // closing tag or the end. Returns the index of the last code unit consumed.
  size_t AddStyleSheet(size_t gt) {
    if (FHtml[gt - 1] == u'/') return gt;  // <style/> holds nothing
    size_t close = gt + 1;
    while (close < FHtml.size() && !(FHtml[close] == u'<' && IsTag(close + 1, u"/style"))) ++close;
    FStyleSheet.append(FHtml.substr(gt + 1, close - gt - 1));
    FStyleSheet += u'\n';
    if (close >= FHtml.size()) return FHtml.size() - 1;
    const size_t end = FHtml.find(u'>', close);
    return end == std::u16string_view::npos ? FHtml.size() - 1 : end;
  }

  // At a "<": returns the index of the last code unit consumed.
  size_t AddTag(size_t lt) {
    // The next ">" is found once for all the "<" before it, so a text of
    // many "<" without ">" is read in linear time.
    if (!FNoMoreGt && (FNextGt == std::u16string_view::npos || FNextGt <= lt)) {
      FNextGt = FHtml.find(u'>', lt + 1);
      FNoMoreGt = FNextGt == std::u16string_view::npos;
    }
    const size_t gt = FNoMoreGt ? std::u16string_view::npos : FNextGt;
    if (gt == std::u16string_view::npos || gt == lt + 1) {
      Append(u'<');
      return lt;
    }
    const size_t s = lt + 1;
    if (IsTag(s, u"style")) return AddStyleSheet(gt);
    if (IsTag(s, u"br")) {
      PreAppend(true);
      return gt;
    }
    if (IsTag(s, u"p") || IsTag(s, u"/p")) {
      FLastIsBlock = true;
      FLastIsParagraph = true;
      if (FOut.empty() || FOut.back() != u'\n') {
        FPendingWhitespace = false;
        FOut += u'\n';
      }
      return gt;
    }
    if (IsTag(s, u"pre")) ++FInPre;
    if (IsTag(s, u"/pre") && FInPre > INT32_MIN) --FInPre;
    if (IsAnyTag(s, {u"div", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"/div", u"/h1", u"/h2", u"/h3", u"/h4",
                     u"/h5", u"/h6"}))
      FLastIsBlock = true;
    if (IsTag(s, u"ul")) {
      FLastIsBlock = true;
      FLists.push_back(THtmlBulletInfo::Create(-1, THtmlBulletType::None, 0));
    }
    if (IsTag(s, u"ol")) {
      FLastIsBlock = true;
      const int32_t start = THtmlParsedString::GetIntAttribute(FHtml.substr(0, gt + 1), lt, u"start", 1);
      const THtmlBulletType type =
          THtmlParsedString::GetBulletType(THtmlParsedString::GetStrAttribute(FHtml.substr(0, gt + 1), lt, u"type"));
      FLists.push_back(THtmlBulletInfo::Create(start, type, 0));
    }
    if (IsTag(s, u"/ul") || IsTag(s, u"/ol")) {
      FLastIsBlock = true;
      FLastIsParagraph = true;
      if (!FLists.empty()) FLists.pop_back();
    }
    if (IsTag(s, u"li")) {
      FLastIsBlock = true;
      WriteListMarker();
    }
    if (IsTag(s, u"/li")) FLastIsBlock = true;
    if (FPendingWhitespace) {
      FOut += u' ';
      FPendingWhitespace = false;
      FBlankBeforeTagEnd = FOut.size();
    }
    FTags.push_back(THtmlTag::Create(FOut.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(FOut.size()),
                                     UString(FHtml.substr(s, gt - s))));
    return gt;
  }
};

// The name stands at `pos` (exact case), then optional blanks, "=", optional
// blanks and a quote with at least one code unit after it.
bool SameAttSubStr(std::u16string_view html, size_t pos, std::u16string_view name, size_t& valueStart,
                   char16_t& quote) {
  if (html.substr(pos, name.size()) != name) return false;
  size_t k = pos + name.size();
  while (k < html.size() && IsAsciiBlank(html[k])) ++k;
  if (k >= html.size() || html[k] != u'=') return false;
  ++k;
  while (k < html.size() && IsAsciiBlank(html[k])) ++k;
  if (k + 1 >= html.size() || (html[k] != u'"' && html[k] != u'\'')) return false;
  quote = html[k];
  valueStart = k + 1;
  return true;
}

}  // namespace

void THtmlParsedString::RegisterRomanNumerals(TRomanWriter writer) { RomanWriter.store(writer); }

void THtmlParsedString::Parse(std::u16string_view htmlString) {
  FText.clear();
  FTags.clear();
  FStyleSheet.clear();
  if (htmlString.empty()) return;
  TParser(htmlString).Run(FText, FTags, FStyleSheet);
}

UString THtmlParsedString::GetStrAttribute(std::u16string_view html, size_t startPos, std::u16string_view attName) {
  bool inValue = false;
  for (size_t i = startPos; i < html.size() && html[i] != u'>'; ++i) {
    if (html[i] == u'"') {
      inValue = !inValue;
      continue;
    }
    if (inValue) continue;
    size_t valueStart = 0;
    char16_t quote = 0;
    if (SameAttSubStr(html, i, attName, valueStart, quote)) {
      const size_t end = html.find(quote, valueStart);
      if (end == std::u16string_view::npos) return UString();
      return UString(html.substr(valueStart, end - valueStart));
    }
  }
  return UString();
}

int32_t THtmlParsedString::GetIntAttribute(std::u16string_view html, size_t startPos, std::u16string_view attName,
                                           int32_t defaultValue) {
  const UString raw = GetStrAttribute(html, startPos, attName);
  size_t a = 0, b = raw.size();
  while (a < b && raw[a] <= u' ') ++a;
  while (b > a && raw[b - 1] <= u' ') --b;
  if (a == b) return defaultValue;
  bool negative = false;
  if (raw[a] == u'+' || raw[a] == u'-') {
    negative = raw[a] == u'-';
    ++a;
  }
  if (a == b) return defaultValue;
  int64_t value = 0;
  for (size_t k = a; k < b; ++k) {
    if (raw[k] < u'0' || raw[k] > u'9') return defaultValue;
    value = value * 10 + (raw[k] - u'0');
    if (value > int64_t(INT32_MAX) + 1) return defaultValue;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return defaultValue;
  return static_cast<int32_t>(value);
}

THtmlBulletType THtmlParsedString::GetBulletType(std::u16string_view value) {
  if (value.size() == 1) {
    switch (value[0]) {
      case u'A': return THtmlBulletType::Type_A;
      case u'a': return THtmlBulletType::Type_a_lower;
      case u'I': return THtmlBulletType::Type_I;
      case u'i': return THtmlBulletType::Type_i_lower;
      default: break;
    }
  }
  return THtmlBulletType::Type_1;
}

UString THtmlParsedString::NumberText(int32_t n, THtmlBulletType type) {
  switch (type) {
    case THtmlBulletType::Type_A:
    case THtmlBulletType::Type_a_lower:
      if (n >= 1) {
        const UString letters = TCellAddress::EncodeColumn(n);
        return type == THtmlBulletType::Type_A ? letters : String_ToLowerInvariant(letters);
      }
      break;
    case THtmlBulletType::Type_I:
    case THtmlBulletType::Type_i_lower:
      if (n >= 1 && n <= 3999) {
        if (TRomanWriter writer = RomanWriter.load()) {
          const UString roman = writer(n);
          return type == THtmlBulletType::Type_I ? roman : String_ToLowerInvariant(roman);
        }
      }
      break;
    default: break;
  }
  return IntToString(n);
}

}  // namespace dedodiv
