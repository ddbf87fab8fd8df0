#pragma once
// Cell reference tokens as far as the token list edits them: the identifier
// with its operand class, and the conversion of a shared-formula token into
// a plain one. Coordinates are 0-based; the absolute flags are the "$" of the
// formula text. A reference turned invalid keeps its fields and changes
// only its identifier to the error form.

#include <cstdint>

#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

class TBaseRefToken : public TBaseParsedToken {
 public:
  explicit TBaseRefToken(int32_t id) : TBaseParsedToken(0), FId(id) {}
  int32_t Get_GetId() const override { return FId; }
  TBaseParsedToken* SetId(int32_t id, TFunctionCache&) override {
    FId = id;
    return this;
  }
  virtual bool Get_CanHaveRelativeOffsets() const { return false; }
  // A new plain token for the formula materialised at (baseRow, baseCol);
  // only the relative-offset kinds can do it, the others raise.
  virtual TBaseParsedToken* UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize);
  // Rebases relative offsets in place; nothing by default.
  virtual void ArrangeRelativeRef(int32_t, int32_t, TGridSize) {}

 protected:
  int32_t FId;
};

class TRefToken : public TBaseRefToken {
 public:
  TRefToken(int32_t id, int32_t row, int16_t col, bool rowAbs, bool colAbs)
      : TBaseRefToken(id), Row(row), Col(col), RowAbs(rowAbs), ColAbs(colAbs) {}
  DEDODIV_TOKEN_CLONE(TRefToken)
  // The error forms give #REF!; reading cells joins with the aggregators.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;

  int32_t Row;
  int16_t Col;
  bool RowAbs;
  bool ColAbs;
};

}  // namespace dedodiv
