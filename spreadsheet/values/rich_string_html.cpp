// Rich text from and to HTML. Reading splits the fragment into plain text and
// positioned tags (THtmlParsedString) and replays the tags over a font, with a
// stack of saved fonts for the tags that restore one; a run is added wherever
// the font differs from the last run's. Fonts come from the formatting tags,
// from the attributes of font tags and from CSS style attributes (of font,
// span and div tags), so what the writer's CSS style writes reads back. The
// rules of the fragment's style sheet whose selector is an element name, a
// class or both (".warn", "span.warn") apply to the tags that restore their
// font when they close, before the tag's own attributes; other selectors are
// passed over.
// Writing asks the tag creator for the
// tags of each run against the default font, so runs never nest.
// Font sizes read from HTML are kept within 1 to 409 points, the sizes a
// workbook can store; colours outside the palette leave the font unchanged.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/values/html_colors.h"
#include "spreadsheet/values/html_tag_creator.h"
#include "spreadsheet/values/html_parsed_string.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

namespace {

constexpr const double (&HtmlSizes)[7] = THtmlTagCreator::HtmlSizes;
constexpr double MinSize20 = 20;
constexpr double MaxSize20 = 409 * 20;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

std::u16string_view TrimView(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return s.substr(a, b - a);
}

bool ReadNumber(std::u16string_view s, double& value) {
  const UString t(TrimView(s));
  if (t.empty()) return false;
  return TryParse(t, NumberStyles::Any, CultureInfo::InvariantCulture, value) && std::isfinite(value);
}

void SetSize20(TZozFont& font, double size20) {
  if (!std::isfinite(size20)) return;
  const double r = std::nearbyint(size20);
  font.FSize20 = static_cast<int32_t>(r < MinSize20 ? MinSize20 : (r > MaxSize20 ? MaxSize20 : r));
}

void SetStyle(TZozFont& font, TZozFontStyles style, bool on) {
  if (on) font.FStyle.Include(style);
  else font.FStyle.Exclude(style);
}

bool IsAttrValue(char16_t c) {
  return Char_IsLetterOrDigit(c) || c == u'#' || c == u'+' || c == u'-' || c == u'.' || c == u':' || c == u'_';
}

// One attribute from `pos`: name, "=", quoted or bare value; false when none.
bool GetAttr(std::u16string_view text, size_t& pos, UString& name, UString& value) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const size_t nameStart = pos;
  while (pos < text.size() && (Char_IsLetterOrDigit(text[pos]) || text[pos] == u'-' || text[pos] == u'_')) ++pos;
  name.assign(text.substr(nameStart, pos - nameStart));
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos + 1 >= text.size() || text[pos] != u'=') return false;
  ++pos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == u'"' || text[pos] == u'\'')) {
    const size_t close = text.find(text[pos], pos + 1);
    if (close == std::u16string_view::npos) return false;
    value.assign(text.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    return true;
  }
  const size_t valueStart = pos;
  while (pos < text.size() && IsAttrValue(text[pos])) ++pos;
  value.assign(text.substr(valueStart, pos - valueStart));
  ++pos;
  return true;
}

TUIColor GetMsHtmlColor(const TStyleWorkbook* workbook, std::u16string_view value) {
  int32_t index = 0;
  if (TryParse(UString(value), NumberStyles::Integer, CultureInfo::InvariantCulture, index)) {
    const int32_t biff8 = index;
    if (index > 7) index -= 7;
    if (index > 55) {
      const TDrawingColor sys = TDrawingColor::SysColorFromBiff8(biff8);
      if (sys == TDrawingColor::Transparent()) return TUIColor::Empty();
      return sys.ToColor(workbook);
    }
    if (index < 1 || workbook == nullptr) return TUIColor::Empty();
    return TExcelColor::FromIndex(index).ToColor(workbook);
  }
  return THtmlColors::GetColor(value);
}

// A CSS colour in functional notation, rgb(r, g, b) with numbers 0-255 or
// percentages; the empty colour when the value is none.
TUIColor GetRgbFunctionColor(std::u16string_view value) {
  const UString v = String_ToLowerInvariant(TrimView(value));
  const size_t open = v.find(u'(');
  if (open == UString::npos || v.back() != u')') return TUIColor::Empty();
  const std::u16string_view name = TrimView(std::u16string_view(v).substr(0, open));
  if (name != u"rgb" && name != u"rgba") return TUIColor::Empty();
  const std::u16string_view inner = std::u16string_view(v).substr(open + 1, v.size() - open - 2);
  int32_t components[3] = {0, 0, 0};
  size_t start = 0;
  for (int32_t i = 0; i < 3; ++i) {
    size_t end = inner.find_first_of(u", /", start);
    if (end == std::u16string_view::npos) end = inner.size();
    std::u16string_view part = TrimView(inner.substr(start, end - start));
    const bool percent = !part.empty() && part.back() == u'%';
    if (percent) part.remove_suffix(1);
    double n = 0;
    if (!ReadNumber(part, n)) return TUIColor::Empty();
    if (percent) n = n * 255 / 100;
    components[i] = static_cast<int32_t>(std::nearbyint(n < 0 ? 0 : (n > 255 ? 255 : n)));
    start = end;
    while (start < inner.size() && (inner[start] == u',' || IsBlank(inner[start]) || inner[start] == u'/')) ++start;
  }
  return TUIColor::FromArgb(components[0], components[1], components[2]);
}

void DoFontColor(const TStyleWorkbook* workbook, TZozFont& font, std::u16string_view value) {
  TUIColor c = GetRgbFunctionColor(value);
  if (c.IsEmpty()) c = GetMsHtmlColor(workbook, value);
  if (!c.IsEmpty()) font.FColor = TExcelColor::FromUIColor(c);
}

// The first family of the list, without the quotes CSS puts round a name
// with blanks.
void DoFontFace(TZozFont& font, std::u16string_view value) {
  const size_t comma = value.find(u',');
  std::u16string_view name = TrimView(comma == std::u16string_view::npos ? value : value.substr(0, comma));
  if (name.size() >= 2 && (name[0] == u'"' || name[0] == u'\'') && name.back() == name[0])
    name = TrimView(name.substr(1, name.size() - 2));
  if (name.empty()) return;  // a font without a name is no font
  font.FScheme = TFontScheme::None;
  font.FName.assign(name);
}

void DoFontWeight(TZozFont& font, std::u16string_view value) {
  const UString v = String_ToLowerInvariant(value);
  if (v == u"bold" || v == u"bolder") return SetStyle(font, TZozFontStyles::Bold, true);
  if (v == u"normal" || v == u"lighter") return SetStyle(font, TZozFontStyles::Bold, false);
  double w = 0;
  if (ReadNumber(value, w)) SetStyle(font, TZozFontStyles::Bold, w >= 600);
}

void DoFontStyleFontStyle(TZozFont& font, std::u16string_view value) {
  const UString v = String_ToLowerInvariant(value);
  if (v == u"italic" || v == u"oblique" || StartsWith(v, u"oblique")) SetStyle(font, TZozFontStyles::Italic, true);
  else if (v == u"normal") SetStyle(font, TZozFontStyles::Italic, false);
}

bool TryReadFontUnit(std::u16string_view value, TZozFont& font) {
  if (value.size() <= 2) return false;
  double n = 0;
  if (!ReadNumber(value.substr(0, value.size() - 2), n)) return false;
  const UString unit = String_ToLowerInvariant(value.substr(value.size() - 2));
  double size20 = 0;
  if (unit == u"pt") size20 = n * 20;
  else if (unit == u"px") size20 = n * 1440 / 96;
  else if (unit == u"in") size20 = n * 1440;
  else if (unit == u"cm") size20 = n * 1440 / 2.54;
  else if (unit == u"mm") size20 = n * 1440 / 25.4;
  else if (unit == u"pc") size20 = n * 240;
  else if (unit == u"em") size20 = font.FSize20 * n;
  else return false;
  SetSize20(font, size20);
  return true;
}

void DoFontSize(TZozFont& font, std::u16string_view value) {
  if (value.size() > 1 && value.back() == u'%') {
    double pct = 0;
    if (ReadNumber(value.substr(0, value.size() - 1), pct)) SetSize20(font, font.FSize20 * pct / 100);
    return;
  }
  const UString v = String_ToLowerInvariant(value);
  static constexpr std::pair<std::u16string_view, int32_t> Keywords[] = {
      {u"xx-small", 135}, {u"x-small", 150}, {u"small", 195},    {u"medium", 240},
      {u"large", 270},    {u"x-large", 360}, {u"xx-large", 480}, {u"xxx-large", 720}};
  for (const auto& k : Keywords)
    if (v == k.first) return SetSize20(font, k.second);
  if (v == u"larger") return SetSize20(font, font.FSize20 * 1.2);
  if (v == u"smaller") return SetSize20(font, font.FSize20 / 1.2);
  TryReadFontUnit(value, font);
}

// text-decoration and text-decoration-line: the keywords underline and
// line-through set what they name and clear what they leave out; none
// clears both.
void DoTextDecoration(TZozFont& font, std::u16string_view value) {
  const UString v = String_ToLowerInvariant(value);
  const bool underline = v.find(u"underline") != UString::npos;
  const bool strike = v.find(u"line-through") != UString::npos;
  if (!underline && !strike && v.find(u"none") == UString::npos) return;
  if (!underline) font.FUnderline = TZozUnderline::None;
  else if (font.FUnderline == TZozUnderline::None) font.FUnderline = TZozUnderline::Single;
  SetStyle(font, TZozFontStyles::StrikeOut, strike);
}

// text-decoration-style: double makes an underline double, solid single.
void DoTextDecorationStyle(TZozFont& font, std::u16string_view value) {
  if (font.FUnderline == TZozUnderline::None) return;
  const UString v = String_ToLowerInvariant(TrimView(value));
  if (v == u"double") font.FUnderline = TZozUnderline::Double;
  else if (v == u"solid") font.FUnderline = TZozUnderline::Single;
}

void DoVerticalAlign(TZozFont& font, std::u16string_view value) {
  const UString v = String_ToLowerInvariant(TrimView(value));
  if (v == u"sub" || v == u"super" || v == u"baseline") {
    SetStyle(font, TZozFontStyles::Subscript, v == u"sub");
    SetStyle(font, TZozFontStyles::Superscript, v == u"super");
  }
}

void DoFontStyle(const TStyleWorkbook* workbook, TZozFont& font, std::u16string_view style) {
  size_t start = 0;
  while (start <= style.size()) {
    size_t end = style.find(u';', start);
    if (end == std::u16string_view::npos) end = style.size();
    const std::u16string_view item = TrimView(style.substr(start, end - start));
    start = end + 1;
    const size_t colon = item.find(u':');
    if (colon == std::u16string_view::npos || colon == 0) continue;
    const UString property = String_ToLowerInvariant(TrimView(item.substr(0, colon)));
    const std::u16string_view value = TrimView(item.substr(colon + 1));
    if (property == u"color") DoFontColor(workbook, font, value);
    else if (property == u"font-family") DoFontFace(font, value);
    else if (property == u"font-size") DoFontSize(font, value);
    else if (property == u"font-style") DoFontStyleFontStyle(font, value);
    else if (property == u"font-weight") DoFontWeight(font, value);
    else if (property == u"text-decoration" || property == u"text-decoration-line") DoTextDecoration(font, value);
    else if (property == u"text-decoration-style") DoTextDecorationStyle(font, value);
    else if (property == u"vertical-align") DoVerticalAlign(font, value);
  }
}

// One rule of a style sheet with a simple selector: an element name (lower
// case), a class, or both.
struct TStyleRule {
  UString Element, Class;
  UString Declarations;
  int32_t Weight() const { return (Element.empty() ? 0 : 1) + (Class.empty() ? 0 : 2); }
};

bool IsNameChar(char16_t c) { return Char_IsLetterOrDigit(c) || c == u'-' || c == u'_'; }

// A selector of the form name, .class or name.class; false for any other.
bool ReadSimpleSelector(std::u16string_view selector, TStyleRule& rule) {
  const std::u16string_view s = TrimView(selector);
  size_t p = 0;
  while (p < s.size() && IsNameChar(s[p])) ++p;
  rule.Element = String_ToLowerInvariant(s.substr(0, p));
  rule.Class.clear();
  if (p < s.size() && s[p] == u'.') {
    const size_t start = ++p;
    while (p < s.size() && IsNameChar(s[p])) ++p;
    if (p == start) return false;
    rule.Class.assign(s.substr(start, p - start));
  }
  return p == s.size() && (!rule.Element.empty() || !rule.Class.empty());
}

// The rules of a style sheet, by weight (element, class, both) and within a
// weight in the order written. Comments are removed; at-rules and their
// blocks are passed over.
std::vector<TStyleRule> ReadStyleRules(std::u16string_view sheet) {
  UString text;
  for (size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i] == u'/' && i + 1 < sheet.size() && sheet[i + 1] == u'*') {
      const size_t end = sheet.find(u"*/", i + 2);
      if (end == std::u16string_view::npos) break;
      i = end + 1;
      continue;
    }
    text += sheet[i];
  }
  std::vector<TStyleRule> rules;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find(u'{', pos);
    if (open == UString::npos) break;
    const std::u16string_view prelude = TrimView(std::u16string_view(text).substr(pos, open - pos));
    // The block, with any blocks nested in it (those of an at-rule).
    size_t close = open + 1;
    for (int32_t depth = 1; close < text.size(); ++close) {
      if (text[close] == u'{') ++depth;
      else if (text[close] == u'}' && --depth == 0) break;
    }
    const std::u16string_view block = std::u16string_view(text).substr(open + 1, close - open - 1);
    pos = close + 1;
    if (prelude.empty() || prelude[0] == u'@' || block.find(u'{') != std::u16string_view::npos) continue;
    size_t start = 0;
    while (start <= prelude.size()) {
      size_t comma = prelude.find(u',', start);
      if (comma == std::u16string_view::npos) comma = prelude.size();
      TStyleRule rule;
      if (ReadSimpleSelector(prelude.substr(start, comma - start), rule)) {
        rule.Declarations.assign(block);
        rules.push_back(std::move(rule));
      }
      start = comma + 1;
    }
  }
  std::stable_sort(rules.begin(), rules.end(),
                   [](const TStyleRule& a, const TStyleRule& b) { return a.Weight() < b.Weight(); });
  return rules;
}

// The declarations of the rules that match a tag, applied in their order.
void DoStyleRules(const TStyleWorkbook* workbook, TZozFont& font, const std::vector<TStyleRule>& rules,
                  std::u16string_view name, std::u16string_view tagText, size_t nameLength) {
  if (rules.empty()) return;
  UString classes;
  size_t pos = nameLength;
  UString attr, value;
  while (pos < tagText.size() && GetAttr(tagText, pos, attr, value))
    if (String_ToLowerInvariant(attr) == u"class") classes = value;
  const auto hasClass = [&](const UString& wanted) {
    size_t start = 0;
    while (start < classes.size()) {
      while (start < classes.size() && IsBlank(classes[start])) ++start;
      size_t end = start;
      while (end < classes.size() && !IsBlank(classes[end])) ++end;
      if (end > start && std::u16string_view(classes).substr(start, end - start) == wanted) return true;
      start = end;
    }
    return false;
  };
  for (const TStyleRule& rule : rules)
    if ((rule.Element.empty() || rule.Element == name) && (rule.Class.empty() || hasClass(rule.Class)))
      DoFontStyle(workbook, font, rule.Declarations);
}

// The index in the size table of a size in points.
int32_t SizeIndex(double points) {
  for (int32_t i = 0; i < 6; ++i)
    if ((HtmlSizes[i] + HtmlSizes[i + 1]) / 2 >= points) return i;
  return 6;
}

// Reads the style attribute of a tag after its name.
void DoStyleAttribute(const TStyleWorkbook* workbook, TZozFont& font, std::u16string_view tagText,
                      size_t nameLength) {
  size_t pos = nameLength;
  UString name, value;
  while (pos < tagText.size() && GetAttr(tagText, pos, name, value))
    if (String_ToLowerInvariant(name) == u"style") DoFontStyle(workbook, font, value);
}

// Reads the attributes of a font tag after its name.
void DoFont(const TStyleWorkbook* workbook, TZozFont& font, std::u16string_view tagText, size_t nameLength,
            bool isVml) {
  size_t pos = nameLength;
  UString name, value;
  while (pos < tagText.size() && GetAttr(tagText, pos, name, value)) {
    const UString attr = String_ToLowerInvariant(name);
    if (attr == u"color") {
      DoFontColor(workbook, font, value);
    } else if (attr == u"face") {
      DoFontFace(font, value);
    } else if (attr == u"point-size") {
      double n = 0;
      if (ReadNumber(value, n)) SetSize20(font, n * 20);
    } else if (attr == u"size") {
      if (isVml) {
        double n = 0;
        if (!ReadNumber(value, n)) return;
        SetSize20(font, n);
        continue;
      }
      const std::u16string_view v = TrimView(value);
      if (v.empty()) return;
      double n = 0;
      double index = 0;
      if (v[0] == u'+' || v[0] == u'-') {
        if (!ReadNumber(v, n)) return;
        index = SizeIndex(font.FSize20 / 20.0) + std::nearbyint(n);
      } else {
        if (!ReadNumber(v, n)) return;
        index = std::nearbyint(n) - 1;
      }
      const int32_t i = index < 0 ? 0 : (index > 6 ? 6 : static_cast<int32_t>(index));
      SetSize20(font, HtmlSizes[i] * 20);
    } else if (attr == u"style") {
      DoFontStyle(workbook, font, value);
    }
  }
}

void GetFontDef(const TStyleWorkbook* workbook, TFontState& state, TZozFont& font, std::u16string_view tagText,
                bool isVml, const std::vector<TStyleRule>& rules) {
  // Names are read in any case; attribute values keep theirs (a font name).
  size_t nameEnd = 0;
  while (nameEnd < tagText.size() && !IsBlank(tagText[nameEnd])) ++nameEnd;
  const UString lowerName = String_ToLowerInvariant(tagText.substr(0, nameEnd));
  const std::u16string_view name = lowerName;
  // The style sheet's rules, for the tags that restore their font when they
  // close: over what the tag means by itself, under its own attributes.
  const auto applyRules = [&] { DoStyleRules(workbook, font, rules, name, tagText, nameEnd); };
  if (name == u"b" || name == u"strong") SetStyle(font, TZozFontStyles::Bold, true);
  else if (name == u"/b" || name == u"/strong") SetStyle(font, TZozFontStyles::Bold, false);
  else if (name == u"i" || name == u"em") SetStyle(font, TZozFontStyles::Italic, true);
  else if (name == u"/i" || name == u"/em") SetStyle(font, TZozFontStyles::Italic, false);
  else if (name == u"s" || name == u"strike") SetStyle(font, TZozFontStyles::StrikeOut, true);
  else if (name == u"/s" || name == u"/strike") SetStyle(font, TZozFontStyles::StrikeOut, false);
  else if (name == u"u") font.FUnderline = TZozUnderline::Single;
  else if (name == u"/u") font.FUnderline = TZozUnderline::None;
  else if (name == u"sub") SetStyle(font, TZozFontStyles::Subscript, true);
  else if (name == u"/sub") SetStyle(font, TZozFontStyles::Subscript, false);
  else if (name == u"sup") SetStyle(font, TZozFontStyles::Superscript, true);
  else if (name == u"/sup") SetStyle(font, TZozFontStyles::Superscript, false);
  else if (name == u"font") {
    state.Push(font);
    applyRules();
    DoFont(workbook, font, tagText, nameEnd, isVml);
  } else if (name == u"span" || name == u"div") {
    // Elements that set their font by CSS only.
    state.Push(font);
    applyRules();
    DoStyleAttribute(workbook, font, tagText, nameEnd);
  } else if (name == u"big" || name == u"small") {
    state.Push(font);
    const int32_t i = SizeIndex(font.FSize20 / 20.0) + (name == u"big" ? 1 : -1);
    SetSize20(font, HtmlSizes[i < 0 ? 0 : (i > 6 ? 6 : i)] * 20);
    applyRules();
  } else if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6') {
    static constexpr int32_t HeadingSizes[] = {480, 360, 270, 240, 200, 150};
    state.Push(font);
    font.FSize20 = HeadingSizes[name[1] - u'1'];
    SetStyle(font, TZozFontStyles::Bold, true);
    applyRules();
  } else if (name == u"tt") {
    state.Push(font);
    font.FName = u"Courier New";
    applyRules();
  } else if (name == u"/font" || name == u"/span" || name == u"/div" || name == u"/big" || name == u"/small" || name == u"/tt" ||
             (name.size() == 3 && name[0] == u'/' && name[1] == u'h' && name[2] >= u'1' && name[2] <= u'6')) {
    state.Pop(font);
  }
}

}  // namespace

TRichString TRichString::FromHtml(std::u16string_view html, const TZozFormat& format, const TStyleWorkbook* workbook) {
  TRichString result;
  result.SetFromHtml(html, format, workbook);
  return result;
}

void TRichString::SetFromHtml(std::u16string_view html, const TZozFormat& format, const TStyleWorkbook* workbook,
                              bool isVml) {
  const THtmlParsedString parsed(html);
  const std::vector<TStyleRule> rules = ReadStyleRules(parsed.StyleSheet());
  UString text = parsed.Text();
  std::vector<TRTFRun> runs;
  TZozFont current = format.Font;
  TZozFont lastWritten = current;
  TFontState state;
  const std::vector<THtmlTag>& tags = parsed.Tags();
  for (size_t i = 0; i < tags.size();) {
    const int32_t position = tags[i].Position;
    for (; i < tags.size() && tags[i].Position == position; ++i)
      GetFontDef(workbook, state, current, tags[i].Text, isVml, rules);
    if (!(current == lastWritten) && !text.empty() && position >= 0 && position < static_cast<int32_t>(text.size())) {
      runs.push_back(TRTFRun::Create(position, current));
      lastWritten = current;
    }
  }
  FValue = std::move(text);
  FRTFRuns = std::move(runs);
}

UString TRichString::ToHtml(const TStyleWorkbook* workbook, const TZozFormat& format, THtmlVersion version,
                            THtmlStyle style, int32_t encoding, IHtmlFontEvent* fontEvent) const {
  return ToHtml(workbook, format.Font, version, style, encoding, fontEvent, false, TEnterStyle::Br, 1.0, UString());
}

UString TRichString::ToHtml(const TStyleWorkbook* workbook, const TZozFont& font, THtmlVersion version,
                            THtmlStyle style, int32_t encoding, IHtmlFontEvent* fontEvent, bool msFormat,
                            TEnterStyle enterStyle, double fontScale, UString closingText) const {
  if (FValue.empty() && FRTFRuns.empty()) return THtmlTagCreator::CloseDiffFont(closingText);
  if (FRTFRuns.empty())
    return THtmlEntities::EncodeAsHtml(FValue, version, encoding, enterStyle) + THtmlTagCreator::CloseDiffFont(closingText);
  const std::u16string_view text(FValue);
  UString result;
  if (FRTFRuns[0].FirstChar > 0) {
    const bool underline = font.FUnderline != TZozUnderline::None;
    const bool strike = font.FStyle.Contains(TZozFontStyles::StrikeOut);
    if (style == THtmlStyle::Css && (underline || strike)) {
      result += u"<span style = 'text-decoration: ";
      if (underline) result += u"underline";
      if (strike) result += u" line-through";
      if ((font.FUnderline == TZozUnderline::Double || font.FUnderline == TZozUnderline::DoubleAccounting) && !strike)
        result += u";text-decoration-line: underline;text-decoration-style: double";
      result += u";'>";
      closingText.insert(0, u"</span>");
    }
    if (font.FStyle.Contains(TZozFontStyles::Subscript)) {
      result += u"<sub>";
      closingText.insert(0, u"</sub>");
    }
    if (font.FStyle.Contains(TZozFontStyles::Superscript)) {
      result += u"<sup>";
      closingText.insert(0, u"</sup>");
    }
  }
  size_t written = 0;
  for (const TRTFRun& run : FRTFRuns) {
    if (run.FirstChar < 0 || static_cast<size_t>(run.FirstChar) < written) continue;
    const size_t first = std::min(static_cast<size_t>(run.FirstChar), text.size());
    result += THtmlEntities::EncodeAsHtml(text.substr(written, first - written), version, encoding, enterStyle);
    written = first;
    // Every run's tags are taken against the default font: the tags of the
    // run before are closed first, so what a run shares with it is opened again.
    result += THtmlTagCreator::DiffFont(workbook, font, run.Font, version, style, closingText, fontEvent, msFormat,
                                        false, fontScale, fontScale);
  }
  result += THtmlEntities::EncodeAsHtml(text.substr(written), version, encoding, enterStyle);
  result += THtmlTagCreator::CloseDiffFont(closingText);
  return result;
}

}  // namespace dedodiv
