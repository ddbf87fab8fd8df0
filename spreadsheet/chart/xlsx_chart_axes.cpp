// Deep copies of the axis kinds of xlsx charts; the kind is the copy's own.

#include "spreadsheet/chart/xlsx_chart_axes.h"

namespace dedodiv {

TXlsxChartValueAxis::~TXlsxChartValueAxis() = default;

std::unique_ptr<TXlsxChartValueAxis> TXlsxChartValueAxis::Clone(bool diffWorkbook,
                                                                TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartValueAxis>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->CrossBetween = CrossBetween;
  copy->MajorUnit = MajorUnit;
  copy->MinorUnit = MinorUnit;
  if (DispUnits) copy->DispUnits = DispUnits->Clone(diffWorkbook, functionCache);
  return copy;
}

TXlsxChartTx* TXlsxChartValueAxis::GetExtraTx() const {
  return DispUnits && DispUnits->DispUnitsLbl ? DispUnits->DispUnitsLbl->Tx.get() : nullptr;
}

std::unique_ptr<TXlsxChartCategoryAxis> TXlsxChartCategoryAxis::Clone(bool diffWorkbook,
                                                                      TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartCategoryAxis>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->Auto = Auto;
  copy->LblAlgn = LblAlgn;
  copy->LblOffset = LblOffset;
  copy->TickLblSkip = TickLblSkip;
  copy->TickMarkSkip = TickMarkSkip;
  copy->NoMultiLvlLbl = NoMultiLvlLbl;
  return copy;
}

std::unique_ptr<TXlsxChartDateAxis> TXlsxChartDateAxis::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartDateAxis>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->Auto = Auto;
  copy->LblOffset = LblOffset;
  copy->BaseTimeUnit = BaseTimeUnit;
  copy->MajorUnit = MajorUnit;
  copy->MajorTimeUnit = MajorTimeUnit;
  copy->MinorUnit = MinorUnit;
  copy->MinorTimeUnit = MinorTimeUnit;
  return copy;
}

std::unique_ptr<TXlsxChartSeriesAxis> TXlsxChartSeriesAxis::Clone(bool diffWorkbook,
                                                                  TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartSeriesAxis>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->TickLblSkip = TickLblSkip;
  copy->TickMarkSkip = TickMarkSkip;
  return copy;
}

}  // namespace dedodiv
