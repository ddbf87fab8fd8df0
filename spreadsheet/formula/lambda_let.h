#pragma once
// LAMBDA, LET and ISOMITTED: the behaviour of their tokens and of the
// parameter tokens declared with the token classes, the stack of parameter
// frames, and the LAMBDA functions a calculation creates.
//
// Whoever calls a function pushes one frame with the argument values; the
// LAMBDA (or LET) names the entries of that frame, and a parameter reference
// looks its name up from the top frame down, ignoring case. Frames are
// shared: an entry named after the frame was pushed is seen through the
// stack. A LAMBDA value is an index into TCalcState::LambdaFunctions, where
// each TLambdaFunction keeps a private copy of its expression in which the
// parameters of enclosing functions are replaced by their values (capture).
//
// Decisions: the frames are the calculation state's LambdaParameters. Calls and LET bindings nest at most
// TLambdaFrames::MaxLambdaRecursion deep; a deeper one gives #NUM! instead
// of exhausting the native stack.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_classes.h"

namespace dedodiv {

struct TLambdaParameterDefinition {
  UString ParameterName;  // empty while the entry is not named yet
  TFormulaValue ParameterValue;
  static TLambdaParameterDefinition Create(const UString& name, const TFormulaValue& value) {
    return TLambdaParameterDefinition{name, value};
  }
};

using TLambdaFrame = std::vector<TLambdaParameterDefinition>;
using TLambdaFrameRef = std::shared_ptr<TLambdaFrame>;

class TLambdaFrames : public TDedoDivObject {
 public:
  // The deepest nesting of parameter frames; process-wide, 509 by default.
  static int32_t Get_MaxLambdaRecursion() { return FMaxLambdaRecursion.load(std::memory_order_relaxed); }
  static void Set_MaxLambdaRecursion(int32_t value) { FMaxLambdaRecursion.store(value, std::memory_order_relaxed); }

  // The frames of a calculation state, made on first use.
  static TLambdaFrames& Of(TCalcState& calcState);

  void Clear() { FData.clear(); }
  void Push(TLambdaFrameRef frame) { FData.push_back(std::move(frame)); }
  // The operations below raise ErrInternal on an empty stack.
  void Pop();
  int32_t Count() const { return static_cast<int32_t>(FData.size()); }
  // The frame on top; none on an empty stack.
  const TLambdaFrame* Top() const { return FData.empty() ? nullptr : FData.back().get(); }
  int32_t ActiveRowCount() const;
  // Names entry index of the top frame; an optional parameter beyond the
  // arguments gets an entry holding a missing argument. Raises ErrInternal
  // when the entry is named already or a required one is absent.
  void UpdateActiveRowParamName(int32_t index, const UString& name, bool isOptional);
  // The first entry of that name from the top frame down; MissingArg and
  // false when there is none.
  bool FindParamValue(const UString& name, TFormulaValue& value) const;

 private:
  std::vector<TLambdaFrameRef> FData;
  static inline std::atomic<int32_t> FMaxLambdaRecursion{509};
};

// One LAMBDA met by a calculation: its own copy of the expression, the
// LAMBDA token last.
class TLambdaFunction : public TDedoDivObject {
 public:
  explicit TLambdaFunction(std::unique_ptr<TParsedTokenList> tokens) : Tokens(std::move(tokens)) {}
  // Calls the function with the caller's frame already on the stack.
  TFormulaValue EvaluateLambda(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);
  std::unique_ptr<TParsedTokenList> Tokens;
};

class TLambdas {
 public:
  TLambdas() = delete;

  // A parameter definition evaluates to its name (LET reads names so).
  static TFormulaValue EvaluateParamDefinition(const TLambdaParamDefinitionToken& token);
  // A parameter reference: its value from the stack (or the captured one),
  // a range aggregated where it is used.
  static TFormulaValue EvaluateParamReference(const TBaseLambdaParamReferenceToken& token, TWorkbookInfo& info,
                                              TBaseAggregate& aggregate, TCalcState& calcState,
                                              TCalcStack calcStack);
  static TFormulaValue EvaluateParamReferenceRef(const TBaseLambdaParamReferenceToken& token,
                                                 TWorkbookInfo& info, TCalcState& calcState);
  static TFormulaValue CalcParamValue(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                      TCalcStack calcStack, const TFormulaValue& value);
  static TFormulaValue CalcParamRef(const TWorkbookInfo& info, const TFormulaValue& value);

  // LAMBDA(...) met in a list: skips the expression and gives the value of a
  // new LAMBDA function.
  static TFormulaValue EvaluateLambdaToken(const TLambdaToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                           TCalcState& calcState);
  // Calls the LAMBDA value with the arguments in call order.
  static TFormulaValue CallLambda(const TFormulaValue& lambda, const std::vector<TFormulaValue>& arguments,
                                  TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateLet(const TLetToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                   TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateIsOmitted(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                         TCalcStack calcStack);
  // Frees the LAMBDA functions created after the first `mark` ones once an
  // evaluation that began with `mark` functions gives a result naming none of
  // them: its frames are gone, so nothing else can call them. A result that
  // is or holds a LAMBDA value keeps them all.
  static void ReleaseCreatedSince(TCalcState& calcState, size_t mark, const TFormulaValue& result);

};

}  // namespace dedodiv
