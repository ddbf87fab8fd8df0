#pragma once
// The colours of a workbook theme's colour scheme, as cell formats and
// DrawingML colours name them.

#include <cstdint>

namespace dedodiv {

enum class TThemeColor : int32_t {
  None = -1,
  Light1 = 0,
  Dark1 = 1,
  Light2 = 2,
  Dark2 = 3,
  Accent1 = 4,
  Accent2 = 5,
  Accent3 = 6,
  Accent4 = 7,
  Accent5 = 8,
  Accent6 = 9,
  HyperLink = 10,
  FollowedHyperLink = 11,
  // Aliases the workbook resolves to Light1, Dark1, Light2 and Dark2.
  Background1 = 256,
  Foreground1 = 257,
  Background2 = 258,
  Foreground2 = 259,
};

enum class TPrimaryThemeColor : int32_t {
  Light1 = 0,
  Dark1 = 1,
  Light2 = 2,
  Dark2 = 3,
  Accent1 = 4,
  Accent2 = 5,
  Accent3 = 6,
  Accent4 = 7,
  Accent5 = 8,
  Accent6 = 9,
  HyperLink = 10,
  FollowedHyperLink = 11,
};

// True for 0..11, 256..259 and -1.
constexpr bool IsValidThemeColor(int32_t v) { return (v >= -1 && v <= 11) || (v >= 256 && v <= 259); }

// Background1..Foreground2 become Light1..Dark2; every other value stays.
constexpr TThemeColor ResolveThemeAlias(TThemeColor c) {
  const int32_t v = int32_t(c);
  return v >= 256 && v <= 259 ? TThemeColor(v - 256) : c;
}

}  // namespace dedodiv
