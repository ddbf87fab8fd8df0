#pragma once
// The per-workbook owner of shared tokens. Here only its array-constant
// side: every array constant is registered right after construction and
// lives until the cache is destroyed, whatever lists still point to it.

#include <memory>
#include <vector>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

class TArrayDataToken;

class TFunctionCache : public TDedoDivObject {
 public:
  TFunctionCache();
  TFunctionCache(const TFunctionCache&) = delete;
  TFunctionCache& operator=(const TFunctionCache&) = delete;
  ~TFunctionCache() override;

  // Takes ownership and gives the token back.
  TArrayDataToken* AddArrayToken(std::unique_ptr<TArrayDataToken> token);
  int32_t ArrayTokenCount() const { return static_cast<int32_t>(FArrayTokens.size()); }

 private:
  std::vector<std::unique_ptr<TArrayDataToken>> FArrayTokens;
};

}  // namespace dedodiv
