#pragma once
// Descriptors of record members for the converter: each names the JSON key
// and how the member is read and written. The member tables themselves are
// generated (record_members.h).

#include <tuple>

namespace openai::records {

template <class T>
struct TypeTag {};

// A required scalar: a plain field, always written, stored directly.
template <class C, class T>
struct TRequiredScalar {
  const char* Key;
  T C::*Field;
};

// An optional scalar: written when its flag is set, stored through its setter.
template <class C, class Getter, class HasGetter, class Setter>
struct TOptionalScalar {
  const char* Key;
  Getter Get;
  HasGetter Has;
  Setter Set;
};

// A child record or list, stored through its setter. A required child is
// always written (JSON null when it is null), an optional one only when set.
template <class C, class Getter, class Setter>
struct TChildMember {
  const char* Key;
  Getter Get;
  Setter Set;
  bool Required;
};

template <class C, class T>
constexpr auto Req(const char* key, T C::*field) {
  return TRequiredScalar<C, T>{key, field};
}

template <class C, class R, class Setter>
constexpr auto Opt(const char* key, R (C::*get)() const, bool (C::*has)() const, Setter set) {
  return TOptionalScalar<C, R (C::*)() const, bool (C::*)() const, Setter>{key, get, has, set};
}

template <class C, class R, class S>
constexpr auto Child(const char* key, R* (C::*get)() const, S set, bool required) {
  return TChildMember<C, R* (C::*)() const, S>{key, get, set, required};
}

}  // namespace openai::records
