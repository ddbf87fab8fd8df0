// Workbook and sheet properties through the workbook object: each property
// set and read back, then saved as xlsx and read back by our reader and by
// openpyxl; the argument checks with their messages; and the properties
// with rules of their own (the active window's sheet, links to other
// workbooks, the paper's dimensions, the saving program's version).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/workbook_records.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

struct TPropertyCase {
  const char* Name;
  std::function<void(DAziZada&)> Set;
  // Runs on the workbook that was set and on the one read from its save.
  std::function<void(DAziZada&)> Check;
};

TSheetProtectionOptions SomeSheetProtection() {
  TSheetProtectionOptions o;
  o.Contents = true;
  o.Objects = true;
  o.InsertRows = true;
  o.DeleteColumns = true;
  o.SelectLockedCells = true;
  o.SelectUnlockedCells = true;
  return o;
}

std::vector<TPropertyCase> SheetCases() {
  return {
      {"code name", [](DAziZada& x) { x.Set_SheetCodeName(u"Answers_1"); },
       [](DAziZada& x) { EXPECT_EQ(x.Get_SheetCodeName(), u"Answers_1"); }},
      {"tab colour", [](DAziZada& x) { x.Set_SheetTabColor(TExcelColor::FromArgb(0x33, 0x66, 0x99, 0)); },
       [](DAziZada& x) {
         const TExcelColor c = x.Get_SheetTabColor();
         ASSERT_EQ(c.Get_ColorType(), TColorType::RGB);
         EXPECT_EQ(c.Get_RGB() & 0xFFFFFF, 0x336699);
       }},
      {"page layout view",
       [](DAziZada& x) {
         x.Set_SheetView(TSheetView::Create(TSheetViewType::PageLayout, true, false, 0, 150, 0));
       },
       [](DAziZada& x) {
         const TSheetView view = x.Get_SheetView();
         EXPECT_EQ(view.FViewType, TSheetViewType::PageLayout);
         EXPECT_EQ(view.FZoomPageLayout, 150);
         EXPECT_FALSE(view.FShowRulers);
         EXPECT_EQ(x.Get_SheetZoom(), 150);
       }},
      {"zoom", [](DAziZada& x) { x.Set_SheetZoom(85); }, [](DAziZada& x) { EXPECT_EQ(x.Get_SheetZoom(), 85); }},
      {"right to left", [](DAziZada& x) { x.Set_SheetIsRightToLeft(true); },
       [](DAziZada& x) {
         EXPECT_TRUE(x.Get_SheetIsRightToLeft());
         EXPECT_TRUE(x.Get_ShowGridLines());  // the other flags stay
       }},
      {"grid lines and their colour",
       [](DAziZada& x) {
         x.Set_ShowGridLines(false);
         x.Set_GridLinesColor(TExcelColor::FromBiff8ColorIndex(10));
       },
       [](DAziZada& x) {
         EXPECT_FALSE(x.Get_ShowGridLines());
         EXPECT_EQ(x.Get_GridLinesColor(), TExcelColor::FromBiff8ColorIndex(10));
         EXPECT_EQ(x.Get_SheetOptions() & TSheetOptions::AutomaticGridLineColors, 0);
       }},
      {"sheet protection", [](DAziZada& x) { x.Set_SheetProtectionOptions(SomeSheetProtection()); },
       [](DAziZada& x) {
         EXPECT_EQ(x.Get_SheetProtectionOptions(), SomeSheetProtection());
         EXPECT_FALSE(x.Get_HasSheetPassword());
       }},
      {"header and footer",
       [](DAziZada& x) {
         x.Set_PageHeader(u"&CMarks");
         x.Set_PageFooter(u"&RPage &P");
       },
       [](DAziZada& x) {
         EXPECT_EQ(x.Get_PageHeader(), u"&CMarks");
         EXPECT_EQ(x.Get_PageFooter(), u"&RPage &P");
       }},
      {"centring and outline styles",
       [](DAziZada& x) {
         x.Set_PrintHCentered(true);
         x.Set_PrintVCentered(true);
         x.Set_OutlineAutomaticStyles(true);
       },
       [](DAziZada& x) {
         EXPECT_TRUE(x.Get_PrintHCentered());
         EXPECT_TRUE(x.Get_PrintVCentered());
         EXPECT_TRUE(x.Get_OutlineAutomaticStyles());
       }},
      {"print option flags",
       [](DAziZada& x) {
         x.Set_PrintBlackAndWhite(true);
         x.Set_PrintDraftQuality(true);
         x.Set_PrintOverThenDown(true);
         x.Set_PrintComments(TPrintComments::AtEndOfSheet);
         x.Set_PrintErrors(TPrintErrors::AsNA);
       },
       [](DAziZada& x) {
         EXPECT_TRUE(x.Get_PrintBlackAndWhite());
         EXPECT_TRUE(x.Get_PrintDraftQuality());
         EXPECT_TRUE(x.Get_PrintOverThenDown());
         EXPECT_TRUE(x.Get_PrintOptions().Contains(TPrintOptions::LeftToRight));
         EXPECT_EQ(x.Get_PrintComments(), TPrintComments::AtEndOfSheet);
         EXPECT_EQ(x.Get_PrintErrors(), TPrintErrors::AsNA);
       }},
      {"printer values",
       [](DAziZada& x) {
         x.Set_PrintPaperSize(TPaperSize::A4);
         x.Set_PrintXResolution(300);
         x.Set_PrintYResolution(200);
         x.Set_PrintCopies(2);
         x.Set_PrintScale(75);
         x.Set_PrintLandscape(true);
       },
       [](DAziZada& x) {
         EXPECT_TRUE(x.Get_PrintOptionsInitializedFromPrinter());
         EXPECT_EQ(x.Get_PrintPaperSize(), TPaperSize::A4);
         EXPECT_EQ(x.Get_PrintPaperDimensions().PaperName, u"A4");
         EXPECT_EQ(x.Get_PrintXResolution(), 300);
         EXPECT_EQ(x.Get_PrintYResolution(), 200);
         EXPECT_EQ(x.Get_PrintCopies(), 2);
         EXPECT_EQ(x.Get_PrintScale(), 75);
         EXPECT_TRUE(x.Get_PrintLandscape());
       }},
  };
}

std::vector<TPropertyCase> WorkbookCases() {
  return {
      {"active sheet of the window", [](DAziZada& x) { x.Set_ActiveSheetForActiveWindow(2); },
       [](DAziZada& x) { EXPECT_EQ(x.Get_ActiveSheetForActiveWindow(), 2); }},
      {"window options",
       [](DAziZada& x) {
         TSheetWindowOptionSet o = x.Get_SheetWindowOptions();
         o.Exclude(TSheetWindowOptions::ShowHorizontalScrollBar).Exclude(TSheetWindowOptions::ShowSheetTabBar);
         x.Set_SheetWindowOptions(o);
       },
       [](DAziZada& x) {
         const TSheetWindowOptionSet o = x.Get_SheetWindowOptions();
         EXPECT_FALSE(o.Contains(TSheetWindowOptions::ShowHorizontalScrollBar));
         EXPECT_FALSE(o.Contains(TSheetWindowOptions::ShowSheetTabBar));
         EXPECT_TRUE(o.Contains(TSheetWindowOptions::ShowVerticalScrollBar));
       }},
      {"workbook protection",
       [](DAziZada& x) {
         x.Set_WorkbookProtectionOptions({true, true});
         x.Set_SharedWorkbookProtectionOptions({true});
       },
       [](DAziZada& x) {
         EXPECT_TRUE(x.Get_WorkbookProtectionOptions().Window);
         EXPECT_TRUE(x.Get_WorkbookProtectionOptions().Structure);
         EXPECT_TRUE(x.Get_SharedWorkbookProtectionOptions().SharingWithTrackChanges);
         EXPECT_FALSE(x.Get_HasWorkbookPassword());
         EXPECT_FALSE(x.Get_HasSharedWorkbookPassword());
       }},
      {"read-only recommended", [](DAziZada& x) { x.Set_RecommendReadOnly(true); },
       [](DAziZada& x) {
         EXPECT_TRUE(x.Get_RecommendReadOnly());
         EXPECT_FALSE(x.Get_HasModifyPassword());
       }},
      {"calculation options",
       [](DAziZada& x) {
         x.Set_OptionsRecalcMode(TSheetCalcMode::Manual);
         x.Set_OptionsMultithreadRecalc(4);
         x.Set_OptionsForceFullRecalc(true);
         x.Set_OptionsFullRecalcOnLoadMode(TFullRecalcOnLoadMode::AlwaysRecalc);
       },
       [](DAziZada& x) {
         EXPECT_EQ(x.Get_OptionsRecalcMode(), TSheetCalcMode::Manual);
         EXPECT_EQ(x.Get_OptionsMultithreadRecalc(), 4);
         EXPECT_TRUE(x.Get_OptionsForceFullRecalc());
       }},
      {"no multithreaded recalculation", [](DAziZada& x) { x.Set_OptionsMultithreadRecalc(0); },
       [](DAziZada& x) { EXPECT_EQ(x.Get_OptionsMultithreadRecalc(), 0); }},
      {"file options",
       [](DAziZada& x) {
         x.Set_OptionsBackup(true);
         x.Set_OptionsSaveExternalLinkValues(false);
         x.Set_OptionsAutoCompressPictures(true);
         x.Set_OptionsCheckCompatibility(true);
         x.Set_OptionsForceUseCheckCompatibility(true);
       },
       [](DAziZada& x) {
         EXPECT_TRUE(x.Get_OptionsBackup());
         EXPECT_FALSE(x.Get_OptionsSaveExternalLinkValues());
         EXPECT_TRUE(x.Get_OptionsAutoCompressPictures());
         EXPECT_TRUE(x.Get_OptionsCheckCompatibility());
       }},
  };
}

void RunRoundTrips(const std::vector<TPropertyCase>& cases) {
  TTempFolder folder;
  for (const TPropertyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DAziZada xls;
    xls.NewFile(2);
    c.Set(xls);
    c.Check(xls);
    const std::u16string file = folder.File(std::string(c.Name) + ".xlsx");
    xls.Save(file);
    DAziZada again;
    again.Open(file);
    c.Check(again);
  }
}

TEST(ExcelFileSheetProperties, SheetPropertiesReadBackAndSurviveAnXlsxSave) { RunRoundTrips(SheetCases()); }

TEST(ExcelFileSheetProperties, WorkbookPropertiesReadBackAndSurviveAnXlsxSave) { RunRoundTrips(WorkbookCases()); }

TEST(ExcelFileSheetProperties, OpenpyxlReadsThePropertiesWeSaved) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(2);
  xls.Set_SheetCodeName(u"Scores");
  xls.Set_SheetTabColor(TExcelColor::FromArgb(0xC0, 0x50, 0x4D, 0));
  xls.Set_ShowGridLines(false);
  xls.Set_ShowGridHeadings(false);
  xls.Set_SheetIsRightToLeft(true);
  xls.Set_SheetZoom(85);
  xls.Set_OutlineAutomaticStyles(true);
  xls.Set_SheetProtectionOptions(SomeSheetProtection());
  xls.Set_PrintGridLines(true);
  xls.Set_PrintHeadings(true);
  xls.Set_PrintHCentered(true);
  xls.Set_PrintPaperSize(TPaperSize::A4);
  xls.Set_PrintLandscape(true);
  xls.Set_PrintBlackAndWhite(true);
  xls.Set_PrintComments(TPrintComments::AtEndOfSheet);
  xls.Set_PrintXResolution(300);
  xls.Set_PageHeader(u"&CMarks");
  xls.Set_ActiveSheetForActiveWindow(2);
  xls.Set_WorkbookProtectionOptions({false, true});
  TSheetWindowOptionSet windowOptions = xls.Get_SheetWindowOptions();
  xls.Set_SheetWindowOptions(windowOptions.Exclude(TSheetWindowOptions::ShowSheetTabBar));
  xls.Save(folder.File("props.xlsx"));
  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "props.xlsx");

  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_sheet_properties", bytes, out));
  const std::vector<std::string> expected{
      // Sheet 1 keeps every default, so the file states none.
      "sheet\t0\tSheet1\t-\t-",
      "view\t-\t-\t-\t-\t-\t-\t-\t-",
      "outline\t-",
      "protection\t0\t0\t1\t1\t1\t0",
      "sheet\t1\tSheet2\tScores\tFFC0504D",
      "view\t0\t0\t1\t85\t-\t1\t-\t-",
      "outline\t1",
      // openpyxl reads each flag as the file states it: 0 for an action
      // the protection allows, 1 for one it forbids.
      "protection\t1\t1\t0\t1\t0\t0",
      "workbookProtection\t1\t-",
      "workbookView\t1\t1\t1\t0\t0",
  };
  EXPECT_EQ(SplitLines(out), expected) << out;

  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_print_links", bytes, out));
  std::vector<std::string> second;
  bool inSecond = false;
  for (const std::string& line : SplitLines(out)) {
    if (line.rfind("sheet\t", 0) == 0) inSecond = line.rfind("sheet\t1\t", 0) == 0;
    if (inSecond && (line.rfind("printOptions", 0) == 0 || line.rfind("pageSetup", 0) == 0 ||
                     line.rfind("oddHeader", 0) == 0))
      second.push_back(line);
  }
  const std::vector<std::string> expectedPrint{
      "printOptions\t1\t-\t1\t1\t-",
      "pageSetup\tlandscape\t9\t-\t-\t-\t-\t-\t300\t-\t-\tatEnd\t-\t-\t1\t-\t-",
      "oddHeader\t-\tMarks\t-",
  };
  EXPECT_EQ(second, expectedPrint) << out;
}

// The calculation settings as openpyxl reads them from the workbook part:
// calcId|calcMode|fullCalcOnLoad|refMode|iterate|iterateCount|iterateDelta|fullPrecision.
TEST(ExcelFileSheetProperties, OpenpyxlReadsTheCalculationSettingsWeSaved) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.Set_RecalcVersion(TRecalcVersion::Excel2010);
  xls.NewFile(1);
  xls.Set_OptionsRecalcMode(TSheetCalcMode::Manual);
  xls.Set_OptionsFullRecalcOnLoadMode(TFullRecalcOnLoadMode::AlwaysRecalc);
  xls.Set_OptionsRecalcCircularReferences(true);
  xls.Set_OptionsRecalcMaxIterations(7);
  xls.Set_OptionsPrecisionAsDisplayed(true);
  xls.Save(folder.File("calc.xlsx"));
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_workbook", ReadBytes(folder.Path / "calc.xlsx"),
                                               out));
  EXPECT_NE(out.find("calc=145621|manual|True|None|True|7|None|False\n"), std::string::npos) << out;
  // The version is a setting of the object and outlives the workbook.
  xls.NewFile(1);
  EXPECT_EQ(xls.Get_RecalcVersion(), TRecalcVersion::Excel2010);
}

TEST(ExcelFileSheetProperties, BadArgumentsAreRefusedWithTheirMessages) {
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.Get_SheetCodeName(); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { closed.Get_LinkCount(); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { closed.Set_RecommendReadOnly(true); }), "There is no open file.");
  // These need no open workbook.
  EXPECT_FALSE(closed.Get_PreserveModifiedDate());
  EXPECT_EQ(closed.Get_TableCountInWorkbook(), 0);
  closed.GetDefaultFont();
  closed.GetUsedPaletteColors();

  DAziZada xls;
  xls.NewFile(2);
  struct TCheck {
    const char* Name;
    std::function<void()> Call;
    std::string Expected;
  };
  const std::vector<TCheck> checks{
      {"sheet past the last", [&] { xls.Set_ActiveSheetForActiveWindow(3); },
       "Invalid value for parameter \"ActiveSheet\": 3 is not on the range 1 - 2"},
      {"window past the last",
       [&] {
         xls.Set_ActiveWindow(2);
         xls.Get_SheetWindowOptions();
       },
       "Invalid value for parameter \"Window\": 2 is not on the range 1 - 1"},
      {"resolution", [&] { xls.Set_PrintXResolution(70000); },
       "The index \"70000\" of the property \"PrintXResolution\" is not in the range 0-65535"},
      {"paper size", [&] { xls.Set_PrintPaperSize(TPaperSize(70000)); },
       "The index \"70000\" of the property \"PrintPaperSize\" is not in the range 0-65535"},
      {"threads", [&] { xls.Set_OptionsMultithreadRecalc(70000); },
       "Invalid value for parameter \"NumberOfThreads\": 70000 is not on the range 0 - 65535"},
      {"code name start", [&] { xls.Set_SheetCodeName(u"1st"); }, "Invalid sheet CodeName: \"1st\"."},
      {"code name length", [&] { xls.Set_SheetCodeName(UString(32, u'a')); }, "Sheet CodeName too long"},
      {"recalculation mode after a workbook exists", [&] { xls.Set_RecalcMode(TRecalcMode::Manual); },
       "Property \"RecalcMode\" can only be changed before opening any file."},
  };
  for (const TCheck& c : checks) {
    SCOPED_TRACE(c.Name);
    xls.Set_ActiveWindow(1);
    const std::string message = MessageOf(c.Call);
    EXPECT_EQ(message.substr(0, c.Expected.size()), c.Expected) << message;
  }
  xls.Set_ActiveWindow(1);
  // Nothing changed on the way.
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 1);
  EXPECT_EQ(xls.Get_SheetCodeName(), u"");
  EXPECT_EQ(xls.Get_RecalcMode(), TRecalcMode::Smart);
  // Before any workbook the mode may change.
  DAziZada fresh;
  fresh.Set_RecalcMode(TRecalcMode::Manual);
  EXPECT_EQ(fresh.Get_RecalcMode(), TRecalcMode::Manual);

  // The macro project names sheets by their code names.
  DAziZada macros;
  macros.Open(U16(Fixture("xlsx_doc_props.xlsm")));
  const UString before = macros.Get_SheetCodeName();
  EXPECT_EQ(MessageOf([&] { macros.Set_SheetCodeName(u"Other"); }),
            "Can't rename a sheet code name on files containing macros.");
  EXPECT_EQ(macros.Get_SheetCodeName(), before);
  EXPECT_EQ(macros.Get_CustomXmlPartCount(), 1);
  // Macro records of a binary workbook's globals count as well.
  xls.Workbook().Globals().Set_HasMacro(true);
  EXPECT_NE(MessageOf([&] { xls.Set_SheetCodeName(u"Other"); }), "");
}

TEST(ExcelFileSheetProperties, PasswordsAreToldApartFromTheProtectionFlags) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  TWorkbookGlobals& g = xls.Workbook().Globals();
  TWorkbookProtection& book = *g.WorkbookProtection;
  // A password without protection switched on protects nothing.
  book.Password = std::make_unique<TPasswordRecord>(uint16_t(0xCC3D));
  EXPECT_FALSE(xls.Get_HasWorkbookPassword());
  xls.Set_WorkbookProtectionOptions({false, true});
  EXPECT_TRUE(xls.Get_HasWorkbookPassword());
  // A password kept as the modern hash of an xlsx file counts as well, also
  // once saved and read again.
  book.Password = std::make_unique<TPasswordRecord>(u"SHA-512", u"aGFzaA==", u"c2FsdA==", 100000);
  EXPECT_TRUE(xls.Get_HasWorkbookPassword());

  book.Prot4RevPass = std::make_unique<TProt4RevPassRecord>();
  book.Prot4RevPass->SetPassword(u"shared");
  EXPECT_FALSE(xls.Get_HasSharedWorkbookPassword());
  xls.Set_SharedWorkbookProtectionOptions({true});
  EXPECT_TRUE(xls.Get_HasSharedWorkbookPassword());

  TSheetProtection& sheet = *xls.Workbook().Sheets().Item(0).SheetProtection;
  sheet.Password = std::make_unique<TPasswordRecord>();
  EXPECT_FALSE(xls.Get_HasSheetPassword());
  sheet.Password->SetPassword(u"marks");
  EXPECT_TRUE(xls.Get_HasSheetPassword());

  // Write reservation: the file-sharing record with a write-protection record.
  g.FileEncryption->SetFileSharing(std::make_unique<TFileSharingRecord>(false, u"secret", u"Teacher", false));
  EXPECT_FALSE(xls.Get_HasModifyPassword());
  g.FileEncryption->SetWriteProt(std::make_unique<TWriteProtRecord>());
  EXPECT_TRUE(xls.Get_HasModifyPassword());
  xls.Set_RecommendReadOnly(true);

  xls.Save(folder.File("passwords.xlsx"));
  DAziZada again;
  again.Open(folder.File("passwords.xlsx"));
  EXPECT_TRUE(again.Get_HasWorkbookPassword());
  EXPECT_TRUE(again.Get_HasModifyPassword());
  EXPECT_TRUE(again.Get_RecommendReadOnly());
}

TEST(ExcelFileSheetProperties, ASaveKeepsTheDocumentsDatesOnlyWhenAskedTo) {
  TTempFolder folder;
  for (bool preserve : {true, false}) {
    SCOPED_TRACE(preserve);
    DAziZada xls;
    xls.NewFile(1);
    xls.SetStandardProperty(TPropertyId::CreateTimeDate, u"2020-01-02T03:04:05Z");
    xls.SetStandardProperty(TPropertyId::LastSavedTimeDate, u"2020-01-02T03:04:05Z");
    xls.Set_PreserveCreationDate(preserve);
    xls.Set_PreserveModifiedDate(preserve);
    EXPECT_EQ(xls.Get_PreserveCreationDate(), preserve);
    const std::u16string file = folder.File(preserve ? "kept.xlsx" : "now.xlsx");
    xls.Save(file);
    DAziZada again;
    again.Open(file);
    for (TPropertyId id : {TPropertyId::CreateTimeDate, TPropertyId::LastSavedTimeDate}) {
      const UString date = again.GetStandardProperty(id);
      EXPECT_EQ(date == u"2020-01-02T03:04:05Z", preserve) << std::string(date.begin(), date.end());
      EXPECT_FALSE(date.empty());
    }
  }
}

TEST(ExcelFileSheetProperties, TheActiveWindowsSheetIsSelectedAlone) {
  DAziZada xls;
  xls.NewFile(3);
  xls.Set_FirstSheetVisible(2);
  xls.SetSheetSelected(3, true);
  xls.Set_ActiveSheetForActiveWindow(2);
  EXPECT_EQ(xls.Get_ActiveSheetForActiveWindow(), 2);
  EXPECT_FALSE(xls.GetSheetSelected(1));
  EXPECT_TRUE(xls.GetSheetSelected(2));
  EXPECT_FALSE(xls.GetSheetSelected(3));
  EXPECT_EQ(xls.Get_FirstSheetVisible(), 1);
  // The object's active sheet is not touched.
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
}

TEST(ExcelFileSheetProperties, ASheetKeepsItsIdAndItsViewFollowsTheActiveSheet) {
  DAziZada xls;
  xls.NewFile(2);
  xls.Set_ActiveSheet(2);
  const TGUID id = xls.Get_SheetID();
  xls.Set_SheetCodeName(u"Marks");
  xls.Set_GridLinesColor(TExcelColor::FromBiff8ColorIndex(12));
  xls.InsertAndCopySheets(0, 1, 1);
  xls.Set_ActiveSheet(3);
  EXPECT_EQ(xls.GetSheetIndexFromID(id), 3);
  EXPECT_EQ(xls.Get_SheetCodeName(), u"Marks");
  EXPECT_EQ(xls.Get_GridLinesColor(), TExcelColor::FromBiff8ColorIndex(12));
  // An automatic colour puts the window back on its default grid colour.
  xls.Set_GridLinesColor(TExcelColor::Automatic());
  EXPECT_NE(xls.Get_SheetOptions() & TSheetOptions::AutomaticGridLineColors, 0);
  EXPECT_EQ(xls.Get_GridLinesColor(), TExcelColor::FromBiff8ColorIndex(64));
  xls.Set_ActiveSheet(1);
  EXPECT_EQ(xls.Get_SheetCodeName(), u"");
  EXPECT_EQ(xls.GetSheetIndexFromID(xls.Get_SheetID()), 1);
}

// Code names tell sheets apart (a macro project finds its sheets by them),
// so a copied sheet does not take its source's; a cleared sheet keeps its own.
TEST(ExcelFileSheetProperties, ACopiedSheetDoesNotTakeItsSourcesCodeName) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  xls.Set_SheetCodeName(u"Marks");
  xls.InsertAndCopySheets(1, 2, 1);
  xls.Set_ActiveSheet(2);
  EXPECT_EQ(xls.Get_SheetCodeName(), u"");
  xls.Set_ActiveSheet(1);
  xls.ClearSheet();
  EXPECT_EQ(xls.Get_SheetCodeName(), u"Marks");
  xls.Save(folder.File("copy.xlsx"));
  DAziZada again;
  again.Open(folder.File("copy.xlsx"));
  EXPECT_EQ(again.Get_SheetCodeName(), u"Marks");
  again.Set_ActiveSheet(2);
  EXPECT_EQ(again.Get_SheetCodeName(), u"");
}

TEST(ExcelFileSheetProperties, LinkCountLeavesOutTheWorkbooksOwnEntry) {
  DAziZada xls;
  xls.NewFile(2);
  EXPECT_EQ(xls.Get_LinkCount(), 0);
  xls.GetExternSheet(u"prices.xlsx", u"Jan", u"Jan");
  xls.GetExternSheet(u"prices.xlsx", u"Feb", u"Feb");
  EXPECT_EQ(xls.Get_LinkCount(), 1);
  xls.GetExternSheet(u"rates.xlsx", u"Rates", u"Rates");
  EXPECT_EQ(xls.Get_LinkCount(), 2);
  // The workbook's own entry is no link.
  xls.AddSheetRef(1);
  EXPECT_EQ(xls.Get_LinkCount(), 2);
}

// Printer-driver settings: two zero bytes, then a wide-character device
// mode whose fields flags, paper size, length and width are set.
std::unique_ptr<TPlsRecord> DriverSettings(uint32_t fields, int16_t paper, int16_t length, int16_t width) {
  std::vector<uint8_t> data(2 + 156, 0);
  auto put16 = [&data](size_t pos, uint16_t value) {
    data[pos] = uint8_t(value);
    data[pos + 1] = uint8_t(value >> 8);
  };
  put16(74, uint16_t(fields));
  put16(76, uint16_t(fields >> 16));
  put16(80, uint16_t(paper));
  put16(82, uint16_t(length));
  put16(84, uint16_t(width));
  return std::make_unique<TPlsRecord>(0x004D, data);
}

TEST(ExcelFileSheetProperties, PaperDimensionsComeFromThePaperSizeOrThePrinterSettings) {
  DAziZada xls;
  xls.NewFile(1);
  TPageSetup& setup = *xls.Workbook().Sheets().Item(0).PageSetup;
  struct TCase {
    const char* Name;
    std::unique_ptr<TPlsRecord> Settings;
    const char16_t* PaperName;
    double Width;
    double Height;
  };
  const TPaperDimensions a4 = TPaperDimensions::Create(TPaperSize::A4);
  const TPaperDimensions legal = TPaperDimensions::Create(TPaperSize::Legal);
  std::vector<TCase> cases;
  cases.push_back({"no settings", nullptr, u"", a4.Width, a4.Height});
  cases.push_back({"paper named by the driver", DriverSettings(2, 5, 0, 0), u"Legal", legal.Width, legal.Height});
  cases.push_back({"paper the sizes do not know", DriverSettings(2, 300, 0, 0), u"", a4.Width, a4.Height});
  cases.push_back({"custom width and length", DriverSettings(2 | 4 | 8, 9, 2540, 1270), u"Custom", 500, 1000});
  cases.push_back({"custom width of zero", DriverSettings(8, 9, 0, 0), u"", a4.Width, a4.Height});
  std::vector<uint8_t> shortData(80, 0);
  cases.push_back({"settings too short", std::make_unique<TPlsRecord>(0x004D, shortData), u"", a4.Width, a4.Height});
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    setup.Pls = std::move(c.Settings);
    const TPaperDimensions d = xls.Get_PrintPaperDimensions();
    EXPECT_EQ(d.PaperName, c.PaperName);
    EXPECT_NEAR(d.Width, c.Width, 1e-9);
    EXPECT_NEAR(d.Height, c.Height, 1e-9);
  }
  // A paper size of its own wins over the driver's.
  xls.Set_PrintPaperSize(TPaperSize::Letter);
  EXPECT_EQ(xls.Get_PrintPaperDimensions().PaperName, u"Letter");
}

TEST(ExcelFileSheetProperties, PrintOptionsAndThePrinterValues) {
  DAziZada xls;
  xls.NewFile(1);
  // A new sheet's printer values are not its own yet.
  EXPECT_FALSE(xls.Get_PrintOptionsInitializedFromPrinter());
  EXPECT_EQ(xls.Get_PrintPaperSize(), TPaperSize::Undefined);
  xls.Set_PrintXResolution(300);
  EXPECT_TRUE(xls.Get_PrintOptionsInitializedFromPrinter());
  EXPECT_EQ(xls.Get_PrintPaperSize(), TPaperSize::Letter);
  EXPECT_EQ(xls.Get_PrintYResolution(), 600);
  xls.Set_PrintOptionsInitializedFromPrinter(false);
  EXPECT_TRUE(xls.Get_PrintOptions().Contains(TPrintOptions::NoPls));
  // The options set leaves where comments and errors print alone.
  xls.Set_PrintErrors(TPrintErrors::AsDashes);
  xls.Set_PrintComments(TPrintComments::AsDisplayed);
  xls.Set_PrintOptions(TPrintOptionSet{TPrintOptions::Draft, TPrintOptions::Notes});
  EXPECT_EQ(xls.Get_PrintErrors(), TPrintErrors::AsDashes);
  EXPECT_TRUE(xls.Get_PrintDraftQuality());
  EXPECT_FALSE(xls.Get_PrintBlackAndWhite());
  xls.Set_PrintDraftQuality(false);
  EXPECT_FALSE(xls.Get_PrintOptions().Contains(TPrintOptions::Draft));
  EXPECT_TRUE(xls.Get_PrintOptions().Contains(TPrintOptions::Notes));
}

TEST(ExcelFileSheetProperties, TheSavingProgramsVersion) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.Get_ExcelFileFormat(), TExcelFileFormat::v2007);
  TWorkbookGlobals& g = xls.Workbook().Globals();
  g.SetBOF(TBOFRecord::CreateEmptyWorkbook(6, 14000));
  EXPECT_EQ(xls.Get_ExcelFileFormat(), TExcelFileFormat::v2013);
  g.SetBOF(TBOFRecord::CreateEmptyWorkbook(7, 16000));
  EXPECT_EQ(xls.Get_ExcelFileFormat(), TExcelFileFormat::v2016);
  // Past the builds the record tells apart, the theme says which version.
  g.SetBOF(TBOFRecord::CreateEmptyWorkbook(7, 27328));
  EXPECT_EQ(xls.Get_ExcelFileFormat(), g.ThemeRecord->Theme->FileFormat());
}

TEST(ExcelFileSheetProperties, CountsDefaultsAndTheDocumentsDates) {
  DAziZada tables;
  tables.Open(U16(Fixture("xlsx_tables/xlsxwriter.xlsx")));
  EXPECT_EQ(tables.Get_TableCountInSheet(), 1);
  EXPECT_EQ(tables.Get_TableCountInWorkbook(), 2);
  EXPECT_EQ(tables.Get_ConditionalFormatCount(), 0);
  EXPECT_EQ(tables.Get_ImageCount(), 0);
  EXPECT_EQ(tables.Get_CustomTableStyleCount(), 0);

  DAziZada xls;
  xls.NewFile(1);
  const int32_t red = 10;  // a palette entry no format uses yet
  EXPECT_FALSE(xls.GetUsedPaletteColors()[size_t(red)]);
  TZozFormat format = xls.GetFormat(0);
  format.Font.FColor = TExcelColor::FromIndex(red);
  xls.SetCellFormat(1, 1, xls.AddFormat(format));
  EXPECT_TRUE(xls.GetUsedPaletteColors()[size_t(red)]);
  EXPECT_EQ(xls.GetDefaultFontNormalStyle().FName, xls.GetDefaultFont().FName);

  EXPECT_FALSE(xls.Get_PreserveCreationDate());
  xls.Set_PreserveCreationDate(true);
  EXPECT_TRUE(xls.Get_PreserveCreationDate());
  EXPECT_FALSE(xls.Get_PreserveModifiedDate());

  // The user name goes only into a write-access record the workbook has.
  TFileEncryption& files = *xls.Workbook().Globals().FileEncryption;
  files.WriteAccess.reset();
  xls.Set_WriteAccess(u"Teacher");
  EXPECT_EQ(xls.Get_WriteAccess(), u"");
  files.WriteAccess = std::make_unique<TWriteAccessRecord>(0x005C, TBytes());
  xls.Set_WriteAccess(u"Teacher");
  EXPECT_EQ(xls.Get_WriteAccess(), u"Teacher");

  // Settings of the object itself.
  xls.Set_Linespacing(1.2);
  xls.Set_HeadingColWidth(40);
  xls.Set_CellIndentationRendering(TCellIndentationRendering::DontScaleIndentationWithPrintScale);
  EXPECT_EQ(xls.Get_Linespacing(), 1.2);
  EXPECT_EQ(xls.Get_HeadingColWidth(), 40);
  EXPECT_EQ(xls.Get_CellIndentationRendering(), TCellIndentationRendering::DontScaleIndentationWithPrintScale);
  EXPECT_EQ(xls.Get_CellMarginFactor(), 1.0);
}

} }  // namespace
}  // namespace dedodiv
