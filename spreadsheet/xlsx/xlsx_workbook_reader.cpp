// The workbook part: sheet entries in file order (the order the sheets are
// read in), workbook properties, windows, calculation settings, file
// version, sharing and protection, and the extension list. Defined names
// and external references are only set aside here; they are read once the
// sheet list is complete.
//
// Readers of slicers and of the pivot caches of the extension lists are not
// part of this library yet: their elements are kept whole (in the globals'
// unknown XML or unknown extensions), so nothing of them is lost on save.
// Timeline caches are kept as the texts of their parts.

#include <array>
#include <memory>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/records/workbook_option_records.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_timelines.h"

namespace dedodiv {

namespace {

enum WorkbookChild : int32_t {
  WbSheets = 1, WbWorkbookPr, WbBookViews, WbCalcPr, WbDefinedNames, WbExternalReferences, WbFileVersion,
  WbFileSharing, WbWorkbookProtection, WbPivotCaches, WbExtLst
};

int32_t HashReadActualWorkbook(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<11> Words(std::array<TSwitchWord, 11>{{
      {u"sheets", WbSheets}, {u"workbookPr", WbWorkbookPr}, {u"bookViews", WbBookViews}, {u"calcPr", WbCalcPr},
      {u"definedNames", WbDefinedNames}, {u"externalReferences", WbExternalReferences},
      {u"fileVersion", WbFileVersion}, {u"fileSharing", WbFileSharing},
      {u"workbookProtection", WbWorkbookProtection}, {u"pivotCaches", WbPivotCaches}, {u"extLst", WbExtLst},
  }});
  return Words.Find(name);
}

enum WorkbookExt : int32_t {
  ExtPivotSlicerCaches = 1, ExtTableSlicerCaches, ExtPivotCaches2010, ExtPivotCaches2013, ExtTimelinePivotCaches,
  ExtTimelineCacheRefs, ExtWorkbookPr, ExtWorkbookPr2, ExtPivotTableReferences
};

// Extension uris are compared exactly, letter case included.
int32_t HashReadExt(std::u16string_view uri) noexcept {
  static constexpr TWordSwitch<9> Words(std::array<TSwitchWord, 9>{{
      {u"{BBE1A952-AA13-448e-AADC-164F8A28A991}", ExtPivotSlicerCaches},
      {u"{46BE6895-7355-4a93-B00E-2C351335B9C9}", ExtTableSlicerCaches},
      {u"{876F7934-8845-4945-9796-88D515C7AA90}", ExtPivotCaches2010},
      {u"{841E416B-1EF1-43b6-AB56-02D37102CBD5}", ExtPivotCaches2013},
      {u"{A2CB5862-8E78-49c6-8D9D-AF26E26ADB89}", ExtTimelinePivotCaches},
      {u"{D0CA8CA8-9F24-4464-BF8E-62219DCF47F9}", ExtTimelineCacheRefs},
      {u"{79F54976-1DA5-4618-B147-4CDE4B953A38}", ExtWorkbookPr},
      // The later workbook-properties extension.
      {u"{140A7094-0E35-4892-8432-C4D2E57EDEB5}", ExtWorkbookPr2},
      {u"{983426D0-5260-488c-9760-48F4B6AC55F4}", ExtPivotTableReferences},
  }});
  return Words.Find(uri);
}

// The workbook's children that are kept as read.
bool IsKeptWorkbookChild(std::u16string_view name) noexcept {
  return name == u"functionGroups" || name == u"oleSize" || name == u"customWorkbookViews" ||
         name == u"smartTagPr" || name == u"smartTagTypes" || name == u"webPublishing" ||
         name == u"fileRecoveryPr" || name == u"webPublishObjects";
}

}  // namespace

void TXlsxRecordLoader::ReadWorkbook(TWorkbookGlobals& Globals, std::vector<UString>& ExternalRefs,
                                     std::vector<UString>& NameDefinitions, bool& MacroEnabled) {
  bool isTemplate = false;
  DataStream.SelectWorkbook(MacroEnabled, isTemplate);
  Globals.IsXltTemplate = isTemplate;
  ReadPartRoots(DataStream, u"workbook", [&] { ReadActualWorkbook(Globals, ExternalRefs, NameDefinitions); });
}

void TXlsxRecordLoader::ReadActualWorkbook(TWorkbookGlobals& Globals, std::vector<UString>& ExternalRefs,
                                           std::vector<UString>& NameDefinitions) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    switch (HashReadActualWorkbook(r.RecordName())) {
      case WbSheets: ReadSheets(Globals); break;
      case WbWorkbookPr: ReadWorkbookPr(Globals); break;
      case WbBookViews: ReadBookViews(Globals); break;
      case WbCalcPr: ReadCalcPr(Globals); break;
      case WbDefinedNames: ReadDefinedNames(Globals, NameDefinitions); break;
      case WbExternalReferences: ReadExternalReferences(ExternalRefs); break;
      case WbFileVersion: ReadFileVersion(Globals); break;
      case WbFileSharing: ReadFileSharing(Globals); break;
      case WbWorkbookProtection: ReadWorkbookProtection(Globals); break;
      case WbPivotCaches: {
        if (!Globals.XlsxPivotCache) Globals.XlsxPivotCache = std::make_unique<TXlsxPivotCacheList>();
        TXlsxPivotCacheList& caches = *Globals.XlsxPivotCache;
        ReadXlsxChildren(r, [&] {
          if (r.RecordName() == u"pivotCache")
            caches.Load(r, false);
          else
            r.GetXml();
        });
        break;
      }
      case WbExtLst: ReadWorkbookExtLst(Globals); break;
      default:
        // Children nobody reads but a save must not lose are kept as read
        // and written back at their place.
        if (IsKeptWorkbookChild(r.RecordName()))
          TFutureStorage::Add(Globals.FutureStorage, TFutureStorageRecord::Create(r));
        else
          r.GetXml();
        break;
    }
  });
}

void TXlsxRecordLoader::ReadSheets(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxList(r, u"sheet", [&] {
    const UString& state = r.GetAttribute(u"state");
    const uint16_t flags = state == u"hidden" ? 1 : state == u"veryHidden" ? 2 : 0;
    const int32_t sheetId = Convert::ToInt32(r.GetAttribute(u"sheetId"), CultureInfo::InvariantCulture);
    auto entry = std::make_unique<TBoundSheetRecord>(0, flags, r.GetAttribute(u"name"), r.GetRelationship(u"id"));
    Globals.AddBoundSheetFromFile(static_cast<uint32_t>(sheetId), std::move(entry));
    r.FinishTag();
  });
}

void TXlsxRecordLoader::ReadWorkbookPr(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  const int32_t themeVersion = r.GetAttributeAsInt(u"defaultThemeVersion", 0);
  std::unique_ptr<TThemeRecord> stock;
  if (TThemeRecord::TryGetTheme(themeVersion, stock)) Globals.ThemeRecord = std::move(stock);
  else if (!Globals.ThemeRecord) Globals.ThemeRecord = std::make_unique<TThemeRecord>();
  // The package's theme part, when there is one, is the workbook's theme (a
  // workbook that names a stock version may still have a theme of its own);
  // what the part does not give stays as the stock theme has it. The theme
  // part is its own part: the workbook element stays current.
  ReadTheme(*Globals.ThemeRecord, true);
  if (Globals.ThemeRecord->Theme) Globals.ThemeRecord->Theme->Set_ThemeVersion(themeVersion);

  auto bookExt = [&Globals]() -> TBookExtRecord& {
    if (!Globals.BookExt) Globals.BookExt = std::make_unique<TBookExtRecord>();
    return *Globals.BookExt;
  };
  Globals.Set_AutoCompressPictures(r.GetAttributeAsBool(u"autoCompressPictures", true));
  Globals.Backup = r.GetAttributeAsBool(u"backupFile", false);
  // A stated check is kept as a record that asks for it, so that the save
  // can tell it from a workbook that never said.
  const bool checkCompatibility = r.GetAttributeAsBool(u"checkCompatibility", false);
  Globals.Set_CheckCompatibility(checkCompatibility);
  if (checkCompatibility) {
    Globals.Compat12 = std::make_unique<TCompat12Record>();
    Globals.Compat12->Set_CompatCheck(true);
  }
  Globals.SetCodeName(r.GetAttribute(u"codeName"), false);
  Globals.Dates1904 = r.GetAttributeAsBool(u"date1904", false);
  if (Settings.KeptParts) Settings.KeptParts->DateCompatibility = r.GetAttributeAsBool(u"dateCompatibility", true);
  bookExt().Set_FilterPrivacy(r.GetAttributeAsBool(u"filterPrivacy", false));
  bookExt().Set_HidePivotList(r.GetAttributeAsBool(u"hidePivotFieldList", false));
  bookExt().Set_BuggedUserAboutSolution(r.GetAttributeAsBool(u"promptedSolutions", false));
  bookExt().Set_PublishedBookItems(r.GetAttributeAsBool(u"publishItems", false));
  Globals.RefreshAll = r.GetAttributeAsBool(u"refreshAllConnections", false);
  Globals.Set_SaveExternalLinkValues(r.GetAttributeAsBool(u"saveExternalLinkValues", true));
  Globals.Set_HideBorderUnselLists(!r.GetAttributeAsBool(u"showBorderUnselectedTables", true));
  bookExt().Set_ShowInkAnnotation(r.GetAttributeAsBool(u"showInkAnnotation", true));
  const UString& showObjects = r.GetAttribute(u"showObjects");
  Globals.HideObj = showObjects == u"placeholders" ? THideObj::ShowPlaceholder
                    : showObjects == u"none"       ? THideObj::HideAll
                                                   : THideObj::ShowAll;
  bookExt().Set_ShowPivotChartFilter(r.GetAttributeAsBool(u"showPivotChartFilter", false));
  const UString& updateLinks = r.GetAttribute(u"updateLinks");
  Globals.Set_UpdateLinks(updateLinks == u"always"  ? TUpdateLinkOption::SilentlyUpdate
                          : updateLinks == u"never" ? TUpdateLinkOption::DontUpdate
                                                    : TUpdateLinkOption::PromptUser);
  r.FinishTag();
}

void TXlsxRecordLoader::ReadBookViews(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxList(r, u"workbookView", [&] {
    auto window = std::make_unique<TWindow1Record>();
    window->Set_ActiveSheet(r.GetAttributeAsInt(u"activeTab", 0));
    window->Set_FirstSheetVisible(r.GetAttributeAsInt(u"firstSheet", 0));
    window->Set_xWin(r.GetAttributeAsInt(u"xWindow", 0));
    window->Set_yWin(r.GetAttributeAsInt(u"yWindow", 0));
    window->Set_dxWin(r.GetAttributeAsInt(u"windowWidth", 0));
    window->Set_dyWin(r.GetAttributeAsInt(u"windowHeight", 0));
    window->Set_TabRatio(r.GetAttributeAsInt(u"tabRatio", 600));
    int32_t options = 0;
    if (r.GetAttributeAsBool(u"minimized", false)) options |= 0x02;
    if (r.GetAttributeAsBool(u"showHorizontalScroll", true)) options |= 0x08;
    if (r.GetAttributeAsBool(u"showVerticalScroll", true)) options |= 0x10;
    if (r.GetAttributeAsBool(u"showSheetTabs", true)) options |= 0x20;
    if (!r.GetAttributeAsBool(u"autoFilterDateGrouping", true)) options |= 0x40;
    const UString& visibility = r.GetAttribute(u"visibility");
    if (visibility == u"hidden") options |= 0x01;
    if (visibility == u"veryHidden") options |= 0x04;
    window->Set_Options(options);
    ReadXlsxChildren(r, [&] {
      const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
      window->AddFutureStorage(&kept);
    });
    Globals.AddNewWindow1();
    Globals.Window1.back() = std::move(window);
  });
}

void TXlsxRecordLoader::ReadCalcPr(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  TCalcOptions& calc = Globals.CalcOptions;
  const int64_t calcId = r.GetAttributeAsLong(u"calcId", 0);
  if (calcId != 0) {
    // The record holds 32 bits; a larger id cannot be kept as read.
    if (calcId < 0 || calcId > 0xFFFFFFFFLL) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    Globals.RecalcId = std::make_unique<TRecalcIdRecord>(static_cast<uint32_t>(calcId));
  }
  const UString& calcMode = r.GetAttribute(u"calcMode");
  if (calcMode == u"manual")
    calc.CalcMode = TSheetCalcMode::Manual;
  else if (calcMode == u"autoNoTable")
    calc.CalcMode = TSheetCalcMode::AutomaticExceptTables;
  Globals.FullRecalcOnLoad = r.GetAttributeAsBool(u"fullCalcOnLoad", false);
  calc.A1RefMode = r.GetAttribute(u"refMode") != u"R1C1";
  calc.IterationEnabled = r.GetAttributeAsBool(u"iterate", false);
  calc.CalcCount = r.GetAttributeAsInt(u"iterateCount", 100);
  calc.Delta = r.GetAttributeAsDouble(u"iterateDelta", 0.001);
  Globals.PrecisionAsDisplayed = !r.GetAttributeAsBool(u"fullPrecision", true);
  calc.SaveRecalc = r.GetAttributeAsBool(u"calcOnSave", true);
  if (r.GetAttributeAsBool(u"concurrentCalc", true))
    Globals.Set_MultithreadRecalc(r.GetAttributeAsInt(u"concurrentManualCount", -1));
  else
    Globals.Set_MultithreadRecalc(0);
  Globals.Set_ForceFullRecalc(r.GetAttributeAsBool(u"forceFullCalc", false));
  r.FinishTag();
}

void TXlsxRecordLoader::ReadExternalReferences(std::vector<UString>& ExternalRefs) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxList(r, u"externalReference", [&] {
    ExternalRefs.push_back(r.GetRelationship(u"id"));
    r.FinishTag();
  });
}

void TXlsxRecordLoader::ReadFileVersion(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  Globals.CodeName07 = r.GetAttribute(u"codeName");
  const int32_t lastEdited = r.GetAttributeAsInt(u"lastEdited", 4);
  const int32_t rupBuild = r.GetAttributeAsInt(u"rupBuild", -1);
  Globals.SetBOF(TBOFRecord::CreateEmptyWorkbook(lastEdited, rupBuild));
  r.FinishTag();
}

void TXlsxRecordLoader::ReadFileSharing(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  const bool readOnly = r.GetAttributeAsBool(u"readOnlyRecommended", false);
  const UString password = r.GetAttribute(u"reservationPassword");
  const UString userName = r.GetAttribute(u"userName");
  auto sharing = std::make_unique<TFileSharingRecord>(readOnly, password, userName, true);
  if (Settings.KeptParts && !r.GetAttribute(u"hashValue").empty()) {
    Settings.KeptParts->FileSharingHash = {r.GetAttribute(u"algorithmName"), r.GetAttribute(u"hashValue"),
                                           r.GetAttribute(u"saltValue"), r.GetAttribute(u"spinCount"),
                                           sharing->Get_HashedPass()};
  }
  Globals.FileEncryption->SetFileSharing(std::move(sharing));
  if (!password.empty()) Globals.FileEncryption->SetWriteProt(std::make_unique<TWriteProtRecord>());
  r.FinishTag();
}

void TXlsxRecordLoader::ReadWorkbookProtection(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  TWorkbookProtection& protection = *Globals.WorkbookProtection;
  protection.Protect = std::make_unique<TProtectRecord>(r.GetAttributeAsBool(u"lockStructure", false));
  if (r.GetAttributeAsBool(u"lockWindows", false)) protection.WindowProtect = std::make_unique<TWindowProtectRecord>(true);
  if (r.GetAttributeAsBool(u"lockRevision", false)) protection.Prot4Rev = std::make_unique<TProt4RevRecord>(true);
  const int64_t legacyHash = r.GetAttributeAsHex(u"workbookPassword", 0);
  if (legacyHash != 0) {
    // The legacy hash is 16 bits; anything wider is no hash.
    if (legacyHash < 0 || legacyHash > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    protection.Password = std::make_unique<TPasswordRecord>(static_cast<uint16_t>(legacyHash));
  } else if (!r.GetAttribute(u"workbookHashValue").empty()) {
    protection.Password = std::make_unique<TPasswordRecord>(
        r.GetAttribute(u"workbookAlgorithmName"), r.GetAttribute(u"workbookHashValue"),
        r.GetAttribute(u"workbookSaltValue"), r.GetAttributeAsInt(u"workbookSpinCount", 0));
  }
  r.FinishTag();
}

void TXlsxRecordLoader::ReadTimelinePivotCaches(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  if (!Globals.XlsxPivotCache) Globals.XlsxPivotCache = std::make_unique<TXlsxPivotCacheList>();
  TXlsxPivotCacheList& caches = *Globals.XlsxPivotCache;
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() != u"timelineCachePivotCaches") {
      r.GetXml();
      return;
    }
    ReadXlsxChildren(r, [&] {
      if (r.RecordLocalName() == u"pivotCache")
        caches.Load(r, true);
      else
        r.GetXml();
    });
  });
}

void TXlsxRecordLoader::ReadWorkbookExtLst(TWorkbookGlobals& Globals) {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) {
    const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
    Globals.AddFutureStorage(&kept);
    return;
  }
  const UString& mainNamespace = OpenXmlNamespaces->MainNamespace;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() != u"ext") {
      const TFutureStorageRecord kept =
          TFutureStorageRecord::CreateExtLst(r, u"extLst", UString(), mainNamespace, {}, UString());
      Globals.AddUnknownExtLst(&kept);
      return;
    }
    const UString uri = r.GetAttribute(u"uri");
    // Timeline caches come back with the timelines' kept parts, and the
    // pivot caches only they use with the other pivot caches.
    if (TXlsxKeptParts* keptParts = Settings.KeptParts) {
      if (HashReadExt(uri) == ExtTimelineCacheRefs) {
        ReadTimelinePartRefs(r, u"timelineCacheRefs", u"timelineCacheRef", keptParts->TimelineCache);
        return;
      }
      if (HashReadExt(uri) == ExtTimelinePivotCaches) {
        ReadTimelinePivotCaches(Globals);
        return;
      }
    }
    const TFutureStorageRecord kept = TFutureStorageRecord::CreateExtLst(r, u"extLst", UString(), mainNamespace, {}, uri);
    switch (HashReadExt(uri)) {
      case ExtWorkbookPr:
      case ExtWorkbookPr2: Globals.AddWorkbookPrExtLst(&kept); break;
      case ExtPivotTableReferences: Globals.AddPivotTableReferencesExtLst(&kept); break;
      // Slicer caches and the pivot caches of the extensions have no reader
      // yet: kept with the unknown extensions, so they are written back as
      // read.
      default: Globals.AddUnknownExtLst(&kept); break;
    }
  });
}

}  // namespace dedodiv
