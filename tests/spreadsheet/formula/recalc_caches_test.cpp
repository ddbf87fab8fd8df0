// The caches of a recalculation pass: aggregate keys and their limits, the
// lookup cache's exact and nearest answers, when each cache may be used, and
// the whole lookup entries threads share (made once, kept only whole).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "spreadsheet/formula/aggregate_cache.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/lookup_cache.h"
#include "spreadsheet/formula/recalc_caches.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TCacheRange Key(const TCalcState& s, int32_t row2 = 100, double avg = 0) {
  return TCacheRange::Create(1, 1, 1, 1, row2, 1, avg, s);
}

TEST(AggregateCacheTest, StoresOnlyWhileStartedAndDropsEverythingOnStop) {
  TAggregateCache cache;
  TCalcState s;
  double v = -1;
  cache.Add(TAggregateFunctionDbl::Sum, Key(s), 5);
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(s), v));
  EXPECT_EQ(v, 0);

  cache.Start();
  cache.Add(TAggregateFunctionDbl::Sum, Key(s), 5);
  cache.Start();  // a second start keeps the results
  ASSERT_TRUE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(s), v));
  EXPECT_EQ(v, 5);
  // The same range under another function is another result.
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionDbl::Product, Key(s), v));
  TAverageValue a{1, 1};
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionAvg::Count, Key(s), a));
  EXPECT_EQ(a.ValueCount, 0);

  cache.Stop();
  cache.Start();
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(s), v));
}

TEST(AggregateCacheTest, KeysTellApartStatesAndMeansAndIgnoreWhatIfAndCircles) {
  TAggregateCache cache;
  cache.Start();
  TCalcState plain;
  TCalcState subtotal;
  subtotal.InSubTotal = true;
  TCalcState hidden;
  hidden.IgnoreHidden = true;
  cache.Add(TAggregateFunctionDbl::Sum, Key(plain), 1);
  cache.Add(TAggregateFunctionDbl::Sum, Key(subtotal), 2);
  double v = 0;
  ASSERT_TRUE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(subtotal), v));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(hidden), v));

  // Means one bit apart are different keys; a NaN mean never matches.
  const double mean = 0.1;
  const double next = std::nextafter(mean, 1.0);
  cache.Add(TAggregateFunctionAvg::SqDiffNumber, Key(plain, 100, mean), TAverageValue{3, 4});
  TAverageValue a;
  EXPECT_TRUE(cache.TryGetValue(TAggregateFunctionAvg::SqDiffNumber, Key(plain, 100, mean), a));
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionAvg::SqDiffNumber, Key(plain, 100, next), a));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  cache.Add(TAggregateFunctionAvg::SqDiffNumber, Key(plain, 100, nan), TAverageValue{3, 4});
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionAvg::SqDiffNumber, Key(plain, 100, nan), a));

  for (int kind = 0; kind < 3; ++kind) {
    TCalcState s;
    if (kind == 0) s.WhatIfRow = 3;
    if (kind == 1) s.TableColCell = TOne3DCellRef{1, 2, 2};
    if (kind == 2) s.HasCircularRefs = true;
    const TCacheRange k = Key(s, 50);
    EXPECT_TRUE(k.Ignore);
    cache.Add(TAggregateFunctionDbl::Sum, k, 9);
    EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(plain, 50), v)) << kind;
  }
}

TEST(AggregateCacheTest, StopsCachingAFunctionAtItsLimitButReplacesKnownKeys) {
  TAggregateCache cache;
  cache.Start();
  TCalcState s;
  for (int32_t i = 0; i < TAggregateCache::MaxEntries + 5; ++i) cache.Add(TAggregateFunctionDbl::Sum, Key(s, i + 1), i);
  double v = 0;
  EXPECT_TRUE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(s, TAggregateCache::MaxEntries), v));
  EXPECT_FALSE(cache.TryGetValue(TAggregateFunctionDbl::Sum, Key(s, TAggregateCache::MaxEntries + 1), v));
  // Other functions have limits of their own.
  cache.Add(TAggregateFunctionDbl::MaxNumber, Key(s, 1), 7);
  EXPECT_TRUE(cache.TryGetValue(TAggregateFunctionDbl::MaxNumber, Key(s, 1), v));
}

// A key column scanned top-down, as a linear lookup records it: rows 1 to
// 10 hold 10, 20, 20, 30, "abc", TRUE, FALSE, 5, "Zed", 30.
void ScanColumn(TLookupCache& cache, bool reverse, bool nearest) {
  const TFormulaValue values[] = {10.0, 20.0, 20.0, 30.0, u"abc", true, false, 5.0, u"Zed", 30.0};
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t row = reverse ? 10 - i : i + 1;
    cache.AddVal(1, 1, 1, 10, 1, reverse, TLookupTexts::Folded, row, values[row - 1], i + 1, nearest);
  }
}

TEST(LookupCacheTest, ExactLookupsFindTheFirstPositionInScanOrderIgnoringCase) {
  TLookupCache cache;
  ScanColumn(cache, false, false);
  ScanColumn(cache, true, false);
  struct Case {
    TFormulaValue Value;
    bool Reverse;
    bool Found;
    int32_t Position;
  };
  const Case cases[] = {
      {20.0, false, true, 2}, {20.0, true, true, 3}, {u"ABC", false, true, 5}, {true, false, true, 6},
      {false, true, true, 7}, {1.0, false, false, -1}, {TFormulaValue(), false, false, -1},
      // A text is not the number it spells.
      {u"10", false, false, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    int32_t pos = 99;
    EXPECT_EQ(cache.TryGetValue(1, 1, 1, 10, 1, c.Value, c.Reverse, TLookupTexts::Folded, pos), c.Found) << "case " << i;
    EXPECT_EQ(pos, c.Position) << "case " << i;
  }
  EXPECT_EQ(cache.GetLastRowScanned(1, 1, 1, 10, 1, false, TLookupTexts::Folded, -7), 10);
  EXPECT_EQ(cache.GetLastRowScanned(1, 1, 1, 11, 1, false, TLookupTexts::Folded, -7), -7);
}

TEST(LookupCacheTest, RecordsNeitherShortRangesNorEmptyValues) {
  TLookupCache cache;
  for (int32_t r = 1; r <= 5; ++r) cache.AddVal(1, 1, 1, 5, 1, false, TLookupTexts::Folded, r, 1.0 * r, r, false);
  EXPECT_EQ(cache.Count(), 0);
  cache.AddVal(1, 1, 1, 6, 1, false, TLookupTexts::Folded, 1, TFormulaValue(), 1, false);
  EXPECT_EQ(cache.Count(), 0);
  cache.AddVal(1, 1, 1, 6, 1, false, TLookupTexts::Folded, 1, 1.0, 1, false);
  EXPECT_EQ(cache.Count(), 1);
}

TEST(LookupCacheTest, NumbersWithinToleranceAreDistinctValuesButOneSortKey) {
  TLookupCache cache;
  cache.AddVal(1, 1, 1, 10, 1, false, TLookupTexts::Folded, 1, 1.0, 1, true);
  cache.AddVal(1, 1, 1, 10, 1, false, TLookupTexts::Folded, 2, 1.0 + 1e-13, 2, true);
  int32_t pos = 0;
  EXPECT_TRUE(cache.TryGetValue(1, 1, 1, 10, 1, 1.0 + 1e-13, false, TLookupTexts::Folded, pos));
  EXPECT_EQ(pos, 2);
  // The bisection takes the first of the keys it sees as equal.
  const TFormulaValue v = cache.SmallerOrLargerValueScanned(1, 1, 1, 10, 1, false, TLookupTexts::Folded, 1.0 + 1e-13, true, pos);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(v.AsNumber(), 1.0);
}

TEST(LookupCacheTest, NearestValuesFollowNumbersThenTextsThenFalseThenTrue) {
  TLookupCache cache;
  ScanColumn(cache, false, true);
  struct Case {
    TFormulaValue Probe;
    bool Larger;
    int32_t Position;
  };
  const Case cases[] = {
      {25.0, false, 2},         // 20, the first of the two
      {25.0, true, 4},          // 30, the first of the two
      {3.0, false, -1},         // nothing smaller than the smallest number
      {35.0, true, 5},          // past the numbers: the smallest text
      {u"b", false, 5},         // abc
      {u"b", true, 9},          // Zed
      {u"zz", true, 7},         // past the texts: FALSE
      {u"A", false, 10},        // below the texts: the greatest number, the 30 recorded last
      {true, true, 6},          {false, false, 7},
      {TFormulaValue(), true, -1},
      {TFormulaValue(TZozFormulaErrorValue::ErrNA), true, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    int32_t pos = 99;
    cache.SmallerOrLargerValueScanned(1, 1, 1, 10, 1, false, TLookupTexts::Folded, c.Probe, c.Larger, pos);
    EXPECT_EQ(pos, c.Position) << "case " << i;
  }
}

TEST(LookupCacheTest, FallBacksWithoutTextsOrBooleans) {
  TLookupCache cache;
  for (int32_t r = 1; r <= 6; ++r) cache.AddVal(1, 1, 1, 6, 1, false, TLookupTexts::Folded, r, 10.0 * r, r, true);
  int32_t pos = 0;
  cache.SmallerOrLargerValueScanned(1, 1, 1, 6, 1, false, TLookupTexts::Folded, 100.0, true, pos);
  EXPECT_EQ(pos, -1);
  cache.SmallerOrLargerValueScanned(1, 1, 1, 6, 1, false, TLookupTexts::Folded, true, false, pos);
  EXPECT_EQ(pos, 6);  // below TRUE with no texts: the greatest number
  cache.SmallerOrLargerValueScanned(1, 1, 1, 6, 1, false, TLookupTexts::Folded, u"x", true, pos);
  EXPECT_EQ(pos, -1);
}

TEST(LookupCacheTest, ExactScansKeepANearestEntryComplete) {
  TLookupCache cache;
  // A nearest lookup reads rows 1 to 3 and stops.
  for (int32_t r = 1; r <= 3; ++r) cache.AddVal(1, 1, 1, 10, 1, false, TLookupTexts::Folded, r, 10.0 * r, r, true);
  // An exact lookup resumes and reads rows 4 to 10 (40 .. 100).
  for (int32_t r = 4; r <= 10; ++r) cache.AddVal(1, 1, 1, 10, 1, false, TLookupTexts::Folded, r, 10.0 * r, r, false);
  int32_t pos = 0;
  cache.SmallerOrLargerValueScanned(1, 1, 1, 10, 1, false, TLookupTexts::Folded, 75.0, false, pos);
  EXPECT_EQ(pos, 7);
  cache.SmallerOrLargerValueScanned(1, 1, 1, 10, 1, false, TLookupTexts::Folded, 75.0, true, pos);
  EXPECT_EQ(pos, 8);
}

TEST(LookupCacheTest, EnsureNearestDropsOnlyEntriesWithoutSortedValues) {
  TLookupCache cache;
  ScanColumn(cache, false, false);
  ScanColumn(cache, true, true);
  cache.EnsureNearest(1, 1, 1, 10, 1, false, TLookupTexts::Folded);
  cache.EnsureNearest(1, 1, 1, 10, 1, true, TLookupTexts::Folded);
  EXPECT_EQ(cache.GetLastRowScanned(1, 1, 1, 10, 1, false, TLookupTexts::Folded, 0), 0);
  EXPECT_EQ(cache.GetLastRowScanned(1, 1, 1, 10, 1, true, TLookupTexts::Folded, 0), 10);
}

// A range scanned alongside another, row by row in turns, with thousands of
// values: the first position of each survives the index growing many times
// (texts met again in other case, numbers met again), and a range's entry
// dropped between reads is gone while the other's stays.
TEST(LookupCacheTest, ThousandsOfValuesKeepTheirFirstPositionsAcrossRangesReadInTurns) {
  TLookupCache cache;
  constexpr int32_t kRows = 6000, kDistinct = 2000;
  // Rows 1..2000: the numbers 1..2000; 2001..4000: "key1".."key2000";
  // 4001..6000: the number again on odd rows, the text in capitals on even ones.
  const auto digits = [](int32_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  const auto valueAt = [&](int32_t row) -> TFormulaValue {
    if (row <= kDistinct) return double(row);
    if (row <= 2 * kDistinct) return u"key" + digits(row - kDistinct);
    const int32_t n = row - 2 * kDistinct;
    return row % 2 != 0 ? TFormulaValue(double(n)) : TFormulaValue(u"KEY" + digits(n));
  };
  for (int32_t r = 1; r <= kRows; ++r) {
    cache.AddVal(1, 1, 1, kRows, 1, false, TLookupTexts::Folded, r, valueAt(r), r, false);
    cache.AddVal(1, 1, 2, kRows, 2, false, TLookupTexts::Folded, r, -double(r), r, false);
  }
  for (int32_t n = 1; n <= kDistinct; ++n) {
    int32_t pos = 0;
    ASSERT_TRUE(cache.TryGetValue(1, 1, 1, kRows, 1, double(n), false, TLookupTexts::Folded, pos)) << n;
    EXPECT_EQ(pos, n);
    ASSERT_TRUE(cache.TryGetValue(1, 1, 1, kRows, 1, u"Key" + digits(n), false, TLookupTexts::Folded, pos)) << n;
    EXPECT_EQ(pos, kDistinct + n);
    ASSERT_TRUE(cache.TryGetValue(1, 1, 2, kRows, 2, -double(n), false, TLookupTexts::Folded, pos)) << n;
    EXPECT_EQ(pos, n);
  }
  int32_t pos = 0;
  EXPECT_FALSE(cache.TryGetValue(1, 1, 1, kRows, 1, double(kDistinct + 1), false, TLookupTexts::Folded, pos));
  EXPECT_FALSE(cache.TryGetValue(1, 1, 1, kRows, 1, u"1", false, TLookupTexts::Folded, pos));

  cache.TryGetValue(1, 1, 1, kRows, 1, 5.0, false, TLookupTexts::Folded, pos);
  cache.EnsureNearest(1, 1, 1, kRows, 1, false, TLookupTexts::Folded);
  EXPECT_FALSE(cache.TryGetValue(1, 1, 1, kRows, 1, 5.0, false, TLookupTexts::Folded, pos));
  EXPECT_EQ(cache.GetLastRowScanned(1, 1, 1, kRows, 1, false, TLookupTexts::Folded, -7), -7);
  cache.AddVal(1, 1, 1, kRows, 1, false, TLookupTexts::Folded, 9, 5.0, 9, true);
  EXPECT_TRUE(cache.TryGetValue(1, 1, 1, kRows, 1, 5.0, false, TLookupTexts::Folded, pos));
  EXPECT_EQ(pos, 9);
  EXPECT_TRUE(cache.TryGetValue(1, 1, 2, kRows, 2, -5.0, false, TLookupTexts::Folded, pos));
  EXPECT_EQ(pos, 5);
}

TEST(RecalcCachesTest, APassOpensFreshCachesAndTheOutermostEndCloses) {
  TRecalcCaches caches;
  TCalcState s;
  EXPECT_EQ(caches.LookupFor(s), nullptr);
  {
    TRecalcCachePass pass(&caches);
    ASSERT_NE(caches.LookupFor(s), nullptr);
    caches.LookupFor(s)->AddVal(1, 1, 1, 10, 1, false, TLookupTexts::Folded, 1, 1.0, 1, false);
    caches.Aggregate.Add(TAggregateFunctionDbl::Sum, Key(s), 3);
    {
      TRecalcCachePass nested(&caches);
      EXPECT_EQ(caches.LookupFor(s)->Count(), 1);
    }
    EXPECT_TRUE(caches.Get_InPass());
    caches.Reset();
    EXPECT_EQ(caches.LookupFor(s)->Count(), 0);
    double v = 0;
    EXPECT_FALSE(caches.Aggregate.TryGetValue(TAggregateFunctionDbl::Sum, Key(s), v));
    caches.Aggregate.Add(TAggregateFunctionDbl::Sum, Key(s), 3);
  }
  EXPECT_EQ(caches.LookupFor(s), nullptr);
  EXPECT_FALSE(caches.Aggregate.Get_Started());
  caches.Aggregate.Start();
  double v = 0;
  EXPECT_FALSE(caches.Aggregate.TryGetValue(TAggregateFunctionDbl::Sum, Key(s), v));
}

TEST(RecalcCachesTest, LookupsBypassTheCacheUnderWhatIfAndCircularEvaluation) {
  TRecalcCaches caches;
  TRecalcCachePass pass(&caches);
  TCalcState whatIf;
  whatIf.WhatIfSheet = 1;
  TCalcState table;
  table.TableRowCell = TOne3DCellRef{1, 4, 1};
  TCalcState circular;
  circular.HasCircularRefs = true;
  EXPECT_EQ(caches.LookupFor(whatIf), nullptr);
  EXPECT_EQ(caches.LookupFor(table), nullptr);
  EXPECT_EQ(caches.LookupFor(circular), nullptr);
  EXPECT_NE(caches.LookupFor(TCalcState()), nullptr);
}

// Threads that ask for one range at once get one entry, filled once; what
// the others see is the whole of it.
TEST(SharedLookupIndexTest, ThreadsAskingForOneRangeGetOneEntryFilledOnce) {
  TSharedLookupIndex index;
  const TLookupCacheKey key{1, 1, 1, 500, 2, false};
  std::atomic<int32_t> fills{0};
  const auto fill = [&fills](TLookupCacheValue& entry) {
    ++fills;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the others arrive meanwhile
    for (int32_t row = 1; row <= 500; ++row) entry.RecordFirstPosition(TSingleFormulaValue(double(row % 50)), row);
    return true;
  };
  std::vector<const TLookupCacheValue*> seen(8, nullptr);
  {
    std::vector<std::jthread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&, t] { seen[t] = index.Whole(key, 1, fill); });
  }
  EXPECT_EQ(fills.load(), 1);
  ASSERT_NE(seen[0], nullptr);
  for (const TLookupCacheValue* entry : seen) EXPECT_EQ(entry, seen[0]);
  int32_t position = -1;
  ASSERT_TRUE(seen[0]->FirstPosition(TSingleFormulaValue(49.0), position));
  EXPECT_EQ(position, 49);
  ASSERT_TRUE(seen[0]->FirstPosition(TSingleFormulaValue(0.0), position));
  EXPECT_EQ(position, 50);
  // Another range, or the same searched from its end, is another entry.
  EXPECT_NE(index.Whole(TLookupCacheKey{1, 1, 1, 500, 2, true}, 1, fill), seen[0]);
  EXPECT_EQ(fills.load(), 2);
}

TEST(SharedLookupIndexTest, AFillThatFailsOrThrowsKeepsNothingAndTheNextAskFillsAgain) {
  TSharedLookupIndex index;
  const TLookupCacheKey key{1, 1, 1, 100, 1, false};
  EXPECT_EQ(index.Whole(key, 1, [](TLookupCacheValue& entry) {
    entry.RecordFirstPosition(TSingleFormulaValue(7.0), 3);
    return false;  // the read was stopped half way
  }), nullptr);
  EXPECT_THROW(index.Whole(key, 1, [](TLookupCacheValue& entry) -> bool {
    entry.RecordFirstPosition(TSingleFormulaValue(7.0), 4);
    throw std::runtime_error("stopped");
  }), std::runtime_error);
  const TLookupCacheValue* entry = index.Whole(key, 1, [](TLookupCacheValue& e) {
    e.RecordFirstPosition(TSingleFormulaValue(7.0), 9);
    return true;
  });
  ASSERT_NE(entry, nullptr);
  int32_t position = -1;
  ASSERT_TRUE(entry->FirstPosition(TSingleFormulaValue(7.0), position));
  EXPECT_EQ(position, 9);
  // Made: a later ask never fills again.
  EXPECT_EQ(index.Whole(key, 1, [](TLookupCacheValue&) -> bool { throw std::logic_error("filled twice"); }), entry);
}

// A thread's caches share the criteria cache and the whole lookup entries
// of a threaded recalculation: its own reset, a cycle it meets and the end
// of its pass leave them sound for the other threads; a single thread's
// lookup cache has no whole entries.
TEST(RecalcCachesTest, SharedIndexesOutliveOneThreadsResetCycleAndEnd) {
  const auto criteria = std::make_shared<TCriteriaCache>();
  const auto lookups = std::make_shared<TSharedLookupIndex>();
  const auto fill = [](TLookupCacheValue& entry) {
    entry.RecordFirstPosition(TSingleFormulaValue(1.0), 2);
    return true;
  };
  TCalcState s;
  {
    TRecalcCaches single;
    TRecalcCachePass pass(&single);
    EXPECT_EQ(single.LookupFor(s)->Whole(1, 1, 100, 1, false, TLookupTexts::Folded, fill), nullptr);
  }
  TRecalcCaches one, other;
  {
    TRecalcCachePass passOne(&one);
    TRecalcCachePass passOther(&other);
    one.Share(criteria, lookups);
    other.Share(criteria, lookups);
    const TLookupCacheValue* entry = one.LookupFor(s)->Whole(1, 1, 100, 1, false, TLookupTexts::Folded, fill);
    ASSERT_NE(entry, nullptr);
    one.Reset();
    EXPECT_EQ(one.LookupFor(s)->Whole(1, 1, 100, 1, false, TLookupTexts::Folded, fill), entry);
    one.CycleMet();
    EXPECT_FALSE(criteria->Broken());
    {
      TRecalcCachePass nested(&other);
    }
    EXPECT_EQ(other.LookupFor(s)->Whole(1, 1, 100, 1, false, TLookupTexts::Folded, fill), entry);
  }
  EXPECT_FALSE(criteria->Broken());
  // A new pass of the same caches is a single thread's again.
  TRecalcCachePass again(&one);
  EXPECT_EQ(one.LookupFor(s)->Whole(1, 1, 100, 1, false, TLookupTexts::Folded, fill), nullptr);
}

} }  // namespace
}  // namespace dedodiv
