// The cell store written as the cells of a sheet section: DIMENSIONS, then
// the rows in blocks of 32, each block's ROW records before its cells.
//
// The used range is taken over every row that holds data, cells or a ROW
// record, so the cells of a loaded row that has no ROW record are written
// too. Sizes walk the rows exactly as the writer does.

#include <algorithm>

#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

namespace {

constexpr int32_t RowsPerBlock = 32;
constexpr int32_t RowsPerGroup = 16;

uint32_t Clamp(int64_t value, int64_t max) { return uint32_t(std::clamp<int64_t>(value, 0, max)); }

}  // namespace

void TCellList::WriteDimensions(IDataStream& dataStream, const TXlsCellRange& range) {
  dataStream.WriteHeader(0x0200, DimensionsSize - 4);
  dataStream.Write32(Clamp(range.Top, 0xFFFF));
  dataStream.Write32(Clamp(int64_t(range.Bottom) + 1, 0x10000));
  dataStream.Write16(uint16_t(Clamp(range.Left, 255)));
  dataStream.Write16(uint16_t(Clamp(int64_t(range.Right) + 1, 256)));
  dataStream.Write16(0);
}

void TCellList::CalcUsedRange(const TSheet* sheet, TXlsCellRange& range) {
  range = TXlsCellRange::Create(Count(), -1, Count() - 1, 0);
  for (int32_t row = 0; row < Count(); ++row)
    if (const TCellAndRowRecordList* r = CellsAt(row); r && r->HasData()) {
      range.Top = row;
      break;
    }

  int32_t group = -1;
  TCellAndRowRecordList* head = nullptr;
  bool headHasCols = false;
  for (int32_t row = range.Top; row <= range.Bottom; ++row) {
    TCellAndRowRecordList* r = CellsAt(row);
    if (!r || !r->HasData()) continue;
    if (row / RowsPerGroup != group) {
      group = row / RowsPerGroup;
      head = r;
      head->MinMaxCol = 0;
      headHasCols = false;
    }
    if (r->Count() == 0) continue;
    const int32_t first = r->Item(0).Get_Col();
    const int32_t lastPlus1 = r->Item(r->Count() - 1).Get_Col() + 1;
    if (range.Left < 0 || first < range.Left) range.Left = first;
    range.Right = std::max(range.Right, lastPlus1);
    head->Set_rMinCol(headHasCols ? std::min(head->Get_rMinCol(), first) : first);
    head->Set_rMaxCol(std::max(head->Get_rMaxCol(), lastPlus1));
    headHasCols = true;
  }

  if (sheet && sheet->Notes) {
    const TNoteList& notes = *sheet->Notes;
    for (int32_t row = 0; row < notes.Count(); ++row) {
      const TBaseRowColRecordList* n = notes.RowAt(row);
      if (!n || n->Count() == 0) continue;
      range.Top = std::min(range.Top, row);
      if (range.Left < 0 || n->Item(0).Get_Col() < range.Left) range.Left = n->Item(0).Get_Col();
      range.Right = std::max(range.Right, n->Item(n->Count() - 1).Get_Col() + 1);
    }
    range.Bottom = std::max(range.Bottom, notes.Count() - 1);
  }
  if (sheet && sheet->MergedCells) sheet->MergedCells->CalcUsedMerged(range);

  // A formatted column moves the left edge only once something set it.
  const int32_t minCol = MinFormattedCol();
  const int32_t maxCol = MaxFormattedCol();
  if (minCol >= 0 && range.Left >= 0 && range.Left > minCol) range.Left = minCol;
  if (maxCol >= 0) range.Right = std::max(range.Right, maxCol + 1);

  if (range.Left < 0) range.Left = 0;
  if (range.Right >= 1) --range.Right;
}

TXlsCellRange TCellList::UsedRange(const TSheet* sheet) {
  TXlsCellRange range;
  CalcUsedRange(sheet, range);
  return range;
}

const TCellAndRowRecordList* TCellList::GroupHead(int32_t row) const {
  for (int32_t r = row - row % RowsPerGroup; r <= row; ++r)
    if (const TCellAndRowRecordList* rowObject = CellsAt(r); rowObject && rowObject->HasData()) return rowObject;
  return CellsAt(row);
}

void TCellList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  TXlsCellRange used;
  CalcUsedRange(TSheet::Of(saveData.SavingSheet), used);
  SaveRangeToStream(dataStream, saveData, range.IsNull() ? used : range);
}

void TCellList::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  WriteDimensions(dataStream, range);
  const int32_t last = std::min(range.Bottom, Count() - 1);
  for (int64_t start = range.Top; start <= last; start += RowsPerBlock) {
    const int32_t first = int32_t(std::max<int64_t>(start, 0));
    const int32_t end = int32_t(std::min<int64_t>(start + RowsPerBlock - 1, last));
    for (int32_t row = first; row <= end; ++row) {
      const TCellAndRowRecordList* r = CellsAt(row);
      if (!r || !r->RowRecord) continue;
      const TCellAndRowRecordList* head = GroupHead(row);
      r->RowRecord->SaveRangeToStream(dataStream, saveData, range.Left, range.Right, row, head->Get_rMinCol(),
                                      head->Get_rMaxCol());
    }
    for (int32_t row = first; row <= end; ++row)
      if (TCellAndRowRecordList* r = CellsAt(row)) r->SaveRangeToStream(dataStream, saveData, row, range);
  }
}

int64_t TCellList::TotalSizeAll() const { return DimensionsSize + TBaseRowColList::TotalSizeAll(); }

int64_t TCellList::TotalRangeSize(const TXlsCellRange& range) const {
  return DimensionsSize + TBaseRowColList::TotalRangeSize(range);
}

void TCellList::SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) const {
  for (int32_t start = 0; start < Count(); start += RowsPerBlock) {
    const int32_t end = std::min(start + RowsPerBlock, Count());
    for (int32_t row = start; row < end; ++row)
      if (const TCellAndRowRecordList* r = CellsAt(row); r && r->RowRecord) r->RowRecord->SaveToPxl(pxlStream, row, saveData);
    for (int32_t row = start; row < end; ++row)
      if (const TCellAndRowRecordList* r = CellsAt(row)) r->SaveToPxl(pxlStream, row, saveData);
  }
}

}  // namespace dedodiv
