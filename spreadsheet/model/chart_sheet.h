#pragma once
// Chart sheets: a sheet whose content is one chart. Besides the parts every
// sheet has (page setup, protection, windows) a chart sheet keeps the
// records only a chart substream has, the chart itself as a tree of BIFF8
// chart records (TChartDef) and the cached cell values of its series
// (TSeriesData). The chart records are carried as read; what the chart API
// reads and edits in them (series, axes, walls, user shapes, the xlsx chart
// space) is the chart subsystem's.
//
// A chart sheet is written in one fixed order; records read elsewhere in the
// substream that no part takes (font bases, drawing records, custom views)
// are written back with the unknown records before EOF.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/records/chart_siindex_record.h"

namespace dedodiv {

class TBaseRecordLoader;

// The series data cache of a chart: the extent of the cached values and
// one SIINDEX per kind of data, each with its cells.
class TSeriesData : public TDedoDivObject {
 public:
  explicit TSeriesData(const TXlsCellRange& dimensions) : Dimensions(dimensions) {}

  TBaseRecordList<TChartSIIndexRecord> SIIndex;
  TXlsCellRange Dimensions;

  void Add(std::unique_ptr<TChartSIIndexRecord> record) { SIIndex.Add(std::move(record)); }
  std::unique_ptr<TSeriesData> Clone(TSheetInfo* sheetInfo) const;
  // DIMENSIONS of the extent, then every SIINDEX with its cells.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  int64_t TotalSize() const;
  // A default extent when there is none, and an empty SIINDEX for each of
  // the kinds 1, 2 and 3 (in that order) that is missing.
  void EnsureRequiredRecords();
  // Removes the 1-based series from the cells of every SIINDEX.
  void DeleteSeries(int32_t seriesNumber);

  const char* ClassName() const noexcept override { return "TSeriesData"; }
};

// A chart as BIFF8 chart records: the CHART record and, under it, the tree
// up to its END.
class TChartDef : public TDedoDivObject {
 public:
  explicit TChartDef(TWorkbookGlobals* globals) : FWorkbookGlobals(globals) {}

  // Fonts of the workbook; borrowed.
  TWorkbookGlobals* FWorkbookGlobals;
  // The CHART record at the top of ChartRecords, or none; owned by the tree.
  TChartBaseRecord* ChartCache = nullptr;
  TChartRecordList ChartRecords;

  // Takes the CHART record the loader just read and reads every record up
  // to the END that closes it into the tree. A BEGIN with no record to
  // hold it raises ErrInvalidChart; a BOF or EOF or the end of the stream
  // inside the tree, or nesting deeper than any chart needs, ErrExcelInvalid.
  // An FBI naming a workbook font keeps that font to the chart.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TChartBaseRecord> chartRecord);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) { ChartRecords.SaveToStream(dataStream, saveData, 0); }
  int64_t TotalSize() const { return ChartRecords.TotalTreeSize(); }
  // A copy over the destination globals of the context (these globals
  // without one).
  std::unique_ptr<TChartDef> Clone(TSheetInfo* sheetInfo) const;

  // Deepest BEGIN nesting read.
  static constexpr int32_t MaxNesting = 64;

  const char* ClassName() const noexcept override { return "TChartDef"; }
};

class TZozChart : public TSheet {
 public:
  // An embedded chart belongs to a drawing object and is written without
  // windows and custom views.
  TZozChart(TWorkbookGlobals* globals, bool embedded);
  // A chart sheet over the given definition (now its own) with its
  // required records.
  TZozChart(TWorkbookGlobals* globals, bool embedded, std::unique_ptr<TChartDef> chartDef);
  ~TZozChart() override;

  std::unique_ptr<TBaseRecord> FrtInfo;
  std::unique_ptr<TBaseRecord> ClrtClient;
  std::unique_ptr<TBaseRecord> Palette;
  std::unique_ptr<TBaseRecord> ViewLink;
  std::unique_ptr<TBaseRecord> PivotChartBits;
  std::unique_ptr<TBaseRecord> SBaseRef;
  std::unique_ptr<TSeriesData> SeriesData;
  int32_t Units = 0;
  TMiscRecordList CrtMlFrt;
  bool Embedded = false;
  // The CONTINUE chain that followed the chart's EOF; not written here.
  std::unique_ptr<TContinueRecord> RemainingData;
  std::unique_ptr<TChartDef> Chart;

  TSheetType SheetType() const override { return TSheetType::Chart; }
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override;

  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void EnsureRequiredRecords() override;
  // Records of a chart substream go to the chart's own parts. False when
  // the record is none of them (the record stays with the caller).
  bool LoadChartRecord(TBaseRecordLoader* loader, uint16_t id, TBytes& data, std::unique_ptr<TContinueRecord>& chain);

  int64_t TotalSize(TSaveData& saveData) override { return TotalChartSize(saveData, TXlsCellRange::Null()); }
  int64_t TotalRangeSize(int32_t, const TXlsCellRange& range, TSaveData& saveData) override {
    return TotalChartSize(saveData, range);
  }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override {
    Save(dataStream, saveData, TXlsCellRange::Null());
  }
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,
                         const TXlsCellRange& range) override {
    Save(dataStream, saveData, range);
  }

 protected:
  void DoExtraCopy(TSheet& dest, TSheetInfo& sheetInfo, bool full) const override;

 private:
  void Save(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  int64_t TotalChartSize(TSaveData& saveData, const TXlsCellRange& range);
};

}  // namespace dedodiv
