// The shared helpers: unquoting, array comparisons, the divisor-signed
// modulus, subnormals, hyperlink joining and the typed reads.

#include "spreadsheet/values/zoz_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace ZozUtils;

TEST(ZozUtilsText, UnQuote) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"'It''s'", u"It's"},
      {u"'ab'cd", u"abcd"},
      {u"x'y'", u"x'y'"},
      {u"'", u"'"},
      {u"''", u""},
      {u"", u""},
      {u"'abc'", u"abc"},
      // A quote that never closes keeps the text whole.
      {u"'abc", u"'abc"},
      {u"'ab''", u"'ab''"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnQuote(c.text, u'\''), c.expected);
}

TEST(ZozUtilsArrays, CompareMemAndCompareArray) {
  const std::vector<uint8_t> a12 = {1, 2}, a120 = {1, 2, 0}, a2 = {2}, a15 = {1, 5}, none;
  EXPECT_EQ(CompareArray(a12, a120), -1);
  EXPECT_EQ(CompareArray(a2, a15), -1);
  EXPECT_EQ(CompareArray(a15, a2), 1);
  EXPECT_EQ(CompareArray(none, none), 0);
  EXPECT_EQ(CompareArray(none, a2), -1);
  EXPECT_EQ(CompareArray(a15, a12), 1);
  EXPECT_TRUE(CompareMem(none, none));
  EXPECT_FALSE(CompareMem(a12, a120));

  EXPECT_TRUE(CompareMem(a120, 0, a12, 0, 2));
  EXPECT_TRUE(CompareMem(a15, 0, a120, 0, 1));
  EXPECT_FALSE(CompareMem(a12, 1, a120, 0, 2));  // a is too short
  EXPECT_THROW((void)CompareMem(a12, -1, a120, 0, 1), ERangeError);

  const std::vector<UString> s1 = {u"a", u"b"}, s2 = {u"a", u"c"}, s3 = {u"a"};
  EXPECT_LT(CompareArray(s1, s2), 0);
  EXPECT_GT(CompareArray(s2, s1), 0);
  EXPECT_EQ(CompareArray(s1, s1), 0);
  EXPECT_EQ(CompareArray(s3, s1), -1);
}

TEST(ZozUtilsNumbers, MathModAndSubnormals) {
  struct Case {
    double a, b, expected;
  };
  for (const Case& c : {Case{-1, 3, 2}, Case{5, 3, 2}, Case{1, -3, -2}, Case{5.5, 2, 1.5}, Case{-7.5, 2, 0.5}})
    EXPECT_DOUBLE_EQ(MathMod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
  EXPECT_TRUE(IsSubnormal(5e-324));
  EXPECT_TRUE(IsSubnormal(-std::numeric_limits<double>::denorm_min()));
  EXPECT_FALSE(IsSubnormal(0));
  EXPECT_FALSE(IsSubnormal(1e-300));
  EXPECT_FALSE(IsSubnormal(std::numeric_limits<double>::min()));
}

TEST(ZozUtilsNumbers, RoundForCompareGivesTheNearestDecimal) {
  // Every hundredth comes back as the double nearest to it, so tints written
  // with two decimals compare equal to their rounded selves.
  for (int k = -100; k <= 100; ++k) EXPECT_EQ(RoundForCompare(k / 100.0 + 1e-12), k / 100.0) << k;
  EXPECT_EQ(RoundForCompare(0.123456785), 0.12345678);  // scales to exactly ...78.5: to even
  EXPECT_EQ(RoundForCompare(1e300), 1e300);
  EXPECT_TRUE(std::isnan(RoundForCompare(std::nan(""))));
}

TEST(ZozUtilsLinks, AbsoluteAndRootLinks) {
  EXPECT_TRUE(IsAbsoluteUri(u"x://h"));
  EXPECT_TRUE(IsAbsoluteUri(u"mailto:x"));
  EXPECT_FALSE(IsAbsoluteUri(u"://h"));
  EXPECT_FALSE(IsAbsoluteUri(u"a/b"));
  EXPECT_EQ(SchemeDelimiterPos(u"x://h"), 4);
  EXPECT_EQ(SchemeDelimiterPos(u"h/x"), -1);
  EXPECT_TRUE(IsRootUri(u"C:\\dir"));
  EXPECT_TRUE(IsRootUri(u"x://h"));
  EXPECT_TRUE(IsRootUri(u"a:b"));
  EXPECT_FALSE(IsRootUri(u"dir/a:b"));
  EXPECT_FALSE(IsRootUri(u":x"));
  EXPECT_FALSE(IsRootUri(u""));
  EXPECT_EQ(GetLinkRoot(u"x://h/dir/p"), u"x://h");
  EXPECT_EQ(GetLinkRoot(u"/abs"), u"/abs");
}

TEST(ZozUtilsLinks, JoinHyperlinks) {
  struct Case {
    const char16_t* base;
    const char16_t* link;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"x://h/dir/page.htm", u"img.png", u"x://h/dir/img.png"},
      {u"x://h", u"y", u"x://h/y"},
      {u"x://h/dir/p", u"/root.htm", u"x://h/root.htm"},
      {u"C:\\docs\\f.xlsx", u"o.xlsx", u"C:\\docs\\o.xlsx"},
      {u"C:\\docs\\f.xlsx", u"C:\\x.xlsx", u"C:\\x.xlsx"},
      {u"x://h/dir/p", u"", u""},
      {u"", u"rel.htm", u"rel.htm"},
      {u"/f.xlsx", u"o.xlsx", u"/f.xlsx/o.xlsx"},
      {u"docs\\f.xlsx", u"\\o.xlsx", u"docs\\o.xlsx"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinHyperlinks(c.base, c.link), c.expected);
}

TEST(ZozUtilsTypedReads, OneFamilyOverTheThreeValueTypes) {
  double d = -1;
  UString s = u"old";
  bool b = true;
  TZozFormulaErrorValue e = TZozFormulaErrorValue::ErrNull;

  EXPECT_TRUE(IsValType(TCellValue(2.5), d));
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(IsValType(TCellValue::CreateDateTime(2.5), d));
  EXPECT_EQ(d, 0);
  EXPECT_TRUE(IsType(TCellValue(u"t"), s));
  EXPECT_EQ(s, u"t");
  EXPECT_FALSE(IsType(TCellValue(1.0), s));
  EXPECT_EQ(s, u"");
  EXPECT_FALSE(IsValType(TCellValue(1.0), b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(IsValType(TCellValue(1.0), e));
  EXPECT_EQ(e, TZozFormulaErrorValue::ErrNA);
  EXPECT_TRUE(IsValType(TCellValue(TZozFormulaErrorValue::ErrRef), e));
  EXPECT_EQ(e, TZozFormulaErrorValue::ErrRef);

  TFormulaValue oneByOne = TFormulaValue::Create(1, 1);
  oneByOne.SetItems(0, 0, 4.0);
  EXPECT_TRUE(IsValType(oneByOne, d));
  EXPECT_EQ(d, 4);
  EXPECT_TRUE(IsType(TFormulaValue(u"x"), s));
  EXPECT_FALSE(IsType(TFormulaValue::Create(2, 2), s));
  EXPECT_TRUE(IsValType(TFormulaValue(TZozFormulaErrorValue::ErrNum), e));
  EXPECT_EQ(e, TZozFormulaErrorValue::ErrNum);

  EXPECT_TRUE(IsValType(TSingleFormulaValue(true), b));
  EXPECT_TRUE(b);
  EXPECT_FALSE(IsValType(TSingleFormulaValue(u"1"), d));
  EXPECT_TRUE(IsType(TSingleFormulaValue(u"1"), s));
  EXPECT_FALSE(IsValType(TSingleFormulaValue(), e));
  EXPECT_EQ(e, TZozFormulaErrorValue::ErrNA);
}

} }  // namespace
}  // namespace dedodiv
