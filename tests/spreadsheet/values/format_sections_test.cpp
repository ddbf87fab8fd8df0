#include "spreadsheet/values/format_sections.h"

#include <gtest/gtest.h>

#include "platform/utf.h"
#include "spreadsheet/core/format_settings.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

const TFormatSettingsRecord& Inv() { return TDedoDivFormatSettings::Invariant().Get_Format(); }

TEST(FormatSectionsTest, SplitKeepsQuotesEscapesAndBracketsTogether) {
  const struct {
    const char16_t* Format;
    int32_t Count;
    const char* S0;
    const char* S1;
  } cases[] = {
      {u"", 0, "", ""},
      {u"0", 1, "0", ""},
      {u"0;", 2, "0", ""},
      {u";;", 3, "", ""},
      {u"\"a;b\"0;x", 2, "\"a;b\"0", "x"},
      {u"\\;0;x", 2, "\\;0", "x"},
      {u"_;0;x", 2, "_;0", "x"},
      {u"[$;x]0;x", 2, "[$;x]0", "x"},
      {u"0;1;2;3;4;5", 4, "0", "1"},
      {u"\"unclosed;0", 1, "\"unclosed;0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Format));
    const TFormatSections s(Inv(), c.Format);
    EXPECT_EQ(s.SectionCount(), c.Count);
    EXPECT_EQ(U8(s.Section(0).Value), c.S0);
    EXPECT_EQ(U8(s.Section(1).Value), c.S1);
  }
  const TFormatSections four(Inv(), u"0;1;2;3;4");
  EXPECT_EQ(U8(four.Section(3).Value), "3");
  EXPECT_FALSE(four.SectionExists(3));
  EXPECT_TRUE(four.ConvertRichToString());
}

TEST(FormatSectionsTest, TextSectionMovesLast) {
  const TFormatSections at(Inv(), u"@;0");
  EXPECT_EQ(at.SectionCount(), 4);
  EXPECT_TRUE(at.SectionExists(3));
  EXPECT_FALSE(at.SectionExists(0));
  EXPECT_FALSE(at.SectionExists(1));
  EXPECT_FALSE(at.ConvertRichToString());
  bool matches = false, suppress = false, general = false;
  for (double v : {-5.0, 0.0, 5.0}) {
    at.GetSection(v, matches, suppress, general);
    EXPECT_TRUE(matches);
    EXPECT_TRUE(general) << v;
  }
  const TFormatSections named(Inv(), u"0;\"Name: \"@");
  EXPECT_TRUE(named.ConvertRichToString());
  EXPECT_TRUE(named.SectionExists(0));
  EXPECT_FALSE(named.SectionExists(1));
}

TEST(FormatSectionsTest, ConditionsAndDefaultRulesPickSectionAndSign) {
  const struct {
    const char16_t* Format;
    double Value;
    bool Matches;
    const char* Section;
    bool Suppress;
  } cases[] = {
      {u"0;(0)", -5, true, "(0)", true},
      {u"0;(0)", 0, true, "0", false},
      {u"0;(0);\"z\"", 0, true, "\"z\"", false},
      {u"0.00;;", 0, true, "", false},
      {u"0.00;;", -1, true, "", true},
      {u"[>100]0;0", -5, true, "0", false},
      {u"[>100]0;0", 150, true, "[>100]0", false},
      {u"[>=0]a;b", -5, true, "b", true},
      {u"[<0]a;b", -5, true, "[<0]a", true},
      {u"[<10]a;b", -5, true, "[<10]a", false},
      {u"[<=-1]a;b", -5, true, "[<=-1]a", true},
      {u"[<>0]a;b", 0, true, "b", true},
      {u"[=1]a;[=2]b;c", 3, true, "c", false},
      {u"[=1]a;[=2]b", 3, false, "", false},
      {u"[>1]a", 0, false, "", false},
      {u"[Red][>1E3]a;b", 1500, true, "[Red][>1E3]a", false},
      {u"[>1,000]a;b", 5, true, "b", false},
      {u"[>abc]a;b", 5, true, "[>abc]a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Format) + " with " + std::to_string(c.Value));
    const TFormatSections s(Inv(), c.Format);
    bool matches = false, suppress = false, general = false;
    const UString section = s.GetSection(c.Value, matches, suppress, general);
    EXPECT_EQ(matches, c.Matches);
    EXPECT_EQ(U8(section), c.Section);
    if (matches) {
      EXPECT_EQ(suppress, c.Suppress);
    }
  }
}

TEST(FormatSectionsTest, ConditionNumbersUseTheBaseCulture) {
  TFormatSettingsRecord comma = Inv();
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u'.';
  const TFormatSections s(comma, u"[>1,5]a;b");
  bool matches = false, suppress = false, general = false;
  EXPECT_EQ(U8(s.GetSection(2, matches, suppress, general)), "[>1,5]a");
  EXPECT_EQ(U8(s.GetSection(1, matches, suppress, general)), "b");
}

} }  // namespace
}  // namespace dedodiv
