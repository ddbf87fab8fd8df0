#pragma once
// A chart substream (BOF to EOF) as the drawing object of an embedded chart
// holds it: the drawing layer stands below the sheet model, so it sees the
// chart through this interface, which the model's chart sheet implements
// (TZozChart, loaded with TZozChart::LoadEmbedded). The drawing object
// forwards the range operations of its sheet's workbook, writes the
// substream right behind its OBJ record and copies it with the object.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TContinueRecord;
class TDeletedRanges;
struct TSaveData;
class TSheetInfo;

class IChartSubstream {
 public:
  virtual ~IChartSubstream() = default;

  // The whole substream, BOF to EOF, and its size in bytes.
  virtual void SaveChartSubstream(IDataStream& dataStream, TSaveData& saveData) = 0;
  virtual int64_t ChartSubstreamSize(TSaveData& saveData) = 0;
  // An independent copy for the copy context's destination workbook.
  virtual std::unique_ptr<IChartSubstream> CloneChartSubstream(TSheetInfo& sheetInfo) const = 0;
  // The CONTINUE chain that followed the substream's EOF (the data of the
  // OBJ record before it, when that had none of its own); the caller owns it.
  virtual std::unique_ptr<TContinueRecord> TakeRemainingData() = 0;

  // The range operations: the chart's series links follow the cells.
  // sheetInfo is the context the sheet model passes to its sheets.
  virtual void ChartInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                TSheetInfo& sheetInfo) = 0;
  virtual void ChartMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) = 0;
  virtual void ChartCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) = 0;
  virtual void ChartCopySheet(TSheetInfo& sheetInfo) = 0;
  virtual void ChartRenameTable(const std::u16string& oldName, const std::u16string& newName) = 0;
  virtual void ChartUpdateDeletedRanges(TDeletedRanges& deletedRanges) = 0;
  virtual bool ChartHasExternRefs() = 0;
  virtual void ChartClearBoundsToExternalSheets() = 0;
  // The chart is held as an xlsx chart space: it has no records an xls
  // file could take, and its drawing object is left out of xls files.
  virtual bool ChartIsXlsx() const { return false; }
};

}  // namespace dedodiv
