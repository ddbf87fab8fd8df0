// Evaluation and editing of the cell and area reference tokens. Coordinate
// arithmetic runs in 64 bits and saturates, so a crafted offset can only
// fail the sheet check, never overflow.

#include "spreadsheet/formula/reference_tokens.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "spreadsheet/api/core_excel_file.h"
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

// Evaluates a rectangle on the formula's sheet; aggregate null asks for the
// reference itself.
TFormulaValue EvalLocal(const TBaseRefToken& token, const TCorner& a, const TCorner& b, bool isArea,
                        TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                        TCalcStack calcStack) {
  if (TRefTokens::IsErr(token)) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  const bool rel = token.Get_CanHaveRelativeOffsets();
  const int32_t r1 = TRefTokens::GetRow(rel, a.Row, a.RowAbs, a.RowAbs, info.Row, info.RowOfs);
  const int32_t c1 = TRefTokens::GetCol(rel, a.Col, a.ColAbs, a.ColAbs, info.Col, info.ColOfs);
  const int32_t r2 = isArea ? TRefTokens::GetRow(rel, b.Row, b.RowAbs, b.RowAbs, info.Row, info.RowOfs) : r1;
  const int32_t c2 = isArea ? TRefTokens::GetCol(rel, b.Col, b.ColAbs, b.ColAbs, info.Col, info.ColOfs) : c1;
  const int32_t sheet = info.SheetIndexBase1;
  if (!TRefTokens::CheckRef(info, sheet, r1, c1) || !TRefTokens::CheckRef(info, sheet, r2, c2))
    return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  if (aggregate != nullptr)
    return TAggregation::Agg(*aggregate, info, UString(), sheet, sheet, r1 + 1, c1 + 1, r2 + 1, c2 + 1, calcState,
                             calcStack);
  if (!isArea) return TFormulaValue(TAddress{info.Xls, UString(), sheet, r1 + 1, c1 + 1});
  return TFormulaValue::Create(
      std::vector<TAddress>{TAddress{info.Xls, UString(), sheet, r1 + 1, c1 + 1},
                            TAddress{info.Xls, UString(), sheet, r2 + 1, c2 + 1}},
      false);
}

// Evaluates a rectangle named through the external-sheet table.
TFormulaValue Eval3d(const TBaseRefToken& token, int32_t externSheet, const TCorner& a, const TCorner& b,
                     bool isArea, TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                     TCalcStack calcStack) {
  if (TRefTokens::IsErr(token)) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  if (info.Xls == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  UString book;
  int32_t sheet1 = 0, sheet2 = 0;
  const TZozFormulaErrorValue status =
      TBaseParsedToken::ParseExternSheet(info.Xls, externSheet, book, sheet1, sheet2);
  if (status != NoErrorValue) return TFormulaValue(status);
  const bool elsewhere = sheet1 != info.SheetIndexBase1 || sheet1 != sheet2 || !book.empty();
  const bool rel = token.Get_CanHaveRelativeOffsets();
  const int32_t r1 = TRefTokens::GetRow(rel, a.Row, a.RowAbs, a.RowAbs || elsewhere, info.Row, info.RowOfs);
  const int32_t c1 = TRefTokens::GetCol(rel, a.Col, a.ColAbs, a.ColAbs || elsewhere, info.Col, info.ColOfs);
  const int32_t r2 =
      isArea ? TRefTokens::GetRow(rel, b.Row, b.RowAbs, b.RowAbs || elsewhere, info.Row, info.RowOfs) : r1;
  const int32_t c2 =
      isArea ? TRefTokens::GetCol(rel, b.Col, b.ColAbs, b.ColAbs || elsewhere, info.Col, info.ColOfs) : c1;

  std::unique_ptr<TWorkbookInfo> external;
  TWorkbookInfo* used = &info;
  if (!book.empty()) {
    TCoreExcelFile* other = info.Xls->GetSupportingFile(book);
    if (other == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrRef);
    external = info.ShallowClone();
    external->SetXls(other);
    used = external.get();
  }
  if (!TRefTokens::CheckRef(*used, sheet1, r1, c1) || !TRefTokens::CheckRef(*used, sheet2, r2, c2))
    return TFormulaValue(TZozFormulaErrorValue::ErrRef);
  if (aggregate != nullptr)
    return TAggregation::Agg(*aggregate, *used, book, sheet1, sheet2, r1 + 1, c1 + 1, r2 + 1, c2 + 1, calcState,
                             calcStack);
  const TAddress first{used->Xls, book, sheet1, r1 + 1, c1 + 1};
  if (!isArea && sheet1 == sheet2) return TFormulaValue(first);
  return TFormulaValue::Create(std::vector<TAddress>{first, TAddress{used->Xls, book, sheet2, r2 + 1, c2 + 1}},
                               false);
}

TCorner CornerOf(const TRefToken& t) { return TCorner{t.Row, t.Col, t.RowAbs, t.ColAbs}; }
TCorner Corner1(const TAreaToken& t) { return TCorner{t.Row1, t.Col1, t.RowAbs1, t.ColAbs1}; }
TCorner Corner2(const TAreaToken& t) { return TCorner{t.Row2, t.Col2, t.RowAbs2, t.ColAbs2}; }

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

TFormulaValue RefTokenEvaluate(TRefToken& token, TWorkbookInfo& info, TBaseAggregate& aggregate,
                               TCalcState& calcState, TCalcStack calcStack) {
  const TCorner c = CornerOf(token);
  return EvalLocal(token, c, c, false, info, &aggregate, calcState, calcStack);
}

TFormulaValue RefTokenEvaluateRef(TRefToken& token, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack) {
  const TCorner c = CornerOf(token);
  return EvalLocal(token, c, c, false, info, nullptr, calcState, calcStack);
}

TRefNToken::TRefNToken(int32_t id, int32_t row, int32_t col, bool rowAbs, bool colAbs, TGridSize gridSize)
    : TRefToken(id, TRefTokens::WrapRowSigned(row, rowAbs, gridSize),
                ToCol(TRefTokens::WrapColumnSigned(col, colAbs, gridSize)), rowAbs, colAbs) {}

TFormulaValue TRefNToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return RefTokenEvaluate(*this, info, aggregate, calcState, calcStack);
}

TFormulaValue TRefNToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack) {
  return RefTokenEvaluateRef(*this, info, calcState, calcStack);
}

TBaseParsedToken* TRefNToken::UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) {
  const int32_t row = RowAbs ? Row : TRefTokens::WrapRow(Saturate(int64_t{Row} + baseRow), gridSize);
  const int32_t col = ColAbs ? Col : TRefTokens::WrapColumn(Saturate(int64_t{Col} + baseCol), gridSize);
  return new TRefToken(FId - 8, row, ToCol(col), RowAbs, ColAbs);
}

void TRefNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  if (!RowAbs) Row = TRefTokens::WrapRowSigned(Saturate(int64_t{Row} + rowDelta), false, gridSize);
  if (!ColAbs) Col = ToCol(TRefTokens::WrapColumnSigned(Saturate(int64_t{Col} + colDelta), false, gridSize));
}

// --- Areas ---

TAreaToken::TAreaToken(int32_t id, int32_t row1, int32_t col1, bool rowAbs1, bool colAbs1, int32_t row2,
                       int32_t col2, bool rowAbs2, bool colAbs2)
    : TBaseRefToken(id),
      Row1(row1),
      Row2(row2),
      Col1(ToCol(col1)),
      Col2(ToCol(col2)),
      RowAbs1(rowAbs1),
      ColAbs1(colAbs1),
      RowAbs2(rowAbs2),
      ColAbs2(colAbs2) {}

TFormulaValue TAreaToken::DoEvaluate(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                                     TCalcStack calcStack) {
  return EvalLocal(*this, Corner1(*this), Corner2(*this), true, info, aggregate, calcState, calcStack);
}

TFormulaValue TAreaToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                   TCalcState& calcState, TCalcStack calcStack) {
  return DoEvaluate(info, &aggregate, calcState, calcStack);
}

TFormulaValue TAreaToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack) {
  return DoEvaluate(info, nullptr, calcState, calcStack);
}

bool TAreaToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  const auto* a = static_cast<const TAreaToken*>(other);
  return a->FId == FId && a->Row1 == Row1 && a->Row2 == Row2 && a->Col1 == Col1 && a->Col2 == Col2 &&
         a->RowAbs1 == RowAbs1 && a->ColAbs1 == ColAbs1 && a->RowAbs2 == RowAbs2 && a->ColAbs2 == ColAbs2;
}

int32_t TAreaToken::GetRow1(int32_t cellRow) const {
  return TRefTokens::GetRow(Get_CanHaveRelativeOffsets(), Row1, RowAbs1, RowAbs1, cellRow, 0);
}
int32_t TAreaToken::GetCol1(int32_t cellCol) const {
  return TRefTokens::GetCol(Get_CanHaveRelativeOffsets(), Col1, ColAbs1, ColAbs1, cellCol, 0);
}
int32_t TAreaToken::GetRow2(int32_t cellRow) const {
  return TRefTokens::GetRow(Get_CanHaveRelativeOffsets(), Row2, RowAbs2, RowAbs2, cellRow, 0);
}
int32_t TAreaToken::GetCol2(int32_t cellCol) const {
  return TRefTokens::GetCol(Get_CanHaveRelativeOffsets(), Col2, ColAbs2, ColAbs2, cellCol, 0);
}

void TAreaToken::IncRow1(int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  TRefTokens::IncRowCol(*this, Row1, first, delta, max, checkDeleted);
}
void TAreaToken::IncRow2(int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  TRefTokens::IncRowCol(*this, Row2, first, delta, max, checkDeleted);
}
void TAreaToken::IncCol1(int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  int32_t c = Col1;
  TRefTokens::IncRowCol(*this, c, first, delta, max, checkDeleted);
  Col1 = ToCol(c);
}
void TAreaToken::IncCol2(int32_t first, int32_t delta, int32_t max, bool checkDeleted) {
  int32_t c = Col2;
  TRefTokens::IncRowCol(*this, c, first, delta, max, checkDeleted);
  Col2 = ToCol(c);
}

void TAreaToken::DeleteRowsArea(int32_t cellRow, int32_t count, const TXlsCellRange& range) {
  if (Get_CanHaveRelativeOffsets() && (!RowAbs1 || !RowAbs2)) return;
  const int32_t top = range.Top;
  const int32_t d = Saturate(int64_t{range.RowCount()} * -int64_t{count});
  const int32_t maxRows = TZozConsts::Max_Rows();
  const int32_t r1 = GetRow1(cellRow);
  const int32_t r2 = GetRow2(cellRow);
  if (r1 >= top) {
    if (int64_t{r2} < int64_t{top} + d) {
      TRefTokens::CreateInvalidRef(*this);
      return;
    }
    IncRow1(top, std::max(top - r1, -d), maxRows, false);
    if (r2 < maxRows) IncRow2(top, -d, maxRows, false);
    return;
  }
  if (r2 >= maxRows || r2 < top) return;
  IncRow2(top, std::max(top - r2 - 1, -d), maxRows, false);
}

void TAreaToken::DeleteColsArea(int32_t cellCol, int32_t count, const TXlsCellRange& range) {
  if (Get_CanHaveRelativeOffsets() && (!ColAbs1 || !ColAbs2)) return;
  const int32_t left = range.Left;
  const int32_t d = Saturate(int64_t{range.ColCount()} * -int64_t{count});
  const int32_t maxCols = TZozConsts::Max_Columns();
  const int32_t c1 = GetCol1(cellCol);
  const int32_t c2 = GetCol2(cellCol);
  if (c1 >= left) {
    if (int64_t{c2} < int64_t{left} + d) {
      TRefTokens::CreateInvalidRef(*this);
      return;
    }
    IncCol1(left, std::max(left - c1, -d), maxCols, false);
    if (c2 < maxCols) IncCol2(left, -d, maxCols, false);
    return;
  }
  if (c2 >= maxCols || c2 < left) return;
  IncCol2(left, std::max(left - c2 - 1, -d), maxCols, false);
}

TAreaNToken::TAreaNToken(int32_t id, int32_t row1, int32_t col1, bool rowAbs1, bool colAbs1, int32_t row2,
                         int32_t col2, bool rowAbs2, bool colAbs2, TGridSize gridSize)
    : TAreaToken(id, TRefTokens::WrapRowSigned(row1, rowAbs1, gridSize),
                 TRefTokens::WrapColumnSigned(col1, colAbs1, gridSize), rowAbs1, colAbs1,
                 TRefTokens::WrapRowSigned(row2, rowAbs2, gridSize),
                 TRefTokens::WrapColumnSigned(col2, colAbs2, gridSize), rowAbs2, colAbs2) {}

TBaseParsedToken* TAreaNToken::UnShare(int32_t baseRow, int32_t baseCol, TGridSize gridSize) {
  auto row = [&](int32_t r, bool abs) {
    return abs ? r : TRefTokens::WrapRow(Saturate(int64_t{r} + baseRow), gridSize);
  };
  auto col = [&](int32_t c, bool abs) {
    return abs ? c : TRefTokens::WrapColumn(Saturate(int64_t{c} + baseCol), gridSize);
  };
  return new TAreaToken(FId - 8, row(Row1, RowAbs1), col(Col1, ColAbs1), RowAbs1, ColAbs1, row(Row2, RowAbs2),
                        col(Col2, ColAbs2), RowAbs2, ColAbs2);
}

namespace {

void ArrangeArea(TAreaToken& t, int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  if (!t.RowAbs1) t.Row1 = TRefTokens::WrapRowSigned(Saturate(int64_t{t.Row1} + rowDelta), false, gridSize);
  if (!t.RowAbs2) t.Row2 = TRefTokens::WrapRowSigned(Saturate(int64_t{t.Row2} + rowDelta), false, gridSize);
  if (!t.ColAbs1) t.Col1 = ToCol(TRefTokens::WrapColumnSigned(int64_t{t.Col1} + colDelta, false, gridSize));
  if (!t.ColAbs2) t.Col2 = ToCol(TRefTokens::WrapColumnSigned(int64_t{t.Col2} + colDelta, false, gridSize));
}

}  // namespace

void TAreaNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  ArrangeArea(*this, rowDelta, colDelta, gridSize);
}

// --- 3-D references ---

TRef3dToken::TRef3dToken(int32_t id, int32_t externSheet, int32_t row, int32_t col, bool rowAbs, bool colAbs)
    : TRefToken(id, row, ToCol(col), rowAbs, colAbs), FExternSheet(externSheet) {}

TFormulaValue TRef3dToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                    TCalcState& calcState, TCalcStack calcStack) {
  const TCorner c = CornerOf(*this);
  return Eval3d(*this, FExternSheet, c, c, false, info, &aggregate, calcState, calcStack);
}

TFormulaValue TRef3dToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack) {
  const TCorner c = CornerOf(*this);
  return Eval3d(*this, FExternSheet, c, c, false, info, nullptr, calcState, calcStack);
}

bool TRef3dToken::Same(const TBaseParsedToken* other) const {
  return TRefToken::Same(other) && static_cast<const TRef3dToken*>(other)->FExternSheet == FExternSheet;
}

TRef3dNToken::TRef3dNToken(int32_t id, int32_t externSheet, int32_t row, int32_t col, bool rowAbs, bool colAbs,
                           TGridSize gridSize)
    : TRef3dToken(id, externSheet, TRefTokens::WrapRowSigned(row, rowAbs, gridSize),
                  TRefTokens::WrapColumnSigned(col, colAbs, gridSize), rowAbs, colAbs) {}

void TRef3dNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  if (!RowAbs) Row = TRefTokens::WrapRowSigned(Saturate(int64_t{Row} + rowDelta), false, gridSize);
  if (!ColAbs) Col = ToCol(TRefTokens::WrapColumnSigned(Saturate(int64_t{Col} + colDelta), false, gridSize));
}

TArea3dToken::TArea3dToken(int32_t id, int32_t externSheet, int32_t row1, int32_t col1, bool rowAbs1,
                           bool colAbs1, int32_t row2, int32_t col2, bool rowAbs2, bool colAbs2)
    : TAreaToken(id, row1, col1, rowAbs1, colAbs1, row2, col2, rowAbs2, colAbs2), FExternSheet(externSheet) {}

TFormulaValue TArea3dToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return Eval3d(*this, FExternSheet, Corner1(*this), Corner2(*this), true, info, &aggregate, calcState,
                calcStack);
}

TFormulaValue TArea3dToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState& calcState,
                                        TCalcStack calcStack) {
  return Eval3d(*this, FExternSheet, Corner1(*this), Corner2(*this), true, info, nullptr, calcState, calcStack);
}

bool TArea3dToken::Same(const TBaseParsedToken* other) const {
  return TAreaToken::Same(other) && static_cast<const TArea3dToken*>(other)->FExternSheet == FExternSheet;
}

TArea3dNToken::TArea3dNToken(int32_t id, int32_t externSheet, int32_t row1, int32_t col1, bool rowAbs1,
                             bool colAbs1, int32_t row2, int32_t col2, bool rowAbs2, bool colAbs2,
                             TGridSize gridSize)
    : TArea3dToken(id, externSheet, TRefTokens::WrapRowSigned(row1, rowAbs1, gridSize),
                   TRefTokens::WrapColumnSigned(col1, colAbs1, gridSize), rowAbs1, colAbs1,
                   TRefTokens::WrapRowSigned(row2, rowAbs2, gridSize),
                   TRefTokens::WrapColumnSigned(col2, colAbs2, gridSize), rowAbs2, colAbs2) {}

void TArea3dNToken::ArrangeRelativeRef(int32_t rowDelta, int32_t colDelta, TGridSize gridSize) {
  ArrangeArea(*this, rowDelta, colDelta, gridSize);
}

}  // namespace dedodiv
