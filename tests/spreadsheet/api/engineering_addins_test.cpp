// The radix, unit, integer and small numeric add-ins and the BASE and
// DECIMAL tokens, calculated in a workbook: tables of formula and result
// from the functions' documented edge cases, seeded cases whose answers
// came from Python (int(text, base), math.gcd, math.lcm and fractions for
// MROUND, QUOTIENT, DOLLARDE and DOLLARFR), and RANDBETWEEN's spread over
// its range, also with two threads drawing at once.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/functions/numeric_addins.h"
#include "spreadsheet/values/formula_contents.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

struct TNear {
  const char16_t* Formula;
  double Value;
};

class EngineeringAddins : public ::testing::Test {
 protected:
  EngineeringAddins() {
    Xls.NewFile(1);
    // A1:A3 numbers, A4 empty in a used row (B4 holds a value), A5 text;
    // C1 a one-cell text, D1 #DIV/0!.
    Xls.SetCellValue(1, 1, 2.0, -1);
    Xls.SetCellValue(2, 1, 3.0, -1);
    Xls.SetCellValue(3, 1, 4.0, -1);
    Xls.SetCellValue(4, 2, 1.0, -1);
    Xls.SetCellValue(5, 1, TCellValue(UString(u"abc")), -1);
    Xls.SetCellValue(1, 3, TCellValue(UString(u"1F")), -1);
    Xls.SetCellValue(1, 4, TCellValue(TZozFormulaErrorValue::ErrDiv0), -1);
  }

  // The formula's result at G1 after a recalculation.
  TFormulaValue Eval(const char16_t* formula) {
    Xls.SetCellValue(1, 7, Formula(formula), -1);
    Xls.Recalc(true);
    return TFormulaValue(Xls.GetCellValue(1, 7).AsFormula().FormulaResult());
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(testing_support::Render(Eval(c.Formula)), c.Expected);
    }
  }

  void CheckNear(const std::vector<TNear>& cases, double tolerance = 1e-14) {
    for (const TNear& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      const TFormulaValue v = Eval(c.Formula);
      ASSERT_TRUE(v.IsNumber()) << testing_support::Render(v);
      EXPECT_NEAR(v.AsNumber(), c.Value, tolerance * std::max(1.0, std::fabs(c.Value)));
    }
  }

  DAziZada Xls;
};

TEST_F(EngineeringAddins, BaseAndDecimal) {
  Check({
      {u"=BASE(255,16)", "\"FF\""},
      {u"=BASE(255,16,4)", "\"00FF\""},
      {u"=BASE(255,16,1)", "\"FF\""},
      {u"=BASE(0,2)", "\"0\""},
      {u"=BASE(7.9,2)", "\"111\""},
      {u"=BASE(35,36)", "\"Z\""},
      {u"=BASE(9007199254740992,36)", "\"2GOSA7PA2GW\""},
      {u"=BASE(9007199254740994,36)", "#NUM!"},
      {u"=BASE(-1,16)", "#NUM!"},
      {u"=BASE(1,37)", "#NUM!"},
      {u"=BASE(1,1)", "#NUM!"},
      {u"=BASE(1,2,-1)", "#VALUE!"},
      {u"=BASE(\"x\",2)", "#VALUE!"},
      {u"=LEN(BASE(1,2,32767))", "32767"},
      {u"=BASE(1,2,32768)", "#VALUE!"},  // longer than a text may be
      {u"=BASE(1,2,3000000000)", "#NUM!"},
      {u"=DECIMAL(\"ff\",16)", "255"},
      {u"=DECIMAL(\"FF\",16)", "255"},
      {u"=DECIMAL(\"\",16)", "0"},
      {u"=DECIMAL(\"1 0\",16)", "#NUM!"},
      {u"=DECIMAL(\"-1\",16)", "#NUM!"},
      {u"=DECIMAL(\"1.5\",16)", "#NUM!"},
      {u"=DECIMAL(\"z\",36)", "35"},
      {u"=DECIMAL(\"19\",8)", "#NUM!"},
      {u"=DECIMAL(\"000\",1)", "0"},
      {u"=DECIMAL(\"1\",-1)", "#VALUE!"},
      {u"=DECIMAL(BASE(123456789,7),7)", "123456789"},
  });
}

TEST_F(EngineeringAddins, RadixAddins) {
  Check({
      {u"=DEC2BIN(511)", "\"111111111\""},
      {u"=DEC2BIN(512)", "#NUM!"},
      {u"=DEC2BIN(-512)", "\"1000000000\""},
      {u"=DEC2BIN(-513)", "#NUM!"},
      {u"=DEC2BIN(-1,3)", "\"1111111111\""},
      {u"=DEC2BIN(5,2)", "#NUM!"},
      {u"=DEC2BIN(5,10.9)", "\"0000000101\""},
      {u"=DEC2BIN(5,11)", "#NUM!"},
      {u"=DEC2BIN(5,0)", "#NUM!"},
      {u"=DEC2BIN(-0.5)", "\"0\""},
      {u"=DEC2HEX(-1)", "\"FFFFFFFFFF\""},
      {u"=DEC2HEX(255,4)", "\"00FF\""},
      {u"=DEC2OCT(-1)", "\"7777777777\""},
      {u"=HEX2BIN(\"1FF\")", "\"111111111\""},
      {u"=HEX2BIN(\"200\")", "#NUM!"},
      {u"=HEX2BIN(\"FFFFFFFE00\")", "\"1000000000\""},
      {u"=HEX2BIN(\"FFFFFFFDFF\")", "#NUM!"},
      {u"=OCT2HEX(\"7777777777\")", "\"FFFFFFFFFF\""},
      {u"=OCT2BIN(\"17\",6)", "\"001111\""},
      {u"=HEX2OCT(\"FFFFFFFF00\")", "\"7777777400\""},
      {u"=BIN2OCT(\"1111111111\",2)", "\"7777777777\""},  // places ignored for negatives
      {u"=BIN2HEX(\"\")", "\"0\""},
      {u"=BIN2DEC(\"\")", "0"},
      {u"=BIN2DEC(\"1111111111\")", "-1"},
      {u"=OCT2DEC(\"7777777777\")", "-1"},
      {u"=HEX2DEC(\"FFFFFFFFFF\")", "-1"},
      {u"=BIN2DEC(\"12\")", "#NUM!"},
      {u"=BIN2DEC(\" 1\")", "#NUM!"},
      {u"=BIN2DEC(\"10000000000\")", "#NUM!"},
      {u"=HEX2DEC(\"ff\")", "255"},
      {u"=HEX2DEC(C1)", "31"},
      {u"=BIN2DEC(101)", "5"},  // a number is read as its text
      {u"=BIN2DEC(\"1\",2)", "#VALUE!"},
      {u"=DEC2BIN(1,2,3)", "#VALUE!"},
      {u"=DEC2BIN(1/0,2,3)", "#DIV/0!"},  // an error argument before the count
      {u"=DEC2BIN(\"x\")", "#VALUE!"},
  });
  // Seeded ten-digit texts; Python's int(text, base) with the sign of the
  // ten-digit two's complement.
  CheckNear({
      {u"=BIN2DEC(\"10010111\")", 151},
      {u"=BIN2DEC(\"1000010001\")", -495},
      {u"=BIN2DEC(\"1100111101\")", -195},
      {u"=BIN2DEC(\"1110001100\")", -116},
      {u"=OCT2DEC(\"1663441660\")", 248398768},
      {u"=OCT2DEC(\"3240526501\")", 444771649},
      {u"=OCT2DEC(\"4456030730\")", -457690664},
      {u"=OCT2DEC(\"7022610040\")", -129298400},
      {u"=HEX2DEC(\"5fd4eba76e\")", 411594106734},
      {u"=HEX2DEC(\"FF055B3F4A\")", -4205101238},
      {u"=HEX2DEC(\"FE27EE3E03\")", -7920009725},
      {u"=HEX2DEC(\"185AD04668\")", 104602814056},
      {u"=HEX2DEC(\"334052bd3d\")", 220122496317},
      {u"=HEX2DEC(\"a3077e1303\")", -399306255613},
  });
  // Every value of the ten-digit ranges goes to text and back.
  for (const char16_t* pair : {u"BIN", u"OCT", u"HEX"}) {
    for (const double v : {-512.0, -300.0, -1.0, 0.0, 1.0, 77.0, 511.0}) {
      const std::u16string f = u"=" + std::u16string(pair) + u"2DEC(DEC2" + std::u16string(pair) + u"(" +
                               platform::Utf8ToUtf16(std::to_string(static_cast<int>(v))) + u"))";
      const TFormulaValue r = Eval(f.c_str());
      ASSERT_TRUE(r.IsNumber()) << testing::Utf8(f);
      EXPECT_EQ(r.AsNumber(), v) << testing::Utf8(f);
    }
  }
}

TEST_F(EngineeringAddins, IntegerAndTestAddins) {
  Check({
      {u"=ISODD(-3)", "TRUE"},
      {u"=ISODD(3.9)", "TRUE"},
      {u"=ISEVEN(-0.5)", "TRUE"},
      {u"=ISODD(TRUE)", "TRUE"},
      {u"=ISEVEN(\"x\")", "#VALUE!"},
      {u"=DELTA(5)", "0"},
      {u"=DELTA(0)", "1"},
      {u"=DELTA(1.0,1)", "1"},
      {u"=GESTEP(-1)", "0"},
      {u"=GESTEP(5,5)", "1"},
      {u"=GESTEP(1,2,3)", "#VALUE!"},
      {u"=MROUND(10,3)", "9"},
      {u"=MROUND(7.5,5)", "10"},
      {u"=MROUND(-7.5,-5)", "-10"},
      {u"=MROUND(5,-2)", "#NUM!"},
      {u"=MROUND(0,-2)", "0"},
      {u"=MROUND(5,0)", "0"},
      {u"=GCD(24,36)", "12"},
      {u"=GCD(5.9,10)", "5"},
      {u"=GCD(0,0)", "0"},
      {u"=GCD(-1,4)", "#NUM!"},
      {u"=GCD(9007199254740994)", "#NUM!"},
      {u"=GCD(A1:A3,{12,18})", "1"},
      {u"=GCD(A1:A5)", "#VALUE!"},  // a text cell of the range
      {u"=GCD(D1,4)", "#DIV/0!"},
      {u"=LCM(4,6)", "12"},
      {u"=LCM(0,5)", "0"},
      {u"=LCM(A1:A4)", "0"},  // A4 is an empty cell of a used row
      {u"=LCM(A1:A3)", "12"},
      // A running multiple past 2^63 can no longer be divided in 64 bits.
      {u"=LCM(9007199254740881,9007199254740847,3)", "#NUM!"},
      {u"=MULTINOMIAL(2,3,4)", "1260"},
      {u"=MULTINOMIAL(171)", "#NUM!"},
      {u"=MULTINOMIAL(100,71)", "#NUM!"},
      {u"=MULTINOMIAL(A4)", "1"},
      {u"=MULTINOMIAL(-1)", "#NUM!"},
  });
  // Seeded lists: Python's math.gcd and math.lcm.
  struct TList {
    const char* Values;
    double Gcd, Lcm;
  };
  const TList lists[] = {
      {"2083,6516,29412", 1, 11089000476},     {"818,14610", 2, 5975490},
      {"3600,11238,8586,5472", 6, 122219992800}, {"26250,15936,21960,376110", 6, 7616979720000},
      {"2720,6138", 2, 8347680},               {"36396,1221", 3, 14813172},
      {"8634,1609,284", 1, 1972679052},        {"14508,119700", 36, 48239100},
  };
  for (const TList& l : lists) {
    const std::u16string gcd = u"=GCD(" + platform::Utf8ToUtf16(l.Values) + u")";
    const std::u16string lcm = u"=LCM(" + platform::Utf8ToUtf16(l.Values) + u")";
    CheckNear({{gcd.c_str(), l.Gcd}, {lcm.c_str(), l.Lcm}}, 0);
  }
}

// Entered as an array formula, an add-in function given a range of several
// cells for a single value answers cell by cell, a range beside an array
// along both; an error of a cell is that element's answer.
TEST_F(EngineeringAddins, ARangeForASingleValueIsReadCellByCellInAnArrayFormula) {
  const TCase cases[] = {
      {u"{=SUMPRODUCT(MROUND(A1:A3,2))}", "10"},
      {u"{=SUMPRODUCT(QUOTIENT(A1:A3,{1,2}))}", "13"},
      {u"{=SUMPRODUCT(MROUND(A1:B1,2))}", "2"},  // B1 empty
      {u"{=SUMPRODUCT(MROUND(A1:A5,2))}", "#VALUE!"},  // A5 a text
      {u"{=SUMPRODUCT(ISODD(D1:D2))}", "#DIV/0!"},
      {u"{=SUMPRODUCT(MROUND(A:XFD,2))}", "#NUM!"},  // past the largest array
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.Formula));
    const TFormulaSpan oneCell = TFormulaSpan::Create(1, 1, true);
    Xls.SetCellValue(1, 7, TCellValue(TFormula::Create(c.Formula, TSingleFormulaValue(), oneCell)), -1);
    Xls.Recalc(true);
    EXPECT_EQ(testing_support::Render(Xls.GetCellValue(1, 7).AsFormula().FormulaResult()), c.Expected);
  }
}

TEST_F(EngineeringAddins, SmallNumericAddins) {
  Check({
      {u"=DOLLARDE(1.02,16)", "1.125"},
      {u"=DOLLARFR(1.125,16)", "1.02"},
      {u"=DOLLARDE(-1.02,16)", "-1.125"},
      {u"=DOLLARDE(1.1,0.5)", "#DIV/0!"},
      {u"=DOLLARDE(1.1,-1)", "#NUM!"},
      {u"=DOLLARDE(1.1,1)", "1.1"},
      {u"=EFFECT(0.0525,0.9)", "#NUM!"},
      {u"=EFFECT(0,4)", "#NUM!"},
      {u"=FACTDOUBLE(6)", "48"},
      {u"=FACTDOUBLE(7)", "105"},
      {u"=FACTDOUBLE(0)", "1"},
      {u"=FACTDOUBLE(1)", "1"},
      {u"=FACTDOUBLE(-1)", "1"},
      {u"=FACTDOUBLE(-1.5)", "#NUM!"},
      {u"=FACTDOUBLE(301)", "#NUM!"},
      {u"=FACTDOUBLE(6.9)", "48"},
      {u"=QUOTIENT(-10,3)", "-3"},
      {u"=QUOTIENT(5,0)", "#DIV/0!"},
      {u"=QUOTIENT(4.5,1.5)", "3"},
      {u"=RANDBETWEEN(5,5)", "5"},
      {u"=RANDBETWEEN(3,1)", "#NUM!"},
      {u"=SERIESSUM(2,1,2,{1,2,3})", "114"},
      {u"=SERIESSUM(-2,0.5,1,{1,2,3})", "0"},
      {u"=SERIESSUM(2,1,2,A4:B4)", "8"},  // the empty cell is a coefficient 0
      {u"=SERIESSUM(2,1,2,A1:A5)", "#VALUE!"},
      {u"=SERIESSUM(2,1,2)", "#VALUE!"},
      {u"=SERIESSUM(10,308,0,{1,1})", "#NUM!"},  // the sum leaves the double range
      {u"=SERIESSUM(10,300,10,{1,1})", "1e+300"},  // an overflowing term counts 0
      {u"=SQRTPI(-1)", "#NUM!"},
      {u"=SQRTPI(0)", "0"},
      {u"=SQRTPI(\"x\")", "#VALUE!"},
      {u"=QUOTIENT(1,2,3)", "#VALUE!"},
      {u"=QUOTIENT(D1,2,3)", "#VALUE!"},  // the count before the errors
  });
  CheckNear({
      {u"=DOLLARDE(1.1,32)", 1.3125},
      {u"=EFFECT(0.0525,4)", 0.05354266737075819},
      {u"=EFFECT(0.0525,4.9)", 0.05354266737075819},
      {u"=NOMINAL(0.053543,4)", 0.052500319868356016},
      {u"=FACTDOUBLE(300)", 8.154414069380598e+307},
      {u"=SQRTPI(1)", 1.7724538509055159},
      // Seeded prices and rounding cases; exact results from fractions.
      {u"=MROUND(-494.06,-16.97)", -492.13},  {u"=QUOTIENT(-494.06,-16.97)", 29},
      {u"=MROUND(-283.94,-6.09)", -286.23},   {u"=QUOTIENT(-283.94,-6.09)", 46},
      {u"=MROUND(67.65,19.86)", 59.58},       {u"=QUOTIENT(67.65,19.86)", 3},
      {u"=MROUND(451.84,13.71)", 452.43},     {u"=QUOTIENT(451.84,13.71)", 32},
      {u"=MROUND(-449.79,-8.53)", -452.09},   {u"=QUOTIENT(-449.79,-8.53)", 52},
      {u"=MROUND(337.82,3.08)", 338.8},       {u"=QUOTIENT(337.82,3.08)", 109},
      {u"=DOLLARDE(33.094,100)", 33.094},     {u"=DOLLARFR(33.094,100)", 33.094},
      {u"=DOLLARDE(-45.043,64)", -45.0671875}, {u"=DOLLARFR(-45.043,64)", -45.02752},
      {u"=DOLLARDE(-39.748,16)", -43.675},    {u"=DOLLARFR(-39.748,16)", -39.11968},
      {u"=DOLLARDE(21.89,2)", 25.45},         {u"=DOLLARFR(21.89,2)", 21.178},
      {u"=DOLLARDE(32.972,64)", 33.51875},    {u"=DOLLARFR(32.972,64)", 32.62208},
  });
}

TEST_F(EngineeringAddins, ConvertFindsUnitsByTheirExactNames) {
  Check({
      {u"=CONVERT(1,\"lbm\",\"g\")", "453.59237"},
      {u"=CONVERT(1,\"yr\",\"day\")", "365.25"},
      {u"=CONVERT(68,\"F\",\"C\")", "20"},
      {u"=CONVERT(0,\"C\",\"K\")", "273.15"},
      {u"=CONVERT(0,\"C\",\"mK\")", "273150"},
      {u"=CONVERT(100,\"C\",\"F\")", "212"},
      {u"=CONVERT(1,\"km\",\"m\")", "1000"},
      {u"=CONVERT(1,\"m\",\"km\")", "0.001"},
      {u"=CONVERT(1,\"kWh\",\"J\")", "3600000"},
      {u"=CONVERT(1,\"sg\",\"g\")", "14593.9029372064"},
      {u"=CONVERT(1,\"Km\",\"m\")", "#N/A"},
      {u"=CONVERT(1,\"M\",\"m\")", "#N/A"},
      {u"=CONVERT(1,\"kft\",\"m\")", "#N/A"},
      {u"=CONVERT(1,\"LBM\",\"g\")", "#N/A"},
      {u"=CONVERT(1,\"L\",\"tsp\")", "#N/A"},
      {u"=CONVERT(1,\" m\",\"m\")", "#N/A"},
      {u"=CONVERT(1,\"\",\"m\")", "#N/A"},
      {u"=CONVERT(1,\"m\",\"sec\")", "#N/A"},
      // Texts that only resemble unit names are no units.
      {u"=CONVERT(1,\"0pic1\",\"m\")", "#N/A"},
      {u"=CONVERT(1,\"pica\",\"0pic1\")", "#N/A"},
      {u"=CONVERT(1,\"\u0167\",\"g\")", "#N/A"},
      {u"=CONVERT(1,\"m\")", "#VALUE!"},
      {u"=CONVERT(\"x\",\"m\",\"m\")", "#VALUE!"},
      {u"=CONVERT(D1,\"m\",\"x\")", "#DIV/0!"},
  });
  CheckNear({
      {u"=CONVERT(1,\"gal\",\"l\")", 768 / 202.884136211058},
      {u"=CONVERT(1,\"HP\",\"W\")", 1 / 0.00134102208959503},
      {u"=CONVERT(1000,\"mK\",\"C\")", -272.15},
      {u"=CONVERT(1,\"ml\",\"tsp\")", 0.001 * 202.884136211058},
      {u"=CONVERT(1,\"kg\",\"lbm\")", 1000 / 453.59237},
      {u"=CONVERT(2.5,\"mi\",\"Nmi\")", 2.5 * 1609.344 / 1852},
      {u"=CONVERT(1,\"atm\",\"mmHg\")", 101325 / 133.322368421053},
      {u"=CONVERT(1,\"BTU\",\"kcal\")", 1055.05585262 / 4.1868 / 1000},
  });
}

TEST(RandBetween, DrawsEveryValueOfTheRangeEquallyOften) {
  // A seeded generator; 10^5 draws from 1 to 6 and a chi-square test of the
  // counts (5 degrees of freedom, 20.5 is the 0.999 quantile). The rounded
  // draw would give each bound about half the share of the others.
  const auto counts = [](TRandom g) {
    std::vector<int> c(6, 0);
    for (int i = 0; i < 100000; ++i) {
      const double v = TRandBetweenImpl::Draw(1, 6, g.NextDouble());
      EXPECT_TRUE(v >= 1 && v <= 6 && v == std::floor(v)) << v;
      if (v >= 1 && v <= 6) ++c[static_cast<size_t>(v) - 1];
    }
    return c;
  };
  const auto chi = [](const std::vector<int>& c, double total) {
    double s = 0;
    for (int k : c) s += (k - total / 6) * (k - total / 6) / (total / 6);
    return s;
  };
  EXPECT_LT(chi(counts(TRandom::Create(1, 2, 3, 4)), 100000), 20.5);

  // Two threads drawing through one function at once still spread evenly,
  // and every draw lies in the range.
  DAziZada xls;
  xls.NewFile(1);
  TRandBetweenImpl impl;
  impl.Seed(TRandom::Create(5, 6, 7, 8));
  std::vector<int> c1(6, 0), c2(6, 0);
  const auto run = [&](std::vector<int>& c) {
    const TUdfEventArgs args(&xls, 1, 1, 1);
    for (int i = 0; i < 50000; ++i) {
      const TFormulaValue v = impl.Evaluate(args, {TFormulaValue(1.0), TFormulaValue(6.0)});
      if (v.IsNumber() && v.AsNumber() >= 1 && v.AsNumber() <= 6) ++c[static_cast<size_t>(v.AsNumber()) - 1];
    }
  };
  std::thread t1(run, std::ref(c1)), t2(run, std::ref(c2));
  t1.join();
  t2.join();
  std::vector<int> all(6, 0);
  for (size_t i = 0; i < 6; ++i) all[i] = c1[i] + c2[i];
  int total = 0;
  for (int k : all) total += k;
  EXPECT_EQ(total, 100000);
  EXPECT_LT(chi(all, 100000), 20.5);
}

TEST(AddinPack, HoldsTheFortyEightNames) {
  const auto builtIn = DAziZada::GetBuiltInUserDefFunctions();
  EXPECT_EQ(builtIn->Count(), 48);
  for (const char16_t* name : {u"BIN2DEC", u"HEX2OCT", u"GCD", u"LCM", u"MROUND", u"CONVERT", u"RANDBETWEEN",
                               u"SERIESSUM", u"SQRTPI", u"MULTINOMIAL", u"ISODD", u"DOLLARFR"})
    EXPECT_NE(builtIn->GetValue(name), nullptr) << testing::Utf8(name);
}

} }  // namespace
}  // namespace dedodiv
