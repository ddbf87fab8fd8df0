// A recalculation ends whatever the workbook's shape: a function that calls
// itself twice per call and a data table of a formula that builds large
// arrays repeat bounded work without bound, and the recalculation's budget
// of work stops them. The formulas left once it is spent give #NUM!, one
// trace entry names the first of them, and threads share the budget. The
// budgets here are small so that the sanitizer build stays quick; the
// full-size workbooks against the default budget are timed in
// fuzz/campaigns.md. A formula that met a bound of its own work gives #NUM!
// whatever it made of the error.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Formula;

// The result of a formula cell of the first sheet as text: an error text or
// a number; "(no formula)" for any other cell.
std::string Result(DAziZada& xls, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue cell = xls.GetCellValue(1, row, col, xf);
  if (!cell.IsFormula()) return "(no formula)";
  const TSingleFormulaValue v = cell.AsFormula().FormulaResult();
  if (v.IsError()) return platform::Utf16ToUtf8(TFormulaMessages::ErrString(v.AsError()));
  if (v.IsNumber()) return std::to_string(static_cast<long long>(v.AsNumber()));
  return "(other)";
}

// The process-wide thread settings, put back however a test ends.
class TThreadSettings {
 public:
  TThreadSettings(int32_t threads, int32_t grain)
      : FThreads(TThreadedRecalc::Threads()), FGrain(TThreadedRecalc::Grain()) {
    TThreadedRecalc::SetThreads(threads);
    TThreadedRecalc::SetGrain(grain);
  }
  ~TThreadSettings() {
    TThreadedRecalc::SetThreads(FThreads);
    TThreadedRecalc::SetGrain(FGrain);
  }

 private:
  int32_t FThreads, FGrain;
};

// The messages of the entries a recalculation under a budget of `budget`
// units writes about bounds of work.
std::vector<std::string> RecalcWithin(DAziZada& xls, int64_t budget) {
  std::vector<std::string> messages;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    if (e.Get_Error() == TDedoDivError::CalcWorkLimit) messages.push_back(platform::Utf16ToUtf8(e.Get_Message()));
  });
  TRecalcWork::TScope work(budget);
  xls.Recalc(true);
  return messages;
}

TEST(RecalcWorkBudget, ARecursiveFunctionPastTheBudgetLeavesItsFormulaAndTheRestNum) {
  const TThreadSettings serial(1, 1);
  DAziZada xls;
  xls.NewFile(1);
  // The name is made first, so that its definition can call it.
  xls.SetNamedRange(TXlsNamedRange::Create(u"FIB", 0, 0, u"=0"));
  xls.SetNamedRange(TXlsNamedRange::Create(u"FIB", 0, 0, u"=LAMBDA(n,IF(n<2,n,FIB(n-1)+FIB(n-2)))"));
  xls.SetCellValue(1, 1, Formula(u"=FIB(10)"), -1);
  // 2^28 calls; the error of the calls cut short is no value the formula
  // could have had, whatever catches it.
  xls.SetCellValue(2, 1, Formula(u"=IFERROR(FIB(40),0)"), -1);
  xls.SetCellValue(3, 1, Formula(u"=1+1"), -1);
  const std::vector<std::string> traced = RecalcWithin(xls, int64_t{1} << 20);
  EXPECT_EQ(Result(xls, 1, 1), "55");
  EXPECT_EQ(Result(xls, 2, 1), "#NUM!");
  EXPECT_EQ(Result(xls, 3, 1), "#NUM!");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("before it calculated Sheet1!A2"), std::string::npos) << traced[0];

  // The default budget leaves a recursion of thousands of calls alone.
  xls.SetCellValue(2, 1, Formula(u"=IFERROR(FIB(18),0)"), -1);
  xls.Recalc(true);
  EXPECT_EQ(Result(xls, 2, 1), "2584");
  EXPECT_EQ(Result(xls, 3, 1), "2");
}

// A one-variable data table of 200 rows: the input A1 takes the values of
// B3:B202 (0, 5, 10...) in turn, and C2 counts the rows of 1:1000 past it.
// The budget is spent part way through the table, which then gives #NUM!
// in every cell (on one thread or several, and in the saved copy): the
// rows calculated before the cut would show values beside the #NUM! of
// the rest.
TEST(RecalcWorkBudget, ADataTableTheBudgetCutGivesNumInEveryCell) {
  constexpr int32_t kRows = 200;
  for (const int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const TThreadSettings settings(threads, 1);
    DAziZada xls;
    xls.NewFile(1);
    xls.SetCellValue(1, 1, 0.0, -1);
    for (int32_t i = 0; i < kRows; ++i) xls.SetCellValue(3 + i, 2, double(5 * i), -1);
    xls.SetCellValue(2, 3, Formula(u"=SUMPRODUCT((ROW(1:1000)>A1)*1)"), -1);
    xls.SetWhatIfTable(TXlsCellRange::Create(3, 3, 2 + kRows, 3), TCellAddress(), TCellAddress::Create(1, 1));
    xls.SetCellValue(1, 5, Formula(u"=1+1"), -1);

    const std::vector<std::string> traced = RecalcWithin(xls, int64_t{1} << 18);
    for (int32_t i = 0; i < kRows; ++i) EXPECT_EQ(Result(xls, 3 + i, 3), "#NUM!") << "row " << 3 + i;
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("units) before it calculated Sheet1!"), std::string::npos) << traced[0];

    TMemoryStream stream;
    xls.Save(stream, TFileFormats::Xlsx);
    stream.Seek(0, TSeekOrigin::soBeginning);
    DAziZada reread;
    reread.Open(stream, TFileFormats::Xlsx);
    for (int32_t i = 0; i < kRows; ++i) EXPECT_EQ(Result(reread, 3 + i, 3), "#NUM!") << "saved row " << 3 + i;

    // Within the default budget the whole table is calculated.
    xls.Recalc(true);
    for (int32_t i = 0; i < kRows; ++i) EXPECT_EQ(Result(xls, 3 + i, 3), std::to_string(1000 - 5 * i)) << 3 + i;
    EXPECT_EQ(Result(xls, 1, 5), "2");
  }
}

// A data table calculates its formula through the general evaluation once
// a cell, without the flat road or the caches, and its work weighs more on
// the budget than the same formulas in cells of their own: 40 formulas fit
// a budget that a table of the same 40 substitutions does not.
TEST(RecalcWorkBudget, ADataTablesWorkWeighsMoreThanTheSameFormulasInCells) {
  const TThreadSettings serial(1, 1);
  constexpr int32_t kRows = 40;
  constexpr int64_t kBudget = int64_t{1} << 18;
  DAziZada cells;
  cells.NewFile(1);
  for (int32_t i = 0; i < kRows; ++i) {
    const std::u16string text = u"=SUMPRODUCT((ROW(1:1000)>" + api_test::U16(std::to_string(5 * i)) + u")*1)";
    cells.SetCellValue(3 + i, 3, Formula(text.c_str()), -1);
  }
  EXPECT_TRUE(RecalcWithin(cells, kBudget).empty());
  for (int32_t i = 0; i < kRows; ++i) EXPECT_EQ(Result(cells, 3 + i, 3), std::to_string(1000 - 5 * i)) << 3 + i;

  DAziZada table;
  table.NewFile(1);
  table.SetCellValue(1, 1, 0.0, -1);
  for (int32_t i = 0; i < kRows; ++i) table.SetCellValue(3 + i, 2, double(5 * i), -1);
  table.SetCellValue(2, 3, Formula(u"=SUMPRODUCT((ROW(1:1000)>A1)*1)"), -1);
  table.SetWhatIfTable(TXlsCellRange::Create(3, 3, 2 + kRows, 3), TCellAddress(), TCellAddress::Create(1, 1));
  EXPECT_EQ(RecalcWithin(table, kBudget).size(), 1u);
  for (int32_t i = 0; i < kRows; ++i) EXPECT_EQ(Result(table, 3 + i, 3), "#NUM!") << 3 + i;
}

// COUNTIFS given arrays of criteria beside each other makes the positions
// each criterion meets once for the pass and reads them per element: both
// are walks charged to the budget, so that a million criteria over a
// million rows end with #NUM! instead of keeping a bit per position for
// each. Here 2000 criteria over 2000 rows.
TEST(RecalcWorkBudget, CriteriaArraysOfAMultiCriteriaFunctionEndAtTheBudget) {
  const TThreadSettings serial(1, 1);
  DAziZada xls;
  xls.NewFile(1);
  constexpr int32_t kRows = 2000;
  for (int32_t i = 1; i <= kRows; ++i) {
    xls.SetCellValue(i, 1, double(i % 50), -1);
    xls.SetCellValue(i, 3, double(i), -1);
  }
  xls.SetCellValue(1, 5, Formula(u"=SUMPRODUCT(COUNTIFS(A1:A2000,ROW(1:2000),C1:C2000,\">\"&ROW(1:2000)))"), -1);
  const std::vector<std::string> traced = RecalcWithin(xls, int64_t{1} << 16);
  EXPECT_EQ(Result(xls, 1, 5), "#NUM!");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("before it calculated Sheet1!E1"), std::string::npos) << traced[0];

  // Within the default budget: the rows whose A is k and whose C is past k.
  int64_t expected = 0;
  for (int32_t k = 1; k <= kRows; ++k)
    for (int32_t i = 1; i <= kRows; ++i) expected += (i % 50 == k && i > k) ? 1 : 0;
  xls.Recalc(true);
  EXPECT_EQ(Result(xls, 1, 5), std::to_string(expected));
}

// Criteria of several pairs over one and the same range are answered from
// that range's index, a lookup per criterion: each of 3000 numbers against
// the numbers less than 100 past it fits a budget that walking the column
// for each element (the same pairs over a copy of the column) passes.
TEST(RecalcWorkBudget, PairsOverOneRangeAreAnsweredFromItsIndexWithinTheBudget) {
  const TThreadSettings serial(1, 1);
  DAziZada xls;
  xls.NewFile(1);
  constexpr int32_t kRows = 3000;
  std::vector<double> a;
  for (int32_t i = 1; i <= kRows; ++i) {
    a.push_back(double((i * 7919) % 2999));
    xls.SetCellValue(i, 1, a.back(), -1);
    xls.SetCellValue(i, 2, a.back(), -1);
  }
  xls.SetCellValue(1, 5, Formula(u"=SUMPRODUCT(COUNTIFS(A1:A3000,\">\"&A1:A3000,A1:A3000,\"<\"&(A1:A3000+100)))"), -1);
  EXPECT_TRUE(RecalcWithin(xls, int64_t{1} << 18).empty());
  int64_t expected = 0;
  for (const double x : a)
    for (const double y : a) expected += (y > x && y < x + 100) ? 1 : 0;
  EXPECT_EQ(Result(xls, 1, 5), std::to_string(expected));

  xls.SetCellValue(1, 5, Formula(u"=SUMPRODUCT(COUNTIFS(A1:A3000,\">\"&A1:A3000,B1:B3000,\"<\"&(A1:A3000+100)))"), -1);
  const std::vector<std::string> traced = RecalcWithin(xls, int64_t{1} << 18);
  EXPECT_EQ(Result(xls, 1, 5), "#NUM!");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("before it calculated Sheet1!E1"), std::string::npos) << traced[0];
}

// Formulas calculated on threads charge the one budget of the
// recalculation: past it every formula left gives #NUM! on whatever thread
// it was, and those calculated before it keep their values.
TEST(RecalcWorkBudget, ThreadsShareTheRecalculationsBudget) {
  const TThreadSettings threads(4, 1);
  DAziZada xls;
  xls.NewFile(1);
  constexpr int32_t kFormulas = 400;
  for (int32_t i = 1; i <= kFormulas; ++i) {
    const std::u16string text = u"=SUMPRODUCT((ROW(1:1000)>" + api_test::U16(std::to_string(i)) + u")*1)";
    xls.SetCellValue(i, 1, Formula(text.c_str()), -1);
  }
  RecalcWithin(xls, int64_t{1} << 18);
  int32_t left = 0;
  for (int32_t i = 1; i <= kFormulas; ++i) {
    const std::string r = Result(xls, i, 1);
    if (r == "#NUM!")
      ++left;
    else
      EXPECT_EQ(r, std::to_string(1000 - i)) << "row " << i;
  }
  EXPECT_GT(left, kFormulas / 2);
  EXPECT_LT(left, kFormulas);
}

// A bound met inside a formula (an array past the limit, texts past their
// budget) makes the formula #NUM! as a whole, where IFERROR or ISNUMBER made
// a plausible value of the error; a formula reading that cell decides for
// itself what to make of its #NUM!.
TEST(RecalcWorkBudget, AFormulaThatMetABoundGivesNumWhateverItMadeOfTheError) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, Formula(u"=IFERROR(SUMPRODUCT(ROW(1:1048576)*COLUMN(A:XFD)),0)"), -1);
  xls.SetCellValue(2, 1, Formula(u"=SUMPRODUCT(--ISNUMBER(LEN(REPT(\"abcdefgh\",4000)&ROW(1:5000))))"), -1);
  xls.SetCellValue(3, 1, Formula(u"=IFERROR(A1,7)"), -1);
  xls.SetCellValue(4, 1, Formula(u"=IFERROR(SUMPRODUCT(ROW(1:100)*COLUMN(A:J)),0)"), -1);
  xls.Recalc(true);
  EXPECT_EQ(Result(xls, 1, 1), "#NUM!");
  EXPECT_EQ(Result(xls, 2, 1), "#NUM!");
  EXPECT_EQ(Result(xls, 3, 1), "7");
  EXPECT_EQ(Result(xls, 4, 1), "277750");
}

// An array that grows by a line at every step of a REDUCE is copied once a
// step, whichever function grows it, and each copy is charged by the values
// it copies: 512 steps copy about 130,000 values, past a budget of 65,536,
// and within the default budget give their rows.
TEST(RecalcWorkBudget, ArraysGrownAtEveryStepOfAReduceAreChargedByTheValuesTheyCopy) {
  const TThreadSettings serial(1, 1);
  for (const char16_t* body :
       {u"VSTACK(a,x)", u"TRANSPOSE(HSTACK(TRANSPOSE(a),x))", u"EXPAND(a,ROWS(a)+1,,x)", u"TOCOL(VSTACK(a,x))",
        u"LET(b,VSTACK(a,x),b)", u"WRAPROWS(VSTACK(a,x),1)"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(body));
    DAziZada xls;
    xls.NewFile(1);
    const std::u16string text = u"=ROWS(REDUCE(0,SEQUENCE(512),LAMBDA(a,x," + std::u16string(body) + u")))";
    xls.SetCellValue(1, 1, Formula(text.c_str()), -1);
    const std::vector<std::string> traced = RecalcWithin(xls, int64_t{1} << 16);
    EXPECT_EQ(Result(xls, 1, 1), "#NUM!");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("before it calculated Sheet1!A1"), std::string::npos) << traced[0];
    xls.Recalc(true);
    EXPECT_EQ(Result(xls, 1, 1), "513");
  }
}

// The functions that compare what they read (UNIQUE's hashing, the sorts'
// keys and comparisons) charge for it beside the values they build, and
// FILTER for the include values it reads: 512 steps of each over a growing
// array are past a budget of 2^20 units that VSTACK alone stays within, and
// the default budget gives every row. FILTER of a column of zeros, which
// no line passes, reads it all each time.
TEST(RecalcWorkBudget, ArraysComparedOrFilteredAtEveryStepAreChargedByTheValuesRead) {
  const TThreadSettings serial(1, 1);
  const std::u16string filter = u"=SUM(MAKEARRAY(128,1,LAMBDA(r,c,ROWS(FILTER(A1:A4096,B1:B4096,0)))))";
  for (const auto& [formula, small, whole] :
       {std::tuple<std::u16string, std::string, std::string>{u"VSTACK(a,x)", "513", "513"},
        {u"UNIQUE(VSTACK(a,x))", "#NUM!", "513"},
        {u"SORT(VSTACK(a,x),1,-1)", "#NUM!", "513"},
        {u"SORT(VSTACK(a,\"k\"&x))", "#NUM!", "513"},
        {u"SORTBY(VSTACK(a,x),VSTACK(a,x))", "#NUM!", "513"},
        {filter, "#NUM!", "128"}}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(formula));
    const std::u16string text =
        formula[0] == u'=' ? formula : u"=ROWS(REDUCE(0,SEQUENCE(512),LAMBDA(a,x," + formula + u")))";
    DAziZada xls;
    xls.NewFile(1);
    for (int32_t row = 1; row <= 4096; ++row) xls.SetCellValue(row, 2, 0, -1);
    xls.SetCellValue(1, 3, Formula(text.c_str()), -1);
    const std::vector<std::string> traced = RecalcWithin(xls, int64_t{1} << 20);
    EXPECT_EQ(Result(xls, 1, 3), small);
    if (small == "#NUM!") {
      ASSERT_EQ(traced.size(), 1u);
      EXPECT_NE(traced[0].find("before it calculated Sheet1!C1"), std::string::npos) << traced[0];
    }
    xls.Recalc(true);
    EXPECT_EQ(Result(xls, 1, 3), whole);
  }
}

// A LAMBDA call is charged by the tokens it evaluates: ten thousand calls
// of a body of a few tokens fit a budget that as many calls of a body of a
// few hundred do not.
TEST(RecalcWorkBudget, ALambdaCallIsChargedByTheSizeOfItsBody) {
  const TThreadSettings serial(1, 1);
  std::u16string large = u"a+x";
  for (int32_t i = 0; i < 100; ++i) large += u"+0";
  for (const auto& [body, expected] :
       {std::pair<std::u16string, std::string>{u"a+x", "50005000"}, {large, "#NUM!"}}) {
    DAziZada xls;
    xls.NewFile(1);
    const std::u16string text = u"=REDUCE(0,SEQUENCE(10000),LAMBDA(a,x," + body + u"))";
    xls.SetCellValue(1, 1, Formula(text.c_str()), -1);
    RecalcWithin(xls, int64_t{1} << 20);
    EXPECT_EQ(Result(xls, 1, 1), expected) << platform::Utf16ToUtf8(body);
  }
}

// A text rewritten at every step of a REDUCE is charged by the characters
// each text function and & make: 64 rewrites of a text of 8,000 characters
// are past a budget of 2^16 units, which as many calls of the same bodies
// over a short text stay far within, and the default budget gives the text.
TEST(RecalcWorkBudget, TextsRewrittenAtEveryStepAreChargedByTheCharactersMade) {
  const TThreadSettings serial(1, 1);
  for (const char16_t* body :
       {u"SUBSTITUTE(c,\"x\",\"y\")", u"REPLACE(c,1,1,\"y\")", u"c&\"\"", u"REPT(c,1)", u"CONCATENATE(c,\"\")",
        u"CONCAT(c)", u"TEXTJOIN(\"\",TRUE,c)", u"UPPER(c)", u"LOWER(c)", u"PROPER(c)", u"TRIM(c)", u"CLEAN(c)",
        u"MID(c,1,32767)", u"LEFT(c,32767)", u"RIGHT(c,32767)", u"TEXTBEFORE(c,\"z\",1,0,1)",
        u"TEXTAFTER(c,\"z\",-1,0,1)", u"TEXT(c,\"@\")", u"VALUETOTEXT(c)"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(body));
    for (const auto& [length, budget, expected] :
         {std::tuple<const char16_t*, int64_t, std::string>{u"8000", int64_t{1} << 16, "#NUM!"},
          {u"8", int64_t{1} << 16, "8"},
          {u"8000", TRecalcWork::DefaultBudget, "8000"}}) {
      DAziZada xls;
      xls.NewFile(1);
      const std::u16string text = u"=LEN(REDUCE(REPT(\"x\"," + std::u16string(length) +
                                  u"),SEQUENCE(64),LAMBDA(c,y," + std::u16string(body) + u")))";
      xls.SetCellValue(1, 1, Formula(text.c_str()), -1);
      const std::vector<std::string> traced = RecalcWithin(xls, budget);
      EXPECT_EQ(Result(xls, 1, 1), expected) << platform::Utf16ToUtf8(length);
      if (expected != "#NUM!") continue;
      ASSERT_EQ(traced.size(), 1u);
      EXPECT_NE(traced[0].find("before it calculated Sheet1!A1"), std::string::npos) << traced[0];
    }
  }
}

// What a text function made before its text passed a cell's limit is
// charged as well, and so are the texts & makes of an array: 64 texts
// refused after 32,768 characters each are past a budget of 2^20 units,
// which the 20,000 characters each started from are not.
TEST(RecalcWorkBudget, TextsRefusedAtTheCellLimitAndJoinedPerElementAreCharged) {
  const TThreadSettings serial(1, 1);
  for (const auto& [formula, budget, expected] :
       {std::tuple<const char16_t*, int64_t, std::string>{
            u"=SUM(IFERROR(LEN(MAKEARRAY(64,1,LAMBDA(a,x,SUBSTITUTE(REPT(\"x\",20000),\"x\",\"xx\")))),0))",
            int64_t{1} << 20, "#NUM!"},
        {u"=SUM(IFERROR(LEN(MAKEARRAY(64,1,LAMBDA(a,x,SUBSTITUTE(REPT(\"x\",20000),\"x\",\"xx\")))),0))",
         TRecalcWork::DefaultBudget, "0"},
        {u"=SUMPRODUCT(LEN(REPT(\"x\",8000)&SEQUENCE(64)))", int64_t{1} << 16, "#NUM!"},
        {u"=SUMPRODUCT(LEN(REPT(\"x\",8000)&SEQUENCE(64)))", TRecalcWork::DefaultBudget, "512119"}}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(formula));
    DAziZada xls;
    xls.NewFile(1);
    xls.SetCellValue(1, 1, Formula(formula), -1);
    RecalcWithin(xls, budget);
    EXPECT_EQ(Result(xls, 1, 1), expected);
  }
}

// A long text read as a number (by arithmetic or VALUE) is charged by its
// characters past those of any real number text: formulas reading one cell
// of 32,767 characters again and again meet the budget, and their results
// are #NUM! with the trace entry; a short text reads as ever.
TEST(RecalcWorkBudget, LongTextsReadAsNumbersAreChargedByTheirCharacters) {
  const TThreadSettings serial(1, 1);
  for (const auto& [formula, budget, expected] :
       {std::tuple<const char16_t*, int64_t, std::string>{u"=IF(ISERROR($A$1+1),1,0)", int64_t{1} << 20, "#NUM!"},
        {u"=IF(ISERROR($A$1+1),1,0)", TRecalcWork::DefaultBudget, "1"},
        {u"=VALUE($A$1)", int64_t{1} << 20, "#NUM!"},
        {u"=VALUE($A$1)", TRecalcWork::DefaultBudget, "#VALUE!"},
        {u"=$A$2+1", int64_t{1} << 16, "13"}}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(formula));
    DAziZada xls;
    xls.NewFile(1);
    xls.SetCellValue(1, 1, TCellValue(UString(32767, u'x')), -1);
    xls.SetCellValue(2, 1, TCellValue(UString(u"12")), -1);
    for (int32_t row = 1; row <= 64; ++row) xls.SetCellValue(row, 2, Formula(formula), -1);
    const std::vector<std::string> traced = RecalcWithin(xls, budget);
    EXPECT_EQ(Result(xls, 64, 2), expected);
    EXPECT_EQ(traced.empty(), expected != "#NUM!");
  }
}

// A function calling itself past the nesting limit gives #NUM! for that
// call, which IFERROR may catch as any error value, and one trace entry
// tells of it for the formula.
TEST(RecalcWorkBudget, CallsNestedPastTheLimitAreNumWithATraceEntry) {
  const TThreadSettings serial(1, 1);
  DAziZada xls;
  xls.NewFile(1);
  xls.SetNamedRange(TXlsNamedRange::Create(u"GROW", 0, 0, u"=0"));
  xls.SetNamedRange(TXlsNamedRange::Create(u"GROW", 0, 0, u"=LAMBDA(s,n,IF(n=0,s,GROW(s&\"xy\",n-1)))"));
  xls.SetCellValue(1, 1, Formula(u"=LEN(GROW(\"\",2000))"), -1);
  xls.SetCellValue(2, 1, Formula(u"=IFERROR(GROW(\"\",2000),7)"), -1);
  xls.SetCellValue(3, 1, Formula(u"=LEN(GROW(\"\",100))"), -1);
  const std::vector<std::string> traced = RecalcWithin(xls, TRecalcWork::DefaultBudget);
  EXPECT_EQ(Result(xls, 1, 1), "#NUM!");
  EXPECT_EQ(Result(xls, 2, 1), "7");
  EXPECT_EQ(Result(xls, 3, 1), "200");
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_NE(traced[0].find("nested LAMBDA calls or LET more than 509 deep"), std::string::npos) << traced[0];
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
