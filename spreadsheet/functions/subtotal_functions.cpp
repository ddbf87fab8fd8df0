// SUBTOTAL and AGGREGATE dispatching to the aggregates' own routines.

#include "spreadsheet/functions/subtotal_functions.h"

#include <memory>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/range_aggregates.h"
#include "spreadsheet/functions/statistical_functions.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// A value as a non-negative whole number: empty on success.
TFormulaValue UIntOf(const TFormulaValue& v, TWorkbookInfo& info, int32_t& value) {
  if (v.IsError()) return v;
  Err err = NoErrorValue;
  if (!TBaseParsedToken::GetUInt(TBaseParsedToken::ConvertToAllowedObject(v, info.Dates1904), value, err))
    return Error(err == NoErrorValue ? Err::ErrValue : err);
  return TFormulaValue();
}

// A leading argument as a non-negative whole number: empty on success.
TFormulaValue UIntArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                           int32_t& value) {
  return UIntOf(list.EvaluateToken(info, calcState, calcStack), info, value);
}

TFormulaValue Mean(const TFormulaValue& v, bool countOnly) {
  if (v.IsError()) return v;
  if (!v.IsAverage()) return Error(Err::ErrNA);
  const TAverageValue a = v.AsAverage();
  if (countOnly) return TFormulaValue(static_cast<double>(a.ValueCount));
  if (a.ValueCount == 0) return Error(Err::ErrDiv0);
  return TFormulaValue(a.Sum / static_cast<double>(a.ValueCount));
}

}  // namespace

TFormulaValue TBaseAggregateToken::Unsupported(TWorkbookInfo& info, int32_t number) const {
  // A number that names no function at all is reported as a formula the
  // library cannot calculate; one past the table is only a wrong argument.
  if (number == 0) info.AddUnsupported(TUnsupportedFormulaErrorType::FunctionalityNotImplemented,
                                       FuncData != nullptr ? FuncData->Get_Name() : UString());
  return Error(Err::ErrValue);
}

TFormulaValue TBaseAggregateToken::CalcAggregate(TParsedTokenList& list, TWorkbookInfo& info, TCalcStack calcStack,
                                                 int32_t number, TCalcState& state) const {
  const int32_t n = FArgCount - FStartArg;
  const TFunctionParams params = TFunctionParams::Create(FuncData, nullptr);
  const auto avgWalk = [&](TBaseAggregate& aggregate, bool countOnly) {
    return Mean(TRangeParsedToken::EvaluateAvg2St(list, info, aggregate, state, calcStack, countOnly, false, n, 0,
                                                  false, false),
                countOnly);
  };
  TFormulaValue result;
  if (number >= 14 && number <= 19 && n != 2) {
    list.FlushOperands(n);
    result = Error(Err::ErrValue);
  } else {
    switch (number) {
      case 1: result = avgWalk(TAverageAggregate::Instance0(), false); break;
      case 2: result = avgWalk(TCountAggregate::Instance(), true); break;
      case 3: result = avgWalk(TCountAAggregate::InstanceAll(), true); break;
      case 4: result = TMaxToken(n, FId, params).EvaluateFrame(list, info, TMaxAggregate::Instance0(), state, calcStack); break;
      case 5: result = TMinToken(n, FId, params).EvaluateFrame(list, info, TMinAggregate::Instance0(), state, calcStack); break;
      case 6:
        result = TProductToken(n, FId, params).EvaluateFrame(list, info, TProductAggregate::Instance(), state, calcStack);
        break;
      case 7: result = TBaseStDevToken::CalcStDev(n, false, 1, list, info, state, calcStack); break;
      case 8: result = TBaseStDevToken::CalcStDev(n, false, 0, list, info, state, calcStack); break;
      case 9: result = TSumToken(n, FId, params).EvaluateFrame(list, info, TSumAggregate::Instance(), state, calcStack); break;
      case 10: result = TVarToken::CalcVar(n, false, 1, list, info, state, calcStack); break;
      case 11: result = TVarToken::CalcVar(n, false, 0, list, info, state, calcStack); break;
      case 12: result = TMedianToken(n, FId, params).Evaluate(list, info, TArrayAggregate::Instance(), state, calcStack); break;
      case 13: result = TModeToken(n, FId, params).Evaluate(list, info, TArrayAggregate::Instance(), state, calcStack); break;
      case 14:
      case 15:
        result = TSmallLargeToken(number == 14, FId, params)
                     .EvaluateWithK(list, info, &TArrayAggregate::Instance(), state, calcStack, true);
        break;
      case 16:
      case 17:
      case 18:
      case 19:
        result = TPercentileToken(FId, params, number == 17 || number == 19, number >= 18)
                     .EvaluateWithK(list, info, &TArrayAggregate::Instance(), state, calcStack, true);
        break;
      default:
        list.FlushOperands(n);
        result = Error(Err::ErrValue);
        break;
    }
  }
  if (!list.FlushOperands(FStartArg)) return Error(Err::ErrNA);
  return result;
}

TFormulaValue TSubTotalToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  const int32_t position = list.SavePosition();
  if (!list.FlushOperands(FArgCount - 1)) return Error(Err::ErrNA);
  const TFormulaValue numberValue = list.EvaluateToken(info, calcState, calcStack);
  // The subtotal of one function number; the list is left before the first
  // argument.
  const auto subtotal = [&](const TFormulaValue& v) {
    int32_t number = 0;
    const TFormulaValue e = UIntOf(v, info, number);
    if (e.IsError()) return e;
    std::unique_ptr<TCalcState> state = calcState.Clone();
    state->InSubTotal = true;
    // Rows a filter hides are left out whatever the number; rows hidden by
    // hand only from 101 on.
    state->IgnoreFiltered = true;
    state->IgnoreHidden = false;
    if (number > 100) {
      number -= 100;
      state->IgnoreHidden = true;
    }
    if (number < 1 || number > 11) return Unsupported(info, number);
    list.RestorePosition(position);
    return CalcAggregate(list, info, calcStack, number, *state);
  };
  if (!numberValue.IsArray() || TBaseParsedToken::IsUniDim(numberValue)) return subtotal(numberValue);
  // An array of function numbers gives the subtotal of each, the references
  // read again for each one.
  const int32_t before = list.SavePosition();
  const TFormulaValueArrayRef numbers = numberValue.AsArray();
  TFullArray r(numbers->size());
  for (size_t i = 0; i < numbers->size(); ++i)
    for (const TSingleFormulaValue& item : (*numbers)[i])
      r[i].push_back(TBaseParsedToken::UnPackToFirstElement(subtotal(TFormulaValue(item))));
  list.RestorePosition(before);
  return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
}

TFormulaValue TAggregateToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  const int32_t position = list.SavePosition();
  if (!list.FlushOperands(FArgCount - 2)) return Error(Err::ErrNA);
  int32_t options = 0, number = 0;
  TFormulaValue e = UIntArgument(list, info, calcState, calcStack, options);
  if (!e.IsError() && options > 7) e = Error(Err::ErrValue);
  if (e.IsError()) {
    list.Flush();
    return e;
  }
  e = UIntArgument(list, info, calcState, calcStack, number);
  if (e.IsError()) return e;
  if (number < 1 || number > 19) return Unsupported(info, number);
  std::unique_ptr<TCalcState> state = calcState.Clone();
  state->InSubTotal = options < 4;
  state->IgnoreHidden = options % 2 == 1;
  state->IgnoreErrors = options == 2 || options == 3 || options == 6 || options == 7;
  list.RestorePosition(position);
  return CalcAggregate(list, info, calcStack, number, *state);
}

}  // namespace dedodiv
