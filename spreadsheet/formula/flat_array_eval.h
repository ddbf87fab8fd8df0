#pragma once
// Array arguments kept as one run of values. An argument such as
// (Data!E1:E10000>5)*Data!D1:D10000 evaluated as an array formula builds an
// array per reference and per operator, each a vector per row; here the
// references are read straight into one vector each and the operators run
// over those vectors, with the results the array evaluation gives (errors,
// texts, booleans, empty cells, broadcasting and its #N/A, the #NUM! of a
// failed operation).
//
// Decision: only expressions of references, literals, parentheses and the
// arithmetic and comparison operators take this road, with at least one
// operator (or a function below over ranges); parts among them that read no
// range or only single cells ("k"&ROW(), Keys!$A1&"x", LOWER("X"), an array
// constant: literals, operators and functions that give a value and depend
// on their arguments alone), which the general evaluation evaluates once and
// whose value is then broadcast as a literal's is; functions that apply
// element by element through their evaluation templates (ABS, MONTH, LEN,
// UPPER, MOD, ROUND, WEEKDAY, ISNUMBER, ISBLANK, SEARCH...), which run on the
// vectors over any operand of the road with the conversions and errors of
// those templates; and other functions that give a value per element (LEFT,
// MID, VALUE...) directly over references, which the general evaluation
// evaluates and whose array the operators then read flat. Any other token
// (another function over a reference, names, unions, volatile functions)
// leaves the expression to the general evaluation, untouched, as does a
// function of the road none of whose arguments turns out to be an array.
// The bodies are in flat_array_eval.cpp.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

// Rows x Cols values, row by row; no rows means no array.
struct TFlatArray {
  int32_t Rows = 0;
  int32_t Cols = 0;
  // The values, unless Shared holds them.
  std::vector<TFormulaValue> Items;
  // A block of cells the pass keeps (its criteria cache), read in place
  // instead of copied: formula after formula reads the same columns, and a
  // copy of each value is a count taken on its text, which threads reading
  // the same block contend for. Items is then empty, and the array is
  // never written.
  std::shared_ptr<const std::vector<TFormulaValue>> Shared;
  // Where Tail is not empty, the rows from Held on are each the row it holds
  // (Cols values), and Items or Shared hold the Held rows above them: a
  // whole column read to the sheet's last row keeps the empty rows below as
  // one row, which the operators and functions of the walk carry through
  // (an empty cell compared with "" is TRUE, so that row is not always
  // empty).
  int32_t Held = 0;
  std::vector<TFormulaValue> Tail;

  TFlatArray() = default;
  TFlatArray(const TFlatArray&) = default;
  TFlatArray(TFlatArray&&) noexcept = default;
  TFlatArray& operator=(const TFlatArray&) = default;
  TFlatArray& operator=(TFlatArray&&) noexcept = default;
  // Hands the run of values back to this thread's spares (see ReserveRun).
  ~TFlatArray();
  // Items with room for `count` values, taken from a run an earlier array of
  // this thread left where one is large enough: a recalculation evaluates
  // arrays of the same shapes formula after formula, and a fresh run of a
  // column's size from the allocator can cost a page fault every 4 KB
  // written when the allocator gives such runs back to the system between
  // formulas.
  void ReserveRun(size_t count);

  bool IsArray() const { return Rows > 0; }
  // Whether the values are the array's own, to be written.
  bool Owned() const { return Shared == nullptr; }
  bool HasTail() const { return !Tail.empty(); }
  // The rows Items or Shared hold.
  int32_t HeldRows() const { return HasTail() ? Held : Rows; }
  // The HeldRows() x Cols values.
  const TFormulaValue* Values() const { return Shared != nullptr ? Shared->data() : Items.data(); }
  const TFormulaValue& At(int32_t row, int32_t col) const {
    if (row >= Held && HasTail()) return Tail[static_cast<size_t>(col)];
    return Values()[static_cast<size_t>(row) * static_cast<size_t>(Cols) + static_cast<size_t>(col)];
  }
  // Writes the rows the tail stands for out in Items, which then hold all
  // Rows x Cols values.
  void Expand();
  // The array in the row-vector form of formula values.
  TFormulaValueArrayRef ToArray() const;
};

// Evaluates the operand that ends at the list position as an array formula
// (the caller has set the array-formula mode) when it is such an
// expression: true with the position before it and either array filled
// (an array result) or value set; false, with the position unchanged, for
// any other operand (and for a broadcast past MaxArrayCells elements).
// With keepTail, the array may end in a tail (TFlatArray::Tail), which the
// caller reads; else it holds every value.
bool EvaluateFlatArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                       TFormulaValue& value, TFlatArray& array, bool keepTail = false);

// TBaseParsedToken::GetRangeOrArray, whose array result stays flat in
// `flat` (array then null) where the operand is such an expression, with
// its tail where keepTail allows one; other arrays come in `array` as there.
TZozFormulaErrorValue GetRangeOrFlatArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack, TAddressArray& addresses,
                                          TFormulaValueArrayRef& array, TFlatArray& flat,
                                          TZozFormulaErrorValue errNotRange, bool allowArrays, bool allowSingle,
                                          bool convertToNumber, bool keepTail = false);

}  // namespace dedodiv
