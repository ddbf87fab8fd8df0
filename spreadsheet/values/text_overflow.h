#pragma once
// What the text of a shape does when it does not fit.

#include <cstdint>

#include "spreadsheet/core/nullable.h"

namespace dedodiv {

enum class TTextVertOverflow : uint8_t { Overflow = 0, Clip = 1, Ellipsis = 2 };
enum class TTextHorzOverflow : uint8_t { Overflow = 0, Clip = 1 };

// A nullable form of each record above, as the public model uses them.
using NullableTTextVertOverflow = TNullable<TTextVertOverflow, u"NullableTTextVertOverflow">;
using NullableTTextHorzOverflow = TNullable<TTextHorzOverflow, u"NullableTTextHorzOverflow">;

}  // namespace dedodiv
