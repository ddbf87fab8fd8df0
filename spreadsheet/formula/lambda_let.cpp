// LAMBDA, LET and ISOMITTED, the parameter frames and LAMBDA functions.

#include "spreadsheet/formula/lambda_let.h"

#include <algorithm>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"

namespace dedodiv {

namespace {

[[noreturn]] void Internal() { TZozMessages::ThrowException(TZozErr::ErrInternal); }

bool SameName(const UString& a, const UString& b) { return String_Equals(a, b, StringComparison::OrdinalIgnoreCase); }

// Pops the frame it pushed, also when an exception passes.
class TFrameScope {
 public:
  TFrameScope(TLambdaFrames& frames, TLambdaFrameRef frame) : FFrames(frames) { FFrames.Push(std::move(frame)); }
  ~TFrameScope() { FFrames.Pop(); }
  TFrameScope(const TFrameScope&) = delete;
  TFrameScope& operator=(const TFrameScope&) = delete;

 private:
  TLambdaFrames& FFrames;
};

// Restores a list's read position, also when an exception passes.
class TPositionScope {
 public:
  explicit TPositionScope(TParsedTokenList& list) : FList(list), FPosition(list.SavePosition()) {}
  ~TPositionScope() { FList.RestorePosition(FPosition); }
  TPositionScope(const TPositionScope&) = delete;
  TPositionScope& operator=(const TPositionScope&) = delete;

 private:
  TParsedTokenList& FList;
  int32_t FPosition;
};

bool TooDeep(const TLambdaFrames& frames) { return frames.Count() >= TLambdaFrames::Get_MaxLambdaRecursion(); }

}  // namespace

// --- Frames ---

TLambdaFrames& TLambdaFrames::Of(TCalcState& calcState) {
  if (calcState.LambdaParameters == nullptr) calcState.LambdaParameters = std::make_unique<TLambdaFrames>();
  return *calcState.LambdaParameters;
}

void TLambdaFrames::Pop() {
  if (FData.empty()) Internal();
  FData.pop_back();
}

int32_t TLambdaFrames::ActiveRowCount() const {
  if (FData.empty()) Internal();
  return static_cast<int32_t>(FData.back()->size());
}

void TLambdaFrames::UpdateActiveRowParamName(int32_t index, const UString& name, bool isOptional) {
  if (FData.empty() || index < 0) Internal();
  TLambdaFrame& frame = *FData.back();
  if (static_cast<size_t>(index) >= frame.size()) {
    if (!isOptional) Internal();
    frame.push_back(TLambdaParameterDefinition::Create(name, TFormulaValue::MissingArg()));
    return;
  }
  TLambdaParameterDefinition& entry = frame[static_cast<size_t>(index)];
  if (!entry.ParameterName.empty()) Internal();
  entry.ParameterName = name;
}

bool TLambdaFrames::FindParamValue(const UString& name, TFormulaValue& value) const {
  // The value is shared, an array too: no evaluation writes into an array
  // it was handed, and a copy at every read made an accumulator that grows
  // by one element a step cost the square of its steps twice over.
  for (auto frame = FData.rbegin(); frame != FData.rend(); ++frame)
    for (const TLambdaParameterDefinition& entry : **frame)
      if (SameName(entry.ParameterName, name)) {
        value = entry.ParameterValue.IsEmpty() ? TFormulaValue() : entry.ParameterValue;
        return true;
      }
  value = TFormulaValue::MissingArg();
  return false;
}

// --- Parameters ---

TFormulaValue TLambdas::EvaluateParamDefinition(const TLambdaParamDefinitionToken& token) {
  return TFormulaValue(token.ParamName());
}

namespace {

TFormulaValue ParamValueOf(const TBaseLambdaParamReferenceToken& token, TCalcState& calcState) {
  if (const auto* captured = dynamic_cast<const TLambdaParamRefCapturedToken*>(&token)) return captured->ParamValue;
  TFormulaValue value;
  TLambdaFrames::Of(calcState).FindParamValue(token.ParamName, value);
  return value;
}

}  // namespace

TFormulaValue TLambdas::EvaluateParamReference(const TBaseLambdaParamReferenceToken& token, TWorkbookInfo& info,
                                               TBaseAggregate& aggregate, TCalcState& calcState,
                                               TCalcStack calcStack) {
  return CalcParamValue(info, aggregate, calcState, calcStack, ParamValueOf(token, calcState));
}

TFormulaValue TLambdas::EvaluateParamReferenceRef(const TBaseLambdaParamReferenceToken& token, TWorkbookInfo& info,
                                                  TCalcState& calcState) {
  return CalcParamRef(info, ParamValueOf(token, calcState));
}

TFormulaValue TLambdas::CalcParamValue(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                       TCalcStack calcStack, const TFormulaValue& value) {
  if (!value.IsRange3D()) return value;
  const TXls3DRange r = value.AsRange3D();
  if (r.FileName.empty())
    return aggregate.Agg(info, UString(), r.Sheet1, r.Sheet2, r.Top, r.Left, r.Bottom, r.Right, calcState, calcStack);
  TFormulaWorkbook* other = info.Xls == nullptr ? nullptr : info.Xls->GetSupportingFile(r.FileName);
  if (other == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  auto external = info.ShallowClone();
  external->SetXls(other);
  return aggregate.Agg(*external, r.FileName, r.Sheet1, r.Sheet2, r.Top, r.Left, r.Bottom, r.Right, calcState,
                       calcStack);
}

TFormulaValue TLambdas::CalcParamRef(const TWorkbookInfo& info, const TFormulaValue& value) {
  if (value.IsCellAddress() || value.IsCellRange()) return value;
  if (!value.IsRange3D()) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  const TXls3DRange r = value.AsRange3D();
  TFormulaWorkbook* xls = info.Xls;
  if (!r.FileName.empty()) {
    xls = info.Xls == nullptr ? nullptr : info.Xls->GetSupportingFile(r.FileName);
    if (xls == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  }
  return TFormulaValue::Create(std::vector<TAddress>{TAddress{xls, r.FileName, r.Sheet1, r.Top, r.Left},
                                                     TAddress{xls, r.FileName, r.Sheet2, r.Bottom, r.Right}},
                               false);
}

// --- LAMBDA ---

namespace {

// The parameter definitions of the LAMBDA expression whose token was just
// popped, in call order; false when one is something else. Moves the read
// position over the body and the definitions.
bool ReadParameters(const TBaseParsedToken& lambda, TParsedTokenList& list,
                    std::vector<const TLambdaParamDefinitionToken*>& parameters) {
  list.FlushEx();  // the body
  const int32_t count = lambda.ArgumentCount() - 1;
  parameters.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
  for (int32_t i = count - 1; i >= 0; --i) {
    const auto* definition = dynamic_cast<const TLambdaParamDefinitionToken*>(list.LightPopSkipWs());
    if (definition == nullptr) return false;
    parameters[static_cast<size_t>(i)] = definition;
  }
  return true;
}

// The private copy of the LAMBDA expression ending at lambdaIndex, with the
// parameters of enclosing functions captured.
std::unique_ptr<TParsedTokenList> CaptureParams(TParsedTokenList& list, int32_t lambdaIndex,
                                                const TLambdaFrames& frames) {
  TPositionScope keep(list);
  list.MoveTo(lambdaIndex);
  const TBaseParsedToken* lambda = list.GetToken(lambdaIndex);
  std::vector<const TLambdaParamDefinitionToken*> parameters;
  if (!ReadParameters(*lambda, list, parameters)) return std::make_unique<TParsedTokenList>();
  // Whitespace and anything else before the definitions belongs to the
  // enclosing formula, not to the copy.
  const int32_t first = list.SavePosition();
  auto isOwn = [&parameters](const UString& name) {
    if (name.empty()) return true;
    for (const auto* p : parameters)
      if (SameName(p->ParamName(), name)) return true;
    return false;
  };
  std::vector<TBaseParsedToken*> copy;
  try {
    for (int32_t i = first; i <= lambdaIndex; ++i) {
      TBaseParsedToken* token = list.GetToken(i);
      const auto* reference = dynamic_cast<const TLambdaParamReferenceToken*>(token);
      TFormulaValue value;
      if (reference != nullptr && !isOwn(reference->ParamName) && frames.FindParamValue(reference->ParamName, value))
        copy.push_back(new TLambdaParamRefCapturedToken(reference->ParamName, value));
      else
        copy.push_back(token->Clone());
    }
  } catch (...) {
    for (TBaseParsedToken* t : copy) TBaseParsedToken::FreeToken(t);
    throw;
  }
  return std::make_unique<TParsedTokenList>(std::move(copy));
}

}  // namespace

TFormulaValue TLambdas::EvaluateLambdaToken(const TLambdaToken&, TParsedTokenList& list, TWorkbookInfo&,
                                            TCalcState& calcState) {
  const int32_t lambdaIndex = list.SavePosition();
  list.MoveTo(lambdaIndex + 1);
  if (!list.Flush()) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  const int32_t before = list.SavePosition();
  auto function = std::make_unique<TLambdaFunction>(CaptureParams(list, lambdaIndex, TLambdaFrames::Of(calcState)));
  list.MoveTo(before);
  // A name holding a LAMBDA makes its copy again at every call.
  if (!ChargeWork(TRecalcWork::TokenWork * function->Tokens->Count())) {
    calcState.Aborted = true;
    return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  }
  calcState.LambdaFunctions.push_back(std::move(function));
  return TFormulaValue::FromLambda(static_cast<int64_t>(calcState.LambdaFunctions.size()) - 1);
}

TFormulaValue TLambdaFunction::EvaluateLambda(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  if (Tokens == nullptr || Tokens->IsEmpty()) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  // A function calling itself twice per call does work that doubles with
  // its argument: every call is charged to the recalculation's budget, by
  // the size of what it evaluates.
  if (!ChargeWork(TRecalcWork::CallWork + TRecalcWork::TokenWork * Tokens->Count())) {
    calcState.Aborted = true;
    return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  }
  TPositionScope keep(*Tokens);
  Tokens->ResetPositionToLast();
  TBaseParsedToken* last = Tokens->LightPop();
  if (dynamic_cast<TLambdaToken*>(last) == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrNA);

  // Name the entries of the caller's frame.
  TLambdaFrames& frames = TLambdaFrames::Of(calcState);
  if (frames.Count() == 0) return TFormulaValue(TZozFormulaErrorValue::ErrCalc);
  const int32_t bodyEnd = Tokens->SavePosition();
  std::vector<const TLambdaParamDefinitionToken*> parameters;
  if (!ReadParameters(*last, *Tokens, parameters)) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  const int32_t arguments = frames.ActiveRowCount();
  int32_t optional = 0;
  for (const auto* p : parameters) optional += p->IsOptional() ? 1 : 0;
  if (arguments > static_cast<int32_t>(parameters.size()) ||
      arguments < static_cast<int32_t>(parameters.size()) - optional)
    return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  for (size_t i = 0; i < parameters.size(); ++i)
    frames.UpdateActiveRowParamName(static_cast<int32_t>(i), parameters[i]->ParamName(), parameters[i]->IsOptional());

  Tokens->MoveTo(bodyEnd);
  auto bodyInfo = info.ShallowClone();
  bodyInfo->IsArrayFormula = true;
  return Tokens->EvaluateToken(*bodyInfo, calcState, calcStack);
}

void TLambdas::ReleaseCreatedSince(TCalcState& calcState, size_t mark, const TFormulaValue& result) {
  std::vector<std::unique_ptr<TDedoDivObject>>& functions = calcState.LambdaFunctions;
  if (functions.size() <= mark || result.IsLambda()) return;
  if (result.IsArray())
    for (const auto& row : *result.AsArray())
      for (const TSingleFormulaValue& item : row)
        if (item.IsLambda()) return;
  functions.resize(mark);
}

TFormulaValue TLambdas::CallLambda(const TFormulaValue& lambda, const std::vector<TFormulaValue>& arguments,
                                   TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  if (!lambda.IsLambda()) return TFormulaValue(TZozFormulaErrorValue::ErrValue);
  const int64_t index = lambda.AsLambda();
  if (index < 0 || index >= static_cast<int64_t>(calcState.LambdaFunctions.size()))
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  auto* function = dynamic_cast<TLambdaFunction*>(calcState.LambdaFunctions[static_cast<size_t>(index)].get());
  if (function == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  TLambdaFrames& frames = TLambdaFrames::Of(calcState);
  if (TooDeep(frames)) return NestingLimitError(TLambdaFrames::Get_MaxLambdaRecursion());
  auto frame = std::make_shared<TLambdaFrame>();
  for (const TFormulaValue& a : arguments) frame->push_back(TLambdaParameterDefinition::Create(UString(), a));
  const size_t mark = calcState.LambdaFunctions.size();
  TFormulaValue result;
  {
    TFrameScope scope(frames, frame);
    result = function->EvaluateLambda(info, calcState, calcStack);
  }
  ReleaseCreatedSince(calcState, mark, result);
  return result;
}

// --- LET and ISOMITTED ---

TFormulaValue TLambdas::EvaluateLet(const TLetToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                    TCalcState& calcState, TCalcStack calcStack) {
  const int32_t n = token.ArgumentCount();
  if (n < 1) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  std::vector<int32_t> ends(static_cast<size_t>(n));
  for (int32_t k = n - 1; k >= 0; --k) {
    ends[static_cast<size_t>(k)] = list.SavePosition();
    list.FlushEx();
  }
  const int32_t before = list.SavePosition();
  TLambdaFrames& frames = TLambdaFrames::Of(calcState);
  if (TooDeep(frames)) return NestingLimitError(TLambdaFrames::Get_MaxLambdaRecursion());
  const int32_t bindings = (n - 1) / 2;
  auto frame = std::make_shared<TLambdaFrame>(static_cast<size_t>(bindings));
  TFrameScope scope(frames, frame);
  TPositionScope restore(list);
  for (int32_t b = 0; b < bindings; ++b) {
    list.MoveTo(ends[static_cast<size_t>(2 * b)]);
    const TFormulaValue name = list.EvaluateToken(info, calcState, calcStack);
    if (!name.IsString() || name.AsString().empty()) {
      list.MoveTo(before);
      return TFormulaValue(TZozFormulaErrorValue::ErrNA);
    }
    list.MoveTo(ends[static_cast<size_t>(2 * b + 1)]);
    const TFormulaValue value = TBaseParsedToken::ConvertToAllowedParam(
        list.EvaluateToken(info, &TUdfAggregate::Instance(), calcState, calcStack), true, info.Dates1904);
    (*frame)[static_cast<size_t>(bindings - 1 - b)] = TLambdaParameterDefinition::Create(name.AsString(), value);
  }
  list.MoveTo(ends[static_cast<size_t>(n - 1)]);
  auto bodyInfo = info.ShallowClone();
  bodyInfo->IsArrayFormula = true;
  const TFormulaValue result = list.EvaluateToken(*bodyInfo, calcState, calcStack);
  list.MoveTo(before);
  return result;
}

TFormulaValue TLambdas::EvaluateIsOmitted(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack) {
  return TFormulaValue(list.EvaluateToken(info, calcState, calcStack).IsMissingArg());
}

// --- The token classes ---

TFormulaValue TLambdaParamDefinitionToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&,
                                                    TCalcStack) {
  return TLambdas::EvaluateParamDefinition(*this);
}

TFormulaValue TBaseLambdaParamReferenceToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info,
                                                       TBaseAggregate& aggregate, TCalcState& calcState,
                                                       TCalcStack calcStack) {
  return TLambdas::EvaluateParamReference(*this, info, aggregate, calcState, calcStack);
}

TFormulaValue TBaseLambdaParamReferenceToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info,
                                                          TCalcState& calcState, TCalcStack) {
  return TLambdas::EvaluateParamReferenceRef(*this, info, calcState);
}

bool TLambdaParamRefCapturedToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  const auto* c = static_cast<const TLambdaParamRefCapturedToken*>(other);
  return c->ParamName == ParamName && c->ParamValue == ParamValue;
}

TFormulaValue TLambdaToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack) {
  return TLambdas::EvaluateLambdaToken(*this, list, info, calcState);
}

TFormulaValue TLetToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                  TCalcState& calcState, TCalcStack calcStack) {
  return TLambdas::EvaluateLet(*this, list, info, calcState, calcStack);
}

TFormulaValue TIsOmittedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  return TLambdas::EvaluateIsOmitted(list, info, calcState, calcStack);
}

}  // namespace dedodiv
