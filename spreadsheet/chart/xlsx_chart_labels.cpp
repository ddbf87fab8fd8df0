// Data labels and pivot formats of xlsx charts: deep copies, and the
// adjustments passed to the texts of single labels.

#include "spreadsheet/chart/xlsx_chart_labels.h"

namespace dedodiv {

TXlsxChartDLblShared TXlsxChartDLblShared::Clone() const {
  TXlsxChartDLblShared copy = *this;
  copy.SpPr = CloneSpPr(SpPr);
  copy.TxPr = TxPr.Clone();
  return copy;
}

TXlsxChartDLblGroup TXlsxChartDLblGroup::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartDLblGroup copy;
  copy.Shared = Shared.Clone();
  if (Layout) copy.Layout = Layout->Clone();
  if (Tx) copy.Tx = Tx->Clone(diffWorkbook, functionCache);
  copy.XForSave = XForSave;
  return copy;
}

TXlsxChartDLblsGroup TXlsxChartDLblsGroup::Clone() const {
  TXlsxChartDLblsGroup copy;
  copy.Shared = Shared.Clone();
  copy.ShowLeaderLines = ShowLeaderLines;
  copy.LeaderLines = CloneSpPr(LeaderLines);
  return copy;
}

// --- One label ---

TXlsxChartDLbl::~TXlsxChartDLbl() { Group.Cleanup(); }

std::unique_ptr<TXlsxChartDLbl> TXlsxChartDLbl::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartDLbl>();
  copy->Idx = Idx;
  copy->Delete = Delete;
  copy->Group = Group.Clone(diffWorkbook, functionCache);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

void TXlsxChartDLbl::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                        TSheetInfo& sheetInfo) {
  if (Group.Tx) Group.Tx->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TXlsxChartDLbl::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                      TSheetInfo& sheetInfo) {
  if (Group.Tx) Group.Tx->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartDLbl::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (Group.Tx) Group.Tx->ArrangeRenameTable(oldName, newName);
}

void TXlsxChartDLbl::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (Group.Tx) Group.Tx->ArrangeCopySheet(sheetInfo);
}

void TXlsxChartDLbl::ClearBoundsToExternalSheets() {
  if (Group.Tx) Group.Tx->ClearBoundsToExternalSheets();
}

void TXlsxChartDLbl::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (Group.Tx) Group.Tx->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

bool TXlsxChartDLbl::HasExternRefs() const { return Group.Tx && Group.Tx->HasExternRefs(); }

// --- Labels of a series or group ---

TXlsxChartDLbls::~TXlsxChartDLbls() = default;

std::unique_ptr<TXlsxChartDLbls> TXlsxChartDLbls::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartDLbls>();
  copy->Labels.reserve(Labels.capacity());
  for (const auto& label : Labels) copy->Labels.push_back(label ? label->Clone(diffWorkbook, functionCache) : nullptr);
  copy->Delete = Delete;
  copy->Group = Group.Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

void TXlsxChartDLbls::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                         TSheetInfo& sheetInfo) {
  for (const auto& label : Labels)
    if (label) label->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TXlsxChartDLbls::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                       TSheetInfo& sheetInfo) {
  for (const auto& label : Labels)
    if (label) label->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartDLbls::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (const auto& label : Labels)
    if (label) label->ArrangeRenameTable(oldName, newName);
}

void TXlsxChartDLbls::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (const auto& label : Labels)
    if (label) label->ArrangeCopySheet(sheetInfo);
}

void TXlsxChartDLbls::ClearBoundsToExternalSheets() {
  for (const auto& label : Labels)
    if (label) label->ClearBoundsToExternalSheets();
}

void TXlsxChartDLbls::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  for (const auto& label : Labels)
    if (label) label->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

bool TXlsxChartDLbls::HasExternRefs() const {
  for (const auto& label : Labels)
    if (label && label->HasExternRefs()) return true;
  return false;
}

// --- Pivot formats ---

TXlsxChartPivotFmt::~TXlsxChartPivotFmt() = default;

std::unique_ptr<TXlsxChartPivotFmt> TXlsxChartPivotFmt::Clone(bool diffWorkbook,
                                                              TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartPivotFmt>();
  copy->Idx = Idx;
  copy->SpPr = CloneSpPr(SpPr);
  copy->TxPr = TxPr.Clone();
  if (Marker) copy->Marker = Marker->Clone();
  if (DLbl) copy->DLbl = DLbl->Clone(diffWorkbook, functionCache);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartPivotFmts::~TXlsxChartPivotFmts() = default;

std::unique_ptr<TXlsxChartPivotFmts> TXlsxChartPivotFmts::Clone(bool diffWorkbook,
                                                                TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartPivotFmts>();
  copy->PivotFmts.reserve(PivotFmts.capacity());
  for (const auto& fmt : PivotFmts) copy->PivotFmts.push_back(fmt ? fmt->Clone(diffWorkbook, functionCache) : nullptr);
  return copy;
}

}  // namespace dedodiv
