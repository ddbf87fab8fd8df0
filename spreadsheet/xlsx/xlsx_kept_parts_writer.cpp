// Workbook-level parts the library carries from load to save: custom XML
// with its property parts, custom data, the user interface customisation,
// web add-in task panes, data models, parts of unknown relationship types,
// the connections part, the XML maps and the macro project. Kept texts and
// bytes are written as they are; only part names and relationship ids may
// be new.
//
// Custom XML made in memory is numbered after the highest item number read,
// its property part with the same number; a name that is taken already
// gets the next free one, so no two parts ever share a name.

#include <string>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/custom_data_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

constexpr char16_t KeptCustomDataPropsRelationshipType[] =
    u"http://schemas.microsoft.com/office/2007/relationships/customDataProps";
constexpr char16_t KeptCustomDataRelationshipType[] = u"http://schemas.microsoft.com/office/2007/relationships/customData";
constexpr char16_t KeptUserCustomizationRelationshipType[] =
    u"http://schemas.microsoft.com/office/2006/relationships/ui/userCustomization";

UString Decimal(int32_t v) {
  const std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

UString WorkbookUri() { return TOpenXmlNamespaces::WorkbookURI().ToString(); }

}  // namespace

// --- Custom XML ---

void TXlsxRecordWriter::WriteCustomXML() {
  if (KeptParts == nullptr) return;
  const TCustomDataStorageList& list = KeptParts->CustomXMLData;
  // Both counters start above every number in use, so an item made in
  // memory and its properties get the same new number, and a property
  // without a name of its own never becomes number 0.
  const int32_t maxPartId = list.Get_Count() > 0 ? list.Get_MaxPartId() : 0;
  int32_t itemCounter = maxPartId;
  int32_t propCounter = maxPartId;
  for (int32_t i = 0; i < list.Get_Count(); ++i) {
    const TCustomDataStorage& item = list.GetItems(i);
    UString name = item.PartUri;
    if (name.empty()) name = DataStream.CreateUniqueUri(u"/customXml/item" + Decimal(++itemCounter) + u".xml");
    TStream& part = DataStream.CreateBinPart(name, u"application/xml");
    DataStream.CreateRelationshipToUri(WorkbookUri(), name, TTargetMode::Internal,
                                       OpenXmlNamespaces.CustomXmlDataRelationshipType);
    if (!item.XML.empty()) StreamWriteAll(part, item.XML.data(), int64_t(item.XML.size()));
    WriteCustomXMLProps(name, propCounter, item);
  }
}

void TXlsxRecordWriter::WriteCustomXMLProps(const UString& itemUri, int32_t& propCounter,
                                            const TCustomDataStorage& item) {
  for (const auto& prop : item.CustomDataStorageProps) {
    UString name = prop->PartUri;
    if (name.empty()) {
      ++propCounter;
      name = DataStream.CreateUniqueUri(u"/customXml/itemProps" + Decimal(propCounter) + u".xml");
    }
    DataStream.CreatePart(name, u"application/vnd.openxmlformats-officedocument.customXmlProperties+xml");
    DataStream.CreateRelationshipToUri(itemUri, name, TTargetMode::Internal,
                                       OpenXmlNamespaces.CustomXmlDataPropsRelationshipType);
    DataStream.WriteDeclaration(false);
    DataStream.WriteRaw(prop->XML);
  }
}

// --- Custom data ---

void TXlsxRecordWriter::WriteCustomData() {
  if (KeptParts == nullptr) return;
  const TCustomDataStorageList& list = KeptParts->CustomData;
  for (int32_t i = 0; i < list.Get_Count(); ++i) {
    const TCustomDataStorage& item = list.GetItems(i);
    const UString name = item.PartUri.empty() ? DataStream.CreateUniqueUri(u"/customData/itemProps1.xml")
                                              : item.PartUri;
    TStream& part = DataStream.CreateBinPart(name, u"application/vnd.ms-excel.customDataProperties+xml");
    DataStream.CreateRelationshipToUri(WorkbookUri(), name, TTargetMode::Internal, KeptCustomDataPropsRelationshipType);
    if (!item.XML.empty()) StreamWriteAll(part, item.XML.data(), int64_t(item.XML.size()));
    WriteCustomItemData(name, item);
  }
}

void TXlsxRecordWriter::WriteCustomItemData(const UString& itemUri, const TCustomDataStorage& item) {
  for (const auto& prop : item.CustomDataStorageProps) {
    if (prop->PartUri.empty()) continue;  // data of an add-in always comes with its name
    DataStream.CreateRelationshipToUri(itemUri, prop->PartUri, TTargetMode::Internal, KeptCustomDataRelationshipType);
    DataStream.WritePart(prop->PartUri, prop->ContentType, prop->Bin);
  }
}

// --- Parts carried whole ---

void TXlsxRecordWriter::WriteUserCustomizations() {
  if (KeptParts == nullptr || KeptParts->UserCustomization.empty()) return;
  const UString name = u"/userCustomization/customUI.xml";
  DataStream.CreateRelationshipToUri(u"", name, TTargetMode::Internal, KeptUserCustomizationRelationshipType);
  DataStream.WritePart(name, u"application/xml", KeptParts->UserCustomization);
}

void TXlsxRecordWriter::WriteWebAddinTaskPanes() {
  if (KeptParts == nullptr) return;
  for (const auto& group : KeptParts->WebAddinTaskPanes) DataStream.WriteAllParts(u"", *group, true);
}

void TXlsxRecordWriter::WriteDataModels() {
  if (KeptParts == nullptr) return;
  for (const auto& group : KeptParts->DataModels) DataStream.WriteAllParts(WorkbookUri(), *group, true);
}

void TXlsxRecordWriter::WriteWorkbookParts() {
  if (KeptParts == nullptr) return;
  for (const auto& group : KeptParts->WorkbookParts) DataStream.WriteAllParts(WorkbookUri(), *group, true);
}

void TXlsxRecordWriter::WriteUnknownParts() {
  if (KeptParts == nullptr) return;
  for (const auto& group : KeptParts->UnknownParts) DataStream.WriteAllParts(u"", *group, true);
}

void TXlsxRecordWriter::WriteMacros(bool macroEnabled) {
  if (KeptParts == nullptr || !KeptParts->HasMacros() || !macroEnabled) return;
  for (const auto& part : KeptParts->MacroData) DataStream.WriteAllParts(WorkbookUri(), *part, true);
}

// --- Slicer and timeline caches ---

UString TXlsxRecordWriter::GetSlicerCacheURI(bool table, int32_t index) const {
  const int32_t before = table && KeptParts != nullptr ? int32_t(KeptParts->PivotSlicerCache.size()) : 0;
  return u"/xl/slicerCaches/slicerCache" + Decimal(before + index + 1) + u".xml";
}

UString TXlsxRecordWriter::GetTimelineCacheURI(int32_t index) {
  return u"/xl/timelineCaches/timelineCache" + Decimal(index + 1) + u".xml";
}

void TXlsxRecordWriter::WriteSlicerCacheParts(bool table) {
  if (KeptParts == nullptr) return;
  const std::vector<UString>& caches = table ? KeptParts->TableSlicerCache : KeptParts->PivotSlicerCache;
  for (size_t i = 0; i < caches.size(); ++i) {
    DataStream.CreatePart(GetSlicerCacheURI(table, int32_t(i)), u"application/vnd.ms-excel.slicerCache+xml");
    DataStream.CreateRelationshipFromUri(WorkbookUri(),
                                         u"http://schemas.microsoft.com/office/2007/relationships/slicerCache");
    DataStream.WriteRaw(caches[i]);
  }
}

void TXlsxRecordWriter::WriteTimelineCacheParts() {
  if (KeptParts == nullptr) return;
  for (size_t i = 0; i < KeptParts->TimelineCache.size(); ++i) {
    DataStream.CreatePart(GetTimelineCacheURI(int32_t(i)), u"application/vnd.ms-excel.timelineCache+xml");
    DataStream.CreateRelationshipFromUri(WorkbookUri(),
                                         u"http://schemas.microsoft.com/office/2011/relationships/timelineCache");
    DataStream.WriteRaw(KeptParts->TimelineCache[i]);
  }
}

// --- XML maps ---

void TXlsxRecordWriter::WriteXmlMap() {
  if (KeptParts == nullptr || KeptParts->XmlMap.Get_IsEmpty()) return;
  DataStream.CreatePart(TOpenXmlNamespaces::XmlMapURI().ToString(), u"application/xml");
  DataStream.CreateRelationshipFromUri(WorkbookUri(), OpenXmlNamespaces.XmlMapRelationshipType);
  WriteActualXmlMap(KeptParts->XmlMap);
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteActualXmlMap(const TXmlMap& map) {
  DataStream.WriteStartDocument(u"MapInfo", u"", TOpenXmlNamespaces::GetNamespaces(false).MainNamespace);
  DataStream.WriteAtt(u"SelectionNamespaces", map.Get_SelectionNamespaces());
  for (int32_t i = 0; i < map.Get_SchemaCount(); ++i) {
    const TXmlMapSchema& schema = map.GetSchema(i);
    DataStream.WriteStartElement(u"Schema", false);
    DataStream.WriteAtt(u"ID", schema.Id, true);
    DataStream.WriteAtt(u"SchemaRef", schema.SchemaRef, true);
    DataStream.WriteAtt(u"Namespace", schema.Namespace, true);
    DataStream.WriteAtt(u"SchemaLanguage", schema.Language, true);
    if (!schema.Xml.empty()) DataStream.WriteRaw(schema.Xml);
    DataStream.WriteEndElement();
  }
  for (int32_t i = 0; i < map.Get_MapCount(); ++i) {
    const TXmlMapMap& m = map.GetMap(i);
    DataStream.WriteStartElement(u"Map", false);
    DataStream.WriteAtt(u"ID", m.ID);
    DataStream.WriteAtt(u"Name", m.Name);
    DataStream.WriteAtt(u"RootElement", m.RootElement);
    DataStream.WriteAtt(u"SchemaID", m.SchemaID, true);
    DataStream.WriteAttTF(u"ShowImportExportValidationErrors", m.ShowImportExportValidationErrors);
    DataStream.WriteAttTF(u"AutoFit", m.AutoFit);
    DataStream.WriteAttTF(u"Append", m.Append);
    DataStream.WriteAttTF(u"PreserveSortAFLayout", m.PreserveSortAFLayout);
    DataStream.WriteAttTF(u"PreserveFormat", m.PreserveFormat);
    const TXmlMapDataBinding& b = m.DataBinding;
    DataStream.WriteStartElement(u"DataBinding", false);
    DataStream.WriteAtt(u"DataBindingName", b.DataBindingName, true);
    DataStream.WriteAttTF(u"FileBinding", b.FileBinding);
    DataStream.WriteAtt(u"ConnectionID", b.ConnectionID);
    DataStream.WriteAtt(u"FileBindingName", b.FileBindingName, true);
    DataStream.WriteAtt(u"DataBindingLoadMode", int32_t(b.DataBindingLoadMode));
    if (!b.Xml.empty()) DataStream.WriteRaw(b.Xml);
    DataStream.WriteEndElement();
    DataStream.WriteEndElement();
  }
}

}  // namespace dedodiv
