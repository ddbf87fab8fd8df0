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
// item's text). A text item may hold wildcards: "*" stands for any run of
// characters, "?" for any one, and "~" makes the "*", "?" or "~" after it
// stand for itself; a "*" takes as much of the text as it can. With formulas
// searched, a formula cell is compared by its text, and the cells of an
// array formula but its top-left one never match.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

// A search text with wildcards, compared as the search compares (upper-cased
// on both sides when the case is ignored). Positions are 0-based.
class TWildcardPattern {
 public:
  TWildcardPattern(const UString& pattern, bool caseInsensitive);
  // Whether the text has a "*", "?" or "~", which a search reads as wildcards.
  static bool HasWildcards(const UString& text);

  bool MatchesWhole(const UString& text) const;
  // The first match that starts at or after `from`, as long as it can be;
  // false when there is none.
  bool Find(const UString& text, size_t from, size_t& start, size_t& length) const;
  // Every match, from the start, each after the one before.
  std::vector<std::pair<size_t, size_t>> FindAll(const UString& text) const;

 private:
  struct TChar {
    char16_t Char;
    bool Any;
  };
  using TSegment = std::vector<TChar>;
  bool At(const UString& text, size_t pos, const TSegment& segment) const;
  // The first place from `from` where the segment ends at or before `limit`.
  size_t First(const UString& text, size_t from, size_t limit, const TSegment& segment) const;
  size_t Last(const UString& text, size_t from, const TSegment& segment) const;
  UString Folded(const UString& text) const;

  bool FCaseInsensitive;
  // The pieces between the stars, none empty.
  std::vector<TSegment> FSegments;
  bool FLeadingStar = false;
  bool FTrailingStar = false;
};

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
  // A text item with wildcards.
  std::optional<TWildcardPattern> Pattern;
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
