#pragma once
// Cell and area references: on the formula's sheet, on a span of sheets of
// this or another loaded workbook (3-D, through the external-sheet table),
// and the relative-offset (N) variants of shared formulas, conditional
// formats and validations, whose relative coordinates are signed offsets
// from the evaluated cell that wrap around the sheet's edges.
//
// In value context a reference validates its rectangle and hands it to the
// caller's aggregator; in reference context it gives the addresses. Invalid
// references give #REF!. Evaluation never changes a token; the editing
// operations (shifting, cutting, unsharing) do, in place.
//
// TRefToken itself is declared with the token skeleton; RefTokenEvaluate and
// RefTokenEvaluateRef are its evaluation, which its Evaluate and
// EvaluateRef forward to.

#include <cstdint>

#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

// Shared operations of all reference tokens.
class TRefTokens {
 public:
  TRefTokens() = delete;

  static int32_t GetMaxRow(TGridSize gridSize);
  static int32_t GetMaxCol(TGridSize gridSize);
  static int32_t WrapRow(int32_t row, TGridSize gridSize);
  static int32_t WrapColumn(int32_t col, TGridSize gridSize);
  static int32_t WrapRowSigned(int32_t row, bool rowAbs, TGridSize gridSize);
  static int32_t WrapColumnSigned(int32_t col, bool colAbs, TGridSize gridSize);
  // Into -(N div 2) .. (N div 2) - 1 for N = max + 1.
  static int32_t WrapSigned(int32_t value, int32_t max);

  // The effective 0-based row: for tokens with relative offsets a relative
  // row is an offset from cellRow that wraps; otherwise the stored row, moved
  // by rowOfs unless offsetAbs.
  static int32_t GetRow(bool relativeOffsets, int32_t row, bool rowAbs, bool offsetAbs, int32_t cellRow,
                        int32_t rowOfs);
  static int32_t GetCol(bool relativeOffsets, int32_t col, bool colAbs, bool offsetAbs, int32_t cellCol,
                        int32_t colOfs);
  // 1 <= sheet <= sheet count, the row and column inside the sheet.
  static bool CheckRef(const TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col);
  static bool IsErr(const TBaseRefToken& token);
  // Turns the token into its error form, keeping class bits and fields.
  static void CreateInvalidRef(TBaseRefToken& token);
  // Moves value by delta within 0..max, or turns the token invalid when it
  // would leave the sheet or lies in the deleted block [first, first - delta).
  static void IncRowCol(TBaseRefToken& token, int32_t& value, int32_t first, int32_t delta, int32_t max,
                        bool checkDeleted);
};

TFormulaValue RefTokenEvaluate(TRefToken& token, TWorkbookInfo& info, TBaseAggregate& aggregate,
                               TCalcState& calcState, TCalcStack calcStack);
TFormulaValue RefTokenEvaluateRef(TRefToken& token, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack);

class TRefNToken : public TRefToken {
 public:
  TRefNToken(int32_t id, int32_t row, int32_t col, bool rowAbs, bool colAbs, TGridSize gridSize);
  DEDODIV_TOKEN_CLONE(TRefNToken)
  TBaseParsedToken* Clone() override { return new TRefNToken(FId, Row, Col, RowAbs, ColAbs, TGridSize::Grid2007); }
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  TBaseParsedToken* UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) override;
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

class TAreaToken : public TBaseRefToken {
 public:
  TAreaToken(int32_t id, int32_t row1, int32_t col1, bool rowAbs1, bool colAbs1, int32_t row2, int32_t col2,
             bool rowAbs2, bool colAbs2);
  DEDODIV_TOKEN_CLONE(TAreaToken)
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;

  // The corners seen from a cell (printing): offsets resolved for N tokens.
  int32_t GetRow1(int32_t cellRow) const;
  int32_t GetCol1(int32_t cellCol) const;
  int32_t GetRow2(int32_t cellRow) const;
  int32_t GetCol2(int32_t cellCol) const;
  void IncRow1(int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  void IncCol1(int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  void IncRow2(int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  void IncCol2(int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  // Cuts the area by -count copies of range's rows (columns) deleted.
  void DeleteRowsArea(int32_t cellRow, int32_t count, const TXlsCellRange& range);
  void DeleteColsArea(int32_t cellCol, int32_t count, const TXlsCellRange& range);

  int32_t Row1;
  int32_t Row2;
  int16_t Col1;
  int16_t Col2;
  bool RowAbs1;
  bool ColAbs1;
  bool RowAbs2;
  bool ColAbs2;

 protected:
  TFormulaValue DoEvaluate(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                           TCalcStack calcStack);
};

class TAreaNToken : public TAreaToken {
 public:
  TAreaNToken(int32_t id, int32_t row1, int32_t col1, bool rowAbs1, bool colAbs1, int32_t row2, int32_t col2,
              bool rowAbs2, bool colAbs2, TGridSize gridSize);
  DEDODIV_TOKEN_CLONE(TAreaNToken)
  TBaseParsedToken* Clone() override {
    return new TAreaNToken(FId, Row1, Col1, RowAbs1, ColAbs1, Row2, Col2, RowAbs2, ColAbs2, TGridSize::Grid2007);
  }
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  TBaseParsedToken* UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) override;
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

class TRef3dToken : public TRefToken {
 public:
  TRef3dToken(int32_t id, int32_t externSheet, int32_t row, int32_t col, bool rowAbs, bool colAbs);
  DEDODIV_TOKEN_CLONE(TRef3dToken)
  int32_t Get_ExternSheet() const override { return FExternSheet; }
  void Set_ExternSheet(int32_t value) override { FExternSheet = value; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;

 protected:
  int32_t FExternSheet;
};

class TRef3dNToken : public TRef3dToken {
 public:
  TRef3dNToken(int32_t id, int32_t externSheet, int32_t row, int32_t col, bool rowAbs, bool colAbs,
               TGridSize gridSize);
  DEDODIV_TOKEN_CLONE(TRef3dNToken)
  TBaseParsedToken* Clone() override {
    return new TRef3dNToken(FId, FExternSheet, Row, Col, RowAbs, ColAbs, TGridSize::Grid2007);
  }
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

class TArea3dToken : public TAreaToken {
 public:
  TArea3dToken(int32_t id, int32_t externSheet, int32_t row1, int32_t col1, bool rowAbs1, bool colAbs1,
               int32_t row2, int32_t col2, bool rowAbs2, bool colAbs2);
  DEDODIV_TOKEN_CLONE(TArea3dToken)
  int32_t Get_ExternSheet() const override { return FExternSheet; }
  void Set_ExternSheet(int32_t value) override { FExternSheet = value; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  bool Same(const TBaseParsedToken* other) const override;

 protected:
  int32_t FExternSheet;
};

class TArea3dNToken : public TArea3dToken {
 public:
  TArea3dNToken(int32_t id, int32_t externSheet, int32_t row1, int32_t col1, bool rowAbs1, bool colAbs1,
                int32_t row2, int32_t col2, bool rowAbs2, bool colAbs2, TGridSize gridSize);
  DEDODIV_TOKEN_CLONE(TArea3dNToken)
  TBaseParsedToken* Clone() override {
    return new TArea3dNToken(FId, FExternSheet, Row1, Col1, RowAbs1, ColAbs1, Row2, Col2, RowAbs2, ColAbs2,
                             TGridSize::Grid2007);
  }
  bool Get_CanHaveRelativeOffsets() const override { return true; }
  void ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) override;
};

}  // namespace dedodiv
