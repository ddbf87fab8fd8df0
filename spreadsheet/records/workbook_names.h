#pragma once
// What the workbook globals need of the defined names: their NAME records
// in the globals section, and their references following rows and columns
// inserted, deleted or moved. The name list
// of the formula records implements it; the globals own it.
//
// Every operation gets the copy context of the change: InsSheet is the sheet
// where the cells changed.

#include <cstdint>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TSheetInfo;
struct TSaveData;

class TWorkbookNames {
 public:
  virtual ~TWorkbookNames() = default;

  // The NAME records in list order (the globals measure them by writing).
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData) = 0;

  // range is the block inserted once (counts positive) or deleted (counts
  // negative) on sheet sheetInfo.InsSheet.
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  TSheetInfo& sheetInfo) = 0;
  virtual void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                TSheetInfo& sheetInfo) = 0;
};

}  // namespace dedodiv
