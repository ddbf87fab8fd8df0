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
  cache.SaveToXlsx(DataStream, u"pivotCacheDefinition", true, recordsUri);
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
    table->SaveToXlsx(DataStream, u"pivotTableDefinition", false);
  }
}

}  // namespace dedodiv
