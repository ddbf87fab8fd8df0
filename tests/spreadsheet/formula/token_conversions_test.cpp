// Scalar argument access: conversions to booleans, numbers and integers,
// the argument pulls with their defaults, value comparison with and without
// wildcards, the values a cell may hold, rounding and cell checks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/core/excel_version_guard.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using T = TBaseParsedToken;
using E = TZozFormulaErrorValue;

TEST(ConversionsTest, ExtToBool) {
  struct Case {
    TFormulaValue v;
    bool ok;
    bool b;
  };
  const Case cases[] = {
      {TFormulaValue(u"true"), true, true},
      {TFormulaValue(u"False"), true, false},
      {TFormulaValue(u"TRUE "), false, false},
      {TFormulaValue::MissingArg(), true, false},
      {TFormulaValue(), false, false},
      {TFormulaValue(std::numeric_limits<double>::quiet_NaN()), true, true},
      {TFormulaValue(0.0), true, false},
      {TFormulaValue(-2.0), true, true},
      {TFormulaValue(true), true, true},
      {TFormulaValue(E::ErrDiv0), false, false},
  };
  for (const Case& c : cases) {
    bool b = !c.b;
    EXPECT_EQ(T::ExtToBool(c.v, b), c.ok) << c.v.ToString().size();
    EXPECT_EQ(b, c.b);
  }
}

TEST(ConversionsTest, Integers) {
  CurrentLocale locale(u"en-US");
  struct Case {
    double d;
    bool uintOk;
    int32_t uintValue;
    E uintErr;
    bool intOk;
    int32_t intValue;
    E intErr;
  };
  const Case cases[] = {
      {-0.5, false, 0, E::ErrValue, true, -1, E::ErrValue},
      {2147483648.0, false, 0, E::ErrNum, false, 0, E::ErrNum},
      {3.9999999999999996, true, 3, E::ErrValue, true, 3, E::ErrValue},
      {3.7, true, 3, E::ErrValue, true, 3, E::ErrValue},
      {-2147483648.5, false, 0, E::ErrValue, false, 0, E::ErrNum},
      {-1.5, false, 0, E::ErrValue, true, -2, E::ErrValue},
      {-3.0000000000000004, false, 0, E::ErrValue, true, -3, E::ErrValue},
      {2147483647.0, true, 2147483647, E::ErrValue, true, 2147483647, E::ErrValue},
      {-2147483648.0, false, 0, E::ErrValue, true, -2147483648, E::ErrValue},
  };
  for (const Case& c : cases) {
    int32_t i = 99;
    E err = E::ErrNull;
    EXPECT_EQ(T::GetUInt(TFormulaValue(c.d), i, err), c.uintOk) << c.d;
    if (c.uintOk) EXPECT_EQ(i, c.uintValue) << c.d;
    else EXPECT_EQ(err, c.uintErr) << c.d;
    EXPECT_EQ(T::GetInt(TFormulaValue(c.d), i, err), c.intOk) << c.d;
    if (c.intOk) EXPECT_EQ(i, c.intValue) << c.d;
    else EXPECT_EQ(err, c.intErr) << c.d;
  }
  // Other kinds: texts read as numbers (no dates), booleans, empty values.
  int32_t i = 0;
  E err = E::ErrNull;
  EXPECT_TRUE(T::GetInt(TFormulaValue(u"12.5"), i, err));
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(T::GetInt(TFormulaValue(u"1/2/2000"), i, err));
  EXPECT_EQ(err, E::ErrValue);
  EXPECT_FALSE(T::GetInt(TFormulaValue(u""), i, err));
  EXPECT_TRUE(T::GetUInt(TFormulaValue(true), i, err));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(T::GetUInt(TFormulaValue(), i, err));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(T::GetUInt(TFormulaValue(E::ErrRef), i, err));
  EXPECT_FALSE(T::GetInt(TFormulaValue(std::numeric_limits<double>::quiet_NaN()), i, err));
}

TEST(ConversionsTest, Long) {
  struct Case {
    double d;
    bool allowFraction;
    bool ok;
    int64_t value;
    E err;
  };
  const int64_t lo = -1000, hi = 1000;
  const Case cases[] = {
      {2.5, false, false, 0, E::ErrNum}, {2.5, true, true, 2, E::ErrValue},   {-2.5, true, true, -2, E::ErrValue},
      {1000, false, true, 1000, E::ErrValue}, {1000.5, true, false, 0, E::ErrNum}, {-1001, true, false, 0, E::ErrNum},
  };
  for (const Case& c : cases) {
    int64_t i = 99;
    E err = E::ErrNull;
    EXPECT_EQ(T::GetLong(TFormulaValue(c.d), lo, hi, c.allowFraction, i, err), c.ok) << c.d;
    if (c.ok) EXPECT_EQ(i, c.value) << c.d;
    else EXPECT_EQ(err, c.err) << c.d;
  }
  // The whole 64-bit range: values that do not convert are refused, not cast.
  int64_t i = 0;
  E err = E::ErrNull;
  EXPECT_FALSE(T::GetLong(TFormulaValue(9.3E18), INT64_MIN, INT64_MAX, true, i, err));
  EXPECT_EQ(err, E::ErrNum);
  EXPECT_FALSE(T::GetLong(TFormulaValue(-1E19), INT64_MIN, INT64_MAX, true, i, err));
  EXPECT_TRUE(T::GetLong(TFormulaValue(-9.2E18), INT64_MIN, INT64_MAX, true, i, err));
  EXPECT_EQ(i, -9200000000000000000LL);
}

TEST(ConversionsTest, Doubles) {
  CurrentLocale locale(u"en-US");
  double d = -1;
  EXPECT_TRUE(T::GetDouble(TFormulaValue(u"1/2/2000"), d, false));
  EXPECT_EQ(d, 36527.0);  // 2 January 2000
  EXPECT_TRUE(T::GetDouble(TFormulaValue(u"1/2/2000"), d, true));
  EXPECT_EQ(d, 36527.0 - 1462);
  EXPECT_TRUE(T::GetDouble(TFormulaValue(u" 1,234.5 "), d, false));
  EXPECT_EQ(d, 1234.5);
  EXPECT_FALSE(T::GetDouble(TFormulaValue(u""), d, false));
  EXPECT_FALSE(T::GetDouble(TFormulaValue(u"abc"), d, false));
  EXPECT_FALSE(T::GetDouble(TFormulaValue(E::ErrNA), d, false));
  EXPECT_TRUE(T::GetDouble(TFormulaValue(true), d, false));
  EXPECT_EQ(d, 1);
  EXPECT_TRUE(T::GetDouble(TFormulaValue(), d, false));
  EXPECT_EQ(d, 0);
  EXPECT_TRUE(T::ExtToDouble(TFormulaValue(false), d, false));
  EXPECT_EQ(d, 0);
  EXPECT_FALSE(T::GetDouble(TFormulaValue(Cell(nullptr, 1, 1)), d, false));
}

TEST(ConversionsTest, CompareValues) {
  CurrentLocale locale(u"en-US");
  struct Case {
    TFormulaValue a, b;
    int32_t result;
    E err;
  };
  const E ok = NoErrorValue;
  const Case cases[] = {
      {TFormulaValue(1.0), TFormulaValue(u"1"), -1, ok},
      {TFormulaValue(u"1"), TFormulaValue(1.0), 1, ok},
      {TFormulaValue(u"abc"), TFormulaValue(u"ABC"), 0, ok},
      {TFormulaValue(u"abc"), TFormulaValue(u"abd"), -1, ok},
      {TFormulaValue(true), TFormulaValue(2.0), 1, ok},
      {TFormulaValue(true), TFormulaValue(u"z"), 1, ok},
      {TFormulaValue(false), TFormulaValue(true), -1, ok},
      {TFormulaValue(u"z"), TFormulaValue(true), -1, ok},
      {TFormulaValue(1.0), TFormulaValue(1 + 1E-13), -1, ok},
      {TFormulaValue(1.0), TFormulaValue(1 + 1E-15), 0, ok},
      {TFormulaValue(0.0), TFormulaValue(1E-13), -1, ok},
      {TFormulaValue(0.1 + 0.2), TFormulaValue(0.3), 0, ok},
      {TFormulaValue(1.0), TFormulaValue(1 + 1E-11), -1, ok},
      {TFormulaValue(2.0), TFormulaValue(1.0), 1, ok},
      {TFormulaValue(), TFormulaValue(0.0), 0, ok},
      {TFormulaValue(), TFormulaValue(-1.0), 1, ok},
      {TFormulaValue(u""), TFormulaValue(), 0, ok},
      {TFormulaValue(), TFormulaValue(false), 0, ok},
      {TFormulaValue(), TFormulaValue(), 0, ok},
      {TFormulaValue(E::ErrDiv0), TFormulaValue(1.0), 0, E::ErrDiv0},
      {TFormulaValue(1.0), TFormulaValue(E::ErrRef), 0, E::ErrRef},
      {TFormulaValue(true), TFormulaValue::MissingArg(), 0, E::ErrNA},
      {TFormulaValue::MissingArg(), TFormulaValue(1.0), 0, E::ErrNA},
  };
  for (const Case& c : cases) {
    E err = E::ErrNull;
    EXPECT_EQ(T::CompareValues(c.a, c.b, err), c.result) << c.a.ToString().size() << " " << c.b.ToString().size();
    EXPECT_EQ(err, c.err);
  }
  // Errors ordered as values: before everything else, by code among themselves.
  E err = E::ErrNull;
  EXPECT_EQ(T::CompareValues(TFormulaValue(E::ErrDiv0), TFormulaValue(1.0), true, err), -1);
  EXPECT_EQ(T::CompareValues(TFormulaValue(1.0), TFormulaValue(E::ErrDiv0), true, err), 1);
  EXPECT_EQ(T::CompareValues(TFormulaValue(E::ErrDiv0), TFormulaValue(E::ErrNA), true, err), -1);
  EXPECT_EQ(T::CompareValues(TFormulaValue(E::ErrNA), TFormulaValue(E::ErrNA), true, err), 0);
  EXPECT_EQ(err, NoErrorValue);
}

TEST(ConversionsTest, CompareWithWildcards) {
  CurrentLocale locale(u"en-US");
  auto compare = [](const UString& text, const UString& pattern, bool wildcards) {
    E err = E::ErrNull;
    int32_t r = T::CompareWithWildcards(TFormulaValue(text), TFormulaValue(pattern), pattern,
                                        T::HasWildcards(pattern), wildcards, true, err);
    EXPECT_EQ(err, NoErrorValue);
    return r;
  };
  EXPECT_EQ(compare(u"ABC", u"a*", true), 0);
  EXPECT_EQ(compare(u"xbc", u"a*", true), -1);
  EXPECT_EQ(compare(u"ABC", u"abc", true), 0);  // no wildcard in the pattern: plain equality
  EXPECT_EQ(compare(u"abd", u"abc", true), -1);
  EXPECT_EQ(compare(u"ABC", u"a*", false), 1);  // without wildcard mode: an ordinary comparison
  EXPECT_EQ(compare(u"A*", u"a*", false), 0);
  // A value that is no text compares as usual.
  E err = E::ErrNull;
  EXPECT_EQ(T::CompareWithWildcards(TFormulaValue(5.0), TFormulaValue(u"5*"), u"5*", true, true, true, err), -1);
  EXPECT_FALSE(T::HasWildcards(u"abc"));
  EXPECT_TRUE(T::HasWildcards(u"a~"));
}

TEST(ConversionsTest, SameTypeAndAllowedValues) {
  EXPECT_FALSE(T::SameType(TFormulaValue(), TFormulaValue()));
  EXPECT_TRUE(T::SameType(TFormulaValue(1.0), TFormulaValue()));
  EXPECT_FALSE(T::SameType(TFormulaValue(u"a"), TFormulaValue()));
  EXPECT_TRUE(T::SameType(TFormulaValue(u"a"), TFormulaValue(u"b")));

  EXPECT_EQ(T::ConvertToAllowedObject(TFormulaValue::MissingArg(), false), TFormulaValue(0.0));
  EXPECT_EQ(T::ConvertToAllowedObject(TFormulaValue::CreateDateTime(36527.5), false), TFormulaValue(36527.5));
  EXPECT_TRUE(T::ConvertToAllowedParam(TFormulaValue::MissingArg(), true, false).IsMissingArg());
  EXPECT_TRUE(T::ConvertToAllowedParam(TFormulaValue::MissingArg(), false, false).IsEmpty());

  auto array = TFormulaValue::FormulaValueArrayCreate(1, 3);
  (*array)[0][0] = TSingleFormulaValue::MissingArg();
  (*array)[0][1] = TSingleFormulaValue::CreateDateTime(36527.0);
  (*array)[0][2] = TSingleFormulaValue(u"x");
  TFormulaValue converted = T::ConvertToAllowedObjectWithArrays(TFormulaValue(array), true, false);
  ASSERT_TRUE(converted.IsArray());
  EXPECT_TRUE(converted.GetItems(0, 0).IsMissingArg());
  EXPECT_EQ(converted.GetItems(0, 1), TSingleFormulaValue(36527.0));
  EXPECT_EQ(converted.GetItems(0, 2), TSingleFormulaValue(u"x"));
  EXPECT_TRUE(T::ConvertToAllowedObjectWithArrays(TFormulaValue(array), false, false).GetItems(0, 0).IsEmpty());
}

TEST(ConversionsTest, RoundingFactorsAndUpRound) {
  EXPECT_EQ(T::CalcFactor(0.9), 0);
  EXPECT_EQ(T::CalcFactor(-1), 0.1);
  EXPECT_EQ(T::CalcFactor(20), 1E15);
  EXPECT_EQ(T::CalcFactor(2), 100);
  EXPECT_EQ(T::CalcFactor(-20), T::CalcFactor(-15));
  EXPECT_EQ(T::CalcFactor(std::numeric_limits<double>::quiet_NaN()), 0);
  const std::pair<std::pair<double, double>, double> cases[] = {
      {{2.5, 0}, 3},          {{-2.5, 0}, -3},     {{1.005, 2}, 1.01}, {{2.675, 2}, 2.68},
      {{1234.5, -2}, 1200},   {{1250, -2}, 1300},  {{0, 2}, 0},        {{0.125, 2}, 0.13},
      {{-0.125, 2}, -0.13},   {{2.4, 0}, 2},
  };
  for (auto [args, expected] : cases) EXPECT_EQ(T::UpRound(args.first, args.second), expected) << args.first;
}

TEST(ConversionsTest, CheckCellAndOrderRange) {
  EXPECT_TRUE(T::CheckCell(1, 1, 1));
  EXPECT_FALSE(T::CheckCell(65532, 1, 1));
  EXPECT_FALSE(T::CheckCell(0, 1, 1));
  EXPECT_TRUE(T::CheckCell(1, 1048576, 16384));
  EXPECT_FALSE(T::CheckCell(1, 1048577, 1));
  EXPECT_FALSE(T::CheckCell(1, 1, 16385));
  {
    testsupport::ExcelVersionGuard v97(TExcelVersion::v97_2003);
    EXPECT_FALSE(T::CheckCell(1, 65537, 1));
    EXPECT_FALSE(T::CheckCell(1, 1, 257));
  }
  int32_t s1 = 3, s2 = 1, r1 = 5, c1 = 2, r2 = 4, c2 = 7;
  T::OrderRange(s1, s2, r1, c1, r2, c2);
  EXPECT_EQ((std::vector<int32_t>{s1, s2, r1, c1, r2, c2}), (std::vector<int32_t>{1, 3, 4, 2, 5, 7}));
}

TEST(ArgumentPullsTest, DefaultsErrorsAndArrays) {
  CurrentLocale locale(u"en-US");
  TEvalHarness h;
  // An empty cell leaves a boolean default alone; a missing argument any default.
  auto emptyCell = MakeList({new TTestRefToken({Cell(&h.Xls, 1, 1), Cell(&h.Xls, 1, 1)})});
  emptyCell->ResetPositionToLast();
  bool b = true;
  TFormulaValueArrayRef arr;
  EXPECT_TRUE(T::GetBoolArgument(*emptyCell, h.Info, h.State, {}, b, arr).IsEmpty());
  EXPECT_TRUE(b);

  auto missing = MakeList({&TMissingArgDataToken::Instance()});
  missing->ResetPositionToLast();
  int32_t i = 42;
  EXPECT_TRUE(T::GetIntArgument(*missing, h.Info, h.State, {}, i, arr).IsEmpty());
  EXPECT_EQ(i, 42);

  auto error = MakeList({new TErrDataToken(E::ErrRef)});
  error->ResetPositionToLast();
  double d = 7;
  EXPECT_EQ(T::GetDoubleArgument(*error, h.Info, h.State, {}, d, arr), TFormulaValue(E::ErrRef));
  EXPECT_EQ(d, 7);

  auto text = MakeList({new TStrDataToken(u"abc", u"", false)});
  text->ResetPositionToLast();
  EXPECT_EQ(T::GetDoubleArgument(*text, h.Info, h.State, {}, d, arr), TFormulaValue(E::ErrValue));
  text->ResetPositionToLast();
  EXPECT_EQ(T::GetUIntArgument(*text, h.Info, h.State, {}, i, arr), TFormulaValue(E::ErrValue));
  text->ResetPositionToLast();
  EXPECT_EQ(T::GetBoolArgument(*text, h.Info, h.State, {}, b, arr), TFormulaValue(E::ErrValue));

  auto big = MakeList({new TNumDataToken(3E9)});
  big->ResetPositionToLast();
  EXPECT_EQ(T::GetIntArgument(*big, h.Info, h.State, {}, i, arr), TFormulaValue(E::ErrNum));
  big->ResetPositionToLast();
  int64_t l = 0;
  EXPECT_TRUE(T::GetLongArgument(*big, h.Info, h.State, {}, false, 0, INT64_MAX, l, arr).IsEmpty());
  EXPECT_EQ(l, 3000000000LL);

  // Strings are the text a cell shows: booleans in capitals.
  auto boolean = MakeList({new TBoolDataToken(true)});
  boolean->ResetPositionToLast();
  UString s;
  EXPECT_TRUE(T::GetStringArgument(*boolean, h.Info, h.State, {}, s, arr).IsEmpty());
  EXPECT_EQ(s, u"TRUE");

  auto data = std::make_shared<TFormulaValueArray>(TFormulaValueArray{{1.0, 2.0}});
  auto array = MakeList({new TValueToken(TFormulaValue(data))});
  array->ResetPositionToLast();
  TFormulaValue v = TFormulaValue(u"default");
  EXPECT_TRUE(T::GetObjectArgument(*array, h.Info, h.State, {}, v, arr).IsEmpty());
  EXPECT_EQ(v, TFormulaValue(u"default"));
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(*arr, *data);
  EXPECT_EQ(T::GetStringArray(*arr), (TStringArray{{u"1", u"2"}}));
}

} }  // namespace
}  // namespace dedodiv
