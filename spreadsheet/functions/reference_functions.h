#pragma once
// The reference functions the range aggregates share. INDIRECT resolves one
// reference for an aggregate here; its token's own evaluation (reading the
// reference text) comes with the other reference functions.

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TIndirectToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  // What the aggregate makes of one reference value: its own error for an
  // error, #REF! for a value that is no reference or whose corners lie in two
  // workbooks, else Agg over the range in the reference's workbook.
  static TFormulaValue CalcOneIndirect(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                       TCalcStack calcStack, const TFormulaValue& reference);
};

// ROW (IsCol false) and COLUMN: without argument the formula cell's row or
// column (a column of them over a formula range); with a reference its first
// row or column, or all of them in an array formula. A reference that does
// not come as one area (a union, an array of references) gives #REF! or
// #VALUE!.
class TRowColToken : public TBaseFunctionToken {
 public:
  TRowColToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool isCol)
      : TBaseFunctionToken(argCount, id, params), IsCol(isCol) {}
  DEDODIV_TOKEN_CLONE(TRowColToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  bool IsCol;
};

// ROWS (IsCol false) and COLUMNS of a reference or an array.
class TRowsColsToken : public TBaseFunctionToken {
 public:
  TRowsColsToken(int32_t id, const TFunctionParams& params, bool isCol)
      : TBaseFunctionToken(1, id, params), IsCol(isCol) {}
  DEDODIV_TOKEN_CLONE(TRowsColsToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  bool IsCol;
};

class TAreasToken : public TBaseFunctionToken {
 public:
  TAreasToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TAreasToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
