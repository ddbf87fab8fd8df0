#pragma once
// The per-workbook owner of shared function tokens and whitespace attribute
// tokens: one function token per (function index, token id, argument count)
// and one space token per (kind, count, volatile bit). The cache owns every
// token it holds and frees them all when it is destroyed; lists never free
// them (they are static), so a list must not outlive its workbook's cache.
// Nothing is removed before the cache goes.
//
// Also here: the behaviour of the function-token bases declared with the
// token classes (sharing through the cache, and the evaluation templates for
// one number, one text and a fixed count of numbers), which those classes
// forward to.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/formula_stacks.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

struct TFunctionKey {
  int32_t Index = 0;
  int32_t PtgId = 0;
  int32_t ArgCount = 0;

  static TFunctionKey Create(int32_t index, int32_t ptgId, int32_t argCount) {
    return TFunctionKey{index, ptgId, argCount};
  }
  bool Equals(const TFunctionKey& other) const {
    return Index == other.Index && PtgId == other.PtgId && ArgCount == other.ArgCount;
  }
  friend bool operator==(const TFunctionKey& a, const TFunctionKey& b) { return a.Equals(b); }
  int32_t GetHashCode() const;
};

struct TFunctionKeyHash {
  size_t operator()(const TFunctionKey& key) const { return static_cast<uint32_t>(key.GetHashCode()); }
};

class TFunctionTokenCache : public TDedoDivObject {
 public:
  TFunctionTokenCache();
  TFunctionTokenCache(const TFunctionTokenCache&) = delete;
  TFunctionTokenCache& operator=(const TFunctionTokenCache&) = delete;
  ~TFunctionTokenCache() override;

  TBaseFunctionToken* TryGetValue(int32_t index, int32_t ptgId, int32_t argCount) const;
  // Takes ownership; a key already present raises the duplicate-key error
  // and leaves the cache unchanged (the token is freed).
  void Add(int32_t index, int32_t ptgId, int32_t argCount, std::unique_ptr<TBaseFunctionToken> token);
  // The shared space token; made on the first request. A count outside 0 to
  // 255 or a kind outside the enumeration raises ERangeError.
  TAttrSpaceToken* GetAttrSpaceToken(FormulaAttr spaceType, int32_t spaceCount, bool isVolatile);
  int32_t FunctionTokenCount() const { return static_cast<int32_t>(FList.size()); }

 private:
  static constexpr int32_t SpaceKinds = 7;
  static constexpr int32_t SpaceCounts = 256;
  using TSpaceTable = std::array<std::array<std::unique_ptr<TAttrSpaceToken>, SpaceCounts>, SpaceKinds>;

  std::unordered_map<TFunctionKey, std::unique_ptr<TBaseFunctionToken>, TFunctionKeyHash> FList;
  std::unique_ptr<TSpaceTable> FValues;
  std::unique_ptr<TSpaceTable> FValuesVol;
};

class TFunctionTokens {
 public:
  TFunctionTokens() = delete;

  // The cache key of a function token.
  static TFunctionKey KeyOf(const TBaseFunctionToken& token);
  // Registers a new token under its key (the constructor's part); the cache
  // owns it from then on.
  static TBaseFunctionToken* Register(std::unique_ptr<TBaseFunctionToken> token, TFunctionTokenCache& cache);
  // The token of the same function and argument count with identifier id:
  // this token, the cache's one, or a copy registered in the cache.
  static TBaseFunctionToken* SetId(TBaseFunctionToken& token, int32_t id, TFunctionTokenCache& cache);
  // The equal token of cache, or a copy registered there.
  static TBaseFunctionToken* FullClone(const TBaseFunctionToken& token, TFunctionTokenCache& cache);
  static TAttrSpaceToken* FullClone(const TAttrSpaceToken& token, TFunctionTokenCache& cache);

  // The evaluation templates.
  static TFormulaValue EvaluateOneDouble(TOneDoubleArgToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                         TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateOneString(TOneStringArgToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                         TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateNDouble(TNDoubleArgToken& token, TParsedTokenList& list, TWorkbookInfo& info,
                                       TCalcState& calcState, TCalcStack calcStack);
};

}  // namespace dedodiv
