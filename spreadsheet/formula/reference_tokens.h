#pragma once
// The behaviour of the cell and area reference tokens declared with the
// token classes: on the formula's sheet, on a span of sheets of this or
// another loaded workbook (3-D, through the external-sheet table), and the
// relative-offset (N) variants of shared formulas, conditional formats and
// validations, whose relative coordinates are signed offsets from the
// evaluated cell that wrap around the sheet's edges.
//
// In value context a reference validates its rectangle and hands it to the
// caller's aggregator; in reference context it gives the addresses. Invalid
// references give #REF!. Evaluation never changes a token; the editing
// operations (shifting, cutting, unsharing) do, in place. The token classes
// forward their Evaluate, EvaluateRef, UnShare, ArrangeRelativeRef and Same
// to the operations here, which take any class of the family (3-D and N
// tokens are told apart by class and by CanHaveRelativeOffsets).

#include <cstdint>

#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

// The coordinates of a rectangle as an area token stores them.
struct TAreaCoords {
  int32_t Row1 = 0;
  int32_t Col1 = 0;
  int32_t Row2 = 0;
  int32_t Col2 = 0;
};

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
  // --- Cells (TRefToken, TRefNToken, TRef3dToken, TRef3dNToken) ---

  static TFormulaValue EvaluateCell(const TRefToken& token, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                    TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateCellRef(const TRefToken& token, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack);
  // The plain token for an N token at (baseRow, baseCol); ErrInternal for
  // any other class.
  static TRefToken* UnShareCell(const TRefToken& token, int32_t baseRow, int32_t baseCol, TGridSize gridSize);
  static void ArrangeRelativeRef(TRefToken& token, int32_t rowDelta, int32_t colDelta, TGridSize gridSize);
  // The constructor arguments of an N token: relative coordinates brought
  // into the signed range of the grid.
  static void NormaliseOffsets(int32_t& row, int32_t& col, bool rowAbs, bool colAbs, TGridSize gridSize);

  // --- Areas (TAreaToken, TAreaNToken, TArea3dToken, TArea3dNToken) ---

  static TFormulaValue EvaluateArea(const TAreaToken& token, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                    TCalcState& calcState, TCalcStack calcStack);
  static TFormulaValue EvaluateAreaRef(const TAreaToken& token, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack);
  // The rectangle a cell or area token stands for from the formula's cell,
  // as its EvaluateRef gives it (first and last the same cell for one
  // cell), without making a value: true with error set to the error
  // EvaluateRef gives, or NoErrorValue; false for a token of another kind.
  static bool RectangleOf(const TBaseParsedToken& token, TWorkbookInfo& info, TAddress& first, TAddress& last,
                          TZozFormulaErrorValue& error);

  // Same class, identifier, the eight fields and, for 3-D, the sheet index.
  static bool SameArea(const TAreaToken& token, const TBaseParsedToken* other);
  // The corners seen from a cell (printing): offsets resolved for N tokens.
  static int32_t GetRow1(const TAreaToken& token, int32_t cellRow);
  static int32_t GetCol1(const TAreaToken& token, int32_t cellCol);
  static int32_t GetRow2(const TAreaToken& token, int32_t cellRow);
  static int32_t GetCol2(const TAreaToken& token, int32_t cellCol);
  static void IncRow1(TAreaToken& token, int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  static void IncCol1(TAreaToken& token, int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  static void IncRow2(TAreaToken& token, int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  static void IncCol2(TAreaToken& token, int32_t first, int32_t delta, int32_t max, bool checkDeleted);
  // Cuts the area by -count copies of range's rows (columns) deleted.
  // Relative offsets are cut by the cells they point at from cellRow
  // (cellCol) and then measured from where the formula is afterwards: moved
  // up (left) with the cells below the deleted ones when formulaMoves.
  static void DeleteRowsArea(TAreaToken& token, int32_t cellRow, int32_t count, const TXlsCellRange& range,
                             bool formulaMoves = false);
  static void DeleteColsArea(TAreaToken& token, int32_t cellCol, int32_t count, const TXlsCellRange& range,
                             bool formulaMoves = false);
  // The coordinates of the plain area an N area becomes at (baseRow,
  // baseCol), its identifier lowered by 8; ErrInternal for other classes.
  static TAreaCoords UnShareArea(const TAreaToken& token, int32_t baseRow, int32_t baseCol, TGridSize gridSize);
  static void ArrangeRelativeRef(TAreaToken& token, int32_t rowDelta, int32_t colDelta, TGridSize gridSize);
};

}  // namespace dedodiv
