#pragma once
// Chart sheets: a sheet whose content is one chart. Besides the parts every
// sheet has (page setup, protection, windows) a chart sheet keeps the
// records only a chart substream has, the chart itself as a tree of BIFF8
// chart records (TChartDef) and the cached cell values of its series
// (TSeriesData). The chart records are carried as read; what the chart API
// reads and edits in them (series, axes, walls, user shapes, the xlsx chart
// space) is the chart subsystem's.
//
// A chart sheet is written in one fixed order, its drawing right before the chart; records read elsewhere
// in the substream that no part takes (font bases, header pictures, the objects inside an embedded chart)
// are written back with the unknown records before EOF.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/objects/chart_substream.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/records/chart_siindex_record.h"

namespace dedodiv {

class IFormulaPrintGlobals;
class TBaseRecordLoader;
class TCoreEscherDwgCache;
class TXlsxChartSpace;
class TChartAxis;
class TChartWallOptions;
class TDrawingWorkbook;
struct TWState;
enum class TChartWallType : int32_t;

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
// up to its END. The top-level list owns the chart's cache of series and
// series links, through which the range operations reach every formula.
// A chart read from or made for an xlsx package is also held as its chart
// space, which every range operation reaches after the record tree.
class TChartDef : public TDedoDivObject {
 public:
  explicit TChartDef(TWorkbookGlobals* globals);
  ~TChartDef() override;

  // Fonts, names and formats of the workbook; borrowed.
  TWorkbookGlobals* FWorkbookGlobals;
  // The CHART record at the top of ChartRecords, or none; owned by the tree.
  TChartBaseRecord* ChartCache = nullptr;
  TChartRecordList ChartRecords;
  // The chart space of an xlsx chart, or none.
  std::unique_ptr<TXlsxChartSpace> XlsxChart;

  bool IsXlsxChart() const { return XlsxChart != nullptr; }
  TXlsxChartSpace* GetXlsxChart() const { return XlsxChart.get(); }

  // Takes the CHART record the loader just read and reads every record up
  // to the END that closes it into the tree. A BEGIN with no chart record
  // to hold it, or nesting deeper than MaxNesting, raises ErrInvalidChart;
  // an END without its BEGIN, a BOF or EOF or the end of the stream inside
  // the tree ErrExcelInvalid. An FBI naming a workbook font keeps that font
  // to the chart. Pseudo-series are grouped at the end.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TChartBaseRecord> chartRecord);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) { ChartRecords.SaveToStream(dataStream, saveData, 0); }
  int64_t TotalSize() const { return ChartRecords.TotalTreeSize(); }
  // A copy over the destination globals of the context (these globals
  // without one), its pseudo-series grouped anew; the chart space is cloned
  // too, its user shapes pointing into the drawing of dwgCache.
  std::unique_ptr<TChartDef> Clone(TSheetInfo* sheetInfo, TCoreEscherDwgCache* dwgCache = nullptr) const;
  // ChartCache := the first CHART at the top level, or none.
  void FixCachePointers();
  TChartCache* Get_Cache() const { return ChartRecords.GetCache(); }

  // The range operations, passed to every series link of the chart, then
  // to the chart space.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges) { ChartRecords.UpdateDeletedRanges(deletedRanges); }
  // The chart space's answer when there is one, else the record tree's.
  bool HasExternRefs() const;

  // Deepest BEGIN nesting read.
  static constexpr int32_t MaxNesting = 64;

  // --- What the chart API asks of a BIFF8 chart (chart_def_api.cpp) ---
  // Puts a new SERIES right after the last SERIES of the chart, or first
  // after the chart's BEGIN when it has none; nothing without a chart.
  void AddSeries(std::unique_ptr<TChartSeriesRecord> seriesRecord);
  // Removes the 0-based series with the data labels attached to it; the
  // series after it, and their labels, keep consecutive numbers. Titles
  // stay.
  void DeleteSeries(int32_t index);
  // The series' whole-series data format moves down by one when its
  // series index is at least index and above 0.
  static void UpdateDataFormat(TChartSeriesRecord& series, int32_t index);
  // One pair of axes per axis group, in file order; captions are read for
  // a 1-based sheetIndex of at least 1. Empty without axis groups.
  std::vector<std::shared_ptr<TChartAxis>> GetXlsChartAxis(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                           IFormulaPrintGlobals* printGlobals,
                                                           const TWState& wState, double fontScale,
                                                           bool showHiddenData) const;
  // Fill and border of the walls and floor, from the category and series
  // axes; none when they have no formatting.
  std::unique_ptr<TChartWallOptions> GetXlsChartWalls(TDrawingWorkbook* xls, TChartWallType wallType) const;

  const char* ClassName() const noexcept override { return "TChartDef"; }
};

class TZozChart : public TSheet, public IChartSubstream {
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

  // Expires when this chart is freed: an object of the chart API holds it
  // and so never reaches a chart whose sheet has gone.
  std::weak_ptr<TZozChart> AliveToken() const { return FAliveToken; }

  // An embedded chart's substream, read from the loader standing behind
  // its BOF (the record after an OBJ of a chart) up to its EOF.
  static std::unique_ptr<TZozChart> LoadEmbedded(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof,
                                                 TWorkbookGlobals* globals);

  TSheetType SheetType() const override { return TSheetType::Chart; }
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override;

  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void EnsureRequiredRecords() override;
  // Records of a chart substream go to the chart's own parts. False when
  // the record is none of them (the record stays with the caller).
  bool LoadChartRecord(TBaseRecordLoader* loader, uint16_t id, TBytes& data, std::unique_ptr<TContinueRecord>& chain);

  // The chart substream, BOF to EOF: a chart sheet's section, and the bytes
  // of an embedded chart after its drawing object.
  int64_t TotalSize(TSaveData& saveData) { return TotalChartSize(saveData, TXlsCellRange::Null()); }
  int64_t TotalRangeSize(int32_t, const TXlsCellRange& range, TSaveData& saveData) {
    return TotalChartSize(saveData, range);
  }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) { Save(dataStream, saveData, TXlsCellRange::Null()); }
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t, const TXlsCellRange& range) {
    Save(dataStream, saveData, range);
  }

  // Changes of other sheets reach the chart's series links (the sheet's
  // range operations call these for a chart sheet).
  void ArrangeChartInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                               TSheetInfo* sheetInfo);
  void ArrangeChartMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo);
  void ClearBoundsToExternalSheets() { Chart->ClearBoundsToExternalSheets(); }

  // The chart as a drawing object holds it.
  void SaveChartSubstream(IDataStream& dataStream, TSaveData& saveData) override { SaveToStream(dataStream, saveData); }
  int64_t ChartSubstreamSize(TSaveData& saveData) override { return TotalSize(saveData); }
  std::unique_ptr<IChartSubstream> CloneChartSubstream(TSheetInfo& sheetInfo) const override;
  std::unique_ptr<TContinueRecord> TakeRemainingData() override { return std::move(RemainingData); }
  void ChartInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                        TSheetInfo& sheetInfo) override {
    Chart->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  }
  void ChartMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override {
    Chart->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  }
  void ChartCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override {
    Chart->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  }
  void ChartCopySheet(TSheetInfo& sheetInfo) override { Chart->ArrangeCopySheet(sheetInfo); }
  void ChartRenameTable(const UString& oldName, const UString& newName) override {
    Chart->ArrangeRenameTable(oldName, newName);
  }
  void ChartUpdateDeletedRanges(TDeletedRanges& deletedRanges) override { Chart->UpdateDeletedRanges(deletedRanges); }
  bool ChartHasExternRefs() override { return Chart->HasExternRefs(); }
  void ChartClearBoundsToExternalSheets() override { Chart->ClearBoundsToExternalSheets(); }
  bool ChartIsXlsx() const override { return Chart && Chart->IsXlsxChart(); }

 protected:
  void DoExtraCopy(TSheet& dest, TSheetInfo& sheetInfo, bool full) const override;

 private:
  std::shared_ptr<TZozChart> FAliveToken{this, [](TZozChart*) {}};

  void Save(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  int64_t TotalChartSize(TSaveData& saveData, const TXlsCellRange& range);
};

// Lets drawing objects of charts in .xls sheets load their substream as a
// chart whose series links follow the cells.
void RegisterEmbeddedChartLoader();

}  // namespace dedodiv
