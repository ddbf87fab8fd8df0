#include "spreadsheet/core/column_runs.h"

#include <algorithm>
#include <limits>

#include "spreadsheet/core/lists.h"

namespace dedodiv {

namespace {

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

TRleItem* TRleList::AtPos(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return FColumns[static_cast<size_t>(index)].get();
}

TRleItem* TRleList::AtCol(int32_t col) const {
  int32_t index = 0;
  return GetItem(col, index);
}

void TRleList::Insert(int32_t index, std::unique_ptr<TRleItem> item) {
  FColumns.insert(FColumns.begin() + index, std::move(item));
}

void TRleList::Delete(int32_t index, int32_t count) {
  if (count <= 0) return;
  FColumns.erase(FColumns.begin() + index, FColumns.begin() + index + count);
}

int32_t TRleList::ColBinarySearch(int32_t col) const {
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t first = FColumns[static_cast<size_t>(mid)]->FirstCol;
    if (first < col) {
      lo = mid + 1;
    } else if (first == col) {
      return mid;
    } else {
      hi = mid - 1;
    }
  }
  return ~lo;
}

TRleItem* TRleList::GetItem(int32_t col, int32_t& index) const {
  if (col < 0 || col > MaxColumns) {
    index = 0;
    return nullptr;
  }
  const int32_t c = ColBinarySearch(col);
  if (c >= 0) {
    index = c;
    return FColumns[static_cast<size_t>(c)].get();
  }
  index = ~c - 1;
  if (index >= 0 && FColumns[static_cast<size_t>(index)]->LastCol >= col)
    return FColumns[static_cast<size_t>(index)].get();
  return nullptr;
}

void TRleList::SplitColumn(TRleItem* run, int32_t& index, int32_t first, int32_t last) {
  if (run->FirstCol < first) {
    if (run->LastCol > last) {
      std::unique_ptr<TRleItem> right = run->Clone();
      right->FirstCol = last + 1;
      Insert(index + 1, std::move(right));
    }
    run->LastCol = first - 1;
  } else {
    if (run->LastCol > last) {
      run->FirstCol = last + 1;
    } else {
      Delete(index);
    }
    --index;
  }
}

void TRleList::Add(std::unique_ptr<TRleItem> item) {
  if (!item) return;
  if (item->FirstCol < 0) item->FirstCol = 0;
  if (item->LastCol > MaxColumns) item->LastCol = MaxColumns;
  // A run that covers no column of the sheet has nothing to store.
  if (item->FirstCol > item->LastCol) return;

  int32_t index = 0;
  TRleItem* existing = GetItem(item->FirstCol, index);

  // A left neighbour that ends right before the new run and is equal to it
  // absorbs it.
  if (index >= 0 && FColumns[static_cast<size_t>(index)]->LastCol == item->FirstCol - 1 &&
      FColumns[static_cast<size_t>(index)]->IsEqual(*item)) {
    existing = FColumns[static_cast<size_t>(index)].get();
  }
  if (index > 0 && FColumns[static_cast<size_t>(index - 1)]->LastCol == item->FirstCol - 1 &&
      FColumns[static_cast<size_t>(index - 1)]->IsEqual(*item)) {
    --index;
    existing = FColumns[static_cast<size_t>(index)].get();
  }

  TRleItem* current;
  if (existing != nullptr && item->IsEqual(*existing)) {
    existing->LastCol = std::max(existing->LastCol, item->LastCol);
    current = existing;
    item.reset();
  } else {
    if (existing != nullptr) SplitColumn(existing, index, item->FirstCol, item->LastCol);
    current = item.get();
    Insert(index + 1, std::move(item));
    ++index;
  }

  // Runs covered by the new one go; a run that overlaps or touches its end is
  // merged when equal, else cut.
  int32_t covered = 0;
  while (index + 1 + covered < Count() &&
         FColumns[static_cast<size_t>(index + 1 + covered)]->LastCol <= current->LastCol) {
    ++covered;
  }
  Delete(index + 1, covered);
  if (index + 1 < Count()) {
    TRleItem* next = FColumns[static_cast<size_t>(index + 1)].get();
    if (next->FirstCol <= current->LastCol + 1) {
      if (next->IsEqual(*current)) {
        current->LastCol = next->LastCol;
        Delete(index + 1);
      } else {
        next->FirstCol = current->LastCol + 1;
      }
    }
  }
}

void TRleList::SetProp(int32_t firstCol, int32_t lastCol, const TRleSetter& setter,
                       const TRleCreator& creator) {
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxColumns);
  int32_t col = firstCol;
  while (col <= lastCol) {
    int32_t index = 0;
    TRleItem* existing = GetItem(col, index);
    int32_t segmentEnd;
    if (existing != nullptr) {
      segmentEnd = std::min(existing->LastCol, lastCol);
      std::unique_ptr<TRleItem> changed = existing->Clone();
      changed->FirstCol = col;
      changed->LastCol = segmentEnd;
      setter(*changed);
      Add(std::move(changed));
    } else {
      segmentEnd = lastCol;
      if (index + 1 < Count()) segmentEnd = std::min(segmentEnd, FColumns[static_cast<size_t>(index + 1)]->FirstCol - 1);
      std::unique_ptr<TRleItem> created = creator ? creator(col, segmentEnd) : nullptr;
      if (created) {
        setter(*created);
        Add(std::move(created));
      }
    }
    col = segmentEnd + 1;
  }
}

void TRleList::SetNull(int32_t firstCol, int32_t lastCol) {
  firstCol = std::max(firstCol, 0);
  if (firstCol > lastCol || firstCol > MaxColumns) return;
  int32_t index = 0;
  TRleItem* existing = GetItem(firstCol, index);
  if (existing != nullptr) SplitColumn(existing, index, firstCol, lastCol);
  int32_t covered = 0;
  while (index + 1 + covered < Count() &&
         FColumns[static_cast<size_t>(index + 1 + covered)]->LastCol <= lastCol) {
    ++covered;
  }
  Delete(index + 1, covered);
  if (index + 1 < Count() && FColumns[static_cast<size_t>(index + 1)]->FirstCol <= lastCol)
    FColumns[static_cast<size_t>(index + 1)]->FirstCol = lastCol + 1;
}

void TRleList::DeleteRange(int32_t firstCol, int32_t count) {
  if (firstCol < 0) {
    count = ClampToInt32(int64_t{count} + firstCol);
    firstCol = 0;
  }
  if (count <= 0 || firstCol > MaxColumns) return;
  const int32_t lastCol = ClampToInt32(int64_t{firstCol} + count - 1);

  int32_t index = 0;
  TRleItem* existing = GetItem(firstCol, index);
  if (existing != nullptr) SplitColumn(existing, index, firstCol, lastCol);

  int32_t deleted = 0;
  for (int32_t i = index + 1; i < Count(); ++i) {
    TRleItem* run = FColumns[static_cast<size_t>(i)].get();
    if (run->LastCol <= lastCol) {
      ++deleted;
      continue;
    }
    run->FirstCol = std::max(ClampToInt32(int64_t{run->FirstCol} - count), firstCol);
    // A run that reaches the last column still reaches it afterwards.
    if (run->LastCol < MaxColumns - 1) run->LastCol = ClampToInt32(int64_t{run->LastCol} - count);
  }
  Delete(index + 1, deleted);

  if (index >= 0 && index + 1 < Count()) {
    TRleItem* left = FColumns[static_cast<size_t>(index)].get();
    TRleItem* right = FColumns[static_cast<size_t>(index + 1)].get();
    if (left->LastCol + 1 == right->FirstCol && left->IsEqual(*right)) {
      left->LastCol = right->LastCol;
      Delete(index + 1);
    }
  }
}

void TRleList::InsertRange(int32_t firstCol, int32_t count) {
  if (count <= 0 || firstCol > MaxColumns) return;
  int32_t index = 0;
  TRleItem* existing = GetItem(firstCol, index);
  if (existing != nullptr) {
    if (existing->FirstCol < firstCol) {
      std::unique_ptr<TRleItem> right = existing->Clone();
      right->FirstCol = firstCol;
      existing->LastCol = firstCol - 1;
      Insert(index + 1, std::move(right));
    } else {
      --index;
    }
  } else if (firstCol < 0) {
    index = -1;  // every run lies right of a negative column
  }
  for (int32_t i = Count() - 1; i > index; --i) {
    TRleItem* run = FColumns[static_cast<size_t>(i)].get();
    run->FirstCol = ClampToInt32(int64_t{run->FirstCol} + count);
    run->LastCol = ClampToInt32(int64_t{run->LastCol} + count);
  }
}

void TRleList::CopyCol(int32_t source, int32_t dest) {
  if (dest < 0 || dest > MaxColumns) return;
  const TRleItem* run = AtCol(source);
  if (run == nullptr) {
    SetNull(dest, dest);
    return;
  }
  std::unique_ptr<TRleItem> copy = run->Clone();
  copy->FirstCol = dest;
  copy->LastCol = dest;
  Add(std::move(copy));
}

void TRleList::MoveCol(int32_t source, int32_t dest) {
  // Moving a column onto itself leaves it as it is.
  if (source == dest) return;
  CopyCol(source, dest);
  SetNull(source, source);
}

void TRleList::CopyFrom(const TRleList& other) {
  FColumns.reserve(FColumns.size() + other.FColumns.size());
  for (const auto& run : other.FColumns) FColumns.push_back(run->Clone());
}

}  // namespace dedodiv
