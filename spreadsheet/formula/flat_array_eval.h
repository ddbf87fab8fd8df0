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
// operator, and parts among them that read no range ("k"&ROW(), LOWER("X"),
// an array constant: literals, operators and functions that give a value and
// depend on their arguments alone), which the general evaluation evaluates
// once and whose value is then broadcast as a literal's is; and functions
// that give a value per element (LEN, LEFT, MID, MOD, ABS, ISNUMBER...) over
// references, which the general evaluation evaluates and whose array the
// operators then read flat. Any other token (another function over a
// reference, names, unions, volatile functions) leaves the expression to the
// general evaluation, untouched. The bodies are in
// token_arguments.cpp, beside the range and array arguments they serve.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

// Rows x Cols values, row by row; no rows means no array.
struct TFlatArray {
  int32_t Rows = 0;
  int32_t Cols = 0;
  std::vector<TFormulaValue> Items;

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
  const TFormulaValue& At(int32_t row, int32_t col) const {
    return Items[static_cast<size_t>(row) * static_cast<size_t>(Cols) + static_cast<size_t>(col)];
  }
  // The array in the row-vector form of formula values.
  TFormulaValueArrayRef ToArray() const;
};

// Evaluates the operand that ends at the list position as an array formula
// (the caller has set the array-formula mode) when it is such an
// expression: true with the position before it and either array filled
// (an array result) or value set; false, with the position unchanged, for
// any other operand (and for a broadcast past MaxArrayCells elements).
bool EvaluateFlatArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                       TFormulaValue& value, TFlatArray& array);

// TBaseParsedToken::GetRangeOrArray, whose array result stays flat in
// `flat` (array then null) where the operand is such an expression; other
// arrays come in `array` as there.
TZozFormulaErrorValue GetRangeOrFlatArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack, TAddressArray& addresses,
                                          TFormulaValueArrayRef& array, TFlatArray& flat,
                                          TZozFormulaErrorValue errNotRange, bool allowArrays, bool allowSingle,
                                          bool convertToNumber);

}  // namespace dedodiv
