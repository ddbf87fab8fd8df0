#pragma once
// Collecting the tokens of one formula in reverse-Polish order and handing
// them to a token list, and the factory that turns a function-table index
// into the token class evaluating that function.
//
// The builder owns the tokens it holds until ToParsedTokenList; shared tokens
// (IsStatic) are never freed by it. The factory reaches the function classes
// through registration: the function libraries register a maker per index,
// so this layer does not depend on them; LAMBDA, LET and ISOMITTED, which
// live in this layer, are known directly; index 255 gives the call through a
// name, and any other index without a maker a TUnsupportedFunction, which
// keeps the formula for printing and saving.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/formula/base_formula_parser.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

class TParsedTokenListBuilder : public TDedoDivObject {
 public:
  TParsedTokenListBuilder() { FList.reserve(4); }
  TParsedTokenListBuilder(const TParsedTokenListBuilder&) = delete;
  TParsedTokenListBuilder& operator=(const TParsedTokenListBuilder&) = delete;
  ~TParsedTokenListBuilder() override { Clear(); }

  // Appends; the new token's 0-based position.
  int32_t Add(TBaseParsedToken* token);
  // Inserts before `index` (0..Count).
  void Insert(int32_t index, TBaseParsedToken* token);
  // Frees the token at `index` (unless shared) and removes its slot.
  void RemoveAt(int32_t index);
  // Frees every token that is not shared and empties the builder.
  void Clear();
  // A new list owning the tokens; the builder is left empty.
  std::unique_ptr<TParsedTokenList> ToParsedTokenList();

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  // Raises "Index out of bounds" outside 0..Count-1.
  TBaseParsedToken* Item(int32_t index) const;
  // Replaces the token without freeing the one replaced.
  void SetItem(int32_t index, TBaseParsedToken* token);

  // The shared token of an operator; a new TUnsupportedToken (freed with
  // its list) for a value without one.
  static TBaseParsedToken* GetParsedOp(TOperator op);
  // The token of a call of funcData with that id and argument count: the
  // cache's one when it holds it, else a new one, which registers itself
  // in the cache.
  static TBaseFunctionToken* GetParsedFormula(int32_t id, const TCellFunctionData& funcData, uint8_t argCount,
                                              TFunctionCache& functionCache);

 private:
  std::vector<TBaseParsedToken*> FList;
  void CheckIndex(int32_t index, int32_t limit) const;
};

// Makes the token of one function; argCount is the call's argument count.
using TFunctionTokenMaker = std::unique_ptr<TBaseFunctionToken> (*)(int32_t id, const TFunctionParams& params,
                                                                    uint8_t argCount);

namespace FunctionTokenFactory {

// Links a function-table index to its token class; a later registration of
// the same index replaces the earlier one. Function libraries call this once
// at start-up, before formulas are parsed.
void Register(int32_t functionIndex, TFunctionTokenMaker maker);
// The maker registered for the index; none when there is none.
TFunctionTokenMaker Maker(int32_t functionIndex);
// Whether a call of the index is calculated: by a registered maker, or by
// the formula layer's own tokens (user-defined calls, LAMBDA, LET,
// ISOMITTED). The calls of the other indexes keep the results they were
// read with.
bool Calculated(int32_t functionIndex);

// A new token for a call of Params.FuncData with that token id and argument
// count, chosen by the function's index alone.
std::unique_ptr<TBaseFunctionToken> GetNewParsedFunction(int32_t id, const TFunctionParams& params,
                                                         uint8_t argCount);

}  // namespace FunctionTokenFactory

}  // namespace dedodiv
