// Name evaluation with its recursion guard, and the unsupported-function
// call.

#include "spreadsheet/formula/name_tokens.h"

#include "spreadsheet/api/core_excel_file.h"
#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/lambda_let.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

namespace {

// Counts one evaluation under way for as long as it lives.
class TRecalcGuard {
 public:
  explicit TRecalcGuard(int32_t& counter) : FCounter(counter) { ++FCounter; }
  ~TRecalcGuard() { --FCounter; }
  TRecalcGuard(const TRecalcGuard&) = delete;
  TRecalcGuard& operator=(const TRecalcGuard&) = delete;

 private:
  int32_t& FCounter;
};

TFormulaValue DoError(const TWorkbookInfo& info, TUnsupportedFormulaErrorType kind, const UString& text) {
  info.AddUnsupported(kind, text);
  return TFormulaValue(TZozFormulaErrorValue::ErrName);
}

}  // namespace

TFormulaValue TDefinedNameToken::EvaluateName(TWorkbookInfo& info, TBaseAggregate* aggregate, bool asRef,
                                              TCalcState& calcState, TCalcStack calcStack) {
  if (Recalculating > MaxNameRecursion) return DoError(info, TUnsupportedFormulaErrorType::CircularReference, u"");
  TRecalcGuard guard(Recalculating);
  if (!info.Xls) return TFormulaValue(TZozFormulaErrorValue::ErrNA);

  UString functionName;
  bool isAddin = false, error = false;
  const TParsedTokenList* tokens = info.Xls->GetNamedRangeData(NameIndex, functionName, isAddin, error);
  if (error) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  if (!functionName.empty()) {
    // Calling the function itself takes the parameter frame of a call;
    // evaluated on its own, the name of a function has no value.
    if (!isAddin) return DoError(info, TUnsupportedFormulaErrorType::ExternalReference, functionName);
    if (!info.Xls->IsDefinedFunction(functionName))
      return DoError(info, TUnsupportedFormulaErrorType::MissingFunction, functionName);
    return TFormulaValue(TZozFormulaErrorValue::ErrName);
  }
  if (!tokens || tokens->IsEmpty()) return TFormulaValue(TZozFormulaErrorValue::ErrName);
  // The name's list is shared by every formula using it; it is read from
  // its end like any formula, and its read position restored afterwards.
  TParsedTokenList& list = const_cast<TParsedTokenList&>(*tokens);
  const int32_t saved = list.SavePosition();
  struct TRestore {
    TParsedTokenList& L;
    int32_t P;
    ~TRestore() { L.RestorePosition(P); }
  } restore{list, saved};
  if (asRef) return list.EvaluateAllRef(info, calcState, calcStack);
  return list.EvaluateAll(info, aggregate, calcState, calcStack);
}

TFormulaValue TDefinedNameToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                          TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateName(info, &aggregate, false, calcState, calcStack);
}

TFormulaValue TDefinedNameToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                             TCalcStack calcStack) {
  return EvaluateName(info, nullptr, true, calcState, calcStack);
}

bool TDefinedNameToken::IsUDF(TWorkbookInfo& info) const {
  if (!info.Xls) return false;
  UString nameText;
  bool isAddin = false, error = false;
  info.Xls->GetNamedRangeData(NameIndex, nameText, isAddin, error);
  return !error && isAddin;
}

bool TDefinedNameToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  const auto* o = static_cast<const TDefinedNameToken*>(other);
  return o->NameIndex == NameIndex && o->FId == FId;
}

TFormulaValue TUserDefinedCall::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                         TCalcState& calcState, TCalcStack calcStack) {
  if (TLambdaFrames::Of(calcState).Count() > TLambdaFrames::Get_MaxLambdaRecursion()) {
    Flush(list);
    return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  }
  if (FArgCount < 1) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  // The arguments, last first; each is evaluated, then skipped as a whole so
  // the next one is read from the right place whatever its tokens pulled.
  std::vector<TFormulaValue> args(static_cast<size_t>(FArgCount - 1));
  for (int32_t i = FArgCount - 2; i >= 0; --i) {
    const int32_t pos = list.SavePosition();
    const TFormulaValue v = list.EvaluateToken(info, &TUdfAggregate::Instance(), calcState, calcStack);
    args[static_cast<size_t>(i)] = ConvertToAllowedParam(v, true, info.Dates1904);
    list.RestorePosition(pos);
    if (!list.Flush()) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
  TBaseParsedToken* callee = list.PeekSkipWs();
  const bool isUdf = callee && callee->IsUDF(info);
  const TFormulaValue value = list.EvaluateToken(info, calcState, calcStack);
  if (value.IsLambda()) return TLambdas::CallLambda(value, args, info, calcState, calcStack);
  if (isUdf || value.IsError()) return value;
  return TFormulaValue(dynamic_cast<TNameToken*>(callee) ? TZozFormulaErrorValue::ErrRef
                                                          : TZozFormulaErrorValue::ErrValue);
}

TFormulaValue TUserDefinedCall::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                            TCalcStack calcStack) {
  return Evaluate(list, info, TErr2Aggregate::Instance(), calcState, calcStack);
}

TFormulaValue TUnsupportedFunctionCall::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                                 TCalcState&, TCalcStack) {
  const UString name = FuncData != nullptr ? FuncData->Get_Name() : UString();
  info.AddUnsupported(TUnsupportedFormulaErrorType::MissingFunction, name.empty() ? u"Unknown Function" : name);
  Flush(list);
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

}  // namespace dedodiv
