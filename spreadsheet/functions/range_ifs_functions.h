#pragma once
// COUNTIFS, SUMIFS, AVERAGEIFS, MINIFS and MAXIFS: ranges of one shape,
// each tested against its own criterion, and the cells of a value range
// folded at the positions where every criterion holds.
//
// The ranges are walked position by position, reading every range's cell at
// that position. Rows stop at the last used row of every sheet involved,
// the value range's sheet included; a row stops at the last stored cell of
// any range in it, found before any criterion is tested. Positions never
// walked are empty in every range: COUNTIFS adds them by arithmetic when the
// empty value meets every criterion.
//
// Decisions a reader needs:
// - A row's extent is found over all ranges before testing, so a later
//   criterion that accepts empty cells sees the cells right of where an
//   earlier range's row ends.
// - An aborted recalculation gives #N/A, never a partial result.
// - Within a recalculation pass a one-result call over plain references
//   takes its ranges, the positions meeting each criterion and whole results
//   from the pass's criteria cache, folding the same cells in the same order
//   as the walk.
// - Within a pass, an array of criteria over one range, or over pairs that
//   all name the same range (COUNTIFS(A:A,">"&A:A,A:A,"<"&(A:A+1000))), is
//   answered from one index of that range's values where the index lists
//   what the element's criteria meet together (criteria_index.h), with the
//   positions the walk would meet, in its order; other elements walk.

#include <cstdint>

#include "spreadsheet/functions/range_if_functions.h"

namespace dedodiv {

class TRangeIfsToken : public TBaseRangeIfToken {
 public:
  TRangeIfsToken(int32_t argCount, int32_t id, const TFunctionParams& params, int32_t fixedArgs)
      : TBaseRangeIfToken(argCount, id, params), FixedArgs(fixedArgs) {}
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual void ProcessFinal(int64_t visited, int64_t cells, TAverageValue& accumulator, int32_t i, int32_t j,
                            const TCriteriaAndAddressList& list);

  // 255 when the first areas of a and b have the same shape, else the
  // error of either or #VALUE!.
  static TZozFormulaErrorValue CheckValueRange(const TAddressOrError& a, const TAddressOrError& b);

 protected:
  int32_t FixedArgs;

 private:
  // Arrays of criteria for the one range of one pair, or of pairs whose
  // ranges are all one range, without arrays of references: the array of
  // results, equal criteria answered once, "=", ">", ">=", "<" and "<="
  // criteria on numbers (those of every pair together) from one index of
  // the range; the elements of several pairs the index does not answer as
  // the walk of each element answers them.
  TFormulaValue CalcManyCriteria(const TAddressOrErrorMatrix& valueRange, const TCriteriaAndAddressList& list,
                                 int32_t rows, int32_t cols, TCalcState& calcState, TCalcStack calcStack,
                                 bool dates1904);
  TFormulaValue CalcValues(const TAddressOrErrorMatrix& valueRange, const TCriteriaAndAddressList& list, int32_t i,
                           int32_t j, TCalcState& calcState, TCalcStack calcStack, bool dates1904);
  // The result at (i, j) of an array of criteria (a single criterion
  // answers everywhere) over single ranges, through the pass's criteria
  // cache: the positions each criterion meets are kept for every formula of
  // the pass that asks for them; false when the cache cannot serve the call
  // and the walk must.
  bool CalcValuesShared(const TAddressOrErrorMatrix& valueRange, const TCriteriaAndAddressList& list, int32_t i,
                        int32_t j, TCalcState& calcState, TCalcStack calcStack, bool dates1904,
                        TFormulaValue& result);
};

class TCountIfsToken final : public TRangeIfsToken {
 public:
  TCountIfsToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TRangeIfsToken(argCount, id, params, 0) {}
  DEDODIV_TOKEN_CLONE(TCountIfsToken)
  void Process(double x, bool isNumber, TAverageValue& accumulator) override;
  bool CountsOnly() const override { return true; }
  TFormulaValue GetFinalValue(const TAverageValue& accumulator) override;
  void ProcessFinal(int64_t visited, int64_t cells, TAverageValue& accumulator, int32_t i, int32_t j,
                    const TCriteriaAndAddressList& list) override;
};

#define DEDODIV_IFS_TOKEN(ClassName)                                                                 \
  class ClassName final : public TRangeIfsToken {                                                    \
   public:                                                                                           \
    ClassName(int32_t argCount, int32_t id, const TFunctionParams& params)                           \
        : TRangeIfsToken(argCount, id, params, 1) {}                                                 \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                   \
    void Process(double x, bool isNumber, TAverageValue& accumulator) override;                      \
    TFormulaValue GetFinalValue(const TAverageValue& accumulator) override;                          \
  };

DEDODIV_IFS_TOKEN(TSumIfsToken)
DEDODIV_IFS_TOKEN(TAverageIfsToken)
DEDODIV_IFS_TOKEN(TMinIfsToken)
DEDODIV_IFS_TOKEN(TMaxIfsToken)
#undef DEDODIV_IFS_TOKEN

}  // namespace dedodiv
