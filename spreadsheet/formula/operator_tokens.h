#pragma once
// The behaviour of the arithmetic (+ - * / ^ % and unary minus), unary
// plus, text (&) and comparison operators declared with the token classes;
// their Evaluate (and, for unary plus, EvaluateRef) forward here. An
// operator is told by its identifier. Operands are pulled right first;
// "right" and "left" name them by their place in the formula text.
//
// Decisions: a floating-point failure of one element (overflow, an invalid
// operation, a result that is no finite number) raises EMathError, which
// makes the whole operation #NUM!, inside arrays too. Array arithmetic
// always builds a new array and never writes into an operand's array.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/token_classes.h"

namespace dedodiv {

class TOperators {
 public:
  TOperators() = delete;

  // --- Arithmetic (TBaseArithOpToken and its classes) ---
  static TFormulaValue EvaluateArith(const TBaseArithOpToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                     TCalcState& calcState, TCalcStack calcStack);
  // One element of the operator with identifier id: a is the right operand's
  // number, b the left one's (for unary operators both are the operand).
  static TFormulaValue Op(int32_t id, double a, double b);
  // One element of an array operation: the left operand's error first, a
  // value that is no number #VALUE!.
  static TFormulaValue ArrayElement(int32_t id, const TFormulaValue& left, const TFormulaValue& right,
                                    bool dates1904);
  // The operator over two values, at least one of them an array.
  static TFormulaValue ProcessArray(int32_t id, const TFormulaValue& right, const TFormulaValue& left,
                                    bool dates1904);

  // --- Unary plus ---
  static TFormulaValue EvaluateUPlus(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                     TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateUPlusRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                        TCalcStack calcStack);

  // --- Text ---
  static TFormulaValue EvaluateConcat(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack);
  // values[0] is the left text, values[1] the right one.
  static TFormulaValue ConcatOneArg(const std::vector<TFormulaValue>& values);

  // --- Comparisons (TEqualityToken and its classes) ---
  static TFormulaValue EvaluateComparison(const TEqualityToken& token, TParsedTokenList& list,
                                          TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                          TCalcStack calcStack);
  // The verdict of the comparison with identifier id from cmp, the
  // comparison of the right value with the left.
  static bool Verdict(int32_t id, int32_t cmp);
  static TFormulaValue CompareArrValues(int32_t id, const TFormulaValue& right, const TFormulaValue& left,
                                        bool dates1904, bool reportMode);
};

// b raised to a: integral exponents by square-and-multiply, so the work is
// logarithmic in the exponent and a negative base works.
double PowerOf(double b, double a);

}  // namespace dedodiv
