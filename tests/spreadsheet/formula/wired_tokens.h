#pragma once
// The token classes of references and operators wired to their evaluation,
// as the classes themselves forward it: each wired class overrides
// Evaluate and EvaluateRef (and Same where it has fields) with the shared
// operations. Operator instances are made once per class.

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/operator_tokens.h"
#include "spreadsheet/formula/ref_operator_tokens.h"
#include "spreadsheet/formula/reference_tokens.h"

namespace dedodiv::testing_support {

#define DEDODIV_WIRED_CELL(Name, Base)                                                                      \
  class Name : public Base {                                                                                \
   public:                                                                                                  \
    using Base::Base;                                                                                       \
    DEDODIV_TOKEN_CLONE(Name)                                                                               \
    TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,               \
                           TCalcState& calcState, TCalcStack calcStack) override {                          \
      return TRefTokens::EvaluateCell(*this, info, aggregate, calcState, calcStack);                        \
    }                                                                                                       \
    TFormulaValue EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,                \
                              TCalcStack calcStack) override {                                              \
      return TRefTokens::EvaluateCellRef(*this, info, calcState, calcStack);                                \
    }                                                                                                       \
  };

DEDODIV_WIRED_CELL(TWiredRef, TRefToken)
DEDODIV_WIRED_CELL(TWiredRefN, TRefNToken)
DEDODIV_WIRED_CELL(TWiredRef3d, TRef3dToken)
DEDODIV_WIRED_CELL(TWiredRef3dN, TRef3dNToken)
#undef DEDODIV_WIRED_CELL

#define DEDODIV_WIRED_AREA(Name, Base)                                                                      \
  class Name : public Base {                                                                                \
   public:                                                                                                  \
    using Base::Base;                                                                                       \
    DEDODIV_TOKEN_CLONE(Name)                                                                               \
    TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,               \
                           TCalcState& calcState, TCalcStack calcStack) override {                          \
      return TRefTokens::EvaluateArea(*this, info, aggregate, calcState, calcStack);                        \
    }                                                                                                       \
    TFormulaValue EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,                \
                              TCalcStack calcStack) override {                                              \
      return TRefTokens::EvaluateAreaRef(*this, info, calcState, calcStack);                                \
    }                                                                                                       \
    bool Same(const TBaseParsedToken* other) const override { return TRefTokens::SameArea(*this, other); }  \
  };

DEDODIV_WIRED_AREA(TWiredArea, TAreaToken)
DEDODIV_WIRED_AREA(TWiredAreaN, TAreaNToken)
DEDODIV_WIRED_AREA(TWiredArea3d, TArea3dToken)
DEDODIV_WIRED_AREA(TWiredArea3dN, TArea3dNToken)
#undef DEDODIV_WIRED_AREA

template <class Base>
class TWiredArith : public Base {
 public:
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    return TOperators::EvaluateArith(*this, list, info, calcState, calcStack);
  }
};

template <class Base>
class TWiredCompare : public Base {
 public:
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override {
    return TOperators::EvaluateComparison(*this, list, info, aggregate, calcState, calcStack);
  }
};

class TWiredUPlus : public TUPlusToken {
 public:
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override {
    return TOperators::EvaluateUPlus(list, info, aggregate, calcState, calcStack);
  }
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override {
    return TOperators::EvaluateUPlusRef(list, info, calcState, calcStack);
  }
};

class TWiredConcat : public TConcatToken {
 public:
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack calcStack) override {
    return TOperators::EvaluateConcat(list, info, calcState, calcStack);
  }
};

template <class Base>
class TWiredRefOp : public Base {
 public:
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override {
    return TRefOperators::EvaluateRefOp(*this, list, info, aggregate, calcState, calcStack);
  }
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override {
    return TRefOperators::EvaluateRefOpRef(*this, list, info, calcState, calcStack);
  }
};

class TWiredUnion : public TUnionToken {
 public:
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override {
    return TRefOperators::EvaluateUnion(list, info, aggregate, calcState, calcStack);
  }
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override {
    return TRefOperators::EvaluateUnionRef(list, info, calcState, calcStack);
  }
};

class TWiredUnsupported : public TUnsupportedToken {
 public:
  using TUnsupportedToken::TUnsupportedToken;
  DEDODIV_TOKEN_CLONE(TWiredUnsupported)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState&,
                         TCalcStack) override {
    return TRefOperators::EvaluateUnsupported(*this, list, info);
  }
  bool Same(const TBaseParsedToken* other) const override { return TRefOperators::SameUnsupported(*this, other); }
};

// The one instance of a wired operator class.
template <class T>
T& Wired() {
  static T instance;
  return instance;
}

}  // namespace dedodiv::testing_support
