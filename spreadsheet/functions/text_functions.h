#pragma once
// The text functions: LEN, LOWER, UPPER, PROPER, TRIM, CLEAN, ASC, CODE,
// UNICODE, CHAR, UNICHAR, LEFT, RIGHT, MID, CONCATENATE, REPT and EXACT, and
// the search-and-rewrite functions FIND, SEARCH, REPLACE and SUBSTITUTE.
//
// Lengths and positions count UTF-16 code units, from 1 on the worksheet
// side. Positions are computed in 64 bits, so MID("abc",2,2147483647) is
// "bc". A result longer than a cell can hold (32,767 units) is #VALUE!.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/work_limits.h"

namespace dedodiv {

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
  bool ElementArguments(std::vector<TFormulaValue>& defaults, std::vector<TArgType>& types) const override;
  std::unique_ptr<TElementCall> PrepareElements(const std::vector<TFormulaValue>& values,
                                                const std::vector<bool>& same) const override;
  virtual UString Calc(const UString& s, int32_t count) const = 0;
};

class TLeftToken : public TLeftRightToken {
 public:
  using TLeftRightToken::TLeftRightToken;
  DEDODIV_TOKEN_CLONE(TLeftToken)
  UString Calc(const UString& s, int32_t count) const override;
};

class TRightToken : public TLeftRightToken {
 public:
  using TLeftRightToken::TLeftRightToken;
  DEDODIV_TOKEN_CLONE(TRightToken)
  UString Calc(const UString& s, int32_t count) const override;
};

class TMidToken : public TBaseFunctionToken {
 public:
  TMidToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(3, id, params) {}
  DEDODIV_TOKEN_CLONE(TMidToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  bool ElementArguments(std::vector<TFormulaValue>& defaults, std::vector<TArgType>& types) const override;
  std::unique_ptr<TElementCall> PrepareElements(const std::vector<TFormulaValue>& values,
                                                const std::vector<bool>& same) const override;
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
  bool CalcsSingleValues() const override { return true; }
  TFormulaValue CalcSingleValues(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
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
  bool ElementArguments(std::vector<TFormulaValue>& defaults, std::vector<TArgType>& types) const override;
  // The text to find read once for every element where it is the same.
  std::unique_ptr<TElementCall> PrepareElements(const std::vector<TFormulaValue>& values,
                                                const std::vector<bool>& same) const override;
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
  bool CalcsSingleValues() const override { return FArgCount == 3; }
  TFormulaValue CalcSingleValues(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  // instance 0 replaces every occurrence.
  static TFormulaValue Substitute(const UString& text, const UString& oldText, const UString& newText,
                                  int32_t instance);
};

// The text form of a single value as the text functions read it: numbers
// in their general form, Booleans as TRUE and FALSE, empty as "".
UString FunctionValueText(const TFormulaValue& v);

// Evaluates count single arguments, last first, into values (values[0] the
// first argument): references read, a 1-by-1 array taken as its element, a
// larger array #N/A (kept as it is with keepArrays). The first error ends the
// reading (the rest flushed) and is returned; else the empty value.
TFormulaValue ReadSingleArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack, int32_t count, std::vector<TFormulaValue>& values,
                                  bool keepArrays = false);

// The single arguments read as ReadSingleArguments does into calc(values),
// once; or, when arrays of more than one element are among them, once per
// element, each array giving its element at that place (a one-row or
// one-column array along its dimension, a place outside it #N/A), the
// result an array of calc's results. An element that is an error is the
// result at its place.
template <class Calc>
TFormulaValue CalcSingleArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack, int32_t count, Calc&& calc) {
  std::vector<TFormulaValue> values;
  const TFormulaValue e = ReadSingleArguments(list, info, calcState, calcStack, count, values, true);
  if (!e.IsEmpty()) return e;
  int32_t rows = 1, cols = 1;
  bool anyArray = false;
  for (const TFormulaValue& v : values)
    if (v.IsArray()) {
      anyArray = true;
      TBaseParsedToken::GetMaxArrayDim(v, rows, cols);
    }
  if (!anyArray) return calc(values);
  if (!ArrayFitsLimit(rows, cols)) return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  // The texts are counted as each is made, so that a text growing element
  // by element stops at the budget, not after the last element.
  TTextBudget texts;
  std::vector<TFormulaValueArrayRef> arrays(values.size());
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k].IsArray()) arrays[k] = values[k].AsArray();
  std::vector<TFormulaValue> element(values.size());
  TFullArray r(static_cast<size_t>(rows), std::vector<TFormulaValue>(static_cast<size_t>(cols)));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      TFormulaValue failure;
      for (size_t k = values.size(); k-- > 0;) {
        element[k] = arrays[k] == nullptr ? values[k]
                                          : TBaseParsedToken::ConvertToAllowedObject(
                                                TBaseParsedToken::GetItem(arrays[k], i, j), info.Dates1904);
        if (failure.IsEmpty() && element[k].IsError()) failure = element[k];
      }
      TFormulaValue& place = r[static_cast<size_t>(i)][static_cast<size_t>(j)];
      place = failure.IsEmpty() ? TBaseParsedToken::UnPackToFirstElement(calc(element)) : failure;
      if (!texts.Add(place)) return TextBudgetError(int64_t{i} * cols + j + 1);
    }
  return TBaseParsedToken::UnPack(TBaseParsedToken::Unpack(r));
}

}  // namespace dedodiv
