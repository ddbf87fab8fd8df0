#include "spreadsheet/xlsx/xlsx_timelines.h"

#include <algorithm>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

// The root element of the part the relationship names.
UString RelatedPartRoot(TOpenXmlReader& r, const UString& relationshipId) {
  r.SelectFromCurrentPartAndPush(relationshipId, UString(X15Namespace));
  UString xml;
  try {
    if (r.NextTag() && !r.Eof()) xml = r.GetXml();
  } catch (...) {
    r.PopPart();
    throw;
  }
  r.PopPart();
  return xml;
}

}  // namespace

void ReadTimelinePartRefs(TOpenXmlReader& r, std::u16string_view list, std::u16string_view reference,
                          std::vector<UString>& parts) {
  const TDefaultNamespaceGuard guard(r, UString(X15Namespace));
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() != list) {
      r.GetXml();
      return;
    }
    ReadXlsxChildren(r, [&] {
      const UString id = r.RecordName() == reference ? r.GetRelationship(u"id") : UString();
      if (!id.empty()) parts.push_back(RelatedPartRoot(r, id));
      r.FinishTagAndIgnoreChildren();
    });
  });
}

// --- Writing ---

UString TXlsxRecordWriter::GetTimelineUri(int32_t n) { return u"/xl/timelines/timeline" + IntToString(n) + u".xml"; }

namespace {

const std::vector<UString>* TimelinesOf(const TXlsxKeptParts* kept, const TSheet& sheet) {
  const std::vector<UString>* timelines = kept ? kept->TimelinesOf(sheet.SheetID) : nullptr;
  return timelines && !timelines->empty() ? timelines : nullptr;
}

}  // namespace

void TXlsxRecordWriter::WriteTimelines(const TSheet& sheet, int32_t timelineBase) {
  const std::vector<UString>* timelines = TimelinesOf(KeptParts, sheet);
  if (!timelines) return;
  DataStream.WriteStartElement(u"ext", false);
  DataStream.WriteAtt(u"xmlns", u"x15", std::u16string_view(), std::u16string_view(X15Namespace));
  DataStream.WriteAtt(u"uri", TimelineRefsExtUri);
  {
    const drawingml_xml::TDrawingMLPrefixScope prefix(DataStream, u"x15");
    DataStream.WriteStartElement(u"timelineRefs", false);
    for (size_t i = 0; i < timelines->size(); ++i) {
      DataStream.WriteStartElement(u"timelineRef", false);
      DataStream.WriteRelationship(u"id", DataStream.CurrentUri(), GetTimelineUri(timelineBase + int32_t(i) + 1));
      DataStream.WriteEndElement();
    }
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTimelineParts(TSheet& sheet, const TSheetRelationship& sheetRel,
                                           int32_t& timelineCounter) {
  const std::vector<UString>* timelines = TimelinesOf(KeptParts, sheet);
  if (!timelines) return;
  for (const UString& timeline : *timelines) {
    ++timelineCounter;
    DataStream.CreatePart(GetTimelineUri(timelineCounter), TimelineContentType);
    DataStream.CreateRelationshipFromUri(sheetRel.Uri, TimelineRelationshipType);
    DataStream.WriteRaw(timeline);
  }
}

void TXlsxRecordWriter::WriteTimelineCaches() {
  const UString workbook = TOpenXmlNamespaces::WorkbookURI().ToString();
  // The pivot caches only timelines use, numbered on from those of the
  // pivot tables.
  TXlsxPivotCacheList* caches = Get_Globals().XlsxPivotCache.get();
  if (caches && std::ranges::any_of(caches->FList, [](const auto& cache) { return cache->IsTimeline; })) {
    int32_t counter = 0;
    for (const auto& cache : caches->FList)
      if (!cache->LastSavedUri.empty()) ++counter;
    DataStream.WriteStartElement(u"ext", false);
    DataStream.WriteAtt(u"xmlns", u"x15", std::u16string_view(), std::u16string_view(X15Namespace));
    DataStream.WriteAtt(u"uri", TimelinePivotCachesExtUri);
    {
      const drawingml_xml::TDrawingMLPrefixScope prefix(DataStream, u"x15");
      DataStream.WriteStartElement(u"timelineCachePivotCaches", false);
      const drawingml_xml::TDrawingMLPrefixScope main(DataStream, u"");
      WriteOnePivotCache(*caches, counter, true);
    }
    DataStream.WriteEndElement();
    DataStream.WriteEndElement();
  }
  if (KeptParts == nullptr || KeptParts->TimelineCache.empty()) return;
  DataStream.WriteStartElement(u"ext", false);
  DataStream.WriteAtt(u"xmlns", u"x15", std::u16string_view(), std::u16string_view(X15Namespace));
  DataStream.WriteAtt(u"uri", TimelineCacheRefsExtUri);
  {
    const drawingml_xml::TDrawingMLPrefixScope prefix(DataStream, u"x15");
    DataStream.WriteStartElement(u"timelineCacheRefs", false);
    for (size_t i = 0; i < KeptParts->TimelineCache.size(); ++i) {
      DataStream.WriteStartElement(u"timelineCacheRef", false);
      DataStream.WriteRelationship(u"id", workbook, GetTimelineCacheURI(int32_t(i)));
      DataStream.WriteEndElement();
    }
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

}  // namespace dedodiv
