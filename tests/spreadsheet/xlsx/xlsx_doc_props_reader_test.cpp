// The readers of document properties and of the XML maps, on packages made
// in memory: elements found by namespace whatever their prefix, value types
// of custom properties, an application name without a core set, the XML
// maps read and written again, the thumbnail carried with the unknown parts.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string RelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// A package of one empty sheet; `rootRels` and `bookRels` are extra
// relationships of the package and of the workbook part, `parts` further
// parts by name.
std::vector<uint8_t> Package(const std::string& rootRels, const std::string& bookRels,
                             const std::map<std::string, std::string>& parts) {
  std::vector<ziptest::RawEntry> raw;
  raw.emplace_back("[Content_Types].xml",
                   Head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                          "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
                          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                          "relationships+xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                          "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>",
                   8);
  raw.emplace_back("_rels/.rels", Head + "<Relationships xmlns=\"" + RelsNs +
                                      "\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                                      "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>" +
                                      rootRels + "</Relationships>",
                   8);
  raw.emplace_back("xl/workbook.xml",
                   Head + "<workbook xmlns=\"" + MainNsText + "\" xmlns:r=\"" + RelNsText +
                       "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
                   8);
  raw.emplace_back("xl/_rels/workbook.xml.rels",
                   Head + "<Relationships xmlns=\"" + RelsNs +
                       "\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
                       bookRels + "</Relationships>",
                   8);
  raw.emplace_back("xl/worksheets/sheet1.xml", Head + "<worksheet xmlns=\"" + MainNsText + "\"/>", 8);
  for (const auto& [name, text] : parts) raw.emplace_back(name, text, 8);
  return ziptest::BuildRawZip(raw);
}

std::string Rel(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

using TLoaded = TLoadedWithKeptParts;

const std::string CoreRel = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const std::string AppRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
const std::string CustomRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
const std::string VtNs = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

TEST(XlsxDocPropsReader, CoreElementsByNamespaceAndCustomValueTypes) {
  TLoaded loaded(Package(
      Rel("rId2", CoreRel, "docProps/core.xml") + Rel("rId3", CustomRel, "docProps/custom.xml") +
          Rel("rId4", AppRel, "docProps/app.xml"),
      "",
      {{"docProps/core.xml",
        Head + "<c:coreProperties xmlns:c=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
               "xmlns:elements=\"http://purl.org/dc/elements/1.1/\" xmlns:t=\"http://purl.org/dc/terms/\">"
               "<elements:creator>Ann</elements:creator><c:revision>4</c:revision>"
               "<t:modified>2020-01-02T03:04:05Z</t:modified><c:title>not the dc title</c:title>"
               "</c:coreProperties>"},
       {"docProps/app.xml", Head + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                   "extended-properties\"><Application>Calc</Application><Company>Co</Company>"
                                   "</Properties>"},
       {"docProps/custom.xml",
        Head + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
               "xmlns:vt=\"" + VtNs + "\"><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" "
               "name=\"Count\"><vt:i4>42</vt:i4></property><property pid=\"3\" name=\"When\"><vt:date>2020</vt:date>"
               "</property><property pid=\"4\" name=\"Empty\"/></Properties>"}}));
  ASSERT_TRUE(loaded.Props.Core);
  EXPECT_EQ(loaded.Props.Core->Creator, u"Ann");
  EXPECT_EQ(loaded.Props.Core->Revision, u"4");
  EXPECT_EQ(loaded.Props.Core->ModifiedDate, u"2020-01-02T03:04:05Z");
  EXPECT_EQ(loaded.Props.Core->Title, u"") << "a title outside the dc namespace is not the title";
  EXPECT_EQ(loaded.Props.Core->NameOfCreatingApplication, u"Calc");
  ASSERT_TRUE(loaded.Props.Extended);
  EXPECT_EQ(loaded.Props.Extended->Company, u"Co");
  ASSERT_TRUE(loaded.Props.Custom);
  const TDocumentCustomProperty count = loaded.Props.Custom->GetProperty(u"Count");
  EXPECT_EQ(count.PropType, TDocumentCustomPropertyType::Long);
  EXPECT_EQ(count.Value, u"42");
  const TDocumentCustomProperty when = loaded.Props.Custom->GetProperty(u"When");
  EXPECT_EQ(when.PropType, TDocumentCustomPropertyType::Unknown);
  EXPECT_EQ(when.PropTypeStr, u"date");
  EXPECT_EQ(when.FmtId, TCustomFileProps::UserDefinedFmtId);
  EXPECT_TRUE(loaded.Props.Custom->GetProperty(u"Empty").IsEmpty()) << "an empty property adds nothing";
}

TEST(XlsxDocPropsReader, ApplicationWithoutCorePropertiesIsDropped) {
  TLoaded loaded(Package(Rel("rId4", AppRel, "docProps/app.xml"), "",
                         {{"docProps/app.xml", Head + "<Properties xmlns=\"http://schemas.openxmlformats.org/"
                                                      "officeDocument/2006/extended-properties\"><Application>Calc"
                                                      "</Application><Manager>M</Manager></Properties>"}}));
  // The core set is there but empty, as its part is missing.
  ASSERT_TRUE(loaded.Props.Core);
  EXPECT_EQ(loaded.Props.Core->NameOfCreatingApplication, u"Calc");
  EXPECT_EQ(loaded.Props.Extended->Manager, u"M");
}

TEST(XlsxDocPropsReader, ThumbnailAndUnknownPartsAreCarried) {
  const std::u16string thumbnail = u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
  TLoaded loaded(Package(Rel("rId5", std::string(thumbnail.begin(), thumbnail.end()), "docProps/thumbnail.jpeg") +
                             Rel("rId6", "urn:example:other", "other/data.bin"),
                         "", {{"docProps/thumbnail.jpeg", "JPEG"}, {"other/data.bin", "DATA"}}));
  // The document's thumbnail goes back with the copy, as any part no
  // reader interprets.
  ASSERT_EQ(loaded.Kept.UnknownParts.size(), 2u);
  std::map<std::u16string, std::string> byType;
  for (const auto& part : loaded.Kept.UnknownParts)
    byType[part->ParentRelation.RelType] = std::string(part->Data.begin(), part->Data.end());
  EXPECT_EQ(byType[u"urn:example:other"], "DATA");
  EXPECT_EQ(byType[thumbnail], "JPEG");
  EXPECT_FALSE(loaded.Kept.HasMacros()) << "no macro project: the list stays empty";
}

// Values that do not convert end the load with the library's error.
TEST(XlsxDocPropsReader, BadNumbersEndTheLoadWithAnError) {
  const std::string custom =
      Head + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
             "xmlns:vt=\"" + VtNs + "\"><property pid=\"two\" name=\"A\"><vt:i4>1</vt:i4></property></Properties>";
  EXPECT_THROW(TLoaded(Package(Rel("rId3", CustomRel, "docProps/custom.xml"), "", {{"docProps/custom.xml", custom}})),
               EDedoDivException);
  const std::string maps = Head + "<MapInfo xmlns=\"" + MainNsText + "\"><Map ID=\"x1\"/></MapInfo>";
  EXPECT_THROW(TLoaded(Package("", Rel("rId7", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                               "xmlMaps", "xmlMaps.xml"),
                               {{"xl/xmlMaps.xml", maps}})),
               EDedoDivException);
}

TEST(XlsxDocPropsReader, XmlMapsReadAndWrittenAgain) {
  const std::string maps =
      Head + "<MapInfo xmlns=\"" + MainNsText + "\" SelectionNamespaces=\"xmlns:ns1='urn:s'\">"
             "<Schema ID=\"Schema1\" Namespace=\"urn:s\"><xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
             "<xsd:element name=\"root\"/></xsd:schema></Schema>"
             "<Map ID=\"3\" Name=\"root_Map\" RootElement=\"root\" SchemaID=\"Schema1\" AutoFit=\"true\" "
             "Append=\"false\" PreserveFormat=\"true\"><DataBinding FileBinding=\"true\" ConnectionID=\"7\" "
             "FileBindingName=\"data.xml\" DataBindingLoadMode=\"1\"/></Map></MapInfo>";
  TLoaded loaded(Package("", Rel("rId7", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/xmlMaps",
                                 "xmlMaps.xml"),
                         {{"xl/xmlMaps.xml", maps}}));
  const TXmlMap& map = loaded.Kept.XmlMap;
  ASSERT_EQ(map.Get_SchemaCount(), 1);
  ASSERT_EQ(map.Get_MapCount(), 1);
  EXPECT_EQ(map.Get_SelectionNamespaces(), u"xmlns:ns1='urn:s'");
  EXPECT_EQ(map.GetSchema(0).Namespace, u"urn:s");
  EXPECT_NE(map.GetSchema(0).Xml.find(u"<xsd:element name=\"root\""), UString::npos);
  EXPECT_EQ(map.GetMap(0).ID, 3);
  EXPECT_TRUE(map.GetMap(0).AutoFit);
  EXPECT_EQ(map.GetMap(0).DataBinding.ConnectionID, 7);
  EXPECT_EQ(map.GetMap(0).DataBinding.DataBindingLoadMode, TDataBindingLoadMode::Normal);

  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.More = [&](TXlsxRecordWriter& w, bool before) {
    if (before)
      w.KeptParts = &loaded.Kept;
    else
      w.WriteXmlMap();
  };
  SavePackage(loaded.Workbook, parts, options);
  const std::string& written = parts["xl/xmlMaps.xml"];
  EXPECT_NE(written.find("<Map ID=\"3\" Name=\"root_Map\" RootElement=\"root\" SchemaID=\"Schema1\" "
                         "ShowImportExportValidationErrors=\"false\" AutoFit=\"true\" Append=\"false\" "
                         "PreserveSortAFLayout=\"false\" PreserveFormat=\"true\"><DataBinding FileBinding=\"true\" "
                         "ConnectionID=\"7\" FileBindingName=\"data.xml\" DataBindingLoadMode=\"1\"/></Map>"),
            std::string::npos)
      << written;
  TLoaded again(Package("", Rel("rId7", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/xmlMaps",
                                "xmlMaps.xml"),
                        {{"xl/xmlMaps.xml", written}}));
  EXPECT_EQ(again.Kept.XmlMap.GetSchema(0).Xml, map.GetSchema(0).Xml);
  EXPECT_EQ(again.Kept.XmlMap.GetMap(0).DataBinding.FileBindingName, u"data.xml");
}

} }  // namespace
}  // namespace dedodiv
