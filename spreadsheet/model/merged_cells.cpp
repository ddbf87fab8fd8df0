// Merged cells of a sheet, indexed by the shared quad tree (quad_tree.h).

#include "spreadsheet/model/merged_cells.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

// ---- merged cells ----

TMergedCellList::TMergedCellList() = default;

void TMergedCellList::AddFromFile(std::unique_ptr<TMergedCell> cell) {
  FList.AddForced(std::move(cell));
  NeedsToRebuildIndex = true;
}

void TMergedCellList::AddFromXlsxFile(const TXlsCellRange& r) {
  if (!(0 <= r.Top && r.Top <= r.Bottom && r.Bottom <= TZozConsts::Max_Rows())) return;
  if (!(0 <= r.Left && r.Left <= r.Right && r.Right <= TZozConsts::Max_Columns())) return;
  if (r.Top == r.Bottom && r.Left == r.Right) return;
  AddFromFile(std::make_unique<TMergedCell>(r.Top, r.Left, r.Bottom, r.Right));
}

void TMergedCellList::RebuildIndex() {
  if (!NeedsToRebuildIndex) return;
  SpatialIndex.Clear();
  for (int32_t i = 0; i < FList.Count(); ++i) {
    At(i).PosInList = i;
    SpatialIndex.Add(&At(i));
  }
  NeedsToRebuildIndex = false;
}

std::vector<TMergedCell*> TMergedCellList::Found(const TXlsCellRange& range, bool containedOnly) {
  RebuildIndex();
  std::vector<TMergedCell*> found;
  SpatialIndex.Loop(range.Top, range.Left, range.Bottom, range.Right, containedOnly,
                    [&found](TMergedCell* m) { found.push_back(m); });
  return found;
}

void TMergedCellList::RemoveToRemove(std::vector<int32_t>& positions) {
  SpatialIndex.Clear();
  NeedsToRebuildIndex = true;
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (size_t k = positions.size(); k-- > 0;) FList.Delete(positions[k]);
}

void TMergedCellList::MergeCells(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool absorb) {
  RebuildIndex();
  std::vector<int32_t> toRemove;
  if (absorb) {
    for (bool changed = true; changed;) {
      changed = false;
      for (TMergedCell* m : Found(TXlsCellRange::Create(r1, c1, r2, c2), false)) {
        auto widen = [&changed](int32_t& v, int32_t w, bool lower) {
          if (lower ? w < v : w > v) v = w, changed = true;
        };
        widen(r1, m->R1, true);
        widen(c1, m->C1, true);
        widen(r2, m->R2, false);
        widen(c2, m->C2, false);
        toRemove.push_back(m->PosInList);
      }
    }
  }
  auto cell = std::make_unique<TMergedCell>(r1, c1, r2, c2);
  cell->PosInList = FList.Count();
  TMergedCell* added = cell.get();
  FList.AddForced(std::move(cell));
  if (!toRemove.empty()) RemoveToRemove(toRemove);
  else SpatialIndex.Add(added);
}

int32_t TMergedCellList::CutAt(int32_t lastRow, int32_t lastCol) {
  std::vector<int32_t> toRemove;
  int32_t cut = 0;
  for (int32_t i = 0; i < FList.Count(); ++i) {
    TMergedCell& m = At(i);
    if (m.R2 <= lastRow && m.C2 <= lastCol) continue;
    ++cut;
    m.R2 = std::min(m.R2, lastRow);
    m.C2 = std::min(m.C2, lastCol);
    if (m.R1 > m.R2 || m.C1 > m.C2 || (m.R1 == m.R2 && m.C1 == m.C2)) toRemove.push_back(i);
  }
  if (cut == 0) return 0;
  if (!toRemove.empty()) RemoveToRemove(toRemove);
  SpatialIndex.Clear();
  NeedsToRebuildIndex = true;
  return cut;
}

void TMergedCellList::UnmergeCells(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  for (int32_t i = FList.Count() - 1; i >= 0; --i) {
    const TMergedCell& m = At(i);
    if (m.R1 == r1 && m.C1 == c1 && m.R2 == r2 && m.C2 == c2) FList.Delete(i);
  }
  SpatialIndex.Clear();
  NeedsToRebuildIndex = true;
}

void TMergedCellList::UnmergeAllInRange(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly) {
  std::vector<int32_t> toRemove;
  for (TMergedCell* m : Found(TXlsCellRange::Create(r1, c1, r2, c2), containedOnly)) toRemove.push_back(m->PosInList);
  if (!toRemove.empty()) RemoveToRemove(toRemove);
}

TXlsCellRange TMergedCellList::CellMergedBounds(int32_t row, int32_t col) {
  TXlsCellRange result = TXlsCellRange::Create(row, col, row, col);
  for (TMergedCell* m : Found(result, false)) result = m->ToXlsCellRange(false);
  return result;
}

TXlsCellRange TMergedCellList::CellMergedList(int32_t index) const { return At(index).ToXlsCellRange(true); }

TXlsCellRange TMergedCellList::CellMergedNext(TCellMergedState& state) const {
  if (state.Position >= FList.Count()) return TXlsCellRange::Null();
  ++state.Position;
  return CellMergedList(state.Position - 1);
}

void TMergedCellList::Clear() {
  SpatialIndex.Clear();
  FList.Clear();
  NeedsToRebuildIndex = true;
}

void TMergedCellList::CopyFrom(const TMergedCellList& other, const TSheetInfo*) {
  FList.CopyFrom(&other.FList);
  NeedsToRebuildIndex = true;
}

void TMergedCellList::MergeRange(TMergedCellList& source, const TXlsCellRange& range, int32_t destRow,
                                 int32_t destCol) {
  // Gathered first: merging into this list may rebuild the index being searched.
  std::vector<TExcelRange> moved;
  for (TMergedCell* m : source.Found(range, false)) {
    TExcelRange r(std::max(m->R1, range.Top), std::max(m->C1, range.Left), std::min(m->R2, range.Bottom),
                  std::min(m->C2, range.Right));
    if (r.R2 <= r.R1 && r.C2 <= r.C1) continue;
    const int32_t dr = destRow - range.Top, dc = destCol - range.Left;
    moved.emplace_back(r.R1 + dr, r.C1 + dc, r.R2 + dr, r.C2 + dc);
  }
  for (const TExcelRange& r : moved) MergeCells(r.R1, r.C1, r.R2, r.C2, true);
}

void TMergedCellList::CalcUsedMerged(TXlsCellRange& used) const {
  for (int32_t i = 0; i < FList.Count(); ++i) {
    const TMergedCell& m = At(i);
    if (used.Left == -1 || m.C1 < used.Left) used.Left = m.C1;
    if (m.C2 + 1 > used.Right) used.Right = m.C2 + 1;
    if (m.R1 < used.Top) used.Top = m.R1;
    if (m.R2 > used.Bottom) used.Bottom = m.R2;
  }
}

std::vector<TXlsCellRange> TMergedCellList::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow,
                                                               int32_t destCol, int32_t rowCount, int32_t colCount,
                                                               TRangeCopyMode copyMode, TZozInsertMode insertMode,
                                                               const TSheetInfo& sheetInfo) {
  NeedsToRebuildIndex = true;
  if (insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight)
    FList.ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount, sheetInfo);
  if (copyMode == TRangeCopyMode::None) return {};
  const int32_t before = FList.Count();
  FList.CopyRangeExclusive(sourceRange, destRow, destCol, rowCount, colCount);
  // The copies are laid over what the destination held: a merged range
  // there that a copied one overlaps (one the insertion widened across the
  // copied block) is unmerged, as pasting over it unmerges it, so that no
  // cell lies in two merged ranges.
  std::vector<int32_t> overlapped;
  std::vector<TXlsCellRange> unmerged;
  for (int32_t i = 0; i < before; ++i)
    for (int32_t k = before; k < FList.Count(); ++k)
      if (At(i).Intersects(At(k))) {
        overlapped.push_back(i);
        unmerged.push_back(At(i).ToXlsCellRange(false));
        break;
      }
  if (!overlapped.empty()) RemoveToRemove(overlapped);
  return unmerged;
}

void TMergedCellList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  const TSheetInfo& sheetInfo) {
  NeedsToRebuildIndex = true;
  FList.ArrangeInsertRange(range, -rowCount, -colCount, sheetInfo);
}

void TMergedCellList::MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                                const TSheetInfo& sheetInfo) {
  NeedsToRebuildIndex = true;
  FList.ArrangeMoveRange(range, destRow, destCol, sheetInfo);
}

int32_t TMergedCellList::CountRangeRecords(const TXlsCellRange& range) {
  return int32_t(Found(range, true).size());
}

int32_t TMergedCellList::TotalSize(const TXlsCellRange& range) {
  const int32_t n = range.IsNull() ? FList.Count() : CountRangeRecords(range);
  return n == 0 ? 0 : FList.TotalSizeR(n, 0);
}

void TMergedCellList::SaveToStream(IDataStream& stream, TSaveData& saveData, const TXlsCellRange& range) {
  if (range.IsNull()) {
    const int32_t count = FList.Count();
    if (count == 0) return;
    FList.CheckBiff8(range);
    for (int32_t i = 0; i < FList.RepeatCountR(count); ++i) {
      stream.WriteHeader(RecordId, uint16_t(FList.RecordSizeR(i, count, 0)));
      FList.SaveToStreamR(stream, saveData, i);
    }
    return;
  }
  const std::vector<TMergedCell*> inside = Found(range, true);
  const int32_t n = int32_t(inside.size());
  for (const TMergedCell* m : inside) m->CheckBiff8(false);
  for (int32_t k = 0; k < n; ++k) {
    if (k % MaxRangesPerRecord == 0) {
      const int32_t record = k / MaxRangesPerRecord;
      stream.WriteHeader(RecordId, uint16_t(FList.RecordSizeR(record, n, 0)));
      stream.Write16(uint16_t(FList.RecordCountR(record, n)));
    }
    uint8_t b[TExcelRange::Length];
    inside[size_t(k)]->CopyData(false, b);
    stream.Write(b, sizeof b);
  }
}

}  // namespace dedodiv
