// Formula values: storage forms, typed reads and their failures, shared
// arrays, symmetric equality and text.

#include "spreadsheet/values/formula_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/fake_font_workbook.h"
#include "spreadsheet/values/pinned_format.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::PinnedFormat;

std::string U8(const UString& s) { return std::string(s.begin(), s.end()); }

// The message of the exception `f` raises; `library` tells whether it belongs
// to the library's own exception family.
template <class F>
std::string Raised(F f, bool& library) {
  try {
    f();
  } catch (const EDedoDivException& e) {
    library = true;
    return e.what();
  } catch (const Exception& e) {
    library = false;
    return e.what();
  }
  return "(nothing raised)";
}

TEST(FormulaValue, WrongKindReadsRaiseTheirOwnMessages) {
  bool library = false;
  EXPECT_EQ(Raised([] { (void)TFormulaValue(u"abc").AsNumber(); }, library), "Wrong formula type.");
  EXPECT_FALSE(library);
  EXPECT_EQ(Raised([] { (void)TFormulaValue(5.0).AsString(); }, library),
            "Formula value is an array. Expecting simple type.");
  EXPECT_FALSE(library);
  EXPECT_EQ(Raised([] { (void)TFormulaValue(5.0).AsBoolean(); }, library), "Wrong formula type.");
  EXPECT_EQ(Raised([] { (void)TFormulaValue::Create(2, 1).AsNumber(); }, library),
            "Formula value is an array. Expecting simple type.");
  EXPECT_EQ(Raised([] { (void)TSingleFormulaValue(u"x").AsNumber(); }, library),
            "Formula value is of type StringValue and should be of type Number");
  EXPECT_TRUE(library);
  EXPECT_EQ(Raised([] { (void)TFormulaValue::Create(1, 1).GetLength(2); }, library), "Dimension must be 0 or 1");
  EXPECT_EQ(Raised([] { (void)TFormulaValue(u"s").GetDirectValue(); }, library), "Internal Error.");
  EXPECT_THROW((void)TFormulaValue(3e9).AsInt(), ERangeError);
  EXPECT_EQ(TFormulaValue(-2.9).AsInt(), -2);
}

TEST(FormulaValue, ArrayShapeAndElements) {
  const TFormulaValue a = TFormulaValue::Create(2, 3);
  EXPECT_TRUE(a.IsArray());
  EXPECT_FALSE(a.IsEmpty());
  EXPECT_FALSE(a.IsSingleValue());
  EXPECT_EQ(a.GetLength(0), 2);
  EXPECT_EQ(a.GetLength(1), 3);
  EXPECT_TRUE(a.GetItems(1, 2).IsEmpty());
  EXPECT_EQ(U8(a.ToString()), "{(, , ), (, , )}");
  EXPECT_THROW((void)a.GetItems(2, 0), ERangeError);

  TFormulaValue seven = TFormulaValue::Create(1, 1);
  seven.SetItems(0, 0, 7.0);
  EXPECT_TRUE(seven.IsNumber());
  EXPECT_EQ(seven.AsNumber(), 7);
  EXPECT_EQ(seven.GetValueType(), TFormulaValueType::Number);
  EXPECT_EQ(U8(seven.ToString()), "7");

  TFormulaValue grid = TFormulaValue::Create(2, 2);
  grid.SetItems(0, 0, 1.0);
  grid.SetItems(0, 1, 2.0);
  grid.SetItems(1, 0, 3.0);
  grid.SetItems(1, 1, 4.0);
  EXPECT_EQ(U8(grid.ToString()), "{(1, 2), (3, 4)}");
}

TEST(FormulaValue, DirectValuesLookLikeArraysOfAnySize) {
  TFormulaValue three(3.0);
  EXPECT_EQ(three.GetItems(5, 9).AsNumber(), 3);
  EXPECT_EQ(three.GetLength(0), 1);
  EXPECT_THROW(three.SetItems(1, 0, 1.0), ERangeError);
  three.SetItems(0, 0, u"text");
  EXPECT_TRUE(three.IsString());
  EXPECT_EQ(U8(three.AsString()), "text");
  EXPECT_FALSE(three.IsArray());

  EXPECT_EQ(TFormulaValue::Empty().AsArray()->size(), 0u);
  EXPECT_EQ(TFormulaValue(true).AsArray()->at(0).at(0), TSingleFormulaValue(true));
  EXPECT_EQ(TFormulaValue(true).TryAsArray()->size(), 0u);
}

TEST(FormulaValue, CopiesShareTheArrayAndClonesDoNot) {
  TFormulaValue a = TFormulaValue::Create(1, 2);
  TFormulaValue copy = a;
  const TFormulaValue clone(TFormulaValue::FormulaValueArrayClone(*a.AsArray()));
  a.SetItems(0, 1, 5.0);
  EXPECT_EQ(copy.GetItems(0, 1).AsNumber(), 5);
  EXPECT_TRUE(clone.GetItems(0, 1).IsEmpty());
  // A clone of an array without rows has one row without elements.
  const auto none = TFormulaValue::FormulaValueArrayClone(TFormulaValueArray());
  ASSERT_EQ(none->size(), 1u);
  EXPECT_TRUE(none->at(0).empty());
}

TEST(FormulaValueArray, RowsAreViewsOfOneStoreOfEqualLengths) {
  TFormulaValueArray a{{1.0, 2.0, 3.0}, {u"x"}, {4.0, 5.0, 6.0, 7.0}};
  // A shorter row is filled with empty values, a longer one cut to the first.
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(a.Cols(), 3);
  EXPECT_EQ(a[1][0], TSingleFormulaValue(u"x"));
  EXPECT_TRUE(a[1][2].IsEmpty());
  EXPECT_EQ(a[2][2], TSingleFormulaValue(6.0));
  // A write through a row is the element's own.
  a[2][1] = TSingleFormulaValue(u"y");
  EXPECT_EQ(a.At(2, 1), TSingleFormulaValue(u"y"));
  double sum = 0;
  for (const auto& row : a)
    for (const TSingleFormulaValue& v : row) sum += v.IsNumber() ? v.AsNumber() : 0;
  EXPECT_EQ(sum, 1 + 2 + 3 + 4 + 6);
  EXPECT_THROW(a.at(3), std::out_of_range);
  EXPECT_THROW(a[0].at(3), std::out_of_range);

  // One element stays in place through copies and grows into rows.
  TFormulaValueArray one(TFormulaValueArray::TOneElement(), TSingleFormulaValue(u"only"));
  TFormulaValueArray copy = one;
  copy.At(0, 0) = TSingleFormulaValue(8.0);
  EXPECT_EQ(one.At(0, 0), TSingleFormulaValue(u"only"));
  one.push_back(TFormulaValueRow{TSingleFormulaValue(9.0)});
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one.At(0, 0), TSingleFormulaValue(u"only"));
  EXPECT_EQ(one.At(1, 0), TSingleFormulaValue(9.0));
  EXPECT_TRUE(copy == (TFormulaValueArray{{8.0}}));
  EXPECT_TRUE(copy != (TFormulaValueArray{{8.0, 1.0}}));
  // Arrays of no rows compare equal whatever their former width.
  TFormulaValueArray cleared(2, 2);
  cleared.clear();
  EXPECT_TRUE(cleared == TFormulaValueArray());
}

TEST(FormulaValue, ItemRefReadsInPlaceAndRefusesOutside) {
  TFormulaValue a = TFormulaValue::Create(2, 2);
  a.SetItems(1, 0, u"text");
  const TSingleFormulaValue& item = a.ItemRef(1, 0);
  EXPECT_EQ(&item, &a.AsArray()->At(1, 0));
  EXPECT_EQ(U8(item.AsString()), "text");
  EXPECT_THROW(a.ItemRef(2, 0), ERangeError);
  EXPECT_THROW(a.ItemRef(0, -1), ERangeError);
  EXPECT_THROW(TFormulaValue(1.0).ItemRef(0, 0), ERangeError);
  EXPECT_EQ(TFormulaValue(1.0).GetItems(3, 3), TSingleFormulaValue(1.0));
  EXPECT_EQ(TFormulaValue(u"t").ItemRef(0, 0), TSingleFormulaValue(u"t"));
}

TEST(FormulaValue, TryToDoubleReadsTextsUnderTheCurrentSettings) {
  PinnedFormat pin(testing::CommaDecimals);
  struct Case {
    TFormulaValue value;
    bool ok;
    double number;
  };
  const Case cases[] = {
      {TFormulaValue(u"1,5"), true, 1.5},
      {TFormulaValue(u"1.234,5"), true, 1234.5},
      {TFormulaValue(u"1.5x"), false, 0},
      {TFormulaValue::Empty(), true, 0},
      {TFormulaValue::MissingArg(), true, 0},
      {TFormulaValue(true), true, 1},
      {TFormulaValue(-4.0), true, -4},
      {TFormulaValue::CreateDateTime(45000.5), false, 0},
      {TFormulaValue(TZozFormulaErrorValue::ErrNA), false, 0},
  };
  for (const Case& c : cases) {
    double n = -99;
    EXPECT_EQ(c.value.TryToDouble(n, false), c.ok) << U8(c.value.ToString());
    EXPECT_EQ(n, c.number) << U8(c.value.ToString());
  }
  double n = -1;
  EXPECT_FALSE(TFormulaValue::Create(1, 1).TryToDouble(n, false));
  EXPECT_TRUE(TFormulaValue::Create(1, 1).TryToDouble(n, true));
}

TEST(FormulaValue, EqualityIsSymmetric) {
  auto oneByOne = [](const TSingleFormulaValue& v) {
    TFormulaValue a = TFormulaValue::Create(1, 1);
    a.SetItems(0, 0, v);
    return a;
  };
  const TFormulaValue noRows = TFormulaValue::Create(std::make_shared<TFormulaValueArray>());
  struct Case {
    const char* name;
    TFormulaValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {"no rows / Empty()", noRows, TFormulaValue::Empty(), true},
      {"[[Empty]] / Empty()", oneByOne(TSingleFormulaValue()), TFormulaValue::Empty(), true},
      {"[[Empty]] / 5", oneByOne(TSingleFormulaValue()), TFormulaValue(5.0), false},
      {"no rows / 5", noRows, TFormulaValue(5.0), false},
      {"0 / Empty()", TFormulaValue(0.0), TFormulaValue::Empty(), false},
      {"[[5]] / 5", oneByOne(5.0), TFormulaValue(5.0), false},
      {"text / same text", TFormulaValue(u"a"), TFormulaValue(u"a"), true},
      {"text / other case", TFormulaValue(u"a"), TFormulaValue(u"A"), false},
      {"text / [[text]]", TFormulaValue(u"a"), oneByOne(u"a"), true},
      {"true / 1", TFormulaValue(true), TFormulaValue(1.0), false},
      {"NaN / NaN", TFormulaValue(std::nan("")), TFormulaValue(std::nan("")), false},
      {"2x1 / 1x2", TFormulaValue::Create(2, 1), TFormulaValue::Create(1, 2), false},
      {"Missing / Empty()", TFormulaValue::MissingArg(), TFormulaValue::Empty(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.b == c.a, c.equal) << c.name << " (swapped)";
  }
}

TEST(SingleFormulaValue, EqualityAndTextOfEachKind) {
  PinnedFormat pin;
  testing::FakeFontWorkbook wb;
  const TAddress a1 = TAddress::Create(nullptr, 1, 1, 1);
  const TAddress b2 = TAddress::Create(nullptr, 1, 2, 2);
  const TAddress c3 = TAddress::Create(nullptr, 1, 3, 3);
  struct Case {
    TSingleFormulaValue value;
    const char* text;
  };
  const Case cases[] = {
      {TSingleFormulaValue(), ""},
      {TSingleFormulaValue::MissingArg(), ""},
      {TSingleFormulaValue(0.1 + 0.2), "0.3"},
      {TSingleFormulaValue(u"It's"), "It's"},
      {TSingleFormulaValue(false), "FALSE"},
      {TSingleFormulaValue(TZozFormulaErrorValue::ErrDiv0), "#DIV/0!"},
      {TSingleFormulaValue::Create(a1, b2, true), "A1:B2"},
      {TSingleFormulaValue::Create(a1, c3, false), "A1, C3"},
      {TSingleFormulaValue::Create({a1, b2, c3, c3}, true), "A1:B2, C3:C3"},
      {TSingleFormulaValue::Create(TXls3DRange::Create(1, 3, 1, 1, 2, 2)), "[1:3]!A1:B2"},
      {TSingleFormulaValue(TAverageValue::Create(10, 4)), "2.5"},
      {TSingleFormulaValue(TAverageValue::Create(10, 0)), "#DIV/0!"},
      {TSingleFormulaValue::FromLambda(7), "<Lambda>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(c.value.ToString()), c.text);
    EXPECT_EQ(c.value, c.value) << c.text;
    EXPECT_EQ(TFormulaValue(c.value).ToString(), c.value.ToString());
  }
  EXPECT_NE(TSingleFormulaValue::Create(a1, b2, true), TSingleFormulaValue::Create(a1, b2, false));
  EXPECT_NE(TSingleFormulaValue::Create(a1, b2, true), TSingleFormulaValue::Create(a1, c3, true));
  EXPECT_NE(TSingleFormulaValue::FromLambda(1), TSingleFormulaValue::FromLambda(2));
  EXPECT_NE(TSingleFormulaValue(1.0), TSingleFormulaValue::CreateDateTime(1.0));
  EXPECT_EQ(TSingleFormulaValue::Create(TXls3DRange::Create(1, 3, 1, 1, 2, 2)).AsRange3D(),
            TXls3DRange::Create(1, 3, 1, 1, 2, 2));
}

TEST(SingleFormulaValue, AddressesNameTheirSheet) {
  struct SheetBook : testing::FakeFontWorkbook {
    UString GetSheetName(int32_t index) const override { return index == 2 ? u"My Sheet" : u"Plain"; }
  } wb;
  const TSingleFormulaValue v = TSingleFormulaValue::Create(TAddress::Create(&wb, 2, 1, 1), TAddress::Create(&wb, 1, 4, 28), true);
  EXPECT_EQ(U8(v.ToString()), "'My Sheet'!A1:Plain!AB4");
}

TEST(FormulaValueArrays, LengthsOfEachElementType) {
  const int32_t dims[] = {0, 1};
  const TFormulaValueArray none;
  const std::vector<std::vector<UString>> strings(3, std::vector<UString>(2));
  const std::vector<std::vector<double>> noDoubles;
  const std::vector<std::vector<double>> doubles(2, std::vector<double>(5));
  const int32_t expectNone[] = {1, 0}, expectStrings[] = {3, 2}, expectNoDoubles[] = {0, 0}, expectDoubles[] = {2, 5};
  for (int32_t d : dims) {
    EXPECT_EQ(GetArrayLength(none, d), expectNone[d]);
    EXPECT_EQ(GetArrayLength(strings, d), expectStrings[d]);
    EXPECT_EQ(GetArrayLength(noDoubles, d), expectNoDoubles[d]);
    EXPECT_EQ(GetArrayLength(doubles, d), expectDoubles[d]);
  }
  EXPECT_EQ(GetArrayLength(doubles, 2), 0);
  EXPECT_THROW((void)GetArrayLength(strings, 2), Exception);
}

TEST(FormulaValueArrays, DoubleListBecomesOneColumn) {
  TDoubleList list;
  EXPECT_TRUE(ToFormulaColumn(list).IsEmpty());
  EXPECT_TRUE(ToFormulaColumn(list).IsArray());
  list.Add(3);
  list.Add(-1.5);
  list.Add(3);
  const TFormulaValue v = ToFormulaColumn(list);
  EXPECT_EQ(v.GetLength(0), 3);
  EXPECT_EQ(v.GetLength(1), 1);
  EXPECT_EQ(v.GetItems(1, 0).AsNumber(), -1.5);
  EXPECT_EQ(U8(v.ToString()), "{(3), (-1.5), (3)}");
}

TEST(FormulaErrorTexts, TypedFormsMatchTheCodes) {
  const TZozFormulaErrorValue all[] = {
      TZozFormulaErrorValue::ErrNull, TZozFormulaErrorValue::ErrDiv0,        TZozFormulaErrorValue::ErrValue,
      TZozFormulaErrorValue::ErrRef,  TZozFormulaErrorValue::ErrName,        TZozFormulaErrorValue::ErrNum,
      TZozFormulaErrorValue::ErrNA,   TZozFormulaErrorValue::ErrGettingData, TZozFormulaErrorValue::ErrCalc,
      TZozFormulaErrorValue::ErrSpill, TZozFormulaErrorValue::ErrField};
  for (TZozFormulaErrorValue e : all) {
    const UString text = TFormulaMessages::ErrString(e);
    EXPECT_EQ(text, TFormulaMessages::ErrString(static_cast<int32_t>(e)));
    TZozFormulaErrorValue back = TZozFormulaErrorValue::ErrNull;
    EXPECT_TRUE(TFormulaMessages::StringToErrCode(text, back)) << U8(text);
    EXPECT_EQ(back, e);
  }
  TZozFormulaErrorValue none = TZozFormulaErrorValue::ErrNull;
  EXPECT_FALSE(TFormulaMessages::StringToErrCode(u"#div/0!", none));
  EXPECT_EQ(static_cast<int32_t>(none), 255);
}

} }  // namespace
}  // namespace dedodiv
