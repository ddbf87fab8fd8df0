#pragma once
// A sheet's merged cells: the merged rectangles in load and append order,
// and a quad tree over them that finds the rectangles near a cell or block
// without scanning them all. The tree does not own the rectangles; any
// removal marks it for a full rebuild at the next query, so a burst of edits
// costs one rebuild. Saved as MERGECELLS records of at most 513 ranges.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/sheetparts/quad_tree.h"
#include "spreadsheet/sheetparts/range_list.h"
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
  // Cuts the ranges that cross the 0-based last row or column there: one
  // left a single cell is unmerged, one wholly past dropped. The count of
  // ranges cut or dropped.
  int32_t CutAt(int32_t lastRow, int32_t lastCol);
  // Widens a used range (Left -1 when no column yet; Right one past the last column).
  void CalcUsedMerged(TXlsCellRange& used) const;

  // The merged ranges that copied ones overlap once the room is made are
  // unmerged: the answer, 0-based, in list order.
  std::vector<TXlsCellRange> InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                                int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                                TZozInsertMode insertMode, const TSheetInfo& sheetInfo);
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

}  // namespace dedodiv
