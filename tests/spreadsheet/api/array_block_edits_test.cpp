// Structural edits around multi-cell array formulas and data tables: an
// edit through part of one is refused before anything moves, so the book
// stays as it was and recalculates and saves as before; an edit that takes
// a block whole moves it whole, in the model and in every copy. Then the
// random edit runs of edit_differential.h on generated books and fixtures
// (MARKVANE_EDIT_SEEDS=first:count[:edits] runs more of them, as a
// campaign).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/api/edit_differential.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using edit_test::Cells;
using edit_test::TEditRun;
using edit_test::TRunStats;

TCellValue Array(const char16_t* text, int32_t rows, int32_t cols) {
  return TCellValue(TFormula::Create(text, {}, TFormulaSpan::Create(rows, cols, true)));
}

std::string ArrayRefused() { return platform::Utf16ToUtf8(XlsMessages::GetString(TXlsErr::ErrCantMovePartOfArrayFormula)); }
std::string TableRefused() { return platform::Utf16ToUtf8(XlsMessages::GetString(TXlsErr::ErrCantMovePartOfTable)); }

void ExpectSound(TEditRun& run, const std::string& what) {
  TRunStats stats;
  run.Check(stats, what);
  for (const std::string& f : stats.Failures) ADD_FAILURE() << f;
}

struct TRefusedCase {
  const char* name;
  std::function<void(DAziZada&)> build;
  std::function<void(DAziZada&)> edit;
  bool table;
};

TEST(ArrayBlockEdits, AnEditThroughPartOfABlockIsRefusedAndChangesNothing) {
  auto arrayI1I3 = [](DAziZada& xls) {
    for (int32_t r = 1; r <= 4; ++r) xls.SetCellValue(r, 1, double(r), -1);
    xls.SetCellValue(3, 6, 7.0, -1);
    xls.SetCellValue(1, 9, Array(u"{=A1:A3*2}", 3, 1), -1);
  };
  auto arrayC7E7 = [](DAziZada& xls) {
    for (int32_t c = 1; c <= 3; ++c) xls.SetCellValue(1, c, double(c), -1);
    xls.SetCellValue(7, 3, Array(u"{=A1:C1+1}", 1, 3), -1);
    xls.SetCellValue(7, 7, Formula(u"=SUM(C7:E7)"), -1);
  };
  auto dataTable = [](DAziZada& xls) {
    xls.SetCellValue(1, 1, 3.0, -1);
    for (int32_t i = 0; i < 3; ++i) xls.SetCellValue(3 + i, 2, double(i + 1), -1);
    xls.SetCellValue(2, 3, Formula(u"=A1*10"), -1);
    xls.SetWhatIfTable(TXlsCellRange::Create(3, 3, 5, 3), TCellAddress(), TCellAddress::Create(1, 1));
  };
  const TRefusedCase cases[] = {
      {"a row inserted between the cells of {=1} in C1:C2, copying A2",
       [](DAziZada& xls) {
         xls.SetCellValue(1, 3, Array(u"{=1}", 2, 1), -1);
         xls.SetCellValue(2, 1, Formula(u"=1+1"), -1);
       },
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown,
                                TRangeCopyMode::All);
       },
       false},
      {"cells shifted right from F3:I4 through I1:I3", arrayI1I3,
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(3, 6, 4, 9), 3, 6, 1, TZozInsertMode::ShiftRangeRight,
                                TRangeCopyMode::None);
       },
       false},
      {"row 2 deleted through I1:I3", arrayI1I3,
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(2, 1, 2, 1), TZozInsertMode::ShiftRowDown); }, false},
      {"rows 1-2 deleted through I1:I3", arrayI1I3,
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(1, 1, 2, 1), TZozInsertMode::ShiftRowDown); }, false},
      {"cells below shifted up through part of C7:E7", arrayC7E7,
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(2, 4, 2, 4), TZozInsertMode::ShiftRangeDown); }, false},
      {"part of I1:I3 cleared", arrayI1I3,
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(2, 9, 2, 9), TZozInsertMode::NoneDown); }, false},
      {"part of I1:I3 moved", arrayI1I3,
       [](DAziZada& xls) {
         xls.MoveRange(TXlsCellRange::Create(1, 9, 2, 9), 1, 12, TZozInsertMode::NoneDown);
       },
       false},
      {"cells moved onto part of I1:I3", arrayI1I3,
       [](DAziZada& xls) { xls.MoveRange(TXlsCellRange::Create(1, 1, 2, 1), 3, 9, TZozInsertMode::NoneDown); }, false},
      {"a move whose room splits I1:I3", arrayI1I3,
       [](DAziZada& xls) { xls.MoveRange(TXlsCellRange::Create(1, 1, 1, 1), 2, 9, TZozInsertMode::ShiftRangeDown); },
       false},
      {"part of I1:I3 copied", arrayI1I3,
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(2, 9, 3, 9), 1, 11, 1, TZozInsertMode::NoneDown,
                                TRangeCopyMode::All);
       },
       false},
      {"a copy over part of I1:I3", arrayI1I3,
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 2, 9, 1, TZozInsertMode::NoneDown,
                                TRangeCopyMode::All);
       },
       false},
      {"a number written into the first cell of I1:I3", arrayI1I3,
       [](DAziZada& xls) { xls.SetCellValue(1, 9, 38.0, -1); }, false},
      {"a formula written into a cell of I1:I3", arrayI1I3,
       [](DAziZada& xls) { xls.SetCellValue(3, 9, Formula(u"=A1"), -1); }, false},
      {"a sort of rows through I1:I3", arrayI1I3,
       [](DAziZada& xls) { xls.Sort(TXlsCellRange::Create(1, 1, 4, 9), true); }, false},
      {"a whole column inserted before D through C7:E7", arrayC7E7,
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TZozInsertMode::ShiftColRight,
                                TRangeCopyMode::None);
       },
       false},
      {"column D deleted through C7:E7", arrayC7E7,
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(1, 4, 1, 4), TZozInsertMode::ShiftColRight); },
       false},
      {"a row inserted through the data table C3:C5", dataTable,
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(4, 1, 4, 1), 4, 1, 1, TZozInsertMode::ShiftRowDown,
                                TRangeCopyMode::None);
       },
       true},
      {"a text written into the data table C3:C5", dataTable,
       [](DAziZada& xls) { xls.SetCellValue(4, 3, UString(u"x"), -1); }, true},
      {"part of the data table C3:C5 deleted", dataTable,
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(5, 3, 5, 3), TZozInsertMode::ShiftRangeDown); },
       true},
  };
  for (const TRefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEditRun run(1);
    DAziZada& xls = run.Book();
    xls.NewFile(1);
    c.build(xls);
    xls.Recalc();
    const auto before = Cells(xls, true);
    EXPECT_EQ(MessageOf([&] { c.edit(xls); }), c.table ? TableRefused() : ArrayRefused());
    EXPECT_EQ(edit_test::FirstDifference(before, Cells(xls, true)), "");
    ExpectSound(run, c.name);
  }
}

struct TWholeCase {
  const char* name;
  std::function<void(DAziZada&)> edit;
  int32_t row, col;  // where the array's first cell stands afterwards
};

TEST(ArrayBlockEdits, AnEditThatTakesABlockWholeMovesItWhole) {
  // The array G2:H3 over A1:B2, and a formula beside it that reads it.
  const TWholeCase cases[] = {
      {"rows inserted above",
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 2, TZozInsertMode::ShiftRowDown,
                                TRangeCopyMode::None);
       },
       4, 7},
      {"cells inserted above, across its columns",
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(1, 6, 1, 9), 1, 6, 1, TZozInsertMode::ShiftRangeDown,
                                TRangeCopyMode::None);
       },
       3, 7},
      {"a column inserted left of it",
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, TZozInsertMode::ShiftColRight,
                                TRangeCopyMode::None);
       },
       2, 8},
      {"row 1 deleted",
       [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TZozInsertMode::ShiftRowDown); }, 1, 7},
      {"moved whole",
       [](DAziZada& xls) { xls.MoveRange(TXlsCellRange::Create(2, 7, 3, 8), 6, 10, TZozInsertMode::NoneDown); }, 6,
       10},
      {"copied whole beside itself",
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(2, 7, 3, 8), 2, 9, 1, TZozInsertMode::ShiftRangeRight,
                                TRangeCopyMode::All);
       },
       2, 7},
  };
  for (const TWholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEditRun run(1);
    DAziZada& xls = run.Book();
    xls.NewFile(1);
    for (int32_t r = 1; r <= 4; ++r)
      for (int32_t col = 1; col <= 2; ++col) xls.SetCellValue(r, col, double(r * 10 + col), -1);
    xls.SetCellValue(2, 7, Array(u"{=A1:B2*2}", 2, 2), -1);
    c.edit(xls);
    xls.Recalc();
    const TCellValue first = xls.GetCellValue(c.row, c.col);
    ASSERT_TRUE(first.IsFormula());
    EXPECT_EQ(first.AsFormula().Span.RowSpan(), 2);
    EXPECT_EQ(first.AsFormula().Span.ColSpan(), 2);
    EXPECT_TRUE(xls.GetCellValue(c.row + 1, c.col + 1).IsFormula());
    ExpectSound(run, c.name);
  }
}

TEST(ArrayBlockEdits, TheFixtureWithAnArrayAndADataTableRefusesTheRowInsertWhole) {
  // Row 2 of virtual_blocks.xlsx runs through the array D1:E2; the data
  // table B5:B6 must not be named anew either.
  TEditRun run(1);
  DAziZada& xls = run.Book();
  xls.Open(U16(Fixture("virtual_blocks.xlsx")));
  const auto before = Cells(xls, false);
  EXPECT_EQ(MessageOf([&] {
              xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown,
                                     TRangeCopyMode::All);
            }),
            ArrayRefused());
  EXPECT_EQ(edit_test::FirstDifference(before, Cells(xls, false)), "");
  ExpectSound(run, "the refused row insert");
}

// Cells inserted and copied with the cells right of them shifted copy the
// source as it stood before the room was made: read where the insertion
// moved it when it lay in the rows shifted, right of the insertion, and
// where it stays otherwise. A data table copied so lands whole where its copy goes,
// in the model and in every copy.
TEST(ArrayBlockEdits, CellsInsertedRightCopyTheSourceAsItStood) {
  struct TCase {
    const char* name;
    TXlsCellRange source;
    int32_t row, col;
    std::vector<std::pair<const char*, double>> expected;
  };
  // Row 3: F3:I3 = 1..4, J3:M3 = 101..104; row 10: B10:D10 = 11..13.
  const TCase cases[] = {
      {"F3:I3 into B10, rows apart", TXlsCellRange::Create(3, 6, 3, 9), 10, 2,
       {{"B10", 1}, {"E10", 4}, {"F10", 11}, {"H10", 13}, {"F3", 1}, {"J3", 101}}},
      {"C10:D10 into B10, moved by it", TXlsCellRange::Create(10, 3, 10, 4), 10, 2,
       {{"B10", 12}, {"C10", 13}, {"D10", 11}, {"E10", 12}, {"F10", 13}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEditRun run(1);
    DAziZada& xls = run.Book();
    xls.NewFile(1);
    for (int32_t i = 0; i < 4; ++i) {
      xls.SetCellValue(3, 6 + i, double(1 + i), -1);
      xls.SetCellValue(3, 10 + i, double(101 + i), -1);
    }
    for (int32_t i = 0; i < 3; ++i) xls.SetCellValue(10, 2 + i, double(11 + i), -1);
    xls.InsertAndCopyRange(c.source, c.row, c.col, 1, TZozInsertMode::ShiftRangeRight, TRangeCopyMode::All);
    for (const auto& [ref, value] : c.expected) {
      const TCellAddress a = TCellAddress::Create(platform::Utf8ToUtf16(ref));
      const TCellValue v = xls.GetCellValue(a.Row(), a.Col());
      ASSERT_EQ(v.ValueType(), TCellValueType::Number) << ref;
      EXPECT_EQ(v.AsNumber(), value) << ref;
    }
    ExpectSound(run, c.name);
  }

  // The data table K3:K5 (input K1, formula K2, values J3:J5), copied from
  // rows the insertion leaves alone.
  for (const TRangeCopyMode mode : {TRangeCopyMode::All, TRangeCopyMode::OnlyFormulas}) {
    TEditRun run(1);
    DAziZada& xls = run.Book();
    xls.NewFile(1);
    xls.SetCellValue(1, 1, 5.0, -1);
    xls.SetCellValue(1, 11, 2.0, -1);
    for (int32_t i = 0; i < 3; ++i) xls.SetCellValue(3 + i, 10, double(i + 1), -1);
    xls.SetCellValue(2, 11, Formula(u"=K1*K1+A1"), -1);
    xls.SetWhatIfTable(TXlsCellRange::Create(3, 11, 5, 11), TCellAddress(), TCellAddress::Create(1, 11));
    xls.SetCellValue(12, 14, 7.0, -1);
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 10, 5, 11), 10, 2, 1, TZozInsertMode::ShiftRangeRight, mode);
    xls.Recalc(true);
    const TCellValue first = xls.GetCellValue(12, 3);
    ASSERT_TRUE(first.IsFormula());
    EXPECT_EQ(first.AsFormula().Span.RowSpan(), 3);
    EXPECT_EQ(xls.GetCellValue(12, 16).AsNumber(), 7.0) << "N12 shifted right by two";
    EXPECT_TRUE(xls.GetCellValue(3, 11).IsFormula()) << "the source stays";
    ExpectSound(run, mode == TRangeCopyMode::All ? "the data table copied, All" : "the data table copied, formulas");
  }
}

// Cells inserted and copied with the cells below them shifted: an array in
// columns the insertion leaves alone is copied from where it stays (seed
// 3104 of the random runs named its copy two rows above its cells).
TEST(ArrayBlockEdits, CellsInsertedDownCopyAnArrayTheInsertionLeavesAlone) {
  TEditRun run(1);
  DAziZada& xls = run.Book();
  xls.NewFile(1);
  for (int32_t c = 2; c <= 4; ++c) xls.SetCellValue(1, c, double(c), -1);
  xls.SetCellValue(10, 7, Array(u"{=B1:D1*3}", 1, 3), -1);
  xls.InsertAndCopyRange(TXlsCellRange::Create(10, 7, 11, 10), 5, 2, 1, TZozInsertMode::ShiftRangeDown,
                         TRangeCopyMode::All);
  xls.Recalc(true);
  const TCellValue first = xls.GetCellValue(5, 2);
  ASSERT_TRUE(first.IsFormula());
  EXPECT_EQ(first.AsFormula().Span.ColSpan(), 3);
  EXPECT_TRUE(xls.GetCellValue(10, 7).IsFormula()) << "the source stays";
  ExpectSound(run, "the array copied down");
}

// References to a sheet that was deleted print as the spreadsheet program
// shows them, #REF! before the cells they named, and every copy holds them
// so: the .xls through its EXTERNSHEET entry for a lost sheet, the packages
// in that same text, which reads back as the same reference.
TEST(ArrayBlockEdits, ReferencesToADeletedSheetKeepTheirCellsInEveryCopy) {
  TEditRun run(1);
  DAziZada& xls = run.Book();
  xls.NewFile(3);
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(10, 2, 5.0, -1);
  xls.Set_ActiveSheet(1);
  xls.SetCellValue(1, 1, Formula(u"=Sheet2!B10*2"), -1);
  xls.SetCellValue(2, 1, Formula(u"=SUM(Sheet2!$A$1:B10)+Sheet3!A1"), -1);
  xls.SetCellValue(3, 1, Formula(u"=COUNT(Sheet2!A:A)"), -1);
  xls.SetNamedRange(TXlsNamedRange::Create(u"Gone", 0, 0, u"=Sheet2!$A$1:$B$2"));
  xls.SetCellValue(4, 1, Formula(u"=ROWS(Gone)"), -1);
  xls.DeleteSheet(2, 1);
  xls.Set_ActiveSheet(1);
  // Entered as it prints, the text means the same reference.
  xls.SetCellValue(5, 1, Formula(u"=#REF!B10*2"), -1);
  xls.SetCellValue(6, 1, Formula(u"=#REF!"), -1);
  xls.Recalc(true);
  EXPECT_EQ(FormulaText(xls, 1, 1, 1), u"=#REF!B10*2");
  EXPECT_EQ(FormulaText(xls, 1, 2, 1), u"=SUM(#REF!$A$1:B10)+Sheet3!A1");
  EXPECT_EQ(FormulaText(xls, 1, 3, 1), u"=COUNT(#REF!A:A)");
  EXPECT_EQ(FormulaText(xls, 1, 5, 1), u"=#REF!B10*2");
  EXPECT_EQ(FormulaText(xls, 1, 6, 1), u"=#REF!");
  for (int32_t row : {1, 2, 5}) {
    int32_t xf = -1;
    const TSingleFormulaValue v = xls.GetCellValue(1, row, 1, xf).AsFormula().FormulaResult();
    ASSERT_TRUE(v.IsError()) << row;
    EXPECT_EQ(v.AsError(), TZozFormulaErrorValue::ErrRef) << row;
  }
  ExpectSound(run, "the deleted sheet");
}

// Seeds run in every test run: a few generated books and the fixtures.
TEST(ArrayBlockEdits, RandomEditsKeepEveryCopyEqualToTheModel) {
  int64_t first = 1, count = 4, edits = 25;
  if (const char* seeds = std::getenv("MARKVANE_EDIT_SEEDS")) {
    // first:count[:edits]
    const std::string s = seeds;
    const size_t a = s.find(':'), b = s.find(':', a == std::string::npos ? a : a + 1);
    first = std::stoll(s.substr(0, a));
    if (a != std::string::npos) count = std::stoll(s.substr(a + 1, b == std::string::npos ? b : b - a - 1));
    if (b != std::string::npos) edits = std::stoll(s.substr(b + 1));
  }
  const char* fixtures[] = {"virtual_blocks.xlsx", "validations_naming_tables.xlsx"};
  TRunStats stats;
  for (int64_t seed = first; seed < first + count; ++seed) {
    TEditRun run(uint32_t(seed & 0xFFFFFFFF));
    // One run in three on a fixture.
    if (seed % 3 == 0)
      run.Open(Fixture(fixtures[(seed / 3) % 2]));
    else
      run.Generate();
    TRunStats one;
    run.Run(int32_t(edits), one);
    stats.Edits += one.Edits;
    stats.Refused += one.Refused;
    stats.Copies += one.Copies;
    stats.SavesRefused += one.SavesRefused;
    for (const std::string& f : one.Failures) ADD_FAILURE() << f;
    for (const std::string& r : one.SaveRefusals) std::printf("%s\n", r.c_str());
    std::printf("seed %lld: %lld edits, %lld refused, %zu failures\n", (long long)seed, (long long)one.Edits,
                (long long)one.Refused, one.Failures.size());
    std::fflush(stdout);
  }
  std::printf("edits %lld, refused %lld, copies reopened %lld, saves refused %lld\n", (long long)stats.Edits,
              (long long)stats.Refused, (long long)stats.Copies, (long long)stats.SavesRefused);
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
