// Deep copies of the leaves of the xlsx chart model.

#include "spreadsheet/chart/xlsx_chart_elements.h"

namespace dedodiv {

IObjectProperties CloneSpPr(const IObjectProperties& props) {
  if (!props) return nullptr;
  return std::dynamic_pointer_cast<TObjectProperties>(props->Clone());
}

TXlsxChartTitle::~TXlsxChartTitle() = default;

std::unique_ptr<TXlsxChartTitle> TXlsxChartTitle::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartTitle>();
  if (Tx) copy->Tx = Tx->Clone(diffWorkbook, functionCache);
  if (Layout) copy->Layout = Layout->Clone();
  copy->Overlay = Overlay;
  copy->SpPr = CloneSpPr(SpPr);
  copy->TxPr = TxPr.Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartSerTx::~TXlsxChartSerTx() = default;

std::unique_ptr<TXlsxChartSerTx> TXlsxChartSerTx::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartSerTx>();
  if (StrRef) copy->StrRef = StrRef->Clone(diffWorkbook, functionCache);
  copy->V = V;
  return copy;
}

std::unique_ptr<TXlsxChartMarker> TXlsxChartMarker::Clone() const {
  auto copy = std::make_unique<TXlsxChartMarker>();
  copy->IsAutomaticShape = IsAutomaticShape;
  copy->Symbol = Symbol;
  copy->Size = Size;
  copy->SpPr = CloneSpPr(SpPr);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

std::unique_ptr<TXlsxChartView3D> TXlsxChartView3D::Clone() const {
  auto copy = std::make_unique<TXlsxChartView3D>();
  copy->RotX = RotX;
  copy->HPercent = HPercent;
  copy->RotY = RotY;
  copy->DepthPercent = DepthPercent;
  copy->RAngAx = RAngAx;
  copy->Perspective = Perspective;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartSurface::~TXlsxChartSurface() = default;

std::unique_ptr<TXlsxChartSurface> TXlsxChartSurface::Clone() const {
  auto copy = std::make_unique<TXlsxChartSurface>();
  copy->Thickness = Thickness;
  copy->SpPr = CloneSpPr(SpPr);
  if (PictureOptions) copy->PictureOptions = PictureOptions->Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

}  // namespace dedodiv
