#pragma once
// SIINDEX and the cached cell values of a chart's series that follow it:
// one SIINDEX per kind of data (values, category labels, bubble sizes),
// its cells by point (row) and series (column). The cells are kept as read,
// in the order read, and written back unchanged.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

enum class TChartSIIndexType : int32_t { None = 0, SeriesValues = 1, CategoryLabels = 2, BubbleSizes = 3 };

// The cell records of one SIINDEX: NUMBER, LABEL, BLANK, BOOLERR or RK,
// each starting with its row and column.
class TChartCellList {
 public:
  // Whether a record of this id is a cell the list keeps.
  static bool IsCellRecord(int32_t id);
  // Takes a cell record read behind the SIINDEX; one too short for its row,
  // column and format is refused with ErrExcelInvalid.
  void AddRecord(std::unique_ptr<TxBaseRecord> cell);
  int32_t Count() const { return int32_t(FCells.size()); }
  const TxBaseRecord& Item(int32_t index) const { return *FCells.at(size_t(index)); }
  // Removes the cells of the series column and moves those right of it one
  // column to the left.
  void DeleteSeries(int32_t column);

  void CopyFrom(const TChartCellList& source);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  int64_t TotalSize() const;

 private:
  std::vector<std::unique_ptr<TxBaseRecord>> FCells;
};

class TChartSIIndexRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x1065;
  // A loaded SIINDEX; its data must hold the kind.
  TChartSIIndexRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  // A new SIINDEX of the kind with no cells.
  explicit TChartSIIndexRecord(TChartSIIndexType kind);

  int32_t NumIndex() const { return GetWord(0); }
  TChartCellList Cells;

  void DeleteSeries(int32_t column) { Cells.DeleteSeries(column); }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  // The SIINDEX, then its cells.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
};

}  // namespace dedodiv
