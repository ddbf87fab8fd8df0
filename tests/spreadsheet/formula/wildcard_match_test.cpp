// Wildcard matching: whole-text matches with and without tilde escapes (the
// pattern parsed for each text and parsed once), and the position search.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/formula/wildcard_match.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct MatchCase {
  const char16_t* pattern;
  const char16_t* text;
  bool tildeEscapes;
  bool matches;
};

TEST(WildcardMatchTest, Matches) {
  testing_support::CurrentLocale locale(u"en-US");
  const MatchCase cases[] = {
      {u"a*c", u"abc", true, true},      {u"a*c", u"ac", true, true},       {u"a*c", u"aXYZc", true, true},
      {u"a*c", u"abd", true, false},     {u"a?c", u"abc", true, true},      {u"a?c", u"ac", true, false},
      {u"a?c", u"abbc", true, false},    {u"*", u"", true, true},           {u"*", u"anything", true, true},
      {u"", u"", true, true},            {u"", u"a", true, false},          {u"A*C", u"abc", true, true},
      {u"a~*c", u"a*c", true, true},     {u"a~*c", u"abc", true, false},    {u"a~?c", u"a?c", true, true},
      {u"a~?c", u"abc", true, false},    {u"a~~b", u"a~b", true, true},     {u"ab~", u"ab", true, true},
      {u"a~*c", u"a*c", false, true},    {u"a~*c", u"abc", false, false},   {u"a~bc", u"a~bc", false, true},
      {u"a~bc", u"abc", false, false},   {u"a~~b", u"a~~b", false, true},   {u"ab?*", u"ab", true, false},
      {u"ab?*", u"abc", true, true},     {u"a~?b*c", u"a?bc", true, true},  {u"a~?b*c", u"aXbc", true, false},
      {u"*b*", u"abc", true, true},      {u"*b*", u"ac", true, false},      {u"a*b*c", u"aXbYbZc", true, true},
      {u"*c", u"cc", true, true},        {u"a*a", u"a", true, false},       {u"abc", u"abcd", true, false},
      {u"abc", u"ab", true, false},      {u"?", u"", true, false},          {u"*?", u"", true, false},
      {u"*~*", u"x*", true, true},       {u"*~*", u"x", true, false},       {u"*a?", u"xab", true, true},
      // An end segment whose escapes make it longer than the text it matches.
      {u"*~?~?", u"??", true, true},     {u"x*~?~?", u"x??", true, true},   {u"*~?~?", u"?", true, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)) + " / " +
                 std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) + " escapes " +
                 std::to_string(c.tildeEscapes));
    EXPECT_EQ(TWildcardMatch::Matches(c.pattern, c.text, StringComparison::CurrentCultureIgnoreCase, c.tildeEscapes),
              c.matches);
    // The pattern parsed once (as MATCH parses it for every value) gives the same.
    EXPECT_EQ(TParsedWildcard(c.pattern, c.tildeEscapes).Matches(c.text, StringComparison::CurrentCultureIgnoreCase),
              c.matches);
  }
}

TEST(WildcardMatchTest, CaseFollowsTheComparison) {
  EXPECT_FALSE(TWildcardMatch::Matches(u"A*C", u"abc", StringComparison::Ordinal, true));
  EXPECT_TRUE(TWildcardMatch::Matches(u"A*C", u"AbC", StringComparison::Ordinal, true));
}

TEST(WildcardMatchTest, IndexOf) {
  testing_support::CurrentLocale locale(u"en-US");
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
    int32_t start;
    int32_t expected;
  };
  const Case cases[] = {
      {u"b?d", u"abcde", 0, 1}, {u"b?d", u"abcde", 2, -1}, {u"*d", u"abcde", 0, 0},  {u"c*", u"abcde", 0, 2},
      {u"C", u"abcde", 0, 2},   {u"c", u"abcde", 3, -1},   {u"?", u"abc", 5, -1},    {u"~?", u"a?c", 0, 1},
      {u"b*d", u"abxd", 0, 1},  {u"e", u"abcde", -4, 4},   {u"x", u"abcde", 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TWildcardMatch::IndexOf(c.pattern, c.text, c.start, StringComparison::CurrentCultureIgnoreCase),
              c.expected)
        << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)) << " from " << c.start;
}

} }  // namespace
}  // namespace dedodiv
