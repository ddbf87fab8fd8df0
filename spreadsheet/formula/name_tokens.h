#pragma once
// Evaluating defined names, names through the external-sheet table, calls
// of user-defined functions and LAMBDAs through a name, and the built-in
// functions the engine cannot calculate. The classes are declared with the
// other token classes (token_classes.h); their bodies are here.
//
// A name evaluates its own token list in the context of the cell being
// calculated. Each token counts the evaluations of itself under way, so a
// name defined through itself stops with #NAME? (reported as a circular
// reference) after MaxNameRecursion levels instead of exhausting the stack.
//
// A call through a name (function index 255) evaluates its arguments and
// pushes them as a parameter frame, then evaluates the name: a LAMBDA value
// is called with the frame, the name of an add-in function calls the
// function the workbook registered for it.

#include <cstdint>

#include "spreadsheet/formula/token_classes.h"

namespace dedodiv {

struct TUserDefinedFunctionContainer;

// Nested evaluations of one name token allowed before #NAME?.
constexpr int32_t MaxNameRecursion = 509;

namespace NameTokens {

// Calls the user-defined function of that name (its registration when the
// caller found it, else the one the workbook finds by the name) with the
// arguments of the parameter frame on top of the stack; #NAME? without a
// frame.
TFormulaValue CalcUDF(const UString& name, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                      const TUserDefinedFunctionContainer* function = nullptr);

// The same call with its arguments given (as CalcUDF hands them from the
// frame); info.Xls must be set.
TFormulaValue CallUDF(const UString& name, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                      const TUserDefinedFunctionContainer* function, const std::vector<TFormulaValue>& values);

// A function result as a formula may hold it: a reference to one cell of
// this workbook becomes the cell's (recalculated) value, any other
// reference #VALUE!.
TFormulaValue ConvertToAllowedResult(TFormulaWorkbook* xls, TCalcState& calcState, TCalcStack calcStack,
                                     const TFormulaValue& value, bool dates1904);

}  // namespace NameTokens

}  // namespace dedodiv
