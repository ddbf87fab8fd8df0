#pragma once
// The containers that keep records by row and, inside a row, by column: a
// vector of row objects indexed by the 0-based row. The mechanics every
// such container shares live here: adding and finding rows, inserting
// copies of a block, deleting, moving and clearing blocks, sizes and
// writing.
//
// A slot may be empty (no row object yet): rows past the used area are
// created only when something is put into them, so one cell in the last row
// of a sheet costs one pointer per row above it, not one object. Readers see
// an empty slot as an empty row. Whole-row insertions and deletions move one
// pointer per row; cells are touched only by partial-width operations.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TSheetInfo;
struct TSaveData;

class TBaseRowColList {
 public:
  TBaseRowColList();
  virtual ~TBaseRowColList();
  TBaseRowColList(const TBaseRowColList&) = delete;
  TBaseRowColList& operator=(const TBaseRowColList&) = delete;

  // A new empty row object of the list's row class.
  virtual std::unique_ptr<TBaseRowColRecordList> CreateRecord(int32_t capacity) const = 0;
  virtual void Clear();

  // The number of row slots: the last row with a slot plus one.
  int32_t Count() const { return int32_t(FList.size()); }
  // The row object; an empty slot gets its row object now. A row outside
  // 0..Count-1 raises "Index out of bounds".
  TBaseRowColRecordList& Item(int32_t row);
  // The row object, or nullptr for an empty slot or a row outside the list.
  TBaseRowColRecordList* RowAt(int32_t row) const {
    return row >= 0 && row < Count() ? FList[size_t(row)].get() : nullptr;
  }

  void Add(std::unique_ptr<TBaseRowColRecordList> rowObject);
  // Appends empty slots up to row, then the object (for rows at or past the end).
  void AddRow(std::unique_ptr<TBaseRowColRecordList> rowObject, int32_t row);
  // Inserts a slot, moving later rows down; more slots than the format's
  // rows raises ErrTooManyRows (the slot stays inserted).
  void Insert(int32_t index, std::unique_ptr<TBaseRowColRecordList> rowObject);
  // Tells the row of the removal of each cell, last first, then frees it.
  void RemoveAt(int32_t index);
  // Empties the slot and hands its object to the caller.
  std::unique_ptr<TBaseRowColRecordList> NilRecord(int32_t index);

  int32_t LastRowCapacity(int32_t row) const;
  int32_t CopiedRow(int32_t row) const;
  // Appends a deep copy of every row of source; copying onto itself is an
  // internal error.
  void CopyFrom(const TBaseRowColList& source, TSheetInfo* sheetInfo);

  // A null range writes every row; otherwise the range's columns of each row.
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  virtual int64_t TotalSizeAll() const;
  virtual int64_t TotalRangeSize(const TXlsCellRange& range) const;
  int64_t TotalSize(const TXlsCellRange& range) const {
    return range.IsNull() ? TotalSizeAll() : TotalRangeSize(range);
  }
  int64_t TotalSizeNoHeaders() const;

  // Removes (and frees) the cells of the range; row slots stay.
  void ClearRange(const TXlsCellRange& range);
  // Turns every cell of the range that is not blank into a blank with its XF.
  void ClearDataButNoFormats(const TXlsCellRange& range);

  virtual void InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                                  int32_t destCol, int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                  TSheetInfo* sheetInfo);
  virtual void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo);
  virtual void BreakPages(int32_t /*row*/, int32_t /*rowCount*/) {}
  virtual void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo,
                         bool arrangeReferences);
  virtual void ArrangeMoveRange(const TXlsCellRange& /*range*/, int32_t /*newRow*/, int32_t /*newCol*/,
                                TSheetInfo* /*sheetInfo*/) {}
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  TSheetInfo* sheetInfo);

 protected:
  // Re-bases every re-basable cell of the row as a copy that moved by the offsets.
  static void ArrangeCopyRow(TBaseRowColRecordList& rowObject, const TXlsCellRange& sourceRange, int32_t row,
                             int32_t rowOffset, int32_t colOffset, TSheetInfo* sheetInfo);
  static void ArrangeCopyCell(const TCell& cell, const TXlsCellRange& sourceRange, int32_t row,
                              int32_t rowOffset, int32_t colOffset, TSheetInfo* sheetInfo);
  // Puts a cell into a row at its column: an existing cell there keeps its
  // slot and frees its record, else the cell is inserted in order.
  static void PutCell(TBaseRowColRecordList& rowObject, const TCell& cell);
  // Puts a detached cell into a row, freeing it instead when that column is taken.
  static void PutCellIfFree(TBaseRowColRecordList& rowObject, const TCell& cell);
  void FixInsertedRowOffsets(int32_t destRow, int32_t firstCol, int32_t lastCol, int32_t insertedRows);
  void FixDeletedRowOffsets(int32_t top, int32_t left, int32_t right, int32_t deletedRows);
  void RemoveTrailingEmptyRows();

  std::vector<std::unique_ptr<TBaseRowColRecordList>> FList;
};

}  // namespace dedodiv
