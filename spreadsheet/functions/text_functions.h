#pragma once
// The text functions: LEN, LOWER, UPPER, PROPER, TRIM, CLEAN, ASC, CODE,
// UNICODE, CHAR, UNICHAR, LEFT, RIGHT, MID, CONCATENATE, REPT and EXACT, and
// the search-and-rewrite functions FIND, SEARCH, REPLACE and SUBSTITUTE.
//
// Lengths and positions count UTF-16 code units, from 1 on the worksheet
// side. Positions are computed in 64 bits, so MID("abc",2,2147483647) is
// "bc". A result longer than a cell can hold (32,767 units) is #VALUE!.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

// The longest text a formula result may be.
constexpr int64_t MaxFormulaTextLength = 32767;

#define DEDODIV_ONE_STRING_TOKEN(ClassName)                      \
  class ClassName : public TOneStringArgToken {                  \
   public:                                                       \
    using TOneStringArgToken::TOneStringArgToken;                \
    DEDODIV_TOKEN_CLONE(ClassName)                               \
    TFormulaValue Calc(const UString& s, bool dates1904) override; \
  };
DEDODIV_ONE_STRING_TOKEN(TLengthToken)
DEDODIV_ONE_STRING_TOKEN(TLowerToken)
DEDODIV_ONE_STRING_TOKEN(TUpperToken)
DEDODIV_ONE_STRING_TOKEN(TProperToken)
DEDODIV_ONE_STRING_TOKEN(TTrimToken)
DEDODIV_ONE_STRING_TOKEN(TCleanToken)
DEDODIV_ONE_STRING_TOKEN(TAscToken)
DEDODIV_ONE_STRING_TOKEN(TCodeToken)
DEDODIV_ONE_STRING_TOKEN(TUnicodeToken)
#undef DEDODIV_ONE_STRING_TOKEN

class TCharToken : public TOneDoubleArgToken {
 public:
  using TOneDoubleArgToken::TOneDoubleArgToken;
  DEDODIV_TOKEN_CLONE(TCharToken)
  TFormulaValue Calc(double x, bool dates1904) override;
};

class TUnicharToken : public TOneDoubleArgToken {
 public:
  using TOneDoubleArgToken::TOneDoubleArgToken;
  DEDODIV_TOKEN_CLONE(TUnicharToken)
  TFormulaValue Calc(double x, bool dates1904) override;
};

// LEFT and RIGHT: the text and a count that defaults to 1, broadcast.
class TLeftRightToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  virtual UString Calc(const UString& s, int32_t count) = 0;
};

class TLeftToken : public TLeftRightToken {
 public:
  using TLeftRightToken::TLeftRightToken;
  DEDODIV_TOKEN_CLONE(TLeftToken)
  UString Calc(const UString& s, int32_t count) override;
};

class TRightToken : public TLeftRightToken {
 public:
  using TLeftRightToken::TLeftRightToken;
  DEDODIV_TOKEN_CLONE(TRightToken)
  UString Calc(const UString& s, int32_t count) override;
};

class TMidToken : public TBaseFunctionToken {
 public:
  TMidToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(3, id, params) {}
  DEDODIV_TOKEN_CLONE(TMidToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  static TFormulaValue CalcMid(const UString& s, int64_t start, int64_t count);
};

class TConcatenateToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TConcatenateToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
};

class TReptToken : public TBaseFunctionToken {
 public:
  TReptToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TReptToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

class TExactToken : public TBaseFunctionToken {
 public:
  TExactToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(2, id, params) {}
  DEDODIV_TOKEN_CLONE(TExactToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// Case-sensitive, no wildcards; only the first element of an array is read.
class TFindToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TFindToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

// Case-insensitive, with wildcards, broadcast.
class TSearchToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TSearchToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  static TFormulaValue DoSearch(const UString& find, const UString& within, int32_t start);
};

class TReplaceToken : public TBaseFunctionToken {
 public:
  TReplaceToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(4, id, params) {}
  DEDODIV_TOKEN_CLONE(TReplaceToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
};

// Single values only. An empty old text gives the text as it is, at once,
// whatever the instance.
class TSubstituteToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TSubstituteToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // instance 0 replaces every occurrence.
  static TFormulaValue Substitute(const UString& text, const UString& oldText, const UString& newText,
                                  int32_t instance);
};

// The text form of a single value as the text functions read it: numbers
// in their general form, Booleans as TRUE and FALSE, empty as "".
UString FunctionValueText(const TFormulaValue& v);

// Evaluates count single arguments, last first, into values (values[0] the
// first argument): references read, a 1-by-1 array taken as its element, a
// larger array #N/A. The first error ends the reading (the rest flushed) and
// is returned; else the empty value.
TFormulaValue ReadSingleArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack, int32_t count, std::vector<TFormulaValue>& values);

}  // namespace dedodiv
