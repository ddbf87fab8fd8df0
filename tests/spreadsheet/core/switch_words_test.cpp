// Word switches: the compile-time hash agrees with the library's, and a
// switch answers by word, not by hash alone.

#include "spreadsheet/core/switch_words.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(SwitchWords, CompileTimeHashAgreesWithTheLibrarysHash) {
  // 0x98E5C89E for "extLst" was computed by an independent MurmurHash3
  // written in Python over the UTF-16LE bytes.
  static_assert(ConstSwitchHash(u"extLst") == 0x98E5C89Eu);
  static_assert(ConstSwitchHash(u"") == 0);
  for (std::u16string_view w : {u"", u"a", u"ab", u"abc", u"extLst", u"cfRule", u"\u00e9t\u00e9", u"\U0001F600x"})
    EXPECT_EQ(ConstSwitchHash(w), SwitchHash(w)) << std::string(w.begin(), w.end());
}

constexpr TWordSwitch<3> kWords(std::array<TSwitchWord, 3>{{{u"cfRule", 1}, {u"extLst", 2}, {u"w68094", 3}}});

TEST(SwitchWords, FindsWordsExactly) {
  struct Case {
    std::u16string_view text;
    int32_t expected;
  };
  for (const Case& c : {Case{u"cfRule", 1}, Case{u"extLst", 2}, Case{u"w68094", 3}, Case{u"", 0},
                        Case{u"CfRule", 0}, Case{u"x:cfRule", 0}, Case{u"extLst ", 0}})
    EXPECT_EQ(kWords.Find(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST(SwitchWords, AHashCollisionIsNotTakenForTheWord) {
  // "w68094" and "w136572" share the hash 0x761F845B.
  ASSERT_EQ(SwitchHash(u"w68094"), SwitchHash(u"w136572"));
  EXPECT_EQ(kWords.Find(u"w136572"), 0);
  constexpr TWordSwitch<2> both(std::array<TSwitchWord, 2>{{{u"w136572", 7}, {u"w68094", 8}}});
  EXPECT_EQ(both.Find(u"w136572"), 7);
  EXPECT_EQ(both.Find(u"w68094"), 8);
}

TEST(SwitchWords, AlternateContentBranchesByQualifiedName) {
  using namespace ZizAduzuviSwitch;
  const std::u16string mc = u"http://schemas.openxmlformats.org/markup-compatibility/2006:";
  EXPECT_EQ(HashReadAlternateContent(mc + u"Choice"), AltChoice);
  EXPECT_EQ(HashReadAlternateContent(mc + u"Fallback"), AltFallback);
  EXPECT_EQ(HashReadAlternateContent(u"mc:Choice"), 0);
  EXPECT_EQ(HashReadAlternateContent(u"Choice"), 0);
  EXPECT_EQ(HashReadAlternateContent(mc + u"AlternateContent"), 0);
}

} }  // namespace
}  // namespace dedodiv
