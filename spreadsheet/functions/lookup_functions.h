#pragma once
// The lookup engine and the functions on it: VLOOKUP, HLOOKUP, MATCH and
// LOOKUP.
//
// A search answers where, in one column or row of a sheet range (or the
// first column or row of an array), the value matching the lookup value
// lies under a match mode, and hands that position to a reader that turns it
// into the result. Column searches over a sheet read every row up to one
// past the used rows and share the workbook's lookup cache for the pass
// (only through TRecalcCaches::LookupFor); row searches visit only the
// stored cells of the row and compare one empty cell at most once.
// Approximate searches bisect, reading only the probed cells.
//
// Decisions a reader needs:
// - Only a scan that may resume (no wildcard pattern) is answered from the
//   cache or records into it, so a pattern never matches a value the cache
//   recorded under plain equality.
// - A resumed nearest scan starts from the candidate the cache holds for
//   the rows it already read, so its answer is the one a fresh scan gives.

#include <cstdint>
#include <functional>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

enum class TLookupMatchMode : int8_t {
  ExactMatchOrError = 0,
  ExactMatchOrSmaller = -1,
  ExactMatchOrLarger = 1,
  Wildcard = 2,
};

// How many lookups in this process were answered from the lookup cache
// without reading a cell (for benchmarks and tests).
int64_t LookupCacheHits();

// Turns a found position into the search's result.
using TLookupReader = std::function<TFormulaValue(int32_t position)>;

// Where a sheet search runs: the range is normalised by the search.
struct TLookupSheetRange {
  TFormulaWorkbook* Xls = nullptr;
  int32_t Sheet = 0;
  int32_t Row1 = 0;
  int32_t Col1 = 0;
  int32_t Row2 = 0;
  int32_t Col2 = 0;
};

class TBaseLookupToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

  static bool SameValues(const TFormulaValue& candidate, const TFormulaValue& lookup, bool useWildcards);
  static TFormulaValue CalcNearest(TLookupMatchMode mode, const TFormulaValue& nearest,
                                   const TFormulaValue& candidate, const TFormulaValue& lookup, int32_t& rc,
                                   int32_t position);
  static TFormulaValue CheckNearest(const TFormulaValue& candidate, const TFormulaValue& lookup,
                                    const TFormulaValue& nearest, int32_t direction, int32_t& rc, int32_t position);

 protected:
  virtual TFormulaValue LookupLinear(const TLookupSheetRange& range, int32_t lastTableRow, int32_t index,
                                     const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) = 0;
  virtual TFormulaValue LookupLinear(const TFormulaValueArrayRef& array, int32_t index, const TFormulaValue& lookup,
                                     bool dates1904) = 0;
  virtual TFormulaValue LookupBinary(const TLookupSheetRange& range, int32_t lastTableRow, int32_t index,
                                     const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) = 0;
  virtual TFormulaValue LookupBinary(const TFormulaValueArrayRef& array, int32_t index, const TFormulaValue& lookup,
                                     bool dates1904) = 0;
  // Whether the table is searched along its first row (HLOOKUP), else down
  // its first column (VLOOKUP).
  virtual bool SearchesAlongRow() const = 0;
};

// Searches along a row (HLOOKUP).
class THLookupToken : public TBaseLookupToken {
 public:
  THLookupToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseLookupToken(argCount, id, params) {}
  DEDODIV_TOKEN_CLONE(THLookupToken)

  static TFormulaValue LookupLinear(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                    TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                    TLookupMatchMode mode, const TFormulaValue& notFound,
                                    const TLookupReader& reader);
  static TFormulaValue LookupLinear(const TFormulaValueArrayRef& array, const TFormulaValue& lookup, bool dates1904,
                                    bool reverse,
                                    TLookupMatchMode mode, const TFormulaValue& notFound,
                                    const TLookupReader& reader);
  static TFormulaValue LookupBinary(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                    TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                    TLookupMatchMode mode, const TFormulaValue& notFound, bool isHLookup,
                                    const TLookupReader& reader);
  static TFormulaValue LookupBinary(const TFormulaValueArrayRef& array, const TFormulaValue& lookup,
                                    bool dates1904, bool reverse, TLookupMatchMode mode,
                                    const TFormulaValue& notFound, bool isHLookup, const TLookupReader& reader);

 protected:
  TFormulaValue LookupLinear(const TLookupSheetRange& range, int32_t lastTableRow, int32_t index,
                             const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue LookupLinear(const TFormulaValueArrayRef& array, int32_t index, const TFormulaValue& lookup,
                             bool dates1904) override;
  TFormulaValue LookupBinary(const TLookupSheetRange& range, int32_t lastTableRow, int32_t index,
                             const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue LookupBinary(const TFormulaValueArrayRef& array, int32_t index, const TFormulaValue& lookup,
                             bool dates1904) override;
  bool SearchesAlongRow() const override { return true; }
};

// Searches down a column (VLOOKUP), with the lookup cache.
class TVLookupToken : public TBaseLookupToken {
 public:
  TVLookupToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseLookupToken(argCount, id, params) {}
  DEDODIV_TOKEN_CLONE(TVLookupToken)

  static bool HasWildcard(const TFormulaValue& lookup);
  static bool CanContinueScanning(TLookupMatchMode mode, const TFormulaValue& lookup);

  static TFormulaValue LookupLinear(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                    TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                    TLookupMatchMode mode, const TFormulaValue& notFound,
                                    const TLookupReader& reader);
  static TFormulaValue LookupLinear(const TFormulaValueArrayRef& array, const TFormulaValue& lookup, bool dates1904,
                                    bool reverse,
                                    TLookupMatchMode mode, const TFormulaValue& notFound,
                                    const TLookupReader& reader);
  static TFormulaValue LookupBinary(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                    TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                    TLookupMatchMode mode, const TFormulaValue& notFound, bool isVLookup,
                                    const TLookupReader& reader);
  static TFormulaValue LookupBinary(const TFormulaValueArrayRef& array, const TFormulaValue& lookup,
                                    bool dates1904, bool reverse, TLookupMatchMode mode,
                                    const TFormulaValue& notFound, bool isVLookup, const TLookupReader& reader);

 protected:
  TFormulaValue LookupLinear(const TLookupSheetRange& range, int32_t lastTableRow, int32_t index,
                             const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue LookupLinear(const TFormulaValueArrayRef& array, int32_t index, const TFormulaValue& lookup,
                             bool dates1904) override;
  TFormulaValue LookupBinary(const TLookupSheetRange& range, int32_t lastTableRow, int32_t index,
                             const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue LookupBinary(const TFormulaValueArrayRef& array, int32_t index, const TFormulaValue& lookup,
                             bool dates1904) override;
  bool SearchesAlongRow() const override { return false; }
};

class TMatchToken : public TBaseFunctionToken {
 public:
  TMatchToken(int32_t argCount, int32_t id, const TFunctionParams& params) : TBaseFunctionToken(argCount, id, params) {}
  DEDODIV_TOKEN_CLONE(TMatchToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

  // The 1-based position as a number, or #N/A.
  static TFormulaValue Match(const TLookupSheetRange& range, const TFormulaValue& lookup, int32_t matchType,
                             TCalcState& calcState, TCalcStack calcStack, bool isLookup);
  // Over an array; the values read are added to scanned when given.
  static TFormulaValue Match(const TFormulaValueArrayRef& array, const TFormulaValue& lookup, int32_t matchType,
                             bool dates1904, int64_t* scanned = nullptr);
  static bool CanContinueScanning(int32_t matchType, const UString& lookupText);
  static TFormulaValue ToRef(const TFormulaValue& error);
};

class TLookupToken : public TBaseFunctionToken {
 public:
  TLookupToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseFunctionToken(argCount, id, params) {}
  DEDODIV_TOKEN_CLONE(TLookupToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

  static void SplitAddresses(TAddress& adr11, TAddress& adr12, TAddress& adr21, TAddress& adr22);
  static void SplitArrays(TFormulaValueArrayRef& valArray1, TFormulaValueArrayRef& valArray2);

 private:
  // What one lookup value finds in the search vector (valArray1 or adr11 to
  // adr12), read from the result vector (valArray2 or from adr21 on); the
  // values of a search array read are added to scanned when given.
  static TFormulaValue LookupOne(const TFormulaValue& lookup, TWorkbookInfo& info, TCalcState& calcState,
                                 TCalcStack calcStack, const TFormulaValueArrayRef& valArray1,
                                 const TFormulaValueArrayRef& valArray2, const TAddress& adr11,
                                 const TAddress& adr12, const TAddress& adr21, const TAddress& adr22,
                                 int64_t* scanned);
  // The result vector read at the 1-based position found (an error stays
  // that error).
  static TFormulaValue ReadFound(const TFormulaValue& ret1, TCalcState& calcState, TCalcStack calcStack,
                                 const TFormulaValueArrayRef& valArray2, const TAddress& adr21,
                                 const TAddress& adr22);
};

// XLOOKUP and XMATCH: one routine that validates the arguments, picks the
// linear or bisection search along a row or down a column of a sheet or an
// array, and reads the return side at the found position only.
class TXLookupToken : public TBaseFunctionToken {
 public:
  TXLookupToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseFunctionToken(argCount, id, params) {}
  DEDODIV_TOKEN_CLONE(TXLookupToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;

  // A 1xN array is a row; more rows must be one column.
  static bool CheckXArray(int32_t rows, int32_t cols, bool& isVertical);
  static bool CheckXResult(bool isVertical, int32_t count, const TAddress& first, const TAddress& last,
                           const TFormulaValueArrayRef& array);
  // The result's form: a value, a reference, or the position (XMATCH).
  enum class TXResult : uint8_t { Value, Reference, Position };
  static TFormulaValue CalcXLookup(int32_t argCount, TParsedTokenList& list, TWorkbookInfo& info,
                                   TCalcState& calcState, TCalcStack calcStack, TXResult form);
};

class TXMatchToken : public TBaseFunctionToken {
 public:
  TXMatchToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TBaseFunctionToken(argCount, id, params) {}
  DEDODIV_TOKEN_CLONE(TXMatchToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
