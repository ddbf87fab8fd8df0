// Chart groups and axes of xlsx charts: their copies, and a group's walk
// over its series and labels for every adjustment.

#include "spreadsheet/chart/xlsx_chart_bases.h"

#include "spreadsheet/chart/xlsx_chart_series_base.h"

namespace dedodiv {

// --- Chart groups ---

TXlsxChartDefinition::~TXlsxChartDefinition() = default;

void TXlsxChartDefinition::CopyTo(TXlsxChartDefinition& dest, bool diffWorkbook,
                                  TFunctionCache* functionCache) const {
  dest.DLbls = DLbls ? DLbls->Clone(diffWorkbook, functionCache) : nullptr;
  dest.FutureStorage = TFutureStorage::Clone(FutureStorage.get());
}

template <class F>
void TXlsxChartDefinition::ForEachHolder(F f) const {
  const int32_t count = SeriesCount();
  for (int32_t i = 0; i < count; ++i)
    if (TXlsxChartSerBase* series = Series(i)) f(*series);
  if (DLbls) f(*DLbls);
}

void TXlsxChartDefinition::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                              TSheetInfo& sheetInfo) {
  ForEachHolder([&](auto& h) { h.ArrangeInsertRange(range, rowCount, colCount, sheetInfo); });
}

void TXlsxChartDefinition::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                            TSheetInfo& sheetInfo) {
  ForEachHolder([&](auto& h) { h.ArrangeMoveRange(range, newRow, newCol, sheetInfo); });
}

void TXlsxChartDefinition::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  ForEachHolder([&](auto& h) { h.ArrangeRenameTable(oldName, newName); });
}

void TXlsxChartDefinition::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  ForEachHolder([&](auto& h) { h.ArrangeCopySheet(sheetInfo); });
}

void TXlsxChartDefinition::ClearBoundsToExternalSheets() {
  ForEachHolder([&](auto& h) { h.ClearBoundsToExternalSheets(); });
}

void TXlsxChartDefinition::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  ForEachHolder([&](auto& h) { h.ArrangeCopyRange(rowOffset, colOffset, sheetInfo); });
}

bool TXlsxChartDefinition::HasExternRefs() const {
  bool found = false;
  ForEachHolder([&](auto& h) { found = found || h.HasExternRefs(); });
  return found;
}

void TXlsxChartDefinitionWithAxis::CopyTo(TXlsxChartDefinitionWithAxis& dest, bool diffWorkbook,
                                          TFunctionCache* functionCache) const {
  TXlsxChartDefinition::CopyTo(dest, diffWorkbook, functionCache);
  dest.AxId = CloneInt64Array(AxId);
}

// --- Axes ---

std::unique_ptr<TXlsxChartScaling> TXlsxChartScaling::Clone() const {
  auto copy = std::make_unique<TXlsxChartScaling>();
  copy->LogBase = LogBase;
  copy->Orientation = Orientation;
  copy->Max = Max;
  copy->Min = Min;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartAxis::~TXlsxChartAxis() = default;

void TXlsxChartAxis::CopyTo(TXlsxChartAxis& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  dest.AxId = AxId;
  dest.Scaling = Scaling ? Scaling->Clone() : nullptr;
  dest.Delete = Delete;
  dest.AxPos = AxPos;
  dest.MajorGridlines = CloneSpPr(MajorGridlines);
  dest.MinorGridlines = CloneSpPr(MinorGridlines);
  dest.Title = Title ? Title->Clone(diffWorkbook, functionCache) : nullptr;
  dest.NumFmt = NumFmt;
  dest.MajorTickMark = MajorTickMark;
  dest.MinorTickMark = MinorTickMark;
  dest.TickLblPos = TickLblPos;
  dest.SpPr = CloneSpPr(SpPr);
  dest.TxPr = TxPr.Clone();
  dest.CrossAx = CrossAx;
  dest.Crosses = Crosses;
  dest.CrossesAt = CrossesAt;
  dest.FutureStorage = TFutureStorage::Clone(FutureStorage.get());
}

// --- Data table and data points ---

std::unique_ptr<TXlsxChartDTable> TXlsxChartDTable::Clone() const {
  auto copy = std::make_unique<TXlsxChartDTable>();
  copy->ShowHorzBorder = ShowHorzBorder;
  copy->ShowVertBorder = ShowVertBorder;
  copy->ShowOutline = ShowOutline;
  copy->ShowKeys = ShowKeys;
  copy->SpPr = CloneSpPr(SpPr);
  copy->TxPr = TxPr.Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartDPt::~TXlsxChartDPt() = default;

std::unique_ptr<TXlsxChartDPt> TXlsxChartDPt::Clone() const {
  auto copy = std::make_unique<TXlsxChartDPt>();
  copy->Idx = Idx;
  copy->InvertIfNegative = InvertIfNegative;
  if (Marker) copy->Marker = Marker->Clone();
  copy->Bubble3D = Bubble3D;
  copy->Explosion = Explosion;
  copy->SpPr = CloneSpPr(SpPr);
  if (PictureOptions) copy->PictureOptions = PictureOptions->Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartDPtList::~TXlsxChartDPtList() {
  // Last to first.
  while (!Points.empty()) Points.pop_back();
}

std::unique_ptr<TXlsxChartDPtList> TXlsxChartDPtList::Clone() const {
  auto copy = std::make_unique<TXlsxChartDPtList>();
  copy->Points.reserve(Points.size());
  for (const auto& point : Points)
    if (point) copy->Points.push_back(point->Clone());
  return copy;
}

}  // namespace dedodiv
