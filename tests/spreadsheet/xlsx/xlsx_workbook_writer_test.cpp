// The workbook part as written: the children and their defaults looked at
// in the XML text of a package checked by zipfile and xmllint, and the part
// read by openpyxl with hand-made sheet parts under the relationship keys
// the workbook part reserved.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/autofilter.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/records/workbook_option_records.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "support/peer_script.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TCellsOnlySheet;

// A sheet of a kind the package does not hold.
class TOtherSheet : public TCellsOnlySheet {
 public:
  using TCellsOnlySheet::TCellsOnlySheet;
  TSheetType SheetType() const override { return TSheetType::Other; }
};

struct Book : xlsx_test::TWriterBook {
  explicit Book(int32_t sheets = 2) : TWriterBook(sheets) {}
};

using TSettingsFn = std::function<void(TXlsxWorkbookSaveSettings&)>;

// The package's parts; empty elements as "<x/>". With `sheetParts` every
// written sheet gets a minimal worksheet part related under its key.
std::map<std::string, std::string> SaveParts(Book& b, const TSettingsFn& settings = nullptr,
                                             bool sheetParts = false, bool macro = false, bool tmpl = false,
                                             std::vector<uint8_t>* bytes = nullptr) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
    if (settings) settings(writer.WorkbookSettings);
    writer.WriteWorkbook(macro, tmpl);
    if (sheetParts) {
      int32_t file = 0;
      for (int32_t i = 0; i < b.W.Sheets().Count(); ++i)
        if (b.W.SheetType(i) != TSheetType::Other) xlsx_test::WriteEmptySheetPart(w, i, ++file);
    }
    w.Finish();
  }
  if (bytes != nullptr) *bytes = out.Data();
  std::map<std::string, std::string> parts = ziptest::CheckPackage(out.Data());
  for (auto& [name, text] : parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  return parts;
}

std::string WorkbookXml(Book& b, const TSettingsFn& settings = nullptr) {
  return SaveParts(b, settings)["xl/workbook.xml"];
}

std::string Element(const std::string& xml, const std::string& name) {
  const size_t at = xml.find("<" + name);
  if (at == std::string::npos) return "";
  return xml.substr(at, xml.find('>', at) - at + 1);
}

// The names of the root's children, in order.
std::string Children(const std::string& xml) {
  std::string names;
  const size_t root = xml.find("<workbook");
  int depth = 0;
  for (size_t at = xml.find('<', root + 1); at != std::string::npos; at = xml.find('<', at + 1)) {
    const size_t end = xml.find('>', at);
    if (xml[at + 1] == '/') {
      --depth;
      continue;
    }
    if (depth == 0) names += xml.substr(at + 1, xml.find_first_of(" />", at + 1) - at - 1) + " ";
    if (xml[end - 1] != '/') ++depth;
  }
  return names;
}

TEST(XlsxWorkbookWriter, PlainWorkbookHasOnlyTheElementsItNeeds) {
  Book b;
  const auto parts = SaveParts(b);
  const std::string xml = parts.at("xl/workbook.xml");
  EXPECT_EQ(Children(xml), "fileVersion workbookPr bookViews sheets calcPr ") << xml;
  EXPECT_EQ(Element(xml, "fileVersion"),
            "<fileVersion appName=\"xl\" rupBuild=\"4506\" lastEdited=\"4\" lowestEdited=\"4\"/>");
  // A workbook without a picture-compression record does not compress.
  EXPECT_EQ(Element(xml, "workbookPr"), "<workbookPr autoCompressPictures=\"0\" defaultThemeVersion=\"124226\"/>");
  EXPECT_EQ(Element(xml, "calcPr"), "<calcPr calcId=\"191029\"/>");
  EXPECT_EQ(xml.find("conformance"), std::string::npos);
  EXPECT_NE(parts.at("_rels/.rels").find("relationships/officeDocument\" Target=\"xl/workbook.xml\""),
            std::string::npos)
      << parts.at("_rels/.rels");

  // Every calculation setting at its default and no id: no "calcPr".
  b.G().RecalcVersion = TRecalcVersion::AlwaysRecalc;
  EXPECT_EQ(Children(WorkbookXml(b)), "fileVersion workbookPr bookViews sheets ");
}

TEST(XlsxWorkbookWriter, ContentTypeFollowsMacroAndTemplateFlags) {
  const struct {
    bool Macro, Template;
    const char* Type;
  } cases[] = {
      {false, false, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
      {false, true, "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"},
      {true, false, "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
      {true, true, "application/vnd.ms-excel.template.macroEnabled.main+xml"},
  };
  for (const auto& c : cases) {
    Book b(1);
    const auto parts = SaveParts(b, nullptr, false, c.Macro, c.Template);
    EXPECT_NE(parts.at("[Content_Types].xml").find(std::string("PartName=\"/xl/workbook.xml\" ContentType=\"") +
                                                   c.Type + "\""),
              std::string::npos)
        << c.Type;
  }
}

TEST(XlsxWorkbookWriter, AttributesLeftOutAtTheirDefaults) {
  const struct {
    const char* Case;
    std::function<void(Book&, TXlsxWorkbookSaveSettings&)> Change;
    const char* Element;
    const char* Expected;  // the element's start tag
  } cases[] = {
      {"tab ratio 601", [](Book& b, auto&) { b.G().Window1[0]->Set_TabRatio(601); }, "workbookView",
       "<workbookView xWindow=\"0\" yWindow=\"0\" windowWidth=\"20985\" windowHeight=\"12615\" tabRatio=\"601\"/>"},
      {"scroll bars hidden, date grouping off",
       [](Book& b, auto&) { b.G().Window1[0]->Set_Options(0x20 | 0x40 | 0x2); }, "workbookView",
       "<workbookView xWindow=\"0\" yWindow=\"0\" windowWidth=\"20985\" windowHeight=\"12615\" minimized=\"1\" "
       "showHorizontalScroll=\"0\" showVerticalScroll=\"0\" autoFilterDateGrouping=\"0\"/>"},
      {"delta 0.001", [](Book& b, auto&) { b.G().CalcOptions.Delta = 0.001; }, "calcPr",
       "<calcPr calcId=\"191029\"/>"},
      {"delta 0.0001, manual, R1C1, iterations",
       [](Book& b, auto&) {
         b.G().CalcOptions.Delta = 0.0001;
         b.G().CalcOptions.CalcMode = TSheetCalcMode::Manual;
         b.G().CalcOptions.A1RefMode = false;
         b.G().CalcOptions.IterationEnabled = true;
         b.G().CalcOptions.CalcCount = 50;
         b.G().PrecisionAsDisplayed = true;
         b.G().CalcOptions.SaveRecalc = false;
       },
       "calcPr",
       "<calcPr calcId=\"191029\" calcMode=\"manual\" refMode=\"R1C1\" iterate=\"1\" iterateCount=\"50\" "
       "iterateDelta=\"1E-04\" fullPrecision=\"0\" calcOnSave=\"0\"/>"},
      {"full recalc asked but none needed",
       [](Book&, TXlsxWorkbookSaveSettings& s) { s.FullRecalcOnLoad = true; }, "calcPr",
       "<calcPr calcId=\"191029\"/>"},
      {"full recalc asked and needed",
       [](Book&, TXlsxWorkbookSaveSettings& s) {
         s.FullRecalcOnLoad = true;
         s.NeedsRecalc = true;
       },
       "calcPr", "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"},
      {"always recalc on load, Excel 2010 id",
       [](Book& b, TXlsxWorkbookSaveSettings& s) {
         s.FullRecalcOnLoadMode = TFullRecalcOnLoadMode::AlwaysRecalc;
         b.G().RecalcVersion = TRecalcVersion::Excel2010;
       },
       "calcPr", "<calcPr calcId=\"145621\" fullCalcOnLoad=\"1\"/>"},
      {"same as input file keeps the file's id",
       [](Book& b, auto&) {
         b.G().RecalcVersion = TRecalcVersion::SameAsInputFile;
         b.G().RecalcId = std::make_unique<TRecalcIdRecord>(122211u);
       },
       "calcPr", "<calcPr calcId=\"122211\"/>"},
      {"1904 dates, objects hidden, links never updated",
       [](Book& b, auto&) {
         b.G().Dates1904 = true;
         b.G().HideObj = THideObj::HideAll;
         b.G().BookBool = std::make_unique<TBookBoolRecord>();
         b.G().BookBool->Set_UpdateLinks(TUpdateLinkOption::DontUpdate);
       },
       "workbookPr",
       "<workbookPr autoCompressPictures=\"0\" date1904=\"1\" defaultThemeVersion=\"124226\" "
       "showObjects=\"none\" updateLinks=\"never\"/>"},
      {"everything at its default",
       [](Book& b, auto&) {
         b.G().CompressPictures = std::make_unique<TCompressPicturesRecord>();
         b.G().CompressPictures->Set_Compression(true);
         b.G().ThemeRecord->Theme->Set_ThemeVersion(0);
       },
       "workbookPr", "<workbookPr/>"},
      {"strict", [](Book&, TXlsxWorkbookSaveSettings& s) { s.StrictOpenXml = true; }, "workbook ",
       "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
       "conformance=\"strict\" xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"},
  };
  for (const auto& c : cases) {
    Book b(1);
    const std::string xml = WorkbookXml(b, [&](TXlsxWorkbookSaveSettings& s) { c.Change(b, s); });
    EXPECT_EQ(Element(xml, c.Element), c.Expected) << c.Case;
  }
}

TEST(XlsxWorkbookWriter, SheetsOfKindOtherAreLeftOutWithoutShiftingKeysOrTabs) {
  Book b(0);
  b.G().InsertSheets(0, 0, u"Sheet", 3);
  b.W.Sheets().Add(std::make_unique<TCellsOnlySheet>(&b.G()));
  b.W.Sheets().Add(std::make_unique<TOtherSheet>(&b.G()));
  b.W.Sheets().Add(std::make_unique<TCellsOnlySheet>(&b.G()));
  b.G().SetSheetVisible(2, TXlsSheetVisible::VeryHidden);
  b.G().Window1[0]->Set_ActiveSheet(2);  // the third model sheet is the second one written
  b.G().Window1[0]->Set_FirstSheetVisible(0);
  const auto parts = SaveParts(b, nullptr, true);
  const std::string xml = parts.at("xl/workbook.xml");
  const std::string sheets = xml.substr(xml.find("<sheets>"), xml.find("</sheets>") - xml.find("<sheets>"));
  EXPECT_EQ(sheets,
            "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
            "<sheet name=\"Sheet3\" sheetId=\"3\" r:id=\"rId2\" state=\"veryHidden\"/>")
      << xml;
  EXPECT_NE(Element(xml, "workbookView").find("activeTab=\"1\""), std::string::npos) << xml;
  const std::string rels = parts.at("xl/_rels/workbook.xml.rels");
  EXPECT_NE(rels.find("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "worksheet\" Target=\"worksheets/sheet2.xml\""),
            std::string::npos)
      << rels;
}

// A tab on the last sheet, which is not written, goes to the last sheet
// that is: there is no tab past it.
TEST(XlsxWorkbookWriter, TabOnALastSheetThatIsNotWrittenGoesToTheLastWrittenOne) {
  Book b(0);
  b.G().InsertSheets(0, 0, u"Sheet", 3);
  b.W.Sheets().Add(std::make_unique<TCellsOnlySheet>(&b.G()));
  b.W.Sheets().Add(std::make_unique<TCellsOnlySheet>(&b.G()));
  b.W.Sheets().Add(std::make_unique<TOtherSheet>(&b.G()));
  b.G().Window1[0]->Set_ActiveSheet(2);
  b.G().Window1[0]->Set_FirstSheetVisible(2);
  const std::string view = Element(WorkbookXml(b), "workbookView");
  EXPECT_NE(view.find("activeTab=\"1\" firstSheet=\"1\""), std::string::npos) << view;
}

TFutureStorageRecord KeptExt(const std::string& uri, const std::string& inner) {
  TFutureStorageRecord r(platform::Utf8ToUtf16("<ext uri=\"" + uri + "\">" + inner + "</ext>"));
  r.FParentTag.Name = u"extLst";
  r.FUri = platform::Utf8ToUtf16(uri);
  return r;
}

// The reader keeps each extension entry with the list around it; the
// entries go back into one list, workbook properties first, then pivot
// table references, then the others, after the workbook's other kept XML.
TEST(XlsxWorkbookWriter, KeptExtensionEntriesGoBackIntoOneList) {
  Book b;
  TFutureStorage::Add(b.G().UnknownExtLst, KeptExt("{U1}", "<u1/>"));
  TFutureStorage::Add(b.G().UnknownExtLst, KeptExt("{U2}", "<u2/>"));
  TFutureStorage::Add(b.G().PivotTableReferencesExtLst, KeptExt("{P}", "<p/>"));
  TFutureStorage::Add(b.G().WorkbookPrExtLst, KeptExt("{W}", "<w/>"));
  TFutureStorage::Add(b.G().FutureStorage, TFutureStorageRecord(u"<webPublishing/>"));
  const std::string xml = WorkbookXml(b);
  EXPECT_EQ(Children(xml), "fileVersion workbookPr bookViews sheets calcPr webPublishing extLst ");
  EXPECT_NE(xml.find("<extLst><ext uri=\"{W}\"><w/></ext><ext uri=\"{P}\"><p/></ext><ext uri=\"{U1}\"><u1/></ext>"
                     "<ext uri=\"{U2}\"><u2/></ext></extLst></workbook>"),
            std::string::npos)
      << xml;
}

// A name of one cell of the written sheet Sheet1 (model sheet 0).
void AddName(Book& b, const UString& text, int32_t scope, int32_t options, bool withFormula = true) {
  TReferences& refs = *b.G().References;
  refs.EnsureLocalSupBook(b.G().Get_SheetCount());
  std::vector<TBaseParsedToken*> tokens;
  if (withFormula) tokens.push_back(new TRef3dToken(Ptg::Ref3d, refs.AddSheet(b.G().Get_SheetCount(), 0), 1, 2, true, true));
  b.W.Names().Add(std::make_unique<TNameRecord>(TNameRecords::NameRecordId,
                                                std::make_unique<TParsedTokenList>(std::move(tokens)), options, text,
                                                UString(), scope, UString(), u"what it is", UString(), UString(),
                                                u"note"));
}

TEST(XlsxWorkbookWriter, DefinedNamesWithTheirScopesAmongTheWrittenSheets) {
  Book b(0);
  b.G().InsertSheets(0, 0, u"Sheet", 3);
  b.W.Sheets().Add(std::make_unique<TCellsOnlySheet>(&b.G()));
  b.W.Sheets().Add(std::make_unique<TOtherSheet>(&b.G()));
  b.W.Sheets().Add(std::make_unique<TCellsOnlySheet>(&b.G()));
  b.W.Sheets().Item(2).SortAndFilter->AutoFilter->AutoFilterInfo = 2;  // the names below hold its range
  const UString filter(1, char16_t(13));
  AddName(b, u"Total", -1, 0x0001 | (14 << 6));
  AddName(b, u"Local", 2, 0);                          // third model sheet, second written
  AddName(b, u"OnOther", 1, 0);                        // the sheet is not written: neither is the name
  AddName(b, filter, 0, 0x0021);                       // no autofilter on Sheet1: written all the same
  AddName(b, filter, 2, 0x0021);                       // Sheet3 has one
  AddName(b, u"Spin_Click", -1, 0x038C, false);        // a macro procedure: no definition
  AddName(b, u"Square", -1, 0x038E, false);            // a macro function the file held: written
  AddName(b, u"_xlfn.IFS", -1, 0x000E, false);         // a newer function's name from an .xls file: not
  b.W.Names().Add(TNameRecord::CreateAddin(u"_xlfn.CONCAT", true));
  b.W.Names().Add(TNameRecord::CreateAddin(u"Commission", false));  // made for a call: not written
  const std::string xml = SaveParts(b).at("xl/workbook.xml");
  const size_t from = xml.find("<definedNames>");
  ASSERT_NE(from, std::string::npos) << xml;
  EXPECT_EQ(xml.substr(from, xml.find("</definedNames>") + 15 - from),
            "<definedNames>"
            "<definedName name=\"Total\" hidden=\"1\" functionGroupId=\"14\" description=\"what it is\" "
            "comment=\"note\">Sheet1!$C$2</definedName>"
            "<definedName name=\"Local\" localSheetId=\"1\" description=\"what it is\" "
            "comment=\"note\">Sheet1!$C$2</definedName>"
            "<definedName name=\"_xlnm._FilterDatabase\" hidden=\"1\" localSheetId=\"0\" "
            "description=\"what it is\" comment=\"note\">Sheet1!$C$2</definedName>"
            "<definedName name=\"_xlnm._FilterDatabase\" hidden=\"1\" localSheetId=\"1\" "
            "description=\"what it is\" comment=\"note\">Sheet1!$C$2</definedName>"
            "<definedName name=\"Spin_Click\" vbProcedure=\"1\" xlm=\"1\" functionGroupId=\"14\" "
            "description=\"what it is\" comment=\"note\"/>"
            "<definedName name=\"Square\" function=\"1\" vbProcedure=\"1\" xlm=\"1\" functionGroupId=\"14\" "
            "description=\"what it is\" comment=\"note\"/>"
            "</definedNames>");
  EXPECT_EQ(Children(xml), "fileVersion workbookPr bookViews sheets definedNames calcPr ") << xml;
}

TEST(XlsxWorkbookWriter, OpenpyxlReadsNamesOfMacroProceduresBesideRangeNames) {
  Book b(1);
  AddName(b, u"Total", -1, 0);
  AddName(b, u"Button1_Click", -1, 0x038C, false);
  AddName(b, u"Macro2", 0, 0x000C, false);
  AddName(b, u"Square", -1, 0x038E, false);
  std::vector<uint8_t> bytes;
  SaveParts(b, nullptr, true, true, false, &bytes);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_defined_names", bytes, output));
  EXPECT_EQ(output,
            "Total|-1|False|0|Sheet1!$C$2\n"
            "Button1_Click|-1|False|14|None\n"
            "Macro2|0|False|0|None\n"
            "Square|-1|False|14|None\n"
            "Sheet1|area=None|rows=None\n");
}

TEST(XlsxWorkbookWriter, ProtectionAndFileSharing) {
  Book b(1);
  b.G().WorkbookProtection->Protect = std::make_unique<TProtectRecord>(true);
  b.G().WorkbookProtection->WindowProtect = std::make_unique<TWindowProtectRecord>(false);
  b.G().WorkbookProtection->Password = std::make_unique<TPasswordRecord>(uint16_t(0x0A0B));
  b.G().FileEncryption->SetFileSharing(std::make_unique<TFileSharingRecord>(true, u"0012", u"", true));
  b.G().FileEncryption->SetWriteProt(std::make_unique<TWriteProtRecord>());
  const std::string xml = WorkbookXml(b);
  EXPECT_EQ(Element(xml, "workbookProtection"),
            "<workbookProtection workbookPassword=\"A0B\" lockStructure=\"1\"/>");
  EXPECT_EQ(Element(xml, "fileSharing"),
            "<fileSharing readOnlyRecommended=\"1\" reservationPassword=\"0012\" userName=\" \"/>");
  EXPECT_EQ(Children(xml), "fileVersion fileSharing workbookPr workbookProtection bookViews sheets calcPr ");

  b.G().WorkbookProtection->Password =
      std::make_unique<TPasswordRecord>(u"SHA-512", u"aGFzaA==", u"c2FsdA==", 100000);
  EXPECT_EQ(Element(WorkbookXml(b), "workbookProtection"),
            "<workbookProtection workbookAlgorithmName=\"SHA-512\" workbookHashValue=\"aGFzaA==\" "
            "workbookSaltValue=\"c2FsdA==\" workbookSpinCount=\"100000\" lockStructure=\"1\"/>");
}

TEST(XlsxWorkbookWriter, RecalcVersionWithoutBuildIsAnInternalError) {
  Book b(1);
  b.G().RecalcVersion = TRecalcVersion(42);
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
  TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
  EXPECT_THROW(writer.WriteWorkbook(false, false), EDedoDivException);
}

TEST(XlsxWorkbookWriter, OpenpyxlReadsSheetsStatesCalculationAndProtection) {
  Book b(3);
  b.G().SetSheetName(0, u"Answers & <notes>");
  b.G().SetSheetVisible(1, TXlsSheetVisible::Hidden);
  b.G().Window1[0]->Set_ActiveSheet(2);
  b.G().Dates1904 = true;
  b.G().CalcOptions.CalcMode = TSheetCalcMode::Manual;
  b.G().CalcOptions.IterationEnabled = true;
  b.G().CalcOptions.CalcCount = 7;
  b.G().CalcOptions.Delta = 0.5;
  b.G().WorkbookProtection->Protect = std::make_unique<TProtectRecord>(true);
  b.G().WorkbookProtection->Password = std::make_unique<TPasswordRecord>(uint16_t(0xCC1A));
  std::vector<uint8_t> bytes;
  SaveParts(
      b,
      [](TXlsxWorkbookSaveSettings& s) {
        s.NeedsRecalc = true;
        s.FullRecalcOnLoad = true;
      },
      true, false, false, &bytes);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_workbook", bytes, output));
  EXPECT_EQ(output,
            "Answers & <notes>|visible\n"
            "Sheet2|hidden\n"
            "Sheet3|visible\n"
            "active=2\n"
            "date1904=True\n"
            "calc=191029|manual|True|None|True|7|0.5|None\n"
            "protection=True|None|CC1A\n");
}

} }  // namespace
}  // namespace dedodiv
