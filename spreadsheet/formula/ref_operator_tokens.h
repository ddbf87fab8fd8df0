#pragma once
// The behaviour of the reference operators (range ":", union "," and
// intersection " ") and of the placeholder for constructs evaluation cannot
// calculate, declared with the token classes, whose Evaluate and
// EvaluateRef forward here. The operators work on address lists (pairs of
// corners, one pair per rectangle); in value context the combined
// rectangles go to the caller's aggregator like those of a reference token.
//
// Decision: a rectangle spanning several sheets or books (a 3-D operand)
// takes no part in a range or an intersection; only rectangles with all
// corners on one sheet of one book are combined.

#include <cstdint>

#include "spreadsheet/formula/token_classes.h"

namespace dedodiv {

class TRefOperators {
 public:
  TRefOperators() = delete;

  // Range and intersection, told apart by the token's identifier.
  static TFormulaValue EvaluateRefOp(const TBaseRefOpToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                     TBaseAggregate& aggregate, TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateRefOpRef(const TBaseRefOpToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                        TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue ManageRange(int32_t id, const TAddressArray& right, const TAddressArray& left);
  // Grows the rectangle in result to cover (a3, a4) too, or empties result.
  static void ExpandRanges(TAddressArray& result, const TAddress& a1, const TAddress& a2, const TAddress& a3,
                           const TAddress& a4);
  // Appends the overlap of (a1, a2) and (a3, a4), when there is one.
  static void IntersectRanges(TAddressArray& list, const TAddress& a1, const TAddress& a2, const TAddress& a3,
                              const TAddress& a4);

  static TFormulaValue EvaluateUnion(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                     TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateUnionRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                        TCalcStack calcStack);

  // Reports the construct, skips its operands and gives #N/A.
  static TFormulaValue EvaluateUnsupported(const TUnsupportedToken& token, TParsedTokenList& list,
                                           TWorkbookInfo& info);
  // Same class, argument count and identifier.
  static bool SameUnsupported(const TUnsupportedToken& token, const TBaseParsedToken* other);
};

}  // namespace dedodiv
