#pragma once
// The vocabulary of spreadsheet packages: namespace names and relationship
// types in their transitional and strict forms, the usual names of the fixed
// parts, and the conversion of a name from one form to the other.
//
// The two tables are built once, on first use, and only read afterwards, so
// any thread may use them. Scheme and host of the names are those the
// standards publish: ECMA-376 for the transitional form, ISO/IEC 29500 for
// the strict one.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

enum class TOfficeNamespace : int32_t {
  MainNamespace = 0,
  DocumentRelationshipType = 1,
  SharedStringsRelationshipType = 2,
  StylesRelationshipType = 3,
  SheetMetadataRelationshipType = 4,
  ExternalRelationshipType = 5,
  ImageRelationshipType = 6,
  HDPhotoRelationshipType = 7,
  ThemeRelationshipType = 8,
  RelationshipNamespace = 9,
  DrawingNamespace = 10,
  SpreadsheetDrawingNamespace = 11,
  ChartNamespace = 12,
  ChartDrawingNamespace = 13,
  ChartDrawingRelationshipType = 14,
  ConnectionsRelationshipType = 15,
  XmlMapRelationshipType = 16,
  QueryTableRelationshipType = 17,
  ExtendedFilePropsNamespace = 18,
  ExtendedFilePropsRelationshipType = 19,
  PropertiesVTypeNamespace = 20,
  CustomFilePropsNamespace = 21,
  CustomFilePropsRelationshipType = 22,
  CustomXmlDataRelationshipType = 23,
  CustomXmlDataPropsRelationshipType = 24,
  CustomXmlDataPropsNamespace = 25,
  CustomXmlNamespace = 26,
  PrinterSettingsRelationshipType = 27,
  PivotCacheDefRelationshipType = 28,
  PivotTableRelationshipType = 29,
  TableNamespace = 30,
  TableRelationshipType = 31,
  HyperlinkRelationshipType = 32,
  CommentsRelationshipType = 33,
  DrawingRelationshipType = 34,
  WorksheetRelationshipType = 35,
  DialogsheetRelationshipType = 36,
  ChartsheetRelationshipType = 37,
  ChartRelationshipType = 38,
  ExternalLinkRelationshipType = 39,
  OleRelationshipType = 40,
  ThumbnailRelationshipType = 41,
  TableSingleCellsRelationshipType = 42,
  LastNamespace = 43,  // the count of entries, not an entry
};

// The namespaces of the Open Packaging Conventions themselves, the same in
// both forms.
namespace OpcNamespaces {
inline constexpr char16_t ContentTypes[] = u"http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char16_t Relationships[] = u"http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char16_t RelationshipsContentType[] = u"application/vnd.openxmlformats-package.relationships+xml";
}  // namespace OpcNamespaces

class TOpenXmlNamespaces : public TDedoDivObject {
 public:
  static constexpr int32_t Count = static_cast<int32_t>(TOfficeNamespace::LastNamespace);

  // An empty table of the given form.
  explicit TOpenXmlNamespaces(bool isStrict);
  const char* ClassName() const noexcept override { return "TOpenXmlNamespaces"; }

  // The shared strict or transitional table.
  static const TOpenXmlNamespaces& GetNamespaces(bool strict);
  // The value of the other form of the entry whose value is `s`; the empty
  // text when `s` is no value of the first form.
  static UString TransitionalToStrict(const UString& s);
  static UString StrictToTransitional(const UString& s);

  const UString& Get(TOfficeNamespace ns) const { return MapEnumToString[static_cast<size_t>(ns)]; }
  // The entry of a value; false when the text is none of this table's.
  bool TryGetEntry(const UString& value, TOfficeNamespace& ns) const { return MapStringToEnum.TryGetValue(value, ns); }

  TuDictionary<UString, TOfficeNamespace> MapStringToEnum;
  std::array<UString, Count> MapEnumToString;
  bool IsStrict;

  UString MainNamespace, documentRelationshipType, sharedStringsRelationshipType, stylesRelationshipType,
      sheetMetadataRelationshipType, externalRelationshipType, imageRelationshipType, themeRelationshipType,
      RelationshipNamespace, DrawingNamespace, SpreadsheetDrawingNamespace, ChartNamespace, ChartDrawingNamespace,
      ChartDrawingRelationshipType, ConnectionsRelationshipType, XmlMapRelationshipType, QueryTableRelationshipType,
      ExtendedFilePropsRelationshipType, ExtendedFilePropsNamespace, PropertiesVTypeNamespace,
      CustomFilePropsRelationshipType, CustomFilePropsNamespace, CustomXmlDataRelationshipType,
      CustomXmlDataPropsRelationshipType, CustomXmlDataPropsNamespace, CustomXmlNamespace,
      PrinterSettingsRelationshipType, PivotCacheDefRelationshipType, PivotTableRelationshipType, TableNamespace,
      TableRelationshipType, HyperlinkRelationshipType, CommentsRelationshipType, DrawingRelationshipType,
      WorksheetRelationshipType, DialogsheetRelationshipType, ChartsheetRelationshipType, ChartRelationshipType,
      ExternalLinkRelationshipType, OleRelationshipType, ThumbnailRelationshipType, TableSingleCellsRelationshipType;

  // Fixed part names, the same for both forms.
  static const TUri& WorkbookURI();
  static const TUri& SSTURI();
  static const TUri& ConnectionsURI();
  static const TUri& XmlMapURI();
  static const TUri& QueryTableBaseURI();  // a name stem
  static const TUri& StylesURI();
  static const TUri& ThemeURI();
  static const TUri& ThemeXlsURI();
  static const TUri& VBAURI();
  static const TUri& CoreFilePropsURI();
  static const TUri& ExtendedFilePropsURI();
  static const TUri& CustomFilePropsURI();
  static const TUri& ThemeManagerXlsURI();
  // The transitional text for both forms.
  static const UString& DataModelRelationshipType();

 private:
  void SetNamespace(const UString& value, UString& field, TOfficeNamespace ns);
  static UString Convert(const UString& s, bool fromStrict);
  friend struct TOpenXmlNamespacesBuilder;
};

}  // namespace dedodiv
