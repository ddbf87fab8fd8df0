#pragma once
// The arithmetic (+ - * / ^ % and unary minus), unary plus, text (&) and
// comparison operators. Each is one process-wide instance without state,
// shared by every token list. Operands are pulled right first; "right" and
// "left" name them by their place in the formula text.
//
// Decisions: a floating-point failure of one element (overflow, an invalid
// operation, a result that is no finite number) raises EMathError, which
// makes the whole operation #NUM!, inside arrays too. Array arithmetic
// always builds a new array and never writes into an operand's array.

#include <cstdint>

#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

class TBaseArithOpToken : public TStaticToken {
 public:
  using TStaticToken::TStaticToken;
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TBaseArithOpToken*>(this); }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // One element: a is the right operand's number, b the left one's (for
  // unary operators both are the operand).
  virtual TFormulaValue Op(double a, double b) const = 0;
  // The operator over two values, at least one of them an array.
  TFormulaValue ProcessArray(const TFormulaValue& right, const TFormulaValue& left, bool dates1904) const;
};

#define DEDODIV_ARITH_OP(Name, PtgId, Args)                               \
  class Name : public TBaseArithOpToken {                                 \
   public:                                                                \
    Name() : TBaseArithOpToken(Args) {}                                   \
    static Name& Instance();                                              \
    int32_t Get_GetId() const override { return PtgId; }                  \
    TFormulaValue Op(double a, double b) const override;                  \
  };

DEDODIV_ARITH_OP(TNegToken, Ptg::Uminus, 1)
DEDODIV_ARITH_OP(TPercentToken, Ptg::Percent, 1)
DEDODIV_ARITH_OP(TPowerToken, Ptg::Power, 2)
DEDODIV_ARITH_OP(TMulToken, Ptg::Mul, 2)
DEDODIV_ARITH_OP(TDivToken, Ptg::Div, 2)
DEDODIV_ARITH_OP(TAddToken, Ptg::Add, 2)
DEDODIV_ARITH_OP(TSubToken, Ptg::Sub, 2)
#undef DEDODIV_ARITH_OP

// b raised to a: integral exponents by square-and-multiply, so the work is
// logarithmic in the exponent and a negative base works.
double PowerOf(double b, double a);

// +x: the operand unchanged, as a value or as a reference.
class TUPlusToken : public TStaticToken {
 public:
  TUPlusToken() : TStaticToken(1) {}
  static TUPlusToken& Instance();
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TUPlusToken*>(this); }
  int32_t Get_GetId() const override { return Ptg::Uplus; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
};

class TConcatToken : public TStaticToken {
 public:
  TConcatToken() : TStaticToken(2) {}
  static TConcatToken& Instance();
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TConcatToken*>(this); }
  int32_t Get_GetId() const override { return Ptg::Concat; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // values[0] is the left text, values[1] the right one.
  TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values) override;
};

class TEqualityToken : public TStaticToken {
 public:
  TEqualityToken() : TStaticToken(2) {}
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TEqualityToken*>(this); }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The verdict from cmp, the comparison of the right value with the left.
  virtual bool Op(int32_t cmp) const = 0;
  TFormulaValue CompareArrValues(const TFormulaValue& right, const TFormulaValue& left, bool dates1904,
                                 bool reportMode) const;

 private:
  TFormulaValue CompareOne(const TFormulaValue& right, const TFormulaValue& left, bool dates1904,
                           bool reportMode) const;
};

#define DEDODIV_COMPARE_OP(Name, PtgId, Verdict)                   \
  class Name : public TEqualityToken {                             \
   public:                                                         \
    static Name& Instance();                                       \
    int32_t Get_GetId() const override { return PtgId; }           \
    bool Op(int32_t cmp) const override { return Verdict; }        \
  };

DEDODIV_COMPARE_OP(TEQToken, Ptg::EQ, cmp == 0)
DEDODIV_COMPARE_OP(TNEToken, Ptg::NE, cmp != 0)
DEDODIV_COMPARE_OP(TLTToken, Ptg::LT, cmp > 0)
DEDODIV_COMPARE_OP(TLEToken, Ptg::LE, cmp >= 0)
DEDODIV_COMPARE_OP(TGTToken, Ptg::GT, cmp < 0)
DEDODIV_COMPARE_OP(TGEToken, Ptg::GE, cmp <= 0)
#undef DEDODIV_COMPARE_OP

}  // namespace dedodiv
