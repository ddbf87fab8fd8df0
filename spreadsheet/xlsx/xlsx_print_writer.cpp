// The print settings and hyperlinks of a sheet part: "hyperlinks",
// "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks"
// and "colBreaks", and the same margins, page setup and header/footer
// inside the print settings of a chart part.
//
// Optional elements are started pending and vanish when nothing goes into
// them; attributes equal to their schema default are left out. Printer
// settings that the page setup holds as bytes go into a part of their own,
// "/xl/printerSettings/printerSettings<n>.bin" for the sheet at position n;
// the body only names it.

#include <cmath>
#include <cstdint>
#include <memory>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

constexpr char16_t UncPrefix[] = u"file:///";

// Option bits of the SETUP record.
constexpr int32_t OptOverThenDown = 0x1;
constexpr int32_t OptPortrait = 0x2;
constexpr int32_t OptBlackAndWhite = 0x8;
constexpr int32_t OptDraft = 0x10;
constexpr int32_t OptNotes = 0x20;
constexpr int32_t OptUseFirstPage = 0x80;
constexpr int32_t OptNotesAtEnd = 0x200;

UString PrintDecimal(int32_t v) {
  const std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

}  // namespace

// --- Hyperlinks ---

void TXlsxRecordWriter::WriteHyperlinks(const TSheet& sheet) {
  const THLinkList& links = *sheet.HLinks;
  DataStream.WriteStartElement(u"hyperlinks");
  for (int32_t i = 0; i < links.Count(); ++i)
    if (const THLinkRecord* link = links.Item(i)) WriteHyperlink(*link);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteHyperlink(const THLinkRecord& link) {
  DataStream.WriteStartElement(u"hyperlink", false);
  DataStream.WriteAttAsRange(u"ref", link.GetCellRange(), false);
  // A place in this workbook is a location, never a file to open: without
  // a text mark its text is the place (as the binary writer keeps it too).
  UString location = link.FTextMark;
  if (link.FLinkType == THyperLinkType::CurrentWorkbook) {
    if (location.empty()) location = !link.FText.empty() && link.FText[0] == u'#' ? link.FText.substr(1) : link.FText;
  } else if (!link.FText.empty()) {
    const UString target = link.FLinkType == THyperLinkType::UNC ? UncPrefix + link.FText : link.FText;
    const UString& source = DataStream.CurrentUri();
    DataStream.CreateRelationshipToUri(source, target, TTargetMode::External,
                                       OpenXmlNamespaces.HyperlinkRelationshipType);
    DataStream.WriteRelationship(u"id", source, target);
  }
  DataStream.WriteAtt(u"location", location, true);
  if (link.Hint != nullptr) DataStream.WriteAtt(u"tooltip", link.Hint->FText, true);
  DataStream.WriteAtt(u"display", link.FDescription, true);
  DataStream.WriteEndElement();
}

// --- Print options and margins ---

void TXlsxRecordWriter::WritePrintOptions(const TSheet& sheet) {
  const TSheetGlobals& globals = *sheet.SheetGlobals;
  const TPageSetup* setup = sheet.PageSetup.get();
  const bool hCenter = setup != nullptr && setup->HCenter;
  const bool vCenter = setup != nullptr && setup->VCenter;
  if (!hCenter && !vCenter && !globals.PrintHeaders && !globals.PrintGridLines && globals.GridSet) return;
  DataStream.WriteStartElement(u"printOptions", false);
  DataStream.WriteAtt(u"horizontalCentered", hCenter, false);
  DataStream.WriteAtt(u"verticalCentered", vCenter, false);
  DataStream.WriteAtt(u"headings", globals.PrintHeaders, false);
  DataStream.WriteAtt(u"gridLines", globals.PrintGridLines, false);
  DataStream.WriteAtt(u"gridLinesSet", globals.GridSet, true);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WritePageMargins(const TPageSetup* pageSetup, std::u16string_view left,
                                         std::u16string_view top, std::u16string_view right,
                                         std::u16string_view bottom) {
  if (pageSetup == nullptr || pageSetup->Setup() == nullptr) return;
  const TSetupRecord& setup = *pageSetup->Setup();
  const double header = setup.Get_HeaderMargin();
  const double footer = setup.Get_FooterMargin();
  // A margin never set is negative; a NaN read from a damaged record counts
  // as not set too.
  for (double m : {pageSetup->LeftMargin, pageSetup->RightMargin, pageSetup->TopMargin, pageSetup->BottomMargin,
                   header, footer})
    if (!(m >= 0)) return;
  // Each margin reads back as the same number (1.6666666666666667 keeps
  // its seventeen digits). An infinite one (a damaged record's) has no
  // number to write: the default of that margin goes in its place.
  const auto margin = [this](std::u16string_view name, double inches, double otherwise) {
    if (std::isinf(inches)) {
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::Undefined, u"A page margin (\"" + UString(name) +
                                          u"\") is infinite; the file gets the default margin, " +
                                          Convert::ToStringRoundtrip(otherwise, CultureInfo::InvariantCulture) +
                                          u" inches, in its place."));
      inches = otherwise;
    }
    DataStream.WriteAtt(name, Convert::ToStringRoundtrip(inches, CultureInfo::InvariantCulture));
  };
  DataStream.WriteStartElement(u"pageMargins", false);
  margin(left, pageSetup->LeftMargin, TPageSetup::DefaultSideMargin);
  margin(right, pageSetup->RightMargin, TPageSetup::DefaultSideMargin);
  margin(top, pageSetup->TopMargin, TPageSetup::DefaultTopBottomMargin);
  margin(bottom, pageSetup->BottomMargin, TPageSetup::DefaultTopBottomMargin);
  margin(u"header", header, TPageSetup::DefaultHeaderFooterMargin);
  margin(u"footer", footer, TPageSetup::DefaultHeaderFooterMargin);
  DataStream.WriteEndElement();
}

// --- Page setup ---

UString TXlsxRecordWriter::GetPrinterSettingsURI(int32_t sheetPosition) {
  return u"/xl/printerSettings/printerSettings" + PrintDecimal(sheetPosition) + u".bin";
}

std::vector<uint8_t> TXlsxRecordWriter::GetPrinterSettings(const TPlsRecord& pls) {
  // The record's first word is no part of the driver's data.
  std::vector<uint8_t> bytes;
  if (pls.Data.size() > 2) bytes.assign(pls.Data.begin() + 2, pls.Data.end());
  for (const TContinueRecord* c = pls.ContinueRec.get(); c != nullptr; c = c->ContinueRec.get())
    bytes.insert(bytes.end(), c->Data.begin(), c->Data.end());
  return bytes;
}

void TXlsxRecordWriter::WritePageSetup(bool isChart, TPageSetup* pageSetup, int32_t sheetPosition) {
  if (pageSetup == nullptr || pageSetup->Setup() == nullptr) return;
  const TSetupRecord& setup = *pageSetup->Setup();
  const bool initialised = !setup.Get_PrintOptionsNotInit();
  const int32_t options = setup.GetPrintOptions(!isChart);
  DataStream.WriteStartElement(u"pageSetup", false);
  // A chart's page setup has no scaling, page order, comments or errors.
  if (initialised) {
    DataStream.WriteAtt(u"paperSize", setup.Get_PaperSize(), 1);
    if (!isChart) DataStream.WriteAtt(u"scale", setup.Get_Scale(), 100);
  }
  const NullableInt32 pageStart = setup.Get_PageStart();
  if (!pageStart.IsNull()) DataStream.WriteAtt(u"firstPageNumber", uint32_t(uint16_t(pageStart.Value())));
  if (!isChart) {
    DataStream.WriteAtt(u"fitToWidth", setup.Get_FitWidth(), 1);
    DataStream.WriteAtt(u"fitToHeight", setup.Get_FitHeight(), 1);
    if ((options & OptOverThenDown) != 0) DataStream.WriteAtt(u"pageOrder", u"overThenDown");
  }
  // The page setup inside a chart part has no such attribute. A sheet's page
  // setup read with its own settings beside the printer's defaults not in
  // use says so again.
  bool useDefaults = initialised;
  if (KeptParts && sheetPosition >= 1 && sheetPosition <= Workbook.Sheets().Count()) {
    const TSheet& sheet = Workbook.Sheets().Item(sheetPosition - 1);
    if (sheet.PageSetup.get() == pageSetup && !KeptParts->UsesPrinterDefaults(sheet.SheetID)) useDefaults = false;
  }
  if (!FInChartPart) DataStream.WriteAtt(u"usePrinterDefaults", useDefaults, true);
  DataStream.WriteAtt(u"blackAndWhite", (options & OptBlackAndWhite) != 0, false);
  DataStream.WriteAtt(u"draft", (options & OptDraft) != 0, false);
  if (initialised) DataStream.WriteAtt(u"orientation", (options & OptPortrait) != 0 ? u"portrait" : u"landscape");
  DataStream.WriteAtt(u"useFirstPageNumber", (options & OptUseFirstPage) != 0, false);
  if (!isChart && (options & OptNotes) != 0)
    DataStream.WriteAtt(u"cellComments", (options & OptNotesAtEnd) != 0 ? u"atEnd" : u"asDisplayed");
  switch (isChart ? 0 : (options >> 10) & 3) {
    case 1: DataStream.WriteAtt(u"errors", u"blank"); break;
    case 2: DataStream.WriteAtt(u"errors", u"dash"); break;
    case 3: DataStream.WriteAtt(u"errors", u"NA"); break;
    default: break;
  }
  if (initialised) {
    // A printer's quality code (the 16-bit form of -1 to -4) goes back to
    // the 32-bit form a package holds.
    const auto resolution = [](int32_t res) -> int64_t { return res >= 0xFFFC ? int64_t(res) | 0xFFFF0000 : res; };
    DataStream.WriteAtt(u"horizontalDpi", resolution(setup.Get_HPrintRes()), int64_t(600));
    DataStream.WriteAtt(u"verticalDpi", resolution(setup.Get_VPrintRes()), int64_t(600));
    DataStream.WriteAtt(u"copies", setup.Get_Copies(), 1);
  }
  if (pageSetup->Pls != nullptr)
    DataStream.WriteRelationship(u"id", DataStream.CurrentUri(), GetPrinterSettingsURI(sheetPosition));
  DataStream.WriteEndElement();
}

// --- Header and footer ---

void TXlsxRecordWriter::WriteHeaderFooter(const TPageSetup* pageSetup) {
  if (pageSetup == nullptr) return;
  const THeaderAndFooter& hf = pageSetup->HeaderAndFooter;
  DataStream.WriteStartElement(u"headerFooter");
  DataStream.WriteAtt(u"differentOddEven", hf.FDiffEvenPages, false);
  DataStream.WriteAtt(u"differentFirst", hf.FDiffFirstPage, false);
  DataStream.WriteAtt(u"scaleWithDoc", hf.FScaleWithDoc, true);
  DataStream.WriteAtt(u"alignWithMargins", hf.FAlignMargins, true);
  if (!hf.FDefaultHeader.empty()) DataStream.WriteElement(u"oddHeader", hf.FDefaultHeader);
  if (!hf.FDefaultFooter.empty()) DataStream.WriteElement(u"oddFooter", hf.FDefaultFooter);
  if (hf.FDiffEvenPages) {
    DataStream.WriteElement(u"evenHeader", hf.FEvenHeader);
    DataStream.WriteElement(u"evenFooter", hf.FEvenFooter);
  }
  if (hf.FDiffFirstPage) {
    DataStream.WriteElement(u"firstHeader", hf.FFirstHeader);
    DataStream.WriteElement(u"firstFooter", hf.FFirstFooter);
  }
  DataStream.WriteEndElement();
}

// --- Page breaks ---

void TXlsxRecordWriter::WriteRowBreaks(const TSheet& sheet) {
  DataStream.WriteStartElement(u"rowBreaks");
  WriteBreaks(*sheet.SheetGlobals->HPageBreaks);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteColBreaks(const TSheet& sheet) {
  DataStream.WriteStartElement(u"colBreaks");
  WriteBreaks(*sheet.SheetGlobals->VPageBreaks);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteBreaks(const IPageBreakList& breaks) {
  if (breaks.TooManyPageBreaks()) {
    const bool raise =
        xls != nullptr && xls->Get_ErrorActions().Contains(TExcelFileErrorActions::ErrorOnTooManyPageBreaks);
    if (raise) XlsMessages::ThrowException(TXlsErr::ErrTooManyPageBreaks);
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TXlsTooManyPageBreaksError>(
          XlsMessages::GetString(TXlsErr::ErrTooManyPageBreaks), ActiveFileName));
  }
  const int32_t count = breaks.RealCount();
  if (count == 0) return;
  DataStream.WriteAtt(u"count", count);
  DataStream.WriteAtt(u"manualBreakCount", count);
  for (int32_t i = 0; i < count; ++i) {
    const TPageBreak* brk = breaks.GetItem(i);
    if (brk == nullptr) continue;
    DataStream.WriteStartElement(u"brk", false);
    DataStream.WriteAtt(u"man", true);
    DataStream.WriteAtt(u"id", brk->Get_Id());
    if (brk->Get_Min() > 0) DataStream.WriteAtt(u"min", brk->Get_Min());
    if (brk->Get_Max() > 0) DataStream.WriteAtt(u"max", brk->Get_Max());
    DataStream.WriteEndElement();
  }
}

// --- The print settings of a chart part ---

void TXlsxRecordWriter::WriteChartPrintSettings(bool isChart, TPageSetup* pageSetup, int32_t sheetPosition) {
  WriteHeaderFooter(pageSetup);
  WritePageMargins(pageSetup, u"l", u"t", u"r", u"b");
  struct TFlag {
    bool& Value;
    ~TFlag() { Value = false; }
  } inChart{FInChartPart = true};
  WritePageSetup(isChart, pageSetup, sheetPosition);
}

}  // namespace dedodiv
