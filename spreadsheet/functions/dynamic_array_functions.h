#pragma once
// The dynamic-array functions: VSTACK, HSTACK, TOROW, TOCOL, WRAPROWS,
// WRAPCOLS (stacking and reshaping), TAKE, DROP, CHOOSEROWS, CHOOSECOLS,
// EXPAND (slicing and expanding), FILTER, SORT, SORTBY and UNIQUE, SEQUENCE
// and RANDARRAY. Each builds a fresh array from ranges of one area or arrays
// (a single value is a one-by-one array); a range is read cell by cell with
// recalculation. The arguments are pulled from the last to the first, so the
// right-most failing argument decides.
//
// Decisions: the generating functions (SEQUENCE, RANDARRAY, EXPAND) refuse a
// result beyond the sheet grid or larger than MaxArrayCells with #VALUE!;
// functions that read a range whole refuse one of more than MaxArrayCells
// cells with #NUM!, as every array built during evaluation does.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/random.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/values/sort_keys.h"

namespace dedodiv {

namespace array_functions {
class TArgumentCursor;
}

#define DEDODIV_ARRAY_TOKEN(ClassName)                                                                \
  class ClassName : public TBaseFunctionToken {                                                       \
   public:                                                                                            \
    using TBaseFunctionToken::TBaseFunctionToken;                                                     \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                    \
    TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,    \
                           TCalcState& calcState, TCalcStack calcStack) override;                     \
  };

// VSTACK and HSTACK: the sources below (beside) each other, each sheet of a
// range over several sheets as its own block; shorter sources padded with
// #N/A.
DEDODIV_ARRAY_TOKEN(TVStackToken)
DEDODIV_ARRAY_TOKEN(THStackToken)

// TOROW and TOCOL: one source as a single row or column, scanned by rows or
// by columns, optionally leaving out blanks (1), errors (2) or both (3).
class TToRowColToken : public TBaseFunctionToken {
 public:
  TToRowColToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool toCol)
      : TBaseFunctionToken(argCount, id, params), FToCol(toCol) {}
  DEDODIV_TOKEN_CLONE(TToRowColToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // Whether ignore drops the value.
  static bool IgnoreCell(int32_t ignore, const TSingleFormulaValue& value);

 private:
  bool FToCol;
};

// WRAPROWS and WRAPCOLS: a one-dimensional source cut into rows (columns) of
// wrap_count values, the last padded.
class TWrapRowsColsToken : public TBaseFunctionToken {
 public:
  TWrapRowsColsToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool wrapCols)
      : TBaseFunctionToken(argCount, id, params), FWrapCols(wrapCols) {}
  DEDODIV_TOKEN_CLONE(TWrapRowsColsToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  bool FWrapCols;
};

// TAKE and DROP: leading or trailing rows and columns kept or removed.
class TTakeAndDropToken : public TBaseFunctionToken {
 public:
  TTakeAndDropToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool drop)
      : TBaseFunctionToken(argCount, id, params), FDrop(drop) {}
  DEDODIV_TOKEN_CLONE(TTakeAndDropToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The count given turned into a take count for a source of size lines:
  // positive leading, negative trailing, 0 when nothing is left.
  int32_t ConvertTakeToDrop(int32_t n, int32_t size) const;

 private:
  bool FDrop;
};

// CHOOSEROWS and CHOOSECOLS: lines picked by position (negative from the
// end), in argument order, repetitions allowed.
class TChooseRowColToken : public TBaseFunctionToken {
 public:
  TChooseRowColToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool cols)
      : TBaseFunctionToken(argCount, id, params), FCols(cols) {}
  DEDODIV_TOKEN_CLONE(TChooseRowColToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  bool FCols;
};

// EXPAND: the source grown to rows x columns, new cells padded.
DEDODIV_ARRAY_TOKEN(TExpandToken)
// FILTER: the rows (columns) whose include value is true.
DEDODIV_ARRAY_TOKEN(TFilterToken)
// SEQUENCE: an arithmetic progression, row by row.
DEDODIV_ARRAY_TOKEN(TSequenceToken)

// RANDARRAY: random numbers between min and max, whole ones on request. The
// generator lives with the token, so recalculations continue one sequence;
// a copy seeds its own.
class TRandArrayToken : public TBaseFunctionToken {
 public:
  TRandArrayToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseFunctionToken(argCount, id, params), rnd(TRandom::Create()) {}
  TBaseParsedToken* MemberwiseClone() const override;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  TRandom rnd;
};

// A read-only view of a range or an array, transposed on request, so that
// a line is always (line, position).
class TCellArray : public TDedoDivObject {
 public:
  TCellArray(TWorkbookInfo* info, TCalcState* calcState, TCalcStack calcStack, TFormulaValueArrayRef values,
             const TAddress& adr1, const TAddress& adr2, bool transpose);
  // The value at row i, column j (j, i when transposed); a formula cell
  // gives its recalculated result.
  TCellValue Get(int32_t i, int32_t j) const;
  // Rows for 0, columns for 1 (exchanged when transposed); 0 otherwise.
  int32_t GetLength(int32_t dimension) const;

  TWorkbookInfo* wi;
  TCalcState* CalcState;
  TCalcStack CalcStack;
  TFormulaValueArrayRef Values;
  TAddress adr1;
  TAddress adr2;
  bool Transpose;
};

// SORT and SORTBY: the lines of the source in the order of their keys, by a
// stable merge sort (equal keys keep the source order).
class TBaseSortToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static TSortOrder GetOrder(int32_t n) { return n == -1 ? TSortOrder::Descending : TSortOrder::Ascending; }

 protected:
  struct TParameters {
    bool ByCol = false;
    std::vector<TSortOrder> Orders;
    std::vector<int32_t> Indexes;
    std::vector<std::unique_ptr<TCellArray>> ByArrays;
  };
  // Reads every argument but the source. Empty on success, else the error.
  virtual TFormulaValue GetParameters(array_functions::TArgumentCursor& args, TWorkbookInfo& info,
                                      TCalcState& calcState, TCalcStack calcStack, TParameters& p) = 0;
  // One key per line of the source view; NoErrorValue or the error.
  virtual TZozFormulaErrorValue FillKeys(const TCellArray& source, TParameters& p, bool dates1904,
                                         std::vector<TKeyItem>& keys) = 0;
};

class TSortToken : public TBaseSortToken {
 public:
  using TBaseSortToken::TBaseSortToken;
  DEDODIV_TOKEN_CLONE(TSortToken)

 protected:
  TFormulaValue GetParameters(array_functions::TArgumentCursor& args, TWorkbookInfo& info, TCalcState& calcState,
                              TCalcStack calcStack, TParameters& p) override;
  TZozFormulaErrorValue FillKeys(const TCellArray& source, TParameters& p, bool dates1904,
                                 std::vector<TKeyItem>& keys) override;
};

class TSortByToken : public TBaseSortToken {
 public:
  using TBaseSortToken::TBaseSortToken;
  DEDODIV_TOKEN_CLONE(TSortByToken)

 protected:
  TFormulaValue GetParameters(array_functions::TArgumentCursor& args, TWorkbookInfo& info, TCalcState& calcState,
                              TCalcStack calcStack, TParameters& p) override;
  TZozFormulaErrorValue FillKeys(const TCellArray& source, TParameters& p, bool dates1904,
                                 std::vector<TKeyItem>& keys) override;
};

// UNIQUE: the distinct lines in the order of their first occurrence, or the
// lines that occur once. Lines are equal when their values are pairwise
// equal: the same error, both empty, numbers (and date-times) of the same
// serial, texts equal ignoring case, the same truth value; values of
// different kinds never are.
DEDODIV_ARRAY_TOKEN(TUniqueToken)

#undef DEDODIV_ARRAY_TOKEN

// Registers the functions above, the lambda-calling functions and the
// joining and splitting text functions.
void RegisterDynamicArrayFunctions();

}  // namespace dedodiv
