#pragma once
// Comparer interfaces of the library's containers and the comparers of
// strings and byte arrays (package relationships: package/relationship.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

template <class T>
class IComparer {
 public:
  virtual ~IComparer() = default;
  // Negative, 0 or positive.
  virtual int32_t Compare(const T& l, const T& r) const = 0;
};

template <class T>
class IEqualityComparer {
 public:
  virtual ~IEqualityComparer() = default;
  virtual bool Equals(const T& l, const T& r) const = 0;
  virtual int32_t GetHashCode(const T& value) const = 0;
};

// The default ordering of a type: its operator<.
template <class T>
class TDefaultComparer final : public IComparer<T> {
 public:
  int32_t Compare(const T& l, const T& r) const override { return l < r ? -1 : (r < l ? 1 : 0); }
  static const TDefaultComparer& Instance() {
    static const TDefaultComparer instance;
    return instance;
  }
};

// The given comparer, or the type's default ordering when there is none.
template <class T>
const IComparer<T>& ComparerOrDefault(const IComparer<T>* comparer) {
  if (comparer) return *comparer;
  if constexpr (requires(const T& a) { a < a; }) {
    return TDefaultComparer<T>::Instance();
  } else {
    throw std::logic_error("this type has no default ordering: a comparer is needed");
  }
}

// The default equality of a type: operator==, with strings hashed by the
// library's string hash and integers by their value.
template <class T>
class TDefaultEqualityComparer final : public IEqualityComparer<T> {
 public:
  bool Equals(const T& l, const T& r) const override { return l == r; }
  int32_t GetHashCode(const T& value) const override {
    if constexpr (std::is_same_v<T, UString>) {
      return HashCoder::Hash(std::u16string_view(value));
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      const auto v = static_cast<uint64_t>(value);
      return static_cast<int32_t>(static_cast<uint32_t>(v ^ (v >> 32)));
    } else if constexpr (requires { std::hash<T>{}(value); }) {
      return static_cast<int32_t>(std::hash<T>{}(value));
    } else {
      return 0;  // no hash of its own: correct, but every key shares one chain
    }
  }
  static std::shared_ptr<const IEqualityComparer<T>> Instance() {
    static const std::shared_ptr<const IEqualityComparer<T>> instance = std::make_shared<TDefaultEqualityComparer>();
    return instance;
  }
};

// Ordering folds only the letters A to Z; equality is the library's
// case-insensitive string comparison, and the hash agrees with it.
class TCaseInsensitiveStringComparer final : public IComparer<UString>, public IEqualityComparer<UString> {
 public:
  int32_t Compare(const UString& a, const UString& b) const override;
  bool Equals(const UString& a, const UString& b) const override;
  int32_t GetHashCode(const UString& s) const override;
  static std::shared_ptr<const TCaseInsensitiveStringComparer> Instance();
};

// Equality and ordering of byte arrays: ordered by length first, then by the
// first differing byte.
class ByteArrayComparer final : public IComparer<TBytes>, public IEqualityComparer<TBytes> {
 public:
  int32_t Compare(const TBytes& a, const TBytes& b) const override;
  bool Equals(const TBytes& a, const TBytes& b) const override;
  int32_t GetHashCode(const TBytes& a) const override;
};

}  // namespace dedodiv
