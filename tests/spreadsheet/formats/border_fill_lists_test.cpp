#include "spreadsheet/formats/border_fill_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TZozBorders Border(int style) {
  TZozBorders b = TZozBorders::Create();
  b.Left.FStyle = b.Right.FStyle = TZozBorderStyle(style);
  return b;
}

TZozFillPattern Fill(int color, TZozPatternStyle pattern = TZozPatternStyle::Solid) {
  TZozFillPattern f = TZozFillPattern::Create();
  f.Pattern = pattern;
  f.FgColor = TExcelColor::FromArgb(color);
  return f;
}

TEST(BorderList, ForcedListKeepsTheEmptyBorderFirst) {
  TBorderList list;
  list.AddForced(Border(1));
  list.AddForced(Border(2));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0), TZozBorders::Create());
  EXPECT_EQ(list.Item(1), Border(2));
}

TZozBorders NoneWithColor() {
  TZozBorders b = TZozBorders::Create();
  b.SetAllBorders(TZozBorderStyle::None, TExcelColor::FromArgb(0xFF0000));
  return b;
}

// A file's border table read in order, then its first border kept: where the
// XFs that name border 0 must go, and what the list holds afterwards.
struct FirstBorderCase {
  const char* name;
  std::vector<TZozBorders> file;
  int32_t keptAt;
  std::vector<TZozBorders> list;
};

TEST(BorderList, FileFirstBorderIsKeptUnderItsOwnEntry) {
  const TZozBorders empty = TZozBorders::Create();
  const FirstBorderCase cases[] = {
      {"non-empty first, appended", {Border(1), Border(5)}, 2, {empty, Border(5), Border(1)}},
      {"only border, appended", {Border(1)}, 1, {empty, Border(1)}},
      {"same as a later border, found", {Border(1), Border(5), Border(1)}, 2, {empty, Border(5), Border(1)}},
      {"empty first, nothing to keep", {empty, Border(5)}, 0, {empty, Border(5)}},
      {"no lines, only a colour", {NoneWithColor(), Border(5)}, 0, {empty, Border(5)}},
      {"no border element at all", {}, 0, {}},
  };
  for (const FirstBorderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBorderList list;
    for (size_t i = 0; i < c.file.size(); ++i) EXPECT_EQ(list.AddForced(c.file[i]), int32_t(i));
    EXPECT_EQ(list.KeepFirstForcedBorder(), c.keptAt);
    ASSERT_EQ(list.Count(), int32_t(c.list.size()));
    for (size_t i = 0; i < c.list.size(); ++i) EXPECT_EQ(list.Item(int32_t(i)), c.list[i]) << "entry " << i;
    // Used up: a second call has nothing left to move, and adds nothing.
    EXPECT_EQ(list.KeepFirstForcedBorder(), 0);
    EXPECT_EQ(list.Count(), int32_t(c.list.size()));
  }
}

TEST(BorderList, KeptFirstBorderIsSharedByLaterXFs) {
  TBorderList list;
  list.AddForced(Border(1));
  list.AddForced(Border(5));
  int32_t kept = list.KeepFirstForcedBorder();
  ASSERT_EQ(kept, 2);
  EXPECT_EQ(list.Add(Border(1)), kept);
  EXPECT_EQ(list.RefCount(kept), 2u);
  // Entry 0 stays the empty border, and is what an empty border finds.
  EXPECT_EQ(list.Add(TZozBorders::Create()), 0);
  EXPECT_EQ(list.MakeUnique(0), 0);
}

TEST(BorderList, SharedEntriesAreCountedAndSplitOnReplace) {
  TBorderList list;
  list.AddForced(TZozBorders::Create());
  int32_t a = list.Add(Border(1));
  EXPECT_EQ(list.Add(Border(1)), a);
  EXPECT_EQ(list.RefCount(a), 2u);
  int32_t b = list.AddOrReplaceBorder(a, Border(3));
  EXPECT_NE(b, a);
  EXPECT_EQ(list.RefCount(a), 1u);
  // Now used once: changed in place, and findable under its new value.
  EXPECT_EQ(list.AddOrReplaceBorder(a, Border(4)), a);
  EXPECT_EQ(list.Add(Border(4)), a);
  EXPECT_NE(list.Add(Border(1)), a);
  EXPECT_THROW(list.AddOrReplaceBorder(99, Border(1)), ERangeError);
  EXPECT_THROW(list.Item(-1), ERangeError);
}

TEST(PatternList, ForcedListKeepsNoneAndGray16First) {
  TPatternList list;
  list.AddForced(Fill(1));
  list.AddForced(Fill(2));
  list.AddForced(Fill(3));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(0).Pattern, TZozPatternStyle::None);
  EXPECT_EQ(list.Item(1).Pattern, TZozPatternStyle::Gray16);
  EXPECT_EQ(list.Item(2), Fill(3));
  TPatternList empty;
  empty.EnsureRequiredFills();
  EXPECT_EQ(empty.Count(), 2);
  EXPECT_EQ(empty.Item(1).Pattern, TZozPatternStyle::Gray16);
}

TEST(PatternList, FixedFillsNeverChangeInPlace) {
  TPatternList list;
  list.EnsureRequiredFills();
  int32_t r = list.AddOrReplacePattern(1, Fill(5));
  EXPECT_EQ(r, 2);
  EXPECT_EQ(list.Item(1).Pattern, TZozPatternStyle::Gray16);
  EXPECT_EQ(list.MakeUnique(1), 1);
  EXPECT_EQ(list.MakeUnique(0), 0);
}

TEST(PatternList, LatestForcedEntryRepresentsItsValue) {
  TPatternList list;
  list.EnsureRequiredFills();
  list.AddForced(Fill(8));
  list.AddForced(Fill(9));
  list.AddForced(Fill(7));  // 4
  list.AddForced(Fill(8));  // 5
  list.AddForced(Fill(9));
  list.AddForced(Fill(7));  // 7
  EXPECT_EQ(list.Add(Fill(7)), 7);
  EXPECT_EQ(list.MakeUnique(4), 7);
  EXPECT_EQ(list.MakeUnique(7), 7);
}

TEST(PatternList, GradientWithoutGradientIsRefused) {
  TPatternList list;
  list.EnsureRequiredFills();
  EXPECT_THROW(list.Add(Fill(0, TZozPatternStyle::Gradient)), EDedoDivZizAduzuviException);
  EXPECT_EQ(list.Count(), 2);
  TZozFillPattern ok = Fill(0, TZozPatternStyle::Gradient);
  ok.Set_Gradient(TExcelLinearGradient_Create());
  EXPECT_EQ(list.Add(ok), 2);
}

} }  // namespace
}  // namespace dedodiv
