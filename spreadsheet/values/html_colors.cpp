// HTML colour names and codes. The 16 names are the HTML 4.01 keywords bound
// to the named colour constants; everything else is "#" and hexadecimal.

#include "spreadsheet/values/html_colors.h"

#include "spreadsheet/values/theme_colors.h"

namespace dedodiv {

namespace {

struct TNamedColor {
  const char16_t* Name;
  TUIColor Color;
};

constexpr TNamedColor HtmlColorNames[] = {
    {u"aqua", Colors::Aqua},     {u"black", Colors::Black},   {u"blue", Colors::Blue},   {u"fuchsia", Colors::Fuchsia},
    {u"gray", Colors::Gray},     {u"green", Colors::Green},   {u"lime", Colors::Lime},   {u"maroon", Colors::Maroon},
    {u"navy", Colors::Navy},     {u"olive", Colors::Olive},   {u"purple", Colors::Purple}, {u"red", Colors::Red},
    {u"silver", Colors::Silver}, {u"teal", Colors::Teal},     {u"white", Colors::White}, {u"yellow", Colors::Yellow},
};

int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool ReadHex(std::u16string_view s, int32_t& value) {
  value = 0;
  for (char16_t c : s) {
    const int32_t d = HexDigit(c);
    if (d < 0) return false;
    value = value * 16 + d;
  }
  return true;
}

bool ReadDecimal(std::u16string_view s, int32_t& value) {
  value = 0;
  bool negative = false;
  size_t i = 0;
  if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) {
    negative = s[0] == u'-';
    i = 1;
  }
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    value = value * 10 + (s[i] - u'0');
  }
  if (negative) value = -value;
  return true;
}

void AppendHex2(UString& out, uint8_t v, bool upper) {
  const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  out += digits[v >> 4];
  out += digits[v & 15];
}

}  // namespace

TUIColor THtmlColors::GetColor(std::u16string_view value) {
  if (value.empty()) return TUIColor::Empty();
  if (value[0] == u'#') {
    int32_t components[3] = {0, 0, 0};
    const bool doubled = value.size() == 4;
    size_t pos = 1;
    for (int32_t& component : components) {
      for (int32_t shift : {4, 0}) {
        if (pos >= value.size()) return TUIColor::FromArgb(components[0], components[1], components[2]);
        const int32_t d = HexDigit(value[pos]);
        if (d < 0) return TUIColor::Empty();
        component += d << shift;
        if (!doubled || shift == 0) ++pos;
      }
    }
    return TUIColor::FromArgb(components[0], components[1], components[2]);
  }
  UString lower(value);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  for (const TNamedColor& n : HtmlColorNames)
    if (lower == n.Name) return n.Color;
  return TUIColor::Empty();
}

UString THtmlColors::GetColor(TUIColor value) {
  for (const TNamedColor& n : HtmlColorNames)
    if (n.Color.Value == value.Value) return n.Name;
  UString result = u"#";
  AppendHex2(result, value.Get_R(), false);
  AppendHex2(result, value.Get_G(), false);
  AppendHex2(result, value.Get_B(), false);
  return result;
}

TExcelColor THtmlColors::ReadHeaderColor(std::u16string_view text, int32_t& position) {
  const int64_t length = static_cast<int64_t>(text.size());
  const int64_t pos = int64_t(position) + 1;
  if (pos < 0 || pos + 6 >= length) {
    position = static_cast<int32_t>(length);
    return TExcelColor::Automatic();
  }
  const std::u16string_view code = text.substr(static_cast<size_t>(pos), 6);
  position = static_cast<int32_t>(pos + 6);
  if (code[2] == u'+' || code[2] == u'-') {
    int32_t index = 0, tint = 0;
    if (!ReadDecimal(code.substr(0, 2), index) || !ReadDecimal(code.substr(2, 4), tint)) return TExcelColor::Automatic();
    if (index < 0 || index > static_cast<int32_t>(TThemeColor::FollowedHyperLink)) return TExcelColor::Automatic();
    double t = tint / 100.0;
    if (t > 1) t = 1;
    if (t < -1) t = -1;
    return TExcelColor::FromTheme(static_cast<TThemeColor>(index), t);
  }
  int32_t r = 0, g = 0, b = 0;
  if (!ReadHex(code.substr(0, 2), r) || !ReadHex(code.substr(2, 2), g) || !ReadHex(code.substr(4, 2), b))
    return TExcelColor::Automatic();
  return TExcelColor::FromArgb(uint8_t(r), uint8_t(g), uint8_t(b), 0);
}

UString THtmlColors::WriteHeaderColor(const TStyleWorkbook* xls, const TExcelColor& color) {
  const TUIColor c = color.ToColor(xls);
  UString result = u"#";
  AppendHex2(result, c.Get_R(), true);
  AppendHex2(result, c.Get_G(), true);
  AppendHex2(result, c.Get_B(), true);
  return result;
}

}  // namespace dedodiv
