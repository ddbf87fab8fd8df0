// Sort keys of lines of cells.

#include "spreadsheet/values/sort_keys.h"

#include <utility>

namespace dedodiv {

const TCellComparer& TCellComparer::Instance1900() {
  static const TCellComparer instance(false);
  return instance;
}

const TCellComparer& TCellComparer::Instance1904() {
  static const TCellComparer instance(true);
  return instance;
}

TKeyItem::TKeyItem(int32_t aPosition, std::vector<TCellValue> aValues, std::span<const TSortOrder> aSortOrder,
                   const IComparer<TCellValue>* aComparer, bool dates1904)
    : SortOrder(aSortOrder),
      Position(aPosition),
      Values(std::move(aValues)),
      Comparer(aComparer != nullptr ? aComparer
               : dates1904       ? static_cast<const IComparer<TCellValue>*>(&TCellComparer::Instance1904())
                                 : &TCellComparer::Instance1900()) {}

int32_t TKeyItem::CompareTo(const TKeyItem& other) const {
  if (other.Values.size() < Values.size()) return 1;
  if (other.Values.size() > Values.size()) return -1;
  for (size_t i = 0; i < Values.size(); ++i) {
    int32_t r = Comparer->Compare(Values[i], other.Values[i]);
    if (!Values[i].IsEmpty() && !other.Values[i].IsEmpty() && i < SortOrder.size() &&
        SortOrder[i] == TSortOrder::Descending)
      r = -r;
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace dedodiv
