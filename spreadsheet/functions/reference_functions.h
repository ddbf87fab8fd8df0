#pragma once
// The reference functions: INDIRECT, OFFSET, INDEX, ADDRESS, CHOOSE, SINGLE,
// TRANSPOSE, HYPERLINK, ROW, COLUMN, ROWS, COLUMNS and AREAS.

#include <vector>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

// INDIRECT: a reference read from text at every evaluation: an A1 or R1C1
// address (with a sheet or workbook part), a defined name of a range, or a
// table with an optional bracketed section or column. Inside the argument of a
// range aggregate in an array formula an array of texts becomes an array of
// references (and TAddressResult is set), which the aggregate walks one by
// one.
class TIndirectToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TIndirectToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  // What the aggregate makes of one reference value: its own error for an
  // error, #REF! for a value that is no reference or whose corners lie in two
  // workbooks, else Agg over the range in the reference's workbook.
  static TFormulaValue CalcOneIndirect(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                       TCalcStack calcStack, const TFormulaValue& reference);
  // One text (or the first item of an array) as an address or a range;
  // #REF! for text that names nothing on the sheets.
  static TFormulaValue EvaluateOneRef(TWorkbookInfo& info, bool a1, const TFormulaValue& value);
};

// OFFSET: the reference moved by rows and columns and resized. Its value
// path reads the cells (an array in an array formula) or hands the range to
// the caller's aggregate.
class TOffsetToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TOffsetToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;

 private:
  // The corners of the new range (1-based), or the error; the arguments
  // are consumed either way.
  TFormulaValue CalcRange(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                          TCalcStack calcStack, TAddress& first, TAddress& last) const;
};

// INDEX of an array or of one area of a reference, by row, column and area
// number; arrays of row or column numbers give an array of results.
class TIndexToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TIndexToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;

 private:
  TFormulaValue EvaluateValOrRef(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                 TCalcState& calcState, TCalcStack calcStack, bool asRef) const;
  TFormulaValue GetOneIndex(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                            TCalcStack calcStack, bool asRef, const TFormulaValueArrayRef& array, int32_t area,
                            const TFormulaValue& rowValue, const TFormulaValue& colValue,
                            const TAddressArray& areas, bool broadcast) const;
};

// ADDRESS: the text of a cell reference, A1 or R1C1, with an optional sheet.
class TAddressToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TAddressToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  static TFormulaValue CalcAddress(int32_t row, int32_t col, int32_t absKind, bool a1, const UString& sheet);
};

// CHOOSE: the argument the index picks (broadcast over array arguments).
// It has no reference form.
class TChooseToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TChooseToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
};

// SINGLE: the implicit intersection of a range with the formula's row or
// column, as a value or (EvaluateRef) as the cell's address.
class TSingleToken : public TBaseFunctionToken {
 public:
  TSingleToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TSingleToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;

 private:
  TFormulaValue Calc(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                     bool asRef) const;
};

// TRANSPOSE of an array (in any formula) or of a range (array formulas only).
class TTransposeToken : public TBaseFunctionToken {
 public:
  TTransposeToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TTransposeToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// HYPERLINK: the friendly name when given, else the link text; the link is
// not followed.
class THyperlinkToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(THyperlinkToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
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
