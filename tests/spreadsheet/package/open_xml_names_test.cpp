// The namespace tables: every value of both forms as the standards publish
// it, and the conversions between the forms.

#include "spreadsheet/package/open_xml_names.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using N = TOfficeNamespace;

constexpr char16_t T[] = u"http://schemas.openxmlformats.org/";
constexpr char16_t S[] = u"http://purl.oclc.org/ooxml/";

UString Tr(const char16_t* path) { return UString(T) + path; }
UString St(const char16_t* path) { return UString(S) + path; }

TEST(OpenXmlNamespaces, EveryValueOfBothForms) {
  struct Row {
    N Entry;
    UString Transitional, Strict;
  };
  const UString tr = u"officeDocument/2006/relationships/", sr = u"officeDocument/relationships/";
  auto rel = [&](const char16_t* word) { return Row{N::LastNamespace, UString(T) + tr + word, UString(S) + sr + word}; };
  auto with = [](Row r, N entry) {
    r.Entry = entry;
    return r;
  };
  const std::vector<Row> rows = {
      {N::MainNamespace, Tr(u"spreadsheetml/2006/main"), St(u"spreadsheetml/main")},
      with(rel(u"officeDocument"), N::DocumentRelationshipType),
      with(rel(u"sharedStrings"), N::SharedStringsRelationshipType),
      with(rel(u"styles"), N::StylesRelationshipType),
      with(rel(u"sheetMetadata"), N::SheetMetadataRelationshipType),
      with(rel(u"externalLinkPath"), N::ExternalRelationshipType),
      with(rel(u"image"), N::ImageRelationshipType),
      {N::HDPhotoRelationshipType, u"", u""},
      with(rel(u"theme"), N::ThemeRelationshipType),
      {N::RelationshipNamespace, Tr(u"officeDocument/2006/relationships"), St(u"officeDocument/relationships")},
      {N::DrawingNamespace, Tr(u"drawingml/2006/main"), St(u"drawingml/main")},
      {N::SpreadsheetDrawingNamespace, Tr(u"drawingml/2006/spreadsheetDrawing"), St(u"drawingml/spreadsheetDrawing")},
      {N::ChartNamespace, Tr(u"drawingml/2006/chart"), St(u"drawingml/chart")},
      {N::ChartDrawingNamespace, Tr(u"drawingml/2006/chartDrawing"), St(u"drawingml/chartDrawing")},
      with(rel(u"chartUserShapes"), N::ChartDrawingRelationshipType),
      with(rel(u"connections"), N::ConnectionsRelationshipType),
      with(rel(u"xmlMaps"), N::XmlMapRelationshipType),
      with(rel(u"queryTable"), N::QueryTableRelationshipType),
      {N::ExtendedFilePropsNamespace, Tr(u"officeDocument/2006/extended-properties"),
       St(u"officeDocument/extendedProperties")},
      {N::ExtendedFilePropsRelationshipType, Tr(u"officeDocument/2006/relationships/extended-properties"),
       St(u"officeDocument/relationships/extendedProperties")},
      {N::PropertiesVTypeNamespace, Tr(u"officeDocument/2006/docPropsVTypes"), St(u"officeDocument/docPropsVTypes")},
      {N::CustomFilePropsNamespace, Tr(u"officeDocument/2006/custom-properties"),
       St(u"officeDocument/customProperties")},
      {N::CustomFilePropsRelationshipType, Tr(u"officeDocument/2006/relationships/custom-properties"),
       St(u"officeDocument/relationships/customProperties")},
      with(rel(u"customXml"), N::CustomXmlDataRelationshipType),
      with(rel(u"customXmlProps"), N::CustomXmlDataPropsRelationshipType),
      {N::CustomXmlDataPropsNamespace, Tr(u"officeDocument/2006/customXmlDataProps"),
       St(u"officeDocument/customXmlDataProps")},
      {N::CustomXmlNamespace, Tr(u"officeDocument/2006/customXml"), St(u"officeDocument/customXml")},
      with(rel(u"printerSettings"), N::PrinterSettingsRelationshipType),
      with(rel(u"pivotCacheDefinition"), N::PivotCacheDefRelationshipType),
      with(rel(u"pivotTable"), N::PivotTableRelationshipType),
      {N::TableNamespace, Tr(u"spreadsheetml/2006/main"), St(u"spreadsheetml/main")},
      with(rel(u"table"), N::TableRelationshipType),
      with(rel(u"hyperlink"), N::HyperlinkRelationshipType),
      with(rel(u"comments"), N::CommentsRelationshipType),
      with(rel(u"drawing"), N::DrawingRelationshipType),
      with(rel(u"worksheet"), N::WorksheetRelationshipType),
      with(rel(u"dialogsheet"), N::DialogsheetRelationshipType),
      with(rel(u"chartsheet"), N::ChartsheetRelationshipType),
      with(rel(u"chart"), N::ChartRelationshipType),
      with(rel(u"externalLink"), N::ExternalLinkRelationshipType),
      with(rel(u"oleObject"), N::OleRelationshipType),
      {N::ThumbnailRelationshipType, Tr(u"package/2006/relationships/metadata/thumbnail"),
       St(u"officeDocument/relationships/metadata/thumbnail")},
      with(rel(u"tableSingleCells"), N::TableSingleCellsRelationshipType),
  };
  ASSERT_EQ(rows.size(), static_cast<size_t>(TOpenXmlNamespaces::Count));
  const TOpenXmlNamespaces& t = TOpenXmlNamespaces::GetNamespaces(false);
  const TOpenXmlNamespaces& s = TOpenXmlNamespaces::GetNamespaces(true);
  EXPECT_FALSE(t.IsStrict);
  EXPECT_TRUE(s.IsStrict);
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(static_cast<size_t>(rows[i].Entry), i);
    EXPECT_EQ(t.Get(rows[i].Entry), rows[i].Transitional) << i;
    EXPECT_EQ(s.Get(rows[i].Entry), rows[i].Strict) << i;
  }
  // The named fields hold the same texts.
  EXPECT_EQ(t.WorksheetRelationshipType, t.Get(N::WorksheetRelationshipType));
  EXPECT_EQ(s.documentRelationshipType, s.Get(N::DocumentRelationshipType));
  EXPECT_EQ(s.ThumbnailRelationshipType, s.Get(N::ThumbnailRelationshipType));
}

TEST(OpenXmlNamespaces, Conversions) {
  const TOpenXmlNamespaces& t = TOpenXmlNamespaces::GetNamespaces(false);
  const TOpenXmlNamespaces& s = TOpenXmlNamespaces::GetNamespaces(true);
  for (const N entry : {N::WorksheetRelationshipType, N::MainNamespace, N::ThumbnailRelationshipType,
                        N::ExtendedFilePropsNamespace, N::CustomFilePropsRelationshipType}) {
    EXPECT_EQ(TOpenXmlNamespaces::TransitionalToStrict(t.Get(entry)), s.Get(entry));
    EXPECT_EQ(TOpenXmlNamespaces::StrictToTransitional(s.Get(entry)), t.Get(entry));
  }
  // The main namespace's text belongs to the table entry, which repeats it.
  N entry;
  ASSERT_TRUE(t.TryGetEntry(t.MainNamespace, entry));
  EXPECT_EQ(entry, N::TableNamespace);
  for (const UString& none : {UString(), UString(u"http://example.com/other"), s.MainNamespace}) {
    EXPECT_EQ(TOpenXmlNamespaces::TransitionalToStrict(none), u"") << (none.empty() ? "empty" : "text");
  }
  EXPECT_EQ(TOpenXmlNamespaces::StrictToTransitional(t.MainNamespace), u"");
}

TEST(OpenXmlNamespaces, FixedPartNames) {
  EXPECT_EQ(TOpenXmlNamespaces::WorkbookURI().Value, u"/xl/workbook.xml");
  EXPECT_EQ(TOpenXmlNamespaces::WorkbookURI().UriKind, TUriKind::Relative);
  EXPECT_EQ(TOpenXmlNamespaces::ThemeManagerXlsURI().Value, u"/theme/theme/themeManager.xml");
  EXPECT_EQ(TOpenXmlNamespaces::DataModelRelationshipType(),
            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/powerPivotData");
}

} }  // namespace
}  // namespace dedodiv
