// The per-sheet conditional-format store as a container and the quad tree
// it indexes its ranges with: formats follow inserted, deleted and moved
// lines, formats left without cells go, copies of statistical formats get a
// format of their own, priorities are repaired in a stable order, and the
// 2010 rules of an xlsx sheet join their base rules by id.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using K = TConditionalFormatKind;

struct TBox {
  int32_t R1, C1, R2, C2;
};

// ---- quad tree ----

std::vector<std::unique_ptr<TExcelRange>> Items(const std::vector<TBox>& boxes) {
  std::vector<std::unique_ptr<TExcelRange>> items;
  for (const TBox& b : boxes) items.push_back(std::make_unique<TExcelRange>(b.R1, b.C1, b.R2, b.C2));
  return items;
}

TEST(CondFmtQuadTree, NineItemsAreOneLeafAndTheTenthSplitsIt) {
  std::vector<TBox> boxes;
  for (int32_t i = 0; i < 9; ++i) boxes.push_back({i, i, i, i});
  auto items = Items(boxes);
  TQuadTree<TExcelRange> tree;
  for (auto& i : items) tree.Add(i.get());
  TQuadTreeBox big;
  auto found = tree.Find(4, 4, big);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 9u) << "a leaf gives everything it holds";
  EXPECT_EQ(big, (TQuadTreeBox{0, 0, 8, 8}));

  // Ten single cells over rows and columns 0 to 15.
  auto ten = Items({{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {15, 15, 15, 15}, {9, 9, 9, 9},
                    {10, 2, 10, 2}, {2, 10, 2, 10}, {12, 12, 12, 12}, {14, 0, 14, 0}});
  TQuadTree<TExcelRange> split;
  for (auto& i : ten) split.Add(i.get());
  found = split.Find(1, 1, big);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 4u) << "only the north-west quadrant's items";
  EXPECT_TRUE(big.Contains(1, 1));
  EXPECT_LE(big.R2 - big.R1, 7);
  EXPECT_LE(big.C2 - big.C1, 7);
}

TEST(CondFmtQuadTree, CrossingAndFarItemsAreFoundAndOutsideQueriesFindNothing) {
  std::vector<TBox> boxes;
  for (int32_t i = 0; i < 10; ++i) boxes.push_back({i, 15 - i, i, 15 - i});
  boxes.push_back({0, 7, 1048575, 7});  // a whole column across the middle
  auto items = Items(boxes);
  TQuadTree<TExcelRange> tree;
  for (auto& i : items) tree.Add(i.get());
  auto far = std::make_unique<TExcelRange>(1000, 3, 1000, 3);
  tree.Add(far.get());
  TQuadTreeBox big;
  for (auto [row, col] : {std::pair{0, 15}, std::pair{9, 6}, std::pair{500, 7}, std::pair{1000, 3}}) {
    auto found = tree.Find(row, col, big);
    ASSERT_TRUE(found) << row << "," << col;
    EXPECT_TRUE(big.Contains(row, col));
    bool column = false, holder = false;
    for (TExcelRange* r : *found) {
      column |= r == items.back().get();
      holder |= r->Contains(row, col);
    }
    EXPECT_TRUE(column) << "the whole column is on every path";
    if (row != 500) {
      EXPECT_TRUE(holder);
    }
    // Every cell of the rectangle gets the same candidates.
    TQuadTreeBox again;
    auto corner = tree.Find(big.R2, big.C2, again);
    ASSERT_TRUE(corner);
    EXPECT_EQ(*corner, *found);
  }
  TQuadTree<TExcelRange> empty;
  EXPECT_FALSE(empty.Find(0, 0, big));
  TQuadTree<TExcelRange> small;
  small.Add(items[0].get());
  EXPECT_FALSE(small.Find(5, 5, big)) << "outside the root";
}

// Find agrees with a scan of the items, whatever shape the tree takes.
TEST(CondFmtQuadTree, FindReturnsEveryItemHoldingTheCell) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> pos(0, 2000), size(0, 60);
  std::vector<TBox> boxes;
  for (int i = 0; i < 1500; ++i) {
    const int32_t r = pos(random), c = pos(random) / 8;
    boxes.push_back({r, c, r + size(random), c + size(random) / 5});
  }
  auto items = Items(boxes);
  TQuadTree<TExcelRange> tree;
  for (auto& i : items) tree.AddOwned(std::make_unique<TExcelRange>(*i));
  for (int q = 0; q < 500; ++q) {
    const int32_t r = pos(random), c = pos(random) / 8;
    TQuadTreeBox big;
    auto found = tree.Find(r, c, big);
    size_t holders = 0, expected = 0;
    if (found)
      for (TExcelRange* x : *found) holders += x->Contains(r, c);
    for (auto& i : items) expected += i->Contains(r, c);
    ASSERT_EQ(holders, expected) << r << "," << c;
  }
}

// ---- the store ----

std::unique_ptr<TConditionalFormatRuleDXF> Rule(K kind, int32_t priority, const UString& id = UString()) {
  return std::make_unique<TConditionalFormatRuleDXF>(kind, id, -1, priority, false);
}

std::unique_ptr<TConditionalFormatDXF> Format(const UString& sqref, K kind = K::DuplicateValues, int32_t priority = 1) {
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
  rules.push_back(Rule(kind, priority));
  return std::make_unique<TConditionalFormatDXF>(
      false, std::move(rules),
      TConditionalFormatDXF::RangeListOf(TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, sqref), false));
}

UString Sqref(const TConditionalFormatDXF& f) { return TOpenXmlWriter::GetSeriesOfRanges(f.XlsRanges(false), false); }

std::string Narrow(const UString& s) { return std::string(s.begin(), s.end()); }

TXlsCellRange Columns(int32_t first, int32_t last) { return TXlsCellRange::Create(0, first, 1048575, last); }

TEST(CondFmtStore, FormatsFollowInsertedAndDeletedLines) {
  const TXlsCellRange row2 = TXlsCellRange::Create(1, 0, 1, 16383);
  struct {
    const char16_t* Sqref;
    TXlsCellRange Block;
    int32_t Rows, Cols;
    const char16_t* After;  // empty: the format goes
  } cases[] = {
      {u"D2:D6", Columns(3, 3), 0, 1, u"E2:E6"},              // a column before the format
      {u"A2:E6", Columns(3, 3), 0, 1, u"A2:F6"},              // inside it: it grows
      {u"B2:B5 D2:D5", Columns(2, 2), 0, 1, u"B2:B5 E2:E5"},  // between two ranges
      {u"D2:D6", Columns(3, 4), 0, 1, u"F2:F6"},              // two columns at once
      {u"C2:E6", Columns(3, 3), 0, -1, u"C2:D6"},             // a column deleted inside it
      {u"C2:C6", Columns(2, 2), 0, -1, u""},                  // its only column deleted
      {u"A3:B4", row2, 1, 0, u"A4:B5"},                       // a row above it
      {u"A1:A1048576", row2, 1, 0, u"A1:A1048576"},           // whole columns stay whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Sqref));
    TConditionalFormatDXFList list;
    list.Add(Format(c.Sqref));
    if (c.Rows < 0 || c.Cols < 0)
      list.DeleteRange(c.Block, -c.Rows, -c.Cols, nullptr);
    else
      list.InsertAndCopyRange(c.Block, c.Block.Top, c.Block.Left, c.Rows, c.Cols, TRangeCopyMode::None,
                              c.Rows ? TZozInsertMode::ShiftRangeDown : TZozInsertMode::ShiftRangeRight, nullptr);
    if (UString(c.After).empty()) {
      EXPECT_EQ(list.Count(), 0);
      continue;
    }
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(Narrow(Sqref(list.Item(0))), Narrow(c.After));
  }
}

TEST(CondFmtStore, AColumnOverPartOfAFormatSplitsIt) {
  TConditionalFormatDXFList list;
  list.Add(Format(u"B2:D6"));
  // One column inserted at C for rows 3 and 4 only.
  list.InsertAndCopyRange(TXlsCellRange::Create(2, 2, 3, 2), 2, 2, 0, 1, TRangeCopyMode::None,
                          TZozInsertMode::ShiftRangeRight, nullptr);
  ASSERT_EQ(list.Count(), 1);
  const std::vector<TXlsCellRange> ranges = list.Item(0).XlsRanges(false);
  int32_t cells = 0;
  for (const auto& r : ranges) cells += r.RowCount() * r.ColCount();
  EXPECT_EQ(cells, 3 * 5 + 2) << Narrow(Sqref(list.Item(0)));
  EXPECT_EQ(list.Item(0).AllRange().C2, 4);
}

TEST(CondFmtStore, AFormatThatAMoveLeavesWithoutCellsGoes) {
  TConditionalFormatDXFList list;
  list.Add(Format(u"B2:B3"));
  list.Add(Format(u"H2:H3"));
  // B1:C4 moved onto G1:H4: the first format moves, the second is covered.
  list.MoveRange(TXlsCellRange::Create(0, 1, 3, 2), 0, 6, nullptr);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(Narrow(Sqref(list.Item(0))), "G2:G3");
}

TEST(CondFmtStore, CopiesOfStatisticalFormatsGetAFormatOfTheirOwn) {
  TConditionalFormatDXFList list;
  list.Add(Format(u"A1:A5", K::TopN, 3));
  list.Add(Format(u"C1:C5", K::ContainsBlanks, 4));
  // A1:C5 copied to E1 without inserting.
  list.InsertAndCopyRange(TXlsCellRange::Create(0, 0, 4, 2), 0, 4, 0, 1, TRangeCopyMode::All,
                          TZozInsertMode::NoneRight, nullptr);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(Narrow(Sqref(list.Item(0))), "E1:E5") << "the copy stands before its source";
  EXPECT_EQ(list.Item(0).Rules()[0]->Kind, K::TopN);
  EXPECT_EQ(Narrow(Sqref(list.Item(1))), "A1:A5");
  EXPECT_EQ(Narrow(Sqref(list.Item(2))), "C1:C5 G1:G5") << "a plain format takes the copied cells";
  EXPECT_TRUE(list.Get_NeedsToFixPriorities());
  // Onto itself nothing new is made.
  list.InsertAndCopyRange(TXlsCellRange::Create(0, 0, 4, 2), 0, 0, 0, 1, TRangeCopyMode::All,
                          TZozInsertMode::NoneRight, nullptr);
  EXPECT_EQ(list.Count(), 3);
}

TEST(CondFmtStore, PrioritiesAreRepairedInAStableOrder) {
  struct {
    std::vector<int32_t> Before, After;
  } cases[] = {{{0, 0, 3, 5}, {1, 2, 3, 5}}, {{2, 2, 2}, {2, 3, 4}}, {{-5, 1}, {1, 2}}, {{1, 5, 5, 9}, {1, 5, 6, 9}},
               {{7, 3, 3}, {7, 3, 4}}};
  for (const auto& c : cases) {
    TConditionalFormatDXFList list;
    std::vector<TConditionalFormatRuleDXF*> rules;
    for (int32_t p : c.Before) {
      list.Add(Format(u"A1", K::UniqueValues, p));
      rules.push_back(list.Item(list.Count() - 1).Rules()[0].get());
    }
    list.FixPriorities();
    std::vector<int32_t> after;
    for (auto* r : rules) after.push_back(r->Priority);
    EXPECT_EQ(after, c.After);
    EXPECT_FALSE(list.Get_NeedsToFixPriorities());
  }
  // Replacing an entry asks for a repair: its rules may repeat a priority.
  TConditionalFormatDXFList list;
  list.Add(Format(u"A1", K::UniqueValues, 1));
  list.Add(Format(u"A2", K::UniqueValues, 2));
  list.FixPriorities();
  list.SetEntry(1, Format(u"A2", K::UniqueValues, 1));
  EXPECT_TRUE(list.Get_NeedsToFixPriorities());
  list.FixPriorities();
  EXPECT_EQ(list.Item(1).Rules()[0]->Priority, 2) << "equal priorities keep the store's order";
}

TEST(CondFmtStore, The2010RulesJoinTheirBaseRulesById) {
  TConditionalFormatDXFList list;
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> base;
  base.push_back(Rule(K::DataBar, 1, u"{AB}"));
  base.back()->DataBarFormat = std::make_unique<TConditionalFormatDefDataBarDXF>();
  base.push_back(Rule(K::DataBar, 2, u"{ab}"));  // the same id in other case: the later one counts
  base.back()->DataBarFormat = std::make_unique<TConditionalFormatDefDataBarDXF>();
  TConditionalFormatRuleDXF* later = base.back().get();
  std::vector<TConditionalFormatRuleDXF*> ids{base[0].get(), base[1].get()};
  list.Add(std::make_unique<TConditionalFormatDXF>(false, std::move(base),
                                                   TConditionalFormatDXF::RangeListOf({TXlsCellRange::Create(0, 0, 4, 0)}, false)));
  list.AddIds(ids);

  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> ext;
  ext.push_back(Rule(K::DataBar, 0, u"{Ab}"));
  ext.back()->DataBarFormat = std::make_unique<TConditionalFormatDefDataBarDXF>();
  ext.back()->DataBarFormat->AxisPosition = TDataBarAxisPosition::Middle;
  ext.push_back(Rule(K::IconSet, 5, u"{CD}"));
  list.Mix(false, TConditionalFormatDXF::RangeListOf({TXlsCellRange::Create(0, 2, 4, 2)}, false), std::move(ext));
  list.ClearIds();
  EXPECT_EQ(later->DataBarFormat->AxisPosition, TDataBarAxisPosition::Middle);
  ASSERT_EQ(list.Count(), 2) << "the unmatched rule makes a format of its own";
  EXPECT_EQ(list.Item(1).Rules()[0]->Kind, K::IconSet);
  EXPECT_EQ(Narrow(Sqref(list.Item(1))), "C1:C5");

  // Every id found: nothing is added.
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> none;
  list.Mix(false, TConditionalFormatDXF::NewRangeList(), std::move(none));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(TConditionalFormatDXFList().Has2010Entries());
  EXPECT_TRUE(list.Has2010Entries()) << "data bars have a 2010 form";
}

TEST(CondFmtStore, CopyFromKeepsWhatIsThereAndRefusesItself) {
  TConditionalFormatDXFList a, b;
  a.Add(Format(u"A1"));
  b.Add(Format(u"B1"));
  b.CopyFrom(a, TSheetInfo::EmptyInstance());
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(Narrow(Sqref(b.Item(1))), "A1");
  EXPECT_THROW(b.CopyFrom(b, TSheetInfo::EmptyInstance()), EDedoDivException);
  EXPECT_THROW(b.RemoveAt(2), EDedoDivException);
  b.RemoveAt(0);
  EXPECT_EQ(Narrow(Sqref(b.Item(0))), "A1");
}

} }  // namespace
}  // namespace dedodiv
