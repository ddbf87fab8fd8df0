// Token list builder and the registry behind the function-token factory.

#include "spreadsheet/formula/token_list_builder.h"

#include <array>
#include <atomic>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/name_tokens.h"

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

std::unique_ptr<TBaseFunctionToken> GetNewParsedFunction(int32_t id, const TFunctionParams& params,
                                                         uint8_t argCount) {
  const int32_t index = params.FuncData != nullptr ? params.FuncData->Get_Index() : -1;
  if (index >= 0 && index < RegistrySize) {
    if (TFunctionTokenMaker maker = Registry()[index].load(std::memory_order_acquire))
      return maker(id, params, argCount);
  }
  if (index == 255) return std::make_unique<TUserDefinedCall>(argCount, id, params);
  return std::make_unique<TUnsupportedFunctionCall>(argCount, id, params);
}

}  // namespace FunctionTokenFactory

}  // namespace dedodiv
