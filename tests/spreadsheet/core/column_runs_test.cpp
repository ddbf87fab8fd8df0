#include "spreadsheet/core/column_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A run whose only property is one letter.
class ColRun : public TRleItem {
 public:
  ColRun(int32_t first, int32_t last, char v) : TRleItem(first, last), value(v) {}
  bool IsEqual(const TRleItem& other) const override {
    return static_cast<const ColRun&>(other).value == value;
  }
  std::unique_ptr<TRleItem> Clone() const override { return std::make_unique<ColRun>(*this); }
  char value;
};

std::unique_ptr<TRleItem> R(int32_t first, int32_t last, char v) { return std::make_unique<ColRun>(first, last, v); }

// "first-last:value" of every run, separated by blanks.
std::string Dump(const TRleList& list) {
  std::string s;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const auto* run = static_cast<const ColRun*>(list.AtPos(i));
    if (!s.empty()) s += ' ';
    s += std::to_string(run->FirstCol) + "-" + std::to_string(run->LastCol) + ":" + run->value;
  }
  return s;
}

// Sorted, not overlapping, and no two touching runs equal.
void ExpectInvariants(const TRleList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TRleItem* a = list.AtPos(i);
    EXPECT_LE(a->FirstCol, a->LastCol) << Dump(list);
    if (i + 1 < list.Count()) {
      const TRleItem* b = list.AtPos(i + 1);
      EXPECT_LT(a->LastCol, b->FirstCol) << Dump(list);
      EXPECT_FALSE(a->LastCol + 1 == b->FirstCol && a->IsEqual(*b)) << Dump(list);
    }
  }
}

TRleList& Fill(TRleList& list, std::initializer_list<std::tuple<int, int, char>> runs) {
  for (const auto& [f, l, v] : runs) list.Add(R(f, l, v));
  return list;
}

TEST(RleList, AddMergesAndSplitsAtTheEdges) {
  struct Case {
    const char* what;
    std::initializer_list<std::tuple<int, int, char>> start;
    std::tuple<int, int, char> add;
    const char* expected;
  };
  const Case cases[] = {
      {"into empty list", {}, {2, 4, 'a'}, "2-4:a"},
      {"touching equal left", {{0, 3, 'a'}}, {4, 6, 'a'}, "0-6:a"},
      {"touching equal right", {{4, 6, 'a'}}, {0, 3, 'a'}, "0-6:a"},
      {"bridging two equal runs", {{0, 3, 'a'}, {7, 9, 'a'}}, {4, 6, 'a'}, "0-9:a"},
      {"touching, different", {{0, 3, 'a'}}, {4, 6, 'b'}, "0-3:a 4-6:b"},
      {"inside a run splits it", {{0, 9, 'a'}}, {3, 5, 'b'}, "0-2:a 3-5:b 6-9:a"},
      {"at a run's start", {{0, 9, 'a'}}, {0, 2, 'b'}, "0-2:b 3-9:a"},
      {"at a run's end", {{0, 9, 'a'}}, {7, 9, 'b'}, "0-6:a 7-9:b"},
      {"exactly over a run", {{0, 3, 'a'}, {4, 6, 'b'}, {7, 9, 'c'}}, {4, 6, 'd'}, "0-3:a 4-6:d 7-9:c"},
      {"same value inside", {{0, 9, 'a'}}, {3, 5, 'a'}, "0-9:a"},
      {"covers several runs", {{0, 1, 'a'}, {3, 4, 'b'}, {6, 7, 'c'}, {9, 12, 'd'}}, {1, 10, 'e'},
       "0-0:a 1-10:e 11-12:d"},
      {"covers and joins equal right run", {{2, 3, 'b'}, {6, 9, 'e'}}, {1, 6, 'e'}, "1-9:e"},
      {"starts at run start, equal to left", {{0, 3, 'a'}, {4, 9, 'b'}}, {4, 5, 'a'}, "0-5:a 6-9:b"},
      {"clamped to the sheet", {}, {-5, 100, 'a'}, "0-16:a"},
      {"outside the sheet", {{0, 2, 'a'}}, {20, 30, 'b'}, "0-2:a"},
  };
  for (const Case& c : cases) {
    TRleList list(16);
    Fill(list, c.start);
    const auto& [f, l, v] = c.add;
    list.Add(R(f, l, v));
    EXPECT_EQ(Dump(list), c.expected) << c.what;
    ExpectInvariants(list);
  }
}

TEST(RleList, GetItemReportsPositionOfRunOrGap) {
  TRleList list(100);
  Fill(list, {{2, 4, 'a'}, {10, 12, 'b'}});
  int32_t index = 99;
  EXPECT_EQ(list.GetItem(3, index), list.AtPos(0));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.GetItem(10, index), list.AtPos(1));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.GetItem(7, index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.GetItem(1, index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list.GetItem(50, index), nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.GetItem(-1, index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.GetItem(101, index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_THROW(list.AtPos(2), EArgumentOutOfRangeException);
  EXPECT_THROW(list.AtPos(-1), EArgumentOutOfRangeException);
}

TEST(RleList, SetPropChangesTheRangeOnly) {
  TRleList list(30);
  Fill(list, {{0, 5, 'a'}, {8, 9, 'b'}, {15, 20, 'c'}});
  int created = 0;
  const auto setter = [](TRleItem& run) { static_cast<ColRun&>(run).value = 'x'; };
  const auto creator = [&](int32_t f, int32_t l) {
    ++created;
    return R(f, l, 'd');
  };
  list.SetProp(3, 17, setter, creator);
  EXPECT_EQ(Dump(list), "0-2:a 3-17:x 18-20:c");
  EXPECT_EQ(created, 2);  // the gaps 6-7 and 10-14
  ExpectInvariants(list);

  // Applying it again changes nothing.
  list.SetProp(3, 17, setter, creator);
  EXPECT_EQ(Dump(list), "0-2:a 3-17:x 18-20:c");

  // A creator that leaves gaps empty.
  TRleList sparse(30);
  Fill(sparse, {{2, 3, 'a'}, {8, 9, 'b'}});
  sparse.SetProp(0, 29, setter, [](int32_t, int32_t) { return std::unique_ptr<TRleItem>(); });
  EXPECT_EQ(Dump(sparse), "2-3:x 8-9:x");
}

TEST(RleList, SetNullCutsRunsAroundTheRange) {
  TRleList list(30);
  Fill(list, {{0, 9, 'a'}, {12, 13, 'b'}, {15, 25, 'c'}});
  list.SetNull(5, 17);
  EXPECT_EQ(Dump(list), "0-4:a 18-25:c");
  list.SetNull(20, 20);
  EXPECT_EQ(Dump(list), "0-4:a 18-19:c 21-25:c");
  list.SetNull(-3, 0);
  EXPECT_EQ(Dump(list), "1-4:a 18-19:c 21-25:c");
}

TEST(RleList, DeleteRangeShiftsAndMergesNeighbours) {
  TRleList list(16384);
  Fill(list, {{0, 4, 'a'}, {5, 6, 'b'}, {7, 9, 'a'}, {20, 16383, 'c'}});
  list.DeleteRange(5, 2);
  EXPECT_EQ(Dump(list), "0-7:a 18-16383:c");  // a run reaching the last column still reaches it
  ExpectInvariants(list);

  TRleList cut(100);
  Fill(cut, {{0, 9, 'a'}, {20, 29, 'b'}});
  cut.DeleteRange(5, 20);  // 5..24 go
  EXPECT_EQ(Dump(cut), "0-4:a 5-9:b");
}

TEST(RleList, InsertRangeSplitsAndMoves) {
  TRleList list(100);
  Fill(list, {{0, 9, 'a'}, {20, 29, 'b'}});
  list.InsertRange(5, 3);
  EXPECT_EQ(Dump(list), "0-4:a 8-12:a 23-32:b");  // the halves are not merged again
  list.InsertRange(23, 2);
  EXPECT_EQ(Dump(list), "0-4:a 8-12:a 25-34:b");
  list.InsertRange(50, 2);
  EXPECT_EQ(Dump(list), "0-4:a 8-12:a 25-34:b");
}

TEST(RleList, MoveCopyAndCopyFrom) {
  TRleList list(30);
  Fill(list, {{0, 2, 'a'}, {5, 5, 'b'}});
  list.CopyCol(5, 3);
  EXPECT_EQ(Dump(list), "0-2:a 3-3:b 5-5:b");
  list.MoveCol(1, 4);
  EXPECT_EQ(Dump(list), "0-0:a 2-2:a 3-3:b 4-4:a 5-5:b");
  list.MoveCol(10, 0);  // no run at the source: the destination is cleared
  EXPECT_EQ(Dump(list), "2-2:a 3-3:b 4-4:a 5-5:b");
  list.MoveCol(3, 3);  // onto itself: nothing lost
  EXPECT_EQ(Dump(list), "2-2:a 3-3:b 4-4:a 5-5:b");
  list.CopyCol(2, 31);  // outside the sheet
  EXPECT_EQ(list.Count(), 4);

  TRleList copy(30);
  copy.CopyFrom(list);
  EXPECT_EQ(Dump(copy), Dump(list));
  EXPECT_NE(copy.AtPos(0), list.AtPos(0));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(copy.Count(), 4);
}

} }  // namespace
}  // namespace dedodiv
