#pragma once
// Placeholder formatting of the library's messages: "{0}" is the first value,
// "{1}" the second, "{0:X4}" formats an integer in hexadecimal, "{{" and "}}"
// stand for single braces. Malformed placeholders never raise; they are copied
// or dropped by fixed rules.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

// A currency amount counted in ten-thousandths.
struct TCurrency {
  int64_t Value = 0;
};

// One value of an argument list. Integers, booleans, characters, strings,
// doubles, currency amounts and objects (shown by class name) produce text;
// `FmtArg::NoText()` stands for the kinds of value that produce none.
class FmtArg {
 public:
  struct TClassName {
    UString Name;
  };
  struct TNoText {};
  using Value = std::variant<int32_t, int64_t, uint64_t, bool, double, char16_t, UString,
                             TCurrency, TClassName, TNoText>;

  FmtArg(bool v) : FValue(v) {}
  FmtArg(char v) : FValue(static_cast<char16_t>(static_cast<unsigned char>(v))) {}
  FmtArg(char16_t v) : FValue(v) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> &&
             !std::same_as<T, char8_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
  FmtArg(T v) : FValue(FromIntegral(v)) {}
  template <std::floating_point T>
  FmtArg(T v) : FValue(static_cast<double>(v)) {}
  FmtArg(TCurrency v) : FValue(v) {}
  FmtArg(UString v) : FValue(std::move(v)) {}
  FmtArg(const char16_t* v) : FValue(v ? UString(v) : UString()) {}
  // 8-bit text is taken as UTF-8.
  FmtArg(const std::string& v);
  FmtArg(const char* v);
  // An object is shown by its class name.
  template <typename T>
    requires requires(const T& t) { t.ClassName(); }
  FmtArg(const T* obj) : FValue(TClassName{obj ? ClassNameText(obj->ClassName()) : UString()}) {}

  static FmtArg NoText() { return FmtArg(TNoText{}); }
  const Value& Get() const { return FValue; }

 private:
  explicit FmtArg(TNoText v) : FValue(v) {}
  template <typename T>
  static Value FromIntegral(T v) {
    if constexpr (std::is_signed_v<T>) {
      if constexpr (sizeof(T) <= 4) return static_cast<int32_t>(v);
      else return static_cast<int64_t>(v);
    } else {
      if constexpr (sizeof(T) < 4) return static_cast<int32_t>(v);
      else if constexpr (sizeof(T) == 4) return static_cast<int64_t>(v);
      else return static_cast<uint64_t>(v);
    }
  }
  static UString ClassNameText(const char* name);
  static UString ClassNameText(const UString& name) { return name; }

  Value FValue;
};

using FmtArgs = std::vector<FmtArg>;

// `fmt` with its placeholders replaced; numbers use the current format settings.
UString StringFormat(const UString& fmt, const FmtArgs& args);
// The same with the invariant format settings.
UString StringFormatInvariant(const UString& fmt, const FmtArgs& args);

// Text of a 32-bit integer under a placeholder format: "X"/"x" followed by an
// optional minimum digit count gives hexadecimal; anything else decimal.
UString FormatInt(const UString& spec, int32_t value);

// "TRUE" or "FALSE", the formula texts of the two booleans.
UString ZozBoolToStr(bool b);

}  // namespace dedodiv
