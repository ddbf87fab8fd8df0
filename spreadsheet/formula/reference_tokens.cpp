// Evaluation and editing of the cell and area reference tokens. Coordinate
// arithmetic runs in 64 bits and saturates, so a crafted offset can only
// fail the sheet check, never overflow.

#include "spreadsheet/formula/reference_tokens.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <typeinfo>
#include <vector>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/aggregators.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_cache.h"

namespace dedodiv {

namespace {

int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t Wrap(int64_t value, int32_t max) {
  const int64_t n = int64_t{max} + 1;
  int64_t r = value % n;
  if (r < 0) r += n;
  return static_cast<int32_t>(r);
}

int32_t WrapSignedN(int64_t value, int32_t max) {
  const int64_t n = int64_t{max} + 1;
  const int64_t half = n / 2;
  int64_t r = (value + half) % n;
  if (r < 0) r += n;
  return static_cast<int32_t>(r - half);
}

int16_t ToCol(int32_t col) {
  if (col < std::numeric_limits<int16_t>::min() || col > std::numeric_limits<int16_t>::max())
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  return static_cast<int16_t>(col);
}

// One corner of a rectangle as stored in a token.
struct TCorner {
  int32_t Row;
  int32_t Col;
  bool RowAbs;
  bool ColAbs;
};

// The rectangle of a token seen from the formula's cell: 1-based sheets,
// 0-based corners, the workbook named (empty for the formula's own) and the
// context that reads it, or the error the token gives.
struct TRectangle {
  TZozFormulaErrorValue Error = NoErrorValue;
  UString Book;
  int32_t Sheet1 = 0, Sheet2 = 0, R1 = 0, C1 = 0, R2 = 0, C2 = 0;
  TWorkbookInfo* Used = nullptr;
  std::unique_ptr<TWorkbookInfo> External;
};

// A rectangle on the formula's sheet.
void ResolveLocal(const TBaseRefToken& token, const TCorner& a, const TCorner& b, bool isArea, TWorkbookInfo& info,
                  TRectangle& r) {
  if (TRefTokens::IsErr(token)) {
    r.Error = TZozFormulaErrorValue::ErrRef;
    return;
  }
  const bool rel = token.Get_CanHaveRelativeOffsets();
  r.R1 = TRefTokens::GetRow(rel, a.Row, a.RowAbs, a.RowAbs, info.Row, info.RowOfs);
  r.C1 = TRefTokens::GetCol(rel, a.Col, a.ColAbs, a.ColAbs, info.Col, info.ColOfs);
  r.R2 = isArea ? TRefTokens::GetRow(rel, b.Row, b.RowAbs, b.RowAbs, info.Row, info.RowOfs) : r.R1;
  r.C2 = isArea ? TRefTokens::GetCol(rel, b.Col, b.ColAbs, b.ColAbs, info.Col, info.ColOfs) : r.C1;
  r.Sheet1 = r.Sheet2 = info.SheetIndexBase1;
  r.Used = &info;
  if (!TRefTokens::CheckRef(info, r.Sheet1, r.R1, r.C1) ||
      (isArea && !TRefTokens::CheckRef(info, r.Sheet1, r.R2, r.C2)))
    r.Error = TZozFormulaErrorValue::ErrRef;
}

// A rectangle named through the external-sheet table.
void Resolve3d(const TBaseRefToken& token, int32_t externSheet, const TCorner& a, const TCorner& b, bool isArea,
               TWorkbookInfo& info, TRectangle& r) {
  if (TRefTokens::IsErr(token)) {
    r.Error = TZozFormulaErrorValue::ErrRef;
    return;
  }
  if (info.Xls == nullptr) {
    r.Error = TZozFormulaErrorValue::ErrNA;
    return;
  }
  r.Error = TBaseParsedToken::ParseExternSheet(info.Xls, externSheet, r.Book, r.Sheet1, r.Sheet2);
  if (r.Error != NoErrorValue) return;
  const bool elsewhere = r.Sheet1 != info.SheetIndexBase1 || r.Sheet1 != r.Sheet2 || !r.Book.empty();
  const bool rel = token.Get_CanHaveRelativeOffsets();
  r.R1 = TRefTokens::GetRow(rel, a.Row, a.RowAbs, a.RowAbs || elsewhere, info.Row, info.RowOfs);
  r.C1 = TRefTokens::GetCol(rel, a.Col, a.ColAbs, a.ColAbs || elsewhere, info.Col, info.ColOfs);
  r.R2 = isArea ? TRefTokens::GetRow(rel, b.Row, b.RowAbs, b.RowAbs || elsewhere, info.Row, info.RowOfs) : r.R1;
  r.C2 = isArea ? TRefTokens::GetCol(rel, b.Col, b.ColAbs, b.ColAbs || elsewhere, info.Col, info.ColOfs) : r.C1;
  r.Used = &info;
  if (!r.Book.empty()) {
    TFormulaWorkbook* other = info.Xls->GetSupportingFile(r.Book);
    if (other == nullptr) {
      r.Error = TZozFormulaErrorValue::ErrRef;
      return;
    }
    r.External = info.ShallowClone();
    r.External->SetXls(other);
    r.Used = r.External.get();
  }
  // A cell on one sheet is its own second corner.
  const bool corner = isArea || r.Sheet2 != r.Sheet1;
  if (!TRefTokens::CheckRef(*r.Used, r.Sheet1, r.R1, r.C1) ||
      (corner && !TRefTokens::CheckRef(*r.Used, r.Sheet2, r.R2, r.C2)))
    r.Error = TZozFormulaErrorValue::ErrRef;
}

// The rectangle handed to the aggregator, or (aggregate null) the reference
// itself.
TFormulaValue EvalRectangle(const TRectangle& r, bool isArea, TBaseAggregate* aggregate, TCalcState& calcState,
                            TCalcStack calcStack) {
  if (r.Error != NoErrorValue) return TFormulaValue(r.Error);
  if (aggregate != nullptr)
    return aggregate->Agg(*r.Used, r.Book, r.Sheet1, r.Sheet2, r.R1 + 1, r.C1 + 1, r.R2 + 1, r.C2 + 1, calcState,
                          calcStack);
  const TAddress first{r.Used->Xls, r.Book, r.Sheet1, r.R1 + 1, r.C1 + 1};
  if (!isArea && r.Sheet1 == r.Sheet2) return TFormulaValue(first);
  return TFormulaValue::Create(
      std::vector<TAddress>{first, TAddress{r.Used->Xls, r.Book, r.Sheet2, r.R2 + 1, r.C2 + 1}}, false);
}

TCorner CornerOf(const TRefToken& t) { return TCorner{t.Row, t.Col, t.RowAbs, t.ColAbs}; }
TCorner Corner1(const TAreaToken& t) { return TCorner{t.Row1, t.Col1, t.RowAbs1, t.ColAbs1}; }
TCorner Corner2(const TAreaToken& t) { return TCorner{t.Row2, t.Col2, t.RowAbs2, t.ColAbs2}; }

// Whether a token is of the 3-D class or one derived from it: the exact
// classes, the usual ones, answer without a walk of the class tree.
template <class T3d, class TLocal, class TToken>
bool Is3d(const TToken& token) {
  const std::type_info& type = typeid(token);
  if (&type == &typeid(T3d)) return true;
  if (&type == &typeid(TLocal)) return false;
  return dynamic_cast<const T3d*>(&token) != nullptr;
}

void ResolveCell(const TRefToken& token, TWorkbookInfo& info, TRectangle& r) {
  const TCorner c = CornerOf(token);
  if (Is3d<TRef3dToken, TRefToken>(token))
    Resolve3d(token, token.ExternSheet(), c, c, false, info, r);
  else
    ResolveLocal(token, c, c, false, info, r);
}

void ResolveArea(const TAreaToken& token, TWorkbookInfo& info, TRectangle& r) {
  if (Is3d<TArea3dToken, TAreaToken>(token))
    Resolve3d(token, token.ExternSheet(), Corner1(token), Corner2(token), true, info, r);
  else
    ResolveLocal(token, Corner1(token), Corner2(token), true, info, r);
}

TFormulaValue DoCell(const TRefToken& token, TWorkbookInfo& info, TBaseAggregate* aggregate,
                     TCalcState& calcState, TCalcStack calcStack) {
  TRectangle r;
  ResolveCell(token, info, r);
  return EvalRectangle(r, false, aggregate, calcState, calcStack);
}

TFormulaValue DoArea(const TAreaToken& token, TWorkbookInfo& info, TBaseAggregate* aggregate,
                     TCalcState& calcState, TCalcStack calcStack) {
  TRectangle r;
  ResolveArea(token, info, r);
  return EvalRectangle(r, true, aggregate, calcState, calcStack);
}

// The N classes that can become plain tokens (the 3-D ones cannot).
bool IsPlainN(const TBaseRefToken& token) {
  const int32_t base = CalcBaseToken(token.GetId());
  return token.Get_CanHaveRelativeOffsets() && (base == Ptg::RefN || base == Ptg::AreaN);
}

}  // namespace

// --- Shared operations ---

int32_t TRefTokens::GetMaxRow(TGridSize gridSize) {
  switch (gridSize) {
    case TGridSize::Grid95:
      return 16383;
    case TGridSize::Grid97:
      return 65535;
    default:
      return TZozConsts::Max_Rows();
  }
}

int32_t TRefTokens::GetMaxCol(TGridSize gridSize) {
  return gridSize == TGridSize::Grid2007 ? TZozConsts::Max_Columns() : 255;
}

int32_t TRefTokens::WrapRow(int32_t row, TGridSize gridSize) { return Wrap(row, GetMaxRow(gridSize)); }
int32_t TRefTokens::WrapColumn(int32_t col, TGridSize gridSize) { return Wrap(col, GetMaxCol(gridSize)); }

int32_t TRefTokens::WrapRowSigned(int32_t row, bool rowAbs, TGridSize gridSize) {
  return rowAbs ? row : WrapSignedN(row, GetMaxRow(gridSize));
}

int32_t TRefTokens::WrapColumnSigned(int32_t col, bool colAbs, TGridSize gridSize) {
  return colAbs ? col : WrapSignedN(col, GetMaxCol(gridSize));
}

int32_t TRefTokens::WrapSigned(int32_t value, int32_t max) { return WrapSignedN(value, max); }

int32_t TRefTokens::GetRow(bool relativeOffsets, int32_t row, bool rowAbs, bool offsetAbs, int32_t cellRow,
                           int32_t rowOfs) {
  if (relativeOffsets && !rowAbs)
    return Wrap(int64_t{row} + cellRow + rowOfs, GetMaxRow(TGridSize::Grid2007));
  return offsetAbs ? row : Saturate(int64_t{row} + rowOfs);
}

int32_t TRefTokens::GetCol(bool relativeOffsets, int32_t col, bool colAbs, bool offsetAbs, int32_t cellCol,
                           int32_t colOfs) {
  if (relativeOffsets && !colAbs)
    return Wrap(int64_t{col} + cellCol + colOfs, GetMaxCol(TGridSize::Grid2007));
  return offsetAbs ? col : Saturate(int64_t{col} + colOfs);
}

bool TRefTokens::CheckRef(const TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col) {
  const int32_t sheets = info.Xls == nullptr ? 0 : info.Xls->Get_SheetCount();
  return sheet >= 1 && sheet <= sheets && row >= 0 && row <= TZozConsts::Max_Rows() && col >= 0 &&
         col <= TZozConsts::Max_Columns();
}

bool TRefTokens::IsErr(const TBaseRefToken& token) {
  const int32_t base = CalcBaseToken(token.GetId());
  return base == Ptg::RefErr || base == Ptg::AreaErr || base == Ptg::Ref3dErr || base == Ptg::Area3dErr;
}

void TRefTokens::CreateInvalidRef(TBaseRefToken& token) {
  int32_t delta = 0;
  switch (CalcBaseToken(token.GetId())) {
    case Ptg::Ref:
    case Ptg::Area:
      delta = 6;
      break;
    case Ptg::RefN:
    case Ptg::AreaN:
      delta = -2;
      break;
    case Ptg::Ref3d:
    case Ptg::Area3d:
      delta = 2;
      break;
    default:
      return;  // already an error form
  }
  // Reference tokens change their identifier in place and ignore the cache.
  static TFunctionCache unusedCache;
  token.SetId(token.GetId() + delta, unusedCache);
}

void TRefTokens::IncRowCol(TBaseRefToken& token, int32_t& value, int32_t first, int32_t delta, int32_t max,
                           bool checkDeleted) {
  if (checkDeleted && delta < 0 && first >= 0 && value >= first && int64_t{value} < int64_t{first} - delta) {
    CreateInvalidRef(token);
    return;
  }
  const int64_t moved = int64_t{value} + delta;
  if (moved < 0 || moved > max) {
    CreateInvalidRef(token);
    return;
  }
  value = static_cast<int32_t>(moved);
}

// --- Cells ---

TFormulaValue TRefTokens::EvaluateCell(const TRefToken& token, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                       TCalcState& calcState, TCalcStack calcStack) {
  return DoCell(token, info, &aggregate, calcState, calcStack);
}

TFormulaValue TRefTokens::EvaluateCellRef(const TRefToken& token, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack) {
  return DoCell(token, info, nullptr, calcState, calcStack);
}

TRefToken* TRefTokens::UnShareCell(const TRefToken& token, int32_t baseRow, int32_t baseCol, TGridSize gridSize) {
  if (!IsPlainN(token)) TZozMessages::ThrowException(TZozErr::ErrInternal);
  const int32_t row = token.RowAbs ? token.Row : WrapRow(Saturate(int64_t{token.Row} + baseRow), gridSize);
  const int32_t col = token.ColAbs ? token.Col : WrapColumn(Saturate(int64_t{token.Col} + baseCol), gridSize);
  return new TRefToken(token.GetId() - 8, row, ToCol(col), token.RowAbs, token.ColAbs);
}

void TRefTokens::ArrangeRelativeRef(TRefToken& t, int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  if (!t.Get_CanHaveRelativeOffsets()) return;
  if (!t.RowAbs) t.Row = WrapRowSigned(Saturate(int64_t{t.Row} + rowDelta), false, gridSize);
  if (!t.ColAbs) t.Col = ToCol(WrapColumnSigned(Saturate(int64_t{t.Col} + colDelta), false, gridSize));
}

void TRefTokens::NormaliseOffsets(int32_t& row, int32_t& col, bool rowAbs, bool colAbs, TGridSize gridSize) {
  row = WrapRowSigned(row, rowAbs, gridSize);
  col = WrapColumnSigned(col, colAbs, gridSize);
}

// --- Areas ---

TFormulaValue TRefTokens::EvaluateArea(const TAreaToken& token, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                       TCalcState& calcState, TCalcStack calcStack) {
  return DoArea(token, info, &aggregate, calcState, calcStack);
}

TFormulaValue TRefTokens::EvaluateAreaRef(const TAreaToken& token, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack) {
  return DoArea(token, info, nullptr, calcState, calcStack);
}

bool TRefTokens::RectangleOf(const TBaseParsedToken& token, TWorkbookInfo& info, TAddress& first, TAddress& last,
                             TZozFormulaErrorValue& error) {
  TRectangle r;
  if (const TRefToken* cell = token.AsRefToken())
    ResolveCell(*cell, info, r);
  else if (const TAreaToken* area = token.AsAreaToken())
    ResolveArea(*area, info, r);
  else
    return false;
  error = r.Error;
  if (error != NoErrorValue) return true;
  first = TAddress{r.Used->Xls, r.Book, r.Sheet1, r.R1 + 1, r.C1 + 1};
  last = TAddress{r.Used->Xls, r.Book, r.Sheet2, r.R2 + 1, r.C2 + 1};
  return true;
}

bool TRefTokens::SameArea(const TAreaToken& t, const TBaseParsedToken* other) {
  if (other == nullptr || typeid(*other) != typeid(t)) return false;
  const auto* a = static_cast<const TAreaToken*>(other);
  return a->GetId() == t.GetId() && a->Row1 == t.Row1 && a->Row2 == t.Row2 && a->Col1 == t.Col1 &&
         a->Col2 == t.Col2 && a->RowAbs1 == t.RowAbs1 && a->ColAbs1 == t.ColAbs1 && a->RowAbs2 == t.RowAbs2 &&
         a->ColAbs2 == t.ColAbs2 && a->ExternSheet() == t.ExternSheet();
}

int32_t TRefTokens::GetRow1(const TAreaToken& t, int32_t cellRow) {
  return GetRow(t.Get_CanHaveRelativeOffsets(), t.Row1, t.RowAbs1, t.RowAbs1, cellRow, 0);
}
int32_t TRefTokens::GetCol1(const TAreaToken& t, int32_t cellCol) {
  return GetCol(t.Get_CanHaveRelativeOffsets(), t.Col1, t.ColAbs1, t.ColAbs1, cellCol, 0);
}
int32_t TRefTokens::GetRow2(const TAreaToken& t, int32_t cellRow) {
  return GetRow(t.Get_CanHaveRelativeOffsets(), t.Row2, t.RowAbs2, t.RowAbs2, cellRow, 0);
}
int32_t TRefTokens::GetCol2(const TAreaToken& t, int32_t cellCol) {
  return GetCol(t.Get_CanHaveRelativeOffsets(), t.Col2, t.ColAbs2, t.ColAbs2, cellCol, 0);
}

void TRefTokens::IncRow1(TAreaToken& t, int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  IncRowCol(t, t.Row1, first, delta, max, checkDeleted);
}
void TRefTokens::IncRow2(TAreaToken& t, int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  IncRowCol(t, t.Row2, first, delta, max, checkDeleted);
}
void TRefTokens::IncCol1(TAreaToken& t, int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  int32_t c = t.Col1;
  IncRowCol(t, c, first, delta, max, checkDeleted);
  t.Col1 = ToCol(c);
}
void TRefTokens::IncCol2(TAreaToken& t, int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  int32_t c = t.Col2;
  IncRowCol(t, c, first, delta, max, checkDeleted);
  t.Col2 = ToCol(c);
}

void TRefTokens::DeleteRowsArea(TAreaToken& t, int32_t cellRow, int32_t count, const TXlsCellRange& range,
                                bool formulaMoves) {
  if (t.Get_CanHaveRelativeOffsets() && (!t.RowAbs1 || !t.RowAbs2)) {
    // Offsets are judged by the rows they point at, as a reference to one
    // cell is: the rows are cut as stored rows are, and the offsets are then
    // taken from where the formula stands after the deletion. A formula
    // without a cell (cellRow < 0) has offsets that point at no row.
    if (cellRow < 0) return;
    const bool abs1 = t.RowAbs1, abs2 = t.RowAbs2;
    t.Row1 = GetRow1(t, cellRow);
    t.Row2 = GetRow2(t, cellRow);
    t.RowAbs1 = t.RowAbs2 = true;
    DeleteRowsArea(t, cellRow, count, range, false);
    t.RowAbs1 = abs1;
    t.RowAbs2 = abs2;
    const int64_t deleted = int64_t{range.RowCount()} * -int64_t{count};
    const int64_t newCellRow = formulaMoves ? std::max<int64_t>(cellRow - deleted, range.Top) : cellRow;
    const int32_t maxRows = TZozConsts::Max_Rows();
    if (!abs1) t.Row1 = WrapSignedN(t.Row1 - newCellRow, maxRows);
    if (!abs2) t.Row2 = WrapSignedN(t.Row2 - newCellRow, maxRows);
    return;
  }
  const int32_t top = range.Top;
  const int32_t d = Saturate(int64_t{range.RowCount()} * -int64_t{count});
  const int32_t maxRows = TZozConsts::Max_Rows();
  const int32_t r1 = GetRow1(t, cellRow);
  const int32_t r2 = GetRow2(t, cellRow);
  if (r1 >= top) {
    if (int64_t{r2} < int64_t{top} + d) {
      CreateInvalidRef(t);
      return;
    }
    IncRow1(t, top, std::max(top - r1, -d), maxRows, false);
    if (r2 < maxRows) IncRow2(t, top, -d, maxRows, false);
    return;
  }
  if (r2 >= maxRows || r2 < top) return;
  IncRow2(t, top, std::max(top - r2 - 1, -d), maxRows, false);
}

void TRefTokens::DeleteColsArea(TAreaToken& t, int32_t cellCol, int32_t count, const TXlsCellRange& range,
                                bool formulaMoves) {
  if (t.Get_CanHaveRelativeOffsets() && (!t.ColAbs1 || !t.ColAbs2)) {
    // As DeleteRowsArea does with rows.
    if (cellCol < 0) return;
    const bool abs1 = t.ColAbs1, abs2 = t.ColAbs2;
    t.Col1 = ToCol(GetCol1(t, cellCol));
    t.Col2 = ToCol(GetCol2(t, cellCol));
    t.ColAbs1 = t.ColAbs2 = true;
    DeleteColsArea(t, cellCol, count, range, false);
    t.ColAbs1 = abs1;
    t.ColAbs2 = abs2;
    const int64_t deleted = int64_t{range.ColCount()} * -int64_t{count};
    const int64_t newCellCol = formulaMoves ? std::max<int64_t>(cellCol - deleted, range.Left) : cellCol;
    const int32_t maxCols = TZozConsts::Max_Columns();
    if (!abs1) t.Col1 = ToCol(WrapSignedN(t.Col1 - newCellCol, maxCols));
    if (!abs2) t.Col2 = ToCol(WrapSignedN(t.Col2 - newCellCol, maxCols));
    return;
  }
  const int32_t left = range.Left;
  const int32_t d = Saturate(int64_t{range.ColCount()} * -int64_t{count});
  const int32_t maxCols = TZozConsts::Max_Columns();
  const int32_t c1 = GetCol1(t, cellCol);
  const int32_t c2 = GetCol2(t, cellCol);
  if (c1 >= left) {
    if (int64_t{c2} < int64_t{left} + d) {
      CreateInvalidRef(t);
      return;
    }
    IncCol1(t, left, std::max(left - c1, -d), maxCols, false);
    if (c2 < maxCols) IncCol2(t, left, -d, maxCols, false);
    return;
  }
  if (c2 >= maxCols || c2 < left) return;
  IncCol2(t, left, std::max(left - c2 - 1, -d), maxCols, false);
}

TAreaCoords TRefTokens::UnShareArea(const TAreaToken& t, int32_t baseRow, int32_t baseCol, TGridSize gridSize) {
  if (!IsPlainN(t)) TZozMessages::ThrowException(TZozErr::ErrInternal);
  auto row = [&](int32_t r, bool abs) { return abs ? r : WrapRow(Saturate(int64_t{r} + baseRow), gridSize); };
  auto col = [&](int32_t c, bool abs) { return abs ? c : WrapColumn(Saturate(int64_t{c} + baseCol), gridSize); };
  return TAreaCoords{row(t.Row1, t.RowAbs1), col(t.Col1, t.ColAbs1), row(t.Row2, t.RowAbs2),
                     col(t.Col2, t.ColAbs2)};
}

void TRefTokens::ArrangeRelativeRef(TAreaToken& t, int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  if (!t.Get_CanHaveRelativeOffsets()) return;
  if (!t.RowAbs1) t.Row1 = WrapRowSigned(Saturate(int64_t{t.Row1} + rowDelta), false, gridSize);
  if (!t.RowAbs2) t.Row2 = WrapRowSigned(Saturate(int64_t{t.Row2} + rowDelta), false, gridSize);
  if (!t.ColAbs1) t.Col1 = ToCol(WrapColumnSigned(Saturate(int64_t{t.Col1} + colDelta), false, gridSize));
  if (!t.ColAbs2) t.Col2 = ToCol(WrapColumnSigned(Saturate(int64_t{t.Col2} + colDelta), false, gridSize));
}

// --- The token classes ---

TFormulaValue TRefToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                  TCalcState& calcState, TCalcStack calcStack) {
  return TRefTokens::EvaluateCell(*this, info, aggregate, calcState, calcStack);
}

TFormulaValue TRefToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                     TCalcStack calcStack) {
  return TRefTokens::EvaluateCellRef(*this, info, calcState, calcStack);
}

TRefNToken::TRefNToken(int32_t id, int32_t row, int16_t col, bool rowAbs, bool colAbs, TGridSize gridSize)
    : TRefToken(id, row, col, rowAbs, colAbs) {
  int32_t c = col;
  TRefTokens::NormaliseOffsets(Row, c, rowAbs, colAbs, gridSize);
  Col = ToCol(c);
}

TBaseParsedToken* TRefNToken::UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) {
  return TRefTokens::UnShareCell(*this, baseRow, baseCol, gridSize);
}

void TRefNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  TRefTokens::ArrangeRelativeRef(*this, rowDelta, colDelta, gridSize);
}

bool TRef3dToken::Same(const TBaseParsedToken* other) const {
  return TRefToken::Same(other) && static_cast<const TRef3dToken*>(other)->FExternSheet == FExternSheet;
}

TRef3dNToken::TRef3dNToken(int32_t id, int32_t externSheet, int32_t row, int16_t col, bool rowAbs, bool colAbs,
                           TGridSize gridSize)
    : TRef3dToken(id, externSheet, row, col, rowAbs, colAbs) {
  int32_t c = col;
  TRefTokens::NormaliseOffsets(Row, c, rowAbs, colAbs, gridSize);
  Col = ToCol(c);
}

void TRef3dNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  TRefTokens::ArrangeRelativeRef(*this, rowDelta, colDelta, gridSize);
}

TFormulaValue TAreaToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return TRefTokens::EvaluateArea(*this, info, aggregate, calcState, calcStack);
}

TFormulaValue TAreaToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack) {
  return TRefTokens::EvaluateAreaRef(*this, info, calcState, calcStack);
}

bool TAreaToken::Same(const TBaseParsedToken* other) const { return TRefTokens::SameArea(*this, other); }

namespace {

void NormaliseArea(TAreaToken& t, TGridSize gridSize) {
  int32_t c1 = t.Col1, c2 = t.Col2;
  TRefTokens::NormaliseOffsets(t.Row1, c1, t.RowAbs1, t.ColAbs1, gridSize);
  TRefTokens::NormaliseOffsets(t.Row2, c2, t.RowAbs2, t.ColAbs2, gridSize);
  t.Col1 = ToCol(c1);
  t.Col2 = ToCol(c2);
}

}  // namespace

TAreaNToken::TAreaNToken(int32_t id, int32_t row1, int32_t row2, int16_t col1, int16_t col2, bool rowAbs1,
                         bool colAbs1, bool rowAbs2, bool colAbs2, TGridSize gridSize)
    : TAreaToken(id, row1, row2, col1, col2, rowAbs1, colAbs1, rowAbs2, colAbs2) {
  NormaliseArea(*this, gridSize);
}

TBaseParsedToken* TAreaNToken::UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) {
  const TAreaCoords c = TRefTokens::UnShareArea(*this, baseRow, baseCol, gridSize);
  return new TAreaToken(GetId() - 8, c.Row1, c.Row2, ToCol(c.Col1), ToCol(c.Col2), RowAbs1, ColAbs1, RowAbs2,
                        ColAbs2);
}

void TAreaNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  TRefTokens::ArrangeRelativeRef(*this, rowDelta, colDelta, gridSize);
}

TArea3dNToken::TArea3dNToken(int32_t id, int32_t externSheet, int32_t row1, int32_t row2, int16_t col1,
                             int16_t col2, bool rowAbs1, bool colAbs1, bool rowAbs2, bool colAbs2,
                             TGridSize gridSize)
    : TArea3dToken(id, externSheet, row1, row2, col1, col2, rowAbs1, colAbs1, rowAbs2, colAbs2) {
  NormaliseArea(*this, gridSize);
}

void TArea3dNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  TRefTokens::ArrangeRelativeRef(*this, rowDelta, colDelta, gridSize);
}

}  // namespace dedodiv
