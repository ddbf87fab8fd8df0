// Inserting, deleting and moving ranges and sheets across the workbook: the
// changed sheet adjusts all its parts, every other sheet the formulas that
// refer into it, and the globals the names. Arguments are checked before
// anything changes, and the changed sheet checks its own limits and its
// arrays and data tables (sheet_blocks.h) before its first part moves, so a
// refused operation leaves the workbook as it was.

#include <algorithm>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet_blocks.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/model/pivot_tables.h"

namespace dedodiv {

namespace {

// The checks of one direction of an insertion: rows (ErrBadCopyRows) or columns (ErrBadCopyCols).
void CheckCopyLines(int32_t first, int32_t last, int32_t dest, int32_t count, TRangeCopyMode copyMode, int32_t max,
                    TXlsErr error) {
  const bool destInsideSource = copyMode != TRangeCopyMode::None && count > 0 && first < dest && dest <= last;
  const int64_t end = int64_t(dest) + (int64_t(last) - first + 1) * count - 1;
  if (first > last || first < 0 || dest > max || destInsideSource || end > max || dest < 0)
    XlsMessages::ThrowException(error, {int64_t(max) + 1});
}

}  // namespace

// --- Globals: the names follow ---

void TWorkbookGlobals::InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode,
                                          int32_t destRow, int32_t destCol, int32_t rowCount, int32_t colCount,
                                          TSheetInfo& sheetInfo) {
  if (Names)
    Names->ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount, sheetInfo);
  if (XlsxPivotCache)
    XlsxPivotCache->ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount,
                                       sheetInfo);
}

void TWorkbookGlobals::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                   TSheetInfo& sheetInfo) {
  if (Names) Names->ArrangeInsertRange(range, -rowCount, -colCount, sheetInfo);
  if (XlsxPivotCache) XlsxPivotCache->ArrangeInsertRange(range, -rowCount, -colCount, sheetInfo);
}

void TWorkbookGlobals::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
  if (Names) Names->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  if (XlsxPivotCache) XlsxPivotCache->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

// --- Workbook ---

void TWorkbook::CheckSheetIndex(int32_t sheet) const {
  if (sheet < 0 || sheet >= FSheets->Count())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {sheet, 0, FSheets->Count() - 1});
}

TSheetInfo TWorkbook::MakeSheetInfo(int32_t insSheet, int32_t formulaSheet, bool semiAbsoluteMode) const {
  TSheetInfo info(insSheet, formulaSheet, formulaSheet, FGlobals.get(), FGlobals.get(), nullptr, nullptr,
                  semiAbsoluteMode);
  if (formulaSheet >= 0 && formulaSheet < FSheets->Count())
    info.SourceSheet = info.DestSheet = &FSheets->Item(formulaSheet);
  return info;
}

void TWorkbook::InsertAndCopyRange(int32_t sheet, const TXlsCellRange& sourceRange, int32_t destRow,
                                   int32_t destCol, int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                   TZozInsertMode insertMode, bool semiAbsoluteMode) {
  CheckCopyLines(sourceRange.Top, sourceRange.Bottom, destRow, rowCount, copyMode, TZozConsts::Max_Rows(),
                 TXlsErr::ErrBadCopyRows);
  CheckCopyLines(sourceRange.Left, sourceRange.Right, destCol, colCount, copyMode, TZozConsts::Max_Columns(),
                 TXlsErr::ErrBadCopyCols);
  CheckSheetIndex(sheet);
  TSheetBlocks(*FSheets->Item(sheet).Cells)
      .CheckInsert(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode);

  TSheetInfo info = MakeSheetInfo(sheet, sheet, semiAbsoluteMode);
  FSheets->Item(sheet).InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode,
                                          &info);
  const TXlsCellRange moved = sourceRange.Offset(destRow, destCol);
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    if (i == sheet) continue;
    TSheetInfo other = MakeSheetInfo(sheet, i, semiAbsoluteMode);
    FSheets->Item(i).ArrangeInsertRange(moved, rowCount, colCount, &other);
  }
  FGlobals->InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, info);
}

void TWorkbook::DeleteRange(int32_t sheet, const TXlsCellRange& range, TZozInsertMode insertMode, bool clearFormats) {
  CheckSheetIndex(sheet);
  TSheet& target = FSheets->Item(sheet);
  TSheetBlocks(*target.Cells).CheckDelete(range, insertMode);
  if (insertMode == TZozInsertMode::NoneDown || insertMode == TZozInsertMode::NoneRight) {
    if (clearFormats)
      target.ClearRange(range);
    else
      target.ClearDataButNoFormats(range);
    return;
  }
  const bool rows = insertMode == TZozInsertMode::ShiftRangeDown || insertMode == TZozInsertMode::ShiftRowDown;
  const int32_t rowFlag = rows ? 1 : 0;
  const int32_t colFlag = rows ? 0 : 1;

  TSheetInfo info = MakeSheetInfo(sheet, sheet, false);
  target.DeleteRange(range, rowFlag, colFlag, &info);
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    if (i == sheet) continue;
    TSheetInfo other = MakeSheetInfo(sheet, i, false);
    FSheets->Item(i).ArrangeInsertRange(range, -rowFlag, -colFlag, &other);
  }
  FGlobals->DeleteRange(range, rowFlag, colFlag, info);
}

void TWorkbook::MoveRange(int32_t sheet, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                          bool arrangeReferences) {
  if (range.Top > range.Bottom || range.Top < 0 || int64_t(newRow) + range.RowCount() - 1 > TZozConsts::Max_Rows() ||
      range.Left > range.Right || range.Left < 0 ||
      int64_t(newCol) + range.ColCount() - 1 > TZozConsts::Max_Columns() || newRow < 0 || newCol < 0)
    XlsMessages::ThrowException(TXlsErr::ErrBadMoveCall);
  CheckSheetIndex(sheet);
  TSheetBlocks(*FSheets->Item(sheet).Cells).CheckMove(range, newRow, newCol);

  TSheetInfo info = MakeSheetInfo(sheet, sheet, false);
  FSheets->Item(sheet).MoveRange(range, newRow, newCol, &info, arrangeReferences);
  if (arrangeReferences)
    for (int32_t i = 0; i < FSheets->Count(); ++i) {
      if (i == sheet) continue;
      TSheetInfo other = MakeSheetInfo(sheet, i, false);
      FSheets->Item(i).ArrangeMoveRange(range, newRow, newCol, &other);
    }
  FGlobals->MoveRange(range, newRow, newCol, info);
}

int32_t TWorkbook::SheetOfCells(const IRecordCells* cells) const {
  for (int32_t i = 0; i < FSheets->Count(); ++i)
    if (static_cast<const IRecordCells*>(FSheets->Item(i).Cells.get()) == cells) return i;
  return -1;
}

void TWorkbook::ClearBoundsToExternalSheets() {
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->Item(i).ClearBoundsToExternalSheets();
}

void TWorkbook::DeleteSheets(int32_t first, int32_t count) {
  if (first < 0 || first > FSheets->Count())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {first, 0, FSheets->Count()});
  // A count past the last sheet deletes up to it: entries and sheets stay in step.
  count = std::clamp(count, 0, FSheets->Count() - first);
  FGlobals->DeleteSheets(first, count);
  // Sheet indexes are about to change.
  ClearBoundsToExternalSheets();
  for (int32_t i = 0; i < count; ++i) FSheets->Delete(first);
}

void TWorkbook::InsertSheets(int32_t copyFrom, int32_t insertBefore, int32_t count, TWorkbook* sourceWorkbook,
                             std::unique_ptr<TSheet> readySheet, bool copyNames) {
  TWorkbook& source = sourceWorkbook && copyFrom >= 0 ? *sourceWorkbook : *this;
  if (copyFrom >= source.FSheets->Count())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {copyFrom, -1, source.FSheets->Count() - 1});
  if (insertBefore < 0 || insertBefore > FSheets->Count())
    XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {insertBefore, 0, FSheets->Count()});
  // A ready sheet goes in once.
  if (copyFrom < 0 && readySheet && count != 1) XlsMessages::ThrowException(TXlsErr::ErrInternal);

  TSheet* sourceSheet = copyFrom >= 0 ? &source.FSheets->Item(copyFrom) : nullptr;
  const uint16_t optionFlags = sourceSheet ? source.FGlobals->SheetOptionFlags(copyFrom) : 0;
  int32_t formulaSource = copyFrom;
  if (&source == this && copyFrom >= insertBefore) formulaSource = copyFrom + count;

  // The copies are made before the entries go in, so a failing copy changes nothing.
  std::vector<std::unique_ptr<TSheet>> sheets;
  for (int32_t j = 0; j < count; ++j) {
    if (!sourceSheet) {
      if (readySheet) {
        sheets.push_back(std::move(readySheet));
      } else {
        auto empty = std::make_unique<TWorkSheet>(FGlobals.get());
        empty->EnsureRequiredRecords();
        sheets.push_back(std::move(empty));
      }
      continue;
    }
    TSheetInfo info(insertBefore + j, formulaSource, insertBefore + j, source.FGlobals.get(), FGlobals.get(),
                    sourceSheet, nullptr, false);
    sheets.push_back(TSheet::Clone(sourceSheet, info));
  }
  // A ready-made chart sheet is listed as one (the high byte of the flags is
  // the kind of sheet), as a copy takes the kind of its source.
  const uint16_t flags = !sourceSheet && sheets.size() == 1 && sheets[0]->SheetType() == TSheetType::Chart
                             ? uint16_t(optionFlags | 0x0200)
                             : optionFlags;
  FGlobals->InsertSheets(insertBefore, flags, XlsMessages::GetString(TXlsErr::BaseSheetName), count);
  // The sheets after insertBefore move up.
  ClearBoundsToExternalSheets();
  // The names of later sheets always follow their sheets; a copy also takes
  // the source sheet's own names (all of them within one workbook, only its
  // filter range from another).
  // One pass for all the copies, so the source sheet's names are looked
  // for where every inserted sheet has moved them.
  TSheetInfo nameInfo(insertBefore, formulaSource, insertBefore, source.FGlobals.get(), FGlobals.get(), sourceSheet,
                      nullptr, false);
  const bool copy = copyNames && sourceSheet != nullptr;
  FGlobals->Names->InsertSheets(copy ? formulaSource : -1, insertBefore, count, nameInfo, &source == this,
                                copy ? source.FGlobals->Names.get() : nullptr);
  for (int32_t j = 0; j < count; ++j) FSheets->Insert(insertBefore + j, std::move(sheets[size_t(j)]));
  // Each copy's formulas that refer to the copied sheet now refer to it.
  if (!sourceSheet) return;
  for (int32_t j = 0; j < count; ++j) {
    TSheetInfo info(insertBefore + j, formulaSource, insertBefore + j, source.FGlobals.get(), FGlobals.get(),
                    sourceSheet, &FSheets->Item(insertBefore + j), false);
    FSheets->Item(insertBefore + j).ArrangeCopySheet(info);
  }
}

bool TWorkbook::FindSheet(const UString& name, int32_t& index) const {
  index = FGlobals->BoundSheets->SheetNames().Item(name);
  return index >= 0;
}

}  // namespace dedodiv
