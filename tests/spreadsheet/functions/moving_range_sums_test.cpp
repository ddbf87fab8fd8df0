// Aggregates of parts of a column at a start each formula computes (OFFSET
// and INDIRECT), many formulas over one column so that the pass reads the
// column once and answers the rest from it, give what the walk of each
// range gives (a verifying recalculation, which reads every cell through the
// workbook): numbers, numbers as text, Booleans, dates, blank cells with a
// format only, gaps, errors, ranges reaching past the last row, a column
// holding a formula, and the working-day functions reading one list of
// holidays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Formula;
using testing_support::Render;
using E = TZozFormulaErrorValue;

std::u16string U(const std::string& s) { return platform::Utf8ToUtf16(s); }

// Every formula result of the sheet, column by column, as text.
std::vector<std::string> Results(DAziZada& xls, int32_t sheet) {
  std::vector<std::string> out;
  for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
    for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
      const int32_t col = xls.ColFromIndex(sheet, row, i);
      int32_t xf = -1;
      const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
      if (v.IsFormula())
        out.push_back("R" + std::to_string(row) + "C" + std::to_string(col) + " " +
                      Render(v.AsFormula().FormulaResult()));
    }
  return out;
}

// The result of the formula at row, col of sheet 2, as text.
std::string Text(DAziZada& xls, int32_t row, int32_t col) {
  int32_t xf = -1;
  return Render(xls.GetCellValue(2, row, col, xf).AsFormula().FormulaResult());
}

// Sheet 1 "Data": column C of 300 rows with every kind a cell holds, column D
// of numbers with one formula among them. Sheet 2: one column per
// aggregate, one formula a row, each over 20 rows from a start the row
// computes (some starts reach past the last row).
void MakeBook(DAziZada& xls, const std::vector<std::string>& aggregates) {
  xls.NewFile(2);
  xls.Set_ActiveSheet(1);
  xls.Set_SheetName(u"Data");
  const int32_t rows = 300;
  for (int32_t r = 1; r <= rows; ++r) {
    if (r % 29 == 0) continue;  // a gap
    switch (r % 37) {
      case 3: xls.SetCellValue(r, 3, TCellValue(U("7")), -1); break;       // a number as text
      case 5: xls.SetCellValue(r, 3, TCellValue(r % 2 == 0), -1); break;  // a Boolean
      case 8: xls.SetCellValue(r, 3, TCellValue(U("")), -1); break;       // an empty text: no value
      case 11: xls.SetCellFormat(r, 3, 1); break;                         // a blank cell with a format
      case 13: xls.SetCellValue(r, 3, TCellValue::CreateDateTime(40000.5 + r), -1); break;
      default: xls.SetCellValue(r, 3, double((r * 37) % 1000) / 4 - 50, -1);
    }
    xls.SetCellValue(r, 4, double(r % 17), -1);
  }
  // Errors in two places only, so that most ranges add up.
  xls.SetCellValue(100, 3, TCellValue(E::ErrDiv0), -1);
  xls.SetCellValue(104, 3, TCellValue(E::ErrNA), -1);
  xls.SetCellValue(150, 4, Formula(u"=D149*10"), -1);
  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= 280; ++r)
    for (size_t a = 0; a < aggregates.size(); ++a) {
      const std::string start = "MOD(ROW()*7," + std::to_string(rows + 10) + ")";
      const std::string text = aggregates[a] == "INDIRECT"
                                   ? "=SUM(INDIRECT(\"Data!C\"&(" + start + "+1)&\":C\"&(" + start + "+20)))"
                                   : "=" + aggregates[a] + "(OFFSET(Data!$" + (a % 3 == 2 ? "D" : "C") + "$1," +
                                         start + ",0,20,1))";
      xls.SetCellValue(r, int32_t(a) + 1, Formula(U(text).c_str()), -1);
    }
}

TEST(MovingRangeSums, AggregatesOfAColumnReadOnceGiveTheWalksResults) {
  const std::vector<std::string> aggregates = {"SUM", "COUNT", "SUM", "COUNTA", "COUNTBLANK", "SUM",
                                               "AVERAGE", "MIN", "MAX", "PRODUCT", "INDIRECT"};
  DAziZada xls;
  MakeBook(xls, aggregates);
  xls.RecalcAndVerify();
  const std::vector<std::string> walked = Results(xls, 2);
  ASSERT_EQ(walked.size(), 280 * aggregates.size());
  xls.Recalc(true);
  EXPECT_EQ(Results(xls, 2), walked);
  // And again, from the columns the pass keeps from its start.
  xls.Recalc(true);
  EXPECT_EQ(Results(xls, 2), walked);
  // A few by hand. Row 1 reads C8:C27: an empty text entered (8, which
  // leaves the cell empty), a blank cell with a format (11), a date (13) and
  // numbers.
  EXPECT_EQ(Text(xls, 1, 1), "42105");
  EXPECT_EQ(Text(xls, 1, 2), "18");  // COUNT: the date counts
  EXPECT_EQ(Text(xls, 1, 4), "18");  // COUNTA: the blank cell does not count
  EXPECT_EQ(Text(xls, 1, 5), "2");   // COUNTBLANK: the empty cell and the blank one
  // Row 14 reads C99:C118, over #DIV/0! (100) and #N/A (104): the first.
  EXPECT_EQ(Text(xls, 14, 1), "#DIV/0!");
  // An error at a range's ends: row 147 reads C100:C119, row 100 C81:C100;
  // rows 192 and 277 read the ranges just beside them (C105:C124, C80:C99).
  EXPECT_EQ(Text(xls, 147, 1), "#DIV/0!");
  EXPECT_EQ(Text(xls, 100, 1), "#DIV/0!");
  EXPECT_EQ(Text(xls, 192, 1).find('#'), std::string::npos);
  EXPECT_EQ(Text(xls, 277, 1).find('#'), std::string::npos);
  // Row 43 reads C302:C321, below the data.
  EXPECT_EQ(Text(xls, 43, 1), "0");
  EXPECT_EQ(Text(xls, 43, 5), "20");
  EXPECT_EQ(Text(xls, 43, 7), "#DIV/0!");
}

TEST(MovingRangeSums, ARangeChangedBetweenPassesIsReadAgain) {
  DAziZada xls;
  MakeBook(xls, {"SUM", "SUM", "SUM"});
  xls.Recalc(true);
  xls.Set_ActiveSheet(1);
  for (int32_t r = 1; r <= 300; r += 3) xls.SetCellValue(r, 3, double(r), -1);
  xls.SetCellValue(149, 4, 1000.0, -1);
  xls.Recalc(true);
  const std::vector<std::string> kept = Results(xls, 2);
  xls.RecalcAndVerify();
  EXPECT_EQ(Results(xls, 2), kept);
}

// The sums read from the kept column add their rows in order, as the walk
// does: over 1e16, 1, -1e16, 1 repeated the order decides the sum (1 from
// the top, 10 exactly), and a column of -0 sums to 0.
TEST(MovingRangeSums, ASumOfAKeptColumnAddsItsRowsInOrder) {
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(1);
  const double cycle[] = {1.0, 1e16, 1.0, -1e16};  // rows 4k, 4k+1, 4k+2, 4k+3
  for (int32_t r = 1; r <= 200; ++r) {
    xls.SetCellValue(r, 3, cycle[r % 4], -1);
    xls.SetCellValue(r, 4, -0.0, -1);
  }
  xls.SetCellValue(30, 3, TCellValue(U("text")), -1);
  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= 120; ++r) {
    xls.SetCellValue(r, 1, Formula(u"=SUM(OFFSET(Sheet1!$C$1,MOD(ROW()*3,180),0,20,1))"), -1);
    xls.SetCellValue(r, 2, Formula(u"=SUM(OFFSET(Sheet1!$D$1,MOD(ROW()*3,180),0,20,1))"), -1);
  }
  xls.RecalcAndVerify();
  const std::vector<std::string> walked = Results(xls, 2);
  xls.Recalc(true);
  EXPECT_EQ(Results(xls, 2), walked);
  // Row 60 sums C1:C20 (10 exactly), row 4 C13:C32 and row 5 C16:C35 (the
  // text among them: 9 exactly).
  EXPECT_EQ(Text(xls, 60, 1), "1");
  EXPECT_EQ(Text(xls, 4, 1), "1");
  EXPECT_EQ(Text(xls, 5, 1), "0");
  EXPECT_EQ(Text(xls, 60, 2), "0");
}

// A column of several parts (the pass reads a long column in parts of
// 8,192 rows, taken in turn by the threads that ask for it) read on four
// threads: errors in two parts, texts, Booleans and dates, sums across the
// parts' bounds, and a column whose formula lies in its last part, which is
// not kept and is walked.
TEST(MovingRangeSums, AColumnReadInPartsOnSeveralThreadsGivesTheWalksResults) {
  struct TThreads {
    TThreads() : Threads(TThreadedRecalc::Threads()), Grain(TThreadedRecalc::Grain()) {
      TThreadedRecalc::SetThreads(4);
      TThreadedRecalc::SetGrain(1);
    }
    ~TThreads() {
      TThreadedRecalc::SetThreads(Threads);
      TThreadedRecalc::SetGrain(Grain);
    }
    int32_t Threads, Grain;
  } threads;
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(1);
  const int32_t rows = 20000;
  for (int32_t r = 1; r <= rows; ++r) {
    if (r % 101 == 0) continue;  // a gap
    switch (r % 53) {
      case 7: xls.SetCellValue(r, 3, TCellValue(U("x")), -1); break;
      case 11: xls.SetCellValue(r, 3, TCellValue(r % 2 == 0), -1); break;
      case 19: xls.SetCellValue(r, 3, TCellValue::CreateDateTime(40000.0 + r % 500), -1); break;
      default: xls.SetCellValue(r, 3, double((r * 37) % 1000) / 8, -1);
    }
    xls.SetCellValue(r, 4, double(r % 13), -1);
  }
  xls.SetCellValue(8190, 3, TCellValue(E::ErrNA), -1);  // the end of the first part
  xls.SetCellValue(16400, 3, TCellValue(E::ErrDiv0), -1);
  xls.SetCellValue(19000, 4, Formula(u"=D18999+1"), -1);
  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= 1200; ++r) {
    const std::string start = "MOD(ROW()*7919," + std::to_string(rows) + ")";
    xls.SetCellValue(r, 1, Formula(U("=SUM(OFFSET(Sheet1!$C$1," + start + ",0,100,1))").c_str()), -1);
    xls.SetCellValue(r, 2, Formula(U("=COUNT(OFFSET(Sheet1!$C$1," + start + ",0,100,1))").c_str()), -1);
    xls.SetCellValue(r, 3, Formula(U("=SUM(OFFSET(Sheet1!$D$1," + start + ",0,100,1))").c_str()), -1);
  }
  xls.RecalcAndVerify();
  const std::vector<std::string> walked = Results(xls, 2);
  ASSERT_EQ(walked.size(), 3600u);
  for (int32_t pass = 0; pass < 3; ++pass) {
    xls.Recalc(true);
    EXPECT_EQ(Results(xls, 2), walked) << "pass " << pass;
  }
  // Row 97 reads C8145:C8244 across the first parts' bound, over #N/A;
  // row 45 C16357:C16456 over #DIV/0!.
  EXPECT_EQ(Text(xls, 97, 1), "#N/A");
  EXPECT_EQ(Text(xls, 45, 1), "#DIV/0!");
  EXPECT_EQ(Text(xls, 97, 2).find('#'), std::string::npos);
}

// The working-day functions over one list of holidays: the list read once
// a pass gives what reading it for every formula gives, an error in the list
// included, and a list holding formulas.
TEST(MovingRangeSums, WorkingDaysOverOneListOfHolidaysGiveTheWalksResults) {
  DAziZada xls;
  xls.NewFile(3);
  xls.Set_ActiveSheet(3);
  for (int32_t r = 1; r <= 12; ++r) xls.SetCellValue(r, 1, 40010.0 + r * 23, -1);
  xls.SetCellValue(4, 1, Formula(u"=A3+7"), -1);
  for (int32_t r = 1; r <= 3; ++r) xls.SetCellValue(r, 2, 40100.0 + r, -1);
  xls.SetCellValue(2, 2, TCellValue(U("holiday")), -1);  // not a date: #VALUE!
  xls.Set_ActiveSheet(1);
  for (int32_t r = 1; r <= 200; ++r) {
    xls.SetCellValue(r, 1, 40000.0 + (r * 37) % 400, -1);
    xls.SetCellValue(r, 2, 40000.0 + (r * 53) % 500, -1);
  }
  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= 200; ++r) {
    const std::string n = std::to_string(r);
    xls.SetCellValue(r, 1, Formula(U("=NETWORKDAYS(Sheet1!A" + n + ",Sheet1!B" + n + ",Sheet3!$A$1:$A$12)").c_str()),
                     -1);
    xls.SetCellValue(r, 2, Formula(U("=NETWORKDAYS(Sheet1!A" + n + ",Sheet1!B" + n + ",Sheet3!$B$1:$B$3)").c_str()),
                     -1);
    xls.SetCellValue(r, 3, Formula(U("=WORKDAY(Sheet1!A" + n + ",MOD(ROW(),40)-20,Sheet3!$A$1:$A$12)").c_str()),
                     -1);
    xls.SetCellValue(r, 4,
                     Formula(U("=NETWORKDAYS.INTL(Sheet1!A" + n + ",Sheet1!B" + n + ",7,Sheet3!$A$1:$A$12)").c_str()),
                     -1);
  }
  xls.RecalcAndVerify();
  const std::vector<std::string> walked = Results(xls, 2);
  ASSERT_EQ(walked.size(), 800u);
  EXPECT_EQ(walked[1], "R1C2 #VALUE!");
  xls.Recalc(true);
  EXPECT_EQ(Results(xls, 2), walked);
}

} }  // namespace
}  // namespace dedodiv
