#pragma once
// The per-workbook owner of shared tokens: the function and whitespace
// tokens (through its TFunctionTokenCache) and every array constant, each
// registered right after construction and living until the cache is
// destroyed, whatever lists still point to it.

#include <memory>
#include <vector>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

class TArrayDataToken;
class TFunctionTokenCache;

class TFunctionCache : public TDedoDivObject {
 public:
  TFunctionCache();
  TFunctionCache(const TFunctionCache&) = delete;
  TFunctionCache& operator=(const TFunctionCache&) = delete;
  ~TFunctionCache() override;

  // Takes ownership and gives the token back.
  TArrayDataToken* AddArrayToken(std::unique_ptr<TArrayDataToken> token);
  int32_t ArrayTokenCount() const { return static_cast<int32_t>(FArrayTokens.size()); }
  TFunctionTokenCache& FunctionTokens() { return *FFunctionTokens; }

 private:
  std::unique_ptr<TFunctionTokenCache> FFunctionTokens;
  std::vector<std::unique_ptr<TArrayDataToken>> FArrayTokens;
};

}  // namespace dedodiv
