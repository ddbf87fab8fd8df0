#pragma once
// The extent of the references a formula holds, as the last shifting walk
// found it: the sheets, rows and columns its tokens point at. A range change
// that cannot reach that extent may skip the formula. Every field is -1
// while nothing is recorded; Sheet1 = -2 marks a formula that is never
// skipped (it anchors an array or a what-if table).

#include <algorithm>
#include <cstdint>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/model/references.h"

namespace dedodiv {

class TFormulaBounds : public TDedoDivObject {
 public:
  static constexpr int32_t NeverSkip = -2;

  int32_t Sheet1 = -1;
  int32_t Sheet2 = -1;
  int32_t Row1 = -1;
  int32_t Row2 = -1;
  int32_t Col1 = -1;
  int32_t Col2 = -1;

  void Clear() { Sheet1 = Sheet2 = Row1 = Row2 = Col1 = Col2 = -1; }
  void AddSheet(int32_t sheet) { Widen(Sheet1, Sheet2, sheet); }
  // Nothing for a reversed range.
  void AddSheets(const TSheetRange& range) {
    if (range.FirstSheet > range.LastSheet) return;
    AddSheet(range.FirstSheet);
    AddSheet(range.LastSheet);
  }
  void AddRow(int32_t row) { Widen(Row1, Row2, row); }
  void AddCol(int32_t col) { Widen(Col1, Col2, col); }

 private:
  static void Widen(int32_t& first, int32_t& last, int32_t value) {
    if (first == -1 && last == -1) {
      first = last = value;
      return;
    }
    first = std::min(first, value);
    last = std::max(last, value);
  }
};

}  // namespace dedodiv
