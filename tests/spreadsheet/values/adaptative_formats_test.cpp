#include "spreadsheet/values/adaptative_formats.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(AdaptativeFormatsTest, SeparatorsStayOrderedAndFollowEdits) {
  TAdaptativeFormats f;
  EXPECT_TRUE(f.IsEmpty());
  f.AddSeparator(u")", 5);
  f.AddSeparator(u"(", 1);
  f.AddSeparator(u"0", 3);
  f.AddSeparator(u"]", 5);  // replaces the entry at 5
  ASSERT_EQ(f.Separators().size(), 3u);
  EXPECT_EQ(f.Separators()[0], (TCharAndPos{1, u"("}));
  EXPECT_EQ(f.Separators()[1], (TCharAndPos{3, u"0"}));
  EXPECT_EQ(f.Separators()[2], (TCharAndPos{5, u"]"}));

  f.FWildcardPos = 3;
  f.InsertedPosition(3, 2);
  EXPECT_EQ(f.WildcardPos(), 5);
  EXPECT_EQ(f.Separators()[0].Pos(), 1);
  EXPECT_EQ(f.Separators()[1].Pos(), 5);
  EXPECT_EQ(f.Separators()[2].Pos(), 7);

  f.RemovedPosition(5, 1);  // removes the entry at 5 and the fill character
  EXPECT_EQ(f.WildcardPos(), -1);
  ASSERT_EQ(f.Separators().size(), 2u);
  EXPECT_EQ(f.Separators()[1].Pos(), 6);
  f.RemovedPosition(0, 1);
  EXPECT_EQ(f.Separators()[0].Pos(), 0);
  EXPECT_EQ(f.Separators()[1].Pos(), 5);
}

TEST(AdaptativeFormatsTest, MixAndSurrogatePairs) {
  TAdaptativeFormats a, b;
  b.FWildcardPos = 2;
  b.AddSeparator(u"x\xD83D\xDE00y", 1, 4);
  b.AddSeparator(u"abc", 9, 5);  // outside the text: nothing
  ASSERT_EQ(b.Separators().size(), 1u);
  EXPECT_EQ(b.Separators()[0].Char(), u"\xD83D\xDE00");
  a.AddSeparator(u")", 0);
  a.Mix(b, 10);
  EXPECT_EQ(a.WildcardPos(), 12);
  ASSERT_EQ(a.Separators().size(), 2u);
  EXPECT_EQ(a.Separators()[1].Pos(), 14);
  TAdaptativeFormats c;
  c.FWildcardPos = 0;
  c.Mix(b, 10);
  EXPECT_EQ(c.WildcardPos(), 0);

  TAdaptativeFormats only;
  only.AddSeparator(u")", 4);
  only.RemovedPosition(4, 1);
  EXPECT_TRUE(only.IsEmpty());
}

} }  // namespace
}  // namespace dedodiv
