#pragma once
// A sheet's merged cells: the merged rectangles in load and append order,
// and a quad tree over them that finds the rectangles near a cell or block
// without scanning them all. The tree does not own the rectangles; any
// removal marks it for a full rebuild at the next query, so a burst of edits
// costs one rebuild. Saved as MERGECELLS records of at most 513 ranges.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/model/range_list.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TMergedCell : public TExcelRange {
 public:
  using TExcelRange::TExcelRange;
  // Position in the list when the index was last built.
  int32_t PosInList = 0;
  std::unique_ptr<TExcelRange> Clone() const override { return std::make_unique<TMergedCell>(*this); }
};

// A node of the quad tree: a square box, the items crossing its middle
// lines, and until it splits a bucket of up to 10 items. Items are not owned.
template <class T>
class TQuadTreeNode {
 public:
  static constexpr int32_t BucketSize = 10;

  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  std::vector<T*> Nodes;
  std::unique_ptr<std::array<T*, BucketSize>> TmpNodes;
  int32_t TmpCount = 0;
  std::unique_ptr<TQuadTreeNode> NW, NE, SW, SE;

  // A leaf holding item, with the item's box or the given one.
  static std::unique_ptr<TQuadTreeNode> Leaf(T* item);
  static std::unique_ptr<TQuadTreeNode> Leaf(T* item, int32_t r1, int32_t c1, int32_t r2, int32_t c2);
  // Adds item below node; returns what takes node's place (a covering node
  // when item lies outside node's box).
  static std::unique_ptr<TQuadTreeNode> Add(std::unique_ptr<TQuadTreeNode> node, T* item);
  void Loop(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly,
            const std::function<void(T*)>& callback) const;

 private:
  bool Holds(const T& item) const {
    return item.R1 >= Row1 && item.R2 <= Row2 && item.C1 >= Col1 && item.C2 <= Col2;
  }
  void MakePowerOf2();
  int32_t MidRow() const { return (Row1 + Row2 + 1) / 2 - 1; }
  int32_t MidCol() const { return (Col1 + Col2 + 1) / 2 - 1; }
  void SendToQuadrant(T* item);
  static std::unique_ptr<TQuadTreeNode> Covering(T* item, std::unique_ptr<TQuadTreeNode> old);
};

template <class T>
class TQuadTree {
 public:
  void Add(T* item) {
    MainNode = MainNode ? TQuadTreeNode<T>::Add(std::move(MainNode), item) : TQuadTreeNode<T>::Leaf(item);
  }
  void Clear() { MainNode.reset(); }
  // Calls callback for each item intersecting (or, with containedOnly, inside) the rectangle.
  void Loop(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly,
            const std::function<void(T*)>& callback) const {
    if (MainNode) MainNode->Loop(r1, c1, r2, c2, containedOnly, callback);
  }
  const TQuadTreeNode<T>* Root() const { return MainNode.get(); }

 private:
  std::unique_ptr<TQuadTreeNode<T>> MainNode;
};

class TMergedCellList {
 public:
  static constexpr uint16_t RecordId = 0x00E5;
  static constexpr int32_t MaxRangesPerRecord = 513;

  TMergedCellList();

  // A range as a file holds it.
  void AddFromFile(std::unique_ptr<TMergedCell> cell);
  // A range of an xlsx file; invalid and one-cell ranges are skipped.
  void AddFromXlsxFile(const TXlsCellRange& range);

  // 0-based; with absorb the new range swallows every merged range it touches,
  // and the ones touching those.
  void MergeCells(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool absorb);
  // Removes the merged ranges exactly equal to the rectangle.
  void UnmergeCells(int32_t r1, int32_t c1, int32_t r2, int32_t c2);
  void UnmergeAllInRange(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly);
  // The merged range holding the cell, else the cell itself (0-based).
  TXlsCellRange CellMergedBounds(int32_t row, int32_t col);
  // The range at a 0-based position, as a 1-based range.
  TXlsCellRange CellMergedList(int32_t index) const;
  int32_t CellMergedListCount() const { return FList.Count(); }
  TXlsCellRange CellMergedNext(TCellMergedState& state) const;
  bool IsEmpty() const { return FList.Count() == 0; }
  void Clear();
  void CopyFrom(const TMergedCellList& other, const TSheetInfo* sheetInfo);
  // Copies the merged ranges of source touching range (clipped to it) to the
  // same place relative to (destRow, destCol).
  void MergeRange(TMergedCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol);
  // Widens a used range (Left -1 when no column yet; Right one past the last column).
  void CalcUsedMerged(TXlsCellRange& used) const;

  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          const TSheetInfo& sheetInfo);
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, const TSheetInfo& sheetInfo);
  void MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol, const TSheetInfo& sheetInfo);

  // MERGECELLS records: all ranges for a null range, else those inside it.
  // Every range is checked against the format's grid before the first byte.
  void SaveToStream(IDataStream& stream, TSaveData& saveData, const TXlsCellRange& range);
  int32_t TotalSize(const TXlsCellRange& range);
  int32_t CountRangeRecords(const TXlsCellRange& range);
  void RebuildIndex();

 private:
  TMergedCell& At(int32_t i) const { return static_cast<TMergedCell&>(FList.Item(i)); }
  void RemoveToRemove(std::vector<int32_t>& positions);
  std::vector<TMergedCell*> Found(const TXlsCellRange& range, bool containedOnly);

  TQuadTree<TMergedCell> SpatialIndex;
  TRangeValuesList FList{MaxRangesPerRecord, false, false, false, false};
  bool NeedsToRebuildIndex = true;
};

// The tree serves merged cells; other rectangle kinds instantiate it in merged_cells.cpp.
extern template class TQuadTreeNode<TMergedCell>;

}  // namespace dedodiv
