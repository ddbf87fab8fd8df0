#pragma once
// The results of range aggregations (sums, counts, averages and the like)
// remembered for one recalculation pass, so that many formulas aggregating
// the same block read its cells once. A range function's aggregator looks
// its key up before walking the range and adds its result afterwards.
//
// The cache holds nothing between passes: it is started when a pass begins
// and stopped, with everything dropped, when the pass ends (TRecalcCaches
// and TRecalcCachePass in recalc_caches.h do both). Keys made under a what-if
// substitution or in a workbook with circular references are never looked up
// nor stored. Each function keeps at most MaxEntries results; later ranges
// are simply not cached.

#include <array>
#include <cstdint>
#include <memory>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/formula_address.h"

namespace dedodiv {

class TCalcState;

// Functions whose result is one number.
enum class TAggregateFunctionDbl : int32_t {
  Sum = 0, Product = 1, MinAnything = 2, MinNumber = 3, MaxAnything = 4, MaxNumber = 5, MaxEntry = 6
};

// Functions whose result is a sum and a count.
enum class TAggregateFunctionAvg : int32_t {
  Count = 0, CountABlanks = 1, CountANoBlanks = 2, AverageLimited = 3, AverageAnything = 4, SqDiffAnything = 5,
  SqDiffNumber = 6, MaxEntry = 7
};

// The key of one aggregation: the ordered 1-based block, the evaluation
// flags that change what a walk sees, and the mean the variance family
// subtracts.
struct TCacheRange {
  int32_t Sheet1 = 0;
  int32_t Sheet2 = 0;
  int32_t Row1 = 0;
  int32_t Col1 = 0;
  int32_t Row2 = 0;
  int32_t Col2 = 0;
  // 1: IgnoreErrors, 2: IgnoreHidden, 4: InSubTotal.
  int32_t State = 0;
  double Avg = 0;
  // Neither looked up nor stored: what-if substitution or circular references.
  bool Ignore = false;

  static TCacheRange Create(int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                            const TCalcState& calcState);
  static TCacheRange Create(int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                            double avg, const TCalcState& calcState);

  // Coordinates, state and the mean compared exactly (a NaN mean is never
  // equal); Ignore takes no part.
  bool Equals(const TCacheRange& other) const;
  friend bool operator==(const TCacheRange& a, const TCacheRange& b) { return a.Equals(b); }
  int32_t GetHashCode() const;
};

class TCacheRangeComparer final : public IEqualityComparer<TCacheRange> {
 public:
  bool Equals(const TCacheRange& l, const TCacheRange& r) const override { return l.Equals(r); }
  int32_t GetHashCode(const TCacheRange& value) const override { return value.GetHashCode(); }
  static std::shared_ptr<const TCacheRangeComparer> Instance();
};

class TAggregateCache : public TDedoDivObject {
 public:
  // Results kept per function and pass.
  static constexpr int32_t MaxEntries = 2000;

  TAggregateCache() = default;
  TAggregateCache(const TAggregateCache&) = delete;
  TAggregateCache& operator=(const TAggregateCache&) = delete;
  ~TAggregateCache() override { Stop(); }

  // Starting a started cache keeps what it holds.
  void Start() { FStarted = true; }
  // Drops every result; lookups miss and additions are ignored until Start.
  void Stop();
  bool Get_Started() const { return FStarted; }

  // False, with 0 (a zeroed average), for an ignored key, a stopped cache or
  // a function without results yet.
  bool TryGetValue(TAggregateFunctionDbl function, const TCacheRange& key, double& value) const;
  bool TryGetValue(TAggregateFunctionAvg function, const TCacheRange& key, TAverageValue& value) const;
  // Replaces an equal key's result; nothing for an ignored key, a stopped
  // cache or a function already holding MaxEntries results.
  void Add(TAggregateFunctionDbl function, const TCacheRange& key, double value);
  void Add(TAggregateFunctionAvg function, const TCacheRange& key, const TAverageValue& value);

 private:
  template <class V>
  using TTable = std::unique_ptr<TuDictionary<TCacheRange, V>>;

  bool FStarted = false;
  std::array<TTable<double>, static_cast<size_t>(TAggregateFunctionDbl::MaxEntry)> CacheDbl;
  std::array<TTable<TAverageValue>, static_cast<size_t>(TAggregateFunctionAvg::MaxEntry)> CacheAvg;
};

}  // namespace dedodiv
