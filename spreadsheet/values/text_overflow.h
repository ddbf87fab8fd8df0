#pragma once
// What the text of a shape does when it does not fit.

#include <cstdint>

namespace dedodiv {

enum class TTextVertOverflow : uint8_t { Overflow = 0, Clip = 1, Ellipsis = 2 };
enum class TTextHorzOverflow : uint8_t { Overflow = 0, Clip = 1 };

}  // namespace dedodiv
