#pragma once
// Numbers written in another radix and read back: the BASE and DECIMAL
// tokens (any radix from 2 to 36, unsigned) and the twelve engineering
// add-ins BIN2DEC ... HEX2OCT (radix 2, 8 and 16, at most 10 digits,
// negative numbers as 10-digit two's complement).
//
// Decision: BASE refuses with #VALUE! a result longer than 32,767
// characters (a worksheet text's limit), so a huge min_length cannot ask for
// gigabytes.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/user_defined_function.h"

namespace dedodiv {

class TBaseToken final : public TNDoubleArgToken {
 public:
  using TNDoubleArgToken::TNDoubleArgToken;
  DEDODIV_TOKEN_CLONE(TBaseToken)
  TFormulaValue Calc(std::vector<double>& values, bool dates1904) override;
  static UString ConvertToBase(uint64_t number, int32_t radix);
  static char16_t GetDigit(int32_t digit);
};

class TDecimalToken final : public TBaseFunctionToken {
 public:
  TDecimalToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TDecimalToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  static TFormulaValue Calc(const UString& text, int64_t radix);
  // 0-35, or -1 for a character that is no digit of any radix.
  static int32_t GetDigit(char16_t c);
};

void RegisterRadixFunctions();

using TAddinList = std::vector<std::pair<std::unique_ptr<TUserDefinedFunction>, TUserDefinedFunctionLocation>>;

// Appends BIN2DEC ... HEX2OCT to the add-in pack.
void AppendRadixAddins(TAddinList& list);

}  // namespace dedodiv
