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

}  // namespace dedodiv
