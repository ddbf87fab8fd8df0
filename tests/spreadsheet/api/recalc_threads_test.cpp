// Recalculation on several threads gives what one thread gives, formula by
// formula: books made like the bench books (at small sizes), a book of
// formulas that must stay serial beside plain ones (names, INDIRECT, OFFSET,
// other sheets, a cycle, SUMIF with a short sum range), lookups and
// conditional aggregates over columns of formulas (their indexes shared),
// held formulas beside add-in functions, and the function and corpus
// workbooks. Grain 1 puts every level on the threads, so the small books
// take the threaded path throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Formula;

struct TResult {
  int32_t Sheet, Row, Col;
  TSingleFormulaValue Value;
};

std::vector<TResult> Results(DAziZada& xls) {
  std::vector<TResult> results;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet)
    for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
      for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
        const int32_t col = xls.ColFromIndex(sheet, row, i);
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
        if (v.IsFormula()) results.push_back({sheet, row, col, v.AsFormula().FormulaResult()});
      }
  return results;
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

void ExpectSameResults(const std::vector<TResult>& serial, const std::vector<TResult>& threaded,
                       const std::string& what, int32_t threads) {
  EXPECT_EQ(serial.size(), threaded.size()) << what;
  for (size_t i = 0; i < std::min(serial.size(), threaded.size()); ++i) {
    const TResult& a = serial[i];
    const TResult& b = threaded[i];
    EXPECT_TRUE(a.Sheet == b.Sheet && a.Row == b.Row && a.Col == b.Col && a.Value == b.Value)
        << what << " sheet " << a.Sheet << " R" << a.Row << "C" << a.Col << ": one thread "
        << platform::Utf16ToUtf8(a.Value.ToString()) << ", " << threads << " threads "
        << platform::Utf16ToUtf8(b.Value.ToString());
  }
}

// Recalculates on one thread (unless the caller just did, with this grain)
// and then twice on `threads`: first with everything worked out afresh (the
// formulas the engine holds found by the threads' walk of the tokens), then
// with what that run kept; every formula must give the same result each
// time, and no worker may have met a formula its tokens did not name (which
// would leave it serial). Returns the number compared.
size_t ExpectSameOnThreads(DAziZada& xls, const std::string& what, int32_t threads, int32_t grain,
                           bool expectNoStops = true, bool recalculatedOnOne = false) {
  std::vector<TResult> serial;
  bool owed = false;
  {
    const TThreadSettings one(1, grain);
    if (!recalculatedOnOne) xls.Recalc(true);
    serial = Results(xls);
    owed = xls.Get_NeedsRecalc();
  }
  const TThreadSettings several(threads, grain);
  for (const char* run : {"afresh", "as kept"}) {
    // Told of a change, the workbook forgets what the last one worked out.
    if (run[0] == 'a') xls.Set_NeedsRecalc(owed);
    xls.Recalc(true);
    if (expectNoStops) EXPECT_EQ(TThreadedRecalc::LastStops(), 0) << what << ", " << run;
    EXPECT_EQ(xls.Get_NeedsRecalc(), owed) << what << ", " << run;
    ExpectSameResults(serial, Results(xls), what + ", " + run, threads);
  }
  return serial.size();
}

std::u16string U(const std::string& s) { return platform::Utf8ToUtf16(s); }

// Formulas entered through the API are dynamic arrays, which the serial
// passes calculate; the workbook written as .xls and read back holds
// ordinary formulas, as a workbook opened from a file does, so that the
// threads calculate them.
void AsFromAFile(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  xls.Open(*TMemoryStream_Create(out.Data()), TFileFormats::Xls);
}

// The mixed bench book: keys, groups, regions, amounts and quantities, and
// SUMIFS, an exact VLOOKUP, SUMPRODUCT and two text formulas per row.
void MakeMixed(DAziZada& xls, int32_t rows) {
  const char* regions[] = {"North", "South", "East", "West", "Centre"};
  const int32_t block = std::min(1000, rows);
  for (int32_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r), b = std::to_string(block);
    xls.SetCellValue(r, 1, double((r * 7919) % rows + 1), -1);
    char group[16];
    std::snprintf(group, sizeof group, "Grp%02d", r * 17 % 40);
    xls.SetCellValue(r, 2, TCellValue(U(group)), -1);
    xls.SetCellValue(r, 3, TCellValue(U(regions[(r * 3) % 5])), -1);
    xls.SetCellValue(r, 4, double((r * 37) % 1000) / 4, -1);
    xls.SetCellValue(r, 5, double(r % 13 + 1), -1);
    xls.SetCellValue(r, 6, Formula(U("=SUMIFS($D$1:$D$" + b + ",$B$1:$B$" + b + ",B" + n + ",$C$1:$C$" + b + ",C" +
                                     n + ")").c_str()), -1);
    xls.SetCellValue(r, 7, Formula(U("=IFERROR(VLOOKUP(MOD(A" + n + "*3," + std::to_string(rows) + ")+1,$A$1:$E$" +
                                     b + ",5,FALSE),0)").c_str()), -1);
    xls.SetCellValue(r, 8, Formula(U("=SUMPRODUCT(D" + n + ":D" + std::to_string(r + 4) + ",E" + n + ":E" +
                                     std::to_string(r + 4) + ")").c_str()), -1);
    xls.SetCellValue(r, 9, Formula(U("=UPPER(LEFT(B" + n + ",3))&\"-\"&TEXT(D" + n + ",\"0.00\")&\"-\"&LOWER(C" + n +
                                     ")").c_str()), -1);
    xls.SetCellValue(r, 10, Formula(U("=LEN(TRIM(B" + n + "&\"  \"&C" + n + "))+FIND(\"-\",I" + n + ")").c_str()),
                     -1);
  }
}

// The function and operator bench books side by side: E and F of the one,
// H and I of the other (a chain down H).
void MakeFunctionAndOperator(DAziZada& xls, int32_t rows) {
  for (int32_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xls.SetCellValue(r, 1, double((r * 7) % 101), -1);
    xls.SetCellValue(r, 2, (r * 13) % 37 + 0.5, -1);
    xls.SetCellValue(r, 3, (r % 5) * 1.25, -1);
    xls.SetCellValue(r, 5, Formula(U("=SUM(A" + n + ":C" + n + ")+SUM(A$1:A$100)/100").c_str()), -1);
    xls.SetCellValue(r, 6, Formula(U("=IF(E" + n + ">60,ROUND(E" + n + "/7,2),ROUND(AVERAGE(A" + n + ":C" + n +
                                     "),1))").c_str()), -1);
    const std::string chain = r == 1 ? "" : "+H" + std::to_string(r - 1) + "/1000";
    xls.SetCellValue(r, 8, Formula(U("=A" + n + "*2+B" + n + "-C" + n + "/4" + chain).c_str()), -1);
    xls.SetCellValue(r, 9, Formula(U("=(H" + n + "-$A$1)*(B" + n + ">10)+C" + n + "^2").c_str()), -1);
  }
}

TEST(RecalcThreads, TheBenchBooksGiveTheSameResultsOnOneAndSeveralThreads) {
  DAziZada mixed;
  mixed.NewFile(1);
  MakeMixed(mixed, 1500);
  AsFromAFile(mixed);
  EXPECT_EQ(ExpectSameOnThreads(mixed, "mixed, grain 1", 4, 1), 7500u);
  EXPECT_EQ(ExpectSameOnThreads(mixed, "mixed, default grain", 3, TThreadedRecalc::DefaultGrain), 7500u);
  // 0, the default setting.
  EXPECT_EQ(ExpectSameOnThreads(mixed, "mixed, the default setting", 0, TThreadedRecalc::DefaultGrain), 7500u);

  DAziZada functions;
  functions.NewFile(1);
  MakeFunctionAndOperator(functions, 1500);
  AsFromAFile(functions);
  EXPECT_EQ(ExpectSameOnThreads(functions, "function and operator", 8, 1), 6000u);
  // A checked value: the chain carries every row above it.
  double chain = 0;
  for (int32_t r = 1; r <= 3; ++r)
    chain = ((r * 7) % 101) * 2 + ((r * 13) % 37 + 0.5) - (r % 5) * 1.25 / 4 + chain / 1000;
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(functions, 1, 3, 8), chain);
}

// A later recalculation runs the levels the first one worked out, and every
// change of the workbook in between makes them again: a changed value, a
// formula that reads another level, rows inserted and deleted under the
// formulas, a sheet added and one deleted. Each time the threads give what
// one thread gives.
TEST(RecalcThreads, LevelsKeptBetweenRecalculationsFollowEveryChange) {
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(1);
  MakeFunctionAndOperator(xls, 600);
  AsFromAFile(xls);
  ExpectSameOnThreads(xls, "first", 4, 1);
  ExpectSameOnThreads(xls, "again, nothing changed", 4, 1);
  // E2 = SUM(A2:C2) + SUM(A$1:A$100)/100, with A1 changed between the two
  // threaded recalculations.
  xls.SetCellValue(1, 1, 1000.0, -1);
  ExpectSameOnThreads(xls, "a value read by a level", 4, 1);
  double column = 1000;
  for (int32_t r = 2; r <= 100; ++r) column += (r * 7) % 101;
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 2, 5), 14 + 26.5 + 2.5 + column / 100);

  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"a formula reading another level", [&] { xls.SetCellValue(1, 5, Formula(u"=SUM(F2:F600)+I599"), -1); }},
      {"rows inserted", [&] {
         xls.InsertAndCopyRange(TXlsCellRange::Create(10, 1, 12, 10), 10, 1, 1, TZozInsertMode::ShiftRowDown,
                                TRangeCopyMode::All);
       }},
      {"rows deleted", [&] { xls.DeleteRange(TXlsCellRange::Create(100, 1, 140, 10), TZozInsertMode::ShiftRowDown); }},
      {"a sheet inserted before", [&] { xls.InsertAndCopySheets(0, 1, 1); }},
      {"a sheet deleted", [&] { xls.DeleteSheet(3, 1); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    ExpectSameOnThreads(xls, what, 4, 1);
    ExpectSameOnThreads(xls, what + ", again", 4, 1);
  }
}

// A level of a few formulas that each read whole columns weighs as much as
// thousands over their own rows and is shared among the threads: element-wise
// functions, a part joined from a row number, IF and the columns a pass keeps
// read in place give what one thread gives.
TEST(RecalcThreads, FewFormulasOverWholeColumnsGiveTheSameResultsOnThreads) {
  DAziZada xls;
  xls.NewFile(1);
  const int32_t rows = 3000;
  const std::string n = std::to_string(rows);
  for (int32_t r = 1; r <= rows; ++r) {
    xls.SetCellValue(r, 1, double(38000 + (r * 17) % 1500), -1);
    xls.SetCellValue(r, 2, double((r * 37) % 1000) / 4, -1);
    if (r % 11 != 0)
      xls.SetCellValue(r, 3, TCellValue(U((r % 2 ? "Item x" : "box X") + std::to_string((r * 7) % 10))), -1);
  }
  const std::string date = "$A$1:$A$" + n, amount = "$B$1:$B$" + n, note = "$C$1:$C$" + n;
  for (int32_t r = 1; r <= 40; ++r) {
    xls.SetCellValue(r, 5, Formula(U("=SUMPRODUCT((MONTH(" + date + ")=MOD(ROW()-1,12)+1)*" + amount + ")").c_str()),
                     -1);
    xls.SetCellValue(r, 6, Formula(U("=SUMPRODUCT(ISNUMBER(SEARCH(\"x\"&MOD(ROW(),10)," + note + "))*" + amount +
                                     ")").c_str()), -1);
    xls.SetCellValue(r, 7, Formula(U("=SUMPRODUCT((TEXT(" + amount + ",\"0\")=\"\"&MOD(ROW(),13))*1)+SUMPRODUCT(IF(" +
                                     note + "=\"\",1,0)*(LEN(" + note + ")>ROW()/5))").c_str()), -1);
  }
  AsFromAFile(xls);
  EXPECT_EQ(ExpectSameOnThreads(xls, "whole columns, default grain", 2, TThreadedRecalc::DefaultGrain), 120u);
}

// Lookups and conditional aggregates share their indexes among the threads,
// and SUMPRODUCT the columns it reads:
// the searched columns are formulas of the level below (an index made before
// they are final would hold stale values), keys repeat (the first row in
// search order answers), texts differ only by case, a search runs from the
// end, errors lie in the searched column and some keys are missing.
TEST(RecalcThreads, SharedLookupAndCriteriaIndexesGiveTheSameResultsOnThreads) {
  DAziZada xls;
  xls.NewFile(1);
  const int32_t rows = 1200;
  const std::string n = std::to_string(rows);
  const auto key = [](int32_t r) { return (r * 7919) % 400 + 1; };  // every key on three rows
  for (int32_t r = 1; r <= rows; ++r) {
    const std::string i = std::to_string(r);
    xls.SetCellValue(r, 1, double(key(r)), -1);
    xls.SetCellValue(r, 2, Formula(U(r % 97 == 0 ? "=A" + i + "/0" : "=A" + i + "*2").c_str()), -1);
    xls.SetCellValue(r, 3, TCellValue(U((r % 2 ? "Key" : "KEY") + std::to_string(r % 50))), -1);
    // Even keys doubled are found in B; odd ones doubled plus one never are.
    xls.SetCellValue(r, 4, Formula(U("=IFERROR(VLOOKUP(" + std::to_string(r % 800 + (r % 3 == 0)) + ",$B$1:$C$" +
                                     n + ",2,FALSE),\"none\")").c_str()), -1);
    xls.SetCellValue(r, 5, Formula(U("=XLOOKUP(\"key" + std::to_string(r % 60) + "\",$C$1:$C$" + n + ",$A$1:$A$" +
                                     n + ",-1,0,-1)").c_str()), -1);
    xls.SetCellValue(r, 6, Formula(U("=MATCH(B" + i + ",$B$1:$B$" + n + ",0)").c_str()), -1);
    xls.SetCellValue(r, 7, Formula(U("=COUNTIFS($C$1:$C$" + n + ",\"key1*\",$B$1:$B$" + n + ",\">\"&B" + i + ")")
                                       .c_str()), -1);
    xls.SetCellValue(r, 8, Formula(U("=SUMIFS($B$2:$B$" + n + ",$C$2:$C$" + n + ",C" + i + ")").c_str()), -1);
    if (r % 20 == 0)
      xls.SetCellValue(r, 9, Formula(U("=SUMPRODUCT(($B$1:$B$" + n + ">B" + i + ")*$A$1:$B$" + n + ")").c_str()),
                       -1);
  }
  AsFromAFile(xls);
  ExpectSameOnThreads(xls, "shared indexes, grain 1", 8, 1);
  ExpectSameOnThreads(xls, "shared indexes, default grain", 4, TThreadedRecalc::DefaultGrain);

  // Checked against the first row in search order, found here by a plain walk.
  const auto b = [&](int32_t r) { return r % 97 == 0 ? -1.0 : 2.0 * key(r); };
  for (int32_t r : {1, 2, 3, 97, 400, 799, 1200}) {
    const double wanted = double(r % 800 + (r % 3 == 0));
    int32_t first = 0;
    for (int32_t k = 1; k <= rows && first == 0; ++k)
      if (b(k) == wanted) first = k;
    int32_t xf = -1;
    const TSingleFormulaValue d = xls.GetCellValue(1, r, 4, xf).AsFormula().FormulaResult();
    const std::string expected = first == 0 ? "none" : (first % 2 ? "Key" : "KEY") + std::to_string(first % 50);
    EXPECT_EQ(platform::Utf16ToUtf8(d.ToString()), expected) << "VLOOKUP in row " << r;
    int32_t last = 0;
    for (int32_t k = rows; k >= 1 && last == 0; --k)
      if (k % 50 == r % 60) last = k;
    EXPECT_EQ(api_test::FormulaNumber(xls, 1, r, 5), last == 0 ? -1.0 : double(key(last))) << "XLOOKUP in row " << r;
    if (r % 97 != 0) {
      int32_t match = 0;
      for (int32_t k = 1; k <= rows && match == 0; ++k)
        if (b(k) == b(r)) match = k;
      EXPECT_EQ(api_test::FormulaNumber(xls, 1, r, 6), double(match)) << "MATCH in row " << r;
    }
  }
}

// Exact VLOOKUPs compare a text key as the culture collates texts (the
// full-width ａｂｃ in row 3 is the first match), exact XLOOKUPs fold case
// only (abc in row 7): on threads each reads its own shared entry.
TEST(RecalcThreads, SharedLookupEntriesKeepEachSearchsRuleForTexts) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t r = 1; r <= 40; ++r) {
    const std::u16string text = r == 3 ? u"\uFF41\uFF42\uFF43" : r == 7 ? u"abc" : U("x" + std::to_string(r));
    xls.SetCellValue(r, 1, TCellValue(text), -1);
    xls.SetCellValue(r, 2, double(r), -1);
    xls.SetCellValue(r, 3, Formula(u"=VLOOKUP(\"ABC\",$A$1:$B$40,2,FALSE)"), -1);
    xls.SetCellValue(r, 4, Formula(u"=XLOOKUP(\"ABC\",$A$1:$A$40,$B$1:$B$40)"), -1);
  }
  AsFromAFile(xls);
  ExpectSameOnThreads(xls, "texts by each rule", 8, 1);
  for (int32_t r : {1, 20, 40}) {
    EXPECT_EQ(api_test::FormulaNumber(xls, 1, r, 3), 3.0) << "VLOOKUP in row " << r;
    EXPECT_EQ(api_test::FormulaNumber(xls, 1, r, 4), 7.0) << "XLOOKUP in row " << r;
  }
}

// Formulas whose precedents only evaluation finds, and formulas that read
// them, among plain formulas and formulas on other sheets that read each
// other both ways.
TEST(RecalcThreads, FormulasThatMustStaySerialGiveTheSameResultsBesidePlainOnes) {
  DAziZada xls;
  xls.NewFile(3);
  xls.SetNamedRange(TXlsNamedRange::Create(u"Total", 0, 0, u"Sheet2!$A$1+Sheet2!$A$2"));
  xls.Set_ActiveSheet(1);
  // Rows enough that the graph's references are read on several threads,
  // each taking serial and plain formulas of all three sheets.
  const int32_t rows = 400;
  for (int32_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xls.SetCellValue(r, 1, double(r % 17), -1);
    xls.SetCellValue(r, 2, Formula(U("=A" + n + "*2+Sheet2!B" + n).c_str()), -1);       // reads a formula there
    xls.SetCellValue(r, 3, Formula(U("=INDIRECT(\"B" + n + "\")+1").c_str()), -1);         // serial
    xls.SetCellValue(r, 4, Formula(U("=C" + n + "*3").c_str()), -1);                       // reads a serial one
    xls.SetCellValue(r, 5, Formula(U("=SUM(OFFSET(A1,0,0," + n + ",1))").c_str()), -1);    // serial
    xls.SetCellValue(r, 6, Formula(U("=SUMIF(A1:A" + n + ",\">5\",B1)").c_str()), -1);     // reads B1:Bn
    xls.SetCellValue(r, 7, Formula(U("=Total*A" + n + "+SUM(Sheet1:Sheet3!A" + n + ")").c_str()), -1);  // a name
    xls.SetCellValue(r, 8, Formula(U("=B" + n + "+D" + n + "+F" + n).c_str()), -1);
  }
  // A cycle, and a formula reading it.
  const std::string a = "A" + std::to_string(rows + 1), b = "B" + std::to_string(rows + 2);
  xls.SetCellValue(rows + 1, 1, Formula(U("=" + b + "+1").c_str()), -1);
  xls.SetCellValue(rows + 2, 2, Formula(U("=" + a + "+1").c_str()), -1);
  xls.SetCellValue(rows + 3, 3, Formula(U("=" + a + "+" + b + "+SUM(B1:B" + std::to_string(rows) + ")").c_str()), -1);
  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xls.SetCellValue(r, 1, double(r % 11), -1);
    xls.SetCellValue(r, 2, Formula(U("=A" + n + "+Sheet3!A" + n).c_str()), -1);
    xls.SetCellValue(r, 3, Formula(U("=SUM(Sheet1!B1:B" + n + ")").c_str()), -1);  // reads sheet 1's formulas
  }
  xls.Set_ActiveSheet(3);
  for (int32_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xls.SetCellValue(r, 1, Formula(U("=ROW()*2").c_str()), -1);
    xls.SetCellValue(r, 2, Formula(U("=Sheet2!C" + n + "-Sheet1!H" + n).c_str()), -1);
  }
  AsFromAFile(xls);
  ExpectSameOnThreads(xls, "serial and plain", 4, 1);
  // Sheet1!B2 = A2*2 + Sheet2!B2, which is Sheet2!A2 + Sheet3!A2 = 2 + 4.
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 2, 2), 10);
}

// The graph finds a formula's precedents among the formulas of each column
// by row: a column filled down without a gap (found by a row's distance
// from the first) and one with gaps (searched), each read from above its
// first formula, from below its last, across a gap, from inside a gap and
// as single cells, through literals of every kind. A precedent missed would
// have a worker meet a formula not calculated yet (a stop); a precedent too
// many would only cost a level.
TEST(RecalcThreads, PrecedentsAreFoundInColumnsWithAndWithoutGaps) {
  DAziZada xls;
  xls.NewFile(1);
  // A: formulas in rows 5 to 124 (dense); B: formulas in 5-40 and 60-124.
  for (int32_t r = 5; r <= 124; ++r) {
    const std::string n = std::to_string(r);
    xls.SetCellValue(r, 6, double(r % 9) + 0.5, -1);
    xls.SetCellValue(r, 1, Formula(U("=F" + n + "*2+1").c_str()), -1);
    if (r <= 40 || r >= 60) xls.SetCellValue(r, 2, Formula(U("=A" + n + "-F" + n).c_str()), -1);
  }
  const char* readers[] = {
      "=SUM(A1:A6)",      "=SUM(A120:A300)",  "=SUM(A1:A300)",        "=A5+A124",
      "=SUM(B1:B5)",      "=SUM(B41:B59)",    "=SUM(B30:B70)",        "=SUM(B120:B200)",
      "=B50+B40*B60",     "=IF(B60>3,\"up\",IF(A7>2,TRUE,-1.5))", "=SUM(A1:B200)-SUM(B45:B61)",
      "=COUNT(B38:B62)",  "=IF(A4=0,B124,A3)"};
  int32_t row = 1;
  for (const char* f : readers) xls.SetCellValue(row++, 4, Formula(U(f).c_str()), -1);
  AsFromAFile(xls);
  ExpectSameOnThreads(xls, "columns with and without gaps", 4, 1);
  // D2 = A120 + ... + A124: F is r % 9 + 0.5 there, A is twice that plus 1.
  double sum = 0;
  for (int32_t r = 120; r <= 124; ++r) sum += (r % 9 + 0.5) * 2 + 1;
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 2, 4), sum);
}

// Formulas the engine cannot calculate keep the results their files carry
// (a function it lacks, a link to a workbook that is not open, a formula
// that did not parse and reads as #REF!), and the workbook owes the
// recalculation, when the threads' first run finds them as the walk of the
// serial path does.
TEST(RecalcThreads, HeldFormulasAreFoundOnTheThreadsAsOnOne) {
  const std::filesystem::path fixtures(MARKVANE_FIXTURES);
  for (const std::filesystem::path& file :
       {fixtures / "functions" / "unknown_functions_libreoffice.xlsx", fixtures / ".." / "corpus" / "poi" / "bug67784.xlsx",
        fixtures / "kept_content" / "bad_formulas.xlsx"}) {
    const std::string what = file.filename().string();
    std::vector<TResult> serial;
    {
      DAziZada xls;
      xls.Open(platform::Utf8ToUtf16(file.string()));
      const TThreadSettings one(1, 1);
      xls.Recalc(true);
      EXPECT_TRUE(xls.Get_NeedsRecalc()) << what;
      serial = Results(xls);
    }
    DAziZada xls;
    xls.Open(platform::Utf8ToUtf16(file.string()));
    const TThreadSettings several(4, 1);
    xls.Recalc(true);
    EXPECT_TRUE(xls.Get_NeedsRecalc()) << what;
    ExpectSameResults(serial, Results(xls), what, 4);
  }
  // FORECAST keeps LibreOffice's 10.75; ERF its 0.5205.
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16((fixtures / "functions" / "unknown_functions_libreoffice.xlsx").string()));
  const TThreadSettings several(4, 1);
  xls.Recalc(true);
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 1, 2), 10.75);
  EXPECT_NEAR(api_test::FormulaNumber(xls, 1, 4, 2), 0.520499877813047, 1e-12);
}

// Functions that move their reference (OFFSET: the formula may read any
// cell of the sheets its references name, so it follows every formula there,
// and a sheet of its own formulas leaves it serial), the working-day
// functions called through add-in names (holidays that are formulas of
// another sheet), DATEDIF, joins, and INDIRECT beside them give what one
// thread gives, with no formula meeting another one not yet calculated.
TEST(RecalcThreads, MovingReferencesAndWorkingDaysGiveTheSameResultsOnThreads) {
  DAziZada xls;
  xls.NewFile(3);
  const int32_t rows = 400;
  xls.Set_ActiveSheet(1);
  xls.Set_SheetName(u"Data");
  const char* words[] = {"north", "South", "", "West"};
  for (int32_t r = 1; r <= rows; ++r) {
    xls.SetCellValue(r, 1, 40000.0 + (r * 37) % 700, -1);
    xls.SetCellValue(r, 2, 40000.0 + (r * 53) % 900, -1);
    xls.SetCellValue(r, 3, r % 23 == 0 ? TCellValue(U("text")) : TCellValue(double((r * 37) % 1000) / 4), -1);
    if (r > 10) xls.SetCellValue(r, 5, double(r % 7), -1);
    xls.SetCellValue(r, 6, TCellValue(U(words[r % 4])), -1);
    if (r % 3 != 0) xls.SetCellValue(r, 7, double(r % 50) / 8, -1);
  }
  // A few formulas among the data: what reads them waits for them.
  for (int32_t r = 1; r <= 10; ++r)
    xls.SetCellValue(r, 5, Formula(U("=C" + std::to_string(r) + "*2+ROW()").c_str()), -1);
  xls.Set_ActiveSheet(3);
  xls.Set_SheetName(u"Hol");
  for (int32_t r = 1; r <= 8; ++r)
    xls.SetCellValue(r, 1, Formula(U("=Data!A" + std::to_string(r * 40) + "+3").c_str()), -1);
  xls.Set_ActiveSheet(2);
  for (int32_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r), start = "MOD(ROW()*7," + std::to_string(rows) + ")";
    const std::string a = "Data!A" + n, b = "Data!B" + n;
    const std::vector<std::string> formulas = {
        "=SUM(OFFSET(Data!$C$1," + start + ",0,20,1))",
        "=SUM(OFFSET(Data!$E$1," + start + ",0,20,1))+AVERAGE(OFFSET(Data!E1,0,0,3,1))",
        "=OFFSET(C1,1,0)+1",  // its own sheet: serial
        "=NETWORKDAYS(" + a + "," + b + ",Hol!$A$1:$A$8)",
        "=NETWORKDAYS(" + a + "," + b + ")",
        "=WORKDAY(" + a + ",MOD(ROW(),30)-15,Hol!$A$1:$A$8)",
        "=DATEDIF(MIN(" + a + "," + b + "),MAX(" + a + "," + b + "),\"m\")+DATEDIF(" + a + "," + b + ",\"yd\")",
        "=NETWORKDAYS.INTL(" + a + "," + b + ",11,Hol!$A$1:$A$8)",
        "=Data!F" + n + "&\" \"&Data!G" + n + "&ROW()",
        "=TEXTJOIN(\", \",TRUE,Data!F" + n + ":G" + n + ",Data!C" + n + ")",
        "=SUM(INDIRECT(\"Data!C\"&(" + start + "+1)&\":C\"&(" + start + "+20)))",
        "=A" + n + "+D" + n + "+B" + n,
    };
    for (size_t c = 0; c < formulas.size(); ++c)
      xls.SetCellValue(r, int32_t(c) + 1, Formula(U(formulas[c]).c_str()), -1);
  }
  AsFromAFile(xls);
  EXPECT_EQ(ExpectSameOnThreads(xls, "moving references and working days", 4, 1), size_t(rows) * 12 + 18);
  EXPECT_EQ(ExpectSameOnThreads(xls, "again, the levels kept", 4, 1), size_t(rows) * 12 + 18);
  // Checked values after a change: Monday 2024-01-01 to Friday 2024-01-05
  // are five working days (no holiday near them), and one month apart from
  // 2023-12-01 by DATEDIF.
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 1, 45292.0, -1);
  xls.SetCellValue(1, 2, 45296.0, -1);
  ExpectSameOnThreads(xls, "after a change", 4, 1);
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 2, 1, 5), 5);
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 2, 1, 4), 5);
  EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 2, 1, 7), 4);  // 0 months and 4 days by "yd"
}

// An add-in function of the user can be removed or registered again without
// a change to the formulas: a workbook calling one keeps nothing of what a
// recalculation found out about the formulas the engine holds (here one
// calling VDB, which the trace names each time it is found), and the calls
// follow the registration. A workbook calling only the library's own add-in
// functions keeps it: a later recalculation finds nothing again. Either
// way several threads give what one thread gives, first and later.
TEST(RecalcThreads, HeldFormulasAreKeptBesideTheLibrarysOwnAddinsAlone) {
  class TTimes final : public TUserDefinedFunction {
   public:
    explicit TTimes(double factor) : TUserDefinedFunction(u"TIMES", u"TIMES"), FFactor(factor) {}
    TFormulaValue Evaluate(const TUdfEventArgs&, const std::vector<TFormulaValue>& values) override {
      if (values.size() != 1 || !values[0].IsNumber()) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
      return TFormulaValue(values[0].AsNumber() * FFactor);
    }

   private:
    double FFactor;
  };
  const auto registerTimes = [](DAziZada& xls, double factor) {
    xls.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, TUserDefinedFunctionLocation::External,
                               std::make_unique<TTimes>(factor));
  };
  const int32_t rows = 300;
  for (const bool userAddin : {false, true}) {
    const std::string book = userAddin ? "a user's add-in" : "the library's own add-ins";
    // The results of each step on one thread, then compared on four.
    std::vector<std::vector<TResult>> serial;
    for (const int32_t threads : {1, 4}) {
      const std::string what = book + ", " + std::to_string(threads) + " threads";
      DAziZada xls;
      xls.NewFile(1);
      if (userAddin) registerTimes(xls, 3);
      for (int32_t r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        xls.SetCellValue(r, 1, 45000.0 + (r * 37) % 200, -1);
        xls.SetCellValue(r, 2, Formula(U("=A" + n + "+MOD(ROW(),40)").c_str()), -1);
        xls.SetCellValue(r, 3, Formula(U("=NETWORKDAYS(A" + n + ",B" + n + ")").c_str()), -1);
        xls.SetCellValue(r, 4, Formula(U(userAddin ? "=TIMES(A" + n + "*1)+1" : "=C" + n + "*2").c_str()), -1);
        xls.SetCellValue(r, 5, Formula(U("=D" + n + "+C" + n).c_str()), -1);
      }
      xls.SetCellValue(rows + 1, 1, Formula(u"=VDB(2400,300,10,0,1)"), -1);
      AsFromAFile(xls);
      const TThreadSettings settings(threads, 1);
      size_t step = 0;
      // Recalculates, compares with one thread and answers whether the held
      // formula was found again and whether the workbook still owes a
      // recalculation.
      const auto recalc = [&](const std::string& when, bool& found) {
        found = false;
        {
          testing_support::TTraceCapture trace([&](TDedoDivErrorInfo& e) {
            if (e.Get_Message().find(u"they call VDB") != std::u16string::npos) found = true;
          });
          xls.Recalc(true);
        }
        if (threads > 1) EXPECT_EQ(TThreadedRecalc::LastStops(), 0) << what << ", " << when;
        if (threads == 1) serial.push_back(Results(xls));
        else if (step < serial.size()) ExpectSameResults(serial[step], Results(xls), what + ", " + when, threads);
        ++step;
        return xls.Get_NeedsRecalc();
      };
      bool found = false;
      EXPECT_TRUE(recalc("first", found)) << what;
      EXPECT_TRUE(found) << what << ", first";
      EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 2, 3), 2) << what;  // 45074 to 45076, Sunday to Tuesday
      EXPECT_TRUE(recalc("later", found)) << what;
      EXPECT_EQ(found, userAddin) << what << ", later";
      if (!userAddin) continue;
      EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 2, 4), 45074.0 * 3 + 1) << what;
      // Without the function its calls keep their results; with another
      // one of its name they call that one.
      EXPECT_TRUE(xls.RemoveUserDefinedFunction(TUserDefinedFunctionScope::Local, u"TIMES"));
      EXPECT_TRUE(recalc("the add-in removed", found)) << what;
      EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 2, 4), 45074.0 * 3 + 1) << what;
      registerTimes(xls, 4);
      EXPECT_TRUE(recalc("the add-in registered again", found)) << what;
      EXPECT_TRUE(found) << what;
      EXPECT_DOUBLE_EQ(api_test::FormulaNumber(xls, 1, 2, 4), 45074.0 * 4 + 1) << what;
    }
  }
}

// A suite of its own: the corpus alone takes minutes in the sanitizer build, and
// CTest runs each suite of that cost as a test of its own.
TEST(RecalcThreadsCorpus, TheFunctionAndCorpusWorkbooksGiveTheSameResultsOnOneAndSeveralThreads) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path fixtures(MARKVANE_FIXTURES);
  for (const auto& root : {fixtures / "functions", fixtures / ".." / "corpus"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm" || ext == ".xls")) files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  size_t compared = 0;
  for (const auto& file : files) {
    DAziZada xls;
    try {
      xls.Open(platform::Utf8ToUtf16(file.string()));
      const TThreadSettings one(1, 1);
      xls.Recalc(true);
    } catch (const EDedoDivException&) {
      continue;  // refused or not calculable: the corpus tests say which
    }
    // Volatile functions would differ from one run to the next.
    bool volatileFormulas = false;
    for (const TResult& r : Results(xls)) {
      int32_t xf = -1;
      const std::u16string text = xls.GetCellValue(r.Sheet, r.Row, r.Col, xf).AsFormula().Text();
      for (const char16_t* name : {u"RAND", u"NOW(", u"TODAY("})
        if (text.find(name) != std::u16string::npos) volatileFormulas = true;
    }
    if (volatileFormulas) continue;
    // The recalculation on one thread above is the one compared with.
    compared += ExpectSameOnThreads(xls, file.filename().string(), 4, 1, false, true);
  }
  EXPECT_GT(compared, 1000u);
}

} }  // namespace
}  // namespace dedodiv
