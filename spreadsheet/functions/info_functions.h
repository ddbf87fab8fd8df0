#pragma once
// The information functions that test one value: ISNA, ISERROR, ISERR,
// ISTEXT, ISNUMBER, ISBLANK, ISNONTEXT, ISLOGICAL and ERROR.TYPE (element by
// element over arrays; an error argument is tested, not passed on), NA, TYPE
// and ISREF; and those about cells and sheets: CELL, SHEET, SHEETS,
// ISFORMULA and FORMULATEXT.

#include <cstdint>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TLogicalToken : public TBaseFunctionToken {
 public:
  TLogicalToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  virtual TFormulaValue Calc(const TFormulaValue& v) = 0;
  bool TestsEachValue() const override { return true; }
  TFormulaValue TestValue(const TFormulaValue& v, bool) override { return Calc(v); }
};

#define DEDODIV_INFO_TOKEN(ClassName)                       \
  class ClassName : public TLogicalToken {                  \
   public:                                                  \
    using TLogicalToken::TLogicalToken;                     \
    DEDODIV_TOKEN_CLONE(ClassName)                          \
    TFormulaValue Calc(const TFormulaValue& v) override;    \
  };
DEDODIV_INFO_TOKEN(TIsNAToken)
DEDODIV_INFO_TOKEN(TIsErrorToken)
DEDODIV_INFO_TOKEN(TIsErrToken)
DEDODIV_INFO_TOKEN(TIsTextToken)
DEDODIV_INFO_TOKEN(TIsNumberToken)
DEDODIV_INFO_TOKEN(TIsBlankToken)
DEDODIV_INFO_TOKEN(TIsNonTextToken)
DEDODIV_INFO_TOKEN(TIsLogicalToken)
DEDODIV_INFO_TOKEN(TErrorTypeToken)
#undef DEDODIV_INFO_TOKEN

class TNaToken : public TBaseFunctionToken {
 public:
  TNaToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(0, id, params) {}
  DEDODIV_TOKEN_CLONE(TNaToken)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
};

class TTypeToken : public TBaseFunctionToken {
 public:
  TTypeToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TTypeToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TIsRefToken : public TBaseFunctionToken {
 public:
  TIsRefToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TIsRefToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// CELL(info_type, reference): the address, row, column, contents, file
// name, label prefix, protection, type or width of the reference's first
// cell. The info words are accepted in many languages; color, format and
// parentheses are not supported (#VALUE!).
class TCellToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TCellToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// SHEET: the number of the formula's sheet, of a reference's (first) sheet
// or of the sheet a text names.
class TSheetToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TSheetToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// SHEETS: the workbook's sheet count, or how many sheets a reference spans.
class TSheetsToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TSheetsToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// ISFORMULA (IsText false) and FORMULATEXT of a cell, or of each cell of a
// range as an array; nothing is calculated to answer.
class TFormulaInfoToken : public TBaseFunctionToken {
 public:
  TFormulaInfoToken(int32_t id, const TFunctionParams& params, bool isText)
      : TBaseFunctionToken(1, id, params), IsText(isText) {}
  DEDODIV_TOKEN_CLONE(TFormulaInfoToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 private:
  TFormulaValue OneCell(const TAddress& address, TCalcState& calcState, TCalcStack calcStack) const;
  bool IsText;
};

class TIsFormulaToken : public TFormulaInfoToken {
 public:
  TIsFormulaToken(int32_t id, const TFunctionParams& params) : TFormulaInfoToken(id, params, false) {}
  DEDODIV_TOKEN_CLONE(TIsFormulaToken)
};

class TFormulaTextToken : public TFormulaInfoToken {
 public:
  TFormulaTextToken(int32_t id, const TFunctionParams& params) : TFormulaInfoToken(id, params, true) {}
  DEDODIV_TOKEN_CLONE(TFormulaTextToken)
};

}  // namespace dedodiv
