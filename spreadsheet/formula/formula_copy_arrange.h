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
