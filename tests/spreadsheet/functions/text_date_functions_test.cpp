// The text, search and date functions on a small grid: the edge cases as
// tables of formula and result, the 1904 date system, a fixed clock for NOW
// and TODAY, and the calendar functions against an independent calendar
// over the whole range from March 1900 to 9999.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/functions/conversion_functions.h"
#include "spreadsheet/functions/date_functions.h"
#include "spreadsheet/functions/reference_functions.h"
#include "spreadsheet/functions/text_functions.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class TextAndDateFunctions : public ::testing::Test {
 protected:
  TextAndDateFunctions() {
    Book.Xls.SetCell(1, 1, 1, UString(u"abc"));
    Book.Xls.SetCell(1, 2, 1, 45354.0);  // Sunday 3 March 2024
  }
  ~TextAndDateFunctions() override { SetWorksheetClock(nullptr); }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  TFunctionBook Book;
};

TEST_F(TextAndDateFunctions, BasicTextFunctions) {
  Check({
      {u"=LEN(B9)", "0"},
      {u"=LEN(TRUE)", "4"},
      {u"=LEN(1/4)", "4"},
      {u"=LEN({\"ab\",\"\"})", "{2,0}"},
      {u"=LEFT(\"abc\",0)", "\"\""},
      {u"=RIGHT(\"abc\",0)", "\"\""},
      {u"=LEFT(\"abc\",10)", "\"abc\""},
      {u"=LEFT(\"abc\",-1)", "#VALUE!"},
      {u"=LEFT(\"abc\")", "\"a\""},
      {u"=RIGHT(\"abc\",2)", "\"bc\""},
      {u"=MID(\"abc\",0,1)", "#VALUE!"},
      {u"=MID(\"abc\",4,1)", "\"\""},
      {u"=MID(\"abc\",2,100)", "\"bc\""},
      {u"=MID(\"abc\",1,2147483648)", "#NUM!"},
      {u"=MID(\"abc\",2,2147483647)", "\"bc\""},
      {u"=MID({\"abc\";\"xyz\"},{1,2},1)", "{\"a\",\"b\";\"x\",\"y\"}"},
      {u"=MID({\"abc\";\"xyz\";\"q\"},{1;2},1)", "{\"a\";\"y\";#N/A}"},
      {u"=TRIM(\"  a   b  \")", "\"a b\""},
      {u"=TRIM(\"   \")", "\"\""},
      {u"=TRIM(\"a\tb\")", "\"a\tb\""},
      {u"=CLEAN(\"a\nb\tc\x7f\")", "\"abc\x7f\""},
      {u"=PROPER(\"hello WORLD-wide o'neil 2nd\")", "\"Hello World-Wide O'Neil 2Nd\""},
      {u"=UPPER(\"abc\")&LOWER(\"DEF\")", "\"ABCdef\""},
      {u"=CHAR(65.9)", "\"A\""},
      {u"=CHAR(0)", "#VALUE!"},
      {u"=CHAR(256)", "#VALUE!"},
      {u"=UNICODE(CHAR(128))", "8364"},
      {u"=UNICODE(CHAR(129))", "129"},
      {u"=CODE(\"\")", "#VALUE!"},
      {u"=CODE(\"A\")", "65"},
      {u"=CODE(CHAR(128))", "128"},
      {u"=UNICHAR(0)", "#VALUE!"},
      {u"=UNICHAR(65)", "\"A\""},
      {u"=LEN(UNICHAR(128512))", "2"},
      {u"=UNICODE(UNICHAR(128512))", "128512"},
      {u"=UNICHAR(55296)", "#N/A"},
      {u"=UNICHAR(65535)", "#N/A"},
      {u"=UNICHAR(1114112)", "#N/A"},
      {u"=UNICODE(\"\")", "#VALUE!"},
      {u"=REPT(\"ab\",3)", "\"ababab\""},
      {u"=REPT(\"ab\",-1)", "#VALUE!"},
      {u"=REPT(\"ab\",2.9)", "\"abab\""},
      {u"=REPT(\"ab\",16384)", "#VALUE!"},
      {u"=LEN(REPT(\"a\",32767))", "32767"},
      {u"=LEN(CONCATENATE(REPT(\"a\",32767),\"b\"))", "#VALUE!"},
      {u"=EXACT(\"a\",\"A\")", "FALSE"},
      {u"=EXACT(1,\"1\")", "TRUE"},
      {u"=EXACT(TRUE,\"TRUE\")", "TRUE"},
      {u"=CONCATENATE(\"a\",1,TRUE)", "\"a1TRUE\""},
      {u"=CONCATENATE(1/0,\"a\",#N/A)", "#N/A"},
      {u"=CONCATENATE(A1,\"-\",{1,2})", "{\"abc-1\",\"abc-2\"}"},
  });
}

TEST_F(TextAndDateFunctions, FindSearchReplaceSubstitute) {
  Check({
      {u"=FIND(\"b\",\"abc\")", "2"},
      {u"=FIND(\"B\",\"abc\")", "#VALUE!"},
      {u"=FIND(\"a\",\"abc\",5)", "#VALUE!"},
      {u"=FIND(\"a\",\"abc\",0)", "#VALUE!"},
      {u"=FIND(\"\",\"abc\")", "1"},
      {u"=FIND(\"\",\"abc\",4)", "4"},
      {u"=FIND(\"*\",\"a*b\")", "2"},
      {u"=FIND({\"c\",\"a\"},\"abc\")", "{3,1}"},
      {u"=FIND(\"a\",{\"ab\";\"ba\"},{1,2})", "{1,#VALUE!;2,2}"},
      {u"=SEARCH(\"B\",\"abc\")", "2"},
      {u"=SEARCH(\"a?c\",\"xxabc\")", "3"},
      {u"=SEARCH(\"a*c\",\"zabbc\")", "2"},
      {u"=SEARCH(\"~*\",\"a*b\")", "2"},
      {u"=SEARCH(\"x\",\"abc\")", "#VALUE!"},
      {u"=SEARCH({\"a\",\"c\"},\"abc\")", "{1,3}"},
      {u"=REPLACE(\"abcdef\",2,3,\"X\")", "\"aXef\""},
      {u"=REPLACE(\"abc\",5,1,\"X\")", "\"abcX\""},
      {u"=REPLACE(\"abc\",2,0,\"X\")", "\"aXbc\""},
      {u"=REPLACE(\"abc\",0,1,\"X\")", "#VALUE!"},
      {u"=REPLACE(\"abc\",1,-1,\"X\")", "#VALUE!"},
      {u"=REPLACE(\"abc\",2,2147483647,\"X\")", "\"aX\""},
      {u"=SUBSTITUTE(\"aaaa\",\"aa\",\"b\")", "\"bb\""},
      {u"=SUBSTITUTE(\"aaa\",\"aa\",\"b\",2)", "\"ab\""},
      {u"=SUBSTITUTE(\"abc\",\"x\",\"y\",1)", "\"abc\""},
      {u"=SUBSTITUTE(\"abc\",\"b\",\"X\",0)", "#VALUE!"},
      {u"=SUBSTITUTE(\"abc\",\"\",\"X\")", "\"abc\""},
      {u"=SUBSTITUTE(\"abc\",\"\",\"X\",2)", "\"abc\""},
      {u"=SUBSTITUTE(\"abc\",\"\",\"X\",2147483647)", "\"abc\""},
      {u"=SUBSTITUTE(\"Abc\",\"a\",\"x\")", "\"Abc\""},
      {u"=LEN(SUBSTITUTE(REPT(\"a\",20000),\"a\",\"bb\"))", "#VALUE!"},
      {u"=SUBSTITUTE({\"a\",\"b\"},\"a\",\"x\")", "{\"x\",\"b\"}"},
      {u"=SUBSTITUTE({\"a\",\"b\"},{\"a\";\"b\"},\"x\",1)", "{\"x\",\"b\";\"a\",\"x\"}"},
  });
}

TEST_F(TextAndDateFunctions, DatesInThe1900System) {
  Check({
      {u"=DATE(2024,14,1)", "45689"},
      {u"=DATE(2024,1,0)", "45291"},
      {u"=DATE(2024,0,1)", "45261"},
      {u"=DATE(99,1,1)", "36161"},
      {u"=DATE(1900,1,1)", "1"},
      {u"=DATE(1900,2,28)", "59"},
      {u"=DATE(1900,3,1)", "61"},
      {u"=DATE(-1,1,1)", "#NUM!"},
      {u"=DATE(10000,1,1)", "#NUM!"},
      {u"=DAY(59)&\"/\"&DAY(60)&\"/\"&MONTH(61)", "\"28/29/3\""},
      {u"=DAY(2958466)", "#NUM!"},
      {u"=TIME(25,0,0)*24", "1"},
      {u"=TIME(0,59,60)*24", "1"},
      {u"=TIME(0,0,-1)", "#NUM!"},
      {u"=WEEKDAY(A2)&WEEKDAY(A2,2)&WEEKDAY(A2,3)", "\"176\""},
      {u"=WEEKDAY(A2,0)", "#NUM!"},
      {u"=WEEKDAY(A2,4)", "#NUM!"},
      {u"=WEEKDAY(A2,11)", "#NUM!"},
      {u"=WEEKDAY(A2,2.5)", "7"},
      {u"=HOUR(0.75)", "18"},
      {u"=MINUTE(0.5+1/1440)", "1"},
      {u"=DAYS(10,5.9)", "5"},
      {u"=DAYS(-1,5)", "#NUM!"},
      {u"=ISOWEEKNUM(44197)", "53"},
      {u"=ISOWEEKNUM(44200)", "1"},
      {u"=DAYS360(45322,45352)", "31"},
      {u"=DAYS360(45322,45352,TRUE)", "31"},
      {u"=DAYS360(44985,45016)", "30"},
      {u"=DAYS360(44985,45016,TRUE)", "32"},
      {u"=DAYS360(DATE(2024,1,28),DATE(2024,3,31))", "63"},
      {u"=DAYS360(DATE(2024,1,29),DATE(2024,1,31))", "2"},
      {u"=DAYS360(DATE(2024,1,29),DATE(2024,1,31),TRUE)", "1"},
      {u"=DAYS360(DATE(2024,1,30),DATE(2024,1,31))", "0"},
      {u"=DATEDIF(43890,44255,\"y\")", "0"},
      {u"=DATEDIF(DATE(2024,1,31),DATE(2024,3,1),\"m\")", "1"},
      {u"=DATEDIF(10,5,\"d\")", "#NUM!"},
      {u"=DATEDIF(DATE(2020,5,3),DATE(2024,3,1),\"YM\")", "9"},
      // "md" counts from the start's day to day d2 of the month after the
      // start's month (June 2020 here); peers count back from the end.
      {u"=DATEDIF(DATE(2020,5,3),DATE(2024,3,1),\"md\")", "29"},
      {u"=DATEDIF(DATE(2020,5,3),DATE(2024,3,1),\"yd\")", "302"},
      {u"=DATEDIF(1,5,\"w\")", "#NUM!"},
      // The unit in any letter case; nothing else around it.
      {u"=DATEDIF(DATE(2020,5,3),DATE(2024,3,1),\"M\")&DATEDIF(DATE(2020,5,3),DATE(2024,3,1),\"Md\")", "\"4529\""},
      {u"=DATEDIF(1,5,\"\")", "#NUM!"},
      {u"=DATEDIF(1,5,\" m\")", "#NUM!"},
      {u"=DATEDIF(1,5,\"mm\")", "#NUM!"},
      {u"=DATEDIF(1,5,\"yds\")", "#NUM!"},
      {u"=DATEDIF(1,5,1)", "#NUM!"},
      {u"=DATEDIF(\"2024-01-31\",\"2024-03-01\",\"d\")", "30"},
      {u"=DATEVALUE(\"abc\")", "#VALUE!"},
  });
}

// The serials' own calendar in the 1900 system: serial 0 is day 0 of
// January 1900 and serial 60 is 29 February 1900, so DATE and the date parts
// meet there, the day of the week follows the serial (serial 1 a Sunday),
// DATEDIF, DAYS360 and ISOWEEKNUM count those days (EDATE, WEEKNUM, the
// working days, year fractions and coupons in the add-in tests), a text of
// 29 February 1900 reads as serial 60 and TEXT shows the same days; negative
// serials and those past 9999 are #NUM!.
TEST_F(TextAndDateFunctions, SerialZeroAndTheLeapDayOf1900) {
  Check({
      {u"=DATE(1900,2,29)", "60"},
      {u"=DATE(1900,3,0)", "60"},
      {u"=DATE(1900,2,30)", "61"},
      {u"=DATE(1900,1,22222)", "22222"},
      {u"=DATE(1900,1,0)", "0"},
      {u"=DATE(1900,1,-1)", "#NUM!"},
      {u"=DATE(1899,12,31)", "693962"},
      {u"=DATE(9999,12,31)", "2958465"},
      {u"=DATE(9999,12,32)", "#NUM!"},
      {u"=YEAR(0)&\"/\"&MONTH(0)&\"/\"&DAY(0)", "\"1900/1/0\""},
      {u"=DAY(0.75)&\"/\"&HOUR(0.75)", "\"0/18\""},
      {u"=MONTH(60)&\"/\"&DAY(60)&\"/\"&DAY(61)&\"/\"&DAY(1)", "\"2/29/1/1\""},
      {u"=DAY(DATE(2024,3,3))", "3"},
      {u"=MONTH(-10)", "#NUM!"},
      {u"=DAY(-1)", "#NUM!"},
      {u"=HOUR(-0.5)", "#NUM!"},
      {u"=YEAR(2958465.5)", "9999"},
      {u"=YEAR(2958466)", "#NUM!"},
      {u"=WEEKDAY(0)&WEEKDAY(1)&WEEKDAY(60)&WEEKDAY(61)", "\"7145\""},
      {u"=WEEKDAY(-1)", "#NUM!"},
      {u"=DATEDIF(0,31,\"d\")", "31"},
      {u"=DATEDIF(31,60,\"md\")", "29"},
      {u"=DATEDIF(60,425,\"m\")", "11"},
      {u"=DATEDIF(-1,5,\"d\")", "#NUM!"},
      {u"=DAYS360(59,61)", "3"},
      {u"=DAYS360(60,61)", "1"},
      // ISO weeks from Monday: serial 1, a Sunday, ends week 52 of 1899.
      {u"=ISOWEEKNUM(0)&\"/\"&ISOWEEKNUM(1)&\"/\"&ISOWEEKNUM(2)&\"/\"&ISOWEEKNUM(8)&\"/\"&ISOWEEKNUM(9)",
       "\"52/52/1/1/2\""},
      {u"=ISOWEEKNUM(60)&\"/\"&ISOWEEKNUM(61)", "\"9/9\""},
      {u"=ISOWEEKNUM(-1)", "#NUM!"},
      // Texts of the leap day read as serial 60, wherever a text is a date.
      {u"=DATEVALUE(\"1900-02-29\")", "60"},
      {u"=TIMEVALUE(\"1900-02-29 18:00\")", "0.75"},
      {u"=\"1900-02-29 6:00\"+0", "60.25"},
      {u"=DAYS(\"1900-03-01\",\"1900-02-28\")", "2"},
      {u"=DAYS360(\"1900-02-29\",\"1900-03-01\")", "1"},
      {u"=DATEVALUE(\"1900-02-28\")&\"/\"&DATEVALUE(\"1900-03-01\")", "\"59/61\""},
      {u"=DATEVALUE(\"1900-02-30\")", "#VALUE!"},
      {u"=DATEVALUE(\"1901-02-29\")", "#VALUE!"},
      {u"=DATEVALUE(\"2029-1900\")", "#VALUE!"},
      // Number formats show the same days.
      {u"=TEXT(0,\"yyyy-mm-dd\")&\"/\"&TEXT(1,\"dddd\")&\"/\"&TEXT(60,\"ddd d mmm\")",
       "\"1900-01-00/Sunday/Wed 29 Feb\""},
  });
  Book.Xls.SetCell(1, 3, 1, 60.0);
  Check({{u"=COUNTIF(A3,\"1900-02-29\")&COUNTIF(A3,\"<1900-03-01\")", "\"11\""}});
  {
    // As the culture reads a date: day first in en-GB.
    testing_support::CurrentLocale gb(u"en-GB");
    Check({{u"=DATEVALUE(\"29/2/1900\")", "60"}, {u"=DATEVALUE(\"2/29/1900\")", "#VALUE!"}});
  }
  Book.Xls.Dates1904 = true;
  Check({
      {u"=YEAR(0)&\"/\"&MONTH(0)&\"/\"&DAY(0)", "\"1904/1/1\""},
      {u"=DATE(1903,12,31)", "#NUM!"},
      {u"=DAY(-1)", "#NUM!"},
      {u"=WEEKDAY(0)", "6"},
      {u"=ISOWEEKNUM(0)&\"/\"&ISOWEEKNUM(3)", "\"53/1\""},
      {u"=DATEVALUE(\"1900-02-29\")", "#VALUE!"},
      {u"=TEXT(0,\"dddd d/m/yyyy\")", "\"Friday 1/1/1904\""},
  });
  Book.Xls.Dates1904 = false;
}

// A time counts to the nearest whole second: 10:46:33.6 is second 34, and
// where the rounding carries, the minute and the hour follow it (LibreOffice
// leaves them: MINUTE(10+59.5/86400) 0, HOUR(0.99999999) 23). The date parts
// keep the day the serial lies in.
TEST_F(TextAndDateFunctions, TimePartsCountToTheNearestSecond) {
  Check({
      {u"=SECOND(10.449)", "34"},
      {u"=MINUTE(10.449)", "46"},
      {u"=HOUR(10.449)", "10"},
      {u"=SECOND(10+59.4/86400)", "59"},
      {u"=SECOND(10+59.5/86400)", "0"},
      {u"=MINUTE(10+59.5/86400)", "1"},
      {u"=SECOND(0.999994)&\"/\"&MINUTE(0.999994)&\"/\"&HOUR(0.999994)", "\"59/59/23\""},
      {u"=SECOND(0.99999999)&\"/\"&MINUTE(0.99999999)&\"/\"&HOUR(0.99999999)", "\"0/0/0\""},
      {u"=DAY(45000.99999999)", "15"},
      {u"=SECOND(-0.5/86400)", "#NUM!"},
      {u"=SECOND(0.5/86400)&SECOND(1.5/86400)&SECOND(2.5/86400)", "\"123\""},
      {u"=SUMPRODUCT(SECOND(ROW(1:5)/7))", "163"},
      {u"=SUMPRODUCT(MINUTE(ROW(1:5)/7)+HOUR(ROW(1:5)/7))", "192"},
      {u"{=SUM(SECOND({1,2,3,4,5}/7))}", "163"},
  });
}

TEST_F(TextAndDateFunctions, The1904SystemAndAFixedClock) {
  Book.Xls.Dates1904 = true;
  Check({
      {u"=DATE(1904,1,1)", "0"},
      {u"=DAY(0)", "1"},
      {u"=DATE(2024,3,3)", "43892"},
      {u"=YEAR(43892)", "2024"},
  });
  SetWorksheetClock([] { return 45354.75; });
  Check({{u"=TODAY()", "43892"}, {u"=NOW()-TODAY()", "0.75"}});
  Book.Xls.Dates1904 = false;
  Check({{u"=TODAY()", "45354"}, {u"=HOUR(NOW())", "18"}});
}

TEST_F(TextAndDateFunctions, InformationFunctionsTestTheValueTheyAreGiven) {
  Book.SetFormula(1, 3, 1, u"=\"\"");
  Check({
      {u"=ISBLANK(B9)", "TRUE"},
      {u"=ISBLANK(A3)", "FALSE"},
      {u"=ISTEXT(A3)", "TRUE"},
      {u"=ISNONTEXT(B9)", "TRUE"},
      {u"=ISNONTEXT(1/0)", "TRUE"},
      {u"=ISNA(#N/A)", "TRUE"},
      {u"=ISERR(#N/A)", "FALSE"},
      {u"=ISERR(1/0)", "TRUE"},
      {u"=ISERROR({1,#REF!})", "{FALSE,TRUE}"},
      {u"=ISNUMBER(\"1\")", "FALSE"},
      {u"=ISNUMBER(A2)", "TRUE"},
      {u"=ISLOGICAL(TRUE)", "TRUE"},
      {u"=ERROR.TYPE(#NULL!)&ERROR.TYPE(1/0)&ERROR.TYPE(#N/A)", "\"127\""},
      {u"=ERROR.TYPE(1)", "#N/A"},
      {u"=NA()", "#N/A"},
      {u"=TYPE(1)&TYPE(\"a\")&TYPE(TRUE)&TYPE(1/0)&TYPE({1,2})&TYPE(B9)", "\"12416641\""},
      {u"=ISREF(A1)", "TRUE"},
      {u"=ISREF(A1:B2)", "TRUE"},
      {u"=ISREF(Sheet1:Sheet2!A1)", "FALSE"},
      {u"=ISREF(1)", "FALSE"},
  });
}

TEST_F(TextAndDateFunctions, ConversionFunctions) {
  Check({
      {u"=VALUE(\"12.5\")", "12.5"},
      {u"=VALUE(\"\")", "#VALUE!"},
      {u"=VALUE(TRUE)", "#VALUE!"},
      {u"=VALUE(\"2024-03-03\")", "45354"},
      {u"=VALUE({\"1\",\"x\"})", "{1,#VALUE!}"},
      {u"=DATEVALUE(\"2024-03-05 06:00\")", "45356"},
      {u"=TIMEVALUE(\"2024-03-05 06:00\")", "0.25"},
      {u"=T(\"a\")", "\"a\""},
      {u"=T(1)", "\"\""},
      {u"=T(#N/A)", "#N/A"},
      {u"=N(TRUE)", "1"},
      {u"=N(\"7\")", "0"},
      {u"=N(A2)", "45354"},
      {u"=N({5,6})", "5"},
  });
  // A range given to T or N is read at its first cell, also from a row the
  // range crosses (row 2 here, whose cell A2 holds a number).
  Book.Row = 2;
  Check({
      {u"=T(A1:A2)", "\"abc\""},
      {u"=T(A2:A3)", "\"\""},
      {u"=T((A1,A2))", "\"abc\""},
      {u"=T(IF(TRUE,A1:A2))", "\"abc\""},
      {u"=N(A1:A2)", "0"},
      {u"=N(A2:B9)", "45354"},
      {u"=N(Sheet2!A1:A3)", "0"},
  });
  Book.Row = 100;
  Book.Xls.Dates1904 = true;
  Check({{u"=DATEVALUE(\"2024-03-05\")", "43894"}, {u"=DAYS360(\"2024-01-31\",\"2024-03-01\")", "31"}});
}

// TEXT is not registered yet (the number-format engine still differs from
// stored results in the corpus); its token is evaluated directly here.
TEST_F(TextAndDateFunctions, TextFormatsAValueInTheWorkbooksDateSystem) {
  TTextToken text(48, TFunctionParams{});
  const auto run = [&](TBaseParsedToken* value, const UString& format) {
    // The list frees the literal tokens.
    TParsedTokenList list(std::vector<TBaseParsedToken*>{value, new TStrDataToken(format, UString(), false), &text});
    TWorkbookInfo info(&Book.Xls, 1, 99, 25, 1, 1, 0, 0, false);
    return testing_support::Render(list.EvaluateAll(info, Book.State, TCalcStack::Create()));
  };
  EXPECT_EQ(run(new TNumDataToken(1234.567), u"#,##0.00"), "\"1,234.57\"");
  EXPECT_EQ(run(new TNumDataToken(0.25), u"0%"), "\"25%\"");
  EXPECT_EQ(run(new TStrDataToken(u"12", UString(), false), u"000"), "\"012\"");
  EXPECT_EQ(run(new TNumDataToken(5), u""), "\"\"");
  EXPECT_EQ(run(new TNumDataToken(45354), u"yyyy-mm-dd"), "\"2024-03-03\"");
  Book.Xls.Dates1904 = true;
  EXPECT_EQ(run(new TNumDataToken(43892), u"yyyy-mm-dd"), "\"2024-03-03\"");
}

TEST_F(TextAndDateFunctions, RowsColumnsAndAreasOfReferences) {
  Check({
      {u"=ROW()", "100"},
      {u"=COLUMN()", "26"},
      {u"=ROW(B5:B7)", "5"},
      {u"=COLUMN(C5:E7)", "3"},
      {u"=ROW((A1,B2))", "#REF!"},
      {u"=ROW(5)", "#N/A"},
      {u"=ROWS(5)", "1"},
      {u"=COLUMNS({1,2,3;4,5,6})", "3"},
      {u"=ROWS({1,2,3;4,5,6})", "2"},
      {u"=ROWS(A1:C4)&COLUMNS(A1:C4)", "\"43\""},
      {u"=ROWS((A1,B2))", "#REF!"},
      {u"=AREAS((A1,B2:C3))", "2"},
      {u"=AREAS(A1)", "1"},
  });
  // In an array formula a reference gives all its rows or columns, and the
  // formula range gives one number per cell.
  const auto arrayFormula = [&](const UString& text, int32_t rows, int32_t cols) {
    auto list = Book.Parse(text);
    TWorkbookInfo info(&Book.Xls, 1, 99, 25, rows, cols, 0, 0, true);
    return testing_support::Render(list->EvaluateAll(info, Book.State, TCalcStack::Create()));
  };
  EXPECT_EQ(arrayFormula(u"=ROW(B5:B7)", 1, 1), "{5;6;7}");
  EXPECT_EQ(arrayFormula(u"=ROW(B5)", 1, 1), "5");
  EXPECT_EQ(arrayFormula(u"=COLUMN(B5:D5)", 1, 1), "{2,3,4}");
  EXPECT_EQ(arrayFormula(u"=ROW()", 3, 1), "{100;101;102}");
  EXPECT_EQ(arrayFormula(u"=COLUMN()", 1, 4), "{26,27,28,29}");
}

// A reference argument that answers with an array of two references, as
// INDIRECT of an array of texts does in an array formula.
class TArrayOfReferencesToken : public TStaticToken {
 public:
  TArrayOfReferencesToken() : TStaticToken(0) {}
  int32_t Get_GetId() const override { return Ptg::Array; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    return EvaluateRef(list, info, calcState, calcStack);
  }
  TFormulaValue EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState, TCalcStack) override {
    calcState.TAddressResult = true;
    TFormulaValue v = TFormulaValue::Create(2, 1);
    v.SetItems(0, 0, TSingleFormulaValue::Create(TAddress{info.Xls, UString(), 1, 1, 5},
                                                 TAddress{info.Xls, UString(), 1, 1, 6}, true));
    v.SetItems(1, 0, TSingleFormulaValue::Create(TAddress{info.Xls, UString(), 1, 2, 5},
                                                 TAddress{info.Xls, UString(), 1, 2, 6}, true));
    return v;
  }
};

TEST_F(TextAndDateFunctions, RowAndColumnOfAnArrayOfReferencesAreValueErrors) {
  TArrayOfReferencesToken refs;
  for (const bool isCol : {false, true}) {
    TRowColToken token(1, isCol ? 9 : 8, TFunctionParams{}, isCol);
    TParsedTokenList list(std::vector<TBaseParsedToken*>{&refs, &token});
    TWorkbookInfo info(&Book.Xls, 1, 99, 25, 1, 1, 0, 0, true);
    EXPECT_EQ(testing_support::Render(list.EvaluateAll(info, Book.State, TCalcStack::Create())), "#VALUE!");
  }
}

// Days since 1970-01-01 to the civil date, by integer arithmetic alone.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TEST(DateFunctionsCalendar, AgreeWithAnIndependentCalendarFromMarch1900To9999) {
  const TFunctionParams p{};
  TDateToken date(3, 65, p);
  TYearToken year(69, p);
  TMonthToken month(68, p);
  TDayToken day(67, p);
  TWeekDayToken weekday(2, 70, p);
  TIsoWeekNumToken isoWeek(559, p);
  const int64_t first = DaysFromCivil(1900, 3, 1), last = DaysFromCivil(9999, 12, 31);
  int64_t checked = 0;
  for (int64_t z = first; z <= last; z += (z - first) % 2 == 0 ? 11 : 6) {
    int64_t y = 0, m = 0, d = 0;
    CivilFromDays(z, y, m, d);
    const double serial = static_cast<double>(z + 25569);
    SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
    std::vector<double> dmy{static_cast<double>(d), static_cast<double>(m), static_cast<double>(y)};
    ASSERT_EQ(date.Calc(dmy, false).AsNumber(), serial);
    ASSERT_EQ(year.Calc(serial, false).AsNumber(), y);
    ASSERT_EQ(month.Calc(serial, false).AsNumber(), m);
    ASSERT_EQ(day.Calc(serial, false).AsNumber(), d);
    const int64_t mondayZero = ((z + 3) % 7 + 7) % 7;
    std::vector<double> typeSerial{2, serial};
    ASSERT_EQ(weekday.Calc(typeSerial, false).AsNumber(), mondayZero + 1);
    const int64_t thursday = z - mondayZero + 3;
    int64_t ty = 0, tm = 0, td = 0;
    CivilFromDays(thursday, ty, tm, td);
    ASSERT_EQ(isoWeek.Calc(serial, false).AsNumber(), (thursday - DaysFromCivil(ty, 1, 1)) / 7 + 1);
    ++checked;
  }
  EXPECT_GT(checked, 100000);
}

} }  // namespace
}  // namespace dedodiv
