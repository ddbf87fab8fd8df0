// Pivot caches and pivot tables: reading the definitions, the range
// operations that reach their sources and locations, copies and the
// preparation of a save.

#include "spreadsheet/model/pivot_tables.h"

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

bool SameName(const UString& a, const UString& b) { return StringComparer::OrdinalIgnoreCase()->Equals(a, b); }

void Skip(TOpenXmlReader& r) { r.GetXml(); }

const UString& MainNamespace(TOpenXmlReader& r) { return r.OpenXmlNamespaces->MainNamespace; }

}  // namespace

// ---------------------------------------------------------------------------
// Sources

void TWorksheetSource::LoadAttsFromXlsx(TOpenXmlReader& r) {
  const UString& ref = r.GetAttribute(u"ref");
  Refe = ref.empty() ? TXlsCellRange::Null() : TOpenXmlReader::GetOneRangeAtt(ref, false);
  Name = r.GetAttribute(u"name");
  Sheet = r.GetAttribute(u"sheet");
}

bool TWorksheetSource::OnChangedSheet(const TSheetInfo& info) const {
  const TWorkbookGlobals* globals = TWorkbookGlobals::Of(info.SourceGlobals);
  if (Refe.IsNull() || globals == nullptr || info.InsSheet < 0 || info.InsSheet >= globals->Get_SheetCount())
    return false;
  return SameName(Sheet, globals->GetSheetName(info.InsSheet));
}

void TWorksheetSource::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                          const TSheetInfo& info) {
  if (OnChangedSheet(info)) TRangeManipulator::ArrangeInsertRange(Refe, range, rowCount, colCount, 0);
}

void TWorksheetSource::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                        const TSheetInfo& info) {
  if (OnChangedSheet(info)) TRangeManipulator::ArrangeMoveRange(Refe, range, newRow, newCol);
}

void TWorksheetSource::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (SameName(Name, oldName)) Name = newName;
}

void TWorksheetSource::UpdateDeletedRanges(TDeletedRanges& deleted, IDeletedRangesNames& names) const {
  if (Name.empty() || deleted.Update) return;
  const int32_t pos = names.GlobalNamePos(Name);
  if (pos < 0 || pos >= deleted.NameCount() || deleted.Referenced(pos)) return;
  deleted.Reference(pos);
  if (TParsedTokenList* formula = names.NameFormula(pos))
    TTokenManipulator::UpdateDeletedRanges(*formula, deleted, names);
}

void TRangeSet::LoadFromXlsx(TOpenXmlReader& r) {
  ix = {r.GetAttributeAsInt(u"i1", -1), r.GetAttributeAsInt(u"i2", -1), r.GetAttributeAsInt(u"i3", -1),
        r.GetAttributeAsInt(u"i4", -1)};
  Source.LoadAttsFromXlsx(r);
  r.FinishTagAndIgnoreChildren();
}

void TConsolidation::LoadXlsx(TOpenXmlReader& r) {
  AutoPage = r.GetAttributeAsBool(u"autoPage", false);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"pages")
      Pages = r.GetXml();
    else if (name == u"rangeSets")
      ReadRangeSets(r);
    else
      Skip(r);
  });
}

void TConsolidation::ReadRangeSets(TOpenXmlReader& r) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"rangeSet")
      RangeSets.emplace_back().LoadFromXlsx(r);
    else
      Skip(r);
  });
}

std::unique_ptr<TXlsxPivotRecord> TCacheSourceRecord::MemberwiseClone() const {
  auto copy = std::make_unique<TCacheSourceRecord>(SourceType, ConnectionId);
  static_cast<TFutureStorageRecord&>(*copy) = static_cast<const TFutureStorageRecord&>(*this);
  if (WorksheetSource) copy->WorksheetSource = std::make_unique<TWorksheetSource>(*WorksheetSource);
  if (Consolidation) copy->Consolidation = std::make_unique<TConsolidation>(*Consolidation);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

void TCacheSourceRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                            const TSheetInfo& info) {
  if (WorksheetSource) WorksheetSource->ArrangeInsertRange(range, rowCount, colCount, info);
  if (Consolidation)
    for (TRangeSet& set : Consolidation->RangeSets) set.Source.ArrangeInsertRange(range, rowCount, colCount, info);
}

void TCacheSourceRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                          const TSheetInfo& info) {
  if (WorksheetSource) WorksheetSource->ArrangeMoveRange(range, newRow, newCol, info);
  if (Consolidation)
    for (TRangeSet& set : Consolidation->RangeSets) set.Source.ArrangeMoveRange(range, newRow, newCol, info);
}

void TCacheSourceRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (WorksheetSource) WorksheetSource->ArrangeRenameTable(oldName, newName);
  if (Consolidation)
    for (TRangeSet& set : Consolidation->RangeSets) set.Source.ArrangeRenameTable(oldName, newName);
}

void TCacheSourceRecord::UpdateDeletedRanges(TDeletedRanges& deleted, IDeletedRangesNames& names) {
  if (WorksheetSource) WorksheetSource->UpdateDeletedRanges(deleted, names);
}

// ---------------------------------------------------------------------------
// Location

std::unique_ptr<TXlsxPivotLocationRecord> TXlsxPivotLocationRecord::Load(TOpenXmlReader& r) {
  auto location = std::make_unique<TXlsxPivotLocationRecord>();
  const UString& ref = r.GetAttribute(u"ref");
  if (!ref.empty()) location->Refe = TOpenXmlReader::GetOneRangeAtt(ref, false);
  location->firstHeaderRow = r.GetAttributeAsInt(u"firstHeaderRow", 0);
  location->firstDataRow = r.GetAttributeAsInt(u"firstDataRow", 0);
  location->firstDataCol = r.GetAttributeAsInt(u"firstDataCol", 0);
  location->rowPageCount = r.GetAttributeAsInt(u"rowPageCount", 0);
  location->colPageCount = r.GetAttributeAsInt(u"colPageCount", 0);
  r.FinishTagAndIgnoreChildren();
  return location;
}

std::unique_ptr<TXlsxPivotRecord> TXlsxPivotLocationRecord::MemberwiseClone() const {
  return std::make_unique<TXlsxPivotLocationRecord>(*this);
}

void TXlsxPivotLocationRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                  const TSheetInfo& info) {
  if (!Refe.IsNull() && info.InsSheet == info.DestFormulaSheet)
    TRangeManipulator::ArrangeInsertRange(Refe, range, rowCount, colCount, 1);
}

void TXlsxPivotLocationRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                                const TSheetInfo& info) {
  if (!Refe.IsNull() && info.InsSheet == info.DestFormulaSheet)
    TRangeManipulator::ArrangeMoveRange(Refe, range, newRow, newCol);
}

// ---------------------------------------------------------------------------
// Caches and pivot tables

void TXlsxPivot::LoadAtts(TOpenXmlReader& r, bool invalidate) {
  Attributes = std::make_unique<std::vector<TXlsxAttribute>>();
  if (invalidate) Attributes->push_back(TXlsxAttribute::Create(u"", u"invalid", u"true", u""));
  for (TXlsxAttribute& a : r.GetAttributes()) {
    if (a.Name == u"id" || a.Name == u"invalid" || a.Name == u"refreshOnLoad" || a.Name == u"upgradeOnRefresh")
      continue;
    Attributes->push_back(std::move(a));
  }
}

void TXlsxPivot::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                    const TSheetInfo& info) {
  for (auto& record : FRecords) record->ArrangeInsertRange(range, rowCount, colCount, info);
}

void TXlsxPivot::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const TSheetInfo& info) {
  for (auto& record : FRecords) record->ArrangeMoveRange(range, newRow, newCol, info);
}

void TXlsxPivot::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (auto& record : FRecords) record->ArrangeRenameTable(oldName, newName);
}

void TXlsxPivot::CopyContentTo(TXlsxPivot& dest) const {
  if (Attributes) dest.Attributes = std::make_unique<std::vector<TXlsxAttribute>>(*Attributes);
  dest.FRecords.clear();
  for (const auto& record : FRecords) dest.FRecords.push_back(record->MemberwiseClone());
}

std::unique_ptr<TXlsxPivotCache> TXlsxPivotCache::Load(TOpenXmlReader& r) {
  auto cache = std::make_unique<TXlsxPivotCache>();
  cache->FCacheId = r.GetAttributeAsLong(u"cacheId", -1);
  const UString relId = r.GetRelationship(u"id");
  if (!relId.empty()) {
    r.SelectFromCurrentPartAndPush(relId, MainNamespace(r));
    try {
      ReadPartRoots(r, u"pivotCacheDefinition", [&] { cache->ReadPivotCacheDefinition(r); });
    } catch (...) {
      r.PopPart();
      throw;
    }
    r.PopPart();
  }
  r.FinishTagAndIgnoreChildren();
  return cache;
}

void TXlsxPivotCache::ReadPivotCacheDefinition(TOpenXmlReader& r) {
  // The stored records, when the definition points to them.
  const UString recordsId = r.GetRelationship(u"id");
  if (!recordsId.empty()) {
    TRelationship rel;
    RecordsData = r.GetRelationshipDataById(recordsId, 0, 0, RecordsContentType, rel);
    if (RecordsData.empty()) RecordsContentType.clear();
  }
  LoadAtts(r, true);
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"cacheSource")
      ReadCacheSource(r);
    else
      FRecords.push_back(std::make_unique<TXlsxPivotCacheRecord>(TFutureStorageRecord::Create(r)));
  });
}

void TXlsxPivotCache::ReadCacheSource(TOpenXmlReader& r) {
  const UString type = r.GetAttribute(u"type");
  if (type == u"external") {
    FRecords.push_back(std::make_unique<TXlsxPivotCacheRecord>(TFutureStorageRecord::Create(r)));
    return;
  }
  auto source = std::make_unique<TCacheSourceRecord>(type, r.GetAttributeAsLong(u"connectionId", -1));
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"consolidation") {
      source->Consolidation = std::make_unique<TConsolidation>();
      source->Consolidation->LoadXlsx(r);
    } else if (name == u"worksheetSource") {
      source->WorksheetSource = std::make_unique<TWorksheetSource>();
      source->WorksheetSource->LoadAttsFromXlsx(r);
      r.FinishTagAndIgnoreChildren();
    } else {
      TFutureStorage::Add(source->FutureStorage, TFutureStorageRecord::Create(r));
    }
  });
  FRecords.push_back(std::move(source));
}

std::unique_ptr<TXlsxPivotCache> TXlsxPivotCache::Clone() const {
  auto copy = std::make_unique<TXlsxPivotCache>();
  CopyContentTo(*copy);
  copy->HasRefs = HasRefs;
  copy->RecordsData = RecordsData;
  copy->RecordsContentType = RecordsContentType;
  return copy;
}

void TXlsxPivotCacheList::Load(TOpenXmlReader& r, bool isTimeline) {
  std::unique_ptr<TXlsxPivotCache> cache = TXlsxPivotCache::Load(r);
  (isTimeline ? cache->IsTimeline : cache->IsPivotTable) = true;
  FCacheIdsOnDisk[cache->FCacheId] = cache.get();
  FList.push_back(std::move(cache));
}

TXlsxPivotCache* TXlsxPivotCacheList::FindCacheFromDisk(int64_t id) const {
  const auto found = FCacheIdsOnDisk.find(id);
  return found == FCacheIdsOnDisk.end() ? nullptr : found->second;
}

TXlsxPivotCache* TXlsxPivotCacheList::AddCopy(std::unique_ptr<TXlsxPivotCache> cache) {
  int64_t id = 0;
  for (const auto& c : FList) id = std::max(id, c->FCacheId + 1);
  cache->FCacheId = id;
  cache->IsPivotTable = true;
  FList.push_back(std::move(cache));
  return FList.back().get();
}

void TXlsxPivotCacheList::RemoveUnusedCaches() {
  for (size_t i = FList.size(); i-- > 0;) {
    TXlsxPivotCache& cache = *FList[i];
    if (cache.HasRefs || cache.IsTimeline) {
      cache.HasRefs = false;
      continue;
    }
    for (auto it = FCacheIdsOnDisk.begin(); it != FCacheIdsOnDisk.end();)
      it = it->second == &cache ? FCacheIdsOnDisk.erase(it) : std::next(it);
    FList.erase(FList.begin() + std::ptrdiff_t(i));
  }
}

void TXlsxPivotCacheList::UpdateDeletedRanges(TDeletedRanges& deleted, IDeletedRangesNames& names) {
  for (auto& cache : FList)
    for (auto& record : cache->FRecords) record->UpdateDeletedRanges(deleted, names);
}

void TXlsxPivotTable::ReadPivotTable(TOpenXmlReader& r, const TXlsxPivotCacheList* caches) {
  LoadAtts(r, false);
  const int64_t cacheId = r.GetAttributeAsLong(u"cacheId", -1);
  if (cacheId >= 0 && caches != nullptr) FCache = caches->FindCacheFromDisk(cacheId);
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"location")
      FRecords.push_back(TXlsxPivotLocationRecord::Load(r));
    else
      FRecords.push_back(std::make_unique<TXlsxPivotTableRecord>(TFutureStorageRecord::Create(r)));
  });
}

std::unique_ptr<TXlsxPivotTable> TXlsxPivotTable::Clone(const TSheetInfo& info, TXlsxPivotCacheList* destCaches) const {
  auto copy = std::make_unique<TXlsxPivotTable>();
  CopyContentTo(*copy);
  if (!info.DiffWorkbook())
    copy->FCache = FCache;
  else if (FCache != nullptr && destCaches != nullptr)
    copy->FCache = destCaches->AddCopy(FCache->Clone());
  return copy;
}

TXlsxPivotTable& TXlsxPivotTableList::Add() {
  FList.push_back(std::make_unique<TXlsxPivotTable>());
  return *FList.back();
}

void TXlsxPivotTableList::MarkUsedCacheIds() {
  for (size_t i = FList.size(); i-- > 0;) {
    if (FList[i]->FCache != nullptr) {
      FList[i]->FCache->HasRefs = true;
      continue;
    }
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxMissingPart, u"A pivot table whose pivot cache is missing was not saved."));
    FList.erase(FList.begin() + std::ptrdiff_t(i));
  }
}

void TXlsxPivotTableList::CopyTo(TXlsxPivotTableList& dest, const TSheetInfo& info,
                                 TXlsxPivotCacheList* destCaches) const {
  for (const auto& table : FList) dest.FList.push_back(table->Clone(info, destCaches));
}

void LoadPivotTables(TOpenXmlReader& r, std::unique_ptr<TXlsxPivotTableList>& tables,
                     const TXlsxPivotCacheList* caches) {
  const TPackagePartReader* part = r.CurrentPart();
  if (part == nullptr) return;
  const UString& type = r.OpenXmlNamespaces->Get(TOfficeNamespace::PivotTableRelationshipType);
  for (const TRelationship& rel : part->GetRelationshipsByType(type)) {
    if (rel.TargetMode != TTargetMode::Internal) continue;
    if (!tables) tables = std::make_unique<TXlsxPivotTableList>();
    TXlsxPivotTableList& list = *tables;
    r.SelectFromCurrentPartAndPush(rel.Id, MainNamespace(r));
    try {
      ReadPartRoots(r, u"pivotTableDefinition", [&] { list.Add().ReadPivotTable(r, caches); });
    } catch (...) {
      r.PopPart();
      throw;
    }
    r.PopPart();
  }
}

void PreparePivotsToSave(TWorkbook& workbook) {
  TSheetList& sheets = workbook.Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    if (sheets.Item(i).XlsxPivotTables) sheets.Item(i).XlsxPivotTables->MarkUsedCacheIds();
  if (workbook.Globals().XlsxPivotCache) workbook.Globals().XlsxPivotCache->RemoveUnusedCaches();
}

}  // namespace dedodiv
