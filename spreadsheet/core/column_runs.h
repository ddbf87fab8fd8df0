#pragma once
// Per-column properties of a sheet stored as runs: each run covers a
// contiguous range of columns that share the same properties. Runs stay
// sorted, never overlap, and adjacent runs with equal properties are merged.
// The list does not know what the properties are; runs derive from TRleItem.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

class TRleItem : public TDedoDivObject {
 public:
  TRleItem(int32_t firstCol, int32_t lastCol) : FirstCol(firstCol), LastCol(lastCol) {}

  // Whether the two runs carry the same properties (columns not compared).
  virtual bool IsEqual(const TRleItem& other) const = 0;
  // A new run with the same properties and columns.
  virtual std::unique_ptr<TRleItem> Clone() const = 0;

  int32_t FirstCol;
  int32_t LastCol;  // inclusive

 protected:
  TRleItem(const TRleItem&) = default;
  TRleItem& operator=(const TRleItem&) = default;
};

class TRleList : public TDedoDivObject {
 public:
  // Changes one run's properties in place.
  using TRleSetter = std::function<void(TRleItem&)>;
  // Makes a run with default properties for a gap, or null to leave it empty.
  using TRleCreator = std::function<std::unique_ptr<TRleItem>(int32_t firstCol, int32_t lastCol)>;

  // `maxColumns`: the number of columns of the sheet; a run may end at it.
  explicit TRleList(int32_t maxColumns) : MaxColumns(maxColumns) {}
  TRleList(const TRleList&) = delete;
  TRleList& operator=(const TRleList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FColumns.size()); }
  // The run at a position; raises "Index out of bounds" outside 0..Count-1.
  TRleItem* AtPos(int32_t index) const;
  // The run containing `col`, or null.
  TRleItem* AtCol(int32_t col) const;
  void Clear() { FColumns.clear(); }

  // The run containing `col`, or null. `index` is its position, or, when no
  // run contains `col`, the position of the last run that starts before it
  // (-1 for none). A column outside 0..MaxColumns gives null and index 0.
  TRleItem* GetItem(int32_t col, int32_t& index) const;

  // Inserts a run, taking ownership of it; it may merge into a neighbour.
  void Add(std::unique_ptr<TRleItem> item);

  // Applies `setter` to every column of the range; gaps get a run from
  // `creator` (when it returns one) before the setter is applied.
  void SetProp(int32_t firstCol, int32_t lastCol, const TRleSetter& setter, const TRleCreator& creator);
  // Removes all properties from a column range.
  void SetNull(int32_t firstCol, int32_t lastCol);

  // Insert or delete `count` columns at `firstCol`, moving the runs right of it.
  void InsertRange(int32_t firstCol, int32_t count);
  void DeleteRange(int32_t firstCol, int32_t count);

  // The properties of `source` go to `dest`, then `source` is cleared.
  void MoveCol(int32_t source, int32_t dest);
  // The same without clearing `source`; nothing when `dest` is outside
  // 0..MaxColumns.
  void CopyCol(int32_t source, int32_t dest);
  // Appends a clone of every run of `other` without merging (for an empty list).
  void CopyFrom(const TRleList& other);

  const int32_t MaxColumns;

 private:
  int32_t ColBinarySearch(int32_t col) const;
  void SplitColumn(TRleItem* run, int32_t& index, int32_t first, int32_t last);
  void Insert(int32_t index, std::unique_ptr<TRleItem> item);
  void Delete(int32_t index, int32_t count = 1);

  std::vector<std::unique_ptr<TRleItem>> FColumns;
};

}  // namespace dedodiv
