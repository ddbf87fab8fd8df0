#pragma once
// Spread, shape and order: the variances and standard deviations, AVEDEV,
// DEVSQ, KURT, SKEW, CORREL and COVAR; MEDIAN, MODE, LARGE, SMALL and the
// percentiles and quartiles.
//
// The single-list measures of spread evaluate their arguments in passes: a
// mean pass with the averaging aggregator, then, with the list rewound,
// passes whose aggregator folds deviations from that mean. A range is walked
// again in every pass and never copied. The order statistics collect the
// numbers of their data through an aggregator that owns the list for one
// evaluation, so a union of ranges lands in one list.
//
// Decision: LARGE and SMALL keep the k best values seen in a heap grown only
// as values arrive, fed by every part of a union, so LARGE((A1:A3,B1:B3),2)
// ranks the six cells together and a k far above the data allocates nothing.
//
// Arguments typed into the call count in every pass as the basic aggregates
// count them (range_aggregates.h): VAR(TRUE,FALSE,TRUE) is 1/3,
// MEDIAN(TRUE,2) 1.5, and a text that is no number is #VALUE!.
//
// MODE takes, of the values met equally often, the one met first in reading
// order (the arguments from the first, a range row by row from the left),
// and reads a text in a single cell given to it as a typed text.

#include <cstdint>
#include <functional>
#include <vector>

#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

// --- Spread ---

class TStatToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  // The statistics walk over argCount arguments, last first: the
  // accumulator (sum, count) the aggregator folded, or the first error.
  static TFormulaValue ProcessRange(int32_t argCount, TParsedTokenList& list, TWorkbookInfo& info,
                                    TBaseAggregate& aggregate, TCalcState& calcState, TCalcStack calcStack);
  // One walk of one argument: total is the accumulator AVERAGE folds, and
  // variance the sample variance of the numbers counted (0 with fewer than
  // two). The empty value, or the walk's error (#VALUE! for no accumulator).
  static TFormulaValue MeanAndSampleVariance(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                             TCalcStack calcStack, TAverageValue& total, double& variance);
};

// STDEV, STDEV.S, STDEVP, STDEV.P, STDEVA and STDEVPA.
class TBaseStDevToken : public TStatToken {
 public:
  TBaseStDevToken(int32_t argCount, int32_t id, const TFunctionParams& params, int32_t nOfs, bool countAnything)
      : TStatToken(argCount, id, params), FNOfs(nOfs), FCountAnything(countAnything) {}
  DEDODIV_TOKEN_CLONE(TBaseStDevToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static TFormulaValue CalcStDev(int32_t argCount, bool countAnything, int32_t nOfs, TParsedTokenList& list,
                                 TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);

 protected:
  int32_t FNOfs;
  bool FCountAnything;
};

// VAR, VAR.S, VARP, VAR.P, VARA and VARPA; P is 1 for a sample, 0 for a
// population.
class TVarToken : public TBaseFunctionToken {
 public:
  TVarToken(int32_t argCount, int32_t id, const TFunctionParams& params, int32_t p, bool countAnything)
      : TBaseFunctionToken(argCount, id, params), P(p), CountAnything(countAnything) {}
  DEDODIV_TOKEN_CLONE(TVarToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static TFormulaValue CalcVar(int32_t argCount, bool countAnything, int32_t p, TParsedTokenList& list,
                               TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);

  const int32_t P;
  const bool CountAnything;
};

// AVEDEV, DEVSQ, KURT and SKEW.
enum class TMomentKind { AveDev, DevSq, Kurt, Skew };

class TMomentToken : public TStatToken {
 public:
  TMomentToken(int32_t argCount, int32_t id, const TFunctionParams& params, TMomentKind kind)
      : TStatToken(argCount, id, params), Kind(kind) {}
  DEDODIV_TOKEN_CLONE(TMomentToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  const TMomentKind Kind;
};

// CORREL (IsCorrel), COVAR and COVARIANCE.P over two arrays paired by
// position.
class TPairedArrayToken : public TStatToken {
 public:
  TPairedArrayToken(int32_t id, const TFunctionParams& params, bool isCorrel)
      : TStatToken(2, id, params), IsCorrel(isCorrel) {}
  DEDODIV_TOKEN_CLONE(TPairedArrayToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  const bool IsCorrel;
};

// --- Order ---

class TMedianToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TMedianToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The numbers of argCount arguments sorted ascending into values, or the
  // error that ends the gathering (#NUM! when there is no number). With
  // arrayForm the arguments are the array of AGGREGATE's forms 14 to 19:
  // an expression there is evaluated as an array in a plain formula too,
  // and when the state ignores errors its error elements are left out, as
  // the error cells of a range are.
  static TFormulaValue GetArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                TCalcStack calcStack, int32_t argCount, std::vector<double>& values,
                                bool arrayForm = false);
};

class TModeToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TModeToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// LARGE (DoMax) and SMALL.
class TSmallLargeToken : public TBaseFunctionToken {
 public:
  TSmallLargeToken(bool doMax, int32_t id, const TFunctionParams& params)
      : TBaseFunctionToken(2, id, params), DoMax(doMax) {}
  DEDODIV_TOKEN_CLONE(TSmallLargeToken)
  // k is a value argument: the aggregator of the function around is not
  // the one that reads it.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // k read with kAggregate (AGGREGATE's array aggregator: there k is a
  // reference argument), or with the default aggregator when it is null.
  // With arrayForm the data is AGGREGATE's array argument (see
  // TMedianToken::GetArray).
  TFormulaValue EvaluateWithK(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate* kAggregate,
                              TCalcState& calcState, TCalcStack calcStack, bool arrayForm);
  const bool DoMax;

 private:
  // Reads the data argument, handing each number to add; the error that
  // ends the reading, or empty.
  static TFormulaValue CollectData(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                   TCalcStack calcStack, const std::function<void(double)>& add, bool arrayForm);
  TFormulaValue CalcSmallLarge(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                               TCalcStack calcStack, int32_t k, bool arrayForm) const;
};

// PERCENTILE, QUARTILE and their inclusive and exclusive forms.
class TPercentileToken : public TBaseFunctionToken {
 public:
  TPercentileToken(int32_t id, const TFunctionParams& params, bool doQuartile, bool exclusive)
      : TBaseFunctionToken(2, id, params), DoQuartile(doQuartile), Exclusive(exclusive) {}
  DEDODIV_TOKEN_CLONE(TPercentileToken)
  // k is a value argument, as LARGE's is.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // k read with kAggregate, or with the default aggregator when it is null;
  // arrayForm as for LARGE.
  TFormulaValue EvaluateWithK(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate* kAggregate,
                              TCalcState& calcState, TCalcStack calcStack, bool arrayForm);
  // One k over ascending values.
  static TFormulaValue CalcPercentile(const std::vector<double>& sorted, const TFormulaValue& k, bool doQuartile,
                                      bool exclusive);
  const bool DoQuartile;
  const bool Exclusive;
};

}  // namespace dedodiv
