// Pivot caches and pivot tables in a package: the workbook part's list of
// caches (which names each cache's part), the cache definition parts and
// the pivot table parts of a sheet. Every cache definition is written
// marked for refresh; a pivot table part relates to the part its cache was
// given in this save.

#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {
const char16_t PivotCacheContentType[] =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml";
const char16_t PivotTableContentType[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml";

UString Numbered(std::u16string_view start, int32_t n) {
  const std::string digits = std::to_string(n);
  return UString(start) + UString(digits.begin(), digits.end()) + u".xml";
}
}  // namespace

// The markup of a cache or pivot table definition part, from what the
// reader kept and interpreted (model/pivot_tables.h).
namespace {

constexpr char16_t XmlnsNamespace[] = u"http://www.w3.org/2000/xmlns/";
constexpr char16_t MarkupCompatibility[] = u"http://schemas.openxmlformats.org/markup-compatibility/2006";

void WriteSourceAtts(TOpenXmlWriter& w, const TWorksheetSource& source) {
  if (!source.Refe.IsNull()) w.WriteAttAsRange(u"ref", source.Refe, false);
  w.WriteAtt(u"name", source.Name, true);
  w.WriteAtt(u"sheet", source.Sheet, true);
}

void WriteWorksheetSource(TOpenXmlWriter& w, const TWorksheetSource& source) {
  w.WriteStartElement(u"worksheetSource");
  WriteSourceAtts(w, source);
  w.WriteEndElement();
}

void WriteRangeSet(TOpenXmlWriter& w, const TRangeSet& set) {
  w.WriteStartElement(u"rangeSet", false);
  const char16_t* names[] = {u"i1", u"i2", u"i3", u"i4"};
  for (size_t i = 0; i < set.ix.size(); ++i)
    if (set.ix[i] >= 0) w.WriteAtt(names[i], set.ix[i]);
  WriteSourceAtts(w, set.Source);
  w.WriteEndElement();
}

void WriteConsolidation(TOpenXmlWriter& w, const TConsolidation& consolidation) {
  w.WriteStartElement(u"consolidation");
  w.WriteAtt(u"autoPage", consolidation.AutoPage ? u"1" : u"0");
  if (!consolidation.Pages.empty()) w.WriteRaw(consolidation.Pages);
  if (!consolidation.RangeSets.empty()) {
    w.WriteStartElement(u"rangeSets", false);
    w.WriteAtt(u"count", int32_t(consolidation.RangeSets.size()));
    for (const TRangeSet& set : consolidation.RangeSets) WriteRangeSet(w, set);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void WriteCacheSource(TOpenXmlWriter& w, const TCacheSourceRecord& record) {
  w.WriteStartElement(u"cacheSource");
  w.WriteAtt(u"type", record.SourceType, true);
  if (record.ConnectionId > 0) w.WriteAtt(u"connectionId", record.ConnectionId);
  if (record.WorksheetSource) WriteWorksheetSource(w, *record.WorksheetSource);
  if (record.Consolidation) WriteConsolidation(w, *record.Consolidation);
  w.WriteFutureStorage(record.FutureStorage.get());
  w.WriteEndElement();
}

void WriteLocation(TOpenXmlWriter& w, const TXlsxPivotLocationRecord& location) {
  w.WriteStartElement(u"location");
  if (!location.Refe.IsNull()) w.WriteAttAsRange(u"ref", location.Refe, false);
  w.WriteAtt(u"firstHeaderRow", location.firstHeaderRow);
  w.WriteAtt(u"firstDataRow", location.firstDataRow);
  w.WriteAtt(u"firstDataCol", location.firstDataCol);
  w.WriteAtt(u"rowPageCount", location.rowPageCount, 0);
  w.WriteAtt(u"colPageCount", location.colPageCount, 0);
  w.WriteEndElement();
}

// A record of a definition: the ones the reader interprets by their kind,
// any other as it was read.
void WritePivotRecord(TOpenXmlWriter& w, const TXlsxPivotRecord& record) {
  if (const auto* source = dynamic_cast<const TCacheSourceRecord*>(&record))
    WriteCacheSource(w, *source);
  else if (const auto* location = dynamic_cast<const TXlsxPivotLocationRecord*>(&record))
    WriteLocation(w, *location);
  else
    record.WriteFutureStorage(w);
}

// The part's root with the kept attributes ("cacheId" as Get_CacheId),
// the refresh flags when asked, then every record.
// With a records part name, the root refers to it ("r:id").
void WritePivotPart(TOpenXmlWriter& w, const TXlsxPivot& pivot, std::u16string_view rootName, bool refresh,
                    const UString& recordsUri = UString()) {
  if (!pivot.Attributes) return;
  w.WriteStartDocument(rootName, true);
  for (const TXlsxAttribute& a : *pivot.Attributes) {
    if (a.Namespace == XmlnsNamespace || a.Prefix == u"xmlns" || (a.Prefix.empty() && a.Name == u"xmlns")) continue;
    // The prefixes it names were declared on the root as read, and are not
    // declared again.
    if (a.Namespace == MarkupCompatibility && a.Name == u"Ignorable") continue;
    if (a.Name == u"cacheId" && a.Prefix.empty())
      w.WriteAtt(u"cacheId", pivot.Get_CacheId());
    else
      w.WriteAttRaw(a.Prefix, a.Prefix.empty() ? UString() : a.Namespace, a.Name, a.Value);
  }
  if (!recordsUri.empty()) w.WriteRelationship(u"id", w.CurrentUri(), recordsUri);
  if (refresh) {
    w.WriteAtt(u"refreshOnLoad", u"1");
    w.WriteAtt(u"upgradeOnRefresh", u"1");
  }
  for (const auto& record : pivot.FRecords) WritePivotRecord(w, *record);
  w.WriteEndDocument();
}

}  // namespace

void TXlsxRecordWriter::WritePivotCaches() {
  TXlsxPivotCacheList* caches = Get_Globals().XlsxPivotCache.get();
  if (caches == nullptr) return;
  int32_t counter = 0;
  // Names are given again in every save.
  for (auto& cache : caches->FList) cache->LastSavedUri.clear();
  DataStream.WriteStartElement(u"pivotCaches");
  WriteOnePivotCache(*caches, counter, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteOnePivotCache(TXlsxPivotCacheList& caches, int32_t& counter, bool timeline) {
  const UString workbook = TOpenXmlNamespaces::WorkbookURI().ToString();
  for (auto& cache : caches.FList) {
    if (!(timeline ? cache->IsTimeline : cache->IsPivotTable)) continue;
    DataStream.WriteStartElement(u"pivotCache");
    DataStream.WriteAtt(u"cacheId", cache->FCacheId);
    ++counter;
    cache->LastSavedUri = Numbered(u"/xl/pivotCache/pivotCacheDefinition", counter);
    DataStream.WriteRelationship(u"id", workbook, cache->LastSavedUri);
    DataStream.WriteEndElement();
  }
}

void TXlsxRecordWriter::WritePivotCacheParts() {
  TXlsxPivotCacheList* caches = Get_Globals().XlsxPivotCache.get();
  if (caches == nullptr) return;
  for (auto& cache : caches->FList)
    if (!cache->IsTimeline) WriteOnePivotCachePart(*cache);
  for (auto& cache : caches->FList)
    if (cache->IsTimeline) WriteOnePivotCachePart(*cache);
}

namespace {
constexpr char16_t PivotCacheRecordsContentType[] =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml";
}  // namespace

void TXlsxRecordWriter::WriteOnePivotCachePart(TXlsxPivotCache& cache) {
  // A cache the workbook part did not list has no name in this save.
  if (cache.LastSavedUri.empty() || !cache.Attributes) return;
  DataStream.CreatePart(cache.LastSavedUri, PivotCacheContentType);
  DataStream.CreateRelationshipFromUri(TOpenXmlNamespaces::WorkbookURI().ToString(),
                                       OpenXmlNamespaces.Get(TOfficeNamespace::PivotCacheDefRelationshipType));
  // The stored records go back beside the definition, numbered as it is.
  UString recordsUri;
  if (!cache.RecordsData.empty()) {
    recordsUri = cache.LastSavedUri;
    const size_t at = recordsUri.rfind(u"pivotCacheDefinition");
    if (at != UString::npos) recordsUri.replace(at, 20, u"pivotCacheRecords");
    else recordsUri.clear();
  }
  WritePivotPart(DataStream, cache, u"pivotCacheDefinition", true, recordsUri);
  if (!recordsUri.empty()) {
    DataStream.WritePart(recordsUri,
                         cache.RecordsContentType.empty() ? UString(PivotCacheRecordsContentType)
                                                          : cache.RecordsContentType,
                         cache.RecordsData);
    // The records' relationship type is the definition's, named for records.
    UString recordsType = OpenXmlNamespaces.Get(TOfficeNamespace::PivotCacheDefRelationshipType);
    const size_t at = recordsType.rfind(u"pivotCacheDefinition");
    if (at != UString::npos) recordsType.replace(at, 20, u"pivotCacheRecords");
    DataStream.CreateRelationshipToUri(cache.LastSavedUri, recordsUri, TTargetMode::Internal, recordsType);
  }
}

void TXlsxRecordWriter::WritePivotTableParts(TSheet& sheet, const UString& sheetUri, int32_t& pivotCounter) {
  if (!sheet.XlsxPivotTables) return;
  for (auto& table : sheet.XlsxPivotTables->FList) {
    // Without a cache, or with one this save did not write, a pivot table
    // would point at nothing.
    if (table->FCache == nullptr || table->FCache->LastSavedUri.empty() || !table->Attributes) continue;
    ++pivotCounter;
    const UString uri = DataStream.CreateUniqueUri(Numbered(u"/xl/pivotTables/pivotTable", pivotCounter));
    DataStream.CreatePart(uri, PivotTableContentType);
    DataStream.CreateRelationshipFromUri(sheetUri, OpenXmlNamespaces.Get(TOfficeNamespace::PivotTableRelationshipType));
    DataStream.CreateRelationshipToUri(table->FCache->LastSavedUri, TTargetMode::Internal,
                                       OpenXmlNamespaces.Get(TOfficeNamespace::PivotCacheDefRelationshipType));
    WritePivotPart(DataStream, *table, u"pivotTableDefinition", false);
  }
}

}  // namespace dedodiv
