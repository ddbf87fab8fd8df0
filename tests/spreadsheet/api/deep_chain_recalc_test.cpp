// Chains of formula cells deeper than the stack that calculates them. A
// chain whose links the recalculation cannot read from the tokens (INDIRECT
// or OFFSET of the next cell, a ring under iterative calculation) is
// calculated depth first, one native frame set a cell; where the stack runs
// out the cells below are calculated first from a shallow stack and the
// chain is evaluated again. The recalculations here run on a thread of a
// small stack, so that chains of a few thousand cells pass its end many
// times over, and are compared with the same workbooks on the test's own
// large stack and with the chains written as plain references.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "support/thread_of_stack.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Formula;
using api_test::U16;

using ::testing_support::OnStackOf;

constexpr size_t kSmallStack = size_t{1} << 19;

// The value of a formula cell of sheet 1 as text: a number, or an error.
std::string Shown(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue cell = xls.GetCellValue(sheet, row, col, xf);
  if (!cell.IsFormula()) return "(no formula)";
  const TSingleFormulaValue v = cell.AsFormula().FormulaResult();
  if (v.IsError()) return platform::Utf16ToUtf8(TFormulaMessages::ErrString(v.AsError()));
  if (v.IsNumber()) return platform::Utf16ToUtf8(TCellValue(v.AsNumber()).ToSimpleString());
  return "(other)";
}

// Recalculates on one thread of a small stack; the messages of the trace
// entries written on the way.
std::vector<std::string> RecalcOnSmallStack(DAziZada& xls) {
  std::vector<std::string> messages;
  ::testing_support::TTraceCapture capture(
      [&](TDedoDivErrorInfo& e) { messages.push_back(platform::Utf16ToUtf8(e.Get_Message())); });
  OnStackOf(kSmallStack, [&] { xls.Recalc(true); });
  return messages;
}

class DeepChainRecalc : public ::testing::Test {
 protected:
  void SetUp() override {
    FThreads = TThreadedRecalc::Threads();
    TThreadedRecalc::SetThreads(1);
  }
  void TearDown() override { TThreadedRecalc::SetThreads(FThreads); }

 private:
  int32_t FThreads = 0;
};

// Column A of n cells, each the next one's value plus 1 as `link` reads the
// next one (row r, with {r} and {r+1} put in), the last the number 1: A1 is n.
void Chain(DAziZada& xls, int32_t n, const std::string& link) {
  for (int32_t r = 1; r < n; ++r) {
    std::string text = "=" + link;
    for (const auto& [key, value] : {std::pair<std::string, int32_t>{"{r}", r}, {"{r+1}", r + 1}})
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), std::to_string(value));
    xls.SetCellValue(r, 1, Formula(U16(text).c_str()), -1);
  }
  xls.SetCellValue(n, 1, 1.0, -1);
}

TEST_F(DeepChainRecalc, ChainsFoundAtRunTimeComputeAsDeepAsChainsOfPlainReferences) {
  constexpr int32_t kCells = 1200;
  for (const std::string link : {"INDIRECT(\"A\"&(ROW()+1))+1", "OFFSET(A{r},1,0)+1", "A{r+1}+1",
                                 "INDEX(INDIRECT(\"A{r+1}:A{r+1}\"),1)+1", "Sheet2!A{r}+1"}) {
    SCOPED_TRACE(link);
    DAziZada xls;
    xls.NewFile(2);
    Chain(xls, kCells, link);
    // The last link through the second sheet: a chain across sheets.
    for (int32_t r = 1; r < kCells; ++r) xls.SetCellValue(2, r, 1, Formula(U16("=Sheet1!A" + std::to_string(r + 1)).c_str()), -1);
    xls.Set_ActiveSheet(1);
    EXPECT_TRUE(RecalcOnSmallStack(xls).empty());
    EXPECT_EQ(Shown(xls, 1, 1, 1), std::to_string(kCells));
    EXPECT_EQ(Shown(xls, 1, kCells / 2, 1), std::to_string(kCells - kCells / 2 + 1));
  }
}

// Chains of INDEX over one fixed range, each cell reading the next (or the
// one before) out of the whole column or a block of it: every formula's
// range holds every other, so the order of calculation walks one path
// through the column and the values come out as a plain chain's, errors
// passing up the chain as they stand.
TEST_F(DeepChainRecalc, IndexChainsOverAFixedRangeComputeAtDepth) {
  constexpr int32_t kCells = 1500;
  for (const std::string link : {"INDEX(A:A,{r+1})+1", "INDEX($A$1:$A$1500,{r+1})+1", "INDEX(A:B,{r+1},1)+1"}) {
    SCOPED_TRACE(link);
    DAziZada xls;
    xls.NewFile(1);
    Chain(xls, kCells, link);
    EXPECT_TRUE(RecalcOnSmallStack(xls).empty());
    EXPECT_EQ(Shown(xls, 1, 1, 1), std::to_string(kCells));
    EXPECT_EQ(Shown(xls, 1, kCells / 2, 1), std::to_string(kCells - kCells / 2 + 1));

    // An error cell in the middle: the cells above give its error, the
    // ones below keep their numbers; a text is #VALUE! at the +1.
    for (const auto& [cell, shown] : std::vector<std::pair<std::string, std::string>>{
             {"=1/0", "#DIV/0!"}, {"=NA()", "#N/A"}, {"=\"x\"", "#VALUE!"}}) {
      xls.SetCellValue(kCells / 2, 1, Formula(U16(cell).c_str()), -1);
      EXPECT_TRUE(RecalcOnSmallStack(xls).empty());
      EXPECT_EQ(Shown(xls, 1, 1, 1), shown) << cell;
      EXPECT_EQ(Shown(xls, 1, kCells / 2 - 1, 1), shown) << cell;
      EXPECT_EQ(Shown(xls, 1, kCells / 2 + 1, 1), std::to_string(kCells - kCells / 2)) << cell;
    }
  }

  // The other way round: each cell reads the one above, A1 the number 1.
  DAziZada up;
  up.NewFile(1);
  up.SetCellValue(1, 1, 1.0, -1);
  for (int32_t r = 2; r <= kCells; ++r)
    up.SetCellValue(r, 1, Formula(U16("=INDEX(A:A," + std::to_string(r - 1) + ")+1").c_str()), -1);
  EXPECT_TRUE(RecalcOnSmallStack(up).empty());
  EXPECT_EQ(Shown(up, 1, kCells, 1), std::to_string(kCells));
  EXPECT_EQ(Shown(up, 1, 2, 1), "2");

  // As a ring under iterative calculation: what the test's large stack gives.
  auto ring = [](DAziZada& xls) {
    xls.NewFile(1);
    xls.Set_OptionsRecalcCircularReferences(true);
    xls.Set_OptionsRecalcMaxIterations(100);
    xls.Set_OptionsRecalcMaxChange(1e-6);
    for (int32_t r = 1; r <= kCells; ++r) {
      const std::string text = "=INDEX(A:A," + std::to_string(r % kCells + 1) + ")" + (r == kCells ? "*0.5+1" : "");
      xls.SetCellValue(r, 1, Formula(U16(text).c_str()), -1);
    }
  };
  DAziZada small, large;
  ring(small);
  ring(large);
  EXPECT_TRUE(RecalcOnSmallStack(small).empty());
  large.Recalc(true);
  for (int32_t r = 1; r <= kCells; r += 249) EXPECT_EQ(Shown(small, 1, r, 1), Shown(large, 1, r, 1)) << "A" << r;
  EXPECT_NE(Shown(small, 1, 1, 1), "#N/A");
}

// A ring of cells read through INDIRECT under iterative calculation, and a
// grid whose cells read their neighbours through OFFSET in both directions:
// the cells a deep evaluation meets under way are the ones an unbounded
// stack meets, so the values are the ones the same workbook gets on a large
// stack, to the last bit.
TEST_F(DeepChainRecalc, RingsAndCrossLinksGiveWhatALargeStackGives) {
  auto ring = [](DAziZada& xls, int32_t n) {
    xls.NewFile(1);
    xls.Set_OptionsRecalcCircularReferences(true);
    xls.Set_OptionsRecalcMaxIterations(8);
    xls.Set_OptionsRecalcMaxChange(1e-9);
    for (int32_t r = 1; r <= n; ++r) {
      const std::string next = std::to_string(r % n + 1);
      const std::string text =
          r == n ? "=INDIRECT(\"A" + next + "\")*0.5+1" : "=INDIRECT(\"A" + next + "\")*0.999+OFFSET(B1," + std::to_string(r - 1) + ",0)";
      xls.SetCellValue(r, 1, Formula(U16(text).c_str()), -1);
      xls.SetCellValue(r, 2, double(r % 7), -1);
    }
  };
  constexpr int32_t kCells = 400;
  DAziZada small, large;
  ring(small, kCells);
  ring(large, kCells);
  EXPECT_TRUE(RecalcOnSmallStack(small).empty());
  large.Recalc(true);
  for (int32_t r = 1; r <= kCells; r += 37) EXPECT_EQ(Shown(small, 1, r, 1), Shown(large, 1, r, 1)) << "A" << r;
  EXPECT_NE(Shown(small, 1, 1, 1), "#N/A");

  // Without iterative calculation the ring is a circular reference.
  DAziZada plain;
  ring(plain, kCells);
  plain.Set_OptionsRecalcCircularReferences(false);
  RecalcOnSmallStack(plain);
  DAziZada plainLarge;
  ring(plainLarge, kCells);
  plainLarge.Set_OptionsRecalcCircularReferences(false);
  plainLarge.Recalc(true);
  for (int32_t r = 1; r <= kCells; r += 37) EXPECT_EQ(Shown(plain, 1, r, 1), Shown(plainLarge, 1, r, 1)) << "A" << r;
}

// A formula nested more deeply than the stack allows by itself cannot be
// calculated in parts: its value is #N/A with a trace entry naming it, and
// the chain reading it gives that error.
TEST_F(DeepChainRecalc, AFormulaTooDeepByItselfIsNaWithATraceEntryAndItsChainFollows) {
  DAziZada xls;
  xls.NewFile(1);
  std::string deep = "=1";
  for (int32_t i = 0; i < 3500; ++i) deep += "+1";
  Chain(xls, 200, "INDIRECT(\"A\"&(ROW()+1))+1");
  xls.SetCellValue(200, 1, Formula(U16(deep).c_str()), -1);
  xls.SetCellValue(1, 2, Formula(u"=A150*2"), -1);
  const std::vector<std::string> traced = RecalcOnSmallStack(xls);
  EXPECT_EQ(Shown(xls, 1, 200, 1), "#N/A");
  EXPECT_EQ(Shown(xls, 1, 1, 1), "#N/A");
  EXPECT_EQ(Shown(xls, 1, 1, 2), "#N/A");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("Sheet1!A200"), std::string::npos) << traced[0];

  // On the test's large stack it calculates.
  xls.Recalc(true);
  EXPECT_EQ(Shown(xls, 1, 200, 1), "3501");
  EXPECT_EQ(Shown(xls, 1, 1, 1), "3700");
}

// The evaluations after a chain deeper than the stack start where the chain
// was calculated: a formula after it, nested too deeply by itself, is as
// much #N/A as on its own, and formulas of the chain's cells after it keep
// their values; on threads the chain's values are one thread's (a worker's
// own stack is no small one, so the deep formula may calculate there).
TEST_F(DeepChainRecalc, FormulasAfterADeepChainKeepTheirBounds) {
  constexpr int32_t kCells = 1500;
  std::string deep = "=1";
  for (int32_t i = 0; i < 3500; ++i) deep += "+1";
  auto make = [&](DAziZada& xls) {
    xls.NewFile(1);
    Chain(xls, kCells, "INDIRECT(\"A\"&(ROW()+1))+1");
    xls.SetCellValue(1, 2, Formula(U16(deep).c_str()), -1);
    xls.SetCellValue(2, 2, Formula(u"=A700+B3"), -1);
    xls.SetCellValue(3, 2, Formula(u"=OFFSET(A1,2,0)*2"), -1);
  };
  DAziZada xls;
  make(xls);
  const std::vector<std::string> traced = RecalcOnSmallStack(xls);
  EXPECT_EQ(Shown(xls, 1, 1, 1), std::to_string(kCells));
  EXPECT_EQ(Shown(xls, 1, 1, 2), "#N/A");
  EXPECT_EQ(Shown(xls, 1, 2, 2), std::to_string((kCells - 699) + 2 * (kCells - 2)));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("Sheet1!B1"), std::string::npos) << traced[0];

  // Twice more on the same thread: the same values and entries.
  std::vector<std::string> again;
  ::testing_support::TTraceCapture capture(
      [&](TDedoDivErrorInfo& e) { again.push_back(platform::Utf16ToUtf8(e.Get_Message())); });
  OnStackOf(kSmallStack, [&] {
    xls.Recalc(true);
    xls.Recalc(true);
  });
  EXPECT_EQ(again.size(), 2u);
  EXPECT_EQ(Shown(xls, 1, 1, 2), "#N/A");
  EXPECT_EQ(Shown(xls, 1, 2, 2), std::to_string((kCells - 699) + 2 * (kCells - 2)));

  DAziZada threaded;
  make(threaded);
  TThreadedRecalc::SetThreads(4);
  OnStackOf(kSmallStack, [&] { threaded.Recalc(true); });
  TThreadedRecalc::SetThreads(1);
  for (const auto& [row, col] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {750, 1}, {2, 2}, {3, 2}})
    EXPECT_EQ(Shown(threaded, 1, row, col), Shown(xls, 1, row, col)) << row << "," << col;
}

} }  // namespace
}  // namespace dedodiv
