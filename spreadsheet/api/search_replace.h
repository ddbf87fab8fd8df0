#pragma once
// Search and replace over the cells of the active sheet: one matcher
// (TSearchOrReplace) with two actions, TSearch, which keeps the first match
// and stops, and TReplace, which writes the new value and goes on; and one
// walk over a range (TSearchAndReplace), down the columns or along the rows
// from the cell after a start cell, without wrapping round.
//
// A match is whole (the cell's value equals the item, a number only in a
// cell whose format shows dates exactly when the item is a date) or, unless
// whole cell contents are asked for, partial (the cell's text holds the
// item's text). With formulas searched, a formula cell is compared by its
// text, and the cells of an array formula but its top-left one never match.

#include <cstdint>
#include <functional>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class DAziZada;
class TReplaceAction;
using TReplaceActionHandler = std::function<void(TReplaceAction&)>;

class TSearchOrReplace : public TDedoDivObject {
 public:
  TSearchOrReplace(const TCellValue& searchItem, bool caseInsensitive, bool searchInFormulas,
                   bool wholeCellContents, bool dates1904);

  // Matches one cell (1-based); true ends the walk.
  virtual bool Go(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col);
  // The walk ended without a match that ended it.
  virtual void Clear() = 0;
  virtual bool OnFound(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col, bool partialMatch) = 0;

 protected:
  // Whether the number format of the cell's own format shows a date or time.
  static bool CellShowsDates(DAziZada& xls, int32_t row, int32_t col);

  StringComparison FStringComparison;
  UString SearchStr;
  bool FCaseInsensitive;
  bool FSearchInFormulas;
  bool FWholeCellContents;
  TCellValue SearchItem;
  bool SearchItemIsDate;
  TCellValue SearchItemOrig;
  UString UpperSearchItem;
  UString SearchToStr;
  bool Dates1904;
};

class TSearch : public TSearchOrReplace {
 public:
  using TSearchOrReplace::TSearchOrReplace;
  bool Go(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col) override;
  void Clear() override { Cell = TCellAddress(); }
  bool OnFound(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col, bool partialMatch) override;
  const char* ClassName() const noexcept override { return "TSearch"; }

  // The match (1-based); null while there is none.
  TCellAddress Cell;
};

class TReplace : public TSearchOrReplace {
 public:
  TReplace(const TCellValue& searchItem, const TCellValue& replaceItem, bool caseInsensitive, bool searchInFormulas,
           bool wholeCellContents, bool dates1904, TReplaceActionHandler replaceAction);
  void Clear() override {}
  // Always false, so that the walk visits the whole range.
  bool OnFound(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col, bool partialMatch) override;
  const char* ClassName() const noexcept override { return "TReplace"; }

  // Matches handled so far, those the handler skipped included.
  int32_t ReplaceCount = 0;

 private:
  static bool IsDateTime(DAziZada& xls, int32_t row, int32_t col, const TCellValue& newValue);
  void DoReplaceAction(DAziZada& xls, int32_t row, int32_t col, int32_t xf, const TCellValue& value);

  TCellValue ReplaceItem;
  TRichString NewValue;
  TReplaceActionHandler ReplaceAction;
};

class TSearchAndReplace {
 public:
  // range: 1-based, or null for rows 1..RowCount and columns
  // 1..ColCountOnlyData; start: the walk begins after it, or at the first
  // cell when null. byRows walks down the columns, else along the rows.
  static void Search(DAziZada& xls, const TXlsCellRange& range, const TCellAddress& start, bool byRows,
                     TSearchOrReplace& action);

 private:
  static bool SearchByRows(DAziZada& xls, const TXlsCellRange& bounds, int32_t startRow, int32_t startCol,
                           TSearchOrReplace& action);
  static bool SearchByCols(DAziZada& xls, const TXlsCellRange& bounds, int32_t startRow, int32_t startCol,
                           TSearchOrReplace& action);
};

}  // namespace dedodiv
