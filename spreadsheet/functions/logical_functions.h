#pragma once
// The conditional functions IF, IFS, SWITCH, IFERROR and IFNA, and the
// logical functions TRUE, FALSE, AND, OR, XOR and NOT.
//
// IF, IFS and SWITCH find their arguments by position and evaluate only the
// one the condition selects (with the aggregator they received, so a range
// chosen inside SUM is summed, or as a reference when one is asked for).
// AND, OR and XOR fold ranges with aggregators of their own that walk the
// stored cells and stop at the first deciding one. Every token leaves the
// read position before its first argument, whatever it evaluated.

#include <cstdint>

#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"

namespace dedodiv {

class TIFToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TIFToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  // An error stays; what ExtToBool converts becomes that Boolean; else #VALUE!.
  static TFormulaValue GetCondition(const TFormulaValue& value);

 private:
  TFormulaValue DoEvaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate* aggregate,
                           TCalcState& calcState, TCalcStack calcStack, bool isRef);
};

class TIfsToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TIfsToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  TFormulaValue EvaluareRefOrValue(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                   TCalcState& calcState, TCalcStack calcStack, bool isRef);
};

class TSwitchToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  DEDODIV_TOKEN_CLONE(TSwitchToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  TFormulaValue EvaluareRefOrValue(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                   TCalcState& calcState, TCalcStack calcStack, bool isRef);
  // TRUE when the values compare equal, FALSE when not, or the comparison's error.
  static TFormulaValue Compare(const TFormulaValue& a, const TFormulaValue& b);
};

// IFERROR (NAOnly false) and IFNA: both arguments are always evaluated.
class TIfErrorToken : public TBaseFunctionToken {
 public:
  TIfErrorToken(int32_t id, const TFunctionParams& params, bool naOnly = false)
      : TBaseFunctionToken(2, id, params), NAOnly(naOnly) {}
  DEDODIV_TOKEN_CLONE(TIfErrorToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;

 protected:
  bool NAOnly;
};

class TIfNAToken : public TIfErrorToken {
 public:
  TIfNAToken(int32_t id, const TFunctionParams& params) : TIfErrorToken(id, params, true) {}
  DEDODIV_TOKEN_CLONE(TIfNAToken)
};

class TTrueToken : public TBaseFunctionToken {
 public:
  TTrueToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(0, id, params) {}
  DEDODIV_TOKEN_CLONE(TTrueToken)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue(true);
  }
};

class TFalseToken : public TBaseFunctionToken {
 public:
  TFalseToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(0, id, params) {}
  DEDODIV_TOKEN_CLONE(TFalseToken)
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue(false);
  }
};

enum class TLogicalOp : int32_t { And = 0, Or = 1, Xor = 2 };

// The aggregator of AND, OR or XOR: a reference (a single cell too) gives
// an error, or an accumulator of the fold of its truth values (Sum 1 or 0)
// and their count; its empty cells and texts are left out, so AND(A1,C2) is
// TRUE with A1 TRUE and C2 "abc". The function is #VALUE! when no argument
// held a truth value.
class TLogicalAggregate : public TRangeAggregate {
 public:
  explicit TLogicalAggregate(TLogicalOp op) : Op(op) {}
  TFormulaValue Agg(TWorkbookInfo& info, const UString& externBook, int32_t sheet1, int32_t sheet2, int32_t row1,
                    int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue AggValues(const TFormulaValue& a, const TFormulaValue& b, bool dates1904) override;
  TFormulaValue AggArray(TFormulaValueArrayRef array) override;
  const TLogicalOp Op;
};

class TAndAggregate : public TLogicalAggregate {
 public:
  static TAndAggregate& Instance();

 private:
  TAndAggregate() : TLogicalAggregate(TLogicalOp::And) {}
};

class TOrAggregate : public TLogicalAggregate {
 public:
  static TOrAggregate& Instance();

 private:
  TOrAggregate() : TLogicalAggregate(TLogicalOp::Or) {}
};

class TXorAggregate : public TLogicalAggregate {
 public:
  static TXorAggregate& Instance();

 private:
  TXorAggregate() : TLogicalAggregate(TLogicalOp::Xor) {}
};

class TBaseLogicalToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  TFormulaValue EvaluateLogical(TParsedTokenList& list, TWorkbookInfo& info, TLogicalAggregate& aggregate,
                                TCalcState& calcState, TCalcStack calcStack);
};

#define DEDODIV_LOGICAL_TOKEN(ClassName, AggregateClass)                                                \
  class ClassName : public TBaseLogicalToken {                                                          \
   public:                                                                                              \
    using TBaseLogicalToken::TBaseLogicalToken;                                                         \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                      \
    TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,                \
                           TCalcState& calcState, TCalcStack calcStack) override {                      \
      return EvaluateLogical(list, info, AggregateClass::Instance(), calcState, calcStack);             \
    }                                                                                                   \
  };
DEDODIV_LOGICAL_TOKEN(TAndToken, TAndAggregate)
DEDODIV_LOGICAL_TOKEN(TOrToken, TOrAggregate)
DEDODIV_LOGICAL_TOKEN(TXORToken, TXorAggregate)
#undef DEDODIV_LOGICAL_TOKEN

class TNotToken : public TBaseFunctionToken {
 public:
  TNotToken(int32_t id, const TFunctionParams& params) : TBaseFunctionToken(1, id, params) {}
  DEDODIV_TOKEN_CLONE(TNotToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
};

}  // namespace dedodiv
