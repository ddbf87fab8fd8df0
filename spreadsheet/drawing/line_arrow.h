#pragma once
// Line types of the shape model: dashing, joins and the arrow heads at the
// ends of a line.

#include <cstdint>
#include <type_traits>

#include "spreadsheet/core/nullable.h"

namespace dedodiv {

enum class TLineDashing : uint8_t {
  Solid = 0, DashSys = 1, DotSys = 2, DashDotSys = 3, DashDotDotSys = 4, DotGEL = 5, DashGEL = 6,
  LongDashGEL = 7, DashDotGEL = 8, LongDashDotGEL = 9, LongDashDotDotGEL = 10
};

enum class TLineJoin : uint8_t { Bevel = 0, Miter = 1, Round = 2 };

enum class TArrowStyle : int32_t { None = 0, Normal = 1, Stealth = 2, Diamond = 3, Oval = 4, Open = 5 };
enum class TArrowLen : int32_t { Small = 0, Medium = 1, Large = 2 };
enum class TArrowWidth : int32_t { Small = 0, Medium = 1, Large = 2 };

// One end of a line. A zeroed record is (None, Small, Small); `None()` is the
// arrow a line has by default.
struct TLineArrow {
  TArrowStyle FStyle = TArrowStyle::None;
  TArrowLen FLen = TArrowLen::Small;
  TArrowWidth FWidth = TArrowWidth::Small;

  static TLineArrow Create(TArrowStyle style, TArrowLen len, TArrowWidth width) {
    return TLineArrow{style, len, width};
  }
  static TLineArrow None() { return TLineArrow{TArrowStyle::None, TArrowLen::Medium, TArrowWidth::Medium}; }

  // Style, then length, then width, as integers: -1, 0 or 1.
  int32_t CompareTo(const TLineArrow& other) const {
    if (FStyle != other.FStyle) return FStyle < other.FStyle ? -1 : 1;
    if (FLen != other.FLen) return FLen < other.FLen ? -1 : 1;
    if (FWidth != other.FWidth) return FWidth < other.FWidth ? -1 : 1;
    return 0;
  }
  friend bool operator==(const TLineArrow& a, const TLineArrow& b) { return a.CompareTo(b) == 0; }
  friend bool operator<(const TLineArrow& a, const TLineArrow& b) { return a.CompareTo(b) < 0; }
};

// The value an empty nullable arrow stands for.
inline TLineArrow NullableDefaultValue(std::type_identity<TLineArrow>) { return TLineArrow::None(); }

// A nullable form of each record above, as the public model uses them.
using NullableTLineDashing = TNullable<TLineDashing, u"NullableTLineDashing">;
using NullableTLineJoin = TNullable<TLineJoin, u"NullableTLineJoin">;
using NullableTLineArrow = TNullable<TLineArrow, u"NullableTLineArrow">;

}  // namespace dedodiv
