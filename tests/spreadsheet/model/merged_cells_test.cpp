// Merged cells: the quad-tree index against a plain scan, merging and
// unmerging, MERGECELLS records, and insert/delete/move through the list.

#include "spreadsheet/model/merged_cells.h"

#include <array>
#include <random>
#include <gtest/gtest.h>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/sheet_option_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {
using namespace testing_support;
using Rect = std::array<int32_t, 4>;  // first row, first column, last row, last column

std::vector<Rect> Rects(const TMergedCellList& list) {
  std::vector<Rect> out;
  TCellMergedState state;
  for (TXlsCellRange r = list.CellMergedNext(state); !r.IsNull(); r = list.CellMergedNext(state))
    out.push_back({r.Top - 1, r.Left - 1, r.Bottom - 1, r.Right - 1});
  return out;
}

void Merge(TMergedCellList& list, std::initializer_list<Rect> rects) {
  for (const Rect& r : rects) list.MergeCells(r[0], r[1], r[2], r[3], false);
}

TSheetInfo SameSheet() {
  TSheetInfo info;
  info.InsSheet = info.SourceFormulaSheet = 0;
  return info;
}

std::vector<std::pair<uint16_t, TBytes>> Saved(TMergedCellList& list, const TXlsCellRange& range) {
  TMemoryDataStream stream;
  TSaveData saveData;
  list.SaveToStream(stream, saveData, range);
  EXPECT_EQ(int64_t(stream.Bytes.size()), list.TotalSize(range));
  return SplitRecords(stream.Bytes);
}

TEST(QuadTreeTest, BucketSplitsAtTenItems) {
  std::vector<std::unique_ptr<TMergedCell>> items;
  TQuadTree<TMergedCell> tree;
  for (int32_t i = 0; i < 9; ++i) {
    items.push_back(std::make_unique<TMergedCell>(i, 2 * i, i, 2 * i + 1));
    tree.Add(items.back().get());
  }
  const auto* root = tree.Root();
  ASSERT_TRUE(root->TmpNodes);
  EXPECT_EQ((std::array{root->Row1, root->Col1, root->Row2, root->Col2}), (std::array{0, 0, 8, 17}));
  items.push_back(std::make_unique<TMergedCell>(20, 20, 21, 21));
  tree.Add(items.back().get());
  root = tree.Root();
  EXPECT_FALSE(root->TmpNodes);
  EXPECT_EQ((std::array{root->Row1, root->Col1, root->Row2, root->Col2}), (std::array{0, 0, 31, 31}));
}

// The index must find exactly what a scan of the list finds, whatever the
// shape of the tree the additions build.
TEST(QuadTreeTest, SearchAgreesWithScan) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int32_t> pos(0, 3000), size(0, 40);
  std::vector<std::unique_ptr<TMergedCell>> items;
  TQuadTree<TMergedCell> tree;
  for (int i = 0; i < 2000; ++i) {
    const int32_t r = pos(random), c = pos(random) / 10;
    items.push_back(std::make_unique<TMergedCell>(r, c, r + size(random), c + size(random) / 4));
    tree.Add(items.back().get());
  }
  for (int q = 0; q < 300; ++q) {
    const int32_t r = pos(random), c = pos(random) / 10, r2 = r + size(random) * 3, c2 = c + size(random);
    for (bool containedOnly : {false, true}) {
      std::vector<TMergedCell*> found, expected;
      tree.Loop(r, c, r2, c2, containedOnly, [&](TMergedCell* m) { found.push_back(m); });
      for (const auto& m : items)
        if (m->IntersectsOrContainedIn(r, c, r2, c2, containedOnly)) expected.push_back(m.get());
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(found, expected);
    }
  }
}

TEST(MergedCellsTest, MergeAndUnmerge) {
  TMergedCellList list;
  // B2:C3 absorbs B3:D4 and, through it, D4:E5.
  Merge(list, {{2, 1, 3, 3}, {3, 3, 4, 4}, {10, 10, 11, 11}});
  list.MergeCells(1, 1, 2, 2, true);
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{10, 10, 11, 11}, {1, 1, 4, 4}}));
  EXPECT_EQ(list.CellMergedBounds(4, 4), TXlsCellRange::Create(1, 1, 4, 4));
  EXPECT_EQ(list.CellMergedBounds(7, 7), TXlsCellRange::Create(7, 7, 7, 7));

  list.MergeCells(10, 10, 12, 12, false);  // overlaps, kept beside the other
  EXPECT_EQ(list.CellMergedListCount(), 3);
  list.UnmergeCells(10, 10, 12, 11);  // no exact match
  EXPECT_EQ(list.CellMergedListCount(), 3);
  list.UnmergeCells(10, 10, 12, 12);
  EXPECT_EQ(list.CellMergedListCount(), 2);

  TMergedCellList partly;
  Merge(partly, {{1, 1, 3, 3}});
  partly.UnmergeAllInRange(0, 0, 2, 2, true);
  EXPECT_EQ(partly.CellMergedListCount(), 1);
  partly.UnmergeAllInRange(0, 0, 2, 2, false);
  EXPECT_TRUE(partly.IsEmpty());
}

TEST(MergedCellsTest, XlsxRangesAndUsedRange) {
  TMergedCellList list;
  list.AddFromXlsxFile(TXlsCellRange::Create(0, 0, 0, 0));
  list.AddFromXlsxFile(TXlsCellRange::Create(3, 0, 2, 1));
  list.AddFromXlsxFile(TXlsCellRange::Create(0, 0, 1, TZozConsts::Max_Columns() + 1));
  list.AddFromXlsxFile(TXlsCellRange::Create(4, 2, 5, 6));
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{4, 2, 5, 6}}));
  TXlsCellRange used = TXlsCellRange::Create(7, -1, 7, 0);
  list.CalcUsedMerged(used);
  EXPECT_EQ(used, TXlsCellRange::Create(4, 2, 7, 7));
}

TEST(MergedCellsTest, RecordsOf513RangesReadBack) {
  TMergedCellList list;
  for (int32_t i = 0; i < 1027; ++i) list.AddFromFile(std::make_unique<TMergedCell>(2 * i, 0, 2 * i + 1, 1));
  EXPECT_EQ(list.TotalSize(TXlsCellRange::Null()), 3 * 6 + 1027 * 8);
  const auto records = Saved(list, TXlsCellRange::Null());
  ASSERT_EQ(records.size(), 3u);
  std::vector<TXlsCellRange> back;
  for (const auto& [id, data] : records) {
    EXPECT_EQ(id, 0x00E5);
    TCellMergingRecord::LoadFromStream(TxBaseRecord(id, data), back);
  }
  ASSERT_EQ(back.size(), 1027u);
  EXPECT_EQ(back[1026], TXlsCellRange::Create(2052, 0, 2053, 1));
  EXPECT_EQ(records[0].second.size(), 2u + 513 * 8);
  EXPECT_EQ(records[2].second.size(), 2u + 8);

  // The ranges inside a block: 514 of them make two records.
  const auto inside = Saved(list, TXlsCellRange::Create(0, 0, 2 * 514 - 1, 5));
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0].second[0] | (inside[0].second[1] << 8), 513);
  EXPECT_EQ(inside[1].second[0] | (inside[1].second[1] << 8), 1);
  EXPECT_TRUE(Saved(list, TXlsCellRange::Create(0, 3, 10, 5)).empty());
  EXPECT_EQ(list.TotalSize(TXlsCellRange::Create(0, 3, 10, 5)), 0);
  TMergedCellList empty;
  EXPECT_TRUE(Saved(empty, TXlsCellRange::Null()).empty());
}

TEST(MergedCellsTest, RangeBeyondTheFormatIsRefusedBeforeAnyByte) {
  TMergedCellList list;
  list.MergeCells(0, 0, 1, 1, false);
  list.MergeCells(70000, 0, 70001, 0, false);
  TMemoryDataStream stream;
  TSaveData saveData;
  EXPECT_EQ(XlsErrorOf([&] { list.SaveToStream(stream, saveData, TXlsCellRange::Null()); }), TXlsErr::ErrTooManyRows);
  EXPECT_EQ(XlsErrorOf([&] { list.SaveToStream(stream, saveData, TXlsCellRange::Create(0, 0, 80000, 5)); }),
            TXlsErr::ErrTooManyRows);
  EXPECT_TRUE(stream.Bytes.empty());
}

TEST(MergedCellsTest, InsertDeleteAndMoveThroughTheList) {
  const int32_t lastRow = TZozConsts::Max_Rows(), lastCol = TZozConsts::Max_Columns();
  TMergedCellList list;
  Merge(list, {{0, 1, 1, 4}, {2, 3, 2, 4}, {4, 0, 5, 2}});
  // One column inserted before D.
  list.InsertAndCopyRange(TXlsCellRange::Create(0, 3, lastRow, 3), 0, 3, 0, 1, TRangeCopyMode::None,
                          TZozInsertMode::ShiftColRight, SameSheet());
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 1, 1, 5}, {2, 4, 2, 5}, {4, 0, 5, 2}}));
  EXPECT_EQ(list.CellMergedBounds(1, 5), TXlsCellRange::Create(0, 1, 1, 5));

  // Deleting columns D:E: the first range keeps B:C and the column after them.
  list.DeleteRange(TXlsCellRange::Create(0, 3, lastRow, 4), 0, 1, SameSheet());
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 1, 1, 3}, {4, 0, 5, 2}}));
  // Deleting row 2 under A5:C6 cut to one row; then row 1 of B1:D2.
  list.DeleteRange(TXlsCellRange::Create(5, 0, 5, lastCol), 1, 0, SameSheet());
  list.DeleteRange(TXlsCellRange::Create(1, 0, 1, lastCol), 1, 0, SameSheet());
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 1, 0, 3}, {3, 0, 3, 2}}));

  TMergedCellList single;
  Merge(single, {{0, 0, 1, 0}});
  single.DeleteRange(TXlsCellRange::Create(1, 0, 1, lastCol), 1, 0, SameSheet());
  EXPECT_TRUE(single.IsEmpty());

  // Moving A1:B1 onto C1:D1 while A1:D1 is merged leaves one merged C1:D1.
  TMergedCellList moved;
  Merge(moved, {{0, 0, 0, 3}});
  moved.MoveRange(TXlsCellRange::Create(0, 0, 0, 1), 0, 2, SameSheet());
  EXPECT_EQ(Rects(moved), (std::vector<Rect>{{0, 2, 0, 3}}));
  EXPECT_EQ(moved.CellMergedBounds(0, 3), TXlsCellRange::Create(0, 2, 0, 3));
}

// Whole columns inserted as a copy of others (A:D copied before K): a
// merged range the insertion widens across the copies (J2:K2, then J2:O2)
// is unmerged where a copied one (B2:B3, copied to L2:L3) overlaps it, and
// named in the answer; one that no copy overlaps (J6:K6) stays widened.
TEST(MergedCellsTest, CopiesInsertedOverAWidenedRangeUnmergeIt) {
  const int32_t lastRow = TZozConsts::Max_Rows();
  TMergedCellList list;
  Merge(list, {{1, 1, 2, 1}, {1, 9, 1, 10}, {5, 9, 5, 10}});
  const std::vector<TXlsCellRange> unmerged = list.InsertAndCopyRange(
      TXlsCellRange::Create(0, 0, lastRow, 3), 0, 10, 0, 1, TRangeCopyMode::OnlyFormulas, TZozInsertMode::ShiftColRight,
      SameSheet());
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{1, 1, 2, 1}, {5, 9, 5, 14}, {1, 11, 2, 11}}));
  ASSERT_EQ(unmerged.size(), 1u);
  EXPECT_EQ(unmerged[0], TXlsCellRange::Create(1, 9, 1, 14));
  for (int32_t i = 0; i < list.CellMergedListCount(); ++i)
    for (int32_t k = i + 1; k < list.CellMergedListCount(); ++k) {
      const TXlsCellRange a = list.CellMergedList(i), b = list.CellMergedList(k);
      EXPECT_TRUE(a.Bottom < b.Top || b.Bottom < a.Top || a.Right < b.Left || b.Right < a.Left);
    }
  // Without copies the insertion widens both.
  TMergedCellList plain;
  Merge(plain, {{1, 9, 1, 10}});
  EXPECT_TRUE(plain.InsertAndCopyRange(TXlsCellRange::Create(0, 0, lastRow, 3), 0, 10, 0, 1, TRangeCopyMode::None,
                                       TZozInsertMode::ShiftColRight, SameSheet())
                  .empty());
  EXPECT_EQ(Rects(plain), (std::vector<Rect>{{1, 9, 1, 14}}));
}

TEST(MergedCellsTest, CopyingMergedRanges) {
  TMergedCellList list;
  Merge(list, {{0, 0, 1, 1}, {0, 3, 1, 5}});
  // Rows 2..3 inserted as a copy of rows 0..1: only ranges wholly inside the source are copied.
  list.InsertAndCopyRange(TXlsCellRange::Create(0, 0, 1, 2), 2, 0, 1, 0, TRangeCopyMode::All,
                          TZozInsertMode::ShiftRangeDown, SameSheet());
  EXPECT_EQ(Rects(list), (std::vector<Rect>{{0, 0, 1, 1}, {0, 3, 1, 5}, {2, 0, 3, 1}}));

  TMergedCellList other;
  Merge(other, {{9, 9, 9, 10}});
  other.MergeRange(list, TXlsCellRange::Create(0, 0, 1, 4), 10, 0);  // D1:F2 is clipped to D1:E2
  EXPECT_EQ(Rects(other), (std::vector<Rect>{{9, 9, 9, 10}, {10, 0, 11, 1}, {10, 3, 11, 4}}));
  other.CopyFrom(list, nullptr);
  EXPECT_EQ(other.CellMergedListCount(), 6);
  EXPECT_EQ(XlsErrorOf([&] { other.CopyFrom(other, nullptr); }), TXlsErr::ErrInternal);
}

} }  // namespace
}  // namespace dedodiv
