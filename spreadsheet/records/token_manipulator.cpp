// Shifting the references of a token list: the walk, the insertion, deletion
// and copy visitor, the move visitor, name deletion and plain ranges.

#include "spreadsheet/records/token_manipulator.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/record_references.h"
#include "spreadsheet/recordbase/record_sheet.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

// Bounds of a formula that anchors an array or a table: never skipped.
constexpr int32_t kNeverSkip = -2;

// The sheets an EXTERNSHEET entry spans, added to the bounds.
void AddSheets(TFormulaBounds& bounds, const IRecordReferences& references, int32_t externSheet) {
  const TSheetRange sheets = references.GetAllSheets(externSheet);
  bounds.AddSheets(sheets.FirstSheet, sheets.LastSheet);
}

// The reference table of the globals, or null without globals.
IRecordReferences* ReferencesOf(const IRecordGlobals* globals) {
  return globals ? globals->ReferenceTable() : nullptr;
}

// A reference kept as an offset from the formula's cell does not say which
// cells it reaches once the formula itself has moved, so bounds made of
// stored values would skip a later change that does reach it: a formula
// holding one is examined on every change.
void MarkRelative(TFormulaBounds& bounds, bool relative) {
  if (relative) bounds.Sheet1 = kNeverSkip;
}

// The cells a reference reaches after the change, into the formula's bounds.
void AddRefBounds(TFormulaBounds* bounds, const TRefToken& t, int32_t col) {
  if (!bounds) return;
  MarkRelative(*bounds, t.Get_CanHaveRelativeOffsets() && (!t.RowAbs || !t.ColAbs));
  bounds->AddRow(t.Row);
  bounds->AddCol(col);
}

void AddAreaBounds(TFormulaBounds* bounds, const TAreaToken& t, int32_t col1, int32_t col2) {
  if (!bounds) return;
  MarkRelative(*bounds, t.Get_CanHaveRelativeOffsets() && (!t.RowAbs1 || !t.RowAbs2 || !t.ColAbs1 || !t.ColAbs2));
  bounds->AddRow(t.Row1);
  bounds->AddRow(t.Row2);
  bounds->AddCol(col1);
  bounds->AddCol(col2);
}

int32_t MaxRow() { return TZozConsts::Max_Rows(); }
int32_t MaxCol() { return TZozConsts::Max_Columns(); }

// value modulo max + 1, into 0..max.
int32_t WrapTo(int64_t value, int32_t max) {
  const int64_t n = int64_t{max} + 1;
  return static_cast<int32_t>(((value % n) + n) % n);
}

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Contains(const TXlsCellRange& r, int32_t row, int32_t col) {
  return row >= r.Top && row <= r.Bottom && col >= r.Left && col <= r.Right;
}

// The last name (from the end of the list) with that text, ignoring case,
// local to the sheet; -1 when none.
int32_t LastNameOfSheet(TNameRecordList& names, const UString& text, int32_t sheet) {
  for (int32_t i = names.Count() - 1; i >= 0; --i) {
    const TNameRecord& candidate = names.Item(i);
    if (candidate.RangeSheet == sheet && String_Equals(candidate.Name, text, StringComparison::OrdinalIgnoreCase))
      return i;
  }
  return -1;
}

// A failure the code's own bookkeeping should never meet: reported as a
// library exception naming where it happened, never as an abort.
[[noreturn]] void ThrowInconsistent(const char16_t* where) {
  throw EDedoDivException(UString(u"Internal error in ") + where);
}

// The cell a coordinate stands for: an offset from the formula cell, or the
// stored position.
int32_t PositionOf(int32_t stored, bool relative, int32_t formulaPos, int32_t max) {
  return relative ? WrapTo(int64_t{formulaPos} + stored, max) : stored;
}

struct TColField {
  explicit TColField(int16_t& field) : Field(field), Value(field) {}
  ~TColField() { Field = static_cast<int16_t>(Value); }
  int16_t& Field;
  int32_t Value;
};

}  // namespace

// --- The walk ---

void TInsertOrMovetokens::DoMemArea(TParsedTokenList& tokens, TMemAreaToken&, bool) {
  tokens.RemoveToken();
  tokens.MoveBack();
}

namespace {

TNameRecordList* NameListOf(IRecordGlobals* globals) {
  return globals ? RecordWorkbook().NamesOf(*globals) : nullptr;
}

}  // namespace

void TInsertOrMovetokens::Go(TInsertOrMovetokens& visitor, IRecordGlobals* globals, TParsedTokenList& tokens,
                             bool onChangedSheet) {
  tokens.ResetPositionToStart();
  while (!tokens.Eof()) {
    TBaseParsedToken* token = tokens.ForwardPop();
    switch (token->GetBaseId()) {
      case Ptg::Func:
      case Ptg::FuncVar:
        if (auto* f = dynamic_cast<TBaseFunctionToken*>(token)) {
          const TCellFunctionData* data = f->GetFunctionData();
          TNameRecordList* names = NameListOf(globals);
          if (data != nullptr && data->FutureInXls && names != nullptr) names->AddAddin(data->Get_FutureName(), true);
        }
        break;
      case Ptg::Exp:
        if (auto* t = dynamic_cast<TExp_Token*>(token)) visitor.DoArrayFmla(*t);
        break;
      case Ptg::Tbl:
        if (auto* t = dynamic_cast<TTableToken*>(token)) visitor.DoTable(*t);
        break;
      case Ptg::Name:
        if (auto* t = dynamic_cast<TNameToken*>(token)) visitor.DoName(*t);
        break;
      case Ptg::Ref:
      case Ptg::RefErr:
      case Ptg::RefN:
        if (auto* t = dynamic_cast<TRefToken*>(token)) visitor.DoRef(*t, onChangedSheet);
        break;
      case Ptg::Area:
      case Ptg::AreaErr:
      case Ptg::AreaN:
        if (auto* t = dynamic_cast<TAreaToken*>(token)) visitor.DoArea(*t, onChangedSheet);
        break;
      case Ptg::MemArea:
        if (auto* t = dynamic_cast<TMemAreaToken*>(token)) visitor.DoMemArea(tokens, *t, onChangedSheet);
        break;
      case Ptg::NameX:
        if (auto* t = dynamic_cast<TNameXToken*>(token)) visitor.DoNameX(*t);
        break;
      case Ptg::Ref3d:
      case Ptg::Ref3dErr:
        if (auto* t = dynamic_cast<TRefToken*>(token)) {
          bool changed = onChangedSheet;
          visitor.Do3D(*t, changed);
          visitor.DoRef(*t, changed);
        }
        break;
      case Ptg::Area3d:
      case Ptg::Area3dErr:
        if (auto* t = dynamic_cast<TAreaToken*>(token)) {
          bool changed = onChangedSheet;
          visitor.Do3D(*t, changed);
          visitor.DoArea(*t, changed);
        }
        break;
      case Ptg::StructRef:
        if (auto* t = dynamic_cast<TStructRefToken*>(token)) visitor.DoStructRef(*t);
        break;
      default:
        break;
    }
  }
}

int32_t TInsertOrMovetokens::MoveRef(TBaseRefToken& token, int32_t& stored, int32_t position, int32_t first,
                                     int32_t count, int32_t formulaPos, bool relative, bool refInside,
                                     bool formulaInside, int32_t max, bool checkInside) {
  if (relative) {
    if (formulaPos < 0) return position;
    // The cell the offset points at is judged, not the offset itself: a
    // reference into deleted cells is gone, wherever the formula stands.
    if (checkInside && count < 0 && first >= 0 && position >= first && int64_t{position} < int64_t{first} - count) {
      TRefTokens::CreateInvalidRef(token);
      return position;
    }
    if (refInside == formulaInside) return position;
    const int64_t offset = int64_t{stored} + (refInside ? count : -int64_t{count});
    stored = TRefTokens::WrapSigned(Saturate(offset), max);
    return WrapTo(int64_t{formulaPos} + stored, max);
  }
  if (!refInside) return position;
  TRefTokens::IncRowCol(token, stored, first, count, max, checkInside);
  return stored;
}

void TInsertOrMovetokens::IncRowColForTableArray(int32_t& value, int32_t first, int32_t count, int32_t max,
                                                 bool checkInside) {
  if (checkInside && count < 0 && first >= 0 && value >= first && int64_t{value} < int64_t{first} - count)
    XlsMessages::ThrowException(TXlsErr::ErrCantMovePartOfArrayFormula);
  const int64_t moved = int64_t{value} + count;
  if (moved < 0 || moved > max) XlsMessages::ThrowException(TXlsErr::ErrCantMovePartOfArrayFormula);
  value = static_cast<int32_t>(moved);
}

// --- Insertion, deletion and copy ---

TInsertTokens::TInsertTokens(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, int32_t copyRowOffset,
                             int32_t copyColOffset, TSheetInfo& sheetInfo, bool insertingSheet, bool allowedAbsolute,
                             int32_t fmlaRow, int32_t fmlaCol, TFormulaBounds* bounds)
    : CellRange(range),
      FmlaRow(fmlaRow),
      FmlaCol(fmlaCol),
      RowCount(rowCount),
      ColCount(colCount),
      CopyColOffset(copyColOffset),
      CopyRowOffset(copyRowOffset),
      SheetInfo(sheetInfo),
      InsertingSheet(insertingSheet),
      AllowedAbsolute(allowedAbsolute),
      Bounds(bounds),
      SemiAbsoluteMode(sheetInfo.SemiAbsoluteMode) {}

void TInsertTokens::Do3D(TBaseParsedToken& token, bool& onChangedSheet) {
  onChangedSheet = false;
  IRecordReferences* source = ReferencesOf(SheetInfo.SourceGlobals);
  if (source == nullptr) {
    if (Bounds) ThrowInconsistent(u"TokenManipulator.TInsertTokens");
    return;
  }
  IRecordReferences* dest = ReferencesOf(SheetInfo.DestGlobals);
  if (dest == nullptr || dest == source) {
    const int32_t oneSheet = source->GetJustOneSheet(token.ExternSheet());
    onChangedSheet = oneSheet >= 0 && oneSheet == SheetInfo.InsSheet;
    if (InsertingSheet && oneSheet >= 0 && oneSheet == SheetInfo.SourceFormulaSheet)
      token.Set_ExternSheet(source->AddLocalSheet(SheetInfo.SourceGlobals->Get_SheetCount(), SheetInfo.InsSheet));
    if (Bounds) AddSheets(*Bounds, *source, token.ExternSheet());
    return;
  }
  int32_t copied = SheetInfo.DestGlobals->CopyExternSheetFrom(*SheetInfo.SourceGlobals, token.ExternSheet(),
                                                             SheetInfo.SourceFormulaSheet, SheetInfo.DestFormulaSheet);
  if (copied < 0)
    copied = dest->AddLocalSheet(SheetInfo.DestGlobals->Get_SheetCount(), 0xFFFF);
  token.Set_ExternSheet(copied);
  if (copied != 0xFFFF && Bounds) AddSheets(*Bounds, *dest, copied);
}

void TInsertTokens::DoName(TNameToken& token) {
  IRecordGlobals* sourceGlobals = SheetInfo.SourceGlobals;
  if (ReferencesOf(sourceGlobals) == nullptr) return;
  TNameRecordList* source = NameListOf(sourceGlobals);
  const int32_t index = token.NameIndex - 1;
  if (source == nullptr || index < 0 || index >= source->Count()) return;
  if (SheetInfo.DiffWorkbook()) {
    TNameRecordList* dest = NameListOf(SheetInfo.DestGlobals);
    if (dest != nullptr) token.NameIndex = CopyNameToOtherWorkbook(*source, *dest, index);
    return;
  }
  // A sheet copy within the workbook: a name of the copied sheet, or a
  // global one, is taken by the copy's own name of that text when it has one.
  if (!InsertingSheet) return;
  const TNameRecord& name = source->Item(index);
  if (name.RangeSheet >= 0 && name.RangeSheet != SheetInfo.SourceFormulaSheet) return;
  const int32_t local = LastNameOfSheet(*source, name.Name, SheetInfo.InsSheet);
  if (local >= 0) token.NameIndex = local + 1;
}

int32_t TInsertTokens::CopyNameToOtherWorkbook(TNameRecordList& source, TNameRecordList& dest, int32_t index) {
  const TNameRecord& name = source.Item(index);
  const int32_t local = LastNameOfSheet(dest, name.Name, SheetInfo.DestFormulaSheet);
  if (local >= 0) return local + 1;
  const bool keepScope = name.RangeSheet < 0 && (name.IsAddin() || !name.HasFormulaData());
  const int32_t sheet = keepScope ? name.RangeSheet : SheetInfo.DestFormulaSheet;
  // A placeholder first, so that a name whose formula uses itself finds it
  // while its formula is being copied.
  std::unique_ptr<TNameRecord> placeholder = TNameRecord::CreateTempName(name.Name, sheet);
  int32_t position = -1;
  if (dest.AddNameIfNotExists(placeholder, position))
    dest.ReplaceRecord(position, name.CopyTo(sheet, CopyRowOffset, CopyColOffset, SheetInfo));
  return position + 1;
}

void TInsertTokens::DoNameX(TNameXToken& token) {
  IRecordReferences* source = ReferencesOf(SheetInfo.SourceGlobals);
  if (source == nullptr) return;
  if (source->IsLocalSheet(token.ExternSheet())) {
    DoName(token);
    bool unused = false;
    Do3D(token, unused);
    return;
  }
  IRecordReferences* dest = ReferencesOf(SheetInfo.DestGlobals);
  if (!SheetInfo.DiffWorkbook() || dest == nullptr) return;
  int32_t nameIndex = token.NameIndex;
  const int32_t externSheet = dest->CopyExternName(token.ExternSheet(), nameIndex, *source);
  token.Set_ExternSheet(externSheet);
  token.NameIndex = nameIndex;
}

void TInsertTokens::DoStructRef(TStructRefToken& token) {
  // A reference into another book's tables names none of ours.
  if (token.Get_ExternSheet() >= 0 || token.Table().empty()) return;
  const IRecordSheet* destSheet = SheetInfo.DestSheet;
  if (destSheet == nullptr || !destSheet->HasTables()) return;
  const UString oldName = token.Table();
  if (!InsertingSheet && SheetInfo.DestSheet == SheetInfo.SourceSheet) {
    // Within one sheet only a copy (to either side) makes a new table.
    if (SheetInfo.InsSheet != SheetInfo.DestFormulaSheet || (CopyRowOffset == 0 && CopyColOffset == 0)) return;
    const TXlsCellRange& R = CellRange;
    const int64_t top = int64_t{R.Top} + CopyRowOffset;
    const int64_t left = int64_t{R.Left} + CopyColOffset;
    if (top < 0 || left < 0 || top > MaxRow() || left > MaxCol()) return;
    token.RenameTableRef(oldName, destSheet->CopiedTableName(
                                      oldName, R.Offset(static_cast<int32_t>(top), static_cast<int32_t>(left))));
    return;
  }
  token.RenameTableRef(oldName, destSheet->CopiedTableName(oldName));
}

bool TInsertTokens::FormulaOnChangedSheet() const { return SheetInfo.SourceFormulaSheet == SheetInfo.InsSheet; }

void TInsertTokens::CopyOffset(TBaseRefToken& token, int32_t& stored, bool relative, bool absolute, bool semi,
                               int32_t offset, int32_t max) {
  if (relative) return;
  if (absolute && AllowedAbsolute && !semi) return;
  TRefTokens::IncRowCol(token, stored, -1, offset, max, false);
}

void TInsertTokens::DoRef(TRefToken& t, bool onChangedSheet) {
  const bool rel = t.Get_CanHaveRelativeOffsets();
  const bool relRow = rel && !t.RowAbs;
  const bool relCol = rel && !t.ColAbs;
  TColField col(t.Col);
  int32_t r = PositionOf(t.Row, relRow, FmlaRow, MaxRow());
  int32_t c = PositionOf(col.Value, relCol, FmlaCol, MaxCol());
  const TXlsCellRange& R = CellRange;
  if (onChangedSheet) {
    const bool refInRows = r >= R.Top && c >= R.Left && c <= R.Right;
    const bool refInCols = c >= R.Left && r >= R.Top && r <= R.Bottom;
    const bool fInRows = FormulaOnChangedSheet() && FmlaRow >= R.Top && FmlaCol >= R.Left && FmlaCol <= R.Right;
    const bool fInCols = FormulaOnChangedSheet() && FmlaCol >= R.Left && FmlaRow >= R.Top && FmlaRow <= R.Bottom;
    r = MoveRef(t, t.Row, r, R.Top, Saturate(int64_t{RowCount} * R.RowCount()), FmlaRow, relRow, refInRows, fInRows,
                MaxRow(), true);
    c = MoveRef(t, col.Value, c, R.Left, Saturate(int64_t{ColCount} * R.ColCount()), FmlaCol, relCol, refInCols,
                fInCols, MaxCol(), true);
  } else if (rel && FormulaOnChangedSheet()) {
    // A reference to another sheet stays where it is: an offset takes back
    // the move of the formula's own cell.
    const bool fInRows = FmlaRow >= R.Top && FmlaCol >= R.Left && FmlaCol <= R.Right;
    const bool fInCols = FmlaCol >= R.Left && FmlaRow >= R.Top && FmlaRow <= R.Bottom;
    r = MoveRef(t, t.Row, r, R.Top, Saturate(int64_t{RowCount} * R.RowCount()), FmlaRow, relRow, false, fInRows,
                MaxRow(), false);
    c = MoveRef(t, col.Value, c, R.Left, Saturate(int64_t{ColCount} * R.ColCount()), FmlaCol, relCol, false,
                fInCols, MaxCol(), false);
  }
  const bool semi = SemiAbsoluteMode && Contains(R, r, c);
  CopyOffset(t, t.Row, relRow, t.RowAbs, semi, CopyRowOffset, MaxRow());
  CopyOffset(t, col.Value, relCol, t.ColAbs, semi, CopyColOffset, MaxCol());
  AddRefBounds(Bounds, t, col.Value);
}

void TInsertTokens::DoArea(TAreaToken& t, bool onChangedSheet) {
  const bool rel = t.Get_CanHaveRelativeOffsets();
  const bool relR1 = rel && !t.RowAbs1, relR2 = rel && !t.RowAbs2;
  const bool relC1 = rel && !t.ColAbs1, relC2 = rel && !t.ColAbs2;
  TColField col1(t.Col1);
  TColField col2(t.Col2);
  const TXlsCellRange& R = CellRange;
  int32_t r1 = PositionOf(t.Row1, relR1, FmlaRow, MaxRow());
  int32_t r2 = PositionOf(t.Row2, relR2, FmlaRow, MaxRow());
  int32_t c1 = PositionOf(col1.Value, relC1, FmlaCol, MaxCol());
  int32_t c2 = PositionOf(col2.Value, relC2, FmlaCol, MaxCol());
  if (onChangedSheet) {
    // Whole columns (every row) stay whole columns when rows are inserted
    // above them, and whole rows whole rows when columns are.
    const bool everyRow = std::min(r1, r2) == 0 && std::max(r1, r2) == MaxRow();
    const bool everyCol = std::min(c1, c2) == 0 && std::max(c1, c2) == MaxCol();
    // Rows.
    const bool colsInside = c1 >= R.Left && c1 <= R.Right && c2 >= R.Left && c2 <= R.Right;
    const bool fInRows = FormulaOnChangedSheet() && FmlaRow >= R.Top && FmlaCol >= R.Left && FmlaCol <= R.Right;
    const int32_t rowMove = Saturate(int64_t{RowCount} * R.RowCount());
    if (colsInside && RowCount < 0) {
      // The deletion rule of areas works on the token's fields: hand it the
      // current columns and read the rows back.
      t.Col1 = static_cast<int16_t>(col1.Value);
      t.Col2 = static_cast<int16_t>(col2.Value);
      TRefTokens::DeleteRowsArea(t, FmlaRow, RowCount, R, fInRows);
      r1 = PositionOf(t.Row1, relR1, FmlaRow, MaxRow());
      r2 = PositionOf(t.Row2, relR2, FmlaRow, MaxRow());
    } else if (RowCount > 0) {
      const bool moves = colsInside && !everyRow;
      r1 = MoveRef(t, t.Row1, r1, R.Top, rowMove, FmlaRow, relR1, moves && r1 >= R.Top, fInRows, MaxRow(), true);
      r2 = MoveRef(t, t.Row2, r2, R.Top, rowMove, FmlaRow, relR2, moves && r2 >= R.Top && r2 != MaxRow(), fInRows,
                   MaxRow(), true);
    }
    // Columns, with the rows as they are now.
    const bool rowsInside = r1 >= R.Top && r1 <= R.Bottom && r2 >= R.Top && r2 <= R.Bottom;
    const bool fInCols = FormulaOnChangedSheet() && FmlaCol >= R.Left && FmlaRow >= R.Top && FmlaRow <= R.Bottom;
    const int32_t colMove = Saturate(int64_t{ColCount} * R.ColCount());
    if (rowsInside && ColCount < 0) {
      t.Col1 = static_cast<int16_t>(col1.Value);
      t.Col2 = static_cast<int16_t>(col2.Value);
      TRefTokens::DeleteColsArea(t, FmlaCol, ColCount, R, fInCols);
      col1.Value = t.Col1;
      col2.Value = t.Col2;
      c1 = PositionOf(col1.Value, relC1, FmlaCol, MaxCol());
      c2 = PositionOf(col2.Value, relC2, FmlaCol, MaxCol());
    } else if (ColCount > 0) {
      const bool moves = rowsInside && !everyCol;
      c1 = MoveRef(t, col1.Value, c1, R.Left, colMove, FmlaCol, relC1, moves && c1 >= R.Left, fInCols, MaxCol(),
                   true);
      c2 = MoveRef(t, col2.Value, c2, R.Left, colMove, FmlaCol, relC2, moves && c2 >= R.Left && c2 != MaxCol(),
                   fInCols, MaxCol(), true);
    }
  } else if (rel && FormulaOnChangedSheet()) {
    // An area of another sheet stays where it is (as in DoRef).
    const bool fInRows = FmlaRow >= R.Top && FmlaCol >= R.Left && FmlaCol <= R.Right;
    const bool fInCols = FmlaCol >= R.Left && FmlaRow >= R.Top && FmlaRow <= R.Bottom;
    const int32_t rowMove = Saturate(int64_t{RowCount} * R.RowCount());
    const int32_t colMove = Saturate(int64_t{ColCount} * R.ColCount());
    r1 = MoveRef(t, t.Row1, r1, R.Top, rowMove, FmlaRow, relR1, false, fInRows, MaxRow(), false);
    r2 = MoveRef(t, t.Row2, r2, R.Top, rowMove, FmlaRow, relR2, false, fInRows, MaxRow(), false);
    c1 = MoveRef(t, col1.Value, c1, R.Left, colMove, FmlaCol, relC1, false, fInCols, MaxCol(), false);
    c2 = MoveRef(t, col2.Value, c2, R.Left, colMove, FmlaCol, relC2, false, fInCols, MaxCol(), false);
  }
  const bool semi1 = SemiAbsoluteMode && Contains(R, r1, c1);
  const bool semi2 = SemiAbsoluteMode && Contains(R, r2, c2);
  CopyOffset(t, t.Row1, relR1, t.RowAbs1, semi1, CopyRowOffset, MaxRow());
  CopyOffset(t, col1.Value, relC1, t.ColAbs1, semi1, CopyColOffset, MaxCol());
  CopyOffset(t, t.Row2, relR2, t.RowAbs2, semi2, CopyRowOffset, MaxRow());
  CopyOffset(t, col2.Value, relC2, t.ColAbs2, semi2, CopyColOffset, MaxCol());
  AddAreaBounds(Bounds, t, col1.Value, col2.Value);
}

void TInsertTokens::ArrangeTokenTableAndArray(int32_t& row, int32_t& col) {
  if (Bounds) Bounds->Sheet1 = kNeverSkip;
  if (SheetInfo.SourceFormulaSheet != SheetInfo.InsSheet || InsertingSheet) return;
  const TXlsCellRange& R = CellRange;
  if (row >= R.Top && col >= R.Left && col <= R.Right)
    IncRowColForTableArray(row, R.Top, Saturate(int64_t{RowCount} * R.RowCount()), MaxRow(), true);
  IncRowColForTableArray(row, -1, CopyRowOffset, MaxRow(), false);
  if (col >= R.Left && row >= R.Top && row <= R.Bottom)
    IncRowColForTableArray(col, R.Left, Saturate(int64_t{ColCount} * R.ColCount()), MaxCol(), true);
  IncRowColForTableArray(col, -1, CopyColOffset, MaxCol(), false);
}

void TInsertTokens::DoTable(TTableToken& token) { ArrangeTokenTableAndArray(token.Row, token.Col); }
void TInsertTokens::DoArrayFmla(TExp_Token& token) { ArrangeTokenTableAndArray(token.Row, token.Col); }

// --- Moving ---

TMoveTokens::TMoveTokens(const TXlsCellRange& range, int32_t fmlaRow, int32_t fmlaCol, int32_t newRow,
                         int32_t newCol, TSheetInfo& sheetInfo, TFormulaBounds* bounds)
    : CellRange(range),
      FmlaRow(fmlaRow),
      FmlaCol(fmlaCol),
      NewRow(newRow),
      NewCol(newCol),
      SheetInfo(sheetInfo),
      Bounds(bounds) {}

bool TMoveTokens::FormulaOnChangedSheet() const { return SheetInfo.SourceFormulaSheet == SheetInfo.InsSheet; }

void TMoveTokens::Do3D(TBaseParsedToken& token, bool& onChangedSheet) {
  onChangedSheet = false;
  IRecordReferences* source = ReferencesOf(SheetInfo.SourceGlobals);
  if (source == nullptr) {
    if (Bounds) ThrowInconsistent(u"TokenManipulator.TMoveTokens");
    return;
  }
  const int32_t oneSheet = source->GetJustOneSheet(token.ExternSheet());
  onChangedSheet = oneSheet >= 0 && oneSheet == SheetInfo.InsSheet;
  if (Bounds) AddSheets(*Bounds, *source, token.ExternSheet());
}

void TMoveTokens::DoRef(TRefToken& t, bool onChangedSheet) {
  TColField col(t.Col);
  if (onChangedSheet) {
    const bool rel = t.Get_CanHaveRelativeOffsets();
    const bool relRow = rel && !t.RowAbs;
    const bool relCol = rel && !t.ColAbs;
    const int32_t r = PositionOf(t.Row, relRow, FmlaRow, MaxRow());
    const int32_t c = PositionOf(col.Value, relCol, FmlaCol, MaxCol());
    const TXlsCellRange& R = CellRange;
    const TXlsCellRange D = TXlsCellRange::Create(NewRow, NewCol, NewRow + R.Bottom - R.Top, NewCol + R.Right - R.Left);
    const bool inside = Contains(R, r, c);
    const bool fInside = Contains(R, FmlaRow, FmlaCol);
    if (!inside && Contains(D, r, c)) {
      TRefTokens::CreateInvalidRef(t);
    } else {
      MoveRef(t, t.Row, r, 0, NewRow - R.Top, FmlaRow, relRow, inside, fInside, MaxRow(), false);
      MoveRef(t, col.Value, c, 0, NewCol - R.Left, FmlaCol, relCol, inside, fInside, MaxCol(), false);
    }
  } else if (t.Get_CanHaveRelativeOffsets() && FormulaOnChangedSheet()) {
    // A reference to another sheet stays where it is: an offset takes back
    // the move of the formula's own cell.
    const bool fInside = Contains(CellRange, FmlaRow, FmlaCol);
    MoveRef(t, t.Row, 0, 0, NewRow - CellRange.Top, FmlaRow, !t.RowAbs, false, fInside, MaxRow(), false);
    MoveRef(t, col.Value, 0, 0, NewCol - CellRange.Left, FmlaCol, !t.ColAbs, false, fInside, MaxCol(), false);
  }
  AddRefBounds(Bounds, t, col.Value);
}

void TMoveTokens::DoArea(TAreaToken& t, bool onChangedSheet) {
  TColField col1(t.Col1);
  TColField col2(t.Col2);
  if (onChangedSheet) {
    const bool rel = t.Get_CanHaveRelativeOffsets();
    const bool relR1 = rel && !t.RowAbs1, relR2 = rel && !t.RowAbs2;
    const bool relC1 = rel && !t.ColAbs1, relC2 = rel && !t.ColAbs2;
    const int32_t r1 = PositionOf(t.Row1, relR1, FmlaRow, MaxRow());
    const int32_t r2 = PositionOf(t.Row2, relR2, FmlaRow, MaxRow());
    const int32_t c1 = PositionOf(col1.Value, relC1, FmlaCol, MaxCol());
    const int32_t c2 = PositionOf(col2.Value, relC2, FmlaCol, MaxCol());
    const TXlsCellRange& R = CellRange;
    const TXlsCellRange D = TXlsCellRange::Create(NewRow, NewCol, NewRow + R.Bottom - R.Top, NewCol + R.Right - R.Left);
    const bool inside = Contains(R, r1, c1) && Contains(R, r2, c2);
    const bool fInside = Contains(R, FmlaRow, FmlaCol);
    if (!inside && Contains(D, r1, c1) && Contains(D, r2, c2)) {
      TRefTokens::CreateInvalidRef(t);
    } else {
      const int32_t dr = NewRow - R.Top;
      const int32_t dc = NewCol - R.Left;
      MoveRef(t, t.Row1, r1, 0, dr, FmlaRow, relR1, inside, fInside, MaxRow(), false);
      MoveRef(t, col1.Value, c1, 0, dc, FmlaCol, relC1, inside, fInside, MaxCol(), false);
      MoveRef(t, t.Row2, r2, 0, dr, FmlaRow, relR2, inside, fInside, MaxRow(), false);
      MoveRef(t, col2.Value, c2, 0, dc, FmlaCol, relC2, inside, fInside, MaxCol(), false);
    }
  } else if (t.Get_CanHaveRelativeOffsets() && FormulaOnChangedSheet()) {
    // An area of another sheet stays where it is (as in DoRef).
    const bool fInside = Contains(CellRange, FmlaRow, FmlaCol);
    const int32_t dr = NewRow - CellRange.Top;
    const int32_t dc = NewCol - CellRange.Left;
    MoveRef(t, t.Row1, 0, 0, dr, FmlaRow, !t.RowAbs1, false, fInside, MaxRow(), false);
    MoveRef(t, col1.Value, 0, 0, dc, FmlaCol, !t.ColAbs1, false, fInside, MaxCol(), false);
    MoveRef(t, t.Row2, 0, 0, dr, FmlaRow, !t.RowAbs2, false, fInside, MaxRow(), false);
    MoveRef(t, col2.Value, 0, 0, dc, FmlaCol, !t.ColAbs2, false, fInside, MaxCol(), false);
  }
  AddAreaBounds(Bounds, t, col1.Value, col2.Value);
}

void TMoveTokens::ArrangeTokenTableAndArray(int32_t& row, int32_t& col) {
  if (Bounds) Bounds->Sheet1 = kNeverSkip;
  if (SheetInfo.SourceFormulaSheet != SheetInfo.InsSheet) return;
  const TXlsCellRange& R = CellRange;
  const TXlsCellRange D = TXlsCellRange::Create(NewRow, NewCol, NewRow + R.Bottom - R.Top, NewCol + R.Right - R.Left);
  if (Contains(R, row, col)) {
    IncRowColForTableArray(row, 0, NewRow - R.Top, MaxRow(), false);
    IncRowColForTableArray(col, 0, NewCol - R.Left, MaxCol(), false);
  } else if (Contains(D, row, col)) {
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
}

void TMoveTokens::DoTable(TTableToken& token) { ArrangeTokenTableAndArray(token.Row, token.Col); }
void TMoveTokens::DoArrayFmla(TExp_Token& token) { ArrangeTokenTableAndArray(token.Row, token.Col); }

// --- BIFF8 formula bytes ---

std::unique_ptr<TParsedTokenList> TTokenManipulator::CreateFromBiff8(const TNameRecordList* names, int32_t row,
                                                                     int32_t col, std::span<const uint8_t> data,
                                                                     int32_t start, int32_t length, bool isName,
                                                                     TFunctionCache* functionCache, bool& hasSubtotal,
                                                                     bool& hasAggregate) {
  hasSubtotal = hasAggregate = false;
  std::unique_ptr<TParsedTokenList> tokens = Biff8FormulaConverter().ParseRPN(
      names, row, col, data, start, length, isName, hasSubtotal, hasAggregate, false, functionCache);
  return tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>();
}

std::unique_ptr<TParsedTokenList> TTokenManipulator::CreateObjFmlaFromBiff8(const TNameRecordList* names, int32_t row,
                                                                            int32_t col, std::span<const uint8_t> data,
                                                                            int32_t start, int32_t length, bool isName,
                                                                            TFunctionCache* functionCache) {
  bool hasSubtotal = false;
  bool hasAggregate = false;
  std::unique_ptr<TParsedTokenList> tokens = Biff8FormulaConverter().ParseRPN(
      names, row, col, data, start, length, isName, hasSubtotal, hasAggregate, true, functionCache);
  return tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>();
}

TBytes TTokenManipulator::GetTokenData(const TNameRecordList* names, const TParsedTokenList& tokens,
                                       TFormulaType formulaType, int32_t& formulaLength, int32_t row, int32_t col) {
  const auto tooLong = [&] {
    UString text;
    try {
      text = TFormulaConvertInternalToText::AsString(const_cast<TParsedTokenList&>(tokens), row, col, nullptr,
                                                     TWState());
    } catch (const EDedoDivException&) {
      // The message names what could be printed; the length decides.
    }
    TZozMessages::ThrowException(TZozErr::ErrFormulaTooLong, {text});
  };
  if (tokens.TextLength > TZozConsts::Max_FormulaLen97_2003()) tooLong();
  TBytes bytes = Biff8FormulaConverter().GetTokenData(names, tokens, formulaType, formulaLength);
  // However the tokens came (the length of a text is not always known), no
  // record holds more than this beside a formula's cell, result and flags.
  // A chart's link checks its own record, whose error names the chart.
  constexpr size_t kMaxTokenBytes = 8224 - 22;
  if (bytes.size() > kMaxTokenBytes && formulaType != TFormulaType::Chart) tooLong();
  return bytes;
}

int32_t TTokenManipulator::TotalSizeWithArray(const TParsedTokenList& tokens, TFormulaType formulaType) {
  int32_t formulaLength = 0;
  return static_cast<int32_t>(GetTokenData(nullptr, tokens, formulaType, formulaLength).size());
}

void TTokenManipulator::SaveToStream(const TNameRecordList* names, IDataStream& dataStream, TFormulaType formulaType,
                                     const TParsedTokenList& tokens, bool writeLength, int32_t row, int32_t col) {
  int32_t formulaLength = 0;
  const TBytes bytes = GetTokenData(names, tokens, formulaType, formulaLength, row, col);
  if (writeLength) dataStream.Write16(static_cast<uint16_t>(formulaLength));
  if (!bytes.empty()) dataStream.Write(bytes.data(), bytes.size());
}

// --- The entry points ---

std::unique_ptr<TParsedTokenList> TTokenManipulator::CloneForDestination(const TParsedTokenList& tokens,
                                                                         const TSheetInfo* sheetInfo) {
  const bool other = sheetInfo != nullptr && sheetInfo->DiffWorkbook() && sheetInfo->DestGlobals != nullptr;
  TFunctionCache* cache = other ? RecordWorkbook().FunctionCacheOf(*sheetInfo->DestGlobals) : nullptr;
  return tokens.Clone(cache != nullptr, cache);
}

void TTokenManipulator::ArrangeInsertAndCopyRange(TParsedTokenList& tokens, const TXlsCellRange& range,
                                                  int32_t fmlaRow, int32_t fmlaCol, int32_t rowCount,
                                                  int32_t colCount, int32_t copyRowOffset, int32_t copyColOffset,
                                                  TSheetInfo& sheetInfo, bool allowedAbsolute,
                                                  TFormulaBounds* bounds) {
  TInsertTokens visitor(range, rowCount, colCount, copyRowOffset, copyColOffset, sheetInfo, false, allowedAbsolute,
                        fmlaRow, fmlaCol, bounds);
  TInsertOrMovetokens::Go(visitor, sheetInfo.DestGlobals, tokens, sheetInfo.SourceFormulaSheet == sheetInfo.InsSheet);
}

void TTokenManipulator::ArrangeMoveRange(TParsedTokenList& tokens, const TXlsCellRange& range, int32_t fmlaRow,
                                         int32_t fmlaCol, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo,
                                         TFormulaBounds* bounds) {
  TMoveTokens visitor(range, fmlaRow, fmlaCol, newRow, newCol, sheetInfo, bounds);
  TInsertOrMovetokens::Go(visitor, sheetInfo.DestGlobals, tokens, sheetInfo.SourceFormulaSheet == sheetInfo.InsSheet);
}

void TTokenManipulator::ArrangeInsertSheets(TParsedTokenList& tokens, TSheetInfo& sheetInfo) {
  TInsertTokens visitor(TXlsCellRange::Create(0, 0, -1, -1), 0, 0, 0, 0, sheetInfo, true, true, 0, 0, nullptr);
  TInsertOrMovetokens::Go(visitor, sheetInfo.DestGlobals, tokens, sheetInfo.SourceFormulaSheet == sheetInfo.InsSheet);
}

namespace {

// Marks the name and, without recursion, every name its formula and theirs use.
void MarkName(int32_t index, TDeletedRanges& deleted, IDeletedRangesNames& names);

void ProcessToken(TParsedTokenList& tokens, TBaseParsedToken* token, TDeletedRanges& deleted,
                  IDeletedRangesNames& names, std::vector<int32_t>* pending) {
  if (auto* f = dynamic_cast<TBaseFunctionToken*>(token)) {
    const TCellFunctionData* data = f->GetFunctionData();
    if (data && data->FutureInXls) {
      const int32_t pos = names.GlobalNamePos(data->Get_FutureName());
      if (pos >= 0 && pos < deleted.NameCount()) deleted.Reference(pos);
    }
    return;
  }
  const int32_t base = token->GetBaseId();
  if (base == Ptg::Name || base == Ptg::NameX) {
    auto* name = dynamic_cast<TNameToken*>(token);
    if (name == nullptr) return;
    // Names of other workbooks are not ours to renumber.
    if (base == Ptg::NameX && !names.IsLocalExternSheet(token->ExternSheet())) return;
    const int32_t index = name->NameIndex - 1;
    if (index < 0 || index >= deleted.NameCount()) return;
    if (!deleted.Update) {
      if (!deleted.Referenced(index)) {
        deleted.Reference(index);
        if (pending) pending->push_back(index);
      }
      return;
    }
    if (!deleted.Referenced(index))
      throw EDedoDivException(
          u"Can't delete ranges that have references. Excel does not do it, and doesn't provide a way to create "
          u"invalid references for ranges.");
    const int32_t moved = name->NameIndex - deleted.Offset(index);
    if (moved < 0) ThrowInconsistent(u"TokenManipulator.UpdateDeletedRanges");
    name->NameIndex = moved;
    return;
  }
  if (base == Ptg::StructRef && !deleted.Update) {
    auto* table = dynamic_cast<TStructRefToken*>(token);
    if (table == nullptr || table->Get_ExternSheet() >= 0) return;
    if (!table->Table().empty() && !names.TableExists(table->Table())) tokens.ConvertTokenToErrRef();
  }
}

void WalkNames(TParsedTokenList& tokens, TDeletedRanges& deleted, IDeletedRangesNames& names,
               std::vector<int32_t>* pending) {
  const int32_t saved = tokens.SavePosition();
  for (int32_t i = tokens.Count() - 1; i >= 0; --i) {
    tokens.MoveTo(i);
    ProcessToken(tokens, tokens.GetToken(i), deleted, names, pending);
  }
  tokens.RestorePosition(saved);
}

void MarkName(int32_t index, TDeletedRanges& deleted, IDeletedRangesNames& names) {
  std::vector<int32_t> pending{index};
  while (!pending.empty()) {
    const int32_t next = pending.back();
    pending.pop_back();
    if (TParsedTokenList* formula = names.NameFormula(next)) WalkNames(*formula, deleted, names, &pending);
  }
}

}  // namespace

void TTokenManipulator::UpdateDeletedRanges(TParsedTokenList& tokens, TDeletedRanges& deletedRanges,
                                            IDeletedRangesNames& names) {
  std::vector<int32_t> pending;
  WalkNames(tokens, deletedRanges, names, deletedRanges.Update ? nullptr : &pending);
  for (int32_t index : pending) MarkName(index, deletedRanges, names);
}

void TTokenManipulator::ArrangeSharedFormulas(TParsedTokenList& tokens, int32_t row, int32_t col,
                                              TGridSize gridSize) {
  const int32_t saved = tokens.SavePosition();
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    const int32_t base = tokens.GetToken(i)->GetBaseId();
    if (base != Ptg::RefN && base != Ptg::AreaN) continue;
    tokens.MoveTo(i);
    tokens.UnShare(row, col, gridSize);
  }
  tokens.RestorePosition(saved);
}

void TTokenManipulator::ArrangeRelativeRefs(TParsedTokenList& tokens, int32_t row, int32_t col,
                                            TGridSize gridSize) {
  const int32_t saved = tokens.SavePosition();
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    const int32_t base = tokens.GetToken(i)->GetBaseId();
    if (base != Ptg::RefN && base != Ptg::AreaN && base != Ptg::Ref3d && base != Ptg::Area3d) continue;
    tokens.MoveTo(i);
    tokens.ArrangeRelativeRefs(row, col, gridSize);
  }
  tokens.RestorePosition(saved);
}

bool TTokenManipulator::HasExternRefs(TParsedTokenList& tokens, bool includeNames) {
  for (int32_t i = tokens.Count() - 1; i >= 0; --i) {
    const int32_t base = tokens.GetToken(i)->GetBaseId();
    if (base == Ptg::Ref3d || base == Ptg::Area3d || base == Ptg::NameX) return true;
    if (includeNames && base == Ptg::Name) return true;
  }
  return false;
}

bool TTokenManipulator::HasExternLinks(TParsedTokenList& tokens, const IRecordReferences* references) {
  if (references == nullptr) return false;
  for (int32_t i = tokens.Count() - 1; i >= 0; --i) {
    const TBaseParsedToken* token = tokens.GetToken(i);
    const int32_t base = token->GetBaseId();
    if ((base == Ptg::Ref3d || base == Ptg::Area3d || base == Ptg::NameX) &&
        !references->IsLocalSheet(token->ExternSheet()))
      return true;
  }
  return false;
}

// --- Plain ranges ---

namespace {

void InsertFirst(int32_t& value, int32_t first, int32_t delta, int32_t max, TXlsErr tooMany) {
  if (value < first) return;
  const int64_t moved = int64_t{value} + delta;
  if (moved > max) XlsMessages::ThrowException(tooMany, {moved + 1, int64_t{max} + 1});
  value = static_cast<int32_t>(std::max<int64_t>(std::max<int64_t>(moved, first), 0));
}

void InsertLast(int32_t& value, int32_t first, int32_t delta, int32_t max, int32_t newFirst, int32_t extra) {
  if (value >= first && !(delta < 0 && value == max)) value = Saturate(int64_t{value} + delta);
  value = Saturate(std::max<int64_t>(std::min(value, max), int64_t{newFirst} + extra));
}

}  // namespace

void TRangeManipulator::ArrangeInsertRange(TXlsCellRange& range, const TXlsCellRange& changed, int32_t rowCount,
                                           int32_t colCount, int32_t extraRows) {
  const bool rowsWithin = range.Top >= changed.Top && range.Bottom <= changed.Bottom;
  if (range.Left >= changed.Left && range.Right <= changed.Right && rowCount != 0) {
    const int32_t delta = Saturate(int64_t{rowCount} * changed.RowCount());
    InsertFirst(range.Top, changed.Top, delta, MaxRow(), TXlsErr::ErrTooManyRows);
    InsertLast(range.Bottom, changed.Top, delta, MaxRow(), range.Top, extraRows);
  }
  if (rowsWithin && colCount != 0) {
    const int32_t delta = Saturate(int64_t{colCount} * changed.ColCount());
    InsertFirst(range.Left, changed.Left, delta, MaxCol(), TXlsErr::ErrTooManyColumns);
    InsertLast(range.Right, changed.Left, delta, MaxCol(), range.Left, 0);
  }
}

void TRangeManipulator::ArrangeMoveRange(TXlsCellRange& range, const TXlsCellRange& moved, int32_t newRow,
                                         int32_t newCol) {
  if (!(range.Top >= moved.Top && range.Bottom <= moved.Bottom && range.Left >= moved.Left &&
        range.Right <= moved.Right))
    return;
  const int64_t dr = int64_t{newRow} - moved.Top;
  const int64_t dc = int64_t{newCol} - moved.Left;
  auto move = [](int32_t& v, int64_t d, int32_t max, TXlsErr tooMany) {
    const int64_t n = v + d;
    if (n < 0 || n > max) XlsMessages::ThrowException(tooMany, {n + 1, int64_t{max} + 1});
    v = static_cast<int32_t>(n);
  };
  move(range.Top, dr, MaxRow(), TXlsErr::ErrTooManyRows);
  move(range.Bottom, dr, MaxRow(), TXlsErr::ErrTooManyRows);
  move(range.Left, dc, MaxCol(), TXlsErr::ErrTooManyColumns);
  move(range.Right, dc, MaxCol(), TXlsErr::ErrTooManyColumns);
}

}  // namespace dedodiv
