#pragma once
// The keys of a stable sort of lines (rows or columns) of cells: one
// TKeyItem per line with the values it is sorted by, compared key by key
// with a cell-value comparer. The workbook's range sort and the SORT and
// SORTBY worksheet functions share them, and both sort with
// ListHelper::MergeSort, so that lines with equal keys keep their order.

#include <cstdint>
#include <span>
#include <vector>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

// The default key order: CompareCellValues (numbers, texts, booleans,
// errors, then empty cells; a formula as its result). One instance per date
// system; the date system is kept with the comparer but does not change the
// order.
class TCellComparer final : public IComparer<TCellValue> {
 public:
  explicit TCellComparer(bool dates1904) : Dates1904(dates1904) {}
  int32_t Compare(const TCellValue& x, const TCellValue& y) const override { return CompareCellValues(x, y); }
  // Shared for the life of the process.
  static const TCellComparer& Instance1900();
  static const TCellComparer& Instance1904();
  static const TCellComparer& Instance() { return Instance1900(); }
  const bool Dates1904;
};

// One line: where it is and its sort keys.
class TKeyItem {
 public:
  TKeyItem() = default;
  // sortOrder is borrowed and may be empty; without a comparer the one of
  // the date system.
  TKeyItem(int32_t aPosition, std::vector<TCellValue> aValues, std::span<const TSortOrder> aSortOrder,
           const IComparer<TCellValue>* aComparer, bool dates1904 = false);

  // Negative when this line sorts first: a line with fewer keys first, else
  // key by key. Keys past the end of the sort order sort ascending; an empty
  // key cell sorts last in either direction.
  int32_t CompareTo(const TKeyItem& other) const;

  std::span<const TSortOrder> SortOrder;
  // The line's place in its source (the range sort: its 1-based row or
  // column; the worksheet functions: its index from 0).
  int32_t Position = 0;
  std::vector<TCellValue> Values;
  const IComparer<TCellValue>* Comparer = nullptr;
};

class TKeyItemComparer final : public IComparer<TKeyItem> {
 public:
  int32_t Compare(const TKeyItem& a, const TKeyItem& b) const override { return a.CompareTo(b); }
};

}  // namespace dedodiv
