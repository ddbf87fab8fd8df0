#include "spreadsheet/core/enum_set.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

enum class Style : uint8_t { Bold = 0, Italic = 1, Underline = 2, Strikeout = 15 };

TEST(TEnumSet, MembersAndSetOperations) {
  using Styles = TEnumSet<Style, uint16_t>;
  Styles s{Style::Bold, Style::Strikeout};
  EXPECT_TRUE(s.Contains(Style::Bold));
  EXPECT_FALSE(s.Contains(Style::Italic));
  EXPECT_EQ(s.ToBits(), 0x8001);
  s.Include(Style::Italic).Exclude(Style::Bold);
  EXPECT_EQ(s, Styles::FromBits(0x8002));
  EXPECT_EQ(s + Styles{Style::Underline}, Styles::FromBits(0x8006));
  EXPECT_EQ(s - Styles{Style::Italic}, Styles{Style::Strikeout});
  EXPECT_EQ(s * (Styles{Style::Italic, Style::Bold}), Styles{Style::Italic});
  EXPECT_TRUE(Styles{Style::Italic} <= s);
  EXPECT_FALSE(Styles{Style::Bold} <= s);
  EXPECT_TRUE(Styles().Empty());
}

} }  // namespace
}  // namespace dedodiv
