#pragma once
// The reference operators (range ":", union "," and intersection " "), the
// parenthesis token and the placeholder for constructs evaluation cannot
// calculate. The operators work on address lists (pairs of corners, one
// pair per rectangle); in value context the combined rectangles go to the
// caller's aggregator like those of a reference token.
//
// Decision: a rectangle spanning several sheets or books (a 3-D operand)
// takes no part in a range or an intersection; only rectangles with all
// corners on one sheet of one book are combined.

#include <cstdint>

#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

class TBaseRefOpToken : public TStaticToken {
 public:
  TBaseRefOpToken() : TStaticToken(2) {}
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TBaseRefOpToken*>(this); }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  virtual TFormulaValue ManageRange(const TAddressArray& right, const TAddressArray& left) const = 0;
};

class TRangeToken : public TBaseRefOpToken {
 public:
  static TRangeToken& Instance();
  int32_t Get_GetId() const override { return Ptg::Range; }
  TFormulaValue ManageRange(const TAddressArray& right, const TAddressArray& left) const override;
  // Grows the rectangle in result to cover (a3, a4) too, or empties result.
  static void ExpandRanges(TAddressArray& result, const TAddress& a1, const TAddress& a2, const TAddress& a3,
                           const TAddress& a4);
};

class TISectToken : public TBaseRefOpToken {
 public:
  static TISectToken& Instance();
  int32_t Get_GetId() const override { return Ptg::Isect; }
  TFormulaValue ManageRange(const TAddressArray& right, const TAddressArray& left) const override;
  // Appends the overlap of (a1, a2) and (a3, a4), when there is one.
  static void IntersectRanges(TAddressArray& list, const TAddress& a1, const TAddress& a2, const TAddress& a3,
                              const TAddress& a4);
};

class TUnionToken : public TStaticToken {
 public:
  TUnionToken() : TStaticToken(2) {}
  static TUnionToken& Instance();
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TUnionToken*>(this); }
  int32_t Get_GetId() const override { return Ptg::Union; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
};

// Stands after a subexpression typed in parentheses; evaluation passes it.
class TParenToken : public TIgnoreInCalcToken {
 public:
  TParenToken() : TIgnoreInCalcToken(0) {}
  static TParenToken& Instance();
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TParenToken*>(this); }
  int32_t Get_GetId() const override { return Ptg::Paren; }
  TBaseParsedToken* Clone() override { return this; }
  bool IsStatic() const override { return true; }
};

// An operator or construct evaluation cannot calculate: reports it, skips
// its operands and gives #N/A.
class TUnsupportedToken : public TBaseParsedToken {
 public:
  TUnsupportedToken(int32_t argCount, int32_t id) : TBaseParsedToken(argCount), FId(id) {}
  DEDODIV_TOKEN_CLONE(TUnsupportedToken)
  int32_t Get_GetId() const override { return FId; }
  TBaseParsedToken* SetId(int32_t id, TFunctionCache&) override {
    FId = id;
    return this;
  }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;

  int32_t FId;
};

}  // namespace dedodiv
