#pragma once
// What the dynamic-array, lambda-calling and joining functions share: a
// cursor over a call's arguments that evaluates them in any order and leaves
// the read position before the first argument on every path (early returns
// and exceptions included), and the source of a shaping function, a range of
// one area or an array, read cell by cell.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv::array_functions {

using Err = TZozFormulaErrorValue;

// The largest results the generating functions build: the sheet grid, and
// no more cells than any array built during evaluation may hold.
constexpr int64_t MaxResultRows = 1048576;
constexpr int64_t MaxResultCols = 16384;

inline bool FitsResult(int64_t rows, int64_t cols) {
  return rows >= 1 && cols >= 1 && rows <= MaxResultRows && cols <= MaxResultCols && rows * cols <= MaxArrayCells;
}

// A source read whole would hold more cells than an array may (#NUM!).
inline bool TooLarge(int64_t rows, int64_t cols) { return !ArrayFitsLimit(rows, cols); }

class TArgumentCursor {
 public:
  TArgumentCursor(const TBaseParsedToken& token, TParsedTokenList& list) : FList(list) {
    bool failed = false;
    FEnds = token.CalcArgumentsPositions(list, failed);
    FFailed = failed;
    FBefore = list.SavePosition();
  }
  ~TArgumentCursor() { FList.RestorePosition(FBefore); }
  TArgumentCursor(const TArgumentCursor&) = delete;
  TArgumentCursor& operator=(const TArgumentCursor&) = delete;

  // The arguments could not be told apart.
  bool Failed() const { return FFailed; }
  int32_t Count() const { return static_cast<int32_t>(FEnds.size()); }
  // The end of each argument, entry 0 for the last.
  const std::vector<int32_t>& Positions() const { return FEnds; }
  // Puts the read position at the end of argument k (0 the first).
  void MoveTo(int32_t k) { FList.MoveTo(FEnds[static_cast<size_t>(Count() - 1 - k)]); }
  // Argument k on the value path.
  TFormulaValue Evaluate(int32_t k, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
    MoveTo(k);
    return FList.EvaluateToken(info, calcState, calcStack);
  }
  TParsedTokenList& List() { return FList; }

 private:
  TParsedTokenList& FList;
  std::vector<int32_t> FEnds;
  int32_t FBefore = 0;
  bool FFailed = false;
};

// A range of one area (possibly over several sheets) or an array.
struct TArraySource {
  TAddress First = NullAddress();
  TAddress Last = NullAddress();
  TFormulaValueArrayRef Array;

  bool IsRange() const { return Array == nullptr && AddressHasValue(First) && AddressHasValue(Last); }
  int32_t Row1() const { return First.Row < Last.Row ? First.Row : Last.Row; }
  int32_t Row2() const { return First.Row < Last.Row ? Last.Row : First.Row; }
  int32_t Col1() const { return First.Col < Last.Col ? First.Col : Last.Col; }
  int32_t Col2() const { return First.Col < Last.Col ? Last.Col : First.Col; }
  int32_t Sheet1() const { return First.Sheet < Last.Sheet ? First.Sheet : Last.Sheet; }
  int32_t Sheet2() const { return First.Sheet < Last.Sheet ? Last.Sheet : First.Sheet; }
  bool SameBook() const { return First.Xls == Last.Xls && First.BookName == Last.BookName; }
  bool SameSheet() const { return SameBook() && First.Sheet == Last.Sheet; }
  int32_t ArrayRows() const { return Array == nullptr ? 0 : static_cast<int32_t>(Array->size()); }
  int32_t ArrayCols() const { return Array == nullptr || Array->empty() ? 0 : static_cast<int32_t>((*Array)[0].size()); }
  // An omitted argument read as a source: a one-by-one array holding it.
  bool IsOmitted() const {
    return Array != nullptr && Array->size() == 1 && (*Array)[0].size() == 1 && (*Array)[0][0].IsMissingArg();
  }
};

// The argument at the read position as a source: references of one area,
// arrays, and single values as one-by-one arrays; a reference of several
// areas is #REF!. An argument written as nothing is an omitted source.
inline Err ReadSource(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                      TArraySource& source) {
  source = TArraySource();
  if (dynamic_cast<const TMissingArgDataToken*>(list.PeekSkipWs()) != nullptr) {
    list.Flush();
    source.Array = std::make_shared<TFormulaValueArray>(1, TFormulaValueRow{TSingleFormulaValue::MissingArg()});
    return NoErrorValue;
  }
  return TBaseParsedToken::GetRangeOrArray(list, info, calcState, calcStack, source.First, source.Last, source.Array,
                                           Err::ErrRef, true, true, false);
}

// A cell of the source's first workbook as a single value (a formula gives
// its freshly calculated result, an empty cell the empty value).
inline TSingleFormulaValue ReadCell(const TArraySource& source, int32_t sheet, int32_t row, int32_t col,
                                    TCalcState& calcState, TCalcStack calcStack) {
  if (source.First.Xls == nullptr) return TSingleFormulaValue(Err::ErrRef);
  return BookOf(source.First)->GetCellValueAndRecalc(sheet, row, col, -1, calcState, calcStack).ToSingleFormulaValue();
}

// The element at (row, col) counted from 0: of the array, or the cell of the
// range's first sheet.
inline TSingleFormulaValue ItemAt(const TArraySource& source, int32_t row, int32_t col, TCalcState& calcState,
                                  TCalcStack calcStack) {
  if (source.Array != nullptr) {
    const TFormulaValueArray& a = *source.Array;
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= a.size() ||
        static_cast<size_t>(col) >= a[static_cast<size_t>(row)].size())
      return TSingleFormulaValue(Err::ErrNA);
    return a[static_cast<size_t>(row)][static_cast<size_t>(col)];
  }
  return ReadCell(source, source.First.Sheet, source.Row1() + row, source.Col1() + col, calcState, calcStack);
}

// Rows and columns of the source on one sheet; false with the error for a
// range across workbooks or sheets, or for neither range nor array.
inline bool SourceSize(const TArraySource& source, int32_t& rows, int32_t& cols, Err errAcross, Err& err) {
  rows = cols = 0;
  err = NoErrorValue;
  if (source.IsRange()) {
    if (!source.SameSheet()) {
      err = errAcross;
      return false;
    }
    rows = source.Row2() - source.Row1() + 1;
    cols = source.Col2() - source.Col1() + 1;
    return true;
  }
  if (source.Array != nullptr) {
    rows = source.ArrayRows();
    cols = source.ArrayCols();
    return true;
  }
  err = Err::ErrValue;
  return false;
}

inline TFormulaValue Error(Err e) { return TFormulaValue(e); }

// An array of rows x cols empty values.
inline TFormulaValueArrayRef NewArray(int32_t rows, int32_t cols) {
  return std::make_shared<TFormulaValueArray>(static_cast<size_t>(rows), static_cast<size_t>(cols));
}

// A value stored as one element: a one-by-one array gives its element, an
// array without elements the empty value; a larger array raises "Formula
// value is an array. Expecting simple type.".
inline TSingleFormulaValue AsElement(const TFormulaValue& v) { return v.AsSingleValue(); }

}  // namespace dedodiv::array_functions
