#pragma once
// Cell and area reference tokens: on the formula's sheet, on a span of
// sheets (3-D, through the external-sheet table) and the relative-offset (N)
// variants of shared formulas. Coordinates are 0-based; the absolute flags
// are the "$" of the formula text. A reference turned invalid keeps its
// fields and changes only its identifier to the error form. The bodies of
// their operations are the shared ones of TRefTokens (reference_tokens.cpp).
// N constructors bring relative offsets into the signed range of the grid.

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
  const TRefToken* AsRefToken() const override { return this; }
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

// Relative coordinates are offsets from the evaluated cell.
class TRefNToken : public TRefToken {
 public:
  TRefNToken(int32_t id, int32_t row, int16_t col, bool rowAbs, bool colAbs,
             TGridSize gridSize = TGridSize::Grid2007);
  DEDODIV_TOKEN_CLONE(TRefNToken)
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  TBaseParsedToken* UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) override;
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

// Rows and columns are unordered: the first corner need not be the top-left.
class TAreaToken : public TBaseRefToken {
 public:
  TAreaToken(int32_t id, int32_t row1, int32_t row2, int16_t col1, int16_t col2, bool rowAbs1, bool colAbs1,
             bool rowAbs2, bool colAbs2)
      : TBaseRefToken(id), Row1(row1), Row2(row2), Col1(col1), Col2(col2), RowAbs1(rowAbs1), ColAbs1(colAbs1),
        RowAbs2(rowAbs2), ColAbs2(colAbs2) {}
  DEDODIV_TOKEN_CLONE(TAreaToken)
  const TAreaToken* AsAreaToken() const override { return this; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;

  int32_t Row1, Row2;
  int16_t Col1, Col2;
  bool RowAbs1, ColAbs1, RowAbs2, ColAbs2;
};

class TAreaNToken : public TAreaToken {
 public:
  TAreaNToken(int32_t id, int32_t row1, int32_t row2, int16_t col1, int16_t col2, bool rowAbs1, bool colAbs1,
              bool rowAbs2, bool colAbs2, TGridSize gridSize = TGridSize::Grid2007);
  DEDODIV_TOKEN_CLONE(TAreaNToken)
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  TBaseParsedToken* UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) override;
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

class TRef3dToken : public TRefToken {
 public:
  TRef3dToken(int32_t id, int32_t externSheet, int32_t row, int16_t col, bool rowAbs, bool colAbs)
      : TRefToken(id, row, col, rowAbs, colAbs), FExternSheet(externSheet) {}
  DEDODIV_TOKEN_CLONE(TRef3dToken)
  // The cell fields and the sheet index.
  bool Same(const TBaseParsedToken* other) const override;
  int32_t Get_ExternSheet() const override { return FExternSheet; }
  void Set_ExternSheet(int32_t value) override { FExternSheet = value; }

 protected:
  int32_t FExternSheet;
};

// Keeps the failing UnShare of the base: a 3-D token is never unshared.
class TRef3dNToken : public TRef3dToken {
 public:
  TRef3dNToken(int32_t id, int32_t externSheet, int32_t row, int16_t col, bool rowAbs, bool colAbs,
               TGridSize gridSize = TGridSize::Grid2007);
  DEDODIV_TOKEN_CLONE(TRef3dNToken)
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

class TArea3dToken : public TAreaToken {
 public:
  TArea3dToken(int32_t id, int32_t externSheet, int32_t row1, int32_t row2, int16_t col1, int16_t col2,
               bool rowAbs1, bool colAbs1, bool rowAbs2, bool colAbs2)
      : TAreaToken(id, row1, row2, col1, col2, rowAbs1, colAbs1, rowAbs2, colAbs2), FExternSheet(externSheet) {}
  DEDODIV_TOKEN_CLONE(TArea3dToken)
  int32_t Get_ExternSheet() const override { return FExternSheet; }
  void Set_ExternSheet(int32_t value) override { FExternSheet = value; }

 protected:
  int32_t FExternSheet;
};

class TArea3dNToken : public TArea3dToken {
 public:
  TArea3dNToken(int32_t id, int32_t externSheet, int32_t row1, int32_t row2, int16_t col1, int16_t col2,
                bool rowAbs1, bool colAbs1, bool rowAbs2, bool colAbs2, TGridSize gridSize = TGridSize::Grid2007);
  DEDODIV_TOKEN_CLONE(TArea3dNToken)
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

}  // namespace dedodiv
