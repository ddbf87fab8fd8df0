// The function-token cache and the function-token templates.

#include "spreadsheet/formula/function_token_cache.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

// --- The cache ---

int32_t TFunctionKey::GetHashCode() const { return HashCoder::GetHash(Index, PtgId, ArgCount); }

TFunctionTokenCache::TFunctionTokenCache()
    : FValues(std::make_unique<TSpaceTable>()), FValuesVol(std::make_unique<TSpaceTable>()) {}

TFunctionTokenCache::~TFunctionTokenCache() = default;

TBaseFunctionToken* TFunctionTokenCache::TryGetValue(int32_t index, int32_t ptgId, int32_t argCount) const {
  const auto it = FList.find(TFunctionKey::Create(index, ptgId, argCount));
  return it == FList.end() ? nullptr : it->second.get();
}

void TFunctionTokenCache::Add(int32_t index, int32_t ptgId, int32_t argCount,
                              std::unique_ptr<TBaseFunctionToken> token) {
  const TFunctionKey key = TFunctionKey::Create(index, ptgId, argCount);
  if (FList.find(key) != FList.end()) throw EDedoDivException(u"Duplicated key in uDictionary");
  FList.emplace(key, std::move(token));
}

TAttrSpaceToken* TFunctionTokenCache::GetAttrSpaceToken(FormulaAttr spaceType, int32_t spaceCount,
                                                        bool isVolatile) {
  const int32_t kind = static_cast<int32_t>(spaceType);
  if (kind < 0 || kind >= SpaceKinds || spaceCount < 0 || spaceCount >= SpaceCounts)
    throw ERangeError(u"Range check error");
  auto& slot = (isVolatile ? *FValuesVol : *FValues)[static_cast<size_t>(kind)][static_cast<size_t>(spaceCount)];
  if (!slot) slot = std::make_unique<TAttrSpaceToken>(spaceType, spaceCount, isVolatile);
  return slot.get();
}

// --- Sharing ---

TFunctionKey TFunctionTokens::KeyOf(const TBaseFunctionToken& token) {
  const TCellFunctionData* data = token.GetFunctionData();
  if (data == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return TFunctionKey::Create(data->Get_Index(), token.GetId(), token.ArgumentCount());
}

TBaseFunctionToken* TFunctionTokens::Register(std::unique_ptr<TBaseFunctionToken> token,
                                              TFunctionTokenCache& cache) {
  TBaseFunctionToken* result = token.get();
  const TFunctionKey key = KeyOf(*token);
  cache.Add(key.Index, key.PtgId, key.ArgCount, std::move(token));
  return result;
}

namespace {

std::unique_ptr<TBaseFunctionToken> CopyWithId(const TBaseFunctionToken& token, int32_t id) {
  std::unique_ptr<TBaseParsedToken> copy(token.MemberwiseClone());
  auto* function = dynamic_cast<TBaseFunctionToken*>(copy.get());
  if (function == nullptr || copy.get() == &token) TZozMessages::ThrowException(TZozErr::ErrInternal);
  copy.release();
  function->ChangeReturnType(id);
  return std::unique_ptr<TBaseFunctionToken>(function);
}

}  // namespace

TBaseFunctionToken* TFunctionTokens::SetId(TBaseFunctionToken& token, int32_t id, TFunctionTokenCache& cache) {
  if (id == token.GetId()) return &token;
  const TFunctionKey key = KeyOf(token);
  if (TBaseFunctionToken* found = cache.TryGetValue(key.Index, id, key.ArgCount)) return found;
  return Register(CopyWithId(token, id), cache);
}

TBaseFunctionToken* TFunctionTokens::FullClone(const TBaseFunctionToken& token, TFunctionTokenCache& cache) {
  const TFunctionKey key = KeyOf(token);
  if (TBaseFunctionToken* found = cache.TryGetValue(key.Index, key.PtgId, key.ArgCount)) return found;
  return Register(CopyWithId(token, key.PtgId), cache);
}

TAttrSpaceToken* TFunctionTokens::FullClone(const TAttrSpaceToken& token, TFunctionTokenCache& cache) {
  return cache.GetAttrSpaceToken(token.SpaceType, token.SpaceCount, token.Volatile);
}

// --- Templates ---

TFormulaValue TFunctionTokens::EvaluateOneDouble(TOneDoubleArgToken& token, TParsedTokenList& list,
                                                 TWorkbookInfo& info, TCalcState& calcState,
                                                 TCalcStack calcStack) {
  double x = 0;
  TFormulaValueArrayRef arr;
  const TFormulaValue err = TBaseParsedToken::GetDoubleArgument(list, info, calcState, calcStack, x, arr);
  if (!err.IsEmpty()) return err;
  if (arr == nullptr) return token.Calc(x, info.Dates1904);
  const int32_t rows = static_cast<int32_t>(arr->size());
  const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*arr)[0].size());
  TFullArray r(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      double v = 0;
      if (!TBaseParsedToken::GetDoubleItem(r, arr, i, j, v, info.Dates1904)) continue;
      r[static_cast<size_t>(i)][static_cast<size_t>(j)] =
          CalcFunctionElement([&] { return token.Calc(v, info.Dates1904); }, TZozFormulaErrorValue::ErrNA);
    }
  return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
}

TFormulaValue TFunctionTokens::EvaluateOneString(TOneStringArgToken& token, TParsedTokenList& list,
                                                 TWorkbookInfo& info, TCalcState& calcState,
                                                 TCalcStack calcStack) {
  UString s;
  TFormulaValueArrayRef arr;
  const TFormulaValue err = TBaseParsedToken::GetStringArgument(list, info, calcState, calcStack, s, arr);
  if (!err.IsEmpty()) return err;
  if (arr == nullptr) return token.Calc(s, info.Dates1904);
  const int32_t rows = static_cast<int32_t>(arr->size());
  const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*arr)[0].size());
  TFullArray r(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      UString v;
      if (!TBaseParsedToken::GetStringItem(r, arr, i, j, v)) continue;
      r[static_cast<size_t>(i)][static_cast<size_t>(j)] =
          CalcFunctionElement([&] { return token.Calc(v, info.Dates1904); }, TZozFormulaErrorValue::ErrNA);
    }
  return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
}

namespace {

// The vector of a call's numbers, taken from those earlier calls on the
// thread gave back (a call nested in another's arguments takes one of its
// own), so that a call allocates none once the thread has made a few.
class TNumbersLease {
 public:
  explicit TNumbersLease(size_t count) {
    std::vector<std::vector<double>>& free = Free();
    if (!free.empty()) {
      FValues = std::move(free.back());
      free.pop_back();
    }
    FValues.assign(count, 0.0);
  }
  ~TNumbersLease() {
    std::vector<std::vector<double>>& free = Free();
    if (free.size() < kKept) free.push_back(std::move(FValues));
  }
  TNumbersLease(const TNumbersLease&) = delete;
  TNumbersLease& operator=(const TNumbersLease&) = delete;
  std::vector<double>& Values() { return FValues; }

 private:
  static constexpr size_t kKept = 16;
  static std::vector<std::vector<double>>& Free() {
    thread_local std::vector<std::vector<double>> free;
    return free;
  }
  std::vector<double> FValues;
};

// The array arguments of a call: on the stack for the usual few.
class TArgumentArrays {
 public:
  explicit TArgumentArrays(size_t count) {
    if (count > FFew.size()) FMany.resize(count);
  }
  TFormulaValueArrayRef& operator[](size_t k) { return FMany.empty() ? FFew[k] : FMany[k]; }

 private:
  std::array<TFormulaValueArrayRef, 4> FFew;
  std::vector<TFormulaValueArrayRef> FMany;
};

}  // namespace

TFormulaValue TFunctionTokens::EvaluateNDouble(TNDoubleArgToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                               TCalcState& calcState, TCalcStack calcStack) {
  const int32_t n = token.ArgumentCount();
  TNumbersLease lease(static_cast<size_t>(n));
  std::vector<double>& values = lease.Values();
  TArgumentArrays arrays(static_cast<size_t>(n));
  token.InitializeValues(values);
  bool anyArray = false;
  // Every argument is read; of several that fail, the first written (the
  // last read) decides: ATAN2(#N/A,#NAME?) is #N/A.
  TFormulaValue failure;
  for (int32_t k = 0; k < n; ++k) {
    const TFormulaValue err = TBaseParsedToken::GetDoubleArgument(list, info, calcState, calcStack,
                                                                  values[static_cast<size_t>(k)],
                                                                  arrays[static_cast<size_t>(k)]);
    if (!err.IsEmpty()) failure = err;
    anyArray = anyArray || arrays[static_cast<size_t>(k)] != nullptr;
  }
  if (!failure.IsEmpty()) return failure;
  if (!anyArray) return token.Calc(values, info.Dates1904);

  int32_t rows = 1, cols = 1;
  for (int32_t k = 0; k < n; ++k) {
    auto& a = arrays[static_cast<size_t>(k)];
    if (a == nullptr) {
      TBaseParsedToken::FillArray(a, TFormulaValue(values[static_cast<size_t>(k)]));
    } else {
      TBaseParsedToken::GetMaxArrayDim(a, rows, cols);
    }
  }
  TFullArray r(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      bool converted = true;
      for (int32_t k = 0; k < n && converted; ++k)
        converted = TBaseParsedToken::GetDoubleItem(r, arrays[static_cast<size_t>(k)], i, j,
                                                    values[static_cast<size_t>(k)], info.Dates1904);
      if (!converted) continue;
      r[static_cast<size_t>(i)][static_cast<size_t>(j)] =
          CalcFunctionElement([&] { return token.Calc(values, info.Dates1904); }, TZozFormulaErrorValue::ErrNum);
    }
  return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
}

// --- The token classes ---

TBaseParsedToken* TBaseFunctionToken::FullClone(TFunctionCache& cache) {
  return TFunctionTokens::FullClone(*this, cache.FunctionTokens());
}

TBaseParsedToken* TBaseFunctionToken::SetId(int32_t id, TFunctionCache& cache) {
  return TFunctionTokens::SetId(*this, id, cache.FunctionTokens());
}

TBaseParsedToken* TAttrSpaceToken::FullClone(TFunctionCache& cache) {
  return TFunctionTokens::FullClone(*this, cache.FunctionTokens());
}

TFormulaValue TUnsupportedFunction::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                             TCalcState&, TCalcStack) {
  const UString name = FuncData == nullptr ? UString() : FuncData->Get_Name();
  info.AddUnsupported(TUnsupportedFormulaErrorType::MissingFunction, name.empty() ? u"Unknown Function" : name);
  Flush(list);
  return TFormulaValue(TZozFormulaErrorValue::ErrName);
}

TFormulaValue TOneDoubleArgToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                           TCalcState& calcState, TCalcStack calcStack) {
  return TFunctionTokens::EvaluateOneDouble(*this, list, info, calcState, calcStack);
}

TFormulaValue TOneStringArgToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                           TCalcState& calcState, TCalcStack calcStack) {
  return TFunctionTokens::EvaluateOneString(*this, list, info, calcState, calcStack);
}

TFormulaValue TNDoubleArgToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                         TCalcState& calcState, TCalcStack calcStack) {
  return TFunctionTokens::EvaluateNDouble(*this, list, info, calcState, calcStack);
}

}  // namespace dedodiv
