#pragma once
// Cell rectangles that belong to a sheet part (merged cells and the like)
// and the owning list that saves them as the count-and-rectangles tail of
// BIFF8 records and adjusts them when cells are inserted, deleted, moved,
// copied or cleared. Coordinates are 0-based and inclusive.
//
// Deleting lines shortens a rectangle that ends inside the deleted block to
// the line before the block, so its surviving lines are kept. In a list
// that widens BIFF8 ends, a rectangle that runs to the sheet's last line
// keeps running to it while lines above it are deleted. Strips cut off
// a rectangle while it moves are treated like rectangles that stayed, so
// the destination block never ends up holding two copies of one part.
// Operations that can fail check everything before changing anything.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
struct TSaveData;
class TSheetInfo;

class TExcelRange {
 public:
  TExcelRange() = default;
  // Note the argument order: first row, first column, last row, last column.
  TExcelRange(int32_t r1, int32_t c1, int32_t r2, int32_t c2) : R1(r1), R2(r2), C1(c1), C2(c2) {}
  virtual ~TExcelRange() = default;

  int32_t R1 = 0;
  int32_t R2 = 0;
  int32_t C1 = 0;
  int32_t C2 = 0;
  // Scratch mark of a move: set on the parts that travelled with the block.
  bool Reuse = false;

  static constexpr int32_t Length = 8;
  bool IsOneCell() const { return R1 >= R2 && C1 >= C2; }

  // A copy of the same class.
  virtual std::unique_ptr<TExcelRange> Clone() const { return std::make_unique<TExcelRange>(*this); }

  // The 8-byte BIFF8 form (first row, last row, first column, last column).
  // expand widens full-row and full-column ends to the model's limits.
  void LoadFromBiff8(const uint8_t* bytes, bool expand);
  // Writes the BIFF8 form at bytes; clamp limits coordinates to BIFF8's
  // grid, otherwise a coordinate outside it raises ErrTooManyRows/Columns.
  void CopyData(bool clamp, uint8_t* bytes) const;
  // Raises what CopyData would raise, writing nothing.
  void CheckBiff8(bool clamp) const;

  TXlsCellRange ToXlsCellRange(bool oneBased) const;
  static std::unique_ptr<TExcelRange> FromXlsCellRange(const TXlsCellRange& range, bool oneBased);

  bool Contains(int32_t row, int32_t col) const { return R1 <= row && row <= R2 && C1 <= col && col <= C2; }
  bool Intersects(const TExcelRange& o) const { return Intersects(o.R1, o.C1, o.R2, o.C2); }
  bool Intersects(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
    return !(R2 < r1 || r2 < R1 || C2 < c1 || c2 < C1);
  }
  bool ContainedIn(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
    return r1 <= R1 && R2 <= r2 && c1 <= C1 && C2 <= c2;
  }
  bool IntersectsOrContainedIn(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly) const {
    return containedOnly ? ContainedIn(r1, c1, r2, c2) : Intersects(r1, c1, r2, c2);
  }
};

// The cell relative formulas over these rectangles are written from: the
// start of the first rectangle, replaced by the start of any later one
// whose first row or first column is smaller (both coordinates together).
// Null for no rectangles.
TCellAddress MinCellBase0(std::span<const TXlsCellRange> ranges);

class TRangeValuesList {
 public:
  TRangeValuesList(int32_t maxRangesPerRecord, bool allow1Cell, bool expandRanges, bool allowToMerge,
                   bool canCopyPartial);
  virtual ~TRangeValuesList() = default;

  const int32_t MaxRangesPerRecord;
  const bool Allow1Cell;
  const bool ExpandRanges;
  const bool AllowToMerge;
  const bool CanCopyPartial;

  int32_t Count() const { return int32_t(FList.size()); }
  // A position outside 0..Count-1 raises the argument error.
  TExcelRange& Item(int32_t index) const;
  void AddForced(std::unique_ptr<TExcelRange> range);
  // Joins range to the last rectangle it extends (same columns and touching
  // rows, or same rows and touching columns) when merging is allowed.
  void AddAndMerge(std::unique_ptr<TExcelRange> range);
  virtual void Clear() { FList.clear(); }
  void Delete(int32_t index);
  std::vector<TXlsCellRange> GetXlsCellRanges(bool oneBased) const;
  TCellAddress MinCellBase0() const { return dedodiv::MinCellBase0(GetXlsCellRanges(false)); }
  // Appends a clone of each of other's rectangles, unmerged.
  void CopyFrom(const TRangeValuesList* other);

  // Reads a 16-bit count and that many rectangles from pos of the record,
  // running on into its CONTINUE parts. A count the chain cannot hold is
  // refused before anything is added.
  void LoadFromBiff8(const TxBaseRecord& record, int32_t pos);

  // Record chunking of n rectangles.
  int32_t RecordCountR(int32_t recordIndex, int32_t count) const;
  int32_t RepeatCountR(int32_t count) const;
  int32_t RecordSizeR(int32_t recordIndex, int32_t count, int32_t fixedSize) const;
  int32_t TotalSizeR(int32_t count, int32_t fixedSize) const;
  // Raises what saving the rectangles inside range (all with a null range)
  // would raise, before any byte is written.
  void CheckBiff8(const TXlsCellRange& range) const;
  void SaveToStreamR(IDataStream& stream, TSaveData& saveData, int32_t recordIndex) const;
  void SaveRangeToStreamR(IDataStream& stream, TSaveData& saveData, int32_t recordIndex, int32_t count,
                          const TXlsCellRange& range) const;
  int32_t NextInRange(const TXlsCellRange& range, int32_t after) const;
  int32_t CountRangeRecords(const TXlsCellRange& range) const;

  // Shifts for blocks of range's size inserted (positive counts) or deleted
  // (negative counts) at range.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, const TSheetInfo& sheetInfo);
  // The parts inside range travel to (destRow, destCol); other rectangles lose
  // their part inside the destination block.
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol, const TSheetInfo& sheetInfo);
  // Cuts the parts inside range away; true when any rectangle was touched.
  bool ClearRange(const TXlsCellRange& range);
  // Copies the rectangles lying wholly inside the (already shifted) source.
  void CopyRangeExclusive(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount);
  // Copies the parts of rectangles inside the (already shifted) source to the
  // rowCount copies at destRow and the colCount copies at destCol, stretching
  // a rectangle that runs on into the copies; the four bounds are widened to
  // cover every rectangle made or stretched.
  void CopyRangeInclusive(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, int32_t& minRow, int32_t& maxRow, int32_t& minCol, int32_t& maxCol);
  // Replaces the list by the copies alone, unmerged.
  void CopyRangeInclusiveWithoutMerge(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                      int32_t rowCount, int32_t colCount, int32_t& minRow, int32_t& maxRow,
                                      int32_t& minCol, int32_t& maxCol);

 protected:
  std::vector<std::unique_ptr<TExcelRange>> FList;

 private:
  bool AddRows(TExcelRange& r, const TXlsCellRange& range, int32_t n) const;
  bool AddCols(TExcelRange& r, const TXlsCellRange& range, int32_t n) const;
  bool KeepsLastLine(int32_t last, int32_t deletedLast, int32_t n, int32_t max) const;
  void SplitRangesH(TExcelRange& r, int32_t col);
  void SplitRangesH2(TExcelRange& r, int32_t col);
  void SplitRangesV(TExcelRange& r, int32_t row);
  void SplitRangesV2(TExcelRange& r, int32_t row);
  void CheckOneCell(int32_t index);
  void CheckLastOneCell();
  void IsolateBlock(int32_t index, const TXlsCellRange& range);
  void SplitBlocks(const TXlsCellRange& range, int32_t destRow, int32_t destCol, bool move);
  struct TBounds {
    int32_t &MinRow, &MaxRow, &MinCol, &MaxCol;
  };
  void CopyInclusive(const TXlsCellRange& src, int32_t destRow, int32_t destCol, int32_t rowCount, int32_t colCount,
                     TBounds bounds, bool stretch, std::vector<std::unique_ptr<TExcelRange>>* gather);
  void CopyIntersectRange(std::vector<std::unique_ptr<TExcelRange>>* gather, const TExcelRange& r,
                          const TXlsCellRange& clip, int32_t destRow, int32_t destCol, bool rows, int32_t copies,
                          TBounds bounds);
  void ShiftLinesOf(int32_t i, const TXlsCellRange& range, int32_t count, bool rows);
};

}  // namespace dedodiv
