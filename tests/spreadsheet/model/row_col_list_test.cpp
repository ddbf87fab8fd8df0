// Block operations of the row-ordered lists: inserting copies of rows and
// columns, deleting, moving and clearing, checked on a cell list whose cells
// carry their original position as value (row * 100 + column).

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFormulaDouble;
using testing_support::TSheetCells;
using testing_support::XlsErrorOf;
using Grid = std::map<std::pair<int32_t, int32_t>, double>;

class RowColList : public ::testing::Test {
 protected:
  TSheetCells S;
  TCellList& Cells = S.Cells;
  TSheetInfo Info{0, 0, 0, &S.Globals, &S.Globals, nullptr, nullptr, false};

  void Fill(int32_t rows, int32_t cols) {
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) Cells.SetValue(r, c, double(r * 100 + c), -1);
  }
  Grid Dump() const {
    Grid g;
    for (int32_t r = 0; r < Cells.Count(); ++r)
      if (const TBaseRowColRecordList* row = Cells.RowAt(r))
        for (int32_t i = 0; i < row->Count(); ++i) {
          const TCell& cell = row->Item(i);
          g[{r, cell.Get_Col()}] = cell.Get_IsBlank() ? -1 : Cells.GetValue(r, cell.Get_Col()).AsNumber();
        }
    return g;
  }
  static TXlsCellRange Range(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    return TXlsCellRange::Create(top, left, bottom, right);
  }
};

TEST_F(RowColList, FullWidthRowsBelowTheUsedAreaAddNothing) {
  Fill(3, 2);
  Cells.InsertAndCopyRange(Range(10, 0, 11, 16383), TZozInsertMode::ShiftRowDown, 10, 0, 2, 0, TRangeCopyMode::All,
                           &Info);
  EXPECT_EQ(Cells.Count(), 3);
}

TEST_F(RowColList, TwoCopiesOfMovingRowsReadTheRowsAskedFor) {
  Fill(4, 1);  // rows 0..3 hold 0, 100, 200, 300
  // Two copies of rows 1..2 inserted above row 1: the source shifts down
  // while the copies go in, and each copy still reads 100 and 200.
  Cells.InsertAndCopyRange(Range(1, 0, 2, 16383), TZozInsertMode::ShiftRowDown, 1, 0, 2, 0, TRangeCopyMode::All,
                           &Info);
  const Grid expected = {{{0, 0}, 0},   {{1, 0}, 100}, {{2, 0}, 200}, {{3, 0}, 100},
                         {{4, 0}, 200}, {{5, 0}, 100}, {{6, 0}, 200}, {{7, 0}, 300}};
  EXPECT_EQ(Dump(), expected);
  EXPECT_TRUE(Cells.HasRow(3));  // full-width copies carry the ROW record
}

TEST_F(RowColList, PartialWidthInsertMovesOnlyTheBand) {
  Fill(7, 5);  // A..E
  // One row of B:D copied from row 1 and inserted above row 5, shifting B:D down.
  Cells.InsertAndCopyRange(Range(1, 1, 1, 3), TZozInsertMode::ShiftRangeDown, 5, 1, 1, 0, TRangeCopyMode::All,
                           &Info);
  const Grid g = Dump();
  for (int32_t r = 5; r < 7; ++r) {
    EXPECT_EQ(g.at({r, 0}), r * 100) << r;      // column A stays
    EXPECT_EQ(g.at({r, 4}), r * 100 + 4) << r;  // column E stays
  }
  EXPECT_EQ(g.at({5, 1}), 101);  // the copy
  EXPECT_EQ(g.at({5, 3}), 103);
  EXPECT_EQ(g.at({6, 2}), 502);  // the band moved down
  EXPECT_EQ(g.at({7, 2}), 602);
  EXPECT_FALSE(g.count({7, 0}));
  EXPECT_FALSE(g.count({7, 4}));
}

TEST_F(RowColList, PartialWidthDeletePullsTheBandUpAndDropsCollisions) {
  Fill(4, 3);
  Cells.ClearCell(3, 2);
  Cells.SetValue(1, 2, 999.0, -1);
  // Delete B:C of row 1; rows below pull up in B:C only.
  Cells.DeleteRange(Range(1, 1, 1, 2), 1, 0, &Info);
  const Grid g = Dump();
  EXPECT_EQ(g.at({1, 0}), 100);  // A stays
  EXPECT_EQ(g.at({1, 1}), 201);
  EXPECT_EQ(g.at({1, 2}), 202);
  EXPECT_EQ(g.at({2, 1}), 301);
  EXPECT_FALSE(g.count({2, 2}));  // C4 was empty
  EXPECT_FALSE(g.count({3, 1}));
  EXPECT_EQ(g.at({3, 0}), 300);

  // Full-width delete removes the row objects.
  Cells.DeleteRange(Range(0, 0, 0, 16383), 1, 0, &Info);
  EXPECT_EQ(Dump().at({0, 0}), 100);
}

TEST_F(RowColList, ColumnInsertShiftsCellsAndRefusesPastTheLastColumn) {
  Fill(2, 3);
  Cells.InsertAndCopyRange(Range(0, 1, 1, 1), TZozInsertMode::ShiftColRight, 0, 1, 0, 1, TRangeCopyMode::None,
                           &Info);
  Grid g = Dump();
  EXPECT_EQ(g.at({0, 2}), 1);
  EXPECT_EQ(g.at({1, 3}), 102);
  EXPECT_FALSE(g.count({0, 1}));

  Cells.SetValue(1, 16383, 5.0, -1);
  const Grid before = Dump();
  try {
    Cells.InsertAndCopyRange(Range(0, 1, 1, 1), TZozInsertMode::ShiftColRight, 0, 1, 0, 1, TRangeCopyMode::None,
                             &Info);
    FAIL();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrTooManyColumns);
    EXPECT_NE(e.Message().find(u"16385"), UString::npos);
  }
  EXPECT_EQ(Dump(), before);  // every row was checked before any moved
}

TEST_F(RowColList, MovesKeepEveryCell) {
  Fill(3, 3);
  // One row down onto itself, partial width.
  Cells.MoveRange(Range(0, 0, 1, 1), 1, 0, &Info, true);
  Grid g = Dump();
  EXPECT_EQ(g.at({1, 0}), 0);
  EXPECT_EQ(g.at({2, 1}), 101);
  EXPECT_EQ(g.at({2, 2}), 202);  // outside the band
  EXPECT_FALSE(g.count({0, 0}));

  // Within one row, to the right over its own cells.
  TSheetCells t;
  for (int32_t c = 0; c < 4; ++c) t.Cells.SetValue(0, c, double(c), -1);
  t.Cells.MoveRange(Range(0, 0, 0, 2), 0, 1, &Info, true);
  EXPECT_EQ(t.Cells.GetValue(0, 1), TCellValue(0.0));
  EXPECT_EQ(t.Cells.GetValue(0, 3), TCellValue(2.0));
  EXPECT_TRUE(t.Cells.GetValue(0, 0).IsEmpty());

  // Whole rows move as objects.
  TSheetCells w;
  for (int32_t r = 0; r < 3; ++r) w.Cells.SetValue(r, 0, double(r), -1);
  w.Cells.MoveRange(Range(0, 0, 1, 16383), 5, 0, &Info, true);
  EXPECT_EQ(w.Cells.GetValue(5, 0), TCellValue(0.0));
  EXPECT_EQ(w.Cells.GetValue(6, 0), TCellValue(1.0));
  EXPECT_TRUE(w.Cells.GetValue(0, 0).IsEmpty());
  EXPECT_EQ(w.Cells.GetValue(2, 0), TCellValue(2.0));
}

TEST_F(RowColList, MoveWithoutReferenceArrangingRebasesByTheRealDistance) {
  // A 3-row, 2-column block of formulas moved 4 rows down and 2 columns right:
  // every formula is re-based by (4, 2), whatever its row in the block.
  std::vector<TFormulaDouble*> formulas;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 2; ++c) {
      formulas.push_back(new TFormulaDouble(u"=A1"));
      Cells.AddRecord(TCell::Create(c, 0, formulas.back()), r);
    }
  Cells.MoveRange(Range(0, 0, 2, 1), 4, 2, &Info, false);
  for (size_t i = 0; i < formulas.size(); ++i) {
    ASSERT_EQ(formulas[i]->Arranged.size(), 1u) << i;
    EXPECT_EQ(formulas[i]->Arranged[0].RowOffset, 4) << i;
    EXPECT_EQ(formulas[i]->Arranged[0].ColOffset, 2) << i;
    EXPECT_EQ(formulas[i]->Arranged[0].Row, int32_t(i / 2) + 4) << i;
  }
  // Moving up, whole rows: the same rule.
  TSheetCells w;
  auto* f = new TFormulaDouble(u"=A1");
  w.Cells.AddRecord(TCell::Create(0, 0, f), 5);
  w.Cells.AddRecord(TCell::Create(0, 0, new TNumberRecord(1.5)), 6);
  w.Cells.MoveRange(Range(5, 0, 6, 16383), 1, 0, &Info, false);
  ASSERT_EQ(f->Arranged.size(), 1u);
  EXPECT_EQ(f->Arranged[0].RowOffset, -4);
  EXPECT_EQ(f->Arranged[0].ColOffset, 0);
}

TEST_F(RowColList, CopiesAndClears) {
  Fill(2, 2);
  TSheetCells other;
  other.Cells.CopyFrom(Cells, &Info);
  EXPECT_EQ(other.Cells.GetValue(1, 1), TCellValue(101.0));
  Cells.SetValue(1, 1, 7.0, -1);
  EXPECT_EQ(other.Cells.GetValue(1, 1), TCellValue(101.0));  // independent
  EXPECT_EQ(XlsErrorOf([&] { Cells.CopyFrom(Cells, &Info); }), TXlsErr::ErrInternal);

  Cells.SetValue(0, 0, TCellValue(), 5);  // a blank with XF 5
  Cells.SetValue(0, 1, 3.0, 6);
  Cells.ClearDataButNoFormats(Range(0, 0, 0, 1));
  EXPECT_TRUE(Cells.GetCell(0, 0).Get_IsBlank());
  EXPECT_EQ(Cells.GetXFFormat(0, 0, -1), 5);
  EXPECT_TRUE(Cells.GetCell(0, 1).Get_IsBlank());
  EXPECT_EQ(Cells.GetXFFormat(0, 1, -1), 6);

  Cells.ClearRange(Range(0, 0, 5, 0));
  EXPECT_FALSE(Cells.GetCell(0, 0).Get_HasValue());
  EXPECT_FALSE(Cells.GetCell(1, 0).Get_HasValue());
  EXPECT_EQ(Cells.Count(), 2);  // row slots stay
}

TEST_F(RowColList, FormatsModeCopiesBlanksWithTheSourceFormat) {
  Cells.SetValue(0, 0, 12.0, 9);
  Cells.InsertAndCopyRange(Range(0, 0, 0, 0), TZozInsertMode::ShiftRangeRight, 0, 1, 0, 1, TRangeCopyMode::Formats,
                           &Info);
  EXPECT_TRUE(Cells.GetCell(0, 1).Get_IsBlank());
  EXPECT_EQ(Cells.GetXFFormat(0, 1, -1), 9);
  EXPECT_EQ(Cells.GetValue(0, 0), TCellValue(12.0));
}

// A formula whose copies cannot be re-based, as a pasted formula with a
// broken external reference: re-basing raises.
class TUnmovableFormula : public TFormulaDouble {
 public:
  using TFormulaDouble::TFormulaDouble;
  void ArrangeCopyRange(const TXlsCellRange&, int32_t, int32_t, int32_t, TSheetInfo*) override {
    XlsMessages::ThrowException(TXlsErr::ErrCantMovePartOfArrayFormula);
  }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    return std::make_unique<TUnmovableFormula>(Text);
  }
};

TEST_F(RowColList, ACopyThatCannotBeRebasedIsFreedWhenTheInsertRaises) {
  // The copies of rows and of columns: each raises while its copy is
  // re-based, and the sanitizer build's leak check fails on a lost copy.
  struct TCase {
    const char* name;
    TXlsCellRange source;
    TZozInsertMode mode;
    int32_t destRow, destCol, rowCount, colCount;
  };
  const TCase cases[] = {
      {"rows", Range(0, 0, 0, 16383), TZozInsertMode::ShiftRowDown, 2, 0, 1, 0},
      {"band of rows", Range(0, 0, 0, 2), TZozInsertMode::ShiftRangeDown, 2, 0, 1, 0},
      {"columns", Range(0, 0, 1, 2), TZozInsertMode::ShiftColRight, 0, 4, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSheetCells t;
    t.Cells.SetValue(0, 0, 1.0, -1);
    t.Cells.AddRecord(TCell::Create(1, 0, new TUnmovableFormula(u"=[1]Gone!A1")), 0);
    EXPECT_EQ(XlsErrorOf([&] {
                t.Cells.InsertAndCopyRange(c.source, c.mode, c.destRow, c.destCol, c.rowCount, c.colCount,
                                           TRangeCopyMode::All, &Info);
              }),
              TXlsErr::ErrCantMovePartOfArrayFormula);
    EXPECT_TRUE(t.Cells.GetValue(0, 1).IsFormula());  // the source stays
  }
}

TEST_F(RowColList, TooManyRowsIsRefused) {
  Cells.SetValue(TZozConsts::Max_Rows(), 0, 1.0, -1);
  EXPECT_EQ(XlsErrorOf([&] { Cells.Insert(0, Cells.CreateRecord(0)); }), TXlsErr::ErrTooManyRows);
}

} }  // namespace
}  // namespace dedodiv
