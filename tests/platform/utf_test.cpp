#include "platform/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, RoundTripsBmpAndSupplementaryText) {
  const std::string text = "A\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80";  // Aé日本😀
  const std::u16string wide = platform::Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"A\u00E9\u65E5\u672C\U0001F600");
  EXPECT_EQ(platform::Utf16ToUtf8(wide), text);
}

TEST(Utf, IllFormedInputBecomesReplacementCharacters) {
  struct Case { std::string in; std::u16string out; };
  const Case cases[] = {
      {"\xC3", u"\uFFFD"},                  // truncated two-byte sequence
      {"a\xFF" "b", u"a\uFFFDb"},           // byte that never starts a sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong encoding
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE6\x97", u"\uFFFD"},              // sequence cut at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Utf8ToUtf16(c.in), c.out);
    EXPECT_FALSE(platform::IsValidUtf8(c.in));
  }
}

// Runs of ASCII are passed over a word at a time: a sequence is judged
// wherever it stands against the words, at the start, across a word's end
// and in the tail that fills no word.
TEST(Utf, SequencesAreJudgedAtEveryPlaceInLongAsciiText) {
  struct Case { std::string sequence; bool valid; };
  const Case cases[] = {
      {"\xFF", false}, {"\xC3\xA9", true}, {"\xE6\x97\xA5", true}, {"\xF0\x9F\x98\x80", true},
      {"\xC0\xAF", false}, {"\xE6\x97", false}, {"\x80", false},
  };
  for (const auto& c : cases)
    for (size_t at = 0; at <= 24; ++at) {
      std::string text(24, 'x');
      text.insert(at, c.sequence);
      EXPECT_EQ(platform::IsValidUtf8(text), c.valid) << at;
      // A sequence of several bytes cut short by the end of the text is
      // ill-formed; a one-byte case cut leaves plain ASCII.
      const std::string cut = std::string(at, 'y') + c.sequence.substr(0, c.sequence.size() - 1);
      EXPECT_EQ(platform::IsValidUtf8(cut), c.sequence.size() == 1) << at;
    }
  EXPECT_TRUE(platform::IsValidUtf8(std::string(1000, 'a')));
  EXPECT_TRUE(platform::IsValidUtf8(""));
}

TEST(Utf, LoneSurrogateIsWrittenAsReplacementCharacter) {
  EXPECT_EQ(platform::Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
}

}  // namespace
