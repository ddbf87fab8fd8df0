#pragma once
// Tokens that take no part in calculation: wherever one stands as an
// operand, the operand is the token below it. Attribute tokens keep the
// formula's whitespace, volatility and the jump positions of optimised IF
// and CHOOSE; memory tokens and the array-formula pointer keep what the
// BIFF8 form carries. Jump positions are absolute list indexes of the first
// token after the skipped part; the list keeps them right when a token is
// removed.

#include <cstdint>
#include <vector>

#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

class TIgnoreInCalcToken : public TBaseParsedToken {
 public:
  using TBaseParsedToken::TBaseParsedToken;
  // The token below stands in for this one.
  int32_t FlushOperandCount() const override { return 1; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
};

class TAttrToken : public TIgnoreInCalcToken {
 public:
  TAttrToken() : TIgnoreInCalcToken(0) {}
  int32_t Get_GetId() const override { return Ptg::Attr; }
};

// Ends each branch of an optimised IF or CHOOSE.
class TAttrGotoToken : public TAttrToken {
 public:
  explicit TAttrGotoToken(int32_t positionOfNextPtg) : PositionOfNextPtg(positionOfNextPtg) {}
  DEDODIV_TOKEN_CLONE(TAttrGotoToken)
  bool Same(const TBaseParsedToken* other) const override;

  int32_t PositionOfNextPtg;
};

// Follows the condition of an optimised IF.
class TAttrOptIfToken : public TAttrGotoToken {
 public:
  using TAttrGotoToken::TAttrGotoToken;
  DEDODIV_TOKEN_CLONE(TAttrOptIfToken)
};

class TAttrOptChooseToken : public TAttrToken {
 public:
  explicit TAttrOptChooseToken(std::vector<int32_t> positions) : PositionOfNextPtg(std::move(positions)) {}
  DEDODIV_TOKEN_CLONE(TAttrOptChooseToken)
  bool Same(const TBaseParsedToken* other) const override;

  std::vector<int32_t> PositionOfNextPtg;
};

// The BIFF8 memory tokens in front of a reference subexpression.
class TSimpleMemToken : public TIgnoreInCalcToken {
 public:
  TSimpleMemToken(int32_t id, int32_t positionOfNextPtg)
      : TIgnoreInCalcToken(0), FId(id), PositionOfNextPtg(positionOfNextPtg) {}
  DEDODIV_TOKEN_CLONE(TSimpleMemToken)
  int32_t Get_GetId() const override { return FId; }
  TBaseParsedToken* SetId(int32_t id, TFunctionCache&) override {
    FId = id;
    return this;
  }
  bool Same(const TBaseParsedToken* other) const override;

  int32_t FId;
  int32_t PositionOfNextPtg;
};

// The whole formula of a cell inside an array or shared formula: names the
// anchor cell (0-based).
class TExp_Token : public TIgnoreInCalcToken {
 public:
  TExp_Token(int32_t row, int32_t col) : TIgnoreInCalcToken(0), Row(row), Col(col) {}
  DEDODIV_TOKEN_CLONE(TExp_Token)
  int32_t Get_GetId() const override { return Ptg::Exp; }
  bool Same(const TBaseParsedToken* other) const override;

  int32_t Row;
  int32_t Col;
};

}  // namespace dedodiv
