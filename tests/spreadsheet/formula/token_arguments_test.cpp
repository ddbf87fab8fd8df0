// Range and array arguments: scalar functions broadcast over array
// arguments through DoArguments, argument lists that stop at the first error,
// range-or-array arguments, address lists, sizes, and element access.

#include <gtest/gtest.h>

#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using T = TBaseParsedToken;
using E = TZozFormulaErrorValue;

const TSingleFormulaValue NA(E::ErrNA);

TFormulaValue ArrayValue(TFormulaValueArray rows) {
  return TFormulaValue(std::make_shared<TFormulaValueArray>(std::move(rows)));
}

// The sum of two numbers, as a worksheet function over DoArguments.
TTestFunctionToken* Plus() {
  return new TTestFunctionToken({TArgType::Double, TArgType::Double}, {TFormulaValue(0.0), TFormulaValue(0.0)}, false,
                                [](std::vector<TFormulaValue>& v) { return TFormulaValue(v[0].AsNumber() + v[1].AsNumber()); });
}

TEST(DoArgumentsTest, BroadcastsArrayArguments) {
  struct Case {
    const char* what;
    TFormulaValue left, right;
    TFormulaValue expected;
  };
  const Case cases[] = {
      {"scalar with 1x3", TFormulaValue(10.0), ArrayValue({{1.0, 2.0, 3.0}}), ArrayValue({{11.0, 12.0, 13.0}})},
      {"2x1 with 1x3", ArrayValue({{10.0}, {20.0}}), ArrayValue({{1.0, 2.0, 3.0}}),
       ArrayValue({{11.0, 12.0, 13.0}, {21.0, 22.0, 23.0}})},
      {"2x2 with 3x1", ArrayValue({{10.0, 20.0}, {30.0, 40.0}}), ArrayValue({{1.0}, {2.0}, {3.0}}),
       ArrayValue({{11.0, 21.0}, {32.0, 42.0}, {NA, NA}})},
      {"an error element", ArrayValue({{1.0, TSingleFormulaValue(E::ErrDiv0), 3.0}}), TFormulaValue(1.0),
       ArrayValue({{2.0, TSingleFormulaValue(E::ErrDiv0), 4.0}})},
      {"a text that is no number", ArrayValue({{1.0, u"x"}}), TFormulaValue(1.0),
       ArrayValue({{2.0, TSingleFormulaValue(E::ErrValue)}})},
      {"a single element", ArrayValue({{5.0}}), TFormulaValue(1.0), TFormulaValue(6.0)},
      {"two scalars", TFormulaValue(5.0), TFormulaValue(u"2"), TFormulaValue(7.0)},
  };
  for (const Case& c : cases) {
    TEvalHarness h;
    auto list = MakeList({new TValueToken(c.left), new TValueToken(c.right), Plus()});
    TFormulaValue result = h.Evaluate(*list);
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(result.IsArray(), c.expected.IsArray()) << c.what;
  }
}

TEST(DoArgumentsTest, AResultTooLargeToBuildIsNumError) {
  TEvalHarness h;
  auto column = std::make_shared<TFormulaValueArray>(8192, TFormulaValueRow{TSingleFormulaValue(1.0)});
  auto row = std::make_shared<TFormulaValueArray>(1, TFormulaValueRow(8192, TSingleFormulaValue(1.0)));
  auto* plus = Plus();
  auto list = MakeList({new TValueToken(TFormulaValue(column)), new TValueToken(TFormulaValue(row)), plus});
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(E::ErrNum));
  EXPECT_EQ(plus->Calls, 0);
}

TEST(DoArgumentsTest, MissingArgumentsTakeTheDefaultsAndStringArraysArePassedWhole) {
  TEvalHarness h;
  std::vector<TFormulaValue> seen;
  auto* f = new TTestFunctionToken(
      {TArgType::StringArray, TArgType::Int}, {TFormulaValue(), TFormulaValue(7.0)}, false,
      [&seen](std::vector<TFormulaValue>& v) {
        seen.push_back(v[0]);
        return TFormulaValue(v[1].AsNumber());
      });
  auto list = MakeList({new TValueToken(ArrayValue({{u"a", 1.0}})), &TMissingArgDataToken::Instance(), f});
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(7.0));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], ArrayValue({{u"a", u"1"}}));

  // A string-array argument beside an array argument reaches every cell whole.
  seen.clear();
  auto* g = new TTestFunctionToken({TArgType::StringArray, TArgType::Int}, {TFormulaValue(), TFormulaValue(0.0)},
                                   false, [&seen](std::vector<TFormulaValue>& v) {
                                     seen.push_back(v[0]);
                                     return TFormulaValue(v[1].AsNumber() * 2);
                                   });
  auto broadcast = MakeList({new TStrDataToken(u"t", u"", false), new TValueToken(ArrayValue({{1.0, 2.0}})), g});
  EXPECT_EQ(h.Evaluate(*broadcast), ArrayValue({{2.0, 4.0}}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], ArrayValue({{u"t"}}));
  EXPECT_EQ(seen[1], ArrayValue({{u"t"}}));
}

TEST(GetArgListTest, StopsAtTheFirstErrorWithoutEvaluatingEarlierArguments) {
  TEvalHarness h;
  int evaluated = 0;
  auto* replace = new TTestFunctionToken(
      {TArgType::String, TArgType::UInt, TArgType::UInt, TArgType::String},
      {TFormulaValue(u""), TFormulaValue(0.0), TFormulaValue(0.0), TFormulaValue(u"")}, false,
      [](std::vector<TFormulaValue>&) { return TFormulaValue(u"replaced"); });
  // 3 + IFERROR(REPLACE(A1, NA(), 1, B1), 5)
  auto list = MakeList({new TNumDataToken(3), new TRaisingToken([&evaluated] { ++evaluated; }),
                        new TErrDataToken(E::ErrNA), new TNumDataToken(1), new TStrDataToken(u"b", u"", false),
                        replace, new TNumDataToken(5), new TIfErrorToken(), &TSumPairToken::Instance()});
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(8.0));
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(replace->Calls, 0);

  // With keepErrors the error is kept as the argument's value and the rest
  // is pulled.
  auto* keeping = new TTestFunctionToken({TArgType::Double, TArgType::Double}, {TFormulaValue(0.0), TFormulaValue(0.0)},
                                         true, [](std::vector<TFormulaValue>& v) {
                                           return v[1].IsError() ? TFormulaValue(v[0].AsNumber()) : TFormulaValue(-1.0);
                                         });
  auto kept = MakeList({new TRaisingToken([&evaluated] { ++evaluated; }), new TErrDataToken(E::ErrRef), keeping});
  EXPECT_EQ(h.Evaluate(*kept), TFormulaValue(0.0));
  EXPECT_EQ(evaluated, 1);
}

TEST(GetRangeOrArrayTest, ReferencesConstantsAndErrors) {
  CurrentLocale locale(u"en-US");
  TEvalHarness h;
  struct Case {
    const char* what;
    TBaseParsedToken* token;
    bool allowArrays, allowSingle;
    E result;
    int32_t pairs;
    bool hasArray, isSingle;
  };
  const TAddress a1 = Cell(&h.Xls, 1, 1);
  const Case cases[] = {
      {"single cell", new TTestRefToken({a1, a1}), true, true, NoErrorValue, 1, false, false},
      {"constant", new TNumDataToken(5), true, true, NoErrorValue, 0, true, true},
      {"constant, no single values", new TNumDataToken(5), true, false, E::ErrNA, 0, false, false},
      {"constant, no arrays", new TNumDataToken(5), false, true, E::ErrNA, 0, false, false},
      {"error constant", new TErrDataToken(E::ErrDiv0), true, true, E::ErrDiv0, 0, false, false},
      {"text constant", new TStrDataToken(u"x", u"", false), true, true, NoErrorValue, 0, true, true},
      {"array", new TValueToken(ArrayValue({{1.0, 2.0}})), true, true, NoErrorValue, 0, true, false},
  };
  for (const Case& c : cases) {
    auto list = MakeList({c.token});
    list->ResetPositionToLast();
    TAddressArray addresses;
    TFormulaValueArrayRef array;
    bool isSingle = false;
    EXPECT_EQ(T::GetRangeOrArray(*list, h.Info, h.State, {}, addresses, array, E::ErrRef, c.allowArrays,
                                 c.allowSingle, true, isSingle, false),
              c.result)
        << c.what;
    EXPECT_EQ(TAddressList::Count(addresses), c.pairs) << c.what;
    EXPECT_EQ(array != nullptr, c.hasArray) << c.what;
    EXPECT_EQ(isSingle, c.isSingle) << c.what;
    EXPECT_EQ(list->Position, 0) << c.what;
    EXPECT_FALSE(h.Info.IsArrayFormula) << c.what;
  }
  auto constant = MakeList({new TNumDataToken(5)});
  constant->ResetPositionToLast();
  TAddressArray addresses;
  TFormulaValueArrayRef array;
  T::GetRangeOrArray(*constant, h.Info, h.State, {}, addresses, array, true);
  EXPECT_EQ(*array, (TFormulaValueArray{{5.0}}));
}

// Returns several references at once, as the reference functions do; in
// value context the values of those cells.
class TReferencesToken : public TBaseParsedToken {
 public:
  TReferencesToken(TFormulaValue refs, TFormulaValue values, bool marksAddresses)
      : TBaseParsedToken(0), Refs(std::move(refs)), Values(std::move(values)), MarksAddresses(marksAddresses) {}
  DEDODIV_TOKEN_CLONE(TReferencesToken)
  int32_t Get_GetId() const override { return Ptg::FuncVar; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState&, TCalcStack) override {
    SawArrayFormula = info.IsArrayFormula;
    return Values;
  }
  TFormulaValue EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState& calcState, TCalcStack) override {
    if (MarksAddresses) calcState.TAddressResult = true;
    return Refs;
  }
  TFormulaValue Refs, Values;
  bool MarksAddresses;
  bool SawArrayFormula = false;
};

TEST(GetRangeOrArrayTest, ArraysOfReferences) {
  TEvalHarness h;
  auto refs = std::make_shared<TFormulaValueArray>(
      TFormulaValueArray{{TSingleFormulaValue(Cell(&h.Xls, 1, 1)), TSingleFormulaValue(Cell(&h.Xls, 2, 2))}});
  const TFormulaValue values = ArrayValue({{10.0, 20.0}});
  for (bool marks : {true, false}) {
    auto* token = new TReferencesToken(TFormulaValue(refs), values, marks);
    auto list = MakeList({token});
    list->ResetPositionToLast();
    TAddressArray addresses;
    TFormulaValueArrayRef array;
    EXPECT_EQ(T::GetRangeOrArray(*list, h.Info, h.State, {}, addresses, array, true), NoErrorValue);
    ASSERT_NE(array, nullptr);
    // Marked: the references themselves; otherwise the values, read as an
    // array formula.
    EXPECT_EQ(TFormulaValue(array), marks ? TFormulaValue(refs) : values) << marks;
    EXPECT_EQ(token->SawArrayFormula, !marks);
    EXPECT_FALSE(h.Info.IsArrayFormula);
  }

  EXPECT_TRUE(T::IsFullOfErrors(TFormulaValue(E::ErrNA)));
  EXPECT_TRUE(T::IsFullOfErrors(ArrayValue({{TSingleFormulaValue(E::ErrNA), TSingleFormulaValue(E::ErrRef)}})));
  EXPECT_FALSE(T::IsFullOfErrors(ArrayValue({{TSingleFormulaValue(E::ErrNA), 1.0}})));
  EXPECT_FALSE(T::IsFullOfErrors(TFormulaValue(1.0)));
  EXPECT_TRUE(T::IsFullOfAddresses(TFormulaValue(refs)));
  EXPECT_FALSE(T::IsFullOfAddresses(TFormulaValue(Cell(&h.Xls, 1, 1))));
  EXPECT_FALSE(T::IsFullOfAddresses(ArrayValue({{1.0}})));
}

TEST(GetRangeOrArrayTest, SingleRectangleForm) {
  TEvalHarness h;
  const TAddress a1 = Cell(&h.Xls, 1, 1), b2 = Cell(&h.Xls, 2, 2), c3 = Cell(&h.Xls, 3, 3);
  auto run = [&](TBaseParsedToken* token, TAddress& first, TAddress& last) {
    auto list = MakeList({token});
    list->ResetPositionToLast();
    TFormulaValueArrayRef array;
    return T::GetRangeOrArray(*list, h.Info, h.State, {}, first, last, array, E::ErrValue, true);
  };
  TAddress first, last;
  EXPECT_EQ(run(new TTestRefToken({a1, b2}), first, last), NoErrorValue);
  EXPECT_EQ(first, a1);
  EXPECT_EQ(last, b2);
  EXPECT_EQ(run(new TTestRefToken({a1, b2, c3, c3}), first, last), E::ErrValue);
}

TEST(GetRangeTest, AddressListsOfReferenceValues) {
  TFakeWorkbook xls;
  const TAddress a1 = Cell(&xls, 1, 1), b2 = Cell(&xls, 2, 2), c3 = Cell(&xls, 3, 3);
  TAddressArray list;
  EXPECT_EQ(T::GetRange(TFormulaValue(a1), list, E::ErrRef), NoErrorValue);
  EXPECT_EQ(list, (TAddressArray{a1, a1}));
  EXPECT_EQ(T::GetRange(TFormulaValue::Create(a1, b2, false), list, E::ErrRef), NoErrorValue);
  EXPECT_EQ(list, (TAddressArray{a1, b2}));
  TFormulaValue unionValue = TFormulaValue::Create(std::vector<TAddress>{a1, b2, c3, c3}, true);
  EXPECT_EQ(T::GetRange(unionValue, list, E::ErrRef), NoErrorValue);
  EXPECT_EQ(TAddressList::Count(list), 2);
  TAddress first, last;
  EXPECT_EQ(T::GetRange(unionValue, first, last, E::ErrValue), E::ErrValue);
  EXPECT_EQ(T::GetRange(TFormulaValue(5.0), list, E::ErrRef), E::ErrRef);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(T::GetRange(TFormulaValue(E::ErrDiv0), list, E::ErrRef), E::ErrDiv0);

  EXPECT_FALSE(TAddressList::Has3dRef(list));
  EXPECT_TRUE(TAddressList::Has3dRef({a1, Cell(&xls, 1, 1, 2)}));
  EXPECT_EQ(TAddressList::AddAddressRange({a1, b2}, {c3, c3}).size(), 4u);
}

TEST(RangeHelpersTest, SizesTrimmingAndItemValues) {
  TFakeWorkbook xls({u"A", u"B"});
  TCalcState state;
  TFormulaValue err;
  int32_t rows = 0, cols = 0;
  EXPECT_TRUE(T::CalcArraySize(Cell(&xls, 1, 1), Cell(&xls, 2, 3), nullptr, rows, cols, err));
  EXPECT_EQ(std::make_pair(rows, cols), std::make_pair(2, 3));
  EXPECT_TRUE(T::CalcArraySize(Cell(&xls, 5, 5), Cell(&xls, 2, 3), nullptr, rows, cols, err));
  EXPECT_EQ(std::make_pair(rows, cols), std::make_pair(4, 3));
  EXPECT_FALSE(T::CalcArraySize(Cell(&xls, 1, 1), Cell(&xls, 2, 3, 2), nullptr, rows, cols, err, E::ErrRef));
  EXPECT_EQ(err, TFormulaValue(E::ErrRef));
  auto array = std::make_shared<TFormulaValueArray>(TFormulaValueArray{{1.0, 2.0, 3.0}});
  EXPECT_TRUE(T::CalcArraySize(NullAddress(), NullAddress(), array, rows, cols, err));
  EXPECT_EQ(std::make_pair(rows, cols), std::make_pair(1, 3));
  EXPECT_FALSE(T::CalcArraySize(NullAddress(), NullAddress(), nullptr, rows, cols, err));
  EXPECT_EQ(err, TFormulaValue(E::ErrValue));

  xls.SetCell(1, 10, 1, TCellValue(1.0));
  TAddress first = Cell(&xls, 1, 1), last = Cell(&xls, 1048576, 1);
  T::TrimRows(first, last);
  EXPECT_EQ(last.Row, 11);
  xls.SetCell(2, 20, 1, TCellValue(1.0));
  TAddress across = Cell(&xls, 1048576, 1, 2);
  T::TrimRows(first, across);
  EXPECT_EQ(across.Row, 21);
  TAddress high = Cell(&xls, 50, 1), highLast = Cell(&xls, 60, 1);
  T::TrimRows(high, highLast);
  EXPECT_EQ(highLast.Row, 50);

  xls.SetCell(1, 3, 4, TCellValue(u"c"));
  EXPECT_EQ(T::GetItemValue(state, {}, nullptr, Cell(&xls, 2, 3), NullAddress(), 1, 1), TFormulaValue(u"c"));
  EXPECT_EQ(T::GetItemValue(state, {}, array, NullAddress(), NullAddress(), 0, 2), TFormulaValue(3.0));
  EXPECT_EQ(T::GetItemValue(state, {}, array, NullAddress(), NullAddress(), 1, 0), TFormulaValue(E::ErrNA));

  TOneCellRefComparer comparer;
  EXPECT_TRUE(comparer.Equals(TOneCellRef::Create(1, 2), TOneCellRef::Create(1, 2)));
  EXPECT_FALSE(comparer.Equals(TOneCellRef::Create(1, 2), TOneCellRef::Create(2, 1)));
  EXPECT_EQ(comparer.GetHashCode(TOneCellRef::Create(1, 2)), TOneCellRef::Create(1, 2).GetHashCode());

  EXPECT_TRUE(IsNullAddress(NullAddress()));
  EXPECT_FALSE(IsNullAddress(TAddress()));
  EXPECT_TRUE(AddressHasValue(TAddress()));
}

TEST(ArrayHelpersTest, ElementAccessAndPacking) {
  auto row = std::make_shared<TFormulaValueArray>(TFormulaValueArray{{1.0, 2.0, 3.0}});
  auto square = std::make_shared<TFormulaValueArray>(TFormulaValueArray{{1.0, 2.0}, {3.0, 4.0}});
  EXPECT_EQ(T::GetItem(row, 5, 2), TFormulaValue(3.0));  // one row answers every row
  EXPECT_EQ(T::GetItem(row, 0, 3), TFormulaValue(E::ErrNA));
  EXPECT_EQ(T::GetItem(square, 2, 0), TFormulaValue(E::ErrNA));
  EXPECT_EQ(T::GetItem(square, 1, 1), TFormulaValue(4.0));
  EXPECT_TRUE(T::GetItem(TFormulaValueArrayRef(), 0, 0).IsEmpty());

  auto chars = std::make_shared<TCharArray>(TCharArray{{u'a', u'b'}});
  bool isNA = false;
  EXPECT_EQ(T::GetItem(chars, 4, 1, isNA), u'b');
  EXPECT_FALSE(isNA);
  T::GetItem(chars, 0, 2, isNA);
  EXPECT_TRUE(isNA);

  EXPECT_EQ(T::Unpack(TFullArray{{TFormulaValue(5.0)}}), TFormulaValue(5.0));
  EXPECT_EQ(T::UnPack(ArrayValue({{u"x"}})), TFormulaValue(u"x"));
  EXPECT_EQ(T::UnPack(ArrayValue({{1.0, 2.0}})), ArrayValue({{1.0, 2.0}}));
  EXPECT_EQ(T::UnPackToFirstElement(ArrayValue({{1.0, 2.0}})), TFormulaValue(1.0));

  EXPECT_TRUE(T::CompatibleDimensions(ArrayValue({{1.0, 2.0}}), TFormulaValue(1.0)));
  EXPECT_FALSE(T::CompatibleDimensions(ArrayValue({{1.0, 2.0}}), ArrayValue({{1.0}, {2.0}})));
  EXPECT_EQ(T::GetArrayObj(ArrayValue({{1.0, 2.0}}), TFormulaValue())->at(0).size(), 2u);
  EXPECT_EQ(T::GetArrayObj(TFormulaValue(1.0), ArrayValue({{1.0}, {2.0}}))->size(), 2u);

  TFullArray r(1, std::vector<TFormulaValue>(3));
  double d = 0;
  auto mixed = std::make_shared<TFormulaValueArray>(TFormulaValueArray{{1.0, TSingleFormulaValue(E::ErrRef), u"x"}});
  EXPECT_TRUE(T::GetDoubleItem(r, mixed, 0, 0, d, false));
  EXPECT_FALSE(T::GetDoubleItem(r, mixed, 0, 1, d, false));
  EXPECT_FALSE(T::GetDoubleItem(r, mixed, 0, 2, d, false));
  EXPECT_EQ(r[0][1], TFormulaValue(E::ErrRef));
  EXPECT_EQ(r[0][2], TFormulaValue(E::ErrValue));
}

TEST(ArrayHelpersTest, CalcArgumentsPositions) {
  auto* f = Plus();
  auto list = MakeList({new TNumDataToken(1), new TNumDataToken(2), &TSumPairToken::Instance(), new TNumDataToken(4), f});
  list->MoveTo(4);
  bool failed = true;
  EXPECT_EQ(f->CalcArgumentsPositions(*list, failed), (std::vector<int32_t>{4, 3}));
  EXPECT_FALSE(failed);
  EXPECT_EQ(list->Position, 0);
  auto shortList = MakeList({new TNumDataToken(1), f->Clone()});
  shortList->MoveTo(1);
  EXPECT_EQ(f->CalcArgumentsPositions(*shortList, failed), (std::vector<int32_t>{1, 0}));
  EXPECT_TRUE(failed);
}

} }  // namespace
}  // namespace dedodiv
