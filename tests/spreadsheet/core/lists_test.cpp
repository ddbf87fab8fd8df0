#include "spreadsheet/core/lists.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/container_test_support.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::Tracked;

void ExpectIndexOutOfBounds(const std::function<void()>& f) {
  testing_support::ExpectRaises<EArgumentOutOfRangeException>(f, u"Index out of bounds");
}

template <class T>
std::vector<T> Items(const TuList<T>& list) {
  return ListHelper::ToArray(list);
}

TEST(TuList, GrowsByTheFixedRule) {
  EXPECT_EQ(GetNextCapacity(0), 4);
  EXPECT_EQ(GetNextCapacity(4), 8);
  EXPECT_EQ(GetNextCapacity(512), 1024);
  EXPECT_EQ(GetNextCapacity(999), 1998);
  EXPECT_EQ(GetNextCapacity(1000), 2000);
  EXPECT_EQ(GetNextCapacity(1024), 2024);
  EXPECT_EQ(GetNextCapacity(2024), 3024);
  EXPECT_THROW(GetNextCapacity(INT32_MAX - 10), EIntOverflow);

  TuList<int32_t> list;
  EXPECT_EQ(list.GetCapacity(), 0);
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < 2100; ++i) {
    EXPECT_EQ(list.Add(i), i);
    if (seen.empty() || seen.back() != list.GetCapacity()) seen.push_back(list.GetCapacity());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 8, 16, 32, 64, 128, 256, 512, 1024, 2024, 3024}));
  EXPECT_EQ(list.Get_Count(), 2100);
  EXPECT_EQ(list.GetItem(2099), 2099);
}

TEST(TuList, CapacityAndItems) {
  TuList<int32_t> list;
  for (int32_t i = 0; i < 10; ++i) list.Add(i);
  list.SetCapacity(2);
  EXPECT_EQ(list.GetCapacity(), 10);  // never below Count
  EXPECT_EQ(list.Get_Count(), 10);
  list.TrimExcess();
  EXPECT_EQ(list.GetCapacity(), 10);

  list.SetItem(3, 33);
  EXPECT_EQ(list.GetItem(3), 33);
  ExpectIndexOutOfBounds([&] { list.GetItem(10); });
  ExpectIndexOutOfBounds([&] { list.GetItem(-1); });
  ExpectIndexOutOfBounds([&] { list.SetItem(10, 0); });

  list.Add(10);
  const std::vector<int32_t> all = list.ToArray();
  EXPECT_EQ(all.size(), 11u);
  EXPECT_EQ(list.GetCapacity(), 11);  // the spare capacity went with ToArray

  list.Clear();
  EXPECT_EQ(list.Get_Count(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(ListHelper, InsertAndDelete) {
  TuList<int32_t> list;
  for (int32_t v : {1, 2, 3}) list.Add(v);
  ListHelper::Insert(list, 3, 4);  // at Count appends
  ListHelper::Insert(list, 0, 0);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  ExpectIndexOutOfBounds([&] { ListHelper::Insert(list, 6, 9); });
  ExpectIndexOutOfBounds([&] { ListHelper::Insert(list, -1, 9); });

  ListHelper::Delete(list, 1);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{0, 2, 3, 4}));
  ExpectIndexOutOfBounds([&] { ListHelper::Delete(list, 4); });

  ListHelper::DeleteRange(list, list.Get_Count(), 0);  // nothing
  ExpectIndexOutOfBounds([&] { ListHelper::DeleteRange(list, 0, list.Get_Count() + 1); });
  ExpectIndexOutOfBounds([&] { ListHelper::DeleteRange(list, -1, 1); });
  ExpectIndexOutOfBounds([&] { ListHelper::DeleteRange(list, 1, -1); });
  EXPECT_EQ(Items(list), (std::vector<int32_t>{0, 2, 3, 4}));
  ListHelper::DeleteRange(list, 1, 2);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{0, 4}));

  const std::vector<int32_t> more = {7, 8, 9};
  ListHelper::InsertRange<int32_t>(list, 1, more);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{0, 7, 8, 9, 4}));
  ExpectIndexOutOfBounds([&] { ListHelper::InsertRange<int32_t>(list, 6, more); });

  ListHelper::Remove(list, 8);
  ListHelper::Remove(list, 42);  // absent: nothing
  EXPECT_EQ(Items(list), (std::vector<int32_t>{0, 7, 9, 4}));
  ListHelper::Reverse(list);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{4, 9, 7, 0}));
}

TEST(ListHelper, InsertRangeGrowsOnceToTheNextCapacity) {
  TuList<int32_t> list;
  for (int32_t i = 0; i < 4; ++i) list.Add(i);
  const std::vector<int32_t> items(10, 5);
  ListHelper::InsertRange<int32_t>(list, 2, items);
  EXPECT_EQ(list.GetCapacity(), 28);  // GetNextCapacity(14)
  EXPECT_EQ(list.Get_Count(), 14);
  EXPECT_EQ(list.GetItem(1), 1);
  EXPECT_EQ(list.GetItem(12), 2);
}

TEST(ListHelper, SortAndBinarySearch) {
  TuList<int32_t> list;
  for (int32_t v : {7, 5, 1, 5, 3}) list.Add(v);
  ListHelper::Sort(list);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 3, 5, 5, 7}));
  EXPECT_EQ(ListHelper::BinarySearch(list, 5), 2);  // leftmost of the equal ones
  EXPECT_EQ(ListHelper::BinarySearch(list, 4), -3);
  EXPECT_EQ(ListHelper::BinarySearch(list, 0), ~0);
  EXPECT_EQ(ListHelper::BinarySearch(list, 9), ~5);
  EXPECT_EQ(ListHelper::BinarySearch(TuList<int32_t>(), 1), -1);
}

struct ByFirst : IComparer<std::pair<int, int>> {
  int32_t Compare(const std::pair<int, int>& a, const std::pair<int, int>& b) const override {
    return a.first - b.first;
  }
};

TEST(ListHelper, StableSortKeepsTheOrderOfEqualElements) {
  TuList<std::pair<int, int>> list;
  // Enough elements that ties fall across merge boundaries.
  for (int i = 0; i < 50; ++i) list.Add({(i * 7) % 5, i});
  const ByFirst cmp;
  ListHelper::StableSort(list, &cmp);
  for (int32_t i = 1; i < list.Get_Count(); ++i) {
    const auto& a = list.GetItem(i - 1);
    const auto& b = list.GetItem(i);
    ASSERT_LE(a.first, b.first);
    if (a.first == b.first) {
      EXPECT_LT(a.second, b.second);
    }
  }
}

TEST(ListHelper, BulkAppendsOfUInt32) {
  UInt32List list;
  ListHelper::AddManyInts(list, 7, 0);
  ListHelper::AddManyInts(list, 7, 3);
  EXPECT_EQ(Items<uint32_t>(list), (std::vector<uint32_t>{7, 7, 7}));
  const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9};
  ListHelper::AddArrayByte(list, bytes, 2);
  EXPECT_EQ(Items<uint32_t>(list), (std::vector<uint32_t>{7, 7, 7, 1, 0xFFFFFFFFu}));
  // Bytes of a file: a count the array cannot hold is refused.
  EXPECT_THROW(ListHelper::AddArrayByte(list, bytes, 3), ERangeError);
  EXPECT_EQ(list.Get_Count(), 5);

  UInt32List exact;
  exact.Set_Capacity(37);
  EXPECT_EQ(exact.Get_Capacity(), 37);
}

TEST(TuObjectList, OwningListFreesWhatLeavesIt) {
  std::vector<int> freed;
  {
    TuObjectList list(0, true);
    for (int i = 0; i < 6; ++i) list.Add(new Tracked(&freed, i));
    list.Delete(0);
    EXPECT_EQ(freed, (std::vector<int>{0}));

    auto* kept = static_cast<Tracked*>(list.GetItem(0));
    list.DeleteAndNotFree(0);
    EXPECT_EQ(freed, (std::vector<int>{0}));

    auto* replaced = list.GetItem(0);
    list.SetButDontDestroy(0, kept);
    EXPECT_EQ(freed.size(), 1u);
    list.SetItem(0, replaced);  // replaces kept, which the list owned again
    EXPECT_EQ(freed, (std::vector<int>{0, 1}));
    list.SetItem(0, replaced);  // the same object again is not freed
    EXPECT_EQ(freed, (std::vector<int>{0, 1}));

    EXPECT_EQ(list.IndexOfPointer(replaced), 0);
    list.RemovePointer(replaced);
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.Get_Count(), 3);

    ExpectIndexOutOfBounds([&] { list.RemoveRange(2, 2); });
    list.RemoveRange(0, 2);
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4}));
    list.Insert(0, nullptr);  // null items are allowed
    EXPECT_EQ(list.Get_Count(), 2);
  }
  EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// The list algorithms and the base class reach an owning list too: every
// removal path frees, and a smaller count frees what it cuts off.
TEST(TuObjectList, OwningListFreesOnEveryRemovalPath) {
  std::vector<int> freed;
  {
    TuObjectList list(0, true);
    std::vector<Tracked*> items;
    for (int i = 0; i < 8; ++i) {
      items.push_back(new Tracked(&freed, i));
      list.Add(items.back());
    }
    TuList<TDedoDivObject*>& base = list;
    ListHelper::Delete(base, 0);
    EXPECT_EQ(freed, (std::vector<int>{0}));
    ListHelper::DeleteRange(base, 0, 2);
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2}));
    TDedoDivObject* three = items[3];
    ListHelper::Remove(base, three);
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3}));
    base.SetItem(0, nullptr);
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(list.Get_Count(), 4);

    list.SetCount(2);
    EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
    list.SetCount(4);  // grows with null items, not with the freed ones
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(1), items[5]);
  }
  EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 5}));
}

TEST(TuObjectList, NonOwningListFreesNothing) {
  std::vector<int> freed;
  Tracked a(&freed, 1), b(&freed, 2);
  {
    TuObjectList list(4, false);
    list.Add(&a);
    list.Add(&b);
    list.Delete(0);
    list.SetItem(0, &a);
    list.Clear();
    list.Add(&b);
  }
  EXPECT_TRUE(freed.empty());
}

class Num : public TDedoDivObject {
 public:
  explicit Num(int v) : V(v) {}
  int V;
};

struct NumOrder : IComparer<Num*> {
  int32_t Compare(Num* const& a, Num* const& b) const override { return a->V - b->V; }
};

class NumList : public TFVList<Num> {
 public:
  NumList() { FComparer = std::make_shared<NumOrder>(); }
};

TEST(TuVList, TypedItemsSortSearchAndEnumerate) {
  NumList list;
  EXPECT_EQ(list.GetCapacity(), 4);
  for (int v : {5, 1, 4}) list.Add(new Num(v));
  list.Sort();
  std::vector<int> order;
  for (Num* n : list) order.push_back(n->V);
  EXPECT_EQ(order, (std::vector<int>{1, 4, 5}));
  Num probe(4), missing(3);
  EXPECT_EQ(list.BinarySearch(&probe), 1);
  EXPECT_EQ(list.BinarySearch(&missing), ~1);
  list.SetItemTyped(0, new Num(0));
  EXPECT_EQ(list.GetItemTyped(0)->V, 0);
  ExpectIndexOutOfBounds([&] { list.GetItemTyped(3); });
  EXPECT_EQ(list.ToArray().size(), 3u);

  list.StableSort(NumOrder());
  EXPECT_EQ(list.GetCapacity(), 3);  // trimmed first
}

TEST(TuStack, PushPopPeek) {
  TuStack<std::u16string> stack;
  ExpectIndexOutOfBounds([&] { stack.Pop(); });
  ExpectIndexOutOfBounds([&] { stack.Peek(); });
  for (int i = 0; i < 5; ++i) stack.Push(std::u16string(1, static_cast<char16_t>(u'a' + i)));
  EXPECT_EQ(stack.Get_Count(), 5);
  EXPECT_EQ(stack.Peek(), u"e");
  EXPECT_EQ(stack.Pop(), u"e");
  EXPECT_EQ(stack.Pop(), u"d");
  EXPECT_EQ(stack.Get_Count(), 3);
  stack.Clear();
  EXPECT_EQ(stack.Get_Count(), 0);
}

TEST(TuSortedList, KeepsKeysInOrder) {
  TuSortedList<int32_t, std::u16string> list;
  EXPECT_EQ(list.IndexOfKey(1), -1);
  list.Add(5, u"five");
  list.Add(1, u"one");
  list.Add(3, u"three");
  EXPECT_EQ(list.Get_Count(), 3);
  EXPECT_EQ(list.Keys(0), 1);
  EXPECT_EQ(list.Values(2), u"five");
  EXPECT_EQ(list.IndexOfKey(3), 1);
  EXPECT_EQ(list.IndexOfKey(4), ~2);
  ExpectIndexOutOfBounds([&] { list.Add(3, u"again"); });

  std::u16string v;
  EXPECT_TRUE(list.TryGetValue(3, v));
  EXPECT_EQ(v, u"three");
  EXPECT_FALSE(list.TryGetValue(2, v));
  EXPECT_EQ(v, u"");
  EXPECT_TRUE(list.ContainsKey(5));

  list.Remove(3);
  EXPECT_FALSE(list.ContainsKey(3));
  ExpectIndexOutOfBounds([&] { list.Remove(3); });
  ExpectIndexOutOfBounds([&] { list.Keys(2); });
}

TEST(TDoubleList, AddSortCopy) {
  TDoubleList list;
  for (double v : {2.5, -1.0, 0.0}) list.Add(v);
  list.Sort();
  EXPECT_EQ(list.ToArray(), (std::vector<double>{-1.0, 0.0, 2.5}));
  EXPECT_EQ(list.Get_Count(), 3);
  EXPECT_EQ(list.Item(2), 2.5);
}

} }  // namespace
}  // namespace dedodiv
