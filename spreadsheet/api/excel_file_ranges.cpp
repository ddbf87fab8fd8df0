// Inserting, deleting and moving ranges of cells through the workbook
// object. The public coordinates are 1-based and are checked, every one of
// them, together with counts and sheets, before anything changes; the model
// (TWorkbook) then does the structural work on the 0-based working range:
// cells, merged cells, formats, notes, hyperlinks, validations and the
// references of every formula and name follow it.
//
// Copies that the model cannot make while it shifts (from another sheet or
// workbook, or into a cleared block without shifting) are placed afterwards,
// one by one, by CopyObjects.

#include <algorithm>
#include <array>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/grid_edge.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_blocks.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

namespace {

// The last row and column of an .xls sheet, 0-based.
constexpr int32_t kXlsLastRow = 0xFFFF;
constexpr int32_t kXlsLastCol = 0xFF;

bool IsDownMode(TZozInsertMode mode) {
  return mode == TZozInsertMode::NoneDown || mode == TZozInsertMode::ShiftRowDown ||
         mode == TZozInsertMode::ShiftRangeDown;
}

bool IsNoneMode(TZozInsertMode mode) {
  return mode == TZozInsertMode::NoneDown || mode == TZozInsertMode::NoneRight;
}

// Top, Right, Bottom, Left: the order the messages come in.
void CheckRangeCoordinates(const TXlsCellRange& range) {
  TExcelFile::CheckRow(range.Top);
  TExcelFile::CheckCol(range.Right);
  TExcelFile::CheckRow(range.Bottom);
  TExcelFile::CheckCol(range.Left);
}

// The 0-based working range, corners in order.
TXlsCellRange Normalized0(const TXlsCellRange& range) {
  TXlsCellRange r = range.Dec();
  r.HasValue = true;
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  return r;
}

// Whole rows or whole columns for the two modes that work on them.
void Widen(TXlsCellRange& r, TZozInsertMode mode) {
  if (mode == TZozInsertMode::ShiftRowDown) {
    r.Left = 0;
    r.Right = TZozConsts::Max_Columns();
  } else if (mode == TZozInsertMode::ShiftColRight) {
    r.Top = 0;
    r.Bottom = TZozConsts::Max_Rows();
  }
}

// The 0-based destination of a widened range: whole rows start in the
// first column and whole columns in the first row, wherever the caller
// pointed; anywhere else they would land shifted, or past the sheet's edge.
void WidenDestination(int32_t& row, int32_t& col, TZozInsertMode mode) {
  if (mode == TZozInsertMode::ShiftRowDown) col = 0;
  if (mode == TZozInsertMode::ShiftColRight) row = 0;
}

// The cells a shifting insertion pushes past the grid's last column (or
// row, for a down mode): the cells of the shifted rows (columns) at or past
// the destination line that would land beyond last. A cell with content
// refuses the insertion, naming the line it would reach, before anything
// moves, as the spreadsheet program refuses to shift data off the sheet;
// blank cells there hold only their format, which is lost with them: they
// are counted, and removed when drop is set.
int32_t BlanksPushedOffTheGrid(TCellList& cells, const TXlsCellRange& shifted, int32_t destLine, int64_t shift,
                               bool down, int32_t last, bool drop) {
  if (shift <= 0) return 0;
  const int64_t firstOff = std::max<int64_t>(destLine, int64_t(last) + 1 - shift);
  int32_t blanks = 0;
  const auto pushed = [&](int32_t row, int32_t col, int64_t to) {
    const TCell cell = cells.GetCell(row, col);
    if (!cell.Get_HasValue()) return;
    if (!cell.Get_IsBlank())
      XlsMessages::ThrowException(down ? TXlsErr::ErrTooManyRows : TXlsErr::ErrTooManyColumns,
                                  {to + 1, int64_t(last) + 1});
    ++blanks;
    if (drop) cells.ClearCell(row, col);
  };
  if (down) {
    for (int64_t row = firstOff; row < cells.Count(); ++row) {
      const TCellAndRowRecordList* line = cells.CellsAt(int32_t(row));
      if (!line) continue;
      for (int32_t i = line->Count() - 1; i >= 0; --i) {
        const int32_t col = line->Item(i).Get_Col();
        if (col >= shifted.Left && col <= shifted.Right) pushed(int32_t(row), col, row + shift);
      }
    }
    return blanks;
  }
  const int32_t lastRow = std::min(shifted.Bottom, cells.Count() - 1);
  for (int32_t row = std::max(shifted.Top, 0); row <= lastRow; ++row) {
    const TCellAndRowRecordList* line = cells.CellsAt(row);
    if (!line) continue;
    for (int32_t i = line->Count() - 1; i >= 0 && line->Item(i).Get_Col() >= firstOff; --i) {
      const int32_t col = line->Item(i).Get_Col();
      pushed(row, col, col + shift);
    }
  }
  return blanks;
}

}  // namespace

void DAziZada::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                                  TZozInsertMode insertMode, TRangeCopyMode copyMode) {
  InsertAndCopyRange(sourceRange, destRow, destCol, count, insertMode, copyMode, nullptr, 0);
}

void DAziZada::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                                  TZozInsertMode insertMode, TRangeCopyMode copyMode, DAziZada* sourceWorkbook,
                                  int32_t sourceSheet) {
  CheckConnected();
  CheckRangeCoordinates(sourceRange);
  CheckRow(destRow);
  CheckCol(destCol);
  const bool down = IsDownMode(insertMode);
  const int32_t maxCount = down ? TZozConsts::Max_Rows() + 1 : TZozConsts::Max_Columns() + 1;
  if (count < 0 || count > maxCount)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {UString(u"destCount"), count, 0, maxCount});
  if (sourceWorkbook) CheckRange(sourceSheet, 1, sourceWorkbook->Get_SheetCount(), TZozParam::SourceSheet);
  const bool copyInsideSheet = !sourceWorkbook || (sourceWorkbook == this && sourceSheet == FActiveSheet);
  // The model copies while it shifts only within the sheet; any other copy
  // makes room (or clears the block) first and then places each copy.
  const bool placeCopies = copyMode != TRangeCopyMode::None && (!copyInsideSheet || IsNoneMode(insertMode));
  const TRangeCopyMode modelCopyMode = placeCopies ? TRangeCopyMode::None : copyMode;

  TXlsCellRange cells = Normalized0(sourceRange);
  int32_t row0 = destRow - 1, col0 = destCol - 1;
  if (!IsNoneMode(insertMode)) {
    Widen(cells, insertMode);
    WidenDestination(row0, col0, insertMode);
  }
  // The block cleared for copies that do not shift anything.
  TXlsCellRange dest = TXlsCellRange::Null();
  if (IsNoneMode(insertMode)) {
    const int32_t rows = cells.RowCount() * (insertMode == TZozInsertMode::NoneDown ? count : 1);
    const int32_t cols = cells.ColCount() * (insertMode == TZozInsertMode::NoneRight ? count : 1);
    if (rows > 0 && cols > 0)
      dest = TXlsCellRange::Create(destRow - 1, destCol - 1,
                                   std::min(int64_t(destRow) - 2 + rows, int64_t(TZozConsts::Max_Rows())),
                                   std::min(int64_t(destCol) - 2 + cols, int64_t(TZozConsts::Max_Columns())));
  }
  // Arrays and data tables are changed whole or not at all: the cells read
  // for copies and the cells cleared for them are checked before anything
  // changes (a shift within the sheet is checked by the model).
  if (placeCopies) {
    const DAziZada& from = sourceWorkbook ? *sourceWorkbook : *this;
    const int32_t fromSheet = sourceWorkbook ? sourceSheet : FActiveSheet;
    TSheetBlocks(*from.Workbook().Sheets().Item(fromSheet - 1).Cells).CheckNoPartIn(cells);
  }
  if (dest.HasValue) TSheetBlocks(*ActiveSheetObject().Cells).CheckDelete(dest, insertMode);
  if (!IsNoneMode(insertMode)) DropBlanksPushedOffTheGrid(cells, row0, col0, count, insertMode, modelCopyMode);
  try {
    if (IsNoneMode(insertMode)) {
      // Nothing shifts: the destination block is cleared.
      if (dest.HasValue) {
        if (copyMode == TRangeCopyMode::Formats)
          ActiveSheetObject().ClearFormats(dest);
        else
          ActiveSheetObject().ClearRange(dest);
      }
    } else {
      FWorkbook->InsertAndCopyRange(FActiveSheet - 1, cells, row0, col0, down ? count : 0, down ? 0 : count,
                                    modelCopyMode, insertMode, FSemiAbsoluteReferences);
      if (FXlsGrid)
        CutAtTheGrid(ActiveSheetObject(), FWorkbook->Globals().GetSheetName(FActiveSheet - 1), kXlsLastRow,
                     kXlsLastCol, down);
    }
    if (placeCopies) {
      // Whole rows or columns are copied whole, as the model copies them.
      for (int32_t k = 0; k < count; ++k)
        CopyObjects(cells.Inc(), row0 + 1 + (down ? k * cells.RowCount() : 0),
                    col0 + 1 + (down ? 0 : k * cells.ColCount()), insertMode, copyMode,
                    sourceWorkbook ? *sourceWorkbook : *this, sourceWorkbook ? sourceSheet : FActiveSheet);
    }
  } catch (...) {
    // What the model changed before it failed still needs new results.
    FNeedsRecalc = true;
    ForgetRecalcPlan();
    throw;
  }
  Set_NeedsRecalc(true);
}

void DAziZada::DropBlanksPushedOffTheGrid(const TXlsCellRange& cells, int32_t row0, int32_t col0, int32_t count,
                                          TZozInsertMode insertMode, TRangeCopyMode copyMode) {
  const bool down = IsDownMode(insertMode);
  // A workbook read from an .xls file keeps to the grid of its sheets, which
  // its save writes; any other keeps to the model's.
  const int32_t last = down ? (FXlsGrid ? std::min(TZozConsts::Max_Rows(), kXlsLastRow) : TZozConsts::Max_Rows())
                            : (FXlsGrid ? std::min(TZozConsts::Max_Columns(), kXlsLastCol) : TZozConsts::Max_Columns());
  const int64_t shift = int64_t(count) * (down ? cells.RowCount() : cells.ColCount());
  if (FXlsGrid)
    RefuseContentPushedOffTheGrid(ActiveSheetObject(), cells.OffsetForIns(row0, col0, insertMode), down ? count : 0,
                                  down ? 0 : count, kXlsLastRow, kXlsLastCol);
  TCellList& list = *ActiveSheetObject().Cells;
  // The lines that shift are those of the block inserted.
  const TXlsCellRange inserted = cells.Offset(row0, col0);
  const int32_t blanks = BlanksPushedOffTheGrid(list, inserted, down ? row0 : col0, shift, down, last, false);
  if (blanks == 0) return;
  // The insertion must be allowed whole before the formats go.
  TSheetBlocks(list).CheckInsert(cells, row0, col0, down ? count : 0, down ? 0 : count, copyMode, insertMode);
  BlanksPushedOffTheGrid(list, inserted, down ? row0 : col0, shift, down, last, true);
  if (!TDedoDivTrace::Get_HasListeners()) return;
  const UString line = down ? u"row " + IntToString(last + 1) + u", the last row"
                            : u"column " + TCellAddress::EncodeColumn(last + 1) + u", the last column";
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::RecoveryInvalidCell,
      IntToString(blanks) + (blanks == 1 ? u" blank cell of sheet \"" : u" blank cells of sheet \"") +
          FWorkbook->Globals().GetSheetName(FActiveSheet - 1) + (blanks == 1 ? u"\" was" : u"\" were") +
          u" pushed past " + line + u" of the sheet, and dropped with " + (blanks == 1 ? u"its format." : u"their formats.")));
}

void DAziZada::DeleteRange(const TXlsCellRange& cellRange, TZozInsertMode insertMode) {
  DeleteRange(FActiveSheet, FActiveSheet, cellRange, insertMode, true);
}

void DAziZada::DeleteRange(int32_t sheet1, int32_t sheet2, const TXlsCellRange& cellRange, TZozInsertMode insertMode,
                           bool removeFormats) {
  CheckConnected();
  CheckRangeCoordinates(cellRange);
  // Every sheet before the first changes, so a bad one changes nothing.
  if (sheet1 <= sheet2) {
    CheckSheet(sheet1);
    CheckSheet(sheet2);
  }
  TXlsCellRange range = Normalized0(cellRange);
  Widen(range, insertMode);
  try {
    for (int32_t s = sheet1; s <= sheet2; ++s) FWorkbook->DeleteRange(s - 1, range, insertMode, removeFormats);
  } catch (...) {
    FNeedsRecalc = true;
    ForgetRecalcPlan();
    throw;
  }
  Set_NeedsRecalc(true);
}

void DAziZada::MoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TZozInsertMode insertMode,
                         bool fixAllFormulas) {
  CheckConnected();
  CheckRangeCoordinates(cellRange);
  CheckRow(newRow);
  CheckCol(newCol);
  // Whole rows (columns) moved to their own rows (columns) stay.
  int32_t r = newRow - 1;
  int32_t col = newCol - 1;
  int32_t top = cellRange.Top - 1, left = cellRange.Left - 1;
  WidenDestination(r, col, insertMode);
  WidenDestination(top, left, insertMode);
  if (top == r && left == col) return;

  TXlsCellRange c = Normalized0(cellRange);
  if (int64_t(newRow) + c.RowCount() - 1 > TZozConsts::Max_Rows() + 1 ||
      int64_t(newCol) + c.ColCount() - 1 > TZozConsts::Max_Columns() + 1)
    XlsMessages::ThrowException(TXlsErr::ErrMoveRangeOutsideBounds);
  Widen(c, insertMode);
  const bool shifting = !IsNoneMode(insertMode);
  if (shifting && c.Contains(r, col)) XlsMessages::ThrowException(TXlsErr::ErrMoveRangesCanNotIntersect);

  // Where the block lies once room was made at the destination: one part,
  // or two when the insertion splits it (the second goes below or right of
  // the first at the destination).
  std::array<TXlsCellRange, 2> parts{TXlsCellRange::Null(), TXlsCellRange::Null()};
  int32_t drow2 = 0, dcol2 = 0;
  auto rows = [](int32_t top, int32_t bottom, int32_t left, int32_t right) {
    return TXlsCellRange::Create(top, left, bottom, right);
  };
  if (!shifting) {
    parts[0] = c;
  } else if (!IsDownMode(insertMode)) {
    if (col > c.Left || r > c.Bottom || r + c.RowCount() - 1 < c.Top) {
      parts[0] = c;
    } else if (r < c.Top) {
      parts[0] = rows(c.Top, r + c.RowCount() - 1, c.Right + 1, c.Right + c.ColCount());
      parts[1] = rows(r + c.RowCount(), c.Bottom, c.Left, c.Right);
      drow2 = parts[0].RowCount();
    } else if (r == c.Top) {
      parts[0] = c.Offset(r, c.Right + 1);
    } else {
      parts[0] = rows(c.Top, r - 1, c.Left, c.Right);
      parts[1] = rows(r, c.Bottom, c.Right + 1, c.Right + c.ColCount());
      drow2 = parts[0].RowCount();
    }
  } else {
    if (r > c.Top || col > c.Right || col + c.ColCount() - 1 < c.Left) {
      parts[0] = c;
    } else if (col < c.Left) {
      parts[0] = rows(c.Bottom + 1, c.Bottom + c.RowCount(), c.Left, col + c.ColCount() - 1);
      parts[1] = rows(c.Top, c.Bottom, col + c.ColCount(), c.Right);
      dcol2 = parts[0].ColCount();
    } else if (col == c.Left) {
      parts[0] = c.Offset(c.Bottom + 1, col);
    } else {
      parts[0] = rows(c.Top, c.Bottom, c.Left, col - 1);
      parts[1] = rows(c.Bottom + 1, c.Bottom + c.RowCount(), col, c.Right);
      dcol2 = parts[0].ColCount();
    }
  }

  // The steps below, tried first on the sheet's arrays and data tables: a
  // step that would split one refuses the whole move before anything moved.
  {
    TSheetBlocks blocks(*ActiveSheetObject().Cells);
    if (!blocks.Empty()) {
      if (shifting) {
        TXlsCellRange room = c;
        int32_t roomRow = r, roomCol = col;
        WidenDestination(roomRow, roomCol, insertMode);
        blocks.CheckInsert(room, roomRow, roomCol, IsDownMode(insertMode) ? 1 : 0, IsDownMode(insertMode) ? 0 : 1,
                           TRangeCopyMode::None, insertMode);
      }
      if (parts[0].HasValue) blocks.CheckMove(parts[0], r, col);
      if (parts[1].HasValue) blocks.CheckMove(parts[1], r + drow2, col + dcol2);
      if (shifting)
        for (const TXlsCellRange& part : parts)
          if (part.HasValue) blocks.CheckDelete(part, insertMode);
    }
  }

  try {
    if (shifting)
      InsertAndCopyRange(cellRange, newRow, newCol, 1, insertMode, TRangeCopyMode::None, nullptr, 0);
    const int32_t sheet = FActiveSheet - 1;
    if (parts[0].HasValue) FWorkbook->MoveRange(sheet, parts[0], r, col, fixAllFormulas);
    if (parts[1].HasValue) FWorkbook->MoveRange(sheet, parts[1], r + drow2, col + dcol2, fixAllFormulas);
    if (shifting)
      for (const TXlsCellRange& part : parts)
        if (part.HasValue) FWorkbook->DeleteRange(sheet, part, insertMode, true);
  } catch (...) {
    FNeedsRecalc = true;
    ForgetRecalcPlan();
    throw;
  }
  Set_NeedsRecalc(true);
}

}  // namespace dedodiv
