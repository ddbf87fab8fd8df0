// The criteria objects on their own (which values meet which criterion
// text), the address records, and SUMIF, COUNTIF and AVERAGEIF over sparse
// ranges, array criteria, another sheet and an aborted recalculation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/functions/criteria.h"
#include "spreadsheet/functions/range_if_functions.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

TFormulaValue Num(double d) { return TFormulaValue(d); }
TFormulaValue Text(const char16_t* s) { return TFormulaValue(UString(s)); }

struct TMeets {
  TFormulaValue Criterion;
  TFormulaValue Value;
  bool Expected;
};

TEST(Criteria, WhichValuesMeetWhichCriterion) {
  const TFormulaValue empty;
  const std::vector<TMeets> cases = {
      {Text(u""), empty, true},
      {Text(u""), Text(u""), true},
      {Text(u""), Num(0), false},
      {Text(u""), TFormulaValue(false), false},
      // An operator alone asks for a cell with nothing in it.
      {Text(u"="), empty, true},
      {Text(u"="), Text(u""), false},
      {Text(u"="), Num(0), false},
      {Text(u"<>"), Num(0), true},
      {Text(u"<>"), Text(u"a"), true},
      {Text(u"<>"), empty, false},
      {Text(u"<>"), Text(u""), true},
      {empty, Num(0), true},
      {empty, empty, false},
      {empty, Text(u""), false},
      {Text(u">"), Num(5), false},
      {Text(u">"), Text(u"a"), false},
      {Text(u"<"), Text(u"a"), false},
      {Text(u"=5"), Num(5), true},
      {Text(u"=5"), Text(u"5"), true},
      {Text(u">4"), Num(5), true},
      {Text(u">4"), Text(u"5"), false},
      {Text(u"<>5"), Text(u"5"), true},
      {Text(u"<>5"), Num(5), false},
      {Text(u"> 5"), Num(6), true},
      {Text(u">=5"), Num(5), true},
      {Text(u"<=5"), Num(5.5), false},
      {Text(u">0"), Num(1e-13), false},
      {Text(u"=1E-13"), Num(1e-13), true},
      {Text(u"=0"), Num(1e-13), false},
      {Text(u"true"), TFormulaValue(true), true},
      {Text(u"True"), Text(u"TRUE"), false},
      {Text(u" TRUE"), Text(u" TRUE"), true},
      {Text(u" TRUE"), TFormulaValue(true), false},
      {Text(u"#N/A"), TFormulaValue(E::ErrNA), true},
      {Text(u"#n/a"), TFormulaValue(E::ErrNA), false},
      {Text(u"#n/a"), Text(u"#N/A"), true},
      {TFormulaValue(E::ErrDiv0), TFormulaValue(E::ErrDiv0), true},
      {Text(u"<>#N/A"), Num(1), true},
      {Text(u"a*"), Text(u"apple"), true},
      {Text(u"a*"), Text(u"A"), true},
      {Text(u"a*"), Text(u"ba"), false},
      {Text(u"~*"), Text(u"*"), true},
      {Text(u"~*"), Text(u"a"), false},
      {Text(u"a?c"), Text(u"abc"), true},
      {Text(u"a?c"), Text(u"ac"), false},
      {Text(u">b"), Text(u"c"), true},
      {Text(u">b"), Num(5), false},
      {Text(u">b"), TFormulaValue(true), false},
      {Text(u"<>a*"), Text(u"apple"), false},
      {Text(u"<>a*"), Num(1), true},
      {Text(u"==5"), Text(u"=5"), true},
      {Text(u"==5"), Num(5), false},
      // A date or time in the text is its serial number, compared with numbers.
      {Text(u">1/1/2020"), Num(43831 + 1), true},
      {Text(u">1/1/2020"), Num(43831), false},
      {Text(u"1/1/2020"), Num(43831), true},
      {Text(u">1/1/2020"), Text(u"2/1/2020"), false},
      {Text(u"<12:00"), Num(0.25), true},
      {Num(5), Text(u"5"), true},
      {TFormulaValue(true), Num(1), false},
  };
  for (const TMeets& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Criterion.ToString()) + " against " + testing::Utf8(c.Value.ToString()));
    const IValueCriteriaRef criterion = TValueCriteria_Create(c.Criterion, -1, false);
    EXPECT_EQ(criterion->MeetsCriteria(c.Value), c.Expected);
    // The index of a range tests its numbers against a criterion on a number directly.
    const auto* number = dynamic_cast<const TDoubleCriteria*>(criterion.get());
    if (number != nullptr && c.Value.IsNumber()) EXPECT_EQ(number->MeetsNumber(c.Value.AsNumber()), c.Expected);
  }
  // Every operator against numbers at and around its operand, within the
  // comparison's tolerance and past it.
  using T = TCriteriaType;
  for (const TCriteriaType ct : {T::EQ, T::NE, T::GT, T::GE, T::LT, T::LE})
    for (const double operand : {0.0, -0.0, 1e-13, 2.5, -1e6, 1e15})
      for (const double x : {0.0, -0.0, 1e-13, -1e-13, 2.5, 2.5000000000001, 2.4999999999999, -1e6, -1000000.0000001,
                             1e15, 1e15 + 1, 7.0}) {
        const TDoubleCriteria number(ct, -1, operand);
        SCOPED_TRACE(std::to_string(static_cast<int>(ct)) + " " + std::to_string(operand) + " against " +
                     std::to_string(x));
        EXPECT_EQ(number.MeetsNumber(x), number.MeetsCriteria(Num(x)));
      }
}

TEST(Criteria, OperandKinds) {
  EXPECT_NE(dynamic_cast<TNullCriteria*>(TValueCriteria_Create(TFormulaValue(), -1, false).get()), nullptr);
  EXPECT_NE(dynamic_cast<TDoubleCriteria*>(TValueCriteria_Create(Text(u"> 5 "), -1, false).get()), nullptr);
  EXPECT_NE(dynamic_cast<TBoolCriteria*>(TValueCriteria_Create(Text(u"<>false"), -1, false).get()), nullptr);
  EXPECT_NE(dynamic_cast<TErrCriteria*>(TValueCriteria_Create(Text(u"#DIV/0!"), -1, false).get()), nullptr);
  // A date in a workbook counting from 1904 is that system's serial number.
  EXPECT_TRUE(TValueCriteria_Create(Text(u"1/1/2020"), -1, true)->MeetsCriteria(Num(43831 - 1462)));
  const IValueCriteriaRef kept = TValueCriteria_Create(Text(u"=<5"), -1, false);
  auto* s = dynamic_cast<TStringWithWildcardsCriteria*>(kept.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Value, u"<5");
  EXPECT_EQ(s->ct, TCriteriaType::EQ);
}

// Texts read through a pass's criteria cache, each twice and in both date
// systems: the same criteria as read without it (a remembered date keeps the
// system it was read in, a text that is no date stays one).
TEST(Criteria, TextsReadThroughAPassCacheMakeTheSameCriteria) {
  TCriteriaCache cache;
  const char16_t* texts[] = {u"1/1/2020", u">=1/1/2020", u"12:30", u"North", u"<>Grp05", u"TRUE", u"5", u"1/1/2020"};
  for (int round = 0; round < 2; ++round)
    for (const bool dates1904 : {false, true})
      for (const char16_t* text : texts) {
        std::u16string plain, cached;
        TValueCriteria_Create(Text(text), -1, dates1904)->AppendKey(plain);
        TValueCriteria_Create(Text(text), -1, dates1904, &cache)->AppendKey(cached);
        EXPECT_EQ(cached, plain) << std::string(text, text + std::char_traits<char16_t>::length(text)) << " 1904 "
                                 << dates1904;
      }
  EXPECT_TRUE(TValueCriteria_Create(Text(u"1/1/2020"), -1, true, &cache)->MeetsCriteria(Num(43831 - 1462)));
  EXPECT_TRUE(TValueCriteria_Create(Text(u"1/1/2020"), -1, false, &cache)->MeetsCriteria(Num(43831)));
}

TEST(Criteria, AddressRecords) {
  TAddressOrErrorMatrix m = TAddressOrErrorMatrix::Create(1, 3);
  EXPECT_TRUE(m.HasError(0, 0));  // zero-filled counts as an error
  const TAddress a = CreateAddress(nullptr, UString(), 1, 2, 3);
  m.SetItem(0, 1, TAddressOrError::Create(TAddressArray{a, a}));
  EXPECT_FALSE(m.GetItem(4, 1).HasError());
  EXPECT_EQ(m.GetItem(4, 3).Error, E::ErrNA);
  EXPECT_EQ(m.GetLength(0), 1);
  EXPECT_EQ(m.GetLength(1), 3);
  EXPECT_EQ(GetErrArrayLength(TAddressOrErrorMatrix(), 1), 1);
  EXPECT_THROW(GetErrArrayLength(m, 2), std::exception);
  EXPECT_EQ(m.CheckFirstValidRange().Address.size(), 2u);
  TCriteriaAndAddressList list(2);
  EXPECT_TRUE(list.FirstValidRange.HasError());
  list.SetRange(0, TAddressOrErrorMatrix::Create(1, 1));
  list.SetRange(1, m);
  EXPECT_FALSE(list.FirstValidRange.HasError());
  list.SetCriteria(0, {{TValueCriteria_Create(Text(u">1"), -1, false)}});
  list.SetCriteria(1, {{TValueCriteria_Create(Text(u"<5"), -1, false),
                          TValueCriteria_Create(Text(u"<3"), -1, false)}});
  EXPECT_TRUE(TBaseRangeIfToken::MeetsAnyCriteria(list, Num(4), 0, 0));
  EXPECT_FALSE(TBaseRangeIfToken::MeetsAnyCriteria(list, Num(4), 0, 1));
  EXPECT_FALSE(TBaseRangeIfToken::MeetsAnyCriteria(list, Num(2), 0, 2));
}

class RangeIfFunctions : public ::testing::Test {
 protected:
  RangeIfFunctions() {
    auto& x = Book.Xls;
    // A1:A5: 5, "5", 5, #DIV/0!, "" ; B1:B5: 1, 2, 3, 4, 5.
    x.SetCell(1, 1, 1, 5.0);
    x.SetCell(1, 2, 1, UString(u"5"));
    x.SetCell(1, 3, 1, 5.0);
    x.SetCell(1, 4, 1, TCellValue(E::ErrDiv0));
    x.SetCell(1, 5, 1, UString(u""));
    for (int r = 1; r <= 5; ++r) x.SetCell(1, r, 2, static_cast<double>(r));
    // D1:D3 empty; E1:E3: 1, 2, 3; F: texts that match.
    for (int r = 1; r <= 3; ++r) x.SetCell(1, r, 5, static_cast<double>(r));
    x.SetCell(1, 1, 6, UString(u"apple"));
    x.SetCell(1, 2, 6, UString(u"avocado"));
    // G1:G10 scores; H1:H10 names (sparse).
    const double g[] = {40, 55, 70, 85, 90, 30, 65, 75, 50, 95};
    for (int r = 0; r < 10; ++r) x.SetCell(1, r + 1, 7, g[r]);
    // Sheet2: criteria in A1:A2, the sum column goes further on Sheet3.
    x.SetCell(2, 1, 1, UString(u"x"));
    x.SetCell(2, 2, 1, UString(u"y"));
    for (int r = 1; r <= 6; ++r) x.SetCell(3, r, 1, 10.0 * r);
  }

  void Check(const std::vector<std::pair<const char16_t*, const char*>>& cases) {
    for (const auto& [formula, expected] : cases) {
      SCOPED_TRACE(testing::Utf8(formula));
      EXPECT_EQ(Book.Text(formula), expected);
    }
  }

  TFunctionBook Book;
};

TEST_F(RangeIfFunctions, SumCountAndAverage) {
  Check({
      {u"=SUMIF(A1:A3,5)", "10"},
      {u"=COUNTIF(A1:A3,5)", "3"},
      {u"=SUMIF(A1:A5,5,B1:B5)", "6"},
      {u"=SUMIF(A1:A5,5,B1)", "6"},
      {u"=SUMIF(A1:A5,5,B1:C2)", "6"},
      {u"=AVERAGEIF(A1:A5,5,B1)", "2"},
      {u"=AVERAGEIF(F1:F3,\"a*\")", "#DIV/0!"},
      {u"=COUNTIF(F1:F3,\"a*\")", "2"},
      {u"=COUNTIF(A1:A10,\"\")", "6"},
      {u"=COUNTIF(A1:A10,\"<>\")", "5"},
      {u"=COUNTIF(A:A,\"\")", "1048572"},
      {u"=COUNTIF(A1:A5,1/0)", "1"},
      {u"=COUNTIF(A1:A5,\"#DIV/0!\")", "1"},
      {u"=COUNTIF(A1:A5,\"<>5\")", "3"},
      {u"=SUMIF(D1:D3,\"\",E1:E3)", "6"},
      {u"=SUMIF(D1:D3,\"x\",E1:E3)", "0"},
      {u"=SUMIF(A1:A5,{5,\"#DIV/0!\"},B1:B5)", "{6,4}"},
      {u"=COUNTIF((A1:A2,C1:C2),5)", "#VALUE!"},
      {u"=COUNTIF(5,5)", "#VALUE!"},  // a value in place of the range has no cells, as in both peers
      {u"=COUNTIF(G1:G10,\">=50\")", "8"},
      {u"=COUNTIF(G:G,\">=50\")", "8"},
      {u"=AVERAGEIF(G1:G10,\">=50\")", "73.125"},
      {u"=SUMIF(G1:G10,\"<50\")", "70"},
      {u"=SUMIF(A1:A5,#N/A,B1:B5)", "0"},
  });
}

// "=" with nothing after it is met only by a cell with nothing in it, and
// "<>" by every other cell: an empty text (A5) is not blank to them, while
// the empty criterion takes both.
TEST_F(RangeIfFunctions, AnOperatorAloneAsksForABlankCell) {
  Check({
      {u"=COUNTIF(A5,\"=\")", "0"},
      {u"=COUNTIF(A5,\"\")", "1"},
      {u"=COUNTIF(A5,\"<>\")", "1"},
      {u"=COUNTIF(D1,\"=\")", "1"},
      {u"=COUNTIF(A1:A10,\"=\")", "5"},
      {u"=COUNTIF(A1:A10,\"<>\")", "5"},
      {u"=COUNTIF(A:A,\"=\")", "1048571"},
      {u"=COUNTIFS(A1:A10,\"=\",B1:B10,\"\")", "5"},
      {u"=SUMIF(A1:A6,\"=\",B1:B6)", "0"},
      {u"=SUMIF(A1:A5,\"<>\",B1:B5)", "15"},
      {u"=COUNTIF(A1:A10,\"=5\")", "3"},
  });
}

// The criterion meets an empty cell and the sum range is on another sheet
// whose data go further down than the criteria sheet's.
TEST_F(RangeIfFunctions, TheSumRangeSheetSetsTheLastRowWalked) {
  Check({
      {u"=SUMIF(Sheet2!A1:A6,\"\",Sheet3!A1:A6)", "180"},
      {u"=SUMIF(Sheet2!A1:A6,\"<>y\",Sheet3!A1)", "190"},
      {u"=SUMIF(Sheet2!A:A,\"y\",Sheet3!A:A)", "20"},
  });
}

TEST_F(RangeIfFunctions, AnAbortedRecalculationGivesNA) {
  auto list = Book.Parse(u"=SUMIF(G1:G10,\">0\")");
  TWorkbookInfo info(&Book.Xls, 1, 99, 25, 1, 1, 0, 0, false);
  TCalcState aborted;
  aborted.Aborted = true;
  EXPECT_EQ(testing_support::Render(list->EvaluateAll(info, aborted, TCalcStack::Create())), "#N/A");
}

} }  // namespace
}  // namespace dedodiv
