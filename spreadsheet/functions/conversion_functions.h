#pragma once
// The conversion functions TEXT, VALUE, T, N, DOLLAR, FIXED, NUMBERVALUE,
// VALUETOTEXT and ARRAYTOTEXT.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TValueLift;

// A value under a number format, with the invariant culture's settings and
// the workbook's date system.
class TTextToken : public TBaseFunctionToken {
 public:
  TTextToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TTextToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  bool CalcsSingleValues() const override { return true; }
  TFormulaValue CalcSingleValues(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
};

// A text read as a number or a date; element by element over arrays, where
// an error element becomes #VALUE!.
class TValueToken : public TBaseFunctionToken {
 public:
  TValueToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TValueToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  bool TestsEachValue() const override { return true; }
  TFormulaValue TestValue(const TFormulaValue& v, bool dates1904) override;
  static TFormulaValue CalcValue(const TFormulaValue& v, bool dates1904);
};

class TTToken : public TBaseFunctionToken {
 public:
  TTToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TTToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TNToken : public TBaseFunctionToken {
 public:
  TNToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TNToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static TFormulaValue CalcOneN(const TFormulaValue& v, bool dates1904);
};

// DOLLAR (IsFixed false) and FIXED: the number rounded half away from zero
// to the decimals (2 unless given; negative rounds to tens, hundreds, ...)
// and written with the current culture's currency format, or as a fixed
// number with thousands separators unless no_commas.
class TDollarFixedToken : public TBaseFunctionToken {
 public:
  TDollarFixedToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool isFixed)
      : TBaseFunctionToken(argCount, id, params), IsFixed(isFixed) {}
  DEDODIV_TOKEN_CLONE(TDollarFixedToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The number with `decimals` decimals (0..15), digit groups when grouped.
  static UString FixedText(double x, int32_t decimals, bool grouped, char16_t decimalSeparator,
                           char16_t thousandSeparator);

 private:
  // The text of one number, its arguments from the list or from the lift,
  // in the culture given.
  TFormulaValue Calc(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                     TValueLift& lift, const TFormatSettingsRecord& culture);

  bool IsFixed;
};

class TDollarToken : public TDollarFixedToken {
 public:
  TDollarToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TDollarFixedToken(argCount, id, params, false) {}
  DEDODIV_TOKEN_CLONE(TDollarToken)
};

class TFixedToken : public TDollarFixedToken {
 public:
  TFixedToken(int32_t argCount, int32_t id, const TFunctionParams& params)
      : TDollarFixedToken(argCount, id, params, true) {}
  DEDODIV_TOKEN_CLONE(TFixedToken)
};

// NUMBERVALUE(text, [decimal_separator], [group_separator]): a text read as
// a number with the separators given, broadcast over arrays.
class TNumberValueToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TNumberValueToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // A zero separator stands for none.
  static TFormulaValue CalcValue(const TFormulaValue& value, char16_t decimal, char16_t group, bool dates1904,
                                 bool groupDefaulted);
};

// VALUETOTEXT(value, [format]): the text of each value; format 1 quotes
// texts.
class TValueToTextToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TValueToTextToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  static UString GetOneResult(const TFormulaValue& value, bool strict, bool dates1904);
};

// ARRAYTOTEXT(array, [format]): the texts of all items in one text.
class TArrayToTextToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TArrayToTextToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
