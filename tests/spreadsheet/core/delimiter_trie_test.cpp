#include "spreadsheet/core/delimiter_trie.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using Groups = std::vector<std::vector<UString>>;

TEST(Trie, LongestDelimiterWins) {
  const TTrie trie(Groups{{u", ", u","}}, true, false);
  EXPECT_EQ(trie.GetLongestString(u"a, b", 1), 2);
  EXPECT_EQ(trie.GetLongestString(u"a,b", 1), 1);
  EXPECT_EQ(trie.GetLongestString(u"a,b", 0), 0);
  EXPECT_EQ(trie.GetLongestString(u"a,b", 3), 0);   // past the end
  EXPECT_EQ(trie.GetLongestString(u"a,b", -1), 0);

  // The walk goes on past "ab" but finds no longer complete string.
  const TTrie prefixes(Groups{{u"ab", u"abcd"}}, true, false);
  EXPECT_EQ(prefixes.GetLongestString(u"abcx", 0), 2);
  EXPECT_EQ(prefixes.GetLongestString(u"abcd!", 0), 4);
}

TEST(Trie, CaseInsensitiveMatchesEitherCase) {
  const TTrie ignoring(Groups{{u"x"}}, false, false);
  const TTrie exact(Groups{{u"x"}}, true, false);
  EXPECT_EQ(ignoring.GetLongestString(u"aXb", 1), 1);
  EXPECT_EQ(exact.GetLongestString(u"aXb", 1), 0);

  // Both cases lead to the same child.
  TTrie mixed(Groups{{u"And"}}, false, false);
  mixed.AddString(u"aNDY");
  EXPECT_EQ(mixed.GetLongestString(u"1 and 2", 2), 3);
  EXPECT_EQ(mixed.GetLongestString(u"ANDY", 0), 4);
}

TEST(Trie, ReversedTrieReadsBackwards) {
  const TTrie trie(Groups{{u"ab"}}, true, true);
  EXPECT_TRUE(trie.Get_IsReversed());
  EXPECT_EQ(trie.GetLongestString(u"cab", 2), 2);
  EXPECT_EQ(trie.GetLongestString(u"cab", 1), 0);
  EXPECT_EQ(trie.GetLongestStringInReverse(u"cab", 3), 0);  // outside the text
  EXPECT_EQ(trie.GetLongestStringInReverse(u"cab", -1), 0);
}

TEST(Trie, RowsAndEmptyStrings) {
  const TTrie trie(Groups{{u"", u";"}, {u"--", u"|"}}, true, false);
  EXPECT_EQ(trie.GetLongestString(u"a;b", 1), 1);
  EXPECT_EQ(trie.GetLongestString(u"a--b", 1), 2);
  EXPECT_EQ(trie.GetLongestString(u"a|b", 1), 1);
  EXPECT_EQ(trie.GetLongestString(u"ab", 0), 0);  // the empty string never matches

  // Rows longer than the first row are read up to its length only.
  const TTrie ragged(Groups{{u"a"}, {u"b", u"c"}}, true, false);
  EXPECT_EQ(ragged.GetLongestString(u"b", 0), 1);
  EXPECT_EQ(ragged.GetLongestString(u"c", 0), 0);

  const TTrie none(Groups{}, true, false);
  EXPECT_EQ(none.GetLongestString(u"abc", 0), 0);
}

} }  // namespace
}  // namespace dedodiv
