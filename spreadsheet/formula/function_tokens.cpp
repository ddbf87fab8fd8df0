// The shared parts of function tokens and the process instances of the
// token classes that exist once.

#include "spreadsheet/formula/function_tokens.h"

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"

namespace dedodiv {

bool TBaseFunctionToken::Same(const TBaseParsedToken* other) const {
  auto* f = dynamic_cast<const TBaseFunctionToken*>(other);
  return f != nullptr && f->FId == FId && f->FArgCount == FArgCount && f->FuncData == FuncData;
}

namespace {

constexpr int32_t kSumIndex = 4;

}  // namespace

TAttrSumToken::TAttrSumToken()
    : TBaseFunctionToken(1, Ptg::Attr, TFunctionParams::Create(&TXlsFunction::GetData(kSumIndex), nullptr)) {}

TAttrSumToken& TAttrSumToken::Instance() {
  static TAttrSumToken instance;
  return instance;
}

// The library's SUM as registered now (value class, one argument).
std::unique_ptr<TBaseFunctionToken> TAttrSumToken::RegisteredSum() const {
  return FunctionTokenFactory::GetNewParsedFunction(Ptg::FuncVar + 0x20, TFunctionParams::Create(FuncData, nullptr),
                                                    1);
}

bool TAttrSumToken::Calculable() {
  const std::unique_ptr<TBaseFunctionToken> sum = Instance().RegisteredSum();
  return dynamic_cast<const TUnsupportedFunction*>(sum.get()) == nullptr;
}

TFormulaValue TAttrSumToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                      TCalcState& calcState, TCalcStack calcStack) {
  // SUM tokens hold no state, so each thread keeps the one it made until
  // another SUM is registered.
  struct TMadeSum {
    TFunctionTokenMaker Maker = nullptr;
    std::unique_ptr<TBaseFunctionToken> Token;
  };
  thread_local TMadeSum made;
  const TFunctionTokenMaker maker = FunctionTokenFactory::Maker(kSumIndex);
  if (made.Token == nullptr || made.Maker != maker) {
    made.Token = RegisteredSum();
    made.Maker = maker;
  }
  return made.Token->Evaluate(list, info, aggregate, calcState, calcStack);
}

TParenToken& TParenToken::Instance() {
  static TParenToken instance;
  return instance;
}

TAttrVolatileToken& TAttrVolatileToken::Instance() {
  static TAttrVolatileToken instance;
  return instance;
}

bool TAttrSpaceToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  auto* space = static_cast<const TAttrSpaceToken*>(other);
  return space->Volatile == Volatile && space->SpaceCount == SpaceCount && space->SpaceType == SpaceType;
}

bool TMemAreaToken::Same(const TBaseParsedToken* other) const {
  return TSimpleMemToken::Same(other) && static_cast<const TMemAreaToken*>(other)->Data.size() == Data.size();
}

bool TMemErrToken::Same(const TBaseParsedToken* other) const {
  return TSimpleMemToken::Same(other) && static_cast<const TMemErrToken*>(other)->ErrorValue == ErrorValue;
}

}  // namespace dedodiv
