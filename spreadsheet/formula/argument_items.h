#pragma once
// The readings of one element of a function's argument that both the calls
// made element by element (TBaseParsedToken::DoArguments) and the flat walk
// of array operands (flat_array_eval.cpp) make, so that both give the same
// values and errors. The bodies are in token_arguments.cpp.

#include <cstdint>

#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

// The text of a value as a text argument reads it.
UString CellText(const TFormulaValue& v);

// The value of one element of an argument as its type reads it: false with
// the error that stands for the element where it gives none.
bool ConvertObjectItem(const TFormulaValue& item, const TFormulaValue& defaultValue, TFormulaValue& value,
                       TArgType argType, bool dates1904, TFormulaValue& error);

// The whole part of a number argument, held to the int32_t range (0 where
// the value is no number).
int32_t IntegerPart(const TFormulaValue& v);

// The text of an argument's value: empty for an empty or missing argument.
UString TextPart(const TFormulaValue& v);

}  // namespace dedodiv
