#pragma once
// The BIFF8 chart records of a chart, kept as a tree: a record followed by
// BEGIN owns the records up to the matching END as its children (the child
// list starts with that BEGIN and ends with that END). Records are kept as
// read and written back unchanged, except the series links (AI), which hold
// their formula as tokens so that it follows the cells, and are rebuilt
// from the tokens on save.
//
// Every list of one chart's tree shares the chart's cache (TChartCache),
// which the top-level list owns: adding a record to any level registers
// its AI and SERIES records there, deleting it unregisters it with all it
// holds. The range operations of the sheet model reach every formula of
// the chart through the cache's flat list of AI records.
//
// Records below id 0x1001 (and CRTMLFRT) inside a chart are plain records:
// they cannot own children.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IFormulaPrintCells;
class IFormulaPrintGlobals;
class TChartAIRecord;
class TChartBubbleSeries;
class TChartErrorBars;
class TChartPlotArea;
class TChartRecordList;
class TChartSeries;
class TChartSeriesOptions;
class TChartSeriesRecord;
class TChartTrendline;
class TDrawingWorkbook;
struct TChartPlotAreaPosition;
struct TWState;
enum class TChartErrorBarBarType : int32_t;
class TDeletedRanges;
class TFunctionCache;
class TNameRecordList;
using UString = std::u16string;

namespace XlrChart {
constexpr uint16_t UNITS = 0x1001;
constexpr uint16_t CHART = 0x1002;
constexpr uint16_t SERIES = 0x1003;
constexpr uint16_t DATAFORMAT = 0x1006;
constexpr uint16_t SERIESTEXT = 0x100D;
constexpr uint16_t TEXT = 0x1025;
constexpr uint16_t BEGIN = 0x1033;
constexpr uint16_t END = 0x1034;
constexpr uint16_t AXISPARENT = 0x1041;
constexpr uint16_t SBASEREF = 0x1048;
constexpr uint16_t SERPARENT = 0x104A;
constexpr uint16_t POS = 0x104F;
constexpr uint16_t AI = 0x1051;
constexpr uint16_t FBI = 0x1060;
constexpr uint16_t SIINDEX = 0x1065;
constexpr uint16_t FBI2 = 0x1068;
constexpr uint16_t FRTINFO = 0x0850;
constexpr uint16_t STARTBLOCK = 0x0852;
constexpr uint16_t ENDBLOCK = 0x0853;
constexpr uint16_t SXVIEWLINK = 0x0858;
constexpr uint16_t PIVOTCHARTBITS = 0x0859;
constexpr uint16_t CRTLAYOUT12 = 0x089D;
constexpr uint16_t CRTMLFRT = 0x089E;
constexpr uint16_t CRTLAYOUT12A = 0x08A7;
}  // namespace XlrChart

// What records of a chart pass along to their copies without knowing it.
class TBaseChartCache : public TDedoDivObject {
 public:
  const char* ClassName() const noexcept override { return "TBaseChartCache"; }
};

// The base of every chart record.
class TChartBaseRecord : public TxBaseRecord {
 public:
  // A record built in memory: the id, no data, no chain, no children.
  explicit TChartBaseRecord(int32_t id);
  TChartBaseRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  TChartBaseRecord(int32_t id, TBytes data);
  ~TChartBaseRecord() override;

  // The records between the BEGIN after this one and its END; none when
  // no BEGIN followed.
  std::unique_ptr<TChartRecordList> FChildren;
  TChartRecordList* Children() const { return FChildren.get(); }
  // Makes the list the record's children (the record owns it).
  void CreateChildren(std::unique_ptr<TChartRecordList> list);

  // A deep copy for a chart bound to cache: the copied children are bound
  // to it and register their links there.
  virtual std::unique_ptr<TChartBaseRecord> CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const;
  // The generic copy, for lists that do not know charts; only a record
  // without children may be copied so (ErrInternal otherwise).
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  // The record, then its children.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;

  // The last child of class T (or derived from it); none without children.
  template <class T>
  T* FindRec() const;

  // A BIFF8 LongRGB (0x00BBGGRR) as an opaque colour; the top byte is ignored.
  static TUIColor ColorFromLong(int32_t value);

  // Little-endian fields of the data. A field that runs past the bytes
  // present raises ErrExcelInvalid: files are not trusted to hold every
  // field a record's layout names.
  void CheckField(int32_t pos, int32_t size) const;
  uint8_t FieldByte(int32_t pos) const;
  uint16_t FieldWord(int32_t pos) const;
  int16_t FieldInt16(int32_t pos) const { return int16_t(FieldWord(pos)); }
  uint32_t FieldCardinal(int32_t pos) const;
  double FieldDouble(int32_t pos) const;

 protected:
  // A new, empty record of the same class and id, which CopyTo fills.
  virtual std::unique_ptr<TChartBaseRecord> MemberwiseClone() const;
};

// Chart records built from file bytes.
class TxChartBaseRecord : public TChartBaseRecord {
 public:
  TxChartBaseRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain)
      : TChartBaseRecord(id, std::move(data), chain) {}
  TxChartBaseRecord(int32_t id, TBytes data) : TChartBaseRecord(id, std::move(data)) {}

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;
};

// The copy hook of a chart record class: a new, empty record of the class.
#define DEDODIV_CHART_CLONE(Name)                                        \
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override {   \
    return std::make_unique<Name>(Id, TBytes());                         \
  }

// Declares a chart record class over kept bytes with no fields of its own.
#define DEDODIV_CHART_RECORD(Name)                                                           \
  class Name : public TxChartBaseRecord {                                                    \
   public:                                                                                   \
    using TxChartBaseRecord::TxChartBaseRecord;                                              \
                                                                                             \
   protected:                                                                                \
    std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override {                     \
      return std::make_unique<Name>(Id, TBytes());                                           \
    }                                                                                        \
  }

DEDODIV_CHART_RECORD(TBeginRecord);
DEDODIV_CHART_RECORD(TEndRecord);
// SERPARENT: the 1-based series a trendline or error-bar series belongs to.
class TChartSerParentRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t ParentSeries() const { return FieldWord(0); }
  void Set_ParentSeries(int32_t value) {
    CheckField(0, 2);
    SetWord(0, value);
  }

 protected:
  DEDODIV_CHART_CLONE(TChartSerParentRecord)
};

// STARTBLOCK and ENDBLOCK bracket parts of a chart for newer readers.
class TStartBlockRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // The word at offset 4; ErrExcelInvalid when the record is shorter.
  int32_t Get_ObjectKind() const;

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;
};

class TEndBlockRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_ObjectKind() const;

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;
};

// SERIESTEXT: a literal text of a series link.
class TChartSeriesTextRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // A record holding the text with 16-bit characters; a text of 256
  // characters or more raises ErrInvalidStringRecord.
  static std::unique_ptr<TChartSeriesTextRecord> CreateFromData(const UString& text);
  // The string at offset 2 with its 8-bit length; it may run on into the
  // CONTINUE records.
  UString Get_Text() const;

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;
};

// SERIES: the series it belongs to (for trendlines and error bars), the
// pseudo-series attached to it, and the conversion between its subtree and
// the public series (chart_series_record.cpp). Data: XDataType, YDataType,
// XDataCount, YDataCount, BubbleSize and the bubble count, 16 bits each.
class TChartSeriesRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;

  // The 0-based series the SERPARENT among the children names; -1 with none.
  int32_t ParentSeries() const;
  // Names the 0-based series as the one it belongs to; nothing without a
  // SERPARENT.
  void SetParentSeries(int32_t value);
  // Attaches a pseudo-series; it stays in the tree, which owns it.
  void AddRelated(TChartSeriesRecord* series) { FRelated.push_back(series); }
  void RemoveRelated(TChartSeriesRecord* series);
  const std::vector<TChartSeriesRecord*>& Related() const { return FRelated; }

  void Set_XDataType(int32_t value);
  void Set_YDataType(int32_t value);
  void Set_XDataCount(int32_t value);
  void Set_YDataCount(int32_t value);
  void Set_BubbleSize(int32_t value);

  // A new SERIES with BEGIN, the title, values and categories links of the
  // series' definitions, a whole-series DATAFORMAT, the chart-group link
  // when the group is not the first, and END; the counts and kinds of its
  // data come from the values the links give on the 1-based sheet. A
  // definition that does not parse raises and nothing is made.
  static std::unique_ptr<TChartSeriesRecord> CreateFromData(TDrawingWorkbook* workbook, const TChartSeries& series,
                                                            int32_t sheetIndex, TBaseChartCache* cache,
                                                            bool showHiddenData);
  // Gives the title, values and categories links the series' definitions
  // and the chart-group link its index. Every definition is parsed before
  // anything changes; a link that is missing goes in before the END.
  void SetDefinition(TDrawingWorkbook* workbook, const TChartSeries& series, TBaseChartCache* cache);
  // The series as the subtree holds it: definitions printed with
  // printGlobals, values of the 1-based sheet, formats and options.
  std::shared_ptr<TChartSeries> GetValuesAndDefinition(TDrawingWorkbook* workbook, IFormulaPrintCells* cellList,
                                                       IFormulaPrintGlobals* printGlobals, int32_t sheetIndex,
                                                       bool getDefinitions, bool getValues, bool getOptions,
                                                       double fontScale, const TWState& wState,
                                                       bool showHiddenData) const;
  std::shared_ptr<TChartBubbleSeries> GetBubbleSeries(TDrawingWorkbook* workbook, IFormulaPrintCells* cellList,
                                                      IFormulaPrintGlobals* printGlobals, int32_t sheetIndex,
                                                      bool getDefinitions, bool getValues, const TWState& wState,
                                                      bool showHiddenData) const;
  // The formatting one DATAFORMAT gives; none without one.
  static std::unique_ptr<TChartSeriesOptions> GetSeriesOptions(TDrawingWorkbook* workbook,
                                                               const TChartBaseRecord* dataFormat);
  // The trendlines the related pseudo-series draw, in file order, each with
  // the line its pseudo-series' format gives.
  std::vector<std::shared_ptr<TChartTrendline>> GetTrendlines() const;
  // Adds the error bars the related pseudo-series give.
  void LoadRelated(TChartSeries& series, TDrawingWorkbook* workbook, IFormulaPrintCells* cellList,
                   IFormulaPrintGlobals* printGlobals, int32_t sheetIndex, const TWState& wState) const;
  // Plus and Minus of two records make Both; otherwise the bars that exist
  // win over the record's.
  static TChartErrorBarBarType CalcBarType(TChartErrorBarBarType recordBarType,
                                           const TChartErrorBars* existing);
  // The plot area of an axis group: its last PLOTAREA followed by a FRAME;
  // none otherwise.
  static std::shared_ptr<TChartPlotArea> GetPlotArea(TDrawingWorkbook* workbook, const TChartBaseRecord* axisParent,
                                                     const TChartPlotAreaPosition& position, bool hasLayout12);

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;

 private:
  std::vector<TChartSeriesRecord*> FRelated;
};

// The AI records of a chart, not owned, in the order they were added.
class TChartAIRecordCache : public TDedoDivObject {
 public:
  TChartAIRecordCache() { FList.reserve(4); }
  int32_t Add(TChartAIRecord* record);
  void Remove(TChartAIRecord* record);
  int32_t Get_Count() const { return int32_t(FList.size()); }
  TChartAIRecord* Get_Item(int32_t index) const;

  // The adjustment family, each a walk over every entry. A formula that
  // cannot follow keeps its tokens and is reported to the trace; the walk
  // goes on with the next one.
  void ClearBoundsToExternalSheets();
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  bool HasExternRefs() const;
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);

  const char* ClassName() const noexcept override { return "TChartAIRecordCache"; }

 private:
  std::vector<TChartAIRecord*> FList;
};

// The SERIES records of a chart, not owned: after grouping, the chart's
// series in file order, pseudo-series hanging at their parents.
class TChartSeriesRecordCache : public TDedoDivObject {
 public:
  TChartSeriesRecordCache() { FList.reserve(4); }
  int32_t Add(TChartSeriesRecord* record);
  void Remove(TChartSeriesRecord* record);
  int32_t Get_Count() const { return int32_t(FList.size()); }
  // A range error outside 0..Count-1.
  TChartSeriesRecord* Get_Item(int32_t index) const;
  // Attaches every series whose SERPARENT names another series to it and
  // takes it out of the list.
  void GroupPseudoSeries();

  const char* ClassName() const noexcept override { return "TChartSeriesRecordCache"; }

 private:
  std::vector<TChartSeriesRecord*> FList;
};

class TChartCache : public TBaseChartCache {
 public:
  TChartCache() : AI(std::make_unique<TChartAIRecordCache>()), Series(std::make_unique<TChartSeriesRecordCache>()) {}

  std::unique_ptr<TChartAIRecordCache> AI;
  std::unique_ptr<TChartSeriesRecordCache> Series;

  void GroupPseudoSeries() { Series->GroupPseudoSeries(); }

  const char* ClassName() const noexcept override { return "TChartCache"; }
};

// One level of a chart's record tree. The top-level list owns the cache;
// the nested lists refer to it.
class TChartRecordList : public TBaseRecordList<TBaseRecord> {
 public:
  // A top-level list with a new cache of its own.
  TChartRecordList();
  // A list bound to the cache of its chart; the cache must be a TChartCache
  // (ErrInternal otherwise).
  explicit TChartRecordList(TBaseChartCache* cache);
  ~TChartRecordList() override;

  // An empty list bound to cache.
  std::unique_ptr<TChartRecordList> CreateNewInstance(TBaseChartCache* cache) const {
    return std::make_unique<TChartRecordList>(cache);
  }
  TChartCache* GetCache() const { return FCache; }
  bool OwnsCache() const { return FOwnedCache != nullptr; }

  // The id of the record at index.
  int32_t IdAt(int32_t index) const { return Item(index)->GetId(); }
  // The chart record at index; none for a plain record.
  TChartBaseRecord* ChartAt(int32_t index) const;

  // The last record of class T (or derived from it), or none.
  template <class T>
  T* FindRec() const {
    for (int32_t i = Count() - 1; i >= 0; --i)
      if (T* rec = dynamic_cast<T*>(Item(i))) return rec;
    return nullptr;
  }

  // The size of every record of the tree.
  int64_t TotalTreeSize() const;

  // The adjustment family, passed to every AI record of the chart.
  void ClearBoundsToExternalSheets() { FCache->AI->ClearBoundsToExternalSheets(); }
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
    FCache->AI->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  }
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo) {
    FCache->AI->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  }
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
    FCache->AI->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  }
  void ArrangeRenameTable(const UString& oldName, const UString& newName) {
    FCache->AI->ArrangeRenameTable(oldName, newName);
  }
  void ArrangeCopySheet(TSheetInfo& sheetInfo) { FCache->AI->ArrangeCopySheet(sheetInfo); }
  bool HasExternRefs() const { return FCache->AI->HasExternRefs(); }
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges) { FCache->AI->UpdateDeletedRanges(deletedRanges); }

  // Unregisters a record and everything below it from the cache.
  void Unregister(TBaseRecord* record);

 protected:
  std::unique_ptr<TBaseRecord> CloneRecord(const TBaseRecord* record, TSheetInfo* sheetInfo) const override;
  void OnAdd(TBaseRecord* record, int32_t index) override;
  void OnDelete(TBaseRecord* record, int32_t) override { Unregister(record); }

 private:
  std::unique_ptr<TChartCache> FOwnedCache;
  TChartCache* FCache;
};

template <class T>
T* TChartBaseRecord::FindRec() const {
  return FChildren ? FChildren->FindRec<T>() : nullptr;
}

// The class of a record read inside a chart, by its id: the classes of the
// records the library reads fields of, a chart record for any other id
// above 0x1000 and a plain record for the rest. AI records read their
// formula with the workbook's names and function cache; a CONTINUE chain
// behind an AI record is dropped.
std::unique_ptr<TBaseRecord> CreateChartRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain,
                                               const TNameRecordList* names, TFunctionCache* functionCache);

}  // namespace dedodiv
