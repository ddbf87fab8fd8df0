// Page setup: defaults, copies and the print-settings records in order.

#include "spreadsheet/sheetparts/page_setup.h"

#include "spreadsheet/sheetparts/record_clone.h"

namespace dedodiv {

TPageSetup::TPageSetup() : FSetup(std::make_unique<TSetupRecord>()) { HeaderAndFooter.FScaleWithDoc = true; }

TPageSetup::~TPageSetup() = default;

std::unique_ptr<TPageSetup> TPageSetup::MemberwiseClone() const {
  auto copy = std::make_unique<TPageSetup>();
  copy->FSetup.reset();
  copy->HeaderAndFooter = HeaderAndFooter;
  copy->HCenter = HCenter;
  copy->VCenter = VCenter;
  copy->LeftMargin = LeftMargin;
  copy->RightMargin = RightMargin;
  copy->TopMargin = TopMargin;
  copy->BottomMargin = BottomMargin;
  copy->ChartPrintSize = ChartPrintSize;
  copy->HeaderFooterRead = HeaderFooterRead;
  return copy;
}

std::unique_ptr<TPageSetup> TPageSetup::Clone(TSheetInfo* sheetInfo) const {
  std::unique_ptr<TPageSetup> copy = MemberwiseClone();
  copy->Pls = CloneRecordAs(Pls.get(), sheetInfo);
  copy->FSetup = CloneRecordAs(FSetup.get(), sheetInfo);
  return copy;
}

void TPageSetup::EnsureRequiredRecords(bool isChart) {
  if (!FSetup) FSetup = std::make_unique<TSetupRecord>();
  if (isChart && ChartPrintSize == TChartPrintSize::NotDefined) ChartPrintSize = TChartPrintSize::DefinedInChart;
}

void TPageSetup::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TGUID& customView) const {
  TPageHeaderFooterRecord::SaveRecord(dataStream, Xlr::HEADER, HeaderAndFooter.FDefaultHeader);
  TPageHeaderFooterRecord::SaveRecord(dataStream, Xlr::FOOTER, HeaderAndFooter.FDefaultFooter);
  THCenterRecord::SaveRecord(dataStream, HCenter);
  TVCenterRecord::SaveRecord(dataStream, VCenter);
  TLeftMarginRecord::SaveRecord(dataStream, LeftMargin);
  TRightMarginRecord::SaveRecord(dataStream, RightMargin);
  TTopMarginRecord::SaveRecord(dataStream, TopMargin);
  TBottomMarginRecord::SaveRecord(dataStream, BottomMargin);
  if (Pls) Pls->SaveToStream(dataStream, saveData, 0);
  if (FSetup) FSetup->SaveToStream(dataStream, saveData, 0);
  if (ChartPrintSize != TChartPrintSize::NotDefined) TPrintSizeRecord::SaveRecord(dataStream, ChartPrintSize);
  THeaderFooterExtRecord::SaveRecord(dataStream, customView, HeaderAndFooter, HeaderFooterRead);
}

int32_t TPageSetup::TotalSize() const {
  return TPageHeaderFooterRecord::StandardSize(HeaderAndFooter.FDefaultHeader) +
         TPageHeaderFooterRecord::StandardSize(HeaderAndFooter.FDefaultFooter) + 2 * TBoolRecord::StandardSize +
         TMarginRecord::StandardSize(LeftMargin) + TMarginRecord::StandardSize(RightMargin) +
         TMarginRecord::StandardSize(TopMargin) + TMarginRecord::StandardSize(BottomMargin) +
         (Pls ? Pls->TotalSize() : 0) + (FSetup ? FSetup->TotalSize() : 0) +
         TPrintSizeRecord::StandardSize(ChartPrintSize) +
         THeaderFooterExtRecord::StandardSize(HeaderAndFooter, HeaderFooterRead);
}

}  // namespace dedodiv
