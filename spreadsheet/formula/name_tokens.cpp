// Name evaluation with its recursion guard, calls through names (LAMBDAs
// and user-defined functions), and the unsupported-function call.

#include "spreadsheet/formula/name_tokens.h"

#include <utility>
#include <vector>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/values/formula_address.h"
#include "spreadsheet/formula/lambda_let.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"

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

// Calls the registered function of an add-in name, and keeps what the name
// called for the rest of the pass.
TFormulaValue CallAddin(TWorkbookInfo& info, TRecalcCaches* caches, int32_t externSheet, int32_t nameIndex,
                        int32_t sheet, const UString& text, TCalcState& calcState, TCalcStack calcStack) {
  std::shared_ptr<TUserDefinedFunctionContainer> function = info.Xls->FindUserDefinedFunction(text);
  if (function != nullptr && caches != nullptr)
    caches->KeepAddinCall(info.Xls, externSheet, nameIndex, sheet, TRecalcCaches::TAddinCall{text, function});
  return NameTokens::CalcUDF(text, info, calcState, calcStack, function.get());
}

// The call the pass keeps for the name token a call through a name starts
// with, when its function is one of those that read nothing but their
// parameters (the library's own working-day functions): such a call needs
// no parameter frame. None for any other callee, or outside a pass.
const TRecalcCaches::TAddinCall* KnownParameterOnlyCall(const TBaseParsedToken* callee, TWorkbookInfo& info) {
  if (callee == nullptr || info.Xls == nullptr) return nullptr;
  // The token's kind first: a cast to the class of the token itself is cheap.
  const int32_t base = callee->Get_GetBaseId();
  const bool external = base == Ptg::NameX;
  const TNameToken* name = external            ? dynamic_cast<const TNameXToken*>(callee)
                           : base == Ptg::Name ? dynamic_cast<const TNameToken*>(callee)
                                               : nullptr;
  const TRecalcCaches* caches = name != nullptr ? TRecalcCaches::For(info.Xls) : nullptr;
  if (caches == nullptr) return nullptr;
  const TRecalcCaches::TAddinCall* known =
      external ? caches->FindAddinCall(info.Xls, name->Get_ExternSheet(), name->NameIndex, info.SheetIndexBase1)
               : caches->FindAddinCall(info.Xls, -1, name->NameIndex, -1);
  if (known == nullptr || known->Function == nullptr || known->Function->UserFunction == nullptr) return nullptr;
  return known->Function->UserFunction->ReadsOnlyItsParameters() ? known : nullptr;
}

// The most arguments of a call whose callee is looked for before they are
// evaluated (the working-day functions take four).
constexpr int32_t MaxKnownArguments = 8;

// The arguments a function reads as one number each
// (TUserDefinedFunction::LeadingNumberParameters): a reference to one cell
// of this workbook that holds a number is that number, read as the
// function's reader would read it (under the formula's calculation state,
// on a call stack of its own); any other reference stays a reference.
class TUdfNumberAggregate : public TUdfAggregate {
 public:
  static TUdfNumberAggregate& Instance() {
    static TUdfNumberAggregate instance;
    return instance;
  }
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override {
    if (externBook.empty() && info.Xls != nullptr && sheet1 == sheet2 && row1 == row2 && col1 == col2) {
      TFormulaValue value =
          info.Xls->GetCellValueAndRecalc(sheet1, row1, col1, -1, calcState, TCalcStack::Create()).ToFormulaValue();
      if (value.IsNumber()) return value;
    }
    return TUdfAggregate::Agg(info, externBook, sheet1, sheet2, row1, col1, row2, col2, calcState, calcStack);
  }
};

// A plain reference, whose value under an aggregator is what the
// aggregator's Agg makes of its cells.
bool IsReferenceToken(const TBaseParsedToken* token) {
  switch (token->Get_GetBaseId()) {
    case Ptg::Ref:
    case Ptg::RefN:
    case Ptg::Ref3d:
    case Ptg::Area:
    case Ptg::AreaN:
    case Ptg::Area3d:
      return true;
    default:
      return false;
  }
}

// The token before the list's position that takes part in calculation
// (PeekSkipWs), found at once where it is a name: no token skipped in
// calculation is a name.
const TBaseParsedToken* Callee(const TParsedTokenList& list) {
  const int32_t p = list.SavePosition();
  if (p >= 1 && p <= list.Count()) {
    const TBaseParsedToken* token = list.GetToken(p - 1);
    const int32_t base = token->Get_GetBaseId();
    if (base == Ptg::Name || base == Ptg::NameX) return token;
  }
  return list.PeekSkipWs();
}

// Evaluates one name token: the guard, then its own list or its value.
TFormulaValue EvaluateNameToken(TNameToken& token, TWorkbookInfo& info, TBaseAggregate& aggregate, bool asRef,
                                TCalcState& calcState, TCalcStack calcStack) {
  if (token.Recalculating > MaxNameRecursion)
    return DoError(info, TUnsupportedFormulaErrorType::CircularReference, u"");
  TRecalcGuard guard(token.Recalculating);
  TFormulaValue value;
  const TParsedTokenList* tokens = nullptr;
  if (!token.DoEvaluate(info, aggregate, value, tokens, calcState, calcStack) || tokens == nullptr) return value;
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
  return list.EvaluateAll(info, &aggregate, calcState, calcStack);
}

}  // namespace

// ---------------------------------------------------------------- user-defined functions

TFormulaValue NameTokens::CalcUDF(const UString& name, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack, const TUserDefinedFunctionContainer* function) {
  const TLambdaFrame* frame = TLambdaFrames::Of(calcState).Top();
  if (frame == nullptr || info.Xls == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrName);
  std::vector<TFormulaValue> values;
  values.reserve(frame->size());
  for (const TLambdaParameterDefinition& p : *frame) {
    if (p.ParameterValue.IsLambda()) values.emplace_back(TZozFormulaErrorValue::ErrValue);
    else values.push_back(TBaseParsedToken::ConvertToAllowedParam(p.ParameterValue, false, info.Dates1904));
  }
  return CallUDF(name, info, calcState, calcStack, function, values);
}

TFormulaValue NameTokens::CallUDF(const UString& name, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack, const TUserDefinedFunctionContainer* function,
                                  const std::vector<TFormulaValue>& values) {
  TFormulaWorkbook* xls = info.Xls;
  const TUdfEventArgs args(xls, info.SheetIndexBase1, info.Row + 1 + info.RowOfs, info.Col + 1 + info.ColOfs,
                           info.EnteredAsArray);
  const auto call = [&] {
    return function != nullptr ? function->UserFunction->Evaluate(args, values)
                               : xls->EvaluateUserDefinedFunction(name, args, values);
  };
  if (TRecalcCaches::ThreadHasOwn()) {
    // Beside other threads only functions that read nothing but their
    // parameters are calculated (the level graph admits no other): the
    // workbook's active sheet and its record of the running call stay as
    // they are, and the readers take this calculation's state from the thread.
    const TUdfCallState state(calcState);
    return ConvertToAllowedResult(xls, calcState, calcStack, call(), info.Dates1904);
  }
  // The function may change the active sheet and read cells under this
  // calculation's state; both are put back whatever happens. An active sheet
  // left as it was is not set again: setting it also scrolls the sheet tabs
  // to the first and selects its tab alone, which the workbook keeps.
  struct TRestore {
    TFormulaWorkbook* Xls;
    int32_t ActiveSheet;
    ~TRestore() {
      Xls->PopCalcState();
      if (Xls->Get_ActiveSheet() != ActiveSheet) Xls->Set_ActiveSheet(ActiveSheet);
    }
  };
  const int32_t activeSheet = xls->Get_ActiveSheet();
  xls->PushCalcState(calcState, calcStack);
  TRestore restore{xls, activeSheet};
  const TFormulaValue result = call();
  return ConvertToAllowedResult(xls, calcState, calcStack, result, info.Dates1904);
}

TFormulaValue NameTokens::ConvertToAllowedResult(TFormulaWorkbook* xls, TCalcState& calcState, TCalcStack calcStack,
                                                 const TFormulaValue& value, bool dates1904) {
  if (value.IsRange3D() || value.IsCellAddress() || value.IsCellRange()) {
    const std::vector<TAddress> cells = value.AsCellAddress();
    if (cells.empty()) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    const TAddress& a = cells.front();
    for (const TAddress& b : cells)
      if (!(a == b)) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    TFormulaWorkbook* book = BookOf(a) != nullptr ? BookOf(a) : xls;
    if (!a.BookName.empty() || book == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
    return book->GetCellValueAndRecalc(a.Sheet, a.Row, a.Col, -1, calcState, calcStack).ToFormulaValue();
  }
  return TBaseParsedToken::ConvertToAllowedParam(value, false, dates1904);
}

// ---------------------------------------------------------------- names

bool TNameToken::DoEvaluate(TWorkbookInfo& info, TBaseAggregate&, TFormulaValue& value,
                            const TParsedTokenList*& tokens, TCalcState& calcState, TCalcStack calcStack) {
  tokens = nullptr;
  if (info.Xls == nullptr) {
    value = TFormulaValue(TZozFormulaErrorValue::ErrNA);
    return false;
  }
  TRecalcCaches* caches = TRecalcCaches::For(info.Xls);
  if (const TRecalcCaches::TAddinCall* known =
          caches != nullptr ? caches->FindAddinCall(info.Xls, -1, NameIndex, -1) : nullptr) {
    value = NameTokens::CalcUDF(known->Name, info, calcState, calcStack, known->Function.get());
    return false;
  }
  UString functionName;
  bool isAddin = false, error = false;
  const TParsedTokenList* data = info.Xls->GetNamedRangeData(NameIndex, functionName, isAddin, error);
  if (error) {
    value = TFormulaValue(TZozFormulaErrorValue::ErrNA);
    return false;
  }
  if (!functionName.empty()) {
    if (!isAddin) {
      value = DoError(info, TUnsupportedFormulaErrorType::ExternalReference, functionName);
    } else if (!info.Xls->IsDefinedFunction(functionName)) {
      value = DoError(info, TUnsupportedFormulaErrorType::MissingFunction, functionName);
    } else {
      value = CallAddin(info, caches, -1, NameIndex, -1, functionName, calcState, calcStack);
    }
    return false;
  }
  if (data == nullptr || data->IsEmpty()) {
    value = TFormulaValue(TZozFormulaErrorValue::ErrName);
    return false;
  }
  tokens = data;
  return true;
}

TFormulaValue TNameToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateNameToken(*this, info, aggregate, false, calcState, calcStack);
}

TFormulaValue TNameToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack) {
  return EvaluateNameToken(*this, info, TErr2Aggregate::Instance(), true, calcState, calcStack);
}

bool TNameToken::IsUDF(TWorkbookInfo& info) const {
  if (!info.Xls) return false;
  if (const TRecalcCaches* caches = TRecalcCaches::For(info.Xls))
    if (caches->FindAddinCall(info.Xls, -1, NameIndex, -1) != nullptr) return true;
  UString nameText;
  bool isAddin = false, error = false;
  info.Xls->GetNamedRangeData(NameIndex, nameText, isAddin, error);
  return !error && isAddin;
}

bool TNameToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  const auto* o = static_cast<const TNameToken*>(other);
  return o->NameIndex == NameIndex && o->FId == FId;
}

bool TNameXToken::DoEvaluate(TWorkbookInfo& info, TBaseAggregate& aggregate, TFormulaValue& value,
                             const TParsedTokenList*& tokens, TCalcState& calcState, TCalcStack calcStack) {
  tokens = nullptr;
  if (info.Xls == nullptr) {
    value = TFormulaValue(TZozFormulaErrorValue::ErrNA);
    return false;
  }
  TRecalcCaches* caches = TRecalcCaches::For(info.Xls);
  if (const TRecalcCaches::TAddinCall* known =
          caches != nullptr ? caches->FindAddinCall(info.Xls, FExternSheet, NameIndex, info.SheetIndexBase1)
                            : nullptr) {
    value = NameTokens::CalcUDF(known->Name, info, calcState, calcStack, known->Function.get());
    return false;
  }
  UString fileName, text;
  int32_t sheetIndex = -1;
  bool isAddin = false, error = false;
  const TParsedTokenList* data =
      info.Xls->GetNamedRangeData(FExternSheet, NameIndex, fileName, text, sheetIndex, isAddin, error);
  if (error) {
    value = TFormulaValue(TZozFormulaErrorValue::ErrNA);
    return false;
  }
  if (text.empty()) {
    if (data == nullptr || data->IsEmpty()) {
      value = TFormulaValue(TZozFormulaErrorValue::ErrName);
      return false;
    }
    tokens = data;
    return true;
  }
  if (isAddin) {
    // A defined name of the same text hides the add-in function.
    if (info.Xls->FindNamedRange(text, 0) >= 1 || info.Xls->FindNamedRange(text, info.SheetIndexBase1) >= 1) {
      info.AddUnsupported(TUnsupportedFormulaErrorType::MissingFunction, text);
      value = TFormulaValue(TZozFormulaErrorValue::ErrRef);
    } else if (info.Xls->IsDefinedFunction(text)) {
      value = CallAddin(info, caches, FExternSheet, NameIndex, info.SheetIndexBase1, text, calcState, calcStack);
    } else {
      value = DoError(info, TUnsupportedFormulaErrorType::MissingFunction, text);
    }
    return false;
  }
  TFormulaWorkbook* other = info.Xls->GetSupportingFile(fileName);
  if (other == nullptr) {
    value = DoError(info, TUnsupportedFormulaErrorType::ExternalReference, fileName);
    return false;
  }
  const int32_t scope = sheetIndex > 0 ? sheetIndex : 0;
  const int32_t index = other->FindNamedRange(text, scope);
  if (index < 1) {
    value = TFormulaValue(TZozFormulaErrorValue::ErrRef);
    return false;
  }
  value = other->EvaluateNamedRange(index, scope > 0 ? scope : 1, aggregate, calcState, calcStack);
  return false;
}

bool TNameXToken::IsUDF(TWorkbookInfo& info) const {
  if (!info.Xls) return false;
  if (const TRecalcCaches* caches = TRecalcCaches::For(info.Xls))
    if (caches->FindAddinCall(info.Xls, FExternSheet, NameIndex, info.SheetIndexBase1) != nullptr) return true;
  UString fileName, text;
  int32_t sheetIndex = -1;
  bool isAddin = false, error = false;
  info.Xls->GetNamedRangeData(FExternSheet, NameIndex, fileName, text, sheetIndex, isAddin, error);
  return !error && isAddin;
}

bool TNameXToken::Same(const TBaseParsedToken* other) const {
  return TNameToken::Same(other) && static_cast<const TNameXToken*>(other)->FExternSheet == FExternSheet;
}

// ---------------------------------------------------------------- calls through names

TFormulaValue TUserDefinedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  TLambdaFrames& frames = TLambdaFrames::Of(calcState);
  if (frames.Count() > TLambdaFrames::Get_MaxLambdaRecursion()) {
    Flush(list);
    return NestingLimitError(TLambdaFrames::Get_MaxLambdaRecursion());
  }
  if (FArgCount < 1) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  const size_t lambdasBefore = calcState.LambdaFunctions.size();
  const int32_t count = FArgCount - 1;
  // Where each argument ends (the next one starts), and so the callee that
  // follows them: a call of a function the pass already found, which reads
  // only its parameters, is known before its arguments are evaluated. A
  // list that runs out is left to the walk below.
  int32_t ends[MaxKnownArguments];
  const TRecalcCaches::TAddinCall* known = nullptr;
  size_t numbers = 0;
  if (count <= MaxKnownArguments) {
    const int32_t start = list.SavePosition();
    bool whole = true;
    for (int32_t i = count - 1; i >= 0 && whole; --i) {
      whole = list.Flush();
      ends[i] = list.SavePosition();
    }
    if (whole) known = KnownParameterOnlyCall(Callee(list), info);
    if (known != nullptr) numbers = known->Function->UserFunction->LeadingNumberParameters();
    list.RestorePosition(start);
  }
  // The arguments, last first; each is evaluated, then skipped as a whole so
  // the next one is read from the right place whatever its tokens pulled.
  std::vector<TFormulaValue> arguments(static_cast<size_t>(count));
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t pos = list.SavePosition();
    // A one-cell reference read as a number is read as one here.
    TUdfAggregate& aggregate = size_t(i) < numbers && pos >= 1 && IsReferenceToken(list.GetToken(pos - 1))
                                   ? TUdfNumberAggregate::Instance()
                                   : TUdfAggregate::Instance();
    TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    // A reference is handed on as it is (the conversion would copy it), and
    // so is a number, which the conversion leaves as it is.
    TFormulaValue& argument = arguments[static_cast<size_t>(i)];
    argument = v.IsRange3D() || v.IsNumber() ? std::move(v) : ConvertToAllowedParam(v, true, info.Dates1904);
    if (known != nullptr) {
      list.RestorePosition(ends[i]);
    } else {
      list.RestorePosition(pos);
      if (!list.Flush()) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
    }
  }

  // The known function is called with the arguments straight away: the
  // values it is handed are those CalcUDF would take from the frame.
  if (known != nullptr) {
    if (!list.Flush()) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
    for (TFormulaValue& a : arguments) {
      if (a.IsLambda()) a = TFormulaValue(TZozFormulaErrorValue::ErrValue);
      else if (!a.IsRange3D() && !a.IsNumber()) a = ConvertToAllowedParam(a, false, info.Dates1904);
    }
    const TFormulaValue result =
        NameTokens::CallUDF(known->Name, info, calcState, calcStack, known->Function.get(), arguments);
    TLambdas::ReleaseCreatedSince(calcState, lambdasBefore, result);
    return result;
  }

  auto frame = std::make_shared<TLambdaFrame>(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i)
    (*frame)[i] = TLambdaParameterDefinition{UString(), std::move(arguments[i])};

  const int32_t framesBefore = frames.Count();
  TFormulaValue result;
  {
    struct TPop {
      TLambdaFrames& F;
      ~TPop() { F.Pop(); }
    };
    frames.Push(frame);
    TPop pop{frames};
    TBaseParsedToken* callee = list.PeekSkipWs();
    const bool isUdf = callee != nullptr && callee->IsUDF(info);
    const TFormulaValue value = list.EvaluateToken(info, calcState, calcStack);
    if (value.IsLambda()) {
      const int64_t index = value.AsLambda();
      auto* function = index >= 0 && index < static_cast<int64_t>(calcState.LambdaFunctions.size())
                           ? dynamic_cast<TLambdaFunction*>(calcState.LambdaFunctions[size_t(index)].get())
                           : nullptr;
      result = function != nullptr ? function->EvaluateLambda(info, calcState, calcStack)
                                   : TFormulaValue(TZozFormulaErrorValue::ErrNA);
    } else if (isUdf || value.IsError()) {
      result = value;
    } else {
      result = TFormulaValue(dynamic_cast<TNameToken*>(callee) != nullptr ? TZozFormulaErrorValue::ErrRef
                                                                         : TZozFormulaErrorValue::ErrValue);
    }
  }
  if (!result.IsError() && frames.Count() != framesBefore) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  TLambdas::ReleaseCreatedSince(calcState, lambdasBefore, result);
  return result;
}

TFormulaValue TUserDefinedToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                             TCalcStack calcStack) {
  return Evaluate(list, info, TErr2Aggregate::Instance(), calcState, calcStack);
}

}  // namespace dedodiv
