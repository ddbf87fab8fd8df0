// The workbook part and the order of the load: sheet entries with their
// states and relationship ids read in file order, workbook properties,
// calculation settings, windows, file version, sharing and protection, the
// extension list, and the failures of a package without workbook part or
// without sheets.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::string Sheets(const std::string& inner) { return "<sheets>" + inner + "</sheets>"; }
const std::string OneSheet = Sheets("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>");

using Loaded = TLoadedPackage;

TMiniPackage Package(const std::string& children) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(children);
  return p;
}

std::string ErrorOf(const TMiniPackage& package) { return LoadError(package); }

TEST(XlsxWorkbookReader, SheetEntriesKeepFileOrderStatesAndRelationshipIds) {
  Loaded wb(Package(Sheets("<sheet name=\"Zeta\" sheetId=\"7\" r:id=\"rId3\"/>"
                                 "<sheet name=\"Alpha\" sheetId=\"2\" state=\"hidden\" r:id=\"rId1\"/>"
                                 "<sheet name=\"Beta\" sheetId=\"3\" state=\"veryHidden\" r:id=\"rId2\"/>"
                                 "<sheet name=\"Gamma\" sheetId=\"4\" state=\"Hidden\" r:id=\"rId4\"/>"
                                 "<other/>")));
  TWorkbookGlobals& g = wb.G();
  ASSERT_EQ(g.Get_SheetCount(), 4);
  const char16_t* names[] = {u"Zeta", u"Alpha", u"Beta", u"Gamma"};
  const uint16_t flags[] = {0, 1, 2, 0};
  const char16_t* ids[] = {u"rId3", u"rId1", u"rId2", u"rId4"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g.GetSheetName(i), names[i]);
    EXPECT_EQ(g.SheetOptionFlags(i), flags[i]) << i;
    EXPECT_EQ(g.SheetRelationshipId(i), ids[i]);
  }
  EXPECT_EQ(g.BoundSheets->TabIds(), (std::vector<uint32_t>{7, 2, 3, 4}));
  // The sheets are read in the order of the list, one per entry.
  EXPECT_EQ(wb.Double.Asked, (std::vector<UString>{u"rId3", u"rId1", u"rId2", u"rId4"}));
  EXPECT_EQ(wb.Workbook.Sheets().Count(), 4);
  EXPECT_TRUE(wb.Workbook.GlobalsLoaded);
  // The workbook's own entry of the reference table is sized to its sheets.
  ASSERT_EQ(g.References->Supbooks().Count(), 1);
  EXPECT_EQ(g.References->Supbooks()[0]->SheetCount(), 4);
}

TEST(XlsxWorkbookReader, RefusesWhatIsNoWorkbook) {
  // No sheet entry: the load stops after the styles, before any sheet.
  EXPECT_NE(ErrorOf(Package("<workbookPr/>")).find("File invalid"), std::string::npos);
  EXPECT_NE(ErrorOf(Package("<sheets/>")).find("File invalid"), std::string::npos);
  // A sheet id that is no decimal integer.
  EXPECT_NE(ErrorOf(Package(Sheets("<sheet name=\"S\" sheetId=\"x1\" r:id=\"rId1\"/>"))).find("x1"),
            std::string::npos);
  EXPECT_NE(ErrorOf(Package(Sheets("<sheet name=\"S\" r:id=\"rId1\"/>"))), "(no exception)");
  // Two sheets of one name.
  EXPECT_NE(ErrorOf(Package(Sheets("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                   "<sheet name=\"s\" sheetId=\"2\" r:id=\"rId2\"/>"))),
            "(no exception)");
  // A package whose officeDocument target is missing.
  TMiniPackage missing = Package(OneSheet);
  missing.WorkbookTarget = "xl/book.xml";
  EXPECT_NE(ErrorOf(missing).find("doesn't contain the part"), std::string::npos) << ErrorOf(missing);
}

TEST(XlsxWorkbookReader, SheetReaderMustAppendOneSheetPerEntry) {
  TWorkbook workbook(nullptr);
  TXlsxReaderEntries entries;
  entries.ReadSheet = [](TXlsxRecordLoader&, const UString&, TSheetList&, TWorkbookGlobals&) {};
  EXPECT_THROW(LoadBytes(Package(OneSheet).Bytes(), workbook, &entries), EDedoDivException);
}

TEST(XlsxWorkbookReader, ContentTypeTellsMacrosAndTemplates) {
  struct Case {
    const char* ContentType;
    bool Macro, Template;
  } cases[] = {
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", false, false},
      {"application/vnd.ms-excel.sheet.macroEnabled.main+xml", true, false},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", false, true},
      {"application/vnd.ms-excel.template.macroEnabled.main+xml", true, true},
  };
  for (const Case& c : cases) {
    TMiniPackage p = Package(OneSheet);
    p.WorkbookContentType = c.ContentType;
    Loaded wb(p);
    EXPECT_EQ(wb.Macro, c.Macro) << c.ContentType;
    EXPECT_EQ(wb.G().IsXltTemplate, c.Template) << c.ContentType;
  }
}

TEST(XlsxWorkbookReader, WorkbookProperties) {
  {
    Loaded wb(Package("<workbookPr date1904=\"1\" codeName=\"ThisWorkbook\" backupFile=\"true\" "
                      "showObjects=\"placeholders\" updateLinks=\"never\" filterPrivacy=\"1\" "
                      "saveExternalLinkValues=\"0\" showBorderUnselectedTables=\"0\" autoCompressPictures=\"0\" "
                      "checkCompatibility=\"1\" refreshAllConnections=\"on\" showInkAnnotation=\"0\"/>" +
                      OneSheet));
    TWorkbookGlobals& g = wb.G();
    EXPECT_TRUE(g.Dates1904);
    EXPECT_TRUE(g.Backup);
    EXPECT_TRUE(g.RefreshAll);
    ASSERT_TRUE(g.CodeNameRecord);
    EXPECT_EQ(static_cast<TCodeNameRecord&>(*g.CodeNameRecord).Get_SheetName(), u"ThisWorkbook");
    EXPECT_EQ(g.HideObj, THideObj::ShowPlaceholder);
    ASSERT_TRUE(g.BookBool);
    EXPECT_EQ(g.BookBool->Get_UpdateLinks(), TUpdateLinkOption::DontUpdate);
    EXPECT_FALSE(g.BookBool->Get_SaveExternalLinkValues());
    EXPECT_TRUE(g.BookBool->GetFlag(TBookBoolOption::HideBorderUnselLists));
    ASSERT_TRUE(g.BookExt);
    EXPECT_TRUE(g.BookExt->Get_FilterPrivacy());
    EXPECT_FALSE(g.BookExt->Get_ShowInkAnnotation());
    EXPECT_FALSE(g.CompressPictures);
    // The stated check is kept as a record that asks for it.
    ASSERT_TRUE(g.Compat12);
    EXPECT_TRUE(g.Compat12->Get_CompatCheck());
    EXPECT_TRUE(g.Get_CheckCompatibility());
  }
  {
    // Absent attributes give the defaults.
    Loaded wb(Package("<workbookPr showObjects=\"none\" updateLinks=\"always\"/>" + OneSheet));
    TWorkbookGlobals& g = wb.G();
    EXPECT_FALSE(g.Dates1904);
    EXPECT_FALSE(g.CodeNameRecord);
    EXPECT_EQ(g.HideObj, THideObj::HideAll);
    EXPECT_EQ(g.BookBool->Get_UpdateLinks(), TUpdateLinkOption::SilentlyUpdate);
    EXPECT_TRUE(g.BookBool->Get_SaveExternalLinkValues());
    EXPECT_FALSE(g.BookBool->GetFlag(TBookBoolOption::HideBorderUnselLists));
    EXPECT_TRUE(g.BookExt->Get_ShowInkAnnotation());
    ASSERT_TRUE(g.CompressPictures);
    EXPECT_TRUE(g.CompressPictures->Get_Compression());
    ASSERT_TRUE(g.Compat12);
    EXPECT_FALSE(g.Compat12->Get_CompatCheck());
  }
  // A boolean that is none of the six words is refused.
  EXPECT_NE(ErrorOf(Package("<workbookPr date1904=\"yes\"/>" + OneSheet)), "(no exception)");
}

TEST(XlsxWorkbookReader, StockThemeVersionGivesThatTheme) {
  Loaded wb(Package("<workbookPr defaultThemeVersion=\"124226\"/>" + OneSheet));
  ASSERT_TRUE(wb.G().ThemeRecord);
  ASSERT_TRUE(wb.G().ThemeRecord->Theme);
  EXPECT_EQ(wb.G().ThemeRecord->Theme->Get_ThemeVersion(), 124226);
}

TEST(XlsxWorkbookReader, CalculationSettings) {
  struct Case {
    std::string Attributes;
    TSheetCalcMode Mode;
    bool A1;
    int32_t Count;
    double Delta;
    bool AsDisplayed;
    int32_t Threads;  // -2: no record
    bool ForceFull;
  } cases[] = {
      {"", TSheetCalcMode::Automatic, true, 100, 0.001, false, -2, false},
      {"calcMode=\"auto\" refMode=\"r1c1\"", TSheetCalcMode::Automatic, true, 100, 0.001, false, -2, false},
      {"calcMode=\"manual\" refMode=\"R1C1\" iterateCount=\"7\" iterateDelta=\"0.5\" fullPrecision=\"0\"",
       TSheetCalcMode::Manual, false, 7, 0.5, true, -2, false},
      {"calcMode=\"autoNoTable\" concurrentCalc=\"0\" forceFullCalc=\"1\"", TSheetCalcMode::AutomaticExceptTables,
       true, 100, 0.001, false, 0, true},
      {"concurrentManualCount=\"3\"", TSheetCalcMode::Automatic, true, 100, 0.001, false, 3, false},
  };
  for (const Case& c : cases) {
    Loaded wb(Package("<calcPr calcId=\"191029\" " + c.Attributes + "/>" + OneSheet));
    TWorkbookGlobals& g = wb.G();
    EXPECT_EQ(g.CalcOptions.CalcMode, c.Mode) << c.Attributes;
    EXPECT_EQ(g.CalcOptions.A1RefMode, c.A1) << c.Attributes;
    EXPECT_EQ(g.CalcOptions.CalcCount, c.Count) << c.Attributes;
    EXPECT_EQ(g.CalcOptions.Delta, c.Delta) << c.Attributes;
    EXPECT_EQ(g.PrecisionAsDisplayed, c.AsDisplayed) << c.Attributes;
    const int32_t threads = g.MTRSettings ? g.MTRSettings->Get_NumberOfThreads() : -2;
    EXPECT_EQ(threads, c.Threads) << c.Attributes;
    EXPECT_EQ(g.ForceFullCalculation != nullptr, c.ForceFull) << c.Attributes;
    ASSERT_TRUE(g.RecalcId);
    EXPECT_EQ(g.RecalcId->Get_RecalcId(), 191029u);
  }
  // The record holds 32 bits: a wider calculation id is refused, not cut.
  EXPECT_NE(ErrorOf(Package("<calcPr calcId=\"4294967296\"/>" + OneSheet)), "(no exception)");
}

TEST(XlsxWorkbookReader, WindowsFileVersionSharingAndProtection) {
  Loaded wb(Package(
      "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"27425\" codeName=\"{ABC}\"/>"
      "<fileSharing readOnlyRecommended=\"1\" userName=\"Ana\" reservationPassword=\"CC1A\"/>"
      "<workbookProtection lockStructure=\"1\" lockWindows=\"1\" workbookPassword=\"CC1A\" "
      "workbookHashValue=\"ignored\"/>"
      "<bookViews><workbookView activeTab=\"1\" tabRatio=\"500\" xWindow=\"-20\" windowWidth=\"30000\" "
      "autoFilterDateGrouping=\"0\" visibility=\"veryHidden\"><extLst><ext uri=\"{X}\"/></extLst></workbookView>"
      "<workbookView showSheetTabs=\"0\" minimized=\"1\" visibility=\"hidden\"/></bookViews>" +
      Sheets("<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>")));
  TWorkbookGlobals& g = wb.G();
  EXPECT_EQ(g.CodeName07, u"{ABC}");
  ASSERT_TRUE(g.sBOF);
  ASSERT_EQ(g.Window1.size(), 2u);
  const TWindow1Record& w = *g.Window1[0];
  EXPECT_EQ(w.Get_ActiveSheet(), 1);
  EXPECT_EQ(w.Get_TabRatio(), 500);
  EXPECT_EQ(w.Get_xWin(), -20);
  EXPECT_EQ(w.Get_dxWin(), 30000);
  // Scroll bars and tabs (0x38), no date grouping (0x40), very hidden (0x04).
  EXPECT_EQ(w.Get_Options(), 0x38 | 0x40 | 0x04);
  ASSERT_TRUE(w.FutureStorage);
  EXPECT_EQ(w.FutureStorage->Count(), 1);
  EXPECT_EQ(g.Window1[1]->Get_Options(), 0x18 | 0x02 | 0x01);
  ASSERT_TRUE(g.FileEncryption->FileSharing());
  EXPECT_TRUE(g.FileEncryption->WriteProt());
  const TWorkbookProtection& p = *g.WorkbookProtection;
  ASSERT_TRUE(p.Protect);
  EXPECT_TRUE(p.Protect->Get_Protected());
  ASSERT_TRUE(p.WindowProtect);
  EXPECT_FALSE(p.Prot4Rev);
  ASSERT_TRUE(p.Password);
}

TEST(XlsxWorkbookReader, PasswordFormsOfWorkbookProtection) {
  {
    Loaded wb(Package("<workbookProtection workbookPassword=\"0\" workbookAlgorithmName=\"SHA-512\" "
                      "workbookHashValue=\"aGFzaA==\" workbookSaltValue=\"c2FsdA==\" workbookSpinCount=\"100000\"/>" +
                      OneSheet));
    ASSERT_TRUE(wb.G().WorkbookProtection->Password);
  }
  {
    // Neither form: no password, while the structure lock record is made.
    Loaded wb(Package("<workbookProtection lockRevision=\"1\"/>" + OneSheet));
    const TWorkbookProtection& p = *wb.G().WorkbookProtection;
    EXPECT_FALSE(p.Password);
    ASSERT_TRUE(p.Protect);
    EXPECT_FALSE(p.Protect->Get_Protected());
    EXPECT_TRUE(p.Prot4Rev);
  }
  // A legacy hash wider than 16 bits is no hash.
  EXPECT_NE(ErrorOf(Package("<workbookProtection workbookPassword=\"1CC1A\"/>" + OneSheet)), "(no exception)");
}

TEST(XlsxWorkbookReader, ExtensionsAreKeptByUriAndUnknownElementsDropped) {
  Loaded wb(Package(
      "<workbookPrr date1904=\"1\"/>"
      "<pivotCaches><pivotCache cacheId=\"1\"/></pivotCaches>"
      "<extLst>"
      "<ext uri=\"{79F54976-1DA5-4618-B147-4CDE4B953A38}\"><x14:workbookPr "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"/></ext>"
      "<ext uri=\"{983426D0-5260-488C-9760-48F4B6AC55F4}\"/>"
      "<ext uri=\"{983426D0-5260-488c-9760-48F4B6AC55F4}\"/>"
      "<ext uri=\"{BBE1A952-AA13-448e-AADC-164F8A28A991}\"/>"
      "<notExt/>"
      "</extLst>" +
      OneSheet));
  TWorkbookGlobals& g = wb.G();
  EXPECT_FALSE(g.Dates1904);
  ASSERT_TRUE(g.WorkbookPrExtLst);
  EXPECT_EQ(g.WorkbookPrExtLst->Count(), 1);
  EXPECT_EQ(g.WorkbookPrExtLst->Item(0).ExtUri(), u"{79F54976-1DA5-4618-B147-4CDE4B953A38}");
  ASSERT_TRUE(g.PivotTableReferencesExtLst);
  EXPECT_EQ(g.PivotTableReferencesExtLst->Count(), 1);
  // Other letter case, the slicer caches and a child that is no ext.
  ASSERT_TRUE(g.UnknownExtLst);
  ASSERT_EQ(g.UnknownExtLst->Count(), 3);
  EXPECT_EQ(g.UnknownExtLst->Item(0).ExtUri(), u"{983426D0-5260-488C-9760-48F4B6AC55F4}");
  // The pivot caches go to their own list (this one has no definition part).
  EXPECT_FALSE(g.FutureStorage);
  ASSERT_TRUE(g.XlsxPivotCache);
  ASSERT_EQ(g.XlsxPivotCache->Get_Count(), 1);
  EXPECT_EQ(g.XlsxPivotCache->FList[0]->FCacheId, 1);
  EXPECT_FALSE(g.XlsxPivotCache->FList[0]->Attributes);
}

} }  // namespace
}  // namespace dedodiv
