// Workbook and sheet properties through the workbook object: settings the
// object keeps itself, the active sheet's name, visibility and sizes, the
// print and outline flags, the workbook-wide options and counts, and the
// workbook's protection and file sharing. The active sheet's identity,
// view, protection and page setup beyond these are in
// excel_file_sheet_properties.cpp.

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/external_books.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

// --- Settings of the object ---

void DAziZada::Set_HeightCorrection(double value) {
  // Outside (0, 2) the value is ignored, as the setting has always done.
  if (value > 0 && value < 2) FHeightCorrection = value;
}

void DAziZada::Set_WidthCorrection(double value) {
  if (value > 0 && value < 2) FWidthCorrection = value;
}

void DAziZada::Set_ScreenScaling(int32_t value) {
  CheckRange(value, 100, 500, TZozParam::ScreenScaling);
  FScreenScaling = value;
}

void DAziZada::Set_RecalcMode(TRecalcMode value) {
  // The mode decides how a workbook is read (Manual drops the results), so
  // it is chosen before the first one.
  if (FWorkbook->Sheets().Count() > 0) TZozMessages::ThrowException(TZozErr::ErrCantChangeRecalcMode);
  FRecalcMode = value;
}

// --- Sheets and windows ---

UString DAziZada::Get_SheetName() const {
  CheckConnected();
  return FWorkbook->Globals().GetSheetName(FActiveSheet - 1);
}

void DAziZada::Set_SheetName(const UString& value) {
  CheckConnected();
  FWorkbook->Globals().SetSheetName(FActiveSheet - 1, value);
}

TXlsSheetVisible DAziZada::Get_SheetVisible() const { return GetSheetVisible(FActiveSheet); }

void DAziZada::Set_SheetVisible(TXlsSheetVisible value) {
  CheckConnected();
  FWorkbook->Globals().SetSheetVisible(FActiveSheet - 1, value);
}

TSheetType DAziZada::Get_SheetType() const {
  CheckConnected();
  return GetSheetType(FActiveSheet);
}

int32_t DAziZada::Get_SheetCountVisible() const {
  int32_t visible = 0;
  for (int32_t i = 0; i < Get_SheetCount(); ++i)
    if (FWorkbook->Globals().GetSheetVisible(i) == TXlsSheetVisible::Visible) ++visible;
  return visible;
}

void DAziZada::Set_ActiveSheetByName(const UString& value) { Set_ActiveSheet(GetSheetIndex(value, true)); }

int32_t DAziZada::Get_FirstSheetVisible() const {
  CheckConnected();
  CheckRange(FActiveWindow, 1, Get_WindowCount(), TZozParam::Window);
  return FWorkbook->Globals().GetFirstSheetVisible(FActiveWindow - 1) + 1;
}

void DAziZada::Set_FirstSheetVisible(int32_t value) {
  CheckConnected();
  CheckRange(value, 1, Get_SheetCount(), TZozParam::FirstSheetVisible);
  CheckRange(FActiveWindow, 1, Get_WindowCount(), TZozParam::Window);
  FWorkbook->Globals().SetFirstSheetVisible(FActiveWindow - 1, value - 1);
}

int32_t DAziZada::Get_ActiveSheetForActiveWindow() const {
  CheckConnected();
  CheckRange(FActiveWindow, 1, Get_WindowCount(), TZozParam::Window);
  return FWorkbook->Globals().GetActiveSheet(FActiveWindow - 1) + 1;
}

void DAziZada::Set_ActiveSheetForActiveWindow(int32_t value) {
  CheckConnected();
  CheckRange(value, 1, Get_SheetCount(), TZozParam::ActiveSheet);
  const int32_t windows = Get_WindowCount();
  CheckRange(FActiveWindow, 1, windows, TZozParam::Window);
  // Every sheet needs its view in the window before selections change.
  TSheetList& sheets = FWorkbook->Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    sheets.Item(i).Windows->FixWindows(windows, sheets.Item(i).SheetType() == TSheetType::Chart);
  FWorkbook->SetActiveSheet(FActiveWindow - 1, value - 1);
}

TSheetWindowOptionSet DAziZada::Get_SheetWindowOptions() const {
  CheckConnected();
  CheckRange(FActiveWindow, 1, Get_WindowCount(), TZozParam::Window);
  return TSheetWindowOptionSet::FromBits(uint32_t(FWorkbook->Globals().GetWindowOptions(FActiveWindow - 1)));
}

void DAziZada::Set_SheetWindowOptions(TSheetWindowOptionSet value) {
  CheckConnected();
  CheckRange(FActiveWindow, 1, Get_WindowCount(), TZozParam::Window);
  FWorkbook->Globals().SetWindowsOptions(FActiveWindow - 1, int32_t(value.ToBits()));
}

TExcelFileFormat DAziZada::Get_ExcelFileFormat() const {
  CheckConnected();
  const TWorkbookGlobals& g = FWorkbook->Globals();
  const TExcelFileFormat fromRecord = g.sBOF ? g.sBOF->BiffFileFormat() : TExcelFileFormat::v2007;
  // The version record stops telling versions apart after 2016; the theme
  // a program writes still does.
  if (fromRecord == TExcelFileFormat::v2023 && g.ThemeRecord && g.ThemeRecord->Theme)
    return g.ThemeRecord->Theme->FileFormat();
  return fromRecord;
}

// --- Workbook-wide options ---

void DAziZada::Set_OptionsDates1904(bool value) { FWorkbook->Globals().Dates1904 = value; }

bool DAziZada::Get_OptionsR1C1() const {
  CheckConnected();
  return FWorkbook->Get_R1C1();
}

void DAziZada::Set_OptionsR1C1(bool value) {
  CheckConnected();
  FWorkbook->Set_R1C1(value);
}

void DAziZada::Set_OptionsRecalcCircularReferences(bool value) {
  CheckConnected();
  FWorkbook->Globals().CalcOptions.IterationEnabled = value;
}

void DAziZada::Set_OptionsRecalcMaxIterations(int32_t value) {
  CheckConnected();
  FWorkbook->Globals().CalcOptions.CalcCount = value;
}

void DAziZada::Set_OptionsRecalcMaxChange(double value) {
  CheckConnected();
  FWorkbook->Globals().CalcOptions.Delta = value;
}

void DAziZada::Set_OptionsPrecisionAsDisplayed(bool value) {
  CheckConnected();
  FWorkbook->Globals().PrecisionAsDisplayed = value;
}

bool DAziZada::Get_OptionsSaveExternalLinkValues() const {
  CheckConnected();
  return FWorkbook->Globals().Get_SaveExternalLinkValues();
}

void DAziZada::Set_OptionsSaveExternalLinkValues(bool value) {
  CheckConnected();
  FWorkbook->Globals().Set_SaveExternalLinkValues(value);
}

int32_t DAziZada::Get_OptionsMultithreadRecalc() const {
  CheckConnected();
  return FWorkbook->Globals().Get_MultithreadRecalc();
}

void DAziZada::Set_OptionsMultithreadRecalc(int32_t value) {
  CheckConnected();
  // The record holds the count in 16 bits.
  if (value >= 0) CheckRange(value, 0, 0xFFFF, TZozParam::NumberOfThreads);
  FWorkbook->Globals().Set_MultithreadRecalc(value);
}

bool DAziZada::Get_OptionsForceFullRecalc() const {
  CheckConnected();
  return FWorkbook->Globals().Get_ForceFullRecalc();
}

void DAziZada::Set_OptionsForceFullRecalc(bool value) {
  CheckConnected();
  FWorkbook->Globals().Set_ForceFullRecalc(value);
}

bool DAziZada::Get_OptionsAutoCompressPictures() const {
  CheckConnected();
  return FWorkbook->Globals().Get_AutoCompressPictures();
}

void DAziZada::Set_OptionsAutoCompressPictures(bool value) {
  CheckConnected();
  FWorkbook->Globals().Set_AutoCompressPictures(value);
}

bool DAziZada::Get_OptionsCheckCompatibility() const {
  CheckConnected();
  return FWorkbook->Globals().Get_CheckCompatibility();
}

void DAziZada::Set_OptionsCheckCompatibility(bool value) {
  CheckConnected();
  FWorkbook->Globals().Set_CheckCompatibility(value);
}

bool DAziZada::Get_OptionsBackup() const {
  CheckConnected();
  return FWorkbook->Globals().Backup;
}

void DAziZada::Set_OptionsBackup(bool value) {
  CheckConnected();
  FWorkbook->Globals().Backup = value;
}

bool DAziZada::Get_OptionsForceUseCheckCompatibility() const {
  CheckConnected();
  return FWorkbook->Globals().ForceUseCheckCompatibility;
}

void DAziZada::Set_OptionsForceUseCheckCompatibility(bool value) {
  CheckConnected();
  FWorkbook->Globals().ForceUseCheckCompatibility = value;
}

bool DAziZada::Get_OptionsFullRecalcOnLoad() const {
  CheckConnected();
  return FWorkbook->Globals().FullRecalcOnLoad;
}

TFullRecalcOnLoadMode DAziZada::Get_OptionsFullRecalcOnLoadMode() const {
  CheckConnected();
  return FWorkbook->Globals().FullRecalcOnLoadMode;
}

void DAziZada::Set_OptionsFullRecalcOnLoadMode(TFullRecalcOnLoadMode value) {
  CheckConnected();
  FWorkbook->Globals().FullRecalcOnLoadMode = value;
}

TSheetCalcMode DAziZada::Get_OptionsRecalcMode() const {
  CheckConnected();
  return FWorkbook->Globals().CalcOptions.CalcMode;
}

void DAziZada::Set_OptionsRecalcMode(TSheetCalcMode value) {
  CheckConnected();
  FWorkbook->Globals().CalcOptions.CalcMode = value;
}

// --- Counts and defaults of the workbook ---

TZozFont DAziZada::GetDefaultFontNormalStyle() const {
  CheckConnected();
  const TWorkbookGlobals& g = FWorkbook->Globals();
  if (g.StyleXF->Count() == 0) return GetDefaultFont();
  return g.StyleXF->Item(0)->ZozFormat(*g.Styles, *g.Fonts, *g.Formats, *g.Borders, *g.Patterns).Font;
}

std::vector<bool> DAziZada::GetUsedPaletteColors() const {
  const TWorkbookGlobals& g = FWorkbook->Globals();
  return g.CellXF->GetUsedColors(TPaletteRecord::Count + 1, *g.Fonts, *g.Borders, *g.Patterns);
}

int32_t DAziZada::Get_CustomTableStyleCount() const {
  CheckConnected();
  return FWorkbook->Globals().XlsxTableStyles->Count();
}

int32_t DAziZada::Get_TableCountInWorkbook() const {
  int32_t count = 0;
  const TSheetList& sheets = FWorkbook->Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i)
    if (sheets.Item(i).XlsxTables) count += sheets.Item(i).XlsxTables->Count();
  return count;
}

int32_t DAziZada::Get_CustomXmlPartCount() const {
  CheckConnected();
  return FKeptParts->CustomXMLData.Get_Count();
}

bool DAziZada::HoldsMacros() const {
  return FKeptParts->HasMacros() || FWorkbook->Globals().Get_HasMacro();
}

// --- Protection and file sharing of the workbook ---

TProtection& DAziZada::Protection() {
  if (!FProtection) FProtection = std::make_shared<TProtection>(this);
  return *FProtection;
}

bool DAziZada::Get_HasModifyPassword() const {
  CheckConnected();
  const TFileEncryption& f = *FWorkbook->Globals().FileEncryption;
  return f.FileSharing() != nullptr && f.WriteProt() != nullptr;
}

bool DAziZada::Get_RecommendReadOnly() const {
  CheckConnected();
  const TFileSharingRecord* sharing = FWorkbook->Globals().FileEncryption->FileSharing();
  return sharing != nullptr && sharing->Get_RecommendReadOnly();
}

void DAziZada::Set_RecommendReadOnly(bool value) {
  CheckConnected();
  TFileEncryption& f = *FWorkbook->Globals().FileEncryption;
  if (f.FileSharing() != nullptr)
    f.FileSharing()->Set_RecommendReadOnly(value);
  else
    f.SetFileSharing(std::make_unique<TFileSharingRecord>(value, UString(), UString(), false));
}

namespace {

bool IsOn(const TBaseProtectRecord* record) { return record != nullptr && record->Get_Protected(); }

}  // namespace

bool DAziZada::Get_HasWorkbookPassword() const {
  CheckConnected();
  const TWorkbookProtection& p = *FWorkbook->Globals().WorkbookProtection;
  // A password read from xlsx may be held as a modern hash only.
  return p.Password != nullptr && p.Password->Get_HasAnyValue() && (IsOn(p.Protect.get()) || IsOn(p.WindowProtect.get()));
}

TWorkbookProtectionOptions DAziZada::Get_WorkbookProtectionOptions() const {
  CheckConnected();
  const TWorkbookProtection& p = *FWorkbook->Globals().WorkbookProtection;
  TWorkbookProtectionOptions options;
  options.Window = IsOn(p.WindowProtect.get());
  options.Structure = IsOn(p.Protect.get());
  return options;
}

void DAziZada::Set_WorkbookProtectionOptions(const TWorkbookProtectionOptions& value) {
  CheckConnected();
  TWorkbookProtection& p = *FWorkbook->Globals().WorkbookProtection;
  if (!p.WindowProtect) p.WindowProtect = std::make_unique<TWindowProtectRecord>();
  if (!p.Protect) p.Protect = std::make_unique<TProtectRecord>();
  p.WindowProtect->Set_Protected(value.Window);
  p.Protect->Set_Protected(value.Structure);
}

bool DAziZada::Get_HasSharedWorkbookPassword() const {
  CheckConnected();
  const TWorkbookProtection& p = *FWorkbook->Globals().WorkbookProtection;
  return p.Prot4RevPass != nullptr && p.Prot4RevPass->Get_Hash() != 0 && IsOn(p.Prot4Rev.get());
}

TSharedWorkbookProtectionOptions DAziZada::Get_SharedWorkbookProtectionOptions() const {
  CheckConnected();
  TSharedWorkbookProtectionOptions options;
  options.SharingWithTrackChanges = IsOn(FWorkbook->Globals().WorkbookProtection->Prot4Rev.get());
  return options;
}

void DAziZada::Set_SharedWorkbookProtectionOptions(const TSharedWorkbookProtectionOptions& value) {
  CheckConnected();
  TWorkbookProtection& p = *FWorkbook->Globals().WorkbookProtection;
  if (!p.Prot4Rev) p.Prot4Rev = std::make_unique<TProt4RevRecord>();
  p.Prot4Rev->Set_Protected(value.SharingWithTrackChanges);
}

UString DAziZada::Get_WriteAccess() const {
  CheckConnected();
  const TWriteAccessRecord* record = FWorkbook->Globals().FileEncryption->WriteAccess.get();
  return record != nullptr ? record->Get_UserName() : UString();
}

void DAziZada::Set_WriteAccess(const UString& value) {
  CheckConnected();
  TWriteAccessRecord* record = FWorkbook->Globals().FileEncryption->WriteAccess.get();
  if (record != nullptr) record->Set_UserName(value);
}


bool DAziZada::Get_PreserveCreationDate() const { return FFileProps->Core && FFileProps->Core->HasCreationDate; }

void DAziZada::Set_PreserveCreationDate(bool value) {
  EnsurePackageProps();
  FFileProps->Core->HasCreationDate = value;
}

bool DAziZada::Get_PreserveModifiedDate() const { return FFileProps->Core && FFileProps->Core->HasModifiedDate; }

void DAziZada::Set_PreserveModifiedDate(bool value) {
  EnsurePackageProps();
  FFileProps->Core->HasModifiedDate = value;
}

// --- The active sheet's defaults and counts ---

int32_t DAziZada::Get_DefaultRowHeight() const {
  CheckConnected();
  return ActiveSheetObject().RowColProps().Get_DefRowHeight();
}

void DAziZada::Set_DefaultRowHeight(int32_t value) {
  CheckConnected();
  ActiveSheetObject().RowColProps().Set_DefRowHeight(value);
}

bool DAziZada::Get_DefaultRowHeightAutomatic() const {
  CheckConnected();
  return (ActiveSheetObject().RowColProps().Get_DefRowFlags() & 1) == 0;
}

void DAziZada::Set_DefaultRowHeightAutomatic(bool value) {
  CheckConnected();
  TSheetRowColProps props = ActiveSheetObject().RowColProps();
  const int32_t flags = props.Get_DefRowFlags();
  props.Set_DefRowFlags(value ? flags & ~1 : flags | 1);
}

bool DAziZada::Get_DefaultRowHidden() const {
  CheckConnected();
  return (ActiveSheetObject().RowColProps().Get_DefRowFlags() & 2) != 0;
}

void DAziZada::Set_DefaultRowHidden(bool value) {
  CheckConnected();
  TSheetRowColProps props = ActiveSheetObject().RowColProps();
  const int32_t flags = props.Get_DefRowFlags();
  props.Set_DefRowFlags(value ? flags | 2 : flags & ~2);
}

int32_t DAziZada::Get_DefaultColWidth() const {
  CheckConnected();
  return ActiveSheetObject().Columns->Get_DefColWidth();
}

void DAziZada::Set_DefaultColWidth(int32_t value) {
  CheckConnected();
  ActiveSheetObject().Columns->Set_DefColWidth(value);
}

int32_t DAziZada::Get_HPageBreakCount() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->HPageBreaks->RealCount();
}

int32_t DAziZada::Get_VPageBreakCount() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->VPageBreaks->RealCount();
}

int32_t DAziZada::Get_CellMergedListCount() const {
  CheckConnected();
  return ActiveSheetObject().CellMergedListCount();
}

int32_t DAziZada::Get_ColFormatCount() const {
  CheckConnected();
  return ActiveSheetObject().Columns->ColCount();
}

int32_t DAziZada::Get_ColCountOnlyData() const {
  CheckConnected();
  return ActiveSheetObject().Cells->ColCount();
}

int32_t DAziZada::Get_DataValidationCount() const {
  CheckConnected();
  return ActiveSheetObject().DataValidation->Count();
}

int32_t DAziZada::Get_HyperLinkCount() const {
  CheckConnected();
  return ActiveSheetObject().HLinks->Count();
}

// --- The active sheet's view in the active window ---

TWindow2Record& DAziZada::CurrentWindow2() const {
  CheckConnected();
  TSheet& sheet = ActiveSheetObject();
  const int32_t windows = Get_WindowCount();
  sheet.Windows->FixWindows(windows, sheet.SheetType() == TSheetType::Chart);
  CheckRange(FActiveWindow, 1, windows, TZozParam::Window);
  TWindow& window = *sheet.Windows->Window[size_t(FActiveWindow - 1)];
  if (!window.Window2) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return *window.Window2;
}

int32_t DAziZada::Get_SheetZoom() const {
  CurrentWindow2();
  return ActiveSheetObject().Windows->GetZoom(FActiveWindow - 1);
}

void DAziZada::Set_SheetZoom(int32_t value) {
  CurrentWindow2();
  ActiveSheetObject().Windows->SetZoom(FActiveWindow - 1, std::clamp(value, 10, 400));
}

int32_t DAziZada::Get_SheetOptions() const { return CurrentWindow2().Get_Options(); }
void DAziZada::Set_SheetOptions(int32_t value) { CurrentWindow2().Set_Options(value); }
bool DAziZada::Get_ShowGridLines() const { return CurrentWindow2().Get_ShowGridLines(); }
void DAziZada::Set_ShowGridLines(bool value) { CurrentWindow2().Set_ShowGridLines(value); }
bool DAziZada::Get_ShowGridHeadings() const { return CurrentWindow2().Get_ShowGridHeadings(); }
void DAziZada::Set_ShowGridHeadings(bool value) { CurrentWindow2().Set_ShowGridHeadings(value); }
bool DAziZada::Get_ShowFormulaText() const { return CurrentWindow2().Get_ShowFormulaText(); }
void DAziZada::Set_ShowFormulaText(bool value) { CurrentWindow2().Set_ShowFormulaText(value); }

bool DAziZada::Get_HideZeroValues() const {
  if (FActiveSheet < 1) return false;
  return CurrentWindow2().Get_HideZeroValues();
}

void DAziZada::Set_HideZeroValues(bool value) { CurrentWindow2().Set_HideZeroValues(value); }

// --- Page setup of the active sheet ---

TSetupRecord& DAziZada::SetupRecord() {
  CheckConnected();
  TSheet& sheet = ActiveSheetObject();
  if (!sheet.PageSetup->Setup()) sheet.PageSetup->EnsureRequiredRecords(sheet.SheetType() == TSheetType::Chart);
  return *sheet.PageSetup->Setup();
}

const TSetupRecord& DAziZada::SetupRecordToRead() const {
  CheckConnected();
  if (const TSetupRecord* setup = ActiveSheetObject().PageSetup->Setup()) return *setup;
  static const TSetupRecord fresh;
  return fresh;
}

int32_t DAziZada::Get_PrintScale() const {
  const int32_t scale = SetupRecordToRead().Get_Scale();
  return scale <= 0 ? 100 : scale;
}

void DAziZada::Set_PrintScale(int32_t value) { SetupRecord().Set_Scale(value); }
int32_t DAziZada::Get_PrintCopies() const { return SetupRecordToRead().Get_Copies(); }
void DAziZada::Set_PrintCopies(int32_t value) { SetupRecord().Set_Copies(value); }
int32_t DAziZada::Get_PrintNumberOfHorizontalPages() const { return SetupRecordToRead().Get_FitWidth(); }
void DAziZada::Set_PrintNumberOfHorizontalPages(int32_t value) { SetupRecord().Set_FitWidth(value); }
int32_t DAziZada::Get_PrintNumberOfVerticalPages() const { return SetupRecordToRead().Get_FitHeight(); }
void DAziZada::Set_PrintNumberOfVerticalPages(int32_t value) { SetupRecord().Set_FitHeight(value); }
NullableInt32 DAziZada::Get_PrintFirstPageNumber() const { return SetupRecordToRead().Get_PageStart(); }
void DAziZada::Set_PrintFirstPageNumber(const NullableInt32& value) { SetupRecord().Set_PageStart(value); }

TPrintErrors DAziZada::Get_PrintErrors() const {
  if (FActiveSheet < 1) return TPrintErrors::AsDisplayed;
  return SetupRecordToRead().Get_PrintErrors();
}

void DAziZada::Set_PrintErrors(TPrintErrors value) { SetupRecord().Set_PrintErrors(value); }

// --- Print and outline flags of the active sheet ---

bool DAziZada::Get_PrintGridLines() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->PrintGridLines;
}

void DAziZada::Set_PrintGridLines(bool value) {
  CheckConnected();
  ActiveSheetObject().SheetGlobals->PrintGridLines = value;
}

bool DAziZada::Get_PrintHeadings() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->PrintHeaders;
}

void DAziZada::Set_PrintHeadings(bool value) {
  CheckConnected();
  ActiveSheetObject().SheetGlobals->PrintHeaders = value;
}

bool DAziZada::Get_PrintLandscape() const {
  CheckConnected();
  return ActiveSheetObject().RowColProps().Get_PrintLandscape();
}

void DAziZada::Set_PrintLandscape(bool value) {
  CheckConnected();
  ActiveSheetObject().RowColProps().Set_PrintLandscape(value);
}

bool DAziZada::Get_PrintToFit() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->WsBool.FitToPage;
}

void DAziZada::Set_PrintToFit(bool value) {
  CheckConnected();
  ActiveSheetObject().SheetGlobals->WsBool.FitToPage = value;
}

bool DAziZada::Get_OutlineSummaryRowsBelowDetail() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->WsBool.RowSumsBelow;
}

void DAziZada::Set_OutlineSummaryRowsBelowDetail(bool value) {
  CheckConnected();
  ActiveSheetObject().SheetGlobals->WsBool.RowSumsBelow = value;
}

bool DAziZada::Get_OutlineSummaryColsRightToDetail() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->WsBool.ColSumsRight;
}

void DAziZada::Set_OutlineSummaryColsRightToDetail(bool value) {
  CheckConnected();
  ActiveSheetObject().SheetGlobals->WsBool.ColSumsRight = value;
}

}  // namespace dedodiv
