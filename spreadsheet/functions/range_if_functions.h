#pragma once
// SUMIF, COUNTIF and AVERAGEIF: the cells of one range tested against one
// criterion, and the matching cells (or those at the same places of a sum
// range) added, counted or averaged.
//
// The walk visits only stored cells, right to left within a row, and stops
// at the last used row; cells that do not exist are counted by arithmetic
// (COUNTIF) or found by a second walk over the sum range's row (SUMIF and
// AVERAGEIF when the criterion meets an empty cell). The sum range gives
// only its top-left cell: it is read with the shape of the criteria range.
//
// Decisions a reader needs:
// - When the criterion meets an empty cell and the sum range lies elsewhere,
//   the walk goes down to the sum sheet's last used row as well, so sum
//   cells below the criteria sheet's data are added.
// - An aborted recalculation gives #N/A, never the partial sum of the cells
//   walked so far.
// - Within a recalculation pass a call over references of one workbook
//   takes its ranges, the positions meeting its criterion and whole results
//   from the pass's criteria cache, folding the same cells in the same order
//   as the walk.

#include <cstdint>

#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/functions/criteria.h"

namespace dedodiv {

class TBaseRangeIfToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;

  virtual void Process(double x, bool isNumber, TAverageValue& accumulator) = 0;
  virtual TFormulaValue GetFinalValue(const TAverageValue& accumulator) = 0;
  // Whether Process only counts the matches (COUNTIF, COUNTIFS), so that an
  // index of the range answers with their number.
  virtual bool CountsOnly() const { return false; }

  static TZozFormulaErrorValue GetSumRange(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                           TCalcStack calcStack, TAddressArray& addresses,
                                           TFormulaValueArrayRef& values);
  static TValueCriteriaMatrix GetCriteria(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack, bool& hasError);
  static bool MeetsAnyCriteria(const TCriteriaAndAddressList& list, const TFormulaValue& value, int32_t i, int32_t j);
  static TAddressArray CalcRangeFromObjects(const TFormulaValueArrayRef& values, const TAddressArray& addresses,
                                            TFormulaValue& results, int32_t i, int32_t j, bool& isError);
};

class TRangeIfToken : public TBaseRangeIfToken {
 public:
  using TBaseRangeIfToken::TBaseRangeIfToken;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual void ProcessFinal(int64_t visited, int64_t cells, TAverageValue& accumulator,
                            const IValueCriteria& criteria);

  TFormulaValue CalcOneElement(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                               const TAddressArray& range, const TFormulaValue& criterion,
                               const TAddressArray& sumRange);
  TFormulaValue CalcValues(TCalcState& calcState, TCalcStack calcStack, const TAddress& first, const TAddress& last,
                           const TAddress& sumFirst, const TFormulaValue& criterion);

 private:
  struct TWalk;
  // An array of criteria against one range: the array of results, equal
  // criteria answered once and "=", ">", ">=", "<" and "<=" criteria from
  // one index of the range.
  TFormulaValue CalcManyCriteria(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                                 const TAddressArray& range, const TFormulaValueArrayRef& criteria,
                                 const TAddressArray& sumRange);
  void ProcessRange(TWalk& walk, TCalcState& calcState, TCalcStack calcStack);
  // The walk through the pass's criteria cache; false when the cache cannot
  // serve it and the plain walk must.
  bool ProcessShared(TWalk& walk, TCalcState& calcState, TCalcStack calcStack, TFormulaValue& result);
};

class TSumIfToken final : public TRangeIfToken {
 public:
  using TRangeIfToken::TRangeIfToken;
  DEDODIV_TOKEN_CLONE(TSumIfToken)
  void Process(double x, bool isNumber, TAverageValue& accumulator) override;
  TFormulaValue GetFinalValue(const TAverageValue& accumulator) override;
};

class TCountIfToken final : public TRangeIfToken {
 public:
  TCountIfToken(int32_t, int32_t id, const TFunctionParams& params) : TRangeIfToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TCountIfToken)
  void Process(double x, bool isNumber, TAverageValue& accumulator) override;
  bool CountsOnly() const override { return true; }
  TFormulaValue GetFinalValue(const TAverageValue& accumulator) override;
  void ProcessFinal(int64_t visited, int64_t cells, TAverageValue& accumulator,
                    const IValueCriteria& criteria) override;
};

class TAverageIfToken final : public TRangeIfToken {
 public:
  using TRangeIfToken::TRangeIfToken;
  DEDODIV_TOKEN_CLONE(TAverageIfToken)
  void Process(double x, bool isNumber, TAverageValue& accumulator) override;
  TFormulaValue GetFinalValue(const TAverageValue& accumulator) override;
};

}  // namespace dedodiv
