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

#include "spreadsheet/core/formula_stacks.h"  // FormulaAttr, the space types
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

// Whitespace typed before a token; owned by the function cache, which hands
// out one instance per type, count and volatile flag.
class TAttrSpaceToken : public TAttrToken {
 public:
  TAttrSpaceToken(FormulaAttr spaceType, int32_t spaceCount, bool isVolatile)
      : Volatile(isVolatile), SpaceType(spaceType), SpaceCount(spaceCount) {}
  DEDODIV_TOKEN_CLONE(TAttrSpaceToken)
  TBaseParsedToken* Clone() override { return this; }
  // The equal token of the other workbook's cache.
  TBaseParsedToken* FullClone(TFunctionCache& cache) override;
  bool IsCached() const override { return true; }
  bool IsStatic() const override { return true; }
  bool Same(const TBaseParsedToken* other) const override;

  bool Volatile;
  FormulaAttr SpaceType;
  int32_t SpaceCount;
};

// Marks a volatile formula; one instance.
class TAttrVolatileToken : public TAttrToken {
 public:
  static TAttrVolatileToken& Instance();
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TAttrVolatileToken*>(this); }
  TBaseParsedToken* Clone() override { return this; }
  bool IsStatic() const override { return true; }

 private:
  TAttrVolatileToken() = default;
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

// The rectangles the covered subexpression gave when the file was saved.
class TMemAreaToken : public TSimpleMemToken {
 public:
  TMemAreaToken(int32_t id, std::vector<TRefRange> ranges, int32_t positionOfNextPtg)
      : TSimpleMemToken(id, positionOfNextPtg), Data(std::move(ranges)) {}
  DEDODIV_TOKEN_CLONE(TMemAreaToken)
  // Same id, position and number of ranges; the ranges are not compared.
  bool Same(const TBaseParsedToken* other) const override;

  std::vector<TRefRange> Data;
};

class TMemErrToken : public TSimpleMemToken {
 public:
  TMemErrToken(int32_t id, TZozFormulaErrorValue errorValue, int32_t positionOfNextPtg)
      : TSimpleMemToken(id, positionOfNextPtg), ErrorValue(errorValue) {}
  DEDODIV_TOKEN_CLONE(TMemErrToken)
  bool Same(const TBaseParsedToken* other) const override;

  TZozFormulaErrorValue ErrorValue;
};

#define DEDODIV_MEM_TOKEN(ClassName)                                                              \
  class ClassName : public TSimpleMemToken {                                                      \
   public:                                                                                        \
    using TSimpleMemToken::TSimpleMemToken;                                                       \
    DEDODIV_TOKEN_CLONE(ClassName)                                                                \
  };
DEDODIV_MEM_TOKEN(TMemNoMemToken)
DEDODIV_MEM_TOKEN(TMemFuncToken)
DEDODIV_MEM_TOKEN(TMemAreaNToken)
DEDODIV_MEM_TOKEN(TMemNoMemNToken)
#undef DEDODIV_MEM_TOKEN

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
