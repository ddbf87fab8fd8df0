// The row-ordered record list: slots of row objects and the block
// operations over them.

#include "spreadsheet/model/row_col_list.h"

#include <algorithm>

#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_copy_arrange.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

bool IsFullWidth(int32_t left, int32_t right) { return left <= 0 && right >= TZozConsts::Max_Columns(); }

bool CopiesInMode(const TCell& cell, TRangeCopyMode copyMode) {
  if (copyMode == TRangeCopyMode::OnlyFormulas || copyMode == TRangeCopyMode::OnlyFormulasAndNoObjects)
    return cell.Get_AllowCopyOnOnlyFormula();
  return true;
}

// The copy of a cell for a block copy: a blank with the cell's XF when only
// formats are copied, else a deep clone.
TCell CopyOfCell(const TCell& cell, int32_t col, TRangeCopyMode copyMode, TSheetInfo* sheetInfo) {
  if (copyMode == TRangeCopyMode::Formats && cell.Get_IsCell()) return TCell::CreateBlank(col, cell.Get_XF());
  return cell.Clone(sheetInfo, col);
}

// Runs the steps that re-base a cell's fresh copy and store it in a row.
// The copy owns its record until a row takes it: a formula whose references
// cannot be moved raises while it is re-based, and the record goes with it.
template <typename Steps>
void PlaceCopy(const TCell& copy, Steps&& steps) {
  try {
    steps();
  } catch (...) {
    copy.FreeRec();
    throw;
  }
}

}  // namespace

TBaseRowColList::TBaseRowColList() { FList.reserve(4); }

TBaseRowColList::~TBaseRowColList() = default;

void TBaseRowColList::Clear() {
  for (int32_t i = Count() - 1; i >= 0; --i) RemoveAt(i);
}

TBaseRowColRecordList& TBaseRowColList::Item(int32_t row) {
  if (row < 0 || row >= Count()) ThrowIndexOutOfBounds();
  auto& slot = FList[size_t(row)];
  if (!slot) slot = CreateRecord(0);
  return *slot;
}

void TBaseRowColList::Add(std::unique_ptr<TBaseRowColRecordList> rowObject) { FList.push_back(std::move(rowObject)); }

void TBaseRowColList::AddRow(std::unique_ptr<TBaseRowColRecordList> rowObject, int32_t row) {
  if (row > Count()) FList.resize(size_t(row));
  Add(std::move(rowObject));
}

void TBaseRowColList::Insert(int32_t index, std::unique_ptr<TBaseRowColRecordList> rowObject) {
  if (index < 0 || index > Count()) ThrowIndexOutOfBounds();
  FList.insert(FList.begin() + index, std::move(rowObject));
  if (Count() > TZozConsts::Max_Rows() + 1)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {Count(), TZozConsts::Max_Rows() + 1});
}

void TBaseRowColList::RemoveAt(int32_t index) {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  if (auto& slot = FList[size_t(index)]) slot->Clear();
  FList.erase(FList.begin() + index);
}

std::unique_ptr<TBaseRowColRecordList> TBaseRowColList::NilRecord(int32_t index) {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return std::move(FList[size_t(index)]);
}

int32_t TBaseRowColList::LastRowCapacity(int32_t row) const {
  if (row < 1) return 0;
  return CopiedRow(row - 1);
}

int32_t TBaseRowColList::CopiedRow(int32_t row) const {
  const TBaseRowColRecordList* r = RowAt(row);
  return r ? r->Count() : 0;
}

void TBaseRowColList::CopyFrom(const TBaseRowColList& source, TSheetInfo* sheetInfo) {
  if (&source == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FList.reserve(FList.size() + source.FList.size());
  for (const auto& sourceRow : source.FList) {
    if (!sourceRow) {
      FList.emplace_back();
      continue;
    }
    auto copy = CreateRecord(sourceRow->Count());
    copy->CopyFrom(sourceRow.get(), sheetInfo);
    FList.push_back(std::move(copy));
  }
}

void TBaseRowColList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  for (int32_t row = 0; row < Count(); ++row) {
    TBaseRowColRecordList* r = FList[size_t(row)].get();
    if (!r) continue;
    if (range.IsNull())
      r->SaveToStream(dataStream, saveData, row);
    else if (range.HasRow(row))
      r->SaveRangeToStream(dataStream, saveData, row, range);
  }
}

int64_t TBaseRowColList::TotalSizeAll() const {
  int64_t total = 0;
  for (const auto& r : FList)
    if (r) total += r->Get_TotalSize();
  return total;
}

int64_t TBaseRowColList::TotalRangeSize(const TXlsCellRange& range) const {
  int64_t total = 0;
  const int32_t last = std::min(range.Bottom, Count() - 1);
  for (int32_t row = std::max(range.Top, 0); row <= last; ++row)
    if (const TBaseRowColRecordList* r = FList[size_t(row)].get()) total += r->TotalRangeSize(row, range);
  return total;
}

int64_t TBaseRowColList::TotalSizeNoHeaders() const {
  int64_t total = 0;
  for (const auto& r : FList)
    if (r) total += r->Get_TotalSizeNoHeaders();
  return total;
}

void TBaseRowColList::ClearRange(const TXlsCellRange& range) {
  for (int32_t row = std::min(range.Bottom, Count() - 1); row >= std::max(range.Top, 0); --row) {
    TBaseRowColRecordList* r = FList[size_t(row)].get();
    if (!r) continue;
    for (int32_t i = r->Count() - 1; i >= 0; --i) {
      const int32_t col = r->Item(i).Get_Col();
      if (col >= range.Left && col <= range.Right) r->RemoveAt(i);
    }
  }
}

void TBaseRowColList::ClearDataButNoFormats(const TXlsCellRange& range) {
  for (int32_t row = std::min(range.Bottom, Count() - 1); row >= std::max(range.Top, 0); --row) {
    TBaseRowColRecordList* r = FList[size_t(row)].get();
    if (!r) continue;
    for (int32_t i = r->Count() - 1; i >= 0; --i) {
      const TCell& cell = r->Item(i);
      const int32_t col = cell.Get_Col();
      if (col < range.Left || col > range.Right || cell.Get_IsBlank()) continue;
      r->Replace(i, TCell::CreateBlank(col, cell.Get_XF()));
    }
  }
}

void TBaseRowColList::ArrangeCopyCell(const TCell& cell, const TXlsCellRange& sourceRange, int32_t row,
                                      int32_t rowOffset, int32_t colOffset, TSheetInfo* sheetInfo) {
  if (auto* arrange = dynamic_cast<IArrangeCopyRange*>(cell.Get_AsRecord()))
    arrange->ArrangeCopyRange(sourceRange, row, rowOffset, colOffset, sheetInfo);
}

void TBaseRowColList::ArrangeCopyRow(TBaseRowColRecordList& rowObject, const TXlsCellRange& sourceRange,
                                     int32_t row, int32_t rowOffset, int32_t colOffset, TSheetInfo* sheetInfo) {
  for (int32_t i = 0; i < rowObject.Count(); ++i)
    ArrangeCopyCell(rowObject.Item(i), sourceRange, row, rowOffset, colOffset, sheetInfo);
}

void TBaseRowColList::PutCell(TBaseRowColRecordList& rowObject, const TCell& cell) { rowObject.Add(cell); }

void TBaseRowColList::PutCellIfFree(TBaseRowColRecordList& rowObject, const TCell& cell) {
  int32_t index;
  if (rowObject.Find(cell.Get_Col(), index))
    cell.FreeRec();
  else
    rowObject.Insert(index, cell);
}

void TBaseRowColList::InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode,
                                         int32_t destRow, int32_t destCol, int32_t rowCount, int32_t colCount,
                                         TRangeCopyMode copyMode, TSheetInfo* sheetInfo) {
  const TXlsCellRange inserted = sourceRange.OffsetForIns(destRow, destCol, insertMode);
  ArrangeInsertRange(inserted, rowCount, colCount, sheetInfo);
  const int32_t colOffset = destCol - sourceRange.Left;
  const int32_t blockRows = sourceRange.RowCount();

  if (rowCount > 0) {
    const bool fullWidth = IsFullWidth(sourceRange.Left, sourceRange.Right);
    const bool sourceMoves = sourceRange.Top >= destRow;
    int64_t counter = destRow;
    int64_t shift = 0;
    for (int32_t k = 0; k < rowCount; ++k) {
      for (int32_t r = sourceRange.Top; r <= sourceRange.Bottom; ++r) {
        const int64_t at = r + shift;
        if (at >= Count() && counter >= Count()) {
          counter += blockRows;
          if (sourceMoves) shift += blockRows;
          break;
        }
        const TBaseRowColRecordList* source = RowAt(int32_t(at));
        auto copy = CreateRecord(source ? source->Count() : 0);
        if (source && copyMode != TRangeCopyMode::None) {
          copy->UpdateCopy(source, sheetInfo, fullWidth);
          for (int32_t i = 0; i < source->Count(); ++i) {
            const TCell& cell = source->Item(i);
            const int32_t col = cell.Get_Col();
            if (col < sourceRange.Left || col > sourceRange.Right || !CopiesInMode(cell, copyMode)) continue;
            // The insertion moved the source cell down when it lay in the
            // columns it shifted.
            const bool moved = sourceMoves && col >= inserted.Left && col <= inserted.Right;
            const int64_t standsAt = r + (moved ? int64_t(rowCount) * blockRows : 0);
            // The copied block as it stands now, where the offsets count from.
            TXlsCellRange standing = sourceRange;
            standing.Top += int32_t(standsAt - r);
            standing.Bottom += int32_t(standsAt - r);
            const TCell c = CopyOfCell(cell, col + colOffset, copyMode, sheetInfo);
            PlaceCopy(c, [&] {
              ArrangeCopyCell(c, standing, int32_t(at), int32_t(counter - standsAt), colOffset, sheetInfo);
              copy->Add(c);
            });
          }
        }
        if (copy->HasData() || counter < Count()) {
          if (counter > Count()) FList.resize(size_t(counter));
          Insert(int32_t(counter), std::move(copy));
        }
        ++counter;
        if (sourceMoves) ++shift;
      }
    }
    if (!fullWidth)
      FixInsertedRowOffsets(destRow, destCol, destCol + sourceRange.ColCount() - 1, rowCount * blockRows);
  }

  if (colCount > 0) {
    int32_t dest = destCol;
    // The insertion moved the source cells it reached: those in the rows it
    // shifted (every row when whole columns went in), at or right of the
    // insertion point.
    const int32_t inserting = colCount * sourceRange.ColCount();
    for (int32_t k = 0; k < colCount; ++k) {
      for (int32_t c = sourceRange.Left; c <= sourceRange.Right; ++c, ++dest) {
        if (copyMode == TRangeCopyMode::None) continue;
        const int32_t lastRow = std::min(Count(), sourceRange.Bottom + 1) - 1;
        for (int32_t r = sourceRange.Top; r <= lastRow; ++r) {
          const TBaseRowColRecordList* source = RowAt(r);
          const int32_t shift = r >= inserted.Top && r <= inserted.Bottom && c >= inserted.Left ? inserting : 0;
          int32_t index;
          if (!source || !source->Find(c + shift, index)) continue;
          const TCell& cell = source->Item(index);
          if (!CopiesInMode(cell, copyMode)) continue;
          TXlsCellRange standing = sourceRange;
          standing.Left += shift;
          standing.Right += shift;
          const int32_t target = r + destRow - sourceRange.Top;
          const TCell copy = CopyOfCell(cell, dest, copyMode, sheetInfo);
          PlaceCopy(copy, [&] {
            ArrangeCopyCell(copy, standing, r, destRow - sourceRange.Top, dest - (c + shift), sheetInfo);
            if (target >= Count()) FList.resize(size_t(target) + 1);
            PutCell(Item(target), copy);
          });
        }
      }
    }
  }
}

void TBaseRowColList::FixInsertedRowOffsets(int32_t destRow, int32_t firstCol, int32_t lastCol,
                                            int32_t insertedRows) {
  if (IsFullWidth(firstCol, lastCol) || insertedRows <= 0) return;
  for (int32_t i = destRow + insertedRows; i < Count(); ++i) {
    TBaseRowColRecordList* from = FList[size_t(i)].get();
    if (!from) continue;
    TBaseRowColRecordList& to = Item(i - insertedRows);
    to.UpdateRow(from);
    for (int32_t j = from->Count() - 1; j >= 0; --j) {
      const TCell cell = from->Item(j);
      if (cell.Get_Col() >= firstCol && cell.Get_Col() <= lastCol) continue;
      from->DeleteAndNotDestroy(j);
      PutCellIfFree(to, cell);
    }
  }
  RemoveTrailingEmptyRows();
}

void TBaseRowColList::FixDeletedRowOffsets(int32_t top, int32_t left, int32_t right, int32_t deletedRows) {
  if (deletedRows <= 0) return;
  for (int32_t i = top + deletedRows; i < Count(); ++i) {
    TBaseRowColRecordList* from = FList[size_t(i)].get();
    if (!from) continue;
    for (int32_t j = from->Count() - 1; j >= 0; --j) {
      const TCell cell = from->Item(j);
      if (cell.Get_Col() < left || cell.Get_Col() > right) continue;
      from->DeleteAndNotDestroy(j);
      PutCellIfFree(Item(i - deletedRows), cell);
    }
  }
}

void TBaseRowColList::RemoveTrailingEmptyRows() {
  while (!FList.empty() && (!FList.back() || !FList.back()->HasData())) RemoveAt(Count() - 1);
}

void TBaseRowColList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  TSheetInfo* sheetInfo) {
  const bool fullWidth = IsFullWidth(range.Left, range.Right);
  if (rowCount > 0) {
    const int64_t end = std::min<int64_t>(range.Top + int64_t(rowCount) * range.RowCount(), Count());
    if (fullWidth) {
      if (end > range.Top) BreakPages(range.Top, int32_t(end - range.Top));
      for (int64_t i = end - 1; i >= range.Top; --i) RemoveAt(int32_t(i));
    } else {
      ClearRange(TXlsCellRange::Create(range.Top, range.Left, int32_t(end - 1), range.Right));
    }
  }
  if (colCount > 0) ClearRange(range);
  ArrangeInsertRange(range, -rowCount, -colCount, sheetInfo);
  if (rowCount > 0 && !fullWidth) FixDeletedRowOffsets(range.Top, range.Left, range.Right, rowCount * range.RowCount());
}

void TBaseRowColList::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo,
                                bool arrangeReferences) {
  // Every moved cell moves by the same distance; formulas are re-based by it.
  const int32_t rowOffset = newRow - range.Top;
  const int32_t colOffset = newCol - range.Left;
  const TXlsCellRange dest = range.Offset(newRow, newCol);
  const bool down = range.Top < newRow;
  const int32_t first = down ? range.Bottom : range.Top;
  const int32_t step = down ? -1 : 1;
  const bool partial = range.Left > 0 || range.Right < TZozConsts::Max_Columns() || newCol != 0;

  for (int32_t s = first; down ? s >= range.Top : s <= range.Bottom; s += step) {
    const int32_t d = s + rowOffset;
    TBaseRowColRecordList* source = RowAt(s);
    if (partial) {
      if (d >= Count()) {
        if (!source) continue;
        AddRow(CreateRecord(0), d);
      }
      TBaseRowColRecordList& target = Item(d);
      const bool targetInSource = range.HasRow(d);
      for (int32_t i = target.Count() - 1; i >= 0; --i) {
        const int32_t col = target.Item(i).Get_Col();
        if (col < dest.Left || col > dest.Right) continue;
        if (targetInSource && col >= range.Left && col <= range.Right) continue;
        target.RemoveAt(i);
      }
      if (!source) continue;
      // Detach the whole band first, so that a move within one row never
      // meets a cell of the band that has not moved yet.
      std::vector<TCell> moving;
      for (int32_t i = source->Count() - 1; i >= 0; --i) {
        const TCell cell = source->Item(i);
        if (cell.Get_Col() < range.Left || cell.Get_Col() > range.Right) continue;
        source->DeleteAndNotDestroy(i);
        moving.push_back(cell.IncCol(colOffset));
      }
      for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        PutCell(target, *it);
        if (!arrangeReferences) ArrangeCopyCell(*it, range, d, rowOffset, colOffset, sheetInfo);
      }
    } else {
      std::unique_ptr<TBaseRowColRecordList> moved = s < Count() ? std::move(FList[size_t(s)]) : nullptr;
      if (d >= Count()) {
        if (moved) AddRow(std::move(moved), d);
      } else {
        if (auto& old = FList[size_t(d)]) old->Clear();
        FList[size_t(d)] = std::move(moved);
      }
      if (!arrangeReferences)
        if (TBaseRowColRecordList* r = RowAt(d)) ArrangeCopyRow(*r, range, d, rowOffset, colOffset, sheetInfo);
    }
  }
  if (arrangeReferences) ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TBaseRowColList::ArrangeInsertRange(const TXlsCellRange& range, int32_t /*rowCount*/, int32_t colCount,
                                         TSheetInfo* sheetInfo) {
  if (!sheetInfo || sheetInfo->InsSheet < 0 || sheetInfo->InsSheet != sheetInfo->SourceFormulaSheet || colCount == 0)
    return;
  const int32_t last = std::min(Count() - 1, range.Bottom);
  // Every row is checked before any moves, so a refused shift changes nothing.
  for (int32_t row = std::max(range.Top, 0); row <= last; ++row)
    if (const TBaseRowColRecordList* r = RowAt(row)) r->CheckInsertRangeCols(row, range, colCount, sheetInfo);
  for (int32_t row = std::max(range.Top, 0); row <= last; ++row)
    if (TBaseRowColRecordList* r = RowAt(row)) r->ArrangeInsertRangeCols(row, range, colCount, sheetInfo);
}

}  // namespace dedodiv
