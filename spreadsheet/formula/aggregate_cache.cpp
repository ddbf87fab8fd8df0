// The aggregate cache: keys built from the evaluation state, one dictionary
// per function created on its first result, all dropped by Stop.

#include "spreadsheet/formula/aggregate_cache.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/formula/eval_context.h"

namespace dedodiv {

namespace {

template <class V, class Array>
bool Lookup(bool started, const Array& tables, size_t index, const TCacheRange& key, V& value) {
  value = V();
  if (key.Ignore || !started || index >= tables.size() || !tables[index]) return false;
  return tables[index]->TryGetValue(key, value);
}

template <class V, class Array>
void Store(bool started, Array& tables, size_t index, const TCacheRange& key, const V& value) {
  if (key.Ignore || !started || index >= tables.size()) return;
  auto& table = tables[index];
  if (!table) table = std::make_unique<TuDictionary<TCacheRange, V>>(TCacheRangeComparer::Instance());
  if (table->Get_Count() >= TAggregateCache::MaxEntries) return;
  table->SetItem(key, value);
}

}  // namespace

TCacheRange TCacheRange::Create(int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2,
                                int32_t col2, const TCalcState& calcState) {
  return Create(sheet1, sheet2, row1, col1, row2, col2, 0.0, calcState);
}

TCacheRange TCacheRange::Create(int32_t sheet1, int32_t sheet2, int32_t row1, int32_t col1, int32_t row2,
                                int32_t col2, double avg, const TCalcState& calcState) {
  TCacheRange r;
  r.Sheet1 = sheet1;
  r.Sheet2 = sheet2;
  r.Row1 = row1;
  r.Col1 = col1;
  r.Row2 = row2;
  r.Col2 = col2;
  r.Avg = avg;
  r.State = (calcState.IgnoreErrors ? 1 : 0) | (calcState.IgnoreHidden ? 2 : 0) | (calcState.InSubTotal ? 4 : 0) |
            (calcState.IgnoreFiltered ? 8 : 0);
  r.Ignore = calcState.WhatIfRow != 0 || calcState.WhatIfCol != 0 || calcState.WhatIfSheet != 0 ||
             calcState.TableRowCell.Row != 0 || calcState.TableRowCell.Col != 0 ||
             calcState.TableColCell.Row != 0 || calcState.TableColCell.Col != 0 || calcState.HasCircularRefs;
  return r;
}

bool TCacheRange::Equals(const TCacheRange& o) const {
  return Sheet1 == o.Sheet1 && Sheet2 == o.Sheet2 && Row1 == o.Row1 && Col1 == o.Col1 && Row2 == o.Row2 &&
         Col2 == o.Col2 && Avg == o.Avg && State == o.State;
}

int32_t TCacheRange::GetHashCode() const {
  return HashCoder::GetHash(Sheet1, Sheet2, Row1, Col1, Row2, Col2, HashCoder::Hash(Avg), State);
}

std::shared_ptr<const TCacheRangeComparer> TCacheRangeComparer::Instance() {
  static const auto instance = std::make_shared<const TCacheRangeComparer>();
  return instance;
}

void TAggregateCache::Stop() {
  FStarted = false;
  for (auto& t : CacheDbl) t.reset();
  for (auto& t : CacheAvg) t.reset();
}

bool TAggregateCache::TryGetValue(TAggregateFunctionDbl function, const TCacheRange& key, double& value) const {
  return Lookup(FStarted, CacheDbl, static_cast<size_t>(function), key, value);
}

bool TAggregateCache::TryGetValue(TAggregateFunctionAvg function, const TCacheRange& key,
                                  TAverageValue& value) const {
  return Lookup(FStarted, CacheAvg, static_cast<size_t>(function), key, value);
}

void TAggregateCache::Add(TAggregateFunctionDbl function, const TCacheRange& key, double value) {
  Store(FStarted, CacheDbl, static_cast<size_t>(function), key, value);
}

void TAggregateCache::Add(TAggregateFunctionAvg function, const TCacheRange& key, const TAverageValue& value) {
  Store(FStarted, CacheAvg, static_cast<size_t>(function), key, value);
}

}  // namespace dedodiv
