// Range lists: BIFF8 chunking and round trip, merging on add, and the
// rectangle arithmetic of insert, delete, move, clear and copy.

#include "spreadsheet/sheetparts/range_list.h"

#include <array>
#include <gtest/gtest.h>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {
using namespace testing_support;
using Rect = std::array<int32_t, 4>;  // first row, first column, last row, last column

TRangeValuesList MergedLike() { return TRangeValuesList(513, false, false, false, false); }
TRangeValuesList ValidationLike() { return TRangeValuesList(432, true, true, true, true); }

void Add(TRangeValuesList& list, std::initializer_list<Rect> rects) {
  for (const Rect& r : rects) list.AddForced(std::make_unique<TExcelRange>(r[0], r[1], r[2], r[3]));
}

std::vector<Rect> Rects(const TRangeValuesList& list) {
  std::vector<Rect> out;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TExcelRange& r = list.Item(i);
    out.push_back({r.R1, r.C1, r.R2, r.C2});
  }
  return out;
}

TSheetInfo SheetInfo(int32_t insSheet, int32_t sourceSheet) {
  TSheetInfo info;
  info.InsSheet = insSheet;
  info.SourceFormulaSheet = sourceSheet;
  return info;
}
TSheetInfo SameSheet() { return SheetInfo(0, 0); }

TEST(RangeListTest, ChunkSizes) {
  const auto list = MergedLike();
  EXPECT_EQ(list.RepeatCountR(0), 1);
  EXPECT_EQ(list.TotalSizeR(0, 4), 10);
  EXPECT_EQ(list.RepeatCountR(513), 1);
  EXPECT_EQ(list.RepeatCountR(514), 2);
  EXPECT_EQ(list.RecordCountR(0, 514), 513);
  EXPECT_EQ(list.RecordSizeR(1, 514, 0), 10);
  EXPECT_EQ(list.TotalSizeR(1027, 0), 3 * 6 + 1027 * 8);
}

TEST(RangeListTest, SavedRecordsLoadBackAcrossContinue) {
  auto list = ValidationLike();
  // Full-column and full-row rectangles: widened to the model's limits on load, clamped on save.
  Add(list, {{0, 2, TZozConsts::Max_Rows(), 2}, {4, 0, 4, TZozConsts::Max_Columns()}, {1, 1, 3, 3}});
  TMemoryDataStream stream;
  TSaveData saveData;
  list.SaveToStreamR(stream, saveData, 0);
  ASSERT_EQ(stream.Bytes.size(), 2u + 3 * 8);
  EXPECT_EQ(stream.Bytes[4], 0xFF);  // last row 0xFFFF
  EXPECT_EQ(stream.Bytes[5], 0xFF);

  // The same bytes cut over a CONTINUE part in the middle of a rectangle.
  TBytes all(stream.Bytes.begin(), stream.Bytes.end());
  auto chain = ChainOf(0x01BE, {TBytes(all.begin(), all.begin() + 7), TBytes(all.begin() + 7, all.end())});
  auto back = ValidationLike();
  back.LoadFromBiff8(*chain, 0);
  EXPECT_EQ(Rects(back), Rects(list));

  TBytes shortData(all.begin(), all.end() - 1);
  auto none = ValidationLike();
  EXPECT_EQ(XlsErrorOf([&] { none.LoadFromBiff8(TxBaseRecord(0x01BE, shortData), 0); }), TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(none.Count(), 0);
}

TEST(RangeListTest, UnclampedSaveOutsideTheGridIsRefusedBeforeWriting) {
  auto list = MergedLike();
  Add(list, {{0, 0, 1, 1}, {70000, 0, 70001, 0}});
  EXPECT_EQ(XlsErrorOf([&] { list.CheckBiff8(TXlsCellRange::Null()); }), TXlsErr::ErrTooManyRows);
  auto cols = MergedLike();
  Add(cols, {{0, 300, 1, 301}});
  EXPECT_EQ(XlsErrorOf([&] { cols.CheckBiff8(TXlsCellRange::Null()); }), TXlsErr::ErrTooManyColumns);
  // Only the rectangles inside the range matter.
  EXPECT_NO_THROW(list.CheckBiff8(TXlsCellRange::Create(0, 0, 10, 10)));
}

TEST(RangeListTest, AddAndMerge) {
  struct Case {
    Rect existing, added;
    std::vector<Rect> expected;
  };
  const Case cases[] = {
      {{0, 0, 2, 0}, {3, 0, 5, 0}, {{0, 0, 5, 0}}},                // A1:A3 + A4:A6
      {{0, 0, 2, 0}, {4, 0, 5, 0}, {{0, 0, 2, 0}, {4, 0, 5, 0}}},  // A1:A3 + A5:A6
      {{0, 0, 0, 1}, {0, 2, 0, 3}, {{0, 0, 0, 3}}},                // A1:B1 + C1:D1
  };
  for (const Case& c : cases) {
    auto list = ValidationLike();
    Add(list, {c.existing});
    list.AddAndMerge(std::make_unique<TExcelRange>(c.added[0], c.added[1], c.added[2], c.added[3]));
    EXPECT_EQ(Rects(list), c.expected);
    auto separate = MergedLike();
    Add(separate, {c.existing});
    separate.AddAndMerge(std::make_unique<TExcelRange>(c.added[0], c.added[1], c.added[2], c.added[3]));
    EXPECT_EQ(separate.Count(), 2);
  }
}

TEST(RangeListTest, InsertAndDeleteRows) {
  const int32_t lastCol = TZozConsts::Max_Columns();
  struct Case {
    const char* what;
    TXlsCellRange block;
    int32_t rowCount;
    std::vector<Rect> before, after;
  };
  const Case cases[] = {
      {"insert 2 rows at 5", TXlsCellRange::Create(5, 0, 6, lastCol), 1,
       {{3, 0, 7, 0}, {5, 0, 6, 0}, {1, 0, 4, 0}}, {{3, 0, 9, 0}, {7, 0, 8, 0}, {1, 0, 4, 0}}},
      {"delete rows 5..9", TXlsCellRange::Create(5, 0, 9, lastCol), -1,
       {{6, 0, 8, 0}, {6, 0, 12, 0}, {10, 0, 12, 0}, {1, 0, 4, 0}}, {{5, 0, 7, 0}, {5, 0, 7, 0}, {1, 0, 4, 0}}},
      // A rectangle ending inside the deleted rows keeps its rows above them.
      {"delete cuts the end", TXlsCellRange::Create(5, 0, 9, lastCol), -1,
       {{3, 0, 6, 1}, {3, 0, 8, 1}, {3, 0, 12, 1}}, {{3, 0, 4, 1}, {3, 0, 4, 1}, {3, 0, 7, 1}}},
      {"delete leaves one cell", TXlsCellRange::Create(1, 0, 1, lastCol), -1, {{0, 0, 1, 0}}, {}},
      // Rows inserted under columns 2..3 only: the parts outside move not.
      {"insert splits right", TXlsCellRange::Create(5, 2, 5, 3), 1, {{4, 2, 6, 5}},
       {{4, 2, 7, 3}, {4, 4, 6, 5}}},
      {"insert splits left", TXlsCellRange::Create(5, 2, 5, 3), 1, {{4, 0, 6, 3}},
       {{4, 0, 6, 1}, {4, 2, 7, 3}}},
      {"insert splits across", TXlsCellRange::Create(5, 2, 5, 3), 1, {{4, 0, 6, 5}},
       {{4, 0, 6, 1}, {4, 4, 6, 5}, {4, 2, 7, 3}}},
  };
  for (const Case& c : cases) {
    auto list = MergedLike();
    for (const Rect& r : c.before) Add(list, {r});
    list.ArrangeInsertRange(c.block, c.rowCount, 0, SameSheet());
    EXPECT_EQ(Rects(list), c.after) << c.what;
  }
}

// In a list whose ends at the sheet's last line stand for "to the end" (as
// conditional formats read from BIFF8), deleting lines above that end keeps
// it; a merged-cell list moves it up like any other line.
TEST(RangeListTest, DeletingLinesKeepsAnEndAtTheSheetsLastLine) {
  const int32_t lastRow = TZozConsts::Max_Rows(), lastCol = TZozConsts::Max_Columns();
  struct Case {
    const char* what;
    TXlsCellRange block;
    int32_t rowCount, colCount;
    Rect before;
    std::vector<Rect> toEnd, merged;
  };
  const Case cases[] = {
      {"row above the start", TXlsCellRange::Create(1, 0, 1, lastCol), -1, 0, {19, 0, lastRow, 0},
       {{18, 0, lastRow, 0}}, {{18, 0, lastRow - 1, 0}}},
      {"rows inside", TXlsCellRange::Create(20, 0, 29, lastCol), -1, 0, {19, 0, lastRow, 0},
       {{19, 0, lastRow, 0}}, {{19, 0, lastRow - 10, 0}}},
      {"a whole column", TXlsCellRange::Create(4, 0, 5, lastCol), -1, 0, {0, 2, lastRow, 2},
       {{0, 2, lastRow, 2}}, {{0, 2, lastRow - 2, 2}}},
      // Rows deleted down to the last one take the end with them.
      {"rows to the end", TXlsCellRange::Create(lastRow - 9, 0, lastRow, lastCol), -1, 0, {19, 0, lastRow, 0},
       {{19, 0, lastRow - 10, 0}}, {{19, 0, lastRow - 10, 0}}},
      {"every row of it", TXlsCellRange::Create(lastRow - 9, 0, lastRow, lastCol), -1, 0,
       {lastRow - 5, 0, lastRow, 1}, {}, {}},
      {"column before the start", TXlsCellRange::Create(0, 1, lastRow, 1), 0, -1, {0, 3, 0, lastCol},
       {{0, 2, 0, lastCol}}, {{0, 2, 0, lastCol - 1}}},
      // Inserted lines push nothing past the last one.
      {"rows inserted", TXlsCellRange::Create(1, 0, 1, lastCol), 1, 0, {19, 0, lastRow, 0},
       {{20, 0, lastRow, 0}}, {{20, 0, lastRow, 0}}},
  };
  for (const Case& c : cases) {
    auto toEnd = ValidationLike();
    Add(toEnd, {c.before});
    toEnd.ArrangeInsertRange(c.block, c.rowCount, c.colCount, SameSheet());
    EXPECT_EQ(Rects(toEnd), c.toEnd) << c.what;
    auto merged = MergedLike();
    Add(merged, {c.before});
    merged.ArrangeInsertRange(c.block, c.rowCount, c.colCount, SameSheet());
    EXPECT_EQ(Rects(merged), c.merged) << c.what;
  }
}

TEST(RangeListTest, DeleteColumnsKeepsSurvivingColumns) {
  auto list = MergedLike();
  Add(list, {{0, 1, 0, 4}, {2, 3, 3, 5}});
  // Delete columns 3..5 across all rows.
  list.ArrangeInsertRange(TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 5), 0, -1, SameSheet());
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 1, 0, 2}}));
}

TEST(RangeListTest, IsolateThroughClear) {
  auto list = ValidationLike();
  Add(list, {{0, 0, 9, 9}});
  EXPECT_TRUE(list.ClearRange(TXlsCellRange::Create(3, 3, 5, 5)));
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 6, 9, 9}, {6, 0, 9, 5}, {0, 0, 5, 2}, {0, 3, 2, 5}}));
  EXPECT_FALSE(list.ClearRange(TXlsCellRange::Create(20, 20, 21, 21)));
}

TEST(RangeListTest, MoveBlock) {
  // Moving A1:B2 onto C1:D2.
  auto list = MergedLike();
  Add(list, {{0, 0, 1, 1}, {0, 4, 0, 5}});
  list.ArrangeMoveRange(TXlsCellRange::Create(0, 0, 1, 1), 0, 2, SameSheet());
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 2, 1, 3}, {0, 4, 0, 5}}));

  auto overwritten = MergedLike();
  Add(overwritten, {{0, 2, 1, 5}});
  overwritten.ArrangeMoveRange(TXlsCellRange::Create(0, 0, 1, 1), 0, 2, SameSheet());
  EXPECT_EQ(Rects(overwritten), (std::vector<Rect>{{0, 4, 1, 5}}));

  // A1:B1 onto C1:D1 with A1:D1 merged: the strip C1:D1 cut off the moving
  // rectangle is overwritten, not kept beside the moved part.
  auto cut = ValidationLike();
  Add(cut, {{0, 0, 0, 3}});
  cut.ArrangeMoveRange(TXlsCellRange::Create(0, 0, 0, 1), 0, 2, SameSheet());
  EXPECT_EQ(Rects(cut), (std::vector<Rect>{{0, 2, 0, 3}}));

  auto other = MergedLike();
  Add(other, {{0, 0, 1, 1}});
  other.ArrangeMoveRange(TXlsCellRange::Create(0, 0, 1, 1), 0, 2, SheetInfo(1, 0));
  EXPECT_EQ(Rects(other), (std::vector<Rect>{{0, 0, 1, 1}}));
}

TEST(RangeListTest, CopyRangeExclusive) {
  auto list = MergedLike();
  Add(list, {{0, 0, 1, 1}, {5, 0, 6, 2}});
  list.CopyRangeExclusive(TXlsCellRange::Create(0, 0, 1, 1), 2, 0, 1, 0);
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 0, 1, 1}, {5, 0, 6, 2}, {2, 0, 3, 1}}));

  // A copy past the last row is refused before any copy joins the list.
  auto low = MergedLike();
  const int32_t last = TZozConsts::Max_Rows();
  Add(low, {{last - 3, 0, last - 3, 1}, {last - 2, 0, last - 1, 1}});
  EXPECT_EQ(XlsErrorOf([&] { low.CopyRangeExclusive(TXlsCellRange::Create(last - 3, 0, last - 1, 1), last, 0, 1, 0); }),
            TXlsErr::ErrTooManyRows);
  EXPECT_EQ(low.Count(), 2);

  auto self = MergedLike();
  EXPECT_EQ(XlsErrorOf([&] { self.CopyFrom(&self); }), TXlsErr::ErrInternal);
}

TEST(RangeListTest, CopyRangeInclusive) {
  const TXlsCellRange source = TXlsCellRange::Create(0, 0, 1, 1);
  struct Case {
    const char* what;
    std::vector<Rect> before, after;
    int32_t maxRow;
  };
  const Case cases[] = {
      {"runs on into the copy", {{0, 0, 1, 0}}, {{0, 0, 3, 0}}, 3},
      {"part copied", {{1, 0, 1, 1}}, {{1, 0, 1, 1}, {3, 0, 3, 1}}, 3},
      {"outside the source", {{5, 0, 6, 0}}, {{5, 0, 6, 0}}, -1},
  };
  for (const Case& c : cases) {
    auto list = ValidationLike();
    for (const Rect& r : c.before) Add(list, {r});
    int32_t minRow = 1000, maxRow = -1, minCol = 1000, maxCol = -1;
    list.CopyRangeInclusive(source, 2, 0, 1, 0, minRow, maxRow, minCol, maxCol);
    EXPECT_EQ(Rects(list), c.after) << c.what;
    EXPECT_EQ(maxRow, c.maxRow) << c.what;
  }

  auto rules = ValidationLike();
  Add(rules, {{0, 0, 1, 1}});
  int32_t minRow = 1000, maxRow = -1, minCol = 1000, maxCol = -1;
  rules.CopyRangeInclusiveWithoutMerge(source, 2, 0, 1, 0, minRow, maxRow, minCol, maxCol);
  EXPECT_EQ(Rects(rules), (std::vector<Rect>{{2, 0, 3, 1}}));
  EXPECT_EQ((std::array{minRow, maxRow, minCol, maxCol}), (std::array{2, 3, 0, 1}));
}

} }  // namespace
}  // namespace dedodiv
