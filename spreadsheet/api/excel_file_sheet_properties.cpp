// Properties of the active sheet through the workbook object: its code
// name and identifier, its view in the active window (view kind, tab and
// grid line colours, direction), its protection, the counts of what it
// holds, and its page setup beyond what excel_file_properties.cpp covers.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

// --- Identity ---

UString DAziZada::Get_SheetCodeName() const {
  CheckConnected();
  return ActiveSheetObject().Get_CodeName();
}

void DAziZada::Set_SheetCodeName(const UString& value) {
  CheckConnected();
  // The macro project refers to sheets by their code names.
  if (HoldsMacros()) XlsMessages::ThrowException(TXlsErr::ErrCantRenameSheetCodenameWithMacros);
  ActiveSheetObject().SetCodeName(value, true);
}

TGUID DAziZada::Get_SheetID() const {
  CheckConnected();
  return ActiveSheetObject().SheetID;
}

// --- The view in the active window ---

TWindow& DAziZada::CurrentWindow() const {
  CurrentWindow2();
  return *ActiveSheetObject().Windows->Window[size_t(FActiveWindow - 1)];
}

TSheetView DAziZada::Get_SheetView() const {
  CurrentWindow();
  return ActiveSheetObject().Windows->GetSheetView(FActiveWindow - 1);
}

void DAziZada::Set_SheetView(const TSheetView& value) {
  CurrentWindow();
  ActiveSheetObject().Windows->SetSheetView(value, FActiveWindow - 1);
}

TExcelColor DAziZada::Get_SheetTabColor() const {
  CheckConnected();
  return ActiveSheetObject().GetSheetTabColor();
}

void DAziZada::Set_SheetTabColor(const TExcelColor& value) {
  CheckConnected();
  ActiveSheetObject().SetSheetTabColor(value);
}

bool DAziZada::Get_SheetIsRightToLeft() const { return (Get_SheetOptions() & TSheetOptions::RightToLeft) != 0; }

void DAziZada::Set_SheetIsRightToLeft(bool value) {
  const int32_t options = Get_SheetOptions();
  Set_SheetOptions(value ? options | TSheetOptions::RightToLeft : options & ~TSheetOptions::RightToLeft);
}

TExcelColor DAziZada::Get_GridLinesColor() const { return CurrentWindow2().GetGridLinesColor(this); }

void DAziZada::Set_GridLinesColor(const TExcelColor& value) { CurrentWindow2().SetGridLinesColor(value); }

// --- Protection ---

TSheetProtectionOptions DAziZada::Get_SheetProtectionOptions() const {
  CheckConnected();
  return ActiveSheetObject().SheetProtection->GetSheetProtectionOptions();
}

void DAziZada::Set_SheetProtectionOptions(const TSheetProtectionOptions& value) {
  CheckConnected();
  ActiveSheetObject().SheetProtection->SetSheetProtectionOptions(value);
}

bool DAziZada::Get_HasSheetPassword() const {
  CheckConnected();
  const TPasswordRecord* password = ActiveSheetObject().SheetProtection->Password.get();
  return password != nullptr && password->Get_HasAnyValue();
}

// --- What the sheet holds ---

int32_t DAziZada::Get_ChartCount() const {
  CheckConnected();
  // A chart sheet reports its one chart; other sheets report none.
  return ActiveSheetObject().SheetType() == TSheetType::Chart ? 1 : 0;
}

int32_t DAziZada::Get_ConditionalFormatCount() const {
  CheckConnected();
  const TConditionalFormatDXFList* list = ActiveSheetObject().XlsxConditionalFormats.get();
  return list != nullptr ? list->Count() : 0;
}

int32_t DAziZada::Get_TableCountInSheet() const {
  CheckConnected();
  const TXlsxTableList* tables = ActiveSheetObject().XlsxTables.get();
  return tables != nullptr ? tables->Count() : 0;
}

// --- Page setup ---

UString DAziZada::Get_PageHeader() const {
  CheckConnected();
  return ActiveSheetObject().PageSetup->HeaderAndFooter.FDefaultHeader;
}

void DAziZada::Set_PageHeader(const UString& value) {
  CheckConnected();
  THeaderAndFooter& hf = ActiveSheetObject().PageSetup->HeaderAndFooter;
  hf.FDefaultHeader = hf.FFirstHeader = hf.FEvenHeader = value;
}

UString DAziZada::Get_PageFooter() const {
  CheckConnected();
  return ActiveSheetObject().PageSetup->HeaderAndFooter.FDefaultFooter;
}

void DAziZada::Set_PageFooter(const UString& value) {
  CheckConnected();
  THeaderAndFooter& hf = ActiveSheetObject().PageSetup->HeaderAndFooter;
  hf.FDefaultFooter = hf.FFirstFooter = hf.FEvenFooter = value;
}

bool DAziZada::Get_PrintHCentered() const {
  CheckConnected();
  return ActiveSheetObject().PageSetup->HCenter;
}

void DAziZada::Set_PrintHCentered(bool value) {
  CheckConnected();
  ActiveSheetObject().PageSetup->HCenter = value;
}

bool DAziZada::Get_PrintVCentered() const {
  CheckConnected();
  return ActiveSheetObject().PageSetup->VCenter;
}

void DAziZada::Set_PrintVCentered(bool value) {
  CheckConnected();
  ActiveSheetObject().PageSetup->VCenter = value;
}

bool DAziZada::Get_OutlineAutomaticStyles() const {
  CheckConnected();
  return ActiveSheetObject().SheetGlobals->WsBool.ApplyStyles;
}

void DAziZada::Set_OutlineAutomaticStyles(bool value) {
  CheckConnected();
  ActiveSheetObject().SheetGlobals->WsBool.ApplyStyles = value;
}

namespace {

// The members of TPrintOptions are the low eight bits of the page setup's
// options; the bits above hold where comments and errors print.
constexpr int32_t PrintOptionBits = 0xFF;

}  // namespace

TPrintOptionSet DAziZada::Get_PrintOptions() const {
  const TSetupRecord& setup = SetupRecordToRead();
  const bool portraitByDefault = ActiveSheetObject().SheetType() != TSheetType::Chart;
  return TPrintOptionSet::FromBits(uint32_t(setup.GetPrintOptions(portraitByDefault) & PrintOptionBits));
}

void DAziZada::Set_PrintOptions(TPrintOptionSet value) {
  TSetupRecord& setup = SetupRecord();
  setup.WritePrinterDefaults();
  const int32_t raw = setup.GetPrintOptions(ActiveSheetObject().SheetType() != TSheetType::Chart);
  setup.SetPrintOptions((raw & ~PrintOptionBits) | (int32_t(value.ToBits()) & PrintOptionBits));
}

bool DAziZada::Get_PrintOptionsInitializedFromPrinter() const {
  return !Get_PrintOptions().Contains(TPrintOptions::NoPls);
}

void DAziZada::Set_PrintOptionsInitializedFromPrinter(bool value) {
  if (value)
    SetupRecord().InitPrintOptions();
  else
    SetupRecord().UnInitPrintOptions();
}

namespace {

TPrintOptionSet WithMember(TPrintOptionSet set, TPrintOptions member, bool value) {
  return value ? set.Include(member) : set.Exclude(member);
}

}  // namespace

bool DAziZada::Get_PrintBlackAndWhite() const { return Get_PrintOptions().Contains(TPrintOptions::NoColor); }

void DAziZada::Set_PrintBlackAndWhite(bool value) {
  Set_PrintOptions(WithMember(Get_PrintOptions(), TPrintOptions::NoColor, value));
}

bool DAziZada::Get_PrintOverThenDown() const { return Get_PrintOptions().Contains(TPrintOptions::LeftToRight); }

void DAziZada::Set_PrintOverThenDown(bool value) {
  Set_PrintOptions(WithMember(Get_PrintOptions(), TPrintOptions::LeftToRight, value));
}

bool DAziZada::Get_PrintDraftQuality() const { return Get_PrintOptions().Contains(TPrintOptions::Draft); }

void DAziZada::Set_PrintDraftQuality(bool value) {
  Set_PrintOptions(WithMember(Get_PrintOptions(), TPrintOptions::Draft, value));
}

int32_t DAziZada::Get_PrintXResolution() const { return SetupRecordToRead().Get_HPrintRes(); }
void DAziZada::Set_PrintXResolution(int32_t value) { SetupRecord().Set_HPrintRes(value); }
int32_t DAziZada::Get_PrintYResolution() const { return SetupRecordToRead().Get_VPrintRes(); }
void DAziZada::Set_PrintYResolution(int32_t value) { SetupRecord().Set_VPrintRes(value); }
TPaperSize DAziZada::Get_PrintPaperSize() const { return TPaperSize(SetupRecordToRead().Get_PaperSize()); }

void DAziZada::Set_PrintPaperSize(TPaperSize value) {
  // The record holds the number in 16 bits.
  const int32_t number = int32_t(value);
  if (number < 0 || number > 0xFFFF)
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds, {number, UString(u"PrintPaperSize"), 0, 0xFFFF});
  SetupRecord().Set_PaperSize(value);
}

TPrintComments DAziZada::Get_PrintComments() const { return SetupRecordToRead().Get_PrintComments(); }
void DAziZada::Set_PrintComments(TPrintComments value) { SetupRecord().Set_PrintComments(value); }

namespace {

// A4 without a name: what the paper is when nothing better is known.
TPaperDimensions UnnamedA4() {
  TPaperDimensions a4 = TPaperDimensions::Create(TPaperSize::A4);
  a4.PaperName.clear();
  return a4;
}

// Lengths of the printer's device mode are in tenths of a millimetre.
double TenthsOfMmToHundredthsOfInch(int32_t value) { return value / 10.0 * 100 / 25.4; }

// The paper of the printer driver's settings: a wide-character device mode
// after two zero bytes (fields flags at 74, paper size at 80, length at 82,
// width at 84).
TPaperDimensions PaperFromDriverSettings(const TPlsRecord* pls) {
  if (pls == nullptr) return UnnamedA4();
  const TBytes& data = pls->Data;
  if (data.size() <= 86 || data[0] != 0 || data[1] != 0) return UnnamedA4();
  const uint32_t fields = uint32_t(data[74]) | uint32_t(data[75]) << 8 | uint32_t(data[76]) << 16 |
                          uint32_t(data[77]) << 24;
  auto int16At = [&data](size_t pos) { return int32_t(int16_t(uint16_t(data[pos] | data[pos + 1] << 8))); };
  TPaperDimensions result = UnnamedA4();
  if ((fields & 2) != 0) {
    const TPaperSize size = TPaperSize(int16At(80));
    if (!TPaperSizeRTTI(size).empty()) result = TPaperDimensions::Create(size);
  }
  if ((fields & 8) != 0) {
    result.PaperName = u"Custom";
    result.Width = TenthsOfMmToHundredthsOfInch(int16At(84));
  }
  if ((fields & 4) != 0) {
    result.PaperName = u"Custom";
    result.Height = TenthsOfMmToHundredthsOfInch(int16At(82));
  }
  if (result.Width <= 0 || result.Height <= 0) return UnnamedA4();
  return result;
}

}  // namespace

TPaperDimensions DAziZada::Get_PrintPaperDimensions() const {
  const TPaperDimensions fromSize = TPaperDimensions::Create(Get_PrintPaperSize());
  if (fromSize.Width > 0) return fromSize;
  return PaperFromDriverSettings(ActiveSheetObject().PageSetup->Pls.get());
}

}  // namespace dedodiv
