// Merged cells of a sheet and the quad tree that indexes them.

#include "spreadsheet/model/merged_cells.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/data_stream.h"

namespace dedodiv {

// ---- quad tree ----

template <class T>
std::unique_ptr<TQuadTreeNode<T>> TQuadTreeNode<T>::Leaf(T* item) {
  return Leaf(item, item->R1, item->C1, item->R2, item->C2);
}

template <class T>
std::unique_ptr<TQuadTreeNode<T>> TQuadTreeNode<T>::Leaf(T* item, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  auto n = std::make_unique<TQuadTreeNode>();
  n->Row1 = r1;
  n->Col1 = c1;
  n->Row2 = r2;
  n->Col2 = c2;
  n->TmpNodes = std::make_unique<std::array<T*, BucketSize>>();
  n->TmpNodes->fill(nullptr);
  (*n->TmpNodes)[0] = item;
  n->TmpCount = 1;
  return n;
}

template <class T>
void TQuadTreeNode<T>::MakePowerOf2() {
  int64_t side = 1;
  while (side < int64_t(std::max(Col2 - Col1, Row2 - Row1)) + 1) side *= 2;
  for (;; side *= 2) {
    const int64_t newRow2 = side * (Row1 / side) + side - 1, newCol2 = side * (Col1 / side) + side - 1;
    if (newRow2 >= Row2 && newCol2 >= Col2) {
      Row1 = int32_t(newRow2 - side + 1);
      Col1 = int32_t(newCol2 - side + 1);
      Row2 = int32_t(newRow2);
      Col2 = int32_t(newCol2);
      return;
    }
  }
}

template <class T>
std::unique_ptr<TQuadTreeNode<T>> TQuadTreeNode<T>::Add(std::unique_ptr<TQuadTreeNode> node, T* item) {
  if (node->TmpNodes) {
    (*node->TmpNodes)[size_t(node->TmpCount++)] = item;
    node->Row1 = std::min(node->Row1, item->R1);
    node->Col1 = std::min(node->Col1, item->C1);
    node->Row2 = std::max(node->Row2, item->R2);
    node->Col2 = std::max(node->Col2, item->C2);
    if (node->TmpCount == BucketSize) {
      node->MakePowerOf2();
      auto bucket = std::move(node->TmpNodes);
      node->TmpCount = 0;
      for (T* t : *bucket) node->SendToQuadrant(t);
    }
    return node;
  }
  if (!node->Holds(*item)) return Covering(item, std::move(node));
  node->SendToQuadrant(item);
  return node;
}

template <class T>
void TQuadTreeNode<T>::SendToQuadrant(T* item) {
  if (!(Row1 < Row2 && Col1 < Col2)) {
    Nodes.push_back(item);
    return;
  }
  const int32_t midRow = MidRow(), midCol = MidCol();
  std::unique_ptr<TQuadTreeNode>* child = nullptr;
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (item->C2 <= midCol) {
    c1 = Col1;
    c2 = midCol;
    if (item->R2 <= midRow) child = &NW, r1 = Row1, r2 = midRow;
    else if (item->R1 > midRow) child = &SW, r1 = midRow + 1, r2 = Row2;
  } else if (item->C1 > midCol) {
    c1 = midCol + 1;
    c2 = Col2;
    if (item->R2 <= midRow) child = &NE, r1 = Row1, r2 = midRow;
    else if (item->R1 > midRow) child = &SE, r1 = midRow + 1, r2 = Row2;
  }
  if (child == nullptr) Nodes.push_back(item);
  else if (!*child) *child = Leaf(item, r1, c1, r2, c2);
  else if ((*child)->Holds(*item)) *child = Add(std::move(*child), item);
  else *child = Covering(item, std::move(*child));
}

template <class T>
std::unique_ptr<TQuadTreeNode<T>> TQuadTreeNode<T>::Covering(T* item, std::unique_ptr<TQuadTreeNode> old) {
  auto n = std::make_unique<TQuadTreeNode>();
  n->Row1 = std::min(item->R1, old->Row1);
  n->Col1 = std::min(item->C1, old->Col1);
  n->Row2 = std::max(item->R2, old->Row2);
  n->Col2 = std::max(item->C2, old->Col2);
  n->MakePowerOf2();
  n->Nodes.push_back(item);
  const int32_t midRow = n->MidRow(), midCol = n->MidCol();
  if ((old->Col1 <= midCol && midCol < old->Col2) || (old->Row1 <= midRow && midRow < old->Row2))
    XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const bool right = old->Col2 > midCol, below = old->Row2 > midRow;
  (right ? (below ? n->SE : n->NE) : (below ? n->SW : n->NW)) = std::move(old);
  return n;
}

template <class T>
void TQuadTreeNode<T>::Loop(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly,
                            const std::function<void(T*)>& callback) const {
  if (Row2 < r1 || r2 < Row1 || Col2 < c1 || c2 < Col1) return;
  for (T* t : Nodes)
    if (t->IntersectsOrContainedIn(r1, c1, r2, c2, containedOnly)) callback(t);
  if (TmpNodes)
    for (int32_t i = 0; i < TmpCount; ++i)
      if ((*TmpNodes)[size_t(i)]->IntersectsOrContainedIn(r1, c1, r2, c2, containedOnly)) callback((*TmpNodes)[size_t(i)]);
  for (const auto* child : {NW.get(), NE.get(), SW.get(), SE.get()})
    if (child) child->Loop(r1, c1, r2, c2, containedOnly, callback);
}

template class TQuadTreeNode<TMergedCell>;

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

void TMergedCellList::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                         int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                         TZozInsertMode insertMode, const TSheetInfo& sheetInfo) {
  NeedsToRebuildIndex = true;
  if (insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight)
    FList.ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount, sheetInfo);
  if (copyMode != TRangeCopyMode::None) FList.CopyRangeExclusive(sourceRange, destRow, destCol, rowCount, colCount);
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
