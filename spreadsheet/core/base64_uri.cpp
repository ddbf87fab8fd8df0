#include "spreadsheet/core/base64_uri.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

constexpr std::u16string_view kAlphabet =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 character: 0..63, or one of the markers below.
constexpr int8_t kSkip = -1;
constexpr int8_t kPad = -2;
constexpr int8_t kInvalid = -3;

int8_t Base64Value(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<int8_t>(c - u'A');
  if (c >= u'a' && c <= u'z') return static_cast<int8_t>(c - u'a' + 26);
  if (c >= u'0' && c <= u'9') return static_cast<int8_t>(c - u'0' + 52);
  switch (c) {
    case u'+': return 62;
    case u'/': return 63;
    case u'=': return kPad;
    case u'\t': case u'\n': case u'\r': case u' ': return kSkip;
    default: return kInvalid;
  }
}

[[noreturn]] void RaiseConvertError(const UString& message) { throw EConvertError(message); }
[[noreturn]] void RaiseGeneralError(const UString& message) { throw EGeneralException(message); }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void AppendHex(UString& out, uint32_t value, int digits, bool upper) {
  const char16_t* set = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += set[(value >> (4 * i)) & 0xF];
}

// The length of the UTF-8 sequence that `lead` starts, 0 for a byte that
// starts none.
size_t Utf8SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Turns the bytes of consecutive escapes into text: valid UTF-8 sequences
// become their characters, every other byte the code unit of its value.
void AppendEscapedBytes(UString& out, const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const size_t len = Utf8SequenceLength(b);
    if (len > 0 && i + len <= bytes.size()) {
      const std::string_view seq(bytes.data() + i, len);
      if (platform::IsValidUtf8(seq)) {
        out += platform::Utf8ToUtf16(seq);
        i += len;
        continue;
      }
    }
    out += static_cast<char16_t>(b);
    ++i;
  }
}

}  // namespace

void AppendBase64(UString& out, const TBytes& bytes, bool insertLineBreaks) {
  const size_t n = bytes.size();
  out.reserve(out.size() + (n + 2) / 3 * 4 + (insertLineBreaks ? n / 57 * 2 : 0));
  size_t i = 0;
  int groups = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += kAlphabet[(v >> 6) & 0x3F];
    out += kAlphabet[v & 0x3F];
    if (insertLineBreaks && ++groups == 19) {
      out += u"\r\n";
      groups = 0;
    }
  }
  const size_t rest = n - i;
  if (rest == 1) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += u"==";
  } else if (rest == 2) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += kAlphabet[(v >> 6) & 0x3F];
    out += u'=';
  }
}

UString ToBase64String(const TBytes& bytes, bool insertLineBreaks) {
  UString out;
  AppendBase64(out, bytes, insertLineBreaks);
  return out;
}

TBytes TryConvertFromBase64String(const UString& s, bool& ok) {
  TBytes result;
  result.reserve(s.size() / 4 * 3 + 3);
  std::array<uint8_t, 4> group{};
  size_t have = 0;
  for (char16_t c : s) {
    const int8_t v = Base64Value(c);
    if (v == kSkip) continue;
    if (v == kPad) break;
    if (v == kInvalid) {
      ok = false;
      return TBytes();
    }
    group[have++] = static_cast<uint8_t>(v);
    if (have == 4) {
      result.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
      result.push_back(static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2)));
      result.push_back(static_cast<uint8_t>((group[2] << 6) | group[3]));
      have = 0;
    }
  }
  // The bytes of an incomplete final group that are already whole stay.
  if (have >= 2) result.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
  if (have >= 3) result.push_back(static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2)));
  ok = true;
  return result;
}

TBytes FromBase64String(const UString& s) {
  bool ok = false;
  TBytes result = TryConvertFromBase64String(s, ok);
  if (!ok) RaiseGeneralError(u"Invalid BASE64 String: " + s);
  return result;
}

UString GuidToStringD(const TGUID& g) {
  UString s;
  s.reserve(36);
  AppendHex(s, g.D1, 8, false);
  s += u'-';
  AppendHex(s, g.D2, 4, false);
  s += u'-';
  AppendHex(s, g.D3, 4, false);
  s += u'-';
  AppendHex(s, g.D4[0], 2, false);
  AppendHex(s, g.D4[1], 2, false);
  s += u'-';
  for (int i = 2; i < 8; ++i) AppendHex(s, g.D4[i], 2, false);
  return s;
}

UString GuidToStringN(const TGUID& g) {
  UString s;
  s.reserve(32);
  AppendHex(s, g.D1, 8, true);
  AppendHex(s, g.D2, 4, true);
  AppendHex(s, g.D3, 4, true);
  for (uint8_t b : g.D4) AppendHex(s, b, 2, true);
  return s;
}

TGUID NewGuid() {
  uint8_t bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) throw Exception(u"Cannot create a random GUID");
    got += static_cast<size_t>(n);
  }
  bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
  bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
  TGUID g;
  std::memcpy(&g.D1, bytes, 4);
  std::memcpy(&g.D2, bytes + 4, 2);
  std::memcpy(&g.D3, bytes + 6, 2);
  std::memcpy(g.D4, bytes + 8, 8);
  return g;
}

UString GuidToStringB(const TGUID& g) { return u"{" + GuidToStringD(g) + u"}"; }

bool SameGuid(const TGUID& a, const TGUID& b) {
  if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.D4[i] != b.D4[i]) return false;
  return true;
}

UString TUri::UnescapeDataString(const UString& s) {
  if (s.find(u'%') == UString::npos) return s;
  UString out;
  out.reserve(s.size());
  std::string pending;  // bytes of consecutive escapes
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != u'%') {
      if (!pending.empty()) {
        AppendEscapedBytes(out, pending);
        pending.clear();
      }
      out += s[i++];
      continue;
    }
    // Up to two characters after the "%", read as a hexadecimal number.
    const size_t digits = std::min<size_t>(2, s.size() - i - 1);
    if (digits == 0) RaiseConvertError(u"'" + s.substr(i) + u"' is not a valid percent-escape");
    int value = 0;
    for (size_t k = 1; k <= digits; ++k) {
      const int d = HexDigit(s[i + k]);
      if (d < 0) RaiseConvertError(u"'" + s.substr(i, digits + 1) + u"' is not a valid percent-escape");
      value = value * 16 + d;
    }
    pending += static_cast<char>(value);
    i += digits + 1;
  }
  if (!pending.empty()) AppendEscapedBytes(out, pending);
  return out;
}

UString TUri::MakeRelativeUri(const UString& base, const UString& target) {
  const size_t common = std::min(base.size(), target.size());
  size_t prefix = 0;
  while (prefix < common && base[prefix] == target[prefix]) ++prefix;
  // a: 1-based position of the last "/" inside the common prefix, 0 for none.
  size_t a = 0;
  for (size_t k = 0; k < prefix; ++k)
    if (base[k] == u'/') a = k + 1;
  UString result = target.substr(a);
  if (a == 0 && !result.empty() && result[0] == u'/') result.erase(0, 1);
  UString up;
  for (size_t k = a; k < base.size(); ++k)
    if (base[k] == u'/') up += u"../";
  return up + result;
}

}  // namespace dedodiv
