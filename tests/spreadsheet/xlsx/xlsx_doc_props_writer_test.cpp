// Document properties, the macro project and the workbook-level parts a
// package carries, read from a macro-enabled workbook (made by
// tests/fixtures/make_xlsx_doc_props.py) and written again: openpyxl and the
// unzipped property parts give the same answers for the copy as for the
// original, the macro project comes back byte for byte with its content
// type, and custom XML, connections and an unknown part are kept.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/custom_data_storage.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  return ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/" + name);
}

// A workbook loaded with its document properties and kept parts.
struct TLoadedBook : TLoadedWithKeptParts {
  using TLoadedWithKeptParts::TLoadedWithKeptParts;

  // The package written with every writer of this area.
  std::vector<uint8_t> Save(std::map<std::string, std::string>& parts, bool macroEnabled) {
    TSaveOptions options;
    options.FileProps = &Props;
    options.MacroEnabled = macroEnabled;
    options.More = [&](TXlsxRecordWriter& w, bool before) {
      if (before) {
        w.KeptParts = &Kept;
        return;
      }
      w.WriteConnections();
      w.WriteXmlMap();
      w.WriteCustomXML();
      w.WriteCustomData();
      w.WriteMacros(macroEnabled);
      w.WriteCoreFileProperties();
      w.WriteExtendedFileProperties();
      w.WriteCustomFileProperties();
      w.WriteUserCustomizations();
      w.WriteWebAddinTaskPanes();
      w.WriteDataModels();
      w.WriteUnknownParts();
    };
    return SavePackage(Workbook, parts, options);
  }
};

std::string Lines(const std::string& text, const std::regex& keep) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (std::regex_search(line, keep)) out += line + "\n";
  return out;
}

TEST(XlsxDocPropsWriter, PropertiesReadBackAsTheOriginalHasThem) {
  TLoadedBook book(FixtureBytes("xlsx_doc_props.xlsm"));
  ASSERT_TRUE(book.Props.Core);
  EXPECT_EQ(book.Props.Core->Creator, u"T. Teacher");
  std::map<std::string, std::string> parts;
  const std::vector<uint8_t> copy = book.Save(parts, true);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_doc_props", copy, output));
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_doc_props.txt");
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Everything but the sheet list, where the hidden sheet is no title of ours.
  const std::regex same("^(core|custom|app\t(Company|Manager|HyperlinkBase|DocSecurity))\t");
  EXPECT_EQ(Lines(output, same), Lines(original, same)) << output;
  EXPECT_TRUE(Has(output, "app\tTitlesOfParts\tAnswers|Replies\n")) << output;
  EXPECT_TRUE(Has(output, "app\tWorksheets\t2\n")) << output;
  EXPECT_TRUE(Has(parts["docProps/app.xml"], "<Application>Microsoft Excel</Application>"))
      << "the application the file names is kept: " << parts["docProps/app.xml"];
  EXPECT_TRUE(Has(parts["docProps/app.xml"], "<AppVersion>07.0022</AppVersion>"));
}

TEST(XlsxDocPropsWriter, MacroProjectStaysByteForByteOnlyInAMacroEnabledFile) {
  TLoadedBook book(FixtureBytes("xlsx_doc_props.xlsm"));
  ASSERT_TRUE(book.Kept.HasMacros());
  std::string original;
  {
    std::map<std::string, std::string> source = ziptest::CheckPackage(FixtureBytes("xlsx_doc_props.xlsm"));
    original = source["xl/vbaProject.bin"];
  }
  ASSERT_FALSE(original.empty());
  std::map<std::string, std::string> parts;
  book.Save(parts, true);
  EXPECT_EQ(parts["xl/vbaProject.bin"], original);
  // Named by an override or by the default of its extension.
  EXPECT_TRUE(std::regex_search(parts["[Content_Types].xml"],
                                std::regex("(PartName=\"/xl/vbaProject.bin\"|Default Extension=\"bin\") "
                                           "ContentType=\"application/vnd.ms-office.vbaProject\"")))
      << parts["[Content_Types].xml"];
  EXPECT_TRUE(Has(parts["xl/_rels/workbook.xml.rels"],
                  "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
                  "Target=\"vbaProject.bin\""))
      << parts["xl/_rels/workbook.xml.rels"];
  EXPECT_TRUE(Has(parts["[Content_Types].xml"], "application/vnd.ms-excel.sheet.macroEnabled.main+xml"));

  std::map<std::string, std::string> plain;
  book.Save(plain, false);
  EXPECT_EQ(plain.count("xl/vbaProject.bin"), 0u);
  EXPECT_FALSE(Has(plain["xl/_rels/workbook.xml.rels"], "vbaProject"));
}

TEST(XlsxDocPropsWriter, CustomXmlConnectionsAndUnknownPartsAreKept) {
  TLoadedBook book(FixtureBytes("xlsx_doc_props.xlsm"));
  std::map<std::string, std::string> source = ziptest::CheckPackage(FixtureBytes("xlsx_doc_props.xlsm"));
  std::map<std::string, std::string> parts;
  book.Save(parts, true);
  EXPECT_EQ(parts["customXml/item1.xml"], source["customXml/item1.xml"]);
  EXPECT_TRUE(Has(Squeeze(parts["customXml/itemProps1.xml"]),
                  "ds:itemID=\"{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}\"><ds:schemaRefs>"
                  "<ds:schemaRef ds:uri=\"urn:example:scores\"/></ds:schemaRefs>"))
      << parts["customXml/itemProps1.xml"];
  EXPECT_TRUE(Has(parts["customXml/_rels/item1.xml.rels"], "Target=\"itemProps1.xml\""));
  EXPECT_TRUE(Has(parts["xl/_rels/workbook.xml.rels"], "Target=\"../customXml/item1.xml\""));
  // The connections part byte for byte.
  EXPECT_EQ(parts["xl/connections.xml"], source["xl/connections.xml"]);
  EXPECT_TRUE(Has(parts["[Content_Types].xml"], "spreadsheetml.connections+xml"));
  EXPECT_EQ(parts["extra/note.xml"], source["extra/note.xml"]);
  EXPECT_TRUE(Has(parts["_rels/.rels"], "Type=\"urn:example:relationships/note\" Target=\"extra/note.xml\""))
      << parts["_rels/.rels"];
}

// The properties part of a custom XML item comes back however its root is
// written: with children, empty (no schema references, as a file whose
// items were emptied has them) or with a BOM; a copy names the same id.
TEST(XlsxDocPropsWriter, CustomXmlItemPropertiesAreKeptWhateverTheirRoot) {
  const std::string ds = "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"";
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  struct Case {
    const char* name;
    std::string props;
  } cases[] = {
      {"children", decl + "<ds:datastoreItem ds:itemID=\"{B6DE4B7C-5FF4-48A3-BC84-214A98C93718}\" " + ds +
                       "><ds:schemaRefs><ds:schemaRef ds:uri=\"urn:x\"/></ds:schemaRefs></ds:datastoreItem>"},
      {"empty root", decl + "<ds:datastoreItem ds:itemID=\"{B6DE4B7C-5FF4-48A3-BC84-214A98C93718}\" " + ds + "/>"},
      {"empty schema list", decl + "<ds:datastoreItem ds:itemID=\"{B6DE4B7C-5FF4-48A3-BC84-214A98C93718}\" " +
                                ds + "><ds:schemaRefs/></ds:datastoreItem>"},
      {"bom", "\xEF\xBB\xBF" + decl + "<ds:datastoreItem ds:itemID=\"{B6DE4B7C-5FF4-48A3-BC84-214A98C93718}\" " +
                  ds + "/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMiniPackage p;
    p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
    p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
    p.Parts["xl/worksheets/sheet1.xml"] = {
        "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
        std::string("<worksheet xmlns=\"") + MainNsText + "\"><sheetData/></worksheet>"};
    p.WorkbookRels["rId7"] = {"customXml", "../customXml/item1.xml"};
    p.Parts["customXml/item1.xml"] = {"application/xml", "<scores xmlns=\"urn:x\"/>"};
    p.Parts["customXml/itemProps1.xml"] = {"application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
                                           c.props};
    p.OtherRels["customXml/_rels/item1.xml.rels"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps\" "
        "Target=\"itemProps1.xml\"/></Relationships>";
    TLoadedBook book(p.Bytes());
    ASSERT_EQ(book.Kept.CustomXMLData.Get_Count(), 1);
    EXPECT_EQ(book.Kept.CustomXMLData.GetItems(0).CustomDataStorageProps.size(), 1u);
    std::map<std::string, std::string> parts;
    book.Save(parts, false);
    EXPECT_TRUE(
        Has(Squeeze(parts["customXml/itemProps1.xml"]), "ds:itemID=\"{B6DE4B7C-5FF4-48A3-BC84-214A98C93718}\""))
        << parts["customXml/itemProps1.xml"];
    EXPECT_TRUE(Has(parts["customXml/_rels/item1.xml.rels"], "Target=\"itemProps1.xml\""));
    EXPECT_TRUE(Has(parts["[Content_Types].xml"], "/customXml/itemProps1.xml\" "
                                                  "ContentType=\"application/vnd.openxmlformats-officedocument."
                                                  "customXmlProperties+xml\""));
  }
}

// An item made in memory is numbered after the highest item read, and its
// property part gets the same number; a kept item's property part without
// a name of its own never becomes number 0.
TEST(XlsxDocPropsWriter, CustomXmlItemsMadeInMemoryGetFreshNumbers) {
  TWriterBook b;
  TXlsxKeptParts kept;
  auto item = [](const UString& uri, const std::string& xml) {
    return std::make_unique<TCustomDataStorage>(uri, std::vector<uint8_t>(xml.begin(), xml.end()));
  };
  TCustomDataStorage& read = kept.CustomXMLData.Add(item(u"/customXml/item2.xml", "<a/>"));
  read.CustomDataStorageProps.push_back(std::make_unique<TCustomDataStorageProp>(u"", u"<p1/>"));
  TCustomDataStorage& made = kept.CustomXMLData.Add(item(u"", "<b/>"));
  made.CustomDataStorageProps.push_back(std::make_unique<TCustomDataStorageProp>(u"", u"<p2/>"));
  EXPECT_EQ(kept.CustomXMLData.Get_MaxPartId(), 2);
  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.More = [&](TXlsxRecordWriter& w, bool before) {
    if (before)
      w.KeptParts = &kept;
    else
      w.WriteCustomXML();
  };
  SavePackage(b.W, parts, options);
  EXPECT_EQ(parts["customXml/item2.xml"], "<a/>");
  EXPECT_EQ(parts["customXml/item3.xml"], "<b/>");
  EXPECT_TRUE(Has(parts["customXml/itemProps3.xml"], "<p1/>"));
  EXPECT_TRUE(Has(parts["customXml/itemProps4.xml"], "<p2/>"));
  EXPECT_EQ(parts.count("customXml/itemProps0.xml"), 0u);
}

TEST(XlsxDocPropsWriter, SlicerTimelineCachesAndUserCustomization) {
  TWriterBook b;
  TXlsxKeptParts kept;
  kept.PivotSlicerCache = {u"<slicerCacheDefinition name=\"p1\"/>", u"<slicerCacheDefinition name=\"p2\"/>"};
  kept.TableSlicerCache = {u"<slicerCacheDefinition name=\"t1\"/>"};
  kept.TimelineCache = {u"<timelineCacheDefinition name=\"tl\"/>"};
  auto save = [&](std::map<std::string, std::string>& parts) {
    TSaveOptions options;
    options.More = [&](TXlsxRecordWriter& w, bool before) {
      if (before) {
        w.KeptParts = &kept;
        return;
      }
      w.WriteSlicerCacheParts(false);
      w.WriteSlicerCacheParts(true);
      w.WriteTimelineCacheParts();
      w.WriteUserCustomizations();
    };
    SavePackage(b.W, parts, options);
  };
  std::map<std::string, std::string> parts;
  save(parts);
  EXPECT_EQ(parts["xl/slicerCaches/slicerCache1.xml"], "<slicerCacheDefinition name=\"p1\"/>");
  EXPECT_EQ(parts["xl/slicerCaches/slicerCache2.xml"], "<slicerCacheDefinition name=\"p2\"/>");
  EXPECT_EQ(parts["xl/slicerCaches/slicerCache3.xml"], "<slicerCacheDefinition name=\"t1\"/>");
  EXPECT_EQ(parts["xl/timelineCaches/timelineCache1.xml"], "<timelineCacheDefinition name=\"tl\"/>");
  const std::string& rels = parts["xl/_rels/workbook.xml.rels"];
  EXPECT_TRUE(Has(rels, "relationships/slicerCache\" Target=\"slicerCaches/slicerCache3.xml\"")) << rels;
  EXPECT_TRUE(Has(rels, "relationships/timelineCache\" Target=\"timelineCaches/timelineCache1.xml\"")) << rels;
  EXPECT_TRUE(Has(parts["[Content_Types].xml"], "application/vnd.ms-excel.slicerCache+xml"));
  // No user customisation: neither part nor relationship.
  EXPECT_EQ(parts.count("userCustomization/customUI.xml"), 0u);
  EXPECT_FALSE(Has(parts["_rels/.rels"], "userCustomization"));

  const std::string ui = "<customUI xmlns=\"urn:example:ui\"/>";
  kept.UserCustomization.assign(ui.begin(), ui.end());
  std::map<std::string, std::string> withUi;
  save(withUi);
  EXPECT_EQ(withUi["userCustomization/customUI.xml"], ui);
  EXPECT_TRUE(Has(withUi["_rels/.rels"], "ui/userCustomization\" Target=\"userCustomization/customUI.xml\""))
      << withUi["_rels/.rels"];
}

TEST(XlsxDocPropsWriter, AWorkbookWithoutPropertiesGetsTheTimeOfSavingAndTheLibraryName) {
  TWriterBook b(3);
  b.G().SetSheetVisible(1, TXlsSheetVisible::Hidden);
  TFileProps props;
  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.FileProps = &props;
  options.More = [&](TXlsxRecordWriter& w, bool before) {
    if (before) return;
    w.WriteCoreFileProperties();
    w.WriteExtendedFileProperties();
    w.WriteCustomFileProperties();
  };
  const UString before = TXlsxRecordWriter::GetUtcCreationTime();
  SavePackage(b.W, parts, options);
  const std::string& core = parts["docProps/core.xml"];
  std::smatch m;
  ASSERT_TRUE(std::regex_search(core, m,
                                std::regex("<cp:coreProperties [^>]*>"
                                           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">([0-9T:Z-]{20})</dcterms:"
                                           "created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">([0-9T:Z-]{20})"
                                           "</dcterms:modified></cp:coreProperties>")))
      << core;
  EXPECT_EQ(m[1].str(), m[2].str());
  EXPECT_GE(m[1].str(), Utf8(before));
  EXPECT_TRUE(Has(parts["docProps/app.xml"],
                  "<Application>DedoDiv Studio</Application><DocSecurity>0</DocSecurity><HeadingPairs>"
                  "<vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
                  "</vt:variant><vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts>"
                  "<vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>Sheet1</vt:lpstr><vt:lpstr>Sheet3</vt:lpstr>"
                  "</vt:vector></TitlesOfParts><AppVersion>07.0022</AppVersion>"))
      << parts["docProps/app.xml"];
  EXPECT_EQ(parts.count("docProps/custom.xml"), 0u);
  EXPECT_TRUE(Has(parts["_rels/.rels"], "metadata/core-properties\" Target=\"docProps/core.xml\""))
      << parts["_rels/.rels"];
}

TEST(XlsxDocPropsWriter, CustomPropertiesByIdNameAndType) {
  TCustomFileProps custom;
  custom.Add(u"Score", u"", 5, u"", TDocumentCustomPropertyType::Long, u"42");
  custom.Add(u"Odd", u"", 0, u"", TDocumentCustomPropertyType::Unknown, u"x", u"date");
  custom.Add(u"Score", u"", 7, u"", TDocumentCustomPropertyType::Double, u"4.5");  // the same name replaces
  custom.SetProperty(u"Gone", TDocumentCustomPropertyType::String, u"soon", 9);
  custom.SetProperty(u"GONE", TDocumentCustomPropertyType::String, u"", 0);  // removes without regard to case
  EXPECT_EQ(custom.GetProperty(u"Score").PId, 7);
  EXPECT_EQ(custom.GetProperty(u"Score").FmtId, TCustomFileProps::UserDefinedFmtId);
  EXPECT_TRUE(custom.GetProperty(u"Gone").IsEmpty());
  EXPECT_EQ(custom.AllProperties(), (std::vector<UString>{u"Odd", u"Score"}));

  TWriterBook b;
  TFileProps props;
  props.Custom = std::make_unique<TCustomFileProps>(custom);
  std::map<std::string, std::string> parts;
  TSaveOptions options;
  options.FileProps = &props;
  options.More = [&](TXlsxRecordWriter& w, bool before) {
    if (!before) w.WriteCustomFileProperties();
  };
  SavePackage(b.W, parts, options);
  // An id below 2 cannot stand in a file: the property takes the next one.
  EXPECT_TRUE(Has(parts["docProps/custom.xml"],
                  "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"8\" name=\"Odd\"><vt:date>x"
                  "</vt:date></property><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"7\" "
                  "name=\"Score\"><vt:r8>4.5</vt:r8></property>"))
      << parts["docProps/custom.xml"];
}

} }  // namespace
}  // namespace dedodiv
