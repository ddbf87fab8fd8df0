// Loans, cash flows, depreciation, bond coupons, year fractions, working
// days and the add-in date functions, calculated in a workbook: tables of
// formula and result (published examples and hand-computed edge cases),
// the solvers' bounds, and the add-in names found by both their names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/functions/addin_functions.h"
#include "spreadsheet/functions/financial_functions.h"
#include "spreadsheet/values/formula_contents.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

struct TCase {
  const char16_t* Formula;
  double Expected;  // NaN with an error
  const char* Error = nullptr;
};

std::string ErrorName(TZozFormulaErrorValue e) {
  switch (e) {
    case TZozFormulaErrorValue::ErrDiv0: return "#DIV/0!";
    case TZozFormulaErrorValue::ErrValue: return "#VALUE!";
    case TZozFormulaErrorValue::ErrName: return "#NAME?";
    case TZozFormulaErrorValue::ErrNum: return "#NUM!";
    case TZozFormulaErrorValue::ErrNA: return "#N/A";
    case TZozFormulaErrorValue::ErrRef: return "#REF!";
    default: return "#other";
  }
}

class FinancialFunctions : public ::testing::Test {
 protected:
  FinancialFunctions() {
    Xls.NewFile(1);
    // A1:A6 cash flows, B1:B5 dated flows with C1:C5 their dates, D1:D3
    // holidays, E1 an empty cell.
    const double flows[] = {-70000, 12000, 15000, 18000, 21000, 26000};
    for (int r = 0; r < 6; ++r) Xls.SetCellValue(r + 1, 1, flows[r], -1);
    const double dated[] = {-10000, 2750, 4250, 3250, 2750};
    const double dates[] = {39448, 39508, 39751, 39859, 39904};  // 2008-01-01 ... 2009-04-01
    for (int r = 0; r < 5; ++r) {
      Xls.SetCellValue(r + 1, 2, dated[r], -1);
      Xls.SetCellValue(r + 1, 3, dates[r], -1);
    }
    Xls.SetCellValue(1, 4, 45299.0, -1);  // Monday 8 January 2024
    Xls.SetCellValue(2, 4, 45299.0, -1);  // listed twice
    Xls.SetCellValue(3, 4, 45297.0, -1);  // a Saturday
    Xls.SetCellValue(1, 6, TCellValue(UString(u"abc")), -1);
  }

  // The formula's result at G1 after a recalculation.
  TFormulaValue Eval(const char16_t* formula) {
    Xls.SetCellValue(1, 7, Formula(formula), -1);
    Xls.Recalc(true);
    return TFormulaValue(Xls.GetCellValue(1, 7).AsFormula().FormulaResult());
  }

  void Check(const std::vector<TCase>& cases, double tolerance = 1e-8) {
    for (const TCase& c : cases) {
      const std::string text(c.Formula, c.Formula + std::char_traits<char16_t>::length(c.Formula));
      SCOPED_TRACE(text);
      const TFormulaValue v = Eval(c.Formula);
      if (c.Error != nullptr) {
        ASSERT_TRUE(v.IsError()) << (v.IsNumber() ? v.AsNumber() : 0);
        EXPECT_EQ(ErrorName(v.AsError()), c.Error);
      } else {
        ASSERT_TRUE(v.IsNumber()) << (v.IsError() ? ErrorName(v.AsError()) : "not a number");
        EXPECT_NEAR(v.AsNumber(), c.Expected, tolerance * std::max(1.0, std::fabs(c.Expected)));
      }
    }
  }

  DAziZada Xls;
};

const double Err = std::nan("");

TEST_F(FinancialFunctions, Annuities) {
  Check({
      {u"=PMT(0.08/12,10,10000)", -1037.0320893591606},
      {u"=PMT(0.06/12,18*12,0,50000)", -129.08116086799722},
      {u"=PV(0.08/12,12*20,500,,0)", -59777.145851187815},
      {u"=FV(0.06/12,10,-200,-500,1)", 2581.4033740601185},
      {u"=NPER(0.12/12,-100,-1000,10000,1)", 59.67386567429457},
      {u"=IPMT(0.1/12,1,36,8000)", -66.66666666666667},
      {u"=PPMT(0.1/12,1,24,2000)", -75.62318600836673},
      {u"=PV(0,10,100)", -1000},
      {u"=FV(0,10,100,500)", -1500},
      {u"=PMT(0,10,1000)", -100},
      {u"=PMT(0.1,0,1000)", Err, "#DIV/0!"},
      {u"=PV(0.1,0,100)", 0},
      {u"=NPER(0,0,100)", Err, "#DIV/0!"},
      {u"=NPER(-1,10,100)", Err, "#NUM!"},
      {u"=IPMT(0.1,1,10,1000,0,1)", 0},
      {u"=IPMT(0.1,0,10,1000)", Err, "#NUM!"},
      {u"=PPMT(0.1,11,10,1000)", Err, "#NUM!"},
      {u"=PMT(0.1,10,1000,0,5)", -147.95035898410137},
      {u"=PMT(0.1,10,1000,0,1)", -147.95035898410137},
      {u"=PMT(1/0,10,1000)", Err, "#DIV/0!"},
      {u"=PMT(0.1,\"x\",1000)", Err, "#VALUE!"},
      {u"=CUMIPMT(0.09/12,30*12,125000,13,24,0)", -11135.232130750845},
      {u"=CUMPRINC(0.09/12,30*12,125000,13,24,0)", -934.1071234208737},
      {u"=CUMIPMT(0.09/12,360,125000,2.5,4.5,0)", -1872.4241734148018},
      {u"=CUMIPMT(0.09/12,360,125000,3.2,3.7,0)", 0},
      {u"=CUMIPMT(0,360,125000,1,2,0)", Err, "#NUM!"},
      {u"=CUMIPMT(0.01,360,125000,1,2,5)", Err, "#NUM!"},
      {u"=CUMIPMT(0.01,360,125000,1,2,TRUE)", Err, "#VALUE!"},
      {u"=CUMIPMT(0.01,360,125000,1,1E300,0)", Err, "#NUM!"},
      {u"=PDURATION(0.025,2000,2200)", 3.859866162622},
      {u"=PDURATION(0,2000,2200)", Err, "#NUM!"},
      {u"=RRI(96,10000,11000)", 0.0009933073762913303},
      {u"=RRI(0,1,2)", Err, "#NUM!"},
      {u"=RRI(10,0,0)", 0},
      {u"=RRI(10,0,5)", Err, "#NUM!"},
  });
}

TEST_F(FinancialFunctions, CashFlowsAndSolvers) {
  Check({
      {u"=NPV(0.1,100,200)", 100 / 1.1 + 200 / 1.21},
      {u"=NPV(0.1,E1:E3)", 0},
      {u"=NPV(0.1,\"x\")", Err, "#VALUE!"},
      {u"=NPV(-1,100)", Err, "#DIV/0!"},
      {u"=NPV(0.1,(A2:A3,A5))", 12000 / 1.1 + 15000 / 1.21 + 21000 / 1.331},
      {u"=NPV(0.1,TRUE,F1)", 1 / 1.1},
      {u"=IRR(A1:A6)", 0.08663094803653162},
      {u"=IRR(A1:A5)", -0.021244848272975403},
      {u"=IRR({0,0,-100,110})", 0.1},
      {u"=IRR({5})", Err, "#NUM!"},
      {u"=IRR(A1:A6,-1)", Err, "#VALUE!"},
      {u"=IRR({0,0})", Err, "#DIV/0!"},
      {u"=RATE(48,-200,8000)", 0.007701472488202044},
      {u"=RATE(0,-200,8000)", Err, "#NUM!"},
      {u"=MIRR({-120000,39000,30000,21000,37000,46000},0.1,0.12)", 0.12609413036590503},
      {u"=MIRR({1,2,3},0.1,0.1)", Err, "#DIV/0!"},
      {u"=MIRR({-1,-2},0.1,0.1)", -1},
      {u"=XNPV(0.09,B1:B5,C1:C5)", 2086.647602031535},
      {u"=XIRR(B1:B5,C1:C5)", 0.3733625335188315},
      {u"=XIRR(B1:B5,C1:C5,0.5)", 0.3733625335188315},
      {u"=XNPV(0,B1:B5,C1:C5)", Err, "#NUM!"},
      {u"=XNPV(0.09,B1:B5,C1:C4)", Err, "#NUM!"},
      {u"=XNPV(0.09,{0,0},C1:C2)", 0},
      {u"=XNPV(0.09,{1,2},{39448,39447})", Err, "#NUM!"},
      {u"=XIRR(B1:B5,C1:C4)", Err, "#N/A"},
      {u"=XIRR(B1:B5)", Err, "#VALUE!"},
      {u"=XIRR(B1:B5,C1:C5,0.1,1)", Err, "#VALUE!"},
      {u"=XIRR(B1:B5,F1:F5)", Err, "#VALUE!"},
  });
}

// RATE reaches the root of the balance to every digit a double holds, as
// gnumeric does (tests/fixtures/make_rate_peers.py records its answers, the
// root found in 50 digits and LibreOffice's, which stops up to about 1e-12
// from it): loans, savings, payments at the start of the period, a given
// guess.
TEST_F(FinancialFunctions, RateReachesTheRootToFullPrecision) {
  std::ifstream in(Fixture("rate_peers.txt"));
  ASSERT_TRUE(in.good());
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
    const std::string formula = "=" + line.substr(0, a);
    const double gnumeric = std::stod(line.substr(a + 1, b - a - 1));
    const double libreOffice = std::stod(line.substr(b + 1, c - b - 1));
    const double root = std::stod(line.substr(c + 1));
    SCOPED_TRACE(formula);
    const TFormulaValue v = Eval(std::u16string(formula.begin(), formula.end()).c_str());
    ASSERT_TRUE(v.IsNumber());
    EXPECT_NEAR(v.AsNumber(), root, 2e-15 * std::fabs(root));
    EXPECT_NEAR(v.AsNumber(), gnumeric, 2e-15 * std::fabs(root));
    EXPECT_NEAR(v.AsNumber(), libreOffice, 1e-11 * std::fabs(root));
  }
}

TEST_F(FinancialFunctions, Depreciation) {
  Check({
      {u"=DB(1000000,100000,6,1,7)", 186083.33333333334},
      {u"=DB(1000000,100000,6,7,7)", 15845.098473848071},
      {u"=DB(1000,100,5,1)", 369},
      {u"=DB(1000,100,5,1,6)", 184.5},
      {u"=DB(1000,100,5,6)", Err, "#NUM!"},
      {u"=DB(1000,100,5,0.5)", 369},
      {u"=DB(1000,100,5,1,0)", Err, "#NUM!"},
      {u"=DB(1000,100,5,1,13)", Err, "#NUM!"},
      {u"=DB(1000,100,5,1E12)", Err, "#NUM!"},
      {u"=DB(1000,100,1E12,1E10)", Err, "#N/A"},
      {u"=DDB(2400,300,10*365,1)", 1.3150684931506849},
      {u"=DDB(2400,300,120,1,2)", 40},
      {u"=DDB(2400,300,10,10)", 22.122547200000025},
      {u"=DDB(1000,100,1.5,1)", 900},
      {u"=DDB(1000,100,2,2)", 0},
      {u"=DDB(1000,100,5,6)", Err, "#NUM!"},
      {u"=SLN(30000,7500,10)", 2250},
      {u"=SLN(0,100,0)", 0},
      {u"=SLN(100,10,0)", Err, "#DIV/0!"},
      {u"=SYD(30000,7500,10,1)", 4090.909090909091},
      {u"=SYD(30000,7500,10,11)", Err, "#NUM!"},
      {u"=SYD(30000,-1,10,1)", Err, "#NUM!"},
  });
}

TEST_F(FinancialFunctions, DatesAndDayCounts) {
  Check({
      {u"=EDATE(DATE(2023,1,31),1)", 44985},    // 28 February 2023
      {u"=EDATE(DATE(2024,1,31),1)", 45351},    // 29 February 2024
      {u"=EDATE(DATE(2024,1,31),1.5)", 45382},  // halves to even: 2 months
      {u"=EDATE(DATE(2024,1,31),2.5)", 45382},
      {u"=EOMONTH(DATE(2024,1,15),-1.7)", 45291},  // 31 December 2023
      {u"=EOMONTH(DATE(2024,1,15),3E9)", Err, "#NUM!"},
      {u"=EDATE(DATE(9999,1,1),12)", Err, "#NUM!"},
      {u"=EOMONTH(DATE(9999,12,1),1)", Err, "#NUM!"},
      {u"=EDATE(1,2,3)", Err, "#VALUE!"},
      {u"=EDATE(\"abc\",1)", Err, "#VALUE!"},
      {u"=EDATE(\"abc\",1/0)", Err, "#DIV/0!"},
      {u"=EDATE(1/0,\"abc\")", Err, "#DIV/0!"},
      {u"=WEEKNUM(DATE(2022,1,1))", 1},
      {u"=WEEKNUM(DATE(2022,1,2))", 2},
      {u"=WEEKNUM(DATE(2022,1,2),2)", 1},
      {u"=WEEKNUM(DATE(2021,1,1),21)", 53},
      {u"=WEEKNUM(DATE(2024,3,3),3)", Err, "#NUM!"},
      {u"=WEEKNUM(DATE(2024,3,3),0.5)", Err, "#NUM!"},
      {u"=WEEKNUM(DATE(2024,3,3),22)", Err, "#NUM!"},
      {u"=WEEKNUM(1,2,3)", Err, "#VALUE!"},
      {u"=YEARFRAC(DATE(2012,1,1),DATE(2012,7,30))", 0.5805555555555556},
      {u"=YEARFRAC(DATE(2012,1,1),DATE(2012,7,30),1)", 0.5765027322404371},
      {u"=YEARFRAC(DATE(2012,7,30),DATE(2012,1,1),3)", 0.5780821917808219},
      {u"=YEARFRAC(DATE(2019,2,28),DATE(2019,3,31))", 31.0 / 360},
      {u"=YEARFRAC(DATE(2020,2,10),DATE(2021,1,15),1)", 340.0 / 365},
      {u"=YEARFRAC(DATE(2020,2,10),DATE(2020,2,10),9)", 0},
      {u"=YEARFRAC(DATE(9990,2,10),DATE(9999,6,1),1)", 9.304490690032859},
      {u"=YEARFRAC(1)", Err, "#N/A"},
      {u"=YEARFRAC(1,2,5)", Err, "#NUM!"},
  });
}

// The months, weeks, working days, year fractions and coupons of the serials'
// own calendar: serial 0 is day 0 of January 1900 (EDATE(0,1) is day 0 of
// February, 31 January), February 1900 has a 29th (serial 60), and the day
// of the week follows the serial (serial 1 a Sunday).
TEST_F(FinancialFunctions, DatesOfJanuaryAndFebruary1900) {
  Check({
      {u"=EDATE(0,0)", 0},
      {u"=EDATE(0,1)", 31},
      {u"=EDATE(31,1)", 60},
      {u"=EDATE(60,12)", 425},
      {u"=EDATE(61,-1)", 32},
      {u"=EDATE(45351,12)", 45716},
      {u"=EOMONTH(0,0)", 31},
      {u"=EOMONTH(32,0)", 60},
      {u"=EOMONTH(59,1)", 91},
      {u"=EOMONTH(61,-1)", 60},
      {u"=EDATE(-1,1)", Err, "#VALUE!"},
      {u"=NETWORKDAYS(1,7)", 5},
      {u"=NETWORKDAYS(55,65)", 7},
      {u"=NETWORKDAYS(55,65,60)", 6},
      {u"=WORKDAY(0,1)", 2},
      {u"=WORKDAY(59,1)", 60},
      {u"=WORKDAY(63,-3)", 60},
      {u"=WORKDAY(3,-2)", Err, "#NUM!"},
      // Weeks from Sunday (from Monday for type 2): day 0 lies before week 1.
      {u"=WEEKNUM(0)", 0},
      {u"=WEEKNUM(7)", 1},
      {u"=WEEKNUM(8)", 2},
      {u"=WEEKNUM(2,2)", 2},
      {u"=WEEKNUM(60)", 9},
      {u"=WEEKNUM(1,21)", 52},
      // Year fractions count the leap day, in a year of 366 days.
      {u"=YEARFRAC(1,61,3)", 60.0 / 365},
      {u"=YEARFRAC(1,61,1)", 60.0 / 366},
      {u"=YEARFRAC(60,61,1)", 1.0 / 366},
      {u"=YEARFRAC(1,60)", 58.0 / 360},
      {u"=YEARFRAC(1,367,1)", 1},
      // A coupon at the end of February 1900 falls on its 29th.
      {u"=COUPPCD(61,425,1)", 60},
      {u"=COUPDAYS(61,425,1,1)", 365},
      {u"=COUPDAYBS(61,425,1,1)", 1},
      {u"=COUPNCD(10,400,1)", 34},
      {u"=COUPPCD(10,400,1)", Err, "#NUM!"},
  });
  Xls.Set_OptionsDates1904(true);
  Check({
      {u"=EDATE(0,1)", 31},
      {u"=EOMONTH(0,1)", 59},
      {u"=NETWORKDAYS(0,3)", 2},
      {u"=WORKDAY(0,1)", 3},
      {u"=WEEKNUM(0)", 1},
      {u"=WEEKNUM(2)", 2},
      {u"=YEARFRAC(0,60,1)", 60.0 / 366},
      {u"=COUPPCD(60,424,1)", 59},
  });
}

TEST_F(FinancialFunctions, BondCoupons) {
  const char16_t* s = u"DATE(2011,1,25),DATE(2011,11,15),2,1";
  const auto f = [s](const char16_t* name) { return std::u16string(u"=") + name + u"(" + s + u")"; };
  const std::u16string daybs = f(u"COUPDAYBS"), days = f(u"COUPDAYS"), daysnc = f(u"COUPDAYSNC"),
                       num = f(u"COUPNUM"), pcd = f(u"COUPPCD"), ncd = f(u"COUPNCD");
  Check({
      {daybs.c_str(), 71},
      {days.c_str(), 181},
      {daysnc.c_str(), 110},
      {num.c_str(), 2},
      {pcd.c_str(), 40497},  // 15 November 2010
      {ncd.c_str(), 40678},  // 15 May 2011
      {u"=COUPDAYBS(DATE(2011,5,15),DATE(2011,11,15),2,1)", 0},
      {u"=COUPNCD(DATE(2011,5,15),DATE(2011,11,15),2,1)", 40862},
      {u"=COUPNCD(DATE(2020,3,15),DATE(2021,2,28),2)", 44074},  // 31 August 2020
      {u"=COUPPCD(DATE(2020,3,15),DATE(2021,2,28),2)", 43890},  // 29 February 2020
      {u"=COUPDAYS(DATE(2011,1,25),DATE(2011,11,15),2,0)", 180},
      {u"=COUPDAYSNC(DATE(2011,1,25),DATE(2011,11,15),2,0)", 110},
      {u"=COUPNUM(DATE(2011,11,15),DATE(2011,11,15),2)", Err, "#NUM!"},
      {u"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),3)", Err, "#NUM!"},
      {u"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),4.5)", 4},
      {u"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),2,5)", Err, "#NUM!"},
      {u"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),2,-1)", Err, "#NUM!"},
      {u"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15))", Err, "#N/A"},
      {u"=DURATION(DATE(2018,7,1),DATE(2048,1,1),0.08,0.09,2,1)", 10.919145281591925},
      {u"=MDURATION(DATE(2018,7,1),DATE(2048,1,1),0.08,0.09,2,1)", 10.448942852240996},
      {u"=DURATION(DATE(2020,3,1),DATE(2025,1,1),0,0,2,1)", 4.835164835164835},
      {u"=DURATION(DATE(2020,3,1),DATE(2025,1,1),0,-0.1,2,1)", Err, "#NUM!"},
      {u"=DURATION(DATE(2020,3,1),DATE(2025,1,1),0,0)", Err, "#N/A"},
  });
}

TEST_F(FinancialFunctions, WorkingDays) {
  // 1 to 20 January 2024, each day listed twice: a list longer than the
  // days kept on the stack, fifteen working days.
  std::u16string twice = u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,3,29),{";
  for (int day = 45292; day <= 45311; ++day)
    for (int k = 0; k < 2; ++k) {
      const std::string text = std::to_string(day);
      twice += std::u16string(text.begin(), text.end()) + (day == 45311 && k == 1 ? u"})" : u",");
    }
  Check({
      {twice.c_str(), 50},
      // The last day of the calendar, a Friday, as a holiday; a day past it
      // is no date.
      {u"=NETWORKDAYS(2958460,2958465,2958465)", 4},
      {u"=NETWORKDAYS(2958460,2958465,2958466)", Err, "#NUM!"},
      {u"=NETWORKDAYS(2958460,2958465,{2958465.9,2958462})", 3},
      {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12))", 10},
      {u"=NETWORKDAYS(DATE(2024,1,12),DATE(2024,1,1))", -10},
      {u"=NETWORKDAYS(DATE(2024,1,6),DATE(2024,1,7))", 0},
      {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12),D1:D3)", 9},
      {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12),D1:D5)", 9},
      {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12),\"x\")", Err, "#VALUE!"},
      {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12),-1)", Err, "#NUM!"},
      {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12),D1,DATE(2024,1,9))", 8},
      {u"=NETWORKDAYS(1)", Err, "#N/A"},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),\"0000011\")", 10},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),\"1111111\")", 0},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),\"000011\")", Err, "#VALUE!"},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),\"00a0011\")", Err, "#VALUE!"},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),8)", Err, "#NUM!"},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),11.7)", 11},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),7,D1)", 8},
      {u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),E1)", Err, "#NUM!"},
      {u"=WORKDAY(DATE(2024,1,5),1)", 45299},
      {u"=WORKDAY(DATE(2024,1,8),-1)", 45296},
      {u"=WORKDAY(DATE(2024,1,1),5)", 45299},
      {u"=WORKDAY(DATE(2024,1,6),0)", 45297},
      {u"=WORKDAY(DATE(2024,1,5),1.9)", 45299},
      {u"=WORKDAY(DATE(2024,1,8),-0.5)", 45296},
      {u"=WORKDAY(DATE(2024,1,5),1,D1)", 45300},
      {u"=WORKDAY(DATE(2024,1,1),1E9)", Err, "#NUM!"},
      {u"=WORKDAY(DATE(2024,1,1),-1E6)", Err, "#NUM!"},
      {u"=WORKDAY.INTL(DATE(2024,1,1),5,\"1111111\")", Err, "#VALUE!"},
      {u"=WORKDAY.INTL(DATE(2024,1,5),1,11)", 45297},
  });
}

// Within one recalculation the working-day functions are called without a
// parameter frame once the pass knows the name, their start and end cells
// read as numbers and a list of holidays read once: every formula of a sheet
// full of them gives what it gives calculated alone, with missing, error,
// array, text and range arguments, cells of every kind (a boolean, a date
// text, an error, a formula) for the dates and among the holidays, and
// beside another add-in in a formula.
TEST_F(FinancialFunctions, WorkingDaysOfOnePassAsEachAlone) {
  Xls.SetCellValue(1, 10, TCellValue(true), -1);
  Xls.SetCellValue(2, 10, TCellValue(UString(u"2024-01-12")), -1);
  Xls.SetCellValue(3, 10, Formula(u"=1/0"), -1);
  Xls.SetCellValue(4, 10, Formula(u"=D1+4"), -1);  // Friday 12 January 2024
  const char16_t* formulas[] = {
      u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12),D1:D3)",
      u"=NETWORKDAYS(D1,D3+14)",
      u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,12),)",
      u"=NETWORKDAYS(DATE(2024,1,1),1/0)",
      u"=NETWORKDAYS(DATE(2024,1,1),E1)",
      u"=NETWORKDAYS(F1,DATE(2024,1,12))",
      u"=NETWORKDAYS(D1:D2,DATE(2024,1,12))",
      u"=SUM(NETWORKDAYS({45292,45300},DATE(2024,1,31)))",
      u"=NETWORKDAYS(\"2024-01-01\",\"2024-01-12\")",
      u"=NETWORKDAYS(LAMBDA(x,x),5)",
      u"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,12),7,D1)",
      u"=WORKDAY(D1,5,D1:D3)",
      u"=NETWORKDAYS(D1,D1+7)+NETWORKDAYS(D1,D1+14,D1)",
      u"=EDATE(D1,1)+NETWORKDAYS(D1,EDATE(D1,1))",
      u"=NETWORKDAYS(J4,J2)",
      u"=NETWORKDAYS(J1,D1)",
      u"=NETWORKDAYS(J3,D1)",
      u"=NETWORKDAYS(J3,D1,NA())",
      u"=NETWORKDAYS(D1,J3,D1:D3)",
      u"=NETWORKDAYS(Sheet1!D1,Sheet1!D3+14,Sheet1!D1:D3)",
      u"=NETWORKDAYS(D1:D1,D1+30,D1:D3)",
      u"=NETWORKDAYS(D1,D1+30,J3:J4)",
      u"=NETWORKDAYS(D1,D1+30,J1:J2)",
      u"=NETWORKDAYS(D1,D1+30,E1:E2)",
      u"=NETWORKDAYS(D1,D1+30,D1:D3,J4)",
      u"=NETWORKDAYS.INTL(D1,D1+20,J4-45296,D1:D3)",
      u"=WORKDAY(J4,3,D1:D3)",
      u"=WORKDAY(D1,J4-D1,J4)",
      u"=WORKDAY(J2,-4,D1:D3)",
  };
  const int rows = int(std::size(formulas));
  const auto result = [&](int r, int c) { return TFormulaValue(Xls.GetCellValue(r, c).AsFormula().FormulaResult()); };
  // Each alone in its cell, then all at once.
  std::vector<TFormulaValue> alone;
  for (int r = 1; r <= rows; ++r)
    for (int c = 8; c <= 9; ++c) {
      Xls.SetCellValue(r, c, Formula(formulas[r - 1]), -1);
      Xls.Recalc(true);
      alone.push_back(result(r, c));
      Xls.SetCellValue(r, c, TCellValue(), -1);
    }
  for (int r = 1; r <= rows; ++r)
    for (int c = 8; c <= 9; ++c) Xls.SetCellValue(r, c, Formula(formulas[r - 1]), -1);
  Xls.Recalc(true);
  for (int r = 1; r <= rows; ++r)
    for (int c = 8; c <= 9; ++c) {
      const std::u16string_view f = formulas[r - 1];
      SCOPED_TRACE(std::string(f.begin(), f.end()) + " column " + std::to_string(c));
      const TFormulaValue v = result(r, c), a = alone[size_t((r - 1) * 2 + c - 8)];
      ASSERT_EQ(v.IsError(), a.IsError());
      if (v.IsError()) EXPECT_EQ(ErrorName(v.AsError()), ErrorName(a.AsError()));
      else EXPECT_EQ(v.AsNumber(), a.AsNumber());
    }
  EXPECT_EQ(TFormulaValue(Xls.GetCellValue(1, 9).AsFormula().FormulaResult()).AsNumber(), 9);
  EXPECT_EQ(ErrorName(TFormulaValue(Xls.GetCellValue(4, 9).AsFormula().FormulaResult()).AsError()), "#DIV/0!");
  EXPECT_EQ(ErrorName(TFormulaValue(Xls.GetCellValue(6, 9).AsFormula().FormulaResult()).AsError()), "#VALUE!");
  // What the cells and the kept lists give, in the second column (a call
  // the pass knows): the 12th alone; an error cell gives its error, an error
  // argument after it its own; empty cells among the holidays are day 0.
  const auto at = [&](int r) { return result(r, 9); };
  const int more = 15;  // the first formula after those above
  EXPECT_EQ(at(more).AsNumber(), 1);
  EXPECT_EQ(ErrorName(at(more + 2).AsError()), "#DIV/0!");
  EXPECT_EQ(ErrorName(at(more + 3).AsError()), "#N/A");
  EXPECT_EQ(ErrorName(at(more + 4).AsError()), "#DIV/0!");
  EXPECT_EQ(at(more + 5).AsNumber(), 9);
  EXPECT_EQ(at(more + 6).AsNumber(), 22);
  EXPECT_EQ(ErrorName(at(more + 7).AsError()), "#DIV/0!");
  EXPECT_EQ(ErrorName(at(more + 8).AsError()), "#VALUE!");
  EXPECT_EQ(at(more + 9).AsNumber(), 23);
  EXPECT_EQ(at(more + 10).AsNumber(), 21);
  EXPECT_EQ(at(more + 12).AsNumber(), 45308);
  EXPECT_EQ(at(more + 13).AsNumber(), 45306);
  EXPECT_EQ(at(more + 14).AsNumber(), 45296);
}

TEST_F(FinancialFunctions, AddInNamesAreFoundByBothNames) {
  const auto builtIn = DAziZada::GetBuiltInUserDefFunctions();
  EXPECT_EQ(builtIn->Count(), 48);
  ASSERT_NE(builtIn->GetValue(u"_xlfn.NETWORKDAYS.INTL"), nullptr);
  EXPECT_EQ(builtIn->GetValue(u"_xlfn.NETWORKDAYS.INTL")->Location, TUserDefinedFunctionLocation::Internal);
  EXPECT_NE(builtIn->GetValueFromDisplayName(u"networkdays.intl"), nullptr);
  EXPECT_EQ(builtIn->GetValue(u"NETWORKDAYS")->Location, TUserDefinedFunctionLocation::External);
  EXPECT_TRUE(Xls.IsDefinedFunction(u"xirr"));
  EXPECT_NE(Xls.FindUserDefinedFunctionByDisplayName(u"WORKDAY.INTL"), nullptr);
  // Formula text shows the name written, not the one the file stores.
  for (const char16_t* text : {u"=WORKDAY.INTL(A1,1)", u"=NETWORKDAYS.INTL(A1,A2)+XIRR(B1:B5,C1:C5)"}) {
    Xls.SetCellValue(1, 8, Formula(text), -1);
    EXPECT_EQ(Xls.GetCellValue(1, 8).AsFormula().Text(), text);
  }
  // A name of no function stays unknown.
  const TUdfEventArgs args(&Xls, 1, 1, 1);
  const TFormulaValue v = Xls.EvaluateUserDefinedFunction(u"NOSUCHADDIN", args, {TFormulaValue(1.0)});
  ASSERT_TRUE(v.IsError());
  EXPECT_EQ(v.AsError(), TZozFormulaErrorValue::ErrName);
}

// Calculating add-in calls leaves the workbook's window as it was: the
// active sheet, and the sheet tabs scrolled to the third.
TEST(AddInWorkbook, CallsLeaveTheSheetTabsAsTheyWere) {
  DAziZada xls;
  xls.NewFile(4);
  for (int32_t sheet = 1; sheet <= 4; ++sheet) {
    xls.Set_ActiveSheet(sheet);
    xls.SetCellValue(1, 1, 45299.0, -1);
    for (int32_t row = 1; row <= 3; ++row)
      xls.SetCellValue(row, 2, Formula(u"=NETWORKDAYS(A1,A1+10)+EDATE(A1,1)"), -1);
  }
  xls.Set_ActiveSheet(2);
  xls.Set_FirstSheetVisible(3);
  xls.Recalc(true);
  EXPECT_EQ(TFormulaValue(xls.GetCellValue(3, 2).AsFormula().FormulaResult()).AsNumber(), 9 + 45330);
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  EXPECT_EQ(xls.Get_FirstSheetVisible(), 3);
}

// A budget written by another program (xlsxwriter, no cached results) whose
// formulas call tokens and add-in functions: every one is calculated, the
// copy asks no recalculation of its reader, and openpyxl reads the same
// formula texts back from it.
TEST(AddInWorkbook, ABudgetFromAnotherProgramCalculatesAndSavesItsFormulas) {
  DAziZada xls;
  xls.Open(U16(Fixture("functions/budget_xlsxwriter.xlsx")));
  xls.Recalc(false);
  EXPECT_FALSE(xls.Get_NeedsRecalc());
  const double expected[] = {-365.06324941866865, 21047.712965189698, Err, Err, 291.6666666666667,
                             45337, 45291, 1.9589603283173735, 513, 45320};
  for (int32_t row = 1; row <= 10; ++row) {
    SCOPED_TRACE(row);
    const TCellValue v = xls.GetCellValue(row, 3);
    ASSERT_TRUE(v.IsFormula());
    const TSingleFormulaValue result = v.AsFormula().FormulaResult();
    ASSERT_TRUE(result.IsNumber());
    if (!std::isnan(expected[row - 1])) {
      EXPECT_NEAR(result.AsNumber(), expected[row - 1], 1e-9);
    }
  }
  TTempFolder folder;
  xls.Save(folder.File("budget.xlsx"));
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells",
                                               ReadBytes(folder.Path / "budget.xlsx"), out));
  for (const char* line : {"C1|f|=PMT(A1/12,A2,A3)", "C4|f|=XIRR(A4:A9,B4:B9)", "C9|f|=NETWORKDAYS(B4,B9)",
                           "C10|f|=_xlfn.WORKDAY.INTL(B4,10,\"0000011\")"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// Long cumulative runs are summed in closed form: it agrees with the term
// by term sum, and a run of two billion periods answers at once.
TEST(CumulativeSums, ClosedFormMatchesTheTermByTermSum) {
  for (int32_t type = 0; type <= 1; ++type)
    for (bool principal : {false, true}) {
      const TFormulaValue closed = TCumBaseToken::CalcCum(1e-6, 250000, 1e6, 1, 200001, type, principal);
      double sum = 0;
      for (int32_t k = 1; k <= 200001; ++k) {
        const TFormulaValue term = principal ? Annuity::CalcPPMT(1e-6, k, 250000, 1e6, 0, type)
                                             : Annuity::CalcIPMT(1e-6, k, 250000, 1e6, 0, type);
        sum += term.AsNumber();
      }
      ASSERT_TRUE(closed.IsNumber());
      EXPECT_NEAR(closed.AsNumber(), sum, 1e-7 * std::fabs(sum)) << type << principal;
    }
  const TFormulaValue huge = TCumBaseToken::CalcCum(1e-9, 2e9, 1000, 1, 2e9, 0, false);
  ASSERT_TRUE(huge.IsNumber());
  EXPECT_TRUE(std::isfinite(huge.AsNumber()));
}

// Day-by-day walk: the arithmetic count (of a holiday list as given, and of
// the same list sorted, each day once) and the WORKDAY search agree with it
// over many periods, masks and holiday lists.
TEST(WorkingDayCount, MatchesADayByDayWalk) {
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int trial = 0; trial < 400; ++trial) {
    bool weekend[7];
    for (bool& w : weekend) w = next(3) == 0;
    weekend[next(7)] = false;
    const double a = 45000 + next(60), b = 45000 + next(60);
    std::vector<double> holidays;
    for (uint32_t h = next(5); h > 0; --h) holidays.push_back(45000 + next(60));
    int64_t walk = 0;
    const double lo = std::min(a, b), hi = std::max(a, b);
    for (double d = lo; d <= hi; ++d) {
      const int wd = static_cast<int>((static_cast<int64_t>(d) + 6) % 7);
      bool holiday = false;
      for (double h : holidays) holiday = holiday || h == d;
      if (!weekend[wd] && !holiday) ++walk;
    }
    if (a > b) walk = -walk;
    EXPECT_EQ(CountWorkDays(a, b, weekend, holidays), walk) << trial;
    std::sort(holidays.begin(), holidays.end());
    holidays.erase(std::unique(holidays.begin(), holidays.end()), holidays.end());
    EXPECT_EQ(CountWorkDaysSorted(a, b, weekend, holidays), walk) << trial;
  }
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// EDATE, EOMONTH and WEEKNUM of seeded dates against Python's datetime
// (tests/fixtures/functions/make_date_functions_python.py).
TEST(DateFunctions, EdateEomonthAndWeeknumAgreeWithPythonsDatetime) {
  std::ifstream in(api_test::Fixture("functions/date_functions_python.txt"));
  ASSERT_TRUE(in.good());
  struct Case {
    std::string Function;
    long Serial, Argument;
    std::string Expected;
  };
  std::vector<Case> cases;
  for (Case c; in >> c.Function >> c.Serial >> c.Argument >> c.Expected;) cases.push_back(c);
  ASSERT_EQ(cases.size(), 1000u);
  DAziZada xls;
  xls.NewFile(1);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string text = "=" + c.Function + "(" + std::to_string(c.Serial) + "," + std::to_string(c.Argument) + ")";
    xls.SetCellValue(int32_t(i + 1), 1, TCellValue(TFormula::Create(api_test::U16(text))), -1);
  }
  xls.Recalc(true);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const TSingleFormulaValue r = xls.GetCellValue(int32_t(i + 1), 1).AsFormula().FormulaResult();
    SCOPED_TRACE(c.Function + " " + std::to_string(c.Serial) + " " + std::to_string(c.Argument));
    if (c.Expected == "#NUM!") {
      EXPECT_TRUE(r.IsError() && r.AsError() == TZozFormulaErrorValue::ErrNum) << (r.IsNumber() ? r.AsNumber() : -1e300);
    } else {
      ASSERT_TRUE(r.IsNumber());
      EXPECT_EQ(r.AsNumber(), std::stod(c.Expected));
    }
  }
}

} }  // namespace
}  // namespace dedodiv
