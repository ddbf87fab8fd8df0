// The constant validation formulas and their BIFF8 tokens: tStr (0x17:
// length byte, option byte, the characters in one byte each or in UTF-16),
// tInt (0x1E: an unsigned 16-bit integer) and tNum (0x1F: an IEEE double).

#include "spreadsheet/model/dv_literals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"

namespace dedodiv {

namespace {

constexpr uint8_t tStr = 0x17;
constexpr uint8_t tInt = 0x1E;
constexpr uint8_t tNum = 0x1F;
// A tStr holds at most 255 characters.
constexpr size_t MaxStrLength = 255;

bool IsNumberText(const UString& s) {
  if (s.empty()) return false;
  bool digit = false;
  for (char16_t c : s) {
    if (c >= u'0' && c <= u'9')
      digit = true;
    else if (c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
      return false;
  }
  return digit;
}

// The text between the quotes with doubled quotes made single; none when
// the text is not one quoted string.
std::optional<UString> Unquote(const UString& s) {
  if (s.size() < 2 || s.front() != u'"' || s.back() != u'"') return std::nullopt;
  UString out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == u'"') {
      if (i + 2 >= s.size() || s[i + 1] != u'"') return std::nullopt;
      ++i;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

std::optional<TDvFormula> DvLiteralFormula(const UString& text, bool explicitList) {
  const UString s = !text.empty() && text[0] == u'=' ? text.substr(1) : text;
  if (std::optional<UString> str = Unquote(s)) {
    UString items = *str;
    if (explicitList) std::replace(items.begin(), items.end(), u',', u'\0');
    if (items.size() > MaxStrLength) return std::nullopt;
    TDvFormula f;
    f.Tokens = {tStr, uint8_t(items.size()), 1};
    for (char16_t c : items) {
      f.Tokens.push_back(uint8_t(c & 0xFF));
      f.Tokens.push_back(uint8_t(c >> 8));
    }
    return f;
  }
  if (explicitList || !IsNumberText(s)) return std::nullopt;
  double value = 0;
  try {
    value = Convert::ToDouble(s, CultureInfo::InvariantCulture);
  } catch (const EDedoDivException&) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  TDvFormula f;
  if (value >= 0 && value <= 0xFFFF && value == std::floor(value) && !(value == 0 && std::signbit(value))) {
    const auto n = uint16_t(value);
    f.Tokens = {tInt, uint8_t(n & 0xFF), uint8_t(n >> 8)};
  } else {
    uint8_t bytes[8];
    std::memcpy(bytes, &value, sizeof bytes);
    f.Tokens.push_back(tNum);
    f.Tokens.insert(f.Tokens.end(), bytes, bytes + 8);
  }
  return f;
}

std::optional<TDvLiteral> DvLiteralOf(const TDvFormula& formula) {
  const TBytes& b = formula.Tokens;
  if (b.empty()) return std::nullopt;
  TDvLiteral literal;
  switch (b[0]) {
    case tInt:
      if (b.size() != 3) return std::nullopt;
      literal.IsNumber = true;
      literal.Number = double(b[1] | (b[2] << 8));
      return literal;
    case tNum:
      if (b.size() != 9) return std::nullopt;
      literal.IsNumber = true;
      std::memcpy(&literal.Number, b.data() + 1, 8);
      return literal;
    case tStr: {
      if (b.size() < 3) return std::nullopt;
      const size_t count = b[1];
      const bool wide = (b[2] & 1) != 0;
      if (b.size() != 3 + count * (wide ? 2 : 1)) return std::nullopt;
      for (size_t i = 0; i < count; ++i)
        literal.Text += wide ? char16_t(b[3 + 2 * i] | (b[4 + 2 * i] << 8)) : char16_t(b[3 + i]);
      return literal;
    }
    default:
      return std::nullopt;
  }
}

std::optional<UString> DvLiteralText(const TDvFormula& formula) {
  const std::optional<TDvLiteral> literal = DvLiteralOf(formula);
  if (!literal) return std::nullopt;
  if (literal->IsNumber) return u"=" + Convert::ToStringRoundtrip(literal->Number, CultureInfo::InvariantCulture);
  UString out = u"=\"";
  for (char16_t c : literal->Text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  return out + u"\"";
}

}  // namespace dedodiv
