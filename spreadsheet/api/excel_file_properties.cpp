// Workbook and sheet properties through the workbook object: settings the
// object keeps itself, the active sheet's name, visibility and sizes, the
// print and outline flags, and the workbook-wide calculation options.

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/page_setup.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/sheet_view_records.h"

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

TSetupRecord& DAziZada::SetupRecord() const {
  CheckConnected();
  TSheet& sheet = ActiveSheetObject();
  if (!sheet.PageSetup->Setup()) sheet.PageSetup->EnsureRequiredRecords(sheet.SheetType() == TSheetType::Chart);
  return *sheet.PageSetup->Setup();
}

int32_t DAziZada::Get_PrintScale() const {
  const int32_t scale = SetupRecord().Get_Scale();
  return scale <= 0 ? 100 : scale;
}

void DAziZada::Set_PrintScale(int32_t value) { SetupRecord().Set_Scale(value); }
int32_t DAziZada::Get_PrintCopies() const { return SetupRecord().Get_Copies(); }
void DAziZada::Set_PrintCopies(int32_t value) { SetupRecord().Set_Copies(value); }
int32_t DAziZada::Get_PrintNumberOfHorizontalPages() const { return SetupRecord().Get_FitWidth(); }
void DAziZada::Set_PrintNumberOfHorizontalPages(int32_t value) { SetupRecord().Set_FitWidth(value); }
int32_t DAziZada::Get_PrintNumberOfVerticalPages() const { return SetupRecord().Get_FitHeight(); }
void DAziZada::Set_PrintNumberOfVerticalPages(int32_t value) { SetupRecord().Set_FitHeight(value); }
NullableInt32 DAziZada::Get_PrintFirstPageNumber() const { return SetupRecord().Get_PageStart(); }
void DAziZada::Set_PrintFirstPageNumber(const NullableInt32& value) { SetupRecord().Set_PageStart(value); }

TPrintErrors DAziZada::Get_PrintErrors() const {
  if (FActiveSheet < 1) return TPrintErrors::AsDisplayed;
  return SetupRecord().Get_PrintErrors();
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
