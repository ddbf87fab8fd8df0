#pragma once
// TEXTJOIN and CONCAT (joining values, ranges and arrays), TEXTBEFORE,
// TEXTAFTER and TEXTSPLIT (cutting text at delimiters found with a trie),
// and BAHTTEXT (an amount in Thai words).
//
// TEXTJOIN and CONCAT evaluate their text arguments from the first to the
// last, moving the read position to each; it is set back before the first
// argument on every path. Ranges and arrays are joined by
// TTextJoinAggregate, whose delimiter cycle is shared by everything one join
// does. A joined text longer than 32767 units is #VALUE!.
//
// Decision: TEXTSPLIT refuses a result beyond the sheet grid or larger than
// MaxArrayCells with #VALUE!.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TTextJoinAggregate : public TBaseAggregate {
 public:
  TTextJoinAggregate(std::vector<UString> separators, bool ignoreEmpty);
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& right, const TFormulaValue& left, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;

  // The next delimiter of the cycle; the empty text without delimiters.
  UString NextSep();
  void AddSep(UString& text) { text += NextSep(); }
  // No delimiters, or only empty ones.
  static bool IsEmptySep(const std::vector<UString>& separators);

  int32_t SepPos = -1;
  std::vector<UString> Separator;
  bool IgnoreEmpty;
  bool IgnoreEmptyOrNoDelim;
};

class TTextJoinAndConcatToken : public TBaseFunctionToken {
 public:
  TTextJoinAndConcatToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool isConcat)
      : TBaseFunctionToken(argCount, id, params), IsConcat(isConcat) {}
  DEDODIV_TOKEN_CLONE(TTextJoinAndConcatToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

  bool IsConcat;

 private:
  // The join of the text arguments; positions[k] is the end of argument k.
  TFormulaValue DoJoin(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack,
                       const std::vector<UString>& separators, bool ignoreEmpty,
                       const std::vector<int32_t>& positions) const;
};

// TEXTBEFORE and TEXTAFTER: the text before (after) the n-th delimiter,
// counted from the end for a negative n.
class TTextBeforeAfterToken : public TBaseFunctionToken {
 public:
  TTextBeforeAfterToken(int32_t argCount, int32_t id, const TFunctionParams& params, bool after)
      : TBaseFunctionToken(argCount, id, params), FAfter(after) {}
  DEDODIV_TOKEN_CLONE(TTextBeforeAfterToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
  UString StringPart(const UString& text, int32_t position, int32_t length) const;

 private:
  bool FAfter;
};

// TEXTSPLIT: the text cut at column and row delimiters into an array padded
// with pad_with (#N/A).
class TTextSplitToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TTextSplitToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
};

// BAHTTEXT.
class TBahtTextToken : public TOneDoubleArgToken {
 public:
  using TOneDoubleArgToken::TOneDoubleArgToken;
  DEDODIV_TOKEN_CLONE(TBahtTextToken)
  TFormulaValue Calc(double x, bool dates1904) override;
  // The words of x, or #NUM! for an amount that is no number.
  static TFormulaValue Convert(double x);
  static UString ConvertOnePart(const UString& digits);
  static UString ConvertNumberTo999999(const UString& group);
};

}  // namespace dedodiv
