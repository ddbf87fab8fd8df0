// Token list builder and the registry behind the function-token factory.

#include "spreadsheet/formula/token_list_builder.h"

#include <array>
#include <atomic>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"
#include "spreadsheet/formula/name_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/xls_function.h"

namespace dedodiv {

void TParsedTokenListBuilder::CheckIndex(int32_t index, int32_t limit) const {
  if (index < 0 || index > limit) throw EArgumentOutOfRangeException(u"Index out of bounds");
}

int32_t TParsedTokenListBuilder::Add(TBaseParsedToken* token) {
  FList.push_back(token);
  return Count() - 1;
}

void TParsedTokenListBuilder::Insert(int32_t index, TBaseParsedToken* token) {
  CheckIndex(index, Count());
  FList.insert(FList.begin() + index, token);
}

void TParsedTokenListBuilder::RemoveAt(int32_t index) {
  CheckIndex(index, Count() - 1);
  TBaseParsedToken* token = FList[index];
  FList.erase(FList.begin() + index);
  TBaseParsedToken::FreeToken(token);
}

void TParsedTokenListBuilder::Clear() {
  std::vector<TBaseParsedToken*> tokens;
  tokens.swap(FList);
  for (TBaseParsedToken* t : tokens) TBaseParsedToken::FreeToken(t);
}

std::unique_ptr<TParsedTokenList> TParsedTokenListBuilder::ToParsedTokenList() {
  std::vector<TBaseParsedToken*> tokens;
  tokens.swap(FList);
  FList.reserve(4);
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

TBaseParsedToken* TParsedTokenListBuilder::Item(int32_t index) const {
  CheckIndex(index, Count() - 1);
  return FList[index];
}

void TParsedTokenListBuilder::SetItem(int32_t index, TBaseParsedToken* token) {
  CheckIndex(index, Count() - 1);
  FList[index] = token;
}

TBaseParsedToken* TParsedTokenListBuilder::GetParsedOp(TOperator op) {
  switch (op) {
    case TOperator::Add: return &TAddToken::Instance();
    case TOperator::Sub: return &TSubToken::Instance();
    case TOperator::Mul: return &TMulToken::Instance();
    case TOperator::Div: return &TDivToken::Instance();
    case TOperator::Power: return &TPowerToken::Instance();
    case TOperator::Concat: return &TConcatToken::Instance();
    case TOperator::LT: return &TLTToken::Instance();
    case TOperator::LE: return &TLEToken::Instance();
    case TOperator::EQ: return &TEQToken::Instance();
    case TOperator::GE: return &TGEToken::Instance();
    case TOperator::GT: return &TGTToken::Instance();
    case TOperator::NE: return &TNEToken::Instance();
    case TOperator::UPlus: return &TUPlusToken::Instance();
    case TOperator::Neg: return &TNegToken::Instance();
    case TOperator::Percent: return &TPercentToken::Instance();
    default: return new TUnsupportedToken(2, static_cast<int32_t>(op));
  }
}

TBaseFunctionToken* TParsedTokenListBuilder::GetParsedFormula(int32_t id, const TCellFunctionData& funcData,
                                                              uint8_t argCount, TFunctionCache& functionCache) {
  TFunctionTokenCache& tokens = functionCache.FunctionTokens();
  if (TBaseFunctionToken* found = tokens.TryGetValue(funcData.Get_Index(), id, argCount)) return found;
  return TFunctionTokens::Register(
      FunctionTokenFactory::GetNewParsedFunction(id, TFunctionParams::Create(&funcData, &functionCache), argCount),
      tokens);
}

namespace FunctionTokenFactory {

namespace {

// Indexes of the worksheet table; macro commands (0x8000 and up) have no
// token class of their own.
constexpr int32_t RegistrySize = 1024;

std::array<std::atomic<TFunctionTokenMaker>, RegistrySize>& Registry() {
  static std::array<std::atomic<TFunctionTokenMaker>, RegistrySize> r{};
  return r;
}

}  // namespace

void Register(int32_t functionIndex, TFunctionTokenMaker maker) {
  if (functionIndex < 0 || functionIndex >= RegistrySize)
    throw EArgumentOutOfRangeException(u"Index out of bounds");
  Registry()[functionIndex].store(maker, std::memory_order_release);
}

TFunctionTokenMaker Maker(int32_t functionIndex) {
  if (functionIndex < 0 || functionIndex >= RegistrySize) return nullptr;
  return Registry()[functionIndex].load(std::memory_order_acquire);
}

static_assert(static_cast<int32_t>(TFutureFunctions::Lambda) == 612 &&
              static_cast<int32_t>(TFutureFunctions::Let) == 613 &&
              static_cast<int32_t>(TFutureFunctions::IsOmitted) == 617);

bool Calculated(int32_t functionIndex) {
  switch (functionIndex) {
    case TXlsFunction::UserDefinedIndex:
    case static_cast<int32_t>(TFutureFunctions::Lambda):
    case static_cast<int32_t>(TFutureFunctions::Let):
    case static_cast<int32_t>(TFutureFunctions::IsOmitted): return true;
    default: return Maker(functionIndex) != nullptr;
  }
}

std::unique_ptr<TBaseFunctionToken> GetNewParsedFunction(int32_t id, const TFunctionParams& params,
                                                         uint8_t argCount) {
  const int32_t index = params.FuncData != nullptr ? params.FuncData->Get_Index() : -1;
  if (index >= 0 && index < RegistrySize) {
    if (TFunctionTokenMaker maker = Registry()[index].load(std::memory_order_acquire))
      return maker(id, params, argCount);
  }
  switch (index) {
    case TXlsFunction::UserDefinedIndex: return std::make_unique<TUserDefinedToken>(argCount, id, params);
    case static_cast<int32_t>(TFutureFunctions::Lambda): return std::make_unique<TLambdaToken>(argCount, id, params);
    case static_cast<int32_t>(TFutureFunctions::Let): return std::make_unique<TLetToken>(argCount, id, params);
    case static_cast<int32_t>(TFutureFunctions::IsOmitted):
      return std::make_unique<TIsOmittedToken>(argCount, id, params);
    default: break;
  }
  return std::make_unique<TUnsupportedFunction>(argCount, id, params);
}

}  // namespace FunctionTokenFactory

}  // namespace dedodiv
