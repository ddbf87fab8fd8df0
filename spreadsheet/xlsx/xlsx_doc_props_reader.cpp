// Document properties, custom XML, custom data and the parts a package
// carries without the library interpreting them, read into the document
// property store and the kept parts of the load; and the print settings of
// a chart.
//
// Core-property elements are recognised by namespace and local name,
// whatever prefixes the file uses; dates stay the text the file holds.
// Parts a relationship names but the package lacks are left out as the
// package reader decides (an error only when the error actions ask).

#include <memory>

#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/package/custom_data_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_sheet_settings_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

constexpr char16_t DcElementsNamespace[] = u"http://purl.org/dc/elements/1.1/";
constexpr char16_t DcTermsNamespace[] = u"http://purl.org/dc/terms/";
constexpr char16_t CustomDataPropsRelationshipType[] =
    u"http://schemas.microsoft.com/office/2007/relationships/customDataProps";
constexpr char16_t CustomDataRelationshipType[] = u"http://schemas.microsoft.com/office/2007/relationships/customData";
constexpr char16_t UserCustomizationRelationshipType[] =
    u"http://schemas.microsoft.com/office/2006/relationships/ui/userCustomization";
constexpr char16_t WebExtensionTaskPanesRelationshipType[] =
    u"http://schemas.microsoft.com/office/2011/relationships/webextensiontaskpanes";
constexpr char16_t VbaProjectRelationshipType[] = u"http://schemas.microsoft.com/office/2006/relationships/vbaProject";
constexpr char16_t CorePropertiesRelationshipType[] =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// Moves to the first element of a part just selected; false when the part
// is missing or holds none.
bool AtRoot(TOpenXmlReader& r) {
  if (r.CurrentPart() == nullptr) return false;
  if (r.RecordLocalName().empty() && !r.NextTag()) return false;
  // The reader may stand on the root with all of the input read (a root
  // written empty at the very end of the part): that is no end.
  while (r.AtEndElement())
    if (r.Eof() || !r.NextTag()) return false;
  return !r.RecordLocalName().empty();
}

// The children of the root element of a part just selected.
template <class F>
void ReadRootChildren(TOpenXmlReader& r, std::u16string_view rootWord, F&& onChild) {
  ReadPartRoots(r, rootWord, [&] { ReadXlsxChildren(r, onChild); });
}

}  // namespace

// --- Document properties ---

void TXlsxRecordLoader::ReadCoreFileProperties(TFileProps& FileProps) {
  FileProps.Core = std::make_unique<TCoreFileProps>();
  TCoreFileProps& core = *FileProps.Core;
  DataStream.SelectCoreFileProps();
  ReadRootChildren(DataStream, u"coreProperties", [&] {
    const std::u16string_view ns = DataStream.RecordNamespace();
    const UString name = DataStream.RecordLocalName();
    UString* target = nullptr;
    if (ns == DcElementsNamespace) {
      if (name == u"creator") target = &core.Creator;
      else if (name == u"description") target = &core.Description;
      else if (name == u"subject") target = &core.Subject;
      else if (name == u"title") target = &core.Title;
    } else if (ns == DcTermsNamespace) {
      if (name == u"created") target = &core.CreationDate;
      else if (name == u"modified") target = &core.ModifiedDate;
    } else if (ns == DataStream.DefaultNamespace) {
      if (name == u"category") target = &core.Category;
      else if (name == u"contentStatus") target = &core.Status;
      else if (name == u"keywords") target = &core.Keywords;
      else if (name == u"lastModifiedBy") target = &core.LastModifiedBy;
      else if (name == u"lastPrinted") target = &core.LastPrintedDate;
      else if (name == u"revision") target = &core.Revision;
      else if (name == u"version") target = &core.Version;
    }
    if (target != nullptr)
      *target = DataStream.ReadValueAsString();
    else
      DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadExtendedFileProperties(TFileProps& FileProps) {
  FileProps.Extended = std::make_unique<TExtendedFileProps>();
  TExtendedFileProps& extended = *FileProps.Extended;
  DataStream.SelectExtendedFileProps();
  ReadRootChildren(DataStream, u"Properties", [&] {
    const UString& name = DataStream.RecordName();
    UString* target = nullptr;
    if (name == u"Application") target = FileProps.Core ? &FileProps.Core->NameOfCreatingApplication : nullptr;
    else if (name == u"Company") target = &extended.Company;
    else if (name == u"HyperlinkBase") target = &extended.HyperlinkBase;
    else if (name == u"Manager") target = &extended.Manager;
    else if (name == u"Template") target = &extended.Template;
    if (target != nullptr)
      *target = DataStream.ReadValueAsString();
    else
      DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxRecordLoader::ReadCustomFileProperties(TFileProps& FileProps) {
  FileProps.Custom = std::make_unique<TCustomFileProps>();
  TCustomFileProps& custom = *FileProps.Custom;
  DataStream.SelectCustomFileProps();
  const UString& vtTransitional = TOpenXmlNamespaces::GetNamespaces(false).PropertiesVTypeNamespace;
  const UString& vtStrict = TOpenXmlNamespaces::GetNamespaces(true).PropertiesVTypeNamespace;
  ReadRootChildren(DataStream, u"Properties", [&] {
    if (DataStream.RecordName() != u"property") {
      DataStream.FinishTagAndIgnoreChildren();
      return;
    }
    const UString name = DataStream.GetAttribute(u"name");
    const UString fmtid = DataStream.GetAttribute(u"fmtid");
    const int32_t pid = DataStream.GetAttributeAsInt(u"pid", 0);
    const UString linkTarget = DataStream.GetAttribute(u"linkTarget");
    ReadXlsxChildren(DataStream, [&] {
      const std::u16string_view ns = DataStream.RecordNamespace();
      const UString local = DataStream.RecordLocalName();
      const TDocumentCustomPropertyType type = ns == vtTransitional || ns == vtStrict
                                                   ? TCustomFileProps::TypeOfValueElement(local)
                                                   : TDocumentCustomPropertyType::Unknown;
      const UString value = DataStream.ReadValueAsString();
      if (type == TDocumentCustomPropertyType::Unknown)
        custom.Add(name, fmtid, pid, linkTarget, type, value, local);
      else
        custom.Add(name, fmtid, pid, linkTarget, type, value);
    });
  });
}

void TXlsxRecordLoader::ReadSheetMetadata(TWorkbookGlobals& /*Globals*/) {}

// --- Custom XML and custom data ---

void TXlsxRecordLoader::ReadCustomXMLData(TCustomDataStorageList& list) {
  list.Clear();
  const UString workbook = DataStream.GetWorkbookUri();
  DataStream.SelectMasterPartFromUri(workbook, OpenXmlNamespaces->MainNamespace);
  const std::vector<UString> items = DataStream.GetUrisForCurrentPartRelationship(
      OpenXmlNamespaces->CustomXmlDataRelationshipType);
  for (const UString& uri : items) {
    UString contentType;
    std::vector<uint8_t> bytes = DataStream.GetPart(uri, contentType);
    TCustomDataStorage& item = list.Add(std::make_unique<TCustomDataStorage>(uri, std::move(bytes)));
    DataStream.SelectMasterPartFromUri(uri, UString());
    const std::vector<UString> props = DataStream.GetUrisForCurrentPartRelationship(
        OpenXmlNamespaces->CustomXmlDataPropsRelationshipType);
    for (const UString& propUri : props) {
      DataStream.SelectMasterPartFromUri(propUri, OpenXmlNamespaces->CustomXmlDataPropsNamespace);
      if (!AtRoot(DataStream)) continue;
      item.CustomDataStorageProps.push_back(std::make_unique<TCustomDataStorageProp>(propUri, DataStream.GetXml()));
    }
  }
}

void TXlsxRecordLoader::ReadCustomData(TCustomDataStorageList& list) {
  list.Clear();
  const UString workbook = DataStream.GetWorkbookUri();
  DataStream.SelectMasterPartFromUri(workbook, OpenXmlNamespaces->MainNamespace);
  const std::vector<UString> items = DataStream.GetUrisForCurrentPartRelationship(CustomDataPropsRelationshipType);
  for (const UString& uri : items) {
    UString contentType;
    std::vector<uint8_t> bytes = DataStream.GetPart(uri, contentType);
    TCustomDataStorage& item = list.Add(std::make_unique<TCustomDataStorage>(uri, std::move(bytes)));
    DataStream.SelectMasterPartFromUri(uri, UString());
    const std::vector<UString> data = DataStream.GetUrisForCurrentPartRelationship(CustomDataRelationshipType);
    for (const UString& dataUri : data) {
      UString dataType;
      std::vector<uint8_t> dataBytes = DataStream.GetPart(dataUri, dataType);
      item.CustomDataStorageProps.push_back(
          std::make_unique<TCustomDataStorageProp>(dataUri, std::move(dataBytes), dataType));
    }
  }
}

// --- Parts carried whole ---

void TXlsxRecordLoader::ReadUserCustomization(TXlsxKeptParts& Kept) {
  Kept.UserCustomization = DataStream.GetPart(UString(), UserCustomizationRelationshipType, 0, 0);
}

void TXlsxRecordLoader::ReadWebAddinTaskPanes(TXlsxKeptParts& Kept) {
  Kept.WebAddinTaskPanes = DataStream.GetAllPartsInclusive(UString(), WebExtensionTaskPanesRelationshipType);
}

void TXlsxRecordLoader::ReadDataModels(TXlsxKeptParts& Kept) {
  Kept.DataModels =
      DataStream.GetAllPartsInclusive(DataStream.GetWorkbookUri(), TOpenXmlNamespaces::DataModelRelationshipType());
}

void TXlsxRecordLoader::ReadWorkbookParts(TXlsxKeptParts& Kept) {
  Kept.WorkbookParts.clear();
  const UString workbook = DataStream.GetWorkbookUri();
  for (std::u16string_view type : KeptWorkbookRelationshipTypes()) {
    TPartsAndRelationshipsList parts = DataStream.GetAllPartsInclusive(workbook, UString(type));
    for (auto& part : parts)
      if (!part->Data.empty()) Kept.WorkbookParts.push_back(std::move(part));
  }
}

// Parts of the package that no reader interprets, the document thumbnail
// among them, are carried whole.
void TXlsxRecordLoader::ReadUnknownParts(TXlsxKeptParts& Kept) {
  const std::vector<UString> known{OpenXmlNamespaces->documentRelationshipType,
                                   CorePropertiesRelationshipType,
                                   OpenXmlNamespaces->ExtendedFilePropsRelationshipType,
                                   OpenXmlNamespaces->CustomFilePropsRelationshipType,
                                   CustomDataPropsRelationshipType,
                                   VbaProjectRelationshipType,
                                   UserCustomizationRelationshipType,
                                   OpenXmlNamespaces->CustomXmlDataRelationshipType,
                                   WebExtensionTaskPanesRelationshipType};
  Kept.UnknownParts = DataStream.GetAllParts(UString(), known);
}

void TXlsxRecordLoader::ReadMacros(TXlsxKeptParts& Kept) {
  TPartsAndRelationshipsList parts = DataStream.GetAllPartsInclusive(DataStream.GetWorkbookUri(), VbaProjectRelationshipType);
  // As the workbook object takes them: an empty list changes nothing.
  if (!parts.empty()) Kept.MacroData = std::move(parts);
}

// --- Print settings of a chart ---

std::unique_ptr<TPageSetup> TXlsxRecordLoader::ReadChartPrintSettings() {
  auto setup = std::make_unique<TPageSetup>();
  ReadXlsxChildren(DataStream, [&] {
    const UString& name = DataStream.RecordName();
    if (name == u"headerFooter")
      TXlsxSheetSettingsReader::ReadHeaderFooter(DataStream, *setup);
    else if (name == u"pageMargins")
      TXlsxSheetSettingsReader::ReadPageMargins(DataStream, *setup, u"l", u"t", u"r", u"b");
    else if (name == u"pageSetup")
      TXlsxSheetSettingsReader::ReadPageSetup(DataStream, *setup);
    else
      DataStream.FinishTagAndIgnoreChildren();
  });
  return setup;
}

// --- XML maps ---

void TXlsxRecordLoader::ReadXmlMap(TXlsxKeptParts& Kept) {
  DataStream.SelectXmlMap();
  if (DataStream.CurrentPart() == nullptr) return;
  TXmlMap& map = Kept.XmlMap;
  // The first child element of the current element as text, or nothing
  // when it is empty; the reader moves past the element.
  auto firstChildXml = [&]() {
    UString xml;
    ReadXlsxChildren(DataStream, [&] {
      if (xml.empty())
        xml = DataStream.GetXml();
      else
        DataStream.FinishTagAndIgnoreChildren();
    });
    return xml;
  };
  auto readBinding = [&](TXmlMapDataBinding& b) {
    b.DataBindingName = DataStream.GetAttribute(u"DataBindingName");
    b.FileBinding = DataStream.GetAttributeAsBool(u"FileBinding", false);
    b.ConnectionID = DataStream.GetAttributeAsLong(u"ConnectionID", 0);
    b.FileBindingName = DataStream.GetAttribute(u"FileBindingName");
    const int64_t mode = DataStream.GetAttributeAsLong(u"DataBindingLoadMode", 0);
    b.DataBindingLoadMode = mode >= 0 && mode <= 4 ? TDataBindingLoadMode(mode) : TDataBindingLoadMode::None;
    b.Xml = firstChildXml();
  };
  auto readMap = [&](TXmlMapMap& m) {
    m.ID = DataStream.GetAttributeAsLong(u"ID", 0);
    m.Name = DataStream.GetAttribute(u"Name");
    m.RootElement = DataStream.GetAttribute(u"RootElement");
    m.SchemaID = DataStream.GetAttribute(u"SchemaID");
    m.ShowImportExportValidationErrors = DataStream.GetAttributeAsBool(u"ShowImportExportValidationErrors", false);
    m.AutoFit = DataStream.GetAttributeAsBool(u"AutoFit", false);
    m.Append = DataStream.GetAttributeAsBool(u"Append", false);
    m.PreserveSortAFLayout = DataStream.GetAttributeAsBool(u"PreserveSortAFLayout", false);
    m.PreserveFormat = DataStream.GetAttributeAsBool(u"PreserveFormat", false);
    ReadXlsxChildren(DataStream, [&] {
      if (DataStream.RecordLocalName() == u"DataBinding")
        readBinding(m.DataBinding);
      else
        DataStream.FinishTagAndIgnoreChildren();
    });
  };
  if (!AtRoot(DataStream)) return;
  while (!DataStream.Eof()) {
    if (DataStream.AtEndElement()) {
      if (!DataStream.NextTag()) break;
      continue;
    }
    if (DataStream.RecordLocalName() != u"MapInfo") {
      DataStream.FinishTagAndIgnoreChildren();
      continue;
    }
    map.Set_SelectionNamespaces(DataStream.GetAttribute(u"SelectionNamespaces"));
    ReadXlsxChildren(DataStream, [&] {
      const UString& local = DataStream.RecordLocalName();
      if (local == u"Schema") {
        TXmlMapSchema& s = map.AddSchema();
        s.Id = DataStream.GetAttribute(u"ID");
        s.SchemaRef = DataStream.GetAttribute(u"SchemaRef");
        s.Namespace = DataStream.GetAttribute(u"Namespace");
        s.Language = DataStream.GetAttribute(u"SchemaLanguage");
        s.Xml = firstChildXml();
      } else if (local == u"Map") {
        readMap(map.AddMap());
      } else {
        DataStream.FinishTagAndIgnoreChildren();
      }
    });
  }
}

}  // namespace dedodiv
