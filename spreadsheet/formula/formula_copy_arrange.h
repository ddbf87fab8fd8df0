#pragma once
// What a row list asks of a cell record whose content depends on where it
// stands (a formula): re-base it as a copy that moved by the given offsets.
// The formula records implement it; every other record stays as it is.

#include <cstdint>

namespace dedodiv {

struct TXlsCellRange;
class TSheetInfo;

class IArrangeCopyRange {
 public:
  virtual ~IArrangeCopyRange() = default;
  // sourceRange is the copied block, row the row the cell now stands at,
  // rowOffset and colOffset the distance from the source to the copy.
  virtual void ArrangeCopyRange(const TXlsCellRange& sourceRange, int32_t row, int32_t rowOffset,
                                int32_t colOffset, TSheetInfo* sheetInfo) = 0;
};

}  // namespace dedodiv

namespace dedodiv {

// What a sheet asks of a cell record whose references follow rows and
// columns inserted, deleted or moved anywhere in the workbook (a formula):
// sheetInfo->InsSheet is the sheet that changed, sheetInfo->SourceFormulaSheet
// the sheet the formula stands on. A reference that loses its cells becomes
// an invalid reference; nothing here refuses the change.
class IArrangeInsertRange {
 public:
  virtual ~IArrangeInsertRange() = default;
  // range is the block inserted once (counts positive) or deleted (counts
  // negative); one of the counts is 0.
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  TSheetInfo* sheetInfo) = 0;
  // The block range moved with its top-left cell to (newRow, newCol).
  virtual void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo) = 0;
};

}  // namespace dedodiv
