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
#include "spreadsheet/values/sort_keys.h"

namespace dedodiv {

class DAziZada;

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
