#pragma once
// Functions that read their arguments one value at a time through their own
// readers (the loan and distribution functions, LOG, FIND...) give, for an
// array among those values, one result per element, as the one-number
// functions do: the call is made again for each element with the arguments'
// values at that place. A single value stands for every element, a one-row
// or one-column array answers along its dimension, and a place outside an
// array gives #N/A. A call that meets no array reads its arguments once,
// from the list, as it always did; only a call whose reader meets an array
// reads them again, all of them, as values.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"

namespace dedodiv {

class TValueLift {
 public:
  // The reader takes its arguments from the list (else from Next()).
  bool FromList() const { return FValues == nullptr; }
  // A reader taking its arguments from the list met an array of more than
  // one element and gave up: the call is made again element by element.
  void MeetArray() { FMetArray = true; }
  bool MetArray() const { return FMetArray; }
  // The value of the next argument of this element, the last argument first.
  TFormulaValue Next() {
    if (FNext >= FValues->size()) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    return (*FValues)[FNext++];
  }
  void SetElement(const std::vector<TFormulaValue>* values) {
    FValues = values;
    FNext = 0;
  }

 private:
  const std::vector<TFormulaValue>* FValues = nullptr;
  size_t FNext = 0;
  bool FMetArray = false;
};

// Calls call(lift) once with the arguments on the list; when its reader met
// an array, reads the argCount arguments again with read() (each as the
// value the reader would see, or the array) and calls call(lift) once per
// element. The list is left before the first argument.
template <class Read, class Call>
TFormulaValue LiftOverArrays(TParsedTokenList& list, int32_t argCount, Read&& read, Call&& call) {
  TValueLift lift;
  const int32_t start = list.SavePosition();
  TFormulaValue result = call(lift);
  if (!lift.MetArray()) return result;
  list.RestorePosition(start);
  std::vector<TFormulaValue> values(static_cast<size_t>(argCount));
  std::vector<TFormulaValueArrayRef> arrays(static_cast<size_t>(argCount));
  int32_t rows = 1, cols = 1;
  for (size_t k = 0; k < values.size(); ++k) {
    values[k] = read();
    if (values[k].IsArray()) {
      arrays[k] = values[k].AsArray();
      TBaseParsedToken::GetMaxArrayDim(arrays[k], rows, cols);
    }
  }
  if (!ArrayFitsLimit(rows, cols)) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  TTextBudget texts;
  std::vector<TFormulaValue> element(values.size());
  TFullArray r(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      for (size_t k = 0; k < values.size(); ++k)
        element[k] = arrays[k] == nullptr ? values[k] : TBaseParsedToken::GetItem(arrays[k], i, j);
      TValueLift one;
      one.SetElement(&element);
      TFormulaValue v;
      try {
        v = call(one);
      } catch (const EMathError&) {
        v = TFormulaValue(TZozFormulaErrorValue::ErrNum);
      }
      // An element's result is one value (an array in it gives its first).
      TFormulaValue& item = r[static_cast<size_t>(i)][static_cast<size_t>(j)];
      item = FiniteElement(TBaseParsedToken::UnPackToFirstElement(v));
      if (!texts.Add(item)) return TextBudgetError(int64_t{i} * cols + j + 1);
    }
  return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
}

}  // namespace dedodiv
