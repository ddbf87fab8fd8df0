#pragma once
// The bounds on what one evaluation may build, and the trace entry of a
// formula that met one. An array past MaxArrayCells values, or texts past
// MaxArrayTextUnits code units built one per element of an array, make the
// formula's value an error (#NUM!) instead of allocating without bound; the
// trace says which bound was met, once per evaluation that met it, so that
// a workbook whose formula asked for 2^34 values or 30 GB of text tells why
// its result is an error.

#include <cstdint>

#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

// Code units of text (two bytes each) the elements of one array built by
// evaluation may hold together: 256 MB.
constexpr int64_t MaxArrayTextUnits = int64_t{1} << 27;

// True when rows x cols values fit in an array built during evaluation;
// false, with the trace entry written, when they do not.
bool ArrayFitsLimit(int64_t rows, int64_t cols);

// The error value of an array past the limit, with its trace entry.
TFormulaValue ArrayLimitError(int64_t rows, int64_t cols);

// The error value of texts built per element past MaxArrayTextUnits, with
// its trace entry; `elements` is how many were built when the bound was met.
TFormulaValue TextBudgetError(int64_t elements);

// #NUM! with a trace entry saying which bound a formula met, and a number
// as the entries write it.
TFormulaValue WorkLimitError(const UString& message);
UString WorkLimitNumber(int64_t n);

// The trace entry of criteria walked past their budget of positions.
void TraceCriteriaWork(int64_t positions);

// Counts the text an array's elements hold as they are made.
class TTextBudget {
 public:
  // False once the texts counted pass MaxArrayTextUnits.
  bool Add(const TSingleFormulaValue& v) {
    if (v.IsString()) FUnits += static_cast<int64_t>(v.AsString().size());
    return FUnits <= MaxArrayTextUnits;
  }
  bool Add(const TFormulaValue& v) {
    if (v.IsString()) FUnits += static_cast<int64_t>(v.ItemRef(0, 0).AsString().size());
    return FUnits <= MaxArrayTextUnits;
  }

 private:
  int64_t FUnits = 0;
};

}  // namespace dedodiv
