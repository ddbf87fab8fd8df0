#include "spreadsheet/core/string_format.h"

#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

namespace {

UString Ascii(const std::string& s) { return UString(s.begin(), s.end()); }

template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

UString FormatArg(const FmtArg& arg, const UString& spec, bool invariant) {
  return std::visit(
      Overloaded{
          [&](int32_t v) { return FormatInt(spec, v); },
          [](int64_t v) { return Ascii(std::to_string(v)); },
          [](uint64_t v) { return Ascii(std::to_string(v)); },
          [](bool v) { return ZozBoolToStr(v); },
          [&](double v) { return FormatFloatCulture(v, spec, invariant); },
          [](char16_t v) { return UString(1, v); },
          [](const UString& v) { return v; },
          [&](TCurrency v) { return CurrencyToText(v.Value, NumberCharsFor(invariant)); },
          [](const FmtArg::TClassName& v) { return v.Name; },
          [](FmtArg::TNoText) { return UString(); },
      },
      arg.Get());
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

UString InternalStringFormat(const UString& fmt, const FmtArgs& args, bool invariant) {
  UString result;
  const size_t len = fmt.size();
  size_t p = 0;
  while (p < len) {
    const char16_t c = fmt[p];
    if (c == u'}') {
      // A run of closing braces yields a single one.
      if (!(p + 1 < len && fmt[p + 1] == u'}')) result += u'}';
      ++p;
      continue;
    }
    if (c != u'{') {
      result += c;
      ++p;
      continue;
    }
    size_t q = p + 1;
    if (q < len && fmt[q] == u'{') {
      result += u'{';
      p = q + 1;
      continue;
    }
    // Digits, never reading the last character of fmt as one.
    size_t n = 0;
    bool anyDigit = false, tooBig = false;
    while (q + 1 < len && IsDigit(fmt[q])) {
      if (anyDigit && n > 100) {
        tooBig = true;
        break;
      }
      n = n * 10 + static_cast<size_t>(fmt[q] - u'0');
      anyDigit = true;
      ++q;
    }
    if (tooBig || n >= args.size()) {
      result += u'{';
      ++p;
      continue;
    }
    if (!anyDigit) {
      ++p;  // the brace is dropped
      continue;
    }
    UString spec;
    if (q < len && fmt[q] == u':') {
      size_t end = q + 1;
      while (end + 1 < len && fmt[end] != u'}') ++end;
      spec = fmt.substr(q + 1, end - q - 1);
      q = end;
    }
    if (q < len && fmt[q] == u'}') {
      result += FormatArg(args[n], spec, invariant);
      p = q + 1;
    } else {
      ++p;  // the brace is dropped and the rest copied as text
    }
  }
  return result;
}

}  // namespace

FmtArg::FmtArg(const std::string& v) : FValue(platform::Utf8ToUtf16(v)) {}
FmtArg::FmtArg(const char* v) : FValue(v ? platform::Utf8ToUtf16(v) : UString()) {}

UString FmtArg::ClassNameText(const char* name) {
  return name ? platform::Utf8ToUtf16(name) : UString();
}

UString StringFormat(const UString& fmt, const FmtArgs& args) {
  return InternalStringFormat(fmt, args, false);
}

UString StringFormatInvariant(const UString& fmt, const FmtArgs& args) {
  return InternalStringFormat(fmt, args, true);
}

UString FormatInt(const UString& spec, int32_t value) {
  if (spec.empty() || (spec[0] != u'X' && spec[0] != u'x')) return Ascii(std::to_string(value));
  int minDigits = 1;
  int32_t parsed;
  if (spec.size() > 1 && ZozMisc::TryParse(spec.substr(1), parsed) && parsed >= 0) minDigits = parsed;
  if (minDigits > 64) minDigits = 64;
  static constexpr char16_t Upper[] = u"0123456789ABCDEF";
  static constexpr char16_t Lower[] = u"0123456789abcdef";
  const char16_t* digits = spec[0] == u'x' ? Lower : Upper;
  uint32_t u = static_cast<uint32_t>(value);
  UString out;
  do {
    out.insert(out.begin(), digits[u & 0xF]);
    u >>= 4;
  } while (u != 0);
  if (static_cast<int>(out.size()) < minDigits) out.insert(0, static_cast<size_t>(minDigits) - out.size(), u'0');
  return out;
}

UString ZozBoolToStr(bool b) {
  return TFormulaMessages::TokenString(b ? TFormulaToken::fmTrue : TFormulaToken::fmFalse);
}

}  // namespace dedodiv
