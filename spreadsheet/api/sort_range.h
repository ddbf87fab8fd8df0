#pragma once
// Sorting the lines (rows or columns) of a range of the active sheet.
//
// The keys of every line are read into a TKeyList, sorted stably, and the
// sheet is then brought into the sorted order by moving whole lines with
// MoveRange, one cycle of the permutation at a time through a staging line
// inserted just below (right of) the range. Moving lines, and not values,
// keeps everything attached to the cells with them: formats, merged cells,
// notes, hyperlinks, validations and the references of every formula.
//
// A failure while lines move puts the lines moved so far back where they
// were and removes the staging line, so the sheet is left as it was.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class DAziZada;

// The default key order: CompareCellValues (numbers, texts, booleans,
// errors, then empty cells; a formula as its result).
class TCellComparer final : public IComparer<TCellValue> {
 public:
  int32_t Compare(const TCellValue& x, const TCellValue& y) const override { return CompareCellValues(x, y); }
  // Shared for the life of the process.
  static const TCellComparer& Instance();
};

// One line of the range: where it is now and its sort keys.
class TKeyItem {
 public:
  TKeyItem() = default;
  // sortOrder is borrowed and may be empty; no comparer means TCellComparer.
  TKeyItem(int32_t aPosition, std::vector<TCellValue> aValues, std::span<const TSortOrder> aSortOrder,
           const IComparer<TCellValue>* aComparer);

  // Negative when this line sorts first. Keys past the end of the sort
  // order sort ascending; an empty key cell sorts last in either direction.
  int32_t CompareTo(const TKeyItem& other) const;

  std::span<const TSortOrder> SortOrder;
  // The 1-based row (column) where the line currently is.
  int32_t Position = 0;
  std::vector<TCellValue> Values;
  const IComparer<TCellValue>* Comparer = nullptr;
};

class TKeyList {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  // Outside 0..Count-1: the list's index error.
  TKeyItem& GetItemTyped(int32_t index);
  void Add(TKeyItem item) { FItems.push_back(std::move(item)); }
  // Lines with equal keys keep their order.
  void StableSort();

 private:
  std::vector<TKeyItem> FItems;
};

class TSortRange {
 public:
  // Range is 1-based with its corners in order; keys are absolute 1-based
  // column (row) numbers. Recalculates first when a recalculation is pending.
  static void Sort(DAziZada& xls, const TXlsCellRange& range, bool byRows, std::span<const int32_t> keys,
                   std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer,
                   bool fixAllFormulas);
  // Without keys, the first min(count, 8) columns (rows) of the range.
  static TKeyList FillRowRange(DAziZada& xls, const TXlsCellRange& range, std::span<const int32_t> keys,
                               std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer);
  static TKeyList FillColRange(DAziZada& xls, const TXlsCellRange& range, std::span<const int32_t> keys,
                               std::span<const TSortOrder> sortOrder, const IComparer<TCellValue>* comparer);
  // Puts the lines of the sheet into the order of the sorted items.
  static void MoveRowRange(TKeyList& items, DAziZada& xls, const TXlsCellRange& range, bool byRows,
                           bool fixAllFormulas);
  // The first line from firstRow on whose item is not in place, or the
  // line after the range.
  static int32_t AdvanceToNextUnsorted(TKeyList& items, int32_t first, int32_t last, int32_t firstRow);

 private:
  // The lines moved so far (source, destination), to undo them on failure.
  using TMoves = std::vector<std::pair<int32_t, int32_t>>;
  // Follows the cycle of the permutation that starts at firstRow.
  static void PartialSort(TKeyList& items, DAziZada& xls, const TXlsCellRange& range, bool byRows, int32_t firstRow,
                          int32_t stagingRow, bool fixAllFormulas, TMoves& moves);
  static void MoveRows(DAziZada& xls, const TXlsCellRange& range, bool byRows, int32_t row, int32_t destRow,
                       bool fixAllFormulas);
};

}  // namespace dedodiv
