// The two namespace tables: each value is one of four bases of its form
// followed by a suffix shared by both forms, except the two property words,
// which change spelling, and the thumbnail relationship, whose base differs.

#include "spreadsheet/package/open_xml_names.h"

namespace dedodiv {

namespace {

constexpr char16_t TransitionalHost[] = u"http://schemas.openxmlformats.org";
constexpr char16_t StrictHost[] = u"http://purl.oclc.org";

TUri PartName(const char16_t* name) { return TUri::Create(name, TUriKind::Relative); }

}  // namespace

// Fills a table from the bases and words of its form, in the order of the
// entries; the main namespace's text ends up mapped to the table namespace,
// which repeats it.
struct TOpenXmlNamespacesBuilder {
  static std::unique_ptr<TOpenXmlNamespaces> GetStrictOrTransitionalNamespace(
      bool isStrict, const UString& spreadsheetML, const UString& officeDocument, const UString& drawingML,
      const UString& thumbnailBase, const UString& customPropertiesWord, const UString& extendedPropertiesWord) {
    auto t = std::make_unique<TOpenXmlNamespaces>(isStrict);
    using N = TOfficeNamespace;
    const UString rel = officeDocument + u"relationships/";
    t->SetNamespace(spreadsheetML + u"main", t->MainNamespace, N::MainNamespace);
    t->SetNamespace(rel + u"officeDocument", t->documentRelationshipType, N::DocumentRelationshipType);
    t->SetNamespace(rel + u"sharedStrings", t->sharedStringsRelationshipType, N::SharedStringsRelationshipType);
    t->SetNamespace(rel + u"styles", t->stylesRelationshipType, N::StylesRelationshipType);
    t->SetNamespace(rel + u"sheetMetadata", t->sheetMetadataRelationshipType, N::SheetMetadataRelationshipType);
    t->SetNamespace(rel + u"externalLinkPath", t->externalRelationshipType, N::ExternalRelationshipType);
    t->SetNamespace(rel + u"image", t->imageRelationshipType, N::ImageRelationshipType);
    t->SetNamespace(rel + u"theme", t->themeRelationshipType, N::ThemeRelationshipType);
    t->SetNamespace(officeDocument + u"relationships", t->RelationshipNamespace, N::RelationshipNamespace);
    t->SetNamespace(drawingML + u"main", t->DrawingNamespace, N::DrawingNamespace);
    t->SetNamespace(drawingML + u"spreadsheetDrawing", t->SpreadsheetDrawingNamespace, N::SpreadsheetDrawingNamespace);
    t->SetNamespace(drawingML + u"chart", t->ChartNamespace, N::ChartNamespace);
    t->SetNamespace(drawingML + u"chartDrawing", t->ChartDrawingNamespace, N::ChartDrawingNamespace);
    t->SetNamespace(rel + u"chartUserShapes", t->ChartDrawingRelationshipType, N::ChartDrawingRelationshipType);
    t->SetNamespace(rel + u"connections", t->ConnectionsRelationshipType, N::ConnectionsRelationshipType);
    t->SetNamespace(rel + u"xmlMaps", t->XmlMapRelationshipType, N::XmlMapRelationshipType);
    t->SetNamespace(rel + u"queryTable", t->QueryTableRelationshipType, N::QueryTableRelationshipType);
    t->SetNamespace(officeDocument + extendedPropertiesWord, t->ExtendedFilePropsNamespace, N::ExtendedFilePropsNamespace);
    t->SetNamespace(rel + extendedPropertiesWord, t->ExtendedFilePropsRelationshipType,
                    N::ExtendedFilePropsRelationshipType);
    t->SetNamespace(officeDocument + u"docPropsVTypes", t->PropertiesVTypeNamespace, N::PropertiesVTypeNamespace);
    t->SetNamespace(officeDocument + customPropertiesWord, t->CustomFilePropsNamespace, N::CustomFilePropsNamespace);
    t->SetNamespace(rel + customPropertiesWord, t->CustomFilePropsRelationshipType, N::CustomFilePropsRelationshipType);
    t->SetNamespace(rel + u"customXml", t->CustomXmlDataRelationshipType, N::CustomXmlDataRelationshipType);
    t->SetNamespace(rel + u"customXmlProps", t->CustomXmlDataPropsRelationshipType,
                    N::CustomXmlDataPropsRelationshipType);
    t->SetNamespace(officeDocument + u"customXmlDataProps", t->CustomXmlDataPropsNamespace,
                    N::CustomXmlDataPropsNamespace);
    t->SetNamespace(officeDocument + u"customXml", t->CustomXmlNamespace, N::CustomXmlNamespace);
    t->SetNamespace(rel + u"printerSettings", t->PrinterSettingsRelationshipType, N::PrinterSettingsRelationshipType);
    t->SetNamespace(rel + u"pivotCacheDefinition", t->PivotCacheDefRelationshipType, N::PivotCacheDefRelationshipType);
    t->SetNamespace(rel + u"pivotTable", t->PivotTableRelationshipType, N::PivotTableRelationshipType);
    t->SetNamespace(t->MainNamespace, t->TableNamespace, N::TableNamespace);
    t->SetNamespace(rel + u"table", t->TableRelationshipType, N::TableRelationshipType);
    t->SetNamespace(rel + u"hyperlink", t->HyperlinkRelationshipType, N::HyperlinkRelationshipType);
    t->SetNamespace(rel + u"comments", t->CommentsRelationshipType, N::CommentsRelationshipType);
    t->SetNamespace(rel + u"drawing", t->DrawingRelationshipType, N::DrawingRelationshipType);
    t->SetNamespace(rel + u"worksheet", t->WorksheetRelationshipType, N::WorksheetRelationshipType);
    t->SetNamespace(rel + u"dialogsheet", t->DialogsheetRelationshipType, N::DialogsheetRelationshipType);
    t->SetNamespace(rel + u"chartsheet", t->ChartsheetRelationshipType, N::ChartsheetRelationshipType);
    t->SetNamespace(rel + u"chart", t->ChartRelationshipType, N::ChartRelationshipType);
    t->SetNamespace(rel + u"externalLink", t->ExternalLinkRelationshipType, N::ExternalLinkRelationshipType);
    t->SetNamespace(rel + u"oleObject", t->OleRelationshipType, N::OleRelationshipType);
    t->SetNamespace(thumbnailBase + u"relationships/metadata/thumbnail", t->ThumbnailRelationshipType,
                    N::ThumbnailRelationshipType);
    t->SetNamespace(rel + u"tableSingleCells", t->TableSingleCellsRelationshipType,
                    N::TableSingleCellsRelationshipType);
    return t;
  }

  static const TOpenXmlNamespaces& Strict() {
    static const std::unique_ptr<TOpenXmlNamespaces> table = [] {
      const UString office = UString(StrictHost) + u"/ooxml/officeDocument/";
      return GetStrictOrTransitionalNamespace(true, UString(StrictHost) + u"/ooxml/spreadsheetml/", office,
                                              UString(StrictHost) + u"/ooxml/drawingml/", office, u"customProperties",
                                              u"extendedProperties");
    }();
    return *table;
  }

  static const TOpenXmlNamespaces& Transitional() {
    static const std::unique_ptr<TOpenXmlNamespaces> table = [] {
      return GetStrictOrTransitionalNamespace(
          false, UString(TransitionalHost) + u"/spreadsheetml/2006/", UString(TransitionalHost) + u"/officeDocument/2006/",
          UString(TransitionalHost) + u"/drawingml/2006/", UString(TransitionalHost) + u"/package/2006/",
          u"custom-properties", u"extended-properties");
    }();
    return *table;
  }
};

TOpenXmlNamespaces::TOpenXmlNamespaces(bool isStrict) : IsStrict(isStrict) {}

void TOpenXmlNamespaces::SetNamespace(const UString& value, UString& field, TOfficeNamespace ns) {
  field = value;
  MapStringToEnum.SetItem(value, ns);
  MapEnumToString[static_cast<size_t>(ns)] = value;
}

const TOpenXmlNamespaces& TOpenXmlNamespaces::GetNamespaces(bool strict) {
  return strict ? TOpenXmlNamespacesBuilder::Strict() : TOpenXmlNamespacesBuilder::Transitional();
}

UString TOpenXmlNamespaces::Convert(const UString& s, bool fromStrict) {
  TOfficeNamespace ns;
  if (!GetNamespaces(fromStrict).TryGetEntry(s, ns)) return UString();
  return GetNamespaces(!fromStrict).Get(ns);
}

UString TOpenXmlNamespaces::TransitionalToStrict(const UString& s) { return Convert(s, false); }
UString TOpenXmlNamespaces::StrictToTransitional(const UString& s) { return Convert(s, true); }

#define DEDODIV_PART_NAME(Name, Text)              \
  const TUri& TOpenXmlNamespaces::Name() {         \
    static const TUri uri = PartName(Text);        \
    return uri;                                    \
  }
DEDODIV_PART_NAME(WorkbookURI, u"/xl/workbook.xml")
DEDODIV_PART_NAME(SSTURI, u"/xl/sharedStrings.xml")
DEDODIV_PART_NAME(ConnectionsURI, u"/xl/connections.xml")
DEDODIV_PART_NAME(XmlMapURI, u"/xl/xmlMaps.xml")
DEDODIV_PART_NAME(QueryTableBaseURI, u"/xl/queryTables/queryTable")
DEDODIV_PART_NAME(StylesURI, u"/xl/styles.xml")
DEDODIV_PART_NAME(ThemeURI, u"/xl/theme/theme1.xml")
DEDODIV_PART_NAME(ThemeXlsURI, u"/theme/theme/theme1.xml")
DEDODIV_PART_NAME(VBAURI, u"/xl/vbaProject.bin")
DEDODIV_PART_NAME(CoreFilePropsURI, u"/docProps/core.xml")
DEDODIV_PART_NAME(ExtendedFilePropsURI, u"/docProps/app.xml")
DEDODIV_PART_NAME(CustomFilePropsURI, u"/docProps/custom.xml")
DEDODIV_PART_NAME(ThemeManagerXlsURI, u"/theme/theme/themeManager.xml")
#undef DEDODIV_PART_NAME

const UString& TOpenXmlNamespaces::DataModelRelationshipType() {
  static const UString text = UString(TransitionalHost) + u"/officeDocument/2006/relationships/powerPivotData";
  return text;
}

}  // namespace dedodiv
