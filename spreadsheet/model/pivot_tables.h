#pragma once
// Pivot caches and pivot tables carried from load to save. The library does
// not compute pivot tables: it keeps each cache definition and each pivot
// table definition mostly as the XML read, and interprets only what the rest
// of the workbook can change under them: the source range of a cache (a
// range on a sheet, or a defined name or table name), the location of a
// pivot table, and which cache a pivot table uses.
//
// The source and the location follow inserted, deleted and moved cells and
// renamed tables; every cache definition is saved marked for refresh, with
// its records part carried as read beside it, and a save keeps only the
// caches a pivot table uses.
//
// Ownership: the workbook owns its cache list, each sheet its pivot table
// list; a pivot table borrows its cache from the list of its own workbook.
// A pivot table copied into another workbook takes a copy of its cache into
// that workbook's list, so it never points into a list it does not share.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/xlsx_attribute.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TOpenXmlReader;
class TSheetInfo;
class TWorkbook;
class TXlsxPivotCacheList;
class TDeletedRanges;
class IDeletedRangesNames;

// One child element of a cache or pivot table definition. The base keeps the
// element as read, which the xlsx writer writes back unchanged; the range
// operations do nothing here.
class TXlsxPivotRecord : public TFutureStorageRecord {
 public:
  TXlsxPivotRecord() = default;
  explicit TXlsxPivotRecord(TFutureStorageRecord kept) : TFutureStorageRecord(std::move(kept)) {}
  virtual ~TXlsxPivotRecord() = default;

  virtual std::unique_ptr<TXlsxPivotRecord> MemberwiseClone() const {
    return std::make_unique<TXlsxPivotRecord>(*this);
  }
  virtual void ArrangeInsertRange(const TXlsCellRange&, int32_t, int32_t, const TSheetInfo&) {}
  virtual void ArrangeMoveRange(const TXlsCellRange&, int32_t, int32_t, const TSheetInfo&) {}
  virtual void ArrangeRenameTable(const UString&, const UString&) {}
  virtual void UpdateDeletedRanges(TDeletedRanges&, IDeletedRangesNames&) {}
};

using TXlsxPivotCacheRecord = TXlsxPivotRecord;
using TXlsxPivotTableRecord = TXlsxPivotRecord;

// A range a cache reads from: a range on a named sheet (0-based; null when
// the source is given by name only), or a defined name or table name.
class TWorksheetSource : public TDedoDivObject {
 public:
  TXlsCellRange Refe = TXlsCellRange::Null();
  UString Name;
  UString Sheet;

  // The attributes "ref", "name" and "sheet" of the current element.
  void LoadAttsFromXlsx(TOpenXmlReader& DataStream);
  // The range moves only when the change happens on its sheet.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, const TSheetInfo& info);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const TSheetInfo& info);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  // While the workbook looks for unused names: a defined name the source
  // reads from is in use, and so are the names its formula uses.
  void UpdateDeletedRanges(TDeletedRanges& deleted, IDeletedRangesNames& names) const;

  const char* ClassName() const noexcept override { return "TWorksheetSource"; }

 private:
  bool OnChangedSheet(const TSheetInfo& info) const;
};

// One range of a consolidation source, with its page-item indexes (-1 for
// none).
class TRangeSet : public TDedoDivObject {
 public:
  std::array<int32_t, 4> ix{-1, -1, -1, -1};
  TWorksheetSource Source;

  void LoadFromXlsx(TOpenXmlReader& DataStream);
  const char* ClassName() const noexcept override { return "TRangeSet"; }
};

class TConsolidation : public TDedoDivObject {
 public:
  UString Pages;  // the "pages" element as read; empty for none
  std::vector<TRangeSet> RangeSets;
  bool AutoPage = false;

  void LoadXlsx(TOpenXmlReader& DataStream);
  void ReadRangeSets(TOpenXmlReader& DataStream);
  const char* ClassName() const noexcept override { return "TConsolidation"; }
};

// "cacheSource" of a type other than "external": the worksheet source or
// the consolidation are interpreted, its other children kept.
class TCacheSourceRecord : public TXlsxPivotCacheRecord {
 public:
  TCacheSourceRecord(UString aSourceType, int64_t aConnectionId)
      : SourceType(std::move(aSourceType)), ConnectionId(aConnectionId) {}

  UString SourceType;
  int64_t ConnectionId = -1;
  std::unique_ptr<TWorksheetSource> WorksheetSource;
  std::unique_ptr<TConsolidation> Consolidation;
  std::unique_ptr<TFutureStorage> FutureStorage;

  // A copy owns copies of the source, the consolidation and the kept XML.
  std::unique_ptr<TXlsxPivotRecord> MemberwiseClone() const override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          const TSheetInfo& info) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const TSheetInfo& info) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void UpdateDeletedRanges(TDeletedRanges& deleted, IDeletedRangesNames& names) override;
};

// "location" of a pivot table: its range (0-based) moves with the cells of
// its own sheet.
class TXlsxPivotLocationRecord : public TXlsxPivotTableRecord {
 public:
  TXlsCellRange Refe = TXlsCellRange::Null();
  int32_t firstHeaderRow = 0;
  int32_t firstDataRow = 0;
  int32_t firstDataCol = 0;
  int32_t rowPageCount = 0;
  int32_t colPageCount = 0;

  static std::unique_ptr<TXlsxPivotLocationRecord> Load(TOpenXmlReader& DataStream);
  std::unique_ptr<TXlsxPivotRecord> MemberwiseClone() const override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          const TSheetInfo& info) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const TSheetInfo& info) override;
};

// What a cache and a pivot table share: the root element's attributes as
// read and its children in document order.
class TXlsxPivot : public TDedoDivObject {
 public:
  // None for an object never read: it writes nothing.
  std::unique_ptr<std::vector<TXlsxAttribute>> Attributes;
  std::vector<std::unique_ptr<TXlsxPivotRecord>> FRecords;

  virtual int64_t Get_CacheId() const = 0;
  // The root's attributes but "id", "invalid", "refreshOnLoad" and
  // "upgradeOnRefresh"; with invalidate, "invalid" = "true" first.
  void LoadAtts(TOpenXmlReader& DataStream, bool invalidate);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, const TSheetInfo& info);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const TSheetInfo& info);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);

 protected:
  void CopyContentTo(TXlsxPivot& dest) const;
};

class TXlsxPivotCache : public TXlsxPivot {
 public:
  int64_t FCacheId = -1;
  UString LastSavedUri;
  bool HasRefs = false;
  bool IsPivotTable = false;
  bool IsTimeline = false;

  // The cache's records part as read (its stored rows), written back
  // beside the definition; the definition is saved marked for refresh, so
  // a program that refreshes replaces them. Empty when there was none.
  std::vector<uint8_t> RecordsData;
  UString RecordsContentType;

  int64_t Get_CacheId() const override { return FCacheId; }
  // The cache definition the "pivotCache" element at the reader points to,
  // read from its part; the reader stands after the element afterwards.
  static std::unique_ptr<TXlsxPivotCache> Load(TOpenXmlReader& DataStream);
  void ReadPivotCacheDefinition(TOpenXmlReader& DataStream);
  void ReadCacheSource(TOpenXmlReader& DataStream);
  // Id, part name and kind marks start empty; HasRefs and the records are
  // copied.
  std::unique_ptr<TXlsxPivotCache> Clone() const;
  const char* ClassName() const noexcept override { return "TXlsxPivotCache"; }
};

// An owning list of caches or pivot tables; the range operations reach
// every item.
template <class C>
class TXlsxPivotList : public TDedoDivObject {
 public:
  std::vector<std::unique_ptr<C>> FList;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, const TSheetInfo& info) {
    for (auto& item : FList) item->ArrangeInsertRange(range, rowCount, colCount, info);
  }
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const TSheetInfo& info) {
    for (auto& item : FList) item->ArrangeMoveRange(range, newRow, newCol, info);
  }
  void ArrangeRenameTable(const UString& oldName, const UString& newName) {
    for (auto& item : FList) item->ArrangeRenameTable(oldName, newName);
  }
};

class TXlsxPivotCacheList : public TXlsxPivotList<TXlsxPivotCache> {
 public:
  int32_t Get_Count() const { return int32_t(FList.size()); }
  // A "pivotCache" element of the workbook part (or of its timeline
  // extension, with isTimeline).
  void Load(TOpenXmlReader& DataStream, bool isTimeline);
  // The cache read under the id, or none.
  TXlsxPivotCache* FindCacheFromDisk(int64_t id) const;
  // Appends a cache made elsewhere (a copy from another workbook) under a
  // new id; gives it back.
  TXlsxPivotCache* AddCopy(std::unique_ptr<TXlsxPivotCache> cache);
  // Drops the caches neither a pivot table (HasRefs) nor a timeline uses,
  // and clears HasRefs of the others.
  void RemoveUnusedCaches();
  // Marks the defined names the caches' sources read from as in use.
  void UpdateDeletedRanges(TDeletedRanges& deleted, IDeletedRangesNames& names);
  const char* ClassName() const noexcept override { return "TXlsxPivotCacheList"; }

 private:
  std::map<int64_t, TXlsxPivotCache*> FCacheIdsOnDisk;
};

class TXlsxPivotTable : public TXlsxPivot {
 public:
  TXlsxPivotCache* FCache = nullptr;  // not owned; none when the id did not resolve

  int64_t Get_CacheId() const override { return FCache != nullptr ? FCache->FCacheId : -1; }
  // The root of a pivot table part; the cache is looked up in the list.
  void ReadPivotTable(TOpenXmlReader& DataStream, const TXlsxPivotCacheList* caches);
  // A copy for the destination of the sheet information: within one
  // workbook it uses the same cache; into another workbook it uses a copy
  // of the cache added to `destCaches` (none when that list is missing).
  std::unique_ptr<TXlsxPivotTable> Clone(const TSheetInfo& info, TXlsxPivotCacheList* destCaches) const;
  const char* ClassName() const noexcept override { return "TXlsxPivotTable"; }
};

class TXlsxPivotTableList : public TXlsxPivotList<TXlsxPivotTable> {
 public:
  int32_t Count() const { return int32_t(FList.size()); }
  TXlsxPivotTable& Add();
  // Marks the caches the pivot tables use; a pivot table without a cache is
  // dropped and reported in the trace.
  void MarkUsedCacheIds();
  void CopyTo(TXlsxPivotTableList& dest, const TSheetInfo& info, TXlsxPivotCacheList* destCaches) const;
  const char* ClassName() const noexcept override { return "TXlsxPivotTableList"; }
};

// Reads the pivot table parts the current sheet part relates to into the
// list (made when the first one is read).
void LoadPivotTables(TOpenXmlReader& DataStream, std::unique_ptr<TXlsxPivotTableList>& tables,
                     const TXlsxPivotCacheList* caches);

// Before a save: the caches the pivot tables of every sheet use are marked,
// pivot tables without a cache dropped, and unused caches removed.
void PreparePivotsToSave(TWorkbook& workbook);

}  // namespace dedodiv
