#include "spreadsheet/core/dictionary.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/container_test_support.h"
#include "spreadsheet/package/relationship.h"

#include <functional>
#include <string>
#include <vector>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

template <class K, class V>
std::vector<K> KeysOf(const TuDictionary<K, V>& d) {
  std::vector<K> keys;
  for (const K& k : d.Keys()) keys.push_back(k);
  return keys;
}

using Obj = testing_support::Tracked;

// The dictionary raises the general exception itself, no derived class.
void ExpectMessage(const std::function<void()>& f, const std::u16string& message) {
  testing_support::ExpectRaises<Exception>(f, message);
}

TEST(TuDictionary, BucketCountsFollowTheGrowthRule) {
  EXPECT_EQ(TuBaseDictionary::CalcPrime(0), 17);
  EXPECT_EQ(TuBaseDictionary::CalcPrime(13), 20);  // 20.5 rounds to the even 20
  EXPECT_EQ(TuBaseDictionary::CalcPrime(11), 18);  // 17.5 rounds to the even 18
  EXPECT_EQ(TuBaseDictionary::CalcPrime(17), 26);

  TuDictionary<int32_t, int32_t> d;
  EXPECT_EQ(d.BucketCount(), 17);
  std::vector<int32_t> seen = {d.BucketCount()};
  for (int32_t i = 0; i < 1000; ++i) {
    d.Add(i, i * 2);
    if (seen.back() != d.BucketCount()) seen.push_back(d.BucketCount());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{17, 26, 40, 61, 92, 139, 210, 316, 475, 714, 1072}));
  for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(d.GetItem(i), i * 2);

  TuDictionary<int32_t, int32_t> sized(13, nullptr);
  EXPECT_EQ(sized.BucketCount(), 20);
  TuDictionary<int32_t, int32_t> sized11(11, nullptr);
  EXPECT_EQ(sized11.BucketCount(), 18);
}

TEST(TuDictionary, EighteenthKeyGrowsTo26) {
  TuDictionary<std::u16string, int32_t> d;
  for (int32_t i = 0; i < 17; ++i) d.Add(u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i)), i);
  EXPECT_EQ(d.BucketCount(), 17);
  d.Add(u"last", 17);
  EXPECT_EQ(d.BucketCount(), 26);
  EXPECT_EQ(d.Get_Count(), 18);
  // Enumeration keeps the order of adding across the growth.
  std::vector<int32_t> values;
  for (int32_t v : d.Values()) values.push_back(v);
  for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i);
}

TEST(TuDictionary, FreedSlotsAreReusedAndEnumeratedInSlotOrder) {
  TuDictionary<std::u16string, int32_t> d;
  d.Add(u"a", 1);
  d.Add(u"b", 2);
  d.Add(u"c", 3);
  d.Remove(u"a");
  EXPECT_EQ(KeysOf(d), (std::vector<std::u16string>{u"b", u"c"}));
  d.Add(u"d", 4);  // takes the freed first slot
  EXPECT_EQ(KeysOf(d), (std::vector<std::u16string>{u"d", u"b", u"c"}));
  EXPECT_EQ(d.Get_Count(), 3);
  EXPECT_EQ(d.BucketCount(), 17);

  // Filling up to the bucket count after removals grows only once the
  // array is full.
  for (int32_t i = 0; i < 14; ++i) d.Add(std::u16string(1, static_cast<char16_t>(u'A' + i)), i);
  EXPECT_EQ(d.Get_Count(), 17);
  EXPECT_EQ(d.BucketCount(), 17);

  std::vector<std::u16string> pairs;
  for (const auto& [k, v] : d) pairs.push_back(k);
  EXPECT_EQ(pairs.front(), u"d");
  EXPECT_EQ(pairs.size(), 17u);
}

TEST(TuDictionary, AddSetGetRemove) {
  TuDictionary<std::u16string, int32_t> d;
  d.Add(u"x", 1);
  ExpectMessage([&] { d.Add(u"x", 2); }, u"Duplicated key in uDictionary");
  EXPECT_EQ(d.GetItem(u"x"), 1);  // unchanged by the refused Add
  d.SetItem(u"x", 3);
  EXPECT_EQ(d.GetItem(u"x"), 3);
  EXPECT_EQ(d.Get_Count(), 1);
  ExpectMessage([&] { d.GetItem(u"y"); }, u"Key not found in uDictionary");

  int32_t v = 42;
  EXPECT_FALSE(d.TryGetValue(u"y", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(d.TryGetValue(u"x", v));
  EXPECT_EQ(v, 3);

  d.Remove(u"y");  // absent: no error
  d.Remove(u"x");
  EXPECT_FALSE(d.ContainsKey(u"x"));
  EXPECT_EQ(d.Get_Count(), 0);

  for (int32_t i = 0; i < 30; ++i) d.Add(std::u16string(1, static_cast<char16_t>(u'a' + i)), i);
  d.Clear();
  EXPECT_EQ(d.Get_Count(), 0);
  EXPECT_EQ(d.BucketCount(), 17);
  EXPECT_TRUE(KeysOf(d).empty());
}

// Keys whose hashes share a bucket: removing from the middle of a chain.
struct Colliding : IEqualityComparer<int32_t> {
  bool Equals(const int32_t& a, const int32_t& b) const override { return a == b; }
  int32_t GetHashCode(const int32_t&) const override { return 5; }
};

TEST(TuDictionary, ChainsSurviveRemovalInTheMiddle) {
  TuDictionary<int32_t, int32_t> d(std::make_shared<Colliding>());
  for (int32_t i = 0; i < 40; ++i) d.Add(i, i);
  d.Remove(20);
  d.Remove(0);
  d.Remove(39);
  for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(d.ContainsKey(i), i != 20 && i != 0 && i != 39) << i;
  EXPECT_EQ(d.Get_Count(), 37);
}

TEST(TFVDictionary, OwnsItsValues) {
  std::vector<int> freed;
  {
    TFVDictionary<int32_t, Obj> d;
    d.Add(1, new Obj(&freed, 1));
    d.Add(2, new Obj(&freed, 2));
    Obj* same = d.GetItem(2);
    d.SetItem(2, same);  // storing the same object again keeps it
    EXPECT_TRUE(freed.empty());
    d.SetItem(1, new Obj(&freed, 3));
    EXPECT_EQ(freed, (std::vector<int>{1}));
    d.Remove(2);
    EXPECT_EQ(freed, (std::vector<int>{1, 2}));
    d.Add(4, new Obj(&freed, 4));
  }
  EXPECT_EQ(freed, (std::vector<int>{1, 2, 3, 4}));

  freed.clear();
  Obj kept(&freed, 9);
  {
    TFVDictionary<int32_t, Obj> d;
    d.Set_DontFree(true);
    d.Add(1, &kept);
    d.Remove(1);
    d.Add(1, &kept);
  }
  EXPECT_TRUE(freed.empty());
}

TEST(NamedDictionaries, KeyComparers) {
  TCaseInsensitiveHashtableStrInt ci;
  ci.Add(u"Sheet1", 1);
  EXPECT_TRUE(ci.ContainsKey(u"SHEET1"));
  EXPECT_EQ(ci.GetItem(u"sheet1"), 1);
  EXPECT_TRUE(ci.ContainsKey(u"\u00C9t\u00E9") == false);
  ci.Add(u"\u00C9t\u00E9", 2);
  EXPECT_EQ(ci.GetItem(u"\u00E9T\u00C9"), 2);

  StringIntHashtable cs;
  cs.Add(u"Sheet1", 1);
  EXPECT_FALSE(cs.ContainsKey(u"SHEET1"));
  cs.Add(u"SHEET1", 2);
  EXPECT_EQ(cs.Get_Count(), 2);

  StringStringHashtable ss;
  ss.SetItem(u"a", u"b");
  EXPECT_EQ(ss.GetItem(u"a"), u"b");

  IntStringHashtable is;
  is.Add(-5, u"minus five");
  EXPECT_EQ(is.GetItem(-5), u"minus five");
}

TEST(Comparers, ByteArraysAndRelationships) {
  const ByteArrayComparer cmp;
  EXPECT_TRUE(cmp.Equals({}, {}));
  EXPECT_FALSE(cmp.Equals({}, {1}));
  EXPECT_FALSE(cmp.Equals({1}, {}));
  EXPECT_TRUE(cmp.Equals({1, 2}, {1, 2}));
  EXPECT_GT(cmp.Compare({1, 2}, {3}), 0);  // the longer array is greater
  EXPECT_LT(cmp.Compare({}, {0}), 0);
  EXPECT_EQ(cmp.Compare({}, {}), 0);
  EXPECT_EQ(cmp.GetHashCode({}), 0);
  EXPECT_EQ(cmp.GetHashCode({1, 2}), (1 * 31) ^ 2);

  TuDictionary<TBytes, int32_t> byBytes(std::make_shared<ByteArrayComparer>());
  byBytes.Add({1, 2, 3}, 7);
  EXPECT_EQ(byBytes.GetItem({1, 2, 3}), 7);

  TuList<TRelationship> rels;
  for (const char16_t* id : {u"rId2", u"rId10", u"rId1"}) {
    TRelationship r;
    r.Id = id;
    rels.Add(r);
  }
  const TRelationshipComparer byId;
  ListHelper::Sort(rels, &byId);
  EXPECT_EQ(rels.GetItem(0).Id, u"rId1");
  EXPECT_EQ(rels.GetItem(1).Id, u"rId10");  // ordinal: rId10 before rId2
  EXPECT_EQ(rels.GetItem(2).Id, u"rId2");
}

TEST(Comparers, CaseInsensitiveStringComparer) {
  const auto& c = *TCaseInsensitiveStringComparer::Instance();
  EXPECT_EQ(c.Compare(u"abc", u"ABC"), 0);
  EXPECT_LT(c.Compare(u"abc", u"ABD"), 0);
  EXPECT_NE(c.Compare(u"\u00E9", u"\u00C9"), 0);  // the ordering folds A to Z only
  EXPECT_TRUE(c.Equals(u"\u00E9", u"\u00C9"));
  EXPECT_EQ(c.GetHashCode(u"Name"), c.GetHashCode(u"NAME"));
  // Equal strings must hash alike, also where upper-casing and folding
  // differ (the Kelvin sign folds to k).
  EXPECT_TRUE(c.Equals(u"\u212A", u"k"));
  EXPECT_EQ(c.GetHashCode(u"\u212A"), c.GetHashCode(u"K"));
  EXPECT_EQ(c.GetHashCode(u"_xlfn.NETWORKDAYS.INTL"), c.GetHashCode(u"_XLFN.networkdays.intl"));
  // Texts longer than a name are folded whole.
  const UString longer(70, u'Q');
  EXPECT_EQ(c.GetHashCode(longer), c.GetHashCode(UString(70, u'q')));
  EXPECT_EQ(c.GetHashCode(longer + u"\u212A"), c.GetHashCode(UString(70, u'q') + u"k"));
}

} }  // namespace
}  // namespace dedodiv
