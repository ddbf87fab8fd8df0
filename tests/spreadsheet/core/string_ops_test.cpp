#include "spreadsheet/core/string_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using SC = StringComparison;

using testing_support::CurrentLocale;

TEST(StringOps, SubstringClampsAndNeverRaises) {
  struct Case {
    int32_t start, count;
    std::u16string expected;
  };
  const Case cases[] = {
      {-2, 2, u"ab"}, {5, 1, u""}, {1, 99, u"bc"}, {0, -1, u""}, {3, 1, u""}, {1, 1, u"b"}, {INT32_MIN, INT32_MAX, u"abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Substring0(u"abc", c.start, c.count), c.expected) << c.start << "," << c.count;
  EXPECT_EQ(Substring0(u"abc", -1), u"abc");
  EXPECT_EQ(Substring0(u"abc", 2), u"c");
  EXPECT_EQ(Substring0(u"abc", 3), u"");
}

TEST(StringOps, RemoveInsertReplacePad) {
  UString s = u"abcdef";
  String_Remove(s, 2, 2);
  EXPECT_EQ(s, u"abef");
  String_Remove(s, 3, 99);
  EXPECT_EQ(s, u"abe");
  String_Remove(s, 3, 1);
  String_Remove(s, -1, 1);
  String_Remove(s, 0, 0);
  EXPECT_EQ(s, u"abe");

  String_Insert(s, -5, u"<");
  String_Insert(s, 99, u">");
  String_Insert(s, 2, u"-");
  EXPECT_EQ(s, u"<a-be>");

  EXPECT_EQ(String_Replace(u"aaa", u"aa", u"b"), u"ba");  // left to right, no overlap
  EXPECT_EQ(String_Replace(u"xAx", u"a", u"b"), u"xAx");  // case-sensitive
  EXPECT_THROW(String_Replace(u"abc", u"", u"x"), EArgumentOutOfRangeException);

  EXPECT_EQ(PadLeft(u"7", 3, u'0'), u"007");
  EXPECT_EQ(PadLeft(u"1234", 3, u'0'), u"1234");
  EXPECT_EQ(IntToString(-42), u"-42");
  EXPECT_EQ(IntToString(INT32_MIN), u"-2147483648");
  EXPECT_TRUE(String_IsNullOrEmpty(u""));
}

TEST(StringOps, IndexOfForms) {
  EXPECT_EQ(IndexOf0(u"abc", u"", 7, SC::Ordinal), 7);
  EXPECT_EQ(IndexOf0(u"abc", u"", SC::Ordinal), 0);
  EXPECT_EQ(IndexOf0(u"abc", u"c", -1, SC::Ordinal), -1);
  EXPECT_EQ(IndexOf0(u"abc", u"bc", 2, SC::Ordinal), -1);
  EXPECT_EQ(IndexOf0(u"abcabc", u"bc", 2, SC::Ordinal), 4);
  EXPECT_EQ(IndexOf0(u"abcd", u"cd", 0, 3, SC::Ordinal), 2);  // a match may run past the window
  EXPECT_EQ(IndexOf0(u"abcd", u"cd", 0, 2, SC::Ordinal), -1);
  EXPECT_EQ(IndexOf0Invariant(u"abc", u"c"), 2);

  EXPECT_EQ(IndexOf0(u"ABC", u"b", SC::OrdinalIgnoreCase), 1);
  EXPECT_EQ(IndexOf0(u"ABC", u"b", SC::InvariantCultureIgnoreCase), 1);
  EXPECT_EQ(IndexOf0(u"ABC", u"b", SC::Ordinal), -1);
  EXPECT_EQ(IndexOf0(u"ABC", u"b", SC::InvariantCulture), -1);
  // Upper-casing must not move positions ("ß" stays one unit).
  EXPECT_EQ(IndexOf0(u"stra\u00DFe X", u"x", SC::OrdinalIgnoreCase), 7);
  EXPECT_EQ(IndexOf0(u"stra\u00DFe X", u"x", SC::CurrentCultureIgnoreCase), 7);
}

TEST(StringOps, LastIndexOfForms) {
  EXPECT_EQ(LastIndexOf0(u"abab", u"ab", SC::Ordinal), 2);
  EXPECT_EQ(LastIndexOf0(u"abab", u"", SC::Ordinal), 3);
  EXPECT_EQ(LastIndexOf0(u"abab", u"ab", 2, SC::Ordinal), 0);
  EXPECT_EQ(LastIndexOf0(u"abab", u"ab", 3, 2, SC::Ordinal), 2);
  EXPECT_EQ(LastIndexOf0(u"abab", u"ab", 3, 1, SC::Ordinal), -1);  // window [3, 3]
  // A start past the end keeps the window of Count positions below it.
  EXPECT_EQ(LastIndexOf0(u"abab", u"ab", 99, SC::Ordinal), -1);
  EXPECT_EQ(LastIndexOf0(u"abab", u"ab", 4, 5, SC::Ordinal), 2);
  EXPECT_EQ(LastIndexOf0(u"abab", u"ab", -1, SC::Ordinal), -1);
  EXPECT_EQ(LastIndexOf0(u"ABAB", u"ab", SC::OrdinalIgnoreCase), 2);
  EXPECT_EQ(LastIndexOf0(u"", u"a", SC::Ordinal), -1);
}

TEST(StringOps, IndexOfAny) {
  EXPECT_EQ(IndexOfAny0(u"hello, world", u",;"), 5);
  EXPECT_EQ(IndexOfAny0(u"hello", u"xyz"), -1);
  EXPECT_EQ(IndexOfAny0(u"a,b,c", u",", 2), 3);
  EXPECT_EQ(IndexOfAny0(u"a,b,c", u",", 5), -1);
  EXPECT_THROW(IndexOfAny0(u"a,b", u",", -1), EArgumentOutOfRangeException);
  // Characters with equal low bytes are still told apart.
  EXPECT_EQ(IndexOfAny0(u"\u0141A", u"\u0041"), 1);

  EXPECT_EQ(LastIndexOfAny0(u"abc", u"a", 1, 5), -1);  // the window would start before 0
  EXPECT_EQ(LastIndexOfAny0(u"abca", u"a", -1, -1), 3);
  EXPECT_EQ(LastIndexOfAny0(u"abca", u"a", 2, 3), 0);
  EXPECT_EQ(LastIndexOfAny0(u"abca", u"a", 2, 2), -1);
  EXPECT_EQ(LastIndexOfAny0(u"abc", u"a", 10, 11), 0);  // positions past the end hold nothing
}

TEST(StringOps, StartsAndEnds) {
  EXPECT_TRUE(StartsWith(u"Sheet1", u"Sheet"));
  EXPECT_FALSE(StartsWith(u"Sheet1", u"sheet"));
  EXPECT_TRUE(StartsWith(u"Sheet1", u"sheet", SC::OrdinalIgnoreCase));
  EXPECT_TRUE(StartsWith(u"Sheet1", u"sheet", SC::CurrentCultureIgnoreCase));
  EXPECT_FALSE(StartsWith(u"Sheet1", u"sheet", SC::InvariantCulture));
  EXPECT_FALSE(StartsWith(u"Sh", u"Sheet", SC::OrdinalIgnoreCase));
  EXPECT_TRUE(EndsWith(u"Book.XLSX", u".xlsx", SC::InvariantCultureIgnoreCase));
  EXPECT_FALSE(EndsWith(u"Book.XLSX", u".xlsx"));
  EXPECT_TRUE(EndsWith(u"abc", u""));
}

TEST(StringOps, CompareAndEquals) {
  EXPECT_FALSE(String_Equals(u"a", u"A", SC::InvariantCulture));
  EXPECT_TRUE(String_Equals(u"a", u"A", SC::InvariantCultureIgnoreCase));
  EXPECT_TRUE(String_Equals(u"\u00C9T\u00C9", u"\u00E9t\u00E9", SC::OrdinalIgnoreCase));
  EXPECT_FALSE(String_Equals(u"e", u"\u00E9", SC::OrdinalIgnoreCase));
  // Characters outside ASCII that fold into it, beside plain ASCII texts.
  EXPECT_TRUE(String_Equals(u"Grp05 NORTH", u"grp05 north", SC::InvariantCultureIgnoreCase));
  EXPECT_FALSE(String_Equals(u"Grp05", u"Grp06", SC::InvariantCultureIgnoreCase));
  EXPECT_FALSE(String_Equals(u"@[`{", u"`{@[", SC::InvariantCultureIgnoreCase));  // around A-Z and a-z
  EXPECT_TRUE(String_Equals(u"\u212Aelvin", u"kELVIN", SC::InvariantCultureIgnoreCase));  // the Kelvin sign
  EXPECT_TRUE(String_Equals(u"mas\u017F", u"MASS", SC::OrdinalIgnoreCase));  // long s
  EXPECT_FALSE(String_Equals(u"stra\u00DFe", u"strasse", SC::InvariantCultureIgnoreCase));
  EXPECT_FALSE(String_Equals(u"a", u"a", static_cast<SC>(9)));
  EXPECT_EQ(String_Compare(u"a", u"b", static_cast<SC>(9)), 0);

  EXPECT_LT(String_Compare(u"B", u"a", SC::Ordinal), 0);  // code units
  EXPECT_LT(String_Compare(u"a", u"ab", SC::Ordinal), 0);
  EXPECT_EQ(String_Compare(u"abc", 1, u"xbcx", 1, 2, SC::Ordinal), 0);

  // The process locale never takes part in the ignore-case rules: dotted
  // and dotless i stay what simple case folding makes them.
  EXPECT_TRUE(String_Equals(u"FILE", u"file", SC::OrdinalIgnoreCase));
  EXPECT_FALSE(String_Equals(u"\u0131", u"i", SC::OrdinalIgnoreCase));
}

TEST(StringOps, CurrentCultureComparisonsFollowTheCurrentLocale) {
  {
    CurrentLocale en(u"en-US");
    EXPECT_LT(String_Compare(u"a", u"B", SC::CurrentCulture), 0);  // linguistic order
    EXPECT_GT(String_Compare(u"B", u"a", SC::CurrentCulture), 0);
    EXPECT_EQ(String_Compare(u"abc", u"ABC", SC::CurrentCultureIgnoreCase), 0);
    EXPECT_NE(String_Compare(u"abc", u"ABC", SC::CurrentCulture), 0);
    EXPECT_NE(String_Compare(u"resume", u"r\u00E9sum\u00E9", SC::CurrentCultureIgnoreCase), 0);
  }
  {
    // Swedish sorts "ä" after "z"; English does not.
    CurrentLocale sv(u"sv-SE");
    EXPECT_GT(String_Compare(u"\u00E4", u"z", SC::CurrentCulture), 0);
  }
  {
    CurrentLocale en(u"en-US");
    EXPECT_LT(String_Compare(u"\u00E4", u"z", SC::CurrentCulture), 0);
  }
}

// CurrentCultureIgnoreCase follows the current culture's case rules; the
// invariant and ordinal rules stay on simple case folding.
TEST(StringOps, CurrentCultureIgnoreCaseFollowsTurkishCase) {
  CurrentLocale tr(u"tr-TR");
  // "i" is the lower case of "İ", and "ı" of "I".
  EXPECT_EQ(IndexOf0(u"D\u0130YARBAKIR", u"i", SC::CurrentCultureIgnoreCase), 1);
  EXPECT_EQ(IndexOf0(u"D\u0130YARBAKIR", u"\u0131", SC::CurrentCultureIgnoreCase), 8);
  EXPECT_EQ(LastIndexOf0(u"kiLIM", u"I", SC::CurrentCultureIgnoreCase), 3);
  EXPECT_EQ(IndexOf0(u"D\u0130YARBAKIR", u"i", SC::OrdinalIgnoreCase), 8);  // invariant: "i" is "I"
  EXPECT_TRUE(StartsWith(u"istanbul", u"\u0130ST", SC::CurrentCultureIgnoreCase));
  EXPECT_FALSE(StartsWith(u"istanbul", u"IST", SC::CurrentCultureIgnoreCase));
  EXPECT_TRUE(StartsWith(u"istanbul", u"IST", SC::InvariantCultureIgnoreCase));
  EXPECT_TRUE(EndsWith(u"KIRMIZI", u"\u0131z\u0131", SC::CurrentCultureIgnoreCase));
  EXPECT_TRUE(String_Equals(u"\u0131", u"I", SC::CurrentCultureIgnoreCase));
  EXPECT_FALSE(String_Equals(u"i", u"I", SC::CurrentCultureIgnoreCase));
  EXPECT_TRUE(String_Equals(u"i", u"I", SC::OrdinalIgnoreCase));
  // Positions still count in the source where a mapping would lengthen it.
  EXPECT_EQ(IndexOf0(u"stra\u00DFe X", u"x", SC::CurrentCultureIgnoreCase), 7);
}

// The invariant ignore-case forms order by the invariant locale's collation;
// they are 0 only for strings equal under simple case folding.
TEST(StringOps, InvariantIgnoreCaseOrderFollowsCollation) {
  EXPECT_LT(String_Compare(u"apple", u"\u00C9nfasis", SC::InvariantCultureIgnoreCase), 0);
  EXPECT_LT(String_Compare(u"\u00C9nfasis", u"Fecha", SC::OrdinalIgnoreCase), 0);
  EXPECT_GT(String_Compare(u"Fecha", u"\u00E9nfasis", SC::InvariantCultureIgnoreCase), 0);
  EXPECT_EQ(String_Compare(u"\u00C9NFASIS", u"\u00E9nfasis", SC::InvariantCultureIgnoreCase), 0);
  // Collation ignores U+0001; the folded strings still tell them apart.
  EXPECT_NE(String_Compare(u"ab", u"a\u0001b", SC::InvariantCultureIgnoreCase), 0);
  EXPECT_EQ(String_Compare(u"ab", u"a\u0001b", SC::InvariantCultureIgnoreCase),
            -String_Compare(u"a\u0001b", u"ab", SC::InvariantCultureIgnoreCase));
}

TEST(StringOps, CaseConversion) {
  EXPECT_EQ(String_ToUpperInvariant(u"stra\u00DFe"), u"STRA\u00DFE");  // simple mapping: same length
  EXPECT_EQ(String_ToLowerInvariant(u"\u00C9T\u00C9 I"), u"\u00E9t\u00E9 i");
  EXPECT_EQ(ToUpper(u"abc", CultureInfo::InvariantCulture), u"ABC");
  {
    CurrentLocale tr(u"tr-TR");
    EXPECT_EQ(String_ToUpper(u"i", CultureInfo::CurrentCulture), u"\u0130");
    EXPECT_EQ(String_ToLower(u"I", CultureInfo::CurrentCulture), u"\u0131");
    EXPECT_EQ(String_ToUpper(u"i", CultureInfo::InvariantCulture), u"I");
    EXPECT_EQ(Char_ToUpper(u'i', CultureInfo::CurrentCulture), u'I');  // the culture does not count
  }
  EXPECT_EQ(Char_ToLowerInvariant(u'\u0130'), u'i');
  EXPECT_EQ(Char_ToUpperInvariant(u'\u00FF'), u'\u0178');
}

TEST(StringOps, CharacterCategories) {
  EXPECT_TRUE(Char_IsDigit(u'7'));
  EXPECT_TRUE(Char_IsDigit(u'\u0663'));  // Arabic-Indic three
  EXPECT_FALSE(Char_IsDigit(u'\u00B2'));  // superscript two is no decimal digit
  EXPECT_TRUE(Char_IsLetter(u'\u00E9'));
  EXPECT_TRUE(Char_IsLetter(u'\u65E5'));
  EXPECT_FALSE(Char_IsLetter(u'1'));
  EXPECT_TRUE(Char_IsLetterOrDigit(u'x'));
  EXPECT_FALSE(Char_IsLetterOrDigit(u'_'));
  for (char16_t c : {u' ', u'\t', u'\n', u'\u00A0', u'\u3000', u'\u2028'}) EXPECT_TRUE(Char_IsWhitespace(c)) << int(c);
  EXPECT_FALSE(Char_IsWhitespace(u'\u200B'));
  EXPECT_FALSE(Char_IsLetter(u'\xD83D'));  // a lone surrogate is no letter
}

TEST(StringOps, Surrogates) {
  const std::u16string s = u"a\U0001F600b";
  EXPECT_FALSE(Char_IsSurrogatePair0(s, 0));
  EXPECT_TRUE(Char_IsSurrogatePair0(s, 1));
  EXPECT_FALSE(Char_IsSurrogatePair0(s, 3));
  EXPECT_THROW(Char_IsSurrogatePair0(s, 4), ERangeError);
  EXPECT_THROW(Char_IsSurrogatePair0(s, -1), ERangeError);
  EXPECT_FALSE(CharUtils::IsSurrogatePair(s, 4));
  EXPECT_TRUE(CharUtils::IsSurrogatePair(s, 1));
  EXPECT_TRUE(CharUtils::PreviousIsSurrogatePair(s, 2, 0));
  EXPECT_FALSE(CharUtils::PreviousIsSurrogatePair(s, 2, 2));
  EXPECT_FALSE(CharUtils::PreviousIsSurrogatePair(u"", 0, 0));

  EXPECT_EQ(Char_ConvertToUtf32(s, 1), 0x1F600);
  EXPECT_EQ(Char_ConvertToUtf32(s, 0), u'a');
  EXPECT_THROW(Char_ConvertToUtf32(s, 2), ERangeError);  // the low half alone
  EXPECT_THROW(Char_ConvertToUtf32(u"\xD83D", 0), ERangeError);
  EXPECT_THROW(Char_ConvertToUtf32(s, 4), ERangeError);

  EXPECT_EQ(CharUtils::ConvertFromUtf32(0x1F600), u"\xD83D\xDE00");
  EXPECT_EQ(CharUtils::ConvertFromUtf32(0xD800), u"?");
  EXPECT_EQ(CharUtils::ConvertFromUtf32(0x110000), u"?");
  EXPECT_EQ(CharUtils::ConvertFromUtf32(-1), u"?");
  EXPECT_EQ(CharUtils::ConvertFromUtf32(0x41), u"A");
  EXPECT_EQ(Char_ConvertFromUtf32(0x1F600), u"\U0001F600");
  EXPECT_THROW(Char_ConvertFromUtf32(0xDC00), EArgumentOutOfRangeException);
}

TEST(StringOps, Windows1252Table) {
  EXPECT_EQ(CharUtils::GetUniFromWin1252(0x80), u'\u20AC');
  EXPECT_EQ(CharUtils::GetUniFromWin1252(0x81), u'\u0081');
  EXPECT_EQ(CharUtils::GetUniFromWin1252(0xA0), u'\u00A0');
  EXPECT_EQ(CharUtils::GetUniFromWin1252(0x41), u'A');
  // The whole table against the published mapping (as Python's cp1252
  // codec gives it), the five undefined bytes mapping to themselves.
  const char16_t expected[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (int b = 0x80; b <= 0x9F; ++b) EXPECT_EQ(CharUtils::GetUniFromWin1252(static_cast<uint8_t>(b)), expected[b - 0x80]);
}

TEST(StringOps, StrSplit) {
  using V = std::vector<UString>;
  EXPECT_EQ(StrSplit(u"a,,b", u","), (V{u"a", u"", u"b"}));
  EXPECT_EQ(StrSplit(u"a,,b", u",", true), (V{u"a", u"b"}));
  EXPECT_EQ(StrSplit(u"a,b,", u",", true), (V{u"a", u"b"}));
  EXPECT_EQ(StrSplit(u"a,b,", u","), (V{u"a", u"b", u""}));
  EXPECT_EQ(StrSplit(u",,", u",", true), (V{u""}));
  EXPECT_EQ(StrSplit(u",,", u","), (V{u"", u"", u""}));
  EXPECT_EQ(StrSplit(u"", u","), (V{u""}));
  EXPECT_EQ(StrSplit(u"x  y", u""), (V{u"x", u"", u"y"}));
  EXPECT_EQ(StrSplit(u"x\u3000y", u""), (V{u"x", u"y"}));
  EXPECT_EQ(StrSplit(u"a;b,c", u",;"), (V{u"a", u"b", u"c"}));
}

TEST(StringOps, SwitchKeys) {
  EXPECT_EQ(SwitchString(u"ab"), 0x6162u);
  EXPECT_EQ(SwitchString(u""), 0u);
  EXPECT_EQ(SwitchString(u"cm"), 0x636Du);
  EXPECT_EQ(SwitchString(u"abcd"), 0x61626364u);
  // Eight characters: the shift of the first is 56 mod 32 = 24.
  EXPECT_EQ(SwitchString(u"abcdefgh"), 0x61626364u + 0x65666768u);
  EXPECT_EQ(SwitchString(u"abcdefghij"), SwitchString(u"abcdefgh"));
  EXPECT_EQ(SwitchString(u"\u0161"), 0x61u);  // low bytes only
  EXPECT_EQ(SwitchChar(u"x"), u'x');
  EXPECT_EQ(SwitchChar(u"xy"), -1);
  EXPECT_EQ(SwitchChar(u""), -1);
}

TEST(StringOps, CutStringAtMaxLen) {
  const std::u16string letters(9000, u'a');
  EXPECT_EQ(CharUtils::CutStringAtMaxLen(letters, 0, 9000, 8192), 8192);
  EXPECT_EQ(CharUtils::CutStringAtMaxLen(letters, 8192, 9000, 8192), 808);

  std::u16string pair = letters;
  pair[8191] = 0xD83D;
  pair[8192] = 0xDE00;
  EXPECT_EQ(CharUtils::CutStringAtMaxLen(pair, 0, 9000, 8192), 8191);

  std::u16string blank = letters;
  blank[8000] = u' ';
  EXPECT_EQ(CharUtils::CutStringAtMaxLen(blank, 0, 9000, 8192), 8001);
  blank[8000] = u'a';
  blank[7000] = u' ';  // more than 500 back: not used
  EXPECT_EQ(CharUtils::CutStringAtMaxLen(blank, 0, 9000, 8192), 8192);

  // Cutting a whole text in a loop always advances and ends.
  std::u16string mixed;
  for (int i = 0; i < 300; ++i) mixed += u"ab\U0001F600 ";
  int32_t start = 0, pieces = 0;
  while (start < static_cast<int32_t>(mixed.size())) {
    const int32_t n = CharUtils::CutStringAtMaxLen(mixed, start, static_cast<int32_t>(mixed.size()), 7);
    ASSERT_GT(n, 0);
    ASSERT_FALSE(CharUtils::PreviousIsSurrogatePair(mixed, start + n, 0));  // no pair split
    start += n;
    ++pieces;
  }
  EXPECT_GT(pieces, 100);
  EXPECT_THROW(CharUtils::CutStringAtMaxLen(mixed, 0, 100, 1), EArgumentOutOfRangeException);

  int32_t len = 8192;
  CharUtils::SameOrLess(pair, 0, len);
  EXPECT_EQ(len, 8191);
  len = 8191;
  CharUtils::SameOrLess(pair, 0, len);
  EXPECT_EQ(len, 8191);
}

TEST(StringComparers, OrdinalComparers) {
  const auto& cs = *TZozStringComparer::Ordinal();
  const auto& ci = *TZozIStringComparer::Ordinal();
  EXPECT_TRUE(cs.CaseSensitive);
  EXPECT_FALSE(ci.CaseSensitive);
  EXPECT_EQ(StringComparer::InvariantCulture().get(), &cs);
  EXPECT_EQ(StringComparer::OrdinalIgnoreCase().get(), &ci);
  EXPECT_EQ(StringComparer::InvariantCultureIgnoreCase().get(), &ci);

  // Code units compare as bytes, low byte first: U+0102 (02 01) after U+0201 (01 02).
  EXPECT_GT(cs.Compare(u"\u0102", u"\u0201"), 0);
  EXPECT_LT(cs.Compare(u"\u0201", u"\u0102"), 0);
  EXPECT_EQ(cs.Compare(u"a", u"A"), 0x61 - 0x41);
  EXPECT_EQ(cs.Compare(u"ab", u"a"), 1);
  EXPECT_EQ(ci.Compare(u"ABC", u"abc"), 0);

  EXPECT_TRUE(ci.Equals(u"Sheet", u"SHEET"));
  EXPECT_FALSE(cs.Equals(u"Sheet", u"SHEET"));
  EXPECT_EQ(cs.GetHashCode(u"ab"), static_cast<int32_t>(0x165860CAu));
  EXPECT_EQ(ci.GetHashCode(u"AB"), cs.GetHashCode(u"ab"));
}

} }  // namespace
}  // namespace dedodiv
