#pragma once
// A set of the members of an enumeration, held as a bitmask. Member values
// must lie below the number of bits of the storage type.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace dedodiv {

template <class E, class Bits = uint32_t>
class TEnumSet {
  static_assert(std::is_enum_v<E>);
  static_assert(std::is_unsigned_v<Bits>);

 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  static constexpr TEnumSet FromBits(Bits bits) {
    TEnumSet s;
    s.FBits = bits;
    return s;
  }

  constexpr Bits ToBits() const { return FBits; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
  constexpr TEnumSet& Include(E m) {
    FBits = static_cast<Bits>(FBits | Bit(m));
    return *this;
  }
  constexpr TEnumSet& Exclude(E m) {
    FBits = static_cast<Bits>(FBits & ~Bit(m));
    return *this;
  }

  friend constexpr TEnumSet operator+(TEnumSet a, TEnumSet b) { return FromBits(static_cast<Bits>(a.FBits | b.FBits)); }
  friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) { return FromBits(static_cast<Bits>(a.FBits & ~b.FBits)); }
  friend constexpr TEnumSet operator*(TEnumSet a, TEnumSet b) { return FromBits(static_cast<Bits>(a.FBits & b.FBits)); }
  friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.FBits == b.FBits; }
  // a is a subset of b.
  friend constexpr bool operator<=(TEnumSet a, TEnumSet b) { return (a.FBits & ~b.FBits) == 0; }

 private:
  static constexpr Bits Bit(E m) {
    const auto v = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(m);
    return v < sizeof(Bits) * 8 ? static_cast<Bits>(Bits{1} << v) : Bits{0};
  }
  Bits FBits = 0;
};

}  // namespace dedodiv
