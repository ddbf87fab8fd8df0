#pragma once
// Nullable value records: a value plus a marker that says whether the value
// is present. A record that was never assigned is empty. An empty record
// orders after every record that holds a value, and two empty records are
// equal.
//
// One generic record is instantiated per value type; the instantiation's name
// ("NullableInt32") is part of the type, for the message of Value().

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

// The null literal: assigning it to any nullable record empties it.
struct TNull {};

// The name of an instantiation, as a template argument.
template <size_t N>
struct TNullableName {
  char16_t Text[N];
  constexpr TNullableName(const char16_t (&s)[N]) { std::copy_n(s, N, Text); }
  constexpr std::u16string_view View() const { return std::u16string_view(Text, N - 1); }
};

// The value an empty record stands for in GetValueOrDefault: the value
// type's default, unless the value type's header declares an overload of
// NullableDefaultValue for it.
template <class T>
T NullableDefaultValue(std::type_identity<T>) {
  return T{};
}

template <class T, TNullableName Name>
class TNullable {
 public:
  using ValueType = T;

  TNullable() = default;
  TNullable(const T& value) : FValue(value), FHasValue(true) {}  // NOLINT: conversion from T
  TNullable(TNull) {}                                           // NOLINT: conversion from the null literal

  static TNullable Create(const T& value) { return TNullable(value); }
  static TNullable Null() { return TNullable(); }
  static std::u16string_view TypeName() { return Name.View(); }

  bool HasValue() const { return FHasValue; }
  bool IsNull() const { return !FHasValue; }

  // The value; raises "Invalid operation, <type> has no value" when empty.
  const T& Value() const {
    if (!FHasValue) throw Exception(u"Invalid operation, " + std::u16string(Name.View()) + u" has no value");
    return FValue;
  }
  T GetValueOrDefault() const { return FHasValue ? FValue : NullableDefaultValue(std::type_identity<T>{}); }
  T NotNull() const { return GetValueOrDefault(); }

  // Both holding values: the value type's equality; otherwise true exactly
  // when both are empty.
  friend bool operator==(const TNullable& a, const TNullable& b) {
    if (a.FHasValue && b.FHasValue) return static_cast<bool>(a.FValue == b.FValue);
    return a.FHasValue == b.FHasValue;
  }
  friend bool operator!=(const TNullable& a, const TNullable& b) { return !(a == b); }

  // Both empty 0; A empty +1; B empty -1; else 0 when equal, -1 when A is
  // less than B, +1 otherwise (so a NaN against anything gives +1).
  static int32_t Compare(const TNullable& a, const TNullable& b) {
    if (!a.FHasValue) return b.FHasValue ? 1 : 0;
    if (!b.FHasValue) return -1;
    if (a.FValue == b.FValue) return 0;
    if (a.FValue < b.FValue) return -1;
    return 1;
  }

 private:
  T FValue{};
  bool FHasValue = false;
};

using NullableInt32 = TNullable<int32_t, u"NullableInt32">;
using NullableUInt32 = TNullable<uint32_t, u"NullableUInt32">;
using NullableInt64 = TNullable<int64_t, u"NullableInt64">;
using NullableRealNumber = TNullable<double, u"NullableRealNumber">;
using NullableBoolean = TNullable<bool, u"NullableBoolean">;

}  // namespace dedodiv
