// Cell values: text under pinned format settings (and a comma-decimal C
// locale), typed reads, equality and hash, conversions to and from formula
// values, the sort order across every kind, and the TExcelTypes and
// ZozConvert conversions.

#include "spreadsheet/values/cell_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/values/fake_font_workbook.h"
#include "spreadsheet/values/pinned_format.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::PinnedFormat;

std::string U8(const UString& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::string Text(const TCellValue& v) { return U8(v.ToSimpleString()); }

TCellValue FormulaWith(const TSingleFormulaValue& result, const char16_t* text = u"=X") {
  return TCellValue(TFormula::Create(text, result));
}

TEST(CellValueText, EachKind) {
  PinnedFormat pin;
  struct Case {
    TCellValue value;
    const char* text;
  };
  const Case cases[] = {
      {TCellValue(), ""},
      {TCellValue(1234.5), "1234.5"},
      {TCellValue(-0.5), "-0.5"},
      {TCellValue(0.1 + 0.2), "0.3"},
      {TCellValue(1e20), "1E20"},
      {TCellValue(0.000001), "1E-6"},
      {TCellValue(0.00001), "0.00001"},
      {TCellValue(1.5e-7), "1.5E-7"},
      {TCellValue(1.23456789012345678e17), "1.23456789012346E17"},
      {TCellValue(123456789012345.0), "123456789012345"},
      {TCellValue(999999999999999.9), "1E15"},
      {TCellValue(-0.0), "0"},
      {TCellValue(int64_t{42}), "42"},
      {TCellValue(true), "TRUE"},
      {TCellValue(false), "FALSE"},
      {TCellValue(TZozFormulaErrorValue::ErrGettingData), "#GETTING_DATA"},
      {TCellValue(u"It's"), "It's"},
      {TCellValue::CreateDateTime(45000), "03/15/2023"},
      {TCellValue::CreateDateTime(45000.75), "03/15/2023 18:00:00"},
      {FormulaWith(TSingleFormulaValue(TZozFormulaErrorValue::ErrDiv0)), "#DIV/0!"},
      {FormulaWith(TSingleFormulaValue()), ""},
      {FormulaWith(2.5, u"=5/2"), "2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.text;
  // Error codes: outside 0..50 "#N/A", unknown inside it empty.
  EXPECT_EQ(Text(TCellValue(static_cast<TZozFormulaErrorValue>(51))), "#N/A");
  EXPECT_EQ(Text(TCellValue(static_cast<TZozFormulaErrorValue>(3))), "");
}

TEST(CellValueText, FollowsTheFormatSettingsNotTheCLocale) {
  {
    PinnedFormat pin(testing::CommaDecimals);
    EXPECT_EQ(Text(TCellValue(1234.5)), "1234,5");
    EXPECT_EQ(Text(TCellValue(-1.25e-9)), "-1,25E-9");
    EXPECT_EQ(U8(TSingleFormulaValue(0.5).ToString()), "0,5");
  }
  const char* saved = std::setlocale(LC_ALL, nullptr);
  const std::string previous = saved ? saved : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  PinnedFormat pin;
  const std::string text = Text(TCellValue(1.5));
  const std::string small = Text(TCellValue(2.5e-8));
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(text, "1.5");
  EXPECT_EQ(small, "2.5E-8");
}

TEST(CellValue, RunsStayWithTheTextButNotInTheHash) {
  const TZozFont bold = testing::NamedFont(u"Bold");
  const std::vector<TRTFRun> runs = {TRTFRun::Create(1, bold)};
  const TCellValue plain(u"abc");
  const TCellValue rich(TRichString(u"abc", runs));
  EXPECT_NE(plain, rich);
  EXPECT_EQ(plain.GetHashCode(), rich.GetHashCode());
  EXPECT_EQ(rich.ToString(), TRichString(u"abc", runs));
  EXPECT_EQ(rich.AsString().RTFRunCount(), 1);
  // Towards formula values the runs go.
  EXPECT_EQ(rich.ToSingleFormulaValue(), TSingleFormulaValue(u"abc"));
}

TEST(CellValue, EqualityAndHash) {
  struct Case {
    const char* name;
    TCellValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {"empty", TCellValue(), TCellValue::Empty(), true},
      {"bool vs number", TCellValue(true), TCellValue(1.0), false},
      {"number vs date", TCellValue(1.0), TCellValue::CreateDateTime(1.0), false},
      {"dates", TCellValue::CreateDateTime(2.5), TCellValue::CreateDateTime(2.5), true},
      {"text case", TCellValue(u"a"), TCellValue(u"A"), false},
      {"errors", TCellValue(TZozFormulaErrorValue::ErrRef), TCellValue(TZozFormulaErrorValue::ErrRef), true},
      {"cached results differ", FormulaWith(1.0), FormulaWith(u"x"), true},
      {"formula texts differ", FormulaWith(1.0, u"=A1"), FormulaWith(1.0, u"=A2"), false},
      {"spans differ", TCellValue(TFormula::Create(u"=A1", 1.0, TFormulaSpan::Create(2, 2, true))),
       TCellValue(TFormula::Create(u"=A1", 1.0, TFormulaSpan::Create(2, 2, false))), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.b == c.a, c.equal) << c.name;
    if (c.equal) {
      EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << c.name;
    }
  }
  EXPECT_EQ(TCellValue().GetHashCode(), 17);
  const std::unordered_set<TCellValue> set = {TCellValue(1.0), TCellValue(1.0), TCellValue(-0.0), TCellValue(0.0),
                                              TCellValue(u"x"), FormulaWith(1.0, u"=1"), FormulaWith(2.0, u"=1")};
  EXPECT_EQ(set.size(), 4u);
}

TEST(CellValue, TypedReadsRefuseOtherKinds) {
  try {
    (void)TCellValue::CreateDateTime(1).AsNumber();
    FAIL() << "nothing raised";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_STREQ(e.what(), "The TCellValue contains a DateTime and it can't be automatically converted to Number");
  }
  EXPECT_THROW((void)TCellValue(u"1").AsNumber(), EDedoDivCoreException);
  EXPECT_THROW((void)TCellValue(1.0).AsBoolean(), EDedoDivCoreException);
  EXPECT_THROW((void)TCellValue().AsFormula(), EDedoDivCoreException);
  EXPECT_FALSE(TCellValue(false).AsBoolean());
  EXPECT_EQ(TCellValue(TZozFormulaErrorValue::ErrSpill).AsError(), TZozFormulaErrorValue::ErrSpill);
  const TFormula f = TCellValue(TFormula::Create(u"=1", 1.0, TFormulaSpan::Create(1, 3, true))).AsFormula();
  EXPECT_EQ(f.Text(), u"=1");
  EXPECT_EQ(f.FormulaResult(), TSingleFormulaValue(1.0));
  EXPECT_EQ(f.Span.ColSpan(), 3);

  TCellValue v = FormulaWith(3.0);
  v.ClearValue();
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(v, TCellValue());
}

TEST(CellValue, ConversionsFromAndToFormulaValues) {
  PinnedFormat pin;
  const TAddress a1 = TAddress::Create(nullptr, 1, 1, 1);
  struct Case {
    TSingleFormulaValue from;
    TCellValue to;
  };
  const Case cases[] = {
      {TSingleFormulaValue(2.0), TCellValue(2.0)},
      {TSingleFormulaValue::CreateDateTime(3.0), TCellValue::CreateDateTime(3.0)},
      {TSingleFormulaValue(u"t"), TCellValue(u"t")},
      {TSingleFormulaValue(true), TCellValue(true)},
      {TSingleFormulaValue(TZozFormulaErrorValue::ErrNum), TCellValue(TZozFormulaErrorValue::ErrNum)},
      {TSingleFormulaValue(a1), TCellValue(u"A1")},
      {TSingleFormulaValue::Create(a1, a1, true), TCellValue()},
      {TSingleFormulaValue::MissingArg(), TCellValue()},
      {TSingleFormulaValue(TAverageValue::Create(1, 1)), TCellValue()},
      {TSingleFormulaValue::FromLambda(3), TCellValue()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCellValue(c.from), c.to) << U8(c.from.ToString());
    EXPECT_EQ(TCellValue(TFormulaValue(c.from)), c.to) << U8(c.from.ToString());
  }
  EXPECT_EQ(FormulaWith(u"r").ToFormulaValue(), TFormulaValue(u"r"));
  EXPECT_EQ(TCellValue::CreateDateTime(3.0).ToFormulaValue(), TFormulaValue::CreateDateTime(3.0));
  EXPECT_THROW(TCellValue{TFormulaValue::Create(1, 2)}, Exception);
  EXPECT_EQ(TCellValue(TFormulaValue::Create(std::make_shared<TFormulaValueArray>())), TCellValue());
}

// Every kind in ascending sort order, with equal neighbours grouped.
std::vector<std::vector<TCellValue>> SortGroups() {
  return {
      {TCellValue(-5.0), TCellValue::CreateDateTime(-5.0), FormulaWith(-5.0)},
      {TCellValue(1.0), FormulaWith(TSingleFormulaValue::CreateDateTime(1.0)), TCellValue(1.0 + 1e-15)},
      {TCellValue::CreateDateTime(45000.5)},
      {TCellValue(std::nan(""))},
      {TCellValue(u""), FormulaWith(u"")},
      {TCellValue(u"apple"), TCellValue(u"APPLE")},
      {TCellValue(u"b")},
      {TCellValue(false), FormulaWith(false)},
      {TCellValue(true)},
      {TCellValue(TZozFormulaErrorValue::ErrNull)},
      {TCellValue(TZozFormulaErrorValue::ErrNA), FormulaWith(TSingleFormulaValue(TZozFormulaErrorValue::ErrNA))},
      {TCellValue(), FormulaWith(TSingleFormulaValue()), FormulaWith(TSingleFormulaValue::MissingArg())},
  };
}

TEST(CellValueOrder, EveryPairAgreesWithTheKindOrder) {
  PinnedFormat pin;
  const auto groups = SortGroups();
  for (size_t g = 0; g < groups.size(); ++g)
    for (size_t h = 0; h < groups.size(); ++h)
      for (const TCellValue& a : groups[g])
        for (const TCellValue& b : groups[h]) {
          const int32_t expected = g < h ? -1 : (g > h ? 1 : 0);
          EXPECT_EQ(CompareCellValues(a, b), expected) << Text(a) << " vs " << Text(b) << " (groups " << g << ", " << h << ")";
        }
}

TEST(CellValueOrder, SortsTheMixedList) {
  PinnedFormat pin;
  std::vector<TCellValue> values = {TCellValue(u"b"), TCellValue(), TCellValue(2.0),
                                    TCellValue(TZozFormulaErrorValue::ErrNA), TCellValue(true), TCellValue(u"A"),
                                    TCellValue(1.0)};
  std::stable_sort(values.begin(), values.end(),
                   [](const TCellValue& a, const TCellValue& b) { return CompareCellValues(a, b) < 0; });
  std::vector<std::string> texts;
  for (const TCellValue& v : values) texts.push_back(v.IsEmpty() ? "Empty" : Text(v));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "A", "b", "TRUE", "#N/A", "Empty"}));
}

TEST(CellValueOrder, LargeShuffledListsSortInsideTheirBounds) {
  // Many equal date-times and formulas among other kinds: a comparison that
  // is no strict weak order lets std::sort run past the ends (caught by the
  // address sanitizer) or leave the list unsorted.
  PinnedFormat pin;
  std::vector<TCellValue> values;
  const auto groups = SortGroups();
  for (int copy = 0; copy < 20; ++copy)
    for (const auto& group : groups)
      for (const TCellValue& v : group)
        if (!v.IsNumber() || std::fabs(v.AsNumber() - 1.0) > 1e-9) values.push_back(v);  // no near-equal numbers
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(values.begin(), values.end(), rng);
    std::sort(values.begin(), values.end(),
              [](const TCellValue& a, const TCellValue& b) { return CompareCellValues(a, b) < 0; });
    for (size_t i = 1; i < values.size(); ++i) ASSERT_LE(CompareCellValues(values[i - 1], values[i]), 0) << i;
  }
}

TEST(ZozConvertTest, XlsxBooleansAreExact) {
  struct Case {
    const char16_t* text;
    bool value;
  };
  for (const Case& c : {Case{u"1", true}, Case{u"true", true}, Case{u"on", true}, Case{u"0", false},
                        Case{u"false", false}, Case{u"off", false}})
    EXPECT_EQ(ZozConvert::ToXlsxBoolean(c.text), c.value) << U8(c.text);
  for (const char16_t* bad : {u"TRUE", u"On", u"", u" 1", u"yes"}) {
    try {
      (void)ZozConvert::ToXlsxBoolean(bad);
      ADD_FAILURE() << U8(bad) << " was accepted";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidCellValue);
      EXPECT_EQ(std::string(e.what()), "Invalid cell value: \"" + U8(bad) + "\"");
    }
  }
  PinnedFormat pin;
  EXPECT_EQ(ZozConvert::ToString(TCellValue()), u"");
  EXPECT_EQ(ZozConvert::ToString(TCellValue(true)), u"TRUE");
  EXPECT_EQ(ZozConvert::ToString(TCellValue(0.25)), u"0.25");
}

TEST(ExcelTypes, ConvertToAllowedObject) {
  // 1900 system: one day less strictly between 1 and 60; 1904 system: 1462 less.
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(TCellValue::CreateDateTime(30), false), TCellValue(29.0));
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(TCellValue::CreateDateTime(45000), false), TCellValue(45000.0));
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(TCellValue::CreateDateTime(45000), true), TCellValue(43538.0));
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(FormulaWith(u"x"), false), TCellValue(u"x"));
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(FormulaWith(TSingleFormulaValue::CreateDateTime(45000)), false),
            TCellValue(45000.0));
  EXPECT_THROW(TExcelTypes::ConvertToAllowedObject(TCellValue::CreateDateTime(1e9), false), EDedoDivCoreException);

  TFormulaValue grid = TFormulaValue::Create(2, 3);
  grid.SetItems(0, 0, TSingleFormulaValue::CreateDateTime(45000));
  grid.SetItems(1, 2, 9.0);
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(grid, false), TFormulaValue(45000.0));
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(TFormulaValue::Create(2, 0), false), TFormulaValue::Empty());
  EXPECT_TRUE(TExcelTypes::ConvertToAllowedObject(TFormulaValue::Create(2, 0), false).IsEmpty());
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(TFormulaValue::MissingArg(), false), TFormulaValue(0.0));
  EXPECT_EQ(TExcelTypes::ConvertToAllowedObject(TFormulaValue(u"s"), false), TFormulaValue(u"s"));
}

TEST(ExcelTypes, GetNumberFromObject) {
  struct Case {
    TCellValue value;
    double number;
    TCellValueType kind;
    int32_t error;
  };
  const Case cases[] = {
      {TCellValue(u"abc"), 1, TCellValueType::StringValue, 255},
      {TCellValue(u""), 0, TCellValueType::StringValue, 255},
      {TCellValue(TZozFormulaErrorValue::ErrRef), 0, TCellValueType::Error, 23},
      {TCellValue(7.5), 7.5, TCellValueType::Number, 255},
      {TCellValue(true), 1, TCellValueType::Boolean, 255},
      {TCellValue(), 0, TCellValueType::Empty, 255},
      {FormulaWith(4.0), 4, TCellValueType::Number, 255},
      {TCellValue::CreateDateTime(1500), 38, TCellValueType::Number, 255},
  };
  for (const Case& c : cases) {
    TCellValueType kind = TCellValueType::Formula;
    TZozFormulaErrorValue error = TZozFormulaErrorValue::ErrNull;
    EXPECT_EQ(TExcelTypes::GetNumberFromObject(c.value, kind, error), c.number);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(static_cast<int32_t>(error), c.error);
  }
}

// A formula's text of a number signs its exponent and gives it two digits
// at least; the cell's own text is left as it is.
TEST(CellValueTest, FormulaTextOfNumbers) {
  PinnedFormat pin;
  struct Case {
    double Value;
    const char* Text;
  } const cases[] = {
      {1e20, "1E+20"},       {-1e20, "-1E+20"},    {1e-7, "1E-07"},          {1.5e-10, "1.5E-10"},
      {1e100, "1E+100"},     {1e-100, "1E-100"},   {0.00001, "0.00001"},     {0.000001, "1E-06"},
      {123456789012345.0, "123456789012345"},      {1.23456789012345678e17, "1.23456789012346E+17"},
      {1234.5, "1234.5"},    {0, "0"},             {0.1 + 0.2, "0.3"},
      // Whole numbers: their digits up to fifteen, then the exponent.
      {-42, "-42"},          {999999999999999.0, "999999999999999"},  {-123456789012345.0, "-123456789012345"},
      {1e15, "1E+15"},       {-1e15, "-1E+15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(FormulaText(TCellValue(c.Value))), c.Text) << c.Value;
    EXPECT_EQ(U8(FormulaText(TSingleFormulaValue(c.Value))), c.Text) << c.Value;
  }
  EXPECT_EQ(U8(FormulaText(TCellValue(true))), "TRUE");
  EXPECT_EQ(U8(FormulaText(TSingleFormulaValue(UString(u"x")))), "x");
  EXPECT_EQ(Text(TCellValue(1e20)), "1E20");
}

} }  // namespace
}  // namespace dedodiv
